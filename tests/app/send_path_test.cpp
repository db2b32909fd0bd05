// Every sender goes through one send path, but each keeps the order in which
// it touches the window state: what a sender has already set when it finds the
// port closed, or when a check refuses its input, differs from one to another.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>

#include "window_fixture.h"

namespace {

struct StateBefore {
  qint16 kind = 9;
  qint16 threshold = 99;
  qint16 paramIndex = 2;
  QString cmdHex = QStringLiteral("stale");
  QString command = QStringLiteral("old frame");
};

void Seed(frmMain& w, const StateBefore& s) {
  w.vars.CmdKind = s.kind;
  w.vars.RecvThreshold = s.threshold;
  w.vars.ParamIndex = s.paramIndex;
  w.vars.CmdHex = s.cmdHex;
  w.ui.txtCommand->setText(s.command);
}

struct ClosedPortCase {
  const char* sender;
  std::function<void(frmMain&)> press;
  bool message;         // the closed port is reported
  qint16 kind;          // CmdKind afterwards
  qint16 threshold;     // RecvThreshold afterwards
  const char* command;  // txtCommand afterwards
  qint16 paramIndex;    // ParamIndex afterwards
};

TEST(SendPath, WhatEachSenderHasSetWhenItFindsThePortClosed) {
  ConnectedWindow c;
  frmMain& w = *c.w;
  const StateBefore before;
  const ClosedPortCase cases[] = {
      // The reads look at the port first: reported, nothing recorded.
      {"单次", [](frmMain& w) { w.ui.comDoOnce->click(); }, true, before.kind, before.threshold,
       "old frame", before.paramIndex},
      // ... but a parameter read has named its row before it looks.
      {"读出(1)", [](frmMain& w) { w.ui.cmdREAD[1]->click(); }, true, before.kind, before.threshold,
       "old frame", 1},
      // Writes and address requests prepare everything and find out at the end.
      {"设置(1)", [](frmMain& w) { w.ui.cmdSet[1]->click(); }, false, kKindParamWrite, 6,
       "01 06 0A 05 00 00 9A 13 ", before.paramIndex},
      {"读地址", [](frmMain& w) { w.ui.cmdReadAdd->click(); }, false, kKindAddress,
       before.threshold, "FA 25 02 00 00 01 99 FE ", before.paramIndex},
      {"执行", [](frmMain& w) { w.ui.cmdChangeID->click(); }, false, kKindAddress, 6,
       "01 06 0B 00 00 01 4A 2E ", before.paramIndex},
  };
  w.MSComm1.setPortOpen(false);
  for (const ClosedPortCase& k : cases) {
    SCOPED_TRACE(k.sender);
    Seed(w, before);
    c.messages.clear();
    k.press(w);
    EXPECT_EQ(c.messages.texts().size(), k.message ? 1 : 0);
    EXPECT_EQ(w.vars.CmdKind, k.kind);
    EXPECT_EQ(w.vars.RecvThreshold, k.threshold);
    EXPECT_EQ(w.ui.txtCommand->text(), QString::fromUtf8(k.command));
    EXPECT_EQ(w.vars.ParamIndex, k.paramIndex);
    EXPECT_EQ(FrontLampName(w), "imgNotConnected");
  }
}

TEST(SendPath, AddressReadArmsThePortButKeepsTheThresholdVariable) {
  ConnectedWindow c;
  frmMain& w = *c.w;
  w.ui.comDoOnce->click();
  ASSERT_EQ(w.vars.RecvThreshold, 9);
  w.ui.cmdReadAdd->click();
  EXPECT_EQ(w.vars.RecvThreshold, 9);
  EXPECT_EQ(w.MSComm1.RThreshold(), 6);
  EXPECT_EQ(w.vars.CmdKind, kKindAddress);
  EXPECT_EQ(w.vars.LastRequest.frame, MakeAddressRead().frame);
}

TEST(SendPath, CmdHexIsEmptiedBeforeTheChecksOfEachSenderThatDoesSo) {
  ConnectedWindow c;
  frmMain& w = *c.w;
  struct Case {
    const char* sender;
    std::function<void(frmMain&)> refuse;  // a press whose input check fails
    bool emptied;
  };
  const Case cases[] = {
      {"单次",
       [](frmMain& w) {
         w.ui.txtStationID->setText("x");
         w.ui.comDoOnce->click();
         w.ui.txtStationID->setText("1");
       },
       true},
      // The address change empties it between its format and its range checks.
      {"执行, format",
       [](frmMain& w) {
         w.ui.txtSetID[0]->setText("x");
         w.ui.cmdChangeID->click();
         w.ui.txtSetID[0]->setText("1");
       },
       false},
      {"执行, range",
       [](frmMain& w) {
         w.ui.txtSetID[1]->setText("300");
         w.ui.cmdChangeID->click();
         w.ui.txtSetID[1]->setText("1");
       },
       true},
      // A write refused for its value has touched nothing yet.
      {"设置",
       [](frmMain& w) {
         w.ui.txtsetValue[1]->setText("x");
         w.ui.cmdSet[1]->click();
         w.ui.txtsetValue[1]->setText("0");
       },
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sender);
    w.vars.CmdHex = QStringLiteral("stale");
    c.messages.clear();
    k.refuse(w);
    EXPECT_EQ(c.messages.texts().size(), 1);
    EXPECT_EQ(w.vars.CmdHex.isEmpty(), k.emptied);
  }
}

TEST(SendPath, EveryRequestIsRecordedAsItWentOut) {
  ConnectedWindow c;
  frmMain& w = *c.w;
  w.ui.txtStartID->setText("6");
  w.ui.comDoOnce->click();
  EXPECT_EQ(w.vars.LastRequest.frame, MakeMeasurementRead(1, 3, 6, 2).frame);
  EXPECT_EQ(w.vars.LastRequest.firstBox, 3);
  EXPECT_EQ(w.vars.HiByte, w.vars.LastRequest.frame[6]);
  EXPECT_EQ(w.vars.LoByte, w.vars.LastRequest.frame[7]);
  ASSERT_TRUE(c.requestsReach(1));
  EXPECT_EQ(c.lastRequest(), std::vector<std::uint8_t>(w.vars.LastRequest.frame.begin(),
                                                       w.vars.LastRequest.frame.end()));
  w.ui.cmdREAD[0]->click();
  EXPECT_EQ(w.vars.LastRequest.row, 0);
  EXPECT_EQ(w.vars.LastRequest.kind, w.vars.CmdKind);
}

}  // namespace
