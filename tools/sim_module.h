// A simulated TR8640K module answering MODBUS RTU on a pseudo-terminal, with
// faults to order, for tests and demos of the service tool.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "sim_faults.h"
#include "sim_pty.h"
#include "sim_slave.h"
#include "sim_wire.h"

struct SimStats {
  std::uint64_t requests = 0;  // frames with a correct checksum, for any station
  std::uint64_t replies = 0;   // replies written, whole, damaged or late
  std::uint64_t dropped = 0;   // the counts below are of injected faults only
  std::uint64_t corrupted = 0;
  std::uint64_t cut = 0;
  std::uint64_t delayed = 0;
  std::uint64_t stray = 0;       // unasked writes
  std::uint64_t exceptions = 0;  // "device failure" replies
  // Wire-true: requests sent at a rate other than the module's own, counted
  // in `requests` too but not heard as requests, so never carried out.
  std::uint64_t wrongRate = 0;
};

class SimModule {
 public:
  // Opens the pseudo-terminal; throws std::system_error. Answers nothing
  // before Start().
  SimModule();
  ~SimModule();
  SimModule(const SimModule&) = delete;
  SimModule& operator=(const SimModule&) = delete;

  // The device the tool opens; still returned after HangUp().
  std::string SlavePath() const;
  // A slave descriptor held for tcgetattr, showing the line settings the tool
  // chose; -1 after HangUp().
  int SlaveFd() const;
  // The rate the tool set on the line, in bits per second, 14400 included;
  // -1 after HangUp().
  int LineRate() const;

  void Start();
  void Stop();

  // Station address, 1..249 (std::invalid_argument otherwise); default 1.
  void SetAddress(std::uint8_t address);
  std::uint8_t Address() const;
  // Registers 0..15 (std::out_of_range otherwise), as reads return them.
  void SetRegister(int index, std::uint16_t value);
  std::uint16_t Register(int index) const;
  // Makes reads of a register wander up to `amplitude` around its value.
  void SetRegisterDrift(int index, int amplitude);

  // Wire-true mode makes the line as slow as a real one at the module's own
  // rate: a request has arrived once its bytes could have crossed the wire,
  // 3.5 character times of silence follow, then the reply leaves one byte a
  // character time (10 bits). A request sent while the line is set to another
  // rate is not answered, as a real module would not understand it. Off by
  // default: any rate, memory speed.
  void SetWireTrue(bool on);
  // The module's own rate, used in wire-true mode; default 9600. Throws
  // std::invalid_argument unless positive.
  void SetBaudRate(int baud);
  int BaudRate() const;

  // Faults for the next n replies. A new call replaces a count still pending.
  // An exception reply replaces the request's effect; a drop leaves the other
  // counts for the replies after it.
  void DropNext(int n = 1);
  void CorruptNext(int n = 1);
  void CutNext(int keepBytes, int n = 1);
  // Answers late (wire-true: this much after the usual silence) without
  // holding up the requests that follow.
  void DelayNext(std::chrono::milliseconds delay, int n = 1);
  void SetExceptionNext(int n = 1);
  // Each reply not claimed by a counted fault gets, with this probability, one
  // of: drop, corrupt, cut, delay (50..1000 ms), noise after it, exception.
  void SetRandomFaults(double probability, std::uint32_t seed);
  // Written unasked as soon as the module's thread wakes (on Start() if it is
  // not running).
  void SendStray(std::vector<std::uint8_t> bytes);
  // Closes the line for good, as a pulled USB adapter: the tool's descriptor
  // then reads EOF or EIO and polls POLLHUP. Returns once it is closed.
  void HangUp();

  SimStats Stats() const;
  // The last 10,000 requests with a correct checksum, oldest first.
  std::vector<std::vector<std::uint8_t>> ReceivedFrames() const;
  // When the module read the last byte of each request that ReceivedFrames()
  // keeps, in the same order and as many, for the spacing of a client's polls.
  std::vector<sim::Clock::time_point> RequestTimes() const;
  // For each reply written: from reading the request's last byte to writing
  // the reply's last byte.
  std::vector<std::chrono::nanoseconds> AnswerTimes() const;
  void ClearAnswerTimes();

  // Waits until `count` requests have come in since construction and been
  // dealt with: answered at memory speed, the answer queued wire-true. False
  // on timeout.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout);

 private:
  void Notify();
  void Run();
  bool HandleCommands();  // false when asked to stop
  void SyncWire();        // with mutex_ held
  void ReadRequests();
  void RecordRequest(const sim::Bytes& request, sim::Clock::time_point readAt);
  void HandleRequest(const sim::Bytes& request, sim::Clock::time_point readAt,
                     sim::Clock::time_point answerAt);
  void SendDue(sim::Clock::time_point now);  // with mutex_ held
  void WriteToLine(std::span<const std::uint8_t> bytes);
  void CloseLine();

  sim::PtyPair pty_;
  int wakeFd_ = -1;  // an eventfd that wakes the module's thread
  std::thread thread_;

  // Used by the module's thread only.
  sim::FrameAssembler assembler_;
  sim::Clock::duration quietFor_{};  // spent waiting for bytes since the last ones
  sim::Wire wire_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool running_ = false;
  bool stopRequested_ = false;
  bool hangUpRequested_ = false;
  bool hungUp_ = false;
  std::vector<sim::Bytes> strayQueue_;
  sim::ModbusSlave slave_;
  sim::FaultPlan faults_;
  bool wireTrue_ = false;
  int baudRate_ = 9600;
  SimStats stats_;
  std::deque<sim::Bytes> receivedFrames_;
  std::deque<sim::Clock::time_point> requestTimes_;  // alongside receivedFrames_
  std::vector<std::chrono::nanoseconds> answerTimes_;
};
