// The message loop during a daily read: at every stored line without a
// window, by time through the window (each turn polls the display); a stop
// taken in a turn still ends the import inside the day file.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "PaceClock.h"
#include "PriceFixture.h"
#include "RecordingCanvas.h"
#include "prices/KabukaGtState.h"
#include "util/DateCalc.h"

using namespace prices_test;

namespace {

// Counts the turns of the message loop; `onTurn` runs in each.
struct CountingPump : platform::EventPump {
  int turns = 0;
  std::function<void()> onTurn;
  void ProcessMessages() override {
    ++turns;
    if (onTurn) onTurn();
  }
  bool EscapePressed() override { return false; }
};

class ReadPumpTest : public PriceStoreTest {
 protected:
  std::vector<int32_t> codes;
  const int32_t day = Day(2023, 12, 13);

  void SetUp() override {
    PriceStoreTest::SetUp();
    // 3,000 stocks over the groups, 1001 first and 9997 last, as a day file has them.
    std::vector<StockDef> list{{1001, 1, "日経平均"}};
    int slotOf[10] = {0, 1};
    for (int32_t c = 1301; list.size() < 2999; c += 2) list.push_back({c, ++slotOf[c / 1000], "銘柄"});
    list.push_back({9997, ++slotOf[9], "ワカバヤ"});
    for (const StockDef& s : list) codes.push_back(s.code);
    WriteList(list);
    WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
    platform::SetFixedClock(day, 18, 0);
    std::vector<std::string> lines;
    for (int32_t c : codes)
      lines.push_back(DateToYyyymmdd(day) + "," + std::to_string(c) + ",,銘柄,東証PRM,100,110,90,105,5");
    WriteDayFile(day, lines);
  }
};

// Without a pump interval every stored line turns the loop (as tests and the
// windowless read rely on); with the window's 50 ms a read of thousands of
// lines turns it a few times, and still at least once per day file. The time
// is the test's clock, a millisecond a reading, whatever the machine's speed.
TEST_F(ReadPumpTest, TheLoopTurnsByTimeThroughTheWindow) {
  struct Case {
    int intervalMs;
    bool everyLine;
  } cases[] = {{0, true}, {50, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intervalMs);
    WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
    std::vector<std::string> lines;
    for (int32_t code : codes)
      lines.push_back(DateToYyyymmdd(day) + "," + std::to_string(code) + ",,銘柄,東証PRM,100,110,90,105,5");
    WriteDayFile(day, lines);
    KabuGetWindow.PumpInterval = std::chrono::milliseconds(c.intervalMs);
    CountingPump pump;
    platform::SetEventPump(&pump);
    int64_t ms = 0;
    {
      velmora_test::PaceTestClock clock(std::chrono::milliseconds(1));
      EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
      ms = clock.Elapsed();
    }
    platform::SetEventPump(nullptr);
    EXPECT_EQ(KabukaReadDone, 1);
    EXPECT_EQ(Header(1).LastDate, day);
    const int n = static_cast<int>(codes.size());
    if (c.everyLine) {
      EXPECT_GE(pump.turns, n);
    } else {
      EXPECT_GE(pump.turns, 1);
      // A turn at the file's first line, one every 50 ms after it, and the
      // driver's own turn after the day.
      EXPECT_LE(pump.turns, 3 + ms / 50) << ms << " ms";
      EXPECT_LT(pump.turns * 20, n);
    }
  }
}

// Many small day files through the window: the loop still turns by time,
// not at every file or day (each turn repaints the window, and a turn per
// file cost more than the read itself on a display).
TEST_F(ReadPumpTest, ManyDayFilesTurnTheLoopByTimeNotPerFile) {
  std::vector<StockDef> list{{1001, 1, "日経平均"}, {1301, 1, "銘柄"}, {9997, 1, "ワカバヤ"}};
  WriteList(list);
  const int32_t first = Day(2023, 6, 1);
  WriteHeader(PrevTradingDay(first), 500, 300, 200, 50);
  int32_t last = first, files = 0;
  for (int32_t d = first; files < 40; d = NextTradingDay(d), ++files) {
    std::vector<std::string> lines;
    for (const StockDef& s : list)
      lines.push_back(DateToYyyymmdd(d) + "," + std::to_string(s.code) + ",,銘柄,東証PRM,100,110,90,105,5");
    WriteDayFile(d, lines);
    last = d;
  }
  platform::SetFixedClock(last, 18, 0);
  KabuGetWindow.PumpInterval = std::chrono::milliseconds(50);
  // the window's surface: the day's status rows are drawn when the loop turns
  // to show them, and the last day's at the end
  velmora_test::RecordingCanvas canvas{1200, 900};
  KabuGetWindow.Exists = [] { return true; };
  KabuGetWindow.Canvas = [&canvas]() -> platform::Canvas* { return &canvas; };
  CountingPump pump;
  platform::SetEventPump(&pump);
  int64_t ms = 0;
  {
    velmora_test::PaceTestClock clock(std::chrono::milliseconds(1));
    EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
    ms = clock.Elapsed();
  }
  platform::SetEventPump(nullptr);
  KabuGetWindow.Exists = nullptr;
  KabuGetWindow.Canvas = nullptr;
  EXPECT_EQ(KabukaReadDone, 1);
  EXPECT_EQ(Header(1).LastDate, last);
  EXPECT_GE(pump.turns, 1);
  EXPECT_LE(pump.turns, 2 + ms / 50) << files << " files in " << ms << " ms";
  int statusRows = 0;
  std::string lastShown;  // the date written after the row's label
  for (size_t i = 0; i + 1 < canvas.texts.size(); ++i)
    if (canvas.texts[i].text == "読込済株価期日 ") {
      ++statusRows;
      lastShown = canvas.texts[i + 1].text;
    }
  EXPECT_GE(statusRows, 1);
  EXPECT_LE(statusRows, 3 + ms / 50) << files << " files in " << ms << " ms";
  EXPECT_EQ(DateToYmd(last) + " ", lastShown);  // the row shows the last day read
}

// Day files of thousands of lines through the window: the import turns the
// loop between its lines, and whenever it turns, the status row names the
// last day stored so far, not the day the row was last drawn for.
TEST_F(ReadPumpTest, EveryTurnShowsTheLastDayStored) {
  const int32_t first = Day(2023, 12, 13);
  int32_t last = first;
  for (int files = 0; files < 12; ++files, last = NextTradingDay(last)) {
    std::vector<std::string> lines;
    for (int32_t c : codes)
      lines.push_back(DateToYyyymmdd(last) + "," + std::to_string(c) + ",,銘柄,東証PRM,100,110,90,105,5");
    WriteDayFile(last, lines);
  }
  last = PrevTradingDay(last);
  platform::SetFixedClock(last, 18, 0);
  KabuGetWindow.PumpInterval = std::chrono::milliseconds(5);
  velmora_test::RecordingCanvas canvas{1200, 900};
  KabuGetWindow.Exists = [] { return true; };
  KabuGetWindow.Canvas = [&canvas]() -> platform::Canvas* { return &canvas; };
  CountingPump pump;
  std::vector<std::string> behind;  // turns whose row named another day than the last stored
  pump.onTurn = [&] {
    std::string shown;
    for (size_t i = canvas.texts.size(); i-- > 1;)
      if (canvas.texts[i - 1].text == "読込済株価期日 ") {
        shown = canvas.texts[i].text;
        break;
      }
    if (shown != DateToYmd(HiashiLastDate) + " ") behind.push_back(shown + "/" + DateToYmd(HiashiLastDate));
  };
  platform::SetEventPump(&pump);
  {
    // a millisecond a reading: turns by time between the lines of each file
    velmora_test::PaceTestClock clock(std::chrono::milliseconds(1));
    EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
  }
  platform::SetEventPump(nullptr);
  KabuGetWindow.Exists = nullptr;
  KabuGetWindow.Canvas = nullptr;
  EXPECT_EQ(Header(1).LastDate, last);
  EXPECT_GT(pump.turns, 12);
  EXPECT_TRUE(behind.empty()) << behind.size() << " of " << pump.turns << " turns: " << ::testing::PrintToString(behind);
}

// A stop taken in a turn of the loop (Esc on the window) ends the read inside
// the day file though the loop turns by time: the lines before it are kept,
// the day is not advanced, and the next read takes the whole file.
TEST_F(ReadPumpTest, AStopInATimedTurnEndsTheImport) {
  KabuGetWindow.PumpInterval = std::chrono::milliseconds(50);
  CountingPump pump;
  pump.onTurn = [] { RunFlag = 0; };  // as Esc does in the window's key watch
  platform::SetEventPump(&pump);
  {
    velmora_test::PaceTestClock clock(std::chrono::milliseconds(1));
    EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
  }
  platform::SetEventPump(nullptr);
  EXPECT_EQ(pump.turns, 1);
  EXPECT_EQ(KabukaReadDone, 0);
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 12));
  EXPECT_TRUE(platform::FileExists(DayFile(day)));
  ASSERT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[MeigaraIndexSearch(1001)].Jika, 105);  // stored before the stop
  EXPECT_EQ(MeigaraList[MeigaraIndexSearch(9997)].Jika, 0);

  EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
  EXPECT_EQ(KabukaReadDone, 1);
  EXPECT_EQ(Header(1).LastDate, day);
  ASSERT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[MeigaraIndexSearch(9997)].Jika, 105);
}

}  // namespace
