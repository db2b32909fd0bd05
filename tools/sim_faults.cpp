/*
 * Turns a test's fault requests into the faults of each reply. The setters store counts, Next
 * spends one of each pending count per reply, and only a reply that no count touched falls through
 * to NextRandom. NextRandom draws from the seeded generator, so the same seed gives the same
 * sequence of faults. CorruptReply then damages a reply that has already been built, in place.
 */
#include "sim_faults.h"

#include <stdexcept>

namespace sim {
namespace {

// Rejecting negatives keeps every count at zero or above, so TakeOne's test for exactly zero ends
// it.
int CheckedCount(int n) {
  if (n < 0) throw std::invalid_argument("fault count");
  return n;
}

bool TakeOne(int& left) {
  if (left == 0) return false;
  --left;
  return true;
}

// Random faults: delays from below to well beyond a typical reply timeout,
// cuts that always leave a reply short (the shortest reply has 5 bytes), and a
// few bytes of noise.
constexpr int kMinRandomDelayMs = 50;
constexpr int kMaxRandomDelayMs = 1000;
constexpr std::size_t kMaxRandomKeepBytes = 4;
constexpr std::size_t kMaxRandomStrayBytes = 8;

enum RandomFault { kDrop, kCorrupt, kCut, kDelay, kStray, kException, kRandomFaultKinds };

}  // namespace

void FaultPlan::DropNext(int n) { dropsLeft_ = CheckedCount(n); }

void FaultPlan::CorruptNext(int n) { corruptionsLeft_ = CheckedCount(n); }

void FaultPlan::CutNext(std::size_t keepBytes, int n) {
  cutsLeft_ = CheckedCount(n);
  cutKeepBytes_ = keepBytes;
}

void FaultPlan::DelayNext(std::chrono::milliseconds delay, int n) {
  if (delay.count() < 0) throw std::invalid_argument("delay");
  delaysLeft_ = CheckedCount(n);
  delay_ = delay;
}

void FaultPlan::ExceptionNext(int n) { exceptionsLeft_ = CheckedCount(n); }

void FaultPlan::SetRandom(double probability, std::uint32_t seed) {
  // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
  if (!(probability >= 0.0 && probability <= 1.0)) throw std::invalid_argument("probability");
  randomProbability_ = probability;
  random_.seed(seed);
}

ReplyFaults FaultPlan::Next() {
  ReplyFaults faults;
  // Spent before the drop test, so a dropped reply still uses up a pending exception and still
  // carries exception = true.
  faults.exception = TakeOne(exceptionsLeft_);
  if (TakeOne(dropsLeft_)) {
    faults.drop = true;
    return faults;
  }
  faults.corrupt = TakeOne(corruptionsLeft_);
  if (TakeOne(cutsLeft_)) faults.keepBytes = cutKeepBytes_;
  if (TakeOne(delaysLeft_)) faults.delay = delay_;

  // A counted cut holding 0 bytes still counts, because the optional is tested for a value; a
  // counted delay of zero does not.
  const bool anyCounted =
      faults.exception || faults.corrupt || faults.keepBytes || faults.delay.count() > 0;
  if (anyCounted || randomProbability_ <= 0.0) return faults;
  return NextRandom();
}

ReplyFaults FaultPlan::NextRandom() {
  ReplyFaults faults;
  // The first draw decides whether this reply gets any fault: with probability 0.25, about one
  // reply in four does.
  if (std::uniform_real_distribution<double>(0.0, 1.0)(random_) >= randomProbability_) {
    return faults;
  }
  switch (std::uniform_int_distribution<int>(0, kRandomFaultKinds - 1)(random_)) {
    case kDrop:
      faults.drop = true;
      break;
    case kCorrupt:
      faults.corrupt = true;
      break;
    case kCut:
      faults.keepBytes =
          std::uniform_int_distribution<std::size_t>(1, kMaxRandomKeepBytes)(random_);
      break;
    case kDelay:
      faults.delay = std::chrono::milliseconds(
          std::uniform_int_distribution<int>(kMinRandomDelayMs, kMaxRandomDelayMs)(random_));
      break;
    case kStray: {
      const auto length =
          std::uniform_int_distribution<std::size_t>(1, kMaxRandomStrayBytes)(random_);
      std::uniform_int_distribution<int> byte(0, 0xFF);
      for (std::size_t i = 0; i < length; ++i) {
        faults.strayAfter.push_back(static_cast<std::uint8_t>(byte(random_)));
      }
      break;
    }
    case kException:
      faults.exception = true;
      break;
  }
  return faults;
}

void CorruptReply(Bytes& reply) {
  if (reply.size() < 3) return;
  // Exception code; value of a write echo (high byte); otherwise byte 3, the
  // first register's high byte of a read or the address in an address reply.
  std::size_t at = 3;
  if ((reply[1] & 0x80) != 0) {
    at = 2;
  } else if (reply[1] == kWriteSingleRegister) {
    at = 4;
  }
  // Clamps the position to the last byte, so in a 3-byte reply byte 2 is flipped instead of byte
  // 3.
  if (at >= reply.size()) at = reply.size() - 1;
  reply[at] ^= 0x01;
}

}  // namespace sim
