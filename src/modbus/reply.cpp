#include "modbus/reply.h"

#include <algorithm>
#include <cstddef>

#include "modbus/crc16.h"
#include "modbus/hex.h"
#include "modbus/number.h"

namespace {

constexpr int kLastReadingBox = 3;
constexpr int kLastParameterIndex = 2;

// Station, function, byte count in front; CRC low and high behind.
constexpr std::size_t kReadReplyOverhead = 5;

std::uint32_t Register(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) * 256U + bytes[at + 1];
}

// Registers sit at bytes 3-4, 5-6, ...; only every second one is shown, and the
// first of them goes to the box the start register implies.
std::vector<BoxText> DecodeMeasurement(long long firstBox, std::span<const std::uint8_t> bytes) {
  std::vector<BoxText> readings;
  const std::size_t byteCount = bytes[2];
  long long box = firstBox;
  for (std::size_t i = 3; i <= byteCount + 1 && i + 1 < bytes.size(); i += 4, ++box) {
    if (box > kLastReadingBox) break;
    const int index = static_cast<int>(box);
    readings.push_back(BoxText{index, FormatReading(index, Register(bytes, i))});
  }
  return readings;
}

std::optional<BoxText> DecodeParameter(int index, std::span<const std::uint8_t> bytes) {
  // A reply with a byte count of 0 holds only its CRC after byte 2, not a value.
  if (bytes[2] < 2) return std::nullopt;
  if (index < 0 || index > kLastParameterIndex) return std::nullopt;
  return BoxText{index, FormatParameter(index, Register(bytes, 3))};
}

bool EndsWithItsCrc(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 2) return false;
  const std::uint16_t crc = Crc16Value(bytes.first(bytes.size() - 2));
  return bytes[bytes.size() - 2] == (crc & 0xFFU) && bytes[bytes.size() - 1] == (crc >> 8);
}

enum class AddressReply { kCounts, kIncomplete, kRefused };

// Byte 3, the address, has to come before the two CRC bytes.
constexpr std::size_t kShortestAddressRead = 6;
constexpr std::size_t kAddressReadByte = 3;
constexpr std::size_t kAddressChangeByte = 5;

AddressReply CheckAddressRead(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 2 && bytes[1] != kFunctionReadAddress) return AddressReply::kRefused;
  if (bytes.size() >= kShortestAddressRead && EndsWithItsCrc(bytes)) return AddressReply::kCounts;
  return bytes.size() < kAddressReplyLimit ? AddressReply::kIncomplete : AddressReply::kRefused;
}

// The module answers a change with a copy of the request: bytes that differ
// from the frame sent never become one.
AddressReply CheckAddressChange(std::span<const std::uint8_t> bytes, const Frame& sent) {
  if (bytes.size() > sent.size() || !std::equal(bytes.begin(), bytes.end(), sent.begin())) {
    return AddressReply::kRefused;
  }
  return bytes.size() == sent.size() ? AddressReply::kCounts : AddressReply::kIncomplete;
}

void DecodeAddress(const Request& request, std::span<const std::uint8_t> bytes,
                   ReplyEffect& effect) {
  const bool read = request.shape == ReplyShape::kAddressReport;
  // Only the two address requests wait for an address; anything else labelled
  // so is refused rather than compared with a frame that never went out.
  AddressReply reply = AddressReply::kRefused;
  if (read) {
    reply = CheckAddressRead(bytes);
  } else if (request.shape == ReplyShape::kEcho) {
    reply = CheckAddressChange(bytes, request.frame);
  }
  const std::size_t addressByte = read ? kAddressReadByte : kAddressChangeByte;
  effect.answered = reply == AddressReply::kCounts;
  effect.incomplete = reply == AddressReply::kIncomplete;
  if (effect.answered) effect.address = std::to_string(bytes[addressByte]);
}

}  // namespace

std::string FormatReading(int box, std::uint32_t value) {
  switch (box) {
    case 1:
    case 3:
      return FormatFixed(value / 100.0, 2);
    case 2:
      return FormatFixed(value / 10000.0, 4);
    default:
      return std::to_string(value);
  }
}

std::string FormatParameter(int index, std::uint32_t value) {
  if (index == 0) return FormatFixed(value / 10000.0, 4);
  return std::to_string(value);
}

bool IsValidReadReply(std::span<const std::uint8_t> reply, const Request& request) {
  if (reply.size() < kReadReplyOverhead) return false;
  const std::size_t byteCount = reply[2];
  if (reply.size() != byteCount + kReadReplyOverhead) return false;
  if (byteCount != 2U * request.count) return false;
  if (reply[0] != request.station() || reply[1] != request.function()) return false;
  return EndsWithItsCrc(reply);
}

ReplyEffect Decode(const Request& request, std::span<const std::uint8_t> bytes) {
  ReplyEffect effect;
  effect.receivedLine = ReceivedLine(bytes);
  switch (request.kind) {
    case kKindMeasure:
    case kKindParamRead:
      effect.answered = IsValidReadReply(bytes, request);
      if (!effect.answered) break;
      if (request.kind == kKindMeasure) {
        effect.readings = DecodeMeasurement(request.firstBox, bytes);
      } else {
        effect.parameter = DecodeParameter(request.row, bytes);
      }
      break;
    case kKindAddress:
      DecodeAddress(request, bytes, effect);
      break;
    default:
      break;
  }
  return effect;
}
