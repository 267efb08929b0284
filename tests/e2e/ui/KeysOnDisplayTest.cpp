// The pair entry form's keys typed for real, on an X display with a window
// manager, where the keyboard goes to the control that has the focus: keys
// typed by xdotool with the focus on the tab bar (after N), on a button after
// its click and on the trade date picker after a click on its year reach the
// form's key table first; a digit typed into the units box stays there. And
// 記帳's name list, clicked open: ↓ ↓ Return only picks the name and Esc only
// closes the list (the window's Return and Esc do not run). Each test starts
// its own virtual display (Xvfb with openbox) and runs the program in a child
// process of this test program on it; the list and book files are read back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DemoStart.h"
#include "OnDisplay.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "WindowsRelease.h"
#include "PairListFile.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsShikakeState.h"
#include "app/PairsState.h"
#include "book/TamaState.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaForm.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Velmora.h"
#include "pairs/SayaSeries.h"
#include "pairs/ui/SayaChartForm.h"
#include "pairs/ui/SayaShikakeForm.h"
#include "platform/Files.h"
#include "store/Saya_IO.h"

namespace {

using velmora_test::Framed;
using velmora_test::VirtualDisplay;

// What the parent hands its child: the data folder, its prices read.
constexpr const char* kKeysFolderVar = "VELMORA_KEYS_ON_DISPLAY_FOLDER";

// Serves the event queue until `done` holds; false when it does not within
// five seconds.
bool Until(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 5000) {
    if (done()) return true;
    QTest::qWait(20);
  }
  return done();
}

// xdotool on the display of this process.
bool XDo(const QStringList& args) { return QProcess::execute("xdotool", args) == 0; }
// A key typed on the display (xdotool's key name).
void TypeOnDisplay(const char* key) { ASSERT_TRUE(XDo({"key", key})) << key; }
// A click of the display's mouse on a control, `at` in its coordinates.
void ClickAt(QWidget* w, QPoint at) {
  ASSERT_TRUE(w);
  const QPoint g = w->mapToGlobal(at);
  ASSERT_TRUE(XDo({"mousemove", "--sync", QString::number(g.x()), QString::number(g.y()), "click", "1"}));
}
QWidget* Focus() { return QApplication::focusWidget(); }

// The pairs of 鞘基本 as its file holds them.
std::vector<SayaPairRecordType> KihonOnDisk() {
  return velmora_test::PairListOnDisk(SayaFolder + "鞘基本.TRY");
}
std::string KihonBytes() {
  std::string bytes;
  (void)platform::ReadWholeFile(SayaFolder + "鞘基本.TRY", bytes);
  return bytes;
}
// The book file of the account in hand, as the disk holds it.
std::string BookBytes() {
  std::string bytes;
  if (!platform::ReadWholeFile(TamaFilePath, bytes)) return "<missing>";
  return bytes;
}
std::string CodeA() { return SayaShikakeForm ? SayaShikakeForm->A.Code->text().toStdString() : std::string(); }

// The child: the program on the virtual display, in the folder the parent
// made. Run only by the test below (a disabled test is not run otherwise).
TEST(KeysOnDisplay, DISABLED_TypeOnTheEntryFormsControls) {
  velmora_test::ScriptedDialogs dialogs;
  ASSERT_NO_FATAL_FAILURE(velmora_test::ChildProgramStart(kKeysFolderVar, "TheEntryFormTakesItsKeysWhateverControlHasTheFocus", dialogs));
  ASSERT_TRUE(VelmoraForm);
  // F8鞘チャート: 鞘基本, each pair given an entry of its own in the file
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
  ASSERT_EQ("鞘基本", SayaListName);
  for (int32_t i = 1; i <= SayaListCount; ++i) {
    SayaPairRecordType& p = SayaListTable[i];
    p.ShikakeDate = SayaBarTable[994 + i].Date;
    p.ShikakeKabukaA = 100000 * i;
    p.ShikakeKabukaB = 50000 * i;
    p.Flags = 0;
  }
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  nav::Call(nav::SayaListOpen, uint8_t(1));
  ASSERT_TRUE(SayaChartForm);
  ASSERT_TRUE(Framed(SayaChartForm));
  const std::vector<SayaPairRecordType> kihon = KihonOnDisk();
  ASSERT_EQ(5u, kihon.size());
  auto codeAOf = [&](int32_t i) { return std::to_string(kihon[size_t(i - 1)].PairCode / 10000); };

  // N typed on the chart: the entry form, the keyboard on its tab bar
  ASSERT_TRUE(XDo({"windowactivate", "--sync", QString::number(SayaChartForm->winId())}));
  ASSERT_TRUE(Until([] { return QApplication::activeWindow() == SayaChartForm.data(); }));
  TypeOnDisplay("n");
  ASSERT_TRUE(Until([] { return SayaShikakeForm && SayaShikakeForm->isVisible(); }));
  ASSERT_TRUE(Framed(SayaShikakeForm));
  ASSERT_TRUE(Until([] { return SayaShikakeForm && Focus() == SayaShikakeForm->TabControlSikake; }))
      << "the tab bar does not have the keyboard after N";
  ASSERT_EQ(1, SayaShikakeForm->TabControlSikake->currentIndex());

  // ← on the tab bar: the chart's bar kind, not the form's tab
  TypeOnDisplay("Left");
  EXPECT_TRUE(Until([] { return CurAshi == AshiType::Month; })) << "← on the tab bar did not reach the chart";
  ASSERT_TRUE(SayaShikakeForm);
  EXPECT_EQ(1, SayaShikakeForm->TabControlSikake->currentIndex());
  TypeOnDisplay("Right");
  EXPECT_TRUE(Until([] { return CurAshi == AshiType::Day; }));

  // ↓ after a click on 本日: the next pair
  ClickAt(SayaShikakeForm->Buttons["ButtonHonjitu"], QPoint(8, 8));
  ASSERT_TRUE(Until([] { return SayaShikakeForm && Focus() == SayaShikakeForm->Buttons["ButtonHonjitu"]; }));
  TypeOnDisplay("Down");
  EXPECT_TRUE(Until([&] { return CurSayaIndex == 2 && CodeA() == codeAOf(2); })) << "↓ on 本日 did not step the pair";

  // Space after a click on 銘柄入替: the entry released, the legs not swapped back
  ASSERT_TRUE(SayaShikakeForm);
  ClickAt(SayaShikakeForm->Buttons["ButtonMeigaraIrekae"], QPoint(8, 8));
  ASSERT_TRUE(Until([] { return SayaShikakeForm && Focus() == SayaShikakeForm->Buttons["ButtonMeigaraIrekae"]; }));
  ASSERT_TRUE(Until([] { return KihonOnDisk().size() == 5 && (KihonOnDisk()[1].Flags & 7) == 7; }));
  TypeOnDisplay("space");
  EXPECT_TRUE(Until([] { return KihonOnDisk().at(1).ShikakeDate == 0; })) << "Space on 銘柄入替 did not release the entry";
  EXPECT_EQ(7, KihonOnDisk().at(1).Flags & 7) << "銘柄入替 ran again";

  // ↓ after a click on the year of the trade date picker: the next pair, no date stepped
  ASSERT_TRUE(SayaShikakeForm);
  QDateEdit* picker = SayaShikakeForm->DateTimePicker;
  ClickAt(picker, QPoint(6, picker->height() / 2));
  ASSERT_TRUE(Until([] { return SayaShikakeForm && Focus() == SayaShikakeForm->DateTimePicker; }));
  const std::string before = KihonBytes();
  TypeOnDisplay("Down");
  EXPECT_TRUE(Until([&] { return CurSayaIndex == 3 && CodeA() == codeAOf(3); })) << "↓ on the picker did not step the pair";
  EXPECT_EQ(before, KihonBytes()) << "the picker's ↓ wrote a date";

  // a digit typed into the units box stays there
  ASSERT_TRUE(SayaShikakeForm);
  QLineEdit* units = SayaShikakeForm->A.Unit;
  ClickAt(units, QPoint(units->width() - 4, units->height() / 2));
  ASSERT_TRUE(Until([&] { return Focus() == units; }));
  SayaKeyInValue = 0;
  const QString typed = units->text() + "2";
  TypeOnDisplay("End");
  TypeOnDisplay("2");
  EXPECT_TRUE(Until([&] { return units->text() == typed; })) << units->text().toStdString();
  EXPECT_EQ(0, SayaKeyInValue);
  EXPECT_EQ(3, CurSayaIndex);

  velmora_test::WindowsRelease();
}

TEST(KeysOnDisplay, TheEntryFormTakesItsKeysWhateverControlHasTheFocus) {
  if (const std::string why = velmora_test::XdotoolMissing(); !why.empty()) GTEST_SKIP() << why;
  velmora_test::TempDir dir;
  VirtualDisplay display;
  if (const std::string why = display.Start(dir.path() + "/wm-ready"); !why.empty())
    VELMORA_SKIP_WITHOUT_DISPLAY(why);
  // the spread chart opens only on read prices
  const std::string folder = dir.path() + "/data/";
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderRead(folder));
  ASSERT_NO_FATAL_FAILURE(
      velmora_test::RunOnDisplay(display, "KeysOnDisplay.DISABLED_TypeOnTheEntryFormsControls", {{kKeysFolderVar, folder}}));
}

// The child: 記帳 opened by the book window's F9, its 名称 arrow clicked and
// ↓ ↓ Return typed on the list, then the list opened again and Esc typed.
TEST(KeysOnDisplay, DISABLED_TypeOnTheEntrysNameList) {
  velmora_test::ScriptedDialogs dialogs;
  ASSERT_NO_FATAL_FAILURE(velmora_test::ChildProgramStart(kKeysFolderVar, "TheEntrysNameListKeepsItsKeys", dialogs));
  ASSERT_TRUE(VelmoraForm);
  AppMode = 0;
  VelmoraForm->MenuChartDirectClick();
  ASSERT_TRUE(Until([] { return DremaltForm && DremaltForm->isVisible(); }));
  QAction* book = DremaltForm->MenuItem("TamaCho");
  ASSERT_TRUE(book);
  book->trigger();
  ASSERT_TRUE(Until([] { return TamaForm && TamaForm->isVisible(); }));
  TamaForm->AddLineClick();
  ASSERT_TRUE(Until([] { return KityoForm && KityoForm->isVisible(); }));
  ASSERT_TRUE(Framed(KityoForm));
  ASSERT_TRUE(XDo({"windowactivate", "--sync", QString::number(KityoForm->winId())}));
  ASSERT_TRUE(Until([] { return QApplication::activeWindow() == KityoForm; }));
  const std::string bookBefore = BookBytes();
  const QString line = KityoForm->EditLineNbr->text(), total = KityoForm->EditTamaNbr->text();
  QComboBox* names = KityoForm->ConameEdit;
  auto arrow = [names] { ClickAt(names, QPoint(names->width() - 6, names->height() / 2)); };

  ASSERT_NO_FATAL_FAILURE(arrow());
  ASSERT_TRUE(Until([] { return QApplication::activePopupWidget() != nullptr; })) << "the name list did not open";
  TypeOnDisplay("Down");
  TypeOnDisplay("Down");
  TypeOnDisplay("Return");
  ASSERT_TRUE(Until([] { return !QApplication::activePopupWidget(); })) << "Return did not close the list";
  QTest::qWait(300);  // whatever the keys left behind has arrived
  ASSERT_TRUE(KityoForm && KityoForm->isVisible()) << "the pick closed 記帳";
  EXPECT_EQ("元金引出", names->currentText().toStdString());
  EXPECT_TRUE(bookBefore == BookBytes()) << "the pick stored the entry";
  EXPECT_EQ(line, KityoForm->EditLineNbr->text());
  EXPECT_EQ(total, KityoForm->EditTamaNbr->text());

  ASSERT_NO_FATAL_FAILURE(arrow());
  ASSERT_TRUE(Until([] { return QApplication::activePopupWidget() != nullptr; })) << "the name list did not open again";
  TypeOnDisplay("Escape");
  ASSERT_TRUE(Until([] { return !QApplication::activePopupWidget(); })) << "Esc did not close the list";
  QTest::qWait(300);
  ASSERT_TRUE(KityoForm && KityoForm->isVisible()) << "Esc on the list closed 記帳";
  EXPECT_EQ("元金引出", names->currentText().toStdString());
  EXPECT_TRUE(bookBefore == BookBytes()) << "the book file was written";

  velmora_test::WindowsRelease();
}

TEST(KeysOnDisplay, TheEntrysNameListKeepsItsKeys) {
  if (const std::string why = velmora_test::XdotoolMissing(); !why.empty()) GTEST_SKIP() << why;
  velmora_test::TempDir dir;
  VirtualDisplay display;
  if (const std::string why = display.Start(dir.path() + "/wm-ready"); !why.empty())
    VELMORA_SKIP_WITHOUT_DISPLAY(why);
  const std::string folder = dir.path() + "/data/";
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderRead(folder));
  ASSERT_NO_FATAL_FAILURE(
      velmora_test::RunOnDisplay(display, "KeysOnDisplay.DISABLED_TypeOnTheEntrysNameList", {{kKeysFolderVar, folder}}));
}

}  // namespace
