/*
 * Holds the steps senders share. BuildRequest makes the frame and keeps its two checksum bytes in
 * the window state, RenderSentLine fills CmdHex, and ShowAndSendConfiguration renders, shows and
 * sends a built frame, with the lamp chosen by whether the port is open.
 */
#include "app/request.h"

#include <QByteArray>
#include <QLineEdit>

#include "app/window.h"
#include "modbus/hex.h"
#include "serial/receive_gating.h"
#include "ui/lamp.h"
#include "ui/message_box.h"
#include "ui/show_text.h"

Frame BuildRequest(Window& w, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                   std::uint8_t b4, std::uint8_t b5) {
  const Frame frame = MakeFrame(b0, b1, b2, b3, b4, b5);
  w.vars.HiByte = frame[6];
  w.vars.LoByte = frame[7];
  return frame;
}

void RenderSentLine(Window& w, const Frame& frame) {
  w.vars.CmdHex = QString::fromStdString(SentLine(frame));
}

void PreparePort(Window& w) {
  w.vars.AddressReplySoFar.clear();
  // This resolves to the SerialComm& overload, so it is no recursion.
  PreparePort(w.MSComm1);
}

void SendFrame(SerialComm& port, const Frame& frame) {
  port.Output(QByteArray(reinterpret_cast<const char*>(frame.data()),
                         static_cast<qsizetype>(frame.size())));
}

void ReportPortClosed(Window& w) {
  ShowMessage(w.MessageParent(), QStringLiteral("打开串口出错，请确定串口是否已被占用"));
  BringToFront(w.ui.imgNotConnected);
  w.vars.PortReady = false;
}

void ShowAndSendConfiguration(Window& w, const Frame& frame) {
  RenderSentLine(w, frame);
  w.MSComm1.setRThreshold(6);
  ShowText(w.ui.txtCommand, w.vars.CmdHex);
  // Unlike ReportPortClosed, a closed port here shows no message and leaves PortReady as it was.
  if (w.MSComm1.PortOpen()) {
    BringToFront(w.ui.imgConnected);
    SendFrame(w.MSComm1, frame);
  } else {
    BringToFront(w.ui.imgNotConnected);
  }
}
