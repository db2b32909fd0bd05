// The arguments the benchmark passes to the copies of itself it starts:
// "--role NAME --key value ...".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

class RoleArgs {
 public:
  // Nothing when args do not start with --role.
  static std::optional<RoleArgs> Parse(std::span<char* const> args);

  const std::string& Role() const { return role_; }
  // Throws std::invalid_argument when the key is missing or not a number.
  std::string Text(const std::string& key) const;
  std::int64_t Number(const std::string& key) const;

 private:
  std::string role_;
  std::map<std::string, std::string> values_;
};
