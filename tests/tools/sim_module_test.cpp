// The simulated module over a real pseudo-terminal, seen from the tool's side.
#include "sim_module.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <memory>
#include <thread>

#include "pty_client.h"

namespace {

using std::chrono::milliseconds;

const Bytes kReadCo2 = {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B};
const Bytes kReadCo2Reply = WithCrc({0x01, 0x03, 0x04, 0x01, 0x9F, 0x00, 0x00});
// A second request whose reply tells it apart from every other one here.
const Bytes kProbe = WithCrc({0x01, 0x03, 0x00, 0x02, 0x00, 0x01});
const Bytes kProbeReply = WithCrc({0x01, 0x03, 0x02, 0x09, 0xD0});

class SimModuleLine : public testing::Test {
 protected:
  void SetUp() override {
    module_.Start();
    client_ = std::make_unique<PtyClient>(module_.SlavePath());
  }

  // Sends a request the module must not answer, then the probe; the module
  // works in order, so the probe's reply coming first proves the silence
  // without waiting for a timeout.
  void ExpectSilenceFor(const Bytes& request) {
    client_->Send(request);
    EXPECT_EQ(client_->Exchange(kProbe, kProbeReply.size()), kProbeReply);
  }

  SimModule module_;
  std::unique_ptr<PtyClient> client_;
};

TEST_F(SimModuleLine, ReadsTheCo2Registers) {
  EXPECT_EQ(client_->Exchange(kReadCo2, 9), kReadCo2Reply);
}

TEST_F(SimModuleLine, ReadsShowValuesSetByTheTest) {
  module_.SetRegister(0, 1234);
  EXPECT_EQ(client_->Exchange(kReadCo2, 9), WithCrc({0x01, 0x03, 0x04, 0x04, 0xD2, 0x00, 0x00}));
}

TEST_F(SimModuleLine, WriteIsEchoedAndStored) {
  module_.SetRegister(4, 1);
  const Bytes write = {0x01, 0x06, 0x0A, 0x04, 0x27, 0x10, 0xD1, 0xEF};
  EXPECT_EQ(client_->Exchange(write, 8), write);
  EXPECT_EQ(module_.Register(4), 10000);
}

TEST_F(SimModuleLine, AddressChangeMovesTheModuleToTheNewStation) {
  const Bytes change = {0x01, 0x06, 0x0B, 0x00, 0x00, 0x02, 0x0A, 0x2F};
  EXPECT_EQ(client_->Exchange(change, 8), change);
  EXPECT_EQ(module_.Address(), 2);

  client_->Send(kReadCo2);  // station 1: nobody there now
  EXPECT_EQ(client_->Exchange(WithCrc({0x02, 0x03, 0x00, 0x00, 0x00, 0x02}), 9),
            WithCrc({0x02, 0x03, 0x04, 0x01, 0x9F, 0x00, 0x00}));
}

TEST_F(SimModuleLine, AddressQueryReportsTheAddress) {
  const Bytes query = {0xFA, 0x25, 0x02, 0x00, 0x00, 0x01, 0x99, 0xFE};
  EXPECT_EQ(client_->Exchange(query, 7), WithCrc({0xFA, 0x25, 0x02, 0x01, 0x00}));
  module_.SetAddress(37);
  EXPECT_EQ(client_->Exchange(query, 7), WithCrc({0xFA, 0x25, 0x02, 37, 0x00}));
}

TEST_F(SimModuleLine, AnswersMistakesWithExceptionReplies) {
  const std::vector<std::pair<Bytes, Bytes>> cases = {
      {WithCrc({0x01, 0x03, 0x00, 0x10, 0x00, 0x01}), WithCrc({0x01, 0x83, 0x02})},
      {WithCrc({0x01, 0x04, 0x00, 0x00, 0x00, 0x00}), WithCrc({0x01, 0x84, 0x03})},
      {WithCrc({0x01, 0x06, 0x0C, 0x00, 0x00, 0x01}), WithCrc({0x01, 0x86, 0x02})},
      {WithCrc({0x01, 0x2B, 0x0E, 0x01, 0x00, 0x00}), WithCrc({0x01, 0xAB, 0x01})},
  };
  for (const auto& [request, reply] : cases) EXPECT_EQ(client_->Exchange(request, 5), reply);
}

TEST_F(SimModuleLine, BadChecksumIsNotAnswered) {
  Bytes bad = kReadCo2;
  bad.back() ^= 0x01;
  ExpectSilenceFor(bad);
  EXPECT_EQ(module_.Stats().requests, 1U) << "only the probe counts";
}

TEST_F(SimModuleLine, OtherStationsAreNotAnswered) {
  ExpectSilenceFor(WithCrc({0x05, 0x03, 0x00, 0x00, 0x00, 0x02}));
  EXPECT_EQ(module_.ReceivedFrames().front(), WithCrc({0x05, 0x03, 0x00, 0x00, 0x00, 0x02}));
}

TEST_F(SimModuleLine, BroadcastIsCarriedOutSilently) {
  ExpectSilenceFor(WithCrc({0x00, 0x06, 0x0A, 0x06, 0x03, 0x20}));
  EXPECT_EQ(module_.Register(6), 800);
}

TEST_F(SimModuleLine, AFrameBrokenByAPauseIsDropped) {
  client_->Send(std::span(kReadCo2).first(4));
  // Far above the limit: the pause only counts once the module has seen the
  // first half, and a loaded machine may take a while to show it.
  std::this_thread::sleep_for(milliseconds(150));
  client_->Send(std::span(kReadCo2).subspan(4));
  ExpectSilenceFor({});
}

TEST_F(SimModuleLine, AFrameInPiecesWithoutAPauseIsAnswered) {
  for (std::uint8_t byte : kReadCo2) client_->Send(std::span(&byte, 1));
  EXPECT_EQ(client_->Receive(9), kReadCo2Reply);
}

TEST_F(SimModuleLine, SurvivesTheToolClosingAndReopeningThePort) {
  EXPECT_EQ(client_->Exchange(kReadCo2, 9), kReadCo2Reply);
  client_.reset();
  client_ = std::make_unique<PtyClient>(module_.SlavePath());
  EXPECT_EQ(client_->Exchange(kReadCo2, 9), kReadCo2Reply);
}

TEST_F(SimModuleLine, SlaveFdShowsTheLineSettingsTheToolChose) {
  termios settings{};
  ASSERT_EQ(tcgetattr(client_->Fd(), &settings), 0);
  cfsetspeed(&settings, B19200);
  settings.c_cflag = (settings.c_cflag & ~(CSIZE | PARENB | CSTOPB)) | CS8;
  ASSERT_EQ(tcsetattr(client_->Fd(), TCSANOW, &settings), 0);

  termios seen{};
  ASSERT_EQ(tcgetattr(module_.SlaveFd(), &seen), 0);
  EXPECT_EQ(cfgetispeed(&seen), B19200);
  EXPECT_EQ(seen.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(seen.c_cflag & (PARENB | CSTOPB), 0U);
}

TEST_F(SimModuleLine, KeepsTheRequestsAndHowLongEachAnswerTook) {
  EXPECT_FALSE(module_.WaitForRequests(1, milliseconds(20)));
  client_->Send(kReadCo2);
  client_->Send(kProbe);
  ASSERT_TRUE(module_.WaitForRequests(2, milliseconds(1000)));
  EXPECT_EQ(module_.ReceivedFrames(), (std::vector<Bytes>{kReadCo2, kProbe}));
  EXPECT_EQ(client_->Receive(kReadCo2Reply.size() + kProbeReply.size()).size(),
            kReadCo2Reply.size() + kProbeReply.size());

  const SimStats stats = module_.Stats();
  EXPECT_EQ(stats.requests, 2U);
  EXPECT_EQ(stats.replies, 2U);
  const auto times = module_.AnswerTimes();
  ASSERT_EQ(times.size(), 2U);
  for (const auto time : times) {
    EXPECT_GT(time.count(), 0);
    EXPECT_LT(time, milliseconds(500));
  }
  module_.ClearAnswerTimes();
  EXPECT_TRUE(module_.AnswerTimes().empty());
}

TEST_F(SimModuleLine, NotesWhenEachRequestCameIn) {
  const auto before = std::chrono::steady_clock::now();
  client_->Send(kReadCo2);
  ASSERT_TRUE(module_.WaitForRequests(1, milliseconds(1000)));
  const auto between = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(milliseconds(30));
  client_->Send(kProbe);
  ASSERT_TRUE(module_.WaitForRequests(2, milliseconds(1000)));
  const auto after = std::chrono::steady_clock::now();

  const auto times = module_.RequestTimes();
  ASSERT_EQ(times.size(), 2U);
  EXPECT_GE(times[0], before);
  EXPECT_LE(times[0], between);
  EXPECT_GE(times[1], between + milliseconds(30));
  EXPECT_LE(times[1], after);
}

TEST(SimModule, KeepsOnlyTheLatestTenThousandRequests) {
  SimModule module;
  module.SetAddress(9);  // nothing sent back, so the line never fills up
  module.Start();
  PtyClient client(module.SlavePath());
  // Whole frames in batches the line takes in one write: a frame split over
  // two writes could meet a pause on a busy machine and rightly be dropped.
  constexpr std::size_t kBatch = 50;
  constexpr std::size_t kSent = 10'050;
  for (std::size_t sent = 0; sent < kSent; sent += kBatch) {
    Bytes batch;
    for (std::size_t i = sent; i < sent + kBatch; ++i) {
      const Bytes request = WithCrc({0x01, 0x03, 0x00, static_cast<std::uint8_t>(i % 16), 0, 1});
      batch.insert(batch.end(), request.begin(), request.end());
    }
    client.Send(batch);
    ASSERT_TRUE(module.WaitForRequests(sent + kBatch, milliseconds(2000))) << sent;
  }
  const auto frames = module.ReceivedFrames();
  ASSERT_EQ(frames.size(), 10'000U);
  EXPECT_EQ(frames.front()[3], (kSent - 10'000) % 16);
  EXPECT_EQ(frames.back()[3], (kSent - 1) % 16);
  const auto times = module.RequestTimes();
  EXPECT_EQ(times.size(), frames.size());
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
}

// A pulled USB adapter, as the tool's end of the line notices it.

// What a reader waiting on the port sees: true for end of file, EIO or
// POLLHUP, false if it saw data or nothing within a second.
bool WaitForHangUp(int fd) {
  pollfd watch{fd, POLLIN, 0};
  if (poll(&watch, 1, 1000) <= 0) return false;
  if ((watch.revents & (POLLHUP | POLLERR)) != 0) return true;
  std::uint8_t byte = 0;
  const ssize_t got = read(fd, &byte, 1);
  return got == 0 || (got < 0 && errno == EIO);
}

TEST(SimModuleHangUp, WakesAReaderThatIsAlreadyWaiting) {
  SimModule module;
  module.Start();
  PtyClient client(module.SlavePath());
  auto reader = std::async(std::launch::async, [&client] { return WaitForHangUp(client.Fd()); });
  ASSERT_EQ(reader.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
      << "nothing may end the wait before the hang-up";
  module.HangUp();
  EXPECT_TRUE(reader.get());
}

TEST(SimModuleHangUp, WorksBeforeStartAndKeepsThePath) {
  SimModule module;
  const std::string path = module.SlavePath();
  PtyClient client(path);
  module.HangUp();
  EXPECT_TRUE(WaitForHangUp(client.Fd()));
  EXPECT_EQ(module.SlavePath(), path);
  EXPECT_EQ(module.SlaveFd(), -1);
  module.Start();  // a dead line must not upset the thread
  module.SendStray({0x01});
  module.Stop();
  EXPECT_EQ(module.Stats().stray, 0U);
}

TEST(SimModuleHangUp, DropsRepliesStillWaitingForTheirDelay) {
  SimModule module;
  module.Start();
  PtyClient client(module.SlavePath());
  module.DelayNext(std::chrono::milliseconds(100));
  client.Send(WithCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}));
  ASSERT_TRUE(module.WaitForRequests(1, std::chrono::milliseconds(1000)));
  module.HangUp();
  EXPECT_TRUE(WaitForHangUp(client.Fd()));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));  // past the reply's due time
  EXPECT_EQ(module.Stats().replies, 0U);
}

}  // namespace
