#include "sim_wire.h"

#include <algorithm>
#include <stdexcept>

namespace sim {
namespace {

constexpr std::int64_t kBitsPerCharacter = 10;
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// The silence that ends a request and must pass before a reply, in halves
// of a character time.
constexpr int kSilenceHalfCharacters = 7;

}  // namespace

Clock::duration CharacterTime(int baud) {
  if (baud <= 0) throw std::invalid_argument("baud rate");
  const std::int64_t bitsNs = kBitsPerCharacter * kNanosecondsPerSecond;
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::nanoseconds((bitsNs + baud - 1) / baud));
}

void Wire::SetBaud(int baud) {
  if (baud < 0) throw std::invalid_argument("baud rate");
  baud_ = baud;
  characterTime_ = baud == 0 ? Clock::duration::zero() : CharacterTime(baud);
  if (baud == 0 && onLine_) {
    const auto rest = onLine_->bytes.begin() + static_cast<std::ptrdiff_t>(sentOfOnLine_);
    pending_.insert(pending_.begin(),
                    {onLine_->due, Bytes(rest, onLine_->bytes.end()), onLine_->requestReadAt});
    onLine_.reset();
    sentOfOnLine_ = 0;
  }
}

Clock::time_point Wire::Receive(Clock::time_point readAt, std::size_t byteCount) {
  if (characterTime_ == Clock::duration::zero()) return readAt;
  inboundFreeAt_ =
      std::max(readAt, inboundFreeAt_) + characterTime_ * static_cast<Clock::rep>(byteCount);
  return inboundFreeAt_ + characterTime_ * kSilenceHalfCharacters / 2;
}

void Wire::Post(Outgoing item) {
  // upper_bound keeps items due at the same moment in the order they came.
  const auto at = std::upper_bound(
      pending_.begin(), pending_.end(), item.due,
      [](Clock::time_point due, const Outgoing& other) { return due < other.due; });
  pending_.insert(at, std::move(item));
}

std::optional<Clock::time_point> Wire::NextAt() const {
  if (characterTime_ != Clock::duration::zero()) return NextByteAt();
  if (pending_.empty()) return std::nullopt;
  return pending_.front().due;
}

std::optional<Clock::time_point> Wire::NextByteAt() const {
  if (onLine_) return nextByteAt_;
  if (pending_.empty()) return std::nullopt;
  // The first byte has crossed one character time after it started.
  return std::max(pending_.front().due + characterTime_, nextByteAt_);
}

std::vector<Outgoing> Wire::Send(Clock::time_point now, const Writer& write) {
  std::vector<Outgoing> finished;
  if (characterTime_ == Clock::duration::zero()) {
    while (!pending_.empty() && pending_.front().due <= now) {
      write(pending_.front().bytes);
      finished.push_back(std::move(pending_.front()));
      pending_.erase(pending_.begin());
    }
    return finished;
  }

  const auto at = NextByteAt();
  if (!at || *at > now) return finished;
  if (!onLine_) {
    onLine_ = std::move(pending_.front());
    pending_.erase(pending_.begin());
    sentOfOnLine_ = 0;
  }
  if (sentOfOnLine_ < onLine_->bytes.size()) {
    write(std::span(onLine_->bytes).subspan(sentOfOnLine_, 1));
    ++sentOfOnLine_;
    // From the time this byte went out, not from when it was due: a late
    // wake-up makes the line slower, never faster than the wire.
    nextByteAt_ = now + characterTime_;
  }
  if (sentOfOnLine_ == onLine_->bytes.size()) {
    finished.push_back(std::move(*onLine_));
    onLine_.reset();
  }
  return finished;
}

void Wire::Clear() {
  pending_.clear();
  onLine_.reset();
  sentOfOnLine_ = 0;
  inboundFreeAt_ = {};
  nextByteAt_ = {};
}

}  // namespace sim
