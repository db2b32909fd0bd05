// The traffic log as a read-only text view, one line per frame, newest at the
// bottom: selectable, Ctrl+C copies the selection. A text view rather than an
// item list because it gives partial selection, copying and the line bound for
// free, and appending a few lines costs only those lines.
#pragma once

#include <QPlainTextEdit>
#include <cstdint>

class TrafficLog;

class TrafficList : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TrafficList(QWidget* parent = nullptr);

  // True when the log holds lines this view does not show yet.
  bool Behind(const TrafficLog& log) const;

  // Adds the lines the log appended since the last call. Only when more came
  // meanwhile than the log still holds (or the log was cleared) is the text
  // built afresh from the log's lines. The view follows the newest line
  // unless the reader has scrolled up.
  void CatchUp(const TrafficLog& log);

  // Empties the view, after the log was cleared.
  void Reset();

  int LineCount() const;

 private:
  std::uint64_t shown_ = 0;  // the log's LinesAppended() the view reflects
  bool followBottom_ = true;
};
