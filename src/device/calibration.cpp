#include "device/calibration.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <cstddef>
#include <string_view>

#include "app/send_request.h"
#include "app/text_number.h"
#include "app/window.h"
#include "device/parameter_encoding.h"
#include "modbus/number.h"
#include "ui/message_box.h"

void cmdREAD_Click(Window& w, int i) {
  w.vars.CmdHex.clear();
  w.ui.txtState->clear();
  w.vars.ParamIndex = static_cast<qint16>(i);
  if (!w.MSComm1.PortOpen()) {
    ReportPortClosed(w);
    return;
  }
  // A read to a station that does not fit a byte goes to station 0: a
  // broadcast read changes nothing on the bus.
  const auto station = NumberIn(w.ui.txtStationID);
  const auto function = NumberIn(w.ui.txtFunID);
  const auto start = NumberIn(w.ui.txtStartID);
  const Request request =
      MakeParameterRead(station ? FloorToByte(*station).value_or(0) : 0,
                        function ? RoundHalfEvenToByte(*function).value_or(0) : 0,
                        start ? FloorToByte(*start + kParameterReadOffset + i).value_or(0) : 0, i);
  SendRequest(w, request, SentLamp::kAwaitingReply);
}

void cmdSet_Click(Window& w, int i) {
  const auto typed = NumberIn(w.ui.txtsetValue[i]);
  const auto value = typed ? EncodeParameter(i, *typed) : std::nullopt;
  if (!value) {
    ShowMessage(w.MessageParent(), QStringLiteral("你输入的值有误!"));
    return;
  }
  // Station 0 is the broadcast address: the write would recalibrate every
  // module on the bus. Only a zero typed as one goes there, not a station that
  // does not fit a byte nor a value that merely floors to 0 ("0.5", "-0").
  const QByteArray stationText = w.ui.txtStationID->text().toUtf8();
  const std::string_view stationView(stationText.constData(),
                                     static_cast<std::size_t>(stationText.size()));
  const auto station = ParseNumber(stationView);
  auto stationByte = station ? FloorToByte(*station) : std::nullopt;
  if (stationByte == 0 && !IsPlainZero(stationView)) stationByte.reset();
  if (!stationByte) {
    ShowMessage(w.MessageParent(), QStringLiteral("你输入的设备地址格式有误!"));
    return;
  }

  w.vars.CmdHex.clear();
  w.ui.txtState->clear();
  SendRequest(w, MakeParameterWrite(*stationByte, i, *value), SentLamp::kSent);
}
