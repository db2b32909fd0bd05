// Wakes the module's poll loop from other threads.
#pragma once

namespace sim {

class Wakeup {
 public:
  Wakeup();  // throws std::system_error
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  int Fd() const { return fd_; }
  void Notify();
  void Drain();

 private:
  int fd_ = -1;
};

}  // namespace sim
