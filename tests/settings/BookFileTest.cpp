// Account book files: a fresh header, the name written into it, renames that
// never replace a book, and account names made into safe file names.
#include <gtest/gtest.h>

#include <cstring>

#include "TempDir.h"
#include "app/AppState.h"
#include "book/TamaBookFile.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "settings/KouzaSet.h"

namespace {

TEST(BookFile, AFreshBookHasAnEmptyHeaderWithItsName) {
  velmora_test::TempDir dir;
  platform::SetFixedClock(45210);
  SetDataFolder(dir.path());
  const std::string path = dir / "玉帳記録/口座X.TAM";
  ASSERT_TRUE(TamaBookFileEnsure(path));
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  ASSERT_EQ(TamaRecordSize, bytes.size());
  auto u16 = [&](int o) { return uint16_t(uint8_t(bytes[o]) | uint8_t(bytes[o + 1]) << 8); };
  auto i32 = [&](int o) { int32_t v; std::memcpy(&v, bytes.data() + o, 4); return v; };
  EXPECT_EQ(0, u16(18));
  EXPECT_EQ(41275, i32(72));
  EXPECT_EQ(45210, i32(76));
  EXPECT_EQ(platform::Utf8ToSjis("口座X"), bytes.substr(21, uint8_t(bytes[20])));
  // an existing book is left as it is
  bytes[18] = 5;
  bytes += std::string(TamaRecordSize, '\1');
  ASSERT_TRUE(platform::WriteWholeFile(path, bytes));
  ASSERT_TRUE(TamaBookFileEnsure(path));
  EXPECT_EQ(int32_t(2 * TamaRecordSize), TamaFileSize);
  // the name written into the header keeps every other byte
  ASSERT_TRUE(TamaHeaderNameWrite(path, "新しい名前の口座ですよ", 20));
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(path, after));
  EXPECT_EQ(bytes.substr(0, 20), after.substr(0, 20));
  EXPECT_EQ(platform::Utf8ToSjis("新しい名前の口座です"), after.substr(21, uint8_t(after[20])));
  EXPECT_EQ(bytes.substr(67), after.substr(67));
  // a path that names no book is not touched
  EXPECT_FALSE(TamaBookFileEnsure(dir / "x.txt"));
  EXPECT_EQ(-1, TamaFileSize);
  EXPECT_FALSE(platform::FileExists(dir / "x.txt"));
  // a rename never replaces a book
  ASSERT_TRUE(TamaBookFileEnsure(dir / "玉帳記録/口座Y.TAM"));
  EXPECT_FALSE(TamaBookRename(path, dir / "玉帳記録/口座Y.TAM"));
  EXPECT_TRUE(platform::FileExists(path));
  EXPECT_TRUE(TamaBookRename(path, dir / "玉帳記録/口座Z.TAM"));
  EXPECT_FALSE(platform::FileExists(path));
  platform::SetClock(nullptr);
}

TEST(BookFile, AMissingBookIsCreatedOnlyInsideTheDataFolder) {
  velmora_test::TempDir data, other;
  SetDataFolder(data.path());
  EXPECT_FALSE(TamaBookFileEnsure(other / "よそ/口座.TAM"));
  EXPECT_FALSE(platform::FileExists(other / "よそ/口座.TAM"));
  EXPECT_FALSE(TamaBookFileEnsure(data / "../" + platform::ExtractFileName(other.path()) + "/x.TAM"));
  EXPECT_TRUE(TamaBookFileEnsure(data / "玉帳記録/low.tam"));  // the extension in any case
}

TEST(BookFile, AccountNamesBecomeSafeFileNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"本口座", "本口座"}, {"../../etc/x", "______etc_x"}, {"a:b\\c", "a_b_c"}, {"tab\there", "tab_here"},
      {"...", "__."},     {"ＳＢＩ／信用", "ＳＢＩ／信用"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(out, KouzaFileSafeName(in)) << in;
}

}  // namespace
