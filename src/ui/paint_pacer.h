// Collects a window's repaints into at most one per screen frame.
//
// The toolkit repaints what changed as soon as the event loop is idle, so a
// poll paints twice: once after its request goes out, once after the reply,
// which on a pseudo-terminal or a fast line comes a fraction of a millisecond
// later. Here the first change after a paint waits one frame, and everything
// that changes meanwhile is painted with it: a reply that follows its request
// within the frame shows together with it, and one still outstanding when the
// frame is painted shows the yellow lamp. Only painting waits; the controls
// take their texts and order at once.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

class QWidget;

class PaintPacer : public QObject {
  Q_OBJECT

 public:
  explicit PaintPacer(QWidget* window,
                      std::chrono::milliseconds frame = std::chrono::milliseconds(16));

  void setFrame(std::chrono::milliseconds frame);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void paintNow();

  QWidget* window_;
  QTimer frame_;
  bool passing_ = false;
};
