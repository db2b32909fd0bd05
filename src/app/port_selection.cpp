#include "app/port_selection.h"

#include <QComboBox>

#include "app/comm_set_file.h"
#include "app/window.h"
#include "serial/receive_gating.h"
#include "ui/message_box.h"

namespace {

void CloseIfOpen(SerialComm& port) {
  if (port.PortOpen()) port.setPortOpen(false);
}

// Both handlers start alike: the port closed, then the chosen entry's number
// applied; false when no entry is chosen.
bool ApplyChosenPort(Window& w) {
  CloseIfOpen(w.MSComm1);
  if (w.ui.Combo1->currentIndex() < 0) {
    ShowMessage(w.MessageParent(), QStringLiteral("请选择端口"));
    return false;
  }
  w.MSComm1.setCommPort(static_cast<qint16>(w.ui.Combo1->currentIndex() + 1));
  w.vars.CommNum = w.MSComm1.CommPort();
  return true;
}

// A failing open is not reported here: the next request finds the port closed.
void OpenPort(Window& w) {
  w.MSComm1.setPortOpen(true);
  OpenOnComm(w.MSComm1);
  w.vars.PortReady = true;
}

}  // namespace

void Combo1_Click(Window& w) {
  if (!ApplyChosenPort(w)) return;
  // The rate held from start-up or the last save; the rate list is not consulted.
  w.MSComm1.setSettings(LineSettingsText(w.vars.CommRate));
  if (w.MSComm1.PortOpen()) return;
  OpenPort(w);
}

void cmdCom_Click(Window& w) {
  if (!ApplyChosenPort(w)) return;
  const int rateEntry = w.ui.Combo2->currentIndex();
  w.vars.CommRate =
      static_cast<qint16>(w.ui.Combo2->itemText(rateEntry < 0 ? 0 : rateEntry).toInt());
  w.MSComm1.setSettings(LineSettingsText(w.vars.CommRate));
  if (w.MSComm1.PortOpen()) {
    ShowMessage(w.MessageParent(), QStringLiteral("所选的串行端口已被其他设备所使用!"),
                QStringLiteral("系统信息"), MessageIcon::Exclamation);
    return;
  }
  OpenPort(w);
  if (!WriteCommSetFile(w.ProgramDir(), w.vars.CommNum, w.vars.CommRate)) {
    ShowMessage(w.MessageParent(), QStringLiteral("串口设置保存失败!"), QStringLiteral("系统提示"),
                MessageIcon::Exclamation);
    return;
  }
  ShowMessage(w.MessageParent(), QStringLiteral("串口设置保存成功"), QStringLiteral("系统提示"));
}
