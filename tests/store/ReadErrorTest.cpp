// A read error (EIO) in the middle of a store file is a failure that names the
// file: never the end of the file, never a record to be written again as
// empty. The legitimate ends stay: an end record, a file shorter than the
// place of a record.
#include <cstring>
#include <functional>
#include <vector>

#include "FileHelpers.h"
#include "StoreFixture.h"
#include "store/RecordWrites.h"  // the store's own writes by code, under test

namespace {

// Reads of the file fail from `offset` on while it lives.
struct BadPlace {
  BadPlace(const std::string& path, int64_t offset) { platform::FailReadsFrom(path, offset); }
  ~BadPlace() { platform::FailReadsFrom("", -1); }
};

MeigaraRecordType ListStock(int code) {
  MeigaraRecordType r{};
  r.Code = static_cast<uint16_t>(code);
  r.Name.Set("銘柄" + std::to_string(code));
  r.Slot = static_cast<uint16_t>(code % 1000);
  return r;
}

// A list file of the codes (record 0 unused, numbered by position), with an end record.
void WriteList(const std::string& path, const std::vector<int>& codes) {
  std::string bytes(sizeof(MeigaraRecordType), '\0');
  int n = 0;
  for (int c : codes) {
    MeigaraRecordType r = ListStock(c);
    r.RecNo = static_cast<uint16_t>(++n);
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  MeigaraRecordType end{};
  end.Code = 9999;
  bytes.append(reinterpret_cast<const char*>(&end), sizeof end);
  ASSERT_TRUE(platform::WriteWholeFile(path, bytes));
}

std::vector<int> Range(int first, int count) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) v.push_back(first + i);
  return v;
}

std::vector<int> ListCodes() {
  std::vector<int> v;
  for (int i = 1; i <= MeigaraCount; ++i) v.push_back(MeigaraList[i].Code);
  return v;
}

void ExpectNamesFile(const platform::Status& st, const std::string& path) {
  EXPECT_FALSE(st);
  EXPECT_NE(st.Text().find(platform::PathLeaf(path)), std::string::npos) << st.Text();
}

}  // namespace

// 3,000 stocks, unreadable from the 513th on: the load fails naming the file,
// and the list in hand stays the whole list it was, so nothing that saves
// works from 512 stocks. The same for a named list file.
TEST_F(StoreTest, ReadErrorInAStockListIsAFailureAndLeavesTheListInHand) {
  const std::vector<int> master = Range(1301, 3000);
  WriteList(MeigaraListPath(), master);
  const std::string named = dir / "named.dat";
  WriteList(named, master);
  struct Case {
    const char* what;
    std::string path;
    std::function<platform::Status()> load;
  };
  const std::vector<Case> cases = {
      {"master list", MeigaraListPath(), [] { return MeigaraListLoad(); }},
      {"named list", named, [&] { return MeigaraListFileLoad(named); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteList(TempListPath(), {1301, 2001, 7203});
    ASSERT_TRUE(MeigaraListFileLoad(TempListPath()));
    {
      BadPlace bad(c.path, 513 * int64_t(sizeof(MeigaraRecordType)));
      ExpectNamesFile(c.load(), c.path);
      EXPECT_EQ(ListCodes(), (std::vector<int>{1301, 2001, 7203}));
      EXPECT_EQ(MeigaraList[4].Code, 9999);
    }
    ASSERT_TRUE(c.load());
    EXPECT_EQ(ListCodes(), master);
  }
}

// The marks of the old master go into a delivered list only when the old
// master reads whole: otherwise nothing is moved and the marks stay.
TEST_F(StoreTest, ReadErrorInTheOldMasterStopsTheMigration) {
  WriteList(MeigaraListPath(), Range(1301, 1000));
  WriteList(DataFolder + MeigaraNewFileName, Range(1301, 1200));
  const std::string oldBytes = Bytes(MeigaraListPath());
  const std::string newBytes = Bytes(DataFolder + MeigaraNewFileName);
  {
    BadPlace bad(MeigaraListPath(), 700 * int64_t(sizeof(MeigaraRecordType)));
    ExpectNamesFile(MeigaraListMigrate(), MeigaraListPath());
  }
  EXPECT_TRUE(Bytes(MeigaraListPath()) == oldBytes);
  EXPECT_TRUE(Bytes(DataFolder + MeigaraNewFileName) == newBytes);
  EXPECT_FALSE(platform::FileExists(DataFolder + MeigaraOldFileName));
}

// The per-stock stores read a block of records and used to write the ones
// they could not read back as empty: an I/O error must leave them on disk
// as they are. Each case fails the reads from a record inside the block.
TEST_F(StoreTest, ReadErrorInAStoreRecordIsAFailureAndRewritesNothing) {
  struct Case {
    const char* what;
    std::function<std::string()> make;  // writes the file, gives its path
    int64_t badFrom;                    // byte offset
    std::function<platform::Status()> load;
  };
  const std::vector<Case> cases = {
      {"results rows",
       [] {
         GyosekiClear(1, 200);
         for (int i = 1; i <= 200; ++i) GyosekiBuf[i].Kessanki = static_cast<uint16_t>(44000 + i);
         EXPECT_TRUE(GyosekiWrite(7203, 3));
         return GyosekiFilePath(7);
       },
       (2 * 201 + 3 + 120) * int64_t(sizeof(GyosekiRecordType)),
       [] {
         uint8_t flags = 0;
         return GyosekiRead(7203, 3, flags);
       }},
      {"trade records",
       [] {
         for (int i = 1; i <= BaibaiBlockSize; ++i) BaibaiBlock[i].Hizuke = static_cast<uint16_t>(45000 + i);
         BaibaiBlock[14].Hizuke = 1002;
         EXPECT_TRUE(BaibaiWrite(1002));
         return BaibaiPath();
       },
       (1 * BaibaiBlockSize + 6) * int64_t(sizeof(BaibaiRecordType)),
       []() -> platform::Status {
         auto r = BaibaiRead(1002);
         return r ? platform::Status() : r.status();
       }},
      {"free lines",
       [] {
         for (int i = 1; i <= FreeLineMax; ++i) FreeLineTable[i].DrawDate = 45000 + i;
         EXPECT_TRUE(FreeLineSave(1003));
         return FreeLinePath();
       },
       (2 * FreeLineMax + 20) * int64_t(sizeof(FreeLineRecordType)),
       [] { return FreeLineLoad(1003); }},
      {"stock data",
       [] {
         MeigaraData = MeigaraDataRecordType{};
         MeigaraData.Code = 2914;
         MeigaraData.Bps = 777;
         EXPECT_TRUE(MeigaraDataSave(2914));
         return MeigaraDataPath();
       },
       (2914 - 1000) * int64_t(sizeof(MeigaraDataRecordType)) + 100,
       [] { return MeigaraDataLoad(2914); }},
      {"stock data of a batch",
       [] {
         MeigaraData = MeigaraDataRecordType{};
         for (int code : {2914, 2915}) {
           MeigaraData.Code = static_cast<uint16_t>(code);
           EXPECT_TRUE(MeigaraDataSave(code));
         }
         return MeigaraDataPath();
       },
       (2915 - 1000) * int64_t(sizeof(MeigaraDataRecordType)),
       [] {
         MeigaraDataBatch batch;
         if (platform::Status st = batch.Read({2914, 2915}); !st) return st;
         if (platform::Status st = batch.Load(2914); !st) return st;
         return batch.Load(2915);
       }},
      {"pair list",
       [] {
         SayaListPath = SayaFolder + "鞘注目.TRY";
         SayaListCount = 40;
         for (int i = 1; i <= 40; ++i) {
           SayaListTable[i] = SayaPairRecordType{};
           SayaListTable[i].PairCode = 13010000 + 1301 + i;
           SayaListTable[i].UnitA = SayaListTable[i].UnitB = 1;
         }
         EXPECT_TRUE(SayaListSave());
         return SayaListPath;
       },
       25 * int64_t(sizeof(SayaPairRecordType)),
       [] { return SayaListLoad(); }},
      {"pair list header",
       [] {
         SayaListPath = SayaFolder + "鞘注目.TRY";
         SayaListCount = 3;
         for (int i = 1; i <= 3; ++i) SayaListTable[i].PairCode = 13011302 + i;
         EXPECT_TRUE(SayaListSave());
         return SayaListPath;
       },
       0, [] { return SayaListLoad(); }},
      {"pair settings",
       [] {
         SayaTeisuDefault();
         SayaTeisu.TorikumiDays = 99;
         EXPECT_TRUE(SayaTeisuSave());
         return SayaTeisuPath;
       },
       int64_t(sizeof(SayaTeisuRecordType)) + 10, [] { return SayaTeisuLoad(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.make();
    const std::string before = Bytes(path);
    {
      BadPlace bad(path, c.badFrom);
      ExpectNamesFile(c.load(), path);
    }
    EXPECT_TRUE(Bytes(path) == before);
    EXPECT_TRUE(c.load());  // the place reads again
  }
}

// What a pair list load fails on leaves the table as it was: a later save
// cannot write a list cut at the bad place.
TEST_F(StoreTest, ReadErrorInAPairListLeavesTheTableInHand) {
  SayaListPath = SayaFolder + "鞘注目.TRY";
  SayaListCount = 40;
  for (int i = 1; i <= 40; ++i) {
    SayaListTable[i] = SayaPairRecordType{};
    SayaListTable[i].PairCode = 13010000 + 1301 + i;
  }
  ASSERT_TRUE(SayaListSave());
  SayaListCount = 2;
  SayaListTable[1].PairCode = 72039984;
  SayaListTable[2].PairCode = 13017203;
  {
    BadPlace bad(SayaListPath, 25 * int64_t(sizeof(SayaPairRecordType)));
    EXPECT_FALSE(SayaListLoad());
  }
  EXPECT_EQ(SayaListCount, 2);
  EXPECT_EQ(SayaListTable[1].PairCode, 72039984);
  EXPECT_EQ(SayaListTable[2].PairCode, 13017203);
}
