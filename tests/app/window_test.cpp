/*
 * Tests the window built by the ClosedPortWindow fixture without driving any traffic. It checks
 * that each named control carries its name as its accessible description and shows its design
 * text. It also checks the port and baud lists, the port tooltips that point at device paths, and
 * which controls the reading panel hides. The stacked status lamps, the idle polling timer and the
 * contact notice are covered as well. A last test checks the message box helper.
 */
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "window_fixture.h"

namespace {

using Window = ClosedPortWindow;

// Each control is found through the fixture's control() by its name. Its accessible description
// must repeat that name, and the text it shows must match the table.
TEST_F(Window, EveryControlCarriesItsNameAndDesignText) {
  struct Expect {
    const char* name;
    const char* text;  // shown text of a label, box, button or group
  };
  // An empty expected text, as for lblDanWei(4), lblDanWei(10) and txtCommand, means the control
  // shows nothing.
  const Expect controls[] = {
      {"Frame10", "MODBUS设置"},
      {"Label8(0)", "设备地址"},
      {"txtStationID", "1"},
      {"Label8(3)", "功 能 码"},
      {"txtFunID", "3"},
      {"Label8(1)", "超始地址"},
      {"txtStartID", "0"},
      {"Label8(2)", "数据长度"},
      {"txtDataLength", "2"},
      {"Frame2", "观察窗"},
      {"lblDanWei(2)", "二氧化碳"},
      {"txtValue(0)", "0"},
      {"lblDanWei(0)", "ppm"},
      {"txtValue(1)", "0"},
      {"lblDanWei(1)", "温     度"},
      {"lblDanWei(3)", "℃"},
      {"txtValue(2)", "0"},
      {"lblDanWei(5)", "湿     度"},
      {"lblDanWei(4)", ""},
      {"txtValue(3)", "0"},
      {"lblDanWei(7)", "气     压"},
      {"lblDanWei(10)", ""},
      {"Frame5", "串口设置"},
      {"Label3", "串口号"},
      {"Label5(2)", "波特率"},
      {"cmdCom", "保存设置"},
      {"Frame6", "运行状态指示"},
      {"lblErrCounter", "0"},
      {"lblCounter", "0"},
      {"Frame7", "参数"},
      {"lblsetValue(0)", "量程缩放系数"},
      {"txtsetValue(0)", "1.0000"},
      {"cmdREAD(0)", "读出"},
      {"cmdSet(0)", "写入"},
      {"Label2(1)", "值范围为：0.2000-5.0000"},
      {"lblsetValue(1)", "偏移量"},
      {"txtsetValue(1)", "0.00"},
      {"cmdREAD(1)", "读出"},
      {"cmdSet(1)", "设置"},
      {"Label2(3)", "值范围为：0-5000，默认为0"},
      {"lblsetValue(2)", "前级放大倍数"},
      {"txtsetValue(2)", "1"},
      {"cmdREAD(2)", "读出"},
      {"cmdSet(2)", "设置"},
      {"Label2(6)", "值范围为：1,2,4,8,默认值为1，量程=20万/放大倍数"},
      {"Frame12", "设备地址修改操作"},
      {"Label2(7)", "将地址       改为"},
      {"txtSetID(0)", "1"},
      {"txtSetID(1)", "1"},
      {"cmdChangeID", "执行"},
      {"cmdReadAdd", "读地址"},
      {"Label2(13)", "地址值范围为：1-249"},
      {"Frame11", "数据查询操作"},
      {"Label8(4)", "定时时长(ms)"},
      {"txtTimerSet", "1000"},
      {"comDoOnce", "单次"},
      {"cmdOneM", "循环"},
      {"cmdStopOnce", "停止"},
      {"Frame1", "二次开发命令观察窗口"},
      {"Label1", "发送命令:"},
      {"txtCommand", ""},
      {"Label7", "接收命令:"},
  };
  for (const Expect& e : controls) {
    SCOPED_TRACE(e.name);
    QWidget* c = control(e.name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->accessibleDescription(), QString::fromUtf8(e.name));
    QString shown;
    // The text is read by widget kind: a label's text, a line edit's text, a button's text or a
    // group box's title. A widget of any other kind leaves shown empty, so its table entry must be
    // "".
    if (auto* l = qobject_cast<QLabel*>(c)) {
      shown = l->text();
      EXPECT_TRUE(l->accessibleName().isEmpty()) << "a label's own text is what is read out";
    } else if (auto* b = qobject_cast<QLineEdit*>(c)) {
      shown = b->text();
    } else if (auto* p = qobject_cast<QAbstractButton*>(c)) {
      shown = p->text();
      // A button's accessible name must be the same as its visible text.
      EXPECT_EQ(p->accessibleName(), shown);
    } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
      shown = g->title();
    }
    EXPECT_EQ(shown, QString::fromUtf8(e.text));
  }
  // The station box has no visible text of its own to be read out, so it takes the text of the
  // label beside it as its accessible name.
  EXPECT_EQ(control("txtStationID")->accessibleName(), "设备地址");
  // txtState and Line1 only have to exist; their text is not checked.
  EXPECT_NE(control("txtState"), nullptr);
  EXPECT_NE(control("Line1"), nullptr);
  EXPECT_EQ(w->windowTitle(), "TR8640K二氧化碳传感器工具软件");
}

TEST_F(Window, ListsHoldTheirEntriesInOrder) {
  auto* ports = control<QComboBox>("Combo1");
  // Item i shows COM(i+1), so index 0 is COM1 and index 15 is COM16.
  ASSERT_EQ(ports->count(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ports->itemText(i), QStringLiteral("COM%1").arg(i + 1));
  auto* rates = control<QComboBox>("Combo2");
  ASSERT_EQ(rates->count(), 4);
  EXPECT_EQ(rates->itemText(0), "4800");
  EXPECT_EQ(rates->itemText(3), "19200");
}

TEST_F(Window, EachPortEntryShowsTheDeviceItStandsFor) {
  auto* ports = control<QComboBox>("Combo1");
  // Before anything is linked, item 7 (COM8) points at /dev/ttyS7. After linkPort(8, ...) under
  // the fixture directory, opening the popup refreshes the tooltip to that link. The link wins
  // over the default path.
  EXPECT_EQ(ports->itemData(7, Qt::ToolTipRole).toString(), "/dev/ttyS7");
  dir.linkPort(8, "/dev/null");
  ports->showPopup();
  EXPECT_EQ(ports->itemData(7, Qt::ToolTipRole).toString(), dir.path() + "/ports/com8");
  ports->hidePopup();
}

TEST_F(Window, HiddenControlsAreNeverSeen) {
  // The window must be shown, because isVisible() is false for every widget of a window that was
  // never shown.
  w->show();
  for (const char* name :
       {"lblsetValue(2)", "txtsetValue(2)", "cmdREAD(2)", "cmdSet(2)", "Label2(6)"})
    EXPECT_FALSE(control(name)->isVisible()) << name;
  // Boxes 1-3 and their labels lie below the reading panel's lower edge.
  const QRect panel = w->ui.PictureShow->rect();
  // These controls may still count as visible, so they are checked by geometry: none may overlap
  // the panel rectangle.
  for (const char* name :
       {"txtValue(1)", "txtValue(2)", "txtValue(3)", "lblDanWei(1)", "lblDanWei(3)", "lblDanWei(4)",
        "lblDanWei(5)", "lblDanWei(7)", "lblDanWei(10)"}) {
    EXPECT_FALSE(panel.intersects(control(name)->geometry())) << name;
  }
  // Only the first reading, its unit and its caption sit fully inside the panel.
  for (const char* name : {"txtValue(0)", "lblDanWei(0)", "lblDanWei(2)"}) {
    EXPECT_TRUE(control(name)->isVisible()) << name;
    EXPECT_TRUE(panel.contains(control(name)->geometry())) << name;
  }
}

TEST_F(Window, LampsLieStackedAtOneSpotWithTheirTooltip) {
  // The three lamps share one rectangle, so only the one raised to the front is seen.
  // FrontLampName in the device tests reads which one that is.
  const QRect spot = w->ui.imgNotConnected->geometry();
  for (QLabel* lamp : {w->ui.imgNotConnected, w->ui.ImgYellow, w->ui.imgConnected}) {
    EXPECT_EQ(lamp->geometry(), spot);
    EXPECT_EQ(lamp->size(), QSize(16, 16));
    EXPECT_EQ(lamp->toolTip(), "数据采集通讯状态指示");
  }
  EXPECT_EQ(w->ui.lblErrCounter->toolTip(), "误码率");
  EXPECT_EQ(w->ui.lblCounter->toolTip(), "测试统计");
}

TEST_F(Window, PollingClockIsPresentButIdle) {
  // Polling only starts when a cyclic query is asked for, so the timer is inactive when the window
  // opens.
  EXPECT_FALSE(w->Timer2.isActive());
  EXPECT_EQ(w->findChild<QTimer*>(QStringLiteral("Timer2")), nullptr)
      << "the timer is a member object, not a child widget";
  EXPECT_EQ(w->Timer2.objectName(), "Timer2");
  EXPECT_EQ(w->MSComm1.objectName(), "MSComm1");
}

// Rejects any run of three or more digits and any web or mail marker in the notice.
TEST_F(Window, ContactNoticeNamesNobody) {
  const QString notice = w->ui.Label4->text();
  EXPECT_FALSE(notice.isEmpty());
  EXPECT_FALSE(notice.contains(QRegularExpression(QStringLiteral("[0-9]{3,}|www|http|@"))))
      << notice.toStdString();
}

// A plain test with no window fixture. ShowMessage runs a modal loop and would block here.
TEST(MessageBox, ButtonReadsQueDingInAnyLocaleWithTitleAndIcon) {
  QString title, button;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // A zero-delay single shot runs inside that modal loop. It records the box's title, icon and
  // only button, then clicks the button so ShowMessage returns.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    icon = box->icon();
    ASSERT_EQ(box->buttons().size(), 1);
    button = box->buttons().front()->text();
    box->buttons().front()->click();
  });
  // MessageIcon::Exclamation must map to QMessageBox::Warning.
  ShowMessage(nullptr, QStringLiteral("所选的串行端口已被其他设备所使用!"),
              QStringLiteral("系统信息"), MessageIcon::Exclamation);
  EXPECT_EQ(title, "系统信息");
  EXPECT_EQ(button, "确定");
  EXPECT_EQ(icon, QMessageBox::Warning);
  // The window title shown above adds a prefix in front of this application title.
  EXPECT_EQ(ApplicationTitle(), "二氧化碳传感器工具软件");
}

}  // namespace
