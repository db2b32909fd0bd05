// The run's figures for people (a table, ending in the targets, each met or
// missed) or for scripts (JSON with the same figures and targets).
#pragma once

#include <ostream>

#include "figures.h"

void PrintTable(std::ostream& out, const BenchFigures& figures);
void PrintJson(std::ostream& out, const BenchFigures& figures);
