// The display commands behind the chart's keys: cycles, bar-kind steps and
// what they keep of the kind left, the log multiplier, bars per screen, older
// data generations, the list cycles, marks and modes, presets, trade lines,
// the 5-day QVZ switches and the what-if direction.
#include <cstdio>
#include <functional>

#include "FileHelpers.h"
#include "StockSubject.h"
#include "KeyFixture.h"
#include "ScriptedDialogs.h"
#include "chart/ChartCallSites.h"
#include "chart/ChartDisplayKeys.h"
#include "chart/ChartDraw.h"
#include "chart/ChartModeCmds.h"
#include "chart/ChartSystemLines.h"
#include "platform/Asker.h"
#include "platform/Files.h"
#include "store/MeigaraDataIO.h"

namespace chart_test {
namespace {

using Dialogs = velmora_test::ScriptedDialogs;

class DisplayCmds : public KeyTest {};

TEST_F(DisplayCmds, CyclesRunTheirStatesInTurn) {
  const struct {
    const char* what;
    void (*command)();
    uint8_t* field;
    uint8_t mask;
    std::vector<uint8_t> states;  // from the first, the states the command goes through
  } cases[] = {
      {"GraphTypeCycle", GraphTypeCycle, &TeisuRec.GraphType, 0xFF, {1, 2, 4, 1}},
      {"ZenGamenCycle", ZenGamenCycle, &TeisuRec.ZenGamenFlags, 3, {3, 1, 0, 2, 3}},
      {"VolDispCycle", VolDispCycle, &TeisuRec.VolDispFlags, 5, {5, 1, 0, 5}},
      {"VolDispCycle with bit 4 alone", VolDispCycle, &TeisuRec.VolDispFlags, 5, {4, 4}},
      {"YamaTaniModeCycle", YamaTaniModeCycle, &YamaTaniMode, 3, {0, 1, 2, 3, 0}},
      {"ThickIndicatorLineCycle", ThickIndicatorLineCycle, &TeisuRec.LineBoldFlags, 72, {0, 8, 72, 0}},
      {"ThickIndicatorLineCycle with 64 alone", ThickIndicatorLineCycle, &TeisuRec.LineBoldFlags, 72, {64, 64}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TeisuRec.DekidakaChart = 0;
    *c.field = uint8_t((*c.field & ~c.mask) | c.states[0]);
    for (size_t k = 1; k < c.states.size(); ++k) {
      c.command();
      EXPECT_EQ(*c.field & c.mask, c.states[k]) << "step " << k;
    }
  }
  // with volume-spaced bars the volume key flips bit 8 only
  TeisuRec.DekidakaChart = 1;
  TeisuRec.VolDispFlags = 5;
  VolDispCycle();
  EXPECT_EQ(TeisuRec.VolDispFlags, 5 | 8);
}

TEST_F(DisplayCmds, CandleStyleCycleRows) {
  const struct {
    uint8_t r, n, r2, n2;
  } rows[] = {
      {2 | 32, 1 | 8, 1 | 32, 1},  // average bars back to candles
      {1 | 8, 7, 1, 3},           // coloured, rising hollow (the close line bit goes)
      {1, 3, 1, 5},               // coloured, falling hollow
      {1, 5, 1, 1},               // coloured, solid
      {1, 1, 1, 2},               // monochrome, rising hollow
      {1, 2, 8, 2},               // the close line
      {8, 2, 1, 1},               // from the close line: candles
      {0, 0, 1, 3},               // anything else
  };
  for (const auto& r : rows) {
    TeisuRec.RosokuFlags = r.r;
    TeisuRec.NakanukiFlags = r.n;
    CandleStyleCycle();
    EXPECT_EQ(TeisuRec.RosokuFlags, r.r2) << int(r.r) << "/" << int(r.n);
    EXPECT_EQ(TeisuRec.NakanukiFlags, r.n2) << int(r.r) << "/" << int(r.n);
  }
  EXPECT_TRUE(platform::FileExists(TeisuFilePath));  // saved
}

TEST_F(DisplayCmds, BarKindStepsKeepWhatTheKindLeftNeeds) {
  DisplayPreset = 2;
  AshiLogMultiplier = 33;
  VisibleBarCount = 300;
  // Right from daily bars keeps the count, the multiplier and the preset
  AshiStepRight();
  EXPECT_EQ(CurAshi, AshiType::Week);
  EXPECT_EQ(DayBarCount, 300);
  EXPECT_EQ(DayLogMultiplier, 33);
  EXPECT_EQ(TeisuRec.ActivePreset[TeisuDay], 2);
  // Right from weekly bars keeps only the preset, then monthly bars
  VisibleBarCount = 90;
  DisplayPreset = 8;
  AshiStepRight();
  EXPECT_EQ(CurAshi, AshiType::Month);
  EXPECT_EQ(WeekBarCount, 0);
  EXPECT_EQ(TeisuRec.ActivePreset[TeisuWeek], 8);
  // Right from monthly bars: daily bars, with the daily count kept before
  AshiStepRight();
  EXPECT_EQ(CurAshi, AshiType::Day);
  EXPECT_EQ(VisibleBarCount, 300);
  // Left from daily bars: monthly bars
  AshiStepLeft();
  EXPECT_EQ(CurAshi, AshiType::Month);
  // yearly bars keep their multiplier and step to daily (left) or weekly (right)
  NenashiSelect();
  AshiLogMultiplier = 7;
  AshiStepLeft();
  EXPECT_EQ(CurAshi, AshiType::Day);
  EXPECT_EQ(YearLogMultiplier, 7);
  NenashiSelect();
  AshiStepRight();
  EXPECT_EQ(CurAshi, AshiType::Week);
  // in the split screen nothing is kept
  HiashiSelect();
  ScreenSplitFlags = 1 | 2;
  DayBarCount = 5;
  VisibleBarCount = 400;
  AshiStepRight();
  EXPECT_EQ(DayBarCount, 5);
  ScreenSplitFlags = 0;
}

TEST_F(DisplayCmds, BarKindStepsInTheAverageBarMode) {
  TeisuRec.RosokuFlags = 1 | 32;
  AshiStepLeft();  // daily: candles and average bars swap, no switch
  EXPECT_EQ(CurAshi, AshiType::Day);
  EXPECT_EQ(TeisuRec.RosokuFlags, 2 | 32);
  AshiStepLeft();
  EXPECT_EQ(TeisuRec.RosokuFlags, 1 | 32);
  AshiStepRight();  // to weekly average bars
  EXPECT_EQ(CurAshi, AshiType::Week);
  EXPECT_EQ(TeisuRec.RosokuFlags, 2 | 32);
  TukiashiSelect();
  AshiStepRight();  // monthly to weekly in this mode
  EXPECT_EQ(CurAshi, AshiType::Week);
  TukiashiSelect();
  AshiStepLeft();  // and to daily the other way
  EXPECT_EQ(CurAshi, AshiType::Day);
}

TEST_F(DisplayCmds, LogMultiplierInputAndItsLimits) {
  TeisuRec.GraphType = 4;
  const struct {
    const char* answer;
    float stored;
    bool refused;
  } cases[] = {{"40", 40, false},   {"500", 300, false}, {"3", 5, false},   {"abc", 25, false},
               {"0", 25, true},     {"４０", 40, false},  {"4O", 25, false}};
  for (const auto& c : cases) {
    LogMultiplier = 25;
    TeisuRec.TouhiBairitu[TeisuDay] = 25;
    Dialogs d;
    d.Input(c.answer);
    LogMultiplierInput();
    EXPECT_EQ(TeisuRec.TouhiBairitu[TeisuDay], c.stored) << c.answer;
    EXPECT_EQ(d.Saw("等比倍数は「０」を指定できません。"), c.refused) << c.answer;
    // a text that is no number is told by name, not passed over
    if (c.stored == 25 && !c.refused) {
      EXPECT_TRUE(d.Saw(std::string("「") + c.answer + "」")) << c.answer;
    }
  }
  // in the 12-bar split mode the stored value is two thirds, rounded
  ScreenSplitFlags = 2;
  LogMultiplier = 30;
  LogMultiplierUp();
  EXPECT_EQ(TeisuRec.TouhiBairitu[TeisuDay], 23);
  ScreenSplitFlags = 0;
}

// What a command run from the key table asks and tells goes to the asker its
// window put in place (a failure the command reports is told there once);
// with none in place it goes to the program's dialogs.
TEST_F(DisplayCmds, KeyCommandsTellTheAskerTheirWindowPutInPlace) {
  struct Recorder : platform::Asker {
    std::vector<std::string> told;
    std::string answer = "0";
    bool YesNo(const std::string& q, const std::string&) override {
      told.push_back("yesno " + q);
      return false;
    }
    std::string Input(const std::string& caption, const std::string&, const std::string&) override {
      told.push_back("input " + caption);
      return answer;
    }
    std::optional<std::string> InputQuery(const std::string&, const std::string&, const std::string&) override {
      return std::nullopt;
    }
    std::optional<std::string> OpenFileName(const std::string&, const std::string&, const std::string&) override {
      return std::nullopt;
    }
    void Inform(const std::string& t, const std::string&) override { told.push_back("info " + t); }
    void Warn(const std::string& t, const std::string&) override { told.push_back("warning " + t); }
  } ask;
  TeisuRec.GraphType = 4;
  LogMultiplier = 25;
  TeisuRec.TouhiBairitu[TeisuDay] = 25;
  Dialogs d;
  {
    platform::AskerInPlace inPlace(ask);
    Press('B', platform::ssShift);
    ChartCommandDo([] { return platform::Status::Error("株価ファイルを読み込めません。", "7203.dat"); });
  }
  EXPECT_EQ(ask.told, (std::vector<std::string>{"input 等比グラフ倍数変更", "info 等比倍数は「０」を指定できません。",
                                                "warning 株価ファイルを読み込めません。\r7203.dat"}));
  EXPECT_TRUE(d.Shown().empty());
  EXPECT_EQ(TeisuRec.TouhiBairitu[TeisuDay], 25);

  // The window's asker is gone with its command: the dialogs answer again.
  d.Input("0");
  Press('B', platform::ssShift);
  EXPECT_TRUE(d.Saw("等比倍数は「０」を指定できません。"));
  EXPECT_EQ(ask.told.size(), 3u);
}

TEST_F(DisplayCmds, BarCountsAreKeptForTheirKind) {
  VisibleBarCount = 300;
  BarCountDecrease(0);
  EXPECT_EQ(VisibleBarCount, 242);
  EXPECT_EQ(TeisuRec.DayAsiCount, 242);
  BarCountDecrease(platform::ssShift);  // fifty fewer, not kept
  EXPECT_EQ(VisibleBarCount, 150);
  EXPECT_EQ(TeisuRec.DayAsiCount, 242);
  ValidBarCount = 200;  // a young stock
  BarCountIncrease(0);
  EXPECT_EQ(TeisuRec.DayAsiCount, 300);
  EXPECT_EQ(VisibleBarCount, 200);
  EXPECT_EQ(ViewFirstBar, ViewLastBar - 199);
  NenashiSelect();
  BarCountIncrease(0);
  EXPECT_EQ(VisibleBarCount, 60);  // nothing on yearly bars
}

// A past daily generation with the stock's bars in "日足17/".
class Generations : public DisplayCmds {
 protected:
  void SetUp() override {
    DisplayCmds::SetUp();
    LatestDataDate = EncodeDay(2024, 6, 14);
    HiashiGeneration = 17;
    ASSERT_TRUE(platform::ForceDirectories(KabukaFolderGet()));
    ASSERT_TRUE(platform::WriteWholeFile(KabukaFolderGet() + KabukaFileName(AshiType::Day, 7), ""));
    // the bars in memory are generation 17's of 7203, at its slot in the list (2)
    BarArray.Owner = BarArrayOwnerType{7203, 2, CurAshi, KabukaGenerationNow()};
    EXPECT_TRUE(KabukaSave(velmora_test::StockSubject(7203, 2)));
    HiashiGeneration = -1;
    BarArray = BarArrayType{};
    CurMeigaraSlot = 2;
  }
};

TEST_F(Generations, BackSkipsTheYearsWithoutTheStockAndEndsOnTheLiveFiles) {
  OlderGenerationBack();
  EXPECT_EQ(HiashiGeneration, 17);
  EXPECT_GT(ValidBarCount, 0);
  EXPECT_EQ(ViewLastBar, 1000);
  OlderGenerationBack();  // nothing older: the live files (none here)
  EXPECT_EQ(HiashiGeneration, -1);
  EXPECT_EQ(ValidBarCount, 0);
  OlderGenerationForward();  // from the live files up to the first generation with the stock
  EXPECT_EQ(HiashiGeneration, 17);
  OlderGenerationForward();
  EXPECT_EQ(HiashiGeneration, -1);
  CurAshi = AshiType::Month;
  OlderGenerationBack();  // monthly bars have no generations
  EXPECT_EQ(HiashiGeneration, -1);
}

// ---- list cycles ---------------------------------------------------------------------------

class ListCycles : public DisplayCmds {
 protected:
  // A maker that leaves one stock of the list under a title.
  void Maker(callsite::ListMaker maker, int32_t keep, const char* title) {
    nav::Register(maker, [this, name = maker.name, keep, title] {
      made.push_back(name);
      flagsSeen = TeisuRec.HiHyojiFlags;
      MeigaraList[1] = MeigaraList[keep];
      MeigaraCount = 1;
      ListTitle = title;
      return true;
    });
  }
  std::vector<std::string> made;
  uint8_t flagsSeen = 0;
};

TEST_F(ListCycles, TrendListThreePressesGiveTheListBack) {
  Maker(nav::UpMeigaraListMake, 1, "上昇銘柄");
  Maker(nav::DownMeigaraListMake, 3, "下降銘柄");
  ListTitle = "保有銘柄";
  TrendListCycle();
  EXPECT_EQ(ListTitle, "上昇銘柄");
  EXPECT_EQ(MeigaraCount, 1);
  EXPECT_EQ(CurMeigaraIndex, 1);
  TrendListCycle();
  EXPECT_EQ(ListTitle, "下降銘柄");
  EXPECT_EQ(MeigaraList[1].Code, 7204);
  TrendListCycle();
  EXPECT_EQ(MeigaraCount, 3);
  EXPECT_EQ(MeigaraList[2].Code, 7203);
  EXPECT_FALSE(platform::FileExists(TempListPath()));
  EXPECT_EQ(made, (std::vector<std::string>{"UpMeigaraListMake", "DownMeigaraListMake"}));
}

TEST_F(ListCycles, WithoutTheMakersNothingIsParked) {
  TrendListCycle();
  EXPECT_FALSE(platform::FileExists(TempListPath()));
  EXPECT_EQ(callsite::ListMakerState.TrendListMode, 0);
  EXPECT_EQ(MeigaraCount, 3);
}

TEST_F(ListCycles, ResultsAndActivityListsByTitle) {
  const struct {
    const char* title;
    callsite::ListMaker maker;
  } seiseki[] = {{"増益銘柄", nav::GoukakuListMake}, {"合格銘柄", nav::KisoGoukakuListMake},
                 {"基礎合格銘柄", nav::KurojikaListMake}, {"保有銘柄", nav::ZouekiListMake}};
  for (const auto& s : seiseki) {
    Maker(s.maker, 1, "x");
    ListTitle = s.title;
    made.clear();
    SeisekiListCycle();
    EXPECT_EQ(made, std::vector<std::string>{s.maker.name}) << s.title;
  }
  Maker(nav::KatsudouListMake, 1, "x");
  Maker(nav::YukouListMake, 1, "x");
  TeisuRec.HiHyojiFlags = 2 | 4 | 16;
  ListTitle = "有効銘柄";
  YukouKatsudouListCycle();
  EXPECT_EQ(ListTitle, "活動銘柄");
  EXPECT_EQ(flagsSeen, 16);  // built with the hiding bits 1, 2, 4 off
  EXPECT_EQ(TeisuRec.HiHyojiFlags, 2 | 4 | 16);
  ListTitle = "銘柄";
  YukouKatsudouListCycle();
  EXPECT_EQ(ListTitle, "有効銘柄");
  EXPECT_EQ(flagsSeen, 1 | 16);
  EXPECT_EQ(callsite::ListMakerState.ListSubTitle, " ");
}

TEST_F(ListCycles, QvzSignalListsNarrowTheParkedList) {
  std::vector<int> kinds, counts;
  nav::Register(nav::QvzSignalListFilter, [&] {
    kinds.push_back(callsite::ListMakerState.QvzSignalKind);
    counts.push_back(MeigaraCount);
    MeigaraCount = 1;
    return true;
  });
  ListTitle = "保有銘柄";
  for (int k = 0; k < 5; ++k) QvzSignalListCycle();
  EXPECT_EQ(kinds, (std::vector<int>{1, 4, 2, 8}));
  EXPECT_EQ(counts, (std::vector<int>{3, 3, 3, 3}));  // each narrows the list parked before the first
  EXPECT_EQ(MeigaraCount, 3);
  EXPECT_EQ(callsite::ListMakerState.QvzSignalKind, 0);
  EXPECT_TRUE(PrevListTitle.empty());
  EXPECT_FALSE(platform::FileExists(TempListPath()));
  // weekly bars start on their own kinds, whatever the daily kind was
  callsite::ListMakerState.QvzSignalKind = 4;
  CurAshi = AshiType::Week;
  kinds.clear();
  EXPECT_TRUE(MeigaraListFileSave(TempListPath()));
  QvzSignalListCycle();
  EXPECT_EQ(kinds, std::vector<int>{16});
}

// A list parked while a narrowed one is shown comes back with each stock as
// the master list now has it: a mark set on the narrowed list meanwhile
// (here the trend mark of 7203, saved at once) is not put back to what the
// parked copy held, and a later save of the list keeps it. The roads that
// give the list back: the trend list's third press, the QVZ signal lists'
// last step, and paging on (or back) from the narrowed list.
TEST_F(ListCycles, AParkedListComesBackWithTheMarksSetMeanwhile) {
  // each maker leaves 7203 (entry 2) alone
  Maker(nav::UpMeigaraListMake, 2, "上昇銘柄");
  Maker(nav::DownMeigaraListMake, 2, "下降銘柄");
  nav::Register(nav::QvzSignalListFilter, [] {
    MeigaraList[1] = MeigaraList[2];
    MeigaraCount = 1;
    return true;
  });
  const struct {
    const char* road;
    std::function<void()> narrow, giveBack;
  } roads[] = {
      {"trend list", [] { TrendListCycle(); }, [] {
         TrendListCycle();
         TrendListCycle();
       }},
      {"QVZ signal lists", [] { QvzSignalListCycle(); }, [] {
         for (int k = 0; k < 4; ++k) QvzSignalListCycle();
       }},
      {"paging on", [] {
         EXPECT_TRUE(MeigaraListFileSave(TempListPath()));
         MeigaraList[1] = MeigaraList[2];
         MeigaraCount = 1;
       }, [] { MeigaraNextDisp(); }},
      {"paging back", [] {
         EXPECT_TRUE(MeigaraListFileSave(TempListPath()));
         MeigaraList[1] = MeigaraList[2];
         MeigaraCount = 1;
       }, [] { MeigaraPrevDisp(); }},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    ASSERT_TRUE(MeigaraListLoad());
    for (int32_t i = 1; i <= MeigaraCount; ++i) MeigaraList[i].Trend = 0;
    ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
    ListTitle = "保有銘柄";
    r.narrow();
    ASSERT_EQ(MeigaraCount, 1);
    ASSERT_EQ(MeigaraList[1].Code, 7203);
    CurMeigaraIndex = 1;
    ChartSubject.Stock.FillStock(7203, MeigaraList[1].Slot);  // the chart shows 7203
    const platform::Status marked = TrendMarkCycle();  // marked on the narrowed list and saved
    ASSERT_TRUE(marked.Ok()) << marked.Text();
    r.giveBack();
    ASSERT_EQ(MeigaraCount, 3);
    EXPECT_EQ(MeigaraList[2].Code, 7203);
    EXPECT_EQ(MeigaraList[2].Trend & 3, 1);
    EXPECT_FALSE(platform::FileExists(TempListPath()));
    ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
    ASSERT_TRUE(MeigaraListLoad());
    EXPECT_EQ(MeigaraList[2].Trend & 3, 1);
  }
}

// ---- marks, modes, presets, trade lines ---------------------------------------------------------

TEST_F(DisplayCmds, TrendMarkCyclesAndIsSaved) {
  for (uint8_t want : {1, 2, 0}) {
    EXPECT_TRUE(TrendMarkCycle().Ok());
    EXPECT_EQ(MeigaraList[2].Trend & 3, want);
  }
  MeigaraList[2].Trend = 1;
  EXPECT_TRUE(TrendMarkCycle().Ok());
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[2].Trend & 3, 2);  // in the master list file
}

TEST_F(DisplayCmds, CrossingModeOffReturnsToTheNewestBars) {
  WatariModeToggle();
  EXPECT_EQ(WatariMode, 1);
  ViewLastBar = 500;
  ViewFirstBar = 259;
  HiashiGeneration = 17;
  WatariModeToggle();
  EXPECT_EQ(WatariMode, 0);
  EXPECT_EQ(MarkerVisible, 0);
  EXPECT_EQ(ViewLastBar, 1000);
  EXPECT_EQ(ViewFirstBar, 759);
  EXPECT_EQ(HiashiGeneration, -1);
}

TEST_F(DisplayCmds, WhatIfToggleAndMarkerClear) {
  TeisuRec.SimDispFlags = 0;
  TeisuRec.ChartToolFlags = 4 | 1;
  WhatIfToggle();
  EXPECT_EQ(TeisuRec.SimDispFlags, 1);
  EXPECT_EQ(TeisuRec.ChartToolFlags, 1);  // free-line drawing ends
  SikakeMark.ShikakeDay = 44000;
  SikakeMark.Zougyoku[1].Day = 44010;
  PlanExitX = 5;
  MarkerDate = 3;
  ChartMarkerClear();
  EXPECT_EQ(SikakeMark.ShikakeDay, 0);
  EXPECT_EQ(SikakeMark.Zougyoku[1].Day, 0);
  EXPECT_EQ(PlanExitX + MarkerDate, 0);
  SikakeMark.ShikakeDay = 44000;
  WhatIfToggle();
  EXPECT_EQ(TeisuRec.SimDispFlags, 0);
  EXPECT_EQ(SikakeMark.ShikakeDay, 0);
}

TEST_F(DisplayCmds, SplitAdjustReloadsTheStock) {
  SplitAdjustOff = 1;
  SplitAdjustToggle();
  EXPECT_EQ(SplitAdjustOff, 0);
  // the draw sets the caption's base (list title, bar kind, scale); the tag follows it
  ASSERT_FALSE(ChartCaptionBase.empty());
  EXPECT_EQ(ChartCaption, ChartCaptionBase + "分割割戻チャート");
  EXPECT_EQ(BarArray[1000].Date, 0);  // read again (no price files here)
  SplitAdjustToggle();
  EXPECT_EQ(ChartCaption, ChartCaptionBase);
}

TEST_F(DisplayCmds, PresetStepsTakeTheNextUsablePreset) {
  TeisuRec.PresetAshiMask[TeisuWeek] = 0b10000001;
  ShuashiSelect();
  DisplayPreset = 1;
  DisplayPresetNext();
  EXPECT_EQ(DisplayPreset, 128);
  EXPECT_EQ(DisplayPresetLabel, "（画面８）");
  EXPECT_EQ(TeisuRec.ActivePreset[TeisuWeek], 128);
  DisplayPresetNext();  // wraps to preset 1
  EXPECT_EQ(DisplayPreset, 1);
  // yearly bars: nothing usable, the bit ends one place on and nothing is shown
  NenashiSelect();
  DisplayPresetLabel.clear();
  DisplayPreset = 4;
  DisplayPresetPrev();
  EXPECT_EQ(DisplayPreset, 2);
  EXPECT_TRUE(DisplayPresetLabel.empty());
}

TEST_F(DisplayCmds, TradeLineModeSteps) {
  TeisuRec.BaiBaiLineFlags = 1;  // other bits stay
  const struct {
    int32_t flags;
    const char* text;
  } steps[] = {{1 | 2 | 64, "売買線表示"}, {1 | 2 | 128, "売買点線表示"}, {1 | 2 | 256, "発注線表示"},
               {1 | 2 | 512, "レバタラ実売買線表示"}, {1, "売買線非表示"}};
  for (const auto& s : steps) {
    std::string text;
    TradeLineModeStep(text);
    EXPECT_EQ(TeisuRec.BaiBaiLineFlags, s.flags);
    EXPECT_EQ(text, s.text);
  }
  TeisuRec.BaiBaiLineFlags = 2;
  std::string text;
  TradeLineModeStep(text);
  EXPECT_EQ(TeisuRec.BaiBaiLineFlags, 0);
  EXPECT_EQ(text, "売買線非表示");
}

TEST_F(DisplayCmds, FiveDayQvzSwitches) {
  Spies spy;
  spy.All();
  TeisuRec.Day5QvzFlags = 2 | 1 | 8;
  Day5QvzLineToggle();  // the table window goes; the lines were on: every switch off
  EXPECT_EQ(TeisuRec.Day5QvzFlags, 0);
  EXPECT_TRUE(spy.Called("ChartLineFormRelease"));
  Day5QvzToggle();
  EXPECT_EQ(TeisuRec.Day5QvzFlags, 3);
  Day5QvzToggle();
  EXPECT_EQ(TeisuRec.Day5QvzFlags, 0);
}

TEST_F(DisplayCmds, WhatIfDirectionOfThePlans) {
  auto& d = MeigaraData;
  d.Code = 7203;
  d.Shikake1Date = 44000;
  d.Shikake1Baibai = 1;
  d.ShinanDate = 44001;
  d.ShinanBaibai = -1;
  d.Shikake2Date = 44002;
  d.Shikake2Baibai = 1;
  PlanPanelFlags = 2 | 4;  // plan 1 first
  WhatIfDirectionFlip();
  EXPECT_EQ(d.Shikake1Baibai, -1);
  EXPECT_EQ(d.ShinanBaibai, -1);
  PlanPanelFlags = 4 | 8;  // guidance and plan 2 together
  WhatIfDirectionFlip();
  EXPECT_EQ(d.ShinanBaibai, 1);  // a sell or none becomes a buy
  EXPECT_EQ(d.Shikake2Baibai, -1);
  EXPECT_TRUE(MeigaraDataLoad(7203));
  EXPECT_EQ(MeigaraData.Shikake2Baibai, -1);  // saved
  // with a marker only the marker turns
  SikakeMark.ShikakeDay = 44000;
  SikakeMark.Direction = 1;
  WhatIfDirectionFlip();
  EXPECT_EQ(SikakeMark.Direction, -1);
  EXPECT_EQ(MeigaraData.Shikake2Baibai, -1);
}

}  // namespace
}  // namespace chart_test
