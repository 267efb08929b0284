// Trade-system lines: the peak/trough analysis against a plain re-computation,
// its reversal percent and range, the loss-cut lines of the trade records and
// the what-if lines of a results file.
#include "PanelFixture.h"

#include <cmath>
#include <vector>

#include "ScriptedDialogs.h"
#include "chart/ChartSystemLines.h"
#include "platform/Files.h"
#include "store/BaibaiIO.h"
#include "store/SimSeiseki.h"

namespace chart_test {
namespace {

// The swings of bars first+1 .. last by their definition: a peak is the
// highest high since the last trough was confirmed, confirmed by a close
// below it by the reversal factor; a trough the lowest low since the last
// peak, confirmed by a close above it.
struct Swings {
  std::vector<YamaTaniTurn> turns;
  // Each holds the bar of the newest extreme of its kind, confirmed or still running, so after the
  // loop one of them can point at a bar that has no turn. Both stay 0 until the first extreme is
  // found.
  int32_t peakBar = 0, troughBar = 0;
};
// Walks the bars once, looking for a peak and a trough in turn, starting with a peak. With p = 8
// the factors are 192/208 and 208/192: a peak of 1000 gives the threshold 923 and needs a close of
// 922 or less, a trough of 1000 gives 1083 and needs a close of 1084 or more. The factors are
// float and the product is truncated, and the thresholds are compared exactly with those of the
// scan.
Swings PlainSwings(int32_t first, int32_t last, int32_t p) {
  const float down = float(200 - p) / float(200 + p), up = float(200 + p) / float(200 - p);
  Swings s;
  bool lookingForPeak = true;
  int32_t extreme = 0, extremeBar = 0;
  for (int32_t i = first + 1; i <= last; ++i) {
    const auto& b = BarArray[i];
    if (b.Date == 0) continue;
    if (lookingForPeak) {
      // A bar that raises the peak is not tested as its confirmation, even if it closes far below
      // its own high; the close test begins with the next bar.
      if (b.High > extreme) {
        extreme = b.High;
        extremeBar = i;
        s.peakBar = i;
        continue;
      }
      const int32_t threshold = int32_t(std::trunc(extreme * down));
      // A close of 0 would lie below any positive threshold and confirm a peak without a trade,
      // hence the test for a positive close.
      if (b.Close > 0 && b.Close < threshold) {
        s.turns.push_back({true, extremeBar, extreme, i, threshold});
        lookingForPeak = false;
        // The search for the trough starts from the low of the confirming bar; lows between the
        // peak and this bar are not looked at again.
        extreme = b.Low;
        extremeBar = i;
        s.troughBar = i;
      }
    } else {
      // A low of 0 is passed over, since it would become a trough that no later low could
      // undercut.
      if (b.Low > 0 && b.Low < extreme) {
        extreme = b.Low;
        extremeBar = i;
        s.troughBar = i;
        continue;
      }
      const int32_t threshold = int32_t(std::trunc(extreme * up));
      if (b.Close > threshold) {
        s.turns.push_back({false, extremeBar, extreme, i, threshold});
        lookingForPeak = true;
        extreme = b.High;
        extremeBar = i;
        s.peakBar = i;
      }
    }
  }
  return s;
}

using SystemLinesTest = PanelTest;

TEST_F(SystemLinesTest, PeakTroughAnalysisMatchesAPlainRecomputation) {
  const struct {
    int32_t first, last, p;
  } cases[] = {{260, 1000, 8}, {260, 1000, 4}, {260, 1000, 15}, {500, 900, 8}, {100, 400, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " p " << c.p);
    const YamaTaniScanResult r = YamaTaniScan(c.first, c.last, c.p);
    const Swings s = PlainSwings(c.first, c.last, c.p);
    ASSERT_EQ(r.Turns.size(), s.turns.size());
    // Guards against a comparison that passes because both sides found next to nothing.
    ASSERT_GT(s.turns.size(), 3u);
    double rateSum = 0, profitSum = 0;
    for (size_t k = 0; k < s.turns.size(); ++k) {
      const YamaTaniTurn &a = r.Turns[k], &b = s.turns[k];
      EXPECT_EQ(a.Peak, b.Peak) << k;
      EXPECT_EQ(a.Bar, b.Bar) << k;
      EXPECT_EQ(a.Price, b.Price) << k;
      EXPECT_EQ(a.ConfirmBar, b.ConfirmBar) << k;
      EXPECT_EQ(a.Threshold, b.Threshold) << k;
      if (k == 0) continue;  // the first turn closes no swing
      // A swing runs from the previous turn to this one, and its rate is taken on the price it
      // started from. A trough at 1000, a peak at 1200 and a trough at 900 give profits of 200 and
      // 300 and rates of 0.2 and 0.25, so the sums are 500 and 0.45.
      const double high = b.Peak ? b.Price : s.turns[k - 1].Price, low = b.Peak ? s.turns[k - 1].Price : b.Price;
      profitSum += high - low;
      rateSum += (high - low) / (b.Peak ? low : high);
    }
    // every turn after the first closes one swing
    EXPECT_EQ(r.Count, int32_t(s.turns.size()) - 1);
    EXPECT_NEAR(r.ProfitSum, profitSum, 0.5);
    EXPECT_NEAR(r.RateSum, rateSum, 1e-3);
    EXPECT_EQ(r.PeakBar, s.peakBar);
    EXPECT_EQ(r.TroughBar, s.troughBar);
  }
}

TEST_F(SystemLinesTest, DrawLeavesTheTargetsAndTheSwingRowsOfThePanel) {
  YamaTaniMode = 8;
  Draw(242);
  // 242 bars ending at bar 1000 begin at bar 759, so this scan covers the range in view.
  const YamaTaniScanResult r = YamaTaniScan(759, 1000, 8);
  // The targets use this percent and not the 8 given to the scan: at 5 the factors are 195/205 and
  // 205/195.
  const int32_t P = TeisuRec.YamataniPercent;  // 5
  EXPECT_EQ(YamaTaniBuyTarget, int32_t(std::trunc(BarArray[r.PeakBar].High * double(200 - P) / (200 + P))));
  EXPECT_EQ(YamaTaniSellTarget, int32_t(std::trunc(BarArray[r.TroughBar].Low * double(200 + P) / (200 - P))));
  EXPECT_EQ(ValueOf("山谷数"), "  " + std::to_string(r.Count));
  EXPECT_EQ(ValueOf("発生回数　："), std::to_string(r.Count) + "回");
  EXPECT_NE(ChartCaption.find(" 山谷表示(Y Key)"), std::string::npos);
}

TEST_F(SystemLinesTest, PercentZeroIsAnalysedAsEightAndKept) {
  YamaTaniMode = 1;
  YamaTaniBairitu = 0;
  Draw();
  EXPECT_EQ(YamaTaniBairitu, 8);
  EXPECT_TRUE(canvas_.Saw("山谷設定＝ 8％"));
}

TEST_F(SystemLinesTest, AnalysisStartsAfterBar260) {
  // a spike at bar 261 is a peak only when bar 261 is analysed
  BarArray[261].High = 99999;
  // The first bar of a range is itself left out, so a start at 260 analyses bar 261 first. Views
  // from 100 or 259 are held to that start and still see the spike; a view from 261 begins its
  // analysis at 262 and misses it.
  const struct {
    int32_t viewFirst;
    bool seen;
  } cases[] = {{100, true}, {259, true}, {260, true}, {261, false}};
  YamaTaniMode = 1;
  for (const auto& c : cases) {
    Draw(1000 - c.viewFirst + 1);
    ASSERT_EQ(ViewFirstBar, c.viewFirst);
    EXPECT_EQ(canvas_.Saw("99999:山"), c.seen) << c.viewFirst;
  }
}

TEST_F(SystemLinesTest, WithoutASwingTheTargetsComeFromTheLastPeakAndTrough) {
  // Every bar makes a new high and none closes under an earlier one by the reversal factor, so no
  // peak is confirmed. The last peak is bar 1000 with its high of 2001, which gives a buy target
  // of 1903.
  for (int32_t i = 1; i <= 1000; ++i) {
    auto& b = BarArray[i];
    b.Open = b.Close = 1000 + i;
    b.High = 1001 + i;
    b.Low = 999 + i;
  }
  YamaTaniMode = 8;
  Draw();
  EXPECT_EQ(ValueOf("山谷数"), "  0");
  EXPECT_FALSE(canvas_.Saw("山谷ベース"));
  EXPECT_EQ(YamaTaniBuyTarget, int32_t(std::trunc(2001 * 195.0 / 205)));
}

TEST_F(SystemLinesTest, LossCutLinesUseTheLowestNumberedCountedRecord) {
  auto rec = [](int k, int32_t price, uint8_t counted) {
    auto& r = BaibaiBlock[k];
    r.Kijitu = BarArray[900 + k].Date;
    r.Kabuka = price;
    r.Kabusu = 100;
    r.Kasan = counted;
  };
  rec(1, 100000, 1);
  rec(2, 120000, 1);
  rec(3, 90000, 0);
  rec(6, 150000, 1);
  BaibaiBlock[11].Kubun = 1;
  TeisuRec.StopLossFlags = 1;  // StopLossPercent 3
  Draw();
  // Record 1 sets the buy side: 100000 less 3 percent. Record 2 would give 116400, and record 3,
  // which is not counted, 87300. Record 6 sets the sell side at 150000 plus 3 percent. The labels
  // show these levels divided by 100.
  EXPECT_EQ(StopLossBuyPrice, 97000);
  EXPECT_EQ(StopLossSellPrice, 154500);
  EXPECT_TRUE(canvas_.Saw("S/O970"));
  EXPECT_TRUE(canvas_.Saw("S/O1545"));
}

TEST_F(SystemLinesTest, WhatIfFileOfAnotherStockSurvivesTheRepaint) {
  velmora_test::ScriptedDialogs dialogs;
  TeisuRec.BaiBaiLineFlags = 0x200;
  const std::string folder = DataFolder + "ＳＩＭ成績Ｂ/";
  ASSERT_TRUE(platform::ForceDirectories(folder));
  const std::string path = folder + "7203B.CSV";
  const struct {
    // The file name carries 7203 in all three cases and only the header differs: another code,
    // another leading word, then a header with the chart's own code. A draw must leave the bytes
    // of each file as they were.
    const char* header;
  } files[] = {{"ＳＩＭ固定,6758,他社"}, {"ＳＹＮ,7203,テスト自動車"}, {"ＳＩＭ固定,7203,テスト自動車"}};
  for (const auto& f : files) {
    ASSERT_TRUE(platform::WriteTextLines(path, {f.header, "1,22/12/1,1500,100株,150000,↑現買,22/12/20,1600,,"}));
    std::string before;
    ASSERT_TRUE(platform::ReadWholeFile(path, before));
    Draw();
    std::string after;
    ASSERT_TRUE(platform::ReadWholeFile(path, after)) << f.header;
    EXPECT_EQ(after, before) << f.header;
    EXPECT_NE(ChartCaption.find(" レバタラ売買線表示(U Key)"), std::string::npos);
  }
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_TRUE(SystemLinesState.WhatIfUnreadable.empty());
}

// A what-if file the chart cannot read is told on the chart as the read
// error it is, naming the file and the cause, and nothing is drawn from it.
TEST_F(SystemLinesTest, WhatIfFileThatCannotBeReadIsToldAsAReadError) {
  velmora_test::ScriptedDialogs dialogs;
  TeisuRec.BaiBaiLineFlags = 0x200;
  const std::string folder = DataFolder + "ＳＩＭ成績Ｂ/";
  ASSERT_TRUE(platform::ForceDirectories(folder));
  const std::string path = folder + "7203B.CSV";
  // The header and row are those of the last case in the test above, so the forced read failure is
  // the only thing that can go wrong here.
  ASSERT_TRUE(platform::WriteTextLines(path, {"ＳＩＭ固定,7203,テスト自動車", "1,22/12/1,1500,100株,150000,↑現買,22/12/20,1600,,"}));
  platform::FailReadsFrom(path, 0);
  Draw();
  // Lifted straight after the draw, before any check, so that the forced failure does not reach
  // later reads.
  platform::FailReadsFrom("", -1);
  EXPECT_EQ(SystemLinesState.WhatIfUnreadable, path);
  EXPECT_TRUE(canvas_.Saw("ファイルを読み込めません。 " + path));
  EXPECT_TRUE(canvas_.Saw("入出力エラーです"));
  // The failure must not be reported as a file in use by someone else.
  EXPECT_FALSE(canvas_.Saw("使用中"));
  EXPECT_TRUE(dialogs.Shown().empty());
}

}  // namespace
}  // namespace chart_test
