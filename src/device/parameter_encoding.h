// How a typed calibration value becomes the 16-bit register value written.
#pragma once

#include <cstdint>
#include <optional>

// Row 0 (the range scale factor) is sent x 10000 in single precision, rows 1
// and 2 as typed; a negative result is sent in two's complement; the result is
// rounded half to even. Nothing when the typed value lies outside +-65535 or
// the encoded value does not fit 0-65535 (a scale factor of 7, an offset from
// -0.5 up to 0).
std::optional<std::uint16_t> EncodeParameter(int row, double typed);
