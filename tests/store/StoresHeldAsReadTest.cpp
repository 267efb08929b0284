// Every store the program reads into memory and writes back from it (the
// position book, the settings and the pair settings, the master list, a
// pair list and the pair entry window's save of one pair, a stock list, a
// stock's free lines, trade records, stock data and results) writes only
// while its file is still what the program read or last wrote there.
// Another program changes the file between the load and the save in each
// way a file is changed under a program: through a second name (a hard
// link), through a symbolic link at the store's name, through a folder
// bound elsewhere, by a copy over it where it stands, by a rename over it,
// by removing it, by removing it and making another; or after the
// program's own save. The save is refused, naming the file, nothing of the
// other writer's is lost, what memory holds stays, and a save after the
// program's own save goes. The other writer writes with the system's own
// calls, as another program does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "StoreFixture.h"
#include "book/TamaBookFile.h"
#include "book/TamaStore.h"
#include "platform/KnownFiles.h"
#include "store/RecordWrites.h"
#include "store/TeisuIO.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kHeldCode = 1301;

enum class HeldWay { HardLink, LinkAtName, BoundFolder, CopyOver, RenameOver, Deleted, DeletedThenMade, OwnSaveThenOther };

const char* HeldWayName(HeldWay w) {
  switch (w) {
    case HeldWay::HardLink: return "HardLink";
    case HeldWay::LinkAtName: return "LinkAtName";
    case HeldWay::BoundFolder: return "BoundFolder";
    case HeldWay::CopyOver: return "CopyOver";
    case HeldWay::RenameOver: return "RenameOver";
    case HeldWay::Deleted: return "Deleted";
    case HeldWay::DeletedThenMade: return "DeletedThenMade";
    case HeldWay::OwnSaveThenOther: return "OwnSaveThenOther";
  }
  return "?";
}

// A store as the program uses it: its file, the file made before the load
// (by the program's own saves), the load, a change in memory (n: what is
// typed) and whether memory holds it, the save; and a byte of the file that
// lies in what the load read (another writer changes it).
struct HeldStore {
  const char* name;
  std::function<std::string()> path;
  std::function<void()> make;
  std::function<platform::Status()> load;
  std::function<void(int)> change;
  std::function<bool(int)> holds;
  std::function<platform::Status()> save;
  std::function<int64_t()> spot;
};

store::SubjectHolder heldBookShown;
store::SubjectHolder heldPairShown;

// A file of zeros long enough to hold the records of kHeldCode (a store kept
// record by record for every code), made by the program.
void HeldZeros(const std::string& path, int64_t bytes) {
  ASSERT_TRUE(platform::ForceDirectories(platform::FolderOfPath(path)));
  ASSERT_TRUE(platform::WriteFileAtomic(path, std::string(size_t(bytes), '\0')));
}

void HeldMasterMake() {
  const uint16_t codes[] = {1301, 1332, 7203};
  int i = 0;
  for (uint16_t c : codes) {
    ++i;
    MeigaraList[i] = MeigaraRecordType{};
    MeigaraList[i].Code = c;
    MeigaraList[i].Name.Set("銘柄" + std::to_string(c));
    MeigaraList[i].Slot = uint16_t(i);
    MeigaraList[i].RecNo = uint16_t(i);
    MeigaraList[i].Tani = 100;
  }
  MeigaraList[i + 1] = MeigaraRecordType{};
  MeigaraList[i + 1].Code = 9999;
  MeigaraCount = i;
}

SayaPairRecordType HeldPairRec(int32_t code, int32_t number) {
  SayaPairRecordType p;
  std::memset(static_cast<void*>(&p), 0, sizeof(p));
  p.Number = number;
  p.PairCode = code;
  p.UnitA = 1;
  p.UnitB = 2;
  p.ShikakeDate = 45000 + number;
  return p;
}

const std::vector<HeldStore>& HeldStores() {
  static const std::vector<HeldStore> stores = {
      {"Book", [] { return TamaKirokuFolder + TamaDefaultFileName(1); },
       [] {
         TamaHeaderRecordType h{};
         h.Count = 2;
         h.FormatDate = TamaBookFormatDate;
         h.SaveDate = 45000;
         h.FileName.Set("玉帳List");
         std::string b(reinterpret_cast<const char*>(&h), sizeof h);
         b.resize(TamaRecordSize, '\0');
         for (int k = 1; k <= 2; ++k) {
           TamaRecordType r{};
           r.Pstn = k;
           r.Code = uint16_t(k == 1 ? 1301 : 7203);
           r.YakujoDate = 45000 + k;
           r.Kabuka = 150000 * k;
           r.Kabusu = 100;
           r.LineNo = k;
           b.append(reinterpret_cast<const char*>(&r), sizeof r);
         }
         ASSERT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
         ASSERT_TRUE(platform::WriteFileAtomic(TamaKirokuFolder + TamaDefaultFileName(1), b));
       },
       [] {
         CurAccountNo = 1;
         platform::Status st = TamaLoad();
         TamaSubjectFill(heldBookShown);
         return st;
       },
       [](int n) { TamaRec(1).Kabusu = 200 + n; }, [](int n) { return TamaRecCount == 2 && TamaRec(1).Kabusu == 200 + n; },
       [] { return TamaSave(heldBookShown.Subject()); }, [] { return int64_t(TamaRecordSize) + 40; }},
      {"Settings", [] { return TeisuFilePath; },
       [] {
         TeisuDefaultSet();
         ASSERT_TRUE(TeisuSave(TeisuFilePath));
       },
       [] { return TeisuLoad(TeisuFilePath); }, [](int n) { TeisuRec.DayAsiCount = 300 + n; },
       [](int n) { return TeisuRec.DayAsiCount == 300 + n; }, [] { return TeisuSave(TeisuFilePath); },
       [] { return int64_t(TeisuRecordSize) + int64_t(offsetof(TeisuRecordType, DayAsiCount)); }},
      {"PairSettings", [] { return SayaTeisuPath; },
       [] {
         SayaTeisuDefault();
         ASSERT_TRUE(SayaTeisuSave());
       },
       [] { return SayaTeisuLoad(); }, [](int n) { SayaTeisu.QvzShort = 40 + n; },
       [](int n) { return SayaTeisu.QvzShort == 40 + n; }, [] { return SayaTeisuSave(); },
       [] { return int64_t(sizeof(SayaTeisuRecordType)) + int64_t(offsetof(SayaTeisuRecordType, QvzShort)); }},
      {"MasterList", [] { return MeigaraListPath(); },
       [] {
         HeldMasterMake();
         ASSERT_TRUE(MeigaraListFileSave(MeigaraListPath()));
       },
       [] { return MeigaraListLoad(); }, [](int n) { MeigaraList[1].Tani = uint16_t(1000 + n); },
       [](int n) { return MeigaraList[1].Tani == 1000 + n; },
       [] { return MeigaraListSave(store::WholeListSubject(MeigaraListPath())); },
       [] { return int64_t(sizeof(MeigaraRecordType)) + int64_t(offsetof(MeigaraRecordType, Tani)); }},
      {"MasterListEntry", [] { return MeigaraListPath(); },
       [] {
         HeldMasterMake();
         ASSERT_TRUE(MeigaraListFileSave(MeigaraListPath()));
       },
       [] { return MeigaraListLoad(); }, [](int n) { MeigaraList[2].Jyotai = uint8_t(n); },
       [](int n) { return MeigaraList[2].Jyotai == n; },
       [] { return MeigaraRecSave(store::WholeListSubject(MeigaraListPath()), 2); },
       [] { return 2 * int64_t(sizeof(MeigaraRecordType)) + int64_t(offsetof(MeigaraRecordType, Name)) + 3; }},
      {"PairList", [] { return SayaFolder + "鞘注目.TRY"; },
       [] {
         SayaListPath = SayaFolder + "鞘注目.TRY";
         SayaListCount = 2;
         SayaListTable[1] = HeldPairRec(13017203, 1);
         SayaListTable[2] = HeldPairRec(29146758, 2);
         ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
       },
       [] {
         SayaListPath = SayaFolder + "鞘注目.TRY";
         return SayaListLoad();
       },
       [](int n) { SayaListTable[2].UnitA = 10 + n; }, [](int n) { return SayaListTable[2].UnitA == 10 + n; },
       [] { return SayaListSave(store::WholeListSubject(SayaListPath)); },
       [] { return int64_t(sizeof(SayaPairRecordType)) + int64_t(offsetof(SayaPairRecordType, ShikakeDate)); }},
      {"PairEntry", [] { return SayaFolder + "鞘注目.TRY"; },
       [] {
         SayaListPath = SayaFolder + "鞘注目.TRY";
         SayaListCount = 2;
         SayaListTable[1] = HeldPairRec(13017203, 1);
         SayaListTable[2] = HeldPairRec(29146758, 2);
         ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
       },
       [] {
         SayaListPath = SayaFolder + "鞘注目.TRY";
         platform::Status st = SayaListLoad();
         SayaPairSubjectFill(heldPairShown, 2);  // the pair entry window on the list's second pair
         return st;
       },
       [](int n) { SayaPairOf(heldPairShown.Subject()).UnitB = 20 + n; },
       [](int n) { return SayaListTable[2].UnitB == 20 + n; }, [] { return SayaPairSave(heldPairShown.Subject()); },
       [] { return 2 * int64_t(sizeof(SayaPairRecordType)) + int64_t(offsetof(SayaPairRecordType, ShikakeDate)); }},
      {"StockList", [] { return DataFolder + "銘柄候補.dat"; },
       [] {
         HeldMasterMake();
         ASSERT_TRUE(MeigaraListFileSave(DataFolder + "銘柄候補.dat"));
       },
       [] { return MeigaraListFileLoad(DataFolder + "銘柄候補.dat"); },
       [](int n) { MeigaraList[3].Tani = uint16_t(2000 + n); }, [](int n) { return MeigaraList[3].Tani == 2000 + n; },
       [] { return MeigaraListFileSave(DataFolder + "銘柄候補.dat"); },
       [] { return int64_t(sizeof(MeigaraRecordType)) + 10; }},
      {"FreeLines", [] { return FreeLinePath(); },
       [] {
         const int64_t rec = int64_t(sizeof(FreeLineRecordType));
         HeldZeros(FreeLinePath(), (int64_t(kHeldCode + 1 - 1001) * FreeLineMax + 1) * rec);
       },
       [] { return FreeLineLoad(kHeldCode); }, [](int n) { FreeLineTable[1].EndPrice = 5000 + n; },
       [](int n) { return FreeLineTable[1].EndPrice == 5000 + n; },
       [] { return FreeLineSave(store::RunStockSubject(kHeldCode)); },
       [] {
         const int64_t rec = int64_t(sizeof(FreeLineRecordType));
         return (int64_t(kHeldCode - 1001) * FreeLineMax + 3) * rec + 4;
       }},
      {"TradeRecords", [] { return BaibaiPath(); },
       [] {
         const int64_t rec = int64_t(sizeof(BaibaiRecordType));
         HeldZeros(BaibaiPath(), (int64_t(kHeldCode + 1 - 1001) * BaibaiBlockSize + 1) * rec);
       },
       [] {
         const platform::Result<uint16_t> r = BaibaiRead(kHeldCode);
         return r ? platform::Status() : r.status();
       },
       [](int n) {
         BaibaiBlock[1].Hizuke = uint16_t(40000 + n);
         BaibaiBlock[1].Kabuka = 12300;
       },
       [](int n) { return BaibaiBlock[1].Hizuke == 40000 + n; }, [] { return BaibaiSave(store::RunStockSubject(kHeldCode)); },
       [] {
         const int64_t rec = int64_t(sizeof(BaibaiRecordType));
         return (int64_t(kHeldCode - 1001) * BaibaiBlockSize + 7) * rec + 4;
       }},
      {"StockData", [] { return MeigaraDataPath(); },
       [] { HeldZeros(MeigaraDataPath(), int64_t(kHeldCode - 1000 + 1) * int64_t(sizeof(MeigaraDataRecordType))); },
       [] { return MeigaraDataLoad(kHeldCode); }, [](int n) { MeigaraData.JikaSogakuBase = 700 + n; },
       [](int n) { return MeigaraData.JikaSogakuBase == 700 + n; },
       [] { return MeigaraDataSave(store::RunStockSubject(kHeldCode)); },
       [] { return int64_t(kHeldCode - 1000) * int64_t(sizeof(MeigaraDataRecordType)) + 120; }},
      {"Results", [] { return GyosekiFilePath(kHeldCode / 1000); },
       [] { HeldZeros(GyosekiFilePath(kHeldCode / 1000), (2 + 200 + 1) * int64_t(sizeof(GyosekiRecordType))); },
       [] {
         uint8_t flags = 0;
         return GyosekiRead(kHeldCode, 1, flags);
       },
       [](int n) {
         GyosekiBuf[1].Kessanki = uint16_t(40000 + n);
         GyosekiBuf[1].Uriage = 1000;  // a row without sales is cleared at the next read
       },
       [](int n) {
         for (int i = 1; i <= 200; ++i)
           if (GyosekiBuf[i].Kessanki == 40000 + n) return true;
         return false;
       },
       [] { return GyosekiWrite(kHeldCode, 1); }, [] { return (2 + 5) * int64_t(sizeof(GyosekiRecordType)) + 4; }},
  };
  return stores;
}

struct HeldRow {
  size_t store;
  HeldWay way;
};

std::vector<HeldRow> HeldRows() {
  std::vector<HeldRow> rows;
  for (size_t s = 0; s < HeldStores().size(); ++s)
    for (HeldWay w : {HeldWay::HardLink, HeldWay::LinkAtName, HeldWay::BoundFolder, HeldWay::CopyOver, HeldWay::RenameOver, HeldWay::Deleted,
                  HeldWay::DeletedThenMade, HeldWay::OwnSaveThenOther})
      rows.push_back({s, w});
  return rows;
}

// The bytes of a file with the byte at `at` changed (another writer's).
std::string HeldChanged(std::string bytes, int64_t at) {
  if (at >= int64_t(bytes.size())) bytes.resize(size_t(at) + 1, '\0');
  bytes[size_t(at)] = char(bytes[size_t(at)] ^ 0x5a);
  return bytes;
}

// Another program writes the file `path` whole where it stands (as cp
// writes it: emptied, then written), or makes it where none is.
void HeldWriteWhole(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f) << path;
  ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), f));
  ASSERT_EQ(0, std::fclose(f));
}

// Another program writes `byte` at `at` of the file `path` where it stands.
void HeldWriteInPlace(const std::string& path, int64_t at, char byte) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(1, ::pwrite(fd, &byte, 1, at));
  ::close(fd);
}

// Another program, in a mount namespace of its own, binds `folder` at
// `bound` and writes `byte` at `at` of `leaf` through the bound folder.
// False when the system does not let it bind.
bool HeldWriteThroughBoundFolder(const std::string& folder, const std::string& bound, const std::string& leaf, int64_t at,
                             char byte) {
  const std::string file = bound + "/" + leaf;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(77);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    if (::mount(folder.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0) _exit(77);
    const int fd = ::open(file.c_str(), O_WRONLY);
    if (fd < 0 || ::pwrite(fd, &byte, 1, at) != 1) _exit(2);
    ::close(fd);
    _exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class StoresHeldAsRead : public StoreTest, public testing::WithParamInterface<HeldRow> {};

TEST_P(StoresHeldAsRead, ASaveWritesOnlyOverWhatTheProgramReadOrLastWrote) {
  const HeldStore& s = HeldStores()[GetParam().store];
  const HeldWay way = GetParam().way;
  velmora_test::TempDir elsewhere;
  ASSERT_NO_FATAL_FAILURE(s.make());
  const std::string path = platform::ResolvePath(s.path());
  ASSERT_TRUE(platform::FileExists(path)) << path;
  const int64_t spot = s.spot();
  // the file reached through another name, or kept elsewhere with a link at the store's name
  const std::string second = elsewhere / "second";
  if (way == HeldWay::HardLink) fs::create_hard_link(path, second);
  if (way == HeldWay::LinkAtName) {
    fs::rename(path, second);
    fs::create_symlink(second, path);
  }
  app::ResetAllState();  // a program started on the folder: nothing in memory
  SetDataFolder(dir.path());
  platform::SetFixedClock(45000);
  ASSERT_TRUE(s.load()) << s.name;
  s.change(1);
  if (way == HeldWay::OwnSaveThenOther) {
    const platform::Status first = s.save();
    ASSERT_TRUE(first) << first.Text();
    s.change(2);
    const platform::Status again = s.save();
    ASSERT_TRUE(again) << "the save after the program's own save did not go: " << again.Text();
    s.change(3);
  }
  const std::string before = velmora_test::DiskBytes(path);
  ASSERT_NE("<missing>", before);
  const char other = char(before[size_t(spot)] ^ 0x5a);
  switch (way) {
    case HeldWay::HardLink: ASSERT_NO_FATAL_FAILURE(HeldWriteInPlace(second, spot, other)); break;
    case HeldWay::LinkAtName: ASSERT_NO_FATAL_FAILURE(HeldWriteInPlace(second, spot, other)); break;
    case HeldWay::BoundFolder: {
      const std::string bound = elsewhere / "bound";
      fs::create_directory(bound);
      const std::string real = platform::ResolvePath(path);
      if (!HeldWriteThroughBoundFolder(platform::FolderOfPath(real), bound, platform::PathLeaf(real), spot, other)) {
        GTEST_SKIP() << "this system does not let a program bind a folder";
      }
      break;
    }
    case HeldWay::CopyOver: HeldWriteWhole(path, HeldChanged(before, spot)); break;
    case HeldWay::RenameOver:
      HeldWriteWhole(path + ".other~", HeldChanged(before, spot));
      fs::rename(path + ".other~", path);
      break;
    case HeldWay::Deleted: fs::remove(path); break;
    case HeldWay::DeletedThenMade:
      fs::remove(path);
      HeldWriteWhole(path, HeldChanged(before, spot));
      break;
    case HeldWay::OwnSaveThenOther: ASSERT_NO_FATAL_FAILURE(HeldWriteInPlace(path, spot, other)); break;
  }
  const std::string written = velmora_test::DiskBytes(path);
  ASSERT_NE(before, written) << "no one changed the file";

  const platform::Status st = s.save();
  EXPECT_FALSE(st) << "the save went over the file another program changed";
  EXPECT_NE(std::string::npos, st.Text().find(platform::PathLeaf(path))) << "the file is not named: " << st.Text();
  EXPECT_NE(std::string::npos, st.Text().find("読み込んだ後で変わった")) << st.Text();
  EXPECT_TRUE(written == velmora_test::DiskBytes(path)) << "what the other program left was written over: " << st.Text();
  EXPECT_TRUE(s.holds(way == HeldWay::OwnSaveThenOther ? 3 : 1)) << "what memory held was lost";
  if (way == HeldWay::LinkAtName) {
    EXPECT_TRUE(fs::is_symlink(path)) << "the link at the name was replaced";
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, StoresHeldAsRead, testing::ValuesIn(HeldRows()),
                         [](const testing::TestParamInfo<HeldRow>& i) {
                           return std::string(HeldStores()[i.param.store].name) + "_" + HeldWayName(i.param.way);
                         });

// A file held stretch by stretch (a stock's records in a file of every
// stock's): another program's change to another stock's records leaves the
// save alone, and stays.
TEST_F(StoreTest, AStockSaveGoesWhileAnotherProgramChangedOnlyAnotherStocksRecords) {
  for (const char* name : {"FreeLines", "TradeRecords", "StockData", "Results"}) {
    SCOPED_TRACE(name);
    const HeldStore* s = nullptr;
    for (const HeldStore& x : HeldStores())
      if (std::string(x.name) == name) s = &x;
    ASSERT_TRUE(s);
    ASSERT_NO_FATAL_FAILURE(s->make());
    const std::string path = s->path();
    ASSERT_TRUE(s->load());
    s->change(1);
    // a byte of code 1001's records, far from kHeldCode's
    HeldWriteInPlace(path, 8, 'x');
    const platform::Status st = s->save();
    EXPECT_TRUE(st) << st.Text();
    const std::string now = velmora_test::DiskBytes(path);
    EXPECT_EQ('x', now[8]) << "the other stock's records were written over";
    EXPECT_TRUE(s->load());
    EXPECT_TRUE(s->holds(1));
  }
}

// A store whose load could not read its file saves nothing over it: told,
// the file as it was.
TEST_F(StoreTest, AStoreWhoseLoadCouldNotReadItsFileSavesNothingOverIt) {
  for (const char* name : {"Settings", "PairSettings", "MasterList", "PairList", "PairEntry", "StockList"}) {
    SCOPED_TRACE(name);
    // a program started anew on the folder (two stores share a file)
    app::ResetAllState();
    SetDataFolder(dir.path());
    platform::SetFixedClock(45000);
    const HeldStore* s = nullptr;
    for (const HeldStore& x : HeldStores())
      if (std::string(x.name) == name) s = &x;
    ASSERT_TRUE(s);
    ASSERT_NO_FATAL_FAILURE(s->make());
    const std::string path = s->path();
    const std::string was = velmora_test::DiskBytes(path);
    platform::FailReadsFrom(path, 0);
    (void)s->load();
    platform::FailReadsFrom("", -1);
    s->change(1);
    const platform::Status st = s->save();
    EXPECT_FALSE(st) << "saved over a file its load could not read";
    EXPECT_NE(std::string::npos, st.Text().find("読み込めなかった")) << st.Text();
    EXPECT_TRUE(was == velmora_test::DiskBytes(path)) << "the file was written over";
  }
}

}  // namespace
