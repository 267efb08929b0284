// The list maker's whole-list screens: basic calculation, results grades,
// monthly candles and the yearly 10-year method.
#include <cmath>

#include "ListMakerFixture.h"
#include "lists/ListMakerScreens.h"
#include "util/DateCalc.h"

namespace lists_test {
namespace {

class ListMakerScreensTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    std::memset(GyosekiBuf, 0, sizeof GyosekiBuf);
  }
  // A results row.
  static void Row(int k, int year, uint16_t kubun, int32_t keijo, int32_t rieki, float eps = 0, float haitou = 0,
                  int32_t bps = 0) {
    auto& g = GyosekiBuf[k];
    g.Kessanki = uint16_t(EncodeDay(year, 3, 31));
    g.Kubun = kubun;
    g.Keijo = keijo;
    g.Rieki = rieki;
    g.Eps = eps;
    g.Haitou = haitou;
    g.Bps = bps;
  }
  // A prime loan stock priced `jika`.
  static MeigaraRecordType Prime(int32_t jika, uint8_t kubun = 0) {
    return Rec(3001, [&](auto& r) {
      r.Torihiki = 2 | 8;
      r.Shijo = 1;
      r.Jika = jika;
      r.GyosekiKubun = kubun;
    });
  }
};

// ---- basic calculation ---------------------------------------------------------------------------

TEST_F(ListMakerScreensTest, OrdinaryProfitGrowth) {
  const struct {
    int32_t j, f;
    double g;
  } cases[] = {{100, 130, 30}, {100, 129, 29}, {-100, 50, 50}, {200, 100, -50}};
  for (const auto& c : cases) EXPECT_NEAR(KeijoGrowth(c.j, c.f), c.g, 1e-9) << c.j << "->" << c.f;
  // The mark: 30 and over.
  MeigaraDataRecordType d{};
  for (auto [f, bit] : {std::pair{130, true}, {129, false}}) {
    std::memset(GyosekiBuf, 0, sizeof GyosekiBuf);
    Row(199, 2022, 4, 100, 10);
    Row(200, 2023, 40000, f, 10);
    EXPECT_EQ(bool(KisoEvaluate(Prime(1000), d, 500).screenMark & 0x80), bit) << f;
  }
  // A previous ordinary profit of 0 skips the test.
  std::memset(GyosekiBuf, 0, sizeof GyosekiBuf);
  Row(199, 2022, 4, 0, 10);
  Row(200, 2023, 40000, 500, 10);
  EXPECT_FALSE(KisoEvaluate(Prime(1000), d, 500).growthTested);
}

TEST_F(ListMakerScreensTest, TurnaroundPasketAndTheLowPriceLimit) {
  MeigaraDataRecordType d{};
  d.Shihonkin = 4000;
  d.HakkoKabusu = 10000;
  d.Eps = 10;
  // Loss in the settled period, profit forecast; dividend and EPS: Quellin, Pasket.
  Row(199, 2022, 4, -100, -50, -5, 0);
  Row(200, 2023, 40000, 100, 50, 8, 5);
  KisoVerdict v = KisoEvaluate(Prime(400), d, 400);
  EXPECT_TRUE(v.screenMark & 1);     // 黒字化
  EXPECT_TRUE(v.screenMark & 4);     // 低位
  EXPECT_TRUE(v.screenMark & 8);     // Pasket through the turnaround
  EXPECT_TRUE(v.screenMark & 0x20);  // Quellin
  EXPECT_TRUE(v.dovraneCandidate);   // EPS up 13
  EXPECT_TRUE(v.screenMark & 0x40);  // Morvith: 3000 <= 4000 <= 7000
  // One yen above the limit: none of bits 2 to 6.
  v = KisoEvaluate(Prime(401), d, 400);
  EXPECT_EQ(v.screenMark & 0x7C, 0);
  EXPECT_TRUE(v.screenMark & 1);
  // Odd results class: only the low-price bit.
  v = KisoEvaluate(Prime(400, 7), d, 400);
  EXPECT_EQ(v.screenMark & 0x7C, 4);
  // Capital: 5000 fails Quellin; 3000 and 7000 pass Morvith; 50000 skips all four.
  const struct {
    int32_t capital;
    bool quellin, morvith, pasket;
  } caps[] = {{5000, false, true, true}, {3000, true, true, true}, {7000, false, true, true},
              {7001, false, false, true}, {50000, false, false, false}, {-100, false, false, true}};
  for (const auto& c : caps) {
    d.Shihonkin = c.capital;
    v = KisoEvaluate(Prime(400), d, 400);
    EXPECT_EQ(bool(v.screenMark & 0x20), c.quellin) << c.capital;
    EXPECT_EQ(bool(v.screenMark & 0x40), c.morvith) << c.capital;
    EXPECT_EQ(bool(v.screenMark & 8), c.pasket) << c.capital;
  }
  // Jika 0: nothing, and the data record is not rewritten.
  v = KisoEvaluate(Prime(0), d, 400);
  EXPECT_EQ(v.screenMark, 0);
  EXPECT_FALSE(v.saveData);
  // Off the market rules: the data record is rewritten, nothing evaluated.
  auto off = Prime(400);
  off.Shijo = 2;
  v = KisoEvaluate(off, d, 400);
  EXPECT_TRUE(v.saveData);
  EXPECT_FALSE(v.evaluated);
}

TEST_F(ListMakerScreensTest, NonConsolidatedHalfWhenTheConsolidatedHasNoSettledRow) {
  MeigaraDataRecordType d{};
  Row(99, 2022, 4, -10, -10);
  Row(100, 2023, 40000, 10, 10, 0, 0, 900);
  Row(200, 2023, 40000, -5, -5);  // consolidated forecast, no settled row
  const KisoVerdict v = KisoEvaluate(Prime(800), d, 100);
  EXPECT_EQ(v.j, 99);
  EXPECT_EQ(v.f, 100);
  EXPECT_TRUE(v.screenMark & 1);  // turnaround read from the non-consolidated half
  EXPECT_TRUE(v.screenMark & 2);  // BPS 900 above the price 800
}

TEST_F(ListMakerScreensTest, HalfYearRangeOverTheLastHalfYear) {
  auto bars = std::make_unique<BarArrayType>();
  Bars(*bars, [](int32_t i, auto& b) { b.Close = i < 800 ? 10 : i == 900 ? 130 : 100; });
  EXPECT_NEAR(HalfYearRange(*bars, 1000), 1.3f, 1e-6);
}

// Only the bars from the first one dated within the half year count; a bar
// without a close is no low, and with no close at all the ratio is 0.
TEST_F(ListMakerScreensTest, HalfYearRangeLeavesOutOlderBarsAndMissingCloses) {
  auto bars = std::make_unique<BarArrayType>();
  for (int32_t i = BarArrayFirst; i <= BarArrayLast; ++i) (*bars)[i] = KabukaBarRecordType{};
  const int32_t newest = EncodeDay(2024, 6, 14);
  auto set = [&](int32_t i, int32_t date, int32_t close) {
    (*bars)[i].Date = uint16_t(date);
    (*bars)[i].Close = close;
  };
  set(1000, newest, 650);
  set(999, newest - 100, 0);     // no close
  set(997, newest - 150, 500);   // bar 998 stays empty
  set(996, newest - 366, 9999);  // older than half a year
  set(500, newest - 1, 1);       // before the daily bars the range looks at
  EXPECT_FLOAT_EQ(HalfYearRange(*bars, 1000), 1.3f);
  for (int32_t i : {1000, 999, 997, 996}) set(i, 0, 0);
  EXPECT_EQ(HalfYearRange(*bars, 1000), 0.0f);
}

// ---- results grades -----------------------------------------------------------------------------------

TEST_F(ListMakerScreensTest, GradesWithoutForecastAndFivePeriodsWithoutDividend) {
  MeigaraList[1] = Prime(500);
  ListEndAt(1);
  CurMeigaraIndex = 1;
  MeigaraData = MeigaraDataRecordType{};
  int32_t f = 0;
  // The newest row is the settled period itself: class 0.
  Row(200, 2023, 4, 100, 50, 10, 5);
  EXPECT_EQ(SeisekiGrade(f), 0);
  EXPECT_EQ(f, 0);
  // Forecast without dividend after four settled periods without: ５期無配.
  std::memset(GyosekiBuf, 0, sizeof GyosekiBuf);
  for (int k = 0; k < 4; ++k) Row(196 + k, 2019 + k, k == 3 ? 4 : 2, 100, 50, 10, 0);
  Row(200, 2023, 40000, 120, 60, 12, 0);
  EXPECT_EQ(SeisekiGrade(f), 1);
  EXPECT_EQ(f, 200);
  EXPECT_GE(GyosekiBuf[200].Seiseki, 2) << "the results row keeps the computed grade";
  // A dividend in the fourth earlier period keeps the computed class.
  GyosekiBuf[196].Haitou = 3;
  EXPECT_GE(SeisekiGrade(f), 2);
}

// ---- monthly candles ------------------------------------------------------------------------------------

TEST_F(ListMakerScreensTest, MonthlyCandleMarks) {
  auto bars = std::make_unique<BarArrayType>();
  auto candles = [&](std::vector<std::pair<int, int>> oc) {  // oldest first, ending at bar 1000
    Bars(*bars, {});
    for (size_t k = 0; k < oc.size(); ++k) {
      auto& b = (*bars)[1000 - int32_t(oc.size()) + 1 + int32_t(k)];
      b.Open = oc[k].first;
      b.Close = oc[k].second;
    }
    return TukiashiMarks(*bars, 1000);
  };
  EXPECT_EQ(candles({{100, 101}}) & 1, 1);  // a cross
  EXPECT_EQ(candles({{100, 102}}) & 1, 0);
  EXPECT_EQ(candles({{1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 3}}), 2 | 4 | 8);
  EXPECT_EQ(candles({{1, 2}, {1, 2}, {1, 2}, {3, 1}, {1, 2}, {1, 3}}), 0);  // falling third from the end
  EXPECT_EQ(candles({{1, 2}, {1, 2}, {1, 3}}), 2);
  EXPECT_EQ(candles({{5, 3}, {5, 2}}), 16);
  // The last complete month.
  const int32_t lastTrading = MonthLastTradingDay(EncodeDay(2023, 6, 10));
  EXPECT_EQ(TukiashiLastBar(lastTrading), 1000);
  EXPECT_EQ(TukiashiLastBar(lastTrading - 1), 999);
}

// ---- yearly 10-year method ---------------------------------------------------------------------------------

TEST_F(ListMakerScreensTest, TenYearPricesNeedTenYears) {
  auto bars = std::make_unique<BarArrayType>();
  Bars(*bars, [](int32_t i, auto& b) {
    b.High = 200;
    b.Low = 100;
    if (i == 95) b.High = 400;  // high/low 4, low/high 0.25
  });
  int32_t p[6];
  Nenashi10Year(*bars, p);
  // a = (9 x 2 + 4) / 10 = 2.2, b = (9 x 0.5 + 0.25) / 10 = 0.475, m = 4, s = 0.25
  EXPECT_EQ(p[0], 220);
  EXPECT_EQ(p[1], 95);
  EXPECT_EQ(p[2], 220);
  EXPECT_EQ(p[3], 95);
  EXPECT_EQ(p[4], 400);
  EXPECT_EQ(p[5], 50);
  (*bars)[93].Date = 0;  // nine years only
  Nenashi10Year(*bars, p);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(p[k], 0);
}

}  // namespace
}  // namespace lists_test
