// Cuts the byte stream from the tool into 8-byte requests.
#pragma once

#include <chrono>
#include <span>
#include <vector>

#include "sim_bytes.h"

namespace sim {

inline constexpr std::size_t kRequestLength = 8;

class FrameAssembler {
 public:
  explicit FrameAssembler(std::chrono::milliseconds silenceLimit = std::chrono::milliseconds(20));

  // Takes bytes that came after the line had been quiet for `silenceBefore`
  // and returns the requests they complete. A pause longer than the silence
  // limit ends a frame, so bytes left over from before it are dropped; a
  // window of 8 bytes with a wrong checksum loses its first byte, which finds
  // the next frame after line noise.
  std::vector<Bytes> Feed(std::span<const std::uint8_t> bytes, Clock::duration silenceBefore);

  void Reset();

 private:
  std::chrono::milliseconds silenceLimit_;
  Bytes pending_;
};

}  // namespace sim
