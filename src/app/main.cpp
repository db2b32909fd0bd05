#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "app/app_identity.h"
#include "app/frm_main.h"

namespace {

// Without a display the toolkit aborts with a message a technician cannot act on.
bool DisplayAvailable() {
#if defined(Q_OS_LINUX)
  const auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#else
  return true;
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!DisplayAvailable()) {
    std::fputs(
        "tr8640k-tool: no graphical display found (DISPLAY is not set).\n"
        "Start it from a desktop session, or without a screen: xvfb-run -a tr8640k-tool\n",
        stderr);
    return 2;
  }
  QApplication app(argc, argv);
  SetApplicationIdentity();

  // The toolkit's own texts (context menus, dialog buttons) in Chinese too.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                   QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);

  frmMain window(QApplication::applicationDirPath());
  window.show();
  return QApplication::exec();
}
