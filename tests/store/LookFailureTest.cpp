// A look at a store file that cannot tell (an I/O error, no permission, no
// memory: EIO, EACCES, ENOSPC) is neither a missing file nor an empty one.
// A load refuses, naming the file and the cause, and loads nothing in its
// place; the list in hand it leaves is no list of the file's, and no save
// writes over the file from it. A save that cannot look at its file writes
// nothing.
#include <cstring>
#include <functional>
#include <vector>

#include "StoreFixture.h"
#include "store/GyosekIO.h"
#include "store/SimSeiseki.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"

namespace look_failure_test {

const int kErrors[] = {EIO, EACCES, ENOSPC};

MeigaraRecordType ListStock(int code, int recNo) {
  MeigaraRecordType r{};
  r.Code = static_cast<uint16_t>(code);
  r.Name.Set("見本銘柄" + std::to_string(code));
  r.Slot = static_cast<uint16_t>(recNo);
  r.RecNo = static_cast<uint16_t>(recNo);
  return r;
}

// A list file of the codes (record 0 unused, numbered by position), with an end record.
void WriteList(const std::string& path, const std::vector<int>& codes) {
  std::string bytes(sizeof(MeigaraRecordType), '\0');
  int n = 0;
  for (int c : codes) {
    const MeigaraRecordType r = ListStock(c, ++n);
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  MeigaraRecordType end{};
  end.Code = 9999;
  bytes.append(reinterpret_cast<const char*>(&end), sizeof end);
  ASSERT_TRUE(platform::WriteWholeFile(path, bytes));
}

std::vector<int> ListCodes() {
  std::vector<int> v;
  for (int i = 1; i <= MeigaraCount; ++i) v.push_back(MeigaraList[i].Code);
  return v;
}

// The failure names the file and the system's reason for `err`.
void ExpectTold(const platform::Status& st, const std::string& path, int err) {
  ASSERT_FALSE(st);
  EXPECT_NE(st.Text().find(platform::PathLeaf(path)), std::string::npos) << st.Text();
  EXPECT_NE(st.Text().find(platform::SystemReason(err)), std::string::npos) << st.Text();
}


// The master list: a look that cannot tell fails the load, which names the
// file and why; the list in hand stays as it was (here a list read before,
// with a change made in memory since) and counts as not read, so that no
// save of the master list writes it (a run's, a whole list's, an entry's, a
// window's stock's, the file's own). Read whole again, the saves write.
TEST_F(StoreTest, AMasterListThatCannotBeLookedAtLoadsNothingAndIsNotSavedOver) {
  WriteList(MeigaraListPath(), {1901, 2902, 3903});
  const std::string before = Bytes(MeigaraListPath());
  EXPECT_FALSE(MeigaraListReadCheck());  // nothing read in this folder yet
  const store::WriteSubject list = store::WholeListSubject(MeigaraListPath());
  struct Save {
    const char* what;
    std::function<platform::Status()> save;
  };
  const std::vector<Save> saves = {
      {"run over the list", [&] { return MeigaraListSave(list); }},
      {"whole list", [&] { return MeigaraListSaveWhole(list); }},
      {"entry of a run", [&] { return MeigaraRecSave(list, 2); }},
      {"a window's stock", [] { return MeigaraRecSave(store::RunStockSubject(2902)); }},
      {"the file itself", [] { return MeigaraListFileSave(MeigaraListPath()); }},
  };
  for (const int err : kErrors) {
    SCOPED_TRACE(platform::SystemReason(err));
    ASSERT_TRUE(MeigaraListLoad());
    ASSERT_TRUE(MeigaraListReadCheck());
    MeigaraList[2].SayaNo = 1001;  // in hand only
    platform::FailLooksAt(MeigaraListPath(), 1, err);
    ExpectTold(MeigaraListLoad(), MeigaraListPath(), err);
    EXPECT_EQ(ListCodes(), (std::vector<int>{1901, 2902, 3903}));
    EXPECT_EQ(MeigaraList[2].SayaNo, 1001);
    ExpectTold(MeigaraListReadCheck(), MeigaraListPath(), err);
    for (const Save& s : saves) {
      SCOPED_TRACE(s.what);
      const platform::Status st = s.save();
      ExpectTold(st, MeigaraListPath(), err);
      EXPECT_NE(st.Text().find("銘柄リストを読み込めなかったため"), std::string::npos) << st.Text();
      EXPECT_TRUE(Bytes(MeigaraListPath()) == before);
    }
  }
  // read whole, the list is the file's again and is saved as usual
  ASSERT_TRUE(MeigaraListLoad());
  EXPECT_TRUE(MeigaraListReadCheck());
  EXPECT_EQ(MeigaraList[2].SayaNo, 0);
  MeigaraList[2].SayaNo = 1001;
  ASSERT_TRUE(MeigaraRecSave(list, 2));
  ASSERT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[2].SayaNo, 1001);
}

// A list that cannot be looked at is not made anew either: neither the
// master list nor a named list is created over it.
TEST_F(StoreTest, AListThatCannotBeLookedAtIsNotMadeEmpty) {
  const std::string named = dir / "見本.dat";
  for (const std::string& path : {MeigaraListPath(), named}) {
    WriteList(path, {1901, 2902});
    const std::string before = Bytes(path);
    WriteList(TempListPath(), {4904});
    ASSERT_TRUE(MeigaraListFileLoad(TempListPath()));
    platform::FailLooksAt(path, 1, EIO);
    ExpectTold(path == named ? MeigaraListFileLoad(path) : MeigaraListLoad(), path, EIO);
    EXPECT_EQ(ListCodes(), (std::vector<int>{4904})) << path;
    EXPECT_TRUE(Bytes(path) == before) << path;
  }
}

// A pair list: the load fails naming the file and why, the table in hand
// stays, and no save of the list (the list's, to its end, a pair's) writes
// it until it is read whole.
TEST_F(StoreTest, APairListThatCannotBeLookedAtLoadsNothingAndIsNotSavedOver) {
  SayaListPath = SayaFolder + "鞘見本.TRY";
  SayaListCount = 30;
  for (int32_t i = 1; i <= 30; ++i) {
    SayaListTable[i] = SayaPairRecordType{};
    SayaListTable[i].Number = i;
    SayaListTable[i].PairCode = 19010000 + 2900 + i;
    SayaListTable[i].UnitA = SayaListTable[i].UnitB = 1;
  }
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  const std::string before = Bytes(SayaListPath);
  for (const int err : kErrors) {
    SCOPED_TRACE(platform::SystemReason(err));
    ASSERT_TRUE(SayaListLoad());
    SayaListTable[3].TamaNo = 24001;  // in hand only
    platform::FailLooksAt(SayaListPath, 1, err);
    ExpectTold(SayaListLoad(), SayaListPath, err);
    EXPECT_EQ(SayaListCount, 30);
    EXPECT_EQ(SayaListTable[3].TamaNo, 24001);
    EXPECT_FALSE(SayaListSave(store::WholeListSubject(SayaListPath)));
    EXPECT_FALSE(SayaListSaveToEnd(store::WholeListSubject(SayaListPath)));
    store::SubjectHolder pair;
    SayaPairSubjectFill(pair, 3);
    EXPECT_FALSE(SayaPairSave(pair.Subject()));
    EXPECT_TRUE(Bytes(SayaListPath) == before);
  }
  ASSERT_TRUE(SayaListLoad());
  EXPECT_EQ(SayaListTable[3].TamaNo, 0);
  EXPECT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  EXPECT_TRUE(Bytes(SayaListPath) == before);
}

// Every other load and save of the store that makes, cuts or rewrites a
// file where it finds none, or builds it from what it read of it: with the
// look at that file failing it fails, naming the file, and the file stays
// as it was (never the defaults, an empty record, a template or a copy
// written over it, never a file cut to what a save put in an empty image).
TEST_F(StoreTest, ALookThatCannotTellMakesNoStoreFileAnewAndCutsNone) {
  struct Case {
    const char* what;
    std::function<std::string()> make;  // writes the file, gives its path
    std::function<platform::Status()> run;
  };
  const std::string longer(3 * sizeof(SayaTeisuRecordType), '\x5a');
  const std::vector<Case> cases = {
      {"pair settings load (defaults saved over)",
       [&] {
         EXPECT_TRUE(platform::WriteWholeFile(SayaTeisuPath, longer));
         return SayaTeisuPath;
       },
       [] { return SayaTeisuLoad(); }},
      {"pair settings save (a longer file cut)",
       [&] {
         EXPECT_TRUE(platform::WriteWholeFile(SayaTeisuPath, longer));
         return SayaTeisuPath;
       },
       [] { return SayaTeisuSave(); }},
      {"settings load (defaults saved over)",
       [] {
         EXPECT_TRUE(platform::WriteWholeFile(TeisuFilePath, std::string(3 * TeisuRecordSize, '\x11')));
         return TeisuFilePath;
       },
       [] { return TeisuLoad(TeisuFilePath); }},
      {"settings save (a longer file cut)",
       [] {
         EXPECT_TRUE(platform::WriteWholeFile(TeisuFilePath, std::string(3 * TeisuRecordSize, '\x11')));
         return TeisuFilePath;
       },
       [] { return TeisuSave(TeisuFilePath); }},
      {"named list save (its tail cut)",
       [this] {
         const std::string path = dir / "見本.dat";
         WriteList(path, {1901, 2902, 3903, 4904, 5905});
         return path;
       },
       [this] {
         MeigaraCount = 1;
         MeigaraList[1] = ListStock(1901, 1);
         MeigaraList[2] = MeigaraRecordType{};
         MeigaraList[2].Code = 9999;
         return MeigaraListFileSave(dir / "見本.dat");
       }},
      {"stock data load (an empty record written over)",
       [] {
         EXPECT_TRUE(platform::WriteWholeFile(MeigaraDataPath(), std::string(2000 * sizeof(MeigaraDataRecordType), '\x33')));
         return MeigaraDataPath();
       },
       [] { return MeigaraDataLoad(1901); }},
      {"results read (a block written as cleared)",
       [] {
         EXPECT_TRUE(platform::WriteWholeFile(GyosekiFilePath(1), std::string(210 * sizeof(GyosekiRecordType), '\x44')));
         return GyosekiFilePath(1);
       },
       [] {
         uint8_t flags = 0;
         return GyosekiRead(1901, 1, flags);
       }},
      {"window places (one place left of all)",
       [] {
         EXPECT_TRUE(FormPositionSave("見本画面", 300, 400, 10, 20));
         EXPECT_TRUE(FormPositionSave("別の画面", 310, 410, 11, 21));
         return FormPositionPath();
       },
       [] { return FormPositionSave("三つ目の画面", 320, 420, 12, 22); }},
      {"web hosts (a template written over)",
       [] {
         const std::string path = DataFolder + WebHostsFileName;
         EXPECT_TRUE(platform::WriteTextLines(path, {"QuotePortal = https://quotes.example/"}));
         return path;
       },
       [] { return WebHostsLoad(DataFolder); }},
      {"delivered list taken over (the marks of the master list lost)",
       [] {
         WriteList(DataFolder + MeigaraNewFileName, {1901, 2902});
         WriteList(MeigaraListPath(), {1901, 2902});
         MeigaraRecordType marked = ListStock(1901, 1);
         marked.Hoyu = 1;
         std::string bytes;
         EXPECT_TRUE(platform::ReadWholeFile(MeigaraListPath(), bytes));
         std::memcpy(bytes.data() + sizeof marked, &marked, sizeof marked);
         EXPECT_TRUE(platform::WriteWholeFile(MeigaraListPath(), bytes));
         return MeigaraListPath();
       },
       [] { return MeigaraListMigrate(); }},
      {"daily copy of a results base (the day's copy written over)",
       [] {
         EXPECT_TRUE(platform::WriteTextLines(DataFolder + "見本成績.csv", {"new"}));
         EXPECT_TRUE(platform::ForceDirectories(DataFolder + "退避"));
         const std::string copy = DataFolder + "退避/見本成績" + DateToYymmdd(45000) + ".csv";
         EXPECT_TRUE(platform::WriteTextLines(copy, {"the day's first copy"}));
         return copy;
       },
       [] { return SimBaseDailyCopy(DataFolder + "見本成績.csv", 45000).status(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.make();
    const std::string before = Bytes(path);
    platform::FailLooksAt(path, 1, EIO);
    ExpectTold(c.run(), path, EIO);
    platform::ResetLookFailures();
    EXPECT_TRUE(Bytes(path) == before);
  }
}

}  // namespace look_failure_test
