/*
 * Turns figures into "key v1 v2 ..." text lines and back again, and picks single values out of a
 * parsed set. A key with no values formats as the bare key.
 */
#include "result_lines.h"

#include <sstream>
#include <stdexcept>

std::string FormatResultLine(std::string_view key, const std::vector<std::int64_t>& values) {
  std::string line(key);
  for (const std::int64_t value : values) line += ' ' + std::to_string(value);
  return line;
}

std::string FormatResultLine(std::string_view key, std::int64_t value) {
  return FormatResultLine(key, std::vector<std::int64_t>{value});
}

std::optional<std::pair<std::string, std::vector<std::int64_t>>> ParseResultLine(
    const std::string& line) {
  std::istringstream in(line);
  std::string key;
  if (!(in >> key)) return std::nullopt;
  std::vector<std::int64_t> values;
  std::int64_t value = 0;
  while (in >> value) values.push_back(value);
  // Reading stops at the end of the line or at the first token that is not an integer. Only the
  // end of the line leaves eof set, so "rtt 5 x" is rejected, while "rtt" alone parses with no
  // values.
  if (!in.eof()) return std::nullopt;
  return std::make_pair(key, values);
}

std::int64_t OneValue(const ResultLines& lines, const std::string& key) {
  const auto found = lines.find(key);
  // A key listed with several values, or with none, also throws.
  if (found == lines.end() || found->second.size() != 1)
    throw std::runtime_error("no figure '" + key + "' from the measuring process");
  return found->second.front();
}
