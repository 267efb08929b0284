// The run that builds a per-code file, seen through its two users.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "PaceClock.h"
#include "RecordingCanvas.h"
#include "StoreFixture.h"
#include "platform/PacedPump.h"

TEST_F(StoreTest, NewPerCodeFilesShowTheirLabelAndCountTheCodes) {
  struct Case {
    const char* name;
    std::function<void(platform::Canvas*)> build;
    std::string label;
  } cases[] = {
      {"free lines", FreeLineFileCreate, "任意線データーＦｉｌｅの作成。　　　　　　"},
      {"trades", BaibaiFileMake, "売買データーＦｉｌｅの作成。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    velmora_test::RecordingCanvas canvas(1201, 901);
    StopAfter pump(3);
    platform::SetEventPump(&pump);
    c.build(&canvas);
    platform::SetEventPump(nullptr);
    // 1201 x 901: x = 550.5 -> 550 and 600.5 -> 600 (to even), y = 135.15 -> 135
    const std::vector<velmora_test::RecordingCanvas::Text> expected = {
        {550, 135, "ファイル構造を作成しています"},
        {550, 155, c.label},
        {600, 185, "1001"},
        {600, 185, "1002"},
        {600, 185, "1003"},
        {600, 185, "1004"},
    };
    EXPECT_EQ(canvas.texts, expected);
    EXPECT_EQ(RunFlag, 0);
  }
}

using velmora_test::PaceTestClock;

// With a window the loop turns by time while a per-code file is made, not at
// each of its 9,000 codes: each turn repaints the window and waits for the
// display, which at every code cost more than making the file. The time is
// the test's clock, a millisecond a reading: 9,000 codes take 9 seconds of
// it, in which a pace of 50 ms turns the loop no more than 181 times.
TEST_F(StoreTest, PerCodeFilesTurnTheLoopByTimeWithAPace) {
  struct Counting : platform::EventPump {
    int turns = 0;
    void ProcessMessages() override { ++turns; }
    bool EscapePressed() override { return false; }
  };
  const std::pair<const char*, std::function<void()>> builds[] = {
      {"free lines", [] { EXPECT_TRUE(FreeLineFileCreate(nullptr)); }},
      {"trades", [] { EXPECT_TRUE(BaibaiFileMake(nullptr)); }},
  };
  for (const auto& [name, build] : builds) {
    SCOPED_TRACE(name);
    Counting pump;
    platform::SetEventPump(&pump);
    platform::SetPumpPace(std::chrono::milliseconds(50));
    int64_t ms = 0;
    {
      PaceTestClock clock(std::chrono::milliseconds(1));
      build();
      ms = clock.Elapsed();
    }
    platform::SetPumpPace(std::chrono::milliseconds(0));
    platform::SetEventPump(nullptr);
    EXPECT_EQ(RunFlag, 1);
    EXPECT_GE(pump.turns, 1);
    EXPECT_LE(pump.turns, 1 + ms / 50) << ms << " ms";
  }
}

// With a pace the counter is drawn just before each turn of the loop (the
// turn shows it) and at the last code, not at each of the 9,000 codes: every
// picture a turn shows holds the code written last. The pace's clock is the
// test's, 10 ms a reading against a pace of 20 ms: a loop that read the
// clock once to draw and again to turn would turn, every other time, on a
// reading that did not draw, and show the code of the turn before.
TEST_F(StoreTest, PerCodeFileCounterIsDrawnForTheTurnsThatShowIt) {
  struct Watching : platform::EventPump {
    velmora_test::RecordingCanvas* canvas = nullptr;
    std::vector<std::string> shown;  // the counter at each turn
    void ProcessMessages() override {
      shown.push_back(canvas->texts.empty() ? std::string() : canvas->texts.back().text);
    }
    bool EscapePressed() override { return false; }
  };
  velmora_test::RecordingCanvas canvas(1201, 901);
  Watching pump;
  pump.canvas = &canvas;
  platform::SetEventPump(&pump);
  platform::SetPumpPace(std::chrono::milliseconds(20));
  {
    PaceTestClock clock(std::chrono::milliseconds(10));
    EXPECT_TRUE(BaibaiFileMake(&canvas));
  }
  platform::SetPumpPace(std::chrono::milliseconds(0));
  platform::SetEventPump(nullptr);
  ASSERT_GE(canvas.texts.size(), 3u);
  EXPECT_EQ(canvas.texts.back().text, "9999");
  const size_t counters = canvas.texts.size() - 2;  // after the heading and the label
  EXPECT_LE(counters, pump.shown.size() + 1);
  ASSERT_GT(pump.shown.size(), 100u) << "the loop hardly turned";
  EXPECT_EQ(pump.shown.front(), "1001") << "the first code turns the loop";
  for (size_t i = 0; i < pump.shown.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(pump.shown[i].size(), 4u);
    // what the turn shows is the code written last: the file's codes so far
    if (i > 0) {
      ASSERT_LT(std::stoi(pump.shown[i - 1]), std::stoi(pump.shown[i]));
    }
  }
}
