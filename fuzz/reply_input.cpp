#include "reply_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "modbus/crc16.h"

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

}  // namespace

ReplyInput ReadReplyInput(std::span<const std::uint8_t> data) {
  std::uint8_t head[kReplyInputHead] = {};
  const std::size_t headSize = std::min(data.size(), kReplyInputHead);
  std::memcpy(head, data.data(), headSize);

  ReplyInput input;
  input.bytes.assign(data.begin() + static_cast<std::ptrdiff_t>(headSize), data.end());
  const std::uint8_t flags = head[2];
  if ((flags & 4U) != 0 && input.bytes.size() >= 2) {
    const std::uint16_t crc =
        Crc16Value(std::span<const std::uint8_t>(input.bytes).first(input.bytes.size() - 2));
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
  return input;
}
