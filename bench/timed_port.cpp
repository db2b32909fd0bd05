#include "timed_port.h"

TimedPort::TimedPort(std::unique_ptr<SerialComm> inner) : inner_(std::move(inner)) {
  // Direct, so the window sees the event exactly when it would without us.
  connect(inner_.get(), &SerialComm::eventPending, this, &SerialComm::eventPending,
          Qt::DirectConnection);
}

void TimedPort::Output(const QByteArray& bytes) {
  inner_->Output(bytes);
  if (onOutput_) onOutput_();
}
