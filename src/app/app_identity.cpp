#include "app/app_identity.h"

#include <QApplication>
#include <QIcon>

#include "ui/lamp.h"

void SetApplicationIdentity() {
  QApplication::setApplicationName(QStringLiteral("tr8640k-tool"));
  // Deliberately no application display name: the toolkit appends it to every
  // window title on X11 and Wayland, and message boxes must show their own
  // title and nothing else.
  QApplication::setWindowIcon(QIcon(LampPixmap(LampColor::Green, 64)));
}
