// Invariants of the fuzz targets. A broken one aborts, which libFuzzer treats
// as a crash: it stops and keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}
