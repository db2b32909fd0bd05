// A request as a value: the frame that goes on the wire and everything its
// reply is checked and decoded against. One maker per command of the window;
// adding a command means a maker here, a row in Decode and its handler.
#pragma once

#include <cstdint>

#include "modbus/frame.h"

// Function codes the tool sends besides the query's own (typed, usually 3).
inline constexpr std::uint8_t kFunctionWriteSingleRegister = 0x06;
inline constexpr std::uint8_t kFunctionReadAddress = 0x25;  // the module's own

// The address read goes to a station no module is given (1-249 are), so
// whichever module hangs on the line answers with its own address.
inline constexpr std::uint8_t kStationAddressQuery = 0xFA;
inline constexpr std::uint16_t kRegisterAddressQuery = 0x0200;  // named by the address read

inline constexpr std::uint16_t kRegisterParameterBase = 0x0A04;  // + row: calibration writes
inline constexpr std::uint16_t kRegisterAddress = 0x0B00;        // the station address
// A calibration read asks for register start + 4 + row of the query block.
inline constexpr int kParameterReadOffset = 4;

// Request kinds, as held in CmdKind.
enum : std::int16_t {
  kKindNone = 0,
  kKindMeasure = 1,
  kKindParamRead = 2,
  kKindParamWrite = 3,
  kKindAddress = 5,
};

// How the reply to a request is recognised.
enum class ReplyShape : std::uint8_t {
  kNone,           // nothing sent yet: whatever arrives is only shown
  kRegisters,      // station, function, byte count 2 x count, the registers, CRC
  kEcho,           // the frame sent, echoed whole
  kAddressReport,  // function 0x25 and a correct CRC at the end, length not known
};

struct Request {
  Frame frame{};
  std::int16_t kind = kKindNone;
  ReplyShape shape = ReplyShape::kNone;
  // Bytes that must be waiting before the port raises its receive event.
  std::int16_t threshold = 1;
  std::uint8_t count = 0;  // registers asked for (reads)
  int row = 0;             // parameter row (kinds 2 and 3)
  int firstBox = 0;        // box of the first reading (kind 1)

  std::uint8_t station() const { return frame[0]; }
  std::uint8_t function() const { return frame[1]; }
  std::uint16_t startRegister() const {
    return static_cast<std::uint16_t>(frame[2] << 8 | frame[3]);
  }
};

// Box of a measurement's first reading for a block starting at `start`: the
// boxes show the first register of each pair from register 0 on.
int MeasurementFirstBox(std::uint16_t start);

// "单次" and every poll: `count` registers from `start`; threshold 2 x count + 5.
Request MakeMeasurementRead(std::uint8_t station, std::uint8_t function, std::uint8_t start,
                            std::uint8_t count);

// "读出" of a parameter row: one register, `registerLow` being start + 4 + row
// as a byte; threshold 7.
Request MakeParameterRead(std::uint8_t station, std::uint8_t function, std::uint8_t registerLow,
                          int row);

// "写入"/"设置": `value` into register 0x0A04 + row; threshold 6.
Request MakeParameterWrite(std::uint8_t station, int row, std::uint16_t value);

// "读地址": FA 25 02 00 00 01 99 FE; threshold 6.
Request MakeAddressRead();

// "执行": the new address into register 0x0B00 of the old one; threshold 6.
Request MakeAddressChange(std::uint8_t oldAddress, std::uint8_t newAddress);
