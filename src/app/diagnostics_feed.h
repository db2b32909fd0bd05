// What the diagnostics panel hears of the window's traffic: every frame sent
// and every CO2 reading shown (the bytes that arrive come straight from the
// port's tap). It only listens: nothing here changes what is sent or shown.
#pragma once

#include "modbus/frame.h"
#include "modbus/reply.h"

class Window;

// A frame just handed to the port. Its last byte is taken to leave the line
// one frame's wire time later at the port's rate.
void NoteSentToDiagnostics(Window& w, const Frame& frame);

// The reading a reply put into txtValue(0), if it put one there.
void NoteReadingToDiagnostics(Window& w, const ReplyEffect& effect);
