#include "measure/single_query.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <cmath>
#include <variant>

#include "app/request.h"
#include "app/text_number.h"
#include "app/window.h"
#include "modbus/number.h"
#include "serial/receive_gating.h"
#include "ui/lamp.h"
#include "ui/message_box.h"
#include "ui/show_text.h"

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
  PreparePort(w.MSComm1);

  // A value that does not fit a byte goes out as 0, and the threshold follows
  // the count byte actually sent.
  const std::uint8_t station = FloorToByte(settings.station).value_or(0);
  const std::uint8_t function = RoundHalfEvenToByte(settings.function).value_or(0);
  const std::uint8_t start = FloorToByte(settings.start).value_or(0);
  const std::uint8_t count = FloorToByte(settings.count).value_or(0);
  const Frame frame = BuildRequest(w, station, function, 0, start, 0, count);

  w.vars.RecvThreshold = static_cast<qint16>(2 * count + 5);
  w.MSComm1.setRThreshold(w.vars.RecvThreshold);
  w.vars.CmdKind = kKindMeasure;
  w.vars.LastRead = {station, function, count};
  SendFrame(w.MSComm1, frame);

  // The window is repainted only after this handler returns, so updating it
  // after the frame is on its way looks the same and costs the reply nothing.
  w.ui.txtState->clear();
  BringToFront(w.ui.ImgYellow);
  RenderSentLine(w, frame);
  ShowText(w.ui.txtCommand, w.vars.CmdHex);
}

}  // namespace

void comDoOnce_Click(Window& w) { Query(w, false); }

void PollOnce(Window& w) { Query(w, true); }
