#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/comm_set_file.h"
#include "app/comm_set_format.h"
#include "window_fixture.h"

namespace {

struct ParseCase {
  const char* bytes;
  bool complete;
  std::optional<std::int16_t> port;
  std::optional<std::int16_t> rate;
};

TEST(CommSetFormat, ReadsWhatTheFileHolds) {
  const ParseCase cases[] = {
      {"3,9600\r\n", true, 3, 9600},
      {"3,0\r\n", true, 3, 0},
      {"16,19200\r\n", true, 16, 19200},
      {"3,9600", true, 3, 9600},                // no line end
      {" 3 , 9600 \r\n", true, 3, 9600},        // blanks around fields
      {"3,9600,extra\r\nmore", true, 3, 9600},  // the rest is ignored
      {"-1,9600\r\n", true, -1, 9600},
      {"", false, std::nullopt, std::nullopt},
      {"\r\n", false, std::nullopt, std::nullopt},
      {"3", false, 3, std::nullopt},     // ends before the rate
      {"3\r\n9600\r\n", true, 3, 9600},  // the rate is on the next line
      {"3,", false, 3, std::nullopt},
      {",9600", false, std::nullopt, std::nullopt},
      {"99999,9600", false, std::nullopt, std::nullopt},  // past 16 bits
      {"3,99999", false, 3, std::nullopt},
      {"32767,-32768", true, 32767, -32768},
      {"abc,9600", false, std::nullopt, std::nullopt},
      {"3x,9600", false, std::nullopt, std::nullopt},
      {"3,96 00", false, 3, std::nullopt},
      {"0x3,9600", false, std::nullopt, std::nullopt},
      {"+-3,9600", false, std::nullopt, std::nullopt},  // one sign at most
      {"+3,+9600", true, 3, 9600},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    const CommSetContent got = ParseCommSet(c.bytes);
    EXPECT_EQ(got.complete, c.complete);
    EXPECT_EQ(got.port, c.port);
    EXPECT_EQ(got.rate, c.rate);
  }
}

// A field ends at a comma or at a line end, CR LF, CR or LF alike; the rate
// may stand on the line after the port.
TEST(CommSetFormat, PortEndsAtACommaOrALineEnd) {
  const ParseCase cases[] = {
      {"3\r\n9600", true, 3, 9600},
      {"3\r9600\r", true, 3, 9600},
      {"3\n9600\n", true, 3, 9600},
      {" 3 \r\n 9600 \r\n", true, 3, 9600},
      {"3\r\n9600,4800\r\n", true, 3, 9600},  // the rest is ignored
      {"3\r\n9600\r\n7\r\n", true, 3, 9600},
      {"3\r\n", false, 3, std::nullopt},  // ends before the rate
      {"3\r", false, 3, std::nullopt},
      {"3\n", false, 3, std::nullopt},
      {"3\r\n\r\n9600", false, 3, std::nullopt},  // an empty line is an empty rate
      {"3\n\r9600", false, 3, std::nullopt},      // LF then CR are two line ends
      {"3\r\r\n9600", false, 3, std::nullopt},
      {"\r\n3\r\n9600", false, std::nullopt, std::nullopt},  // an empty port
      {"3\r\nx", false, 3, std::nullopt},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const CommSetContent got = ParseCommSet(c.bytes);
    EXPECT_EQ(got.complete, c.complete);
    EXPECT_EQ(got.port, c.port);
    EXPECT_EQ(got.rate, c.rate);
  }
}

TEST(CommSetFormat, WritesOneLineWithCrLf) {
  EXPECT_EQ(FormatCommSet(3, 9600), std::string("\x33\x2C\x39\x36\x30\x30\x0D\x0A"));
  EXPECT_EQ(FormatCommSet(16, 19200), "16,19200\r\n");  // ten bytes
  EXPECT_EQ(FormatCommSet(1, 4800), "1,4800\r\n");
  EXPECT_EQ(FormatCommSet(-5, 0), "-5,0\r\n");
}

TEST(CommSetFormat, EveryWrittenLineReadsBack) {
  for (int port : {-32768, -1, 0, 1, 16, 255, 32767}) {
    for (int rate : {-32768, 0, 4800, 9600, 19200, 32767}) {
      const auto got = ParseCommSet(
          FormatCommSet(static_cast<std::int16_t>(port), static_cast<std::int16_t>(rate)));
      EXPECT_TRUE(got.complete);
      EXPECT_EQ(got.port, port);
      EXPECT_EQ(got.rate, rate);
    }
  }
}

TEST(CommSetFormat, TruncatedHeadDoesNotTrustAFieldCutShort) {
  const std::string head = std::string(4090, ' ') + "3,96";
  EXPECT_FALSE(ParseCommSet(head, /*truncated=*/true).complete);
  // The port cut off, "1" of what may be "12": no port at all.
  const CommSetContent cutPort = ParseCommSet(std::string(4095, ' ') + "1", true);
  EXPECT_FALSE(cutPort.port.has_value());
  EXPECT_FALSE(cutPort.complete);
  // Cut after a line end, the port is whole.
  EXPECT_EQ(ParseCommSet(std::string(4093, ' ') + "3\r\n9", true).port, 3);
  EXPECT_FALSE(ParseCommSet(std::string(4093, ' ') + "3\r\n9", true).rate.has_value());
  EXPECT_TRUE(ParseCommSet("3,9600\r\n" + std::string(100, 'x'), true).complete);
}

constexpr const char* kPermissionsDoNotBind =
    "this user writes through file permissions (root): run as an unprivileged user, as the CTest "
    "entry CommSetFile.PermissionsAsUnprivilegedUser does";

class CommSetFile : public ::testing::Test {
 protected:
  ~CommSetFile() override { unlockFolder(); }
  QString path() const { return QDir(dir.path()).filePath(QStringLiteral("comm.set")); }
  QByteArray contents() const {
    QFile f(path());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Makes the folder read-only; false when that stops nothing, as for root,
  // found by trying to make a file in it.
  bool lockFolder() {
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(QDir(dir.path()).filePath(QStringLiteral("probe")));
    if (!probe.open(QIODevice::WriteOnly)) return true;
    probe.remove();
    return false;
  }
  void unlockFolder() {
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QTemporaryDir dir;
};

TEST_F(CommSetFile, SaveReplacesTheWholeFile) {
  QFile f(path());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("12345,67890 and a much longer old line\r\n");
  f.close();
  ASSERT_TRUE(WriteCommSetFile(dir.path(), 1, 4800));
  EXPECT_EQ(contents(), QByteArray("\x31\x2C\x34\x38\x30\x30\x0D\x0A"));
  const auto back = ReadCommSetFile(dir.path());
  EXPECT_TRUE(back.complete);
  EXPECT_EQ(back.port, 1);
  EXPECT_EQ(back.rate, 4800);
}

TEST_F(CommSetFile, RateOnTheNextLineReads) {
  QFile f(path());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("3\r\n9600\r\n");
  f.close();
  const auto got = ReadCommSetFile(dir.path());
  EXPECT_TRUE(got.complete);
  EXPECT_EQ(got.port, 3);
  EXPECT_EQ(got.rate, 9600);
}

// The read stops at 4 KiB: a port that runs over it is cut off, and "12" must
// not read as 1.
TEST_F(CommSetFile, PortCutOffAtTheReadLimitIsNotRead) {
  QFile f(path());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(4095, ' ') + "12,9600\r\n");
  f.close();
  const auto got = ReadCommSetFile(dir.path());
  EXPECT_FALSE(got.port.has_value()) << "read as " << got.port.value_or(0);
  EXPECT_FALSE(got.complete);
}

// What start-up makes of such files: the rate on the next line opens the port;
// a port cut off at the read limit is no port, so the message names port 0.
TEST(CommSetStartUp, OpensThePortTheFileNames) {
  const struct {
    const char* what;
    QByteArray bytes;
    const char* message;  // nullptr: a clean start
  } cases[] = {
      {"rate on the next line", "3\r\n9600\r\n", nullptr},
      {"port cut off at 4 KiB", QByteArray(4095, ' ') + "12,9600\r\n",
       "请检查串口端口,串口端口0无法打开!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramDir dir;
    LinkedModule module(dir, 3);
    dir.writeCommSet(c.bytes);
    MessageRecorder messages;
    frmMain w(dir.path());
    if (c.message) {
      EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)});
      EXPECT_FALSE(w.MSComm1.PortOpen());
    } else {
      EXPECT_TRUE(messages.messages().empty());
      EXPECT_TRUE(w.MSComm1.PortOpen());
      EXPECT_EQ(LineBaudRate(module.sim), 9600);
    }
  }
}

TEST_F(CommSetFile, MissingFileReadsNothing) {
  const auto got = ReadCommSetFile(dir.path());
  EXPECT_FALSE(got.complete);
  EXPECT_FALSE(got.port.has_value());
}

TEST_F(CommSetFile, HugeFileIsReadByItsHeadOnly) {
  QFile f(path());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("7,9600\r\n");
  f.write(QByteArray(1 << 20, 'x'));
  f.close();
  const auto got = ReadCommSetFile(dir.path());
  EXPECT_TRUE(got.complete);
  EXPECT_EQ(got.port, 7);
}

// Root writes through any permission, so these cases would pass as root
// without reaching what they name; CTest runs them once more as an
// unprivileged user under CommSetFile.PermissionsAsUnprivilegedUser.
TEST_F(CommSetFile, ReadOnlyFolderWithWritableFileStillSaves) {
  ASSERT_TRUE(WriteCommSetFile(dir.path(), 2, 9600));
  if (!lockFolder()) GTEST_SKIP() << kPermissionsDoNotBind;
  const bool saved = WriteCommSetFile(dir.path(), 5, 19200);
  unlockFolder();
  EXPECT_TRUE(saved) << "written in place when no file can be made beside it";
  EXPECT_EQ(contents(), QByteArray("5,19200\r\n"));
}

TEST_F(CommSetFile, UnwritableFileIsAFailedSave) {
  if (!lockFolder()) GTEST_SKIP() << kPermissionsDoNotBind;
  EXPECT_FALSE(WriteCommSetFile(dir.path(), 5, 19200)) << "no file, and none can be made";
  unlockFolder();

  ASSERT_TRUE(WriteCommSetFile(dir.path(), 2, 9600));
  QFile::setPermissions(path(), QFile::ReadOwner);
  ASSERT_TRUE(lockFolder());
  EXPECT_FALSE(WriteCommSetFile(dir.path(), 5, 19200)) << "a read-only file in a read-only folder";
  unlockFolder();
  EXPECT_EQ(contents(), QByteArray("2,9600\r\n")) << "left as it was";
}

TEST_F(CommSetFile, FolderThatIsNotThereIsAFailedSave) {
  EXPECT_FALSE(WriteCommSetFile(QDir(dir.path()).filePath(QStringLiteral("gone")), 1, 9600));
}

}  // namespace
