#include "app/comm_set_format.h"

#include <charconv>
#include <limits>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool EndsField(char c) { return c == ',' || c == '\r' || c == '\n'; }

std::size_t FieldEnd(std::string_view bytes, std::size_t from) {
  while (from < bytes.size() && !EndsField(bytes[from])) ++from;
  return from;
}

// A comma, CR, LF or CR LF: a line end written as CR LF is one end, not two.
std::size_t SeparatorLength(std::string_view bytes, std::size_t at) {
  return bytes.compare(at, 2, "\r\n") == 0 ? 2 : 1;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<std::int16_t> ParseField(std::string_view field) {
  field = Trim(field);
  const bool plus = !field.empty() && field.front() == '+';
  if (plus) field.remove_prefix(1);
  // One sign at most: from_chars would take the '-' of "+-3" as the number's own.
  if (field.empty() || field.front() == '+' || (plus && field.front() == '-')) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max())
    return std::nullopt;
  return static_cast<std::int16_t>(value);
}

}  // namespace

CommSetContent ParseCommSet(std::string_view bytes, bool truncated) {
  CommSetContent content;
  const std::size_t end = FieldEnd(bytes, 0);
  if (end == bytes.size() && truncated) return content;
  content.port = ParseField(bytes.substr(0, end));
  if (!content.port || end == bytes.size()) return content;

  // The rate follows a comma or a line end alike: "3" CR LF "9600" is port 3 at 9600.
  const std::size_t rateStart = end + SeparatorLength(bytes, end);
  const std::size_t rateEnd = FieldEnd(bytes, rateStart);
  if (rateEnd == bytes.size() && truncated) return content;
  content.rate = ParseField(bytes.substr(rateStart, rateEnd - rateStart));
  content.complete = content.rate.has_value();
  return content;
}

std::string FormatCommSet(std::int16_t port, std::int16_t rate) {
  return std::to_string(port) + ',' + std::to_string(rate) + "\r\n";
}
