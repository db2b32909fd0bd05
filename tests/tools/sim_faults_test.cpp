/*
 * Tests sim::FaultPlan, which hands out one ReplyFaults per reply through Next(). Counted orders
 * cover the next N replies, and a repeated order replaces the pending count. A dropped reply
 * carries the other pending faults over to the following reply. Counted faults take precedence
 * over random ones, and SetRandom draws one fault kind per reply from a seeded generator. A second
 * suite checks that sim::CorruptReply flips exactly one bit, inside the decoded value, and breaks
 * the checksum.
 */
#include "sim_faults.h"

#include <gtest/gtest.h>

#include <bitset>
#include <functional>

namespace {

using std::chrono::milliseconds;

// True only when no fault field is set, meaning the reply would go out untouched.
bool IsClean(const sim::ReplyFaults& faults) {
  return !faults.exception && !faults.drop && !faults.corrupt && !faults.keepBytes &&
         faults.delay.count() == 0 && faults.strayAfter.empty();
}

TEST(SimFaultPlan, CountedFaultsLastExactlyNReplies) {
  struct Counted {
    const char* name;
    // order places the fault for n replies, and applied recognises that fault in a ReplyFaults.
    std::function<void(sim::FaultPlan&, int)> order;
    std::function<bool(const sim::ReplyFaults&)> applied;
  };
  const std::vector<Counted> kinds = {
      {"drop", [](sim::FaultPlan& p, int n) { p.DropNext(n); },
       [](const sim::ReplyFaults& f) { return f.drop; }},
      {"corrupt", [](sim::FaultPlan& p, int n) { p.CorruptNext(n); },
       [](const sim::ReplyFaults& f) { return f.corrupt; }},
      {"cut", [](sim::FaultPlan& p, int n) { p.CutNext(3, n); },
       [](const sim::ReplyFaults& f) { return f.keepBytes == 3U; }},
      {"delay", [](sim::FaultPlan& p, int n) { p.DelayNext(milliseconds(70), n); },
       [](const sim::ReplyFaults& f) { return f.delay == milliseconds(70); }},
      {"exception", [](sim::FaultPlan& p, int n) { p.ExceptionNext(n); },
       [](const sim::ReplyFaults& f) { return f.exception; }},
  };
  for (const Counted& kind : kinds) {
    sim::FaultPlan plan;
    // With n = 2, the first two Next() calls carry the fault and the third is clean.
    kind.order(plan, 2);
    EXPECT_TRUE(kind.applied(plan.Next())) << kind.name;
    EXPECT_TRUE(kind.applied(plan.Next())) << kind.name;
    EXPECT_TRUE(IsClean(plan.Next())) << kind.name;
  }
}

TEST(SimFaultPlan, ANewOrderReplacesThePendingCount) {
  sim::FaultPlan plan;
  plan.DropNext(5);
  // The second order replaces the 5 instead of adding to it, so one drop is followed by a clean
  // reply.
  plan.DropNext(1);
  EXPECT_TRUE(plan.Next().drop);
  EXPECT_TRUE(IsClean(plan.Next()));
}

TEST(SimFaultPlan, ADroppedReplyLeavesTheOtherFaultsForTheNextOne) {
  sim::FaultPlan plan;
  plan.DropNext(1);
  plan.CorruptNext(1);
  plan.DelayNext(milliseconds(40), 1);
  // A dropped reply never goes out, so corrupt and delay are not spent on it and land on the
  // second reply.
  const sim::ReplyFaults first = plan.Next();
  EXPECT_TRUE(first.drop);
  EXPECT_FALSE(first.corrupt);
  const sim::ReplyFaults second = plan.Next();
  EXPECT_FALSE(second.drop);
  EXPECT_TRUE(second.corrupt);
  EXPECT_EQ(second.delay, milliseconds(40));
}

TEST(SimFaultPlan, RandomFaultsFollowTheProbabilityAndTheSeed) {
  sim::FaultPlan never;
  // Probability 0 must give clean replies across all 200 draws.
  never.SetRandom(0.0, 7);
  for (int i = 0; i < 200; ++i) EXPECT_TRUE(IsClean(never.Next()));

  sim::FaultPlan always;
  sim::FaultPlan twin;
  always.SetRandom(1.0, 7);
  twin.SetRandom(1.0, 7);
  // Bit k records whether kind k below appeared in any draw.
  std::bitset<6> kindsSeen;
  for (int i = 0; i < 300; ++i) {
    const sim::ReplyFaults faults = always.Next();
    const std::array<bool, 6> kinds = {faults.drop,
                                       faults.corrupt,
                                       faults.keepBytes.has_value(),
                                       faults.delay.count() > 0,
                                       !faults.strayAfter.empty(),
                                       faults.exception};
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), true), 1) << "one fault per reply";
    for (std::size_t k = 0; k < kinds.size(); ++k) kindsSeen[k] = kindsSeen[k] || kinds[k];
    if (faults.keepBytes) {
      EXPECT_LT(*faults.keepBytes, 5U) << "a random cut always cuts";
    }

    // The same seed must give the same sequence, so twin is compared field by field with always.
    const sim::ReplyFaults same = twin.Next();
    EXPECT_EQ(same.drop, faults.drop);
    EXPECT_EQ(same.keepBytes, faults.keepBytes);
    EXPECT_EQ(same.delay, faults.delay);
    EXPECT_EQ(same.strayAfter, faults.strayAfter);
  }
  // 300 draws at probability 1 must reach all six kinds at least once.
  EXPECT_TRUE(kindsSeen.all()) << kindsSeen;
}

TEST(SimFaultPlan, CountedFaultsComeBeforeRandomOnes) {
  sim::FaultPlan plan;
  plan.SetRandom(1.0, 3);
  // The counted cut is ordered after SetRandom, yet it still takes the first reply and no random
  // fault joins it.
  plan.CutNext(2, 1);
  const sim::ReplyFaults faults = plan.Next();
  EXPECT_EQ(faults.keepBytes, 2U);
  EXPECT_FALSE(faults.drop);
  EXPECT_TRUE(faults.strayAfter.empty());
}

TEST(SimFaultPlan, RejectsNonsense) {
  sim::FaultPlan plan;
  // Negative counts, negative delays and probabilities outside 0 to 1 must throw
  // std::invalid_argument.
  EXPECT_THROW(plan.DropNext(-1), std::invalid_argument);
  EXPECT_THROW(plan.DelayNext(milliseconds(-5), 1), std::invalid_argument);
  EXPECT_THROW(plan.SetRandom(1.5, 0), std::invalid_argument);
  EXPECT_THROW(plan.SetRandom(-0.1, 0), std::invalid_argument);
}

// Each kind of reply, with the value a decoder would take from it.
struct CorruptionCase {
  const char* name;
  sim::Bytes reply;
  // decode pulls out the value a reader would use, so the test can tell that the flipped bit
  // landed in the data.
  std::function<int(const sim::Bytes&)> decode;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CorruptionCase& c, std::ostream* out) { *out << c.name; }

class SimCorruption : public testing::TestWithParam<CorruptionCase> {};

TEST_P(SimCorruption, ChangesOneBitOfTheDecodedValueAndBreaksTheChecksum) {
  const CorruptionCase& c = GetParam();
  sim::Bytes damaged = c.reply;
  sim::CorruptReply(damaged);

  // Sizes are checked first because the loop indexes both replies by damaged's size.
  ASSERT_EQ(damaged.size(), c.reply.size());
  int bitsChanged = 0;
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    // The popcount of the XOR counts the bits that differ in each byte.
    bitsChanged += static_cast<int>(std::bitset<8>(damaged[i] ^ c.reply[i]).count());
  }
  EXPECT_EQ(bitsChanged, 1);
  EXPECT_NE(c.decode(damaged), c.decode(c.reply));
  EXPECT_FALSE(sim::HasValidCrc(damaged));
}

// Gives a valid checksum, so only the corruption can break it.
sim::Bytes Framed(std::initializer_list<std::uint8_t> bytes) {
  sim::Bytes frame(bytes);
  sim::AppendCrc(frame);
  return frame;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, SimCorruption,
    testing::Values(CorruptionCase{"Read", Framed({0x01, 0x03, 0x04, 0x01, 0x9F, 0x00, 0x00}),
                                   [](const sim::Bytes& r) { return (r[3] << 8) | r[4]; }},
                    CorruptionCase{"WriteEcho", Framed({0x01, 0x06, 0x0A, 0x04, 0x27, 0x10}),
                                   [](const sim::Bytes& r) { return (r[4] << 8) | r[5]; }},
                    CorruptionCase{"AddressReply", Framed({0xFA, 0x25, 0x02, 0x01, 0x00}),
                                   [](const sim::Bytes& r) { return int{r[3]}; }},
                    CorruptionCase{"Exception", Framed({0x01, 0x83, 0x02}),
                                   [](const sim::Bytes& r) { return int{r[2]}; }}),
    [](const testing::TestParamInfo<CorruptionCase>& info) { return info.param.name; });

}  // namespace
