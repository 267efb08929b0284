// First use of the chart, overlay toggles, the temporary list and the
// one-year statistics.
#include "ChartFixture.h"
#include "FileHelpers.h"

#include "ScriptedDialogs.h"
#include "RecordingShell.h"
#include "lists/ListCommands.h"
#include "store/WebHosts.h"
#include "platform/Files.h"

namespace chart_test {
namespace {

class ServicesTest : public ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    RegisterListsCommands();  // the first use makes the held-stock list
  }
  void MasterList(uint8_t hoyu1, uint8_t hoyu2) {
    EXPECT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
    MeigaraCount = 2;
    MeigaraList[2] = MeigaraList[1];
    MeigaraList[2].Code = 6758;
    MeigaraList[2].Slot = 2;
    MeigaraList[1].RecNo = 1;
    MeigaraList[2].RecNo = 2;
    MeigaraList[1].Hoyu = hoyu1;
    MeigaraList[2].Hoyu = hoyu2;
    MeigaraList[3] = MeigaraRecordType{};
    MeigaraList[3].Code = 9999;
    EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  }
};

TEST_F(ServicesTest, FirstUseShowsTheHeldStocksAsCandles) {
  MasterList(0, 1);
  TeisuRec.RosokuFlags = 2 | 64;
  TeisuRec.GraphType = 4;
  TeisuRec.DayAsiCount = 5;
  ChartFirstUseSetup();
  EXPECT_EQ(ListTitle, "保有銘柄");
  EXPECT_EQ(MeigaraCount, 1);
  EXPECT_EQ(CurMeigaraCode, 6758);
  EXPECT_EQ(CurAshi, AshiType::Day);
  EXPECT_EQ(TeisuRec.RosokuFlags, 1);
  EXPECT_EQ(TeisuRec.GraphType, 2);
  EXPECT_EQ(TeisuRec.DayAsiCount, 242);
  EXPECT_EQ(VisibleBarCount, 242);
  EXPECT_EQ(PlanPanelFlags, 7);
  EXPECT_EQ(ChartDrawDone, 1);
}

// The first-use box promises the manual's page only when the help host is
// configured; its OK then opens that page.
TEST_F(ServicesTest, FirstUseWithoutHeldStocksExplainsHoldingRegistration) {
  velmora_test::RecordingShell browser;
  for (bool host : {false, true}) {
    SCOPED_TRACE(host ? "help host" : "no help host");
    WebHostsParse(host ? std::vector<std::string>{"Help=https://help.example/"} : std::vector<std::string>{});
    MasterList(0, 0);
    velmora_test::ScriptedDialogs dialogs;
    if (host) dialogs.Ok();
    ChartFirstUseSetup();
    EXPECT_TRUE(dialogs.Saw("初使用の方へ"));
    EXPECT_EQ(host, dialogs.Saw("「ＯＫ」ボタンを押すと"));
    EXPECT_EQ(!host, dialogs.Saw("ヘルプページの接続先が設定されていません"));
    EXPECT_EQ(ListTitle.rfind("有効銘柄参考表示", 0), 0u);
    EXPECT_EQ(MeigaraCount, 2);
  }
  EXPECT_EQ(std::vector<std::string>{"https://help.example/qvz/hoyu.html"}, browser.opened);
}

TEST_F(ServicesTest, PointFigureCycleAndToggles) {
  DrawDaily(100);
  const uint8_t steps[] = {4, 8, 0};
  for (uint8_t s : steps) {
    PointFigureCycle();
    EXPECT_EQ(OverlayFlags & 12, s);
  }
  OverlayFlags |= 12;
  PointFigureCycle();
  EXPECT_EQ(OverlayFlags & 12, 0);
  const uint8_t sl = TeisuRec.SystemLineFlags;
  ParabolicToggle();
  SafeZoneToggle();
  ChandelierToggle();
  EXPECT_EQ(TeisuRec.SystemLineFlags, sl ^ (16 | 32 | 64));
  CurrencyModeCycle();
  EXPECT_EQ(CurrencyMode, 1);
  CurrencyModeCycle();
  CurrencyModeCycle();
  EXPECT_EQ(CurrencyMode, 0);
}

TEST_F(ServicesTest, TemporaryListMarksItsStocksInTheMasterList) {
  MasterList(0, 0);
  MeigaraCount = 1;  // the current list: the first stock only
  MeigaraList[2] = MeigaraRecordType{};
  MeigaraList[2].Code = 9999;
  velmora_test::ScriptedDialogs dialogs;
  dialogs.Yes();
  MeigaraListTempSave();
  EXPECT_EQ(ListTitle, "仮置銘柄");
  EXPECT_FALSE(platform::FileExists(TempListPath()));
  EXPECT_TRUE(MeigaraListLoad());
  ASSERT_EQ(MeigaraCount, 2);
  EXPECT_TRUE(MeigaraList[1].Jyotai & 128);
  EXPECT_FALSE(MeigaraList[2].Jyotai & 128);
}

TEST_F(ServicesTest, YearStatisticsOverTheLastYear) {
  for (int32_t i = 1; i <= 1000; ++i) BarArray[i].SplitFactor = 0;
  BarArray[900].High = 99999;
  BarArray[500].High = 199999;  // more than a year back
  BarArray[950].Volume = 0;
  BarArray[960].Volume = 0;
  int32_t hi = -1, lo = -1, vmax = -1, vmin = -1, none = -1;
  YearHighLowCalc(hi, lo, vmax, vmin, none);
  EXPECT_EQ(hi, 900);
  EXPECT_EQ(none, 2);
  EXPECT_GT(lo, 700);
  EXPECT_GT(vmax, 700);
  EXPECT_GT(vmin, 700);
}

TEST_F(ServicesTest, YearStatisticsOfAYoungStockCountItsOwnBars) {
  // listed 100 bars ago: the empty slots before its first bar are not missing days
  for (int32_t i = 1; i <= 900; ++i) BarArray[i] = KabukaBarRecordType{};
  for (int32_t i = 901; i <= 1000; ++i) BarArray[i].SplitFactor = 0;
  BarArray[950].Volume = 0;
  BarArray[960].Volume = 0;
  int32_t hi = -1, lo = -1, vmax = -1, vmin = -1, none = -1;
  YearHighLowCalc(hi, lo, vmax, vmin, none);
  EXPECT_EQ(none, 2);
  EXPECT_GT(hi, 900);
  EXPECT_GT(lo, 900);
  // a gap inside the year still counts: 99 bars with a date, one without
  BarArray[970].Date = 0;
  YearHighLowCalc(hi, lo, vmax, vmin, none);
  EXPECT_EQ(none, 2);  // Trunc(100 x 2 / 99)
}

}  // namespace
}  // namespace chart_test
