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

#include "modbus/reply.h"
#include "modbus_oracle.h"
#include "reply_input.h"
#include "require.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t RegisterAt(Bytes bytes, std::size_t at) { return bytes[at] * 256U + bytes[at + 1]; }

// The CRC by the oracle's own table, not the tool's code: a fault in the
// tool's CRC would otherwise pass as right on both sides.
bool ExpectValidRead(Bytes bytes, const ReadRequest& request) {
  return bytes.size() >= 5 && bytes.size() == bytes[2] + 5U && bytes[2] == 2U * request.count &&
         bytes[0] == request.station && bytes[1] == request.function && oracle::CrcHolds(bytes);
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

// What an address reply must come to, from the request that went out: after
// an address read, function 0x25 and its CRC at the end (byte 3 the address);
// after an address change, the very frame sent (byte 5 the address). Bytes
// that can still grow into such a reply wait for the rest, up to the limit.
struct AddressVerdict {
  bool counts = false;
  bool incomplete = false;
  std::size_t addressByte = 0;
};

AddressVerdict ExpectAddress(const AddressRequest& request, Bytes bytes) {
  AddressVerdict verdict;
  switch (request.query) {
    case AddressQuery::kRead: {
      const bool function = bytes.size() < 2 || bytes[1] == 0x25;
      verdict.counts = function && bytes.size() >= 6 && oracle::CrcHolds(bytes);
      verdict.incomplete = function && !verdict.counts && bytes.size() < kAddressReplyLimit;
      verdict.addressByte = 3;
      break;
    }
    case AddressQuery::kChange: {
      const Frame& sent = request.frame;
      const bool prefix =
          bytes.size() <= sent.size() && std::equal(bytes.begin(), bytes.end(), sent.begin());
      verdict.counts = prefix && bytes.size() == sent.size();
      verdict.incomplete = prefix && bytes.size() < sent.size();
      verdict.addressByte = 5;
      break;
    }
    case AddressQuery::kNone:
      break;
  }
  return verdict;
}

void CheckAddress(const ReplyContext& context, Bytes bytes, const ReplyEffect& effect) {
  const AddressVerdict verdict = ExpectAddress(context.address, bytes);
  Require(effect.answered == verdict.counts, "an address reply counts exactly when it checks out");
  Require(effect.incomplete == verdict.incomplete,
          "an address reply waits for more exactly while it can still become one");
  Require(effect.address.has_value() == verdict.counts, "an address only from a reply that counts");
  if (effect.address) {
    Require(*effect.address == std::to_string(bytes[verdict.addressByte]),
            "address is byte 3 of a read reply, byte 5 of a change echo");
  }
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
  const bool isAddress = context.cmdKind == kKindAddress;
  if (!isAddress) {
    Require(effect.answered == (!isRead || valid), "a read reply counts exactly when it is valid");
    Require(!effect.incomplete, "only an address reply waits for more");
  }
  Require(effect.readings.empty() || (context.cmdKind == kKindMeasure && valid),
          "readings come only from a valid measurement reply");
  Require(!effect.parameter || (context.cmdKind == kKindParamRead && valid),
          "a parameter comes only from a valid parameter reply");
  Require(!effect.address || isAddress, "an address comes only from an address reply");

  if (context.cmdKind == kKindMeasure && valid) CheckReadings(context, bytes, effect);
  if (context.cmdKind == kKindParamRead && valid) CheckParameter(context, bytes, effect);
  if (isAddress) CheckAddress(context, bytes, effect);
  return 0;
}
