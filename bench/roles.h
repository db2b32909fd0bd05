// The processes the benchmark is made of. Each returns the process's exit
// code and writes its figures to standard output as result lines.
#pragma once

#include <chrono>

#include "role_args.h"

// The simulated module, on a pseudo-terminal; answers commands on stdin.
int RunModuleRole(const RoleArgs& args);
// The tool's window polling the module.
int RunToolRole(int argc, char** argv, const RoleArgs& args);
// The tool started as its own program does it, until its window is painted.
int RunStartupRole(int argc, char** argv, const RoleArgs& args,
                   std::chrono::steady_clock::time_point mainStarted);
// A plain libmodbus client polling the module.
int RunLibmodbusRole(const RoleArgs& args);
