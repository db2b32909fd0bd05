// SerialComm on QSerialPort, event-driven on the thread that owns it.
#pragma once

#include <QSerialPort>
#include <deque>

#include "serial/line_settings.h"
#include "serial/serial_comm.h"

class QtSerialComm : public SerialComm {
  Q_OBJECT

 public:
  // Port numbers resolve to devices under programDir (see ResolvePortDevice).
  explicit QtSerialComm(QString programDir, QObject* parent = nullptr);
  ~QtSerialComm() override;

  bool setCommPort(qint16 n) override;
  qint16 CommPort() const override { return commPort_; }
  bool setSettings(const QString& settings) override;
  QString Settings() const override { return FormatLineSettings(settings_); }
  bool setPortOpen(bool open) override;
  bool PortOpen() const override;

  void setInputMode(int mode) override { inputMode_ = mode; }
  void setInputLen(int len) override { inputLen_ = len; }
  void setInBufferCount(int count) override;
  void setOutBufferCount(int count) override;
  void setSThreshold(int threshold) override { sThreshold_ = threshold; }
  void setRThreshold(int threshold) override;
  int RThreshold() const override { return rThreshold_; }
  int InBufferCount() const override;

  void Output(const QByteArray& bytes) override;
  QByteArray Input() override;
  int CommEvent() const override { return commEvent_; }

  std::optional<int> TakeEvent() override;
  void InjectEvent(int code) override;

  // The device file the open port uses; empty while closed.
  QString DevicePath() const;

 private:
  void onReadyRead();
  void onError(QSerialPort::SerialPortError error);
  void closeAfterFailure();
  bool dataDue() const;
  void tapNewBytes();

  QString programDir_;
  QSerialPort port_;
  LineSettings settings_;
  qint16 commPort_ = 1;
  int inputMode_ = 0;
  int inputLen_ = 0;
  int sThreshold_ = 0;
  int rThreshold_ = 0;
  int commEvent_ = 0;
  qint64 tapped_ = 0;       // bytes waiting in port_ already passed to the tap
  bool failed_ = false;     // the device went away; closing is queued
  std::deque<int> events_;  // line events waiting to be raised
};
