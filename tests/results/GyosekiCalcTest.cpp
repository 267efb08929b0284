// Growth rates, grades, expected price, unit scaling, cheapness points and
// the forecast dividend, over the current stock's records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "results/GyosekiCalc.h"
#include "util/DateCalc.h"

namespace {

int32_t CalcDay(int y, int m, int d) { return EncodeDay(y, m, d); }

// Runs the calculations on the program's globals: the stock list with one stock at index 1, the
// row buffer GyosekiBuf and the stock data MeigaraData. SetUp resets the clock and the list but
// neither rows nor data, so a new test has to set those it reads.
class GyosekiCalcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetFixedClock(CalcDay(2024, 6, 1));
    MeigaraCount = 1;
    MeigaraList[1] = MeigaraRecordType{};
    MeigaraList[1].Code = 1301;
    CurMeigaraIndex = 1;
  }
  void TearDown() override { platform::SetClock(nullptr); }

  static GyosekiRecordType& Row(int i) { return GyosekiBuf[i]; }
  static MeigaraRecordType& Entry() { return MeigaraList[1]; }
  // Assigning a blank record first clears what an earlier case left in the row, such as Seiseki.
  // The period ends on 31 March of y, and kind goes into Kubun, where 2 and 4 stand for settled
  // rows.
  static void Settled(int i, int y, uint16_t kind, int32_t uri, int32_t kei, int32_t ri, float eps, float hai) {
    Row(i) = GyosekiRecordType{};
    Row(i).Kessanki = static_cast<uint16_t>(CalcDay(y, 3, 31));
    Row(i).Kubun = kind;
    Row(i).Uriage = uri;
    Row(i).Keijo = kei;
    Row(i).Rieki = ri;
    Row(i).Eps = eps;
    Row(i).Haitou = hai;
  }
  // A forecast differs from a settled row in Kubun alone: it holds a day number, here 15 May 2024,
  // instead of a small code.
  static void Forecast(int i, int y, int32_t uri, int32_t kei, int32_t ri, float eps, float hai) {
    Settled(i, y, static_cast<uint16_t>(CalcDay(2024, 5, 15)), uri, kei, ri, eps, hai);
  }
};

// Expected profit rates by base. A positive base gives (cur - prev) / prev, so 100 to -50 is -1.5.
// A base of -100 gives minus the size of cur over prev, so -50 and 50 both give -0.5 and -150
// gives -1.5. A zero base gives 0.
TEST_F(GyosekiCalcTest, GrowthRatesKeepALossNegative) {
  const struct {
    int32_t prev, cur;
    float rate;
  } profit[] = {{-100, -50, -0.5f}, {-100, 50, -0.5f}, {100, 150, 0.5f}, {0, 50, 0.0f},
                {100, -50, -1.5f},  {-100, -150, -1.5f}, {100, 100, 0.0f}};
  for (const auto& c : profit) {
    Settled(1, 2023, 2, 0, c.prev, c.prev, static_cast<float>(c.prev), 0);
    Settled(2, 2024, 4, 0, c.cur, c.cur, static_cast<float>(c.cur), 0);
    GyosekiZouekirituCalc(2, 1);
    EXPECT_FLOAT_EQ(MeigaraData.UriageZou[1], c.rate) << c.prev << " -> " << c.cur;
    EXPECT_FLOAT_EQ(MeigaraData.UriageZou[2], c.rate) << c.prev << " -> " << c.cur;
    EXPECT_FLOAT_EQ(MeigaraData.EpsZou, c.rate) << c.prev << " -> " << c.cur;
  }
  // Sales and dividend count only against a positive base.
  const struct {
    int32_t prevUri, curUri;
    float prevHai, curHai;
    float uriRate, haiRate;
  } plain[] = {{0, 100, 0, 5, 0, 0}, {-10, 100, -1, 5, 0, 0}, {100, 107, 4, 5, 0.07f, 0.25f}, {200, 100, 10, 5, -0.5f, -0.5f}};
  for (const auto& c : plain) {
    Settled(1, 2023, 2, c.prevUri, 1, 1, 1, c.prevHai);
    Settled(2, 2024, 4, c.curUri, 1, 1, 33.5f, c.curHai);
    MeigaraData.UriageZou[0] = 9;
    MeigaraData.HaitouZou = 9;
    GyosekiZouekirituCalc(2, 1);
    EXPECT_FLOAT_EQ(MeigaraData.UriageZou[0], c.uriRate) << c.prevUri << " -> " << c.curUri;
    EXPECT_FLOAT_EQ(MeigaraData.HaitouZou, c.haiRate) << c.prevHai << " -> " << c.curHai;
    EXPECT_FLOAT_EQ(MeigaraData.Eps, 33.5f);
    EXPECT_FLOAT_EQ(MeigaraData.Haitou, c.curHai);
  }
}

TEST_F(GyosekiCalcTest, GradeNineNeedsTheRowEpsToRiseByFive) {
  // Rates of exactly 7 %, 30 % and 30 % reach grade 9.
  Settled(1, 2023, 2, 100, 100, 100, 19, 5);
  // Sales of 107 against 100 are 7 %, both profits of 130 against 100 are 30 %, and EPS 25 clears
  // 19 + 5 = 24.
  Settled(2, 2024, 4, 107, 130, 130, 25, 5);
  GyosekiZouekirituCalc(2, 1);
  EXPECT_EQ(GyosekiSeisekiCalc(2, 1), GradeZoueki);
  Row(2).Eps = 23;  // less than 19 + 5: falls through to 合格
  GyosekiZouekirituCalc(2, 1);
  EXPECT_EQ(GyosekiSeisekiCalc(2, 1), GradeGokaku);
}

// The order of the checks decides where several grades fit. Some cases isolate one input: 基礎 and
// the first 赤字 case differ in EPS 6 against 0, 普通 and 無配 in dividend 1 against 0, and the two 合格
// cases in dividend 5 against 4.9.
TEST_F(GyosekiCalcTest, GradesInTheirOrder) {
  const struct {
    const char* what;
    int32_t prevKei, prevRi;
    int32_t kei, ri;
    float hai, dataEps;
    float uri, keiZou, riZou;
    int32_t grade;
  } cases[] = {
      {"合格 from the stock data's EPS", 100, 100, 150, 150, 5, 10, 0.01f, 0.3f, 0.2f, GradeGokaku},
      {"合格 needs a dividend of 5", 100, 100, 150, 150, 4.9f, 10, 0.01f, 0.3f, 0.2f, GradeKiso},
      {"黒字化 before 基礎", -10, 5, 50, 30, 3, 10, 0.1f, 0.1f, 0.1f, GradeKurojika},
      {"黒字化 from a net loss", 10, -5, 50, 30, 3, 10, 0.1f, 0.1f, 0.1f, GradeKurojika},
      {"基礎", 10, 10, 50, 30, 1, 6, 0.1f, 0.1f, 0.1f, GradeKiso},
      {"赤字 without EPS", 10, 10, 50, 30, 1, 0, 0.1f, 0.1f, 0.1f, GradeAkaji},
      {"赤字 with a net loss", 10, 10, 50, -1, 1, 6, 0, 0, 0, GradeAkaji},
      {"減益", 10, 10, 50, 30, 1, 3, 0.1f, -0.1f, 0.1f, GradeGenneki},
      {"普通", 10, 10, 50, 30, 1, 3, 0, 0, 0, GradeFutsu},
      {"無配", 10, 10, 50, 30, 0, 3, 0, 0, 0, GradeMuhai},
  };
  for (const auto& c : cases) {
    Settled(1, 2023, 2, 100, c.prevKei, c.prevRi, 1, 1);
    // Both rows have an EPS of 1, so the rise of 5 needed for GradeZoueki is out of reach, and the
    // case's own EPS comes in through MeigaraData.
    Settled(2, 2024, 4, 100, c.kei, c.ri, 1, c.hai);
    MeigaraData.Eps = c.dataEps;
    MeigaraData.UriageZou[0] = c.uri;
    MeigaraData.UriageZou[1] = c.keiZou;
    MeigaraData.UriageZou[2] = c.riZou;
    EXPECT_EQ(GyosekiSeisekiCalc(2, 1), c.grade) << c.what;
  }
  EXPECT_EQ(GyosekiGradeName(GradeKurojika), "黒字化");
  EXPECT_EQ(GyosekiGradeName(10), "");
}

TEST_F(GyosekiCalcTest, ForecastTwoYearsAheadComparesWithTheYearBetween) {
  Settled(98, 2024, 4, 100, 100, 100, 20, 5);
  Forecast(99, 2025, 200, 100, 100, 20, 5);
  Forecast(100, 2026, 300, 100, 100, 20, 5);
  // The second argument is the first row of the half, 1 for rows 1 to 100 and 101 for rows 101 to
  // 200. Updating the half's last row refreshes the rates and stores the grade in both the row and
  // the list entry.
  GyosekiSeisekiUpdate(100, 1);
  EXPECT_FLOAT_EQ(MeigaraData.UriageZou[0], 0.5f);  // 300 against 200, not 100
  EXPECT_EQ(Row(100).Seiseki, Entry().GyosekiKubun);
  EXPECT_EQ(Row(100).Seiseki, GradeFutsu);

  // Other rows leave the rates alone.
  GyosekiSeisekiUpdate(99, 1);
  EXPECT_FLOAT_EQ(MeigaraData.UriageZou[0], 0.5f);
  // A forecast one year ahead compares with the settled row.
  Row(100) = Row(99);
  Row(99) = Row(98);
  Row(98) = GyosekiRecordType{};
  GyosekiSeisekiUpdate(100, 1);
  EXPECT_FLOAT_EQ(MeigaraData.UriageZou[0], 1.0f);  // 200 against 100
}

// Rows 0 and 100 lie just below the first row of each half, so a downward search for a base row
// that does not stop at the half's start would reach them.
TEST_F(GyosekiCalcTest, NoSettledRowComparesWithAnEmptyRow) {
  // The swap slot and the newest non-consolidated row hold losses; comparing
  // with either would make 黒字化.
  Settled(0, 2022, 4, 100, -100, -100, 1, 1);
  Forecast(1, 2025, 100, 50, 20, 10, 0);
  MeigaraData.Eps = 10;
  GyosekiSeisekiUpdate(1, 1);
  EXPECT_EQ(Row(1).Seiseki, GradeMuhai);

  Settled(100, 2024, 4, 100, -100, -100, 1, 1);
  for (int i = 101; i <= 200; ++i) Forecast(i, 2025, 200, 50, 20, 10, 0);
  GyosekiSeisekiUpdate(101, 101);
  EXPECT_EQ(Row(101).Seiseki, GradeMuhai);
  // Sales of 200 against the 100 in row 100 would be a rate of 1.0; against an empty row the rate
  // is 0.
  GyosekiSeisekiUpdate(200, 101);
  EXPECT_EQ(MeigaraData.UriageZou[0], 0.0f);  // no base, no growth
  EXPECT_EQ(Row(200).Seiseki, GradeMuhai);
  EXPECT_EQ(Entry().GyosekiKubun, GradeMuhai);
}

// The price is the EPS times a figure chosen by market and Torihiki: 50 x 20.2 is 1010 for 1 and
// 9, 50 x 24.2 is 1210 for 1 and 10. Adding 64 to Torihiki changes nothing, and a loss keeps its
// sign.
TEST_F(GyosekiCalcTest, ExpectedPrice) {
  const struct {
    uint8_t shijo, torihiki;
    float eps;
    int32_t price;
  } cases[] = {
      {1, 9, 50, 1010},   {4, 9, 50, 545},    {2, 17, 50, 868},  {1, 10, 50, 1210}, {1, 9 | 64, 50, 1010},
      {1, 11, 50, 545},   {2, 11, 50, 545},   {1, 9, -50, -1010}, {1, 9, 0, 0},
      {1, 9, 3e8f, 0},  // beyond 32 bits: no expected price
      {1, 9, -3e8f, 0},
  };
  for (const auto& c : cases) {
    Entry().Shijo = c.shijo;
    Entry().Torihiki = c.torihiki;
    MeigaraData.Eps = c.eps;
    MeigaraData.YosoKabuka = 77;
    YosouKabukaCalc();
    EXPECT_EQ(MeigaraData.YosoKabuka, c.price) << int(c.shijo) << "/" << int(c.torihiki) << " " << c.eps;
  }
  EXPECT_DOUBLE_EQ(YosouMarketFactor(Entry()), 1.0);

  // The factors count only with an update date; recent updates get 1.167.
  Entry().Shijo = 1;
  Entry().Torihiki = 9;
  MeigaraData.Eps = 50;
  MeigaraData.HakkoKabusu = 1000;
  YosouKabukaCalc();
  EXPECT_EQ(MeigaraData.YosoKabuka, 1010);
  // 183 days back is too old for the 1.167. What remains is the factor for HakkoKabusu 1000, which
  // is 1000 to the power -0.188 or about 0.273, so the price is 275.
  MeigaraData.GyosekiKoshinbi = static_cast<uint16_t>(CalcDay(2024, 6, 1) - 183);
  YosouKabukaCalc();
  EXPECT_EQ(MeigaraData.YosoKabuka, static_cast<int32_t>(1010 * std::pow(1000.0, -0.188)));
  // With HakkoKabusu 0 the share factor is left out, as 0 has no finite negative power. 182 days
  // back still counts as recent, and 1178.67 is cut to 1178.
  MeigaraData.HakkoKabusu = 0;
  MeigaraData.GyosekiKoshinbi = static_cast<uint16_t>(CalcDay(2024, 6, 1) - 182);
  YosouKabukaCalc();
  EXPECT_EQ(MeigaraData.YosoKabuka, 1178);  // 1010 x 1.167
}

// TaniScale gives n x unit / 1000, cut towards zero: 801 at unit 500 is 400.5 and gives 400, -805
// at unit 100 gives -80. Units 50 and 0 leave n as it is, and 2000000000 at unit 3000 stops at
// INT32_MAX instead of overflowing.
TEST_F(GyosekiCalcTest, UnitScale) {
  const struct {
    uint16_t tani;
    int32_t n, m;
  } cases[] = {{1, 5000, 5},   {10, 5000, 50},    {100, 800, 80},    {50, 800, 800},     {500, 801, 400},
               {1000, 800, 800}, {2000, 800, 1600}, {3000, 800, 2400}, {0, 800, 800},      {100, -805, -80},
               {3000, 2000000000, INT32_MAX}};
  for (const auto& c : cases) {
    Entry().Tani = c.tani;
    EXPECT_EQ(TaniScale(c.n), c.m) << c.tani << " " << c.n;
  }
}

// The base state scores 0 in every part, so a band test can move one input and read that part's
// points directly.
class WariyasuTest : public GyosekiCalcTest {
 protected:
  void SetUp() override {
    GyosekiCalcTest::SetUp();
    // Every part at 0 points, with a forecast row in both halves.
    Forecast(100, 2025, 100, 10, 10, 100, 5);
    Forecast(200, 2025, 100, 10, 10, 100, 5);
    Entry().Torihiki = 0;
    Entry().Shijo = 0;
    Entry().Tani = 1000;
    Entry().Jika = 5000;
    Entry().PBR = 0;
    MeigaraData.Shihonkin = 60000;
    MeigaraData.Eps = 0;
  }
  // The top of the scale, 24: market 2, capital 4, PER 500 / 100 = 5 for 8, PBR 6 and unit cost 4.
  void Best() {
    Entry().Torihiki = 8;
    Entry().Shijo = 1;
    Entry().Jika = 500;
    Entry().PBR = 0.5f;
    MeigaraData.Shihonkin = 100;
    MeigaraData.Eps = 100;
  }
};

TEST_F(WariyasuTest, EachBandOnBothSidesOfItsEdges) {
  EXPECT_EQ(WariyasuPointCalc("単"), 0);
  const struct {
    uint8_t torihiki, shijo;
    int32_t points;
  } market[] = {{8, 1, 2}, {16, 2, 1}, {32, 3, 0}, {8, 4, 0}, {0, 1, 0}, {8, 5, 2}, {7, 1, 0}};
  for (const auto& c : market) {
    Entry().Torihiki = c.torihiki;
    Entry().Shijo = c.shijo;
    EXPECT_EQ(WariyasuPointCalc("単"), c.points) << int(c.torihiki) << "/" << int(c.shijo);
  }
  Entry().Torihiki = Entry().Shijo = 0;

  // A negative capital counts hundreds: -49 is taken as 4900 and -50 as 5000, the edge between the
  // first two bands.
  const struct {
    int32_t capital, points;
  } capital[] = {{4999, 4}, {5000, 3}, {9999, 3}, {10000, 2}, {19999, 2}, {20000, 1}, {49999, 1},
                 {50000, 0}, {0, 4},   {-49, 4},  {-50, 3},   {-500, 0}};
  for (const auto& c : capital) {
    MeigaraData.Shihonkin = c.capital;
    EXPECT_EQ(WariyasuPointCalc("単"), c.points) << c.capital;
  }
  MeigaraData.Shihonkin = 60000;

  // PER with EPS 1 (the price is the PER); unit 1 gives the price part 4.
  Entry().Tani = 1;
  MeigaraData.Eps = 1;
  const struct {
    int32_t per, points;
  } per[] = {{9, 8},  {10, 7}, {13, 7}, {14, 6}, {17, 6}, {18, 5}, {22, 5}, {23, 4},
             {27, 4}, {28, 3}, {34, 3}, {35, 2}, {41, 2}, {42, 1}, {49, 1}, {50, 0}};
  for (const auto& c : per) {
    Entry().Jika = c.per;
    EXPECT_EQ(WariyasuPointCalc("単"), c.points + 4) << "PER " << c.per;
  }
  MeigaraData.Eps = 0;
  Entry().Jika = 9;
  EXPECT_EQ(WariyasuPointCalc("単"), 4);  // no EPS, no PER part
  Entry().Tani = 1000;
  Entry().Jika = 5000;

  // A negative PBR falls into the cheapest band with 6 points, while the PBR of exactly 0 from
  // SetUp gives none.
  const struct {
    float pbr;
    int32_t points;
  } pbr[] = {{0.99f, 6}, {1.0f, 5}, {1.49f, 5}, {1.5f, 4}, {1.99f, 4}, {2.0f, 3}, {2.69f, 3},
             {2.7f, 2},  {3.39f, 2}, {3.4f, 1}, {4.19f, 1}, {4.2f, 0}, {-0.5f, 6}};
  for (const auto& c : pbr) {
    Entry().PBR = c.pbr;
    EXPECT_EQ(WariyasuPointCalc("単"), c.points) << "PBR " << c.pbr;
  }
  Entry().PBR = 0;

  const struct {
    int32_t jika, points;
  } unit[] = {{799, 4}, {800, 3}, {1499, 3}, {1500, 2}, {2499, 2}, {2500, 1}, {3999, 1}, {4000, 0}};
  for (const auto& c : unit) {
    Entry().Jika = c.jika;
    EXPECT_EQ(WariyasuPointCalc("単"), c.points) << "unit cost " << c.jika;
  }
}

TEST_F(WariyasuTest, ForecastRowAndEpsTrendGate) {
  Best();
  EXPECT_EQ(WariyasuPointCalc("単"), 24);
  EXPECT_EQ(WariyasuPointCalc("連"), 24);
  Row(100).Kessanki = static_cast<uint16_t>(CalcDay(2024, 6, 1));  // dated today
  EXPECT_EQ(WariyasuPointCalc("単"), 24);
  // A newest row that ended before today drops the whole score to 0, not one part of it, and does
  // so for its own half alone: 単 reads row 100, 連 row 200.
  Row(100).Kessanki = static_cast<uint16_t>(CalcDay(2024, 5, 31));  // yesterday
  EXPECT_EQ(WariyasuPointCalc("単"), 0);
  EXPECT_EQ(WariyasuPointCalc("連"), 24);
  Row(200).Kessanki = 0;
  EXPECT_EQ(WariyasuPointCalc("連"), 0);

  // The settled EPS must not exceed the forecast's.
  Forecast(200, 2025, 100, 10, 10, 100, 5);
  Settled(199, 2024, 4, 100, 10, 10, 120, 5);
  EXPECT_EQ(WariyasuPointCalc("連"), 0);
  Row(199).Eps = 90;
  // Row 199 now passes with 90, so the 0 comes from the older settled row: 110 is above both that
  // 90 and the forecast's 100.
  Settled(197, 2023, 2, 100, 10, 10, 110, 5);
  EXPECT_EQ(WariyasuPointCalc("連"), 0);
  Row(197).Eps = 90;
  EXPECT_EQ(WariyasuPointCalc("連"), 24);
  // Without a latest settled row the trend is not tested.
  Row(199).Kubun = 3;  // demoted
  Row(199).Eps = 500;
  Row(197).Eps = 500;
  EXPECT_EQ(WariyasuPointCalc("連"), 24);
}

TEST_F(GyosekiCalcTest, LatestDividendPerBranch) {
  const uint16_t forecastKind = static_cast<uint16_t>(CalcDay(2024, 5, 15));
  // The newer of rows 100 and 200 supplies the dividend. A row older than the input date gives 0.
  // A consolidated forecast leaves the field alone; a non-consolidated one gives its dividend if
  // the latest settled row, kind 4 in row 99, paid one, and 0 otherwise.
  const struct {
    const char* what;
    int nonYear, conYear;        // 0: empty row
    uint16_t nonKind, conKind;   // kinds of rows 100 and 200
    float nonHai, conHai;
    uint16_t row99Kind;          // 0: row 99 empty
    float row99Hai;
    int inputYear;               // year of the input date (0: none)
    float haitou;                // 7 = unchanged
  } cases[] = {
      {"both halves empty", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"consolidated older than the input date", 0, 2024, 0, 4, 0, 12, 0, 0, 2025, 0},
      {"consolidated settled", 0, 2024, 0, 4, 0, 12, 0, 0, 0, 12},
      {"consolidated settled without dividend", 0, 2024, 0, 4, 0, -1, 0, 0, 0, 0},
      {"consolidated forecast: unchanged", 0, 2025, 0, forecastKind, 0, 12, 0, 0, 0, 7},
      {"equal dates take the consolidated half", 2024, 2024, 4, 4, 30, 12, 0, 0, 0, 12},
      {"non-consolidated older than the input date", 2024, 2023, 4, 4, 30, 12, 0, 0, 2025, 0},
      {"forecast over a settled row with dividend", 2025, 2023, forecastKind, 4, 20, 12, 4, 10, 0, 20},
      {"forecast over a settled row without dividend", 2025, 2023, forecastKind, 4, 20, 12, 4, 0, 0, 0},
      {"forecast over an earlier period", 2025, 2023, forecastKind, 4, 20, 12, 2, 10, 0, 0},
      {"settled newest row with dividend", 2025, 2023, 4, 4, 20, 12, 0, 0, 0, 20},
  };
  for (const auto& c : cases) {
    for (int i = 1; i <= 200; ++i) Row(i) = GyosekiRecordType{};
    if (c.nonYear) Settled(100, c.nonYear, c.nonKind, 1, 1, 1, 1, c.nonHai);
    if (c.conYear) Settled(200, c.conYear, c.conKind, 1, 1, 1, 1, c.conHai);
    if (c.row99Kind) Settled(99, 2024, c.row99Kind, 1, 1, 1, 1, c.row99Hai);
    MeigaraData.GyosekiNyuryokubi = c.inputYear ? static_cast<uint16_t>(CalcDay(c.inputYear, 1, 1)) : 0;
    MeigaraData.Haitou = 7;
    HaitouLatestTake();
    EXPECT_FLOAT_EQ(MeigaraData.Haitou, c.haitou) << c.what;
  }
  // Every non-consolidated row a forecast: unchanged.
  for (int i = 1; i <= 100; ++i) Settled(i, 2025, forecastKind, 1, 1, 1, 1, 3);
  Row(200) = GyosekiRecordType{};
  MeigaraData.GyosekiNyuryokubi = 0;
  MeigaraData.Haitou = 7;
  HaitouLatestTake();
  EXPECT_FLOAT_EQ(MeigaraData.Haitou, 7);
}

// Index 9999 is beyond the one stock in the list. The blank entry used instead has Tani 0, so
// TaniScale returns 800 unscaled.
TEST_F(GyosekiCalcTest, NoCurrentStockUsesABlankEntry) {
  CurMeigaraIndex = 9999;
  Settled(100, 2024, 4, 100, 10, 10, 10, 0);
  GyosekiSeisekiUpdate(100, 1);
  EXPECT_EQ(Row(100).Seiseki, GradeMuhai);
  EXPECT_EQ(TaniScale(800), 800);
}

}  // namespace
