// The one road every request takes from its handler to the wire: a handler
// reads its boxes and checks them, a maker of modbus/request.h builds the
// Request, and SendRequest puts it on the port; the receive handler decodes
// the reply against the request recorded here.
#pragma once

#include "modbus/request.h"

class Window;

// The lamp a sender shows once its frame is on the wire.
enum class SentLamp {
  kAwaitingReply,  // yellow: a reading or parameter is on its way back
  kSent,           // green: a configuration frame went out
};

// Prepares the port (receive events off, unread input and any half-collected
// address reply dropped), records the request in the window state (CmdKind,
// the checksum in HiByte and LoByte, RecvThreshold, CmdHex, and the request
// its reply is judged against), arms the receive threshold from it, sends it
// under `lamp` when the port is open, or shows the red lamp and sends nothing
// when it is closed, and shows the frame in txtCommand.
void SendRequest(Window& w, const Request& request, SentLamp lamp);

// Readings look at the port first: found closed, this says so, shows the red
// lamp and stops polling from sending.
void ReportPortClosed(Window& w);
