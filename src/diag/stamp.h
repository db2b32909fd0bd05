// One moment as both clocks saw it: the steady time measures intervals, the
// wall time is what a person reads.
#pragma once

#include <chrono>

struct Stamp {
  std::chrono::steady_clock::time_point steady;
  std::chrono::system_clock::time_point wall;
};

// Both clocks moved on by the same amount, for moments the log derives from an
// earlier one (a reply deadline) rather than observes.
inline Stamp Later(const Stamp& from, std::chrono::steady_clock::duration by) {
  return Stamp{from.steady + by,
               from.wall + std::chrono::duration_cast<std::chrono::system_clock::duration>(by)};
}
