// Which device file stands for port number n.
#pragma once

#include <QString>

// On Linux the first that exists of <programDir>/ports/comN, /dev/ttyUSB{n-1},
// /dev/ttyACM{n-1}, /dev/ttyS{n-1}; the last one when none exists. COMn on Windows.
QString ResolvePortDevice(const QString& programDir, int n);
