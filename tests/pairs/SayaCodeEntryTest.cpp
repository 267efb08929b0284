// Typing a pair code on the spread chart, the position-number stamp, and the
// past-bars stepping through the older price generations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SayaShownPair.h"
#include "RecordingCanvas.h"
#include "SayaFixture.h"
#include "SayaKeyAsker.h"
#include "app/AppState.h"
#include "app/PairsState.h"
#include "chart/ChartKeyCmds.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaChartKey.h"
#include "pairs/SayaCodeEntry.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "util/DateCalc.h"

namespace {

using namespace saya_test;

// The fixture lists three stocks, so a code such as 9998 can be typed as an unlisted one. Pair
// 1301/1332 sits in slot 1 and is shown before the test body runs. The pair list is set up in
// memory here, not written out, so a test that reads the list file back has to save it first.
class SayaCodeEntryTest : public SayaStoreTest {
 protected:
  velmora_test::RecordingCanvas canvas{1000, 700};
  KeyAsker ask;
  void SetUp() override {
    SayaStoreTest::SetUp();
    ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
    ChartCanvas = &canvas;
    const std::vector<MeigaraRecordType> stocks = {Stock(1301, "潮見", 1, 100), Stock(1332, "シラハマ", 2, 100),
                                                   Stock(1333, "マルセ", 3, 100)};
    CurrentList(stocks);
    SayaListPath = SayaFolder + "鞘基本.TRY";
    SayaListTable[1] = Pair(1301, 1332, 1, 1);
    SayaListCount = 1;
    ShowPair(1);
  }
  void TearDown() override {
    // The global points at this fixture's own canvas member, so it is cleared before that member
    // is destroyed.
    ChartCanvas = nullptr;
    SayaStoreTest::TearDown();
  }
  void Type(const std::string& digits) {
    // Digits go in one key at a time, as the characters '0' to '9', so the handler has to build
    // the number itself across calls.
    for (char c : digits) SayaCodeKeyIn(c, ask);
  }
};

// The first four digits become leg A and show its name; the eighth digit completes the pair: 1301
// * 10000 + 1333 = 13011333. Slot -1 is a real slot that gets reused, so it is filled with old
// entry data first to prove that typing a pair clears it.
TEST_F(SayaCodeEntryTest, EightDigitsShowThePairAsPairMinusOne) {
  // slot -1 holds another pair's entry from an earlier list command
  SayaListTable[-1].ShikakeDate = Day(2024, 1, 5);
  SayaListTable[-1].TamaNo = 24003;
  Type("1301");
  EXPECT_EQ(1301, SayaKeyInCodeA);
  EXPECT_TRUE(canvas.Saw("銘柄：1301 : 潮見"));
  Type("1333");
  EXPECT_EQ(-1, CurSayaIndex);
  // The slot shown before the typed pair is kept here.
  EXPECT_EQ(1, SavedSayaIndex);
  EXPECT_EQ(13011333, SayaListTable[-1].PairCode);
  EXPECT_EQ(0, SayaListTable[-1].ShikakeDate);  // the typed pair starts clean
  EXPECT_EQ(0, SayaListTable[-1].TamaNo);
  EXPECT_EQ(0, SayaKeyInValue);
  EXPECT_TRUE(ask.shown.empty());
}

// A refusal drops just the part that failed. After a good first code the value falls back to 1301,
// so the second code can be typed again; an unlisted first code falls back to 0. The shown pair
// stays in slot 1 in all four cases.
TEST_F(SayaCodeEntryTest, RefusedEntries) {
  const struct {
    const char* typed;
    const char* message;
    int32_t valueAfter;
  } cases[] = {
      {"13010", "銘柄ＣＯＤＥ８桁入力の最初に 13010 は使えません。", 1301},
      {"13011301", "1301 は同じ銘柄です。", 1301},
      {"13019998", "9998 はありません", 1301},
      {"9998", "9998 はありません  ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Three of the cases leave 1301 behind, which would become the leading digits of the next
    // case.
    SayaKeyInValue = SayaKeyInCodeA = SayaKeyInCodeB = 0;
    ask.shown.clear();
    Type(c.typed);
    EXPECT_TRUE(ask.Saw(c.message));
    EXPECT_EQ(c.valueAfter, SayaKeyInValue);
    EXPECT_EQ(1, CurSayaIndex);
  }
}

// 10001001 is the last value that is displayed without being taken as a pair. Neither 1000 nor
// 1001 is in the list, yet no message appears and the shown pair stays.
TEST_F(SayaCodeEntryTest, EightDigitsUpTo10001001OnlyShowTheLine) {
  Type("10001001");
  EXPECT_EQ(10001001, SayaKeyInValue);
  EXPECT_TRUE(canvas.Saw("銘柄：10001001   "));
  EXPECT_TRUE(ask.shown.empty());
  EXPECT_EQ(1, CurSayaIndex);
  // keypad digits are the main row's
  SayaKeyInValue = 0;
  // Numeric keypad keys arrive as 96 to 105, not as characters. Here 4 gives 4, then 2 gives 4 *
  // 10 + 2 = 42.
  SayaCodeKeyIn(96 + 4, ask);
  SayaCodeKeyIn(96 + 2, ask);
  EXPECT_EQ(42, SayaKeyInValue);
}

// ---- the position-number stamp ----------------------------------------------------------------

TEST_F(SayaCodeEntryTest, StampSteps) {
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  // today is 2024-06-17 (a Monday)
  const struct {
    // Shift steps to the previous trading day and Ctrl to the next, skipping weekends and
    // holidays: 2024-07-01 is a Monday, so Shift gives Friday 06-28, and Ctrl on 2024-12-31 passes
    // the New Year closure to 2025-01-06. A five-digit code reads as year, month, day: 24612 is
    // 2024-06-12, while 24150 would be day 50 and 24003 month 0, so neither holds a date.
    const char* what;
    int32_t before;
    uint8_t shift;
    int32_t after;
    bool told;
  } cases[] = {
      {"plain on 0: today", 0, 0, 20240617, false},
      {"plain on -1: today", -1, 0, 20240617, false},
      {"plain on an old code 23-05-10: today", 23510, 0, 20240617, false},
      {"Shift across a month end", 20240701, platform::ssShift, 20240628, false},
      {"Ctrl across a year end", 20241231, platform::ssCtrl, 20250106, false},
      {"Shift on 0: the trading day before today", 0, platform::ssShift, 20240614, false},
      {"Ctrl on an old code reads this year's date", 24612, platform::ssCtrl, 20240613, false},
      {"Shift+Ctrl: -1", 20240617, platform::ssShift | platform::ssCtrl, -1, false},
      {"Alt on a date: 0", 20240617, platform::ssAlt, 0, false},
      {"Alt on a plain number leaves it", 24003, platform::ssAlt, 24003, true},
      {"Shift on a number holding no date changes nothing and says so", 24150, platform::ssShift, 24150, true},
      {"Ctrl on a full stamp with day 31 of June: unchanged", 20240631, platform::ssCtrl, 20240631, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ask.shown.clear();
    SayaListTable[1].TamaNo = c.before;
    // The starting number is put in the file as well, so a refused stamp can be checked against a
    // known saved value.
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    SayaTamaNoStamp(c.shift, ask);
    EXPECT_EQ(c.after, SayaListTable[1].TamaNo);
    EXPECT_EQ(c.told, !ask.shown.empty());
    // Memory is wiped so that the number checked next can come from the file alone.
    SayaListClear(0, SayaListMax);
    ASSERT_TRUE(SayaListLoad());
    EXPECT_EQ(c.after, SayaListTable[1].TamaNo);  // saved (or the file left as it was)
  }
}

// ---- past generations -------------------------------------------------------------------------

class SayaGenerationTest : public SayaStoreTest {
 protected:
  void SetUp() override {
    SayaStoreTest::SetUp();
    LatestDataDate = Day(2024, 6, 17);
    // 1301 has bars in the live files and in the 2020 and 2023 daily generations; 1332 only live
    auto bars = [](int32_t last, int32_t close) {
      std::vector<KabukaBarRecordType> out;
      // One flat close per series, different for the live files (500) and the two generations (400
      // and 450).
      for (int32_t d : TradingDays(last, 50)) out.push_back(Bar(d, close));
      return out;
    };
    WriteStore({{"", 1000, {{1301, 1, bars(Day(2024, 6, 17), 500)}, {1332, 2, bars(Day(2024, 6, 17), 300)}}},
                {"日足20/", 1000, {{1301, 1, bars(Day(2022, 12, 30), 400)}}},
                {"日足23/", 1000, {{1301, 1, bars(Day(2025, 12, 30), 450)}}}},
               {Stock(1301, "潮見", 1, 100), Stock(1332, "シラハマ", 2, 100), Stock(1333, "マルセ", 3, 100)});
  }
  void Current(int32_t code, int32_t slot) {
    CurMeigaraCode = code;
    CurMeigaraSlot = slot;
  }
};

// Generation -1 stands for the live files. Newer goes from there to the lowest generation and
// wraps after the highest; older runs the same ring backwards. The first loop ends on -1, which is
// where the second one starts.
TEST_F(SayaGenerationTest, NewerAndOlderStepThroughTheGenerationsWithBars) {
  Current(1301, 1);
  std::vector<int32_t> newer;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(SayaKakoAshiNewer());
    newer.push_back(HiashiGeneration);
  }
  EXPECT_EQ((std::vector<int32_t>{20, 23, -1}), newer);
  std::vector<int32_t> older;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(SayaKakoAshiOlder());
    older.push_back(HiashiGeneration);
  }
  EXPECT_EQ((std::vector<int32_t>{23, 20, -1}), older);  // below the lower bound: the live files
}

TEST_F(SayaGenerationTest, ALegWithoutBarsEndsAfterOneRoundOnTheLiveFiles) {
  Current(1333, 3);  // listed, but in no price file
  EXPECT_FALSE(SayaKakoAshiNewer());
  EXPECT_EQ(-1, HiashiGeneration);
  EXPECT_FALSE(SayaKakoAshiOlder());
  EXPECT_EQ(-1, HiashiGeneration);
  // Starting inside a generation shows that a failed search goes back to the live files and does
  // not stay at 20.
  HiashiGeneration = 20;
  EXPECT_FALSE(SayaKakoAshiNewer());
  EXPECT_EQ(-1, HiashiGeneration);
}

TEST_F(SayaGenerationTest, WeeklyGenerations) {
  // With weekly bars the stepping works on ShuashiGeneration, not on HiashiGeneration.
  CurAshi = AshiType::Week;
  // Two-digit years fall in different centuries: 8 is 2008, 90 is 1990.
  EXPECT_EQ(2008, SayaGenerationYear(8));
  EXPECT_EQ(1990, SayaGenerationYear(90));
  Current(1333, 3);
  EXPECT_FALSE(SayaKakoAshiNewer());
  EXPECT_EQ(-1, ShuashiGeneration);
}

TEST_F(SayaGenerationTest, PastBarsForBothLegs) {
  ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
  SayaListPath = SayaFolder + "鞘基本.TRY";
  SayaListTable[1] = Pair(1301, 1332, 1, 1);
  SayaListCount = 1;
  CurSayaIndex = 1;
  ListTitle = "総銘柄";
  ASSERT_TRUE(MeigaraListLoad());
  // leg A finds 2020; leg B has nothing there and steps on by itself to the live files
  SayaKakoAshiSet();
  EXPECT_EQ(-1, HiashiGeneration);
  // Leg B is handled last, so its code is left as the current stock.
  EXPECT_EQ(1332, CurMeigaraCode);
}

}  // namespace
