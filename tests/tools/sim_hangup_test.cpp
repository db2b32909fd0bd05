// A pulled USB adapter, as the tool's end of the line notices it.
#include <errno.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "pty_client.h"
#include "sim_module.h"

namespace {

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
