// One benchmark run: starts the module, the tool and the libmodbus client as
// processes of their own, one after the other, and gathers their figures.
#pragma once

#include <ostream>

#include "figures.h"

struct BenchOptions {
  int polls = 1000;
  int intervalMs = 50;
  int startupRuns = 5;
  int idleSeconds = 3;
  bool offscreen = true;
  bool xcb = true;
  bool wire = true;
  bool json = false;
  bool help = false;
};

// Says on `progress` what it is doing. Throws std::runtime_error when a part
// fails; the xcb part is skipped instead, with the reason in the figures,
// when no X server can be started for it.
BenchFigures RunBench(const BenchOptions& options, std::ostream& progress);
