// The number rules applied to what a text box holds.
#pragma once

#include <QString>
#include <optional>

class QLineEdit;

std::optional<double> NumberIn(const QString& text);
std::optional<double> NumberIn(const QLineEdit* box);
