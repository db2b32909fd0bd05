// Byte strings and the clock shared by the simulated module's parts.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace sim {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

}  // namespace sim
