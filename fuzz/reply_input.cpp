/*
 * Turns one fuzz input into a request and the reply bytes received for it. The first
 * kReplyInputHead bytes form a header that picks the maker and its arguments, and the rest is the
 * reply. Flags in the header can give the reply a correct CRC and make the request agree with the
 * reply, so that the deeper checks are reached. Expect writes down the oracle's own view of the
 * request, Make calls the tool's maker with the same arguments, and both can then be relabelled
 * with a kind that no maker gives.
 */
#include "reply_input.h"

#include <algorithm>
#include <cstring>

#include "modbus_oracle.h"

namespace {

// Indexed by the low three bits of header byte 0, so all eight entries can be reached and each
// read is picked by two of them.
constexpr Sent kMakers[] = {Sent::kMeasurementRead, Sent::kParameterRead,  Sent::kAddressRead,
                            Sent::kNothing,         Sent::kParameterWrite, Sent::kAddressChange,
                            Sent::kMeasurementRead, Sent::kParameterRead};

// Kinds no maker gives, which the receive path must leave alone.
constexpr std::int16_t kForeignKinds[] = {4, -1, 32767};

// Six bytes followed by their CRC, low byte first, computed with the oracle's CRC and not the
// tool's.
Frame OracleFrame(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                  std::uint8_t b4, std::uint8_t b5) {
  Frame frame = {b0, b1, b2, b3, b4, b5, 0, 0};
  const std::uint16_t crc = oracle::Crc16Modbus(std::span<const std::uint8_t>(frame).first(6));
  frame[6] = static_cast<std::uint8_t>(crc & 0xFFU);
  frame[7] = static_cast<std::uint8_t>(crc >> 8);
  return frame;
}

std::uint8_t High(unsigned v) { return static_cast<std::uint8_t>((v >> 8) & 0xFFU); }
std::uint8_t Low(unsigned v) { return static_cast<std::uint8_t>(v & 0xFFU); }

// The request as the oracle knows it: register numbers and thresholds written
// out here rather than taken from the tool.
SentRequest Expect(Sent what, const std::uint8_t* head, std::uint16_t value,
                   std::uint8_t newAddress) {
  // For kNothing every field but sent stays default-constructed.
  SentRequest s;
  s.sent = what;
  if (what == Sent::kNothing) return s;
  s.station = head[3];
  s.row = static_cast<std::int8_t>(head[1]);
  switch (what) {
    case Sent::kMeasurementRead:
      s.kind = 1;
      s.function = head[4];
      s.start = head[5];
      s.count = head[6];
      s.frame = OracleFrame(s.station, s.function, 0, s.start, 0, s.count);
      // A read reply is station, function, byte count, two bytes a register and a two-byte CRC, so
      // a count of 3 waits for 11 bytes.
      s.threshold = static_cast<std::int16_t>(2 * s.count + 5);
      break;
    case Sent::kParameterRead:
      s.kind = 2;
      s.function = head[4];
      s.count = 1;
      s.frame = OracleFrame(s.station, s.function, 0, head[5], 0, 1);
      s.threshold = 7;
      break;
    case Sent::kParameterWrite: {
      s.kind = 3;
      // Rows are written to registers from 0x0A04 on, so row 1 goes to 0x0A05 and row -1 wraps to
      // 0x0A03.
      const unsigned reg = (0x0A04U + static_cast<unsigned>(s.row)) & 0xFFFFU;
      s.frame = OracleFrame(s.station, 0x06, High(reg), Low(reg), High(value), Low(value));
      s.threshold = 6;
      break;
    }
    case Sent::kAddressRead:
      s.kind = 5;
      // An address read always goes to station 0xFA, whatever header byte 3 holds.
      s.station = 0xFA;
      s.function = 0x25;
      s.count = 1;
      s.frame = OracleFrame(0xFA, 0x25, 0x02, 0x00, 0x00, 0x01);
      s.threshold = 6;
      break;
    case Sent::kAddressChange:
      s.kind = 5;
      // The new address is the last data byte, which is why a change echo carries it at byte 5.
      s.frame = OracleFrame(s.station, 0x06, 0x0B, 0x00, 0x00, newAddress);
      s.threshold = 6;
      break;
    case Sent::kNothing:
      break;
  }
  return s;
}

Request Make(const SentRequest& s, const std::uint8_t* head, std::uint16_t value,
             std::uint8_t newAddress) {
  switch (s.sent) {
    case Sent::kMeasurementRead:
      return MakeMeasurementRead(s.station, s.function, s.start, s.count);
    case Sent::kParameterRead:
      return MakeParameterRead(s.station, s.function, head[5], s.row);
    case Sent::kParameterWrite:
      return MakeParameterWrite(s.station, s.row, value);
    case Sent::kAddressRead:
      return MakeAddressRead();
    case Sent::kAddressChange:
      return MakeAddressChange(s.station, newAddress);
    case Sent::kNothing:
      break;
  }
  return Request{};
}

}  // namespace

ReplyInput ReadReplyInput(std::span<const std::uint8_t> data) {
  std::uint8_t head[kReplyInputHead] = {};
  // Input shorter than the header leaves the missing header bytes zero and the reply empty.
  const std::size_t headSize = std::min(data.size(), kReplyInputHead);
  std::memcpy(head, data.data(), headSize);

  ReplyInput input;
  std::vector<std::uint8_t>& bytes = input.bytes;
  bytes.assign(data.begin() + static_cast<std::ptrdiff_t>(headSize), data.end());
  const std::uint8_t flags = head[2];
  // Flag bit 0 overwrites the last two reply bytes with the CRC of the bytes before them; with
  // fewer than two bytes nothing changes.
  if ((flags & 1U) != 0 && bytes.size() >= 2) {
    const std::uint16_t crc =
        oracle::Crc16Modbus(std::span<const std::uint8_t>(bytes).first(bytes.size() - 2));
    bytes[bytes.size() - 2] = static_cast<std::uint8_t>(crc & 0xFFU);
    bytes.back() = static_cast<std::uint8_t>(crc >> 8);
  }

  const Sent what = kMakers[head[0] & 7U];
  // Big-endian from header bytes 7 and 8; byte 7 also serves as the new address unless flag bit 1
  // replaces it.
  const auto value = static_cast<std::uint16_t>(head[7] << 8 | head[8]);
  std::uint8_t newAddress = head[7];
  if ((flags & 2U) != 0) {
    // A request the reply could be the answer to, so the deeper checks run.
    if ((what == Sent::kMeasurementRead && bytes.size() >= 3) ||
        (what == Sent::kParameterRead && bytes.size() >= 2)) {
      // The reply's station and function become the request's, and a measurement count is half the
      // reply's byte count, so byte count 6 gives 3.
      head[3] = bytes[0];
      head[4] = bytes[1];
      if (what == Sent::kMeasurementRead) head[6] = static_cast<std::uint8_t>(bytes[2] / 2);
    } else if (what == Sent::kParameterWrite && !bytes.empty()) {
      head[3] = bytes[0];
    } else if (what == Sent::kAddressChange && bytes.size() >= 6) {
      head[3] = bytes[0];
      newAddress = bytes[5];
    }
  }

  input.sent = Expect(what, head, value, newAddress);
  input.request = Make(input.sent, head, value, newAddress);
  // Bits 3 and 4 of header byte 0 choose the kind: 0 keeps the maker's own, and 1 to 3 index
  // kForeignKinds. Both sides get the same kind, so the kind comparison in CheckRequest still
  // holds.
  const unsigned relabel = (head[0] >> 3) & 3U;
  if (relabel != 0) {
    input.sent.kind = kForeignKinds[relabel - 1];
    input.request.kind = input.sent.kind;
  }
  return input;
}
