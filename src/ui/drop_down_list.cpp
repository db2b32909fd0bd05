#include "ui/drop_down_list.h"

#include <QLineEdit>
#include <QWheelEvent>

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);  // typed text never becomes an entry
  setCompleter(nullptr);                 // nor is it completed into one
  // Left to itself the toolkit looks the field's text up among the entries on
  // Enter and whenever the focus leaves, selects the match and reports it as
  // the user's choice: a port typed or merely passed through would be opened.
  disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
  disconnect(lineEdit(), &QLineEdit::returnPressed, this, nullptr);
  // Not focused by a passing wheel either, so a stray scroll changes nothing.
  setFocusPolicy(Qt::StrongFocus);
  connect(lineEdit(), &QLineEdit::textEdited, this, &DropDownList::onTextEdited);
  // What is left to raise it: a pick in the open list and the arrow keys.
  connect(this, &QComboBox::activated, this, &DropDownList::entryChosen);
}

void DropDownList::showPopup() {
  if (beforePopup) beforePopup();
  QComboBox::showPopup();
}

// Ignored, so it reaches the window behind the list instead.
void DropDownList::wheelEvent(QWheelEvent* event) { event->ignore(); }

// Typed text stays as typed, and the entry it replaced is no longer selected.
void DropDownList::onTextEdited(const QString& text) {
  if (currentIndex() < 0) return;
  const int cursor = lineEdit()->cursorPosition();
  const QSignalBlocker quiet(this);
  setCurrentIndex(-1);
  setEditText(text);
  lineEdit()->setCursorPosition(cursor);
}
