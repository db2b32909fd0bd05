/*
 * Starts, stops and steps the measurement poll driven by Timer2. cmdOneM_Click resets the
 * counters, checks the typed interval and starts the timer. Each tick repairs the data-length
 * field, advances lblCounter and, while the port is ready, sends one query through PollOnce.
 */
#include "measure/polling.h"

#include <QLabel>
#include <QLineEdit>
#include <cmath>

#include "app/text_number.h"
#include "app/window.h"
#include "measure/single_query.h"
#include "modbus/number.h"
#include "ui/message_box.h"

void cmdOneM_Click(Window& w) {
  w.ui.PictureShow->setVisible(true);
  w.ui.lblCounter->setText(QStringLiteral("1"));
  // Both counters restart at 1; lblErrCounter shows RecvCount, the port
  // events, not errors.
  w.vars.RecvCount = 1;
  w.ui.lblErrCounter->setText(QStringLiteral("1"));

  const auto interval = NumberIn(w.ui.txtTimerSet);
  if (!interval) {
    ShowMessage(w.MessageParent(),
                QStringLiteral("你输入的定时时长格式有误，应该为数字，值范围为100-60000!"));
    return;
  }
  const double whole = std::floor(*interval);
  // The range test uses the floored value, so 49.9 floors to 49 and is refused.
  if (whole > 60000 || whole < 50) {
    ShowMessage(w.MessageParent(),
                QStringLiteral("你输入的定时时长格式有误，应该为数字，值范围为50-60000!"));
    return;
  }
  // Checked on the floor, set rounded: 50.7 passes as 50 and polls every 51 ms.
  w.Timer2.setInterval(*RoundHalfEvenToInt32(*interval));
  w.Timer2.start();
}

void cmdStopOnce_Click(Window& w) {
  w.ui.PictureShow->setVisible(true);
  w.StopPolling();
}

void Timer2_Timer(Window& w) {
  if (!NumberIn(w.ui.txtDataLength)) w.ui.txtDataLength->setText(QStringLiteral("1"));
  const double polls = NumberIn(w.ui.lblCounter->text()).value_or(0);
  // The wrap comes before the port test, so 65536 becomes 0 even while the port is not ready.
  if (polls > 65535) w.ui.lblCounter->setText(QStringLiteral("0"));
  if (!w.vars.PortReady) return;
  const double current = NumberIn(w.ui.lblCounter->text()).value_or(0);
  w.ui.lblCounter->setText(QString::number(static_cast<qint64>(current) + 1));
  PollOnce(w);
}
