#include "ui/traffic_list.h"

#include <QFont>
#include <QScrollBar>
#include <QTextDocument>

#include "diag/traffic_log.h"

TrafficList::TrafficList(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setMaximumBlockCount(static_cast<int>(TrafficLog::kMaxLines));
  // Every append would otherwise stay on the undo stack for as long as the view lives.
  setUndoRedoEnabled(false);
  setTabChangesFocus(true);
  QFont mono(QStringLiteral("DejaVu Sans Mono"));
  mono.setStyleHint(QFont::Monospace);
  setFont(mono);

  // Following is decided by where the reader left the view, so it also holds
  // while the panel is hidden and the view catches up on being shown.
  QScrollBar* bar = verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this,
          [this, bar](int value) { followBottom_ = value >= bar->maximum(); });
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
    if (followBottom_) bar->setValue(maximum);
  });
}

bool TrafficList::Behind(const TrafficLog& log) const { return log.LinesAppended() != shown_; }

void TrafficList::CatchUp(const TrafficLog& log) {
  const std::uint64_t appended = log.LinesAppended();
  if (appended == shown_) return;
  const std::deque<LogLine>& lines = log.Lines();
  std::size_t from = 0;
  if (appended < shown_ || appended - shown_ > lines.size()) {
    // Lines came and went unseen: what the view holds no longer joins on.
    clear();
  } else {
    from = lines.size() - static_cast<std::size_t>(appended - shown_);
  }
  QString text;
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (i != from) text.push_back(QLatin1Char('\n'));
    text += QString::fromStdString(FormatLogLine(lines[i]));
  }
  if (from < lines.size()) appendPlainText(text);
  shown_ = appended;
}

void TrafficList::Reset() {
  clear();
  shown_ = 0;
}

int TrafficList::LineCount() const { return document()->isEmpty() ? 0 : document()->blockCount(); }
