// Wall times as local time text. Digits are written by hand, so the process
// locale never changes them; the time zone is the process's (TZ).
#pragma once

#include <chrono>
#include <string>

// "14:05:09.042": time of day with milliseconds.
std::string FormatClockTime(std::chrono::system_clock::time_point t);

// "2024-05-01T14:05:09.042+08:00": ISO 8601 local time with milliseconds and
// the zone's offset, so a reading stays unambiguous across a DST change.
std::string FormatIsoLocalTime(std::chrono::system_clock::time_point t);
