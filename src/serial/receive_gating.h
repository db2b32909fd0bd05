// The port procedures every sender and the port selection share: they touch
// the port alone, never the window.
#pragma once

#include <QString>
#include <QtGlobal>

class SerialComm;

// "9600,N,8,1" for a rate of 9600.
QString LineSettingsText(qint16 rate);

// Arms receive events on a port just opened: every byte that arrives unasked
// still reaches the receive handler and the monitor.
void OpenOnComm(SerialComm& port);

// Receive events off and unread input discarded, before a frame is built.
void PreparePort(SerialComm& port);
