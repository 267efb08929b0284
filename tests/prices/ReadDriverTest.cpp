// The read driver: stops, the scheduled read and the window hand-over.
#include <gtest/gtest.h>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "PriceFixture.h"
#include "app/Navigator.h"

using namespace prices_test;

namespace {

std::string DayLine(int32_t date, int32_t code, const std::string& prices) {
  return DateToYyyymmdd(date) + "," + std::to_string(code) + ",,銘柄,東証PRM," + prices;
}

class ReadDriverTest : public PriceStoreTest {
 protected:
  void SetUp() override {
    PriceStoreTest::SetUp();
    WriteList({{1001, 1, "日経平均"}, {1301, 2, "潮見"}, {9997, 1, "ワカバヤ"}});
    WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
    platform::SetFixedClock(Day(2023, 12, 14), 18, 0);
    for (int32_t d : {Day(2023, 12, 13), Day(2023, 12, 14)})
      WriteDayFile(d, {DayLine(d, 1001, "100,110,90,105,5"), DayLine(d, 1301, "200,210,190,205,6"),
                       DayLine(d, 9997, "1,1,1,1,1")});
  }
  int32_t JikaOnDisk(int32_t code) {
    EXPECT_TRUE(MeigaraListLoad());
    return MeigaraList[MeigaraIndexSearch(code)].Jika;
  }
};

// A stop inside the import still closes the price files and saves the list.
TEST_F(ReadDriverTest, InterruptedReadClosesTheSetAndSavesTheList) {
  StopAfter pump(2);
  platform::SetEventPump(&pump);
  EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
  platform::SetEventPump(nullptr);
  EXPECT_EQ(KabukaReadDone, 0);
  for (int k = 1; k <= 4; ++k)
    for (int g = 1; g <= 9; ++g) EXPECT_FALSE(KabukaFileSet[k][g].IsOpen());
  EXPECT_EQ(JikaOnDisk(1001), 105);  // imported before the stop, and saved
  EXPECT_EQ(JikaOnDisk(9997), 0);
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 12));
  EXPECT_TRUE(platform::FileExists(DayFile(Day(2023, 12, 13))));

  // The next read resumes at the interrupted day.
  EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
  EXPECT_EQ(KabukaReadDone, 1);
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 14));
  EXPECT_EQ(JikaOnDisk(9997), 1);
}

TEST_F(ReadDriverTest, StopBeforeADayClosesTheSet) {
  struct StopNow : platform::EventPump {
    void ProcessMessages() override {
      if (KabukaYomikomiDate == Day(2023, 12, 14)) RunFlag = 0;
    }
    bool EscapePressed() override { return false; }
  } pump;
  platform::SetEventPump(&pump);
  EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
  platform::SetEventPump(nullptr);
  EXPECT_FALSE(KabukaFileSet[1][1].IsOpen());
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 13));
}

// A collector stopped by the user ends the read like Esc does.
TEST_F(ReadDriverTest, StoppedCollectorClosesTheSetAndSavesTheList) {
  EXPECT_TRUE(platform::DeleteFile(DayFile(Day(2023, 12, 14))));
  std::vector<int32_t> asked;
  KabukaCollectors.Latest = [&](platform::Asker&, uint8_t& stop) {
    const int32_t date = KabukaYomikomiDate;
    asked.push_back(date);
    stop = 1;
    return platform::Status();
  };
  EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
  EXPECT_EQ(asked, std::vector<int32_t>{Day(2023, 12, 14)});
  EXPECT_FALSE(KabukaFileSet[1][1].IsOpen());
  EXPECT_EQ(JikaOnDisk(1301), 205);
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 13));
  EXPECT_EQ(KabukaReadDone, 0);
}

// An error inside the read closes the price files and drops the day it was
// reading: neither its records nor its list changes reach the files.
TEST_F(ReadDriverTest, ErrorInsideTheReadClosesTheSet) {
  const int32_t jikaBefore = JikaOnDisk(1001);
  const uint16_t lastBefore = Header(1).LastDate;
  struct Fail : platform::EventPump {
    int n = 2;
    void ProcessMessages() override {
      if (--n == 0) throw std::runtime_error("disk gone");
    }
    bool EscapePressed() override { return false; }
  } pump;
  platform::SetEventPump(&pump);
  EXPECT_THROW((void)HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0), std::runtime_error);
  platform::SetEventPump(nullptr);
  EXPECT_FALSE(KabukaFileSet[1][1].IsOpen());
  EXPECT_EQ(JikaOnDisk(1001), jikaBefore);
  EXPECT_EQ(Header(1).LastDate, lastBefore);
}

// A read that fails after importing a day drops that day: the last day and
// ring position in memory go back to the stored ones, so the next read
// starts again at the dropped day.
TEST_F(ReadDriverTest, FailedReadPutsTheLastDayBackToTheStoredOne) {
  EXPECT_TRUE(platform::DeleteFile(DayFile(Day(2023, 12, 14))));
  KabukaCollectors.Latest = [&](platform::Asker&, uint8_t&) { return platform::Status::Error("収集に失敗しました。"); };
  EXPECT_FALSE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
  EXPECT_FALSE(KabukaFileSet[1][1].IsOpen());
  const KabukaHeaderRecordType h = Header(1);
  EXPECT_EQ(HiashiLastDate, h.LastDate);
  EXPECT_EQ(HiashiRingPos, h.DayRingPos);
  EXPECT_EQ(LatestDataDate, h.LastDate);

  // Read again with the day's file back: it is stored this time.
  const int32_t d = Day(2023, 12, 14);
  WriteDayFile(
      d, {DayLine(d, 1001, "100,110,90,105,5"), DayLine(d, 1301, "200,210,190,205,6"), DayLine(d, 9997, "1,1,1,1,1")});
  KabukaCollectors = {};  // the real collectors again
  EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 14));
  EXPECT_EQ(HiashiLastDate, Day(2023, 12, 14));
  EXPECT_EQ(Bar(1, 1001, 1, HiashiRingPos).Date, Day(2023, 12, 14));
  EXPECT_EQ(Bar(1, 1001, 1, HiashiRingPos - 1).Date, Day(2023, 12, 13));  // the dropped day is read again
}

// The scheduled read releases the window and never touches it afterwards.
TEST_F(ReadDriverTest, ScheduledReadLeavesTheReleasedWindowAlone) {
  bool exists = true, released = false;
  int touchedAfter = 0, titles = 0;
  auto touch = [&] {
    if (released) ++touchedAfter;
  };
  KabuGetWindow.Exists = [&] { return exists; };
  KabuGetWindow.Release = [&] {
    exists = false;
    released = true;
  };
  KabuGetWindow.Show = touch;
  KabuGetWindow.HideAutoGet = touch;
  KabuGetWindow.SetRunning = [&](bool) { touch(); };
  KabuGetWindow.AutoGetButton = [&](int32_t, int32_t, int32_t, const std::string&) { touch(); };
  KabuGetWindow.AutoGetLabels = [&](const std::string&, const std::string&) { touch(); };
  KabuGetWindow.Canvas = [&]() -> platform::Canvas* {
    touch();
    return nullptr;
  };
  nav::Register(nav::TitleDisp, [&] { ++titles; });
  TeisuRec.KabukaAutoGet = 1;
  TeisuRec.KabukaAutoGetTime = 0.5f;  // 12:00, already past
  TeisuRec.KabukaGetFlags = 8 | 4 | 2 | 1;
  LatestDataDate = Day(2023, 12, 12);
  EXPECT_TRUE(KabukaShutokuRun(velmora_test::TestAsker()).Ok());
  EXPECT_TRUE(released);
  EXPECT_EQ(touchedAfter, 0);
  EXPECT_EQ(titles, 1);
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 14));
  EXPECT_EQ(TeisuRec.KabukaGetFlags & 15, 0);  // one-shot options cleared
  EXPECT_EQ(TeisuRec.KabukaAutoGet & 2, 2);
}

TEST_F(ReadDriverTest, ScheduledReadOnAHoliday) {
  std::string caption;
  KabuGetWindow.Exists = [] { return true; };
  KabuGetWindow.AutoGetButton = [&](int32_t, int32_t, int32_t, const std::string& c) { caption = c; };
  TeisuRec.KabukaAutoGet = 1;
  TeisuRec.KabukaAutoGetTime = 0.75f;
  platform::SetFixedClock(Day(2023, 12, 16), 18, 0);  // Saturday
  EXPECT_TRUE(KabukaAutoShutoku(velmora_test::TestAsker()).Ok());
  EXPECT_EQ(caption, "本日は株式市場休日です。");
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 12));

  // The set time 0 switches the schedule off and reads nothing.
  TeisuRec.KabukaAutoGetTime = 0;
  EXPECT_TRUE(KabukaAutoShutoku(velmora_test::TestAsker()).Ok());
  EXPECT_EQ(TeisuRec.KabukaAutoGet & 1, 0);
}

}  // namespace

namespace {

// F2 pressed again while a read runs (its message loop) starts no second read
// inside the first: the open files stay open for the running read.
TEST_F(ReadDriverTest, NoSecondReadInsideARunningRead) {
  struct Again : platform::EventPump {
    int calls = 0;
    bool stillOpen = false;
    void ProcessMessages() override {
      if (++calls != 1) return;
      EXPECT_TRUE(KabukaShutokuRun(velmora_test::TestAsker()).Ok());
      EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
      stillOpen = KabukaFileSet[1][1].IsOpen();
    }
    bool EscapePressed() override { return false; }
  } pump;
  platform::SetEventPump(&pump);
  EXPECT_TRUE(KabukaShutokuRun(velmora_test::TestAsker()).Ok());
  platform::SetEventPump(nullptr);
  EXPECT_TRUE(pump.stillOpen);
  EXPECT_FALSE(KabukaFileSet[1][1].IsOpen());
  EXPECT_EQ(KabukaReadDone, 1);
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 14));
  EXPECT_EQ(JikaOnDisk(9997), 1);

  // Once it has ended a new read runs again.
  platform::SetFixedClock(Day(2023, 12, 15), 18, 0);
  const int32_t d = Day(2023, 12, 15);
  WriteDayFile(d, {DayLine(d, 1301, "300,310,290,305,6"), DayLine(d, 9997, "2,2,2,2,2")});
  EXPECT_TRUE(KabukaShutokuRun(velmora_test::TestAsker()).Ok());
  EXPECT_EQ(Header(1).LastDate, d);
}

}  // namespace
