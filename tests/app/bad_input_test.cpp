/*
 * Drives the window's input boxes through the buttons that read them and checks the messages a
 * recorder catches. The first test types each text of kNotNumbers into each box of kBoxes and
 * clicks its button, expecting only that box's message. It then types the accepted texts and
 * expects that message to be absent. The second test writes comm.set contents into a fresh
 * ProgramDir before building the window. It checks either the start-up message naming the port
 * read, or an open port.
 */
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>

#include "window_fixture.h"

namespace {

// Texts that are no number under the tool's rules, and texts that are.
const QStringList kNotNumbers = {
    "",
    "   ",
    "abc",
    "1e999",
    "-1e999",
    "nan",
    "inf",
    "0x10",
    "１２",
    "1,000",
    "3 4",
    "--1",
    "1e",
    ".",
    "+",
    QString(10000, '9'),
    QString(10000, 'a'),
};
// Accepted texts only have to avoid the format message; a range check may still refuse them.
const QStringList kNumbers = {"+3", " 3 ", "3.", ".5", "-0", "2.5e0"};
// A write's station below 1 must be typed as a plain zero to broadcast: ".5"
// and "-0" are refused there like texts that are no number.
const QStringList kWriteStationNumbers = {"+3", " 3 ", "3.", "2.5e0", "0", " 0.0 "};

struct Box {
  const char* name;
  // Plain function pointers pick the box and its button out of whichever window the test builds.
  QLineEdit* (*box)(frmMain&);
  QPushButton* (*button)(frmMain&);
  const char* notANumber;  // the message for a text that is no number
  const QStringList* numbers = &kNumbers;
};

// The station box appears twice, read by two buttons with different accepted lists; the two
// address boxes share one button.
const Box kBoxes[] = {
    {"station", [](frmMain& w) { return w.ui.txtStationID; },
     [](frmMain& w) { return w.ui.comDoOnce; }, "你输入的设备地址格式有误!"},
    {"function", [](frmMain& w) { return w.ui.txtFunID; },
     [](frmMain& w) { return w.ui.comDoOnce; }, "你输入的功能码格式有误!"},
    {"start", [](frmMain& w) { return w.ui.txtStartID; }, [](frmMain& w) { return w.ui.comDoOnce; },
     "你输入的起始地址格式有误!"},
    {"length", [](frmMain& w) { return w.ui.txtDataLength; },
     [](frmMain& w) { return w.ui.comDoOnce; }, "你输入的数据长度格式有误!"},
    {"interval", [](frmMain& w) { return w.ui.txtTimerSet; },
     [](frmMain& w) { return w.ui.cmdOneM; },
     "你输入的定时时长格式有误，应该为数字，值范围为100-60000!"},
    {"scale factor", [](frmMain& w) { return w.ui.txtsetValue[0]; },
     [](frmMain& w) { return w.ui.cmdSet[0]; }, "你输入的值有误!"},
    {"offset", [](frmMain& w) { return w.ui.txtsetValue[1]; },
     [](frmMain& w) { return w.ui.cmdSet[1]; }, "你输入的值有误!"},
    {"station of a write", [](frmMain& w) { return w.ui.txtStationID; },
     [](frmMain& w) { return w.ui.cmdSet[1]; }, "你输入的设备地址格式有误!", &kWriteStationNumbers},
    {"old address", [](frmMain& w) { return w.ui.txtSetID[0]; },
     [](frmMain& w) { return w.ui.cmdChangeID; }, "你输入的原设备地址格式有误!"},
    {"new address", [](frmMain& w) { return w.ui.txtSetID[1]; },
     [](frmMain& w) { return w.ui.cmdChangeID; }, "你输入的目标设备地址格式有误!"},
};

TEST(BadInput, EveryBoxRefusesWhatIsNoNumberWithItsOwnMessage) {
  ConnectedWindow c;
  frmMain& w = *c.w;
  for (const Box& b : kBoxes) {
    // Each box gets its design text back after its cases, so every box is checked with the
    // window's own texts in all the other boxes.
    const QString designText = b.box(w)->text();
    for (const QString& text : kNotNumbers) {
      // Only the first 20 characters go into the trace, since two of the texts are 10000
      // characters long.
      SCOPED_TRACE(testing::Message() << b.name << ": \"" << text.left(20).toStdString() << "\"");
      c.messages.clear();
      b.box(w)->setText(text);
      b.button(w)->click();
      EXPECT_EQ(c.messages.texts(), QStringList{QString::fromUtf8(b.notANumber)});
    }
    for (const QString& text : *b.numbers) {
      SCOPED_TRACE(testing::Message() << b.name << ": \"" << text.toStdString() << "\"");
      c.messages.clear();
      b.box(w)->setText(text);
      b.button(w)->click();
      EXPECT_FALSE(c.messages.texts().contains(QString::fromUtf8(b.notANumber)));
    }
    b.box(w)->setText(designText);
    w.Timer2.stop();
  }
}

TEST(BadInput, CommSetContentsGiveTheReadersVerdict) {
  struct Case {
    const char* what;
    QByteArray bytes;
    const char* message;  // nullptr: a clean start
  };
  // The message names the port as read: 0 when none could be read, as for 99999, letters or an
  // empty file. It names the read port when only the rate is wanting.
  const Case cases[] = {
      {"nothing", "", "请检查串口端口,串口端口0无法打开!"},
      {"a lone line end", "\r\n", "请检查串口端口,串口端口0无法打开!"},
      {"port only", "3", "请检查串口端口,串口端口3无法打开!"},
      {"port and comma", "3,", "请检查串口端口,串口端口3无法打开!"},
      {"rate only", ",9600", "请检查串口端口,串口端口0无法打开!"},
      {"port too large", "99999,9600", "请检查串口端口,串口端口0无法打开!"},
      {"rate too large", "3,99999", "请检查串口端口,串口端口3无法打开!"},
      {"negative port", "-1,9600", "请检查串口端口,串口端口-1无法打开!"},
      {"letters", "COM3,fast", "请检查串口端口,串口端口0无法打开!"},
      {"binary", QByteArray("\x00\xff\x01,\x80\x7f", 6), "请检查串口端口,串口端口0无法打开!"},
      {"1 MiB of letters", QByteArray(1 << 20, 'x'), "请检查串口端口,串口端口0无法打开!"},
      {"1 MiB after a good line", QByteArray("3,9600\r\n") + QByteArray(1 << 20, 'x'), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramDir dir;
    // A new folder for each case, with port 3 linked to a module, so only the file's contents
    // decide the outcome.
    LinkedModule module(dir, 3);
    dir.writeCommSet(c.bytes);
    // Created before the window so that start-up messages are caught.
    MessageRecorder messages;
    frmMain w(dir.path());
    if (c.message) {
      EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)});
      EXPECT_FALSE(w.vars.PortReady);
    } else {
      EXPECT_TRUE(messages.messages().empty());
      EXPECT_TRUE(w.MSComm1.PortOpen());
    }
  }
}

}  // namespace
