// The position blocks and panels of the current pair, written on a recording
// canvas: each case checks the panel's lines (label, value, colour, place)
// and what must not be there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/PairsState.h"
#include "app/State.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartLin.h"
#include "pairs/SayaGeometry.h"
#include "pairs/SayaPanels.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "RecordingCanvas.h"

namespace {

constexpr int kWidth = 1300;
constexpr int kPanelX = kWidth - 170;

// Keeps the colour each text was written in.
class ColourCanvas : public velmora_test::RecordingCanvas {
 public:
  using RecordingCanvas::RecordingCanvas;
  struct Written {
    int x, y;
    std::string text;
    platform::Color colour;
  };
  std::vector<Written> written;
  void TextOut(int x, int y, const std::string& utf8) override {
    RecordingCanvas::TextOut(x, y, utf8);
    written.push_back({x, y, utf8, FontColor()});
  }
  // The first panel text equal to `text` (trailing blanks ignored); null when none.
  const Written* Find(const std::string& text) const {
    for (const Written& w : written) {
      if (w.x < kPanelX - 20) continue;  // chart labels
      std::string t = w.text;
      while (!t.empty() && t.back() == ' ') t.pop_back();
      if (t == text) return &w;
    }
    return nullptr;
  }
  // The value written on the same line right of the label `label`.
  std::string ValueOf(const std::string& label) const {
    const Written* l = Find(label);
    if (!l) return "<no label " + label + ">";
    for (const Written& w : written)
      if (w.y == l->y && w.x > l->x && w.x < l->x + 110) return w.text;
    return "<no value>";
  }
};

// Entry on row 950: leg A 2,050 yen, leg B 1,950 yen, 100 shares, one unit:
// amounts 205,000 and 195,000 yen, entry spread 1,000, average w 20,000.
class SayaPositionPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    TeisuDefaultSet();
    canvas_ = std::make_unique<ColourCanvas>(kWidth, 800);
    ChartCanvas = canvas_.get();
    int32_t d = EncodeDay(2024, 1, 4);
    for (int32_t i = 901; i <= 1000; ++i) {
      d = TradingDayOnOrAfter(d + 1);
      SayaBarRecordType& r = SayaBarTable[i];
      r.Date = d;
      r.CloseA = 200000 + (i - 900) * 100;
      r.CloseB = 190000;
      r.SayaClose = r.SayaOpen = (r.CloseA - r.CloseB) / 10;
    }
    SayaSeries.LoadedRows = 1000;
    SayaTaniKabusuA = SayaTaniKabusuB = 100;
    SayaUnitA = SayaUnitB = 1;
    SayaMeigaraNameA = "甲産業";
    SayaMeigaraNameB = "乙工業";
    SayaTeisu.MokuhyoRatio = 10;
    SayaTeisu.SongiriRatio = 5;
    VisibleBarCount = 100;
    ViewFirstBar = 901;
    ViewLastBar = 1000;
    SayaTeisu.DispFlags = 0;
    SayaTeisu.RciFlags = 0x66;
    SayaTouhiMode = 0;
    SayaPaneLayout(kWidth, 800);
    SayaMin = -3000;
    SayaMax = 7000;
    SayaScaleSet();
    TeisuRec.SayaChartFlags = 1;
    TeisuRec.MojiColor = platform::clBlack;
    LegAColor = platform::clPurple;
    LegBColor = platform::clTeal;
    SayaListCount = 1;
    CurSayaIndex = 1;
    SayaPairRecordType& p = SayaListTable[1];
    p.PairCode = 13011338;
    p.ShikakeDate = SayaBarTable[950].Date;
    p.ShikakeKabukaA = 205000;
    p.ShikakeKabukaB = 195000;
    MarkerBarIndex = 0;
  }
  void TearDown() override {
    ChartCanvas = nullptr;
    app::ResetAllState();
  }
  SayaPairRecordType& Pair() { return SayaListTable[1]; }
  std::unique_ptr<ColourCanvas> canvas_;
};

TEST_F(SayaPositionPanelsTest, EntryBlockOfEitherAim) {
  struct Case {
    uint8_t flags;
    std::string aim, aimColourOf;  // which of label/value is red
    std::string legALabel, legBLabel;
    platform::Color legAColour, legBColour;
    std::string target, stop;
  } cases[] = {
      {0, "上昇狙い", "value", "現買", "空売", platform::clBlue, platform::clGreen, "30/20", "0/10"},
      {2, "下降狙い", "label", "空売", "現買", platform::clGreen, platform::clBlue, "-9.99/20", "20/10"},
  };
  for (const Case& c : cases) {
    canvas_ = std::make_unique<ColourCanvas>(kWidth, 800);
    ChartCanvas = canvas_.get();
    Pair().Flags = c.flags;
    SayaPositionBlocks(1);
    const ColourCanvas& cv = *canvas_;
    ASSERT_NE(cv.Find("仕掛"), nullptr) << c.aim;
    EXPECT_EQ(cv.Find("仕掛")->x, kPanelX);
    EXPECT_EQ(cv.Find("仕掛")->y, 15);
    EXPECT_EQ(cv.ValueOf("仕掛"), DateToYmd(SayaBarTable[950].Date));
    EXPECT_EQ(cv.ValueOf("仕掛条件"), c.aim);
    const ColourCanvas::Written* aimLabel = cv.Find("仕掛条件");
    const ColourCanvas::Written* aimValue = cv.Find(c.aim);
    ASSERT_TRUE(aimLabel && aimValue);
    EXPECT_EQ(c.aimColourOf == "label" ? aimLabel->colour : aimValue->colour, platform::clRed) << c.aim;
    // the legs: A first, B after it, each in its aim's colour
    const ColourCanvas::Written* a = cv.Find(c.legALabel);
    ASSERT_NE(a, nullptr) << c.aim;
    EXPECT_EQ(a->colour, c.legAColour) << c.aim;
    EXPECT_EQ(cv.ValueOf(c.legALabel), "甲産業");
    bool sawB = false;
    for (const auto& w : cv.written)
      if (w.text == c.legBLabel && w.y > a->y) {
        sawB = true;
        EXPECT_EQ(w.colour, c.legBColour) << c.aim;
      }
    EXPECT_TRUE(sawB) << c.aim;
    EXPECT_EQ(cv.ValueOf("株価/株数"), "2,050/100");
    EXPECT_EQ(cv.ValueOf("仕掛鞘"), "10");
    EXPECT_EQ(cv.ValueOf("目標鞘/刻"), c.target) << c.aim;
    EXPECT_EQ(cv.ValueOf("損切鞘/刻"), c.stop) << c.aim;
    // open and no bar under the mouse: no result and no valuation
    EXPECT_EQ(cv.Find("値洗"), nullptr);
    EXPECT_EQ(cv.Find("決裁期日"), nullptr);
  }
}

TEST_F(SayaPositionPanelsTest, ExitResultAndValuationAtTheMarker) {
  // exit 30 calendar days after the entry at 2,150 and 1,900 yen
  SayaPairRecordType& p = Pair();
  p.KessaiDate = p.ShikakeDate + 30;
  p.KessaiKabukaA = 215000;
  p.KessaiKabukaB = 190000;
  MarkerBarIndex = 990;
  SayaPositionBlocks(1);
  const ColourCanvas& cv = *canvas_;
  ASSERT_NE(cv.Find("決裁期日"), nullptr);
  EXPECT_EQ(cv.Find("決裁期日")->colour, platform::clRed);
  EXPECT_EQ(cv.ValueOf("決裁期日"), DateToYmd(p.KessaiDate));
  EXPECT_EQ(cv.ValueOf("売埋株価"), "2,150");
  EXPECT_EQ(cv.ValueOf("買利益"), "10,000/4.9%");     // 215,000 - 205,000 over 205,000
  EXPECT_EQ(cv.ValueOf("売利益"), "5,000/2.6%");      // 195,000 - 190,000 over 195,000
  EXPECT_EQ(cv.ValueOf("決裁鞘"), "25");           // (215,000 - 190,000) / 10 yen
  EXPECT_EQ(cv.ValueOf("平均資金"), "200,000");
  EXPECT_EQ(cv.ValueOf("利益"), "15,000");
  EXPECT_EQ(cv.Find("利益")->colour, platform::clRed);
  EXPECT_EQ(cv.ValueOf(" 率%/年間"), "7.5%/91");        // 7.5 % in 30 days: 91 % a year
  EXPECT_EQ(cv.ValueOf("仕掛日数"), "30日");
  EXPECT_EQ(cv.ValueOf(" 次株数A"), "106株");           // (215,000 + 15,000) / 2,150
  EXPECT_EQ(cv.ValueOf(" 次株数B"), "107株");           // (190,000 + 15,000) / 1,900
  // result lines carry red star marks on both sides
  const ColourCanvas::Written* days = cv.Find("仕掛日数");
  int stars = 0;
  for (const auto& w : cv.written)
    if (w.text == "*" && w.y == days->y && (w.x == kPanelX - 10 || w.x == kPanelX + 145)) ++stars;
  EXPECT_EQ(stars, 2);
  // profit signs and a red cross at the exit
  EXPECT_TRUE(cv.Saw("☆"));
  EXPECT_TRUE(cv.Saw("♪"));
  // the valuation block still follows at the bar under the mouse
  ASSERT_NE(cv.Find("値洗"), nullptr);
  EXPECT_EQ(cv.ValueOf("値洗"), DateToYmd(SayaBarTable[990].Date));
  EXPECT_GT(cv.Find("値洗")->y, days->y);
  ASSERT_NE(cv.Find("値洗鞘"), nullptr);
  EXPECT_NE(cv.Find("並行利益") != nullptr, cv.Find("並行損失") != nullptr);
}

TEST_F(SayaPositionPanelsTest, ValuationOnTheEntryDayHasNoYearlyRate) {
  MarkerBarIndex = 950;  // the entry bar itself: 0 days held
  SayaPositionBlocks(0);  // the mouse read-out: the valuation only
  const ColourCanvas& cv = *canvas_;
  EXPECT_EQ(cv.Find("仕掛条件"), nullptr);
  ASSERT_NE(cv.Find("値洗"), nullptr);
  const std::string rate = cv.ValueOf(" 率%/年間");
  EXPECT_NE(rate.find("/－"), std::string::npos) << rate;
  EXPECT_EQ(cv.ValueOf("仕掛日数"), "0日");
}

TEST_F(SayaPositionPanelsTest, EntryWithoutItsPricesDrawsNothing) {
  for (int leg = 0; leg < 2; ++leg) {
    canvas_ = std::make_unique<ColourCanvas>(kWidth, 800);
    ChartCanvas = canvas_.get();
    Pair().ShikakeKabukaA = leg == 0 ? 0 : 205000;
    Pair().ShikakeKabukaB = leg == 1 ? 0 : 195000;
    MarkerBarIndex = 990;
    SayaPositionBlocks(1);
    EXPECT_TRUE(canvas_->written.empty()) << "leg " << leg << ": " << canvas_->written.front().text;
    EXPECT_TRUE(canvas_->lines.empty()) << leg;
  }
}

TEST_F(SayaPositionPanelsTest, ProvisionalEntryTakesThePanelTop) {
  SayaPairRecordType& p = Pair();
  p.KariShikakeDate = SayaBarTable[970].Date;
  p.KariShikakeKabukaA = 210000;
  p.KariShikakeKabukaB = 190000;
  p.KariKessaiDate = SayaBarTable[980].Date;
  p.KariKessaiKabukaA = 220000;
  p.KariKessaiKabukaB = 185000;
  SayaPositionBlocks(1);
  const ColourCanvas& cv = *canvas_;
  // the entry shows its date line only: its label under the chart, no panel line
  EXPECT_TRUE(cv.Saw("仕掛"));
  EXPECT_EQ(cv.Find("仕掛"), nullptr);
  ASSERT_NE(cv.Find("仮仕掛"), nullptr);
  EXPECT_EQ(cv.Find("仮仕掛")->y, 15);
  EXPECT_EQ(cv.Find("仮仕掛")->x, kPanelX);
  EXPECT_TRUE(cv.Saw("仮掛"));
  EXPECT_EQ(cv.ValueOf("仕掛鞘"), "20");  // (210,000 - 190,000) / 10
  ASSERT_NE(cv.Find("仮決裁"), nullptr);
  EXPECT_EQ(cv.ValueOf("仮決裁"), DateToYmd(p.KariKessaiDate));
  EXPECT_EQ(cv.ValueOf("値洗鞘"), "35");  // (220,000 - 185,000) / 10
  EXPECT_EQ(SayaKariClosed, 1);
}

TEST_F(SayaPositionPanelsTest, PlanPanelPricedAtTheLastBar) {
  SayaPairRecordType& p = Pair();
  p.ShikakeDate = 0;
  p.ShikakeKabukaA = p.ShikakeKabukaB = 0;
  p.TamaNo = 24005;
  MarkerBarIndex = 930;  // the mouse elsewhere
  SayaPositionBlocks(0);
  const ColourCanvas& cv = *canvas_;
  EXPECT_EQ(cv.ValueOf("鞘玉番号"), "24-005");
  EXPECT_EQ(cv.ValueOf("仕掛"), DateToYmd(SayaBarTable[1000].Date));
  EXPECT_EQ(MarkerBarIndex, 1000);
  // leg A 2,100 yen x 100: 210,000 yen = 21万円; leg B 1,900 yen: 19万円
  std::vector<const ColourCanvas::Written*> names, prices, funds;
  for (const auto& w : cv.written) {
    if (w.text == "銘柄") names.push_back(&w);
    if (w.text == "株価/株数") prices.push_back(&w);
    if (w.text == "資金") funds.push_back(&w);
  }
  ASSERT_EQ(names.size(), 2u);
  ASSERT_EQ(prices.size(), 2u);
  ASSERT_EQ(funds.size(), 2u);
  EXPECT_EQ(names[0]->colour, platform::clPurple);
  EXPECT_EQ(names[1]->colour, platform::clTeal);
  EXPECT_EQ(cv.ValueOf("資金"), "21万円");
  EXPECT_EQ(cv.ValueOf("株価/株数"), "2,100/100");
  EXPECT_TRUE(cv.Saw("甲産業"));
  EXPECT_TRUE(cv.Saw("乙工業"));
  EXPECT_TRUE(cv.Saw("19万円"));
}

}  // namespace
