#include "measure/single_query.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <cmath>
#include <variant>

#include "app/send_request.h"
#include "app/text_number.h"
#include "app/window.h"
#include "modbus/number.h"
#include "ui/message_box.h"

namespace {

struct QuerySettings {
  double station, function, start, count;
};

// The message of the first failing check; nothing is read further.
std::variant<QuerySettings, QString> CheckSettings(Window& w) {
  const struct {
    QLineEdit* box;
    const char* message;
  } checks[] = {
      {w.ui.txtStationID, "你输入的设备地址格式有误!"},
      {w.ui.txtFunID, "你输入的功能码格式有误!"},
      {w.ui.txtDataLength, "你输入的数据长度格式有误!"},
      {w.ui.txtStartID, "你输入的起始地址格式有误!"},
  };
  double values[4];
  for (int i = 0; i < 4; ++i) {
    const auto value = NumberIn(checks[i].box);
    if (!value) return QString::fromUtf8(checks[i].message);
    values[i] = *value;
  }
  const QuerySettings settings{values[0], values[1], values[3], values[2]};
  if (std::floor(settings.count) > 7)
    return QStringLiteral("你输入的数据长度格式有误,正确的值应该为1-7!");
  return settings;
}

void Query(Window& w, bool polling) {
  w.vars.CmdHex.clear();
  const auto checked = CheckSettings(w);
  if (const QString* message = std::get_if<QString>(&checked)) {
    // Left running, the clock would bring the same box back on every tick
    // and leave no moment to fix the field.
    if (polling) w.StopPolling();
    ShowMessage(w.MessageParent(), *message);
    return;
  }
  const QuerySettings& settings = std::get<QuerySettings>(checked);

  if (!w.MSComm1.PortOpen()) {
    w.ui.txtState->clear();
    ReportPortClosed(w);
    return;
  }
  // A value that does not fit a byte goes out as 0, and the threshold follows
  // the count byte actually sent.
  const Request request = MakeMeasurementRead(
      FloorToByte(settings.station).value_or(0), RoundHalfEvenToByte(settings.function).value_or(0),
      FloorToByte(settings.start).value_or(0), FloorToByte(settings.count).value_or(0));
  SendRequest(w, request, SentLamp::kAwaitingReply);
  w.ui.txtState->clear();
}

}  // namespace

void comDoOnce_Click(Window& w) { Query(w, false); }

void PollOnce(Window& w) { Query(w, true); }
