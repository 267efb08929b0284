// A folder of the data folder that this user may not list (the lost+found of
// a drive, a folder another user made there): the start undoes the saves the
// last run cut short and sweeps the leftovers of every other folder, telling
// that folder once; the backup leaves it out and says so; a book kept outside
// the data folder is taken and its posting undone as without it, and the
// settings file is read. As the superuser lists every folder, the program
// runs in a child process as nobody then, the tree given to it but for the
// folder that is not to be listed (the superuser's, 0700); any other user
// meets a folder of its own with no permissions.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "frame/ArchiveAdm.h"
#include "frame/StartUp.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"
#include "platform/SideFolderLock.h"
#include "store/TeisuIO.h"

namespace {

namespace fs = std::filesystem;
using velmora_test::DiskBytes;
using velmora_test::Spit;

// This process as a program freshly started on `root`, no journal undone yet.
bool StartOn(const std::string& root) {
  platform::ResetJournalState();
  platform::FolderLockSideRelease();
  platform::FolderLockRelease();
  if (!platform::FolderLockTake(root)) return false;
  SetDataFolder(root);
  platform::JournalHomeSet(root);
  return true;
}

// A save of `files` (existing files; the first in the data folder) that
// the process dies in after writing the new bytes: its journal stays.
void SaveCutShort(const std::vector<std::pair<std::string, std::string>>& files) {
  platform::Transaction tx;
  for (const auto& [file, bytes] : files) ASSERT_TRUE(platform::WriteFileAtomic(file, bytes));
  platform::CrashNextCommitAfterWrites();
  ASSERT_FALSE(tx.Commit());
}

// Runs `program` in a child process; the lines it hands back.
std::string InChild(const std::function<std::string()>& program) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const std::string out = program();
    if (::write(fds[1], out.data(), out.size()) != ssize_t(out.size())) _exit(3);
    _exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out.empty() ? "the child ended with status " + std::to_string(status) : out;
}

// Runs `program` as a user who may not list `unlistable` (a folder of
// `tree`): the superuser gives the tree to nobody but for that folder,
// and runs it as nobody; another user takes that folder's permissions away
// until the program ends.
std::string AsUserWhoMayNotList(const std::string& tree, const std::string& unlistable,
                                const std::function<std::string()>& program) {
  if (::geteuid() != 0) {
    ::chmod(unlistable.c_str(), 0);
    const std::string out = InChild(program);
    ::chmod(unlistable.c_str(), 0755);
    return out;
  }
  const uid_t nobody = 65534;
  for (const auto& e : fs::recursive_directory_iterator(tree)) (void)::lchown(e.path().c_str(), nobody, nobody);
  (void)::lchown(tree.c_str(), nobody, nobody);
  (void)::lchown(unlistable.c_str(), 0, 0);
  ::chmod(unlistable.c_str(), 0700);
  return InChild([&] {
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) return std::string("could not become nobody");
    return program();
  });
}

// What the start asks and tells.
struct RecordingAsker : StartUpAsker {
  std::string told;
  bool StartAsk(const std::string& q, const std::string&) override { return told += "[asked: " + q + "]", false; }
  void StartInform(const std::string& m, const std::string&) override { told += "[informed: " + m + "]"; }
  void StartWarn(const std::string& m, const std::string&) override { told += "[warned: " + m + "]"; }
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The start's undo and sweep (as DataFolderStart runs them, one start
// telling a folder passed over once), then the backup.
TEST(UnlistableFolder, TheStartAndTheBackupDoTheRestAndSayWhatTheyLeftOut) {
  velmora_test::TempDir t;
  const std::string root = t / "data", lost = root + "/lost+found";
  fs::create_directories(root + "/メモ");
  fs::create_directories(lost);
  const std::string list = root + "/銘柄List.dat", memo = root + "/メモ/1301.mem";
  Spit(list, std::string(300, 'o'));
  Spit(memo, "memo");
  ASSERT_TRUE(StartOn(root));
  ASSERT_NO_FATAL_FAILURE(SaveCutShort({{list, std::string(250, 'n')}}));
  Spit(root + "/メモ/1301.mem.tmp~", "half");  // a whole-file save cut short
  platform::FolderLockRelease();

  const std::string got = AsUserWhoMayNotList(t.path(), lost, [&] {
    if (!StartOn(root)) return std::string("start refused");
    std::string out;
    {
      const platform::ListingSkipsToldOnce tellOnce;
      for (const platform::Status& st :
           {platform::JournalRecoverWithSubfolders(DataFolder), platform::RemoveAtomicSaveLeftovers(DataFolder)})
        if (!st) out += "[told: " + st.Text() + "]";
    }
    out += "\nlist: " + DiskBytes(list).substr(0, 1) + "\nleftover: " + DiskBytes(root + "/メモ/1301.mem.tmp~");
    const platform::Result<UserDataBackupDone> backup = UserDataBackup([](const std::string&) { return true; });
    if (!backup) return out + "\nbackup failed: " + backup.status().Text();
    return out + "\nbackup: " + backup.Value().Text() + "\n";
  });
  // once, naming the folder and its cause
  EXPECT_TRUE(Has(got, "[told: 次のフォルダーの中を調べられないため")) << got;
  EXPECT_EQ(got.find("[told:"), got.rfind("[told:")) << got;
  EXPECT_TRUE(Has(got, lost + "（")) << got;
  EXPECT_TRUE(Has(got, "\nlist: o\n")) << "the save cut short is not undone:\n" << got;
  EXPECT_TRUE(Has(got, "\nleftover: <missing>\n")) << got;
  EXPECT_TRUE(Has(got, "\nbackup: " + std::string(UserDataBackupDoneText) + "\n\n")) << got;
  EXPECT_TRUE(Has(got, "バックアップに入れていません。\n" + lost + "（")) << got;

  // the archive holds the rest
  std::set<std::string> names;
  for (const auto& e : velmora_test::FilesUnder(t / "Velmora保存")) {
    std::vector<platform::LzhEntry> entries;
    ASSERT_TRUE(platform::LzhTest(t / ("Velmora保存/" + e), &entries).ok) << e;
    for (const auto& entry : entries) names.insert(entry.name);
  }
  EXPECT_EQ(names, (std::set<std::string>{"銘柄List.dat", "メモ/1301.mem"}));
}

// A posting wrote the data folder's file and a book kept outside it, and the
// process died. At the next start the undo takes the book's folder and
// undoes the posting; the settings file of the data folder is read as it
// is; the book's folder is taken for its load and the book reads as before
// the posting; saves go on.
TEST(UnlistableFolder, AStartWithABookKeptOutsideUndoesThePostingAndReadsTheSettings) {
  velmora_test::TempDir t;
  const std::string root = t / "data", books = t / "books", lost = root + "/lost+found";
  fs::create_directories(lost);
  fs::create_directories(books);
  const std::string list = root + "/銘柄List.dat", book = books + "/口座1.TAM", later = root + "/メモ.txt";
  Spit(list, std::string(300, 'o'));
  Spit(book, std::string(400, 'b'));
  Spit(later, "before");
  ASSERT_TRUE(StartOn(root));
  TeisuDefaultSet();
  TeisuRec.StartScreen = 2;
  ASSERT_TRUE(TeisuSave(TeisuFilePath));
  ASSERT_TRUE(platform::SideFolderLockTake(books, ""));
  ASSERT_NO_FATAL_FAILURE(SaveCutShort({{list, std::string(250, 'n')}, {book, std::string(450, 'N')}}));
  ASSERT_EQ(std::string(450, 'N'), DiskBytes(book));
  platform::FolderLockSideRelease();
  platform::FolderLockRelease();

  const std::string got = AsUserWhoMayNotList(t.path(), lost, [&] {
    if (!StartOn(root)) return std::string("start refused");
    std::string out;
    const platform::ListingSkipsToldOnce tellOnce;
    if (platform::Status st = platform::JournalRecoverWithSubfolders(DataFolder); !st) out += "[told: " + st.Text() + "]";
    app::Renew(TeisuState);
    TeisuDefaultSet();
    RecordingAsker asker;
    SettingsLoadAtStart(asker);
    out += "\nsettings: " + (asker.told.empty() ? "read, start screen " + std::to_string(TeisuRec.StartScreen) : asker.told);
    std::string read;
    const platform::Status held = platform::SideFolderLockTake(books, "");
    out += "\nbook's folder: " + (held ? std::string("taken") : held.Text());
    const platform::Status loaded = platform::ReadWholeFile(book, read);
    out += "\nbook: " + (loaded ? read.substr(0, 1) : loaded.Text());
    platform::Transaction tx;
    platform::Status saved = platform::WriteFileAtomic(later, "after");
    if (saved) saved = tx.Commit();
    out += "\nsave: " + (saved ? DiskBytes(later) : saved.Text()) + "\n";
    return out;
  });
  EXPECT_EQ(got.find("[told:"), got.rfind("[told:")) << got;
  EXPECT_FALSE(Has(got, "使用中")) << "no other program holds a folder:\n" << got;
  EXPECT_TRUE(Has(got, "\nsettings: read, start screen 2\n")) << got;
  EXPECT_TRUE(Has(got, "\nbook's folder: taken\n")) << got;
  EXPECT_TRUE(Has(got, "\nbook: b\n")) << "the posting is not undone:\n" << got;
  EXPECT_TRUE(Has(got, "\nsave: after\n")) << got;
  EXPECT_EQ(std::string(300, 'o'), DiskBytes(list));
  EXPECT_EQ(std::string(400, 'b'), DiskBytes(book));
}

}  // namespace
