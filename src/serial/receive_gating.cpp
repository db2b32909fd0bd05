/*
 * Small port procedures shared by the senders and the port selection, touching only the
 * SerialComm.
 */
#include "serial/receive_gating.h"

#include "serial/serial_comm.h"

QString LineSettingsText(qint16 rate) { return QStringLiteral("%1,N,8,1").arg(rate); }

void OpenOnComm(SerialComm& port) {
  port.setRThreshold(1);
  port.setInputMode(1);
}

void PreparePort(SerialComm& port) {
  port.setInBufferCount(0);
  port.setInputLen(0);
  port.setInputMode(1);
  // Threshold 0 turns receive events off, after the input has been discarded.
  port.setRThreshold(0);
}
