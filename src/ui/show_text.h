#pragma once

#include <QLineEdit>

// Setting the text a box already shows would still repaint it; polling shows
// the same sent line and often the same reading every time.
inline void ShowText(QLineEdit* box, const QString& text) {
  if (box->text() != text) box->setText(text);
}
