// The chart window offscreen: opening, what a load reloads, paging, the
// display presets and bar-kind switches, and closing.
#include "ChartFixture.h"
#include "FileHelpers.h"

#include <QAction>
#include <QApplication>
#include <map>

#include "ScriptedDialogs.h"
#include "WindowsRelease.h"
#include "chart/ChartKey.h"
#include "chart/ui/Dremalt.h"
#include "app/Navigator.h"
#include "lists/ListCommands.h"
#include "lists/ui/MeigaraListForm.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/ListIO.h"
#include "platform/Pump.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "store/FormPosIO.h"

namespace chart_test {
namespace {

class WindowTest : public ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    ChartCanvas = nullptr;  // the window's buffer
    ChartReturnTo = OpenerTag::RtDaylyKabuka;
    TeisuFilePath = dir_ / "定数List141129.Dat";
    MeigaraCount = 2;
    MeigaraList[2] = MeigaraList[1];
    MeigaraList[2].Code = 6758;
    MeigaraList[2].Slot = 2;
    MeigaraList[3] = MeigaraRecordType{};
    MeigaraList[3].Code = 9999;
    EXPECT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    ChartTest::TearDown();
  }
  std::string Caption(const char* item) {
    QAction* a = DremaltForm ? DremaltForm->MenuItem(item) : nullptr;
    return a ? a->text().toStdString() : "<none>";
  }
};

TEST_F(WindowTest, ChartDispOpensTheWindowAndDrawsTheStock) {
  MeigaraList[1].Hoyu = 1 | 32;
  TeisuRec.MeigaraGroupName[0].Set("長期");  // group A is the first name
  PrevMeigaraCode = 0;        // first show: stock data, trade records and results are read
  PrevAshi = AshiType::Day;           // same kind: the bars in memory stay
  ChartDisp();
  ASSERT_TRUE(DremaltForm);
  EXPECT_EQ(ChartDrawDone, 1);
  EXPECT_EQ(ChartCanvas, &DremaltForm->Surface()->Canvas());
  EXPECT_EQ(CurMeigaraCode, 7203);
  EXPECT_EQ(Caption("BaiBaiRecord"), "買売記録");
  EXPECT_FALSE(DremaltForm->MenuItem("BaiBaiRecord2")->isVisible());
  EXPECT_EQ(Caption("SyoyuGenbutu"), "保有解除");
  EXPECT_EQ(Caption("SyoyuSinyoUri"), "信用売登録");
  EXPECT_EQ(Caption("SyoyuGroupA"), "長期解除");
  EXPECT_EQ(Caption("SyoyuGroupB"), TeisuRec.MeigaraGroupName[1].Get() + "登録");
  // the caption names the list and the bar kind; the stock is in the caption row
  EXPECT_EQ(DremaltForm->windowTitle().toStdString().find(ListTitle + " [日足" + std::to_string(VisibleBarCount) + "日] "), 0u);
}

TEST_F(WindowTest, LoadReloadsOnlyWhatChanged) {
  ChartDisp();
  ASSERT_EQ(ChartDrawDone, 1);
  DremaltForm->Surface()->Canvas().Image().save(QString::fromStdString(velmora_test::OutputDir() + "/chart_window.png"));
  EXPECT_GT(ViewHigh, 0);
  // same code, same kind: the bars in memory are drawn as they are
  BarArray[1000].Close += 7;
  const int32_t kept = BarArray[1000].Close;
  ChartOpen();
  EXPECT_EQ(BarArray[1000].Close, kept);
  // another kind: the bars are read again (no price files here: an empty ring)
  PrevAshi = AshiType::Week;
  ChartOpen();
  EXPECT_EQ(BarArray[1000].Date, 0);
  EXPECT_EQ(ChartDrawDone, 1);  // an empty chart draws all the same
}

TEST_F(WindowTest, PagingWrapsAroundTheList) {
  ChartDisp();
  MeigaraNextDisp();
  EXPECT_EQ(CurMeigaraIndex, 2);
  EXPECT_EQ(CurMeigaraCode, 6758);
  EXPECT_EQ(PrevMeigaraCode, 6758);  // the stock whose bars are in memory
  MeigaraNextDisp();
  EXPECT_EQ(CurMeigaraIndex, 1);
  MeigaraPrevDisp();
  EXPECT_EQ(CurMeigaraIndex, 2);
  LowCoefSkip = 1;  // every stock below the coefficient: runs off the end and wraps
  MeigaraList[1].SoutaiValue = MeigaraList[2].SoutaiValue = 0.5f;
  CurMeigaraIndex = 1;
  MeigaraNextDisp();
  EXPECT_EQ(CurMeigaraIndex, 1);
  MeigaraPrevDisp();
  EXPECT_EQ(CurMeigaraIndex, 2);
  EXPECT_EQ(ChartDrawDone, 1);
}

// The weekly chart stepping to another stock reads that stock's margin
// balances with its bars: the price table shows (and writes back) the margin
// rows of the stock it shows, not those of the stock before.
TEST_F(WindowTest, WeeklyPagingLoadsTheNextStocksMarginBalances) {
  {
    platform::Transaction tx;
    platform::RecordFile f(SinyouZanRecordSize);
    ASSERT_TRUE(f.OpenOrCreate(DataFolder + "信週_6.WEK"));
    for (int32_t p = 0; p <= 1001; ++p) {
      const SinyouZanRecordType z{45000, 4321.0f, 1234.0f};
      ASSERT_TRUE(f.Write(int64_t(2 - 1) * 1001 + 2 + p, &z));  // 6758, slot 2
    }
    ASSERT_TRUE(tx.Commit());
  }
  CurAshi = AshiType::Week;
  PrevAshi = AshiType::Week;
  PrevMeigaraCode = 0;
  ChartDisp();
  ASSERT_EQ(CurMeigaraCode, 7203);
  MeigaraNextDisp();
  ASSERT_EQ(CurMeigaraCode, 6758);
  EXPECT_EQ(SinyouZanTable[1000].KaiZan, 4321.0f);
  EXPECT_EQ(SinyouZanTable[1000].UriZan, 1234.0f);
  MeigaraNextDisp();
  ASSERT_EQ(CurMeigaraCode, 7203);
  EXPECT_EQ(SinyouZanTable[1000].KaiZan, 0.0f);  // 7203 has none
}

// End opens the price grid through the navigator; unregistered, it says so.
TEST_F(WindowTest, EndKeyOpensThePriceGrid) {
  ChartDisp();
  ASSERT_TRUE(DremaltForm);
  int opened = 0;
  nav::Register(nav::KabukaGrillDisp, [&] { ++opened; });
  auto end = platform::VkToQKeyEvent(platform::VK_END, 0);
  QApplication::sendEvent(DremaltForm->Surface(), end.get());
  EXPECT_EQ(opened, 1);
  nav::Unregister(nav::KabukaGrillDisp);
  velmora_test::ScriptedDialogs dialogs;
  QApplication::sendEvent(DremaltForm->Surface(), end.get());
  EXPECT_TRUE(dialogs.Saw(nav::NotAvailableText));
}

TEST_F(WindowTest, PagingGivesTheParkedListBack) {
  ChartDisp();
  EXPECT_TRUE(MeigaraListFileSave(TempListPath()));  // the two-stock list parked
  MeigaraCount = 1;                      // narrowed to one
  CurMeigaraIndex = 1;
  MeigaraNextDisp();
  EXPECT_EQ(MeigaraCount, 2);
  EXPECT_EQ(CurMeigaraIndex, 2);
  EXPECT_FALSE(platform::FileExists(TempListPath()));
}

TEST_F(WindowTest, CloseChartSavesSettingsAndBoundsAndReleasesTheWindow) {
  ChartDisp();
  CurAshi = AshiType::Week;
  TeisuRec.ChartToolFlags = 4 | 1;
  TeisuRec.SimDispFlags = 3;
  CloseChart();
  QApplication::processEvents();
  EXPECT_TRUE(DremaltForm.isNull());
  EXPECT_EQ(ChartCanvas, nullptr);
  EXPECT_EQ(CurAshi, AshiType::Day);
  EXPECT_EQ(TeisuRec.ChartToolFlags, 1);
  EXPECT_EQ(TeisuRec.SimDispFlags, 0);
  EXPECT_TRUE(platform::FileExists(TeisuFilePath));
  int32_t h = 0, w = 0, l = 0, t = 0;
  const platform::Result<bool> stored = FormPositionLoad("チャート", h, w, l, t);
  EXPECT_TRUE(stored && stored.Value());
  EXPECT_GT(w, 0);
  // A paint after closing draws nothing.
  ChartPaint();
}

// Esc or the close box while Ichimoku pumps messages ends the draw without a crash.
TEST_F(WindowTest, ClosingTheWindowDuringADrawEndsTheDraw) {
  struct ClosingPump : platform::EventPump {
    int calls = 0;
    void ProcessMessages() override {
      if (++calls == 3) {
        if (DremaltForm) DremaltForm->close();
        QApplication::processEvents();  // the deferred delete may run here
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      }
    }
    bool EscapePressed() override { return false; }
  } pump;
  ChartDisp();
  ASSERT_EQ(ChartDrawDone, 1);
  TeisuRec.HitomeKinko = 1;
  platform::SetEventPump(&pump);
  ChartOpen();
  platform::SetEventPump(nullptr);
  EXPECT_GE(pump.calls, 3);
  EXPECT_TRUE(DremaltForm.isNull());
  EXPECT_EQ(ChartCanvas, nullptr);
  EXPECT_EQ(ChartDrawDone, 0);
  EXPECT_EQ(ChartDrawing, 0);
  ChartPaint();  // nothing left to paint on
}

TEST_F(WindowTest, CloseChartWithoutAStockDoesNothing) {
  ChartDisp();
  CurMeigaraCode = 0;
  CloseChart();
  EXPECT_FALSE(DremaltForm.isNull());
}

TEST_F(WindowTest, FirstOpenFromTheMainWindowCreatesTheChart) {
  RegisterListsCommands();  // the held-stock list, as at start
  MeigaraList[1].RecNo = 1;
  MeigaraList[2].RecNo = 2;
  MeigaraList[2].Hoyu = 1;
  EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  ChartFirstOpen();
  ASSERT_TRUE(DremaltForm);
  EXPECT_TRUE(DremaltForm->isVisible());
  EXPECT_EQ(ChartDrawDone, 1);
  EXPECT_EQ(ListTitle, "保有銘柄");
  EXPECT_EQ(CurMeigaraCode, 6758);
  EXPECT_EQ(Caption("MigiYa"), "週足");
  // the year item and back
  DremaltForm->NenAshiClick();
  EXPECT_EQ(CurAshi, AshiType::Year);
  EXPECT_EQ(Caption("NenAshi"), "月足");
  DremaltForm->NenAshiClick();
  EXPECT_EQ(CurAshi, AshiType::Month);
}

// Each bar-kind item goes to the kind its caption names.
TEST_F(WindowTest, BarKindItemsGoWhereTheirCaptionsSay) {
  ChartDisp();
  const struct {
    void (*to)();
    const char* item;
  } cases[] = {{HiashiSelect, "HidariYa"}, {HiashiSelect, "MigiYa"},    {ShuashiSelect, "HidariYa"},
               {ShuashiSelect, "MigiYa"},  {TukiashiSelect, "HidariYa"}, {TukiashiSelect, "MigiYa"},
               {NenashiSelect, "HidariYa"}, {NenashiSelect, "MigiYa"}};
  const std::map<std::string, AshiType> kindOf = {
      {"日足", AshiType::Day}, {"週足", AshiType::Week}, {"月足", AshiType::Month}};
  for (const auto& c : cases) {
    c.to();
    const AshiType from = CurAshi;
    const std::string caption = Caption(c.item);
    AshiLogMultiplier = 7.5f;
    if (std::string(c.item) == "HidariYa") DremaltForm->HidariYaClick();
    else DremaltForm->MigiYaClick();
    EXPECT_EQ(CurAshi, kindOf.at(caption)) << AshiText(from) << " " << c.item;
    if (from == AshiType::Year) {
      EXPECT_EQ(YearLogMultiplier, 7.5f) << c.item;
    }
  }
}

// Ctrl+Del ("他" / "個別銘柄削除", hidden until the excluded list shows it)
// deletes the current stock from the master list after two questions.
TEST_F(WindowTest, CtrlDelDeletesTheCurrentStockFromTheMasterList) {
  RegisterListsCommands();  // the chart's list menu
  RegisterMeigaraListWindows();
  MeigaraList[1].RecNo = 1;
  MeigaraList[2].RecNo = 2;
  ASSERT_TRUE(MeigaraListFileSave(MeigaraListPath()));
  ChartDisp();
  ASSERT_TRUE(DremaltForm);
  QAction* key = DremaltForm->findChild<QAction*>("KobetuMeigaraSakjyoKey");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->shortcut(), QKeySequence("Ctrl+Del"));
  CurMeigaraIndex = 1;
  velmora_test::ScriptedDialogs dialogs;
  dialogs.Yes().Yes();
  key->trigger();
  EXPECT_TRUE(dialogs.Saw("7203"));
  EXPECT_FALSE(dialogs.Saw(nav::NotAvailableText));
  EXPECT_EQ(MeigaraCount, 1);
  EXPECT_EQ(CurMeigaraCode, 6758);
  ASSERT_TRUE(MeigaraListLoad());
  ASSERT_EQ(MeigaraCount, 1);
  EXPECT_EQ(MeigaraList[1].Code, 6758);
  EXPECT_EQ(MeigaraList[1].RecNo, 1);
}

// Ctrl+Del on the reference index: refused, naming the code, before any
// question; the master list and the chart stay as they were.
TEST_F(WindowTest, CtrlDelRefusesTheIndexCodes) {
  RegisterListsCommands();
  RegisterMeigaraListWindows();
  MeigaraList[1].Code = 1001;
  MeigaraList[1].Slot = 1;
  MeigaraList[1].RecNo = 1;
  MeigaraList[2].RecNo = 2;
  ASSERT_TRUE(MeigaraListFileSave(MeigaraListPath()));
  std::string before;
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraListPath(), before));
  ChartDisp();
  ASSERT_TRUE(DremaltForm);
  QAction* key = DremaltForm->findChild<QAction*>("KobetuMeigaraSakjyoKey");
  ASSERT_TRUE(key);
  CurMeigaraIndex = 1;
  velmora_test::ScriptedDialogs dialogs;  // no answer queued: a question would fail the test
  key->trigger();
  EXPECT_TRUE(dialogs.Saw("1001 は指数・為替のコード（1001～1008）です。株価の基準に使うため、銘柄リストから削除できません。"));
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraListPath(), after));
  EXPECT_TRUE(after == before);
  EXPECT_EQ(MeigaraCount, 2);
  EXPECT_EQ(CurMeigaraIndex, 1);
  EXPECT_EQ(CurMeigaraCode, 1001);
}

// Ctrl+Del on the only stock of the list in hand: no stock is current
// afterwards (neither the end record nor the deleted one), the user is told,
// and the chart is drawn empty.
TEST_F(WindowTest, CtrlDelOnTheOnlyStockOfTheListLeavesNoCurrentStock) {
  RegisterChartCommands();  // as at start: the lists see the chart window
  RegisterListsCommands();
  RegisterMeigaraListWindows();
  MeigaraList[1].RecNo = 1;
  MeigaraList[2].RecNo = 2;
  ASSERT_TRUE(MeigaraListFileSave(MeigaraListPath()));
  MeigaraList[2] = MeigaraList[3];  // the list in hand: 7203 alone
  MeigaraCount = 1;
  ListTitle = "注目銘柄";
  ChartDisp();
  ASSERT_TRUE(DremaltForm);
  QAction* key = DremaltForm->findChild<QAction*>("KobetuMeigaraSakjyoKey");
  ASSERT_TRUE(key);
  CurMeigaraIndex = 1;
  velmora_test::ScriptedDialogs dialogs;
  dialogs.Yes().Yes();
  key->trigger();
  EXPECT_TRUE(dialogs.Saw("7203"));
  EXPECT_TRUE(dialogs.Saw("表示中のリスト「注目銘柄」に銘柄がなくなりました。現在の銘柄はありません。"));
  EXPECT_EQ(MeigaraCount, 0);
  EXPECT_EQ(CurMeigaraIndex, 0);
  EXPECT_EQ(CurMeigaraCode, 0);
  EXPECT_EQ(PrevMeigaraCode, 0);  // the chart holds no stock's bars
  EXPECT_EQ(DremaltForm->windowTitle().toStdString().find("9999"), std::string::npos);
  ASSERT_TRUE(MeigaraListLoad());
  ASSERT_EQ(MeigaraCount, 1);
  EXPECT_EQ(MeigaraList[1].Code, 6758);
}

class PresetTest : public ChartTest {};

TEST_F(PresetTest, PresetBitsAndBarKindValues) {
  TeisuRec.PanelFlagsA[2] = 0x55;
  TeisuRec.PanelFlagsB[2] = 0x0A;
  TeisuRec.KabukaAreaPct[2] = 0;
  TeisuRec.MacdShort[TeisuWeek] = 9;
  DisplayPreset = 4;  // preset 3
  CurAshi = AshiType::Week;
  DisplayPresetApply();
  EXPECT_EQ(PanelFlagsB, 0x55);  // the record's first flag byte is the chart's second
  EXPECT_EQ(PanelFlagsA, 0x0A);
  EXPECT_EQ(PriceAreaPercent, 60);
  EXPECT_EQ(MacdShortPeriod, 9);
  EXPECT_TRUE(OverlayFlags & 1);
  // two bits: no preset is copied, the bar kind's values are
  PanelFlagsA = 0x77;
  DisplayPreset = 3;
  TeisuRec.MacdShort[TeisuWeek] = 11;
  DisplayPresetApply();
  EXPECT_EQ(PanelFlagsA, 0x77);
  EXPECT_EQ(MacdShortPeriod, 11);
  // a Bollinger period of 0 stands for 20 and stays 0 in the settings
  TeisuRec.BollingerPeriod[TeisuWeek] = 0;
  DisplayPresetApply();
  EXPECT_EQ(BollingerPeriodCur, 20);
  EXPECT_EQ(TeisuRec.BollingerPeriod[TeisuWeek], 0);
}

TEST_F(PresetTest, BarKindSwitchesSetViewAndReload) {
  TeisuRec.DayAsiCount = 242;
  TeisuRec.WeekAsiCount = 105;
  TeisuRec.ActivePreset[TeisuWeek] = 2;
  const struct {
    void (*sw)();
    AshiType ashi;
    int32_t bars, last;
  } cases[] = {{ShuashiSelect, AshiType::Week, 105, 1000}, {TukiashiSelect, AshiType::Month, 100, 1000},
               {NenashiSelect, AshiType::Year, 60, 100},   {HiashiSelect, AshiType::Day, 242, 1000}};
  AshiType before = CurAshi;
  for (const auto& c : cases) {
    SCOPED_TRACE(AshiText(c.ashi));
    c.sw();
    EXPECT_EQ(CurAshi, c.ashi);
    EXPECT_EQ(PrevAshi, before);
    EXPECT_EQ(VisibleBarCount, c.bars);
    EXPECT_EQ(ViewLastBar, c.last);
    EXPECT_EQ(ViewFirstBar, c.last - c.bars + 1);
    EXPECT_EQ(ChartDrawDone, 1);
    EXPECT_EQ(LoadedBarCount, c.last);
    if (c.ashi == AshiType::Week) {
      EXPECT_EQ(DisplayPreset, 2);  // the weekly preset
    }
    before = c.ashi;
  }
  EXPECT_EQ(DisplayPreset, TeisuRec.ActivePreset[TeisuMonth]);  // the daily switch keeps the last one
}

}  // namespace
}  // namespace chart_test
