// tr8640k-sim run as a separate program, the way a demo or a script uses it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include "pty_client.h"

namespace {

using std::chrono::milliseconds;

// Runs the simulator as a child process, with its stdin and stdout on pipes and its stderr sent to
// /dev/null. Tests read its first output line, which is the slave path, before they talk to it.
// The destructor kills and reaps any child still running, so a failed assertion leaves no process
// behind.
class SimProgram {
 public:
  explicit SimProgram(const std::vector<std::string>& options) {
    int toChild[2];
    int fromChild[2];
    // With O_CLOEXEC no pipe end leaks into the child except the copies dup2 places on 0 and 1,
    // and those lose the flag. Closing stdin_ therefore really gives the child end of file.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe2");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    // The usage text of the cases that fail on purpose would bury real output.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // The strings stay alive in argv until posix_spawn returns, because args only points into
    // their buffers.
    std::vector<std::string> argv = {TR_SIM_PROGRAM};
    argv.insert(argv.end(), options.begin(), options.end());
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    // posix_spawn reports failure through its return value, not errno, so the value is checked
    // only after the pipe ends have been sorted out.
    const int error = posix_spawn(&pid_, TR_SIM_PROGRAM, &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the child's ends. If it still held fromChild[1], stdout_
    // would never reach end of file after the child exits, since a writer would remain.
    close(toChild[0]);
    close(fromChild[1]);
    stdin_ = toChild[1];
    stdout_ = fromChild[0];
    if (error != 0) throw std::runtime_error("posix_spawn");
  }

  // WaitForExit sets pid_ to -1 once it has reaped the child, so a child that has already exited
  // is neither killed nor waited for again.
  ~SimProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    CloseStdin();
    close(stdout_);
  }

  // The first line it prints, without the newline; empty if none came.
  std::string ReadLine() {
    std::string line;
    char c = 0;
    while (true) {
      pollfd watch{stdout_, POLLIN, 0};
      // Reads one byte at a time so nothing past the newline leaves the pipe. Each byte may take
      // up to 2000 ms. A silent child, end of file or a read error ends the line with whatever has
      // arrived.
      if (poll(&watch, 1, 2000) <= 0 || read(stdout_, &c, 1) != 1 || c == '\n') return line;
      line.push_back(c);
    }
  }

  // Calling this twice does nothing the second time, because stdin_ becomes -1. That lets the
  // destructor call it after a test already has.
  void CloseStdin() {
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
  }

  void Signal(int number) { kill(pid_, number); }

  // Exit code, or nothing if it did not exit normally within two seconds.
  std::optional<int> WaitForExit() {
    // Checks with WNOHANG every 10 ms, 200 times, so a hung child fails the test after about two
    // seconds instead of hanging it. The destructor kills the child afterwards.
    for (int waited = 0; waited < 2000; waited += 10) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        // Death by a signal gives nothing. So expecting 0 after SIGTERM or SIGINT means the
        // program handled the signal and exited by itself.
        if (!WIFEXITED(status)) return std::nullopt;
        return WEXITSTATUS(status);
      }
      std::this_thread::sleep_for(milliseconds(10));
    }
    return std::nullopt;
  }

 private:
  // -1 means there is no child left to reap.
  pid_t pid_ = -1;
  // -1 means stdin is already closed.
  int stdin_ = -1;
  int stdout_ = -1;
};

// Uses the process id and a name, so separate runs and separate cases never share a path. For
// example, pid 4242 and "Sigterm" give TempDir() + "tr8640k-sim-4242-Sigterm".
std::string LinkPath(const std::string& name) {
  return testing::TempDir() + "tr8640k-sim-" + std::to_string(getpid()) + "-" + name;
}

// Uses lstat, not stat, so a link whose target is gone still counts as present.
bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// Sends function 4 (read input registers) for one register at address 0 and joins the two data
// bytes big-endian. A whole reply is 7 bytes: station, function, byte count, two data bytes and
// two CRC bytes. Any other length gives -1, including a 5-byte exception reply. The station and
// CRC of the reply are not checked.
int ReadCo2(PtyClient& client, std::uint8_t station) {
  const Bytes reply = client.Exchange(WithCrc({station, 0x04, 0x00, 0x00, 0x00, 0x01}), 7);
  return reply.size() == 7 ? (reply[3] << 8) | reply[4] : -1;
}

// Describes one way to stop the program. stdinLifetime adds --stdin-lifetime, and a nonzero signal
// is sent instead of closing stdin. The Sigterm case leaves the option off, to show that a signal
// ends the program without it.
struct Ending {
  const char* name;
  bool stdinLifetime;
  int signal;  // 0: end by closing stdin
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Ending& c, std::ostream* out) { *out << c.name; }

class SimProgramRun : public testing::TestWithParam<Ending> {};

TEST_P(SimProgramRun, ServesTheLineThroughTheLinkAndCleansUp) {
  const Ending& ending = GetParam();
  const std::string link = LinkPath(ending.name);
  std::vector<std::string> options = {"--link", link, "--address", "7", "--co2", "900"};
  if (ending.stdinLifetime) options.push_back("--stdin-lifetime");
  SimProgram program(options);

  // The program prints the slave pty path as its first line, and the link must point at exactly
  // that path.
  const std::string slavePath = program.ReadLine();
  ASSERT_FALSE(slavePath.empty());
  std::array<char, 256> target{};
  // size() - 1 keeps the buffer within bounds. readlink writes no terminator, so only length bytes
  // are used.
  const ssize_t length = readlink(link.c_str(), target.data(), target.size() - 1);
  ASSERT_GT(length, 0);
  EXPECT_EQ(std::string(target.data(), static_cast<std::size_t>(length)), slavePath);

  {
    // The client opens the link, not the slave path, so the link is shown to work. The inner scope
    // closes the client before the program is stopped. The 0xFA/0x25 query must report 7, from
    // --address 7, in its fourth byte, and station 7 must read 900, from --co2 900.
    PtyClient client(link);
    EXPECT_EQ(client.Exchange(WithCrc({0xFA, 0x25, 0x02, 0x00, 0x00, 0x01}), 7),
              WithCrc({0xFA, 0x25, 0x02, 0x07, 0x00}));
    EXPECT_EQ(ReadCo2(client, 7), 900);
  }

  if (ending.signal != 0) {
    program.Signal(ending.signal);
  } else {
    program.CloseStdin();
  }
  // Every ending must give exit code 0 and remove the link.
  EXPECT_EQ(program.WaitForExit(), 0);
  EXPECT_FALSE(Exists(link));
}

// Each case's name labels the test and also goes into LinkPath, so each case gets its own link.
INSTANTIATE_TEST_SUITE_P(Endings, SimProgramRun,
                         testing::Values(Ending{"StdinClosed", true, 0},
                                         Ending{"Sigterm", false, SIGTERM},
                                         Ending{"Sigint", true, SIGINT}),
                         [](const testing::TestParamInfo<Ending>& info) {
                           return info.param.name;
                         });

// Without --stdin-lifetime, closing stdin is not meant to end the program; SIGTERM afterwards must
// still give exit code 0.
TEST(SimProgramOptions, WithoutStdinLifetimeAClosedStdinIsNoReasonToStop) {
  SimProgram program({});
  ASSERT_FALSE(program.ReadLine().empty());
  program.CloseStdin();
  std::this_thread::sleep_for(milliseconds(100));
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitForExit(), 0);
}

// The default station 1 is read 20 times. Each reading must stay within 5 of 600, and at least two
// different readings must appear.
TEST(SimProgramOptions, VaryMakesTheCo2WanderAroundItsValue) {
  SimProgram program({"--co2", "600", "--vary"});
  PtyClient client(program.ReadLine());
  std::set<int> seen;
  for (int i = 0; i < 20; ++i) {
    const int co2 = ReadCo2(client, 1);
    EXPECT_GE(co2, 595);
    EXPECT_LE(co2, 605);
    seen.insert(co2);
  }
  EXPECT_GT(seen.size(), 1U);
}

TEST(SimProgramOptions, WireTrueAnswersOnlyAtItsOwnRate) {
  SimProgram program({"--wire-true", "--baud", "19200"});
  PtyClient client(program.ReadLine());
  client.SetRate(19200);
  EXPECT_EQ(ReadCo2(client, 1), 415);

  client.SetRate(9600);
  // A slow machine can only hide a wrong answer here, never invent one.
  client.Send(WithCrc({0x01, 0x04, 0x00, 0x00, 0x00, 0x01}));
  EXPECT_TRUE(client.Receive(1, milliseconds(300)).empty());
}

// Without --wire-true the configured baud does not decide what is answered: at each of the four
// rates, station 1 returns the default reading 415.
TEST(SimProgramOptions, WithoutWireTrueEveryRateIsAnswered) {
  SimProgram program({"--baud", "19200"});
  PtyClient client(program.ReadLine());
  for (const int baud : {4800, 9600, 14400, 19200}) {
    client.SetRate(baud);
    EXPECT_EQ(ReadCo2(client, 1), 415) << baud;
  }
}

// Reads of 1 to 12 registers: their replies all differ in length, so a reply
// that comes late cannot pass for the reply to a later request.
std::vector<Bytes> ReadsOfEveryLength() {
  std::vector<Bytes> reads;
  // A read of n registers gets a reply of 2n + 5 bytes, so the lengths run from 7 for one register
  // to 29 for twelve.
  for (std::uint8_t count = 1; count <= 12; ++count)
    reads.push_back(WithCrc({0x01, 0x04, 0x00, 0x00, 0x00, count}));
  return reads;
}

// A run with faults set to 0 records the whole reply to each read. A second run with faults set to
// 1 compares whatever arrives within 40 ms with those recorded replies.
TEST(SimProgramOptions, FaultsSpoilRepliesAtOneAndNoneAtZero) {
  const std::vector<Bytes> reads = ReadsOfEveryLength();
  std::vector<Bytes> whole;
  {
    SimProgram program({"--faults", "0"});
    PtyClient client(program.ReadLine());
    for (std::size_t k = 0; k < reads.size(); ++k) {
      // For read k the expected length is 2(k+1) + 5; for example, k = 0 reads one register and
      // needs 7 bytes.
      whole.push_back(client.Exchange(reads[k], 2 * (k + 1) + 5));
      ASSERT_EQ(whole.back().size(), 2 * (k + 1) + 5) << "a whole reply to every read";
    }
  }

  SimProgram program({"--faults", "1"});
  PtyClient client(program.ReadLine());
  std::size_t asIfWhole = 0;
  for (std::size_t k = 0; k < reads.size(); ++k) {
    client.Send(reads[k]);
    // Dropped, corrupted, cut, late, followed by noise or an exception: none
    // is the whole reply alone. A machine too slow for the window can only
    // let a late one pass as whole, never the others.
    if (client.Receive(256, milliseconds(40)) == whole[k]) ++asIfWhole;
  }
  // Only one of the twelve has to differ from the whole reply, since a late reply can still look
  // whole.
  EXPECT_LT(asIfWhole, reads.size());
}

// First, a dangling symlink is replaced by the program's link. Then a regular file at the link
// path must make the program exit with code 1 and leave the file's contents untouched.
TEST(SimProgramOptions, ReplacesAnOldLinkButNoOtherFile) {
  const std::string oldLink = LinkPath("old-link");
  ASSERT_EQ(symlink("/nonexistent", oldLink.c_str()), 0);
  {
    SimProgram program({"--link", oldLink, "--stdin-lifetime"});
    const std::string slavePath = program.ReadLine();
    std::array<char, 256> target{};
    const ssize_t length = readlink(oldLink.c_str(), target.data(), target.size() - 1);
    ASSERT_GT(length, 0);
    EXPECT_EQ(std::string(target.data(), static_cast<std::size_t>(length)), slavePath);
    program.CloseStdin();
    EXPECT_EQ(program.WaitForExit(), 0);
  }

  const std::string plainFile = LinkPath("plain-file");
  // The temporary stream is flushed and closed at the end of the statement, so the text is on disk
  // before the program starts.
  std::ofstream(plainFile) << "keep me";
  SimProgram program({"--link", plainFile});
  // No ReadLine here: the program is expected to exit before it serves anything.
  EXPECT_EQ(program.WaitForExit(), 1);
  std::string content;
  std::getline(std::ifstream(plainFile), content);
  EXPECT_EQ(content, "keep me");
  unlink(plainFile.c_str());
}

// Every bad command line must end with exit code 2, which tells a usage error apart from the link
// failure, which gives 1.
TEST(SimProgramOptions, RejectsBadCommandLines) {
  const std::vector<std::vector<std::string>> bad = {
      {"--address", "0"},
      {"--address", "250"},
      {"--address", "x"},
      {"--co2", "70000"},
      {"--co2"},
      {"--frobnicate"},
      {"--link", ""},
      {"--baud", "0"},
      {"--baud", "x"},
      {"--baud", "200000"},
      {"--baud"},
      {"--faults", "1.5"},
      {"--faults", "-0.1"},
      {"--faults", "x"},
      {"--faults", "nan"},
      {"--faults"},
  };
  for (const auto& options : bad) {
    SimProgram program(options);
    // options.front() names the failing case in the message.
    EXPECT_EQ(program.WaitForExit(), 2) << options.front();
  }
}

}  // namespace
