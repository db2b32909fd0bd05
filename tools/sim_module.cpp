// SimModule: what other threads may call, and the module's own thread, which
// reads requests, answers them and applies the faults. Members that other
// threads touch are used under mutex_ only.
#include "sim_module.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace {

constexpr std::size_t kMaxReceivedFrames = 10'000;
// Enough for a long benchmark run while bounding a forgotten soak test.
constexpr std::size_t kMaxAnswerTimes = 1'000'000;

timespec Timeout(sim::Clock::duration wait) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::max(wait, sim::Clock::duration::zero()))
                      .count();
  return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

SimModule::SimModule() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (wakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

SimModule::~SimModule() {
  Stop();
  close(wakeFd_);
}

std::string SimModule::SlavePath() const { return pty_.SlavePath(); }

int SimModule::SlaveFd() const {
  std::lock_guard lock(mutex_);
  return pty_.SlaveFd();
}

int SimModule::LineRate() const {
  std::lock_guard lock(mutex_);
  return sim::ReadLineRate(pty_.SlaveFd());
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
  Notify();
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

void SimModule::SetWireTrue(bool on) {
  {
    std::lock_guard lock(mutex_);
    wireTrue_ = on;
  }
  Notify();
}

void SimModule::SetBaudRate(int baud) {
  if (baud <= 0) throw std::invalid_argument("baud rate");
  {
    std::lock_guard lock(mutex_);
    baudRate_ = baud;
  }
  Notify();
}

int SimModule::BaudRate() const {
  std::lock_guard lock(mutex_);
  return baudRate_;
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
  Notify();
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
  Notify();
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

std::vector<sim::Clock::time_point> SimModule::RequestTimes() const {
  std::lock_guard lock(mutex_);
  return {requestTimes_.begin(), requestTimes_.end()};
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

void SimModule::Notify() {
  const std::uint64_t one = 1;
  // Only fails when the counter is about to overflow, and then a wake-up is
  // already pending anyway.
  [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

void SimModule::Run() {
  for (;;) {
    const int masterFd = pty_.MasterFd();
    std::array<pollfd, 2> fds{{{wakeFd_, POLLIN, 0}, {masterFd, POLLIN, 0}}};
    const nfds_t watched = masterFd >= 0 ? 2 : 1;
    // Silence is timed as time spent waiting here, not between reads: a busy
    // machine that stalls this thread must not split a frame the tool sent
    // in one go. A nanosecond timeout, as a wire-true byte is due every
    // character time. On failure (only EINTR in practice) the revents stay 0
    // and the loop simply goes round again.
    const auto waitStart = sim::Clock::now();
    const auto sendAt = wire_.NextAt();
    const timespec timeout = Timeout(sendAt ? *sendAt - waitStart : sim::Clock::duration{});
    ppoll(fds.data(), watched, sendAt ? &timeout : nullptr, nullptr);
    quietFor_ += sim::Clock::now() - waitStart;

    if ((fds[0].revents & POLLIN) != 0) {
      std::uint64_t wakeups = 0;
      [[maybe_unused]] const ssize_t got = read(wakeFd_, &wakeups, sizeof wakeups);
      if (!HandleCommands()) return;
    }
    if (watched == 2 && pty_.MasterFd() >= 0 && (fds[1].revents & POLLIN) != 0) ReadRequests();
    const auto now = sim::Clock::now();
    if (const auto due = wire_.NextAt(); due && *due <= now) {
      // Under the lock, so whoever sees the bytes on the line sees them counted.
      std::lock_guard lock(mutex_);
      SendDue(now);
    }
  }
}

bool SimModule::HandleCommands() {
  std::lock_guard lock(mutex_);
  if (stopRequested_) return false;
  if (hangUpRequested_) {
    hangUpRequested_ = false;
    CloseLine();
    changed_.notify_all();
  }
  SyncWire();
  const auto now = sim::Clock::now();
  for (sim::Bytes& bytes : strayQueue_) {
    if (pty_.MasterFd() < 0) break;
    wire_.Post({now, std::move(bytes), std::nullopt});
  }
  strayQueue_.clear();
  SendDue(now);
  return true;
}

void SimModule::SyncWire() { wire_.SetBaud(wireTrue_ ? baudRate_ : 0); }

void SimModule::ReadRequests() {
  std::array<std::uint8_t, 4096> buffer{};
  const ssize_t got = read(pty_.MasterFd(), buffer.data(), buffer.size());
  if (got <= 0) return;
  const auto readAt = sim::Clock::now();
  const std::span<const std::uint8_t> bytes(buffer.data(), static_cast<std::size_t>(got));
  const auto silenceBefore = quietFor_;
  quietFor_ = sim::Clock::duration::zero();
  const std::vector<sim::Bytes> requests = assembler_.Feed(bytes, silenceBefore);

  std::lock_guard lock(mutex_);
  SyncWire();
  const auto answerAt = wire_.Receive(readAt, bytes.size());
  // The rate is read as the bytes come in: a real module hears them at the
  // rate the line had while they were on it.
  const bool heard = !wireTrue_ || sim::ReadLineRate(pty_.SlaveFd()) == baudRate_;
  for (const sim::Bytes& request : requests) {
    RecordRequest(request, readAt);
    if (heard) {
      HandleRequest(request, readAt, answerAt);
    } else {
      ++stats_.wrongRate;
    }
  }
  // At memory speed a request counts as dealt with once it is answered.
  SendDue(sim::Clock::now());
  if (!requests.empty()) changed_.notify_all();
}

void SimModule::RecordRequest(const sim::Bytes& request, sim::Clock::time_point readAt) {
  ++stats_.requests;
  receivedFrames_.push_back(request);
  requestTimes_.push_back(readAt);
  if (receivedFrames_.size() > kMaxReceivedFrames) {
    receivedFrames_.pop_front();
    requestTimes_.pop_front();
  }
}

void SimModule::HandleRequest(const sim::Bytes& request, sim::Clock::time_point readAt,
                              sim::Clock::time_point answerAt) {
  switch (slave_.Classify(request)) {
    case sim::Audience::kNobody:
      break;
    case sim::Audience::kBroadcast:
      slave_.Execute(request);
      break;
    case sim::Audience::kThisModule: {
      const sim::ReplyFaults faults = faults_.Next();
      sim::Bytes reply;
      if (faults.exception) {
        ++stats_.exceptions;
        reply = sim::ExceptionReply(request, sim::kDeviceFailure);
      } else {
        reply = slave_.Execute(request);
      }
      if (faults.drop) {
        ++stats_.dropped;
        break;
      }
      if (faults.corrupt) {
        sim::CorruptReply(reply);
        ++stats_.corrupted;
      }
      if (faults.keepBytes) {
        reply.resize(std::min(*faults.keepBytes, reply.size()));
        ++stats_.cut;
      }
      // A delayed reply waits on its own; the replies to the requests after
      // it go out on time.
      if (faults.delay.count() > 0) ++stats_.delayed;
      wire_.Post({answerAt + faults.delay, std::move(reply), readAt});
      if (!faults.strayAfter.empty()) wire_.Post({answerAt, faults.strayAfter, std::nullopt});
      break;
    }
  }
}

void SimModule::SendDue(sim::Clock::time_point now) {
  const auto write = [this](std::span<const std::uint8_t> bytes) { WriteToLine(bytes); };
  for (const sim::Outgoing& sent : wire_.Send(now, write)) {
    if (!sent.requestReadAt) {
      ++stats_.stray;
      continue;
    }
    ++stats_.replies;
    if (answerTimes_.size() < kMaxAnswerTimes) {
      answerTimes_.push_back(sim::Clock::now() - *sent.requestReadAt);
    }
  }
}

void SimModule::WriteToLine(std::span<const std::uint8_t> bytes) {
  const int fd = pty_.MasterFd();
  while (fd >= 0 && !bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // Full buffer: nobody is reading the line, and the rest is lost as it
    // would be on a wire.
    if (written <= 0) return;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

void SimModule::CloseLine() {
  pty_.Close();
  wire_.Clear();
  assembler_.Reset();
  hungUp_ = true;
}
