// One line of the traffic log and its plain-text form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diag/stamp.h"
#include "diag/verdict.h"

enum class LineKind {
  kSent,     // a request frame
  kReply,    // bytes that came back, up to a complete frame or a silence
  kNoReply,  // a request that got no byte back in time
};

struct LogLine {
  LineKind kind = LineKind::kSent;
  Stamp at;  // sent: the request's last byte; reply: its last byte; no reply: when decided
  std::vector<std::uint8_t> bytes;
  // Replies judged against a request: time from the request's last byte to the
  // reply's last byte, in tenths of a millisecond, and the verdict. Bytes seen
  // before any request was sent have neither.
  std::optional<std::int64_t> responseTenthsOfMs;
  std::optional<Verdict> verdict;
};

// "14:05:09.042 → 01 03 00 00 00 02 C4 0B"
// "14:05:09.061 ← 01 03 04 01 9F 09 D0 BA 4D  19.0 ms  正确"
// "14:05:10.042 ← 无应答"
std::string FormatLogLine(const LogLine& line);
