// The traffic log: a tap on the port's bytes that cuts them into request and
// reply lines, judges each reply and keeps the link statistics. It never reads
// a clock: every call carries its time, and the caller asks with Advance what
// has fallen due (a silence that ends a reply, a request left unanswered).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "diag/link_stats.h"
#include "diag/log_line.h"
#include "diag/stamp.h"
#include "diag/verdict.h"

class TrafficLog {
 public:
  static constexpr std::size_t kMaxLines = 2000;
  // The longest MODBUS RTU frame; a reply line that grows this long without
  // completing is ended, so a babbling line cannot take unbounded memory.
  static constexpr std::size_t kMaxReplyBytes = 256;
  static constexpr std::chrono::milliseconds kNoReplyAfter{1000};

  explicit TrafficLog(int baud = 9600);

  // The line's rate: sets the silence that ends a reply line.
  void SetBaud(int baud);

  // A request frame went out; `at` is when its last byte left. Ends whatever the
  // previous request still had open.
  void Sent(std::span<const std::uint8_t> frame, const Stamp& at);

  // Bytes as the port delivered them, with their arrival time.
  void Received(std::span<const std::uint8_t> chunk, const Stamp& at);

  // Closes everything due at or before `now`. Times earlier than what the log
  // has already seen do nothing.
  void Advance(std::chrono::steady_clock::time_point now);

  // When Advance next has something to do; nothing while nothing is pending.
  std::optional<std::chrono::steady_clock::time_point> NextDue() const;

  // Empties the lines and the statistics. A request still outstanding is left
  // out of the new statistics, and gets no "无应答" line: its own line is gone.
  void Clear();

  const std::deque<LogLine>& Lines() const { return lines_; }
  // Lines appended since construction or the last Clear, dropped ones included,
  // so a view can tell how many of the newest lines it has not shown yet.
  std::uint64_t LinesAppended() const { return appended_; }
  // All lines as plain text, one per line, each ended by '\n'.
  std::string Text() const;

  const LinkStats& Stats() const { return stats_; }

 private:
  struct Request {
    ReplyRule rule;
    Stamp sent;
    bool answered = false;  // some byte came back, or the request was given up
    bool counted = false;   // its first outcome is in the statistics
  };
  struct OpenReply {
    std::vector<std::uint8_t> bytes;
    Stamp last;
    bool isFirstReply = false;  // the first bytes back for the current request
  };

  void CloseReply();
  void GiveUp(const Stamp& at);
  void Append(LogLine line);

  std::chrono::steady_clock::duration silence_;
  std::optional<Request> request_;  // the last request sent, judged against
  std::optional<OpenReply> reply_;
  std::optional<std::chrono::steady_clock::time_point> latest_;
  std::deque<LogLine> lines_;
  std::uint64_t appended_ = 0;
  LinkStats stats_;
};

// 3.5 characters of 10 bits at the baud rate, at least 20 ms.
std::chrono::steady_clock::duration ReplySilence(int baud);
