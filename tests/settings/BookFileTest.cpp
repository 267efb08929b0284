// Account book files: a fresh header, the name written into it, renames that
// never replace a book, and account names made into safe file names.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "book/TamaBookFile.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Asker.h"
#include "platform/Files.h"
#include "settings/KouzaSet.h"
#include "store/TeisuIO.h"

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
  EXPECT_FALSE(TamaBookFileEnsure(data / "../" + platform::PathLeaf(other.path()) + "/x.TAM"));
  EXPECT_TRUE(TamaBookFileEnsure(data / "玉帳記録/low.tam"));  // the extension in any case
}

TEST(BookFile, AccountNamesBecomeSafeFileNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"本口座", "本口座"}, {"../../etc/x", "______etc_x"}, {"a:b\\c", "a_b_c"}, {"tab\there", "tab_here"},
      {"...", "__."},     {"ＳＢＩ／信用", "ＳＢＩ／信用"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(out, KouzaFileSafeName(in)) << in;
}

// An account renamed moves its book to the new name only where both names
// can be looked at: a look that cannot tell (the book there, or the name it
// would take) leaves the account, its book and the settings as they were,
// and says why; it never points the account at a fresh empty book.
TEST(BookFile, ARenameThatCannotLookAtTheBookLeavesTheAccountAsItWas) {
  struct Typed : platform::DecliningAsker {
    std::vector<std::string> warned;
    std::string Input(const std::string&, const std::string&, const std::string&) override { return "見本口座"; }
    void Warn(const std::string& text, const std::string& = "") override { warned.push_back(text); }
  };
  for (const bool bookFails : {true, false}) {
    SCOPED_TRACE(bookFails ? "the book" : "the new name");
    velmora_test::TempDir dir;
    app::ResetAllState();
    SetDataFolder(dir.path());
    ASSERT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
    TeisuDefaultSet();
    ASSERT_TRUE(TeisuSave(TeisuFilePath));
    const std::string book = TamaKozaFileGet(1);
    ASSERT_TRUE(TamaBookFileEnsure(book));
    std::string before, settings;
    ASSERT_TRUE(platform::ReadWholeFile(book, before));
    ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath, settings));
    const std::string field = TeisuRec.Kouza[0].KouzaFile.Get();
    const std::string renamed = TamaKirokuFolder + "見本口座.TAM";
    platform::FailLooksAt(bookFails ? book : renamed, 100, EIO);
    Typed ask;
    (void)KouzaNameSet(ask, 1, "");
    platform::ResetLookFailures();
    ASSERT_EQ(1u, ask.warned.size());
    EXPECT_NE(std::string::npos, ask.warned[0].find(platform::SystemReason(EIO))) << ask.warned[0];
    std::string after, settingsAfter;
    ASSERT_TRUE(platform::ReadWholeFile(book, after));
    EXPECT_TRUE(after == before);
    EXPECT_FALSE(platform::LookAt(renamed).Value().IsFile()) << "no book made at the new name";
    EXPECT_EQ(field, TeisuRec.Kouza[0].KouzaFile.Get());
    ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath, settingsAfter));
    EXPECT_TRUE(settingsAfter == settings);
  }
  app::ResetAllState();
}

}  // namespace
