// A drop-down list whose field the user may also type into. Only a deliberate
// choice selects an entry: one picked in the open list, by mouse or by keys,
// or a step with Up or Down (Page Up, Page Down) on the closed list. Typing,
// Enter, the focus leaving and the mouse wheel never select one; typed text
// stays in the field and leaves the list with no entry selected.
#pragma once

#include <QComboBox>
#include <functional>

class DropDownList : public QComboBox {
  Q_OBJECT

 public:
  explicit DropDownList(QWidget* parent = nullptr);

  // Brings the entries up to date just before the list opens.
  std::function<void()> beforePopup;

  void showPopup() override;

 signals:
  // The user chose an entry; selecting one from code does not raise it.
  void entryChosen(int index);

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  void onTextEdited(const QString& text);
};
