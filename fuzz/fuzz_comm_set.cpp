// The comm.set line: the reader on any bytes, whole or cut off at the read
// limit, and the writer's line read back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/comm_set_format.h"
#include "require.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool EndsField(char c) { return c == ',' || c == '\r' || c == '\n'; }

// The field that starts at pos, up to a comma or line end; pos moves past it.
std::string_view NextField(std::string_view bytes, std::size_t& pos) {
  const std::size_t begin = pos;
  while (pos < bytes.size() && !EndsField(bytes[pos])) ++pos;
  const std::string_view field = bytes.substr(begin, pos - begin);
  if (pos < bytes.size()) ++pos;
  return field;
}

// Blanks, at most one sign, at least one digit, blanks.
bool IsDecimalInteger(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && IsBlank(field[i])) ++i;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
  const std::size_t digits = i;
  while (i < field.size() && IsDigit(field[i])) ++i;
  if (i == digits) return false;
  while (i < field.size() && IsBlank(field[i])) ++i;
  return i == field.size();
}

void CheckRead(std::string_view bytes) {
  const CommSetContent whole = ParseCommSet(bytes, false);
  Require(!whole.complete || (whole.port && whole.rate), "complete means both fields");
  Require(!whole.rate || whole.port, "no rate without a port");

  std::size_t pos = 0;
  if (whole.port) Require(IsDecimalInteger(NextField(bytes, pos)), "port is a decimal integer");
  if (whole.rate) Require(IsDecimalInteger(NextField(bytes, pos)), "rate is a decimal integer");

  // The head of a longer file may drop a field, never change one.
  const CommSetContent head = ParseCommSet(bytes, true);
  Require(!head.port || head.port == whole.port, "truncated read keeps the port");
  Require(!head.rate || head.rate == whole.rate, "truncated read keeps the rate");
  Require(!head.complete || whole.complete, "truncated read is complete only if the whole is");
}

void CheckWriteThenRead(std::int16_t port, std::int16_t rate, std::string_view after) {
  const std::string line = FormatCommSet(port, rate);
  Require(line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0, "line ends in CR LF");
  for (const std::string& file : {line, line + std::string(after)}) {
    for (const bool truncated : {false, true}) {
      const CommSetContent got = ParseCommSet(file, truncated);
      Require(got.complete, "a written line reads back complete");
      Require(got.port == port && got.rate == rate, "a written line reads back the same values");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckRead(bytes);

  std::uint8_t head[4] = {};
  for (std::size_t i = 0; i < 4 && i < size; ++i) head[i] = data[i];
  const auto port = static_cast<std::int16_t>(head[0] | (head[1] << 8));
  const auto rate = static_cast<std::int16_t>(head[2] | (head[3] << 8));
  CheckWriteThenRead(port, rate, size > 4 ? bytes.substr(4) : std::string_view());
  return 0;
}
