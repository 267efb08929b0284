// The chart menu's own commands: vertical shift, scale and split-screen
// switches, order marks, status marks, the price-volatility run, group names,
// the calculator and help, the window-size cycle, the memo, and the stock
// lists made from pair lists.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "FileHelpers.h"
#include "KeyFixture.h"
#include "ScriptedDialogs.h"
#include "chart/ChartMenuCmds.h"
#include "frame/MemoCore.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Programs.h"
#include "platform/Shell.h"
#include "store/Saya_IO.h"
#include "store/WebHosts.h"

namespace chart_test {
namespace {

using Dialogs = velmora_test::ScriptedDialogs;

class MenuCmds : public KeyTest {
 protected:
  void SetUp() override {
    KeyTest::SetUp();
    spies.All();
    // the window as far as these commands ask it: menu captions and bounds
    auto& l = ChartWindowLink;
    l.SetMenuCaption = [this](const std::string& item, const std::string& c) { captions[item] = c; };
    l.MenuCaptionOf = [this](const std::string& item) { return captions[item]; };
    l.SetCaption = [this](const std::string& c) { caption = c; };
    l.GetBounds = [this](int32_t& left, int32_t& top, int32_t& w, int32_t& h) {
      left = bounds[0], top = bounds[1], w = bounds[2], h = bounds[3];
    };
    l.SetBounds = [this](int32_t left, int32_t top, int32_t w, int32_t h) { bounds = {left, top, w, h}; };
    l.ScreenSize = [](int32_t& w, int32_t& h) { w = 1920, h = 1080; };
  }
  std::map<std::string, std::string> captions;
  std::string caption;
  std::array<int32_t, 4> bounds{0, 0, 1400, 1000};
};

TEST_F(MenuCmds, VerticalShiftKeepsTheScaleOnlyForItsDraw) {
  const int32_t a = PriceToY(ViewHigh), b = PriceToY(PriceAxisBase);
  ChartShiftUp(0.1);
  EXPECT_EQ(ChartShiftY, -ChartTrunc((a - b) * 0.1));
  EXPECT_FALSE(TeisuRec.GraphType & 8);
  ChartShiftY = 0;
  ChartShiftDown(0.05);
  EXPECT_EQ(ChartShiftY, ChartTrunc((a - b) * 0.05));
  // the base line already in the top fifth: up does nothing
  ChartShiftY = 0;
  bounds[3] = 4000;
  ChartShiftUp(0.1);
  EXPECT_EQ(ChartShiftY, 0);
}

TEST_F(MenuCmds, ScaleSwitch) {
  const struct {
    uint8_t from, to;
  } cases[] = {{4, 2}, {1, 4}, {2, 4}, {4 | 1, 2 | 1}};
  for (const auto& c : cases) {
    TeisuRec.GraphType = c.from;
    touhislctClick();
    EXPECT_EQ(TeisuRec.GraphType, c.to) << int(c.from);
    EXPECT_EQ(SavedScaleMode, c.to);
  }
}

TEST_F(MenuCmds, SplitScreenThreePressesComeBack) {
  VisibleBarCount = 242;
  kakudaiClick();
  EXPECT_EQ(ScreenSplitFlags, 1 | 2);
  EXPECT_EQ(DayBarCount, 242);
  EXPECT_EQ(VisibleBarCount, 242);  // the small chart's 12 bars are for its draw only
  kakudaiClick();
  EXPECT_EQ(ScreenSplitFlags, 1 | 4);
  kakudaiClick();
  EXPECT_EQ(ScreenSplitFlags, 0);
  EXPECT_EQ(VisibleBarCount, 242);
  NenashiSelect();
  kakudaiClick();
  EXPECT_EQ(ScreenSplitFlags, 0);  // nothing on yearly bars
  ChartKind = ChartKindType::SayaChartAB;  // both legs: the pair goes to the held pairs
  kakudaiClick();
  ChartDownClick();
  EXPECT_TRUE(spies.Called("SayaListMove " + SayaFolder + "鞘保有.TRY"));
  EXPECT_TRUE(spies.Called("SayaListMove " + SayaFolder + "鞘仕掛.TRY"));
}

TEST_F(MenuCmds, OrderMarksClearedAndTheMasterListInForce) {
  MeigaraList[1].Jyotai = 1;
  MeigaraList[3].Jyotai = 1 | 64;
  EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  MeigaraCount = 1;  // a narrowed list in force
  EXPECT_TRUE(HatyuKaijoClick().Ok());
  EXPECT_EQ(MeigaraCount, 3);
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[1].Jyotai, 0);
  EXPECT_EQ(MeigaraList[3].Jyotai, 64);
}

// A save that fails: the command reports it, the list keeps what the file
// has, and the menu's command path tells the user once.
TEST_F(MenuCmds, OrderMarksKeptWhenTheirSaveFails) {
  MeigaraList[1].Jyotai = 1;
  MeigaraList[3].Jyotai = 1 | 64;
  EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  platform::FailNextCommitApplyAfter(0);
  const platform::Status s = HatyuKaijoClick();
  EXPECT_FALSE(s.Ok());
  EXPECT_EQ(MeigaraList[1].Jyotai, 1);
  EXPECT_EQ(MeigaraList[3].Jyotai, 1 | 64);
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[1].Jyotai, 1);
  Dialogs d;
  platform::FailNextCommitApplyAfter(0);
  ChartCommandDo(HatyuKaijoClick);
  ASSERT_EQ(d.Shown().size(), 1u);
  EXPECT_EQ(d.Shown()[0].kind, "warning");
  EXPECT_TRUE(d.Saw("ファイルに書き込めません。"));
  platform::ResetJournalState();
}

TEST_F(MenuCmds, StatusMarksOfTheStockAreSaved) {
  EXPECT_TRUE(HyojiHoryuClick().Ok());
  EXPECT_TRUE(MeigaraJyogaiClick().Ok());
  EXPECT_EQ(MeigaraList[2].Jyotai, 64 | 16);
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[2].Jyotai, 64 | 16);
  platform::FailNextCommitApplyAfter(0);
  EXPECT_FALSE(HyojiHoryuClick().Ok());
  EXPECT_EQ(MeigaraList[2].Jyotai, 64 | 16);  // as the file has it
  platform::ResetJournalState();
  EXPECT_TRUE(HyojiHoryuClick().Ok());
  EXPECT_EQ(MeigaraList[2].Jyotai, 16);
}

class Volatility : public MenuCmds {
 protected:
  // rate and swings per list position; position 3 has no swing
  SwingRateDetector Detector(int stopAt = 0) {
    return [this, stopAt](float& rate, int32_t& count) {
      ++seen;
      const float rates[] = {0, 0.15f, 0.30f, 0};
      rate = rates[CurMeigaraIndex];
      count = CurMeigaraIndex == 3 ? 0 : 4;
      settingsSeen = {TeisuRec.SystemLineFlags, TeisuRec.YamataniPercent};
      if (CurMeigaraIndex == stopAt) RunFlag = 0;  // Esc during the run
    };
  }
  int seen = 0;
  std::pair<uint8_t, uint8_t> settingsSeen;
};

TEST_F(Volatility, BelowTheThresholdGoesOnHold) {
  TeisuRec.SystemLineFlags = 7;
  TeisuRec.YamataniPercent = 9;
  MeigaraList[2].Jyotai = 64;
  MeigaraList[3].Jyotai = 64;
  MeigaraList[3].SortKey = 77;
  EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  Dialogs d;
  d.Input("20").No();  // a new record: marks of stocks at or above the threshold go
  EXPECT_TRUE(KabukaHendouRituRun(Detector()).Ok());
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(settingsSeen, (std::pair<uint8_t, uint8_t>{0, 20}));
  EXPECT_EQ(TeisuRec.SystemLineFlags, 7);
  EXPECT_EQ(TeisuRec.YamataniPercent, 9);
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[1].Jyotai & 64, 64);  // 15 % <= 20
  EXPECT_EQ(MeigaraList[1].SortKey, 15);
  EXPECT_EQ(MeigaraList[2].Jyotai & 64, 0);   // 30 %: released
  EXPECT_EQ(MeigaraList[3].Jyotai & 64, 64);  // no swing: as it was
  EXPECT_EQ(MeigaraList[3].SortKey, 77);
  EXPECT_EQ(ChartLongRun, 0);
}

TEST_F(Volatility, EscStopsTheRunAndGivesTheSettingsBack) {
  TeisuRec.SystemLineFlags = 7;
  Dialogs d;
  d.Input("20").Yes();
  EXPECT_TRUE(KabukaHendouRituRun(Detector(1)).Ok());
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(RunFlag, 1);
  EXPECT_EQ(TeisuRec.SystemLineFlags, 7);
  // while it runs, keys other than Esc and Pause do nothing
  ChartLongRun = 1;
  const uint8_t g = TeisuRec.GraphType;
  Press('B');
  EXPECT_EQ(TeisuRec.GraphType, g);
  RunFlag = 1;
  Press(platform::VK_ESCAPE);
  EXPECT_EQ(RunFlag, 0);
  ChartLongRun = 0;
}

TEST_F(Volatility, CancelAndNoFigureRunNothing) {
  {
    Dialogs d;
    d.Input("20").Cancel();
    EXPECT_TRUE(KabukaHendouRituRun(Detector()).Ok());
  }
  {
    // a figure that is no whole number runs nothing and is told by name
    Dialogs d;
    d.Input("2O");
    const platform::Status st = KabukaHendouRituRun(Detector());
    ASSERT_FALSE(st.Ok());
    EXPECT_NE(st.Text().find("「2O」"), std::string::npos) << st.Text();
    EXPECT_NE(st.Text().find("基準変動率"), std::string::npos) << st.Text();
  }
  EXPECT_EQ(seen, 0);
  {
    // typed in full width it is the figure
    Dialogs d;
    d.Input("２０").No();
    EXPECT_TRUE(KabukaHendouRituRun(Detector()).Ok());
  }
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(settingsSeen.second, 20);
}

TEST_F(MenuCmds, GroupRename) {
  captions["GroupAChng"] = "Ａ:長期";
  {
    Dialogs d;
    d.Input("中期保有");
    GroupNameChange(1);
  }
  EXPECT_EQ(TeisuRec.MeigaraGroupName[1].Get(), "中期保有");
  EXPECT_EQ(captions["GroupAChng"], "中期保有");
  EXPECT_EQ(captions["GroupA"], "中期保有");
  EXPECT_EQ(captions["SyoyuGroupA"], "Ａ：中期保有");
  EXPECT_TRUE(platform::FileExists(TeisuFilePath));
  {
    Dialogs d;
    d.InputCancel();  // the prompt's own text back: the name stays
    GroupNameChange(1);
  }
  EXPECT_EQ(TeisuRec.MeigaraGroupName[1].Get(), "中期保有");
}

// ---- calculator and help ----------------------------------------------------------------------

struct RecordingLauncher : platform::ProgramLauncher {
  std::vector<std::string> started;
  bool Start(const std::string& path) override {
    started.push_back(path);
    return true;
  }
};

TEST_F(MenuCmds, CalculatorFromThePathOrAMessage) {
  RecordingLauncher launcher;
  platform::SetProgramLauncher(&launcher);
  const char* oldPath = std::getenv("PATH");
  const std::string kept = oldPath ? oldPath : "";
  const std::string bin = dir_ / "bin";
  ASSERT_TRUE(platform::ForceDirectories(bin));
  setenv("PATH", bin.c_str(), 1);
  {
    Dialogs d;
    EXPECT_FALSE(MenuDentakuClick());
    EXPECT_TRUE(d.Saw("電卓がインストールされていません。"));
  }
  // a file that is not executable does not count; one that is, does
  std::ofstream(bin + "/kcalc") << "#!/bin/sh\n";
  std::ofstream(bin + "/galculator") << "#!/bin/sh\n";
  ASSERT_EQ(0, chmod((bin + "/galculator").c_str(), 0755));
  EXPECT_TRUE(MenuDentakuClick());
  EXPECT_EQ(launcher.started, std::vector<std::string>{bin + "/galculator"});
  setenv("PATH", kept.c_str(), 1);
  platform::SetProgramLauncher(nullptr);
}

struct RecordingShell : platform::ShellService {
  std::vector<std::string> opened;
  bool OpenUrl(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
};

TEST_F(MenuCmds, HelpPageOnTheHelpHost) {
  RecordingShell shell;
  platform::SetShellService(&shell);
  WebHostsReset();
  {
    Dialogs d;
    ChartHelpClick();
    EXPECT_TRUE(d.Saw("ヘルプページの接続先が設定されていません。"));
  }
  WebHostsParse({"Help = https://help.example/"});
  ChartHelpClick();
  EXPECT_EQ(shell.opened, std::vector<std::string>{"https://help.example/qvz/chart.html"});
  WebHostsReset();
  platform::SetShellService(nullptr);
}

// ---- window sizes and memo --------------------------------------------------------------------

TEST_F(MenuCmds, WindowSizesInTurn) {
  captions["MenuNil"] = "左辺";
  bounds = {258, 0, 1404, 1070};
  const struct {
    std::array<int32_t, 4> bounds;
    const char* caption;
  } steps[] = {{{0, 0, 864, 1070}, "拡大"}, {{0, 0, 1920, 1070}, "中央"}, {{258, 0, 1404, 1070}, "左辺"}};
  for (const auto& s : steps) {
    MenuNilClick();
    EXPECT_EQ(bounds, s.bounds);
    EXPECT_EQ(captions["MenuNil"], s.caption);
  }
}

TEST_F(MenuCmds, MemoAndItsAutomaticPopUp) {
  ChartCaptionBase = "基";
  MemoAutoToggle();
  EXPECT_EQ(MemoAutoDisplay, 1);
  EXPECT_EQ(captions["Memo"], "メモ自動表示実施");
  EXPECT_EQ(caption, "基メモPopUp");
  std::string seen;
  nav::Register(nav::MemoFormOpen, [&](const std::string&, const std::string& c) { seen = c; });
  ASSERT_TRUE(platform::ForceDirectories(DataFolder + "メモ"));
  std::ofstream(DataFolder + "メモ/7203.mem") << "買い増し\n";
  ChartMemoDisp();
  EXPECT_EQ(seen, "7203テスト自動車(保有株自動表示)");
  MemoShowClick();  // the menu's memo carries no mark
  EXPECT_EQ(seen, "7203テスト自動車");
  EXPECT_EQ(MemoAutoDisplay, 1);
  MemoAutoToggle();
  EXPECT_EQ(captions["Memo"], "メモ自動表示停止");
}

// The memo is that of the stock whose bars the chart shows, also when the
// list position moved to another stock without the chart loading it (the
// list window's deletion prompt answered No); with no stock's bars in hand,
// the current stock's.
TEST_F(MenuCmds, TheMemoIsTheShownStocksNotTheMovedListPositions) {
  std::string file, seen;
  nav::Register(nav::MemoFormOpen, [&](const std::string& f, const std::string& c) {
    file = f;
    seen = c;
  });
  MeigaraList[3].Name.Set("別の銘柄");
  const struct {
    int32_t owner;  // the code the bars were read from (0: none)
    int32_t expected;
  } cases[] = {{7203, 7203}, {0, 7204}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.owner);
    ChartKind = ChartKindType::Kabuka;
    BarArray.Owner = BarArrayOwnerType{c.owner, c.owner == 0 ? 0 : 2, AshiType::Day, -1};
    CurMeigaraIndex = 3;  // moved to 7204, the chart not loaded
    CurMeigaraCode = 7204;
    CurMeigaraSlot = 3;
    file.clear();
    MemoShowClick();
    EXPECT_EQ(file, MemoPathOf(c.expected));
    EXPECT_EQ(seen, std::to_string(c.expected) + (c.expected == 7203 ? "テスト自動車" : "別の銘柄"));
  }
}

// The draw after a load hands the pop-up to the memo command that the chart's
// registration put there; it pops up once, and not without the registration.
TEST_F(MenuCmds, TheDrawHandsThePopUpToTheMemoCommand) {
  int opened = 0;
  std::string seen;
  nav::Register(nav::MemoFormOpen, [&](const std::string&, const std::string& c) {
    ++opened;
    seen = c;
  });
  ASSERT_TRUE(platform::ForceDirectories(DataFolder + "メモ"));
  std::ofstream(DataFolder + "メモ/7203.mem") << "買い増し\n";
  MemoAutoDisplay = 1;
  MemoPopupPending = 1;
  ChartDraw();
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(MemoPopupPending, 0);

  RegisterChartCommands();
  MemoPopupPending = 1;
  ChartDraw();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(seen, "7203テスト自動車(保有株自動表示)");
  EXPECT_EQ(MemoPopupPending, 0);
  ChartDraw();  // a draw with nothing pending opens nothing
  EXPECT_EQ(opened, 1);
}

// ---- stock lists from pair lists ------------------------------------------------------------------

class PairLists : public MenuCmds {
 protected:
  void SetUp() override {
    MenuCmds::SetUp();
    ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
  }
  void WriteList(const std::string& name, std::vector<int32_t> pairs) {
    const std::string keptPath = SayaListPath;
    const int32_t keptCount = SayaListCount;
    SayaListPath = SayaFolder + name;
    SayaListCount = int32_t(pairs.size());
    for (size_t k = 0; k < pairs.size(); ++k) {
      SayaListTable[int32_t(k) + 1] = SayaPairRecordType{};
      SayaListTable[int32_t(k) + 1].PairCode = pairs[k];
    }
    EXPECT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    SayaListPath = keptPath;
    SayaListCount = keptCount;
  }
};

TEST_F(PairLists, StocksOfAPairList) {
  MeigaraList[1].Jyotai = 16;  // 7202 excluded
  WriteList("鞘基本.TRY", {72047203, 72027204, 72037204});
  SayaListPath = SayaFolder + "鞘保有.TRY";  // the spread chart's own list stays loaded
  SayaListCount = 0;
  PairListStockList("鞘基本");
  ASSERT_EQ(MeigaraCount, 2);
  EXPECT_EQ(MeigaraList[1].Code, 7204);
  EXPECT_EQ(MeigaraList[2].Code, 7203);
  EXPECT_EQ(MeigaraList[3].Code, 9999);
  EXPECT_EQ(ListTitle, "鞘基本銘柄");
  EXPECT_EQ(CurMeigaraIndex, 1);
  EXPECT_EQ(SayaListPath, SayaFolder + "鞘保有.TRY");
  EXPECT_EQ(SayaListCount, 0);
}

TEST_F(PairLists, NoStockLeavesTheListAsItWas) {
  const std::string title = ListTitle;
  for (const char* name : {"鞘任意", "鞘注目"}) {
    Dialogs d;
    if (std::string(name) == "鞘注目") {
      MeigaraList[1].Jyotai = 16;  // its only leg excluded
      WriteList("鞘注目.TRY", {72029998});
    }
    PairListStockList(name);  // the first list has no file at all
    EXPECT_TRUE(d.Saw("銘柄無し")) << name;
    EXPECT_EQ(MeigaraCount, 3);
    EXPECT_EQ(ListTitle, title);
  }
  EXPECT_FALSE(platform::FileExists(SayaFolder + "鞘任意.TRY"));  // nothing created on the way
}

TEST_F(PairLists, LegsOfTheHeldPairs) {
  MeigaraList[1].SayaFlag = 2;  // an old mark of a pair no longer held
  EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  WriteList("鞘保有.TRY", {72037204});
  PairHoldingStockList();
  ASSERT_EQ(MeigaraCount, 2);
  EXPECT_EQ(MeigaraList[1].Code, 7203);
  EXPECT_EQ(MeigaraList[2].Code, 7204);
  EXPECT_EQ(ListTitle, "鞘保有銘柄");
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[1].SayaFlag & 2, 0);
  EXPECT_EQ(MeigaraList[2].SayaFlag & 2, 2);
  EXPECT_EQ(MeigaraList[2].Hoyu & 1, 1);
}

TEST_F(PairLists, NoHeldLegLeavesTheListInForce) {
  MeigaraList[3].SayaFlag = 2;
  EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  MeigaraCount = 2;  // a narrowed list in force
  ListTitle = "注目銘柄";
  Dialogs d;
  PairHoldingStockList();
  EXPECT_TRUE(d.Saw("銘柄無し"));
  EXPECT_EQ(MeigaraCount, 2);
  EXPECT_EQ(ListTitle, "注目銘柄");
  EXPECT_EQ(CurMeigaraIndex, 2);
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[3].SayaFlag & 2, 0);  // the master list's marks follow the pair list
}

// The list in force given back holds each stock as the master list now has
// it: a pair mark the command cleared there stays cleared when that list is
// saved later.
TEST_F(PairLists, TheListGivenBackHoldsTheMarksAsTheMasterListNowHasThem) {
  MeigaraList[1].SayaFlag = 2;  // an old mark of a pair no longer held, in the list in force too
  EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  MeigaraCount = 2;
  ListTitle = "注目銘柄";
  Dialogs d;
  PairHoldingStockList();
  EXPECT_TRUE(d.Saw("銘柄無し"));
  ASSERT_EQ(MeigaraCount, 2);
  EXPECT_EQ(MeigaraList[1].SayaFlag & 2, 0);
  EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[1].SayaFlag & 2, 0);
}

}  // namespace
}  // namespace chart_test
