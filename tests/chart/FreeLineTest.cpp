// The free lines on the chart: bar positions, the projections past the
// newest bar along the trading calendar, and the lines a draw deletes.
#include "FileHelpers.h"
#include "StockSubject.h"
#include "PanelFixture.h"

#include "chart/ChartFreeLine.h"
#include "platform/Files.h"
#include "store/FreeLineIO.h"

namespace chart_test {
namespace {

class FreeLineTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // the newest bar on 2022-12-30, the last trading day of the year
    int32_t d = EncodeDay(2022, 12, 30);
    for (int32_t i = 1000; i >= 1; --i, d = PrevTradingDay(d)) BarArray[i].Date = static_cast<uint16_t>(d);
    TeisuRec.ChartToolFlags = 1;
  }
  void Line(int slot, int32_t draw, int32_t d1, int32_t p1, int32_t d2, int32_t p2) {
    auto& l = FreeLineTable[slot];
    l = FreeLineRecordType{draw, d1, p1, d2, p2, 0xFF00FF, 2};
  }
};

TEST_F(FreeLineTest, BarPositionsEvenAndByVolume) {
  ViewFirstBar = 900;
  ChartLeft = 50;
  BarWidth = 5.5f;
  EXPECT_EQ(FreeLineBarToX(910), 105);
  EXPECT_EQ(FreeLineBarToX(901), 56);  // 55.5 rounds to even
  TeisuRec.DekidakaChart = 1;
  BarXTable[1000] = 700;
  BarXTable[1001] = 760;
  EXPECT_EQ(FreeLineBarToX(1000), 700);
  EXPECT_EQ(FreeLineBarToX(1001), 760);
  EXPECT_EQ(FreeLineBarToX(1003), 771);
}

TEST_F(FreeLineTest, FutureDatesMapAlongTheTradingCalendar) {
  // after 2022-12-30 the exchange is closed to 1/3; 1/9 is Coming of Age Day
  const struct {
    int y, m, d;
    int32_t bar;
  } cases[] = {{2023, 1, 1, 1001}, {2023, 1, 4, 1001}, {2023, 1, 6, 1003},
               {2023, 1, 9, 1004}, {2023, 1, 10, 1004}, {2023, 1, 11, 1005}};
  for (const auto& c : cases) EXPECT_EQ(DateToBarIndex(EncodeDay(c.y, c.m, c.d)), c.bar) << c.m << "/" << c.d;
}

TEST_F(FreeLineTest, ProjectionsOfALineIntoTheFuture) {
  // Q at bar 990, 1,000 yen; P on 2023-01-10 (bar 1004), 1,140 yen: 10 yen a bar
  const struct {
    int y, m, d;
    int32_t p, at1001, at1002;
  } cases[] = {{2023, 1, 10, 1140, 1110, 1120}, {2023, 1, 6, 1130, 1110, 1120}, {2023, 1, 10, 860, 890, 880}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.m << "/" << c.d << " " << c.p);
    FreeLineClear(0, FreeLineMax);
    Line(1, 45000, BarArray[990].Date, 1000, EncodeDay(c.y, c.m, c.d), c.p);
    EXPECT_TRUE(FreeLineSave(velmora_test::StockSubject(7203)));
    const int32_t iP = DateToBarIndex(EncodeDay(c.y, c.m, c.d));
    EXPECT_EQ(FreeLineProjection(990, 1000, iP, c.p, 1001), c.at1001);
    EXPECT_EQ(FreeLineProjection(990, 1000, iP, c.p, 1002), c.at1002);
    TeisuRec.ChartToolFlags = 1 | 8;
    Draw();
    EXPECT_TRUE(canvas_.Saw(std::to_string(c.at1001)));
    EXPECT_TRUE(canvas_.Saw(std::to_string(c.at1002)));
    // without the projection switch only the line is drawn
    TeisuRec.ChartToolFlags = 1;
    Draw();
    EXPECT_FALSE(canvas_.Saw(std::to_string(c.at1002)));
  }
}

TEST_F(FreeLineTest, ALineWhoseDatesCannotBeMappedIsDeletedAndTheRestKept) {
  FreeLineClear(0, FreeLineMax);
  Line(1, 45000, BarArray[900].Date, 1000, BarArray[950].Date, 1100);
  Line(2, 45001, BarArray[900].Date, 1000, 9000000, 1100);  // no such date
  EXPECT_TRUE(FreeLineSave(velmora_test::StockSubject(7203)));
  CurAshi = AshiType::Month;
  PrevAshi = AshiType::Month;
  MakeStock(1000, 2500, 7, AshiType::Month);
  Draw(100);
  FreeLineClear(0, FreeLineMax);
  EXPECT_TRUE(FreeLineLoad(7203));
  int kept = 0;
  for (int i = 1; i <= FreeLineMax; ++i)
    if (FreeLineTable[i].DrawDate != 0) {
      ++kept;
      EXPECT_EQ(FreeLineTable[i].DrawDate, 45000);
    }
  EXPECT_EQ(kept, 1);
}

TEST_F(FreeLineTest, APaintCreatesNoLinesFile) {
  Draw();
  EXPECT_FALSE(platform::FileExists(FreeLinePath()));
}

}  // namespace
}  // namespace chart_test
