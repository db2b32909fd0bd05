/*
 * Converts a baud rate and two frame sizes into the time both frames and their silences take on
 * the line.
 */
#include "wire_time.h"

namespace {
constexpr double kBitsPerCharacter = 10.0;
constexpr double kSilenceCharacters = 3.5;
constexpr int kFramesPerPoll = 2;
}  // namespace

WireTime WireTimeFor(int baud, int requestBytes, int replyBytes) {
  // At 9600 baud a character lasts 1.042 ms, so 17 bytes take 17.7 ms and the silence 7.3 ms.
  const double characterMs = kBitsPerCharacter * 1000.0 / baud;
  WireTime time;
  time.baud = baud;
  time.framesMs = (requestBytes + replyBytes) * characterMs;
  time.silenceMs = kFramesPerPoll * kSilenceCharacters * characterMs;
  time.totalMs = time.framesMs + time.silenceMs;
  return time;
}
