// Command line of tr8640k-sim.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct SimOptions {
  std::string linkPath;  // empty: no link
  std::uint8_t address = 1;
  std::optional<std::uint16_t> co2;
  bool vary = false;
  bool stdinLifetime = false;
  bool help = false;
};

extern const char* const kSimUsage;

// Parses argv[1..]; on a mistake returns nothing and says why in `error`.
std::optional<SimOptions> ParseSimOptions(std::span<const char* const> args, std::string& error);
