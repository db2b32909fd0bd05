// What every sender does with its frame: checksum into the window state,
// the sent line into the monitor, the bytes onto the wire.
#pragma once

#include <cstdint>

#include "modbus/frame.h"

class SerialComm;
class Window;

// Bytes 0-5 as given and the checksum, which also lands in HiByte and LoByte.
Frame BuildRequest(Window& w, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                   std::uint8_t b4, std::uint8_t b5);

// CmdHex := the sent line of frame.
void RenderSentLine(Window& w, const Frame& frame);

// The port prepared as PreparePort(SerialComm&) does, and an address reply
// still being collected is dropped with the input: it belongs to the request
// before.
void PreparePort(Window& w);

void SendFrame(SerialComm& port, const Frame& frame);

// Readings wait for their reply behind the yellow lamp; when the port is found
// closed first, this says so, shows the red lamp and stops polling from sending.
void ReportPortClosed(Window& w);

// Configuration frames: shown, armed for 6 bytes, and sent under the green
// lamp at once, as there is no reading to wait for; red, silently, when closed.
void ShowAndSendConfiguration(Window& w, const Frame& frame);
