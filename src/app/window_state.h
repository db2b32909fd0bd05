// The variables the window's handlers share, at their starting values.
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <vector>

#include "modbus/request.h"

struct WindowState {
  qint16 CommNum = 0;   // n of the device COMn in use
  qint16 CommRate = 0;  // baud rate; 0 stands for 9600 at start-up
  // The names are the wrong way round: HiByte holds the checksum's low-order
  // byte, which goes out first, and LoByte its high-order byte.
  std::optional<int> HiByte;   // low-order byte of the last checksum (frame byte 6)
  quint8 LoByte = 0;           // high-order byte of the last checksum (frame byte 7)
  bool PortReady = false;      // a port has been opened and polling may send
  QString CmdHex;              // the sent line while a sender renders it
  qint16 CmdKind = kKindNone;  // kind of the last request sent
  qint16 RecvThreshold = 0;    // receive threshold worked out for the last request
  qint32 RecvCount = 0;        // port events counted
  qint16 ParamIndex = 0;       // parameter row whose read went out last
  // The request sent last, as it went out: its reply is checked and decoded
  // against it, not against what has been typed since. Its kind is CmdKind.
  Request LastRequest;
  // The bytes so far of an address reply that may still be arriving in pieces;
  // empty otherwise.
  std::vector<std::uint8_t> AddressReplySoFar;
};
