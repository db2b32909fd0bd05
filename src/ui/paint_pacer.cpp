#include "ui/paint_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

PaintPacer::PaintPacer(QWidget* window, std::chrono::milliseconds frame)
    : QObject(window), window_(window) {
  setObjectName(QStringLiteral("PaintPacer"));
  frame_.setSingleShot(true);
  frame_.setTimerType(Qt::PreciseTimer);
  frame_.setInterval(frame);
  connect(&frame_, &QTimer::timeout, this, &PaintPacer::paintNow);
  window_->installEventFilter(this);
}

void PaintPacer::setFrame(std::chrono::milliseconds frame) { frame_.setInterval(frame); }

bool PaintPacer::eventFilter(QObject* watched, QEvent* event) {
  // The toolkit asks the window to paint what is dirty with one posted
  // request, and posts no other until that request has been served: holding
  // it back holds every repaint of the window, which then happen in one go.
  if (watched != window_ || event->type() != QEvent::UpdateRequest || passing_) return false;
  if (!frame_.isActive()) frame_.start();
  return true;
}

void PaintPacer::paintNow() {
  passing_ = true;
  QEvent request(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(window_, &request);
  passing_ = false;
}
