// The text form of the line parameters: "9600,N,8,1".
#pragma once

#include <QSerialPort>
#include <QString>
#include <optional>

struct LineSettings {
  qint32 rate = 9600;
  QSerialPort::Parity parity = QSerialPort::NoParity;
  QSerialPort::DataBits dataBits = QSerialPort::Data8;
  QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

// Rates a 16-bit rate field can hold, from 110 to 28800; anything else is refused.
std::optional<LineSettings> ParseLineSettings(const QString& text);
QString FormatLineSettings(const LineSettings& settings);
