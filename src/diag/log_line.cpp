/*
 * Renders one log line: the local clock time, an arrow for the direction and the frame bytes in
 * hex. A reply also gets its response time and verdict when present. The hex comes from SentLine
 * and ReceivedLine, trimmed of their edge blanks.
 */
#include "diag/log_line.h"

#include "diag/local_time.h"
#include "diag/millis.h"
#include "modbus/hex.h"

namespace {

// The monitor's own forms, without the blank SentLine puts after the last
// pair and ReceivedLine before the first.
std::string SentHex(const std::vector<std::uint8_t>& bytes) {
  std::string hex = SentLine(bytes);
  // The guard keeps an empty frame's text empty.
  if (!hex.empty()) hex.pop_back();
  return hex;
}

std::string ReceivedHex(const std::vector<std::uint8_t>& bytes) {
  std::string hex = ReceivedLine(bytes);
  if (!hex.empty()) hex.erase(0, 1);
  return hex;
}

}  // namespace

std::string FormatLogLine(const LogLine& line) {
  std::string text = FormatClockTime(line.at.wall);
  switch (line.kind) {
    case LineKind::kSent:
      text += " → " + SentHex(line.bytes);
      break;
    case LineKind::kReply:
      text += " ← " + ReceivedHex(line.bytes);
      if (line.responseTenthsOfMs)
        text += "  " + FormatTenthsOfMs(*line.responseTenthsOfMs) + " ms";
      if (line.verdict) text += "  " + VerdictText(*line.verdict);
      break;
    case LineKind::kNoReply:
      text += " ← 无应答";
      break;
  }
  return text;
}
