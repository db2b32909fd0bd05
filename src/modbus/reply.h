// Decoding of one receive event's bytes by the kind of the request sent last.
// Pure: the receive handler applies the result to the window.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Request kinds held in CmdKind.
enum : std::int16_t {
  kKindNone = 0,
  kKindMeasure = 1,
  kKindParamRead = 2,
  kKindParamWrite = 3,
  kKindAddress = 5,
};

// What a read request (kind 1 or 2) asked for, stored when it was sent, so a
// reply is checked against the request and not against boxes typed into since.
struct ReadRequest {
  std::uint8_t station = 0;
  std::uint8_t function = 0;
  std::uint8_t count = 0;  // registers asked for, as sent
};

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
};

struct ReplyEffect {
  std::string receivedLine;            // always set
  std::vector<BoxText> readings;       // txtValue(index), index 0-3 only
  std::optional<BoxText> parameter;    // txtsetValue(index), index 0-2 only
  std::optional<std::string> address;  // txtSetID(0) and txtStationID
  bool answered = true;                // false: a read reply failed its checks
};

// Everything one data-received event does to the display. Kinds 1 and 2 are
// decoded only when IsValidReadReply holds; kind 5 is not validated: an echo of
// an address change (function 0x06, register 0x0B00) gives byte 5, any other
// reply byte 3; other kinds decode nothing.
ReplyEffect DecodeReply(const ReplyContext& context, std::span<const std::uint8_t> bytes);
