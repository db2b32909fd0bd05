/*
 * Restores the port and rate saved in comm.set and applies them to the serial port and to both
 * lists. Any step that fails ends start-up with a message naming the port and with PortReady
 * false.
 */
#include "app/startup.h"

#include <QComboBox>
#include <QLineEdit>

#include "app/comm_set_file.h"
#include "app/frm_main.h"
#include "serial/receive_gating.h"
#include "ui/message_box.h"

namespace {

// Each step returns false on a failure, which ends start-up at the trap.
bool RestoreSettings(frmMain& w) {
  w.ui.PictureShow->setVisible(true);

  const CommSetContent stored = ReadCommSetFile(w.ProgramDir());
  // These are kept even from an incomplete file, so the failure message can name the port that was
  // read.
  if (stored.port) w.vars.CommNum = *stored.port;
  if (stored.rate) w.vars.CommRate = *stored.rate;
  if (!stored.complete) return false;

  w.ui.txtStationID->setText(QStringLiteral("1"));

  SerialComm& port = w.MSComm1;
  if (!port.setCommPort(w.vars.CommNum)) return false;
  port.setInputMode(1);
  port.setInputLen(0);
  port.setInBufferCount(0);
  port.setOutBufferCount(0);
  port.setSThreshold(0);
  port.setRThreshold(1);
  port.setInputMode(1);

  if (w.vars.CommRate == 0) w.vars.CommRate = 9600;
  if (!port.setSettings(LineSettingsText(w.vars.CommRate))) return false;

  // Only the first four rate entries are compared; if several match, the last match stays chosen.
  for (int k = 0; k < 4; ++k) {
    if (w.ui.Combo2->itemText(k).toInt() == w.vars.CommRate) w.ui.Combo2->setCurrentIndex(k);
  }

  const QString wanted = QStringLiteral("COM%1").arg(w.vars.CommNum);
  for (int i = 0; i <= 24; ++i) {
    // Positions past the last entry read as empty text and never match.
    if (w.ui.Combo1->itemText(i) == wanted) {
      // This runs Combo1_Click at once, which opens the chosen port at CommRate.
      w.SelectPortEntry(i);
      break;
    }
  }
  return true;
}

}  // namespace

void Form_Load(frmMain& w) {
  if (RestoreSettings(w)) return;
  ShowMessage(&w, QStringLiteral("请检查串口端口,串口端口%1无法打开!").arg(w.vars.CommNum),
              QStringLiteral("VARN系统出错提示"));
  w.vars.PortReady = false;
}
