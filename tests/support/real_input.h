// A person's input on a real window, for widget tests.
//
// Keys and clicks reach the window the way the toolkit delivers them from the
// screen, so the toolkit's own reactions (focus moving on a click, a field
// losing focus, Enter, the wheel) all happen as they would for a user:
//
//   ASSERT_TRUE(ShowActive(window));   // keys and focus need an active window
//   ClickIn(box);                      // focus by a mouse click on its centre
//   TypeText("COM5");                  // to whatever has the keyboard focus
//   PressKey(Qt::Key_Tab);             // Tab, Enter, arrows: likewise
//   ClickIn(button);                   // a button clicked by the mouse
//   TurnWheel(list, -1);               // one notch towards the user
//
// Keys always go where the keyboard focus really is, an open popup included;
// clicks land on the innermost child under the point, as a pointer's would.
#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class QComboBox;
class QWidget;

// Where a person clicks to open a list: its arrow button, in its coordinates.
QPoint ArrowOf(QComboBox* list);

// Shows the window, makes it the active one and waits until it is.
bool ShowActive(QWidget* window);

// A left click on the widget, at its centre or at `at` in its own coordinates.
void ClickIn(QWidget* widget, QPoint at = QPoint(-1, -1));

// Keys to the widget with the keyboard focus (or the open popup). TypeText
// presses one key per character, so Latin-1 text only: no input method.
void TypeText(const QString& text);
void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The mouse wheel turned over the widget's centre, one event per notch;
// positive notches turn away from the user (up).
void TurnWheel(QWidget* widget, int notches);
