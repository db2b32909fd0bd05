// The naming rule of every control: objectName and accessibleDescription
// carry the control's own name, for tests and assistive tools; accessibleName
// is what a person hears (a caption, a button's text; labels none).
#pragma once

#include <QString>

template <typename W>
W* Named(W* widget, const QString& name, const QString& spoken = QString()) {
  widget->setObjectName(name);
  widget->setAccessibleDescription(name);
  widget->setAccessibleName(spoken);
  return widget;
}
