// Text beside and above a printed chart: the header line, the target list
// with its ticks and positions, the one-year and company figures.
#include "PrintFixture.h"
#include "chart/ChartCaption.h"
#include "chart/ChartSystemLines.h"
#include "store/BaibaiIO.h"
#include "util/TextAdm.h"
#include "store/GyosekIO.h"

namespace print_test {
namespace {

// Prints the header line, the target list and the company box onto a recording page, then searches
// the texts and lines it kept. The tests feed the printing code through global tables such as
// BaibaiBlock, BarArray and TeisuRec, which must be filled before the print call. SetUp chooses
// the linear scale and bars 951 to 1000, then empties the page so that later counts see only what
// the test drew. The company box tests build on the same set-up and can print several times within
// one test.
class HeaderTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    PrintScaleMode = 1;
    Range(951, 1000);
    MeigaraList[1].Name.Set("ミナト");
    page_->texts.clear();
    page_->lines.clear();
  }
  int32_t h() const { return std::abs(page_->FontHeight()); }
  // An open buy of `shares` at `yen` entered on bar `bar`.
  void OpenBuy(int k, int32_t yen, int32_t shares, int32_t bar) {
    auto& r = BaibaiBlock[k];
    // Kabuka holds hundredths of a yen, so 1000 yen is stored as 100000. Kabusu is 16 bits wide,
    // which limits `shares` to 65535.
    r.Kabuka = yen * 100;
    r.Kabusu = uint16_t(shares);
    r.Hizuke = BarArray[bar].Date;
    r.Syukei = 1;
  }
};

TEST_F(HeaderTest, SecondSheetHeaderEndsWithBarKindScaleAndPage) {
  HiashiGeneration = -1;
  PrintAshi = AshiType::Day;
  PrintPageNo = 2;
  const std::string t = PrintHeaderText();
  EXPECT_EQ(t, "7203 ミナト日足等差  頁2");
  MeigaraList[1].Torihiki = 8 | 2;  // Tokyo, margin lending
  MeigaraList[1].Shijo = 1;
  // The first sheet carries no page number, so its text ends with the space after the scale.
  PrintPageNo = 1;
  EXPECT_EQ(PrintHeaderText(), "7203 ミナト東京プライム貸借 日足等差 ");
  // the A2 paper image: the code and name only, except on the third sheet
  TeisuRec.PrintFlags = 2;
  PrintPageNo = 2;
  EXPECT_EQ(PrintHeaderText(), "7203 ミナト");
  PrintPageNo = 3;
  EXPECT_NE(PrintHeaderText(), "7203 ミナト");
}

TEST_F(HeaderTest, OrderTargetInHundredthsTicksAtTheRoundedPrice) {
  BaibaiBlock[11].Kubun = 1;
  BaibaiBlock[11].Kabuka = 123456;  // 1,234.56 yen
  int32_t y = 20;
  PrintTargetList(3000, 7 * h(), h(), y);
  // The tick stands at the price rounded to whole yen, 1235, while the label keeps 1,234.56.
  const int32_t X = PrintBarX(1000), Y = PrintPriceY(1235);
  bool tick = false;
  for (const auto& l : page_->lines) tick |= l.x1 == X - 50 && l.x2 == X && l.y1 == Y && l.y2 == Y;
  EXPECT_TRUE(tick);
  const auto* label = page_->Find("買目標株価1,234.56");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->x, X - 175);
  EXPECT_EQ(label->y, Y - 6);
}

TEST_F(HeaderTest, StopLossAndOpenPositionRows) {
  TeisuRec.StopLossFlags = 1;
  TeisuRec.StopLossPercent = 3;
  OpenBuy(1, 1000, 100, 900);
  // 73 days are a fifth of a 365-day year, so the gain from 1000 to 1100, 10%, becomes 50% a year.
  BarArray[1000].Date = uint16_t(BarArray[900].Date + 73);
  BarArray[1000].Close = 1100;
  LoadedBarCount = 1000;
  int32_t y = 20;
  PrintTargetList(3000, 7 * h(), h(), y);
  // 1000 yen less 3% is 970 yen, kept in hundredths.
  EXPECT_EQ(StopLossBuyPrice, 97000);
  EXPECT_EQ(page_->ValueOf("ｽﾄｯﾌﾟﾛｽ買"), "970");
  const std::string row = "現買(" + DateToYmd(BarArray[900].Date) + ")";
  EXPECT_EQ(page_->ValueOf(row), FormatNum2(1000, 5));
  EXPECT_TRUE(page_->Saw("10.0%,    50.0%/年"));
  EXPECT_EQ(TradeSign, 100);
}

// The loss-cut sum of price x shares does not overflow 32 bits.
TEST_F(HeaderTest, LossCutSumIsSixtyFourBit) {
  TeisuRec.StopLossFlags = 1;
  TeisuRec.StopLossPercent = 3;
  OpenBuy(1, 100000, 60000, 900);
  OpenBuy(2, 100000, 60000, 901);  // 2 x 10,000,000 x 60,000: far beyond 32 bits
  int32_t y = 20;
  PrintTargetList(3000, 7 * h(), h(), y);
  // Both buys cost the same, so the average stays 10,000,000 hundredths and 3% less gives
  // 9,700,000.
  EXPECT_EQ(StopLossBuyPrice, 9700000);
}

TEST_F(HeaderTest, SmallChartPrintsTicksButNoRows) {
  VisibleBarCount = 12;
  BaibaiBlock[11].Kubun = 1;
  BaibaiBlock[11].Kabuka2 = 1200;
  MeigaraList[1].Val108 = 1300;
  TeisuRec.BaiBaiLineFlags = 0x10;
  TeisuRec.StopLossFlags = 1;
  OpenBuy(1, 1000, 100, 900);
  int32_t y = 20;
  PrintTargetList(3000, 7 * h(), h(), y);
  // Find compares the whole text: a row's bare caption is missing here, yet the chart label,
  // caption and price in one text, is found below.
  EXPECT_EQ(page_->Find("売目標株価"), nullptr);
  EXPECT_EQ(page_->Find("リニア目標株価"), nullptr);
  EXPECT_EQ(page_->Find("ｽﾄｯﾌﾟﾛｽ買"), nullptr);
  EXPECT_NE(page_->Find("売目標株価" + FormatNum2(1200, 5)), nullptr);  // the chart label stays
  EXPECT_EQ(page_->lines.size(), 2u);  // linear and order target ticks
}

TEST_F(HeaderTest, LinearTargetColourByCorrelation) {
  TeisuRec.BaiBaiLineFlags = 0x10;
  MeigaraList[1].Val108 = 1300;
  // The two values bracket the limit: 0.98 itself already prints red.
  const struct {
    float r;
    platform::Color c;
  } cases[] = {{0.98f, platform::clRed}, {0.979f, platform::clBlack}};
  for (const auto& c : cases) {
    page_->texts.clear();
    MeigaraList[1].SoutaiValue = c.r;
    int32_t y = 20;
    PrintTargetList(3000, 7 * h(), h(), y);
    EXPECT_EQ(page_->ColourOf("リニア目標株価"), c.c) << c.r;
  }
}

class CompanyBoxTest : public HeaderTest {
 protected:
  void SetUp() override {
    HeaderTest::SetUp();
    ScreenSplitFlags = 1;
  }
  // Old texts go first, or a second call could be answered from the first box.
  void Box() {
    page_->texts.clear();
    int32_t y = 20;
    PrintCompanyDataBox(3000, 300, y);
  }
};

TEST_F(CompanyBoxTest, VolumesInTenThousandsExceptTheIndex) {
  for (int32_t i = 1; i <= 1000; ++i) BarArray[i].Volume = 1000;
  BarArray[995].Volume = 25000;
  Box();
  EXPECT_EQ(page_->ValueOf("最大出来高(万株)"), FormatNum2(2.5, 5));
  // For this code the same 25000 is divided by 1,000 instead of 10,000, giving 25 rather than 2.5.
  CurMeigaraCode = 1001;
  Box();
  EXPECT_EQ(page_->ValueOf("最大出来高(万株)"), FormatNum2(25, 5));
}

TEST_F(CompanyBoxTest, CapitalInHundredMillions) {
  // A negative figure is already in hundred millions, a positive one in millions: 1234 / 100 =
  // 12.34, printed as 12.3.
  const struct {
    int32_t c;
    const char* text;
  } cases[] = {{-12, "12.0億円"}, {1234, "12.3億円"}};
  for (const auto& c : cases) {
    MeigaraData.Shihonkin = c.c;
    Box();
    EXPECT_EQ(page_->ValueOf("資本金 ="), c.text);
  }
}

TEST_F(CompanyBoxTest, EarningsOfTheLatestSettledTerm) {
  for (auto& r : GyosekiBuf) r = GyosekiRecordType{};
  GyosekiBuf[0].Eps = 99;  // the spare row is never read
  Box();
  EXPECT_EQ(page_->ValueOf("前期一株益"), "<none>") << "the value is blank";
  GyosekiBuf[40].Kubun = 4;
  GyosekiBuf[40].Eps = 55.5f;
  Box();
  EXPECT_EQ(page_->ValueOf("前期一株益"), " 55.5");
}

TEST_F(CompanyBoxTest, OneYearStatisticsKeepTheLoadedCount) {
  // A count other than the usual 1000 exposes a print that puts back a fixed number.
  LoadedBarCount = 1001;
  Box();
  EXPECT_EQ(LoadedBarCount, 1001);
  EXPECT_NE(page_->Find("出来ず日数"), nullptr);
}

TEST_F(CompanyBoxTest, SuperLongDeviationPeriodHasItsOwnColumn) {
  PanelFlagsB = 4;
  DeviationLineFlags = 0x18;  // long and super-long
  QvzLinePeriods[4] = 75;
  QvzLinePeriods[5] = 200;
  Box();
  const auto* l = page_->Find("75");
  const auto* s = page_->Find("200");
  ASSERT_NE(l, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(l->y, s->y);
  // The -1 lets a gap of exactly one and a half text heights pass.
  EXPECT_GT(s->x, l->x + 3 * h() / 2 - 1);
}

}  // namespace
}  // namespace print_test
