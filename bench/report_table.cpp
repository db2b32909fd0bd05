/*
 * Prints the same figures as a fixed-width text table for people. A header names the run and the
 * machine, followed by sections for round trip, polling cost, idle cost, startup, the wire-time
 * limit and finally each target marked met or missed. Figures held in nanoseconds are scaled to
 * microseconds or milliseconds by the unit helpers. Each row helper pads its label to 34 columns
 * so the numbers line up under the section headings.
 */
#include "report.h"

#include <string>

#include "targets.h"
#include "text_format.h"
#include "wire_time.h"

namespace {

double Us(double ns) { return ns / 1e3; }
double Ms(double ns) { return ns / 1e6; }
// maxRssKb is in kilobytes, so 2048 gives 2.0 MiB.
double MiB(std::int64_t kb) { return double(kb) / 1024.0; }

std::string TripRow(const char* name, const Summary& s) {
  return Printf("  %-34s %10.1f %10.1f %10.1f\n", name, Us(s.median), Us(s.p99), Us(s.max));
}

std::string CpuRow(const char* name, const LoopFigures& f) {
  // Readings over ticks shows how many polls got an answer. Readings are right-aligned in six
  // columns and ticks are unpadded, for example "   998/1000".
  return Printf("  %-34s %10.1f %10.3f %6lld/%lld %9.1f\n", name, Us(f.CpuPerPollNs()),
                f.CpuPercent(), static_cast<long long>(f.readings), static_cast<long long>(f.ticks),
                MiB(f.maxRssKb));
}

std::string IdleRow(const char* name, const IdleFigures& idle) {
  // Wall time is divided down to seconds, so 30,000,000,000 ns prints as 30.0 s, while CPU time
  // stays in milliseconds.
  return Printf("  %-34s %8.3f ms CPU in %.1f s = %.4f %%, %lld wake-ups\n", name,
                Ms(double(idle.cpuNs)), Ms(double(idle.wallNs)) / 1e3, idle.CpuPercent(),
                static_cast<long long>(idle.wakeUps));
}

std::string WireRow(const WireTime& w) {
  return Printf("  %6d baud: %6.2f ms frames + %5.2f ms silence = %6.2f ms\n", w.baud, w.framesMs,
                w.silenceMs, w.totalMs);
}

}  // namespace

void PrintTable(std::ostream& out, const BenchFigures& f) {
  out << Printf("tr8640k-bench: %d polls every %d ms, each client against the simulated module\n",
                f.polls, f.intervalMs)
      << "on a pseudo-terminal (9600 baud set, but a pty adds no baud-rate delay)\n"
      << Printf("machine: %u cores, 1-minute load average %.2f before, %.2f after\n\n", f.cores,
                f.loadBefore, f.loadAfter);

  // The heading words are padded to 10 like the TripRow columns. The four stage rows carry two
  // extra spaces in their labels, which indents them under the tool row as the parts of its round
  // trip. The ratio gets two decimals here and four in the JSON.
  out << Printf("Round trip per poll (us)             %10s %10s %10s\n", "median", "p99", "max")
      << TripRow("tool: tick -> reading in box", f.tool.roundTripNs)
      << TripRow("libmodbus: call -> registers", f.libmodbus.roundTripNs)
      << Printf("  %-34s %10.2f %10.2f\n", "ratio tool / libmodbus",
                RoundTripRatio(f.tool.roundTripNs.median, f.libmodbus.roundTripNs.median),
                RoundTripRatio(f.tool.roundTripNs.p99, f.libmodbus.roundTripNs.p99))
      << TripRow("  tick -> request to driver", f.toolStages.toFrameNs)
      << TripRow("  -> tick handler done", f.toolStages.afterFrameNs)
      << TripRow("  -> reply noticed by event loop", f.toolStages.waitNs)
      << TripRow("  -> reading in box", f.toolStages.receiveNs)
      << TripRow("module's own answer, tool run", f.tool.answerNs)
      << TripRow("module's own answer, libmodbus run", f.libmodbus.answerNs)
      << Printf("  the window repainted before it noticed the reply in %lld of %lld polls\n\n",
                static_cast<long long>(f.toolStages.repaintedFirst),
                static_cast<long long>(f.tool.readings));

  out << Printf("Polling cost                         %10s %10s %13s %9s\n", "CPU/poll us",
                "% of core", "readings", "peak MiB")
      << CpuRow("tool (whole process)", f.tool) << CpuRow("libmodbus client", f.libmodbus)
      << Printf(
             "  tool readings out of step: %lld, put off by the window: %lld; "
             "libmodbus out of step: %lld\n\n",
             static_cast<long long>(f.tool.outOfStep), static_cast<long long>(f.tool.deferred),
             static_cast<long long>(f.libmodbus.outOfStep));

  // When behindWorked is false, the second idle row's label says the other window was not
  // activated.
  out << "Idle, polling stopped, port open\n"
      << IdleRow("window active (caret blinking)", f.idleFront)
      << IdleRow(f.behindWorked ? "another window active" : "another window (NOT activated)",
                 f.idleBehind)
      << '\n'
      << Printf(
             "Start to window painted (%zu runs):   median %.1f ms, worst %.1f ms, first %.1f ms\n",
             f.startup.execToShownNs.count, Ms(f.startup.execToShownNs.median),
             Ms(f.startup.execToShownNs.max), Ms(double(f.startup.firstExecToShownNs)))
      << Printf("  of which from main():              median %.1f ms, worst %.1f ms%s\n\n",
                Ms(f.startup.mainToShownNs.median), Ms(f.startup.mainToShownNs.max),
                f.startup.portOpened ? "" : "  (port NOT opened cleanly)");

  // The numbers in these rows come from WireTimeFor. The heading only restates the frame sizes and
  // silence that the rows assume.
  out << "Wire-time limit per poll (8 + 9 bytes, 10 bits a character, 3.5 characters of\n"
         "silence before each frame):\n"
      << WireRow(WireTimeFor(kToolBaud)) << WireRow(WireTimeFor(kFasterBaud)) << '\n';

  out << "Targets\n";
  // The status is always six characters inside the brackets, so met and MISSED rows align.
  for (const TargetCheck& check : CheckTargets(f)) {
    out << Printf("  [%s] %-40s %s\n", check.met ? " met  " : "MISSED", check.target.c_str(),
                  check.measured.c_str());
  }
  // The message-box line appears only when at least one box was raised.
  if (f.messages != 0)
    out << Printf("\nThe tool raised %lld message boxes.\n", (long long)f.messages);
}
