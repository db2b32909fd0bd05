/*
 * Parses "--role NAME" followed by key/value pairs into a map, and gives values back as text or as
 * whole numbers.
 */
#include "role_args.h"

#include <stdexcept>

std::optional<RoleArgs> RoleArgs::Parse(std::span<char* const> args) {
  if (args.size() < 2 || std::string(args[0]) != "--role") return std::nullopt;
  RoleArgs parsed;
  parsed.role_ = args[1];
  // Arguments are taken in pairs from index 2. A last argument with no value is dropped, a
  // repeated key keeps its last value, and the leading "--" is optional.
  for (std::size_t i = 2; i + 1 < args.size(); i += 2) {
    std::string key = args[i];
    if (key.starts_with("--")) key.erase(0, 2);
    parsed.values_[key] = args[i + 1];
  }
  return parsed;
}

std::string RoleArgs::Text(const std::string& key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) throw std::invalid_argument("missing --" + key);
  return found->second;
}

std::int64_t RoleArgs::Number(const std::string& key) const {
  const std::string text = Text(key);
  std::size_t used = 0;
  const long long value = std::stoll(text, &used);
  // "12ms" stops stoll after 2 of 4 characters and is rejected here. stoll itself throws on text
  // that does not start with a number or that is out of range.
  if (used != text.size()) throw std::invalid_argument("--" + key + " is not a number");
  return value;
}
