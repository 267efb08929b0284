// A folder the platform cannot list (an I/O error, no descriptor left) is a
// failure naming it in every listing: the files of a folder, the journals the
// start undoes, the leftovers of atomic saves and the folders the start's
// sweeps walk. None of them reads it as a folder with nothing in it; a
// folder that is not there holds nothing. A walk through the folders below
// goes past one it cannot list, and tells it.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"

namespace {

using velmora_test::TempDir;

struct FailingListing {
  explicit FailingListing(const std::string& folder) { platform::FailListingsOf(folder); }
  ~FailingListing() { platform::FailListingsOf(""); }
};

TEST(ListingFails, EveryListingOfAFolderThatCannotBeListedFailsNamingIt) {
  TempDir dir;
  const std::string root = dir.path();
  const std::string sub = root + "/日足23";
  ASSERT_TRUE(platform::ForceDirectories(sub + "/x"));
  ASSERT_TRUE(platform::WriteWholeFile(root + "/a.txt", "a"));

  struct Case {
    const char* what;
    std::string failing;
    std::function<platform::Status()> list;
  };
  const Case cases[] = {
      {"the files of the folder", root, [&] { return platform::ListFiles(root, "*").status(); }},
      {"its journals", root, [&] { return platform::JournalRecover(root); }},
      {"the journals below it", sub, [&] { return platform::JournalRecoverWithSubfolders(root); }},
      {"the leftovers below it", sub, [&] { return platform::RemoveAtomicSaveLeftovers(root); }},
      {"the folders below it", sub, [&] { return platform::FolderLockTree(root).status(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      const FailingListing failing(c.failing);
      const platform::Status st = c.list();
      ASSERT_FALSE(st);
      EXPECT_NE(st.Text().find(c.failing), std::string::npos) << st.Text();
    }
    EXPECT_TRUE(c.list()) << "listed again";
  }
  // a folder that is not there holds no journal and no leftover
  EXPECT_TRUE(platform::JournalRecover(root + "/none"));
  const auto names = platform::ListFiles(root, "*.txt");
  ASSERT_TRUE(names);
  EXPECT_EQ(names.Value(), std::vector<std::string>{"a.txt"});
}

// A leftover of an atomic save in a folder the sweep can list goes; one
// below a folder it cannot list is not reported as swept.
TEST(ListingFails, TheSweepOfLeftoversSaysWhereItCouldNotLook) {
  TempDir dir;
  const std::string root = dir.path();
  ASSERT_TRUE(platform::ForceDirectories(root + "/a"));
  ASSERT_TRUE(platform::WriteWholeFile(root + "/a/book.TAM.tmp~", "half"));
  {
    const FailingListing failing(root + "/a");
    const platform::Status st = platform::RemoveAtomicSaveLeftovers(root);
    ASSERT_FALSE(st);
    EXPECT_NE(st.Text().find(root + "/a"), std::string::npos) << st.Text();
  }
  EXPECT_TRUE(platform::FileExists(root + "/a/book.TAM.tmp~"));
  ASSERT_TRUE(platform::RemoveAtomicSaveLeftovers(root));
  EXPECT_FALSE(platform::FileExists(root + "/a/book.TAM.tmp~"));
}

// The start's two walks (its undo of saves cut short, its sweep of
// leftovers) go past a folder they cannot list and on with the others,
// each telling the folder passed over; during a start it is told once,
// however many walks meet it.
TEST(ListingFails, TheWalksPassOverAFolderTheyCannotListAndTellItOnceAStart) {
  TempDir dir;
  const std::string root = dir.path(), bad = root + "/a", good = root + "/b";
  ASSERT_TRUE(platform::ForceDirectories(bad + "/below"));
  ASSERT_TRUE(platform::ForceDirectories(good));
  ASSERT_TRUE(platform::WriteWholeFile(bad + "/x.tmp~", "half"));
  ASSERT_TRUE(platform::WriteWholeFile(good + "/y.tmp~", "half"));
  ASSERT_TRUE(platform::WriteWholeFile(root + "/z.tmp~", "half"));
  const FailingListing failing(bad);

  const platform::FolderTree tree = platform::FolderLockTreeWalk(root);
  EXPECT_EQ(tree.folders, (std::vector<std::string>{root, good}));
  ASSERT_EQ(tree.unlisted.size(), 1u);
  EXPECT_EQ(tree.unlisted[0].folder, bad);
  EXPECT_EQ(tree.unlisted[0].error, EIO);

  const std::function<platform::Status()> walks[] = {
      [&] { return platform::JournalRecoverWithSubfolders(root); },
      [&] { return platform::RemoveAtomicSaveLeftovers(root); },
  };
  // each walk alone tells it
  for (const auto& walk : walks) {
    const platform::Status st = walk();
    ASSERT_FALSE(st);
    EXPECT_NE(st.Text().find(bad), std::string::npos) << st.Text();
    EXPECT_EQ(st.Text().find(good), std::string::npos) << st.Text();
  }
  EXPECT_FALSE(platform::FileExists(good + "/y.tmp~"));
  EXPECT_FALSE(platform::FileExists(root + "/z.tmp~"));
  EXPECT_TRUE(platform::FileExists(bad + "/x.tmp~"));
  // a start tells it once
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    const platform::ListingSkipsToldOnce tellOnce;
    int told = 0;
    for (const auto& walk : walks) {
      const platform::Status st = walk();
      if (!st) {
        ++told;
        EXPECT_NE(st.Text().find(bad), std::string::npos) << st.Text();
      }
    }
    EXPECT_EQ(told, 1);
  }
}

}  // namespace
