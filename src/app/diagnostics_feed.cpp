/*
 * Feeds the diagnostics panel, when there is one, with sent frames and box-0 readings; a frame's
 * time stamp is moved on by its wire time at the port's rate.
 */
#include "app/diagnostics_feed.h"

#include <chrono>
#include <string>

#include "app/window.h"
#include "ui/diagnostics_panel.h"

namespace {

// 1 start, 8 data, 1 stop bit per byte.
constexpr int kBitsPerCharacter = 10;

// Takes the text before the first comma; text that is no number gives 0, which skips both the
// delay and SetBaud.
int LineRate(const SerialComm& port) { return port.Settings().section(',', 0, 0).toInt(); }

}  // namespace

void NoteSentToDiagnostics(Window& w, const Frame& frame) {
  if (!w.diagnostics) return;
  const int rate = LineRate(w.MSComm1);
  Stamp at = StampNow();
  if (rate > 0) {
    // An 8-byte frame at 9600 adds 8 × 10 × 1,000,000 / 9600 = 8333 µs, with the fraction dropped.
    at = Later(at, std::chrono::microseconds(static_cast<long long>(frame.size()) *
                                             kBitsPerCharacter * 1'000'000LL / rate));
    w.diagnostics->SetBaud(rate);
  }
  w.diagnostics->NoteSent(
      QByteArrayView(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size())), at);
}

void NoteReadingToDiagnostics(Window& w, const ReplyEffect& effect) {
  if (!w.diagnostics) return;
  for (const BoxText& reading : effect.readings) {
    if (reading.index != 0) continue;
    // Box 0 shows the register as a plain decimal integer, 0 to 65535.
    w.diagnostics->NoteReading(static_cast<std::uint16_t>(std::stoul(reading.text)), StampNow());
  }
}
