/*
 * Builds each request the window sends as a Request value: the wire frame from MakeFrame, plus the
 * kind, reply shape and receive threshold that the port and Decode use to recognise the reply.
 * Read thresholds follow from the register count. Writes and address requests share one short
 * threshold of 6 bytes.
 */
#include "modbus/request.h"

namespace {

// Splits a 16-bit register or value into the big-endian byte pair the frame takes: 0x0A04 gives
// 0x0A here and 0x04 below.
constexpr std::uint8_t High(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }
constexpr std::uint8_t Low(std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

// Station, function and byte count in front of the registers, CRC behind.
constexpr int kReadReplyOverhead = 5;
// Replies to writes and address requests raise their event at 6 bytes, less
// than the whole reply: enough to decode what the window shows.
constexpr std::int16_t kShortReplyThreshold = 6;

}  // namespace

// Two registers per box, so start 0 gives box 0 and start 4 gives box 2; integer division rounds
// an odd start down, so 5 also gives box 2.
int MeasurementFirstBox(std::uint16_t start) { return start / 2; }

Request MakeMeasurementRead(std::uint8_t station, std::uint8_t function, std::uint8_t start,
                            std::uint8_t count) {
  Request r;
  // Start and count are single bytes, so their high bytes in the frame are always 0.
  r.frame = MakeFrame(station, function, 0, start, 0, count);
  r.kind = kKindMeasure;
  r.shape = ReplyShape::kRegisters;
  // Example: 4 registers give 2 × 4 + 5 = 13 bytes before the receive event; the largest count,
  // 255, gives 515, which fits the 16-bit field.
  r.threshold = static_cast<std::int16_t>(2 * count + kReadReplyOverhead);
  r.count = count;
  r.firstBox = MeasurementFirstBox(start);
  return r;
}

Request MakeParameterRead(std::uint8_t station, std::uint8_t function, std::uint8_t registerLow,
                          int row) {
  Request r;
  r.frame = MakeFrame(station, function, 0, registerLow, 0, 1);
  r.kind = kKindParamRead;
  r.shape = ReplyShape::kRegisters;
  r.threshold = 2 * 1 + kReadReplyOverhead;
  r.count = 1;
  r.row = row;
  return r;
}

Request MakeParameterWrite(std::uint8_t station, int row, std::uint16_t value) {
  // The row is added to the base: row 2 writes register 0x0A06.
  const auto reg = static_cast<std::uint16_t>(kRegisterParameterBase + row);
  Request r;
  r.frame = MakeFrame(station, kFunctionWriteSingleRegister, High(reg), Low(reg), High(value),
                      Low(value));
  r.kind = kKindParamWrite;
  r.shape = ReplyShape::kEcho;
  r.threshold = kShortReplyThreshold;
  r.row = row;
  return r;
}

Request MakeAddressRead() {
  Request r;
  r.frame = MakeFrame(kStationAddressQuery, kFunctionReadAddress, High(kRegisterAddressQuery),
                      Low(kRegisterAddressQuery), 0, 1);
  r.kind = kKindAddress;
  r.shape = ReplyShape::kAddressReport;
  r.threshold = kShortReplyThreshold;
  r.count = 1;
  return r;
}

Request MakeAddressChange(std::uint8_t oldAddress, std::uint8_t newAddress) {
  Request r;
  // Sent to the old address with the new one as the value's low byte; kind 5 is shared with the
  // address read, and only the shape (echo versus address report) tells the replies apart.
  r.frame = MakeFrame(oldAddress, kFunctionWriteSingleRegister, High(kRegisterAddress),
                      Low(kRegisterAddress), 0, newAddress);
  r.kind = kKindAddress;
  r.shape = ReplyShape::kEcho;
  r.threshold = kShortReplyThreshold;
  return r;
}
