/*
 * Builds the main window's controls at fixed pixel positions and hands back pointers to them in a
 * FormControls. BuildMainForm greys the window, then runs eight builders, one per group box. Each
 * builder creates its QGroupBox at an absolute rectangle and fills it through small helpers that
 * name, place and store every widget. A few widths come from font measurement rather than
 * constants: WidthToShow sizes a QLineEdit to show "255" whole, and CaptionAroundBox stretches a
 * caption's run of blanks so the old-address box fits inside the sentence.
 */
#include "ui/main_form.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtMath>
#include <algorithm>

#include "ui/drop_down_list.h"
#include "ui/lamp.h"
#include "ui/named.h"

namespace {

// Shared by the window, the reading panel, the lamps and the counters, so an opaque fill matches
// whatever lies behind it.
const QColor kWindowGrey(224, 224, 224);
// The widest address, station, function code or register byte a box must show.
const QString kWidestByte = QStringLiteral("255");

// The short slanted stroke that makes the two counters read as a fraction.
class SlantedLine : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // The stroke runs from top right to bottom left, inset 2 pixels sideways and 1 vertically so the
  // 1.5-pixel pen is not clipped; at 12x24 it goes from (10,1) to (2,23).
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawLine(QPointF(width() - 2.0, 1.0), QPointF(2.0, height() - 1.0));
  }
};

// A caption with a box sitting in its run of blanks. The text stays the
// caption's own; only the blank run is painted as wide as the box needs, since
// a handful of spaces in most fonts is narrower than a box showing "255".
class CaptionAroundBox : public QLabel {
 public:
  using QLabel::QLabel;

  // Where the blank run starts, from the label's left edge.
  int blankStart() const { return fontMetrics().horizontalAdvance(head()); }
  // This is the width the spaces themselves take in the label's font: the text up to and including
  // the last space, less the head. For "将地址       改为" it is the seven blanks' advance.
  int naturalBlankWidth() const {
    return fontMetrics().horizontalAdvance(text().left(tailStart())) - blankStart();
  }
  // The label is resized to head, blank run and tail plus 4 spare pixels, keeping its height. Once
  // a width of 0 or more is set, paintEvent stops using QLabel's own drawing and uses the split
  // drawing below.
  void setBlankWidth(int width) {
    blankWidth_ = width;
    resize(blankStart() + width + fontMetrics().horizontalAdvance(tail()) + 4, height());
    update();
  }

 protected:
  // While no blank width is set, the label paints as a plain QLabel. Afterwards the head is drawn
  // at the left and the tail is shifted right by blankStart plus the blank width, so the spaces
  // are never drawn at all.
  void paintEvent(QPaintEvent* event) override {
    if (blankWidth_ < 0) {
      QLabel::paintEvent(event);
      return;
    }
    QPainter painter(this);
    const QRect area = contentsRect();
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    style()->drawItemText(&painter, area, flags, palette(), isEnabled(), head(), foregroundRole());
    style()->drawItemText(&painter, area.adjusted(blankStart() + blankWidth_, 0, 0, 0), flags,
                          palette(), isEnabled(), tail(), foregroundRole());
  }

 private:
  // The tail begins after the last space and the head ends at the first, so several spaces in a
  // row count as one blank run.
  int tailStart() const { return static_cast<int>(text().lastIndexOf(QLatin1Char(' '))) + 1; }
  QString head() const { return text().left(text().indexOf(QLatin1Char(' '))); }
  QString tail() const { return text().mid(tailStart()); }

  // -1 means no width has been set, and the label paints as an ordinary QLabel.
  int blankWidth_ = -1;
};

// Width at which box shows text whole in its own font, without scrolling it:
// the style's frame and the box's text margins, then the editor's own inset
// of 2 pixels a side and the caret's pixel after the text.
int WidthToShow(const QLineEdit* box, const QString& text) {
  // A sample 100x22 rectangle is used; only its width minus the contents rectangle's width is
  // kept, which is what the style's frame costs.
  QStyleOptionFrame frame;
  frame.initFrom(box);
  frame.rect = QRect(0, 0, 100, 22);
  frame.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, box);
  frame.state |= QStyle::State_Sunken;
  const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &frame, box);
  const QMargins margins = box->textMargins();
  // For example, with a 96-pixel contents rectangle and no text margins the frame costs 4; adding
  // 5 and an advance of 20 for "255" gives 29.
  const int frameCost = frame.rect.width() - contents.width() + margins.left() + margins.right();
  constexpr int kInsetAndCaret = 2 * 2 + 1;
  return frameCost + kInsetAndCaret + qCeil(QFontMetricsF(box->font()).horizontalAdvance(text));
}

// The families are tried in order, so the CJK serif and sans faces step in where SimSun is not
// installed.
QFont SongTi(double points, bool bold = false) {
  QFont font;
  font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"),
                    QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

QFont ArialFont(double points) {
  QFont font;
  font.setFamilies(
      {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setPointSizeF(points);
  return font;
}

// Indexed("Label8", 3) gives "Label8(3)". That is the object name under which a control held in
// one of FormControls' arrays or maps is found.
QString Indexed(const char* name, int index) {
  return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// A group's spoken name is its caption.
QGroupBox* Group(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
  auto* box = Named(new QGroupBox(caption, parent), QLatin1String(name), caption);
  box->setGeometry(geometry);
  return box;
}

// A label gets no spoken name, since Named defaults it to empty.
QLabel* Label(QWidget* parent, const QString& name, const QString& text, QRect geometry) {
  auto* label = Named(new QLabel(text, parent), name);
  label->setGeometry(geometry);
  return label;
}

// Only WindowText changes, in the label's own palette, so the font and other roles stay as they
// were.
QLabel* RedLabel(QWidget* parent, const QString& name, const QString& text, QRect geometry) {
  auto* label = Label(parent, name, text, geometry);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::red);
  label->setPalette(palette);
  return label;
}

QLineEdit* TextBox(QWidget* parent, const QString& name, const QString& text,
                   const QString& caption, QRect geometry) {
  auto* box = Named(new QLineEdit(text, parent), name, caption);
  box->setGeometry(geometry);
  return box;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& text, QRect geometry) {
  auto* button = Named(new QPushButton(text, parent), name, text);
  button->setGeometry(geometry);
  return button;
}

// The selection is cleared first, because selecting index -1 empties an editable field. designText
// is written after that, so it shows with no entry selected even when it matches one, such as
// "COM4".
QComboBox* List(QWidget* parent, const char* name, const QStringList& entries,
                const QString& designText, const QString& caption, QRect geometry) {
  auto* combo = Named(new DropDownList(parent), QLatin1String(name), caption);
  combo->addItems(entries);
  combo->setCurrentIndex(-1);
  combo->setEditText(designText);
  combo->setGeometry(geometry);
  return combo;
}

// Without autoFillBackground, the palette's Window colour would not be painted behind the widget.
void Grey(QWidget* widget) {
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, kWindowGrey);
  widget->setPalette(palette);
}

// Every lamp is placed at (0,0) in its 16x16 holder, so the three lie exactly on top of one
// another.
QLabel* Lamp(QWidget* parent, const char* name, LampColor color, const QString& spoken) {
  auto* lamp = Named(new QLabel(parent), QLatin1String(name), spoken);
  lamp->setPixmap(LampPixmap(color));
  lamp->setGeometry(0, 0, 16, 16);
  lamp->setToolTip(QStringLiteral("数据采集通讯状态指示"));
  // Opaque on the holder's grey: the lamp brought to the front repaints
  // alone, not the two behind it and the holder as well.
  Grey(lamp);
  return lamp;
}

// The four fields run left to right. Their Label8 keys go 0, 3, 1, 2 across the row, so a key
// gives a label's name and not its position.
void BuildQuerySettings(FormControls& ui, QWidget* w) {
  ui.Frame10 = Group(w, "Frame10", QStringLiteral("MODBUS设置"), {8, 6, 384, 58});
  auto* f = ui.Frame10;
  struct Field {
    int label;
    QString caption;
    const char* box;
    QString text;
    QLineEdit** target;
  };
  const Field fields[] = {
      {0, QStringLiteral("设备地址"), "txtStationID", QStringLiteral("2"), &ui.txtStationID},
      {3, QStringLiteral("功 能 码"), "txtFunID", QStringLiteral("3"), &ui.txtFunID},
      {1, QStringLiteral("超始地址"), "txtStartID", QStringLiteral("0"), &ui.txtStartID},
      {2, QStringLiteral("数据长度"), "txtDataLength", QStringLiteral("2"), &ui.txtDataLength},
  };
  int x = 8;
  for (const Field& field : fields) {
    ui.Label8[field.label] =
        Label(f, Indexed("Label8", field.label), field.caption, {x, 24, 56, 22});
    QLineEdit* box = TextBox(f, QLatin1String(field.box), field.text, field.caption, {});
    // Each box is at least 34 pixels wide, or wider if the font needs more to show "255". If
    // WidthToShow gives 30, the width is 34 and the next label starts at 8 + 56 + 34 + 4 = 102.
    const int width = std::max(34, WidthToShow(box, kWidestByte));
    box->setGeometry(x + 56, 24, width, 22);
    *field.target = box;
    x += 56 + width + 4;
  }
}

// Only the carbon dioxide reading is shown. Temperature, humidity and pressure are placed below
// the panel, so the code can fill them without them appearing.
void BuildReadingPanel(FormControls& ui, QWidget* w) {
  ui.Frame2 = Group(w, "Frame2", QStringLiteral("观察窗"), {8, 70, 384, 200});
  ui.PictureShow = Named(new QWidget(ui.Frame2), QStringLiteral("PictureShow"));
  ui.PictureShow->setGeometry(8, 22, 368, 170);
  Grey(ui.PictureShow);
  QWidget* p = ui.PictureShow;

  ui.lblDanWei[2] =
      Label(p, Indexed("lblDanWei", 2), QStringLiteral("二氧化碳"), {16, 14, 200, 34});
  ui.lblDanWei[2]->setFont(SongTi(18));
  ui.txtValue[0] = TextBox(p, Indexed("txtValue", 0), QStringLiteral("0"),
                           QStringLiteral("二氧化碳"), {16, 60, 250, 80});
  ui.txtValue[0]->setFont(SongTi(36));
  // Opaque, so a new reading repaints the box and not the panel behind it.
  ui.txtValue[0]->setAutoFillBackground(true);
  ui.lblDanWei[0] = RedLabel(p, Indexed("lblDanWei", 0), QStringLiteral("ppm"), {276, 94, 80, 34});
  ui.lblDanWei[0]->setFont(ArialFont(18));

  // Laid out below the panel's lower edge: they receive values but are never seen.
  const int below = p->height() + 20;
  ui.lblDanWei[1] =
      Label(p, Indexed("lblDanWei", 1), QStringLiteral("温     度"), {16, below, 90, 24});
  ui.txtValue[1] = TextBox(p, Indexed("txtValue", 1), QStringLiteral("0"),
                           QStringLiteral("温     度"), {110, below, 120, 24});
  ui.lblDanWei[3] = Label(p, Indexed("lblDanWei", 3), QStringLiteral("℃"), {236, below, 40, 24});
  ui.lblDanWei[5] =
      Label(p, Indexed("lblDanWei", 5), QStringLiteral("湿     度"), {16, below + 30, 90, 24});
  ui.txtValue[2] = TextBox(p, Indexed("txtValue", 2), QStringLiteral("0"),
                           QStringLiteral("湿     度"), {110, below + 30, 120, 24});
  // lblDanWei[4] and lblDanWei[10] are created with no text.
  ui.lblDanWei[4] = Label(p, Indexed("lblDanWei", 4), QString(), {236, below + 30, 40, 24});
  ui.lblDanWei[7] =
      Label(p, Indexed("lblDanWei", 7), QStringLiteral("气     压"), {16, below + 60, 90, 24});
  ui.txtValue[3] = TextBox(p, Indexed("txtValue", 3), QStringLiteral("0"),
                           QStringLiteral("气     压"), {110, below + 60, 120, 24});
  ui.lblDanWei[10] = Label(p, Indexed("lblDanWei", 10), QString(), {236, below + 60, 40, 24});
  // Out of sight, so no Tab stop either: focus there would vanish from the screen.
  for (int k = 1; k <= 3; ++k) ui.txtValue[k]->setFocusPolicy(Qt::NoFocus);
}

void BuildPortSettings(FormControls& ui, QWidget* w) {
  ui.Frame5 = Group(w, "Frame5", QStringLiteral("串口设置"), {400, 6, 352, 58});
  auto* f = ui.Frame5;
  ui.Label3 = Label(f, QStringLiteral("Label3"), QStringLiteral("串口号"), {8, 24, 44, 22});
  QStringList ports;
  // The list holds COM1 through COM16, in that order.
  for (int n = 1; n <= 16; ++n) ports << QStringLiteral("COM%1").arg(n);
  ui.Combo1 =
      List(f, "Combo1", ports, QStringLiteral("COM4"), QStringLiteral("串口号"), {52, 24, 80, 22});
  ui.Label5[2] = Label(f, Indexed("Label5", 2), QStringLiteral("波特率"), {140, 24, 44, 22});
  ui.Combo2 = List(f, "Combo2",
                   {QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("14400"),
                    QStringLiteral("19200")},
                   QStringLiteral("19200"), QStringLiteral("波特率"), {184, 24, 76, 22});
  ui.cmdCom = Button(f, QStringLiteral("cmdCom"), QStringLiteral("保存设置"), {268, 22, 76, 26});
}

// Each new child is appended to Picture2's children, so the green lamp, created last, starts on
// top. FrontLamp reads that same order.
void BuildStatus(FormControls& ui, QWidget* w) {
  ui.Frame6 = Group(w, "Frame6", QStringLiteral("运行状态指示"), {400, 70, 352, 52});
  auto* f = ui.Frame6;
  ui.Picture2 = Named(new QWidget(f), QStringLiteral("Picture2"));
  ui.Picture2->setGeometry(12, 24, 16, 16);
  // Created red, yellow, green: green starts in front of the other two.
  ui.imgNotConnected = Lamp(ui.Picture2, "imgNotConnected", LampColor::Red, QStringLiteral("红灯"));
  ui.ImgYellow = Lamp(ui.Picture2, "ImgYellow", LampColor::Yellow, QStringLiteral("黄灯"));
  ui.imgConnected = Lamp(ui.Picture2, "imgConnected", LampColor::Green, QStringLiteral("绿灯"));

  ui.lblErrCounter =
      Label(f, QStringLiteral("lblErrCounter"), QStringLiteral("0"), {44, 22, 80, 20});
  ui.lblErrCounter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The tooltip says error rate, but the handlers show every port event here.
  ui.lblErrCounter->setToolTip(QStringLiteral("误码率"));
  ui.Line1 = Named(new SlantedLine(f), QStringLiteral("Line1"));
  ui.Line1->setGeometry(128, 20, 12, 24);
  ui.lblCounter = Label(f, QStringLiteral("lblCounter"), QStringLiteral("0"), {144, 22, 80, 20});
  ui.lblCounter->setToolTip(QStringLiteral("测试统计"));
  // Opaque, so a new count or lamp repaints itself and not the whole group;
  // of fixed size, so a new count asks no layout pass of its parent.
  for (QWidget* often : {ui.Picture2, static_cast<QWidget*>(ui.lblErrCounter),
                         static_cast<QWidget*>(ui.lblCounter)}) {
    Grey(often);
    // The size is frozen at the one just set.
    often->setFixedSize(often->size());
  }
}

// The rows are 46 pixels apart, each with its red hint just under the value box. Row 2 is built
// like the others and then hidden. Its hint keys are 1, 3 and 6, so they do not collide with 7 and
// 13 in Frame12.
void BuildParameters(FormControls& ui, QWidget* w) {
  ui.Frame7 = Group(w, "Frame7", QStringLiteral("参数"), {400, 128, 352, 118});
  auto* f = ui.Frame7;
  struct Row {
    QString caption;
    QString value;
    QString writeText;
    int hintIndex;
    QString hint;
  };
  const Row rows[] = {
      {QStringLiteral("量程缩放系数"), QStringLiteral("1.0000"), QStringLiteral("写入"), 1,
       QStringLiteral("值范围为：0.2000-5.0000")},
      {QStringLiteral("偏移量"), QStringLiteral("0.00"), QStringLiteral("设置"), 3,
       QStringLiteral("值范围为：0-5000，默认为0")},
      {QStringLiteral("前级放大倍数"), QStringLiteral("1"), QStringLiteral("设置"), 6,
       QStringLiteral("值范围为：1,2,4,8,默认值为1，量程=20万/放大倍数")},
  };
  for (int i = 0; i < 3; ++i) {
    const Row& row = rows[i];
    // Row 0 sits at y 22, row 1 at 68 and row 2 at 114.
    const int y = 22 + 46 * i;
    ui.lblsetValue[i] = Label(f, Indexed("lblsetValue", i), row.caption, {8, y, 88, 22});
    ui.txtsetValue[i] =
        TextBox(f, Indexed("txtsetValue", i), row.value, row.caption, {96, y, 90, 22});
    // The buttons are 24 high and start one pixel above the 22-high box, so they are centred on
    // it.
    ui.cmdREAD[i] = Button(f, Indexed("cmdREAD", i), QStringLiteral("读出"), {194, y - 1, 70, 24});
    ui.cmdSet[i] = Button(f, Indexed("cmdSet", i), row.writeText, {270, y - 1, 70, 24});
    ui.Label2[row.hintIndex] =
        RedLabel(f, Indexed("Label2", row.hintIndex), row.hint, {96, y + 22, 250, 20});
    if (i == 2) {
      for (QWidget* hidden :
           {static_cast<QWidget*>(ui.lblsetValue[i]), static_cast<QWidget*>(ui.txtsetValue[i]),
            static_cast<QWidget*>(ui.cmdREAD[i]), static_cast<QWidget*>(ui.cmdSet[i]),
            static_cast<QWidget*>(ui.Label2[row.hintIndex])}) {
        hidden->setVisible(false);
      }
    }
  }
}

// The order here matters. The caption starts 0 wide, the box is measured, and setBlankWidth then
// resizes the caption. Only after that are blankStart and width() the values the two boxes are
// placed by.
void BuildAddress(FormControls& ui, QWidget* w) {
  ui.Frame12 = Group(w, "Frame12", QStringLiteral("设备地址修改操作"), {400, 252, 352, 80});
  auto* f = ui.Frame12;
  auto* caption =
      Named(new CaptionAroundBox(QStringLiteral("将地址       改为"), f), Indexed("Label2", 7));
  caption->setGeometry(8, 24, 0, 22);
  ui.Label2[7] = caption;
  // The old-address box sits in the caption's blank run, the new one after the caption.
  ui.txtSetID[0] =
      TextBox(f, Indexed("txtSetID", 0), QStringLiteral("1"), QStringLiteral("原设备地址"), {});
  // The box takes the natural blank less 3 pixels, or the width "255" needs if that is more. The
  // blank then grows to the box plus 3. For example, a natural blank of 40 and a need of 29 give a
  // box of 37 and a blank of 40, so the caption keeps its width.
  const int oldWidth =
      std::max(caption->naturalBlankWidth() - 3, WidthToShow(ui.txtSetID[0], kWidestByte));
  caption->setBlankWidth(oldWidth + 3);
  // The box starts 2 pixels into the blank run, which leaves 1 pixel between it and "改为".
  ui.txtSetID[0]->setGeometry(8 + caption->blankStart() + 2, 24, oldWidth, 22);
  ui.txtSetID[1] =
      TextBox(f, Indexed("txtSetID", 1), QStringLiteral("1"), QStringLiteral("目标设备地址"), {});
  // The target box starts 2 pixels after the caption's new right edge and is at least 44 wide.
  ui.txtSetID[1]->setGeometry(8 + caption->width() + 2, 24,
                              std::max(44, WidthToShow(ui.txtSetID[1], kWidestByte)), 22);
  ui.cmdChangeID =
      Button(f, QStringLiteral("cmdChangeID"), QStringLiteral("执行"), {194, 23, 70, 24});
  ui.cmdReadAdd =
      Button(f, QStringLiteral("cmdReadAdd"), QStringLiteral("读地址"), {270, 23, 70, 24});
  ui.Label2[13] =
      RedLabel(f, Indexed("Label2", 13), QStringLiteral("地址值范围为：1-249"), {8, 52, 250, 20});
}

void BuildQueryButtons(FormControls& ui, QWidget* w) {
  ui.Frame11 = Group(w, "Frame11", QStringLiteral("数据查询操作"), {8, 338, 744, 62});
  auto* f = ui.Frame11;
  ui.Label8[4] = Label(f, Indexed("Label8", 4), QStringLiteral("定时时长(ms)"), {12, 26, 90, 22});
  ui.txtTimerSet = TextBox(f, QStringLiteral("txtTimerSet"), QStringLiteral("1000"),
                           QStringLiteral("定时时长(ms)"), {104, 26, 80, 22});
  // The three command buttons share one bold 14.25-point face.
  const QFont buttonFont = SongTi(14.25, true);
  ui.comDoOnce = Button(f, QStringLiteral("comDoOnce"), QStringLiteral("单次"), {300, 20, 110, 34});
  ui.cmdOneM = Button(f, QStringLiteral("cmdOneM"), QStringLiteral("循环"), {440, 20, 110, 34});
  ui.cmdStopOnce =
      Button(f, QStringLiteral("cmdStopOnce"), QStringLiteral("停止"), {580, 20, 110, 34});
  for (QPushButton* b : {ui.comDoOnce, ui.cmdOneM, ui.cmdStopOnce}) b->setFont(buttonFont);
}

void BuildMonitor(FormControls& ui, QWidget* w) {
  ui.Frame1 = Group(w, "Frame1", QStringLiteral("二次开发命令观察窗口"), {8, 406, 744, 122});
  auto* f = ui.Frame1;
  ui.Label1 = Label(f, QStringLiteral("Label1"), QStringLiteral("发送命令:"), {12, 24, 70, 22});
  ui.txtCommand = TextBox(f, QStringLiteral("txtCommand"), QString(), QStringLiteral("发送命令:"),
                          {84, 24, 648, 22});
  ui.Label7 = Label(f, QStringLiteral("Label7"), QStringLiteral("接收命令:"), {12, 54, 70, 22});
  ui.txtState =
      Named(new QPlainTextEdit(f), QStringLiteral("txtState"), QStringLiteral("接收命令:"));
  ui.txtState->setGeometry(84, 54, 648, 58);
  ui.txtState->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // It holds the bytes received: Tab moves on rather than adding a tab character to them.
  ui.txtState->setTabChangesFocus(true);
  // If that family is missing, the Monospace style hint lets the font system pick another
  // fixed-pitch face, so the bytes stay in columns.
  QFont mono(QStringLiteral("DejaVu Sans Mono"));
  mono.setStyleHint(QFont::Monospace);
  ui.txtCommand->setFont(mono);
  ui.txtState->setFont(mono);
}

}  // namespace

// Every position is absolute, so the builder order does not affect layout. It does set creation
// order, and with it the default Tab order, from the MODBUS fields down to the monitor.
FormControls BuildMainForm(QWidget* w) {
  FormControls ui;
  Grey(w);
  BuildQuerySettings(ui, w);
  BuildReadingPanel(ui, w);
  BuildPortSettings(ui, w);
  BuildStatus(ui, w);
  BuildParameters(ui, w);
  BuildAddress(ui, w);
  BuildQueryButtons(ui, w);
  BuildMonitor(ui, w);
  ui.Label4 =
      Label(w, QStringLiteral("Label4"),
            QStringLiteral("如需技术支持或维修服务，请与您的设备供应商联系。"), {12, 534, 740, 20});
  // Nothing is laid out by a layout manager: the window is fixed at 760x560, and the contact
  // notice's bottom edge at y 554 sits inside it.
  w->setFixedSize(760, 560);
  return ui;
}
