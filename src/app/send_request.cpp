#include "app/send_request.h"

#include <QByteArray>
#include <QLineEdit>

#include "app/diagnostics_feed.h"
#include "app/window.h"
#include "modbus/hex.h"
#include "serial/receive_gating.h"
#include "ui/lamp.h"
#include "ui/message_box.h"
#include "ui/show_text.h"

namespace {

void Record(Window& w, const Request& request) {
  WindowState& vars = w.vars;
  vars.CmdKind = request.kind;
  vars.HiByte = request.frame[6];
  vars.LoByte = request.frame[7];
  // "读地址" arms the port with its threshold but leaves the variable as the
  // request before set it.
  if (request.shape != ReplyShape::kAddressReport) vars.RecvThreshold = request.threshold;
  vars.CmdHex = QString::fromStdString(SentLine(request.frame));
  vars.LastRequest = request;
}

}  // namespace

void SendRequest(Window& w, const Request& request, SentLamp lamp) {
  w.vars.AddressReplySoFar.clear();  // it belonged to the request before
  PreparePort(w.MSComm1);
  Record(w, request);
  w.MSComm1.setRThreshold(request.threshold);
  if (w.MSComm1.PortOpen()) {
    const Frame& frame = request.frame;
    w.MSComm1.Output(QByteArray(reinterpret_cast<const char*>(frame.data()),
                                static_cast<qsizetype>(frame.size())));
    NoteSentToDiagnostics(w, frame);
    // The window is repainted only after the handler returns, so what it
    // shows changes after the frame is on its way: the reply gains the time.
    BringToFront(lamp == SentLamp::kAwaitingReply ? w.ui.ImgYellow : w.ui.imgConnected);
  } else {
    BringToFront(w.ui.imgNotConnected);
  }
  ShowText(w.ui.txtCommand, w.vars.CmdHex);
}

void ReportPortClosed(Window& w) {
  ShowMessage(w.MessageParent(), QStringLiteral("打开串口出错，请确定串口是否已被占用"));
  BringToFront(w.ui.imgNotConnected);
  w.vars.PortReady = false;
}
