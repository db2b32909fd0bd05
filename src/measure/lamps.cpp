#include "measure/lamps.h"

#include <QLabel>

void BringToFront(QLabel* lamp) {
  // Raising the lamp already in front would only repaint all three.
  const QObjectList& stack = lamp->parentWidget()->children();
  if (stack.isEmpty() || stack.last() != lamp) lamp->raise();
}
