/*
 * Keeps unmatched bytes in pending_ across calls and slides an 8-byte window over them, so a
 * request split across reads is found once its last byte arrives.
 */
#include "sim_frame_assembler.h"

#include "sim_crc.h"

namespace sim {

FrameAssembler::FrameAssembler(std::chrono::milliseconds silenceLimit)
    : silenceLimit_(silenceLimit) {}

std::vector<Bytes> FrameAssembler::Feed(std::span<const std::uint8_t> bytes,
                                        Clock::duration silenceBefore) {
  if (bytes.empty()) return {};
  if (silenceBefore > silenceLimit_) pending_.clear();
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());

  std::vector<Bytes> frames;
  std::size_t start = 0;
  while (pending_.size() - start >= kRequestLength) {
    const std::span<const std::uint8_t> window(pending_.data() + start, kRequestLength);
    if (HasValidCrc(window)) {
      frames.emplace_back(window.begin(), window.end());
      start += kRequestLength;
    } else {
      ++start;
    }
  }
  // Only the scanned prefix is erased; up to seven trailing bytes stay pending for the next Feed.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start));
  return frames;
}

void FrameAssembler::Reset() { pending_.clear(); }

}  // namespace sim
