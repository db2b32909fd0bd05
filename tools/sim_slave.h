// The simulated module's MODBUS side: its checksum, how it cuts the byte
// stream into requests, and what it does with a request (registers, station
// address, replies). No I/O and no locking; SimModule adds both.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace sim {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// CRC-16/MODBUS: reflected polynomial 0xA001, initial 0xFFFF, no final XOR.
// Kept apart from the tool's own CRC code so a fault there cannot hide by
// being shared with the thing that checks it.
std::uint16_t Crc16Modbus(std::span<const std::uint8_t> data);
// Appends the checksum low byte first, the order it travels in.
void AppendCrc(Bytes& frame);
// True when the last two bytes are the checksum of the ones before them.
bool HasValidCrc(std::span<const std::uint8_t> frame);

inline constexpr std::size_t kRequestLength = 8;

// Cuts the byte stream from the tool into 8-byte requests.
class FrameAssembler {
 public:
  explicit FrameAssembler(std::chrono::milliseconds silenceLimit = std::chrono::milliseconds(20));

  // Takes bytes that came after the line had been quiet for `silenceBefore`
  // and returns the requests they complete. A pause longer than the silence
  // limit ends a frame, so bytes left over from before it are dropped; a
  // window of 8 bytes with a wrong checksum loses its first byte, which finds
  // the next frame after line noise.
  std::vector<Bytes> Feed(std::span<const std::uint8_t> bytes, Clock::duration silenceBefore);

  void Reset();

 private:
  std::chrono::milliseconds silenceLimit_;
  Bytes pending_;
};

inline constexpr int kRegisterCount = 16;
inline constexpr std::uint8_t kBroadcastStation = 0;
// Station every module answers an address query on, whatever its own address.
inline constexpr std::uint8_t kAddressQueryStation = 250;
inline constexpr std::uint8_t kLowestAddress = 1;
inline constexpr std::uint8_t kHighestAddress = 249;

inline constexpr std::uint8_t kReadHoldingRegisters = 0x03;
inline constexpr std::uint8_t kReadInputRegisters = 0x04;
inline constexpr std::uint8_t kWriteSingleRegister = 0x06;
inline constexpr std::uint8_t kQueryAddress = 0x25;

inline constexpr std::uint8_t kIllegalFunction = 0x01;
inline constexpr std::uint8_t kIllegalDataAddress = 0x02;
inline constexpr std::uint8_t kIllegalDataValue = 0x03;
inline constexpr std::uint8_t kDeviceFailure = 0x04;

// Holding registers 0x0A04..0x0A06 are the writable view of registers 4..6.
inline constexpr std::uint16_t kFirstWritableRegister = 0x0A04;
inline constexpr int kFirstWritableIndex = 4;
inline constexpr int kWritableCount = 3;
inline constexpr std::uint16_t kAddressRegister = 0x0B00;

enum class Audience {
  kNobody,      // another station's request: stay silent
  kBroadcast,   // carry it out, never answer
  kThisModule,  // carry it out and answer
};

// Station byte of the request, function | 0x80, code, checksum.
Bytes ExceptionReply(std::span<const std::uint8_t> request, std::uint8_t code);

class ModbusSlave {
 public:
  ModbusSlave();

  std::uint8_t Address() const { return address_; }
  void SetAddress(std::uint8_t address);
  std::uint16_t Register(int index) const;
  void SetRegister(int index, std::uint16_t value);
  // Reads of the register then give its value plus or minus up to
  // `amplitude`, from a fixed pseudo-random sequence; 0 turns this off.
  void SetDrift(int index, int amplitude);

  // Expects an 8-byte request with a correct checksum.
  Audience Classify(std::span<const std::uint8_t> request) const;
  // Carries out a request Classify did not give kNobody for and returns the
  // reply it would send.
  Bytes Execute(std::span<const std::uint8_t> request);

 private:
  Bytes ReadRegisters(std::span<const std::uint8_t> request);
  Bytes WriteRegister(std::span<const std::uint8_t> request);
  Bytes ReportAddress(std::span<const std::uint8_t> request) const;
  std::uint16_t ValueAsRead(int index);

  std::uint8_t address_ = 1;
  std::array<std::uint16_t, kRegisterCount> registers_{};
  std::array<int, kRegisterCount> drift_{};
  std::minstd_rand driftSource_;
};

}  // namespace sim
