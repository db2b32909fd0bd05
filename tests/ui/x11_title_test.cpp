// The titles the X server holds for the window and its message boxes, as a
// window manager reads them (_NET_WM_NAME): exactly the title each was given.
// Runs against a real X server (ctest starts it under xvfb-run with
// QT_QPA_PLATFORM=xcb) and reads the property with xprop, from outside.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <functional>

#include "app/app_identity.h"
#include "real_input.h"
#include "window_fixture.h"

namespace {

// _NET_WM_NAME of an X window, or an empty text while it has none.
QString NetWmName(WId window) {
  QProcess xprop;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));  // UTF-8 out, not escapes
  xprop.setProcessEnvironment(env);
  xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                        QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME")});
  if (!xprop.waitForFinished(5000)) return QString();
  // _NET_WM_NAME = "title"
  const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
  const qsizetype open = line.indexOf(QStringLiteral(" = \""));
  if (open < 0 || !line.endsWith(QLatin1Char('"'))) return QString();
  return line.mid(open + 4, line.size() - open - 5);
}

std::string TitleOnScreen(QWidget* window) {
  QString title;
  const bool named =
      QTest::qWaitFor([&] { return !(title = NetWmName(window->winId())).isEmpty(); }, 5000);
  return named ? title.toStdString() : "(no _NET_WM_NAME)";
}

// Runs trigger, which must bring up a modal box; returns the title the X
// server holds for that box, then closes it with its button.
std::string BoxTitleOnScreen(const std::function<void()>& trigger) {
  std::string title = "(no box came up)";
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    watch.stop();
    title = TitleOnScreen(box);
    box->buttons().front()->click();
  });
  watch.start();
  trigger();
  return title;
}

class X11Titles : public ::testing::Test {
 protected:
  // Missing tools fail every test here, loudly: a skip would pass in CI unseen.
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb")
        << "needs a real X server: xvfb-run -a with QT_QPA_PLATFORM=xcb";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        << "xprop is missing: scripts/install-deps installs x11-utils";
    SetApplicationIdentity();  // as the program does before its window
  }
};

TEST_F(X11Titles, MainWindowShowsExactlyItsCaption) {
  ProgramDir dir;
  dir.writeCommSet("17,9600\r\n");
  frmMain w(dir.path());
  w.show();
  EXPECT_EQ(TitleOnScreen(&w), "TR8640K二氧化碳传感器工具软件");
}

TEST_F(X11Titles, StartupFailureBoxShowsExactlyItsTitle) {
  ProgramDir dir;  // no comm.set: start-up reports the port it could not open
  std::unique_ptr<frmMain> w;
  EXPECT_EQ(BoxTitleOnScreen([&] { w = std::make_unique<frmMain>(dir.path()); }),
            "VARN系统出错提示");
}

TEST_F(X11Titles, SaveSettingsBoxShowsExactlyItsTitle) {
  ProgramDir dir;
  LinkedModule module(dir, 2);
  dir.writeCommSet("17,9600\r\n");
  frmMain w(dir.path());
  ASSERT_TRUE(ShowActive(&w));
  w.ui.Combo1->setCurrentIndex(1);
  EXPECT_EQ(BoxTitleOnScreen([&] { ClickIn(w.ui.cmdCom); }), "系统提示");
}

TEST_F(X11Titles, BadAddressBoxShowsExactlyTheApplicationTitle) {
  ProgramDir dir;
  dir.writeCommSet("17,9600\r\n");
  frmMain w(dir.path());
  ASSERT_TRUE(ShowActive(&w));
  w.ui.txtSetID[0]->setText(QStringLiteral("x"));
  EXPECT_EQ(BoxTitleOnScreen([&] { ClickIn(w.ui.cmdChangeID); }), "二氧化碳传感器工具软件");
}

TEST_F(X11Titles, PortInUseBoxShowsExactlyItsTitle) {
  // 保存设置 closes the port before it asks whether the port is open, so no
  // click brings this box up; it is raised as that handler raises it.
  EXPECT_EQ(BoxTitleOnScreen([] {
              ShowMessage(nullptr, QStringLiteral("所选的串行端口已被其他设备所使用!"),
                          QStringLiteral("系统信息"), MessageIcon::Exclamation);
            }),
            "系统信息");
}

}  // namespace
