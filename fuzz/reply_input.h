// How fuzz_reply reads one input: a fixed head that sets up the window state a
// reply meets, then the bytes of the receive event. Inputs shorter than the
// head read as if padded with zeros, so every input is usable.
//
//   0      request kind: kinds[byte % 8] of 1, 2, 5, 0, 3, 4, -1, 32767
//   1      parameter index, signed (-128..127)
//   2      bits 0-1: start register text: none, int16, raw double, int16 / 4
//          bit 2: put the right CRC at the end of the event bytes
//          bit 3: take the read request from the reply's own head, and the
//                 address change frame from its first 8 bytes
//          bits 4-5: address request sent: none, read, change, change
//   3-10   start value: int16 little-endian (3-4) or a raw double (3-10)
//   11-13  read request: station, function, registers asked for; an
//          address change frame is station 11 setting address 13
//   14-    the bytes of the receive event
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "modbus/reply.h"

inline constexpr std::size_t kReplyInputHead = 14;

struct ReplyInput {
  ReplyContext context;
  std::vector<std::uint8_t> bytes;
};

ReplyInput ReadReplyInput(std::span<const std::uint8_t> data);
