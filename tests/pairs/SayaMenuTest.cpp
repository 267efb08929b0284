// The spread chart's menu without a window: the table, how an item finds its
// command, the accelerators, and the menu's own commands (size cycle, sorts,
// lists, entry-date change, panels, pair book, help, screenings).
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "RecordingShell.h"
#include "SayaMenuTestSupport.h"
#include "app/PairsShikakeState.h"
#include "chart/ChartLin.h"
#include "pairs/SayaDraw.h"
#include "store/KabukaIO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"

namespace {

using namespace saya_menu_test;

class SayaMenuTest : public SayaMenuFixture {};

TEST_F(SayaMenuTest, TableNamesCaptionsAndHandlers) {
  std::set<std::string> names;
  for (const SayaMenuItem& i : SayaChartMenuItems()) {
    EXPECT_TRUE(names.insert(i.name).second) << i.name;
    if (*i.parent) {
      // The set holds only the names met so far, so a parent must stand before its children in the
      // table, not merely somewhere in it.
      EXPECT_TRUE(names.count(i.parent)) << i.name << " under " << i.parent;
    }
  }
  // An unknown name is recorded as a failure without stopping the test: an empty item comes back
  // and the remaining rows are still compared.
  auto item = [](const std::string& n) {
    for (const SayaMenuItem& i : SayaChartMenuItems())
      if (n == i.name) return i;
    ADD_FAILURE() << n;
    return SayaMenuItem{};
  };
  // Ctrl+N stands on two of these rows, SayaNikeiTPX and NenuNextSaya. Which one the key runs
  // depends on table order and is settled in the accelerator test below, so moving rows can change
  // what a key does.
  const struct {
    const char* name;
    const char* caption;
    const char* shortcut;
    const char* parent;
  } rows[] = {
      {"MenuSayaSimltn2", "シミュレーション成績表表示", "F2", "MenuSayaSimltn"},
      {"MenuCallTamaCyo", "鞘玉帳", "F3", "MenuSikake"},
      {"MenuKihonList2", "基本銘柄リスト呼び出し", "Shift+F4", "SayaKihonMeigara"},
      {"MenuHashbouIdou", "箸棒銘柄へ移動", "Shift+Ctrl+F5", "NiniMeigara"},
      {"SayaNikeiTPX", "鞘日経TPIX", "Ctrl+N", "SayaListKouho"},
      {"N1", "印刷設定", "Shift+F11", "MenuSayaPrint"},
      {"SayaIrase", "Dell削除", "Del", ""},
      {"NenuNextSaya", "↓次", "Ctrl+N", ""},
      {"SayaChartHelp", "F12Help", "F12", ""},
      {"Sizechng", "縮小", "", ""},
  };
  for (const auto& r : rows) {
    const SayaMenuItem i = item(r.name);
    EXPECT_STREQ(r.caption, i.caption) << r.name;
    EXPECT_STREQ(r.shortcut, i.shortcut) << r.name;
    EXPECT_STREQ(r.parent, i.parent) << r.name;
  }
  // Hidden items stay in the table and still run by name: the entry-date tests below run
  // ShikakDayChng that way.
  for (const char* hidden : {"ShikakDayChng", "MenuNiniMeigaraAllIdou", "SayaShikakeOrder", "CommentDisp"})
    EXPECT_FALSE(item(hidden).visible) << hidden;
  // A handler cannot be guessed by adding Click to the item name: ChartChng and AChart share
  // AChartClick, BChart differs in case, and MenuKihonList2 loses its digit.
  const std::pair<const char*, const char*> handlers[] = {
      {"ChartChng", "AChartClick"}, {"AChart", "AChartClick"}, {"BChart", "BchartClick"},
      {"N1", "MenuSayaPrintSetClick"}, {"MenuKihonList2", "MenuKihonListClick"},
      {"MenuKihonTouroku2", "MenuKihonTourokuClick"}, {"NenuNextSaya", "NenuNextSayaClick"},
      {"Sizechng", "SizechngClick"},
  };
  for (const auto& [n, h] : handlers) EXPECT_EQ(h, SayaMenuHandlerName(n)) << n;
}

TEST_F(SayaMenuTest, AnItemRunsItsHandlerElseItsCommand) {
  {
    CommandFakes fakes{"SayaMemoOpen"};
    SayaMenuItemRun("InsMemo");  // no handler of its own: its row's command
    EXPECT_EQ((std::vector<std::string>{"SayaMemoOpen"}), Calls());
  }
  // Calls() is shared by the blocks of a test, so it is emptied before the next block compares its
  // whole contents.
  Calls().clear();
  {
    // a handler of the item's own name comes first
    CommandFakes fakes{"SayaPairDel", "SayaIraseClick"};
    // Both names can be called here. The single entry expected shows that the item's handler
    // replaces the row's command instead of running in addition to it.
    SayaMenuItemRun("SayaIrase");
    EXPECT_EQ((std::vector<std::string>{"SayaIraseClick"}), Calls());
  }
  Calls().clear();
  {
    // items without a handler do nothing
    CommandFakes fakes{"SanpuZuDrawClick"};
    // A command named like the item plus Click is present and still not called, so registering
    // such a name is not enough to bring an item to life.
    SayaMenuItemRun("SanpuZuDraw");
    SayaMenuItemRun("MenuSayaSimltnCondtn");
    EXPECT_TRUE(Calls().empty());
  }
}

TEST_F(SayaMenuTest, AcceleratorsRunTheFirstItemThatCarriesThem) {
  // The list written last is the open one, so the test starts on 鞘基本 with three pairs. The count
  // of 2 checked at the end therefore tells that Ctrl+N really loaded 日経TPX.
  Write("日経TPX", {PairOfCode(13011338), PairOfCode(23012338)});
  Write("鞘基本", {PairOfCode(43014338), PairOfCode(53015338), PairOfCode(63016338)});
  CurSayaIndex = 2;
  // SayaNextDisp is among the fakes so that a step to the next pair would leave a trace in
  // Calls().
  CommandFakes fakes{"SayaNextDisp", "SayaIraseClick", "SayaMemoOpen"};
  // In shift, 1 is Shift, 4 is Ctrl and 5 both. The match is exact: Del runs its item, Shift+Del
  // does not. The used column says that an item carries the key, not that a command ran, which is
  // why Shift+F2 is true although it adds nothing to Calls().
  const struct {
    int key;
    uint8_t shift;
    const char* text;
    bool used;
  } keys[] = {
      {78, 4, "Ctrl+N", true},  {78, 0, "N", false},       {113, 1, "Shift+F2", true},
      {116, 5, "Shift+Ctrl+F5", true}, {46, 0, "Del", true}, {45, 0, "Ins", true},
      {46, 1, "Shift+Del", false}, {65, 0, "A", false},     {33, 0, "", false},
  };
  for (const auto& k : keys) {
    EXPECT_EQ(k.text, SayaMenuKeyText(k.key, k.shift)) << k.key;
    if (k.key == 116) continue;  // the hashibou move is another family's
    EXPECT_EQ(k.used, SayaMenuKeyRun(k.key, k.shift)) << k.key << "/" << int(k.shift);
  }
  // Ctrl+N opened the index list, it did not step; Shift+F2 did nothing
  EXPECT_EQ(SayaFolder + "日経TPX.TRY", SayaListPath);
  EXPECT_EQ(2, SayaListCount);
  EXPECT_EQ((std::vector<std::string>{"SayaIraseClick", "SayaMemoOpen"}), Calls());
}

// A window of the chart with bounds, a screen and the size item's caption.
struct FakeChart {
  // Left, top, width and height. A test sets them directly as the starting position and reads back
  // what the size command passed to SetBounds.
  int32_t l = 0, t = 0, w = 0, h = 0;
  std::map<std::string, std::string> captions;
  // The answer of ShikakeBounds. The form's bounds are filled in whether it is true or false.
  bool docked = false;
  int32_t formLeft = 300, formWidth = 400;
  // The hooks capture this, so the object must stay alive and in place while menu code may call
  // through SayaChartLink or SayaMenuLink. The hooks of a copy would still work on the first
  // object.
  FakeChart() {
    SayaChartLink.ScreenSize = [](int32_t& sw, int32_t& sh) { sw = 1600, sh = 1000; };
    SayaChartLink.GetBounds = [this](int32_t& a, int32_t& b, int32_t& c, int32_t& d) { a = l, b = t, c = w, d = h; };
    SayaChartLink.SetBounds = [this](int32_t a, int32_t b, int32_t c, int32_t d) { l = a, t = b, w = c, h = d; };
    SayaChartLink.SetMenuCaption = [this](const std::string& i, const std::string& c) { captions[i] = c; };
    // Reads the same map that SetMenuCaption writes, so each click sees the caption left by the
    // one before. An item without a caption gives an empty string.
    SayaMenuLink.MenuCaption = [this](const std::string& i) { return captions[i]; };
    SayaMenuLink.ShikakeBounds = [this](int32_t& a, int32_t& b, int32_t& c, int32_t& d) {
      a = formLeft, b = 0, c = formWidth, d = 700;
      return docked;
    };
    SayaMenuLink.ShikakeMove = [this](int32_t a, int32_t) { formLeft = a; };
  }
};

TEST_F(SayaMenuTest, SizeCycleThroughThreeSizesCaptionNamesTheNext) {
  FakeChart chart;
  chart.l = 150, chart.t = 0, chart.w = 1300, chart.h = 990;  // centred as the chart opens
  chart.captions["Sizechng"] = "右辺";
  // On the 1600 wide screen 736 + 864 = 1600 sets the chart against the right edge, 0 and 1600
  // fill the width, and 150 + 1300 + 150 centres it. The fourth step repeats the first, which
  // closes the cycle.
  const struct {
    int32_t l, w;
    const char* caption;
  } steps[] = {{736, 864, "拡大"}, {0, 1600, "中央"}, {150, 1300, "右辺"}, {736, 864, "拡大"}};
  for (const auto& s : steps) {
    SizechngClick();
    EXPECT_EQ(s.l, chart.l) << s.caption;
    EXPECT_EQ(s.w, chart.w) << s.caption;
    EXPECT_EQ(0, chart.t);
    EXPECT_EQ(990, chart.h);
    EXPECT_EQ(s.caption, chart.captions["Sizechng"]);
    EXPECT_EQ(1, SayaChartReady);
  }
  // a chart of another width goes to the centred size first
  chart.w = 1000;
  // The caption the item has in the table, before a click has named a size. Neither it nor the
  // width of 1000 belongs to the cycle above.
  chart.captions["Sizechng"] = "縮小";
  SizechngClick();
  EXPECT_EQ(1300, chart.w);
  EXPECT_EQ("右辺", chart.captions["Sizechng"]);

  // docked beside the entry form: beside it, then the whole screen
  chart.docked = true;
  SayaShikakeLinked = 1;
  chart.l = 500;
  // The form moves from 300 to 0 and keeps its width of 400; the chart takes the rest, 1600 - 400
  // = 1200, starting at 400. Its height becomes the screen's 1000, not the form's 700 or the 990
  // it had.
  SizechngClick();
  EXPECT_EQ(0, chart.formLeft);
  EXPECT_EQ(400, chart.l);
  EXPECT_EQ(1200, chart.w);
  EXPECT_EQ(1000, chart.h);
  EXPECT_EQ("拡大", chart.captions["Sizechng"]);
  SizechngClick();
  EXPECT_EQ(0, chart.l);
  EXPECT_EQ(1600, chart.w);
  EXPECT_EQ("右辺", chart.captions["Sizechng"]);
}

TEST_F(SayaMenuTest, SortsByNumberAndSimProfitInMemoryOnly) {
  std::vector<SayaPairRecordType> pairs = {PairOfCode(13011338, 3), PairOfCode(23012338, 1), PairOfCode(43014338, 2)};
  pairs[0].TanriBairitsu = 0.5f, pairs[1].TanriBairitsu = 2.25f, pairs[2].TanriBairitsu = -1.0f;
  Write("鞘基本", pairs);
  auto numbers = [] {
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= SayaListCount; ++i) out.push_back(SayaListTable[i].TamaNo);
    return out;
  };
  SayaMenuItemRun("SortBySayaNbr");  // the last (2) is below the first (3): ascending
  EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), numbers());
  // The same rule gives the other direction: the last number (3) is now above the first (1).
  SayaMenuItemRun("SortBySayaNbr");  // pressed again: reversed
  EXPECT_EQ((std::vector<int32_t>{3, 2, 1}), numbers());
  // Number 3 has 0.5, number 1 has 2.25 and number 2 has -1, so the highest profit first gives 1,
  // 3, 2.
  SayaMenuItemRun("Sym1");
  EXPECT_EQ((std::vector<int32_t>{1, 3, 2}), numbers());  // 2.25, 0.5, -1
  // The sort key is the profit times 1000 as a whole number, here 2.25 to 2250.
  EXPECT_EQ(2250, SayaListTable[1].SortKey);
  const auto stored = Stored("鞘基本");
  ASSERT_EQ(3u, stored.size());
  EXPECT_EQ(3, stored[0].TamaNo);  // not saved
}

TEST_F(SayaMenuTest, ListItemsOpenTheirFilesAndRegister) {
  Write("鞘成績", {PairOfCode(73017338)});
  Write("鞘基本", {PairOfCode(13011338), PairOfCode(23012338)});
  // Set beforehand so that the empty title expected after opening 鞘成績 shows a change.
  SayaListTitle = "Ｆ4";
  saya_test::ShowPair(2);
  SayaMenuItemRun("SayaSeisekiSave");  // the current pair registered in 鞘成績.TRY
  const auto results = Stored("鞘成績");
  ASSERT_EQ(2u, results.size());
  // The new pair may stand before or after the one already stored; the test leaves that order
  // open.
  EXPECT_TRUE(results[0].PairCode == 23012338 || results[1].PairCode == 23012338);
  // Registering writes to another file, but the open list must remain the one the user was in.
  EXPECT_EQ(SayaFolder + "鞘基本.TRY", SayaListPath);

  SayaMenuItemRun("SayaSeisekiList");
  EXPECT_EQ(SayaFolder + "鞘成績.TRY", SayaListPath);
  EXPECT_EQ("", SayaListTitle);
  EXPECT_EQ(2, SayaListCount);
  // a missing list says so and the open list stays
  SayaListPathPrev = SayaListPath;
  SayaMenuItemRun("SayaBuySelList");
  EXPECT_TRUE(dialogs_.Saw("鞘売買には銘柄が有ません==＞終了"));
  EXPECT_EQ(SayaFolder + "鞘成績.TRY", SayaListPath);
}

TEST_F(SayaMenuTest, EntryDateChangeWritesOnlyTheCurrentPair) {
  std::vector<SayaPairRecordType> pairs = {PairOfCode(13011338), PairOfCode(23012338)};
  pairs[1].ShikakeDate = EncodeDay(2024, 4, 1);
  Write("鞘基本", pairs);
  // Write stored 1 here. If the date change saved the whole list, this 9 would reach the file and
  // the check on stored[0] would fail.
  SayaListTable[1].UnitA = 9;  // an unsaved change of another pair
  saya_test::ShowPair(2);
  // The cases build on each other: the first stores 10 May and the other three must leave it
  // standing. Cancelling is silent, while an unreadable or empty answer brings the message.
  const struct {
    const char* answer;  // nullptr: cancelled
    int32_t stored;
    bool warned;
  } cases[] = {
      {"24/5/10", EncodeDay(2024, 5, 10), false},
      {nullptr, EncodeDay(2024, 5, 10), false},
      {"あいう", EncodeDay(2024, 5, 10), true},
      {"", EncodeDay(2024, 5, 10), true},
  };
  for (const auto& c : cases) {
    dialogs_.Clear();
    if (c.answer) dialogs_.Input(c.answer);
    else dialogs_.InputCancel();
    SayaMenuItemRun("ShikakDayChng");
    const auto stored = Stored("鞘基本");
    ASSERT_EQ(2u, stored.size());
    EXPECT_EQ(c.stored, stored[1].ShikakeDate) << (c.answer ? c.answer : "cancel");
    // Memory and file must agree after every answer, refused ones included.
    EXPECT_EQ(c.stored, SayaListTable[2].ShikakeDate);
    EXPECT_EQ(1, stored[0].UnitA);
    EXPECT_EQ(c.warned, dialogs_.Saw("仕掛日は変更しませんでした")) << (c.answer ? c.answer : "cancel");
  }
}

// The list in memory is sorted (memory only): each change lands on the pair's
// own record, found by pair code and number, one pair held twice included.
TEST_F(SayaMenuTest, EntryDateChangeAfterASortLandsOnTheSamePair) {
  Write("鞘基本", {PairOfCode(13011338, 2024003), PairOfCode(23012338, 2024001), PairOfCode(13011338, 2024002)});
  SayaMenuItemRun("SortBySayaNbr");
  ASSERT_EQ(2024001, SayaListTable[1].TamaNo);  // memory order no longer the file's
  for (int32_t i = 1; i <= 3; ++i) {
    saya_test::ShowPair(i);
    // The day follows the memory position: slots 1, 2 and 3 get 11, 12 and 13 May.
    dialogs_.Input("24/5/1" + std::to_string(i));
    SayaMenuItemRun("ShikakDayChng");
    EXPECT_EQ(EncodeDay(2024, 5, 10 + i), SayaListTable[i].ShikakeDate) << i;
  }
  EXPECT_FALSE(dialogs_.Saw("変更しませんでした"));
  const auto stored = Stored("鞘基本");
  ASSERT_EQ(3u, stored.size());
  // In file order. Sorting put numbers 2024001, 2024002, 2024003 in slots 1 to 3, so the first
  // record, number 2024003, was slot 3 and got the 13th. The code 13011338 occurs twice, so only
  // the number tells those two records apart.
  const struct {
    int32_t code, number, day;
  } want[] = {{13011338, 2024003, 13}, {23012338, 2024001, 11}, {13011338, 2024002, 12}};
  for (size_t r = 0; r < 3; ++r) {
    EXPECT_EQ(want[r].code, stored[r].PairCode) << r;
    EXPECT_EQ(want[r].number, stored[r].TamaNo) << r;
    EXPECT_EQ(EncodeDay(2024, 5, want[r].day), stored[r].ShikakeDate) << r;
  }
}

// A deleted slot in the file is skipped by the loader, so memory slot 2 is file
// record 3; a pair the file no longer holds is refused and left unchanged.
TEST_F(SayaMenuTest, EntryDateChangeBehindADeletedSlotAndOfAMissingPair) {
  Write("鞘基本", {PairOfCode(13011338, 2024001), PairOfCode(0), PairOfCode(23012338, 2024002)});
  ASSERT_TRUE(SayaListLoad());
  ASSERT_EQ(2, SayaListCount);
  saya_test::ShowPair(2);
  dialogs_.Input("24/6/3");
  SayaMenuItemRun("ShikakDayChng");
  // Loaded again so that the checks below see what reached the file, not the values still in
  // memory.
  ASSERT_TRUE(SayaListLoad());
  EXPECT_EQ(2, SayaListCount);
  EXPECT_EQ(13011338, SayaListTable[1].PairCode);
  EXPECT_EQ(0, SayaListTable[1].ShikakeDate);
  EXPECT_EQ(23012338, SayaListTable[2].PairCode);
  EXPECT_EQ(EncodeDay(2024, 6, 3), SayaListTable[2].ShikakeDate);
  // Stored returns the deleted record too, so index 1 is the empty slot and index 2 the second
  // pair. A write by memory position would have landed on index 1.
  EXPECT_EQ(0, Stored("鞘基本")[1].PairCode);  // the deleted slot stays deleted

  // Code and number together identify the record, so a changed number alone is enough for the pair
  // not to be found.
  SayaListTable[2].TamaNo = 2024009;  // not in the file
  dialogs_.Clear();
  dialogs_.Input("24/7/1");
  SayaMenuItemRun("ShikakDayChng");
  EXPECT_TRUE(dialogs_.Saw("仕掛日は変更しませんでした"));
  EXPECT_EQ(EncodeDay(2024, 6, 3), SayaListTable[2].ShikakeDate);
  const auto stored = Stored("鞘基本");
  ASSERT_EQ(3u, stored.size());
  EXPECT_EQ(0, stored[0].ShikakeDate);
  EXPECT_EQ(EncodeDay(2024, 6, 3), stored[2].ShikakeDate);
}

TEST_F(SayaMenuTest, PanelsBookAndScreeningsThroughTheirOpeners) {
  // nothing registered: nothing is prepared, nothing hidden
  SayaMenuItemRun("MenuNewSayaList");
  {
    // The hide command can be called from here on and would be logged. It must wait until the
    // screening has an opener, or the main form would vanish with nothing opened in its place.
    NavFake<void()> hide(nav::HideMainForm, [] { Calls().push_back("hide"); });
    SayaMenuKeyRun(84, 4);  // Ctrl+T: the screening is not there
    EXPECT_TRUE(Calls().empty());
    NavFake<void()> tekikaku(nav::SayaTekikakuSet, [] { Calls().push_back("tekikaku"); });
    NavFake<void()> kumiawase(nav::SayaKumiawaseSet, [] { Calls().push_back("kumiawase"); });
    SayaMenuKeyRun(84, 4);
    SayaMenuKeyRun(75, 4);
    // The order counts: the main form is hidden before each screening opens.
    EXPECT_EQ((std::vector<std::string>{"hide", "tekikaku", "hide", "kumiawase"}), Calls());
  }
  Calls().clear();
  {
    NavFake<void(int32_t)> print(nav::SayaPrintFormOpen,
                                 [](int32_t p) { Calls().push_back("print " + std::to_string(p)); });
    SayaMenuKeyRun(122, 1);  // Shift+F11
    SayaMenuItemRun("MenuNewSayaList");
    // Both items open the same print form and differ only in the number handed to it.
    EXPECT_EQ((std::vector<std::string>{"print 0", "print 2"}), Calls());
  }
  Calls().clear();
  {
    // Account 0, weekly bars and generation 23 all differ from the values expected after F3, so
    // each reset shows.
    CurAccountNo = 0;
    CurAshi = AshiType::Week;
    HiashiGeneration = 23;
    NavFake<void(int32_t)> book(nav::TamaChoOpen, [](int32_t a) { Calls().push_back("book " + std::to_string(a)); });
    SayaMenuKeyRun(114, 0);  // F3
    // The number handed to the opener is 0 although CurAccountNo becomes 1, so it is not the
    // current account.
    EXPECT_EQ((std::vector<std::string>{"book 0"}), Calls());
    EXPECT_EQ(1, CurAccountNo);
    EXPECT_EQ(1, SayaTamaMode);
    EXPECT_EQ(AshiType::Day, CurAshi);
    EXPECT_EQ(-1, HiashiGeneration);
    EXPECT_EQ(OpenerTag::SayaChart, TamaCallerName);
    // Account 0 is replaced by 1, but an account already chosen is kept.
    CurAccountNo = 4;
    SayaMenuKeyRun(114, 0);
    EXPECT_EQ(4, CurAccountNo);
  }
  Calls().clear();
  {
    bool formOpen = true;
    // Captures formOpen by reference, so changing the variable below changes the answer without
    // registering again.
    NavFake<bool()> exists(nav::SayaShikakeFormExists, [&] { return formOpen; });
    NavFake<void()> release(nav::SayaShikakeFormRelease, [] { Calls().push_back("release"); });
    NavFake<void()> teisu(nav::SayaTeisuDisp, [] { Calls().push_back("teisu"); });
    SayaMenuKeyRun(114, 4);  // Ctrl+F3: the form is open, so it goes
    formOpen = false;
    SayaMenuKeyRun(114, 4);
    EXPECT_EQ((std::vector<std::string>{"release", "teisu"}), Calls());
  }
  Calls().clear();
  {
    NavFake<void()> joken(nav::SayaSimJokenOpen, [] { Calls().push_back("joken"); });
    EXPECT_TRUE(SayaChartCommandDo("SayaSimJokenOpen"));  // what the results window calls
    EXPECT_EQ((std::vector<std::string>{"joken"}), Calls());
  }
}

TEST_F(SayaMenuTest, HelpOpensOnlyAWebPageOfTheHelpHost) {
  velmora_test::RecordingShell shell;
  WebHostsParse({"Help = https://help.example.jp/"});
  SayaMenuKeyRun(123, 0);  // F12
  EXPECT_EQ((std::vector<std::string>{"https://help.example.jp/saya/course.html"}), shell.opened);
  WebHostsParse({"Help = file:///etc/"});
  SayaMenuKeyRun(123, 0);
  // Still the one page from the first press: the second host is no web address, so nothing is
  // handed to the shell and the message appears instead.
  EXPECT_EQ(1u, shell.opened.size());
  EXPECT_TRUE(dialogs_.Saw(HelpHostMissingText));
}

}  // namespace
