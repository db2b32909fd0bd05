#include "ui/message_box.h"

#include <QMessageBox>

namespace {
MessageSink& Sink() {
  static MessageSink sink;
  return sink;
}
}  // namespace

QString ApplicationTitle() { return QStringLiteral("二氧化碳传感器工具软件"); }

void SetMessageSink(MessageSink sink) { Sink() = std::move(sink); }

void ShowMessage(QWidget* parent, const QString& text, const QString& title, MessageIcon icon) {
  if (Sink()) {
    Sink()({text, title, icon});
    return;
  }
  QMessageBox box(icon == MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                  title, text, QMessageBox::NoButton, parent);
  // Our own text, so the button reads the same whatever the system's locale.
  box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
  box.exec();
}
