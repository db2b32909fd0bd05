// Every message the window shows goes through here, so tests can record
// messages instead of blocking on a modal box.
#pragma once

#include <QString>
#include <functional>

class QWidget;

enum class MessageIcon { None, Exclamation };

struct ShownMessage {
  QString text;
  QString title;
  MessageIcon icon = MessageIcon::None;
};

// Title of every box that has none of its own.
QString ApplicationTitle();

// A modal box with one button "确定"; returns when it is closed.
void ShowMessage(QWidget* parent, const QString& text, const QString& title = ApplicationTitle(),
                 MessageIcon icon = MessageIcon::None);

// Replaces the modal box by sink until reset with an empty function.
using MessageSink = std::function<void(const ShownMessage&)>;
void SetMessageSink(MessageSink sink);
