// The port and rate lists driven by real keys, clicks, focus changes and the
// wheel: only a deliberate choice selects an entry.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <functional>

#include "real_input.h"
#include "ui/drop_down_list.h"
#include "window_fixture.h"

namespace {

bool PopupOpen(QComboBox* list) {
  QWidget* popup = list->view()->window();
  return popup != list->window() && popup->isVisible();
}

// A click on an entry of the open list.
void ClickEntry(QComboBox* list, int entry) {
  QAbstractItemView* view = list->view();
  ClickIn(view->viewport(), view->visualRect(list->model()->index(entry, 0)).center());
}

// Offscreen, an open list grabs neither pointer nor keyboard (the plugin says
// it cannot): keys reach it only because the toolkit hands them to the active
// popup, and a click beside it closes it by the toolkit's own check. On a
// desktop the display server's grab does that part, so the cases that open a
// list (PortChosen.*InOpenList, RateChosenInTheOpenListIsSaved, the *Opened*
// rows) also run on a virtual X display: the XcbDisplay.UiInput test.
void OpenByMouse(QComboBox* l) {
  ClickIn(l, ArrowOf(l));
  ASSERT_TRUE(WaitFor([&] { return PopupOpen(l); }));
}

void OpenByKeys(QComboBox* l) {
  ClickIn(l);
  PressKey(Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(WaitFor([&] { return PopupOpen(l); }));
}

// The window started from a comm.set, shown and active, with a module on each
// of COM2 to COM5: a port opened by mistake really opens.
class ListInput : public ::testing::Test {
 protected:
  void Start(const QByteArray& commSet) {
    dir.writeCommSet(commSet);
    w = std::make_unique<frmMain>(dir.path());
    ASSERT_TRUE(ShowActive(w.get()));
    messages.clear();
  }
  DropDownList* list(const char* name) const { return w->findChild<DropDownList*>(name); }

  // A port reopened by the port handler is armed again; 0 shows it was not.
  void MarkPort() {
    if (w->MSComm1.PortOpen()) w->MSComm1.setRThreshold(0);
  }

  struct PortState {
    bool open;
    bool ready;
    int number;
    int threshold;
    bool operator==(const PortState&) const = default;
  };
  PortState port() const {
    return {w->MSComm1.PortOpen(), w->vars.PortReady, w->vars.CommNum, w->MSComm1.RThreshold()};
  }

  ProgramDir dir;
  LinkedModule com2{dir, 2};
  LinkedModule com3{dir, 3};
  LinkedModule com4{dir, 4};
  LinkedModule com5{dir, 5};
  MessageRecorder messages;
  std::unique_ptr<frmMain> w;
};

// ---- Input that must select nothing ------------------------------------------

enum class Then { Nothing, ClickAway, Tab, Enter, WheelUp, WheelDown, OpenEscape, OpenClickAway };

struct NoChoice {
  const char* name;
  const char* commSet;
  const char* list;
  const char* typed;  // typed over the field's text; null: nothing typed
  Then then;
  const char* savedAfter;  // comm.set once 保存设置 is clicked
  const char* message;     // the one message 保存设置 shows
};

std::ostream& operator<<(std::ostream& out, const NoChoice& c) { return out << c.name; }

const char* const kChoosePort = "请选择端口";
const char* const kSaved = "串口设置保存成功";

// Stored port 17 has no entry, so Combo1 keeps "COM4" with none selected;
// stored rate 2400 likewise leaves Combo2 at "19200".
const NoChoice kNoChoices[] = {
    {"PortDesignTextClickedInAndOut", "17,9600\r\n", "Combo1", nullptr, Then::ClickAway,
     "17,9600\r\n", kChoosePort},
    {"PortDesignTextTabbedOut", "17,9600\r\n", "Combo1", nullptr, Then::Tab, "17,9600\r\n",
     kChoosePort},
    {"PortDesignTextEnter", "17,9600\r\n", "Combo1", nullptr, Then::Enter, "17,9600\r\n",
     kChoosePort},
    {"PortDesignTextWheel", "17,9600\r\n", "Combo1", nullptr, Then::WheelDown, "17,9600\r\n",
     kChoosePort},
    {"PortTypedThenSaveClicked", "3,9600\r\n", "Combo1", "COM5", Then::Nothing, "3,9600\r\n",
     kChoosePort},
    {"PortTypedThenEnter", "3,9600\r\n", "Combo1", "COM5", Then::Enter, "3,9600\r\n", kChoosePort},
    {"PortTypedThenTabbedOut", "3,9600\r\n", "Combo1", "COM4", Then::Tab, "3,9600\r\n",
     kChoosePort},
    {"PortListOpenedThenEscape", "17,9600\r\n", "Combo1", nullptr, Then::OpenEscape, "17,9600\r\n",
     kChoosePort},
    {"PortTypedListOpenedThenClickedAway", "3,9600\r\n", "Combo1", "COM5", Then::OpenClickAway,
     "3,9600\r\n", kChoosePort},
    {"ChosenPortWheelUp", "3,9600\r\n", "Combo1", nullptr, Then::WheelUp, "3,9600\r\n", kSaved},
    {"ChosenPortWheelDown", "3,9600\r\n", "Combo1", nullptr, Then::WheelDown, "3,9600\r\n", kSaved},
    {"RateDesignTextClickedInAndOut", "3,2400\r\n", "Combo2", nullptr, Then::ClickAway,
     "3,4800\r\n", kSaved},
    {"RateDesignTextTabbedOut", "3,2400\r\n", "Combo2", nullptr, Then::Tab, "3,4800\r\n", kSaved},
    {"RateDesignTextEnter", "3,2400\r\n", "Combo2", nullptr, Then::Enter, "3,4800\r\n", kSaved},
    {"RateDesignTextWheel", "3,2400\r\n", "Combo2", nullptr, Then::WheelUp, "3,4800\r\n", kSaved},
    {"RateListOpenedThenClickedAway", "3,2400\r\n", "Combo2", nullptr, Then::OpenClickAway,
     "3,4800\r\n", kSaved},
    {"RateTypedListOpenedThenEscape", "3,9600\r\n", "Combo2", "9600", Then::OpenEscape,
     "3,4800\r\n", kSaved},
    {"RateTypedThenSaveClicked", "3,9600\r\n", "Combo2", "9600", Then::Nothing, "3,4800\r\n",
     kSaved},
    {"RateTypedThenEnter", "3,9600\r\n", "Combo2", "19200", Then::Enter, "3,4800\r\n", kSaved},
    {"ChosenRateWheelDown", "3,9600\r\n", "Combo2", nullptr, Then::WheelDown, "3,9600\r\n", kSaved},
};

class ListInputSelectsNothing : public ListInput, public ::testing::WithParamInterface<NoChoice> {};

TEST_P(ListInputSelectsNothing, NorRunsThePortHandler) {
  const NoChoice& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(c.commSet));
  DropDownList* target = list(c.list);
  QSignalSpy chosen(target, &DropDownList::entryChosen);
  MarkPort();
  const PortState before = port();
  const int indexBefore = target->currentIndex();
  const QString textBefore = target->currentText();

  const bool wheel = c.then == Then::WheelUp || c.then == Then::WheelDown;
  if (c.typed || !wheel) ClickIn(target);  // the wheel is turned over a list without focus
  if (c.typed) {
    PressKey(Qt::Key_A, Qt::ControlModifier);
    TypeText(QString::fromUtf8(c.typed));
  }
  switch (c.then) {
    case Then::Nothing:
      break;
    case Then::ClickAway:
      ClickIn(w->ui.txtTimerSet);
      break;
    case Then::Tab:
      PressKey(Qt::Key_Tab);
      break;
    case Then::Enter:
      PressKey(Qt::Key_Return);
      break;
    case Then::WheelUp:
      TurnWheel(target, 2);
      break;
    case Then::WheelDown:
      TurnWheel(target, -2);
      break;
    case Then::OpenEscape:
      ASSERT_NO_FATAL_FAILURE(OpenByKeys(target));
      PressKey(Qt::Key_Escape);
      break;
    case Then::OpenClickAway:
      ASSERT_NO_FATAL_FAILURE(OpenByMouse(target));
      ClickIn(w->ui.txtTimerSet);
      break;
  }
  EXPECT_FALSE(PopupOpen(target));
  EXPECT_EQ(target->currentIndex(), c.typed ? -1 : indexBefore);
  EXPECT_EQ(target->currentText(), c.typed ? QString::fromUtf8(c.typed) : textBefore);
  EXPECT_EQ(chosen.count(), 0);
  EXPECT_TRUE(port() == before) << "the port handler ran";
  EXPECT_TRUE(messages.texts().isEmpty());

  ClickIn(w->ui.cmdCom);
  EXPECT_EQ(dir.readCommSet(), QByteArray(c.savedAfter));
  EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)});
  const bool saved = QString::fromUtf8(c.message) == QString::fromUtf8(kSaved);
  EXPECT_EQ(w->MSComm1.PortOpen(), saved) << "a refused save leaves the port closed";
}

INSTANTIATE_TEST_SUITE_P(, ListInputSelectsNothing, ::testing::ValuesIn(kNoChoices),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Deliberate choices of a port ----------------------------------------------

struct PortChoice {
  const char* name;
  std::function<void(DropDownList*)> choose;
  int entry;  // the entry chosen, from COM3 (entry 2) selected at start-up
};

std::ostream& operator<<(std::ostream& out, const PortChoice& c) { return out << c.name; }

const PortChoice kPortChoices[] = {
    {"MouseInOpenList",
     [](DropDownList* l) {
       OpenByMouse(l);
       ClickEntry(l, 4);
     },
     4},
    {"KeysInOpenList",
     [](DropDownList* l) {
       OpenByKeys(l);
       PressKey(Qt::Key_Down);
       PressKey(Qt::Key_Down);
       PressKey(Qt::Key_Return);
     },
     4},
    {"SameEntryAgainInOpenList",
     [](DropDownList* l) {
       OpenByKeys(l);
       PressKey(Qt::Key_Return);
     },
     2},
    {"DownOnClosedList",
     [](DropDownList* l) {
       ClickIn(l);
       PressKey(Qt::Key_Down);
     },
     3},
    {"UpOnClosedList",
     [](DropDownList* l) {
       ClickIn(l);
       PressKey(Qt::Key_Up);
     },
     1},
};

class PortChosen : public ListInput, public ::testing::WithParamInterface<PortChoice> {};

TEST_P(PortChosen, OpensThatPortOnce) {
  const PortChoice& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start("3,9600\r\n"));
  DropDownList* ports = list("Combo1");
  QSignalSpy chosen(ports, &DropDownList::entryChosen);
  MarkPort();
  c.choose(ports);
  EXPECT_FALSE(PopupOpen(ports));
  EXPECT_EQ(ports->currentIndex(), c.entry);
  EXPECT_EQ(ports->currentText(), QStringLiteral("COM%1").arg(c.entry + 1));
  EXPECT_EQ(chosen.count(), 1);
  EXPECT_EQ(w->vars.CommNum, c.entry + 1);
  EXPECT_TRUE(w->MSComm1.PortOpen());
  EXPECT_EQ(w->MSComm1.RThreshold(), 1) << "opened again by the port handler";
  EXPECT_TRUE(messages.texts().isEmpty());
  EXPECT_EQ(dir.readCommSet(), "3,9600\r\n") << "choosing writes nothing";
}

INSTANTIATE_TEST_SUITE_P(, PortChosen, ::testing::ValuesIn(kPortChoices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListInput, RateChosenInTheOpenListIsSaved) {
  ASSERT_NO_FATAL_FAILURE(Start("3,9600\r\n"));
  DropDownList* rates = list("Combo2");
  ASSERT_NO_FATAL_FAILURE(OpenByMouse(rates));
  ClickEntry(rates, 3);
  EXPECT_EQ(rates->currentText(), "19200");
  EXPECT_EQ(LineBaudRate(com3.sim), 9600) << "a rate takes effect only when saved";
  ClickIn(w->ui.cmdCom);
  EXPECT_EQ(dir.readCommSet(), "3,19200\r\n");
  EXPECT_EQ(LineBaudRate(com3.sim), 19200);
}

// ---- Typing into every field ----------------------------------------------------

TEST_F(ListInput, EveryVisibleFieldTakesTypedText) {
  ASSERT_NO_FATAL_FAILURE(Start("3,9600\r\n"));
  const QStringList expected = {"txtStationID",   "txtFunID",    "txtStartID",  "txtDataLength",
                                "txtValue(0)",    "Combo1",      "Combo2",      "txtsetValue(0)",
                                "txtsetValue(1)", "txtSetID(0)", "txtSetID(1)", "txtTimerSet",
                                "txtCommand"};
  QStringList typedInto;
  for (QLineEdit* field : w->findChildren<QLineEdit*>()) {
    if (field->visibleRegion().isEmpty()) continue;  // hidden, or below the reading panel
    auto* combo = qobject_cast<QComboBox*>(field->parentWidget());
    QWidget* control = combo ? static_cast<QWidget*>(combo) : field;
    SCOPED_TRACE(control->objectName().toStdString());
    typedInto << control->objectName();
    ClickIn(field);
    EXPECT_TRUE(control->hasFocus());
    PressKey(Qt::Key_A, Qt::ControlModifier);
    TypeText("12.5x");
    EXPECT_EQ(field->text(), "12.5x");
    if (combo) {
      EXPECT_EQ(combo->currentIndex(), -1);
    }
  }
  typedInto.sort();
  QStringList sortedExpected = expected;
  sortedExpected.sort();
  EXPECT_EQ(typedInto, sortedExpected);
  EXPECT_TRUE(messages.texts().isEmpty());
  EXPECT_TRUE(w->MSComm1.PortOpen()) << "typing chooses no port";
}

}  // namespace
