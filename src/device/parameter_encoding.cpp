/*
 * Encodes one typed calibration value as the register word written, computing in single precision.
 */
#include "device/parameter_encoding.h"

#include "modbus/number.h"

std::optional<std::uint16_t> EncodeParameter(int row, double typed) {
  float v = static_cast<float>(typed);
  // The test is negated so that NaN fails too.
  if (!(v <= 65535.0f && v >= -65535.0f)) return std::nullopt;
  if (row == 0) v *= 10000.0f;
  if (v < 0) v += 65536.0f;
  const double n = RoundHalfEven(static_cast<double>(v));
  if (n < 0 || n > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(n);
}
