/*
 * Sets the application's names and icon and installs a Chinese qtbase translation when one loads,
 * matching the tool's own start-up.
 */
#include "tool_application.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "ui/lamp.h"

void SetUpLikeTheTool(QTranslator& texts) {
  QApplication::setApplicationName(QStringLiteral("tr8640k-tool"));
  QApplication::setApplicationDisplayName(QStringLiteral("二氧化碳传感器工具软件"));
  // A green lamp drawn at 64 pixels serves as the icon for every window.
  QApplication::setWindowIcon(QIcon(LampPixmap(LampColor::Green, 64)));
  if (texts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                 QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&texts);
}
