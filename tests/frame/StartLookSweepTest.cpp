// The start on a data folder, and a change of data folder onto it, with each
// look at a file or folder they make failing in turn (an I/O error): no file
// is made, emptied or replaced because a look could not tell. Every file
// ends as it was or as the start without a failure leaves it; a start that
// did not get there says so; and a master list that could not be read is
// never taken for the one on disk (every save of it refuses).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "StartViewStub.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/State.h"
#include "frame/FolderChange.h"
#include "frame/StartUp.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"

namespace start_look_sweep {

namespace fs = std::filesystem;
using velmora_test::TempDir;

constexpr int32_t kDay20231011 = 45210;

// Every file below `root` by its path there, and its bytes; the journals
// of the saves left out (the platform's own, undone at the next start).
using Files = std::map<std::string, std::string>;
Files FilesOf(const std::string& root) {
  Files out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || ext == ".jnl" || ext == ".jnlmark") continue;
    std::string b;
    EXPECT_TRUE(platform::ReadWholeFile(e.path().string(), b)) << e.path();
    out[fs::relative(e.path(), root).generic_string()] = b;
  }
  return out;
}

const std::string kAbsent = "<absent>";
std::string In(const Files& f, const std::string& name) {
  const auto it = f.find(name);
  return it == f.end() ? kAbsent : it->second;
}

void WriteList(const std::string& path, const std::vector<int>& codes, uint8_t hoyu) {
  std::string bytes(sizeof(MeigaraRecordType), '\0');
  int n = 0;
  for (int c : codes) {
    MeigaraRecordType r{};
    r.Code = static_cast<uint16_t>(c);
    r.Name.Set("見本" + std::to_string(c));
    r.Slot = static_cast<uint16_t>(c == 1001 ? 1 : ++n + 1);
    r.RecNo = static_cast<uint16_t>(bytes.size() / sizeof r);
    r.Hoyu = hoyu;
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  MeigaraRecordType end{};
  end.Code = 9999;
  bytes.append(reinterpret_cast<const char*>(&end), sizeof end);
  ASSERT_TRUE(platform::WriteWholeFile(path, bytes));
}

void WritePairs(const std::string& path, int count) {
  SayaListPath = path;
  SayaListCount = count;
  for (int32_t i = 1; i <= count; ++i) {
    SayaListTable[i] = SayaPairRecordType{};
    SayaListTable[i].Number = i;
    SayaListTable[i].PairCode = 19010000 + 2900 + i;
    SayaListTable[i].UnitA = SayaListTable[i].UnitB = 1;
  }
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(path)));
}

// A data folder a start has entered before: the master list with the user's
// marks, the settings, the pair settings, a basic pair list, the installed
// side files, the trade records, the free lines (each shorter than the
// installation makes it, as the end of a run cutting an installation short
// left them: the start finishes them), the web hosts; and a mark of a
// declined installation left behind (the installation was made since).
void InstalledFolder(const std::string& df) {
  app::ResetAllState();
  SetDataFolder(df);
  for (const char* sub : {"鞘", "玉帳記録", "株価"}) ASSERT_TRUE(platform::ForceDirectories(df + sub));
  WriteList(MeigaraListPath(), {1001, 1901, 2902, 3903}, 1);
  TeisuDefaultSet();
  TeisuRec.StartScreen = 2;
  ASSERT_TRUE(TeisuSave(TeisuFilePath));
  SayaTeisuDefault();
  SayaTeisu.DispFlags = 7;
  ASSERT_TRUE(SayaTeisuSave());
  WritePairs(SayaFolder + "鞘基本.TRY", 4);
  for (const char* side : {"低位_1.Day", "低位_1.Wek", "騰落.day"})
    ASSERT_TRUE(platform::WriteWholeFile(df + side, std::string(64, '\x21')));
  ASSERT_TRUE(platform::WriteWholeFile(TamaKirokuFolder + "売買070920.dat", std::string(512, '\x42')));
  ASSERT_TRUE(platform::WriteWholeFile(df + "RegFreeLine.dat", std::string(512, '\x43')));
  ASSERT_TRUE(platform::WriteTextLines(df + WebHostsFileName, {"QuotePortal = https://quotes.example/"}));
  ASSERT_TRUE(platform::WriteTextLines(df + InstallPendingFileName, {InstallPendingText}));
  app::ResetAllState();
}

// The same folder with a distribution delivered into it: a new master list
// (without marks), settings, the pair settings' reset and a basic pair list.
void DeliveredFolder(const std::string& df) {
  InstalledFolder(df);
  SetDataFolder(df);
  WriteList(df + MeigaraNewFileName, {1001, 1901, 2902, 3903, 4904}, 0);
  TeisuDefaultSet();
  TeisuRec.StartScreen = 2;
  TeisuRec.DayAsiCount = 300;
  ASSERT_TRUE(TeisuSave(df + "定数New.dat"));
  ASSERT_TRUE(platform::WriteWholeFile(df + "鞘定数New.Dat", "x"));
  WritePairs(df + "鞘基本New.dat", 2);
  app::ResetAllState();
}

// A folder where the installation was declined: its mark, no side files yet.
void PendingFolder(const std::string& df) {
  InstalledFolder(df);
  for (const char* side : {"低位_1.Day", "低位_1.Wek", "騰落.day"}) ASSERT_TRUE(platform::DeleteFile(df + side));
}

struct Outcome {
  Files files;
  platform::Status status;
  std::vector<std::string> told;
  int64_t looks = 0;
  bool masterRead = false;
};

// A change of data folder onto `df` as FolderChangeEnter makes it: the start
// on the folder, the every-run values, the pair settings, the master list.
// With `failing` >= 0 that look from the start of the road fails.
Outcome Enter(const std::string& df, int64_t failing) {
  app::ResetAllState();
  platform::SetFixedClock(kDay20231011, 10, 0);
  SetDataFolder(df);
  velmora_test::StartViewStub view;  // the start's questions answered yes; what it warns of kept
  Outcome run;
  const int64_t first = platform::LooksMade();
  if (failing >= 0) platform::FailLookAfter(failing, EIO);
  run.status = DataFolderStart(view, false);
  run.status.Keep(EveryRunStores());
  run.status.Keep(PairSettingsEveryRun());
  ListTitle = "活動銘柄";
  run.status.Keep(MeigaraListLoad());
  run.looks = platform::LooksMade() - first;
  platform::ResetLookFailures();
  run.told = view.warned;
  run.masterRead = MeigaraListReadCheck().Ok();
  // A list in hand that could not be read is not written over the file.
  if (!run.masterRead) {
    std::string before, after;
    (void)platform::ReadWholeFile(MeigaraListPath(), before);
    EXPECT_FALSE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
    EXPECT_FALSE(MeigaraListSaveWhole(store::WholeListSubject(MeigaraListPath())));
    (void)platform::ReadWholeFile(MeigaraListPath(), after);
    EXPECT_TRUE(before == after);
  } else {
    // the list in hand is the file's
    std::vector<uint16_t> inHand;
    for (int32_t i = 1; i <= MeigaraCount; ++i) inHand.push_back(MeigaraList[i].Code);
    EXPECT_TRUE(MeigaraListLoad());
    std::vector<uint16_t> onDisk;
    for (int32_t i = 1; i <= MeigaraCount; ++i) onDisk.push_back(MeigaraList[i].Code);
    EXPECT_EQ(inHand, onDisk);
  }
  platform::SetClock(nullptr);
  app::ResetAllState();
  run.files = FilesOf(df);
  return run;
}

class StartLookSweep : public ::testing::TestWithParam<const char*> {
 protected:
  void TearDown() override {
    platform::ResetLookFailures();
    platform::SetClock(nullptr);
    app::ResetAllState();
  }
};

void Make(const std::string& scenario, const std::string& df) {
  if (scenario == "installed") InstalledFolder(df);
  else if (scenario == "delivered") DeliveredFolder(df);
  else PendingFolder(df);
}


TEST_P(StartLookSweep, NoFileIsMadeEmptiedOrReplacedOnALookThatCouldNotTell) {
  const std::string scenario = GetParam();
  TempDir base;
  const std::string model = base.path() + "/model/";
  ASSERT_TRUE(platform::ForceDirectories(model));
  Make(scenario, model);
  const Files before = FilesOf(model);
  auto fresh = [&](const std::string& name) {
    const std::string df = base.path() + "/" + name + "/";
    fs::remove_all(df);
    fs::copy(model, df, fs::copy_options::recursive);
    return df;
  };
  // the start without a failure, and how many looks it makes
  const Outcome clean = Enter(fresh("clean"), -1);
  ASSERT_TRUE(clean.status) << clean.status.Text();
  ASSERT_TRUE(clean.told.empty()) << clean.told.front();
  ASSERT_TRUE(clean.masterRead);
  ASSERT_GT(clean.looks, 10);
  for (int64_t i = 0; i < clean.looks; ++i) {
    const Outcome run = Enter(fresh("run"), i);
    SCOPED_TRACE("look " + std::to_string(i) + " of " + std::to_string(clean.looks) + " failing");
    std::set<std::string> names;
    for (const Files* f : {&before, &clean.files, &run.files})
      for (const auto& [name, bytes] : *f) names.insert(name);
    bool unlikeClean = false;
    // A take-over stopped half way (and told) leaves what its next start
    // completes: the merged list written into the delivered list's name, the
    // master list copied aside (or that copy cut short, which the next
    // take-over deletes first).
    const std::multimap<std::string, std::string> halfWay = {
        {MeigaraNewFileName, In(clean.files, MeigaraListFileName)},
        {MeigaraOldFileName, In(before, MeigaraListFileName)},
        {MeigaraOldFileName, ""}};
    for (const std::string& name : names) {
      const std::string now = In(run.files, name);
      // a file made under a name of its own that a stopped start (told)
      // could not remove: the next start sweeps it
      if (!run.status && name.ends_with(".tmp~") && In(before, name) == kAbsent) continue;
      bool half = false;
      for (auto [at, end] = halfWay.equal_range(name); at != end; ++at) half = half || now == at->second;
      if (half && !run.status) continue;
      unlikeClean = unlikeClean || now != In(clean.files, name);
      EXPECT_TRUE(now == In(before, name) || now == In(clean.files, name))
          << name << (now == kAbsent ? " is gone" : In(before, name) == kAbsent ? " was made" : " was rewritten")
          << ", unlike both the folder before and the start without a failure";
    }
    if (unlikeClean) {
      EXPECT_TRUE(!run.status || !run.told.empty()) << "a start that did not get through said nothing";
    }
    if (!run.masterRead) {
      EXPECT_FALSE(run.status) << "a master list that could not be read was not told";
    }
  }
}

// The folder a change of data folder is asked for, when it cannot be looked
// at, is refused with the cause: it is not taken, and nothing of the folder
// in use is let go.
TEST(FolderChange, AFolderThatCannotBeLookedAtIsNotTaken) {
  TempDir in_use, next;
  app::ResetAllState();
  SetDataFolder(in_use.path());
  platform::FailLooksAt(next.path(), 1, EACCES);
  const platform::Status st = FolderChangeTake(next.path());
  platform::ResetLookFailures();
  ASSERT_FALSE(st);
  EXPECT_NE(st.Text().find(platform::SystemReason(EACCES)), std::string::npos) << st.Text();
  EXPECT_TRUE(StartUpState.FolderChangeNext.empty());
  EXPECT_EQ(DataFolder, in_use.path() + "/");
  app::ResetAllState();
}

INSTANTIATE_TEST_SUITE_P(Folders, StartLookSweep, ::testing::Values("installed", "delivered", "pending"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace start_look_sweep
