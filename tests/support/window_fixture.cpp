/*
 * Implements the test fixtures used by the widget and serial tests. Each ProgramDir is its own
 * temporary folder holding a ports subfolder, where symlinks named comN lead to simulated modules'
 * pseudo-terminals, and a comm.set file. MessageRecorder catches the window's messages for its
 * lifetime. Bytes parses the frames written as spaced hex in the tests. ConnectedWindow writes
 * comm.set before building the window, so the window starts already on COM3.
 */
#include "window_fixture.h"

#include <termios.h>
#include <QDir>
#include <QFile>

#include <cstdio>

MessageRecorder::MessageRecorder() {
  SetMessageSink([this](const ShownMessage& m) { messages_.push_back(m); });
}

// Removes the sink, so a message shown later is not pushed into a destroyed vector.
MessageRecorder::~MessageRecorder() { SetMessageSink({}); }

QStringList MessageRecorder::texts() const {
  QStringList list;
  for (const auto& m : messages_) list << m.text;
  return list;
}

ProgramDir::ProgramDir() { QDir(dir_.path()).mkdir(QStringLiteral("ports")); }

void ProgramDir::writeCommSet(const QByteArray& bytes) const {
  QFile f(QDir(path()).filePath(QStringLiteral("comm.set")));
  // Fails silently when the file cannot be opened. The tests then see the failure through
  // readCommSet.
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

QByteArray ProgramDir::readCommSet() const {
  QFile f(QDir(path()).filePath(QStringLiteral("comm.set")));
  // Returns empty both when the file is missing and when it is empty.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool ProgramDir::hasCommSet() const {
  return QFile::exists(QDir(path()).filePath(QStringLiteral("comm.set")));
}

void ProgramDir::linkPort(int n, const std::string& target) const {
  const QString link = QDir(path()).filePath(QStringLiteral("ports/com%1").arg(n));
  // The old link is removed first, so linking the same port number again points it at the new
  // target.
  QFile::remove(link);
  QFile::link(QString::fromStdString(target), link);
}

QString FrontLampName(const frmMain& w) {
  const QLabel* lamp = FrontLamp(w.ui);
  return lamp ? lamp->objectName() : QString();
}

std::vector<std::uint8_t> Bytes(const char* hex) {
  std::vector<std::uint8_t> out;
  unsigned value = 0;
  int consumed = 0;
  // Skips whitespace, reads at most two hex digits, and lets %n record how many characters were
  // used. "01 C40B" gives 01, C4, 0B. Parsing stops at the end of the text or at the first
  // character that is not hex.
  while (std::sscanf(hex, " %2x%n", &value, &consumed) == 1) {
    out.push_back(static_cast<std::uint8_t>(value));
    hex += consumed;
  }
  return out;
}

LinkedModule::LinkedModule(const ProgramDir& dir, int port) {
  // The link is made before the module starts, so the port path exists as soon as the module runs.
  dir.linkPort(port, sim.SlavePath());
  sim.Start();
}

namespace {
// Returns false when the module has no open slave descriptor or tcgetattr fails. LineIs8N1 then
// reports false.
bool LineSettings(const SimModule& sim, termios& t) {
  return sim.SlaveFd() >= 0 && tcgetattr(sim.SlaveFd(), &t) == 0;
}
}  // namespace

int LineBaudRate(const SimModule& sim) {
  // The module reads the rate as the kernel holds it: termios speed codes
  // stop short of 14400, which only the termios2 rate gives.
  return sim.LineRate();
}

bool LineIs8N1(const SimModule& sim) {
  termios t{};
  if (!LineSettings(sim, t)) return false;
  return (t.c_cflag & CSIZE) == CS8 && !(t.c_cflag & PARENB) && !(t.c_cflag & CSTOPB);
}

ConnectedWindow::ConnectedWindow() {
  // The window reads comm.set at startup, so the file must be written before the window is built.
  dir.writeCommSet("3,9600\r\n");
  w = std::make_unique<frmMain>(dir.path());
}

std::vector<std::uint8_t> ConnectedWindow::lastRequest() const {
  const auto frames = module.sim.ReceivedFrames();
  return frames.empty() ? std::vector<std::uint8_t>{} : frames.back();
}

bool ConnectedWindow::requestsReach(std::size_t count) {
  return module.sim.WaitForRequests(count, std::chrono::seconds(3));
}
