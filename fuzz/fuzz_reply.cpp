// The receive path: the bytes of one receive event, decoded against the
// request sent last, checked against what the window may be shown.
#include <algorithm>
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

bool IsRead(const SentRequest& sent) {
  return sent.sent == Sent::kMeasurementRead || sent.sent == Sent::kParameterRead;
}

// The CRC by the oracle's own table, not the tool's code: a fault in the
// tool's CRC would otherwise pass as right on both sides.
bool ExpectValidRead(Bytes bytes, const SentRequest& sent) {
  return IsRead(sent) && oracle::IsReadReply(bytes, sent.station, sent.function, sent.count);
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

// What goes on the wire and how many bytes wake the receive path follow from
// the request alone.
void CheckRequest(const Request& request, const SentRequest& sent) {
  Require(request.frame == sent.frame, "the frame sent is the request's bytes and their CRC");
  Require(request.kind == sent.kind, "each maker gives its own kind");
  Require(request.threshold == sent.threshold,
          "a read waits for its whole reply, anything else for 6 bytes, nothing sent for 1");
}

void CheckReadings(const SentRequest& sent, Bytes bytes, const ReplyEffect& effect) {
  // Boxes show the first register of each pair from register 0 on, so the
  // start register sent picks the first box.
  const int firstBox = sent.start / 2;
  // Every second register of the data area is shown, as far as the boxes go.
  const std::size_t registers = bytes[2] / 2U;
  const long long shown = static_cast<long long>((registers + 1) / 2);
  const long long boxesLeft = firstBox > 3 ? 0 : 4LL - firstBox;
  Require(static_cast<long long>(effect.readings.size()) == std::min(shown, boxesLeft),
          "every register that has a box is shown, no more");
  for (std::size_t k = 0; k < effect.readings.size(); ++k) {
    const BoxText& box = effect.readings[k];
    Require(box.index >= 0 && box.index <= 3, "reading box index is 0-3");
    Require(box.index == firstBox + static_cast<int>(k),
            "readings fill consecutive boxes from the start register's");
    const std::size_t at = 3 + 4 * k;
    Require(at + 1 < bytes.size() - 2, "a shown register lies before the CRC");
    Require(box.text == ExpectScaled(RegisterAt(bytes, at), ReadingDecimals(box.index)),
            "reading text is the register scaled for its box");
  }
}

void CheckParameter(const SentRequest& sent, Bytes bytes, const ReplyEffect& effect) {
  const bool fits = sent.row >= 0 && sent.row <= 2;
  Require(effect.parameter.has_value() == (fits && bytes[2] >= 2),
          "a parameter is shown when the reply holds one and its box exists");
  if (!effect.parameter) return;
  const BoxText& box = *effect.parameter;
  Require(box.index == sent.row, "parameter goes to the row it was read for");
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

AddressVerdict ExpectAddress(const SentRequest& sent, Bytes bytes) {
  AddressVerdict verdict;
  switch (sent.sent) {
    case Sent::kAddressRead: {
      const bool function = bytes.size() < 2 || bytes[1] == 0x25;
      verdict.counts = function && bytes.size() >= 6 && oracle::CrcHolds(bytes);
      verdict.incomplete = function && !verdict.counts && bytes.size() < kAddressReplyLimit;
      verdict.addressByte = 3;
      break;
    }
    case Sent::kAddressChange: {
      const Frame& frame = sent.frame;
      const bool prefix =
          bytes.size() <= frame.size() && std::equal(bytes.begin(), bytes.end(), frame.begin());
      verdict.counts = prefix && bytes.size() == frame.size();
      verdict.incomplete = prefix && bytes.size() < frame.size();
      verdict.addressByte = 5;
      break;
    }
    default:
      break;
  }
  return verdict;
}

void CheckAddress(const SentRequest& sent, Bytes bytes, const ReplyEffect& effect) {
  const AddressVerdict verdict = ExpectAddress(sent, bytes);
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
  const Request& request = input.request;
  const SentRequest& sent = input.sent;
  const Bytes bytes(input.bytes);
  CheckRequest(request, sent);
  const ReplyEffect effect = Decode(request, bytes);

  Require(effect.receivedLine.size() == 3 * bytes.size(), "received line is 3 chars a byte");
  Require(effect.receivedLine == ExpectReceivedLine(bytes), "received line is the bytes in hex");

  const bool valid = ExpectValidRead(bytes, sent);
  if (IsRead(sent)) {
    Require(IsValidReadReply(bytes, request) == valid, "read reply check is exact");
  }

  const bool isRead = sent.kind == kKindMeasure || sent.kind == kKindParamRead;
  const bool isAddress = sent.kind == kKindAddress;
  if (!isAddress) {
    Require(effect.answered == (!isRead || valid), "a read reply counts exactly when it is valid");
    Require(!effect.incomplete, "only an address reply waits for more");
  }
  Require(effect.readings.empty() || (sent.kind == kKindMeasure && valid),
          "readings come only from a valid measurement reply");
  Require(!effect.parameter || (sent.kind == kKindParamRead && valid),
          "a parameter comes only from a valid parameter reply");
  Require(!effect.address || isAddress, "an address comes only from an address reply");

  if (sent.kind == kKindMeasure && valid) CheckReadings(sent, bytes, effect);
  if (sent.kind == kKindParamRead && valid) CheckParameter(sent, bytes, effect);
  if (isAddress) CheckAddress(sent, bytes, effect);
  return 0;
}
