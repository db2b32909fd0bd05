// What the tool's process uses while nobody asks anything of it.
#pragma once

#include <cstdint>

class QWidget;

struct IdleSample {
  std::int64_t cpuNs = 0;
  std::int64_t wallNs = 0;
  std::int64_t wakeUps = 0;
};

// Runs the event loop for `ms`, after a short pause that lets the repaints
// still due from earlier work finish.
IdleSample MeasureIdle(std::int64_t ms);

// Shows a second window and makes it the active one, as when the user turns
// to another program; false if `window` stayed active.
bool MakeAnotherWindowActive(QWidget& window, QWidget& other);
