// The serial port as the window uses it: the properties of a communications
// control plus one event, raised on the window's thread.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

// Codes read from CommEvent when OnComm is raised.
enum CommEventCode : int {
  comEvReceive = 2,  // the receive threshold was reached
  comEvCD = 5,       // carrier lost: the device went away (adapter pulled, far end hung up)
};

class SerialComm : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Setters that the port may refuse return false and change nothing.
  virtual bool setCommPort(qint16 n) = 0;  // 1-255, only while closed
  virtual qint16 CommPort() const = 0;
  virtual bool setSettings(const QString& settings) = 0;  // "9600,N,8,1"
  virtual QString Settings() const = 0;
  virtual bool setPortOpen(bool open) = 0;
  virtual bool PortOpen() const = 0;

  // Harmless on a closed port.
  virtual void setInputMode(int mode) = 0;
  virtual void setInputLen(int len) = 0;
  virtual void setInBufferCount(int count) = 0;   // 0 discards unread input
  virtual void setOutBufferCount(int count) = 0;  // 0 discards unsent output
  virtual void setSThreshold(int threshold) = 0;
  virtual void setRThreshold(int threshold) = 0;
  virtual int RThreshold() const = 0;
  virtual int InBufferCount() const = 0;

  virtual void Output(const QByteArray& bytes) = 0;  // queued for sending; open port only
  virtual QByteArray Input() = 0;                    // every waiting byte
  virtual int CommEvent() const = 0;

  // The next event due, if any, which then becomes CommEvent. The window calls
  // it after eventPending, once no handler of its own is running.
  virtual std::optional<int> TakeEvent() = 0;

  // A line event that a pseudo-terminal cannot produce (parity, framing, break).
  virtual void InjectEvent(int code) = 0;

 signals:
  void eventPending();
  // Every byte as it arrives, once, whatever the threshold: a tap for
  // watching the line that takes nothing away from Input.
  void bytesArrived(const QByteArray& bytes);
};
