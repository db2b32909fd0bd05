// Which faults the next reply suffers: counted ones asked for by a test, or a
// random mix for soak runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <span>

#include "sim_slave.h"

namespace sim {

struct ReplyFaults {
  bool exception = false;  // answer "device failure" instead of carrying the request out
  bool drop = false;
  bool corrupt = false;
  std::optional<std::size_t> keepBytes;  // send only this many bytes
  std::chrono::milliseconds delay{0};
  Bytes strayAfter;  // noise sent right behind the reply
};

class FaultPlan {
 public:
  // Each call replaces the count still pending for that kind of fault.
  void DropNext(int n);
  void CorruptNext(int n);
  void CutNext(std::size_t keepBytes, int n);
  void DelayNext(std::chrono::milliseconds delay, int n);
  void ExceptionNext(int n);
  // Gives each reply that no counted fault claims one random fault with the
  // given probability; 0 turns this off.
  void SetRandom(double probability, std::uint32_t seed);

  // Decides the faults of the next reply and uses up the counts involved.
  // A dropped reply leaves the corrupt, cut and delay counts for later replies.
  ReplyFaults Next();

 private:
  ReplyFaults NextRandom();

  int dropsLeft_ = 0;
  int corruptionsLeft_ = 0;
  int cutsLeft_ = 0;
  std::size_t cutKeepBytes_ = 0;
  int delaysLeft_ = 0;
  std::chrono::milliseconds delay_{0};
  int exceptionsLeft_ = 0;
  double randomProbability_ = 0.0;
  std::mt19937 random_;
};

// Flips one bit of a byte that carries data (a register value, the address or
// the exception code), leaving the checksum as it was.
void CorruptReply(Bytes& reply);

}  // namespace sim
