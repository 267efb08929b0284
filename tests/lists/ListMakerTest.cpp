// The list maker's shared routines and the effective-stock selection.
#include <cmath>

#include "ListMakerFixture.h"
#include "chart/ChartLin.h"
#include "lists/ListMaker.h"
#include "platform/Pump.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace lists_test {
namespace {

// Adds nothing of its own to ListTest, from which canvas_ and dialogs_ come. It names the suite
// and serves as the base of YukouRunTest, so state added here would reach the whole-run tests too.
class ListMakerTest : public ListTest {};

// ---- price swings ------------------------------------------------------------------------------

TEST_F(ListMakerTest, SwingCountsFollowTheGatesAndSplits) {
  struct Bar {
    int32_t close;
    // The default of 0 stands for no split, so a case names a factor just where it needs one.
    int16_t split = 0;
  };
  // Each case lists closes oldest first. In the split case the reference of 100 becomes 200, so
  // 170 is a fall and counts nothing. Without the split the same 170 is 70% over 100 and counts
  // one swing.
  const struct {
    const char* what;
    std::vector<Bar> bars;
    int32_t count;
  } cases[] = {
      {"flat prices", {{100}, {100}, {100}}, 0},
      {"up, down, up: three swings", {{100}, {130}, {100}, {130}}, 3},
      {"a rise below 22% is no swing", {{100}, {122}, {100}}, 0},
      {"a second rise waits for a fall", {{100}, {130}, {170}, {200}}, 1},
      // a split of 500 per mille doubles the references: 170 is no rise over 200
      {"split rescales the references", {{100}, {170, 500}}, 0},
      {"no split: the same close is a rise", {{100}, {170}}, 1},
  };
  for (const auto& c : cases) {
    auto bars = std::make_unique<BarArrayType>();
    for (int32_t i = BarArrayFirst; i <= BarArrayLast; ++i) (*bars)[i] = KabukaBarRecordType{};
    // The bars are set flush against index 1000, the end handed to HendouCount. Three bars take
    // 998 to 1000, and the slots before them stay zeroed with a Date of 0.
    const int32_t end = 1000, first = end - int32_t(c.bars.size()) + 1;
    for (size_t k = 0; k < c.bars.size(); ++k) {
      auto& b = (*bars)[first + int32_t(k)];
      b.Date = uint16_t(44000 + k);
      // All four prices are equal, so no high or low inside a bar can add to or hide a swing; the
      // closes alone decide the count.
      b.Open = b.High = b.Low = b.Close = c.bars[k].close;
      b.SplitFactor = c.bars[k].split;
    }
    EXPECT_EQ(HendouCount(*bars, end, 261, 20).count, c.count) << c.what;
  }
  // An empty window counts nothing.
  auto empty = std::make_unique<BarArrayType>();
  // With all bytes zero each bar has Date 0, so the count has to cope with a window holding no
  // dated bar at all.
  std::memset(empty.get(), 0, sizeof(BarArrayType));
  EXPECT_EQ(HendouCount(*empty, 1000, 261, 20).count, 0);
}

// ---- execution date ------------------------------------------------------------------------------

TEST_F(ListMakerTest, MonthStepKeepsTheDayOrTakesTheMonthsLast) {
  const struct {
    int y, m, d, step, ey, em, ed;
  } cases[] = {
      {2024, 3, 31, -1, 2024, 2, 29},  // leap year
      {2023, 3, 31, -1, 2023, 2, 28},
      {2023, 5, 31, -1, 2023, 4, 30},
      {2023, 1, 15, -1, 2022, 12, 15},
      {2023, 12, 10, 1, 2024, 1, 10},
      {2023, 1, 31, 1, 2023, 2, 28},
      {2023, 8, 31, 1, 2023, 9, 30},
  };
  for (const auto& c : cases) {
    int y, m, d;
    // The date goes through the serial day number both ways: EncodeDay makes it, MonthStep moves
    // it, and DecodeDay fills y, m and d by reference.
    DecodeDay(MonthStep(EncodeDay(c.y, c.m, c.d), c.step), y, m, d);
    // Year, month and day are packed into one number, 2024/2/29 becoming 20240229, so one
    // comparison covers the whole date and a failure prints it in full.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.ey * 10000 + c.em * 100 + c.ed) << c.y << "/" << c.m << "/" << c.d;
  }
}

// ---- target marks ----------------------------------------------------------------------------------

TEST_F(ListMakerTest, TargetMarksSetOneBitEach) {
  // Targets 0 to 2 mark Hoyu and 3 and 4 mark Kouho, whatever the value. Target 5 goes by the
  // value: 0.98 gives Trend 1, -0.98 gives 2, and 0.97 either way gives nothing. Target 6 leaves
  // all three fields at 0.
  const struct {
    int32_t target;
    float value;
    uint8_t hoyu, kouho, trend;
  } cases[] = {
      {0, 0, 0x20, 0, 0}, {1, 0, 0x40, 0, 0},    {2, 0, 0x80, 0, 0},     {3, 0, 0, 0x40, 0},
      {4, 0, 0, 0x80, 0}, {5, 0.98f, 0, 0, 1},   {5, -0.98f, 0, 0, 2},   {5, 0.97f, 0, 0, 0},
      {5, -0.97f, 0, 0, 0}, {6, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // A fresh record for each case, since a bit left by the case before would show up in fields
    // expected to be 0.
    MeigaraList[1] = Rec(1301);
    ListEndAt(1);
    ScreenTargetMark(1, c.target, c.value);
    EXPECT_EQ(MeigaraList[1].Hoyu, c.hoyu) << c.target << " " << c.value;
    EXPECT_EQ(MeigaraList[1].Kouho, c.kouho) << c.target;
    EXPECT_EQ(MeigaraList[1].Trend, c.trend) << c.target << " " << c.value;
  }
}

// ---- display ratio -----------------------------------------------------------------------------------

TEST_F(ListMakerTest, DisplayRatioIsWhatTheLaidOutChartGives) {
  // The chart laid out at the list maker's size on a logarithmic fixed scale.
  for (uint8_t zen : {uint8_t(0), uint8_t(1)}) {
    // Both settings are run because the flag may change the layout; the geometry must agree with
    // the chart under each.
    TeisuRec.ZenGamenFlags = zen;
    TeisuRec.GraphType = 4;
    velmora_test::RecordingCanvas chart(1000, 750);
    ChartCanvas = &chart;
    // The layout has to be worked out before YScale is set, as the scale is taken from ChartTop
    // and PriceAreaBottom.
    ChartLayoutCalc(0, 100, 0, 100);
    PanelLayoutCalc();
    LogMultiplier = 50;
    YScale = float((PriceAreaBottom - ChartTop) * 0.75 / 1900);
    const RatioGeometry g = RatioGeometryFor(1000, 750);
    for (auto [high, low] : {std::pair{150, 100}, {1000, 100}, {101, 100}, {5000, 4000}, {300, 7}}) {
      // The axis base is moved to the low before either price is turned into a row, because both
      // rows are measured from it.
      PriceAxisBase = low;
      // Rows grow downwards, so the low's row less the high's is the height of the range, here
      // taken as a share of the chart above the panels.
      const double r = double(PriceToY(low) - PriceToY(high)) / (ChartBottom - PanelAreaHeight);
      const int32_t bars = VisibleBarCount == 0 ? 150 : VisibleBarCount;  // 0 (the start's) draws 150
      // The smaller the share, the larger the ratio. With 150 bars and a share of 0.5, the square
      // root of 1150 is about 33.9, times 2 is 67.8, cut to 67. A share of 0 is caught first, as
      // it would divide by zero.
      const int32_t expected = r == 0 ? 0 : int32_t(std::trunc(std::sqrt(bars + 1000.0) * (1 / r)));
      EXPECT_EQ(DisplayRatio(high, low, g), expected) << high << "/" << low << " zen " << int(zen);
    }
    // The local canvas dies at the end of this pass, so the global pointer goes back to the
    // fixture's canvas before then.
    ChartCanvas = &canvas_;
  }
  // High and low on the same row: 0.
  EXPECT_EQ(DisplayRatio(100, 100, RatioGeometryFor(1000, 750)), 0);
}

// ---- the reference window and the no-trade count --------------------------------------------------------

TEST_F(ListMakerTest, NoTradeCountScalesToTheSpan) {
  auto bars = std::make_unique<BarArrayType>();
  // The window is 901 to 1000, a span of 100. With 50 bars empty, 3 no-trade bars among the 50
  // left scale to 3 * 100 / 50 = 6. With all bars empty there is nothing to divide by, and the
  // whole span is returned.
  const struct {
    const char* what;
    int empty, noTrade;
    int32_t expected;
  } cases[] = {
      {"none", 0, 0, 0},
      {"three no-trade bars", 0, 3, 3},
      {"half the bars empty doubles", 50, 3, 6},
      {"every bar empty: the span", 100, 0, 100},
  };
  for (const auto& c : cases) {
    Bars(*bars, [&](int32_t i, KabukaBarRecordType& b) {
      // Empty bars fill the window from its start and no-trade bars from its end, so in these
      // cases the two never overlap. A Date of 0 makes a bar empty; a dated bar with Volume 0 is a
      // no-trade bar.
      if (i > 900 && i <= 900 + c.empty) b.Date = 0;
      else if (i > 1000 - c.noTrade) b.Volume = 0;
    });
    int32_t empty = 0;
    EXPECT_EQ(DekizuCountCalc(*bars, 901, 1000, &empty), c.expected) << c.what;
    EXPECT_EQ(empty, c.empty) << c.what;
  }
  // The window: the newest bar on or before the date, back one year.
  Bars(*bars, {});
  const YukouWindow w = YukouWindowFind(*bars, 1000, 44000 + 900);
  // The date asked for is 44900, which falls on bar 900.
  EXPECT_EQ(w.end, 900);
  EXPECT_EQ(w.start, 534);  // the newest dated 365.25 days or more before
  // Both ends count: 900 - 534 + 1 = 367. Bar 535 would be just 365 days back, short of 365.25, so
  // the start falls on 534.
  EXPECT_EQ(w.span, 367);
}

// ---- universe ------------------------------------------------------------------------------------------

TEST_F(ListMakerTest, UniverseRulesTakeByMarketAndExchange) {
  // Builds a stock from the three fields these rules are tested on; the code matters too, as 1319
  // and the index 1300 are refused even when all are asked for.
  auto rec = [](uint16_t code, uint8_t t, uint8_t s, uint8_t saya = 0) {
    return Rec(code, [&](auto& r) {
      r.Torihiki = t;
      r.Shijo = s;
      r.SayaFlag = saya;
    });
  };
  const struct {
    const char* what;
    // Each row switches genList off explicitly, so that the box under test is what takes or
    // refuses the stock.
    UniverseChoice c;
    // Torihiki holds two things at once: 2 | 8 is a loan stock on Tokyo, and 2 | 16 is the same
    // kind of stock on another exchange, which the Tokyo box refuses.
    MeigaraRecordType r;
    bool taken;
  } cases[] = {
      {"all", {.all = true, .genList = false}, rec(1301, 0, 0), true},
      {"all skips 1319", {.all = true, .genList = false}, rec(1319, 0, 0), false},
      {"all skips indices", {.all = true, .genList = false}, rec(1300, 0, 0), false},
      {"prime loan", {.tyo1Taishaku = true, .genList = false}, rec(1301, 2 | 8, 1), true},
      {"prime loan off Tokyo", {.tyo1Taishaku = true, .genList = false}, rec(1301, 2 | 16, 1), false},
      {"prime cash", {.tyo1Gen = true, .genList = false}, rec(1301, 1 | 8, 1), true},
      {"prime margin", {.tyo1Gen = true, .genList = false}, rec(1301, 4 | 8, 1), true},
      {"standard", {.tyo2 = true, .genList = false}, rec(1301, 32, 2), true},
      {"REIT whatever box", {.tyo2 = true, .genList = false}, rec(1301, 0, 16), true},
      {"pair stock", {.genList = false, .saya = true}, rec(1301, 0, 4, 1), true},
      {"growth unchecked", {.tyo1Gen = true, .genList = false}, rec(1301, 8, 4), false},
  };
  for (const auto& c : cases) EXPECT_EQ(UniverseTakes(c.c, c.r), c.taken) << c.what;
}

// Stocks with more than one exchange bit pass through the universe build and a save of the built
// list. Both bits must come back from the master list, or a screen that saves its marks would
// damage the stock's own data.
TEST_F(ListMakerTest, UniverseBuildLeavesTheExchangeBytesOfTheMasterList) {
  WriteMaster({Rec(1301, [](auto& r) { r.Torihiki = 2 | 32; r.Shijo = 32; }),
               Rec(1302, [](auto& r) { r.Torihiki = 4 | 16; r.Shijo = 8; }),
               Rec(1303, [](auto& r) { r.Torihiki = 1 | 8; r.Shijo = 1; })});
  ASSERT_TRUE(ScreenUniverseMake({.jsdq = true, .mothr = true, .genList = false}, ""));
  // 1303, with Shijo 1, matches neither box and is left out; 1301 comes in by Shijo 32 and 1302 by
  // Shijo 8.
  EXPECT_EQ(Codes(), (std::vector<int>{1301, 1302}));
  // A screen that writes its entries back (correlation, PBR) saves the list.
  ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  EXPECT_EQ(MasterRec(1301).Torihiki, 2 | 32);
  EXPECT_EQ(MasterRec(1302).Torihiki, 4 | 16);
}

TEST_F(ListMakerTest, EmptyUniverseIsTold) {
  // The one stock has Shijo 4, which the box ticked below does not take, so the universe comes out
  // empty.
  WriteMaster({Rec(1301, [](auto& r) { r.Shijo = 4; })});
  EXPECT_FALSE(ScreenUniverseMake({.tyo1Gen = true, .genList = false}, ""));
  EXPECT_EQ(MeigaraCount, 0);
  EXPECT_TRUE(dialogs_.Saw("該当銘柄が有りません"));
}

// ---- grid rows -----------------------------------------------------------------------------------------

TEST_F(ListMakerTest, EffectiveRowsShowTheSelectionsFigures) {
  MeigaraList[1] = Rec(1301, [](auto& r) {
    r.DekizuNissu = 1234;
    // These accessors return references into the record, so a figure can be assigned through them
    // as well as read.
    HyojiBairituOf(r) = 45;
    HendoCountOf(r) = 7;
    r.Torihiki = 2 | 8;
    r.Shijo = 2;
    r.GyosekiKubun = 9;
  });
  ListEndAt(1);
  ListMakeMode = "有効法";
  TextGrid grid;
  YukouGridSetup(grid);
  int32_t row = 1;
  ScreenGridRowSet(grid, row, 1);
  EXPECT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Cell(1, 1), "1301");
  // The figures are compared trimmed because the cell may pad them; the text columns are compared
  // as they stand.
  EXPECT_EQ(Trim(grid.Cell(3, 1)), "234");  // mod 1000
  EXPECT_EQ(Trim(grid.Cell(4, 1)), "45％");
  EXPECT_EQ(Trim(grid.Cell(5, 1)), "7");
  EXPECT_EQ(grid.Cell(6, 1), "東京");
  EXPECT_EQ(grid.Cell(7, 1), "スタンダード");
  EXPECT_EQ(grid.Cell(8, 1), "貸借");
  EXPECT_EQ(grid.Cell(9, 1), "増益");
  // Class 0 gives an empty text, and a class without a wording, such as 12, shows its number.
  const struct {
    uint8_t k;
    const char* text;
  } classes[] = {{0, ""}, {1, "５期無配"}, {2, "赤字"}, {7, "黒字化"}, {12, "12"}};
  for (const auto& c : classes) EXPECT_EQ(ResultsClassText(c.k), c.text);
}

TEST_F(ListMakerTest, HelpPagesArePercentEncodedUtf8) {
  EXPECT_EQ(ListMakeHelpPage("有効法"), "有効銘柄選定");
  EXPECT_EQ(ListMakeHelpPage(""), "リスト作成(目次)");
  // Encoding goes byte by byte over UTF-8: each full-width letter gives three escapes, the space
  // becomes %20 and not a plus sign, and the slash is escaped too.
  EXPECT_EQ(Utf8PercentEncode("ＰＢＲ a/b?"), "%EF%BC%B0%EF%BC%A2%EF%BC%B2%20a%2Fb%3F");
}

// ---- the whole run ----------------------------------------------------------------------------------------

class YukouRunTest : public ListMakerTest {
 protected:
  // Writes a master list and daily bars in which each stock stands for one outcome of the
  // selection. TodayDate equals the date most runs pass, so these read the current data and not a
  // past-year folder.
  void SetUp() override {
    ListMakerTest::SetUp();
    TodayDate = 45000;
    stocks_ = {
        Rec(1001),                                                   // index: listed untested
        Rec(1301),                                                   // swinging, traded: effective
        Rec(1302),                                                   // three no-trade bars
        Rec(1303, [](auto& r) { r.Jyotai = 16; }),                   // excluded by the user
        Rec(1304, [](auto& r) { r.Jyotai = 32 | 64; }),              // no-trade before, trades again
        Rec(1305, [](auto& r) { r.Jyotai = 8; }),                    // suspended
        Rec(1306),                                                   // no bars at all
        Rec(1307),                                                   // flat at 40 yen: display ratio 0
    };
    WriteMaster(stocks_);
    WriteDailyStore(stocks_, {
                                 {1001, Swinging},
                                 {1301, Swinging},
                                 {1302, [](int32_t i, auto& b) {
                                    Swinging(i, b);
                                    // Bars 996 to 1000 have no volume, five in all; the no-trade
                                    // count and both exclusion limits in the tests below rest on
                                    // this number.
                                    if (i > 995) b.Volume = 0;
                                  }},
                                 {1303, Swinging},
                                 {1304, Swinging},
                                 {1305, Swinging},
                                 {1307, [](int32_t, auto& b) { b.Open = b.High = b.Low = b.Close = 40; }},
                             });
  }
  // Kept after SetUp so that a test can write the same starting master list again between runs.
  std::vector<MeigaraRecordType> stocks_;
};

TEST_F(YukouRunTest, MarksHoldsAndListsTheEffectiveStocks) {
  YukouOptions o;
  // A limit this high keeps the display ratio from putting a stock on hold.
  o.touhiBaisu = 100000;  // the ratio itself is tested above
  TextGrid grid;
  auto run = YukouRun(o, 45000, RatioGeometryFor(1000, 750), grid);
  ASSERT_TRUE(run) << run.status().Text();
  const YukouOutcome& out = run.Value();
  EXPECT_FALSE(out.stopped);
  // 8 stocks less 1302 (no-trade), 1303 (excluded), 1305 (suspended), 1306 (no bars).
  EXPECT_EQ(out.effective, 4);
  std::vector<std::string> listed;
  // The total's row has nothing in column 1, so the first blank there ends the listing.
  for (int r = 1; r < grid.RowCount() && !grid.Cell(1, r).empty(); ++r) listed.push_back(grid.Cell(1, r));
  // 1307 is counted as effective and stands in the current list below, yet has no row here; its
  // display ratio is 0. Hence three rows against a count of four.
  EXPECT_EQ(listed, (std::vector<std::string>{"1001", "1301", "1304"}));
  EXPECT_EQ(grid.Cell(2, 4), "有効株数：4");

  EXPECT_EQ(MasterRec(1301).Jyotai, 0);
  EXPECT_GE(HendoCountOf(MasterRec(1301)), 5);
  EXPECT_GT(HyojiBairituOf(MasterRec(1301)), 0);
  // 32 is the no-trade mark and 64 the hold. The limits tested below set 64 alone.
  EXPECT_EQ(MasterRec(1302).Jyotai, 32 | 64);
  EXPECT_EQ(MasterRec(1302).DekizuNissu, 5);
  EXPECT_EQ(MasterRec(1303).Jyotai, 16) << "the user's exclusion survives a run";
  EXPECT_EQ(MasterRec(1304).Jyotai, 0) << "a stock trading again becomes active";
  EXPECT_EQ(MasterRec(1305).Jyotai, 8);
  EXPECT_EQ(MasterRec(1306).Jyotai, 32 | 64);
  EXPECT_EQ(MasterRec(1307).Jyotai, 0);
  EXPECT_EQ(HyojiBairituOf(MasterRec(1307)), 0);
  // The active list is the current list.
  EXPECT_EQ(ListTitle, "活動銘柄");
  EXPECT_EQ(Codes(), (std::vector<int>{1001, 1301, 1304, 1307}));
  EXPECT_EQ(TeisuRec.GraphType, 4);
}

TEST_F(YukouRunTest, LimitsPutOnHold) {
  const struct {
    const char* what;
    // Changes a fresh set of default options, so a case states just what differs from them.
    std::function<void(YukouOptions&)> set;
    uint16_t code;
    uint8_t jyotai;
  } cases[] = {
      {"ratio above the limit", [](auto& o) { o.touhiBaisu = 1; }, 1301, 64},
      {"too few swings", [](auto& o) { o.touhiBaisu = 100000; o.hendouKaisu = 1000; }, 1301, 64},
      {"no-trade bars under the exclusion limit",
       [](auto& o) {
         o.touhiBaisu = 100000;
         // With this off, no-trade bars count against the stock through jyogaiDays alone. 1302 has
         // five: a limit of 12 leaves it active at 0, while the limit of 4 in the next case puts
         // it on hold at 64.
         o.dekizebi = false;
         o.jyogai = true;
         o.jyogaiDays = 12;
       },
       1302, 0},
      {"no-trade bars over the exclusion limit",
       [](auto& o) {
         o.touhiBaisu = 100000;
         o.dekizebi = false;
         o.jyogai = true;
         o.jyogaiDays = 4;
       },
       1302, 64},
      {"under 50 yen", [](auto& o) { o.touhiBaisu = 100000; o.kabuka50 = true; o.hyojiBairitu = false; o.hendou = false; }, 1307, 64},
  };
  for (const auto& c : cases) {
    // A run saves its marks to the master list, so each case starts from the original one;
    // otherwise 1301 would enter the second case already on hold from the first.
    WriteMaster(stocks_);
    YukouOptions o;
    c.set(o);
    TextGrid grid;
    auto run = YukouRun(o, 45000, RatioGeometryFor(1000, 750), grid);
    ASSERT_TRUE(run) << c.what;
    EXPECT_EQ(MasterRec(c.code).Jyotai, c.jyotai) << c.what;
  }
}

TEST_F(YukouRunTest, MissingPastYearFolderChangesNothing) {
  TextGrid grid;
  // 2010 leads to the folder of 2011, the first year = 1 mod 3 on or after it, and no such folder
  // was made.
  auto run = YukouRun({}, EncodeDay(2010, 6, 1), RatioGeometryFor(1000, 750), grid);
  ASSERT_TRUE(run);
  // A missing folder is an outcome and not an error: the run's status is good and the flag tells
  // the caller.
  EXPECT_TRUE(run.Value().noFolder);
  // A completed run would have set 1304 to 0, so the old marks show that nothing was written.
  EXPECT_EQ(MasterRec(1304).Jyotai, 32 | 64);
}

TEST_F(YukouRunTest, PastYearFolderOfTheDate) {
  // Just the folder for 20 is made, so any other past generation must be reported missing.
  ASSERT_TRUE(platform::ForceDirectories(DataFolder + "日足20"));
  int32_t g = 0;
  // Today 2023; a date in 2018 lies in the folder of 2020 (the first year = 1 mod 3 on or after it).
  ASSERT_TRUE(YukouGenerationFor(EncodeDay(2018, 5, 1), EncodeDay(2023, 3, 1), g).Value());
  // The generation is the folder's two-digit year: 2018 and 2019 leave 2 and 0 when divided by 3,
  // and 2020 leaves 1.
  EXPECT_EQ(g, 20);
  EXPECT_TRUE(YukouGenerationFor(EncodeDay(2021, 5, 1), EncodeDay(2023, 3, 1), g).Value());
  // -1 means that no past-year folder is needed and the current data covers the date.
  EXPECT_EQ(g, -1);
  // 2014 is itself = 1 mod 3, so it asks for a folder of 14, which does not exist.
  EXPECT_FALSE(YukouGenerationFor(EncodeDay(2014, 5, 1), EncodeDay(2023, 3, 1), g).Value());
}

TEST_F(YukouRunTest, StopSavesNothing) {
  // The pump clears the run flag as Esc would.
  struct EscPump : platform::EventPump {
    // Clearing RunFlag while messages are pumped stops the run from inside its own loop, with no
    // timing involved.
    void ProcessMessages() override { RunFlag = 0; }
    bool EscapePressed() override { return true; }
  } pump;
  platform::SetEventPump(&pump);
  TextGrid grid;
  auto run = YukouRun({}, 45000, RatioGeometryFor(1000, 750), grid);
  // The pump is a local object, so it is taken out before the assertion, which can leave the test
  // early and would otherwise leave a dangling pointer.
  platform::SetEventPump(nullptr);
  ASSERT_TRUE(run);
  EXPECT_TRUE(run.Value().stopped);
  // 1304 is the stock a full run would change to 0, so finding it unchanged shows that the marks
  // made before the stop were not saved.
  EXPECT_EQ(MasterRec(1304).Jyotai, 32 | 64);
}

}  // namespace
}  // namespace lists_test
