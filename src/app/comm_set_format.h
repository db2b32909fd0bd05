// The one line of comm.set: port number and baud rate, "3,9600" + CR LF.
// Plain C++ so the reader can be fuzzed on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct CommSetContent {
  bool complete = false;             // both fields read
  std::optional<std::int16_t> port;  // read before any failure
  std::optional<std::int16_t> rate;
};

// Each field ends at a comma or the line end, may have blanks around it and is
// a decimal integer in the 16-bit signed range; anything after the second
// field is ignored. A file that ends before the second field is incomplete.
// A truncated view is the head of a longer file: a field that runs to its
// end may be cut short and is not trusted.
CommSetContent ParseCommSet(std::string_view bytes, bool truncated = false);

std::string FormatCommSet(std::int16_t port, std::int16_t rate);
