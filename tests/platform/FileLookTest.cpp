// Looks at files and folders: there, absent, or could not tell; and the
// names of a path, links followed or not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "TempDir.h"
#include "platform/FileLook.h"
#include "platform/Files.h"

using namespace platform;
using velmora_test::TempDir;

namespace {
struct LookFailuresOff {
  ~LookFailuresOff() { ResetLookFailures(); }
};
}  // namespace

TEST(FileLook, ThreeAnswersAndNeverAGuess) {
  TempDir dir;
  LookFailuresOff off;
  ASSERT_TRUE(WriteWholeFile(dir / "Book.TAM", std::string(248, 'x')));
  ASSERT_TRUE(ForceDirectories(dir / "sub"));
  std::filesystem::create_symlink(dir / "Book.TAM", dir / "link");

  Result<FileLook> file = LookAt(dir / "book.tam");  // whatever the case
  ASSERT_TRUE(file) << file.status().Text();
  EXPECT_TRUE(file.Value().IsFile());
  EXPECT_EQ(file.Value().size, 248);
  EXPECT_TRUE(file.Value().id.Known());

  Result<FileLook> folder = LookAt(dir / "SUB");
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder.Value().IsFolder());
  EXPECT_EQ(folder.Value().size, 0);

  for (const std::string& none : {dir / "none", dir / "none/deeper", dir / "Book.TAM/inside"}) {
    Result<FileLook> absent = LookAt(none);
    ASSERT_TRUE(absent) << none;
    EXPECT_TRUE(absent.Value().Absent()) << none;
  }

  Result<FileLook> followed = LookAtName(dir / "link");
  Result<FileLook> itself = LookAtName(dir / "link", LookHow::NoFollow);
  ASSERT_TRUE(followed && itself);
  EXPECT_EQ(followed.Value().id, file.Value().id);
  EXPECT_TRUE(itself.Value().IsLink());

  // A look that fails is a failure naming the file, whatever the error: not
  // absent, not empty, through a name or through a descriptor.
  for (const int err : {EIO, EACCES, ENOSPC}) {
    FailLooksAt(dir / "Book.TAM", 1, err);
    Result<FileLook> failed = LookAt(dir / "Book.TAM");
    ASSERT_FALSE(failed) << err;
    EXPECT_NE(failed.status().Detail().find("Book.TAM"), std::string::npos);
    EXPECT_NE(failed.status().Detail().find(SystemReason(err)), std::string::npos);
    EXPECT_TRUE(LookAt(dir / "Book.TAM")) << "only the next look fails";
  }
  FailLooksAt(dir / "link", 1);  // by another name of the same file
  EXPECT_FALSE(LookAtName(dir / "Book.TAM"));
  const int fd = ::open((dir / "Book.TAM").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  FailLooksAt(dir / "Book.TAM", 1);
  EXPECT_FALSE(LookAtFd(fd, dir / "Book.TAM"));
  ::close(fd);
  // a name that is not there fails as well when asked to: it is not absent then
  FailLooksAt(dir / "none", 1);
  EXPECT_FALSE(LookAt(dir / "none"));

  // The n-th look from now, once: a sweep counts the looks of a road first.
  const int64_t before = LooksMade();
  (void)LookAt(dir / "Book.TAM");
  const int64_t one = LooksMade() - before;
  EXPECT_GE(one, 1);
  FailLookAfter(one - 1);
  EXPECT_FALSE(LookAt(dir / "Book.TAM"));
  EXPECT_TRUE(LookAt(dir / "Book.TAM"));
}

// A file whose name differs in case is never guessed at when a look on the
// way cannot tell: the name as given is not taken for "no such file".
TEST(FileLook, ACaseSearchThatCannotTellFails) {
  TempDir dir;
  LookFailuresOff off;
  ASSERT_TRUE(WriteWholeFile(dir / "Y231215.DAY", "x"));
  FailLooksAt(dir / "y231215.day", 1);  // the name as given, not there
  EXPECT_FALSE(LookAt(dir / "y231215.day"));
  EXPECT_TRUE(LookAt(dir / "y231215.day"));
}

TEST(FileLook, NamesOfAPath) {
  TempDir dir;
  ASSERT_TRUE(ForceDirectories(dir / "real/inner"));
  std::filesystem::create_symlink(dir / "real/inner", dir / "linked");
  std::filesystem::create_symlink("real", dir / "rel");
  std::filesystem::create_symlink(dir / "loop", dir / "loop");
  const struct {
    std::string path, resolved;
  } rows[] = {
      {dir / "linked/f.txt", dir / "real/inner/f.txt"},
      {dir / "linked/../g.txt", dir / "real/g.txt"},  // ".." after the link: where it leads
      {dir / "rel/inner/", dir / "real/inner"},
      {dir / "rel/none/../x", dir / "real/x"},
      {dir / "./real//inner", dir / "real/inner"},
  };
  for (const auto& r : rows) {
    Result<std::string> got = ResolvedPath(r.path);
    ASSERT_TRUE(got) << r.path;
    EXPECT_EQ(got.Value(), r.resolved) << r.path;
  }
  EXPECT_FALSE(ResolvedPath(dir / "loop/x"));
  FailLooksAt(dir / "linked/f.txt", 1);
  EXPECT_FALSE(ResolvedPath(dir / "linked/f.txt")) << "a look that cannot tell";

  EXPECT_EQ(LexicalPath(dir / "linked/../g.txt/"), dir / "g.txt");
  const struct {
    std::string path, folder, leaf, prefix;
  } names[] = {{"a/b/c.txt", "a/b", "c.txt", "a/b/"},
               {"/c", "/", "c", "/"},
               {"c", "", "c", ""},
               {"a/b/", "a", "b", "a/"},
               {"/", "/", "", "/"},
               {"", "", "", ""}};
  for (const auto& n : names) {
    EXPECT_EQ(FolderOfPath(n.path), n.folder) << n.path;
    EXPECT_EQ(PathLeaf(n.path), n.leaf) << n.path;
    EXPECT_EQ(FolderPrefixOf(n.path), n.prefix) << n.path;
  }
  EXPECT_TRUE(PathWithin("/a/b", "/a"));
  EXPECT_TRUE(PathWithin("/a", "/a"));
  EXPECT_FALSE(PathWithin("/ab", "/a"));
  EXPECT_TRUE(PathWithin("/x", "/"));
  EXPECT_FALSE(PathWithin("/x", ""));
}
