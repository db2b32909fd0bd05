#include "real_input.h"

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

namespace {

// Through the window, not straight to the widget: the toolkit then picks the
// child under the point, moves the focus and closes or feeds an open popup
// itself, exactly as for input from the screen.
QWindow* WindowOf(QWidget* widget, QPoint& at) {
  QWidget* top = widget->window();
  at = widget->mapTo(top, at);
  return top->windowHandle();
}

}  // namespace

bool ShowActive(QWidget* window) {
  window->show();
  window->activateWindow();
  return QTest::qWaitForWindowActive(window);
}

void ClickIn(QWidget* widget, QPoint at) {
  if (at == QPoint(-1, -1)) at = widget->rect().center();
  QWindow* window = WindowOf(widget, at);
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
}

void TypeText(const QString& text) { QTest::keyClicks(nullptr, text); }

void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
}

void TurnWheel(QWidget* widget, int notches) {
  QPoint at = widget->rect().center();
  const QPoint global = widget->mapToGlobal(at);
  QWindow* window = WindowOf(widget, at);
  const int step =
      notches < 0 ? -QWheelEvent::DefaultDeltasPerStep : QWheelEvent::DefaultDeltasPerStep;
  for (int n = 0; n < std::abs(notches); ++n) {
    QWheelEvent turn(at, global, QPoint(), QPoint(0, step), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    // Only a wheel event from the screen travels up from an ignoring child to
    // its parents; sendEvent would mark it as made by the program.
    QSpontaneKeyEvent::setSpontaneous(&turn);
    qApp->notify(window, &turn);
  }
}

QPoint ArrowOf(QComboBox* list) {
  QStyleOptionComboBox option;
  option.initFrom(list);
  option.editable = list->isEditable();
  option.subControls = QStyle::SC_All;
  return list->style()
      ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, list)
      .center();
}
