/*
 * Writes the run's figures as one JSON object for scripts. PrintJson walks BenchFigures from top
 * to bottom and hands each nested block to a helper that returns it as a finished string, so the
 * tool and libmodbus loops share one layout through JsonLoop and every latency summary shares
 * JsonSummary. Integers are widened to long long to match the %lld formats. The wire-time and
 * targets sections come from WireTimeFor and CheckTargets, the same calls the table report makes,
 * so both reports state the same figures.
 */
#include "report.h"

#include <string>

#include "targets.h"
#include "text_format.h"
#include "wire_time.h"

namespace {

std::string JsonIdle(const IdleFigures& idle) {
  return Printf("{\"cpu_ns\": %lld, \"wall_ns\": %lld, \"wakeups\": %lld}",
                static_cast<long long>(idle.cpuNs), static_cast<long long>(idle.wallNs),
                static_cast<long long>(idle.wakeUps));
}

std::string JsonSummary(const Summary& s) {
  // The statistics are doubles, but %.0f rounds them to whole nanoseconds.
  return Printf("{\"count\": %zu, \"median\": %.0f, \"p99\": %.0f, \"max\": %.0f}", s.count,
                s.median, s.p99, s.max);
}

std::string JsonLoop(const LoopFigures& f) {
  // Both summaries are spliced in as finished objects. The Printf part opens with a comma and
  // closes the loop's brace, so all the pieces join into a single object.
  return "{\"round_trip_ns\": " + JsonSummary(f.roundTripNs) +
         ", \"module_answer_ns\": " + JsonSummary(f.answerNs) +
         Printf(
             ", \"ticks\": %lld, \"readings\": %lld, \"out_of_step\": %lld, \"cpu_ns\": %lld, "
             "\"wall_ns\": %lld, \"cpu_per_poll_ns\": %.0f, \"cpu_percent\": %.4f, "
             "\"max_rss_kb\": %lld}",
             static_cast<long long>(f.ticks), static_cast<long long>(f.readings),
             static_cast<long long>(f.outOfStep), static_cast<long long>(f.cpuNs),
             static_cast<long long>(f.wallNs), f.CpuPerPollNs(), f.CpuPercent(),
             static_cast<long long>(f.maxRssKb));
}

}  // namespace

void PrintJson(std::ostream& out, const BenchFigures& f) {
  out << "{\n"
      << Printf("  \"polls\": %d,\n  \"interval_ms\": %d,\n", f.polls, f.intervalMs)
      << "  \"tool\": " << JsonLoop(f.tool) << ",\n"
      << "  \"libmodbus\": " << JsonLoop(f.libmodbus) << ",\n"
      << "  \"tool_stages_ns\": {\"to_frame\": " << JsonSummary(f.toolStages.toFrameNs)
      << ", \"after_frame\": " << JsonSummary(f.toolStages.afterFrameNs)
      << ", \"wait\": " << JsonSummary(f.toolStages.waitNs)
      << ", \"receive\": " << JsonSummary(f.toolStages.receiveNs)
      << Printf(", \"repainted_first\": %lld},\n",
                static_cast<long long>(f.toolStages.repaintedFirst))
      << Printf("  \"machine\": {\"cores\": %u, \"load_before\": %.2f, \"load_after\": %.2f},\n",
                f.cores, f.loadBefore, f.loadAfter)
      << Printf("  \"ratio\": {\"median\": %.4f, \"p99\": %.4f},\n",
                RoundTripRatio(f.tool.roundTripNs.median, f.libmodbus.roundTripNs.median),
                RoundTripRatio(f.tool.roundTripNs.p99, f.libmodbus.roundTripNs.p99))
      << "  \"idle\": {\"window_active\": " << JsonIdle(f.idleFront)
      << ", \"window_behind\": " << JsonIdle(f.idleBehind) << "},\n"
      << "  \"startup\": {\"exec_to_shown_ns\": " << JsonSummary(f.startup.execToShownNs)
      << ", \"main_to_shown_ns\": " << JsonSummary(f.startup.mainToShownNs)
      << Printf(", \"first_exec_to_shown_ns\": %lld},\n",
                static_cast<long long>(f.startup.firstExecToShownNs));
  out << "  \"wire_time_ms\": {";
  // The separator is empty before the first entry and ", " after it, so no trailing comma is
  // written. Each key is the baud rate in quotes, because JSON keys must be strings.
  const char* separator = "";
  for (const int baud : {kToolBaud, kFasterBaud}) {
    out << separator << Printf("\"%d\": %.3f", baud, WireTimeFor(baud).totalMs);
    separator = ", ";
  }
  out << "},\n  \"targets\": [";
  separator = "";
  // Each target becomes an object on its own line. The target and measured texts are written
  // between quotes exactly as they are, with no escaping.
  for (const TargetCheck& check : CheckTargets(f)) {
    out << separator << "\n    {\"target\": \"" << check.target << "\", \"measured\": \""
        << check.measured << "\", \"met\": " << (check.met ? "true" : "false") << "}";
    separator = ",";
  }
  // Closes the targets array and then the outer object.
  out << "\n  ]\n}\n";
}
