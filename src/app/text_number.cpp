/*
 * Hands a text box's text to ParseNumber as UTF-8 bytes, so every box follows the same number
 * rules.
 */
#include "app/text_number.h"

#include <QLineEdit>

#include "modbus/number.h"

std::optional<double> NumberIn(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return ParseNumber(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::optional<double> NumberIn(const QLineEdit* box) { return NumberIn(box->text()); }
