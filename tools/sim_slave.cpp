/*
 * Does the module's side of MODBUS RTU: the CRC, cutting fixed-length requests out of the incoming
 * byte stream, and a sixteen-register slave. The slave sorts each request by station, then reads
 * registers, writes one, or reports its address. Problems are answered with exception frames.
 * FrameAssembler feeds whole requests to ModbusSlave, whose replies carry a CRC from AppendCrc.
 */
#include "sim_slave.h"

#include <algorithm>
#include <stdexcept>

namespace sim {
namespace {

// Power-on contents: 415 ppm, a span factor of 1.0000 (x10000), offset 250,
// pre-amplifier gain 725.
constexpr std::array<std::uint16_t, kRegisterCount> kPowerOnRegisters = {
    415, 0, 2512, 0, 10000, 250, 725, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The largest count a read may ask for in the protocol; above it the count
// itself is wrong, below it only the range can be.
constexpr int kMaxReadCount = 125;

// The data bytes of the one address query the module answers.
constexpr std::array<std::uint8_t, 4> kAddressQueryData = {0x02, 0x00, 0x00, 0x01};

// Reads two bytes high byte first: 0x01, 0x2C gives 300.
std::uint16_t Word(std::span<const std::uint8_t> request, std::size_t at) {
  return static_cast<std::uint16_t>((request[at] << 8) | request[at + 1]);
}

void CheckIndex(int index) {
  if (index < 0 || index >= kRegisterCount) throw std::out_of_range("register index");
}

}  // namespace

// The MODBUS CRC-16 computed bit by bit: it starts at 0xFFFF and applies the reflected polynomial
// 0xA001 on each shifted-out 1 bit.
std::uint16_t Crc16Modbus(std::span<const std::uint8_t> data) {
  std::uint16_t crc = 0xFFFF;
  for (std::uint8_t byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1U) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001U)
                            : static_cast<std::uint16_t>(crc >> 1);
    }
  }
  return crc;
}

// MODBUS sends the CRC low byte first.
void AppendCrc(Bytes& frame) {
  const std::uint16_t crc = Crc16Modbus(frame);
  frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

// Fewer than three bytes cannot hold a station byte plus a CRC.
bool HasValidCrc(std::span<const std::uint8_t> frame) {
  if (frame.size() < 3) return false;
  const std::uint16_t crc = Crc16Modbus(frame.first(frame.size() - 2));
  return frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == (crc >> 8);
}

FrameAssembler::FrameAssembler(std::chrono::milliseconds silenceLimit)
    : silenceLimit_(silenceLimit) {}

// Silence longer than the limit discards leftover bytes, so a new request is not joined to stale
// ones. A window of kRequestLength bytes then slides over the buffer. A matching CRC takes the
// frame and jumps past it, while a mismatch moves on by one byte. So a garbage byte followed by a
// valid request costs one failed window. A tail shorter than a request is kept for the next Feed.
std::vector<Bytes> FrameAssembler::Feed(std::span<const std::uint8_t> bytes,
                                        Clock::duration silenceBefore) {
  // Returns before the silence check, so an empty read never discards pending bytes.
  if (bytes.empty()) return {};
  if (silenceBefore > silenceLimit_) pending_.clear();
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());

  std::vector<Bytes> frames;
  std::size_t start = 0;
  while (pending_.size() - start >= kRequestLength) {
    const std::span<const std::uint8_t> window(pending_.data() + start, kRequestLength);
    if (HasValidCrc(window)) {
      frames.emplace_back(window.begin(), window.end());
      start += kRequestLength;
    } else {
      ++start;
    }
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start));
  return frames;
}

void FrameAssembler::Reset() { pending_.clear(); }

// Echoes the station, sets the high bit of the function code, then appends the exception code and
// CRC.
Bytes ExceptionReply(std::span<const std::uint8_t> request, std::uint8_t code) {
  Bytes reply = {request[0], static_cast<std::uint8_t>(request[1] | 0x80), code};
  AppendCrc(reply);
  return reply;
}

ModbusSlave::ModbusSlave() : registers_(kPowerOnRegisters) {}

void ModbusSlave::SetAddress(std::uint8_t address) {
  if (address < kLowestAddress || address > kHighestAddress) {
    throw std::invalid_argument("station address must be 1..249");
  }
  address_ = address;
}

std::uint16_t ModbusSlave::Register(int index) const {
  CheckIndex(index);
  return registers_[static_cast<std::size_t>(index)];
}

void ModbusSlave::SetRegister(int index, std::uint16_t value) {
  CheckIndex(index);
  registers_[static_cast<std::size_t>(index)] = value;
}

void ModbusSlave::SetDrift(int index, int amplitude) {
  CheckIndex(index);
  if (amplitude < 0) throw std::invalid_argument("drift amplitude");
  drift_[static_cast<std::size_t>(index)] = amplitude;
}

// The module's own address is checked first. The address-query station is claimed only for the
// query function, so other functions sent there are nobody's.
Audience ModbusSlave::Classify(std::span<const std::uint8_t> request) const {
  const std::uint8_t station = request[0];
  if (station == address_) return Audience::kThisModule;
  if (station == kBroadcastStation) return Audience::kBroadcast;
  if (station == kAddressQueryStation && request[1] == kQueryAddress) {
    return Audience::kThisModule;
  }
  return Audience::kNobody;
}

// Unknown functions, and the query function sent to any station but the query station, get an
// illegal-function reply.
Bytes ModbusSlave::Execute(std::span<const std::uint8_t> request) {
  switch (request[1]) {
    case kReadHoldingRegisters:
    case kReadInputRegisters:
      return ReadRegisters(request);
    case kWriteSingleRegister:
      return WriteRegister(request);
    case kQueryAddress:
      if (request[0] == kAddressQueryStation) return ReportAddress(request);
      break;
  }
  return ExceptionReply(request, kIllegalFunction);
}

// The count is checked before the range: a count of 0 gives illegal data value. A start of 14 with
// a count of 3 runs past register 15 and gives illegal data address. Since the count is at most
// 125, the byte count 2 * count fits in one byte.
Bytes ModbusSlave::ReadRegisters(std::span<const std::uint8_t> request) {
  const int start = Word(request, 2);
  const int count = Word(request, 4);
  if (count < 1 || count > kMaxReadCount) return ExceptionReply(request, kIllegalDataValue);
  if (start + count > kRegisterCount) return ExceptionReply(request, kIllegalDataAddress);

  Bytes reply = {request[0], request[1], static_cast<std::uint8_t>(2 * count)};
  for (int index = start; index < start + count; ++index) {
    const std::uint16_t value = ValueAsRead(index);
    reply.push_back(static_cast<std::uint8_t>(value >> 8));
    reply.push_back(static_cast<std::uint8_t>(value & 0xFF));
  }
  AppendCrc(reply);
  return reply;
}

Bytes ModbusSlave::WriteRegister(std::span<const std::uint8_t> request) {
  const std::uint16_t target = Word(request, 2);
  const std::uint16_t value = Word(request, 4);
  const Bytes echo(request.begin(), request.end());

  // Register numbers from kFirstWritableRegister onward map onto the register array starting at
  // kFirstWritableIndex.
  if (target >= kFirstWritableRegister && target < kFirstWritableRegister + kWritableCount) {
    registers_[static_cast<std::size_t>(kFirstWritableIndex + target - kFirstWritableRegister)] =
        value;
    return echo;
  }
  if (target == kAddressRegister) {
    // Only the low byte counts, as on the module; the echo still goes out
    // under the old address because it is a copy of the request.
    const auto newAddress = static_cast<std::uint8_t>(value & 0xFF);
    if (newAddress < kLowestAddress || newAddress > kHighestAddress) {
      return ExceptionReply(request, kIllegalDataValue);
    }
    address_ = newAddress;
    return echo;
  }
  return ExceptionReply(request, kIllegalDataAddress);
}

// Data bytes 2 to 5 must match kAddressQueryData exactly. The reply carries the current address
// followed by a zero byte.
Bytes ModbusSlave::ReportAddress(std::span<const std::uint8_t> request) const {
  if (!std::equal(kAddressQueryData.begin(), kAddressQueryData.end(), request.begin() + 2)) {
    return ExceptionReply(request, kIllegalDataValue);
  }
  Bytes reply = {kAddressQueryStation, kQueryAddress, 0x02, address_, 0x00};
  AppendCrc(reply);
  return reply;
}

// An amplitude a picks an offset from -a to +a on each read, which advances driftSource_. The
// result is clamped to 0..65535. So 415 with amplitude 5 reads as 410..420, while a stored 2 can
// read as 0. Register() returns the stored value without drift.
std::uint16_t ModbusSlave::ValueAsRead(int index) {
  const auto at = static_cast<std::size_t>(index);
  const int amplitude = drift_[at];
  if (amplitude == 0) return registers_[at];
  const auto span = static_cast<std::uint_fast32_t>(2 * amplitude + 1);
  const int offset = static_cast<int>(driftSource_() % span) - amplitude;
  return static_cast<std::uint16_t>(std::clamp(registers_[at] + offset, 0, 0xFFFF));
}

}  // namespace sim
