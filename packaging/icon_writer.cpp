// tr8640k-icon-writer OUTDIR SIZE...: the program's icon is the green status
// lamp, drawn by the same code the window uses, so the two never drift apart.
#include <QDir>
#include <QGuiApplication>
#include <QString>
#include <cstdio>

#include "ui/lamp.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kSmallest = 16;
constexpr int kLargest = 1024;

int Usage() {
  std::fputs("usage: tr8640k-icon-writer OUTDIR SIZE...\n", stderr);
  return kUsageError;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) return Usage();
  // Runs during the build, which often has no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  const QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!dir.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "tr8640k-icon-writer: cannot create %s\n", argv[1]);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
    if (!ok || size < kSmallest || size > kLargest) return Usage();
    const QString path = dir.filePath(QStringLiteral("tr8640k-tool-%1.png").arg(size));
    if (!LampPixmap(LampColor::Green, size).save(path, "PNG")) {
      std::fprintf(stderr, "tr8640k-icon-writer: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
