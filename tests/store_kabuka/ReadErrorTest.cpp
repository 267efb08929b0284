// An I/O error in a price file is a failure that names the file. A ring
// record past the end of the file still loads as empty (and is written as
// zeros), but a record that cannot be read is never written over, and a save
// never places a ring by a header or a reference date it could not read.
#include "KabukaTestUtil.h"
#include "chart/ChartCalParallel.h"
#include "store/KabukaSnapshot.h"
#include "store/RecordWrites.h"  // the store's own writes by code, under test

using namespace kabuka_test;

namespace {

struct BadPlace {
  BadPlace(const std::string& path, int64_t offset) { platform::FailReadsFrom(path, offset); }
  ~BadPlace() { platform::FailReadsFrom("", -1); }
};

class PriceReadErrorTest : public KabukaStoreTest {
 protected:
  // Header position 500; the reference 1001 and 7203 (slot 3) hold 1000 bars.
  void SetUp() override {
    KabukaStoreTest::SetUp();
    PutHeader("株日_1.DAY", 500, 0, uint16_t(base_ + 1000));
    platform::Transaction tx;
    for (int32_t k = 1; k <= 1000; ++k) {
      const int32_t q = (500 + k - 1) % 1000 + 1;
      const KabukaDiskRecordType r = Rec(Bar(base_ + k, 105, 109, 100, 103, float(k)));
      PutRecord("株日_1.DAY", RecNo(1, q), &r);
      PutRecord("株日_7.DAY", RecNo(3, q), &r);
    }
    ASSERT_TRUE(tx.Commit());
  }
  void ExpectNames(const platform::Status& st, const std::string& file) {
    EXPECT_FALSE(st);
    EXPECT_NE(st.Text().find(file), std::string::npos) << st.Text();
  }
  const int32_t base_ = Day(2020, 1, 6);
};

}  // namespace

TEST_F(PriceReadErrorTest, UnreadableRingRecordsFailTheLoadAndStayOnDisk) {
  const std::string before = Bytes("株日_7.DAY");
  {
    BadPlace bad(Path("株日_7.DAY"), RecNo(3, 700) * 24 + 5);
    ExpectNames(KabukaLoad(7203, 3, 1000, 1000), "株日_7.DAY");
  }
  EXPECT_TRUE(Bytes("株日_7.DAY") == before);
  ASSERT_TRUE(KabukaLoad(7203, 3, 1000, 1000));
  EXPECT_EQ(ValidBarCount, 1000);
  EXPECT_EQ(BarArray[1000].Date, base_ + 1000);
}

TEST_F(PriceReadErrorTest, UnreadableMarginRowsFailTheLoadAndStayOnDisk) {
  CurAshi = AshiType::Week;
  PutHeader("株日_1.DAY", 500, 300, uint16_t(base_ + 1000));
  {
    platform::Transaction tx;
    SinyouZanRecordType r{};
    for (int32_t q = 1; q <= 1000; ++q) {
      r.Date = base_ + q;
      r.UriZan = float(q);
      platform::RecordFile f(sizeof r);
      ASSERT_TRUE(f.OpenOrCreate(Path("信週_7.WEK")));
      ASSERT_TRUE(f.Write(RecNo(3, q), &r));
    }
    ASSERT_TRUE(tx.Commit());
  }
  const std::string before = Bytes("信週_7.WEK");
  {
    BadPlace bad(Path("信週_7.WEK"), RecNo(3, 100) * int64_t(sizeof(SinyouZanRecordType)));
    ExpectNames(SinyouZanLoad(7203, 3, 1000, 1000), "信週_7.WEK");
  }
  EXPECT_TRUE(Bytes("信週_7.WEK") == before);
  EXPECT_TRUE(SinyouZanLoad(7203, 3, 1000, 1000));
}

// A save places the ring by the header's position and the reference's
// newest date: with either unreadable it writes nothing.
TEST_F(PriceReadErrorTest, SaveRefusesWhenTheRingPositionCannotBeRead) {
  ASSERT_TRUE(KabukaLoad(7203, 3, 1000, 1000));
  BarArray[1000].Close = 107;
  const std::string before = Bytes("株日_7.DAY");
  struct Case {
    const char* what;
    int64_t badFrom;
  };
  for (const Case& c : {Case{"header", 24}, Case{"reference's newest record", RecNo(1, 500) * 24}}) {
    SCOPED_TRACE(c.what);
    BadPlace bad(Path("株日_1.DAY"), c.badFrom);
    ExpectNames(KabukaSave(7203, 3), "株日_1.DAY");
    EXPECT_TRUE(Bytes("株日_7.DAY") == before);
  }
  ASSERT_TRUE(KabukaSave(7203, 3));
  EXPECT_FALSE(Bytes("株日_7.DAY") == before);
  ASSERT_TRUE(KabukaLoad(7203, 3, 1000, 1000));
  EXPECT_EQ(BarArray[1000].Close, 107);
  EXPECT_EQ(BarArray[1000].Date, base_ + 1000);
}

// The start-up's ring upkeep writes a fresh header when the one it reads is
// empty: a header it cannot read is a failure, never reset.
TEST_F(PriceReadErrorTest, RingUpkeepNeverResetsAHeaderItCannotRead) {
  const std::string before = Bytes("株日_1.DAY");
  ASSERT_TRUE(KabukaFileSetOpen());
  {
    BadPlace bad(Path("株日_1.DAY"), 24);
    ExpectNames(KabukaRingPosRebuild(), "株日_1.DAY");
  }
  KabukaFileSetClose();
  EXPECT_TRUE(Bytes("株日_1.DAY") == before);
}

// The reads of many stocks at once (screens, pairs) take an unreadable ring
// for a failure, never for a stock without bars.
TEST_F(PriceReadErrorTest, ManyStocksReadFailsOnAnUnreadableRing) {
  {
    BadPlace bad(Path("株日_7.DAY"), RecNo(3, 700) * 24);
    auto arena = KabukaBarArena::Read({{1001, 1}, {7203, 3}});
    ASSERT_FALSE(arena);
    ExpectNames(arena.status(), "株日_7.DAY");
  }
  auto arena = KabukaBarArena::Read({{1001, 1}, {7203, 3}});
  ASSERT_TRUE(arena);
  EXPECT_EQ(arena.Value()->Valid(1), 1000);
}

// A stock's ring read apart (a snapshot) answers the failure itself, as the
// first failure of its reads: never a ring of no records.
TEST_F(PriceReadErrorTest, ASnapshotsReadOfAnUnreadableRingIsTheFailure) {
  auto opened = KabukaSnapshot::Open();
  ASSERT_TRUE(opened) << opened.status().Text();
  KabukaSnapshot& snap = *opened.Value();
  ASSERT_TRUE(snap.Prepare(7203));
  auto bars = std::make_unique<BarArrayType>();
  std::vector<KabukaDiskRecordType> ring(1001);
  int32_t valid = 0;
  {
    BadPlace bad(Path("株日_7.DAY"), RecNo(3, 700) * 24);
    const platform::Result<int64_t> got = snap.ReadRing(7203, 3, ring.data());
    ASSERT_FALSE(got);
    ExpectNames(got.status(), "株日_7.DAY");
    const platform::Result<bool> read = snap.Read(7203, 3, *bars, valid);
    ASSERT_FALSE(read);
    ExpectNames(read.status(), "株日_7.DAY");
    EXPECT_EQ(valid, 0);
    ExpectNames(snap.ReadFailure(), "株日_7.DAY");
  }
  const platform::Result<bool> read = snap.Read(7203, 3, *bars, valid);
  ASSERT_TRUE(read) << read.status().Text();
  EXPECT_TRUE(read.Value());
  EXPECT_EQ(valid, 1000);
}

// A screen over the whole list reads the stocks on every core: an unreadable
// ring ends it with the failure (its marks are never written as if the stock
// had no bars).
TEST_F(PriceReadErrorTest, ScreenOverTheListFailsOnAnUnreadableRing) {
  const std::vector<KabukaStockRef> stocks = {{1001, 1}, {7203, 3}};
  auto pick = [&](int32_t i, KabukaStockRef& ref) -> platform::Result<bool> {
    ref = stocks[size_t(i)];
    return true;
  };
  auto compute = [](int32_t, const BarArrayType&, int32_t) {};
  for (bool take : {false, true}) {
    SCOPED_TRACE(take);
    StockTake taking;
    if (take) taking = [](int32_t, const BarArrayType&, int32_t, bool) { return true; };
    {
      BadPlace bad(Path("株日_7.DAY"), RecNo(3, 700) * 24);
      const auto run = ForEachStockBarsParallel(2, pick, compute, taking);
      ASSERT_FALSE(run);
      ExpectNames(run.status(), "株日_7.DAY");
    }
    const auto run = ForEachStockBarsParallel(2, pick, compute, taking);
    ASSERT_TRUE(run);
    EXPECT_EQ(run.Value(), 2);
  }
}
