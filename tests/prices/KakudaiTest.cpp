// The enlarged price view: what it draws where, the steps through the bars
// and through the stocks.
#include <gtest/gtest.h>

#include "DialogsAsker.h"
#include "RecordingCanvas.h"
#include "ScriptedDialogs.h"
#include "TableFixture.h"
#include "util/TextAdm.h"

using namespace prices_test;
using velmora_test::RecordingCanvas;

namespace {

// The answer of a stock change that must not fail.
bool Went(const platform::Result<bool>& r) {
  EXPECT_TRUE(r.Ok()) << r.status().Text();
  return r.Ok() && r.Value();
}

class KakudaiTest : public TableStoreTest {
 protected:
  void SetUp() override {
    TableStoreTest::SetUp();
    ListTitle = "活動銘柄";
  }
  // Master list of four stocks with prices (1332 has none); the current list
  // holds 1301, 1332 and 9997.
  void FourStocks() {
    const Series days = DailySeries(Day(2023, 10, 27));
    MakeStore(1301, 2, days, {{1332, 3, "白浜水産"}, {7203, 1, "ミナト"}, {9997, 1, "ワカバヤ"}});
    Series other = days;
    for (size_t i = 1; i < other.size(); ++i) other[i].Close += 1000;
    StoreRing(1, 7203, 1, other);
    StoreRing(1, 9997, 1, other);
    MeigaraCount = 0;
    for (auto [code, slot, name] : {std::tuple{1301, 2, "潮見"}, {1332, 3, "白浜水産"}, {9997, 1, "ワカバヤ"}}) {
      MeigaraRecordType& r = MeigaraList[++MeigaraCount];
      r = MeigaraRecordType{};
      r.Code = uint16_t(code);
      r.Slot = uint16_t(slot);
      r.Name.Set(name);
    }
    CurMeigaraIndex = 1;
    Load(AshiType::Day);
  }
  static std::string TextAt(const RecordingCanvas& c, int x, int y) {
    std::string out;
    for (const auto& t : c.texts)
      if (t.x == x && t.y == y && Trim(t.text) != "") out = t.text;
    return out;
  }
};

// A font that draws the code wider than its place: the name starts right of
// the code instead of under it.
TEST_F(KakudaiTest, TheNameStartsRightOfTheCode) {
  FourStocks();
  KakudaiRow = 1;
  KakudaiStartBar = 1;
  struct WideFont : RecordingCanvas {
    using RecordingCanvas::RecordingCanvas;
    int TextWidth(const std::string& utf8) override { return 60 * static_cast<int>(utf8.size()); }
  } c(1032, 776);
  KabukaKakudaiDraw(c, 1032, 776);
  int codeX = -1, nameX = -1;
  for (const auto& t : c.texts) {
    if (t.y != 0) continue;
    if (t.text == "1301") codeX = t.x;
    if (t.text == "潮見") nameX = t.x;
  }
  ASSERT_EQ(codeX, 200);
  EXPECT_GE(nameX, codeX + 4 * 60);
}

TEST_F(KakudaiTest, DrawsTheBarWhereTheLayoutSays) {
  FourStocks();
  KakudaiRow = 1;
  KakudaiStartBar = 1;
  RecordingCanvas c(1032 * 2, 776 * 2);  // twice the design size: every place doubles
  KabukaKakudaiDraw(c, 1032 * 2, 776 * 2);
  const KabukaBarRecordType& b = BarArray[1000];
  EXPECT_EQ(TextAt(c, 20, 0), "日足");
  EXPECT_EQ(TextAt(c, 400, 0), "1301");
  EXPECT_EQ(TextAt(c, 700, 0), "潮見");
  EXPECT_EQ(TextAt(c, 340, 180), "23/10/27");
  EXPECT_EQ(TextAt(c, 1600, 200), "1998");  // (1000 - 1) x 2 mm
  EXPECT_EQ(TextAt(c, 1200, 150), "チャート開始期日：" + DateToYmd(BarArray[1].Date));
  EXPECT_EQ(TextAt(c, 40, 1100), FormatNum2(b.Low, 6));
  EXPECT_EQ(TextAt(c, 1100, 1100), FormatNum2(b.High, 6));
  const bool falling = b.Open > b.Close;
  EXPECT_EQ(TextAt(c, 40, 180), falling ? "陰線" : b.Open < b.Close ? "陽線" : "十字");
  EXPECT_EQ(TextAt(c, 40, 600), FormatNum2(std::min(b.Open, b.Close), 6));
  EXPECT_EQ(TextAt(c, 1600, 480), FormatFixed(b.Volume, 8, 0, true));

  CurAshi = AshiType::Month;
  KakudaiStartBar = 990;
  RecordingCanvas m(1032, 776);
  KabukaKakudaiDraw(m, 1032, 776);
  EXPECT_EQ(TextAt(m, 800, 100), "  30");  // (1000 - 990) x 3 mm
  CurAshi = AshiType::Week;                // no scale for weeks
  RecordingCanvas w(1032, 776);
  KabukaKakudaiDraw(w, 1032, 776);
  EXPECT_EQ(TextAt(w, 800, 100), "");
}

TEST_F(KakudaiTest, StepsThroughTheBars) {
  LoadedBarCount = 1000;
  for (int32_t i = 3; i <= 1000; ++i) BarArray[i] = MakeBar(40000 + i, 1, 1, 1, 1, 1);
  KakudaiRow = 1;
  EXPECT_TRUE(KakudaiStep(-1, true));  // already the newest: stays, drawn again
  EXPECT_EQ(KakudaiRow, 1);
  EXPECT_TRUE(KakudaiStep(1, false));
  EXPECT_EQ(KakudaiBar(), 999);
  KakudaiRow = 998;                    // bar 3, the oldest dated bar
  EXPECT_FALSE(KakudaiStep(1, true));  // bar 2 is empty: no step
  EXPECT_EQ(KakudaiBar(), 3);
  KakudaiRow = 990;  // bar 11: 12 older would be bar 1 (clamped), which is empty
  EXPECT_FALSE(KakudaiStep(12, true));
  EXPECT_EQ(KakudaiRow, 990);
  EXPECT_TRUE(KakudaiStep(1, false));
  EXPECT_TRUE(KakudaiStep(2000, false));  // at most the oldest
  EXPECT_EQ(KakudaiBar(), 1);
  EXPECT_TRUE(KakudaiStep(-12, true));
  EXPECT_EQ(KakudaiBar(), 13);
}

TEST_F(KakudaiTest, StartDateFromTheAnswer) {
  FourStocks();
  velmora_test::ScriptedDialogs d;
  d.Input("23/10/02").Input("nonsense").Input("23/09/31");
  EXPECT_TRUE(KakudaiStartDateAsk(velmora_test::TestAsker()));
  EXPECT_EQ(BarArray[KakudaiStartBar].Date, Day(2023, 10, 2));
  const int32_t s = KakudaiStartBar;
  // refused by name, never read as a neighbouring day
  EXPECT_FALSE(KakudaiStartDateAsk(velmora_test::TestAsker()));
  EXPECT_EQ(KakudaiStartBar, s);
  EXPECT_TRUE(d.Saw("「nonsense」は受け付けられません。"));
  EXPECT_FALSE(KakudaiStartDateAsk(velmora_test::TestAsker()));
  EXPECT_EQ(KakudaiStartBar, s);
  EXPECT_TRUE(d.Saw("「23/09/31」は受け付けられません。"));
}

// The list position moved on under the view without the bars being read
// again (another window's work): the view names the stock whose bar it
// draws, and F4 steps on from that stock.
TEST_F(KakudaiTest, TheViewNamesTheStockWhoseBarItDraws) {
  FourStocks();
  KakudaiRow = 1;
  KakudaiStartBar = 1;
  CurMeigaraIndex = 3;
  CurMeigaraCode = 9997;
  RecordingCanvas c(1032, 776);
  KabukaKakudaiDraw(c, 1032, 776);
  EXPECT_EQ(TextAt(c, 200, 0), "1301");
  EXPECT_EQ(TextAt(c, 350, 0), "潮見");
  RecordingCanvas view(1032, 776);
  EXPECT_FALSE(Went(KakudaiMeigaraStep(1, &view)));  // 1332, which has no prices
  EXPECT_EQ(CurMeigaraCode, 1332);
}

TEST_F(KakudaiTest, NextAndPreviousStockWrapAround) {
  FourStocks();
  RecordingCanvas view(1032, 776);
  EXPECT_TRUE(Went(KakudaiMeigaraStep(-1, &view)));  // F3 on the first goes to the last
  EXPECT_EQ(CurMeigaraIndex, 3);
  EXPECT_EQ(CurMeigaraCode, 9997);
  EXPECT_EQ(BarArray[1000].Close, DailySeries(Day(2023, 10, 27))[1000].Close + 1000);
  EXPECT_TRUE(Went(KakudaiMeigaraStep(1, &view)));
  EXPECT_EQ(CurMeigaraCode, 1301);
  // 1332 has no prices: the message goes where there is a canvas, the view stays.
  RecordingCanvas chart(800, 600);
  ChartCanvas = &chart;
  ChartRight = 700;
  EXPECT_FALSE(Went(KakudaiMeigaraStep(1, &view)));
  EXPECT_EQ(CurMeigaraCode, 1332);
  ASSERT_EQ(chart.texts.size(), 1u);
  EXPECT_EQ(chart.texts[0].text, "株価データが有りません");
  EXPECT_EQ(chart.texts[0].x, 35);
  ChartCanvas = nullptr;
}

TEST_F(KakudaiTest, AnyStockThenNeighboursOfTheStockOnTheView) {
  FourStocks();
  RecordingCanvas view(1032, 776);
  velmora_test::ScriptedDialogs d;
  // 9997 is in the current list: F4 after it wraps to its first entry.
  d.Input("9997");
  EXPECT_TRUE(Went(KakudaiMeigaraAsk(velmora_test::TestAsker(), &view)));
  EXPECT_EQ(CurMeigaraCode, 9997);
  EXPECT_EQ(MeigaraCount, 3);  // the current list is back
  EXPECT_EQ(CurMeigaraIndex, 3);
  EXPECT_TRUE(Went(KakudaiMeigaraStep(1, &view)));
  EXPECT_EQ(CurMeigaraCode, 1301);

  // ミナト (by name) is only in the master list: the view names it, and F3/F4
  // step from its code's place in the current list.
  d.Input("ミナト");
  EXPECT_TRUE(Went(KakudaiMeigaraAsk(velmora_test::TestAsker(), &view)));
  EXPECT_EQ(CurMeigaraCode, 7203);
  RecordingCanvas c(1032, 776);
  KabukaKakudaiDraw(c, 1032, 776);
  EXPECT_EQ(TextAt(c, 350, 0), "ミナト");
  EXPECT_TRUE(Went(KakudaiMeigaraStep(1, &view)));
  EXPECT_EQ(CurMeigaraCode, 9997);
  d.Input("7203");
  ASSERT_TRUE(Went(KakudaiMeigaraAsk(velmora_test::TestAsker(), &view)));
  EXPECT_FALSE(Went(KakudaiMeigaraStep(-1, &view)));  // 1332, which has no prices
  EXPECT_EQ(CurMeigaraCode, 1332);

  // A name that matches no stock: "9999はありません  " on the view.
  d.Input("存在しない会社");
  RecordingCanvas v(1032, 776);
  ChartRight = 1000;
  EXPECT_FALSE(Went(KakudaiMeigaraAsk(velmora_test::TestAsker(), &v)));
  ASSERT_EQ(v.texts.size(), 1u);
  EXPECT_EQ(v.texts[0].text, "9999はありません  ");
  EXPECT_EQ(v.texts[0].x, 150);
  EXPECT_EQ(CurMeigaraCode, 1332);
  EXPECT_EQ(MeigaraCount, 3);
}

}  // namespace
