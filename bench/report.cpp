/*
 * Turns the benchmark's figures into a readable table and a JSON document. Both draw on the same
 * helpers: Printf builds each formatted piece, the row builders convert nanoseconds into
 * microseconds or milliseconds, and CheckTargets compares the figures with fixed limits, giving
 * each target a verdict of met, missed or not run. PrintTable prints the memory-speed section for
 * each platform that ran, then one section per wire run, then the targets. PrintJson writes the
 * same figures in nanoseconds, with each target's verdict as true, false or null. Each output runs
 * CheckTargets afresh.
 */
#include "report.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// ---- Targets ------------------------------------------------------------

constexpr double kMaxCpuPercentPolling = 1.0;
// The tool's CPU on xcb may be at most this many times the libmodbus client's.
constexpr double kMaxCpuOfLibmodbus = 2.0;
// Idle means the scheduler finds next to nothing to charge: a timer that
// repaints anything, even twice a second, costs ten times this.
constexpr double kMaxCpuPercentIdle = 0.01;
constexpr double kMaxStartupMs = 300.0;
constexpr double kMaxRssMiB = 60.0;
constexpr double kMaxSpacingOffMs = 2.0;
// How many entries of paintsBy the table shows; the JSON lists them all.
constexpr std::size_t kMostPaintedShown = 6;

// The format attribute lets the compiler check the arguments against the format string.
[[gnu::format(printf, 1, 2)]] std::string Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // The first pass, with no buffer, only measures the length; va_copy is needed because a va_list
  // cannot be walked twice.
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  // A length of zero or a negative length (a format error) gives an empty string.
  if (length > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    // The length leaves out vsnprintf's terminating null.
    text.assign(buffer.data(), static_cast<std::size_t>(length));
  }
  va_end(again);
  return text;
}

double Us(double ns) { return ns / 1e3; }
double Ms(double ns) { return ns / 1e6; }
double MiB(std::int64_t kb) { return double(kb) / 1024.0; }
// Ll matches %lld whatever type std::int64_t is on the platform.
long long Ll(std::int64_t value) { return static_cast<long long>(value); }

// kNotRun is the default, used for checks that carry only a reason, such as a skipped platform.
enum class Verdict { kMet, kMissed, kNotRun };

struct TargetCheck {
  std::string target;
  std::string measured;
  Verdict verdict = Verdict::kNotRun;
};

Verdict Judge(bool met) { return met ? Verdict::kMet : Verdict::kMissed; }

void AddPlatformTargets(std::vector<TargetCheck>& checks, const BenchFigures& f,
                        const PlatformFigures& p, int interval) {
  const std::string name = p.name + ": ";
  const LoopFigures& tool = p.tool.loop;
  if (!p.Ran()) {
    // A platform that did not run gives one not-run check, with the skip reason as its measured
    // text.
    checks.push_back({name + "the tool polling and idle", p.skipped});
    return;
  }
  // E.g. medians of 180 us and 200 us give 0.90; the test below also needs each ratio above zero,
  // so a zero ratio never counts as met.
  const double median = Ratio(tool.roundTripNs.median, f.libmodbus.roundTripNs.median);
  const double p99 = Ratio(tool.roundTripNs.p99, f.libmodbus.roundTripNs.p99);
  checks.push_back({name + "round trip <= libmodbus's (ratio <= 1.0)",
                    Printf("median %.2f, p99 %.2f", median, p99),
                    Judge(median > 0 && median <= 1.0 && p99 > 0 && p99 <= 1.0)});
  // %% prints a literal percent sign.
  checks.push_back({name + Printf("CPU < 1%% of a core polling every %d ms", interval),
                    Printf("%.3f %%", tool.CpuPercent()),
                    Judge(tool.CpuPercent() < kMaxCpuPercentPolling)});
  // Compared by address, so the CPU check against libmodbus is added for the xcb platform only.
  if (&p == &f.xcb) {
    const double ofLibmodbus = Ratio(tool.CpuPercent(), f.libmodbus.CpuPercent());
    checks.push_back({name + "CPU <= 2 x libmodbus's",
                      Printf("%.1f x (libmodbus %.3f %%)", ofLibmodbus, f.libmodbus.CpuPercent()),
                      Judge(ofLibmodbus > 0 && ofLibmodbus <= kMaxCpuOfLibmodbus)});
  }
  // One check each for the window active and not active, and only for a measured one.
  for (const IdleFigures* idle : {&p.tool.idleActive, &p.tool.idleInactive}) {
    if (!idle->measured) continue;
    checks.push_back({name + Printf("idle CPU < %.2f %%, window %s", kMaxCpuPercentIdle,
                                    idle->windowActive ? "active" : "not active"),
                      Printf("%.4f %%, %lld wake-ups", idle->CpuPercent(), Ll(idle->wakeUps)),
                      Judge(idle->CpuPercent() < kMaxCpuPercentIdle)});
  }
  // The worst start is judged, not the median, and the target is also missed when the port was not
  // opened cleanly, however fast the start.
  const double worstMs = Ms(p.startup.execToShownNs.max);
  checks.push_back(
      {name + "start to window < 300 ms",
       Printf("median %.0f ms, worst %.0f ms", Ms(p.startup.execToShownNs.median), worstMs),
       Judge(worstMs < kMaxStartupMs && p.startup.portOpened)});
  checks.push_back({name + "peak memory < 60 MiB", Printf("%.1f MiB", MiB(tool.maxRssKb)),
                    Judge(MiB(tool.maxRssKb) < kMaxRssMiB)});
}

std::vector<TargetCheck> CheckTargets(const BenchFigures& f) {
  std::vector<TargetCheck> checks;
  AddPlatformTargets(checks, f, f.offscreen, f.intervalMs);
  AddPlatformTargets(checks, f, f.xcb, f.intervalMs);
  // Without wire runs there is one not-run entry carrying the reason.
  if (f.wire.empty()) checks.push_back({"wire-true runs", f.wireSkipped});
  for (const WireFigures& w : f.wire) {
    const LoopFigures& tool = w.tool.loop;
    checks.push_back({Printf("wire %d: no polls lost", w.baud),
                      Printf("%lld of %lld lost, %lld out of step", Ll(tool.Lost()), Ll(tool.ticks),
                             Ll(tool.outOfStep)),
                      Judge(tool.ticks > 0 && tool.Lost() == 0 && tool.outOfStep == 0)});
    checks.push_back(
        {Printf("wire %d: request spacing p99 within 2 ms of %d ms", w.baud, f.intervalMs),
         Printf("off by %.2f ms at p99, %.2f ms at most", Ms(tool.spacingOffNs.p99),
                Ms(tool.spacingOffNs.max)),
         Judge(tool.spacingOffNs.count > 0 && Ms(tool.spacingOffNs.p99) <= kMaxSpacingOffMs)});
  }
  return checks;
}

const char* VerdictText(Verdict verdict) {
  // Every text is seven characters wide, so the target names line up; kNotRun falls through to the
  // return after the switch.
  switch (verdict) {
    case Verdict::kMet:
      return "  met  ";
    case Verdict::kMissed:
      return "MISSED ";
    case Verdict::kNotRun:
      break;
  }
  return "not run";
}

// ---- Table --------------------------------------------------------------

std::string TripRow(const std::string& name, const Summary& s) {
  // Microseconds with one decimal, the name padded to 40 characters.
  return Printf("  %-40s %9.1f %9.1f %9.1f\n", name.c_str(), Us(s.median), Us(s.p99), Us(s.max));
}

// `add` is added to each of the three figures; PrintWire passes the silence before the next
// request.
std::string MsRow(const std::string& name, const Summary& s, double add = 0) {
  return Printf("  %-40s %9.2f %9.2f %9.2f\n", name.c_str(), Ms(s.median) + add, Ms(s.p99) + add,
                Ms(s.max) + add);
}

// As the module read the requests, and as the client sent them: the module's
// own wake-ups are in the first figure only.
std::string SpacingRows(const std::string& name, const LoopFigures& l) {
  // The two sub-rows are indented two more spaces under the name.
  return Printf("  %s\n", name.c_str()) + MsRow("  as the module read them", l.spacingOffNs) +
         MsRow("  as the client sent them", l.sentOffNs);
}

std::string ToolTrips(const std::string& name, const ToolFigures& t) {
  // The whole round trip first, then its four stages; stage medians need not add up to the
  // round-trip median.
  return TripRow(name + ": tick -> reading in box", t.loop.roundTripNs) +
         TripRow("  tick -> request to driver", t.toFrameNs) +
         TripRow("  -> tick handler done", t.afterFrameNs) +
         TripRow("  -> reply noticed by event loop", t.waitNs) +
         TripRow("  -> reading in box", t.receiveNs) +
         Printf("    repainted before the reply was noticed in %lld of %lld polls\n",
                Ll(t.repaintedFirst), Ll(t.loop.readings));
}

std::string CostRow(const std::string& name, const LoopFigures& l, const ToolFigures* t) {
  const std::string paints =
      t == nullptr ? Printf("%11s %11s", "-", "-")
                   : Printf("%11.2f %11.2f", t->PerPoll(t->paints), t->PerPoll(t->passes));
  return Printf("  %-22s %11.1f %9.3f %s %6lld/%-6lld %8.1f\n", name.c_str(), Us(l.CpuPerPollNs()),
                l.CpuPercent(), paints.c_str(), Ll(l.readings), Ll(l.ticks), MiB(l.maxRssKb));
}

std::string MostPainted(const std::string& name, const ToolFigures& t) {
  constexpr std::size_t kWidth = 88;
  std::string text = "  most painted per poll, " + name + ":";
  std::size_t lineStart = 0;
  // The first kMostPaintedShown entries in the order paintsBy holds them.
  for (std::size_t i = 0; i < t.paintsBy.size() && i < kMostPaintedShown; ++i) {
    const std::string item =
        Printf(" %s %.2f", t.paintsBy[i].first.c_str(), t.PerPoll(t.paintsBy[i].second));
    // Wraps when the current line plus the item would pass 88 characters: with 80 characters since
    // lineStart, a 12-character item gives 92 and starts a new line; lineStart then points just
    // past the new '\n'.
    if (text.size() - lineStart + item.size() > kWidth) {
      lineStart = text.size() + 1;
      text += "\n   ";
    }
    text += item;
  }
  return text + '\n';
}

std::string IdleRow(const std::string& name, const IdleFigures& idle) {
  // An unmeasured idle run gives no row at all.
  if (!idle.measured) return "";
  // Wall time is shown in seconds, milliseconds divided by 1000.
  return Printf("  %-30s %7.3f ms CPU in %.1f s = %.4f %%, %lld wake-ups\n",
                (name + (idle.windowActive ? ", window active" : ", window not active")).c_str(),
                Ms(double(idle.cpuNs)), Ms(double(idle.wallNs)) / 1e3, idle.CpuPercent(),
                Ll(idle.wakeUps));
}

std::string StartRow(const PlatformFigures& p) {
  const StartupFigures& s = p.startup;
  return Printf("  %-10s %8.1f %8.1f %8.1f %13.1f %8.1f%s\n", p.name.c_str(),
                Ms(s.execToShownNs.median), Ms(s.execToShownNs.max),
                Ms(double(s.firstExecToShownNs)), Ms(s.mainToShownNs.median),
                Ms(s.mainToShownNs.max), s.portOpened ? "" : "  (port NOT opened cleanly)");
}

void PrintMemorySpeed(std::ostream& out, const BenchFigures& f) {
  std::vector<const PlatformFigures*> ran;
  for (const PlatformFigures* p : {&f.offscreen, &f.xcb}) {
    if (p->Ran()) ran.push_back(p);
  }
  // When neither platform ran, the whole section is left out.
  if (ran.empty()) return;
  out << "At memory speed: a pseudo-terminal adds no time for the line, so the software\n"
         "is all that is measured.\n\n"
      << Printf("Round trip per poll (us)                   %9s %9s %9s\n", "median", "p99", "max");
  for (const PlatformFigures* p : ran) out << ToolTrips("tool " + p->name, p->tool);
  out << TripRow("libmodbus: call -> registers", f.libmodbus.roundTripNs);
  for (const PlatformFigures* p : ran) {
    // Median and p99 ratios of the tool's round trip to the libmodbus client's.
    out << Printf("  %-40s %9.2f %9.2f\n", ("ratio tool " + p->name + " / libmodbus").c_str(),
                  Ratio(p->tool.loop.roundTripNs.median, f.libmodbus.roundTripNs.median),
                  Ratio(p->tool.loop.roundTripNs.p99, f.libmodbus.roundTripNs.p99));
  }
  for (const PlatformFigures* p : ran)
    out << TripRow("module's own answer, tool " + p->name, p->tool.loop.answerNs);
  out << TripRow("module's own answer, libmodbus", f.libmodbus.answerNs) << '\n';

  out << Printf("Request spacing off the %d ms interval (ms)\n", f.intervalMs);
  for (const PlatformFigures* p : ran) out << SpacingRows("tool " + p->name, p->tool.loop);
  out << SpacingRows("libmodbus", f.libmodbus) << '\n';

  out << Printf("Polling cost             %11s %9s %11s %11s %13s %8s\n", "CPU/poll us",
                "% of core", "paints/poll", "passes/poll", "readings", "peak MiB");
  for (const PlatformFigures* p : ran) out << CostRow("tool " + p->name, p->tool.loop, &p->tool);
  out << CostRow("libmodbus client", f.libmodbus, nullptr);
  for (const PlatformFigures* p : ran) {
    out << Printf("  tool %s: %lld out of step, %lld put off by the window, window %s\n",
                  p->name.c_str(), Ll(p->tool.loop.outOfStep), Ll(p->tool.deferred),
                  p->tool.activeWhilePolling ? "active" : "NOT active");
  }
  for (const PlatformFigures* p : ran) out << MostPainted(p->name, p->tool);
  out << '\n';

  out << "Idle, polling stopped, port open\n";
  // Each platform prints its active row, then its not-active row, each only if measured.
  for (const PlatformFigures* p : ran)
    out << IdleRow(p->name, p->tool.idleActive) << IdleRow(p->name, p->tool.idleInactive);
  out << '\n'
      << Printf(
             "Start to window painted (ms)  median    worst    first   from main() median  "
             "worst\n");
  for (const PlatformFigures* p : ran) out << StartRow(*p);
  out << '\n';
}

void PrintWire(std::ostream& out, const BenchFigures& f) {
  for (const WireFigures& w : f.wire) {
    const WireTime wire = WireTimeFor(w.baud);
    // The silence in front of the next request, which the round trip leaves out.
    const double silenceMs = wire.silenceMs / 2;
    const LoopFigures& tool = w.tool.loop;
    out << Printf(
               "Wire-true module at %d baud, tool (offscreen) at that rate from comm.set:\n"
               "limit %.2f ms a poll (17 characters %.2f ms + 2 x 3.5 characters of silence %.2f "
               "ms)\n",
               w.baud, wire.LimitMs(), wire.framesMs, wire.silenceMs)
        << Printf("  %-40s %9s %9s %9s\n", "(ms)", "median", "p99", "max")
        << MsRow("poll cycle, tool", tool.roundTripNs, silenceMs)
        << MsRow("poll cycle, libmodbus", w.libmodbus.roundTripNs, silenceMs)
        << SpacingRows("request spacing off the interval, tool", tool)
        << SpacingRows("request spacing off the interval, libmodbus", w.libmodbus)
        << Printf(
               "  polls lost: tool %lld of %lld (%lld out of step), libmodbus %lld of %lld "
               "(%lld out of step)\n",
               Ll(tool.Lost()), Ll(tool.ticks), Ll(tool.outOfStep), Ll(w.libmodbus.Lost()),
               Ll(w.libmodbus.ticks), Ll(w.libmodbus.outOfStep))
        << Printf(
               "  CPU: tool %.3f %% of a core (%.2f paints in %.2f passes a poll), libmodbus "
               "%.3f %%\n\n",
               tool.CpuPercent(), w.tool.PerPoll(w.tool.paints), w.tool.PerPoll(w.tool.passes),
               w.libmodbus.CpuPercent());
  }
  // The note on poll cycles is printed only when at least one wire section was.
  if (!f.wire.empty()) {
    out << "A poll cycle is the round trip plus the 3.5 characters of silence the line\n"
           "needs before the next request: the least interval that client could poll at.\n\n";
  }
}

// ---- JSON ---------------------------------------------------------------

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      quoted += Printf("\\u%04x", c);
      continue;
    }
    quoted += c;
  }
  return quoted + '"';
}

std::string Json(const Summary& s) {
  // Nanosecond figures are rounded to whole numbers.
  return Printf("{\"count\": %zu, \"median\": %.0f, \"p99\": %.0f, \"max\": %.0f}", s.count,
                s.median, s.p99, s.max);
}

std::string Json(const LoopFigures& l) {
  return "{\"round_trip_ns\": " + Json(l.roundTripNs) +
         ", \"module_answer_ns\": " + Json(l.answerNs) +
         ", \"request_spacing_ns\": " + Json(l.spacingNs) +
         ", \"request_spacing_off_ns\": " + Json(l.spacingOffNs) +
         ", \"sent_spacing_off_ns\": " + Json(l.sentOffNs) +
         Printf(
             ", \"ticks\": %lld, \"readings\": %lld, \"lost\": %lld, \"out_of_step\": %lld, "
             "\"cpu_ns\": %lld, \"wall_ns\": %lld, \"cpu_per_poll_ns\": %.0f, "
             "\"cpu_percent\": %.4f, \"max_rss_kb\": %lld}",
             Ll(l.ticks), Ll(l.readings), Ll(l.Lost()), Ll(l.outOfStep), Ll(l.cpuNs), Ll(l.wallNs),
             l.CpuPerPollNs(), l.CpuPercent(), Ll(l.maxRssKb));
}

std::string Json(const IdleFigures& i) {
  // An unmeasured idle run is written as null.
  if (!i.measured) return "null";
  return Printf(
      "{\"window_active\": %s, \"cpu_ns\": %lld, \"wall_ns\": %lld, \"wakeups\": %lld, "
      "\"cpu_percent\": %.4f}",
      i.windowActive ? "true" : "false", Ll(i.cpuNs), Ll(i.wallNs), Ll(i.wakeUps), i.CpuPercent());
}

std::string Json(const ToolFigures& t) {
  std::string painted = "{";
  for (const auto& [name, count] : t.paintsBy)
    painted += (painted.size() > 1 ? ", " : "") + Quoted(name) + Printf(": %lld", Ll(count));
  painted += "}";
  return "{\"loop\": " + Json(t.loop) + ", \"stages_ns\": {\"to_frame\": " + Json(t.toFrameNs) +
         ", \"after_frame\": " + Json(t.afterFrameNs) + ", \"wait\": " + Json(t.waitNs) +
         ", \"receive\": " + Json(t.receiveNs) + "}" +
         Printf(
             ", \"repainted_first\": %lld, \"deferred\": %lld, \"paints\": %lld, "
             "\"passes\": %lld, \"paints_per_poll\": %.3f, \"passes_per_poll\": %.3f, "
             "\"active_while_polling\": %s, \"messages\": %lld",
             Ll(t.repaintedFirst), Ll(t.deferred), Ll(t.paints), Ll(t.passes), t.PerPoll(t.paints),
             t.PerPoll(t.passes), t.activeWhilePolling ? "true" : "false", Ll(t.messages)) +
         ", \"painted\": " + painted + ", \"idle_active\": " + Json(t.idleActive) +
         ", \"idle_inactive\": " + Json(t.idleInactive) + "}";
}

std::string Json(const PlatformFigures& p) {
  // A skipped platform becomes an object holding only the reason.
  if (!p.Ran()) return "{\"skipped\": " + Quoted(p.skipped) + "}";
  return "{\"tool\": " + Json(p.tool) +
         ",\n    \"startup\": {\"exec_to_shown_ns\": " + Json(p.startup.execToShownNs) +
         ", \"main_to_shown_ns\": " + Json(p.startup.mainToShownNs) +
         Printf(", \"first_exec_to_shown_ns\": %lld, \"port_opened\": %s}}",
                Ll(p.startup.firstExecToShownNs), p.startup.portOpened ? "true" : "false");
}

}  // namespace

void PrintTable(std::ostream& out, const BenchFigures& f) {
  out << Printf("tr8640k-bench, %s: %d polls every %d ms in each run, %.1f minutes\n",
                f.date.c_str(), f.polls, f.intervalMs, f.minutes)
      << Printf("machine: %s; Qt %s; 1-minute load average %.2f before, %.2f after\n\n",
                f.machine.c_str(), f.qtVersion.c_str(), f.loadBefore, f.loadAfter);
  PrintMemorySpeed(out, f);
  PrintWire(out, f);

  out << "Targets\n";
  for (const TargetCheck& check : CheckTargets(f)) {
    out << Printf("  [%s] %-54s %s\n", VerdictText(check.verdict), check.target.c_str(),
                  check.measured.c_str());
  }
  for (const PlatformFigures* p : {&f.offscreen, &f.xcb}) {
    // The message count is printed only for platforms that ran and raised at least one.
    if (p->Ran() && p->tool.messages != 0)
      out << Printf("\nThe tool raised %lld message boxes (%s).\n", Ll(p->tool.messages),
                    p->name.c_str());
  }
}

void PrintJson(std::ostream& out, const BenchFigures& f) {
  out << "{\n"
      << Printf("  \"date\": %s,\n  \"machine\": %s,\n  \"qt\": %s,\n", Quoted(f.date).c_str(),
                Quoted(f.machine).c_str(), Quoted(f.qtVersion).c_str())
      << Printf("  \"load_before\": %.2f,\n  \"load_after\": %.2f,\n  \"minutes\": %.2f,\n",
                f.loadBefore, f.loadAfter, f.minutes)
      << Printf("  \"polls\": %d,\n  \"interval_ms\": %d,\n", f.polls, f.intervalMs)
      << "  \"offscreen\": " << Json(f.offscreen) << ",\n"
      << "  \"xcb\": " << Json(f.xcb) << ",\n"
      << "  \"libmodbus\": " << Json(f.libmodbus) << ",\n"
      << "  \"wire\": [";
  // Empty for the first entry and a comma after it, so the array has no trailing comma.
  const char* separator = "";
  for (const WireFigures& w : f.wire) {
    out << separator
        << Printf("\n    {\"baud\": %d, \"limit_ms\": %.3f, \"tool\": ", w.baud,
                  WireTimeFor(w.baud).LimitMs())
        << Json(w.tool) << ",\n     \"libmodbus\": " << Json(w.libmodbus) << "}";
    separator = ",";
  }
  out << "],\n  \"targets\": [";
  separator = "";
  for (const TargetCheck& check : CheckTargets(f)) {
    out << separator << "\n    {\"target\": " << Quoted(check.target)
        << ", \"measured\": " << Quoted(check.measured) << ", \"met\": "
        << (check.verdict == Verdict::kNotRun ? "null"
            : check.verdict == Verdict::kMet  ? "true"
                                              : "false")
        << "}";
    separator = ",";
  }
  out << "\n  ]\n}\n";
}
