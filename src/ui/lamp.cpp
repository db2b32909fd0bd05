#include "ui/lamp.h"

#include <QLabel>
#include <QPainter>
#include <QRadialGradient>

#include "ui/main_form.h"

QPixmap LampPixmap(LampColor color, int size) {
  QColor base;
  switch (color) {
    case LampColor::Red:
      base = QColor(220, 30, 30);
      break;
    case LampColor::Yellow:
      base = QColor(240, 200, 20);
      break;
    case LampColor::Green:
      base = QColor(30, 180, 50);
      break;
  }
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF disc(0.5, 0.5, size - 1.0, size - 1.0);
  QRadialGradient shade(disc.center(), size / 2.0, QPointF(size * 0.35, size * 0.35));
  shade.setColorAt(0.0, color == LampColor::Red ? Qt::white : base.lighter(160));
  shade.setColorAt(0.45, base);
  shade.setColorAt(1.0, base.darker(150));
  painter.setPen(QPen(base.darker(200), 1.0));
  painter.setBrush(shade);
  painter.drawEllipse(disc);
  return pixmap;
}

void BringToFront(QLabel* lamp) {
  // Raising the lamp already in front would only repaint all three.
  const QObjectList& stack = lamp->parentWidget()->children();
  if (stack.isEmpty() || stack.last() != lamp) lamp->raise();
}

QLabel* FrontLamp(const FormControls& ui) {
  // raise() moves a widget to the end of its parent's children: the last lamp there is on top.
  const auto children = ui.Picture2->children();
  for (auto it = children.crbegin(); it != children.crend(); ++it) {
    if (*it == ui.imgNotConnected || *it == ui.ImgYellow || *it == ui.imgConnected)
      return static_cast<QLabel*>(*it);
  }
  return nullptr;
}
