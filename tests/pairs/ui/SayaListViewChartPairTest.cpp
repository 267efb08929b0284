// The spread chart and the pair list window on the demo data, every pair of
// 鞘基本 with an entry: the chart shows pair 1 (1301/1338) while the user
// clicks, sorts, adds and deletes in the list window, or sorts or loads
// another list in the launcher, then goes back to the chart and presses its
// keys. The keys act on the pair the chart shows, in the list it was drawn
// from, at whatever row that list now holds it, or refuse when it no longer
// holds it; every other pair stays as the file had it. So do the memo key, a
// stashed entry (into its own list, whatever list is in hand) and a step
// that finds no pair of the correlation asked for.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DemoStart.h"
#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "WindowsRelease.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "chart/ChartCal.h"
#include "chart/ui/Dremalt.h"
#include "frame/MemoCore.h"
#include "frame/ui/Memo.h"
#include "frame/ui/Velmora.h"
#include "lists/ui/MeigaraListForm.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaGeometry.h"
#include "pairs/SayaKeyMap.h"
#include "pairs/SayaSeries.h"
#include "pairs/ui/SayaChartForm.h"
#include "pairs/ui/SayaShikakeForm.h"
#include "pairs/ui/SayaToriForm.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TextGridView.h"
#include "prices/ui/KabukaGtForm.h"
#include "print/SayaPrint.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "trade/Order.h"
#include "trade/ui/OrderForm.h"

namespace {

using velmora_test::ScriptedDialogs;
using velmora_test::TempDir;

constexpr int32_t kShown = 13011338;  // pair 1 of 鞘基本, the pair the chart shows

class SayaListViewChartPair : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderEnter(dir_.path() + "/", &oldDir_));
    RegisterFrameWindows();
    RegisterChartWindows();
    RegisterListsWindows();
    RegisterPricesWindows();
    RegisterPairsWindows();
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoTitleRead(dialogs_));
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
    ASSERT_EQ("鞘基本", SayaListName);
    ASSERT_EQ(5, SayaListCount);
    ASSERT_EQ(kShown, SayaListTable[1].PairCode);
    ASSERT_EQ(73017338, SayaListTable[4].PairCode);
    // every pair an entry on five days in a row, at prices of its own
    for (int32_t i = 1; i <= SayaListCount; ++i) {
      SayaPairRecordType& p = SayaListTable[i];
      p.ShikakeDate = SayaBarTable[994 + i].Date;
      ASSERT_NE(0, p.ShikakeDate);
      p.ShikakeKabukaA = 100000 * i;
      p.ShikakeKabukaB = 50000 * i;
      p.Flags = 0;
      p.TamaNo = 0;
    }
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    for (int32_t i = 1; i <= SayaListCount; ++i) entered_.push_back(SayaListTable[i]);
    // the chart shows pair 1 with its entry
    nav::Call(nav::SayaChartReload);
    QApplication::processEvents();
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    QDir::setCurrent(oldDir_);
  }

  // The pairs as the file holds them.
  std::vector<SayaPairRecordType> OnDisk(const std::string& list = "鞘基本") {
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(SayaFolder + list + ".TRY", bytes));
    std::vector<SayaPairRecordType> out;
    SayaPairRecordType head{};
    std::memcpy(&head, bytes.data(), sizeof head);
    for (int32_t i = 1; i <= head.Number; ++i) {
      SayaPairRecordType r{};
      std::memcpy(&r, bytes.data() + size_t(i) * sizeof r, sizeof r);
      out.push_back(r);
    }
    return out;
  }
  // The pair of a code as the file holds it.
  SayaPairRecordType Stored(int32_t code) {
    for (const SayaPairRecordType& r : OnDisk())
      if (r.PairCode == code) return r;
    ADD_FAILURE() << code << " is not in the file";
    return {};
  }
  // The pair of a code as it was given its entry.
  SayaPairRecordType Entered(int32_t code) const {
    for (const SayaPairRecordType& r : entered_)
      if (r.PairCode == code) return r;
    return {};
  }
  // Every pair but `except` as the file held it after the entries were given.
  void OthersUntouched(int32_t except) {
    for (const SayaPairRecordType& was : entered_) {
      if (was.PairCode == except) continue;
      const SayaPairRecordType now = Stored(was.PairCode);
      EXPECT_EQ(was.Flags, now.Flags) << was.PairCode;
      EXPECT_EQ(was.TamaNo, now.TamaNo) << was.PairCode;
      EXPECT_EQ(was.ShikakeDate, now.ShikakeDate) << was.PairCode;
      EXPECT_EQ(was.ShikakeKabukaA, now.ShikakeKabukaA) << was.PairCode;
      EXPECT_EQ(was.ShikakeKabukaB, now.ShikakeKabukaB) << was.PairCode;
    }
  }

  void Key(int vk, uint8_t shift = 0) {
    ASSERT_TRUE(SayaChartForm);
    auto down = platform::VkToQKeyEvent(vk, shift, QEvent::KeyPress);
    QApplication::sendEvent(SayaChartForm->Surface(), down.get());
    if (SayaChartForm) {
      auto up = platform::VkToQKeyEvent(vk, shift, QEvent::KeyRelease);
      QApplication::sendEvent(SayaChartForm->Surface(), up.get());
    }
    QApplication::processEvents();
  }
  // "LL" on the chart: the pair list window on the open list.
  void ListWindow() {
    Key('L');
    Key('L');
    QApplication::processEvents();
    ASSERT_TRUE(MeigaraListForm);
  }
  void ListClick(int col, int row) {
    ASSERT_TRUE(MeigaraListForm);
    MeigaraListForm->MeigaraGridMouseUp(col, row, 0);
    QApplication::processEvents();
  }
  void ChartMenu(const char* item) {
    ASSERT_TRUE(SayaChartForm);
    SayaChartForm->MenuItem(item)->trigger();
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }
  void ListMenu(const char* item) {
    ASSERT_TRUE(MeigaraListForm);
    MeigaraListForm->Item(item)->trigger();
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    ASSERT_TRUE(MeigaraListForm) << item;
  }
  // Esc in the list window: it saves the list and closes; the chart is there again.
  void ListClose() {
    ASSERT_TRUE(MeigaraListForm);
    QTest::keyClick(MeigaraListForm->Grid(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    ASSERT_FALSE(MeigaraListForm);
    ASSERT_TRUE(SayaChartForm);
  }

  TempDir dir_;
  ScriptedDialogs dialogs_;
  QString oldDir_;
  std::vector<SayaPairRecordType> entered_;
};

// A click on a cell with no command (row 4, 73017338), back to the chart:
// G, "ほ", Shift+E with a save of pair 1 and E change pair 1, never 73017338.
// Shift+E's release of the entry stays in memory: pair 1's own, which the
// list window's save of the list does not write; a save of pair 1 does.
TEST_F(SayaListViewChartPair, AClickWithoutACommandLeavesTheChartsPairUnderItsKeys) {
  ListWindow();
  ListClick(10, 4);
  ListClose();
  EXPECT_EQ(1, CurSayaIndex);

  Key('G');
  EXPECT_EQ(2, Stored(kShown).Flags);
  OthersUntouched(kShown);

  Key(platform::VK_OEM_MINUS);
  EXPECT_NE(0, Stored(kShown).TamaNo);
  OthersUntouched(kShown);

  Key('E', platform::ssShift);
  const int32_t entry = Stored(kShown).ShikakeDate;
  ASSERT_NE(0, entry);
  ListWindow();  // its close saves the list: pair 1 as its file holds it
  ListClick(10, 4);
  ListClose();
  EXPECT_EQ(entry, Stored(kShown).ShikakeDate);
  OthersUntouched(kShown);
  Key(platform::VK_OEM_MINUS);  // a save of pair 1: the release goes with it
  EXPECT_EQ(0, Stored(kShown).ShikakeDate);
  OthersUntouched(kShown);

  ListWindow();
  ListClick(10, 4);
  ListClose();
  Key('E');
  EXPECT_EQ(7, Stored(kShown).Flags & 7);
  OthersUntouched(kShown);
}

// Every sort of the list window moves the rows, not the pair the chart
// shows: its keys then act on that pair at its new row.
TEST_F(SayaListViewChartPair, EverySortKeepsTheChartsPairUnderItsKeys) {
  const struct {
    const char* item;
    const char* what;
  } sorts[] = {{"SortA", "銘柄A順"},
               {"SortB", "銘柄B順"},
               {"SayaCodeJunSort", "鞘コード順"},
               {"SortSayaMbr", "鞘番号順"},
               {"MenuSortSeisekiJun", "成績順"}};
  uint8_t flags = 0;
  for (const auto& s : sorts) {
    SCOPED_TRACE(s.what);
    ListWindow();
    ListMenu(s.item);
    ListClose();
    ASSERT_GE(CurSayaIndex, 1);
    EXPECT_EQ(kShown, SayaListTable[CurSayaIndex].PairCode);
    Key('G');
    flags ^= 2;
    EXPECT_EQ(flags, Stored(kShown).Flags);
    OthersUntouched(kShown);
  }
  // 銘柄A順 puts 8601/8638 first: Shift+E and a save leave its entry alone
  ListWindow();
  ListMenu("SortA");
  ListClose();
  Key('E', platform::ssShift);
  Key(platform::VK_OEM_MINUS);  // a key that saves
  EXPECT_EQ(0, Stored(kShown).ShikakeDate);
  EXPECT_EQ(Entered(86018638).ShikakeDate, Stored(86018638).ShikakeDate);
  OthersUntouched(kShown);
}

// 一時退避 on pair 1, a click on row 4 in the list window, then ↓: pair 1
// gets its entry back and 73017338 keeps its own, in the file too.
TEST_F(SayaListViewChartPair, TheStashGoesBackToThePairItCameFrom) {
  Key('N');  // the entry form
  ASSERT_TRUE(SayaShikakeForm);
  ASSERT_TRUE(SayaShikakeForm->Click("ButtonTempTaihi"));
  QApplication::processEvents();
  EXPECT_EQ(1, SayaTaihiFlag);
  ListWindow();
  ListClick(10, 4);
  ListClose();
  Key(platform::VK_DOWN);
  EXPECT_EQ(0, SayaTaihiFlag);
  EXPECT_EQ(2, CurSayaIndex);
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  const SayaPairRecordType one = Stored(kShown), was = Entered(kShown);
  EXPECT_EQ(was.ShikakeDate, one.ShikakeDate);
  EXPECT_EQ(was.ShikakeKabukaA, one.ShikakeKabukaA);
  EXPECT_EQ(was.ShikakeKabukaB, one.ShikakeKabukaB);
  OthersUntouched(kShown);
}

// The chart's pair deleted from the list in the list window: the chart
// still shows it, and its keys refuse instead of changing the pair that
// took its row.
TEST_F(SayaListViewChartPair, KeysRefuseWhenTheListNoLongerHoldsThePairShown) {
  ListWindow();
  MeigaraListForm->CrrctnAuthClick();  // F2: corrections allowed
  ListClick(10, 1);
  dialogs_.Yes();  // delete that row alone
  ListMenu("MenuSakujyoRow");
  ASSERT_EQ(4, SayaListCount);
  ListClose();
  dialogs_.Clear();
  for (int vk : {int('G'), platform::VK_OEM_MINUS, int('E')}) {
    Key(vk);
    EXPECT_TRUE(dialogs_.Saw("表示中の鞘と選択中の鞘が違います。")) << vk;
  }
  OthersUntouched(kShown);
  // shown again (↓ and ↑), the keys work on the pair now shown
  Key(platform::VK_DOWN);
  Key(platform::VK_UP);
  const int32_t now = SayaListTable[CurSayaIndex].PairCode;
  Key('G');
  EXPECT_EQ(Entered(now).Flags ^ 2, Stored(now).Flags);
}

// The chart on 鞘注目, whose pairs are those of 鞘基本 in the same order with
// entries of their own. 鞘組合 from the chart's menu, then F5 抽出再表示 in
// the launcher loads 鞘基本 in its place, the same pair at the chart's row.
// The chart's keys write neither list until the chart is shown again; then
// they act on 鞘基本's pair, and the caption names 鞘基本.
TEST_F(SayaListViewChartPair, KeysRefuseAfterTheLauncherLoadedAnotherList) {
  for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i].ShikakeKabukaA += 7;
  SayaListPath = SayaFolder + "鞘注目.TRY";
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  nav::Call(nav::SayaListOpen, uint8_t(1));
  QApplication::processEvents();
  ASSERT_EQ("鞘注目", SayaListName);
  ASSERT_EQ(1, CurSayaIndex);
  ASSERT_EQ(1301, SayaSeries.Legs.CodeA);
  std::string chumoku;
  ASSERT_TRUE(platform::ReadWholeFile(SayaFolder + "鞘注目.TRY", chumoku));

  ChartMenu("SayaKumiawase");
  ASSERT_TRUE(SayaToriForm);
  ASSERT_TRUE(SayaToriForm->Command("F5 抽出再表示"));
  QApplication::processEvents();
  ASSERT_EQ(SayaFolder + "鞘基本.TRY", SayaListPath);
  ASSERT_EQ(kShown, SayaListTable[CurSayaIndex].PairCode);

  dialogs_.Clear();
  for (int vk : {int('G'), platform::VK_OEM_MINUS, int('E')}) {
    Key(vk);
    EXPECT_TRUE(dialogs_.Saw("表示中の鞘と選択中の鞘が違います。")) << vk;
  }
  // the print refuses too: its page would write the entry of the list's pair
  // (鞘基本's prices) beside the spread of the pair shown
  velmora_test::DialogsAsker asker;
  const platform::Status printed = SayaChartPrint(asker);
  EXPECT_FALSE(printed);
  EXPECT_NE(std::string::npos, printed.Text().find("表示中の鞘と選択中の鞘が違います。")) << printed.Text();
  EXPECT_FALSE(dialogs_.Saw("鞘チャートを印刷します。"));
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(SayaFolder + "鞘注目.TRY", after));
  EXPECT_EQ(chumoku, after);
  OthersUntouched(0);

  // shown again, the chart draws 鞘基本's pair and writes 鞘基本
  Key(platform::VK_DOWN);
  Key(platform::VK_UP);
  ASSERT_EQ(kShown, SayaListTable[CurSayaIndex].PairCode);
  EXPECT_EQ("鞘基本", SayaListName);
  EXPECT_NE(std::string::npos, SayaChartCaption.find("鞘基本")) << SayaChartCaption;
  Key('G');
  EXPECT_EQ(2, Stored(kShown).Flags);
  OthersUntouched(kShown);
  ASSERT_TRUE(platform::ReadWholeFile(SayaFolder + "鞘注目.TRY", after));
  EXPECT_EQ(chumoku, after);
}

// Leg A on the stock chart (Shift+A) while the spread chart shows pair 1 of
// 鞘注目, which holds 鞘基本's pairs the other way round; then the
// launcher's F5 loads 鞘基本 under it, with 1301/1338 at the chart's row.
// The leg chart's pair keys (A the legs swapped, "-" the date stamp) and its
// 現物買 refuse: neither list file changes, and no order for 1301 is made.
TEST_F(SayaListViewChartPair, TheLegChartsPairCommandsRefuseAfterAnotherListWasLoaded) {
  RegisterTradeWindows();
  std::reverse(&SayaListTable[1], &SayaListTable[SayaListCount] + 1);
  SayaListPath = SayaFolder + "鞘注目.TRY";
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  nav::Call(nav::SayaListOpen, uint8_t(1));
  QApplication::processEvents();
  ASSERT_EQ("鞘注目", SayaListName);
  const int32_t drawn = SayaListTable[1].PairCode;
  ASSERT_NE(kShown, drawn);
  Key('A', platform::ssShift);
  QApplication::processEvents();
  ASSERT_TRUE(DremaltForm);
  ASSERT_EQ(ChartKindType::SayaChartA, ChartKind);
  ChartMenu("SayaKumiawase");
  ASSERT_TRUE(SayaToriForm);
  ASSERT_TRUE(SayaToriForm->Command("F5 抽出再表示"));
  QApplication::processEvents();
  ASSERT_EQ(SayaFolder + "鞘基本.TRY", SayaListPath);
  ASSERT_EQ(kShown, SayaListTable[CurSayaIndex].PairCode);
  std::string kihon, chumoku;
  ASSERT_TRUE(platform::ReadWholeFile(SayaFolder + "鞘基本.TRY", kihon));
  ASSERT_TRUE(platform::ReadWholeFile(SayaFolder + "鞘注目.TRY", chumoku));

  dialogs_.Clear();
  for (int vk : {int('A'), platform::VK_OEM_MINUS}) {
    ASSERT_TRUE(DremaltForm);
    auto down = platform::VkToQKeyEvent(vk, 0, QEvent::KeyPress);
    QApplication::sendEvent(DremaltForm->Surface(), down.get());
    auto up = platform::VkToQKeyEvent(vk, 0, QEvent::KeyRelease);
    if (DremaltForm) QApplication::sendEvent(DremaltForm->Surface(), up.get());
    QApplication::processEvents();
    EXPECT_TRUE(dialogs_.Saw("表示中の鞘と選択中の鞘が違います。")) << vk;
  }
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(SayaFolder + "鞘基本.TRY", after));
  EXPECT_EQ(kihon, after);
  ASSERT_TRUE(platform::ReadWholeFile(SayaFolder + "鞘注目.TRY", after));
  EXPECT_EQ(chumoku, after);

  dialogs_.Clear();
  ASSERT_TRUE(DremaltForm);
  DremaltForm->MenuItem("GenbutuBuy")->trigger();
  QCoreApplication::sendPostedEvents();
  QApplication::processEvents();
  EXPECT_TRUE(dialogs_.Saw("表示中の鞘と選択中の鞘が違います。"));
  std::string orders;
  (void)platform::ReadWholeFile(OrderFilePath(), orders);
  EXPECT_EQ(std::string::npos, orders.find("1301")) << orders;
  EXPECT_EQ(0, OrderLineCount);
}

// 鞘組合 from the chart's menu, F5 抽出再表示 (鞘基本 again) and the
// launcher's header sorts: the pairs move, the chart's pair stays current
// at its new row, and the chart's key acts on it.
TEST_F(SayaListViewChartPair, TheLaunchersSortsKeepTheChartsPairUnderItsKeys) {
  ChartMenu("SayaKumiawase");
  ASSERT_TRUE(SayaToriForm);
  ASSERT_TRUE(SayaToriForm->Command("F5 抽出再表示"));
  QApplication::processEvents();
  uint8_t flags = 0;
  std::vector<int32_t> rows;
  for (int col : {1, 3, 1}) {
    SCOPED_TRACE(col);
    platform::TextGridView* g = SayaToriForm->StringGridSayaMeigaraMake;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(col, 0).center());
    QApplication::processEvents();
    ASSERT_GE(CurSayaIndex, 1);
    EXPECT_EQ(kShown, SayaListTable[CurSayaIndex].PairCode);
    rows.push_back(CurSayaIndex);
    Key('G');
    flags ^= 2;
    EXPECT_EQ(flags, Stored(kShown).Flags);
    OthersUntouched(kShown);
  }
  EXPECT_NE(std::vector<int32_t>(rows.size(), 1), rows) << "no sort moved the chart's pair";
}

// 一時退避 on pair 1, then F6 in the list window adds a pair: the list grows
// over the slots after its end. ↓ puts the stashed entry back into pair 1,
// and the file has it again.
TEST_F(SayaListViewChartPair, AStashOutlivesAPairAddedInTheListWindow) {
  Key('N');
  ASSERT_TRUE(SayaShikakeForm);
  ASSERT_TRUE(SayaShikakeForm->Click("ButtonTempTaihi"));
  QApplication::processEvents();
  ASSERT_EQ(1, SayaTaihiFlag);
  ListWindow();
  MeigaraListForm->CrrctnAuthClick();  // F2: corrections allowed
  dialogs_.Input("13018601").Yes();
  ListMenu("MeigaraToroku");
  ASSERT_EQ(6, SayaListCount);
  ASSERT_EQ(13018601, SayaListTable[6].PairCode);
  ListClose();
  Key(platform::VK_DOWN);
  EXPECT_EQ(0, SayaTaihiFlag);
  Key(platform::VK_OEM_MINUS);  // a key that saves the list
  const SayaPairRecordType one = Stored(kShown), was = Entered(kShown);
  EXPECT_EQ(was.ShikakeDate, one.ShikakeDate);
  EXPECT_EQ(was.ShikakeKabukaA, one.ShikakeKabukaA);
  EXPECT_EQ(was.ShikakeKabukaB, one.ShikakeKabukaB);
  EXPECT_EQ(was.Flags, one.Flags);
}

// 一時退避 on pair 1, then a pair typed on the chart (1301 8601) is shown in
// its place; ↓ puts the stashed entry back into pair 1, and the file has it.
TEST_F(SayaListViewChartPair, AStashOutlivesATypedPair) {
  Key('N');
  ASSERT_TRUE(SayaShikakeForm);
  ASSERT_TRUE(SayaShikakeForm->Click("ButtonTempTaihi"));
  QApplication::processEvents();
  ASSERT_EQ(1, SayaTaihiFlag);
  if (SayaShikakeForm) delete SayaShikakeForm.data();
  QApplication::processEvents();
  for (char c : std::string("13018601")) Key(c);
  ASSERT_EQ(-1, CurSayaIndex);
  ASSERT_EQ(8601, SayaSeries.Legs.CodeB);
  Key(platform::VK_DOWN);
  EXPECT_EQ(0, SayaTaihiFlag);
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  const SayaPairRecordType one = Stored(kShown), was = Entered(kShown);
  EXPECT_EQ(was.ShikakeDate, one.ShikakeDate);
  EXPECT_EQ(was.ShikakeKabukaA, one.ShikakeKabukaA);
  EXPECT_EQ(was.ShikakeKabukaB, one.ShikakeKabukaB);
  EXPECT_EQ(was.Flags, one.Flags);
  OthersUntouched(kShown);
}

// 一時退避 on pair 1 of 鞘基本, the list window's close saves 鞘基本 with the
// entry cleared, then the chart opens 鞘注目 (the same pairs, entries of
// their own) and ↓ puts the stash back: into 鞘基本's file, 鞘注目 keeps its
// own entries.
TEST_F(SayaListViewChartPair, AStashGoesBackIntoItsOwnListWhileAnotherIsOpen) {
  const std::string kihon = SayaListPath;
  for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i].ShikakeKabukaA += 7;
  SayaListPath = SayaFolder + "鞘注目.TRY";
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i].ShikakeKabukaA -= 7;
  SayaListPath = kihon;
  const std::vector<SayaPairRecordType> chumoku = OnDisk("鞘注目");

  Key('N');
  ASSERT_TRUE(SayaShikakeForm);
  ASSERT_TRUE(SayaShikakeForm->Click("ButtonTempTaihi"));
  QApplication::processEvents();
  ASSERT_EQ(1, SayaTaihiFlag);
  ListWindow();
  ListClose();
  ASSERT_EQ(0, Stored(kShown).ShikakeDate);
  ChartMenu("MenuSayaTyumokuList");
  ASSERT_EQ("鞘注目", SayaListName);
  Key(platform::VK_DOWN);
  EXPECT_EQ(0, SayaTaihiFlag);
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));  // 鞘注目, as in hand

  const SayaPairRecordType one = Stored(kShown), was = Entered(kShown);
  EXPECT_EQ(was.ShikakeDate, one.ShikakeDate);
  EXPECT_EQ(was.ShikakeKabukaA, one.ShikakeKabukaA);
  EXPECT_EQ(was.ShikakeKabukaB, one.ShikakeKabukaB);
  EXPECT_EQ(was.Flags, one.Flags);
  OthersUntouched(kShown);
  const std::vector<SayaPairRecordType> after = OnDisk("鞘注目");
  ASSERT_EQ(chumoku.size(), after.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(chumoku[i].PairCode, after[i].PairCode) << i;
    EXPECT_EQ(chumoku[i].ShikakeDate, after[i].ShikakeDate) << i;
    EXPECT_EQ(chumoku[i].ShikakeKabukaA, after[i].ShikakeKabukaA) << i;
    EXPECT_EQ(chumoku[i].Flags, after[i].Flags) << i;
  }
}

// The chart's pair deleted in the list window: the memo (Ins) is the memo of
// the pair the chart shows, not of the pair that took its row.
TEST_F(SayaListViewChartPair, TheMemoIsThePairShown) {
  ListWindow();
  MeigaraListForm->CrrctnAuthClick();
  ListClick(10, 1);
  dialogs_.Yes();  // delete that row alone
  ListMenu("MenuSakujyoRow");
  ASSERT_EQ(4, SayaListCount);
  ListClose();
  ASSERT_NE(kShown, SayaListTable[CurSayaIndex].PairCode);
  ChartMenu("InsMemo");
  ASSERT_TRUE(MemoForm);
  EXPECT_EQ(SayaMemoFilePath(kShown), MemoFile);
  EXPECT_EQ(0, MemoForm->windowTitle().toStdString().find(std::to_string(kShown) + ":"))
      << MemoForm->windowTitle().toStdString();
}

// ↓ and ↑ with the correlation pass on when no pair passes: the pass works
// out the coefficient of a pair it meets without one, and gives up with a
// message. The chart's keys then act on the pair it shows, never on the
// last pair the pass worked on.
//
// The demo's prices run up to the day the folder is made, so the coefficient
// of a demo pair changes from day to day: a row the pass works out is given
// two legs whose coefficient over the chart's window does not pass today.
TEST_F(SayaListViewChartPair, AStepThatFindsNoCorrelatedPairLeavesTheKeysOnThePairShown) {
  SayaTeisu.DispFlags |= 0x40;
  const auto coefficient = [](int32_t row) {
    const int32_t was = CurSayaIndex;
    CurSayaIndex = row;
    const bool made = static_cast<bool>(SayaDataMake(row));
    CurSayaIndex = was;
    return made ? SayaSoukanCalc(ViewLastBar - 64, ViewLastBar) : 1.0f;
  };
  for (const int32_t row : {2, static_cast<int32_t>(SayaListCount)}) {
    SayaPairRecordType& p = SayaListTable[row];
    for (int32_t a = 1; a <= MeigaraCount && coefficient(row) > 0.5f; ++a) {
      for (int32_t b = a + 1; b <= MeigaraCount; ++b) {
        const int32_t codeA = MeigaraList[a].Code, codeB = MeigaraList[b].Code;
        if (codeA < 1300 || codeB < 1300 || codeA / 1000 != codeB / 1000) continue;
        const int32_t code = codeA * 10000 + codeB;
        if (std::any_of(&SayaListTable[1], &SayaListTable[SayaListCount + 1],
                        [&](const SayaPairRecordType& q) { return q.PairCode == code; }))
          continue;
        p.PairCode = code;
        if (coefficient(row) <= 0.5f) break;
      }
    }
    ASSERT_LE(coefficient(row), 0.5f) << "no two legs of one trade fail the pass in the demo data";
    entered_[row - 1] = p;
  }
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  CurSayaIndex = 1;
  nav::Call(nav::SayaChartReload);
  QApplication::processEvents();
  const struct {
    int vk;
    int32_t worked;  // the pair the pass works out first
    const char* what;
  } steps[] = {{platform::VK_DOWN, 2, "↓"}, {platform::VK_UP, SayaListCount, "↑"}};
  uint8_t flags = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i].Soukan = 0.5f;
    SayaListTable[step.worked].Soukan = 0;
    const int32_t worked = SayaListTable[step.worked].PairCode;
    dialogs_.Clear();
    Key(step.vk);
    ASSERT_TRUE(dialogs_.Saw("相関係数７０以上の鞘銘柄は有りません。"));
    ASSERT_LE(SayaListTable[step.worked].Soukan, 0.7f) << "the demo pair passes: the case needs one that does not";
    EXPECT_EQ(1, CurSayaIndex);
    EXPECT_EQ(1301, SayaSeries.Legs.CodeA);
    EXPECT_EQ(1338, SayaSeries.Legs.CodeB);
    Key('G');
    flags ^= 2;
    EXPECT_EQ(flags, Stored(kShown).Flags);
    EXPECT_EQ(Entered(worked).Flags, Stored(worked).Flags);
    OthersUntouched(kShown);
  }
}

// Another row made current under the chart by any road at all (here set
// outright): every way into the chart's commands (a key, a menu item, a key
// map button, a click on a bar) refuses what does not choose the pair to
// show, naming the reason, and writes and changes nothing, whether the
// command checks the pair itself or not (the display bits of H do not).
// What chooses the pair or opens the memo drawn still runs.
TEST_F(SayaListViewChartPair, EveryRoadIntoTheChartPassesOneCheck) {
  const std::vector<SayaPairRecordType> before = OnDisk();
  const uint8_t bits = TeisuRec.SayaChartFlags;
  const std::string trial = SayaFolder + "試験売買.TRY", watched = SayaFolder + "鞘注目.TRY";
  const auto bytes = [](const std::string& path) {
    std::string out;
    if (platform::FileExists(path)) {
      EXPECT_TRUE(platform::ReadWholeFile(path, out)) << path;
    }
    return out;
  };
  const std::string trialBefore = bytes(trial), watchedBefore = bytes(watched);
  const struct {
    const char* road;
    std::function<void()> run;
  } roads[] = {
      {"key G", [&] { Key('G'); }},
      {"key H", [&] { Key('H'); }},
      {"key Shift+E", [&] { Key('E', platform::ssShift); }},
      {"menu 注目鞘へ登録", [&] { ChartMenu("MenuSayaChumokuTouroku"); }},
      {"key map 試験売買", [] { SayaKBRButtonPress("BottunKe"); }},
      {"key map 仕掛細表示", [] { SayaKBRButtonPress("BottunH"); }},
      {"click on a bar",
       [] {
         // sent straight to the chart: a synthesized click may be taken for
         // the second half of a double click of an earlier test
         QWidget* surface = SayaChartForm->Surface();
         const QPointF at(SayaBarToX(ViewLastBar - 20), surface->height() / 3);
         for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
           QMouseEvent e(type, at, surface->mapToGlobal(at), Qt::LeftButton,
                         type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
           QApplication::sendEvent(surface, &e);
         }
         QApplication::processEvents();
       }},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    CurSayaIndex = 3;
    dialogs_.Clear();
    r.run();
    EXPECT_TRUE(dialogs_.Saw(SayaDrawnPairOtherText));
    EXPECT_EQ(3, CurSayaIndex);
    EXPECT_EQ(bits, TeisuRec.SayaChartFlags);
    const std::vector<SayaPairRecordType> now = OnDisk();
    ASSERT_EQ(before.size(), now.size());
    for (size_t i = 0; i < now.size(); ++i)
      EXPECT_EQ(0, std::memcmp(&before[i], &now[i], sizeof now[i])) << "row " << i + 1;
    EXPECT_EQ(trialBefore, bytes(trial));
    EXPECT_EQ(watchedBefore, bytes(watched));
  }

  // the memo drawn opens; ↓ shows the row after the current one
  CurSayaIndex = 3;
  dialogs_.Clear();
  ChartMenu("InsMemo");
  ASSERT_TRUE(MemoForm);
  EXPECT_EQ(SayaMemoFilePath(kShown), MemoFile);
  delete MemoForm.data();
  QApplication::processEvents();
  Key(platform::VK_DOWN);
  EXPECT_FALSE(dialogs_.Saw(SayaDrawnPairOtherText));
  EXPECT_EQ(4, CurSayaIndex);
  EXPECT_EQ(SayaListTable[4].PairCode, SayaSeries.Legs.CodeA * 10000 + SayaSeries.Legs.CodeB);
  // and the chart's keys work on it
  Key('H');
  EXPECT_NE(bits, TeisuRec.SayaChartFlags);
}

// 鞘基本 with a copy of the pair shown at row 2: the same codes and
// position number, an entry of its own. The chart shows row 1.
class SayaShownPairCopy : public SayaListViewChartPair {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SayaListViewChartPair::SetUp());
    SayaPairRecordType copy = SayaListTable[1];
    copy.ShikakeDate = SayaBarTable[990].Date;
    copy.ShikakeKabukaA = 333300;
    copy.ShikakeKabukaB = 222200;
    SayaListTable[2] = copy;
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    copy_ = copy;
    CurSayaIndex = 1;
    nav::Call(nav::SayaChartReload);
    QApplication::processEvents();
    ASSERT_EQ(1, CurSayaIndex);
  }
  // The rows of the file holding the shown pair's codes.
  std::vector<SayaPairRecordType> OfShownCode() {
    std::vector<SayaPairRecordType> out;
    for (const SayaPairRecordType& r : OnDisk())
      if (r.PairCode == kShown) out.push_back(r);
    return out;
  }
  bool IsCopy(const SayaPairRecordType& r) const { return r.ShikakeKabukaA == copy_.ShikakeKabukaA; }
  SayaPairRecordType copy_{};
};

// The row shown deleted in the list window: the copy takes row 1. G, "-"
// and Shift+E (the list window's close saves) refuse, and the copy keeps
// its direction, its number and its entry in the file.
TEST_F(SayaShownPairCopy, TheKeysLeaveTheCopyAloneWhenTheRowShownIsDeleted) {
  ListWindow();
  MeigaraListForm->CrrctnAuthClick();
  ListClick(10, 1);
  dialogs_.Yes();  // delete that row alone
  ListMenu("MenuSakujyoRow");
  ListClose();
  ASSERT_EQ(kShown, SayaListTable[1].PairCode);
  dialogs_.Clear();
  for (auto [vk, shift] : {std::pair{int('G'), uint8_t(0)}, std::pair{platform::VK_OEM_MINUS, uint8_t(0)},
                           std::pair{int('E'), uint8_t(platform::ssShift)}}) {
    Key(vk, shift);
    EXPECT_TRUE(dialogs_.Saw("表示中の鞘と選択中の鞘が違います。")) << vk;
  }
  ListWindow();
  ListClose();
  const std::vector<SayaPairRecordType> left = OfShownCode();
  ASSERT_EQ(1u, left.size());
  EXPECT_TRUE(IsCopy(left[0]));
  EXPECT_EQ(copy_.Flags, left[0].Flags);
  EXPECT_EQ(copy_.TamaNo, left[0].TamaNo);
  EXPECT_EQ(copy_.ShikakeDate, left[0].ShikakeDate);
  EXPECT_EQ(copy_.ShikakeKabukaB, left[0].ShikakeKabukaB);
}

// Every road of a window over the chart that moves the current pair, sorts
// or deletes under it, times a writing command of each kind the chart has
// (a key that saves the record, its number stamp, a menu item registering
// the pair in another list). Where the current row is the row now holding
// the pair drawn, the command acts on it and never on the copy; where the
// current row is another (the copy made current) or no row holds the pair
// drawn any more, it refuses and writes nothing. Files read back.
TEST_F(SayaShownPairCopy, WindowsOverTheChartTimesItsWritingCommands) {
  struct Road {
    const char* what;
    std::function<void()> run;
    bool held;  // the current row is the row holding the pair drawn
  };
  const std::vector<Road> roads = {
      {"list window: a click on the copy's row",
       [&] {
         ListWindow();
         ListClick(10, 2);
         ListClose();
       },
       true},
      {"list window: 鞘番号順 and 鞘コード順",
       [&] {
         ListWindow();
         ListMenu("SortSayaMbr");
         ListMenu("SayaCodeJunSort");
         ListClose();
       },
       true},
      {"current pair moved to the copy by another window",
       [&] { CurSayaIndex = 2; },
       false},
      {"launcher: F5 抽出再表示",
       [&] {
         ChartMenu("SayaKumiawase");
         ASSERT_TRUE(SayaToriForm);
         ASSERT_TRUE(SayaToriForm->Command("F5 抽出再表示"));
         QApplication::processEvents();
         if (SayaToriForm) delete SayaToriForm.data();
         QApplication::processEvents();
       },
       true},
      {"list window: the row shown deleted",
       [&] {
         ListWindow();
         MeigaraListForm->CrrctnAuthClick();
         ListClick(10, 1);
         dialogs_.Yes();  // delete that row alone
         ListMenu("MenuSakujyoRow");
         ListClose();
       },
       false},
  };
  struct Command {
    const char* what;
    std::function<void()> run;
    // what it changed in a record of the shown code (memory saved first)
    std::function<bool(const SayaPairRecordType& now, const SayaPairRecordType& was)> changed;
  };
  const std::vector<Command> commands = {
      {"G: the direction", [&] { Key('G'); },
       [](const SayaPairRecordType& n, const SayaPairRecordType& w) { return n.Flags != w.Flags; }},
      {"-: the number stamp", [&] { Key(platform::VK_OEM_MINUS); },
       [](const SayaPairRecordType& n, const SayaPairRecordType& w) { return n.TamaNo != w.TamaNo; }},
  };
  const std::vector<SayaPairRecordType> start = [&] {
    std::vector<SayaPairRecordType> v;
    for (int32_t i = 1; i <= SayaListCount; ++i) v.push_back(SayaListTable[i]);
    return v;
  }();
  const std::string startList = SayaListPath;
  for (const Road& road : roads) {
    for (const Command& cmd : commands) {
      SCOPED_TRACE(std::string(road.what) + " / " + cmd.what);
      // the list as the case starts, the chart on row 1
      SayaListPath = startList;
      SayaListCount = int32_t(start.size());
      for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i] = start[size_t(i - 1)];
      ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
      CurSayaIndex = 1;
      nav::Call(nav::SayaChartReload);
      QApplication::processEvents();
      ASSERT_NO_FATAL_FAILURE(road.run());
      dialogs_.Clear();
      cmd.run();
      ASSERT_TRUE(SayaChartForm);
      ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
      bool drawnChanged = false;
      for (const SayaPairRecordType& r : OfShownCode()) {
        const SayaPairRecordType was = IsCopy(r) ? copy_ : start[0];
        if (IsCopy(r)) { EXPECT_FALSE(cmd.changed(r, was)) << "the copy was written"; }
        else drawnChanged = cmd.changed(r, was);
      }
      if (road.held) {
        EXPECT_TRUE(drawnChanged) << "the pair drawn was not written";
        EXPECT_FALSE(dialogs_.Saw("表示中の鞘と選択中の鞘が違います。"));
      } else {
        EXPECT_TRUE(dialogs_.Saw("表示中の鞘と選択中の鞘が違います。"));
      }
      for (const SayaPairRecordType& was : start) {
        if (was.PairCode == kShown) continue;
        const SayaPairRecordType now = Stored(was.PairCode);
        EXPECT_EQ(was.Flags, now.Flags) << was.PairCode;
        EXPECT_EQ(was.TamaNo, now.TamaNo) << was.PairCode;
        EXPECT_EQ(was.KariShikakeDate, now.KariShikakeDate) << was.PairCode;
      }
    }
  }
  // a menu item registering the pair shown in 試験売買: with the copy made
  // current it refuses and registers nothing; back on the pair drawn the
  // entry registered is the pair drawn's
  SayaListPath = startList;
  SayaListCount = int32_t(start.size());
  for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i] = start[size_t(i - 1)];
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  CurSayaIndex = 1;
  nav::Call(nav::SayaChartReload);
  QApplication::processEvents();
  dialogs_.Clear();
  CurSayaIndex = 2;
  ChartMenu("SayaSeijyunTourok");
  EXPECT_TRUE(dialogs_.Saw("表示中の鞘と選択中の鞘が違います。"));
  auto registered = [&] {
    std::vector<SayaPairRecordType> out;
    if (!platform::FileExists(SayaFolder + "試験売買.TRY")) return out;
    for (const SayaPairRecordType& r : OnDisk("試験売買"))
      if (r.PairCode == kShown) out.push_back(r);
    return out;
  };
  EXPECT_TRUE(registered().empty());
  CurSayaIndex = 1;
  ChartMenu("SayaSeijyunTourok");
  const std::vector<SayaPairRecordType> copied = registered();
  ASSERT_EQ(1u, copied.size());
  EXPECT_EQ(start[0].ShikakeKabukaA, copied[0].ShikakeKabukaA);
  EXPECT_EQ(start[0].ShikakeDate, copied[0].ShikakeDate);
}

}  // namespace
