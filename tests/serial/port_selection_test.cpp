/*
 * Checks how the main window handles port choice and saving. It picks entries in the port and rate
 * lists as a user would, clicks the save button, and inspects the open port, the line rate the
 * module sees, comm.set and the messages shown. Two simulated modules are linked, on COM3 and
 * COM16. The window starts from comm.set "3,9600", and its startup messages are cleared so that
 * each test sees only its own.
 */
#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include "ui/drop_down_list.h"
#include "window_fixture.h"

namespace {

// What a user's choice of an entry does: the entry becomes current, then chosen.
void Choose(QComboBox* list, int index) {
  // The index is set before entryChosen is emitted, so the handler reads the new entry as current.
  // The cast assumes the list is a DropDownList.
  list->setCurrentIndex(index);
  emit static_cast<DropDownList*>(list)->entryChosen(index);
}

void Type(QComboBox* list, const QString& text) {
  // Selecting everything first makes the typed keys replace the field's text rather than add to
  // it.
  list->lineEdit()->selectAll();
  QTest::keyClicks(list->lineEdit(), text);
}

class PortSelection : public ::testing::Test {
 protected:
  PortSelection() : module(dir, 3), other(dir, 16) {
    dir.writeCommSet("3,9600\r\n");
    w = std::make_unique<frmMain>(dir.path());
    // Cleared only after the window is built, so its startup messages are left out. messages is
    // declared before w, so it outlives the window.
    messages.clear();
  }
  ProgramDir dir;
  LinkedModule module;
  LinkedModule other;
  MessageRecorder messages;
  std::unique_ptr<frmMain> w;
};

TEST_F(PortSelection, ChoosingAnEntryOpensThatPortAtTheHeldRate) {
  // List index 3 is 19200 baud and port index 15 is COM16. The port then opens at the 9600 held
  // from comm.set, not at the newly picked rate.
  Choose(w->ui.Combo2, 3);  // 19200 chosen but not saved
  Choose(w->ui.Combo1, 15);
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_EQ(w->vars.CommNum, 16);
  EXPECT_TRUE(w->MSComm1.PortOpen());
  EXPECT_EQ(LineBaudRate(other.sim), 9600) << "the rate list takes effect only through saving";
  EXPECT_EQ(w->MSComm1.RThreshold(), 1);
  EXPECT_TRUE(w->vars.PortReady);
  EXPECT_EQ(dir.readCommSet(), "3,9600\r\n") << "choosing writes nothing";
}

// Sets the threshold to 0 after traffic. Choosing the entry that is already current must still
// close, reopen and re-arm the port to 1.
TEST_F(PortSelection, ChoosingTheSameEntryAgainReopensThePort) {
  module.sim.SendStray({0x11, 0x22});
  ASSERT_TRUE(WaitFor([&] { return w->vars.RecvCount >= 1; }));
  w->MSComm1.setRThreshold(0);
  module.sim.SendStray({0x33});
  QTest::qWait(50);
  Choose(w->ui.Combo1, 2);
  EXPECT_TRUE(w->MSComm1.PortOpen());
  EXPECT_EQ(w->MSComm1.RThreshold(), 1) << "reopened and armed again";
}

TEST_F(PortSelection, SaveWritesThePortAndRateAndConfirms) {
  Choose(w->ui.Combo1, 15);
  Choose(w->ui.Combo2, 3);
  w->ui.cmdCom->click();
  EXPECT_EQ(dir.readCommSet(), "16,19200\r\n");
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "串口设置保存成功");
  EXPECT_EQ(messages.messages()[0].title, "系统提示");
  EXPECT_EQ(messages.messages()[0].icon, MessageIcon::None);
  EXPECT_EQ(w->vars.CommRate, 19200);
  EXPECT_TRUE(w->MSComm1.PortOpen());
  EXPECT_EQ(LineBaudRate(other.sim), 19200);
}

// Index 0 of each list is port 1 and rate 4800. The expected bytes pin down the exact file format,
// CR LF ending included.
TEST_F(PortSelection, SavePort1At4800WritesExactlyTheseBytes) {
  LinkedModule first(dir, 1);
  Choose(w->ui.Combo1, 0);
  Choose(w->ui.Combo2, 0);
  w->ui.cmdCom->click();
  EXPECT_EQ(dir.readCommSet(), QByteArray("\x31\x2C\x34\x38\x30\x30\x0D\x0A"));
}

// Typed text leaves no current index, so saving is refused with a message. The port is closed
// before the refusal, and comm.set stays as it was.
TEST_F(PortSelection, TypedPortTextIsNoSelection) {
  ASSERT_TRUE(w->MSComm1.PortOpen());
  Type(w->ui.Combo1, QStringLiteral("COM9x"));
  EXPECT_EQ(w->ui.Combo1->currentIndex(), -1);
  EXPECT_EQ(w->ui.Combo1->currentText(), "COM9x");
  EXPECT_EQ(w->ui.Combo1->count(), 16) << "typed text never becomes an entry";
  w->ui.cmdCom->click();
  EXPECT_EQ(messages.texts(), QStringList{"请选择端口"});
  EXPECT_EQ(messages.messages()[0].title, "二氧化碳传感器工具软件");
  EXPECT_FALSE(w->MSComm1.PortOpen()) << "closed first, then refused";
  EXPECT_TRUE(w->vars.PortReady) << "keeps its value";
  EXPECT_EQ(dir.readCommSet(), "3,9600\r\n");
}

// A typed rate matches no entry, so saving writes and applies 4800 rather than 57600.
TEST_F(PortSelection, TypedRateTextSaves4800) {
  Type(w->ui.Combo2, QStringLiteral("57600"));
  EXPECT_EQ(w->ui.Combo2->currentIndex(), -1);
  w->ui.cmdCom->click();
  EXPECT_EQ(dir.readCommSet(), "3,4800\r\n");
  EXPECT_EQ(LineBaudRate(module.sim), 4800);
}

TEST_F(PortSelection, FailedWriteIsReportedNotConfirmed) {
  QFile::remove(QDir(dir.path()).filePath("comm.set"));
  // A directory cannot be opened as a file, so writing comm.set fails while the rest of the save
  // still goes ahead.
  QDir(dir.path()).mkdir("comm.set");  // a folder where the file should go
  w->ui.cmdCom->click();
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "串口设置保存失败!");
  EXPECT_EQ(messages.messages()[0].title, "系统提示");
  EXPECT_EQ(messages.messages()[0].icon, MessageIcon::Exclamation);
  EXPECT_TRUE(w->MSComm1.PortOpen()) << "the port is applied all the same";
}

TEST_F(PortSelection, PortThatWillNotOpenIsSavedWithoutComplaint) {
  // The link points to a device that does not exist, so opening fails. PortReady stays true, and
  // saving still succeeds.
  dir.linkPort(5, "/nonexistent/device");
  Choose(w->ui.Combo1, 4);
  EXPECT_FALSE(w->MSComm1.PortOpen());
  EXPECT_TRUE(w->vars.PortReady);
  w->ui.cmdCom->click();
  EXPECT_EQ(messages.texts(), QStringList{"串口设置保存成功"});
  EXPECT_EQ(dir.readCommSet(), "5,9600\r\n");
}

TEST(PortSelectionAfterFailedStart, UserCanStillChooseAndSave) {
  ProgramDir dir;
  LinkedModule module(dir, 3);
  MessageRecorder messages;
  // The single startup message comes from the missing comm.set. Saving with no rate chosen writes
  // 4800.
  frmMain w(dir.path());  // no comm.set: port 0 named
  ASSERT_EQ(messages.messages().size(), 1u);
  Choose(w.ui.Combo1, 2);
  EXPECT_TRUE(w.MSComm1.PortOpen());
  EXPECT_EQ(LineBaudRate(module.sim), 9600) << "rate 0 is refused; the port's own 9600 stays";
  w.ui.cmdCom->click();
  EXPECT_EQ(dir.readCommSet(), "3,4800\r\n");
}

}  // namespace
