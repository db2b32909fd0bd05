/*
 * Turns the simulator's command-line words into a SimOptions, checking each value as it is read
 * and stopping at the first mistake with a message in `error`. kSimUsage is the text describing
 * the same options.
 */
#include "sim_options.h"

#include <charconv>
#include <string_view>

const char* const kSimUsage =
    "usage: tr8640k-sim [--link PATH] [--address N] [--co2 PPM] [--vary] [--stdin-lifetime]\n"
    "  Simulates a TR8640K module on a pseudo-terminal and prints the terminal's path.\n"
    "  --link PATH       also make PATH a symbolic link to it (removed on exit)\n"
    "  --address N       station address, 1..249 (default 1)\n"
    "  --co2 PPM         value of register 0, 0..65535 (default 415)\n"
    "  --vary            let register 0 wander by up to 5 ppm on every read\n"
    "  --stdin-lifetime  also exit when standard input reaches end of file\n"
    "  Runs until SIGINT, SIGTERM or SIGHUP.\n";

namespace {

// Accepts text only if std::from_chars consumes all of it and the number lies within low..high. So
// "12x", "", " 5" and "+5" all fail, and so does a number too large for long. With the limits
// 1..249, "250" fails the range check while "-3" parses and is then rejected by it.
std::optional<long> ParseNumber(std::string_view text, long low, long high) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

// Options may come in any order and a repeated one keeps its last value. A --help does not end
// parsing, so a later mistake still fails the call.
std::optional<SimOptions> ParseSimOptions(std::span<const char* const> args, std::string& error) {
  SimOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--vary") {
      options.vary = true;
      continue;
    }
    if (arg == "--stdin-lifetime") {
      options.stdinLifetime = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    // From here on only the three options that take a value remain, which lets the final else
    // below mean --co2.
    if (arg != "--link" && arg != "--address" && arg != "--co2") {
      error = "unknown option " + std::string(arg);
      return std::nullopt;
    }
    // Catches a value option given as the last word, such as "--co2" with nothing after it.
    if (i + 1 == args.size()) {
      error = std::string(arg) + " needs a value";
      return std::nullopt;
    }
    // The next word is taken as the value whatever it looks like, so "--link --vary" links to a
    // path named "--vary".
    const std::string_view value = args[++i];
    if (arg == "--link") {
      if (value.empty()) {
        error = "--link needs a path";
        return std::nullopt;
      }
      options.linkPath = value;
    } else if (arg == "--address") {
      const auto number = ParseNumber(value, 1, 249);
      if (!number) {
        error = "--address takes 1..249";
        return std::nullopt;
      }
      options.address = static_cast<std::uint8_t>(*number);
    } else {
      const auto number = ParseNumber(value, 0, 0xFFFF);
      if (!number) {
        error = "--co2 takes 0..65535";
        return std::nullopt;
      }
      // co2 is only set when --co2 is given, so its absence stays visible to the caller.
      options.co2 = static_cast<std::uint16_t>(*number);
    }
  }
  return options;
}
