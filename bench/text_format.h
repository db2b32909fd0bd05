// printf into a std::string, with the compiler checking the arguments.
#pragma once

#include <string>

[[gnu::format(printf, 1, 2)]] std::string Printf(const char* format, ...);
