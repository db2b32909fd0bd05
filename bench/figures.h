// Everything one benchmark run measured, gathered by run.cpp from the roles
// and printed by report.cpp. Times in nanoseconds.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Median and 99th percentile by nearest rank: every figure is a sample that
// really occurred.
struct Summary {
  std::size_t count = 0;
  double median = 0;
  double p99 = 0;
  double max = 0;
};

inline Summary Summarize(std::vector<std::int64_t> samples) {
  Summary summary;
  if (samples.empty()) return summary;
  std::sort(samples.begin(), samples.end());
  const auto rank = [&](double fraction) {
    const auto at = static_cast<std::size_t>(std::ceil(fraction * double(samples.size())));
    return double(samples[std::max<std::size_t>(at, 1) - 1]);
  };
  summary.count = samples.size();
  summary.median = rank(0.50);
  summary.p99 = rank(0.99);
  summary.max = double(samples.back());
  return summary;
}

// tool / libmodbus; 0 while libmodbus has no figure.
inline double Ratio(double tool, double libmodbus) { return libmodbus > 0 ? tool / libmodbus : 0; }

// One client polling the module: the tool's window or libmodbus.
struct LoopFigures {
  Summary roundTripNs;         // tool: tick -> reading in txtValue(0); libmodbus: the call
  Summary answerNs;            // the module's own share of each round trip
  Summary spacingNs;           // between requests, as the module read them
  Summary spacingOffNs;        // |spacing - interval|
  Summary sentOffNs;           // |spacing - interval| as the client sent them
  std::int64_t ticks = 0;      // polls started
  std::int64_t readings = 0;   // replies that came through
  std::int64_t outOfStep = 0;  // readings not the one after the last: lost or late replies
  std::int64_t cpuNs = 0;
  std::int64_t wallNs = 0;
  std::int64_t maxRssKb = 0;

  std::int64_t Lost() const { return ticks - readings; }
  double CpuPerPollNs() const { return ticks > 0 ? double(cpuNs) / double(ticks) : 0; }
  double CpuPercent() const { return wallNs > 0 ? 100.0 * double(cpuNs) / double(wallNs) : 0; }
};

struct IdleFigures {
  bool measured = false;
  bool windowActive = false;  // as it was while measured
  std::int64_t cpuNs = 0;
  std::int64_t wallNs = 0;
  std::int64_t wakeUps = 0;

  double CpuPercent() const { return wallNs > 0 ? 100.0 * double(cpuNs) / double(wallNs) : 0; }
};

// The tool's window polling, on one platform or line.
struct ToolFigures {
  LoopFigures loop;
  // The round trip cut where the window hands over to the line and back.
  Summary toFrameNs;                // tick -> request handed to the driver
  Summary afterFrameNs;             // -> the window's tick handler done
  Summary waitNs;                   // -> the event loop notices the reply
  Summary receiveNs;                // -> reading in the box
  std::int64_t repaintedFirst = 0;  // polls with a repaint before the reply was noticed
  std::int64_t deferred = 0;        // readings the window put off past its port handler
  // Paint events of the window and its children, and repaint passes of the
  // window (update requests), while polling.
  std::int64_t paints = 0;
  std::int64_t passes = 0;
  std::vector<std::pair<std::string, std::int64_t>> paintsBy;  // most first
  bool activeWhilePolling = false;
  IdleFigures idleActive;
  IdleFigures idleInactive;
  std::int64_t messages = 0;  // message boxes the tool would have shown

  double PerPoll(std::int64_t count) const {
    return loop.ticks > 0 ? double(count) / double(loop.ticks) : 0;
  }
};

struct StartupFigures {
  Summary execToShownNs;
  Summary mainToShownNs;
  std::int64_t firstExecToShownNs = 0;  // the first run, with the coldest caches
  bool portOpened = true;               // in every run
};

// The tool on one Qt platform at memory speed: offscreen, or xcb under Xvfb.
struct PlatformFigures {
  std::string name;
  std::string skipped;  // why it did not run; empty when it did
  ToolFigures tool;
  StartupFigures startup;

  bool Ran() const { return skipped.empty(); }
};

// How long one poll keeps a real line busy: 8-byte request and 9-byte reply,
// 10 bits a character (start, 8 data, stop), 3.5 characters of silence in
// front of each frame.
struct WireTime {
  double characterMs = 0;
  double framesMs = 0;
  double silenceMs = 0;
  double LimitMs() const { return framesMs + silenceMs; }
};

inline WireTime WireTimeFor(int baud) {
  constexpr int kFrameCharacters = 8 + 9;
  constexpr double kSilenceCharacters = 2 * 3.5;
  WireTime time;
  time.characterMs = 10.0 * 1000.0 / baud;
  time.framesMs = kFrameCharacters * time.characterMs;
  time.silenceMs = kSilenceCharacters * time.characterMs;
  return time;
}

// Both clients against the module in wire-true mode at one rate.
struct WireFigures {
  int baud = 0;
  ToolFigures tool;
  LoopFigures libmodbus;
};

struct BenchFigures {
  int polls = 0;
  int intervalMs = 0;
  PlatformFigures offscreen;
  PlatformFigures xcb;
  LoopFigures libmodbus;  // at memory speed, the yardstick for both platforms
  std::vector<WireFigures> wire;
  std::string wireSkipped;  // why the wire-true runs did not run
  // Where and when: other work on the machine shows in every figure.
  std::string date;
  std::string machine;
  std::string qtVersion;
  double loadBefore = 0;
  double loadAfter = 0;
  double minutes = 0;
};
