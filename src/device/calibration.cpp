#include "device/calibration.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <cstddef>
#include <string_view>

#include "app/request.h"
#include "app/text_number.h"
#include "app/window.h"
#include "device/parameter_encoding.h"
#include "modbus/number.h"
#include "ui/lamp.h"
#include "ui/message_box.h"
#include "ui/show_text.h"

void cmdREAD_Click(Window& w, int i) {
  w.vars.CmdHex.clear();
  w.ui.txtState->clear();
  w.vars.ParamIndex = static_cast<qint16>(i);
  if (!w.MSComm1.PortOpen()) {
    ReportPortClosed(w);
    return;
  }
  BringToFront(w.ui.ImgYellow);
  PreparePort(w);

  // A read to a station that does not fit a byte goes to station 0: a
  // broadcast read changes nothing on the bus.
  const auto station = NumberIn(w.ui.txtStationID);
  const auto function = NumberIn(w.ui.txtFunID);
  const auto start = NumberIn(w.ui.txtStartID);
  const std::uint8_t stationByte = station ? FloorToByte(*station).value_or(0) : 0;
  const std::uint8_t functionByte = function ? RoundHalfEvenToByte(*function).value_or(0) : 0;
  const std::uint8_t registerByte = start ? FloorToByte(*start + 4 + i).value_or(0) : 0;
  const Frame frame = BuildRequest(w, stationByte, functionByte, 0, registerByte, 0, 1);

  w.vars.RecvThreshold = 7;
  w.MSComm1.setRThreshold(w.vars.RecvThreshold);
  w.vars.CmdKind = kKindParamRead;
  w.vars.LastRead = {stationByte, functionByte, 1};
  SendFrame(w.MSComm1, frame);
  RenderSentLine(w, frame);
  ShowText(w.ui.txtCommand, w.vars.CmdHex);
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

  w.vars.CmdKind = kKindParamWrite;
  w.vars.CmdHex.clear();
  w.ui.txtState->clear();
  PreparePort(w);
  const Frame frame = BuildRequest(w, *stationByte, 0x06, 0x0A, static_cast<std::uint8_t>(4 + i),
                                   static_cast<std::uint8_t>(*value >> 8),
                                   static_cast<std::uint8_t>(*value & 0xFF));
  w.vars.RecvThreshold = 6;
  ShowAndSendConfiguration(w, frame);
}
