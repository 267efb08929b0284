// The entry form's typing left on a pair, and its trade date picker. A price
// typed on pair 1 stays in the list in memory when the form leaves the pair
// by following the chart; it is pair 1's own: the save of pair 2 writes pair
// 1 as its file holds it. Esc中止 undoes it in memory. The trade date reaches
// the file only when it is picked from the calendar: the keys the form's
// table leaves to the picker, and its wheel, step nothing into the file.
// Every case reads 鞘基本 back from disk.
#include "ShikakeDemoFixture.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <functional>

#include "pairs/SayaShikake.h"
#include "util/DateCalc.h"

using namespace shikake_demo;

namespace {

// How the form leaves pair 1 for pair 2, and whether the typing stays in
// memory (the list's rules keep it there) or is undone (中止).
struct Leave {
  const char* what;
  std::function<void(ShikakeDemo&)> leave;
  bool undone;
};

class LeftTyping : public ShikakeDemo {
 public:
  using ShikakeDemo::ChartKey;
  using ShikakeDemo::ClickOn;
  using ShikakeDemo::FormClick;
  using ShikakeDemo::FormKey;
  using ShikakeDemo::ListClick;
  using ShikakeDemo::ListWindow;
  velmora_test::ScriptedDialogs& Dialogs() { return dialogs_; }
};

LeftTyping& T(ShikakeDemo& t) { return static_cast<LeftTyping&>(t); }

QDate QOf(int32_t day) {
  int y = 0, m = 0, d = 0;
  DecodeDay(day, y, m, d);
  return QDate(y, m, d);
}
int32_t DayOfQ(const QDate& q) { return EncodeDay(q.year(), q.month(), q.day()); }

const Leave kLeaves[] = {
    {"↓ on the spread chart: the form follows", [](ShikakeDemo& t) { T(t).ChartKey(platform::VK_DOWN); }, false},
    {"↓ on the form", [](ShikakeDemo& t) { T(t).FormKey(platform::VK_DOWN); }, false},
    {"Esc中止, ↓ on the chart, N",
     [](ShikakeDemo& t) {
       T(t).ClickOn(SayaShikakeForm->Buttons["ButtonExit"]);
       ASSERT_FALSE(SayaShikakeForm) << "Esc中止 left the form open";
       T(t).ChartKey(platform::VK_DOWN);
       T(t).ChartKey('N');
     },
     true},
    {"Esc on the form, ↓ on the chart, N",
     [](ShikakeDemo& t) {
       T(t).FormKey(platform::VK_ESCAPE);
       ASSERT_FALSE(SayaShikakeForm) << "Esc left the form open";
       T(t).ChartKey(platform::VK_DOWN);
       T(t).ChartKey('N');
     },
     true},
    {"N (the form released), ↓ on the chart, N",
     [](ShikakeDemo& t) {
       T(t).ChartKey('N');
       ASSERT_FALSE(SayaShikakeForm);
       T(t).ChartKey(platform::VK_DOWN);
       T(t).ChartKey('N');
     },
     false},
    {"the pair list window: pair 2's row opened on the chart",
     [](ShikakeDemo& t) {
       T(t).ListWindow();
       T(t).ListClick(0, 2);
     },
     false},
};

}  // namespace

// Road: a price typed into leg A's box of pair 1 (not saved: the price edit
// keeps it in the list in memory), the form leaves pair 1, then on pair 2 a
// price typed and H (更新保存): pair 2's price is on disk, pair 1 as it was.
TEST_F(LeftTyping, ThePriceLeftOnPair1IsNotWrittenByTheSaveOfPair2) {
  for (const Leave& l : kLeaves) {
    SCOPED_TRACE(l.what);
    ASSERT_NO_FATAL_FAILURE(Restart());
    dialogs_.AllowUnexpected(true);
    const std::vector<SayaPairRecordType> atStart = OnDisk("鞘基本");
    dialogs_.Input("999");
    FormClick(SayaShikakeForm->A.Kabuka);
    ASSERT_EQ(99900, SayaListTable[1].ShikakeKabukaA) << "the typing did not reach pair 1 in memory";
    ASSERT_TRUE(ShikakeUnsaved());
    ASSERT_NO_FATAL_FAILURE(l.leave(*this));
    ASSERT_TRUE(SayaShikakeForm) << "the form is not open on pair 2";
    ASSERT_EQ(2, CurSayaIndex);
    ASSERT_EQ(std::to_string(kihon_[1].PairCode / 10000), FormText(SayaShikakeForm->A.Code));
    EXPECT_TRUE(SameRecord(atStart[0], OnDisk("鞘基本")[0])) << "leaving pair 1 wrote it";
    if (l.undone) {
      EXPECT_TRUE(SameRecord(atStart[0], SayaListTable[1])) << "中止 left the typing in memory";
    } else {
      EXPECT_EQ(99900, SayaListTable[1].ShikakeKabukaA) << "the typing left memory";
      EXPECT_TRUE(ShikakeUnsaved()) << "the form does not count the typing left on pair 1";
    }
    dialogs_.Input("888");
    FormClick(SayaShikakeForm->A.Kabuka);
    FormKey('H');
    const std::vector<SayaPairRecordType> after = OnDisk("鞘基本");
    ASSERT_EQ(atStart.size(), after.size());
    EXPECT_EQ(88800, after[1].ShikakeKabukaA) << "H did not save pair 2";
    EXPECT_TRUE(SameRecord(atStart[0], after[0])) << "pair 1 written by the save of pair 2: leg A "
                                                  << atStart[0].ShikakeKabukaA << " -> " << after[0].ShikakeKabukaA;
  }
}

// The form opened again on pair 1 (N, N) shows the typing, which still counts
// as not saved; H then writes it.
TEST_F(LeftTyping, TheFormOpenedAgainOnThePairHoldsItsTypingUntilItIsSaved) {
  dialogs_.AllowUnexpected(true);
  dialogs_.Input("999");
  FormClick(SayaShikakeForm->A.Kabuka);
  ChartKey('N');
  ASSERT_FALSE(SayaShikakeForm);
  ChartKey('N');
  ASSERT_TRUE(SayaShikakeForm);
  EXPECT_EQ("999", FormText(SayaShikakeForm->A.Kabuka));
  EXPECT_TRUE(ShikakeUnsaved());
  EXPECT_EQ(kihon_[0].ShikakeKabukaA, OnDisk("鞘基本")[0].ShikakeKabukaA);
  FormKey('H');
  EXPECT_EQ(99900, OnDisk("鞘基本")[0].ShikakeKabukaA);
  EXPECT_FALSE(ShikakeUnsaved());
}

namespace {

// A key or the wheel on a date picker.
struct PickerStep {
  const char* what;
  std::function<void(ShikakeDemo&, QDateEdit*)> step;
};

void WheelOn(QDateEdit* picker, int delta) {
  const QPointF at(picker->width() / 2.0, picker->height() / 2.0);
  QWheelEvent wheel(at, picker->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(picker, &wheel);
  QApplication::processEvents();
}

const PickerStep kSteps[] = {
    {"Shift+↓", [](ShikakeDemo& t, QDateEdit*) { T(t).FormKey(platform::VK_DOWN, platform::ssShift); }},
    {"Ctrl+↓", [](ShikakeDemo& t, QDateEdit*) { T(t).FormKey(platform::VK_DOWN, platform::ssCtrl); }},
    {"PageDown", [](ShikakeDemo& t, QDateEdit*) { T(t).FormKey(platform::VK_NEXT); }},
    {"PageUp", [](ShikakeDemo& t, QDateEdit*) { T(t).FormKey(platform::VK_PRIOR); }},
    {"Shift+↑", [](ShikakeDemo& t, QDateEdit*) { T(t).FormKey(platform::VK_UP, platform::ssShift); }},
    {"Ctrl+↑", [](ShikakeDemo& t, QDateEdit*) { T(t).FormKey(platform::VK_UP, platform::ssCtrl); }},
    {"the wheel down", [](ShikakeDemo&, QDateEdit* p) { WheelOn(p, -120); }},
    {"the wheel up", [](ShikakeDemo&, QDateEdit* p) { WheelOn(p, 120); }},
};

}  // namespace

// Pair 3 on the entry tab, the picker clicked on its year (the focus there):
// no key the table leaves to it, nor the wheel, steps a date into the file or
// into the picker. The date picked from the calendar is stored at once.
TEST_F(LeftTyping, KeysAndTheWheelOnThePickerStepNoDateIntoTheFile) {
  for (const PickerStep& s : kSteps) {
    SCOPED_TRACE(s.what);
    ASSERT_NO_FATAL_FAILURE(Restart());
    ChartKey(platform::VK_DOWN);
    ChartKey(platform::VK_DOWN);
    ASSERT_EQ(3, CurSayaIndex);
    ASSERT_TRUE(SayaShikakeForm);
    ASSERT_EQ(1, ShikakeFace.Tab);
    QDateEdit* picker = SayaShikakeForm->DateTimePicker;
    ClickOn(picker, QPoint(6, picker->height() / 2));
    ASSERT_EQ(picker, KeyboardControl()) << "the picker does not have the focus";
    const std::string before = FileBytes(ListPath("鞘基本"));
    const QDate shown = picker->date();
    s.step(*this, picker);
    EXPECT_EQ(before, FileBytes(ListPath("鞘基本"))) << "a date was stepped into the file";
    ASSERT_TRUE(SayaShikakeForm);
    EXPECT_EQ(shown, SayaShikakeForm->DateTimePicker->date()) << "the picker stepped its date";
    EXPECT_EQ(kihon_[2].ShikakeDate, SayaListTable[3].ShikakeDate);
  }
  // the contrast: a day picked from the calendar is pair 3's entry date on disk
  ASSERT_TRUE(SayaShikakeForm);
  const QDate day = QOf(kihon_[2].ShikakeDate).addDays(-7);
  emit SayaShikakeForm->DateTimePicker->calendarWidget()->clicked(day);
  QApplication::processEvents();
  EXPECT_EQ(DayOfQ(day), OnDisk("鞘基本")[2].ShikakeDate);
}

// The calendar opened from the picker of pair 3: its keys move the day shown
// in it; Esc closes it with nothing stored (the picker back on the pair's
// date), Return stores the day it shows.
TEST_F(LeftTyping, TheCalendarStoresTheDayPickedAndNothingBefore) {
  ChartKey(platform::VK_DOWN);
  ChartKey(platform::VK_DOWN);
  ASSERT_EQ(3, CurSayaIndex);
  ASSERT_TRUE(SayaShikakeForm);
  QDateEdit* picker = SayaShikakeForm->DateTimePicker;
  QCalendarWidget* calendar = picker->calendarWidget();
  QWidget* days = calendar->findChild<QAbstractItemView*>();
  ASSERT_TRUE(days);
  const QDate entry = QOf(kihon_[2].ShikakeDate);
  const struct {
    const char* what;
    Qt::Key close;
    int32_t stored;
  } ends[] = {{"Esc", Qt::Key_Escape, DayOfQ(entry)}, {"Return", Qt::Key_Return, DayOfQ(entry.addDays(-7))}};
  for (const auto& e : ends) {
    SCOPED_TRACE(e.what);
    ASSERT_EQ(entry, picker->date());
    const std::string before = FileBytes(ListPath("鞘基本"));
    ClickOn(picker, QPoint(picker->width() - 6, picker->height() / 2));  // its drop-down button
    ASSERT_TRUE(calendar->isVisible()) << "the calendar did not open";
    QTest::keyClick(days, Qt::Key_Up);  // a week before, shown in the calendar
    QApplication::processEvents();
    EXPECT_EQ(before, FileBytes(ListPath("鞘基本"))) << "a day moved to in the calendar was stored";
    QTest::keyClick(days, e.close);
    QApplication::processEvents();
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(e.stored, OnDisk("鞘基本")[2].ShikakeDate);
    ASSERT_TRUE(SayaShikakeForm);
    EXPECT_EQ(QOf(e.stored), picker->date());
  }
}

// The conditions window's period pickers save the pair settings as they are
// changed: the keys that would step them, and the wheel, change nothing; a
// date typed is taken once it is confirmed.
TEST_F(LeftTyping, TheConditionsWindowsPickersStepNoDateIntoTheSettings) {
  nav::Call(nav::SayaSimJokenOpen);
  QApplication::processEvents();
  ASSERT_TRUE(SayaSimCndtnForm);
  for (QDateEdit* picker : {SayaSimCndtnForm->StartPicker, SayaSimCndtnForm->EndPicker}) {
    ASSERT_TRUE(picker);
    SCOPED_TRACE(picker->objectName().toStdString());
    picker->setFocus();
    const std::string before = FileBytes(SayaTeisuPath);
    const QDate shown = picker->date();
    for (Qt::Key k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown})
      for (Qt::KeyboardModifier m : {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier})
        QTest::keyClick(picker, k, m);
    WheelOn(picker, 120);
    WheelOn(picker, -120);
    QApplication::processEvents();
    EXPECT_EQ(shown, picker->date());
    EXPECT_EQ(before, FileBytes(SayaTeisuPath)) << "a stepped date was saved";
  }
  // the contrast: 2024/03/15 typed into the start picker and confirmed
  QDateEdit* start = SayaSimCndtnForm->StartPicker;
  start->setFocus();
  const QDate was = start->date();
  start->setSelectedSection(QDateTimeEdit::YearSection);
  QTest::keyClicks(start, "240315");
  EXPECT_EQ(was, start->date()) << "the date was taken before it was confirmed";
  QTest::keyClick(start, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(EncodeDay(2024, 3, 15), SayaTeisu.SimStartDate);
  SayaTeisuRecordType onDisk{};
  const std::string bytes = FileBytes(SayaTeisuPath);
  ASSERT_GE(bytes.size(), 2 * sizeof onDisk);
  std::memcpy(&onDisk, bytes.data() + sizeof onDisk, sizeof onDisk);
  EXPECT_EQ(EncodeDay(2024, 3, 15), onDisk.SimStartDate);
}
