/*
 * Keeps replies held back by a delay sorted by due time. The thread's poll can then sleep until
 * the earliest one and collect every reply that has come due.
 */
#include "sim_reply_schedule.h"

#include <algorithm>

namespace sim {

void ReplySchedule::Add(PendingReply reply) {
  // upper_bound keeps replies due at the same moment in the order they came.
  const auto at = std::upper_bound(
      pending_.begin(), pending_.end(), reply.due,
      [](Clock::time_point due, const PendingReply& other) { return due < other.due; });
  pending_.insert(at, std::move(reply));
}

// Rounds up: a reply due in 1.2 ms gives 2, so the poll wakes at or after the due time.
int ReplySchedule::PollTimeoutMs(Clock::time_point now) const {
  if (pending_.empty()) return -1;
  const auto wait = pending_.front().due - now;
  if (wait <= Clock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
}

// Because the list is sorted, the due replies form a prefix ending at the first later one. A reply
// due exactly at `now` counts as due.
std::vector<PendingReply> ReplySchedule::TakeDue(Clock::time_point now) {
  const auto firstLater =
      std::find_if(pending_.begin(), pending_.end(),
                   [now](const PendingReply& reply) { return reply.due > now; });
  std::vector<PendingReply> due(std::make_move_iterator(pending_.begin()),
                                std::make_move_iterator(firstLater));
  pending_.erase(pending_.begin(), firstLater);
  return due;
}

}  // namespace sim
