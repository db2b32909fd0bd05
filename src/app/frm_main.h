// The one window: its controls, its variables, the port and the polling timer.
// It only wires events to the handlers, one handler at a time.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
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
  // (a message box runs a nested event loop) are handled after it.
  template <typename F>
  void RunHandler(F&& handler) {
    ++handlerDepth_;
    handler();
    --handlerDepth_;
    if (handlerDepth_ == 0 && (tickPending_ || commPending_)) schedulePending();
  }

  FormControls ui;
  WindowState vars;
  std::unique_ptr<SerialComm> port;
  SerialComm& MSComm1;
  QTimer Timer2;

 private:
  void wireEvents();
  void showPortDevices();
  void onTimer2();
  void onCommPending();
  void schedulePending();
  void runPending();

  QString programDir_;
  int handlerDepth_ = 0;
  bool tickPending_ = false;
  bool commPending_ = false;
  bool pendingScheduled_ = false;
};
