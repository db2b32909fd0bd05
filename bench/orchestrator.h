// Starts the module, the tool and the libmodbus client as processes of their
// own, one after the other, and gathers their figures.
#pragma once

#include "bench_options.h"
#include "figures.h"

// Throws std::runtime_error when a part fails.
BenchFigures RunBench(const BenchOptions& options);
