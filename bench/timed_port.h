// The tool's own serial port with a stopwatch hand on Output(): it notes when
// the request frame has been handed to the driver, which no event shows.
// Everything else passes straight through, signals included.
#pragma once

#include <functional>
#include <memory>

#include "serial/serial_comm.h"

class TimedPort : public SerialComm {
 public:
  explicit TimedPort(std::unique_ptr<SerialComm> inner);

  // Called each time Output() has returned from the real port.
  void OnOutput(std::function<void()> callback) { onOutput_ = std::move(callback); }

  bool setCommPort(qint16 n) override { return inner_->setCommPort(n); }
  qint16 CommPort() const override { return inner_->CommPort(); }
  bool setSettings(const QString& settings) override { return inner_->setSettings(settings); }
  QString Settings() const override { return inner_->Settings(); }
  bool setPortOpen(bool open) override { return inner_->setPortOpen(open); }
  bool PortOpen() const override { return inner_->PortOpen(); }
  void setInputMode(int mode) override { inner_->setInputMode(mode); }
  void setInputLen(int len) override { inner_->setInputLen(len); }
  void setInBufferCount(int count) override { inner_->setInBufferCount(count); }
  void setOutBufferCount(int count) override { inner_->setOutBufferCount(count); }
  void setSThreshold(int threshold) override { inner_->setSThreshold(threshold); }
  void setRThreshold(int threshold) override { inner_->setRThreshold(threshold); }
  int RThreshold() const override { return inner_->RThreshold(); }
  int InBufferCount() const override { return inner_->InBufferCount(); }
  void Output(const QByteArray& bytes) override;
  QByteArray Input() override { return inner_->Input(); }
  int CommEvent() const override { return inner_->CommEvent(); }
  std::optional<int> TakeEvent() override { return inner_->TakeEvent(); }
  void InjectEvent(int code) override { inner_->InjectEvent(code); }

 private:
  std::unique_ptr<SerialComm> inner_;
  std::function<void()> onOutput_;
};
