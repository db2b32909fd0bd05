// The limits the tool is held to, and whether a run kept them.
#pragma once

#include <string>
#include <vector>

#include "figures.h"

struct TargetCheck {
  std::string target;
  std::string measured;
  bool met = false;
};

std::vector<TargetCheck> CheckTargets(const BenchFigures& figures);
