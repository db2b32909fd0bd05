// Injected faults as the tool sees them on the line.
#include <gtest/gtest.h>

#include <bitset>
#include <functional>

#include "pty_client.h"
#include "sim_module.h"

namespace {

using std::chrono::milliseconds;

// kRead and kProbe get different replies, so the order of bytes on the line shows which request
// each reply answers.
const Bytes kRead = WithCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x02});
const Bytes kReadReply = WithCrc({0x01, 0x03, 0x04, 0x01, 0x9F, 0x00, 0x00});
const Bytes kProbe = WithCrc({0x01, 0x03, 0x00, 0x02, 0x00, 0x01});
const Bytes kProbeReply = WithCrc({0x01, 0x03, 0x02, 0x09, 0xD0});

Bytes Join(const Bytes& first, const Bytes& second) {
  Bytes joined = first;
  joined.insert(joined.end(), second.begin(), second.end());
  return joined;
}

struct LineFault {
  const char* name;
  std::function<void(SimModule&)> order;
  // What the client should read after sending kRead and kProbe together.
  Bytes expectedStream;  // for kRead then kProbe sent back to back
  // Points to the SimStats field that must read 1 after the fault.
  std::uint64_t SimStats::*counter;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LineFault& c, std::ostream* out) { *out << c.name; }

class SimModuleFaults : public testing::TestWithParam<LineFault> {};

TEST_P(SimModuleFaults, HitOnlyTheNextReply) {
  const LineFault& fault = GetParam();
  SimModule module;
  module.Start();
  PtyClient client(module.SlavePath());
  // Ordered after Start and before sending, so the fault hits the kRead reply.
  fault.order(module);

  client.Send(Join(kRead, kProbe));
  EXPECT_EQ(client.Receive(fault.expectedStream.size()), fault.expectedStream);
  EXPECT_EQ(module.Stats().*fault.counter, 1U);
  // A clean exchange afterwards shows that each fault covers a single reply.
  EXPECT_EQ(client.Exchange(kRead, kReadReply.size()), kReadReply) << "the fault is used up";
}

// Drop leaves only the probe reply. Cut(4) gives the first four bytes of the read reply, then the
// probe reply. Exception replaces the read reply. A 150 ms delay lets the probe reply overtake the
// read reply.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SimModuleFaults,
    testing::Values(
        LineFault{"Drop", [](SimModule& m) { m.DropNext(); }, kProbeReply, &SimStats::dropped},
        LineFault{"Cut", [](SimModule& m) { m.CutNext(4); },
                  Join(Bytes(kReadReply.begin(), kReadReply.begin() + 4), kProbeReply),
                  &SimStats::cut},
        LineFault{"Exception", [](SimModule& m) { m.SetExceptionNext(); },
                  Join(WithCrc({0x01, 0x83, 0x04}), kProbeReply), &SimStats::exceptions},
        LineFault{"Delay", [](SimModule& m) { m.DelayNext(milliseconds(150)); },
                  Join(kProbeReply, kReadReply), &SimStats::delayed}),
    [](const testing::TestParamInfo<LineFault>& info) { return info.param.name; });

class SimModuleFaultLine : public testing::Test {
 protected:
  void SetUp() override { module_.Start(); }

  SimModule module_;
  // Members initialise before SetUp runs, so the pty path exists when the client opens it, and
  // Start runs afterwards.
  PtyClient client_{module_.SlavePath()};
};

TEST_F(SimModuleFaultLine, CorruptionFlipsOneBitOfTheReply) {
  module_.CorruptNext();
  const Bytes damaged = client_.Exchange(kRead, kReadReply.size());
  ASSERT_EQ(damaged.size(), kReadReply.size());
  int bitsChanged = 0;
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    bitsChanged += static_cast<int>(std::bitset<8>(damaged[i] ^ kReadReply[i]).count());
  }
  EXPECT_EQ(bitsChanged, 1);
  // Bytes 3 up to the checksum hold the register values, excluding the header and the CRC.
  EXPECT_NE(Bytes(damaged.begin() + 3, damaged.end() - 2),
            Bytes(kReadReply.begin() + 3, kReadReply.end() - 2))
      << "the damage is in the register values";
  EXPECT_EQ(module_.Stats().corrupted, 1U);
}

TEST_F(SimModuleFaultLine, CountsCoverSeveralReplies) {
  // Both reads are cut to 2 bytes and the probe arrives whole: 2 + 2 + the probe's length.
  module_.CutNext(2, 2);
  client_.Send(Join(kRead, kRead));
  client_.Send(kProbe);
  const Bytes head(kReadReply.begin(), kReadReply.begin() + 2);
  EXPECT_EQ(client_.Receive(4 + kProbeReply.size()), Join(Join(head, head), kProbeReply));
}

TEST_F(SimModuleFaultLine, AnExceptionReplyLeavesTheWriteUndone) {
  module_.SetExceptionNext();
  EXPECT_EQ(client_.Exchange(WithCrc({0x01, 0x06, 0x0A, 0x05, 0x00, 0x07}), 5),
            WithCrc({0x01, 0x86, 0x04}));
  // The register keeps its earlier value because the write was refused.
  EXPECT_EQ(module_.Register(5), 250);
}

TEST_F(SimModuleFaultLine, ADelayedReplyArrivesLateWithoutHoldingUpOthers) {
  const milliseconds delay(200);
  module_.DelayNext(delay);
  const auto sentAt = std::chrono::steady_clock::now();
  client_.Send(kRead);
  // The probe is answered while the read is still held back, so a delay does not queue the replies
  // behind it.
  EXPECT_EQ(client_.Exchange(kProbe, kProbeReply.size()), kProbeReply);
  EXPECT_LT(std::chrono::steady_clock::now() - sentAt, delay);

  EXPECT_EQ(client_.Receive(kReadReply.size()), kReadReply);
  EXPECT_GE(std::chrono::steady_clock::now() - sentAt, delay);
  // Entries follow answer order, so index 1 is the delayed read.
  const auto times = module_.AnswerTimes();
  ASSERT_EQ(times.size(), 2U);
  EXPECT_GE(times[1], delay) << "the answer time includes the delay";
}

TEST_F(SimModuleFaultLine, StrayBytesArriveUnasked) {
  module_.SendStray({0xDE, 0xAD, 0xBE});
  EXPECT_EQ(client_.Receive(3), (Bytes{0xDE, 0xAD, 0xBE}));
  EXPECT_EQ(module_.Stats().stray, 1U);
}

TEST(SimModuleStray, BytesOrderedBeforeStartGoOutOnStart) {
  SimModule module;
  PtyClient client(module.SlavePath());
  // Stray bytes ordered before Start are held and written once the thread runs.
  module.SendStray({0x42});
  module.Start();
  EXPECT_EQ(client.Receive(1), Bytes{0x42});
}

TEST_F(SimModuleFaultLine, RandomFaultsHitEveryReplyAtProbabilityOne) {
  // At probability 1 each of the 120 requests gets exactly one fault, so the six counters must sum
  // to 120, with seed 2024 reaching every kind.
  module_.SetRandomFaults(1.0, 2024);
  constexpr std::size_t kRequests = 120;
  for (std::size_t i = 0; i < kRequests; ++i) client_.Send(kRead);
  ASSERT_TRUE(module_.WaitForRequests(kRequests, milliseconds(2000)));

  const SimStats stats = module_.Stats();
  const std::array<std::uint64_t, 6> injected = {stats.dropped, stats.corrupted, stats.cut,
                                                 stats.delayed, stats.stray,     stats.exceptions};
  std::uint64_t total = 0;
  for (const std::uint64_t count : injected) {
    EXPECT_GT(count, 0U);
    total += count;
  }
  EXPECT_EQ(total, kRequests);
}

TEST_F(SimModuleFaultLine, RandomFaultsCanBeSwitchedOff) {
  // Probability 0 turns random faults off again, so 20 reads come back intact.
  module_.SetRandomFaults(1.0, 1);
  module_.SetRandomFaults(0.0, 1);
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(client_.Exchange(kRead, kReadReply.size()), kReadReply) << i;
  }
}

}  // namespace
