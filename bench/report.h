// The run's figures for people (a table) or for scripts (JSON).
#pragma once

#include <ostream>

#include "figures.h"

void PrintTable(std::ostream& out, const BenchFigures& figures);
void PrintJson(std::ostream& out, const BenchFigures& figures);
