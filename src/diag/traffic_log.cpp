#include "diag/traffic_log.h"

#include <algorithm>
#include <utility>

#include "diag/millis.h"

namespace {

// The log sees bytes when the window's thread takes them from the driver, not
// when they crossed the line: USB adapters hand them over in bursts up to
// 16 ms apart, and the event loop may be busy for a while. A shorter silence
// cannot be told apart from that on the host, and would cut good replies in
// two.
constexpr std::chrono::milliseconds kSilenceFloor{20};

}  // namespace

std::chrono::steady_clock::duration ReplySilence(int baud) {
  using std::chrono::nanoseconds;
  if (baud <= 0) return kSilenceFloor;
  // 3.5 characters of 10 bits are 35 bit times; rounded up to whole nanoseconds.
  constexpr long long kBitTimesInNs = 35LL * 1'000'000'000LL;
  const nanoseconds gap{(kBitTimesInNs + baud - 1) / baud};
  return std::max<std::chrono::steady_clock::duration>(gap, kSilenceFloor);
}

TrafficLog::TrafficLog(int baud) : silence_(ReplySilence(baud)) {}

void TrafficLog::SetBaud(int baud) { silence_ = ReplySilence(baud); }

void TrafficLog::Sent(std::span<const std::uint8_t> frame, const Stamp& at) {
  Advance(at.steady);
  if (reply_) CloseReply();
  if (request_ && !request_->answered) GiveUp(at);

  request_ = Request{RuleFor(frame), at};
  stats_.CountRequest();
  LogLine line;
  line.kind = LineKind::kSent;
  line.at = at;
  line.bytes.assign(frame.begin(), frame.end());
  Append(std::move(line));
}

void TrafficLog::Received(std::span<const std::uint8_t> chunk, const Stamp& at) {
  if (chunk.empty()) return;
  Advance(at.steady);
  for (const std::uint8_t byte : chunk) {
    if (!reply_) {
      reply_ = OpenReply{};
      if (request_ && !request_->answered) {
        request_->answered = true;
        reply_->isFirstReply = true;
      }
    }
    reply_->bytes.push_back(byte);
    reply_->last = at;
    const bool complete = request_ && IsCompleteReply(request_->rule, reply_->bytes);
    if (complete || reply_->bytes.size() >= kMaxReplyBytes) CloseReply();
  }
}

void TrafficLog::Advance(std::chrono::steady_clock::time_point now) {
  if (latest_ && now < *latest_) return;
  latest_ = now;
  // A reply line open means its request already got bytes, so at most one of
  // these is pending at a time.
  if (reply_ && now >= reply_->last.steady + silence_) CloseReply();
  if (request_ && !request_->answered && now >= request_->sent.steady + kNoReplyAfter) {
    GiveUp(Later(request_->sent, kNoReplyAfter));
  }
}

std::optional<std::chrono::steady_clock::time_point> TrafficLog::NextDue() const {
  if (reply_) return reply_->last.steady + silence_;
  if (request_ && !request_->answered) return request_->sent.steady + kNoReplyAfter;
  return std::nullopt;
}

void TrafficLog::Clear() {
  lines_.clear();
  appended_ = 0;
  stats_.Clear();
  if (request_) {
    request_->answered = true;
    request_->counted = true;
  }
}

std::string TrafficLog::Text() const {
  std::string text;
  for (const LogLine& line : lines_) {
    text += FormatLogLine(line);
    text.push_back('\n');
  }
  return text;
}

void TrafficLog::CloseReply() {
  OpenReply reply = std::move(*reply_);
  reply_.reset();

  LogLine line;
  line.kind = LineKind::kReply;
  line.at = reply.last;
  line.bytes = std::move(reply.bytes);
  if (request_) {
    line.responseTenthsOfMs = ToTenthsOfMs(reply.last.steady - request_->sent.steady);
    line.verdict = JudgeReply(request_->rule, line.bytes);
    if (reply.isFirstReply && !request_->counted) {
      request_->counted = true;
      stats_.CountReply(*line.verdict, *line.responseTenthsOfMs);
    }
  }
  Append(std::move(line));
}

void TrafficLog::GiveUp(const Stamp& at) {
  request_->answered = true;
  request_->counted = true;
  stats_.CountNoReply();
  LogLine line;
  line.kind = LineKind::kNoReply;
  line.at = at;
  Append(std::move(line));
}

void TrafficLog::Append(LogLine line) {
  lines_.push_back(std::move(line));
  ++appended_;
  while (lines_.size() > kMaxLines) lines_.pop_front();
}
