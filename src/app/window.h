// What the handlers see of the window: its controls, its variables, the port,
// the polling timer and the few services they call. A handler takes Window&
// and so depends on none of the window's event wiring; frmMain is the one
// window there is.
#pragma once

#include <QString>
#include <QTimer>
#include <memory>

#include "app/window_state.h"
#include "serial/serial_comm.h"
#include "ui/main_form.h"

class DiagnosticsPanel;
class QWidget;

class Window {
 public:
  // Holds comm.set and the ports/ folder.
  const QString& ProgramDir() const { return programDir_; }

  // The widget that parents the window's message boxes.
  QWidget* MessageParent() const { return messageParent_; }

  // Stops Timer2; a tick that came due and still waits is dropped with it.
  virtual void StopPolling() = 0;

  FormControls ui;
  WindowState vars;
  std::unique_ptr<SerialComm> port;
  SerialComm& MSComm1;
  QTimer Timer2;
  // Listens to the traffic when there is one; see app/diagnostics_feed.h.
  DiagnosticsPanel* diagnostics = nullptr;

 protected:
  Window(std::unique_ptr<SerialComm> serial, QString programDir, QWidget* messageParent)
      : port(std::move(serial)),
        MSComm1(*port),
        programDir_(std::move(programDir)),
        messageParent_(messageParent) {}
  virtual ~Window() = default;

 private:
  QString programDir_;
  QWidget* messageParent_;
};
