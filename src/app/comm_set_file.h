// comm.set in the program's own directory.
#pragma once

#include <QString>

#include "app/comm_set_format.h"

QString CommSetPath(const QString& programDir);

// Missing or unreadable gives an incomplete content with nothing read.
CommSetContent ReadCommSetFile(const QString& programDir);

// Replaces the whole file; false when it could not be written.
bool WriteCommSetFile(const QString& programDir, qint16 port, qint16 rate);
