// The one window: its controls, its variables, the port and the polling timer.
// It only wires events to the handlers, one handler at a time.
#pragma once

#include <QString>
#include <QWidget>
#include <deque>
#include <memory>

#include "app/window.h"

class frmMain : public QWidget, public Window {
  Q_OBJECT

 public:
  // programDir holds comm.set and the ports/ folder. Start-up runs before the
  // constructor returns. Without a port given, the real serial port is used.
  explicit frmMain(QString programDir, std::unique_ptr<SerialComm> port = nullptr,
                   QWidget* parent = nullptr);
  ~frmMain() override;

  // Selects an entry of the port list from code; like a user's choice it runs
  // Combo1_Click at once.
  void SelectPortEntry(int index);

  // Runs a handler to its end. Ticks and port events that come due meanwhile
  // (a message box runs a nested event loop) are handled after it, in the
  // order they came due.
  template <typename F>
  void RunHandler(F&& handler) {
    ++handlerDepth_;
    handler();
    --handlerDepth_;
    if (handlerDepth_ == 0 && !pending_.empty()) schedulePending();
  }

  void StopPolling() override;

 private:
  void wireEvents();
  // The diagnostics panel, beyond the window's own controls: a button at the
  // right end of the status group opens it to the right of them.
  void buildDiagnostics();
  void toggleDiagnostics();
  void showPortDevices();
  // Work that came due while a handler ran, or behind such work.
  enum class Deferred { Tick, PortEvents };

  void onTimer2();
  void onCommPending();
  bool takePortEvents();
  void defer(Deferred work);
  void schedulePending();
  void runPending();

  int handlerDepth_ = 0;
  std::deque<Deferred> pending_;  // each kind at most once, in the order it came due
  bool pendingScheduled_ = false;
};
