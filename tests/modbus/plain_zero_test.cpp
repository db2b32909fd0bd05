#include <gtest/gtest.h>

#include <string>

#include "modbus/number.h"

namespace {

// Station 0 reaches every module on the bus: only zero written as zero may
// stand for it, never a value that merely comes to 0.
TEST(IsPlainZeroTest, OnlyZeroWrittenAsZero) {
  const struct {
    const char* text;
    bool plainZero;
  } kCases[] = {
      {"0", true},       {"00", true},    {" 0 ", true},   {"\t0\t", true}, {"0.0", true},
      {"000.000", true}, {"0.5", false},  {"0.99", false}, {"0.01", false}, {"-0", false},
      {"+0", false},     {"-0.0", false}, {"0e0", false},  {"0E5", false},  {"1e-999", false},
      {"0.", false},     {".0", false},   {".", false},    {"", false},     {"   ", false},
      {"0.0.0", false},  {"0 0", false},  {"1", false},    {"10", false},   {"0x0", false},
      {"o", false},      {"０", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsPlainZero(c.text), c.plainZero);
  }
}

}  // namespace
