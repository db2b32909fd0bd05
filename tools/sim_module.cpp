// SimModule's life cycle and what other threads may call; the module's own
// thread is in sim_module_loop.cpp.
#include "sim_module.h"

#include <stdexcept>

SimModule::SimModule() = default;

SimModule::~SimModule() { Stop(); }

std::string SimModule::SlavePath() const { return pty_.SlavePath(); }

int SimModule::SlaveFd() const {
  std::lock_guard lock(mutex_);
  return pty_.SlaveFd();
}

void SimModule::Start() {
  std::lock_guard lock(mutex_);
  if (running_) return;
  running_ = true;
  thread_ = std::thread(&SimModule::Run, this);
}

void SimModule::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    stopRequested_ = true;
  }
  wakeup_.Notify();
  thread_.join();
  std::lock_guard lock(mutex_);
  running_ = false;
  stopRequested_ = false;
}

void SimModule::SetAddress(std::uint8_t address) {
  std::lock_guard lock(mutex_);
  slave_.SetAddress(address);
}

std::uint8_t SimModule::Address() const {
  std::lock_guard lock(mutex_);
  return slave_.Address();
}

void SimModule::SetRegister(int index, std::uint16_t value) {
  std::lock_guard lock(mutex_);
  slave_.SetRegister(index, value);
}

std::uint16_t SimModule::Register(int index) const {
  std::lock_guard lock(mutex_);
  return slave_.Register(index);
}

void SimModule::SetRegisterDrift(int index, int amplitude) {
  std::lock_guard lock(mutex_);
  slave_.SetDrift(index, amplitude);
}

void SimModule::DropNext(int n) {
  std::lock_guard lock(mutex_);
  faults_.DropNext(n);
}

void SimModule::CorruptNext(int n) {
  std::lock_guard lock(mutex_);
  faults_.CorruptNext(n);
}

void SimModule::CutNext(int keepBytes, int n) {
  if (keepBytes < 0) throw std::invalid_argument("keepBytes");
  std::lock_guard lock(mutex_);
  faults_.CutNext(static_cast<std::size_t>(keepBytes), n);
}

void SimModule::DelayNext(std::chrono::milliseconds delay, int n) {
  std::lock_guard lock(mutex_);
  faults_.DelayNext(delay, n);
}

void SimModule::SetExceptionNext(int n) {
  std::lock_guard lock(mutex_);
  faults_.ExceptionNext(n);
}

void SimModule::SetRandomFaults(double probability, std::uint32_t seed) {
  std::lock_guard lock(mutex_);
  faults_.SetRandom(probability, seed);
}

void SimModule::SendStray(std::vector<std::uint8_t> bytes) {
  {
    std::lock_guard lock(mutex_);
    strayQueue_.push_back(std::move(bytes));
  }
  wakeup_.Notify();
}

void SimModule::HangUp() {
  std::unique_lock lock(mutex_);
  if (!running_) {
    CloseLine();
    return;
  }
  // The thread polls the descriptors; closing them under its feet could
  // have it poll a number the kernel has already handed out again.
  hangUpRequested_ = true;
  wakeup_.Notify();
  changed_.wait(lock, [this] { return hungUp_; });
}

SimStats SimModule::Stats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

std::vector<std::vector<std::uint8_t>> SimModule::ReceivedFrames() const {
  std::lock_guard lock(mutex_);
  return {receivedFrames_.begin(), receivedFrames_.end()};
}

std::vector<std::chrono::nanoseconds> SimModule::AnswerTimes() const {
  std::lock_guard lock(mutex_);
  return answerTimes_;
}

void SimModule::ClearAnswerTimes() {
  std::lock_guard lock(mutex_);
  answerTimes_.clear();
}

bool SimModule::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return stats_.requests >= count; });
}
