// How long the request and its reply take on a real line, the floor that no
// client can go below.
#pragma once

// The tool's usual rate, and the next one up for comparison.
inline constexpr int kToolBaud = 9600;
inline constexpr int kFasterBaud = 19200;

struct WireTime {
  int baud = 0;
  double framesMs = 0;   // the characters of both frames
  double silenceMs = 0;  // the quiet interval in front of each frame
  double totalMs = 0;
};

// 10 bits a character (start, 8 data, stop); 3.5 character times of silence
// before each of the two frames.
WireTime WireTimeFor(int baud, int requestBytes = 8, int replyBytes = 9);
