#include "first_paint.h"

#include <QEvent>
#include <QWidget>

FirstPaint::FirstPaint(QWidget& window, std::function<void(Clock::time_point)> painted)
    : window_(window), painted_(std::move(painted)) {
  window.installEventFilter(this);
}

bool FirstPaint::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::Paint && !seen_) {
    seen_ = true;
    // Queued, so it runs once this paint, its children's and the flush to the
    // screen are done.
    QMetaObject::invokeMethod(
        this, [this] { painted_(Clock::now()); }, Qt::QueuedConnection);
  }
  return false;
}
