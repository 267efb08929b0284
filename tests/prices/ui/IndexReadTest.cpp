// The index codes through the daily read as the price window runs it: an
// index the master list has lost comes back at its own slot with what its
// files hold there, and 1001 is never put anywhere but slot 1.
#include <gtest/gtest.h>

#include <QApplication>

#include "FileHelpers.h"
#include "PriceFixture.h"
#include "ScriptedDialogs.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "platform/Journal.h"
#include "prices/KabukaGt.h"
#include "prices/ui/KabukaGtForm.h"
#include "store/IndexSlot.h"

using namespace prices_test;

namespace {

std::string L(int32_t date, int32_t code, const std::string& name, const std::string& market,
              const std::string& prices) {
  return DateToYyyymmdd(date) + "," + std::to_string(code) + ",," + name + "," + market + "," + prices;
}

class IndexReadTest : public PriceStoreTest {
 protected:
  const int32_t d0 = Day(2024, 1, 10), d1 = Day(2024, 1, 11), d2 = Day(2024, 1, 12);

  void SetUp() override {
    PriceStoreTest::SetUp();
    nav::Register(nav::HideMainForm, [] {});
    nav::Register(nav::TitleDisp, [] {});
    WriteHeader(d0, 500, 300, 200, 50);
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    PriceStoreTest::TearDown();
  }
  // One day through the window's read (F2).
  void ReadThroughTheWindow(int32_t today) {
    platform::SetFixedClock(today, 18, 0);
    KabukaShutokuStart();
    ASSERT_NE(KabuGetForm, nullptr);
    KabuGetForm->HiasiKabukaLoad->trigger();
    delete KabuGetForm;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The day file of d: the prices raised by `shift` yen.
  std::vector<std::string> Lines(int32_t d, int32_t shift) const {
    auto p = [shift](int v) { return std::to_string(v + shift); };
    return {L(d, 1001, "日経平均", "国内指数", p(30000) + "," + p(30100) + "," + p(29900) + "," + p(30050) + ",1000"),
            L(d, 1002, "ＴＯＰＩＸ", "国内指数", p(2400) + "," + p(2410) + "," + p(2390) + "," + p(2405) + ",900"),
            L(d, 1301, "潮見", "東証PRM", p(4000) + "," + p(4010) + "," + p(3990) + "," + p(4005) + ",500"),
            L(d, 9997, "ワカバヤ", "東証PRM", "640,650,630,645,8")};
  }
  // The master list made anew with these stocks only (a save keeps the
  // records of stocks it does not hold), the end record after them.
  void ReplaceList(const std::vector<StockDef>& stocks) {
    if (platform::FileExists(MeigaraListPath())) { ASSERT_TRUE(platform::DeleteFile(MeigaraListPath())); }
    WriteList(stocks);
    const int32_t end = MeigaraCount + 1;
    MeigaraList[end] = MeigaraRecordType{};
    MeigaraList[end].Code = 9999;
    MeigaraList[end].RecNo = static_cast<uint16_t>(end);
    ASSERT_TRUE(MeigaraRecSave(store::WholeListSubject(MeigaraListPath()), end));
    ASSERT_TRUE(MeigaraListLoad());
    ASSERT_EQ(MeigaraCount, int32_t(stocks.size()));
  }
  MeigaraRecordType Listed(int32_t code) {
    EXPECT_TRUE(MeigaraListLoad());
    const int32_t i = MeigaraIndexSearch(code);
    return i == MeigaraNotFound ? MeigaraRecordType{} : MeigaraList[i];
  }
  std::string Bytes(const std::string& path) {
    std::string b;
    EXPECT_TRUE(platform::ReadWholeFile(path, b)) << path;
    return b;
  }
};

// The list loses 1001 and 1002 between two reads (an edited or damaged
// list): at the next read each is registered at its own slot again, the
// history there is still its chart's, and the past years, trade records and
// stock data kept for the code are not written over.
TEST_F(IndexReadTest, ALostIndexComesBackAtItsOwnSlotWithItsHistory) {
  WriteList({{1001, 1, "日経平均"}, {1002, 2, "ＴＯＰＩＸ"}, {1301, 9, "潮見"}, {9997, 1, "ワカバヤ"}});
  WriteDayFile(d1, Lines(d1, 0));
  ReadThroughTheWindow(d1);
  ASSERT_EQ(Header(1).LastDate, d1);
  ASSERT_EQ(Bar(1, 1001, 1, 501).Close, 30050);

  // what the files keep for 1001 besides its prices
  ASSERT_TRUE(platform::ForceDirectories(df + "日足23"));
  {
    platform::RecordFile past(24);
    ASSERT_TRUE(past.OpenOrCreate(df + "日足23/株日_1.DAY"));
    KabukaDiskRecordType r{};
    r.Volume = 77.0f;
    for (int64_t p = 0; p <= 1000; ++p) ASSERT_TRUE(past.Write(2 + p, &r));  // slot 1's block
  }
  {
    platform::Transaction tx;
    BaibaiClear(0, BaibaiBlockSize);
    BaibaiBlock[1].Hizuke = static_cast<uint16_t>(d0);
    BaibaiBlock[1].Kabuka = 2990000;
    BaibaiBlock[1].Kabusu = 1;
    store::SubjectHolder index;
    index.FillStock(1001);
    ASSERT_TRUE(BaibaiWrite(index.Subject()));
    MeigaraData = MeigaraDataRecordType{};
    MeigaraData.Code = 1001;
    MeigaraData.Name.Set("日経平均");
    MeigaraData.HakkoKabusu = 4242;
    ASSERT_TRUE(MeigaraDataSave(index.Subject()));
    ASSERT_TRUE(tx.Commit());
  }
  const std::string past = Bytes(df + "日足23/株日_1.DAY"), trades = Bytes(BaibaiPath());

  ReplaceList({{1301, 9, "潮見"}, {9997, 1, "ワカバヤ"}});
  ASSERT_EQ(Listed(1001).Code, 0);
  WriteDayFile(d2, Lines(d2, 10));
  ReadThroughTheWindow(d2);
  ASSERT_EQ(Header(1).LastDate, d2);

  for (const int32_t code : {1001, 1002}) {
    const MeigaraRecordType r = Listed(code);
    ASSERT_EQ(r.Code, code);
    EXPECT_EQ(r.Slot, code - 1000) << code;  // not 10, the next free slot of the group
  }
  EXPECT_EQ(Listed(1301).Slot, 9);
  // the chart of 1001 at slot 1: yesterday's bar and today's
  EXPECT_EQ(Bar(1, 1001, 1, 501).Close, 30050);
  EXPECT_EQ(Bar(1, 1001, 1, 502).Close, 30060);
  EXPECT_EQ(Bar(1, 1002, 2, 501).Close, 2405);
  EXPECT_EQ(Bar(1, 1002, 2, 502).Close, 2415);
  EXPECT_EQ(Bar(2, 1001, 1, 300).Close, 30060);  // the week goes on
  EXPECT_EQ(Bar(1, 1301, 9, 502).Close, 4015);
  EXPECT_EQ(Rec(1, 1001, 10, 502).Date, 0);  // nothing went to a new slot
  // slot 1's past year as it was (1002 had no block there: it gets an empty one after it)
  EXPECT_TRUE(Bytes(df + "日足23/株日_1.DAY").substr(0, past.size()) == past);
  EXPECT_TRUE(Bytes(BaibaiPath()) == trades);
  ASSERT_TRUE(MeigaraDataLoad(1001));
  EXPECT_EQ(MeigaraData.HakkoKabusu, 4242);
}

// With slot 1 held by another stock, 1001 is not registered: the read stops
// with the reason, the day is not stored, and neither the list nor the other
// stock's prices change.
TEST_F(IndexReadTest, IndexWhoseSlotAnotherStockHoldsIsNotRegistered) {
  ReplaceList({{1301, 1, "潮見"}, {9997, 1, "ワカバヤ"}});
  WriteDayFile(d1, Lines(d1, 0));
  const std::string list = Bytes(MeigaraListPath());
  velmora_test::ScriptedDialogs dialogs;
  ReadThroughTheWindow(d1);
  EXPECT_TRUE(dialogs.Saw("指数 1001 を銘柄リストに登録できません。1001 の株価の位置（1番）を 1301 が使っています。"));
  EXPECT_EQ(Header(1).LastDate, d0);
  EXPECT_TRUE(Bytes(MeigaraListPath()) == list);
  EXPECT_EQ(Bar(1, 1301, 1, 501).Date, 0);
}

// A master list that puts 1001 at another slot (a registration made before
// indices kept their own slot): the read stops with the reason before any
// day is stored, so the index's days never go where its readers do not look;
// once 1001 is back at slot 1 (the next start) the read stores its days there.
TEST_F(IndexReadTest, TheReadRefusesAnIndexAtAnotherSlotUntilItIsBack) {
  ReplaceList({{1001, 3, "日経平均"}, {1002, 2, "ＴＯＰＩＸ"}, {1301, 9, "潮見"}, {9997, 1, "ワカバヤ"}});
  WriteDayFile(d1, Lines(d1, 0));
  const std::string list = Bytes(MeigaraListPath()), day = Bytes(df + "株日_1.DAY");
  {
    velmora_test::ScriptedDialogs dialogs;
    ReadThroughTheWindow(d1);
    EXPECT_TRUE(dialogs.Saw("銘柄リストで指数 1001 の株価の位置が 3 番になっています（正しくは 1 番）。"));
    EXPECT_TRUE(dialogs.Saw("Velmora を起動し直すと 1 番に直します"));
  }
  EXPECT_EQ(Header(1).LastDate, d0);
  EXPECT_TRUE(Bytes(df + "株日_1.DAY") == day);
  EXPECT_TRUE(Bytes(MeigaraListPath()) == list);
  EXPECT_TRUE(platform::FileExists(DayFile(d1)));

  const auto moved = IndexSlotRepair();
  ASSERT_TRUE(moved) << moved.status().Text();
  ReadThroughTheWindow(d1);
  ASSERT_EQ(Header(1).LastDate, d1);
  EXPECT_EQ(Listed(1001).Slot, 1);
  EXPECT_EQ(Bar(1, 1001, 1, 501).Close, 30050);
  EXPECT_EQ(Rec(1, 1001, 3, 501).Date, 0);
  EXPECT_EQ(Bar(1, 1301, 9, 501).Close, 4005);
}

}  // namespace
