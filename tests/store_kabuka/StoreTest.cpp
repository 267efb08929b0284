#include <sys/stat.h>

#include <cstring>
#include <optional>

#include "FileHelpers.h"
#include "KabukaTestUtil.h"
#include "ScriptedDialogs.h"
#include "StockSubject.h"
#include "store/GyosekIO.h"
#include "store/RecordWrites.h"  // the store's own writes by code, under test

using namespace kabuka_test;

namespace {

// A ring of 1000 daily records for slot `slot` of group 7 whose oldest bar sits
// right after header position `pos`: bar k (oldest first) has date base + k and low = its position.
class KabukaRingTest : public KabukaStoreTest {
 protected:
  void WriteMarkedRing(int32_t pos, int32_t slot = 1, int32_t m = 1000,
                       const std::string& file = "株日_7.DAY") {
    const int32_t base = Day(2020, 1, 1);
    platform::Transaction tx;
    for (int32_t k = 1; k <= m; ++k) {
      int32_t q = (pos + k - 1) % m + 1;
      KabukaDiskRecordType r = Rec(Bar(base + k, q + 5, q + 9, q, q + 3, float(k)));
      PutRecord(file, RecNo(slot, q, m), &r);
    }
    ASSERT_TRUE(tx.Commit());
  }
};

}  // namespace

TEST_F(KabukaRingTest, LoadReadsTheRingFromTheOldestPositionOn) {
  struct { int32_t pos; int32_t firstPos, lastPos; } cases[] = {
      {1000, 1, 1000}, {1, 2, 1}, {500, 501, 500}};
  for (auto c : cases) {
    SCOPED_TRACE(c.pos);
    PutHeader("株日_1.DAY", int16_t(c.pos), 0);
    WriteMarkedRing(c.pos, 3);
    EXPECT_TRUE(KabukaLoad(7203, 3, 1000, 1000));
    EXPECT_EQ(LoadedBarCount, 1000);
    EXPECT_EQ(ValidBarCount, 1000);
    EXPECT_EQ(BarArray[1].Low, c.firstPos);
    EXPECT_EQ(BarArray[1000].Low, c.lastPos);
    EXPECT_EQ(BarArray[1].Date, Day(2020, 1, 1) + 1);
    EXPECT_EQ(BarArray[1000].Date, Day(2020, 1, 1) + 1000);
    EXPECT_EQ(BarArray[1000].Close, c.lastPos + 3);
  }
}

TEST_F(KabukaRingTest, RingDateAndCloseOfTheKthBar) {
  PutHeader("株日_1.DAY", 1, 0);
  WriteMarkedRing(1, 2);
  const int32_t base = Day(2020, 1, 1);
  // The k-th bar (oldest first, 0 the newest) of slot 2, whose newest bar
  // sits at position 1; slot 5 lies past the end of the file, group 5 has no file.
  struct Row {
    int32_t code, slot, k;
    int32_t date;
    std::optional<int32_t> close;
  };
  const Row rows[] = {
      {7001, 2, 999, base + 999, 1000 + 3},  // position 1000
      {7001, 2, 1000, base + 1000, 1 + 3},   // position 1
      {7001, 2, 0, base + 1000, 1 + 3},
      {7001, 2, 1, base + 1, 2 + 3},  // position 2
      {7001, 5, 1, 0, std::nullopt},
      {5001, 2, 1, 0, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.code) + " slot " + std::to_string(r.slot) + " bar " + std::to_string(r.k));
    const auto date = KabukaRingDateRead(r.code, r.slot, r.k);
    ASSERT_TRUE(date) << date.status().Text();
    EXPECT_EQ(date.Value(), r.date);
    const auto close = KabukaRingCloseRead(r.code, r.slot, r.k);
    ASSERT_TRUE(close) << close.status().Text();
    EXPECT_EQ(close.Value(), r.close);
    const store::Shown<int32_t> shown = KabukaRingCloseForShow(r.code, r.slot, r.k);
    EXPECT_EQ(shown.value, r.close);
    EXPECT_FALSE(shown.Failed());
    EXPECT_EQ(KabukaRingDateForShow(r.code, r.slot, r.k).value,
              r.date == 0 ? std::nullopt : std::optional<int32_t>(r.date));
  }
  ASSERT_TRUE(KabukaRingCloseRead(7001, 2, 999));
  EXPECT_EQ(BarArray[0].Low, 1000);  // decoded into bar 0
  // bar 1001: the live quote in memory, none while it has no date
  BarArray[1001].Close = 4321;
  EXPECT_EQ(KabukaRingCloseRead(7001, 2, 1001).Value(), std::nullopt);
  BarArray[1001].Date = static_cast<uint16_t>(base + 1001);
  EXPECT_EQ(KabukaRingCloseRead(7001, 2, 1001).Value(), 4321);
}

// A ring position or a record that cannot be read is the failure, naming its
// file, never a bar that is not there; what is only shown is a blank that
// says why.
TEST_F(KabukaRingTest, AReadThatFailsIsNeverNoBar) {
  PutHeader("株日_1.DAY", 1, 0);
  WriteMarkedRing(1, 2);
  struct Row {
    const char* file;
    int64_t from;
  };
  for (const Row& r : {Row{"株日_1.DAY", 24}, Row{"株日_7.DAY", RecNo(2, 1) * 24}}) {
    SCOPED_TRACE(r.file);
    platform::FailReadsFrom(Path(r.file), r.from);
    const auto date = KabukaRingDateRead(7001, 2, 0);
    const auto close = KabukaRingCloseRead(7001, 2, 0);
    const auto pos = KabukaRingPosRead(0);
    const store::Shown<int32_t> shownClose = KabukaRingCloseForShow(7001, 2, 0);
    const store::Shown<int32_t> shownDate = KabukaRingDateForShow(7001, 2, 0);
    platform::FailReadsFrom("", -1);
    ASSERT_FALSE(date);
    ASSERT_FALSE(close);
    EXPECT_NE(date.status().Text().find(r.file), std::string::npos) << date.status().Text();
    EXPECT_NE(close.status().Text().find(r.file), std::string::npos) << close.status().Text();
    EXPECT_EQ(bool(pos), std::string(r.file) != "株日_1.DAY");
    EXPECT_FALSE(shownClose.value);
    EXPECT_NE(shownClose.why.find(r.file), std::string::npos) << shownClose.why;
    EXPECT_FALSE(shownDate.value);
    EXPECT_NE(shownDate.why.find(r.file), std::string::npos) << shownDate.why;
  }
}

TEST_F(KabukaRingTest, PartialAndYearlyLoadsTouchOnlyTheirBars) {
  PutHeader("株日_1.DAY", 1000, 0);
  WriteMarkedRing(1000, 1);
  BarArray[900] = Bar(111, 1, 1, 1, 1);
  BarArray[1001] = Bar(222, 2, 2, 2, 2);
  EXPECT_TRUE(KabukaLoad(7001, 1, 100, 1000));
  EXPECT_EQ(BarArray[900].Date, 111);
  EXPECT_EQ(BarArray[901].Low, 901);
  EXPECT_EQ(BarArray[1000].Low, 1000);
  EXPECT_EQ(BarArray[1001].Date, 222);
  EXPECT_EQ(ValidBarCount, 100);

  CurAshi = AshiType::Year;
  PutHeader("株年_1.NEN", 0, 100);
  WriteMarkedRing(100, 1, 100, "株年_7.NEN");
  EXPECT_TRUE(KabukaLoad(7001, 1, 1000, 1000));
  EXPECT_EQ(LoadedBarCount, 100);
  EXPECT_EQ(ValidBarCount, 100);
  EXPECT_EQ(BarArray[1].Low, 1);
  EXPECT_EQ(BarArray[100].Low, 100);
}

TEST_F(KabukaRingTest, MissingFileClearsTheRequestedBarsOnly) {
  for (int i = 1; i <= 1001; ++i) BarArray[i] = Bar(5, 5, 5, 5, 5);
  EXPECT_TRUE(KabukaLoad(4001, 1, 500, 1000));
  EXPECT_EQ(BarArray[500].Date, 5);
  EXPECT_EQ(BarArray[501].Date, 0);
  EXPECT_EQ(BarArray[1000].Close, 0);
  EXPECT_EQ(BarArray[1001].Date, 5);
}

TEST_F(KabukaRingTest, UnreadableRecordsAreRewrittenAsZeros) {
  PutHeader("株日_1.DAY", 1000, 0);
  // Slot 1 holds only positions 1..10; the rest of the ring lies past the end of the file.
  for (int32_t q = 1; q <= 10; ++q) {
    KabukaDiskRecordType r = Rec(Bar(Day(2024, 6, 3) + q, 100, 100, 100, 100, 1));
    PutRecord("株日_7.DAY", RecNo(1, q), &r);
  }
  EXPECT_TRUE(KabukaLoad(7001, 1, 1000, 1000));
  EXPECT_EQ(ValidBarCount, 10);
  EXPECT_EQ(BarArray[10].Date, Day(2024, 6, 3) + 10);
  EXPECT_EQ(BarArray[11].Date, 0);
  EXPECT_EQ(platform::FileSize(Path("株日_7.DAY")), (RecNo(1, 1000) + 1) * 24);
}

TEST_F(KabukaRingTest, SplitsPutEarlierBarsOnTheNewShareBasis) {
  PutHeader("株日_1.DAY", 1000, 0);
  const int32_t base = Day(2020, 1, 1);
  for (int32_t q = 1; q <= 1000; ++q) {
    int16_t split = q == 600 ? 2000 : (q == 800 ? -10 : 0);
    KabukaDiskRecordType r = Rec(Bar(base + q, 1001, 1003, 999, 1001, 100, split));
    PutRecord("株日_7.DAY", RecNo(1, q), &r);
  }
  SplitAdjustOff = 0;
  EXPECT_TRUE(KabukaLoad(7001, 1, 1000, 1000));
  // Bars before 600 are divided by 2 and then by 10; bars 600..799 by 10.
  EXPECT_EQ(BarArray[599].Open, 1001 / 2 / 10);
  EXPECT_EQ(BarArray[599].Low, 999 / 2 / 10);
  EXPECT_EQ(BarArray[599].Volume, 100.0f * 2 * 10);
  EXPECT_EQ(BarArray[600].High, 1003 / 10);
  EXPECT_EQ(BarArray[600].Volume, 1000.0f);
  EXPECT_EQ(BarArray[600].SplitFactor, 1000);
  EXPECT_EQ(BarArray[800].Open, 1001);
  EXPECT_EQ(BarArray[800].SplitFactor, 1000);
  ASSERT_EQ(SplitEventCount, 2);
  EXPECT_EQ(int{SplitEventTable[1].Date}, base + 600);
  EXPECT_EQ(int{SplitEventTable[1].Factor}, 2000);
  EXPECT_EQ(int{SplitEventTable[2].Factor}, -10);

  SplitAdjustOff = 1;
  EXPECT_TRUE(KabukaLoad(7001, 1, 1000, 1000));
  EXPECT_EQ(BarArray[599].Open, 1001);
  EXPECT_EQ(BarArray[600].SplitFactor, 2000);
  EXPECT_EQ(SplitEventCount, 0);
}

TEST_F(KabukaStoreTest, FolderAndRingPositionFollowTheGeneration) {
  using enum AshiType;
  struct { AshiType ashi; int32_t gen; const char* folder; } cases[] = {
      {Day, -1, ""}, {Day, 0, ""}, {Day, 5, "日足05/"}, {Day, 23, "日足23/"},
      {Week, 9, "週足09/"}, {Week, 10, "週足10/"}, {Month, 23, ""}, {Year, 5, ""}};
  for (auto c : cases) {
    SCOPED_TRACE(std::string(AshiText(c.ashi)) + " " + std::to_string(c.gen));
    CurAshi = c.ashi;
    HiashiGeneration = ShuashiGeneration = c.gen;
    EXPECT_EQ(KabukaFolderGet(), DataFolder + c.folder);
  }
  CurAshi = AshiType::Day;
  HiashiGeneration = 0;
  KabukaFolderGet();
  EXPECT_EQ(HiashiGeneration, -1);

  HiashiGeneration = 20;
  EXPECT_EQ(KabukaRingPosRead(0).Value(), 1000);  // past generations end at 1000
  SetDataFolder(dir.path() + "/new");
  HiashiGeneration = -1;
  EXPECT_EQ(KabukaRingPosRead(0).Value(), 0);
  EXPECT_FALSE(platform::DirectoryExists(DataFolder));
  CurAshi = AshiType::Year;
  EXPECT_EQ(KabukaRingPosRead(1).Value(), 100);
  EXPECT_TRUE(platform::DirectoryExists(DataFolder));
}

TEST_F(KabukaStoreTest, RingPositionIsReadFromTheHeaderOfEachKind) {
  PutHeader("株日_1.DAY", 321, 654);
  PutHeader("株月_1.MON", 1, 77);
  PutHeader("株年_1.NEN", 1000, 42);
  using enum AshiType;
  struct { AshiType ashi; int32_t pos; } cases[] = {{Day, 321}, {Week, 654}, {Month, 77}, {Year, 42}};
  for (auto c : cases) {
    CurAshi = c.ashi;
    EXPECT_EQ(KabukaRingPosRead(0).Value(), c.pos) << AshiText(c.ashi);
  }
}

TEST_F(KabukaStoreTest, SaveIsRefusedWhileSplitAdjustmentIsOn) {
  velmora_test::ScriptedDialogs dialogs;
  PutHeader("株日_1.DAY", 1000, 0);
  const std::string before = Bytes("株日_1.DAY");
  SplitAdjustOff = 0;
  BarArray[1000] = Bar(Day(2024, 6, 14), 1, 1, 1, 1);
  EXPECT_EQ(KabukaSave(1301, 1).Message(), "Ｓａｖｅできません。株式分割割戻し中です。");
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_EQ(Bytes("株日_1.DAY"), before);
}

TEST_F(KabukaStoreTest, SaveUpdatesItsBlockInPlace) {
  PutHeader("株日_1.DAY", 1000, 0);
  // Three slots of group 2 with distinct contents.
  {
    platform::Transaction tx;
    for (int32_t slot = 1; slot <= 3; ++slot)
      for (int32_t q = 0; q <= 1000; ++q) {
        KabukaDiskRecordType r = Rec(Bar(slot * 100 + q % 7, slot, slot, slot, slot));
        PutRecord("株日_2.DAY", RecNo(slot, q), &r);
      }
    ASSERT_TRUE(tx.Commit());
  }
  struct stat before {};
  ASSERT_EQ(stat(Path("株日_2.DAY").c_str(), &before), 0);
  const std::string old = Bytes("株日_2.DAY");
  BarArrayClear(1, 1000);
  for (int i = 1; i <= 1000; ++i) BarArray[i] = Bar(Day(2020, 1, 1) + i, 9, 9, 9, 9);
  // Reference ring is empty, so the save writes one position ahead; the block stays the same.
  EXPECT_TRUE(KabukaSave(2002, 2));
  struct stat after {};
  ASSERT_EQ(stat(Path("株日_2.DAY").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  const std::string now = Bytes("株日_2.DAY");
  ASSERT_EQ(now.size(), old.size());
  const size_t blockStart = RecNo(2, 0) * 24, blockEnd = (RecNo(2, 1000) + 1) * 24;
  EXPECT_EQ(now.substr(0, blockStart), old.substr(0, blockStart));
  EXPECT_EQ(now.substr(blockEnd), old.substr(blockEnd));
  EXPECT_NE(now.substr(blockStart, blockEnd - blockStart), old.substr(blockStart, blockEnd - blockStart));
}

// The price grid saves the bars of the stock it shows (2002) while the list
// position stands on another (1301, moved by the chart or a list window): a
// bar above the price cap goes into today's anomaly file under 2002.
TEST_F(KabukaStoreTest, TheAnomalyLineOfASaveNamesTheStockSaved) {
  PutHeader("株日_1.DAY", 1000, 0);
  {
    platform::Transaction tx;
    const KabukaDiskRecordType r{};
    PutRecord("株日_2.DAY", RecNo(2, 1000), &r);
    ASSERT_TRUE(tx.Commit());
  }
  MeigaraCount = 2;
  MeigaraList[1].Code = 1301;
  MeigaraList[1].Slot = 1;
  MeigaraList[1].Name.Set("潮見");
  MeigaraList[2].Code = 2002;
  MeigaraList[2].Slot = 2;
  MeigaraList[2].Name.Set("日晴粉");
  CurMeigaraIndex = 1;
  BarArrayClear(1, 1000);
  for (int i = 1; i <= 1000; ++i) BarArray[i] = Bar(Day(2020, 1, 1) + i, 9, 9, 9, 9);
  BarArray[1000] = Bar(Day(2020, 1, 1) + 1000, 400000, 500000, 10, 20);  // open and high above the cap
  BarArray.Owner = BarArrayOwnerType{2002, 2, CurAshi, KabukaGenerationNow()};
  SplitAdjustOff = 1;

  ASSERT_TRUE(KabukaSave(velmora_test::StockSubject(2002, 2)));

  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(IjouKabukaLogPath(), lines));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].rfind("2002,日晴粉,Day,上限超過,", 0), 0u) << lines[1];
  int capped = 0;  // and the capped bar went into 2002's block
  for (int32_t p = 1; p <= 1000; ++p) capped += GetRecord("株日_2.DAY", RecNo(2, p)).OpenDelta == -32767;
  EXPECT_EQ(capped, 1);
}

TEST_F(KabukaStoreTest, FileSetOpensEveryGroupAndBlockWriterPlacesTheNewestBarAtThePosition) {
  EXPECT_TRUE(KabukaFileSetOpen());
  for (int g = 1; g <= 9; ++g) {
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(KabukaFileSet[k][g].IsOpen());
    EXPECT_TRUE(SinyouZanFileSet[g].IsOpen());
    EXPECT_TRUE(GyosekiFiles[g].IsOpen());
  }
  KabukaHeaderRecordType h{};
  h.DayRingPos = 700;
  h.RingPos = 1000;
  ASSERT_TRUE(KabukaFileSet[1][1].Write(1, &h));
  h.RingPos = 40;
  ASSERT_TRUE(KabukaFileSet[4][1].Write(1, &h));
  BarArrayClear(0, 1000);
  for (int i = 1; i <= 1000; ++i) BarArray[i] = Bar(Day(2020, 1, 1) + i, 20, 30, 10, 25, float(i));
  CurAshi = AshiType::Day;
  EXPECT_TRUE(KabukaBlockWrite(6502, 4));
  CurAshi = AshiType::Year;
  EXPECT_TRUE(KabukaBlockWrite(6502, 4));
  for (int r = 0; r <= 1000; ++r) SinyouZanTable[r] = {Day(2020, 1, 3) + 7 * r, float(r), 2.0f * r};
  EXPECT_TRUE(SinyouZanBlockWrite(6502, 4));
  KabukaFileSetClose();
  for (int g = 1; g <= 9; ++g) EXPECT_FALSE(KabukaFileSet[1][g].IsOpen());
  EXPECT_TRUE(platform::FileExists(Path("業績_9.DAT")));
  EXPECT_TRUE(platform::FileExists(Path("信週_9.WEK")));
  EXPECT_TRUE(platform::FileExists(Path("株年_9.NEN")));

  KabukaDiskRecordType head = GetRecord("株日_6.DAY", RecNo(4, 0));
  EXPECT_EQ(head.Date, 6502);
  EXPECT_EQ(head.OpenDelta, 4);
  EXPECT_EQ(head.HighDelta, 6);
  EXPECT_EQ(GetRecord("株日_6.DAY", RecNo(4, 700)).Date, Day(2020, 1, 1) + 1000);
  EXPECT_EQ(GetRecord("株日_6.DAY", RecNo(4, 701)).Date, Day(2020, 1, 1) + 1);
  EXPECT_EQ(GetRecord("株年_6.NEN", RecNo(4, 40, 100)).Date, Day(2020, 1, 1) + 100);
  EXPECT_EQ(GetRecord("株年_6.NEN", RecNo(4, 41, 100)).Date, Day(2020, 1, 1) + 1);

  // Margin ring follows the weekly position (+4 of the daily header).
  CurAshi = AshiType::Week;
  EXPECT_TRUE(SinyouZanLoad(6502, 4, 1000, 1000));
  EXPECT_EQ(SinyouZanTable[1].Date, Day(2020, 1, 3) + 7);
  EXPECT_EQ(SinyouZanTable[1000].UriZan, 2000.0f);
  EXPECT_TRUE(SinyouZanLoad(3301, 1, 1000, 1000));  // no margin data for that slot yet: rows rewritten as zeros
  EXPECT_EQ(SinyouZanTable[1000].Date, 0);
  EXPECT_TRUE(platform::DeleteFile(Path("信週_6.WEK")));
  SinyouZanTable[5].Date = 9;
  EXPECT_TRUE(SinyouZanLoad(6502, 4, 1000, 1000));
  EXPECT_EQ(SinyouZanTable[5].Date, 0);
}

TEST_F(KabukaStoreTest, BarArraySortOrdersByDate) {
  const uint16_t dates[] = {5, 3, 9, 1, 7, 2, 8, 6, 4, 10, 12, 11};
  for (int i = 0; i < 12; ++i) BarArray[i + 1] = Bar(dates[i], i, i, i, i);
  BarArraySort(1, 12, 1);
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(BarArray[i].Date, i);
  BarArraySort(1, 12, 0);
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(BarArray[i].Date, 13 - i);
}

TEST_F(KabukaStoreTest, YearAverageVolume) {
  const int32_t newest = Day(2024, 6, 14);
  BarArrayClear(-4, 1004);
  LoadedBarCount = 1000;
  BarArray[1000] = Bar(newest, 0, 0, 0, 650, 1000);
  BarArray[999] = Bar(newest - 100, 0, 0, 0, 0, 2000);
  BarArray[998] = Bar(0, 0, 0, 0, 0, 999999);  // empty bar
  BarArray[997] = Bar(newest - 365, 0, 0, 0, 500, 4000);
  BarArray[996] = Bar(newest - 366, 0, 0, 0, 9999, 8000);
  CurAshi = AshiType::Day;
  EXPECT_EQ(DekidakaYearAvg(), 2333.0f);

  // Bars before the start index never count; with nothing in range the average is 0.
  BarArrayClear(1, 1000);
  BarArray[500] = Bar(newest - 1, 0, 0, 0, 0, 5000);
  BarArray[1000] = Bar(newest, 0, 0, 0, 0, 0);
  EXPECT_EQ(DekidakaYearAvg(), 0.0f);  // bar 1000 has a date but volume 0: one bar, average 0
  BarArray[1000].Date = 0;
  EXPECT_EQ(DekidakaYearAvg(), 0.0f);

  using enum AshiType;
  struct { AshiType ashi; int32_t cap; } caps[] = {{Day, 1000}, {Week, 1000}, {Month, 1000}, {Year, 100}};
  for (auto c : caps) {
    CurAshi = c.ashi;
    EXPECT_EQ(AshiCapacity(), c.cap);
    EXPECT_EQ(KabukaRingCapacity(), c.cap);
  }
}

// Slot 0 takes the stock's own slot from its entry in the list in hand,
// wherever the list position stands: a load never reads another stock than
// the one it names.
TEST_F(KabukaRingTest, SlotZeroTakesTheSlotOfTheStocksOwnListEntry) {
  PutHeader("株日_1.DAY", 1000, 0);
  WriteMarkedRing(1000, 3);
  MeigaraCount = 2;
  MeigaraList[1].Code = 1301;
  MeigaraList[1].Slot = 1;
  MeigaraList[2].Code = 7203;
  MeigaraList[2].Slot = 3;
  CurMeigaraIndex = 1;  // the list position on another stock: not read
  EXPECT_TRUE(KabukaLoad(7203, 0, 1000, 1000));
  EXPECT_EQ(ValidBarCount, 1000);
  EXPECT_EQ(BarArray[1000].Low, 1000);
  EXPECT_TRUE(BarArrayHolds(7203, 3));
  // a stock the list does not hold: nothing to read for slot 0
  EXPECT_TRUE(KabukaLoad(1332, 0, 1000, 1000));
  EXPECT_EQ(ValidBarCount, 0);
  EXPECT_EQ(BarArray[1000].Date, 0);
}
