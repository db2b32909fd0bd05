#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "window_fixture.h"

namespace {

class Address : public ::testing::Test, public ConnectedWindow {
 protected:
  QString sent() const { return w->ui.txtCommand->text(); }
  void change(const char* from, const char* to) {
    w->ui.txtSetID[0]->setText(QString::fromUtf8(from));
    w->ui.txtSetID[1]->setText(QString::fromUtf8(to));
    w->ui.cmdChangeID->click();
  }
};

TEST_F(Address, ReadAsksStation250AndShowsTheAddress) {
  module.sim.SetAddress(17);
  w->ui.txtSetID[0]->setText("");
  w->ui.cmdReadAdd->click();
  EXPECT_EQ(sent(), "FA 25 02 00 00 01 99 FE ");
  EXPECT_EQ(w->MSComm1.RThreshold(), 6);
  EXPECT_EQ(w->vars.CmdKind, 5);
  EXPECT_EQ(FrontLampName(*w), "imgConnected");
  ASSERT_TRUE(WaitFor([&] { return w->ui.txtSetID[0]->text() == "17"; }));
  EXPECT_EQ(w->ui.txtStationID->text(), "17");
  EXPECT_EQ(lastRequest(), Bytes("FA 25 02 00 00 01 99 FE"));
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(Address, ReadWithThePortClosedShowsTheFrameAndTheRedLamp) {
  w->MSComm1.setPortOpen(false);
  w->ui.cmdReadAdd->click();
  EXPECT_EQ(sent(), "FA 25 02 00 00 01 99 FE ");
  EXPECT_EQ(FrontLampName(*w), "imgNotConnected");
  EXPECT_TRUE(messages.messages().empty());
  QTest::qWait(50);
  EXPECT_EQ(module.sim.Stats().requests, 0u);
}

TEST_F(Address, ChangeShowsTheNewAddressAndTheNextQueryReachesIt) {
  change("1", "2");
  EXPECT_EQ(sent(), "01 06 0B 00 00 02 0A 2F ");
  EXPECT_EQ(w->vars.RecvThreshold, 6);
  ASSERT_TRUE(WaitFor([&] { return module.sim.Address() == 2; }));
  ASSERT_TRUE(WaitFor([&] { return w->ui.txtStationID->text() == "2"; }));
  EXPECT_EQ(w->ui.txtSetID[0]->text(), "2");

  w->ui.comDoOnce->click();
  EXPECT_TRUE(sent().startsWith("02 03 "));
  ASSERT_TRUE(WaitFor([&] { return w->ui.txtValue[0]->text() == "415"; }));
}

TEST_F(Address, ChecksRunInOrder) {
  const char* const kOld = "你输入的原设备地址格式有误!";
  const char* const kNew = "你输入的目标设备地址格式有误!";
  const char* const kRange = "请指定正确的设备地址，正确值范围为1-249";
  const char* const kRangeBang = "请指定正确的设备地址，正确值范围为1-249!";
  struct Case {
    const char *from, *to, *message;
  };
  const Case cases[] = {
      {"", "", kOld},         {"abc", "x", kOld},       {"1", "", kNew},      {"1", "y", kNew},
      {"1", "0", kRange},     {"1", "0.5", kRange},     {"1", "-3", kRange},  {"0", "300", kRange},
      {"256", "300", kRange}, {"1", "250", kRangeBang}, {"1e999", "2", kOld},
  };
  w->ui.txtState->setPlainText("kept");
  w->ui.txtCommand->setText("kept");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    messages.clear();
    change(c.from, c.to);
    EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)});
  }
  EXPECT_EQ(w->vars.CmdKind, 0);
  EXPECT_EQ(w->ui.txtState->toPlainText(), "kept");
  EXPECT_EQ(sent(), "kept");
}

TEST_F(Address, AcceptedAddressesBecomeFrameBytes) {
  struct Case {
    const char *from, *to, *frame;
  };
  const Case cases[] = {
      {"1", "249", "01 06 0B 00 00 F9 "},
      {"250", "5", "FA 06 0B 00 00 05 "},
      {"255", "5", "FF 06 0B 00 00 05 "},
      {"2.9", "7.99", "02 06 0B 00 00 07 "},
  };
  module.sim.Stop();  // only the frames matter here
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    change(c.from, c.to);
    EXPECT_TRUE(sent().startsWith(QString::fromUtf8(c.frame))) << sent().toStdString();
    EXPECT_EQ(w->vars.CmdKind, 5);
  }
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(Address, ChangeWithThePortClosedShowsNoMessage) {
  w->MSComm1.setPortOpen(false);
  change("1", "2");
  EXPECT_EQ(sent(), "01 06 0B 00 00 02 0A 2F ");
  EXPECT_EQ(FrontLampName(*w), "imgNotConnected");
  EXPECT_TRUE(messages.messages().empty());
}

}  // namespace
