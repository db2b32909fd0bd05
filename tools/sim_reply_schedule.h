// Replies held back by an injected delay, waiting for their time.
#pragma once

#include <vector>

#include "sim_bytes.h"

namespace sim {

struct PendingReply {
  Clock::time_point due;
  Clock::time_point requestReadAt;  // for the answer time
  Bytes bytes;
};

class ReplySchedule {
 public:
  void Add(PendingReply reply);
  // Milliseconds until the earliest reply is due, rounded up so a poll with
  // it never wakes early; -1 (wait forever) when nothing is pending.
  int PollTimeoutMs(Clock::time_point now) const;
  // Removes and returns the replies due by `now`, earliest first.
  std::vector<PendingReply> TakeDue(Clock::time_point now);
  void Clear() { pending_.clear(); }

 private:
  std::vector<PendingReply> pending_;  // kept sorted by due time
};

}  // namespace sim
