// Wire-true mode over a real pseudo-terminal: the module hears the rate the
// tool set, keeps to its own, and takes a real line's time. Only lower bounds
// on time: a slow machine makes everything later, never sooner.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

#include "pty_client.h"
#include "sim_module.h"
#include "sim_wire.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const Bytes kReadCo2 = WithCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x02});
const Bytes kReadCo2Reply = WithCrc({0x01, 0x03, 0x04, 0x01, 0x9F, 0x00, 0x00});
const Bytes kProbe = WithCrc({0x01, 0x03, 0x00, 0x02, 0x00, 0x01});
const Bytes kProbeReply = WithCrc({0x01, 0x03, 0x02, 0x09, 0xD0});

struct RateCase {
  const char* name;
  int baud;
  bool withBother;  // else a Bxxx constant through tcsetattr
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RateCase& c, std::ostream* out) { *out << c.name; }

class SimLineRate : public testing::TestWithParam<RateCase> {};

TEST_P(SimLineRate, TheModuleSeesTheRateTheToolSet) {
  SimModule module;
  PtyClient client(module.SlavePath());
  if (GetParam().withBother) {
    SetRateWithBother(client.Fd(), GetParam().baud);
  } else {
    client.SetRate(GetParam().baud);
  }
  EXPECT_EQ(module.LineRate(), GetParam().baud);
}

INSTANTIATE_TEST_SUITE_P(
    ToolRates, SimLineRate,
    testing::Values(RateCase{"B4800", 4800, false}, RateCase{"B9600", 9600, false},
                    RateCase{"Bother14400", 14400, true}, RateCase{"B19200", 19200, false},
                    RateCase{"Bother9600", 9600, true}),
    [](const testing::TestParamInfo<RateCase>& info) { return info.param.name; });

TEST(SimLineRateAfterHangUp, IsUnknown) {
  SimModule module;
  module.HangUp();
  EXPECT_EQ(module.LineRate(), -1);
}

// The bytes that came, each with the moment it was read.
struct Arrival {
  Bytes bytes;
  std::vector<Clock::time_point> at;
};

Arrival ReceiveTimed(PtyClient& client, std::size_t count) {
  const auto deadline = Clock::now() + milliseconds(2000);
  Arrival arrival;
  while (arrival.bytes.size() < count && Clock::now() < deadline) {
    pollfd watch{client.Fd(), POLLIN, 0};
    if (poll(&watch, 1, 50) <= 0) continue;
    std::uint8_t buffer[64];
    const ssize_t got =
        read(client.Fd(), buffer, std::min(sizeof buffer, count - arrival.bytes.size()));
    if (got <= 0) continue;
    const auto now = Clock::now();
    for (ssize_t i = 0; i < got; ++i) {
      arrival.bytes.push_back(buffer[i]);
      arrival.at.push_back(now);
    }
  }
  return arrival;
}

class SimWireTrueLine : public testing::Test {
 protected:
  void SetUp() override {
    module_.SetWireTrue(true);
    module_.Start();
  }

  // A character of 10 bits at 9600 baud.
  const Clock::duration ct_ = sim::CharacterTime(9600);
  SimModule module_;
  PtyClient client_{module_.SlavePath()};  // at 9600, the module's own rate
};

TEST_F(SimWireTrueLine, StaysSilentForTheRequestsWireTimeAndThreeAndAHalfCharacters) {
  const auto sentAt = Clock::now();
  client_.Send(kReadCo2);
  const Arrival reply = ReceiveTimed(client_, kReadCo2Reply.size());
  ASSERT_EQ(reply.bytes, kReadCo2Reply);
  // The request's 8 characters cross, 3.5 of silence, then the first byte
  // of the reply needs its own character time.
  EXPECT_GE(reply.at.front() - sentAt, 8 * ct_ + ct_ * 7 / 2 + ct_);
  EXPECT_GE(reply.at.back() - sentAt, 8 * ct_ + ct_ * 7 / 2 + 9 * ct_);
  const auto times = module_.AnswerTimes();
  ASSERT_EQ(times.size(), 1U);
  EXPECT_GE(times[0], 8 * ct_ + ct_ * 7 / 2 + 9 * ct_);
}

TEST_F(SimWireTrueLine, ReplyBytesSpreadOverTheirWireTime) {
  // From the first byte to the ninth, 8 character times (8.3 ms) on the
  // wire. Only half of that is asked for, and of the widest of three replies:
  // a reader held up on a busy machine sees bytes bunched together.
  Clock::duration widest{};
  for (int i = 0; i < 3; ++i) {
    client_.Send(kReadCo2);
    const Arrival reply = ReceiveTimed(client_, kReadCo2Reply.size());
    ASSERT_EQ(reply.bytes, kReadCo2Reply);
    widest = std::max(widest, reply.at.back() - reply.at.front());
  }
  EXPECT_GE(widest, 8 * ct_ / 2);
}

TEST_F(SimWireTrueLine, TheModulesOwnRateIsTheOneItAnswersAt) {
  module_.SetBaudRate(19200);
  EXPECT_EQ(module_.BaudRate(), 19200);
  client_.SetRate(19200);
  EXPECT_EQ(client_.Exchange(kReadCo2, kReadCo2Reply.size()), kReadCo2Reply);
}

class SimWireTrueOtherRate : public testing::TestWithParam<int> {};

TEST_P(SimWireTrueOtherRate, IsNotAnswered) {
  SimModule module;
  module.SetWireTrue(true);
  module.Start();
  PtyClient client(module.SlavePath());
  client.SetRate(GetParam());
  client.Send(kReadCo2);
  // Heard and set aside before the rate goes back to the module's own.
  ASSERT_TRUE(module.WaitForRequests(1, milliseconds(2000)));
  EXPECT_EQ(module.Stats().wrongRate, 1U);
  EXPECT_EQ(module.Register(0), 415);

  client.SetRate(9600);
  // The probe's reply first: the request before it got none.
  EXPECT_EQ(client.Exchange(kProbe, kProbeReply.size()), kProbeReply);
  EXPECT_EQ(module.Stats().replies, 1U);
  EXPECT_EQ(module.Stats().wrongRate, 1U);
}

TEST_P(SimWireTrueOtherRate, IsAnsweredWithoutWireTrue) {
  SimModule module;
  module.SetWireTrue(true);
  module.SetWireTrue(false);
  module.Start();
  PtyClient client(module.SlavePath());
  client.SetRate(GetParam());
  EXPECT_EQ(client.Exchange(kReadCo2, kReadCo2Reply.size()), kReadCo2Reply);
  EXPECT_EQ(module.Stats().wrongRate, 0U);
}

INSTANTIATE_TEST_SUITE_P(ToolRates, SimWireTrueOtherRate, testing::Values(4800, 14400, 19200));

TEST(SimWireTrueWrites, AnOtherRateDoesNotReachTheRegisters) {
  SimModule module;
  module.SetWireTrue(true);
  module.Start();
  PtyClient client(module.SlavePath());
  client.SetRate(14400);
  client.Send(WithCrc({0x00, 0x06, 0x0A, 0x05, 0x01, 0x2C}));  // a broadcast write
  ASSERT_TRUE(module.WaitForRequests(1, milliseconds(2000)));
  EXPECT_EQ(module.Register(5), 250);
}

TEST(SimWireTrueFaults, DelayAndStrayKeepToTheLine) {
  SimModule module;
  module.SetWireTrue(true);
  module.Start();
  PtyClient client(module.SlavePath());
  const milliseconds delay(40);
  module.DelayNext(delay);
  module.SendStray({0xDE, 0xAD});
  EXPECT_EQ(client.Receive(2), (Bytes{0xDE, 0xAD}));
  const auto sentAt = Clock::now();
  client.Send(kReadCo2);
  EXPECT_EQ(client.Receive(kReadCo2Reply.size()), kReadCo2Reply);
  EXPECT_GE(Clock::now() - sentAt, delay);
  EXPECT_EQ(module.Stats().stray, 1U);
  EXPECT_EQ(module.Stats().delayed, 1U);
}

}  // namespace
