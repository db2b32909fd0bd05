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

// What a read request (kind 1 or 2) asked for, stored when it was sent, so a
// reply is checked against the request and not against boxes typed into since.
struct ReadRequest {
  std::uint8_t station = 0;
  std::uint8_t function = 0;
  std::uint8_t count = 0;  // registers asked for, as sent
};

// Which of the two address requests (kind 5) went out: their replies differ.
enum class AddressQuery : std::uint8_t { kNone, kRead, kChange };

// The address request sent last, stored when it was sent, so its reply is
// checked against the frame that went out.
struct AddressRequest {
  AddressQuery query = AddressQuery::kNone;
  Frame frame{};
};

// An address reply may come in pieces; bytes that have made none by this many
// never will.
inline constexpr std::size_t kAddressReplyLimit = 32;

// A reply to a read: exactly byte count + 5 bytes, byte count = 2 x registers
// asked for, same station and function (an exception reply fails), CRC right.
bool IsValidReadReply(std::span<const std::uint8_t> reply, const ReadRequest& request);

// Box offset of a measurement reply from the start-register text's value:
// floor(S / 2) for S of 2 or more, 0 for anything else or no number.
int MeasurementBoxOffset(std::optional<double> start);

// Text of a reading box: box 0 the integer, 1 and 3 value / 100 as "#0.00",
// 2 value / 10000 as "#0.0000".
std::string FormatReading(int box, std::uint32_t value);

// Text of a parameter box: 0 value / 10000 as "#0.0000", 1 and 2 the integer.
std::string FormatParameter(int index, std::uint32_t value);

struct BoxText {
  int index;
  std::string text;
};

struct ReplyContext {
  std::int16_t cmdKind = kKindNone;
  std::int16_t paramIndex = 0;
  std::optional<double> start;  // txtStartID read as a number
  ReadRequest request;          // the last read request sent (kinds 1, 2)
  AddressRequest address;       // the last address request sent (kind 5)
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

// Everything one data-received event does to the display. Kinds 1 and 2 are
// decoded only when IsValidReadReply holds. Kind 5 is given every byte of the
// reply collected so far: after an address read it counts when byte 1 is 0x25
// and it ends in the CRC of the bytes before it, and gives byte 3; after an
// address change it counts when it is exactly the frame sent, and gives byte 5.
// Until then it is incomplete while it can still become such a reply and has
// fewer than kAddressReplyLimit bytes. Other kinds decode nothing.
ReplyEffect DecodeReply(const ReplyContext& context, std::span<const std::uint8_t> bytes);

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
