#include <gtest/gtest.h>

#include <functional>

#include "serial/qt_serial_comm.h"
#include "serial/receive_gating.h"
#include "window_fixture.h"

namespace {

QByteArray Raw(const char* hex) {
  const auto b = Bytes(hex);
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

const char* const kQuery = "01 03 00 00 00 02 C4 0B";

// A port open on COM3 to a module that then hangs up, as a pulled adapter does.
// The report of the hang-up is handled the way the window handles events: taken
// one by one, with onReport run inside the port's own notification.
class PortFailure : public ::testing::Test {
 protected:
  PortFailure() : module(dir, 3), port(dir.path()) {
    port.setCommPort(3);
    port.setSettings(QStringLiteral("9600,N,8,1"));
    QObject::connect(&port, &SerialComm::eventPending, [this] {
      while (const auto code = port.TakeEvent()) {
        codes.push_back(*code);
        if (*code != comEvCD) continue;
        ++reports;
        if (reports == 1 && onReport) onReport();
      }
    });
  }
  void openArmed() {
    ASSERT_TRUE(port.setPortOpen(true));
    OpenOnComm(port);
  }
  // Hangs up and lets the port notice it and finish closing.
  void hangUpAndSettle() {
    module.sim.HangUp();
    ASSERT_TRUE(WaitFor([&] { return reports > 0; }));
    QTest::qWait(300);
  }

  ProgramDir dir;
  LinkedModule module;
  QtSerialComm port;
  std::vector<int> codes;
  int reports = 0;
  std::function<void()> onReport;
};

TEST_F(PortFailure, VanishedDeviceReadsClosedFromItsReportOn) {
  openArmed();
  bool openAtReport = true;
  int waitingAtReport = -1;
  onReport = [&] {
    // The port is closed only once the notification has returned; until then
    // it must already read as closed and take no bytes in or out.
    openAtReport = port.PortOpen();
    waitingAtReport = port.InBufferCount();
    port.Output(Raw(kQuery));
  };
  hangUpAndSettle();
  EXPECT_FALSE(openAtReport);
  EXPECT_EQ(waitingAtReport, 0);
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(port.PortOpen());
  EXPECT_TRUE(port.DevicePath().isEmpty()) << "closed for real once the event loop ran";
}

TEST_F(PortFailure, VanishedDeviceIsReportedOnceThoughTouchedBeforeItCloses) {
  openArmed();
  onReport = [&] {
    // What a handler may do right away: every call meets the dead device and
    // fails again, which is no new news.
    port.setSettings(QStringLiteral("19200,N,8,1"));
    port.setInBufferCount(0);
    port.setOutBufferCount(0);
    port.setRThreshold(9);
    port.Output(Raw(kQuery));
    port.Input();
  };
  hangUpAndSettle();
  EXPECT_EQ(reports, 1) << "one report per vanished device";
  EXPECT_EQ(codes, std::vector<int>{comEvCD});
  EXPECT_FALSE(port.PortOpen());
}

}  // namespace
