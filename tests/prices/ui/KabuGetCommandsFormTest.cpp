// The price-acquisition window's further commands: its menu, keys, the
// corporate-action group, the specific-day panel and the scheduled-read switch.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "TableFixture.h"
#include "WindowsRelease.h"
#include "platform/VirtualKeys.h"
#include "prices/KabukaGtCommands.h"
#include "prices/ui/KabuGetGroups.h"
#include "prices/ui/KabukaGtForm.h"
#include "store/WebHosts.h"

using namespace prices_test;

namespace {

// Drives the price-acquisition window through its actions, buttons and key handlers, then checks
// the widgets together with the globals they share: KabukaStopFlag, RunFlag and TeisuRec. SetUp
// writes a three-stock list and a price header, fixes the clock on the header's last day and only
// then opens the window, so the codes, years and dates expected in the tests follow from that
// data. Flags are set to the opposite of the expected result before a command runs, so that a
// change can be seen.
class KabuGetWindowTest : public TableStoreTest {
 protected:
  void SetUp() override {
    TableStoreTest::SetUp();
    WriteList({{1301, 2, "潮見"}, {1332, 3, "白浜水産"}, {9997, 1, "ワカバヤ"}});
    WriteHeader(Day(2023, 10, 27), dayPos, weekPos, monthPos, yearPos);
    platform::SetFixedClock(Day(2023, 10, 27), 16, 0);
    KabukaShutokuStart();
    // A fatal failure here keeps the test body from running, which is why the tests use
    // KabuGetForm without checking it first.
    ASSERT_NE(KabuGetForm, nullptr);
  }
  void TearDown() override {
    // The windows go first, while the fixed clock and the store they were opened on are still in
    // place.
    velmora_test::WindowsRelease();
    platform::SetClock(nullptr);
    WebHostsReset();
    TableStoreTest::TearDown();
  }
  // Looks the action up by its Qt object name; a name that is not there gives null.
  QAction* Action(const char* name) { return KabuGetForm->findChild<QAction*>(name); }
};

TEST_F(KabuGetWindowTest, MenuItemsAsTheWindowShowsThem) {
  struct Item {
    const char* name;
    const char* caption;
    bool visible;
  };
  const Item items[] = {
      {"EscKabukaGet", "F1ESC:終了", true},
      {"HiasiKabukaLoad", "F2 株価データー読込", true},
      {"TRYKBKDL", "F3特定日株価読込", true},
      {"HiasiKabukaLoadAgain", "F4株価データー再読込", true},
      {"YahooJikeiretuKabuka", "F5Yahoo時系列株価Ｄ／Ｌ", true},
      {"YahooKabukaRead", "Yahoo時系列株価読込", true},
      {"YahooFileTougou", "Yahoo時系列株価File統合", true},
      {"YahooSinyouZanndakaSyutoku", "Yahoo信用残高取得", true},
      {"YahooSinyouZannJikeiretuSyutoku", "Yahoo時系列信用残高Ｄ／Ｌ", true},
      {"GouseiAshiMake", "F6週月年足作成", true},
      {"ToyoCDRMRead", "東洋経済ＣＤ－ＲＯＭ読込", true},
      {"PanCDRMRead", "ＰＡＮ ＣＤ－ＲＯＭ読込", true},
      {"OrbelinBunkatuDL", "株式分割読込", true},
      {"KabukaGetAdm", "F11株価読込設定", true},
      {"KabukaGetHelp", "F12Help", true},
      {"IndvMeigaraReadFrmMujinzou", "個別銘柄日足読込", true},
      {"BuckUp2", "Cnt+Insバックアップ", true},
      {"IndvKabukaread", "個別銘柄株価読込", false},
      {"PanLoad", "Ｐａｎ株価ダウンロード", false},
      {"NikeiKabuka", "日経日足読込", false},
      {"TachiaiKakunin", "立会確認", false},
      {"MenuRealSayaKabukaGet", "リアル鞘株価取得", false},
      {"ESCKabukaGetActn", "ESC", false},
  };
  for (const Item& i : items) {
    QAction* a = Action(i.name);
    ASSERT_NE(a, nullptr) << i.name;
    EXPECT_EQ(a->text().toStdString(), i.caption) << i.name;
    // This is the action's own flag: a hidden item is still found by name, so the last six rows
    // tell hidden from absent.
    EXPECT_EQ(a->isVisible(), i.visible) << i.name;
  }
  EXPECT_FALSE(Action("ShuashiSyusei")->isEnabled());
}

TEST_F(KabuGetWindowTest, CorporateActionGroupOpensOnKeyZero) {
  auto* g = KabuGetForm->GroupBoxOrbelinBunkatu;
  EXPECT_FALSE(g->isVisible());
  KabuGetForm->FormKeyDown('0', 0);
  EXPECT_TRUE(g->isVisible());
  EXPECT_EQ(g->pos(), QPoint(KabukaStatus.Left + 100, KabukaStatus.AreaTop + 100));
  EXPECT_EQ(g->EditOrbelinBunkatuYear->text(), "2023");
  // The range opens on the whole list: its first code, 1301, to its last, 9997.
  EXPECT_EQ(g->EditCodeStart->text(), "1301");
  EXPECT_EQ(g->EditCoNameStart->text().toStdString(), "潮見");
  EXPECT_EQ(g->EditCodeEnd->text(), "9997");
  EXPECT_EQ(g->EditCoNameEnd->text().toStdString(), "ワカバヤ");
  EXPECT_TRUE(g->CheckBoxKabuBunkatuUnique->isChecked());
  // The read button only for the categories that are read.
  for (int item = 0; item < 5; ++item) {
    g->KubunItems[item]->click();
    // isVisibleTo asks about the button relative to the group, so the answer does not hang on the
    // windows above it. Items 0 and 1 hide it, 2 to 4 show it.
    EXPECT_EQ(g->ButtonOrbelinBunkatuDo->isVisibleTo(g), item >= 2) << item;
  }
  g->ButtonNextYear->click();
  EXPECT_EQ(g->EditOrbelinBunkatuYear->text(), "2024");
  g->ButtonFormerYear->click();
  // The second click goes past the current year (2024, 2023, 2022), so the this-year button has a
  // change to make.
  g->ButtonFormerYear->click();
  EXPECT_EQ(g->EditOrbelinBunkatuYear->text(), "2022");
  g->ButtonThisYear->click();
  EXPECT_EQ(g->EditOrbelinBunkatuYear->text(), "2023");
  // A code typed into the start with the single-stock box ticked fills both ends.
  {
    velmora_test::ScriptedDialogs d;
    // The answer is queued before the call, because the handler asks for the code while it runs.
    d.Input("1302");
    g->EditCodeStartMouseUp();
  }
  // 1302 is not in the list: the box takes 1332, the next listed code above it, although 1301 is
  // nearer.
  EXPECT_EQ(g->EditCodeStart->text(), "1332");
  EXPECT_EQ(g->EditCoNameEnd->text().toStdString(), "白浜水産");
  // The period buttons.
  PickerSet(g->Period.Start, Day(2023, 10, 27));
  g->Period.StartYearMinus->click();
  // This period works in whole months: a year back from 27 October 2023 is 1 October 2022, and
  // Today likewise gives the 1st.
  EXPECT_EQ(PickerDay(g->Period.Start), Day(2022, 10, 1));
  g->Period.Today->click();
  EXPECT_EQ(PickerDay(g->Period.Finish), Day(2023, 10, 1));
  g->ButtonOrbelinBunkatuEnd->click();
  EXPECT_FALSE(g->isVisible());
}

TEST_F(KabuGetWindowTest, SpecificDayPanelSuggestsAndItsButtonsMoveItsOwnDates) {
  auto* p = KabuGetForm->GroupBoxMeigarOudan;
  // Shown first so that opening the specific-day panel has a group to hide.
  KabuGetForm->GroupBoxOrbelinBunkatu->show();
  KabukaStopFlag = 1;
  KabuGetForm->TRYKBKDL->trigger();
  EXPECT_TRUE(p->isVisible());
  EXPECT_FALSE(KabuGetForm->GroupBoxOrbelinBunkatu->isVisible());
  EXPECT_EQ(p->pos(), QPoint(100, 65));
  EXPECT_EQ(KabukaStopFlag, 0);
  EXPECT_EQ(p->EditYahooSaisinDate->text(), "2023/10/27");  // a trading day at 16:00
  EXPECT_EQ(PickerDay(p->Period.Start), Day(2023, 10, 26));
  EXPECT_TRUE(p->ItemMujinzo->isChecked());
  p->Period.DouNenGetu->click();
  EXPECT_EQ(PickerDay(p->Period.Start), PickerDay(p->Period.Finish));
  p->Period.EndYearPlus->click();
  // The year button goes to 1 January of the year after the start's: a start in 2023 gives 1
  // January 2024.
  EXPECT_EQ(PickerDay(p->Period.Finish), Day(YearOf(PickerDay(p->Period.Start)) + 1, 1, 1));
  p->ButtonYahoKabukaOudanSyutoku->click();  // no action
  p->ButtonYahooKabukaSyutokuEnd->click();
  EXPECT_TRUE(p->isVisible());
  // The daily read hides it.
  KabuGetForm->HiasiKabukaLoad->trigger();
  EXPECT_FALSE(p->isVisible());
}

TEST_F(KabuGetWindowTest, AutoReadButtonSwitchesTheScheduleOffInTheFile) {
  TeisuRec.KabukaAutoGet = 3;
  ASSERT_TRUE(TeisuSave(TeisuFilePath));
  RunFlag = 1;
  KabuGetForm->ButtonkabukaAutoGet->show();
  KabuGetForm->ButtonkabukaAutoGet->click();
  EXPECT_FALSE(KabuGetForm->ButtonkabukaAutoGet->isVisible());
  EXPECT_EQ(RunFlag, 1);  // the wait under way goes on
  // A value that is neither the saved 3 nor the expected 0, so the 0 below can only come from the
  // file.
  TeisuRec.KabukaAutoGet = 9;
  ASSERT_TRUE(TeisuLoad(TeisuFilePath));
  EXPECT_EQ(TeisuRec.KabukaAutoGet, 0);
}

TEST_F(KabuGetWindowTest, CommandsThatHandOverOrPresetFields) {
  velmora_test::RecordingShell shell;
  WebHostsParse({"Help = https://help.invalid/"});
  KabuGetForm->KabukaGetHelp->trigger();
  ASSERT_EQ(shell.opened.size(), 1u);
  // rfind from position 0 is a starts-with test; what follows the question mark is left open.
  EXPECT_EQ(shell.opened[0].rfind("https://help.invalid/index.php?", 0), 0u);

  KabukaStopFlag = 1;
  KabuGetForm->YahooSinyouZanndakaSyutoku->trigger();
  EXPECT_EQ(KabukaStopFlag, 0);
  // The clock stands on Friday 27 October; the latest Tuesday, the 24th, published the figures of
  // Friday the 20th.
  EXPECT_EQ(KabuGetForm->GroupBoxSinyouZan->EditDate->text(), "23/10/20");
  // beside the date, why it is that Friday
  const auto* published = KabuGetForm->GroupBoxSinyouZan->findChild<QLabel*>("LabelSinyouZanHappyo");
  ASSERT_TRUE(published);
  EXPECT_EQ(published->text().toStdString(), "火曜日に前週金曜日信用残が発表されます。");
  EXPECT_EQ(KabuGetForm->GroupBoxSinyouZan->EditCodeStart->text(), "1301");
  EXPECT_EQ(KabuGetForm->GroupBoxSinyouZan->EditCodeEnd->text(), "9997");
  // The command fills in the date and codes but leaves the group hidden.
  EXPECT_FALSE(KabuGetForm->GroupBoxSinyouZan->isVisible());

  // Keys: Pause stops a run, Esc up stops it too, Esc closes the window.
  RunFlag = 1;
  KabuGetForm->FormKeyDown(platform::VK_PAUSE, 0);
  EXPECT_EQ(RunFlag, 0);
  // Set again so that Esc up is tested by itself, not on the 0 that Pause left.
  RunFlag = 1;
  KabuGetForm->FormKeyUp(platform::VK_ESCAPE);
  EXPECT_EQ(RunFlag, 0);
  // Comes last: with no run under way Esc closes the window and KabuGetForm becomes null.
  KabuGetForm->FormKeyDown(platform::VK_ESCAPE, 0);
  EXPECT_EQ(KabuGetForm, nullptr);
}

}  // namespace
