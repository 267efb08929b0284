// The reference index 1001 put back at slot 1 of a master list that gives it
// another slot: with slot 1 free its records are taken into slot 1 (the
// index's history there kept), with slot 1 held by a stock the two change
// places whole; where the records cannot be told apart nothing is written.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "FileHelpers.h"
#include "PriceFixture.h"
#include "platform/Journal.h"
#include "store/IndexSlot.h"

using namespace prices_test;

namespace {

// The slot-keyed files of group 1: path (from the data folder), record size,
// records of a block.
struct FileDef {
  std::string name;
  size_t rec;
  int64_t block;
};
const std::vector<FileDef> kFiles = {
    {"株日_1.DAY", 24, 1001}, {"株週_1.WEK", 24, 1001},        {"株月_1.MON", 24, 1001},
    {"株年_1.NEN", 24, 101},  {"信週_1.WEK", 12, 1001},        {"業績_1.DAT", 52, 201},
    {"日足23/株日_1.DAY", 24, 1001}, {"週足23/株週_1.WEK", 24, 1001}, {"週足23/信週_1.WEK", 12, 1001},
};

class IndexSlotTest : public PriceStoreTest {
 protected:
  void SetUp() override {
    PriceStoreTest::SetUp();
    ASSERT_TRUE(platform::ForceDirectories(df + "日足23"));
    ASSERT_TRUE(platform::ForceDirectories(df + "週足23"));
  }
  static int64_t Base(const FileDef& f, int32_t slot) { return int64_t(slot - 1) * f.block + 2; }
  // Writes a record of a slot's block (row 0 is the block's header).
  void Put(const FileDef& f, int32_t slot, int64_t row, const void* rec) {
    platform::RecordFile file(f.rec);
    ASSERT_TRUE(file.OpenOrCreate(df + f.name));
    ASSERT_TRUE(file.Write(Base(f, slot) + row, rec));
  }
  // A price record of a day with the given close.
  void PutDay(const FileDef& f, int32_t slot, int64_t pos, int32_t date, int32_t close) {
    KabukaBarRecordType b{};
    b.Date = static_cast<uint16_t>(date);
    b.Open = b.High = b.Low = b.Close = close;
    b.Volume = 1000;
    KabukaDiskRecordType r{};
    KabukaRecEncode(b, r);
    Put(f, slot, pos, &r);
  }
  std::string Bytes(const std::string& name) {
    std::string b;
    EXPECT_TRUE(platform::ReadWholeFile(df + name, b)) << name;
    return b;
  }
  std::string Block(const FileDef& f, int32_t slot) {
    const std::string b = Bytes(f.name);
    const size_t at = size_t(Base(f, slot)) * f.rec, n = size_t(f.block) * f.rec;
    return at >= b.size() ? std::string() : b.substr(at, n);
  }
  std::map<std::string, std::string> AllFiles() {
    std::map<std::string, std::string> m;
    for (const FileDef& f : kFiles)
      m[f.name] = platform::FileExists(df + f.name) ? Bytes(f.name) : std::string("<missing>");
    m["list"] = Bytes(MeigaraListFileName);
    return m;
  }
  MeigaraRecordType Listed(int32_t code) {
    EXPECT_TRUE(MeigaraListLoad());
    const int32_t i = MeigaraIndexSearch(code);
    return i == MeigaraNotFound ? MeigaraRecordType{} : MeigaraList[i];
  }
};

// Slot 1 free (a registration that put the lost index at the next free slot):
// slot 1 holds the index's history up to the day it was lost, slot 3 the days
// since. Afterwards 1001 is at slot 1 with both, the newer day winning at each
// ring place; the readers of slot 1 see the whole series.
TEST_F(IndexSlotTest, WithSlotOneFreeTheIndexGoesBackWithItsHistoryAndItsNewDays) {
  WriteList({{1001, 3, "日経平均"}, {1002, 2, "ＴＯＰＩＸ"}, {1301, 9, "潮見"}});
  const FileDef& day = kFiles[0];
  const int32_t first = Day(2022, 1, 4);
  std::vector<int32_t> dates(503);
  dates[1] = first;
  for (int p = 2; p <= 502; ++p) dates[size_t(p)] = NextTradingDay(dates[size_t(p - 1)]);
  WriteHeader(dates[502], 502, 200, 100, 50);
  for (int p = 1; p <= 500; ++p) PutDay(day, 1, p, dates[size_t(p)], 30000 + p);  // the history
  PutDay(day, 1, 501, first - 30, 12345);  // a place the ring passed since: an older day
  PutDay(day, 3, 500, dates[500], 99999);  // the same day at both: slot 1's stays
  PutDay(day, 3, 501, dates[501], 31501);  // the days since the index moved
  PutDay(day, 3, 502, dates[502], 31502);
  PutDay(kFiles[1], 3, 200, WeekFriday(dates[502]), 31502);
  PutDay(kFiles[2], 3, 100, dates[502], 31502);
  PutDay(kFiles[3], 1, 49, first, 30001);
  PutDay(kFiles[3], 3, 50, dates[502], 31502);
  SinyouZanRecordType z{};
  z.Date = dates[400];
  z.KaiZan = 1.0f;
  Put(kFiles[4], 1, 150, &z);
  z.Date = dates[500];
  z.KaiZan = 2.0f;
  Put(kFiles[4], 3, 151, &z);
  GyosekiRecordType g{};
  g.Kessanki = static_cast<uint16_t>(dates[300]);
  g.Kubun = 4;
  Put(kFiles[5], 3, 1, &g);
  PutDay(kFiles[6], 3, 7, Day(2023, 1, 10), 27000);
  PutDay(kFiles[7], 3, 8, Day(2023, 1, 13), 27100);
  z.Date = Day(2023, 1, 13);
  Put(kFiles[8], 3, 9, &z);
  const std::string slot3 = Block(day, 3);

  const auto done = IndexSlotRepair();
  ASSERT_TRUE(done) << done.status().Text();
  EXPECT_NE(done.Value().find("指数 1001 の株価の位置が 3 番"), std::string::npos) << done.Value();
  EXPECT_NE(done.Value().find("1 番に戻しました"), std::string::npos) << done.Value();
  EXPECT_EQ(Listed(1001).Slot, 1);
  EXPECT_EQ(Listed(1002).Slot, 2);
  EXPECT_EQ(Listed(1301).Slot, 9);
  EXPECT_TRUE(IndexSlotCheck());

  // what every reader of 1001 at slot 1 reads: the history and the new days
  for (int p : {1, 250, 500}) EXPECT_EQ(Bar(1, 1001, 1, p).Close, 30000 + p) << p;
  EXPECT_EQ(Bar(1, 1001, 1, 501).Close, 31501);
  EXPECT_EQ(Bar(1, 1001, 1, 502).Close, 31502);
  CurAshi = AshiType::Day;
  ASSERT_TRUE(KabukaLoad(1001, 1, 1000, 1000));
  EXPECT_EQ(BarArray[1000].Date, dates[502]);
  EXPECT_EQ(BarArray[1000].Close, 31502);
  EXPECT_EQ(BarArray[998].Close, 30500);
  EXPECT_EQ(BarArray[499].Close, 30001);
  EXPECT_EQ(ValidBarCount, 502);
  EXPECT_EQ(Bar(2, 1001, 1, 200).Close, 31502);
  EXPECT_EQ(Bar(3, 1001, 1, 100).Close, 31502);
  EXPECT_EQ(Bar(4, 1001, 1, 49).Close, 30001);
  EXPECT_EQ(Bar(4, 1001, 1, 50).Close, 31502);
  auto margin = [&](const FileDef& f, int64_t row) {
    SinyouZanRecordType r{};
    const std::string b = Block(f, 1);
    std::memcpy(&r, b.data() + row * 12, 12);
    return r;
  };
  EXPECT_EQ(margin(kFiles[4], 150).KaiZan, 1.0f);
  EXPECT_EQ(margin(kFiles[4], 151).KaiZan, 2.0f);
  EXPECT_EQ(margin(kFiles[8], 9).Date, Day(2023, 1, 13));
  GyosekiRecordType row{};
  std::memcpy(&row, Block(kFiles[5], 1).data() + 52, 52);
  EXPECT_EQ(row.Kessanki, dates[300]);
  KabukaBarRecordType past{};
  KabukaDiskRecordType pr{};
  std::memcpy(&pr, Block(kFiles[6], 1).data() + 7 * 24, 24);
  KabukaRecDecode(pr, past);
  EXPECT_EQ(past.Close, 27000);
  std::memcpy(&pr, Block(kFiles[7], 1).data() + 8 * 24, 24);
  KabukaRecDecode(pr, past);
  EXPECT_EQ(past.Close, 27100);
  // slot 3 as it was (nothing is cleared)
  EXPECT_TRUE(Block(day, 3) == slot3);
  EXPECT_TRUE(platform::FindFiles(df, "*.jnl").empty());

  // a second start finds nothing to do
  const auto again = IndexSlotRepair();
  ASSERT_TRUE(again);
  EXPECT_EQ(again.Value(), "");
}

// Slot 1 held by a stock, 1001 at slot 3: the two change slots and their
// blocks change places whole in every file, past years, margin balances and
// results included; nothing else of the files changes.
TEST_F(IndexSlotTest, WithSlotOneHeldTheTwoStocksChangePlacesWithTheirRecords) {
  WriteList({{1001, 3, "日経平均"}, {1002, 2, "ＴＯＰＩＸ"}, {1301, 1, "潮見"}, {2001, 1, "日本製粉"}});
  auto fill = [&](const FileDef& f, int32_t slot, char c) {
    const std::string rec(f.rec, c);
    platform::RecordFile file(f.rec);
    ASSERT_TRUE(file.OpenOrCreate(df + f.name));
    for (int64_t r = 0; r < f.block; ++r) ASSERT_TRUE(file.Write(Base(f, slot) + r, rec.data()));
  };
  for (const FileDef& f : kFiles) {
    fill(f, 1, 'A');  // 1301's
    fill(f, 2, 'T');  // 1002's
    fill(f, 3, 'N');  // 1001's
  }
  const auto before = AllFiles();

  const auto done = IndexSlotRepair();
  ASSERT_TRUE(done) << done.status().Text();
  EXPECT_NE(done.Value().find("1301 と位置を入れ替えました"), std::string::npos) << done.Value();
  EXPECT_EQ(Listed(1001).Slot, 1);
  EXPECT_EQ(Listed(1301).Slot, 3);
  EXPECT_EQ(Listed(1002).Slot, 2);
  EXPECT_EQ(Listed(2001).Slot, 1);
  for (const FileDef& f : kFiles) {
    SCOPED_TRACE(f.name);
    const std::string now = Bytes(f.name);
    const std::string& was = before.at(f.name);
    ASSERT_EQ(now.size(), was.size());
    const size_t n = size_t(f.block) * f.rec;
    EXPECT_TRUE(now.substr(size_t(Base(f, 1)) * f.rec, n) == std::string(n, 'N'));
    EXPECT_TRUE(now.substr(size_t(Base(f, 3)) * f.rec, n) == std::string(n, 'A'));
    // the rest of the file: the same bytes
    std::string a = now, b = was;
    for (int32_t s : {1, 3}) {
      a.replace(size_t(Base(f, s)) * f.rec, n, n, '-');
      b.replace(size_t(Base(f, s)) * f.rec, n, n, '-');
    }
    EXPECT_TRUE(a == b);
  }
  // the chart of 1301 at its new slot reads what it read before
  EXPECT_TRUE(Block(kFiles[0], Listed(1301).Slot) == std::string(size_t(1001) * 24, 'A'));
}

// Where the records of 1001's slot are not its own alone (another listed
// stock of the group there too), or the slot is none, nothing is written and
// the reason names 1001, its slot and the repair.
TEST_F(IndexSlotTest, RecordsThatCannotBeToldApartAreNotMoved) {
  struct Case {
    std::vector<StockDef> list;
    const char* why;
  };
  const Case cases[] = {
      {{{1001, 3, "日経平均"}, {1003, 3, "為替"}, {1301, 9, "潮見"}}, "その位置を銘柄 1003 も使っています"},
      {{{1001, 3, "日経平均"}, {1301, 1, "潮見"}, {1305, 1, "ＥＴＦ"}}, "その位置を銘柄 1305 も使っています"},
      {{{1001, 0, "日経平均"}, {1301, 1, "潮見"}}, "0 番という位置はありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    WriteList(c.list);
    for (const FileDef& f : kFiles) {
      if (f.rec != 24) continue;
      PutDay(f, 1, 5, Day(2024, 1, 10), 100);
      PutDay(f, 3, 5, Day(2024, 1, 11), 200);
    }
    const auto before = AllFiles();
    const auto done = IndexSlotRepair();
    ASSERT_FALSE(done);
    const std::string text = done.status().Text();
    EXPECT_NE(text.find("指数 1001 の株価の位置が " + std::to_string(c.list[0].slot) + " 番"), std::string::npos) << text;
    EXPECT_NE(text.find(c.why), std::string::npos) << text;
    EXPECT_NE(text.find("バックアップから戻す"), std::string::npos) << text;
    EXPECT_TRUE(AllFiles() == before);
    ASSERT_TRUE(MeigaraListLoad());
    EXPECT_FALSE(IndexSlotCheck());
  }
}

// A data folder that cannot be listed (an I/O error, no descriptor left)
// hides the past years' folders: the repair is not made at all, nothing of
// the list or the files changes, and the message says so. Listed again, the
// repair is whole, past years included, and its message names them.
TEST_F(IndexSlotTest, ARepairThatCannotListTheDataFolderChangesNothingAndSaysSo) {
  const struct {
    const char* what;
    std::vector<StockDef> list;
  } cases[] = {
      {"slot 1 held by 1301", {{1001, 3, "日経平均"}, {1002, 2, "ＴＯＰＩＸ"}, {1301, 1, "潮見"}}},
      {"slot 1 free", {{1001, 3, "日経平均"}, {1002, 2, "ＴＯＰＩＸ"}, {1301, 9, "潮見"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteList(c.list);
    for (const FileDef& f : kFiles) {
      if (f.rec != 24) continue;
      PutDay(f, 1, 5, Day(2023, 1, 10), 100);  // 1301's (or nothing's)
      PutDay(f, 3, 5, Day(2023, 1, 11), 200);  // 1001's
    }
    const auto before = AllFiles();

    platform::FailListingsOf(df);
    const auto refused = IndexSlotRepair();
    platform::FailListingsOf("");
    ASSERT_FALSE(refused);
    const std::string text = refused.status().Text();
    EXPECT_NE(text.find("指数 1001 の株価の位置が 3 番"), std::string::npos) << text;
    EXPECT_NE(text.find("データフォルダーの中を調べられない"), std::string::npos) << text;
    EXPECT_NE(text.find("何も変更していません"), std::string::npos) << text;
    EXPECT_EQ(text.find("入れ替えました"), std::string::npos) << text;
    EXPECT_TRUE(AllFiles() == before);
    EXPECT_EQ(Listed(1001).Slot, 3);
    EXPECT_EQ(Listed(1301).Slot, c.list[2].slot);
    EXPECT_FALSE(IndexSlotCheck());
    EXPECT_TRUE(platform::FindFiles(df, "*.jnl").empty());

    const auto done = IndexSlotRepair();
    ASSERT_TRUE(done) << done.status().Text();
    EXPECT_NE(done.Value().find("過去の年の 日足23・週足23 を含む"), std::string::npos) << done.Value();
    EXPECT_EQ(Listed(1001).Slot, 1);
    for (const FileDef& f : kFiles) {  // 1001's bars at its slot, past years too
      if (f.rec != 24) continue;
      KabukaDiskRecordType r{};
      std::memcpy(&r, Block(f, 1).data() + 5 * 24, 24);
      KabukaBarRecordType b{};
      KabukaRecDecode(r, b);
      EXPECT_EQ(b.Close, 200) << f.name;
    }
  }
}

// A failure in the middle writes nothing: the list and every file as before.
TEST_F(IndexSlotTest, AFailedMoveLeavesEverythingAsItWas) {
  WriteList({{1001, 3, "日経平均"}, {1301, 9, "潮見"}});
  PutDay(kFiles[0], 3, 5, Day(2024, 1, 11), 200);
  PutDay(kFiles[1], 3, 5, Day(2024, 1, 12), 200);
  const auto before = AllFiles();
  platform::FailNextCommitApplyAfter(30, false);
  EXPECT_FALSE(IndexSlotRepair());
  EXPECT_TRUE(AllFiles() == before);
  ASSERT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[1].Slot, 3);
}

}  // namespace

// A master list out of code order (hand-edited or delivered so) with 1001
// after other stocks: the start finds it wherever it stands and puts it back
// at slot 1, so that the daily read no longer refuses.
TEST_F(IndexSlotTest, AListOutOfCodeOrderIsRepairedWhereverTheIndexStands) {
  const struct {
    const char* order;
    std::vector<StockDef> list;
    int32_t holder;  // the stock at slot 1 before, 0: none
  } cases[] = {
      {"1301 first", {{1301, 1, "潮見"}, {1002, 2, "ＴＯＰＩＸ"}, {1003, 3, "為替"}, {1001, 4, "日経平均"}}, 1301},
      {"1002 first", {{1002, 2, "ＴＯＰＩＸ"}, {1003, 3, "為替"}, {1301, 9, "潮見"}, {1001, 4, "日経平均"}}, 0},
      {"1001 last of many", {{9997, 1, "ワカバヤ"}, {1301, 9, "潮見"}, {1002, 2, "ＴＯＰＩＸ"}, {1001, 4, "日経平均"}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    WriteList(c.list);
    for (const FileDef& f : kFiles)
      if (f.rec == 24) PutDay(f, 4, 5, Day(2024, 1, 11), 200);
    ASSERT_TRUE(MeigaraListLoad());
    ASSERT_FALSE(IndexSlotCheck());
    const auto done = IndexSlotRepair();
    ASSERT_TRUE(done) << done.status().Text();
    EXPECT_NE(done.Value().find("指数 1001 の株価の位置が 4 番"), std::string::npos) << done.Value();
    // the list on disk, read back: 1001 at slot 1, the stock that held it at 4
    ASSERT_TRUE(MeigaraListLoad());
    EXPECT_TRUE(IndexSlotCheck());
    for (int32_t i = 1; i <= MeigaraCount; ++i) {
      if (MeigaraList[i].Code == 1001) {
        EXPECT_EQ(MeigaraList[i].Slot, 1);
      } else if (c.holder != 0 && MeigaraList[i].Code == c.holder) {
        EXPECT_EQ(MeigaraList[i].Slot, 4);
      }
    }
    EXPECT_EQ(Bar(1, 1001, 1, 5).Close, 200);
    // a second start finds nothing to do
    const auto again = IndexSlotRepair();
    ASSERT_TRUE(again);
    EXPECT_EQ(again.Value(), "");
  }
}
