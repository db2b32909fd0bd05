/*
 * Converts between the comma text of the line parameters and LineSettings. Parsing refuses text
 * with a wrong field count, an unlisted rate, an unknown parity letter, data bits outside 5-8, or
 * stop bits other than 1 or 2.
 */
#include "serial/line_settings.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace {

// Only these rates parse, so "38400,N,8,1" is refused.
constexpr std::array<qint32, 10> kRates = {110,  300,  600,   1200,  2400,
                                           4800, 9600, 14400, 19200, 28800};

std::optional<QSerialPort::Parity> ParseParity(const QString& p) {
  if (p == QLatin1String("N")) return QSerialPort::NoParity;
  if (p == QLatin1String("E")) return QSerialPort::EvenParity;
  if (p == QLatin1String("O")) return QSerialPort::OddParity;
  return std::nullopt;
}

// Any parity other than even or odd, mark and space included, prints as N.
QChar ParityLetter(QSerialPort::Parity p) {
  switch (p) {
    case QSerialPort::EvenParity:
      return QLatin1Char('E');
    case QSerialPort::OddParity:
      return QLatin1Char('O');
    default:
      return QLatin1Char('N');
  }
}

}  // namespace

std::optional<LineSettings> ParseLineSettings(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 4) return std::nullopt;
  bool ok = false;
  const int rate = parts[0].toInt(&ok);
  if (!ok || std::find(kRates.begin(), kRates.end(), rate) == kRates.end()) return std::nullopt;
  // Uppercased first, so "9600,e,8,1" parses like "9600,E,8,1".
  const auto parity = ParseParity(parts[1].toUpper());
  const int data = parts[2].toInt(&ok);
  if (!parity || !ok || data < 5 || data > 8) return std::nullopt;
  const int stop = parts[3].toInt(&ok);
  if (!ok || (stop != 1 && stop != 2)) return std::nullopt;
  LineSettings s;
  s.rate = rate;
  s.parity = *parity;
  // Data5 to Data8 carry the values 5 to 8, so the range checked above casts directly.
  s.dataBits = static_cast<QSerialPort::DataBits>(data);
  s.stopBits = stop == 1 ? QSerialPort::OneStop : QSerialPort::TwoStop;
  return s;
}

QString FormatLineSettings(const LineSettings& s) {
  return QStringLiteral("%1,%2,%3,%4")
      .arg(s.rate)
      .arg(ParityLetter(s.parity))
      .arg(static_cast<int>(s.dataBits))
      .arg(s.stopBits == QSerialPort::OneStop ? 1 : 2);
}
