// How fuzz_reply reads one input: a fixed head that says which request went
// out, then the bytes of the receive event. Inputs shorter than the head read
// as if padded with zeros, so every input is usable.
//
//   0     bits 0-2: the request sent, by its maker: measurement read, parameter
//         read, address read, nothing yet, parameter write, address change,
//         measurement read, parameter read
//         bits 3-4: its kind as made, or relabelled 4, -1, 32767
//   1     parameter row (parameter read and write), signed (-128..127)
//   2     bit 0: put the right CRC at the end of the event bytes
//         bit 1: take the request's fields from the event bytes instead:
//                station, function and registers asked for from bytes 0, 1
//                and 2 / 2 (reads), station from byte 0 (write), old and
//                new address from bytes 0 and 5 (change)
//   3     station; the old address of a change
//   4     function (reads)
//   5     start register (measurement read), register low byte (parameter read)
//   6     registers asked for (measurement read)
//   7-8   value written, high byte first (write); 7 the new address (change)
//   9-    the bytes of the receive event
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "modbus/frame.h"
#include "modbus/request.h"

inline constexpr std::size_t kReplyInputHead = 9;

enum class Sent : std::uint8_t {
  kMeasurementRead,
  kParameterRead,
  kAddressRead,
  kNothing,
  kParameterWrite,
  kAddressChange,
};

// What went out, worked out from the input alone and not from the Request the
// makers built: the fuzzer checks the tool against it.
struct SentRequest {
  Sent sent = Sent::kNothing;
  std::int16_t kind = 0;  // as labelled
  std::uint8_t station = 0;
  std::uint8_t function = 0;
  std::uint8_t start = 0;  // measurement read
  std::uint8_t count = 0;  // registers asked for (reads)
  int row = 0;             // parameter read and write
  Frame frame{};           // bytes on the wire, CRC by the oracle
  std::int16_t threshold = 1;
};

struct ReplyInput {
  Request request;  // as the makers build it
  SentRequest sent;
  std::vector<std::uint8_t> bytes;
};

ReplyInput ReadReplyInput(std::span<const std::uint8_t> data);
