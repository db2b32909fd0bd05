#include "app/frm_main.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <algorithm>

#include "app/port_selection.h"
#include "app/startup.h"
#include "device/address.h"
#include "device/calibration.h"
#include "measure/polling.h"
#include "measure/receive.h"
#include "measure/single_query.h"
#include "serial/device_path.h"
#include "serial/qt_serial_comm.h"
#include "ui/diagnostics_panel.h"
#include "ui/drop_down_list.h"
#include "ui/message_box.h"
#include "ui/named.h"
#include "ui/paint_pacer.h"

namespace {
// Port events handled in one go before the event loop gets a turn again.
constexpr int kEventsPerPass = 16;

std::unique_ptr<SerialComm> OrDefaultPort(std::unique_ptr<SerialComm> port,
                                          const QString& programDir) {
  if (port) return port;
  return std::make_unique<QtSerialComm>(programDir);
}
}  // namespace

frmMain::frmMain(QString programDir, std::unique_ptr<SerialComm> serial, QWidget* parent)
    : QWidget(parent), Window(OrDefaultPort(std::move(serial), programDir), programDir, this) {
  setObjectName(QStringLiteral("frmMain"));
  MSComm1.setObjectName(QStringLiteral("MSComm1"));
  setAccessibleDescription(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("TR8640K二氧化碳传感器工具软件"));
  ui = BuildMainForm(this);
  new PaintPacer(this);  // owned by the window
  static_cast<DropDownList*>(ui.Combo1)->beforePopup = [this] { showPortDevices(); };
  showPortDevices();
  Timer2.setObjectName(QStringLiteral("Timer2"));
  Timer2.setTimerType(Qt::PreciseTimer);
  wireEvents();
  buildDiagnostics();
  RunHandler([this] { Form_Load(*this); });
}

frmMain::~frmMain() {
  Timer2.stop();
  MSComm1.setPortOpen(false);
}

void frmMain::wireEvents() {
  connect(static_cast<DropDownList*>(ui.Combo1), &DropDownList::entryChosen, this,
          [this] { RunHandler([this] { Combo1_Click(*this); }); });
  connect(ui.cmdCom, &QPushButton::clicked, this,
          [this] { RunHandler([this] { cmdCom_Click(*this); }); });
  connect(ui.comDoOnce, &QPushButton::clicked, this,
          [this] { RunHandler([this] { comDoOnce_Click(*this); }); });
  connect(ui.cmdOneM, &QPushButton::clicked, this,
          [this] { RunHandler([this] { cmdOneM_Click(*this); }); });
  connect(ui.cmdStopOnce, &QPushButton::clicked, this,
          [this] { RunHandler([this] { cmdStopOnce_Click(*this); }); });
  for (int i = 0; i < 3; ++i) {
    connect(ui.cmdREAD[i], &QPushButton::clicked, this,
            [this, i] { RunHandler([this, i] { cmdREAD_Click(*this, i); }); });
    connect(ui.cmdSet[i], &QPushButton::clicked, this,
            [this, i] { RunHandler([this, i] { cmdSet_Click(*this, i); }); });
  }
  connect(ui.cmdReadAdd, &QPushButton::clicked, this,
          [this] { RunHandler([this] { cmdReadAdd_Click(*this); }); });
  connect(ui.cmdChangeID, &QPushButton::clicked, this,
          [this] { RunHandler([this] { cmdChangeID_Click(*this); }); });
  connect(&Timer2, &QTimer::timeout, this, &frmMain::onTimer2);
  connect(&MSComm1, &SerialComm::eventPending, this, &frmMain::onCommPending);
}

namespace {
const QString kOpenDiagnostics = QStringLiteral("诊断 >>");
const QString kCloseDiagnostics = QStringLiteral("<< 诊断");
}  // namespace

void frmMain::buildDiagnostics() {
  // Created after every control of the window, so Tab reaches them first.
  auto* button = Named(new QPushButton(kOpenDiagnostics, ui.Frame6), QStringLiteral("cmdDiag"),
                       QStringLiteral("诊断"));
  button->setGeometry(262, 18, 82, 26);  // right of the counters, clear of them
  connect(button, &QPushButton::clicked, this, &frmMain::toggleDiagnostics);

  diagnostics = new DiagnosticsPanel(this);
  diagnostics->hide();
  // Open, the window still fits a 1366-pixel screen.
  constexpr int kPanelWidth = 600;
  diagnostics->setGeometry(width(), 0, std::min(kPanelWidth, diagnostics->sizeHint().width()),
                           height());
  connect(&MSComm1, &SerialComm::bytesArrived, diagnostics,
          [panel = diagnostics](const QByteArray& bytes) { panel->NoteBytes(bytes, StampNow()); });
}

void frmMain::toggleDiagnostics() {
  auto* button = findChild<QPushButton*>(QStringLiteral("cmdDiag"));
  const bool open = diagnostics->isHidden();
  const int base = diagnostics->x();
  setFixedSize(open ? base + diagnostics->width() : base, height());
  diagnostics->setVisible(open);
  button->setText(open ? kCloseDiagnostics : kOpenDiagnostics);
}

void frmMain::showPortDevices() {
  // Links under ports/ come and go, so the tooltips are worked out afresh.
  for (int i = 0; i < ui.Combo1->count(); ++i)
    ui.Combo1->setItemData(i, ResolvePortDevice(ProgramDir(), i + 1), Qt::ToolTipRole);
}

void frmMain::SelectPortEntry(int index) {
  ui.Combo1->setCurrentIndex(index);
  RunHandler([this] { Combo1_Click(*this); });
}

void frmMain::StopPolling() {
  Timer2.stop();
  std::erase(pending_, Deferred::Tick);
}

void frmMain::onTimer2() {
  // Also behind port events already waiting: the tick's query discards unread
  // input, which would throw away a reply that came in before it.
  if (handlerDepth_ > 0 || !pending_.empty()) {
    defer(Deferred::Tick);
    return;
  }
  RunHandler([this] { Timer2_Timer(*this); });
}

void frmMain::onCommPending() {
  if (handlerDepth_ > 0 || !pending_.empty()) {
    defer(Deferred::PortEvents);
    return;
  }
  if (!takePortEvents()) {
    pending_.push_front(Deferred::PortEvents);
    schedulePending();
  }
}

// False when more events are due than one pass takes: the event loop gets a
// turn before the rest, which keeps its place ahead of anything due later.
bool frmMain::takePortEvents() {
  for (int n = 0; n < kEventsPerPass; ++n) {
    if (!MSComm1.TakeEvent()) return true;
    RunHandler([this] { MSComm1_OnComm(*this); });
  }
  return false;
}

void frmMain::defer(Deferred work) {
  // Ticks merge, and so do port events: one entry covers all that are due.
  if (std::find(pending_.begin(), pending_.end(), work) == pending_.end()) pending_.push_back(work);
  if (handlerDepth_ == 0) schedulePending();
}

void frmMain::schedulePending() {
  if (pendingScheduled_) return;
  pendingScheduled_ = true;
  QMetaObject::invokeMethod(this, &frmMain::runPending, Qt::QueuedConnection);
}

void frmMain::runPending() {
  pendingScheduled_ = false;
  if (handlerDepth_ > 0) return;  // the handler now running reschedules at its end
  while (!pending_.empty()) {
    const Deferred work = pending_.front();
    pending_.pop_front();
    if (work == Deferred::Tick) {
      if (Timer2.isActive()) RunHandler([this] { Timer2_Timer(*this); });
    } else if (!takePortEvents()) {
      pending_.push_front(Deferred::PortEvents);
      schedulePending();
      return;
    }
  }
}
