/*
 * Turns the request frame that was sent into a ReplyRule and judges incoming bytes against it.
 * IsCompleteReply says when to stop collecting, JudgeReply gives the first check that fails, and
 * VerdictText renders the result. RuleFor takes station and function from bytes 0-1 and picks the
 * kind. Reads take their expected length from the register count in bytes 4-5, and writes expect
 * the frame echoed back. Exception frames are sent to their own checks first, since their length
 * differs from a normal reply.
 */
#include "diag/verdict.h"

#include <algorithm>

#include "modbus/crc16.h"
#include "modbus/hex.h"

namespace {

constexpr std::uint8_t kWriteFunction = 0x06;
constexpr std::uint8_t kAddressFunction = 0x25;
constexpr std::uint8_t kExceptionBit = 0x80;
constexpr std::size_t kExceptionLength = 5;
constexpr std::size_t kShortestAddressReply = 5;
// Station, function, byte count in front; CRC low and high behind.
constexpr std::size_t kReadOverhead = 5;

bool CrcMatches(std::span<const std::uint8_t> bytes) {
  // Fewer than 3 bytes never matches, so once a reply passes this check, JudgeReply can index
  // bytes 0 and 1.
  if (bytes.size() < 3) return false;
  const std::uint16_t crc = Crc16Value(bytes.first(bytes.size() - 2));
  // The CRC travels low byte first: a value of 0x0BC4 must arrive as C4 then 0B.
  return bytes[bytes.size() - 2] == (crc & 0xFFU) && bytes[bytes.size() - 1] == (crc >> 8);
}

// A function code that already has the top bit cannot be told from its exception.
bool IsExceptionFrame(const ReplyRule& rule, std::span<const std::uint8_t> reply) {
  return (rule.function & kExceptionBit) == 0 && reply.size() >= 2 &&
         reply[1] == (rule.function | kExceptionBit);
}

// Any station answers the address read, so its station byte is never compared.
bool ChecksStation(const ReplyRule& rule) { return rule.kind != RequestKind::kAddressRead; }

bool LengthFits(const ReplyRule& rule, std::size_t size) {
  if (rule.kind == RequestKind::kAddressRead) return size >= kShortestAddressReply;
  return size == rule.expectedLength;
}

Verdict JudgeException(const ReplyRule& rule, std::span<const std::uint8_t> reply) {
  if (reply.size() != kExceptionLength) return {VerdictKind::kWrongLength};
  if (!CrcMatches(reply)) return {VerdictKind::kCrcError};
  if (ChecksStation(rule) && reply[0] != rule.station) return {VerdictKind::kWrongStation};
  // The exception code is byte 2, between the function byte and the CRC.
  return {VerdictKind::kException, reply[2]};
}

}  // namespace

ReplyRule RuleFor(std::span<const std::uint8_t> requestFrame) {
  ReplyRule rule;
  rule.frame.assign(requestFrame.begin(), requestFrame.end());
  if (requestFrame.size() >= 1) rule.station = requestFrame[0];
  if (requestFrame.size() >= 2) rule.function = requestFrame[1];
  if (rule.function == kWriteFunction) {
    rule.kind = RequestKind::kWrite;
    rule.expectedLength = requestFrame.size();
  } else if (rule.function == kAddressFunction) {
    rule.kind = RequestKind::kAddressRead;
  } else {
    rule.kind = RequestKind::kRead;
    const std::size_t count =
        requestFrame.size() >= 6 ? requestFrame[4] * 256U + requestFrame[5] : 0U;
    rule.expectedLength = 2 * count + kReadOverhead;
  }
  return rule;
}

Verdict JudgeReply(const ReplyRule& rule, std::span<const std::uint8_t> reply) {
  if (IsExceptionFrame(rule, reply)) return JudgeException(rule, reply);
  if (!LengthFits(rule, reply.size())) return {VerdictKind::kWrongLength};
  if (!CrcMatches(reply)) return {VerdictKind::kCrcError};
  if (ChecksStation(rule) && reply[0] != rule.station) return {VerdictKind::kWrongStation};
  if (reply[1] != rule.function) return {VerdictKind::kWrongFunction};
  switch (rule.kind) {
    case RequestKind::kRead:
      // So far only the total length has been checked. This also ties the byte count to it, so a
      // 9-byte reply whose byte 2 is 3 fails, since 3 + 5 is 8.
      if (reply[2] + kReadOverhead != reply.size()) return {VerdictKind::kWrongLength};
      break;
    case RequestKind::kWrite:
      // The whole reply, CRC included, must equal the frame sent byte for byte.
      if (!std::equal(reply.begin(), reply.end(), rule.frame.begin(), rule.frame.end())) {
        return {VerdictKind::kEchoMismatch};
      }
      break;
    case RequestKind::kAddressRead:
      break;
  }
  return {VerdictKind::kCorrect};
}

bool IsCompleteReply(const ReplyRule& rule, std::span<const std::uint8_t> reply) {
  // An exception frame is whole at 5 bytes, even for a read that expects more.
  if (IsExceptionFrame(rule, reply)) return reply.size() >= kExceptionLength;
  if (rule.kind == RequestKind::kAddressRead) {
    // With no known length, the bytes so far count as whole once their last two are the CRC of the
    // rest.
    return reply.size() >= kShortestAddressReply && CrcMatches(reply);
  }
  return reply.size() >= rule.expectedLength;
}

std::string VerdictText(const Verdict& verdict) {
  switch (verdict.kind) {
    case VerdictKind::kCorrect:
      return "正确";
    case VerdictKind::kCrcError:
      return "CRC错误";
    case VerdictKind::kWrongStation:
      return "站号不符";
    case VerdictKind::kWrongFunction:
      return "功能码不符";
    case VerdictKind::kWrongLength:
      return "长度不符";
    case VerdictKind::kEchoMismatch:
      return "回显不符";
    case VerdictKind::kException:
      break;
  }
  // Codes other than 1-4 keep this fallback text; the hex code is shown either way, so 0x0B gives
  // 0B.
  const char* meaning = "未知异常";
  switch (verdict.exceptionCode) {
    case 0x01:
      meaning = "非法功能";
      break;
    case 0x02:
      meaning = "非法数据地址";
      break;
    case 0x03:
      meaning = "非法数据值";
      break;
    case 0x04:
      meaning = "从站设备故障";
      break;
    default:
      break;
  }
  return "异常响应 " + FormatHex(verdict.exceptionCode) + ": " + meaning;
}
