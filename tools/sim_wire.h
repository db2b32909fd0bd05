// The timing of the simulated line. At memory speed, the default, replies go
// out whole the moment they are due, as a pseudo-terminal carries them.
// Wire-true, the line is as slow as a real one at the module's rate: a request
// has arrived only once its bytes could have crossed the wire, the module
// keeps 3.5 character times of silence before it answers, and its bytes leave
// one character time apart. Pure timing on given clock readings; SimModule
// reads the clock and does the writing.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "sim_slave.h"

namespace sim {

// A character is 10 bits on the line: start bit, 8 data bits, stop bit.
// Rounded up, so a wire-true line is never faster than the real one.
Clock::duration CharacterTime(int baud);

struct Outgoing {
  Clock::time_point due;  // none of it on the line before this
  Bytes bytes;
  std::optional<Clock::time_point> requestReadAt;  // set for a reply: its answer time
};

class Wire {
 public:
  using Writer = std::function<void(std::span<const std::uint8_t>)>;

  // The line's rate in bits per second; 0 for memory speed. A reply half
  // sent when the line turns to memory speed goes out whole at the next Send.
  void SetBaud(int baud);
  int Baud() const { return baud_; }

  // Notes `byteCount` bytes read from the tool at `readAt` and returns when a
  // request they complete may be answered: at once at memory speed; wire-true
  // once they have crossed the wire behind any still crossing, plus 3.5
  // character times of silence.
  Clock::time_point Receive(Clock::time_point readAt, std::size_t byteCount);

  // Queues bytes to send; items due at the same moment go out in the order
  // they were posted, and an item is never interleaved with another.
  void Post(Outgoing item);
  // When Send next has something to do; nothing when all is sent.
  std::optional<Clock::time_point> NextAt() const;
  // Writes what is due by `now`: every due item whole at memory speed, at
  // most one byte wire-true. Each byte goes out when it has crossed the
  // wire, one character time after the byte before it. Returns the items
  // finished.
  std::vector<Outgoing> Send(Clock::time_point now, const Writer& write);
  // Forgets everything queued or half sent, as when the line is gone.
  void Clear();

 private:
  std::optional<Clock::time_point> NextByteAt() const;

  int baud_ = 0;
  Clock::duration characterTime_{};    // zero at memory speed
  Clock::time_point inboundFreeAt_{};  // the request bytes read so far have crossed by then
  Clock::time_point nextByteAt_{};     // one character time after the last byte sent
  std::vector<Outgoing> pending_;      // sorted by due time
  std::optional<Outgoing> onLine_;     // wire-true: the item being sent
  std::size_t sentOfOnLine_ = 0;
};

}  // namespace sim
