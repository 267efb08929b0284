// Whether another mount shows a place too, read from a table of mounts as
// the system gives it: a folder bound at a second place, a file system
// mounted twice, and places that merely look alike by their names.
#include <gtest/gtest.h>

#include <string>

#include "platform/SharedFile.h"

namespace shared_file {

// A root file system (8:1) with a folder of it bound into a data folder and
// a sibling bound elsewhere; a stick (8:2) mounted once, a folder of it
// bound into another data folder; a memory file system; a mount point with a
// blank in its name; a folder of the root file system bound at a second
// place and a file system (8:4) mounted twice.
const char* const kMounts =
    "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "22 21 8:1 /srv/books /home/u/X/玉帳記録 rw - ext4 /dev/sda1 rw\n"
    "23 21 8:1 /home/u/data2 /media/two rw - ext4 /dev/sda1 rw\n"
    "24 21 8:2 / /mnt/usb rw master:3 - vfat /dev/sdb1 rw\n"
    "25 21 8:2 /data /home/u/Z/data rw - vfat /dev/sdb1 rw\n"
    "26 21 0:30 / /tmp rw - tmpfs tmpfs rw\n"
    "27 21 8:3 / /mnt/with\\040blank rw - ext4 /dev/sdc1 rw\n"
    "28 21 8:4 / /mnt/a rw - ext4 /dev/sdd1 rw\n"
    "29 21 8:4 / /mnt/b rw - ext4 /dev/sdd1 rw\n";

TEST(SharedFile, AnotherMountShowingThePlaceIsKnownWhateverTheNames) {
  const std::optional<std::vector<platform::MountEntry>> mounts = platform::MountsFromText(kMounts);
  ASSERT_TRUE(mounts);
  ASSERT_EQ(9u, mounts->size());
  EXPECT_EQ("/home/u/X/玉帳記録", (*mounts)[1].point);
  EXPECT_EQ("/mnt/with blank", (*mounts)[6].point);
  const struct {
    const char* what;
    uint64_t mount;  // 0: found by the place
    const char* place;
    bool shown;
  } rows[] = {
      {"a data folder's own file", 21, "/home/u/data/a.dat", false},
      {"the same, its mount found by the place", 0, "/home/u/data/a.dat", false},
      {"a file of the bound folder, through the binding", 22, "/home/u/X/玉帳記録/book.dat", true},
      {"the same, its mount found by the place", 0, "/home/u/X/玉帳記録/book.dat", true},
      {"a file of the bound folder, where it is", 21, "/srv/books/book.dat", true},
      {"a folder bound elsewhere whose name only begins alike", 21, "/home/u/data2x/a.dat", false},
      {"the folder bound elsewhere, where it is", 21, "/home/u/data2/a.dat", true},
      {"a stick mounted once, outside its bound folder", 24, "/mnt/usb/other/f", false},
      {"a stick mounted once, inside its bound folder", 24, "/mnt/usb/data/f", true},
      {"a stick's bound folder, through the binding", 25, "/home/u/Z/data/f", true},
      {"a memory file system", 26, "/tmp/x", false},
      {"a mount point with a blank", 0, "/mnt/with blank/f", false},
      {"a file system mounted twice", 28, "/mnt/a/f", true},
      {"a mount the table does not hold", 99, "/home/u/data/a.dat", false},
      {"a place no mount shows", 0, "relative/name", true},
  };
  for (const auto& row : rows)
    EXPECT_EQ(row.shown, platform::ShownByAnotherMount(*mounts, row.mount, row.place)) << row.what;
}

TEST(SharedFile, ATableThatCannotBeReadTellsNothing) {
  for (const char* text : {"21 1 8:1 /\n", "x 1 8:1 / / rw - ext4 /dev/sda1 rw\n", "21 1 8:1 relative / rw - x y z\n"})
    EXPECT_FALSE(platform::MountsFromText(text)) << text;
  EXPECT_TRUE(platform::MountsFromText(""));
}

}  // namespace shared_file
