// Figures travel from a child to the orchestrator as lines of text on its
// standard output: "key value value ...".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using ResultLines = std::map<std::string, std::vector<std::int64_t>>;

std::string FormatResultLine(std::string_view key, const std::vector<std::int64_t>& values);
std::string FormatResultLine(std::string_view key, std::int64_t value);

// Nothing for a line that is not "key numbers...".
std::optional<std::pair<std::string, std::vector<std::int64_t>>> ParseResultLine(
    const std::string& line);

// The single value of key; throws std::runtime_error when it is missing.
std::int64_t OneValue(const ResultLines& lines, const std::string& key);
