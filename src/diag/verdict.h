// MODBUS judgement of a reply against the request frame it follows: when its
// bytes are complete, and whether they are right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum class RequestKind {
  kRead,         // any function but 6 and 0x25: register count in bytes 4-5
  kWrite,        // function 6: the reply is the echo of the frame
  kAddressRead,  // function 0x25: length unknown, ends in a correct CRC
};

// What a reply is judged against; built from the frame as it went on the wire.
struct ReplyRule {
  RequestKind kind = RequestKind::kRead;
  std::vector<std::uint8_t> frame;
  std::uint8_t station = 0;
  std::uint8_t function = 0;
  std::size_t expectedLength = 0;  // reads and writes; 0 for the address read
};

ReplyRule RuleFor(std::span<const std::uint8_t> requestFrame);

enum class VerdictKind {
  kCorrect,
  kCrcError,
  kWrongStation,
  kWrongFunction,
  kWrongLength,   // also a reply cut short, and a byte count that does not match
  kEchoMismatch,  // a write echo with the right CRC but other register or value
  kException,
};

struct Verdict {
  VerdictKind kind = VerdictKind::kCorrect;
  std::uint8_t exceptionCode = 0;  // kException only
};

// Checks in this order, the first failure is the verdict:
// 1. An exception frame (byte 1 = function | 0x80): exactly 5 bytes, else wrong
//    length; then the CRC; then the station (except for the address read, which
//    any station answers); then the exception with its code.
// 2. The length: reads 2 x count + 5, writes the 8 bytes sent, the address read
//    at least 5. A length that is off makes every later field meaningless.
// 3. The CRC: a wrong one means the other bytes cannot be trusted either.
// 4. The station (not for the address read), 5. the function, 6. for reads the
//    byte count, for writes the echoed register and value.
Verdict JudgeReply(const ReplyRule& rule, std::span<const std::uint8_t> reply);

// True once the bytes form a whole reply: an exception frame of 5 bytes, a read
// or write reply of its expected length, an address reply of 5 or more bytes
// that end in their correct CRC.
bool IsCompleteReply(const ReplyRule& rule, std::span<const std::uint8_t> reply);

// "正确", "CRC错误", "站号不符", "功能码不符", "长度不符", "回显不符",
// "异常响应 02: 非法数据地址".
std::string VerdictText(const Verdict& verdict);
