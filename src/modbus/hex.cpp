/*
 * Renders bytes as upper-case hex pairs for the monitor lines; the two line formats differ only in
 * where the blank goes.
 */
#include "modbus/hex.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, std::uint8_t bb) {
  // High nibble first: 0xAB gives 'A' from bb >> 4 (10), then 'B' from bb & 0x0F (11).
  out.push_back(kHexDigits[bb >> 4]);
  out.push_back(kHexDigits[bb & 0x0F]);
}

}  // namespace

std::string FormatHex(std::uint8_t bb) {
  std::string text;
  AppendHex(text, bb);
  return text;
}

std::string SentLine(std::span<const std::uint8_t> frame) {
  std::string line;
  // Each byte takes three characters: two digits and one blank.
  line.reserve(frame.size() * 3);
  for (const std::uint8_t bb : frame) {
    AppendHex(line, bb);
    line.push_back(' ');
  }
  return line;
}

std::string ReceivedLine(std::span<const std::uint8_t> bytes) {
  std::string line;
  line.reserve(bytes.size() * 3);
  for (const std::uint8_t bb : bytes) {
    line.push_back(' ');
    AppendHex(line, bb);
  }
  return line;
}
