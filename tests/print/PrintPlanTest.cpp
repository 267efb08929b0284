// The trade plan printed in the page's free column: sizing, ticks, add-ons,
// the loss-cut exit, the markers on the chart.
#include "DialogsAsker.h"
#include "PrintFixture.h"
#include "RecordingPrinter.h"
#include "ScriptAsker.h"
#include "ScriptedDialogs.h"
#include "chart/ChartDraw.h"
#include "store/Saya_IO.h"
#include "store/SimSeiseki.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace print_test {
namespace {

class PlanTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    PrintScaleMode = 1;
    Range(901, 1000);
    for (int32_t i = 1; i <= 1000; ++i) {
      auto& b = BarArray[i];
      b.Open = b.Close = 1000;
      b.High = 1010;
      b.Low = 990;
    }
    MeigaraList[1].Tani = 100;
    PlanPanelFlags = 1;
    TeisuRec.SimDispFlags = 1;
    TeisuRec.SimSonGiri = 5;
    TeisuRec.ChartToolFlags = 0;
    SimRecordLinked = 0;
    SikakeMark = SikakeMarkRecordType{};
    SikakeMark.ShikakeDay = BarArray[950].Date;
    SikakeMark.ShikakePrice = 100000;
    SikakeMark.Direction = 1;
    page_->texts.clear();
    page_->lines.clear();
  }
  std::string Value(const std::string& label) const { return page_->ValueOf(label); }
};

TEST_F(PlanTest, SharesForTheCapital) {
  const struct {
    int32_t price, shares;
  } cases[] = {{100000, 300}, {99000, 300}, {77000, 400}};
  for (const auto& c : cases) {
    SikakeMark.Kabusu = 0;
    SikakeMark.ShikakePrice = c.price;
    MeigaraData.Shikake1Kabusu = 0;
    page_->texts.clear();
    PrintTradePlanPanel(velmora_test::TestAsker());
    EXPECT_EQ(Value("株数"), FormatNum2(c.shares, 8)) << c.price;
    // the count is the print's own: the marker and the stock's record keep theirs
    EXPECT_EQ(SikakeMark.Kabusu, 0) << c.price;
    EXPECT_EQ(MeigaraData.Shikake1Kabusu, 0) << c.price;
  }
  // the stock's stored plan, sized the same way, stays unsized too
  SikakeMark.ShikakePrice = 0;
  PlanPanelFlags = 1 | 2;
  MeigaraData.Shikake1Date = BarArray[950].Date;
  MeigaraData.Shikake1Kabuka = 100000;
  MeigaraData.Shikake1Baibai = 1;
  MeigaraData.Shikake1Kabusu = 0;
  page_->texts.clear();
  PrintTradePlanPanel(velmora_test::TestAsker());
  EXPECT_EQ(Value("株数"), FormatNum2(300, 8));
  EXPECT_EQ(MeigaraData.Shikake1Kabusu, 0);
  MeigaraData.Shikake1Date = MeigaraData.Shikake1Kabuka = MeigaraData.Shikake1Baibai = 0;
}

TEST_F(PlanTest, TickRowsOfALongEntry) {
  PrintTradePlanPanel(velmora_test::TestAsker());
  EXPECT_EQ(Value("目標株価/刻"), "  1050/50");
  EXPECT_EQ(Value("増玉株価/刻"), "  970/30");
  EXPECT_EQ(Value("損切株価/刻"), "  950/50");
  EXPECT_EQ(Value("仕掛条件."), "上昇狙い");
  // red target lines at 1050 and 1100
  for (int32_t p : {1050, 1100}) {
    const int32_t y = PrintPriceY(p);
    bool found = false;
    for (const auto& l : page_->lines) found |= l.colour == platform::clRed && l.y1 == y && l.y2 == y;
    EXPECT_TRUE(found) << p;
  }
}

TEST_F(PlanTest, AddOnMovesTheAverageAndTheLevels) {
  SikakeMark.Kabusu = 300;
  SikakeMark.Zougyoku[0] = {BarArray[960].Date, 97000};
  SayaTeisu.MasiDamaFlags = 1;
  SayaTeisu.TettaiFlags = 4;
  PrintTradePlanPanel(velmora_test::TestAsker());
  EXPECT_EQ(Value("仕掛平均株価"), "  985");
  EXPECT_EQ(Value("目標/刻"), "  1035/50");
  EXPECT_EQ(Value("増玉/刻"), "  955/30");
  EXPECT_EQ(Value("損切/刻"), "  935/50");
}

// Each marker takes the high and low of its own bar.
TEST_F(PlanTest, MarkersTakeTheirOwnBar) {
  SikakeMark.Kabusu = 300;
  SikakeMark.Zougyoku[0] = {BarArray[960].Date, 97000};
  BarArray[960].High = 1200;
  BarArray[960].Low = 800;
  PrintTradePlanPanel(velmora_test::TestAsker());
  const int32_t x = PrintBarX(960) + ChartRound(PrintBarWidth * 0.5);
  bool upper = false, lower = false;
  for (const auto& l : page_->lines) {
    upper |= l.x1 == x && l.y1 == PrintPriceY(1200) && l.y2 == ChartTop;
    lower |= l.x1 == x && l.y1 == ChartBottom && l.y2 == PrintPriceY(800);
  }
  EXPECT_TRUE(upper);
  EXPECT_TRUE(lower);
}

TEST_F(PlanTest, LossCutSimulationClosesAtTheOpenOrTheLevel) {
  TeisuRec.SimSonGiri = 50;
  TeisuRec.SimDispFlags = 1 | 16;
  SikakeMark.Kabusu = 100;
  SikakeMark.KessaiDay = BarArray[990].Date;
  SikakeMark.KessaiPrice = 110000;
  const struct {
    int32_t open, low, exit;
  } cases[] = {{940, 930, 940}, {960, 950, 952}};
  for (const auto& c : cases) {
    page_->texts.clear();
    SikakeMark.KessaiDay = BarArray[990].Date;
    BarArray[970].Open = c.open;
    BarArray[970].Low = c.low;
    PrintTradePlanPanel(velmora_test::TestAsker());
    EXPECT_EQ(Value("決裁株価"), FormatNum2(c.exit, 8) + "     ") << c.open;
    EXPECT_NE(page_->Find(DateToYmd(BarArray[970].Date)), nullptr) << c.open;
    EXPECT_EQ(SikakeMark.KessaiDay2, 0);  // the marker itself is not moved by a print
  }
}

TEST_F(PlanTest, NoDirectionPrintsTheWarning) {
  SikakeMark.Direction = 0;
  SikakeMark.Kabusu = 100;
  PrintTradePlanPanel(velmora_test::TestAsker());
  EXPECT_NE(page_->Find("仕掛方向が未設定です。"), nullptr);
  EXPECT_EQ(page_->Find("損切株価/刻"), nullptr);
  EXPECT_EQ(page_->Find("↑"), nullptr);
}

TEST_F(PlanTest, PanelStandsRightOfTheChart) {
  SikakeMark.Kabusu = 100;
  PrintTradePlanPanel(velmora_test::TestAsker());
  const auto* g = page_->Find("目標株価/刻");
  ASSERT_NE(g, nullptr);
  EXPECT_GT(g->x, PrintChartRightFull);
  EXPECT_LT(g->x, PageWidth);
}

// Under the swing figures of the column (their last row's top is
// PrintFreeColumnY) the plan's column is cleared and written below that
// row, so that none of its characters is cut.
TEST_F(PlanTest, TheColumnIsClearedBelowTheRowsAboveIt) {
  SikakeMark.Kabusu = 100;
  PrintFreeColumnY = 900;
  const int32_t rowBottom = 900 + 8 * 600 / 72;
  PrintTradePlanPanel(velmora_test::TestAsker());
  int cleared = 0;
  for (const auto& b : page_->boxes)
    if (b.brush == platform::clWhite) {
      ++cleared;
      EXPECT_GE(std::min(b.y1, b.y2), rowBottom);
    }
  EXPECT_EQ(cleared, 1);
  const auto* entryDate = page_->Find(DateToYmd(SikakeMark.ShikakeDay));
  ASSERT_NE(entryDate, nullptr);  // the plan's first row
  EXPECT_GE(entryDate->y, rowBottom);
}

// An entry near the page's last bar: its target levels and interest curves
// stop short of the panel's column, so that no line runs through its text.
TEST_F(PlanTest, LevelsStopShortOfThePanelText) {
  SikakeMark.Kabusu = 100;
  SikakeMark.ShikakeDay = BarArray[998].Date;
  TeisuRec.SayaChartFlags = 8 | 16;  // the interest curves too
  SayaTeisu.Nenri1 = 3;
  SayaTeisu.Nenri2 = 6;
  PrintTradePlanPanel(velmora_test::TestAsker());
  int32_t column = PageWidth;
  for (const auto& t : page_->texts)
    if (t.x > PrintChartRightFull) column = std::min(column, t.x);
  ASSERT_LT(column, PageWidth);
  ASSERT_FALSE(page_->lines.empty());
  bool target = false;
  for (const auto& l : page_->lines) {
    EXPECT_LT(std::max(l.x1, l.x2), column) << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2;
    target |= l.colour == platform::clRed && l.y1 == l.y2;
  }
  EXPECT_TRUE(target);
}

TEST_F(PlanTest, NoCapitalSaysSoAndStops) {
  velmora_test::ScriptedDialogs dialogs;
  SimRecordLinked = 1;
  SimSeisekiState.SimBookCapitalText = "0";  // the results book's capital box holds 0
  SikakeMark.Kabusu = 0;
  MeigaraData.Shikake1Kabusu = 0;
  PrintTradePlanPanel(velmora_test::TestAsker());
  EXPECT_TRUE(dialogs.Saw("原資が不定です"));
  EXPECT_EQ(page_->Find("目標株価/刻"), nullptr);
  EXPECT_EQ(SikakeMark.Kabusu, 0);
}

// The chart print puts its own asker in place for the page: what the plan
// tells while the page is drawn reaches the job's asker, and no dialog.
TEST_F(PlanTest, ThePrintJobsAskerHearsWhatThePageTells) {
  velmora_test::ScriptedDialogs dialogs;
  velmora_test::RecordingPrinter printer(4000, 5600);
  PrintCanvas = nullptr;
  VisibleBarCount = 100;
  ViewLastBar = 1000;
  SimRecordLinked = 1;
  SimSeisekiState.SimBookCapitalText = "0";
  SikakeMark.Kabusu = 0;
  MeigaraData.Shikake1Kabusu = 0;
  ScriptAsker asker;
  ASSERT_TRUE(PrintChartPageJob(asker));
  EXPECT_EQ(asker.told, std::vector<std::string>{"原資が不定です"});
  EXPECT_TRUE(asker.asked.empty());
  EXPECT_TRUE(dialogs.Shown().empty());
  ASSERT_EQ(printer.documents.size(), 1u);
  // the page's asker is the job's for the page only
  EXPECT_NE(&platform::CommandAsker(), static_cast<platform::Asker*>(&asker));
}

}  // namespace
}  // namespace print_test
