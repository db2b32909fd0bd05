// A drop-down list that can bring its entries up to date just before it opens.
#pragma once

#include <QComboBox>
#include <functional>

class DropDownList : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;
  std::function<void()> beforePopup;

  void showPopup() override {
    if (beforePopup) beforePopup();
    QComboBox::showPopup();
  }
};
