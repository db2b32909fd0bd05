// The comm.set line: the reader on any bytes, whole or cut off at the read
// limit, against a reading of its own, and the writer's line read back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/comm_set_format.h"
#include "require.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool EndsField(char c) { return c == ',' || c == '\r' || c == '\n'; }

// The field that starts at pos, up to a comma or line end; pos moves past it
// and its separator, CR LF being one line end. separated: a separator followed.
std::string_view NextField(std::string_view bytes, std::size_t& pos, bool& separated) {
  const std::size_t begin = pos;
  while (pos < bytes.size() && !EndsField(bytes[pos])) ++pos;
  const std::string_view field = bytes.substr(begin, pos - begin);
  separated = pos < bytes.size();
  if (bytes.substr(pos, 2) == "\r\n") {
    pos += 2;
  } else if (separated) {
    ++pos;
  }
  return field;
}

// Blanks, at most one sign, at least one digit, blanks; in the 16-bit range.
std::optional<std::int16_t> Int16Of(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && IsBlank(field[i])) ++i;
  const bool negative = i < field.size() && field[i] == '-';
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
  const std::size_t digits = i;
  long value = 0;
  for (; i < field.size() && IsDigit(field[i]); ++i)
    value = std::min(value * 10 + (field[i] - '0'), 100000L);
  if (i == digits) return std::nullopt;
  while (i < field.size() && IsBlank(field[i])) ++i;
  if (i != field.size()) return std::nullopt;
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return std::nullopt;
  return static_cast<std::int16_t>(value);
}

// What a whole file must read as, worked out here on its own.
CommSetContent Expect(std::string_view bytes) {
  CommSetContent expected;
  std::size_t pos = 0;
  bool separated = false;
  expected.port = Int16Of(NextField(bytes, pos, separated));
  if (!expected.port || !separated) return expected;
  expected.rate = Int16Of(NextField(bytes, pos, separated));
  expected.complete = expected.rate.has_value();
  return expected;
}

void CheckRead(std::string_view bytes) {
  const CommSetContent whole = ParseCommSet(bytes, false);
  const CommSetContent expected = Expect(bytes);
  Require(whole.port == expected.port, "the port as it stands in the file");
  Require(whole.rate == expected.rate, "the rate as it stands in the file");
  Require(whole.complete == expected.complete, "complete exactly when both fields read");

  // A truncated view is the head of a longer file whose rest is unknown: what
  // it reads must hold whatever follows, a digit that lengthens a field included.
  const CommSetContent head = ParseCommSet(bytes, true);
  for (const std::string_view rest : {"", "0", "7", " ", "x", ",", "\r", "\n", "\r\n9600"}) {
    const CommSetContent longer = Expect(std::string(bytes) + std::string(rest));
    Require(!head.port || head.port == longer.port, "truncated read keeps the port");
    Require(!head.rate || head.rate == longer.rate, "truncated read keeps the rate");
    Require(!head.complete || longer.complete, "truncated read is complete only if the whole is");
  }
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
