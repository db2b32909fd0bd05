/*
 * Maps a port number to the device file the serial port opens, trying candidates in a fixed order.
 */
#include "serial/device_path.h"

#include <QDir>
#include <QFileInfo>

QString ResolvePortDevice(const QString& programDir, int n) {
#ifdef Q_OS_WIN
  Q_UNUSED(programDir);
  return QStringLiteral("COM%1").arg(n);
#else
  // Port numbers count from 1 and device numbers from 0, so port 1 tries ttyUSB0.
  const QString candidates[] = {
      QDir(programDir).filePath(QStringLiteral("ports/com%1").arg(n)),
      QStringLiteral("/dev/ttyUSB%1").arg(n - 1),
      QStringLiteral("/dev/ttyACM%1").arg(n - 1),
      QStringLiteral("/dev/ttyS%1").arg(n - 1),
  };
  for (const QString& path : candidates) {
    if (QFileInfo::exists(path)) return path;
  }
  return candidates[3];
#endif
}
