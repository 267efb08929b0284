// One whole price read over a data folder built here, checked against bars
// rebuilt from the same day-file lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "PriceFixture.h"
#include "prices/KabukaImport.h"
#include "store/GyosekIO.h"

using namespace prices_test;

namespace {

// Writes sixteen days of made-up day files, reads them in one run and compares the store with what
// the same lines should give. Each Line is both the text put into a day file and the source of the
// expected bar: daily bars are taken straight from it, weekly and monthly ones are built by
// Aggregate from the lines of the period. The list, the new listing's blocks, the ring headers and
// the kept files are checked after that, and a second read must leave the daily file as it is.
struct Line {
  int32_t date, code;
  std::string name, market;
  int32_t o, h, l, c;
  int64_t vol;
  int32_t split;
  std::string Text() const {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s,%d,,%s,%s,%d,%d,%d,%d,%lld", DateToYyyymmdd(date).c_str(), code,
                  name.c_str(), market.c_str(), o, h, l, c, static_cast<long long>(vol));
    std::string s = buf;
    // The split is a last field of its own, present only on a split day.
    if (split) s += "," + std::to_string(split);
    return s;
  }
};

// Period bar rebuilt from lines in date order, the way a period record grows.
KabukaBarRecordType Aggregate(const std::vector<Line>& lines) {
  // Date stays 0, since ExpectReadBar is given the date apart; an empty list gives an all-zero
  // bar.
  KabukaBarRecordType b{};
  bool first = true;
  for (const Line& x : lines) {
    // A split on the first day is only noted: the period holds no earlier prices to convert.
    if (first) {
      b.Open = x.o, b.High = x.h, b.Low = x.l, b.Close = x.c;
      b.Volume = static_cast<float>(x.vol);
      b.SplitFactor = static_cast<int16_t>(x.split);
      first = false;
      continue;
    }
    if (x.split) {
      // Earlier prices are brought to the new scale before this day is merged: 2000 gives r = 2,
      // so an open of 2600 becomes 1300 and the volume doubles. Merging first would leave the old
      // high of about 2600 as the period's high. The casts drop fractions, which matters because
      // the bars are compared exactly.
      const double r = x.split * 0.001;
      b.Open = static_cast<int32_t>(b.Open / r);
      b.High = static_cast<int32_t>(b.High / r);
      b.Low = static_cast<int32_t>(b.Low / r);
      b.Volume = static_cast<float>(static_cast<int64_t>(r * b.Volume));
      // Two splits in one period multiply: 2000 and then 1500 give 3000.
      b.SplitFactor = static_cast<int16_t>(b.SplitFactor ? b.SplitFactor * x.split / 1000 : x.split);
    }
    b.High = std::max(b.High, x.h);
    b.Low = std::min(b.Low, x.l);
    b.Close = x.c;
    b.Volume += static_cast<float>(x.vol);
  }
  return b;
}

void ExpectReadBar(const KabukaBarRecordType& got, const KabukaBarRecordType& want, int32_t date,
                   const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(got.Date, date);
  EXPECT_EQ(got.Open, want.Open);
  EXPECT_EQ(got.High, want.High);
  EXPECT_EQ(got.Low, want.Low);
  EXPECT_EQ(got.Close, want.Close);
  EXPECT_EQ(got.Volume, want.Volume);
  EXPECT_EQ(got.SplitFactor, want.SplitFactor);
}

class PriceReadEndToEnd : public PriceStoreTest {};

TEST_F(PriceReadEndToEnd, StoreHoldsExactlyTheBarsOfTheDayFiles) {
  const std::vector<StockDef> stocks = {
      {1001, 1, "日経平均"}, {1301, 2, "潮見"}, {7203, 1, "ミナト自動車"}, {9997, 1, "ワカバヤ"}};
  WriteList(stocks);
  // The day, week, month and year rings stand at 990, 500, 1000 and 100, so both the daily and the
  // monthly ring wrap during the read.
  WriteHeader(Day(2023, 11, 24), 990, 500, 1000, 100);
  platform::SetFixedClock(Day(2023, 12, 18), 18, 0);

  // Trading days 2023-11-27 .. 2023-12-18.
  std::vector<int32_t> days;
  for (int32_t d = Day(2023, 11, 27); d <= Day(2023, 12, 18); ++d)
    if (IsTradingDay(d)) days.push_back(d);
  // Three full weeks and one Monday.
  ASSERT_EQ(days.size(), 16u);

  std::map<int32_t, std::vector<Line>> byCode;  // lines per code, date order
  for (size_t di = 0; di < days.size(); ++di) {
    const int32_t d = days[di];
    std::vector<Line> file;
    auto add = [&](int32_t code, const std::string& name, const std::string& market, int32_t base, int32_t split) {
      const int32_t k = static_cast<int32_t>(di);
      // Values vary by day and code, so a misplaced bar shows. For 1301 on the first day, k = 0:
      // open 4100 + 41 = 4141, low 4121, high 4156, close 4121 + 1301 % 36 = 4126.
      Line x{d, code, name, market, base + (k * 37 + code) % 90, 0, 0, 0, 1000 + k * 17 + code % 97, split};
      x.l = x.o - 20 - (k * 7) % 13;
      x.h = x.o + 15 + (k * 11) % 17;
      // The modulus is the number of prices from low to high, both included, so the close cannot
      // leave the bar.
      x.c = x.l + (k * 5 + code) % (x.h - x.l + 1);
      file.push_back(x);
    };
    add(1001, "日経平均", "国内指数", 28000, 0);
    add(1301, d >= Day(2023, 12, 11) ? "マルセ潮見" : "潮見", "東証PRM", 4100, 0);
    // 1400 is not in the list written above; it first appears on the sixth day, which makes it the
    // new listing.
    if (d >= Day(2023, 12, 4)) add(1400, "ルーデン", "東証GRT", 300, 0);
    const bool splitDay = d == Day(2023, 12, 13);
    // The price halves on 13 December and stays there, but only that day's line carries the
    // factor.
    add(7203, "ミナト自動車", "東証PRM", d >= Day(2023, 12, 13) ? 1300 : 2600, splitDay ? 2000 : 0);
    add(9997, "ワカバヤ", "東証STD", 640, 0);
    std::vector<std::string> text;
    for (const Line& x : file) {
      text.push_back(x.Text());
      byCode[x.code].push_back(x);
    }
    WriteDayFile(d, text);
  }

  EXPECT_TRUE(KabukaShutokuPrepare().Ok());
  EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
  EXPECT_EQ(KabukaReadDone, 1);
  EXPECT_FALSE(KabukaFileSet[1][1].IsOpen());

  EXPECT_TRUE(MeigaraListLoad());
  ASSERT_EQ(MeigaraCount, 5);
  const int32_t i1400 = MeigaraIndexSearch(1400);
  ASSERT_NE(i1400, MeigaraNotFound);
  // 1001 and 1301 hold slots 1 and 2 among the codes of the same thousand, so 1400 gets 3.
  EXPECT_EQ(MeigaraList[i1400].Slot, 3);
  for (int32_t i = 1; i <= MeigaraCount; ++i) EXPECT_EQ(MeigaraList[i].RecNo, i);
  EXPECT_EQ(MeigaraList[i1400].Torihiki, 1 | 8);
  EXPECT_EQ(MeigaraList[i1400].Shijo, 4);
  const int32_t i1301 = MeigaraIndexSearch(1301);
  EXPECT_EQ(MeigaraList[i1301].Name.Get(), "マルセ潮見");
  EXPECT_EQ(MeigaraList[i1301].Jika, byCode[1301].back().c);
  EXPECT_EQ(MeigaraList[i1301].Torihiki & 8, 8);
  EXPECT_EQ(MeigaraList[i1301].Shijo, 1);
  EXPECT_EQ(MeigaraList[MeigaraIndexSearch(1001)].Shijo, 32);
  EXPECT_TRUE(MeigaraDataLoad(1301));
  EXPECT_EQ(MeigaraData.Name.Get(), "マルセ潮見");

  std::map<int32_t, int32_t> slotOf = {{1001, 1}, {1301, 2}, {1400, 3}, {7203, 1}, {9997, 1}};
  for (auto& [code, lines] : byCode) {
    const int32_t slot = slotOf[code];
    // Daily ring: positions 991..1000, 1..6.
    for (const Line& x : lines) {
      const size_t di = std::find(days.begin(), days.end(), x.date) - days.begin();
      // Days use positions 1 to 1000 and wrap: day 0 gives 991, day 9 gives 1000, day 10 gives 1
      // and day 15 gives 6.
      const int32_t pos = (990 + static_cast<int32_t>(di)) % 1000 + 1;
      KabukaBarRecordType want{};
      want.Open = x.o, want.High = x.h, want.Low = x.l, want.Close = x.c;
      want.Volume = static_cast<float>(x.vol);
      want.SplitFactor = static_cast<int16_t>(x.split);
      ExpectReadBar(Bar(1, code, slot, pos), want, x.date, "day " + std::to_string(code) + " " + DateToYymmdd(x.date));
    }
    // Weekly and monthly records.
    std::map<int32_t, std::vector<Line>> weeks, months;
    for (const Line& x : lines) {
      // The key is the period's last trading day, the date the stored bar carries even while the
      // period is still running: 18 December goes under 22 December.
      weeks[WeekLastTradingDay(x.date)].push_back(x);
      months[MonthLastTradingDay(x.date)].push_back(x);
    }
    for (auto& [wd, wl] : weeks) {
      // Counted from Friday to Friday, so a week that ends early still differs by whole sevens:
      // the weeks of 1, 8, 15 and 22 December give 501 to 504.
      const int32_t pos = 500 + (WeekFriday(wd) - WeekFriday(Day(2023, 11, 24))) / 7;
      ExpectReadBar(Bar(2, code, slot, pos), Aggregate(wl), wd,
                    "week " + std::to_string(code) + " " + DateToYymmdd(wd));
    }
    for (auto& [md, ml] : months) {
      // 24 November already lies in the month at 1000, so the November lines go there and December
      // wraps to 1.
      const int32_t pos = MonthOf(md) == 11 ? 1000 : 1;
      ExpectReadBar(Bar(3, code, slot, pos), Aggregate(ml), md,
                    "month " + std::to_string(code) + " " + DateToYymmdd(md));
    }
  }
  // The split week of 7203 was adjusted: its open before the split halved.
  EXPECT_EQ(Bar(2, 7203, 1, 503).SplitFactor, 2000);

  // New listing blocks.
  EXPECT_EQ(Rec(1, 1400, 3, 0).Volume, 3.0f);
  // The record at position 0 of a block carries the slot in Volume, hence 3 in each ring.
  EXPECT_EQ(Rec(2, 1400, 3, 0).Volume, 3.0f);
  EXPECT_EQ(Rec(3, 1400, 3, 0).Volume, 3.0f);
  EXPECT_EQ(Rec(4, 1400, 3, 0).Volume, 3.0f);
  {
    platform::RecordFile f(12);
    SinyouZanRecordType z{};
    ASSERT_TRUE(f.OpenRead(df + "信週_1.WEK"));
    // Two blocks of 1001 records come before the one of slot 3, hence 2 * 1001; the file below has
    // blocks of 201.
    ASSERT_TRUE(velmora_test::ReadRecord(f, 2 * 1001 + 2, &z));
    EXPECT_EQ(z.KaiZan, 3.0f);
    platform::RecordFile g(52);
    GyosekiRecordType r{};
    ASSERT_TRUE(g.OpenRead(df + "業績_1.DAT"));
    ASSERT_TRUE(velmora_test::ReadRecord(g, 2 * 201 + 2, &r));
    EXPECT_EQ(r.Kessanki, 3);
  }
  std::vector<std::string> listing;
  ASSERT_TRUE(platform::ReadTextLines(df + "ＮＥＷ/新規銘柄231204.txt", listing));
  ASSERT_EQ(listing.size(), 1u);
  EXPECT_EQ(listing[0], "1,1400,ルーデン,東証GRT,231204");

  // Header at the last day.
  const auto hd = Header(1);
  EXPECT_EQ(hd.LastDate, Day(2023, 12, 18));
  // 990 + 16 days = 1006, which wraps to 6.
  EXPECT_EQ(hd.DayRingPos, 6);
  EXPECT_EQ(hd.RingPos, 504);
  EXPECT_EQ(hd.PeriodDate, Day(2023, 12, 22));
  EXPECT_EQ(Header(2).LastDate, Day(2023, 12, 22));
  EXPECT_EQ(Header(2).DayRingPos, 504);
  EXPECT_EQ(Header(3).RingPos, 1);
  EXPECT_EQ(Header(3).PeriodDate, Day(2023, 12, 29));
  // No year's end is crossed, so the yearly position stays where it was.
  EXPECT_EQ(Header(4).RingPos, 100);
  EXPECT_EQ(HiashiLastDate, Day(2023, 12, 18));
  EXPECT_EQ(HiashiRingPos, 6);

  // Imported files kept, none left in the prices folder.
  for (int32_t d : days) {
    EXPECT_TRUE(platform::FileExists(df + "株価解凍/Ｙ23/Y" + DateToYymmdd(d) + ".csv"));
    EXPECT_FALSE(platform::FileExists(DayFile(d)));
  }

  // A second read imports nothing.
  std::string before, after;
  // The clock has not moved and its day is already stored, so the second read has nothing to add.
  ASSERT_TRUE(platform::ReadWholeFile(df + "株日_1.DAY", before));
  EXPECT_TRUE(KabukaShutokuPrepare().Ok());
  EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
  EXPECT_EQ(KabukaReadDone, 0);
  ASSERT_TRUE(platform::ReadWholeFile(df + "株日_1.DAY", after));
  EXPECT_EQ(before, after);
}

}  // namespace
