// The receive path: the bytes of one receive event, decoded for whatever
// request was sent last, checked against what the window may be shown.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "modbus/crc16.h"
#include "modbus/reply.h"
#include "reply_input.h"
#include "require.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t RegisterAt(Bytes bytes, std::size_t at) { return bytes[at] * 256U + bytes[at + 1]; }

// A CRC-16/MODBUS run over a frame and its own CRC (low byte first) ends at 0,
// which checks the reply without taking its CRC apart the way the decoder does.
bool ExpectValidRead(Bytes bytes, const ReadRequest& request) {
  return bytes.size() >= 5 && bytes.size() == bytes[2] + 5U && bytes[2] == 2U * request.count &&
         bytes[0] == request.station && bytes[1] == request.function && Crc16Value(bytes) == 0;
}

std::string ExpectReceivedLine(Bytes bytes) {
  std::string line;
  char pair[4];
  for (const std::uint8_t bb : bytes) {
    std::snprintf(pair, sizeof pair, " %02X", bb);
    line += pair;
  }
  return line;
}

// value / 10^decimals written out digit by digit, the way the boxes show it.
std::string ExpectScaled(std::uint32_t value, int decimals) {
  if (decimals == 0) return std::to_string(value);
  const std::uint32_t scale = decimals == 2 ? 100 : 10000;
  char text[32];
  std::snprintf(text, sizeof text, "%u.%0*u", value / scale, decimals, value % scale);
  return text;
}

int ReadingDecimals(int box) { return box == 1 || box == 3 ? 2 : box == 2 ? 4 : 0; }

void CheckOffset(const std::optional<double>& start, int offset) {
  if (!start || !(*start >= 2.0)) {
    Require(offset == 0, "a start below 2 or none puts the first reading in box 0");
  } else if (*start / 2.0 < INT_MAX) {
    Require(offset == static_cast<int>(std::floor(*start / 2.0)), "box offset is floor(S / 2)");
  } else {
    Require(offset > 3, "a start past the int range leaves no box");
  }
}

void CheckReadings(const ReplyContext& context, Bytes bytes, const ReplyEffect& effect) {
  const int offset = MeasurementBoxOffset(context.start);
  CheckOffset(context.start, offset);
  // Every second register of the data area is shown, as far as the boxes go.
  const std::size_t registers = bytes[2] / 2U;
  const long long shown = static_cast<long long>((registers + 1) / 2);
  const long long boxesLeft = offset > 3 ? 0 : 4LL - offset;
  Require(static_cast<long long>(effect.readings.size()) == std::min(shown, boxesLeft),
          "every register that has a box is shown, no more");
  for (std::size_t k = 0; k < effect.readings.size(); ++k) {
    const BoxText& box = effect.readings[k];
    Require(box.index >= 0 && box.index <= 3, "reading box index is 0-3");
    Require(box.index == offset + static_cast<int>(k), "readings fill consecutive boxes");
    const std::size_t at = 3 + 4 * k;
    Require(at + 1 < bytes.size() - 2, "a shown register lies before the CRC");
    Require(box.text == ExpectScaled(RegisterAt(bytes, at), ReadingDecimals(box.index)),
            "reading text is the register scaled for its box");
  }
}

void CheckParameter(const ReplyContext& context, Bytes bytes, const ReplyEffect& effect) {
  const bool fits = context.paramIndex >= 0 && context.paramIndex <= 2;
  Require(effect.parameter.has_value() == (fits && bytes[2] >= 2),
          "a parameter is shown when the reply holds one and its box exists");
  if (!effect.parameter) return;
  const BoxText& box = *effect.parameter;
  Require(box.index == context.paramIndex, "parameter goes to the box it was read for");
  Require(box.text == ExpectScaled(RegisterAt(bytes, 3), box.index == 0 ? 4 : 0),
          "parameter text is the register scaled for its box");
}

void CheckAddress(Bytes bytes, const ReplyEffect& effect) {
  Require(effect.address.has_value() == (bytes.size() >= 4), "any 4 bytes give an address");
  if (!effect.address) return;
  const bool echo = bytes.size() >= 6 && bytes[1] == 0x06 && bytes[2] == 0x0B && bytes[3] == 0x00;
  Require(*effect.address == std::to_string(echo ? bytes[5] : bytes[3]),
          "address is byte 5 of a change echo, byte 3 otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ReplyInput input = ReadReplyInput(Bytes(data, size));
  const ReplyContext& context = input.context;
  const Bytes bytes(input.bytes);
  const ReplyEffect effect = DecodeReply(context, bytes);

  Require(effect.receivedLine.size() == 3 * bytes.size(), "received line is 3 chars a byte");
  Require(effect.receivedLine == ExpectReceivedLine(bytes), "received line is the bytes in hex");

  const bool valid = IsValidReadReply(bytes, context.request);
  Require(valid == ExpectValidRead(bytes, context.request), "read reply check is exact");

  const bool isRead = context.cmdKind == kKindMeasure || context.cmdKind == kKindParamRead;
  Require(effect.answered == (!isRead || valid), "only a failed read reply goes unanswered");
  Require(effect.readings.empty() || (context.cmdKind == kKindMeasure && valid),
          "readings come only from a valid measurement reply");
  Require(!effect.parameter || (context.cmdKind == kKindParamRead && valid),
          "a parameter comes only from a valid parameter reply");
  Require(!effect.address || context.cmdKind == kKindAddress,
          "an address comes only from an address reply");

  if (context.cmdKind == kKindMeasure && valid) CheckReadings(context, bytes, effect);
  if (context.cmdKind == kKindParamRead && valid) CheckParameter(context, bytes, effect);
  if (context.cmdKind == kKindAddress) CheckAddress(bytes, effect);
  return 0;
}
