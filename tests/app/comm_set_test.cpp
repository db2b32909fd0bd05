#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/comm_set_file.h"
#include "app/comm_set_format.h"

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
      {"3", false, 3, std::nullopt},              // ends before the rate
      {"3\r\n9600\r\n", false, 3, std::nullopt},  // the rate is on the next line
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
  EXPECT_TRUE(ParseCommSet("3,9600\r\n" + std::string(100, 'x'), true).complete);
}

class CommSetFile : public ::testing::Test {
 protected:
  QString path() const { return QDir(dir.path()).filePath(QStringLiteral("comm.set")); }
  QByteArray contents() const {
    QFile f(path());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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

TEST_F(CommSetFile, ReadOnlyFolderWithWritableFileStillSaves) {
  ASSERT_TRUE(WriteCommSetFile(dir.path(), 2, 9600));
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
  const bool saved = WriteCommSetFile(dir.path(), 5, 19200);
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(saved);
  EXPECT_EQ(contents(), QByteArray("5,19200\r\n"));
}

TEST_F(CommSetFile, UnwritableFileIsAFailedSave) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes through any permission";
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
  const bool saved = WriteCommSetFile(dir.path(), 5, 19200);
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_FALSE(saved);
}

TEST_F(CommSetFile, FolderThatIsNotThereIsAFailedSave) {
  EXPECT_FALSE(WriteCommSetFile(QDir(dir.path()).filePath(QStringLiteral("gone")), 1, 9600));
}

}  // namespace
