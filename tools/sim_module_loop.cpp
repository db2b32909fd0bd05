// The module's thread: reads requests, answers them, applies the faults.
// Members touched by other threads are used under mutex_ only.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "sim_module.h"

namespace {

constexpr std::size_t kMaxReceivedFrames = 10'000;
// Enough for a long benchmark run while bounding a forgotten soak test.
constexpr std::size_t kMaxAnswerTimes = 1'000'000;

}  // namespace

void SimModule::Run() {
  for (;;) {
    const int masterFd = pty_.MasterFd();
    std::array<pollfd, 2> fds{{{wakeup_.Fd(), POLLIN, 0}, {masterFd, POLLIN, 0}}};
    const nfds_t watched = masterFd >= 0 ? 2 : 1;
    // Silence is timed as time spent waiting here, not between reads: a busy
    // machine that stalls this thread must not split a frame the tool sent
    // in one go. On failure (only EINTR in practice) the revents stay 0 and
    // the loop simply goes round again.
    const auto waitStart = sim::Clock::now();
    poll(fds.data(), watched, schedule_.PollTimeoutMs(waitStart));
    quietFor_ += sim::Clock::now() - waitStart;

    if ((fds[0].revents & POLLIN) != 0) {
      wakeup_.Drain();
      if (!HandleCommands()) return;
    }
    if (watched == 2 && pty_.MasterFd() >= 0 && (fds[1].revents & POLLIN) != 0) ReadRequests();
    SendDueReplies();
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
  for (const sim::Bytes& bytes : strayQueue_) {
    if (pty_.MasterFd() < 0) break;
    WriteToLine(bytes);
    ++stats_.stray;
  }
  strayQueue_.clear();
  return true;
}

void SimModule::ReadRequests() {
  std::array<std::uint8_t, 4096> buffer{};
  const ssize_t got = read(pty_.MasterFd(), buffer.data(), buffer.size());
  if (got <= 0) return;
  const auto readAt = sim::Clock::now();
  const std::span<const std::uint8_t> bytes(buffer.data(), static_cast<std::size_t>(got));
  const auto silenceBefore = quietFor_;
  quietFor_ = sim::Clock::duration::zero();
  for (const sim::Bytes& request : assembler_.Feed(bytes, silenceBefore)) {
    HandleRequest(request, readAt);
  }
}

void SimModule::HandleRequest(const sim::Bytes& request, sim::Clock::time_point readAt) {
  std::lock_guard lock(mutex_);
  ++stats_.requests;
  receivedFrames_.push_back(request);
  if (receivedFrames_.size() > kMaxReceivedFrames) receivedFrames_.pop_front();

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
      if (faults.delay.count() > 0) {
        ++stats_.delayed;
        schedule_.Add({readAt + faults.delay, readAt, std::move(reply)});
      } else {
        SendReply(reply, readAt);
      }
      if (!faults.strayAfter.empty()) {
        WriteToLine(faults.strayAfter);
        ++stats_.stray;
      }
      break;
    }
  }
  changed_.notify_all();
}

void SimModule::SendDueReplies() {
  std::vector<sim::PendingReply> due = schedule_.TakeDue(sim::Clock::now());
  if (due.empty()) return;
  std::lock_guard lock(mutex_);
  for (const sim::PendingReply& reply : due) SendReply(reply.bytes, reply.requestReadAt);
}

void SimModule::SendReply(const sim::Bytes& reply, sim::Clock::time_point readAt) {
  WriteToLine(reply);
  ++stats_.replies;
  if (answerTimes_.size() < kMaxAnswerTimes) answerTimes_.push_back(sim::Clock::now() - readAt);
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
  schedule_.Clear();
  assembler_.Reset();
  hungUp_ = true;
}
