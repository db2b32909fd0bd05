#include "serial/qt_serial_comm.h"

#include <QTimer>

#include "serial/device_path.h"

namespace {
// Enough to remember what happened; a flood of line events must not grow memory.
constexpr std::size_t kMaxPendingEvents = 64;
}  // namespace

QtSerialComm::QtSerialComm(QString programDir, QObject* parent)
    : SerialComm(parent), programDir_(std::move(programDir)) {
  connect(&port_, &QSerialPort::readyRead, this, &QtSerialComm::onReadyRead);
  connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialComm::onError);
}

QtSerialComm::~QtSerialComm() = default;

bool QtSerialComm::setCommPort(qint16 n) {
  if (n < 1 || n > 255 || PortOpen()) return false;
  commPort_ = n;
  return true;
}

bool QtSerialComm::setSettings(const QString& text) {
  const auto parsed = ParseLineSettings(text);
  if (!parsed) return false;
  settings_ = *parsed;
  if (port_.isOpen()) {
    port_.setBaudRate(settings_.rate);
    port_.setParity(settings_.parity);
    port_.setDataBits(settings_.dataBits);
    port_.setStopBits(settings_.stopBits);
  }
  return true;
}

bool QtSerialComm::PortOpen() const { return port_.isOpen() && !failed_; }

bool QtSerialComm::setPortOpen(bool open) {
  if (!open) {
    if (port_.isOpen()) port_.close();
    failed_ = false;
    return true;
  }
  if (failed_) {  // the device went away; start afresh
    port_.close();
    failed_ = false;
  }
  if (port_.isOpen()) return true;
  port_.setPortName(ResolvePortDevice(programDir_, commPort_));
  port_.setBaudRate(settings_.rate);
  port_.setParity(settings_.parity);
  port_.setDataBits(settings_.dataBits);
  port_.setStopBits(settings_.stopBits);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  tapped_ = 0;  // a port opened afresh holds nothing yet
  return port_.open(QIODevice::ReadWrite);
}

void QtSerialComm::setInBufferCount(int count) {
  if (count != 0 || !PortOpen()) return;
  tapNewBytes();
  port_.clear(QSerialPort::Input);
  tapped_ = 0;
}

void QtSerialComm::setOutBufferCount(int count) {
  if (count == 0 && PortOpen()) port_.clear(QSerialPort::Output);
}

void QtSerialComm::setRThreshold(int threshold) {
  rThreshold_ = threshold;
  // Bytes may already be waiting; let the window look once it is free.
  if (dataDue()) emit eventPending();
}

int QtSerialComm::InBufferCount() const {
  return PortOpen() ? static_cast<int>(port_.bytesAvailable()) : 0;
}

void QtSerialComm::Output(const QByteArray& bytes) {
  if (!PortOpen()) return;
  port_.write(bytes);
  port_.flush();  // hand it to the driver now rather than on the next loop pass
}

QByteArray QtSerialComm::Input() {
  if (!PortOpen()) return {};
  tapNewBytes();
  tapped_ = 0;
  return port_.readAll();
}

void QtSerialComm::tapNewBytes() {
  const qint64 waiting = port_.bytesAvailable();
  if (waiting > tapped_) emit bytesArrived(port_.peek(waiting).mid(tapped_));
  tapped_ = waiting;
}

bool QtSerialComm::dataDue() const {
  return rThreshold_ > 0 && PortOpen() && port_.bytesAvailable() >= rThreshold_;
}

std::optional<int> QtSerialComm::TakeEvent() {
  if (!events_.empty()) {
    commEvent_ = events_.front();
    events_.pop_front();
    return commEvent_;
  }
  if (dataDue()) {
    commEvent_ = comEvReceive;
    return commEvent_;
  }
  return std::nullopt;
}

void QtSerialComm::InjectEvent(int code) {
  if (events_.size() < kMaxPendingEvents) events_.push_back(code);
  emit eventPending();
}

void QtSerialComm::onReadyRead() {
  tapNewBytes();
  if (dataDue()) emit eventPending();
}

void QtSerialComm::onError(QSerialPort::SerialPortError error) {
  switch (error) {
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
      break;
    default:
      return;  // nothing happened to an open device
  }
  if (!port_.isOpen() || failed_) return;  // already reported once
  failed_ = true;
  // Closing from inside the port's own notification is not safe; the port reads
  // as closed from now on all the same.
  QTimer::singleShot(0, this, &QtSerialComm::closeAfterFailure);
  InjectEvent(comEvCD);
}

void QtSerialComm::closeAfterFailure() {
  if (failed_ && port_.isOpen()) port_.close();
  failed_ = false;
}

QString QtSerialComm::DevicePath() const { return port_.isOpen() ? port_.portName() : QString(); }
