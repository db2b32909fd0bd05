#include "reply_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "modbus_oracle.h"

namespace {

constexpr std::int16_t kKinds[] = {
    kKindMeasure, kKindParamRead, kKindAddress, kKindNone, kKindParamWrite, 4, -1, 32767};

std::int16_t Int16At(const std::uint8_t* head) {
  return static_cast<std::int16_t>(head[0] | (head[1] << 8));
}

// The start value comes from ParseNumber in the tool, which never gives NaN or
// an infinity; anything else a double can hold is fair.
std::optional<double> StartValue(std::uint8_t mode, const std::uint8_t* raw) {
  switch (mode & 3U) {
    case 1:
      return Int16At(raw);
    case 2: {
      double value = 0.0;
      std::memcpy(&value, raw, sizeof value);
      if (std::isnan(value)) return std::nullopt;
      if (std::isinf(value)) return std::copysign(std::numeric_limits<double>::max(), value);
      return value;
    }
    case 3:
      return Int16At(raw) / 4.0;
    default:
      return std::nullopt;
  }
}

AddressRequest AddressRequestFrom(std::uint8_t flags, const std::uint8_t* head,
                                  const std::vector<std::uint8_t>& bytes) {
  AddressRequest request;
  switch ((flags >> 4) & 3U) {
    case 0:
      return request;
    case 1:
      request.query = AddressQuery::kRead;
      return request;
    default:
      request.query = AddressQuery::kChange;
      break;
  }
  if ((flags & 8U) != 0) {
    std::copy_n(bytes.begin(), std::min(bytes.size(), request.frame.size()), request.frame.begin());
    return request;
  }
  request.frame = {head[11], 0x06, 0x0B, 0x00, 0x00, head[13], 0, 0};
  const std::uint16_t crc =
      oracle::Crc16Modbus(std::span<const std::uint8_t>(request.frame).first(6));
  request.frame[6] = static_cast<std::uint8_t>(crc & 0xFFU);
  request.frame[7] = static_cast<std::uint8_t>(crc >> 8);
  return request;
}

}  // namespace

ReplyInput ReadReplyInput(std::span<const std::uint8_t> data) {
  std::uint8_t head[kReplyInputHead] = {};
  const std::size_t headSize = std::min(data.size(), kReplyInputHead);
  std::memcpy(head, data.data(), headSize);

  ReplyInput input;
  input.bytes.assign(data.begin() + static_cast<std::ptrdiff_t>(headSize), data.end());
  const std::uint8_t flags = head[2];
  if ((flags & 4U) != 0 && input.bytes.size() >= 2) {
    const std::uint16_t crc = oracle::Crc16Modbus(
        std::span<const std::uint8_t>(input.bytes).first(input.bytes.size() - 2));
    input.bytes[input.bytes.size() - 2] = static_cast<std::uint8_t>(crc & 0xFFU);
    input.bytes.back() = static_cast<std::uint8_t>(crc >> 8);
  }

  ReplyContext& context = input.context;
  context.cmdKind = kKinds[head[0] % 8];
  context.paramIndex = static_cast<std::int8_t>(head[1]);
  context.start = StartValue(flags, head + 3);
  context.request = ReadRequest{head[11], head[12], head[13]};
  if ((flags & 8U) != 0 && input.bytes.size() >= 3) {
    context.request =
        ReadRequest{input.bytes[0], input.bytes[1], static_cast<std::uint8_t>(input.bytes[2] / 2)};
  }
  context.address = AddressRequestFrom(flags, head, input.bytes);
  return input;
}
