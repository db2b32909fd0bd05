// The one window: its controls, its variables, the port and the polling timer.
// It only wires events to the handlers, one handler at a time.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <memory>

#include "app/window_state.h"
#include "serial/serial_comm.h"
#include "ui/main_form.h"

class frmMain : public QWidget {
  Q_OBJECT

 public:
  // programDir holds comm.set and the ports/ folder. Start-up runs before the
  // constructor returns. Without a port given, the real serial port is used.
  explicit frmMain(QString programDir, std::unique_ptr<SerialComm> port = nullptr,
                   QWidget* parent = nullptr);
  ~frmMain() override;

  const QString& ProgramDir() const { return programDir_; }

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

  // Stops Timer2; a tick that came due and still waits is dropped with it.
  void StopPolling();

  FormControls ui;
  WindowState vars;
  std::unique_ptr<SerialComm> port;
  SerialComm& MSComm1;
  QTimer Timer2;

 private:
  void wireEvents();
  void showPortDevices();
  // Work that came due while a handler ran, or behind such work.
  enum class Deferred { Tick, PortEvents };

  void onTimer2();
  void onCommPending();
  bool takePortEvents();
  void defer(Deferred work);
  void schedulePending();
  void runPending();

  QString programDir_;
  int handlerDepth_ = 0;
  std::deque<Deferred> pending_;  // each kind at most once, in the order it came due
  bool pendingScheduled_ = false;
};
