// Everything one benchmark run measured. Times in nanoseconds.
#pragma once

#include <cstdint>

#include "summary.h"

// One client polling the module: the tool's window or libmodbus.
struct LoopFigures {
  Summary roundTripNs;
  Summary answerNs;  // the module's own share of each round trip
  std::int64_t ticks = 0;
  std::int64_t readings = 0;
  std::int64_t outOfStep = 0;
  std::int64_t deferred = 0;
  std::int64_t cpuNs = 0;
  std::int64_t wallNs = 0;
  std::int64_t maxRssKb = 0;

  double CpuPerPollNs() const { return ticks > 0 ? double(cpuNs) / double(ticks) : 0; }
  double CpuPercent() const { return wallNs > 0 ? 100.0 * double(cpuNs) / double(wallNs) : 0; }
};

// The tool's round trip cut where it hands over to the line and back.
struct StageFigures {
  Summary toFrameNs;                // tick -> request handed to the driver
  Summary afterFrameNs;             // -> the window's tick handler done
  Summary waitNs;                   // -> the event loop notices the reply
  Summary receiveNs;                // -> reading in the box
  std::int64_t repaintedFirst = 0;  // polls with a repaint before the reply was noticed
};

struct IdleFigures {
  std::int64_t cpuNs = 0;
  std::int64_t wallNs = 0;
  std::int64_t wakeUps = 0;

  double CpuPercent() const { return wallNs > 0 ? 100.0 * double(cpuNs) / double(wallNs) : 0; }
};

struct StartupFigures {
  Summary execToShownNs;
  Summary mainToShownNs;
  std::int64_t firstExecToShownNs = 0;  // the first run, with the coldest caches
  bool portOpened = true;               // in every run
};

// tool / libmodbus; 0 while libmodbus has no figure.
inline double RoundTripRatio(double tool, double libmodbus) {
  return libmodbus > 0 ? tool / libmodbus : 0;
}

struct BenchFigures {
  int polls = 0;
  int intervalMs = 0;
  LoopFigures tool;
  LoopFigures libmodbus;
  StageFigures toolStages;
  IdleFigures idleFront;   // the tool's window the active one
  IdleFigures idleBehind;  // another window active
  bool behindWorked = false;
  StartupFigures startup;
  std::int64_t messages = 0;  // message boxes the tool would have shown
  // How busy the machine was: 1-minute load average before and after, and cores.
  double loadBefore = 0;
  double loadAfter = 0;
  unsigned cores = 0;
};
