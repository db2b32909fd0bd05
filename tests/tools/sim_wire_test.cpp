// The line's timing on its own, on made-up clock readings, so the exact
// moments can be checked without a real clock.
#include "sim_wire.h"

#include <gtest/gtest.h>

namespace {

using sim::Bytes;
using sim::Clock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// The default time_point of Clock, used as a fake time zero; no real clock is read.
const Clock::time_point kStart{};

// Everything Send writes, with the moment it was asked to write it.
struct Written {
  Clock::time_point at;
  Bytes bytes;
};

// Stands in for the wire's write callback. It records each chunk with the time of the Send call
// that wrote it, so tests can check what left and when.
class Recorder {
 public:
  // Calls Send at each moment the wire asks for until all is sent, as the
  // module's loop does, and returns the items finished.
  std::vector<sim::Outgoing> RunUntilIdle(sim::Wire& wire) {
    std::vector<sim::Outgoing> finished;
    // Each pass moves fake time straight to the next due moment and stops once NextAt is empty.
    while (const auto at = wire.NextAt()) {
      for (sim::Outgoing& item : Send(wire, *at)) finished.push_back(std::move(item));
    }
    return finished;
  }

  std::vector<sim::Outgoing> Send(sim::Wire& wire, Clock::time_point now) {
    // now is captured by value, so every chunk from one call carries that call's time.
    return wire.Send(now, [this, now](std::span<const std::uint8_t> bytes) {
      written_.push_back({now, Bytes(bytes.begin(), bytes.end())});
    });
  }

  const std::vector<Written>& written() const { return written_; }

  // Joins all chunks, without their boundaries or times.
  Bytes AllBytes() const {
    Bytes all;
    for (const Written& w : written_) all.insert(all.end(), w.bytes.begin(), w.bytes.end());
    return all;
  }

 private:
  std::vector<Written> written_;
};

// One character is 10 bits. For example, 10 / 9600 s = 1,041,666.67 ns, which rounds up to
// 1,041,667. A baud of 0 makes CharacterTime throw, and a negative baud makes SetBaud throw.
TEST(SimCharacterTime, IsTenBitsRoundedUp) {
  const std::vector<std::pair<int, nanoseconds>> cases = {
      {4800, nanoseconds(2'083'334)},
      {9600, nanoseconds(1'041'667)},
      {14400, nanoseconds(694'445)},
      {19200, nanoseconds(520'834)},
  };
  for (const auto& [baud, expected] : cases) EXPECT_EQ(sim::CharacterTime(baud), expected) << baud;
  EXPECT_THROW(sim::CharacterTime(0), std::invalid_argument);
  EXPECT_THROW(sim::Wire().SetBaud(-1), std::invalid_argument);
}

// At the default memory speed, Receive answers at the moment of reading. Each posted item leaves
// in a single write and keeps its requestReadAt, whether set or empty.
TEST(SimWireMemorySpeed, AnswersAtOnceAndSendsWholeItems) {
  sim::Wire wire;
  EXPECT_EQ(wire.Receive(kStart, 8), kStart);
  EXPECT_FALSE(wire.NextAt());

  wire.Post({kStart, {1, 2, 3}, kStart});
  wire.Post({kStart, {4}, std::nullopt});
  EXPECT_EQ(wire.NextAt(), kStart);
  Recorder line;
  const auto finished = line.Send(wire, kStart);
  ASSERT_EQ(finished.size(), 2U);
  EXPECT_TRUE(finished[0].requestReadAt);
  EXPECT_FALSE(finished[1].requestReadAt);
  ASSERT_EQ(line.written().size(), 2U) << "one write per item";
  EXPECT_EQ(line.AllBytes(), (Bytes{1, 2, 3, 4}));
  EXPECT_FALSE(wire.NextAt());
}

// Posted out of order: the 5 ms item is written first at 5 ms, and the 100 ms item at 100 ms. At 4
// ms nothing is due.
TEST(SimWireMemorySpeed, ALaterItemWaitsWithoutHoldingUpAnEarlierOne) {
  sim::Wire wire;
  wire.Post({kStart + milliseconds(100), {0xAA}, kStart});
  wire.Post({kStart + milliseconds(5), {0xBB}, kStart});
  Recorder line;
  EXPECT_TRUE(line.Send(wire, kStart + milliseconds(4)).empty()) << "nothing due yet";
  EXPECT_EQ(wire.NextAt(), kStart + milliseconds(5));
  line.RunUntilIdle(wire);
  ASSERT_EQ(line.written().size(), 2U);
  EXPECT_EQ(line.written()[0].bytes, Bytes{0xBB});
  EXPECT_EQ(line.written()[0].at, kStart + milliseconds(5));
  EXPECT_EQ(line.written()[1].bytes, Bytes{0xAA});
  EXPECT_EQ(line.written()[1].at, kStart + milliseconds(100));
}

class SimWireTrue : public testing::Test {
 protected:
  // At 9600 baud, ct_ is 1,041,667 ns.
  void SetUp() override { wire_.SetBaud(9600); }

  const Clock::duration ct_ = sim::CharacterTime(9600);
  sim::Wire wire_;
  Recorder line_;
};

TEST_F(SimWireTrue, ARequestIsAnsweredAfterItsWireTimeAndThreeAndAHalfCharacters) {
  // 8 bytes crossing plus 3.5 characters is 8,333,336 + 3,645,834 ns, which is about 11.98 ms. ct_
  // * 7 / 2 uses integer division.
  EXPECT_EQ(wire_.Receive(kStart, 8), kStart + 8 * ct_ + ct_ * 7 / 2);
}

// The second request cannot start crossing before the first has finished at 8 ct, so it ends at 16
// ct and is answered 3.5 ct later.
TEST_F(SimWireTrue, RequestBytesQueueBehindThoseStillCrossing) {
  wire_.Receive(kStart, 8);
  // Read 2 character times later, while the first request is still crossing.
  EXPECT_EQ(wire_.Receive(kStart + 2 * ct_, 8), kStart + 16 * ct_ + ct_ * 7 / 2);
  // After a long quiet spell the line is free again.
  const auto later = kStart + milliseconds(500);
  EXPECT_EQ(wire_.Receive(later, 1), later + ct_ + ct_ * 7 / 2);
}

// Byte i is written at due + (i+1) ct, so a Send exactly at the due time writes nothing yet.
TEST_F(SimWireTrue, EachByteLeavesOneCharacterTimeAfterTheOneBefore) {
  const Bytes reply = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const auto due = kStart + milliseconds(10);
  wire_.Post({due, reply, kStart});
  EXPECT_TRUE(line_.Send(wire_, due).empty()) << "the first byte is still crossing";

  const auto finished = line_.RunUntilIdle(wire_);
  ASSERT_EQ(finished.size(), 1U);
  EXPECT_EQ(finished[0].bytes, reply);
  ASSERT_EQ(line_.written().size(), reply.size());
  for (std::size_t i = 0; i < reply.size(); ++i) {
    EXPECT_EQ(line_.written()[i].bytes, Bytes{reply[i]}) << i;
    EXPECT_EQ(line_.written()[i].at, due + static_cast<int>(i + 1) * ct_) << i;
  }
}

// A call 7 ms late writes one byte, and the next byte is due one ct after that late call. Lost
// time is never made up.
TEST_F(SimWireTrue, ALateWakeUpMakesTheLineSlowerNeverFaster) {
  wire_.Post({kStart, {1, 2, 3}, std::nullopt});
  const auto late = kStart + milliseconds(7);
  line_.Send(wire_, late);
  EXPECT_EQ(line_.written().size(), 1U) << "one byte per call, however late";
  EXPECT_EQ(wire_.NextAt(), late + ct_);
}

// Bytes 1, 2 and 3 leave at ct, 2 ct and 3 ct, so the item that was due at ct waits and its 9
// leaves at 4 ct.
TEST_F(SimWireTrue, ItemsNeverInterleave) {
  wire_.Post({kStart, {1, 2, 3}, kStart});
  line_.Send(wire_, kStart + ct_);
  // Due while the first item is on the line: it waits for the line.
  wire_.Post({kStart + ct_, {9}, std::nullopt});
  line_.RunUntilIdle(wire_);
  EXPECT_EQ(line_.AllBytes(), (Bytes{1, 2, 3, 9}));
  ASSERT_EQ(line_.written().size(), 4U);
  EXPECT_EQ(line_.written()[3].at, kStart + 4 * ct_);
}

// Once the baud is set to 0, the bytes still queued (2, 3 and 4) leave in a single write, and the
// item still reports requestReadAt.
TEST_F(SimWireTrue, TurningToMemorySpeedSendsTheRestWhole) {
  wire_.Post({kStart, {1, 2, 3, 4}, kStart});
  line_.Send(wire_, kStart + ct_);
  wire_.SetBaud(0);
  const auto finished = line_.Send(wire_, kStart + ct_);
  ASSERT_EQ(finished.size(), 1U);
  EXPECT_TRUE(finished[0].requestReadAt) << "still a reply, for the answer time";
  ASSERT_EQ(line_.written().size(), 2U);
  EXPECT_EQ(line_.written()[1].bytes, (Bytes{2, 3, 4}));
}

// An empty item is reported as finished without any write.
TEST_F(SimWireTrue, AnEmptyItemFinishesWithoutWriting) {
  wire_.Post({kStart, {}, kStart});
  EXPECT_EQ(line_.RunUntilIdle(wire_).size(), 1U);
  EXPECT_TRUE(line_.written().empty());
}

// Clear drops the queue, the item half on the line, and the line's busy time. A read at 1 ms
// therefore starts crossing at once.
TEST_F(SimWireTrue, ClearForgetsWhatIsQueuedAndHalfSent) {
  wire_.Post({kStart, {1, 2, 3}, kStart});
  wire_.Post({kStart + milliseconds(50), {4}, kStart});
  line_.Send(wire_, kStart + ct_);
  wire_.Clear();
  EXPECT_FALSE(wire_.NextAt());
  const auto later = kStart + milliseconds(1);
  EXPECT_EQ(wire_.Receive(later, 8), later + 8 * ct_ + ct_ * 7 / 2)
      << "no request is still crossing";
}

}  // namespace
