/*
 * Runs the creation of a whole empty price store and checks what it leaves on disk and in memory.
 * The fixture saves a small stock list and an older trade file, then drives the run with scripted
 * answers and a fake Escape key. The tests cover a full run, the first start-up after it, and
 * stops at different stages, where older data must survive. One further test checks the start-up's
 * ring upkeep on hand-written headers without creating a store.
 */
#include "FileHelpers.h"
#include "KabukaTestUtil.h"
#include "ScriptedDialogs.h"
#include "store/GyosekIO.h"
#include "store/ListIO.h"
#include "util/DateCalc.h"

using namespace kabuka_test;
using velmora_test::ScriptedDialogs;

namespace {

// A run that gets past its first two questions ends with one of these messages; a No to either of
// them shows neither.
const char* const kDone = "株式データー格納領域の作成が終了しました。メニューに戻ります。";
const char* const kStopped = "株式データー格納領域の作成が中断されました。メニューに戻ります。";
// One block of records per code from 1001 to 9999, which makes 8999.
constexpr int kCodes = 9999 - 1001 + 1;

class KabukaCreateTest : public KabukaStoreTest {
 protected:
  // Counts how often the run asks for the price reader to be opened again.
  int reopened = 0;
  void SetUp() override {
    KabukaStoreTest::SetUp();
    // The master list, out of code order.
    app::Renew(ListState);
    const struct { uint16_t code, slot; const char* name; } list[] = {
        {7267, 2, "カザミ"}, {1301, 1, "潮見"}, {7203, 1, "ミナト"}};
    int i = 0;
    for (auto& l : list) {
      ++i;
      MeigaraList[i] = {};
      MeigaraList[i].Code = l.code;
      MeigaraList[i].Slot = l.slot;
      MeigaraList[i].Name.Set(l.name);
    }
    // This entry lies beyond MeigaraCount, which stays at 3.
    MeigaraList[4] = {};
    MeigaraList[4].Code = 9999;
    MeigaraCount = 3;
    EXPECT_TRUE(MeigaraListFileSave(MeigaraListPath()));
    // Clearing the list in memory after saving it means the run has to work from the file.
    app::Renew(ListState);
    ASSERT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
    // An existing trade file with known content; a stopped run must leave it as it is.
    ASSERT_TRUE(platform::WriteWholeFile(TamaKirokuFolder + "売買070920.dat", "user trades"));
  }
  // Returns true for a finished run and false for one the user stopped. A failure status is a test
  // error of its own, so it cannot pass for a stop.
  bool Run() {
    KabukaCreateView view;
    view.ReopenPriceRead = [this] { ++reopened; };
    // Questions and messages go through the platform dialogs, where ScriptedDialogs answers and
    // records them.
    view.Ask = [](const std::string& q) { return platform::AskYesNo(q); };
    view.Tell = [](const std::string& m) { platform::ShowMessage(m); };
    const platform::Result<bool> r = KabukaStoreCreate(view);
    EXPECT_TRUE(r) << r.status().Text();
    return r && r.Value();
  }
  // Checks the state after a stop: the trade file is unchanged, no work files ending in ~ remain,
  // and the price, margin and results files of the nine groups are closed.
  void ExpectNothingLeftBehind() {
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(TamaKirokuFolder + "売買070920.dat", bytes));
    EXPECT_EQ(bytes, "user trades");
    EXPECT_TRUE(platform::FindFiles(DataFolder, "*~").empty());
    EXPECT_TRUE(platform::FindFiles(TamaKirokuFolder, "*~").empty());
    for (int g = 1; g <= 9; ++g) {
      for (int k = 1; k <= 4; ++k) EXPECT_FALSE(KabukaFileSet[k][g].IsOpen());
      EXPECT_FALSE(SinyouZanFileSet[g].IsOpen());
      EXPECT_FALSE(GyosekiFiles[g].IsOpen());
    }
  }
};

}  // namespace

TEST_F(KabukaCreateTest, FullRunWritesEmptyBlocksHeadersAndSideFiles) {
  ASSERT_TRUE(platform::WriteWholeFile(Path("RegFreeLine.dat"), "my lines"));
  ASSERT_TRUE(platform::WriteWholeFile(Path("売買.dat"), "old"));
  ScriptedDialogs dialogs;
  // The third Yes is the one for the stock list.
  dialogs.Yes().Yes().Yes();
  EXPECT_TRUE(Run());
  EXPECT_TRUE(dialogs.Saw(kDone));
  EXPECT_EQ(reopened, 1);
  EXPECT_FALSE(platform::FileExists(Path("売買.dat")));

  // Trade records: 14 per code, the owning code in the 14th.
  EXPECT_EQ(platform::FileSize(TamaKirokuFolder + "売買070920.dat"), (int64_t(kCodes) * 14 + 1) * 48);
  platform::RecordFile trades(48);
  ASSERT_TRUE(trades.OpenRead(TamaKirokuFolder + "売買070920.dat"));
  uint8_t rec[48];
  // Code 7203 is 6202 codes after 1001, so its block ends at record 6202 * 14 + 14 = 86842.
  ASSERT_TRUE(velmora_test::ReadRecord(trades, (7203 - 1001) * 14 + 14, rec));
  EXPECT_EQ(rec[0] | rec[1] << 8, 7203);
  ASSERT_TRUE(velmora_test::ReadRecord(trades, (7203 - 1001) * 14 + 13, rec));
  EXPECT_EQ(rec[0] | rec[1] << 8, 0);
  trades.Close();
  // The user's free lines are kept.
  std::string lines;
  ASSERT_TRUE(platform::ReadWholeFile(Path("RegFreeLine.dat"), lines));
  EXPECT_EQ(lines, "my lines");

  // Headers: daily and weekly at 1000; monthly and yearly 1000 at +2 and 0 at +4.
  EXPECT_EQ(GetHeader("株日_1.DAY").DayRingPos, 1000);
  EXPECT_EQ(GetHeader("株日_1.DAY").RingPos, 1000);
  for (const char* file : {"株月_1.MON", "株年_1.NEN"}) {
    SCOPED_TRACE(file);
    // The header is read through the bar layout, where OpenDelta covers bytes 2 and 3. Comparing
    // the whole record also proves that the remaining bytes are zero.
    KabukaDiskRecordType head = GetRecord(file, 1);
    KabukaDiskRecordType expected{};
    expected.OpenDelta = 1000;
    EXPECT_EQ(std::memcmp(&head, &expected, sizeof head), 0);
  }
  // Blocks of every stock in every kind.
  struct { const char* file; int32_t m; } kinds[] = {
      {"株日_7.DAY", 1000}, {"株週_7.WEK", 1000}, {"株月_7.MON", 1000}, {"株年_7.NEN", 100}};
  for (auto k : kinds) {
    SCOPED_TRACE(k.file);
    // Ring position 0 is the block's own head, holding the code, the slot and the file number. For
    // slot 2 it is record 1003 in a ring of 1000, and record 103 in the yearly ring of 100.
    KabukaDiskRecordType head = GetRecord(k.file, RecNo(2, 0, k.m));
    EXPECT_EQ(head.Date, 7267);
    EXPECT_EQ(head.OpenDelta, 2);
    EXPECT_EQ(head.HighDelta, 7);
    // The file ends exactly after slot 2's last ring record, so nothing is written for higher
    // slots.
    EXPECT_EQ(platform::FileSize(Path(k.file)), (RecNo(2, k.m, k.m) + 1) * 24);
    EXPECT_EQ(GetRecord(k.file, RecNo(2, k.m, k.m)).Date, 0);
  }
  EXPECT_EQ(platform::FileSize(Path("信週_7.WEK")), (RecNo(2, 1000) + 1) * 12);
  // Results blocks are 201 records long; slot 2 ends at record 403, which gives 404 places of 52
  // bytes.
  EXPECT_EQ(platform::FileSize(Path("業績_7.DAT")), (int64_t(1) * 201 + 2 + 200 + 1) * 52);
  EXPECT_EQ(CurAshi, AshiType::Week);
  // Stocks are handled in code order, so 7267 is the last one although it came first in the saved
  // list.
  EXPECT_EQ(CurMeigaraCode, 7267);
  EXPECT_EQ(CurMeigaraSlot, 2);
  EXPECT_EQ(MeigaraList[1].Code, 1301);
}

TEST_F(KabukaCreateTest, FirstStartUpAfterCreationSetsTheHeaderInMemory) {
  {
    ScriptedDialogs dialogs;
    dialogs.Yes().Yes().Yes();
    ASSERT_TRUE(Run());
  }
  // The files must be open before the upkeep can read the headers and rings.
  EXPECT_TRUE(KabukaFileSetOpen());
  EXPECT_TRUE(KabukaRingPosRebuild());
  KabukaFileSetClose();
  EXPECT_EQ(HiashiLastDate, Day(2023, 12, 30));
  EXPECT_EQ(LatestDataDate, Day(2023, 12, 30));
  EXPECT_EQ(HiashiRingPos, 1000);
  EXPECT_EQ(ShuashiRingPos, 1000);
  EXPECT_EQ(ShuashiLastDate, WeekLastTradingDay(Day(2023, 12, 30)));
  EXPECT_EQ(TukiashiLastDate, Day(2023, 12, 31));
  EXPECT_EQ(TukiashiRingPos, 0);  // the empty rings hold no such month
  EXPECT_EQ(NenashiLastDate, Day(2023, 12, 31));
  EXPECT_EQ(NenashiRingPos, 0);
  KabukaHeaderRecordType h = GetHeader("株日_1.DAY");
  // The empty header has been filled in on disk too, not just in memory.
  EXPECT_EQ(h.LastDate, Day(2023, 12, 30));
  EXPECT_EQ(h.PeriodDate, ShuashiLastDate);
}

TEST_F(KabukaCreateTest, RingUpkeepFindsTheNewestWeekAndMonthInTheRings) {
  const int32_t last = Day(2024, 6, 12);
  // The header points at week position 300 and the week of 6/7, but the newest day, 6/12, belongs
  // to the week of 6/14. The upkeep has to find that bar at 301, and likewise the June bar at 91
  // after the header's 90.
  PutHeader("株日_1.DAY", 812, 300, uint16_t(last), Day(2024, 6, 7));
  PutHeader("株月_1.MON", 0, 90, 0, Day(2024, 5, 31));
  PutHeader("株年_1.NEN", 0, 7, 0, Day(2024, 5, 31));
  KabukaDiskRecordType w = Rec(Bar(Day(2024, 6, 14), 1, 1, 1, 1));
  PutRecord("株週_1.WEK", RecNo(1, 301), &w);
  KabukaDiskRecordType mo = Rec(Bar(Day(2024, 6, 30), 1, 1, 1, 1));
  PutRecord("株月_1.MON", RecNo(1, 91), &mo);
  EXPECT_TRUE(KabukaFileSetOpen());
  EXPECT_TRUE(KabukaRingPosRebuild());
  KabukaFileSetClose();
  EXPECT_EQ(HiashiLastDate, last);
  EXPECT_EQ(HiashiRingPos, 812);
  EXPECT_EQ(ShuashiLastDate, Day(2024, 6, 14));
  EXPECT_EQ(ShuashiRingPos, 301);
  // Monthly bars carry the calendar month end, here a Sunday, and not the last trading day.
  EXPECT_EQ(TukiashiLastDate, Day(2024, 6, 30));
  EXPECT_EQ(TukiashiRingPos, 91);
  EXPECT_EQ(NenashiRingPos, 7);  // no yearly bar with that date: the header's position stays
  // Dates that were set are not written back by the upkeep.
  EXPECT_EQ(GetHeader("株日_1.DAY").PeriodDate, Day(2024, 6, 7));
}

TEST_F(KabukaCreateTest, EveryStopLeavesTheOldFilesAndNoOpenFiles) {
  struct Case {
    const char* what;
    int escAfter;  // Esc is seen after this many key tests
    int yes;       // Yes answers
    bool no;       // then a No
    bool pricesStarted;
  };
  // The key is tested once per code in the first two passes, so 100 falls in the first, 8999 + 10
  // in the second, and 2 * 8999 lets both finish. The last case has to stay last: it leaves price
  // files in the shared folder, and the earlier ones expect none.
  const Case cases[] = {
      {"Esc while writing trade records", 100, 2, false, false},
      {"Esc while writing free lines", kCodes + 10, 2, false, false},
      {"No to the stock list", -1, 2, true, false},
      {"Esc in the stock loop", 2 * kCodes, 3, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The pump and the globals carry over from case to case, so each is reset before the next run.
    pump.escAfter = c.escAfter;
    pump.calls = 0;
    RunFlag = 1;
    reopened = 0;
    CurMeigaraCode = 0;
    {
      ScriptedDialogs dialogs;
      for (int i = 0; i < c.yes; ++i) dialogs.Yes();
      if (c.no) dialogs.No();
      EXPECT_FALSE(Run());
      EXPECT_TRUE(dialogs.Saw(kStopped));
      EXPECT_FALSE(dialogs.Saw(kDone));
    }
    ExpectNothingLeftBehind();
    // Even the stop in the stock loop, after the free lines were written, must not leave the
    // finished file under its real name.
    EXPECT_FALSE(platform::FileExists(Path("RegFreeLine.dat")));
    EXPECT_EQ(platform::FileExists(Path("株日_1.DAY")), c.pricesStarted);
    if (c.pricesStarted) {
      EXPECT_EQ(CurMeigaraCode, 1301);  // the loop ended after the first stock
      // The file for the 7000 codes has been created, but the loop stopped before writing a stock
      // into it.
      EXPECT_EQ(platform::FileSize(Path("株日_7.DAY")), 0);
      EXPECT_EQ(reopened, 1);
    }
  }
}

TEST_F(KabukaCreateTest, EscInTheStockLoopLeavesTheOldHeadersWithTheStocksNotReached) {
  // An existing store: header at daily position 500, and 7203's newest day there.
  PutHeader("株日_1.DAY", 500, 200, uint16_t(Day(2024, 6, 14)), Day(2024, 6, 14));
  PutHeader("株月_1.MON", 1000, 6, 0, Day(2024, 5, 31));
  PutHeader("株年_1.NEN", 1000, 40, 0, Day(2024, 5, 31));
  KabukaDiskRecordType newest = Rec(Bar(Day(2024, 6, 14), 2500, 2600, 2400, 2550, 1000));
  PutRecord("株日_7.DAY", RecNo(1, 500), &newest);
  // The first 48 bytes are the unused record 0 and the header in record 1.
  auto headers = [&] {
    return Bytes("株日_1.DAY").substr(0, 48) + Bytes("株月_1.MON").substr(0, 48) +
           Bytes("株年_1.NEN").substr(0, 48);
  };
  const std::string oldHeaders = headers();
  const std::string toyota = Bytes("株日_7.DAY");
  pump.escAfter = 2 * kCodes;  // Esc after the first stock (1301)
  {
    ScriptedDialogs dialogs;
    dialogs.Yes().Yes().Yes();
    EXPECT_FALSE(Run());
    EXPECT_TRUE(dialogs.Saw(kStopped));
  }
  EXPECT_EQ(CurMeigaraCode, 1301);
  EXPECT_TRUE(headers() == oldHeaders);
  EXPECT_TRUE(Bytes("株日_7.DAY") == toyota);
  CurAshi = AshiType::Day;
  // Under the old header, ring position 500 loads as bar 1000. Had the header been reset to
  // position 1000, the same record would belong to bar 500.
  EXPECT_TRUE(KabukaLoad(7203, 1, 1000, 1000));
  EXPECT_EQ(BarArray[1000].Close, 2550);
}

TEST_F(KabukaCreateTest, NoToTheFirstQuestionsDoesNothing) {
  for (int yes = 0; yes <= 1; ++yes) {
    ScriptedDialogs dialogs;
    if (yes) dialogs.Yes();
    dialogs.No();
    EXPECT_FALSE(Run());
    // The count covers the questions alone, so no closing message was shown.
    EXPECT_EQ(dialogs.Shown().size(), size_t(yes + 1));
  }
  ExpectNothingLeftBehind();
  EXPECT_TRUE(platform::FindFiles(DataFolder, "株*").empty());
}
