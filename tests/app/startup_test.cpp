/*
 * Builds the window over a ProgramDir whose comm.set each test writes, with a CountingComm as its
 * port. It then checks what start-up selected, opened and reported. LinkedModule links a port
 * number to a simulated module, whose line settings LineBaudRate and LineIs8N1 read back.
 */
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>

#include "serial/qt_serial_comm.h"
#include "window_fixture.h"

namespace {

// Counts the opens the window asks of a real port.
class CountingComm : public QtSerialComm {
 public:
  using QtSerialComm::QtSerialComm;
  // Counts only requests to open, then passes every request on unchanged.
  bool setPortOpen(bool open) override {
    if (open) ++opens;
    return QtSerialComm::setPortOpen(open);
  }
  int opens = 0;
};

class Startup : public ::testing::Test {
 protected:
  std::unique_ptr<frmMain> start() {
    auto port = std::make_unique<CountingComm>(dir.path());
    // Taken before the move; valid only while the window from the latest start() lives.
    counting = port.get();
    return std::make_unique<frmMain>(dir.path(), std::move(port));
  }
  ProgramDir dir;
  MessageRecorder messages;
  CountingComm* counting = nullptr;
};

TEST_F(Startup, OpensTheStoredPortAtTheStoredRate) {
  LinkedModule module(dir, 3);
  dir.writeCommSet("3,9600\r\n");
  auto w = start();
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_EQ(w->ui.Combo2->currentText(), "9600");
  EXPECT_EQ(w->ui.Combo1->currentText(), "COM3");
  EXPECT_EQ(w->ui.Combo1->currentIndex(), 2);
  EXPECT_TRUE(w->MSComm1.PortOpen());
  EXPECT_EQ(LineBaudRate(module.sim), 9600);
  EXPECT_TRUE(LineIs8N1(module.sim));
  EXPECT_TRUE(w->vars.PortReady);
  EXPECT_EQ(w->vars.CommNum, 3);
  EXPECT_EQ(w->vars.CommRate, 9600);
  EXPECT_EQ(w->ui.txtStationID->text(), "1");
  EXPECT_EQ(counting->opens, 1) << "the port entry's handler runs exactly once";
}

// A stored rate of 0 is taken as 9600, both in vars and on the line.
TEST_F(Startup, RateZeroMeans9600) {
  LinkedModule module(dir, 3);
  dir.writeCommSet("3,0\r\n");
  auto w = start();
  EXPECT_EQ(w->vars.CommRate, 9600);
  EXPECT_EQ(w->ui.Combo2->currentText(), "9600");
  EXPECT_EQ(LineBaudRate(module.sim), 9600);
}

TEST_F(Startup, EveryRateOfTheListReachesTheLine) {
  for (const int rate : {4800, 9600, 14400, 19200}) {
    SCOPED_TRACE(rate);
    LinkedModule module(dir, 3);
    dir.writeCommSet("3," + QByteArray::number(rate) + "\r\n");
    auto w = start();
    EXPECT_EQ(w->ui.Combo2->currentText(), QString::number(rate));
    EXPECT_EQ(LineBaudRate(module.sim), rate);
  }
}

// The line runs at 2400 while the rate box selects nothing, yet it shows "19200", the same text it
// keeps when no file exists.
TEST_F(Startup, RateNotInTheListStillRunsButSelectsNoEntry) {
  LinkedModule module(dir, 3);
  dir.writeCommSet("3,2400\r\n");
  auto w = start();
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_EQ(LineBaudRate(module.sim), 2400);
  EXPECT_EQ(w->ui.Combo2->currentIndex(), -1);
  EXPECT_EQ(w->ui.Combo2->currentText(), "19200");
}

// Port 17 has no entry in the list, so no open is tried and nothing is reported.
TEST_F(Startup, PortWithoutAnEntryStaysClosedWithoutMessage) {
  dir.writeCommSet("17,9600\r\n");
  auto w = start();
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_EQ(w->ui.Combo1->currentIndex(), -1);
  EXPECT_EQ(w->ui.Combo1->currentText(), "COM4");
  EXPECT_FALSE(w->MSComm1.PortOpen());
  EXPECT_FALSE(w->vars.PortReady);
  EXPECT_EQ(counting->opens, 0);
}

// Without a file, one message names port 0 and the boxes keep their design texts.
TEST_F(Startup, MissingFileNamesPortZeroAndLeavesTheDesignTexts) {
  auto w = start();
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "请检查串口端口,串口端口0无法打开!");
  EXPECT_EQ(messages.messages()[0].title, "VARN系统出错提示");
  EXPECT_EQ(messages.messages()[0].icon, MessageIcon::None);
  EXPECT_FALSE(w->MSComm1.PortOpen());
  EXPECT_FALSE(w->vars.PortReady);
  EXPECT_EQ(w->ui.Combo1->currentText(), "COM4");
  EXPECT_EQ(w->ui.Combo2->currentText(), "19200");
  EXPECT_EQ(w->ui.txtStationID->text(), "2");
  EXPECT_TRUE(w->ui.PictureShow->isVisibleTo(w.get()));
}

TEST_F(Startup, WhatThePortRefusesGoesToTheTrapNamingThePortRead) {
  struct Case {
    const char* file;
    const char* message;
  };
  // Each message names the port as read: 99999 does not fit and reads as 0, while a missing rate
  // still names port 3.
  const Case cases[] = {
      {"3,2401\r\n", "请检查串口端口,串口端口3无法打开!"},  // no such rate
      {"3,-9600\r\n", "请检查串口端口,串口端口3无法打开!"},
      {"300,9600\r\n", "请检查串口端口,串口端口300无法打开!"},  // beyond 255
      {"0,9600\r\n", "请检查串口端口,串口端口0无法打开!"},
      {"-1,9600\r\n", "请检查串口端口,串口端口-1无法打开!"},
      {"3\r\n", "请检查串口端口,串口端口3无法打开!"},           // no rate
      {"99999,9600\r\n", "请检查串口端口,串口端口0无法打开!"},  // does not fit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The fixture's recorder lives across cases, so it is emptied before each window.
    messages.clear();
    dir.writeCommSet(c.file);
    auto w = start();
    EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_FALSE(w->vars.PortReady);
    EXPECT_FALSE(w->MSComm1.PortOpen());
  }
}

TEST_F(Startup, PortThatFailsToOpenIsNotReportedAtStartUp) {
  dir.writeCommSet("3,9600\r\n");  // ports/com3 leads nowhere
  // The link for port 3 points at a device that does not exist, so the one open attempt fails and
  // start-up stays silent.
  dir.linkPort(3, "/nonexistent/device");
  auto w = start();
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_FALSE(w->MSComm1.PortOpen());
  EXPECT_TRUE(w->vars.PortReady) << "the selection handler sets it whether or not the open worked";
  EXPECT_EQ(counting->opens, 1);
}

}  // namespace
