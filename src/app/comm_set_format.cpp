#include "app/comm_set_format.h"

#include <charconv>
#include <limits>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool EndsField(char c) { return c == ',' || c == '\r' || c == '\n'; }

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
  std::size_t end = 0;
  while (end < bytes.size() && !EndsField(bytes[end])) ++end;
  if (end == bytes.size() && truncated) return content;
  content.port = ParseField(bytes.substr(0, end));
  if (!content.port || end == bytes.size() || bytes[end] != ',') return content;

  const std::string_view rest = bytes.substr(end + 1);
  std::size_t rateEnd = 0;
  while (rateEnd < rest.size() && !EndsField(rest[rateEnd])) ++rateEnd;
  if (rateEnd == rest.size() && truncated) return content;
  content.rate = ParseField(rest.substr(0, rateEnd));
  content.complete = content.rate.has_value();
  return content;
}

std::string FormatCommSet(std::int16_t port, std::int16_t rate) {
  return std::to_string(port) + ',' + std::to_string(rate) + "\r\n";
}
