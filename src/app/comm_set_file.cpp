#include "app/comm_set_file.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {
// The line is a dozen bytes; a first line longer than this cannot hold two
// 16-bit numbers, so a huge file is never read whole.
constexpr qint64 kMaxRead = 4096;
}  // namespace

QString CommSetPath(const QString& programDir) {
  return QDir(programDir).filePath(QStringLiteral("comm.set"));
}

CommSetContent ReadCommSetFile(const QString& programDir) {
  QFile file(CommSetPath(programDir));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray head = file.read(kMaxRead + 1);
  const bool truncated = head.size() > kMaxRead;
  head.truncate(kMaxRead);
  return ParseCommSet(std::string_view(head.constData(), static_cast<std::size_t>(head.size())),
                      truncated);
}

bool WriteCommSetFile(const QString& programDir, qint16 port, qint16 rate) {
  const std::string line = FormatCommSet(port, rate);
  // Written beside the old file and renamed over it, so a crash mid-save never
  // leaves a half-written file. A read-only folder with a writable file falls
  // back to writing the file in place.
  QSaveFile file(CommSetPath(programDir));
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(line.data(), static_cast<qint64>(line.size())) !=
      static_cast<qint64>(line.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}
