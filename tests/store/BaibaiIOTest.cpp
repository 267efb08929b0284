/*
 * Exercises the store that keeps trade records in one file, with a fixed block of 14 records of 48
 * bytes for each stock code. A read fills the shared global BaibaiBlock and returns the owner code
 * found in it; clear, sort, write and save work on that same global. The tests therefore follow a
 * fixed pattern: clear the block, set entries, write or save for a stock, then read back and
 * inspect the global. Much of what they pin down is ownership: a block goes to the file only for
 * the stock it belongs to, or is adopted when it has no owner.
 */
#include <cstring>
#include <vector>

#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "StoreFixture.h"
#include "StockSubject.h"

using velmora_test::ScriptedDialogs;

namespace {
constexpr int64_t kBlockBytes = 14 * 48;

// Fields not passed in stay zero, and the result has no owner or text. Entry(0, 0, 0) stands for
// an empty slot.
BaibaiRecordType Entry(uint16_t date, int32_t price, uint16_t shares) {
  BaibaiRecordType r;
  std::memset(static_cast<void*>(&r), 0, sizeof(r));
  r.Hizuke = date;
  r.Kabuka = price;
  r.Kabusu = shares;
  return r;
}

// One 48-byte record precedes the blocks, hence the + 1. Code 1001 starts at 48 and code 1002 at
// 15 * 48 = 720.
int64_t BlockOffset(int code) { return ((code - 1001) * 14 + 1) * 48LL; }
// The owner code a read of the code's block gives; 0xFFFF when the read fails.
uint16_t Owner(int32_t code) {
  // The read replaces whatever BaibaiBlock held, and the tests rely on that: they call Owner both
  // to check the code and to load the block they inspect next. EXPECT is used because a gtest
  // ASSERT cannot return from a function that has a value.
  const platform::Result<uint16_t> r = BaibaiRead(code);
  EXPECT_TRUE(r) << r.status().Text();
  return r ? r.Value() : 0xFFFF;
}
}  // namespace

TEST_F(StoreTest, TradeBlockBeyondTheFileIsAddedEmptyAndUnowned) {
  BaibaiClear(0, 14);
  ASSERT_TRUE(BaibaiWrite(velmora_test::StockSubject(1001)));
  EXPECT_EQ(platform::FileSize(BaibaiPath()), 48 + kBlockBytes);
  BaibaiBlock[3] = Entry(45000, 100, 1);
  // Code 1234 lies far past the 720 bytes written so far, so the read itself extends the file
  // through the end of that block. The entry put in slot 3 must not survive the read.
  EXPECT_EQ(Owner(1234), 0);
  EXPECT_EQ(platform::FileSize(BaibaiPath()), BlockOffset(1234) + kBlockBytes);
  EXPECT_EQ(BaibaiBlock[3].Hizuke, 0);
}

TEST_F(StoreTest, TradeBlockOfAnotherOwnerIsRefusedAndReported) {
  ScriptedDialogs dialogs;
  BaibaiClear(0, 14);
  BaibaiBlock[1] = Entry(45000, 250000, 100);
  ASSERT_TRUE(BaibaiWrite(velmora_test::StockSubject(1234)));
  ASSERT_EQ(Owner(1234), 1234);
  std::string before = Bytes(BaibaiPath());
  BaibaiBlock[2] = Entry(45001, 260000, 100);
  // The block was just read with owner 1234, so a write for 1235 must fail before it touches the
  // file. The message has to name both codes.
  const platform::Status refused = BaibaiWrite(velmora_test::StockSubject(1235));
  EXPECT_FALSE(refused);
  EXPECT_EQ(Bytes(BaibaiPath()), before);
  EXPECT_NE(refused.Message().find("1234"), std::string::npos) << refused.Message();
  EXPECT_NE(refused.Message().find("1235"), std::string::npos) << refused.Message();

  // A save while another stock is current writes the block to the stock its
  // window shows, never to the current one.
  CurMeigaraCode = 1235;
  EXPECT_TRUE(BaibaiSave(velmora_test::StockSubject(1234)));
  // The read adds 1235's block with owner 0, which shows that neither the refused write nor the
  // save reached it.
  EXPECT_EQ(Owner(1235), 0);
  EXPECT_EQ(BaibaiBlock[2].Kabuka, 0);
  EXPECT_EQ(Owner(1234), 1234);
  EXPECT_EQ(BaibaiBlock[1].Kabuka, 260000);  // sorted: the newer entry first
  EXPECT_EQ(BaibaiBlock[2].Kabuka, 250000);
  EXPECT_TRUE(dialogs.Shown().empty());  // the store tells nobody: its caller does

  // A cleared block is adopted by the code it is written for.
  BaibaiClear(0, 14);
  EXPECT_TRUE(BaibaiWrite(velmora_test::StockSubject(1235)));
  EXPECT_EQ(Owner(1235), 1235);
  for (int i = 1; i <= 13; ++i) EXPECT_EQ(BaibaiBlock[i].Kabuka, 0);
  EXPECT_EQ(Owner(1234), 1234);
  EXPECT_EQ(BaibaiBlock[1].Kabuka, 260000);
  EXPECT_TRUE(dialogs.Shown().empty());
}

// An empty block names no owner: it is saved for the stock it was read for,
// never over the records of the stock that is current by then (a code typed
// on the chart makes another stock current before the chart saves the block
// of the trade record window it had open).
TEST_F(StoreTest, AnEmptyBlockIsSavedForTheStockItWasReadFor) {
  BaibaiClear(0, 14);
  BaibaiBlock[1] = Entry(45000, 250000, 100);
  ASSERT_TRUE(BaibaiWrite(velmora_test::StockSubject(1235)));
  ASSERT_EQ(Owner(1234), 0);  // 1234 has no records
  // The owner in the block is 0 here, so the code remembered from the last read is the only link
  // between the block and its stock.
  EXPECT_EQ(BaibaiBlockCode(), 1234);
  CurMeigaraCode = 1235;
  EXPECT_TRUE(BaibaiSave(velmora_test::StockSubject(1234)));  // the empty block goes to 1234, which it adopts
  EXPECT_EQ(Owner(1235), 1235);
  EXPECT_EQ(BaibaiBlock[1].Kabuka, 250000) << "1235's records were written over";
  EXPECT_EQ(Owner(1234), 1234);
  for (int i = 1; i <= 13; ++i) EXPECT_EQ(BaibaiBlock[i].Kabuka, 0) << i;

  // a window's subject: written for it, or refused naming both stocks
  BaibaiBlock[6] = Entry(45001, 1000, 100);
  store::SubjectHolder shown, other;
  shown.FillStock(1234);
  other.FillStock(1235);
  EXPECT_TRUE(BaibaiSave(shown.Subject()));
  EXPECT_EQ(Owner(1234), 1234);
  // The read just before loaded 1234's block, now owned, so it can no longer be adopted by 1235.
  const platform::Status refused = BaibaiSave(other.Subject());
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.Text().find("1234"), std::string::npos) << refused.Text();
  EXPECT_NE(refused.Text().find("1235"), std::string::npos) << refused.Text();
  EXPECT_EQ(Owner(1235), 1235);
  EXPECT_EQ(BaibaiBlock[1].Kabuka, 250000);
}

TEST_F(StoreTest, TradeSaveWritesOnlyStockCodes) {
  ScriptedDialogs dialogs;
  // 9999 has a block in a fully created file but is still refused as a stock; 1000 is just below
  // the first block.
  for (int code : {9999, 1000, 0}) {
    BaibaiClear(0, 14);
    EXPECT_FALSE(BaibaiSave(velmora_test::StockSubject(code))) << code;  // no stock: nothing written
  }
  // The refusal comes before the file is created, not only before the block is written.
  EXPECT_FALSE(platform::FileExists(BaibaiPath()));
  EXPECT_TRUE(dialogs.Shown().empty());
  BaibaiBlock[6] = Entry(45000, 1000, 100);
  EXPECT_TRUE(BaibaiSave(velmora_test::StockSubject(7203)));
  EXPECT_EQ(Owner(7203), 7203);
  EXPECT_EQ(BaibaiBlock[6].Kabuka, 1000);
}

TEST_F(StoreTest, TradeSidesSortNewestFirstAndDropRepeats) {
  struct Case { const char* what; std::vector<BaibaiRecordType> side; std::vector<uint16_t> dates; std::vector<int32_t> prices; };
  std::vector<Case> cases = {
      {"dates 3 0 5 1 4", {Entry(3, 1, 1), Entry(0, 0, 0), Entry(5, 1, 1), Entry(1, 1, 1), Entry(4, 1, 1)},
       {5, 4, 3, 1, 0}, {1, 1, 1, 1, 0}},
      {"a repeated buy", {Entry(7, 500, 100), Entry(7, 500, 100), Entry(2, 300, 100), Entry(0, 0, 0), Entry(0, 0, 0)},
       {7, 0, 2, 0, 0}, {500, 0, 300, 0, 0}},
      {"same date, other price", {Entry(7, 500, 100), Entry(7, 510, 100), Entry(0, 0, 0), Entry(0, 0, 0), Entry(0, 0, 0)},
       {7, 7, 0, 0, 0}, {500, 510, 0, 0, 0}},
  };
  // The two sides occupy slots 1 to 5 and 6 to 10, and BaibaiSort takes the first and last slot,
  // both included. A repeat is zeroed where it stands after sorting, with no closing up: dates 7,
  // 7, 2 become 7, 0, 2.
  for (int first : {1, 6}) {
    for (const auto& c : cases) {
      BaibaiClear(0, 14);
      for (int i = 0; i < 5; ++i) BaibaiBlock[first + i] = c.side[static_cast<size_t>(i)];
      BaibaiSort(first, first + 4);
      std::vector<uint16_t> dates;
      std::vector<int32_t> prices;
      for (int i = 0; i < 5; ++i) {
        dates.push_back(BaibaiBlock[first + i].Hizuke);
        prices.push_back(BaibaiBlock[first + i].Kabuka);
      }
      EXPECT_EQ(dates, c.dates) << c.what << " from " << first;
      EXPECT_EQ(prices, c.prices) << c.what << " from " << first;
    }
  }
  // Buys and sells are separate: the same trade on both sides stays twice.
  BaibaiClear(0, 14);
  BaibaiBlock[5] = Entry(9, 100, 10);
  BaibaiBlock[6] = Entry(9, 100, 10);
  BaibaiDupClear();
  EXPECT_EQ(BaibaiBlock[5].Kabuka, 100);
  EXPECT_EQ(BaibaiBlock[6].Kabuka, 100);
}

TEST_F(StoreTest, TradeReadSortsTheStoredSides) {
  BaibaiClear(0, 14);
  BaibaiBlock[1] = Entry(100, 1, 1);
  BaibaiBlock[2] = Entry(300, 2, 1);
  BaibaiBlock[7] = Entry(50, 3, 1);
  BaibaiBlock[10] = Entry(60, 4, 1);
  ASSERT_TRUE(BaibaiWrite(velmora_test::StockSubject(2914)));
  // Slots 7 and 10 must move up to 6 and 7, since empty slots sort behind dated ones within their
  // side.
  EXPECT_TRUE(BaibaiRead(2914).status());
  EXPECT_EQ(BaibaiBlock[1].Hizuke, 300);
  EXPECT_EQ(BaibaiBlock[2].Hizuke, 100);
  EXPECT_EQ(BaibaiBlock[6].Hizuke, 60);
  EXPECT_EQ(BaibaiBlock[7].Hizuke, 50);
}

TEST_F(StoreTest, TradeTextsAreCutToTheirFields) {
  BaibaiRecordType r{};
  // Each character takes two bytes, so the 12-byte field keeps six of the eight, and the 6-byte
  // SetteiMei2 keeps three of four.
  r.SetteiMei.Set("セーフティゾーン");
  EXPECT_EQ(r.SetteiMei.Len, 12);
  EXPECT_EQ(r.SetteiMei.Get(), "セーフティゾ");
  r.SetteiMei2.Set("反転仕込");
  EXPECT_EQ(r.SetteiMei2.Get(), "反転仕");
  r.SetteiMei2.Set("以上");
  EXPECT_EQ(r.SetteiMei2.Get(), "以上");
}

TEST_F(StoreTest, TradeClearZeroesFieldsAndLengthsOnly) {
  // A nonzero fill makes every byte the clear leaves alone visible.
  std::memset(static_cast<void*>(BaibaiBlock), 0x5C, sizeof(BaibaiBlock));
  // The second argument is an end, not a count: a count of 4 from slot 3 would also clear slot 5,
  // which must keep its fill.
  BaibaiClear(3, 4);
  const auto* p = reinterpret_cast<const uint8_t*>(&BaibaiBlock[3]);
  std::vector<int> kept;
  for (int i = 0; i < 48; ++i)
    if (p[i] != 0) kept.push_back(i);
  // Bytes 17 to 28 and 30 to 35 are the characters of the two texts, whose lengths at 16 and 29
  // are zeroed. Bytes 2, 3, 38 and 39 belong to no field that the clear zeroes.
  std::vector<int> want = {2, 3};
  for (int i = 17; i <= 28; ++i) want.push_back(i);
  for (int i = 30; i <= 35; ++i) want.push_back(i);
  want.push_back(38);
  want.push_back(39);
  EXPECT_EQ(kept, want);
  EXPECT_EQ(BaibaiBlock[2].Kabuka, 0x5C5C5C5C);
  EXPECT_EQ(BaibaiBlock[5].Kabuka, 0x5C5C5C5C);
  // A start beyond the end clears nothing.
  BaibaiClear(5, 4);
  EXPECT_EQ(BaibaiBlock[5].Kabuka, 0x5C5C5C5C);
}

TEST_F(StoreTest, ShareCountsOutsideTheFieldAreRefused) {
  ScriptedDialogs dialogs;
  BaibaiRecordType r = Entry(1, 1, 300);
  struct Case { int64_t shares; bool ok; uint16_t stored; };
  // The cases share one record, so their order matters: a refused count must leave the 65535
  // stored by the second case.
  for (auto c : std::vector<Case>{{0, true, 0}, {65535, true, 65535}, {65536, false, 65535}, {100000, false, 65535},
                                  {-1, false, 65535}, {1200, true, 1200}}) {
    const platform::Status st = BaibaiKabusuSet(r, c.shares);
    EXPECT_EQ(st.Ok(), c.ok) << c.shares;
    EXPECT_EQ(r.Kabusu, c.stored) << c.shares;
    if (!c.ok) {
      EXPECT_EQ(st.Text(), "株数は 0 から 65535 までです。\r" + std::to_string(c.shares) + " 株は記録できません。");
    }
  }
  EXPECT_TRUE(dialogs.Shown().empty());  // the store tells nobody: its caller does
}

TEST_F(StoreTest, TradeFieldNamesOfTheChartShareTheBytes) {
  BaibaiRecordType r{};
  r.Hizuke = 45000;
  r.Syukei = 1;
  r.Senbiki = 2;
  EXPECT_EQ(r.Kijitu, 45000);
  EXPECT_EQ(r.Kasan, 1);
  EXPECT_EQ(r.LineFlags, 2);
  const auto* p = reinterpret_cast<const uint8_t*>(&r);
  // Fixes the offsets as well as the shared names, since records are stored as 48 raw bytes.
  EXPECT_EQ(p[37], 1);
  EXPECT_EQ(p[46], 2);
}

TEST_F(StoreTest, TradeFileCreationOwnsEveryBlockOrStopsWhenAsked) {
  EXPECT_TRUE(BaibaiFileMake(nullptr));
  // 48 + 8999 * 672 bytes, one block for each code from 1001 to 9999.
  EXPECT_EQ(platform::FileSize(BaibaiPath()), 6047376);
  for (int code : {1001, 5000, 9999}) EXPECT_EQ(Owner(code), code);
  EXPECT_EQ(BaibaiBlock[1].Kabuka, 0);

  EXPECT_TRUE(platform::DeleteFile(BaibaiPath()));
  StopAfter pump(5);
  platform::SetEventPump(&pump);
  EXPECT_TRUE(BaibaiFileMake(nullptr));
  // Stopping leaves six whole blocks, 1001 to 1006, in 48 + 6 * 672 = 4080 bytes. The call still
  // returns true, so its result does not tell a stopped run from a complete one.
  EXPECT_EQ(platform::FileSize(BaibaiPath()), BlockOffset(1006) + kBlockBytes);
}
