#include "measure/receive.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "app/diagnostics_feed.h"
#include "app/window.h"
#include "modbus/reply.h"
#include "ui/lamp.h"
#include "ui/show_text.h"

namespace {

void ShowReading(QLineEdit* box, const std::string& text) {
  ShowText(box, QString::fromStdString(text));
  // A palette change repaints the box and its children: only when it changes.
  if (box->palette().color(QPalette::Text) != Qt::black) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, Qt::black);
    box->setPalette(palette);
  }
}

void Apply(Window& w, const ReplyEffect& effect) {
  w.ui.txtState->setPlainText(QString::fromStdString(effect.receivedLine));
  for (const BoxText& reading : effect.readings)
    ShowReading(w.ui.txtValue[reading.index], reading.text);
  if (effect.parameter)
    ShowText(w.ui.txtsetValue[effect.parameter->index],
             QString::fromStdString(effect.parameter->text));
  if (effect.address) {
    const QString address = QString::fromStdString(*effect.address);
    ShowText(w.ui.txtSetID[0], address);
    ShowText(w.ui.txtStationID, address);
  }
}

}  // namespace

void MSComm1_OnComm(Window& w) {
  if (w.vars.RecvCount < std::numeric_limits<qint32>::max()) ++w.vars.RecvCount;
  // Not an error count, whatever its name and tooltip say: every event the
  // port raises, replies and line events alike.
  w.ui.lblErrCounter->setText(QString::number(w.vars.RecvCount));
  if (w.MSComm1.CommEvent() != comEvReceive) return;

  const QByteArray input = w.MSComm1.Input();
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(input.constData()),
                                      static_cast<std::size_t>(input.size()));
  // The port raises its event at 6 bytes, but an address reply may be longer:
  // it is decoded as a whole from the pieces collected so far.
  std::vector<std::uint8_t>& collected = w.vars.AddressReplySoFar;
  const Request& sent = w.vars.LastRequest;
  const bool address = sent.kind == kKindAddress;
  if (address) {
    collected.insert(collected.end(), bytes.begin(), bytes.end());
    bytes = collected;
  } else {
    collected.clear();  // a request of another kind went out since
  }

  // Judged against the request as it was sent, not against what the boxes
  // hold now: typing into them while a reply is on its way changes nothing.
  const ReplyEffect effect = Decode(sent, bytes);

  if (effect.incomplete) {
    // The rest may be waiting already: discarding input now would lose it.
    w.MSComm1.setRThreshold(1);
  } else {
    collected.clear();
    w.MSComm1.setInBufferCount(0);
    if (address) w.MSComm1.setRThreshold(sent.threshold);
  }
  Apply(w, effect);
  // A reply that fails its checks leaves the request unanswered: the lamp stays.
  if (effect.answered) BringToFront(w.ui.imgConnected);
  NoteReadingToDiagnostics(w, effect);
}
