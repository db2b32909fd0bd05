// Decoding of one receive event's bytes by the kind of the request sent last.
// Pure: the receive handler applies the result to the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "modbus/frame.h"
#include "modbus/request.h"

// An address reply may come in pieces; bytes that have made none by this many
// never will.
inline constexpr std::size_t kAddressReplyLimit = 32;

// Text of a reading box: box 0 the integer, 1 and 3 value / 100 as "#0.00",
// 2 value / 10000 as "#0.0000".
std::string FormatReading(int box, std::uint32_t value);

// Text of a parameter box: 0 value / 10000 as "#0.0000", 1 and 2 the integer.
std::string FormatParameter(int index, std::uint32_t value);

struct BoxText {
  int index;
  std::string text;
};

struct ReplyEffect {
  std::string receivedLine;            // always set
  std::vector<BoxText> readings;       // txtValue(index), index 0-3 only
  std::optional<BoxText> parameter;    // txtsetValue(index), index 0-2 only
  std::optional<std::string> address;  // txtSetID(0) and txtStationID
  bool answered = true;                // false: the reply does not count (yet)
  // Kind 5 only: not a reply yet, but the start of one; the bytes are kept and
  // the rest waited for.
  bool incomplete = false;
};

// A reply to a read request: exactly byte count + 5 bytes, byte count = 2 x
// registers asked for, same station and function (an exception reply fails),
// CRC right.
bool IsValidReadReply(std::span<const std::uint8_t> reply, const Request& request);

// Everything one data-received event does to the display, judged against the
// request sent last. Measurement and parameter reads are decoded only when
// IsValidReadReply holds, the measurement from the box its start register
// gives. An address read counts when byte 1 is 0x25 and the bytes end in
// the CRC of those before it, and gives byte 3; an address change counts when
// it is exactly the frame sent, and gives byte 5; either is incomplete while
// it can still become such a reply and has fewer than kAddressReplyLimit
// bytes. A parameter write's reply, and anything before the first request,
// is only shown.
ReplyEffect Decode(const Request& request, std::span<const std::uint8_t> bytes);
