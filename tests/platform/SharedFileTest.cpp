// Whether another mount shows a file elsewhere than inside its data folder,
// read from a table of mounts as the system gives it: folders bound into a
// data folder or out of it, a data folder bound whole at a second place, a
// file system mounted twice, and places that merely look alike by their names.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/FolderLock.h"
#include "platform/SharedFile.h"

namespace shared_file {

// A root file system (8:1) with a folder of it bound into data folder X, a
// folder of data folder X bound into data folder Z, data folder
// /home/u/data2 bound whole at a second place; a stick (8:2) mounted once,
// a folder of it bound into data folder Z; a memory file system; a mount
// point with a blank in its name; a file system (8:4) mounted twice.
const char* const kMounts =
    "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "22 21 8:1 /srv/books /home/u/X/玉帳記録 rw - ext4 /dev/sda1 rw\n"
    "23 21 8:1 /home/u/X/鞘 /home/u/Z/鞘 rw - ext4 /dev/sda1 rw\n"
    "24 21 8:1 /home/u/data2 /media/two rw - ext4 /dev/sda1 rw\n"
    "25 21 8:2 / /mnt/usb rw master:3 - vfat /dev/sdb1 rw\n"
    "26 21 8:2 /data /home/u/Z/data rw - vfat /dev/sdb1 rw\n"
    "27 21 0:30 / /tmp rw - tmpfs tmpfs rw\n"
    "28 21 8:3 / /mnt/with\\040blank rw - ext4 /dev/sdc1 rw\n"
    "29 21 8:4 / /mnt/a rw - ext4 /dev/sdd1 rw\n"
    "30 21 8:4 / /mnt/b rw - ext4 /dev/sdd1 rw\n";

TEST(SharedFile, AFileShownElsewhereThanInItsDataFolderIsKnownWhateverTheNames) {
  const std::optional<std::vector<platform::MountEntry>> mounts = platform::MountsFromText(kMounts);
  ASSERT_TRUE(mounts);
  ASSERT_EQ(10u, mounts->size());
  EXPECT_EQ("/home/u/X/玉帳記録", (*mounts)[1].point);
  EXPECT_EQ("/mnt/with blank", (*mounts)[7].point);
  const struct {
    const char* what;
    platform::MountedPlace file, home;  // a mount of 0: found by the place
    bool elsewhere;
  } rows[] = {
      {"a data folder's own file", {"/home/u/data/a.dat", 21}, {"/home/u/data", 21}, false},
      {"the same, the mounts found by the places", {"/home/u/data/a.dat", 0}, {"/home/u/data", 0}, false},
      {"a folder elsewhere bound into the data folder", {"/home/u/X/玉帳記録/book.dat", 22}, {"/home/u/X", 21}, true},
      {"the same, the mounts found by the places", {"/home/u/X/玉帳記録/book.dat", 0}, {"/home/u/X", 0}, true},
      {"that folder, where it is, in a data folder there", {"/srv/books/book.dat", 21}, {"/srv", 21}, true},
      {"a folder of the data folder bound into another", {"/home/u/X/鞘/pairs.TRY", 21}, {"/home/u/X", 21}, true},
      {"the same folder through the binding", {"/home/u/Z/鞘/pairs.TRY", 23}, {"/home/u/Z", 21}, true},
      {"the data folder bound whole at a second place", {"/home/u/data2/a.dat", 21}, {"/home/u/data2", 21}, false},
      {"the same, through the binding", {"/media/two/a.dat", 24}, {"/media/two", 24}, false},
      {"a data folder whose name begins as the bound one's", {"/home/u/data2x/a.dat", 21}, {"/home/u/data2x", 21},
       false},
      {"a stick mounted once, outside its bound folder", {"/mnt/usb/other/f", 25}, {"/mnt/usb", 25}, false},
      {"a stick mounted once, inside its bound folder", {"/mnt/usb/data/f", 25}, {"/mnt/usb", 25}, true},
      {"the stick's folder bound into a data folder", {"/home/u/Z/data/f", 26}, {"/home/u/Z", 21}, true},
      {"a memory file system", {"/tmp/x/f", 27}, {"/tmp/x", 27}, false},
      {"a mount point with a blank", {"/mnt/with blank/d/f", 0}, {"/mnt/with blank/d", 0}, false},
      {"a file system mounted twice, the data folder shown whole", {"/mnt/a/data/f", 29}, {"/mnt/a/data", 29}, false},
      {"a file system mounted twice, no data folder", {"/mnt/a/data/f", 29}, {"", 0}, true},
      {"a mount the table does not hold", {"/home/u/data/a.dat", 99}, {"/home/u/data", 21}, false},
      {"a place no mount shows", {"relative/name", 0}, {"/home/u/data", 21}, true},
      {"a data folder no mount shows", {"/home/u/data/a.dat", 21}, {"relative", 0}, true},
  };
  for (const auto& row : rows)
    EXPECT_EQ(row.elsewhere, platform::ShownElsewhere(*mounts, row.file, row.home)) << row.what;
}

TEST(SharedFile, ATableThatCannotBeReadTellsNothing) {
  for (const char* text : {"21 1 8:1 /\n", "x 1 8:1 / / rw - ext4 /dev/sda1 rw\n", "21 1 8:1 / relative rw - x y z\n"})
    EXPECT_FALSE(platform::MountsFromText(text)) << text;
  EXPECT_TRUE(platform::MountsFromText(""));
  // a namespace's file bound at a place shows no folder: passed over
  const auto mounts = platform::MountsFromText(
      "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "40 21 0:4 net:[4026532008] /run/netns/one rw shared:2 - nsfs nsfs rw\n");
  ASSERT_TRUE(mounts);
  EXPECT_EQ(1u, mounts->size());
}

// A file of the data folder's own (one name, no other mount showing it) is
// shared to nothing; asked while the system's table of mounts cannot be read,
// whether another mount shows it cannot be told, and it counts as shared.
TEST(SharedFile, AFileWhoseMountsCannotBeReadCountsAsShared) {
  velmora_test::DiskTempDir data;
  platform::FolderLockRelease();
  ASSERT_TRUE(platform::FolderLockTake(data.path()));
  const std::string file = data / "own.dat";
  velmora_test::Spit(file, "own");
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const bool readable = platform::SharedFileOpen(fd, file);
  platform::MountTableFailsForTest(true);
  const bool unreadable = platform::SharedFileOpen(fd, file);
  platform::MountTableFailsForTest(false);
  ::close(fd);
  platform::FolderLockRelease();
  EXPECT_TRUE(unreadable) << "a table of mounts that cannot be read told the file was shown nowhere else";
  if (readable) GTEST_SKIP() << "another mount here shows the temporary folder: no contrast";
}

}  // namespace shared_file
