// A program directory of its own, a simulated module on a pseudo-terminal
// reachable as ports/comN, and a recorder for the window's messages.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/frm_main.h"
#include "sim_module.h"
#include "ui/lamp.h"
#include "ui/message_box.h"

// Records messages instead of showing modal boxes, for the lifetime of the object.
class MessageRecorder {
 public:
  MessageRecorder();
  ~MessageRecorder();
  const std::vector<ShownMessage>& messages() const { return messages_; }
  QStringList texts() const;
  void clear() { messages_.clear(); }

 private:
  std::vector<ShownMessage> messages_;
};

class ProgramDir {
 public:
  ProgramDir();
  QString path() const { return dir_.path(); }
  void writeCommSet(const QByteArray& bytes) const;
  QByteArray readCommSet() const;
  bool hasCommSet() const;
  // ports/com<n> -> target
  void linkPort(int n, const std::string& target) const;

 private:
  QTemporaryDir dir_;
};

// Processes events until pred holds or timeout passes.
template <typename Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
  return QTest::qWaitFor(pred, static_cast<int>(timeout.count()));
}

// The name of the lamp in front.
QString FrontLampName(const frmMain& w);

// Bytes as written in a frame table: "01 03 00 00".
std::vector<std::uint8_t> Bytes(const char* hex);

// A started module on a pseudo-terminal linked as ports/com<port> of dir.
struct LinkedModule {
  explicit LinkedModule(const ProgramDir& dir, int port = 3);
  SimModule sim;
};

// The baud rate the tool set on the module's line.
int LineBaudRate(const SimModule& sim);
// True when the line is 8 data bits, no parity, 1 stop bit.
bool LineIs8N1(const SimModule& sim);

// A window started against a module on COM3 at 9600 baud, messages recorded.
struct ConnectedWindow {
  ConnectedWindow();
  // The last request frame the module received.
  std::vector<std::uint8_t> lastRequest() const;
  // Waits until the module has received `count` requests in all.
  bool requestsReach(std::size_t count);

  ProgramDir dir;
  LinkedModule module{dir, 3};
  MessageRecorder messages;
  std::unique_ptr<frmMain> w;
};

// A window started with a port that has no list entry: the port stays closed
// and no module is needed. For tests of the window's own controls.
class ClosedPortWindow : public ::testing::Test {
 protected:
  ClosedPortWindow() {
    dir.writeCommSet("17,9600\r\n");
    w = std::make_unique<frmMain>(dir.path());
  }
  template <typename T = QWidget>
  T* control(const char* name) const {
    return w->findChild<T*>(QString::fromUtf8(name));
  }
  ProgramDir dir;
  MessageRecorder messages;
  std::unique_ptr<frmMain> w;
};
