// Memo files: date stamp, bounds, leg memos.
#include <gtest/gtest.h>

#include "FileHelpers.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "frame/MemoCore.h"
#include "platform/Files.h"

namespace {

using velmora_test::TempDir;

TEST(MemoStamp, DatedTextTable) {
  struct Case { const char* text; const char* today; const char* want; };
  const Case cases[] = {
      {"買い候補", "2023/10/11", "2023/10/11\n買い候補"},
      // saving again replaces the stamp, with no empty line added
      {"2023/10/11\n買い候補", "2023/10/12", "2023/10/12\n買い候補"},
      {"2023/10/11\r\n買い候補\r\n", "2023/10/12", "2023/10/12\n買い候補\n"},
      // text before the date is kept on its own line
      {"メモ 2023/10/11\n本文", "2023/10/12", "2023/10/12\nメモ \n本文"},
      {"2023/1/5", "2023/10/12", "2023/10/12\n"},
      // a first line that is not a stamp is never dropped
      {"A/B テスト\n本文", "2023/10/12", "2023/10/12\nA/B テスト\n本文"},
      {"2023/10/11 決算前に売る\n本文", "2023/10/12", "2023/10/12\n2023/10/11 決算前に売る\n本文"},
      {"10/11 メモ", "2023/10/12", "2023/10/12\n10/11 メモ"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, MemoDatedText(c.text, c.today)) << c.text;
}

TEST(MemoStamp, RepeatedSavesKeepTheTextStable) {
  TempDir dir;
  std::string path = dir / "1301.mem";
  std::string text = "メモ 2023/10/10\n買い候補\n2行目";
  for (const char* day : {"2023/10/11", "2023/10/12", "2023/10/13"}) {
    ASSERT_TRUE(MemoSaveWithDate(path, text, day));
    ASSERT_TRUE(MemoLoad(path, text));
  }
  EXPECT_EQ("2023/10/13\nメモ \n買い候補\n2行目", text);
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(path, bytes));
  EXPECT_EQ("2023/10/13\r\n", bytes.substr(0, 12));
}

TEST(MemoStamp, EmptyMemoLeavesTheFile) {
  TempDir dir;
  std::string path = dir / "1301.mem";
  EXPECT_TRUE(platform::WriteTextLines(path, {"2023/10/11", "前の内容"}));
  ASSERT_TRUE(MemoSaveWithDate(path, "", "2023/10/12"));
  std::string text;
  ASSERT_TRUE(MemoLoad(path, text));
  EXPECT_EQ("2023/10/11\n前の内容", text);
}

// A missing memo is an empty one; a memo that is there but cannot be read is
// a failure naming the file, so that no one takes it for empty and saves over it.
TEST(MemoLoadFile, MissingIsEmptyUnreadableFails) {
  TempDir dir;
  std::string text = "前の表示";
  platform::Result<bool> missing = MemoLoad(dir / "1301.mem", text);
  ASSERT_TRUE(missing.Ok());
  EXPECT_FALSE(missing.Value());
  EXPECT_EQ("", text);
  missing = MemoLoad(dir / "メモ/1301.mem", text);  // no memo folder yet
  ASSERT_TRUE(missing.Ok());
  EXPECT_FALSE(missing.Value());

  const std::string path = dir / "7203.mem";
  ASSERT_TRUE(platform::ForceDirectories(path));  // a folder where the memo should be
  text = "前の表示";
  platform::Result<bool> bad = MemoLoad(path, text);
  ASSERT_FALSE(bad.Ok());
  EXPECT_EQ("メモを読み込めません。", bad.status().Message());
  EXPECT_NE(std::string::npos, bad.status().Detail().find("7203.mem")) << bad.status().Detail();
  EXPECT_EQ("", text);
  EXPECT_TRUE(platform::DirectoryExists(path));
}

TEST(MemoStamp, ShortDate) {
  EXPECT_EQ("2023/10/11", ShortDateText(45210));
  EXPECT_EQ("2024/02/29", ShortDateText(45351));
}

TEST(MemoBounds, RememberedOnlyWhenItFits) {
  FormBounds b = MemoFormShowBounds(1600, 1000);
  EXPECT_EQ((FormBounds{500, 48, 416, 500}), b);
  MemoFormHeight = 900;  // not below 750
  MemoFormWidth = 400;
  MemoFormTop = 100;
  MemoFormLeft = 200;
  b = MemoFormShowBounds(1600, 1000);
  EXPECT_EQ(500, b.height);
  EXPECT_EQ(400, b.width);
  EXPECT_EQ(100, b.top);
  EXPECT_EQ(200, b.left);
  MemoFormTop = 600;  // would reach below the screen
  EXPECT_EQ(500, MemoFormShowBounds(1600, 1000).top);
}

TEST(MemoIndiv, LegByChartKindOrToggle) {
  SetDataFolder("/data");
  EXPECT_EQ(1301, MemoIndivCode(ChartKindType::SayaChartA, MemoPathOf(7203), 1301, 7203));
  EXPECT_EQ(7203, MemoIndivCode(ChartKindType::SayaChartB, MemoPathOf(1301), 1301, 7203));
  EXPECT_EQ(7203, MemoIndivCode(ChartKindType::Saya, MemoPathOf(1301), 1301, 7203));
  EXPECT_EQ(1301, MemoIndivCode(ChartKindType::Saya, MemoPathOf(7203), 1301, 7203));
  EXPECT_EQ(1301, MemoIndivCode(ChartKindType::Saya, "/data/メモ/13017203.mem", 1301, 7203));
  EXPECT_EQ("/data/メモ/1301.mem", MemoPathOf(1301));
}

}  // namespace

namespace {

// The text of a file as the memo reads it; "" when there is none.
std::string FileText(const std::string& path) {
  std::string text;
  EXPECT_TRUE(MemoLoad(path, text).Ok()) << path;
  return text;
}

// A memo is saved for what the window was filled with: its file (dated) or
// the opening's target (unchanged) in the data folder of then, whatever the
// shared names say at the save. After the data folder changed the save is
// refused: neither folder gets the text.
TEST(MemoSubjectSave, GoesToWhatTheWindowWasFilledWith) {
  TempDir x, y;
  SetDataFolder(x.path());
  ASSERT_TRUE(platform::ForceDirectories(DataFolder + "メモ"));
  MemoFile = MemoPathOf(1301);
  MemoTargetFile.clear();
  MemoSubject stock;
  MemoSubjectFill(stock);
  MemoFile = DataFolder + "Meigara.Hlp";
  MemoTargetFile = DataFolder + "Meigara.Hlp";
  MemoSubject help;
  MemoSubjectFill(help);
  // later openings move the shared names on
  MemoFile = MemoPathOf(2001);
  MemoTargetFile = DataFolder + "Simultn.Hlp";

  std::string saved;
  ASSERT_TRUE(MemoSubjectSave(stock, "買い候補", "2023/10/11", &saved));
  EXPECT_EQ("2023/10/11\n買い候補", saved);
  EXPECT_EQ("2023/10/11\n買い候補", FileText(MemoPathOf(1301)));
  ASSERT_TRUE(MemoSubjectSave(help, "F1 終了", "2023/10/11", &saved));
  EXPECT_EQ("F1 終了", saved);
  EXPECT_EQ("F1 終了", FileText(DataFolder + "Meigara.Hlp"));
  EXPECT_FALSE(platform::FileExists(MemoPathOf(2001)));
  EXPECT_FALSE(platform::FileExists(DataFolder + "Simultn.Hlp"));

  const std::string left = DataFolder;
  SetDataFolder(y.path());
  ASSERT_TRUE(platform::ForceDirectories(DataFolder + "メモ"));
  const platform::Status st = MemoSubjectSave(stock, "別の銘柄のメモ", "2023/10/12", &saved);
  ASSERT_FALSE(st);
  EXPECT_NE(st.Text().find(left), std::string::npos) << st.Text();
  EXPECT_EQ("2023/10/11\n買い候補", FileText(left + "メモ/1301.mem"));
  EXPECT_FALSE(platform::FileExists(MemoPathOf(1301)));
  EXPECT_FALSE(MemoSubjectSave(help, "F1 終了", "2023/10/12"));
}

// The fill records what it made of the memo file: a memo it could not read
// (its own and as a help text saved into itself) is never written from that
// fill, whatever the window lets through; a memo read whole, or not there
// yet, is saved.
TEST(MemoSubjectSave, NeverOverAMemoItsFillCouldNotRead) {
  TempDir x;
  SetDataFolder(x.path());
  ASSERT_TRUE(platform::ForceDirectories(DataFolder + "メモ"));
  const std::string unread = MemoPathOf(1301), read = MemoPathOf(1338), none = MemoPathOf(2001);
  ASSERT_TRUE(platform::WriteTextLines(unread, {"2023/10/10", "買い候補"}));
  ASSERT_TRUE(platform::WriteTextLines(read, {"2023/10/10", "売り候補"}));
  const struct {
    const char* what;
    std::string file, target;
    bool readable;
    bool saved;
  } cases[] = {
      {"a memo that cannot be read", unread, "", false, false},
      {"a help text that cannot be read, saved into itself", unread, unread, false, false},
      {"a memo read whole", read, "", true, true},
      {"no memo yet", none, "", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = platform::FileExists(c.file) ? FileText(c.file) : "";
    MemoSubject subject;
    MemoSubjectFill(subject, c.file, c.target);
    std::string text;
    if (!c.readable) platform::FailReadsFrom(c.file, 0);
    const platform::Result<bool> loaded = MemoSubjectLoad(subject, text);
    platform::FailReadsFrom("", -1);
    EXPECT_EQ(c.readable, loaded.Ok());
    const platform::Status st = MemoSubjectSave(subject, "書き換え", "2023/10/11");
    EXPECT_EQ(c.saved, st.Ok()) << st.Text();
    if (c.saved) {
      EXPECT_NE(FileText(c.file).find("書き換え"), std::string::npos);
    } else {
      EXPECT_EQ(before, FileText(c.file));
      EXPECT_NE(st.Text().find("読み込まずに残したファイル"), std::string::npos) << st.Text();
    }
  }
}

// What an opening does to the window: the typing it holds stays when the
// same file (by whatever name) is asked for again, and is saved into its
// own file first when another file is asked for (another stock, the same
// text with another file to save to, another data folder).
TEST(MemoOpening, TypingStaysForItsFileAndIsSavedBeforeAnother) {
  TempDir x, y;
  SetDataFolder(x.path());
  ASSERT_TRUE(platform::ForceDirectories(DataFolder + "メモ"));
  ASSERT_TRUE(platform::WriteTextLines(MemoPathOf(1301), {"2023/10/10", "買い候補"}));
  auto fill = [](const std::string& file, const std::string& target = "") {
    MemoSubject s;
    MemoSubjectFill(s, file, target);
    return s;
  };
  const MemoSubject held = fill(MemoPathOf(1301));
  const MemoSubject none = fill(MemoPathOf(1332));
  const std::string x1301 = DataFolder + "メモ/1301.mem";
  const MemoSubject sameByAnotherName = fill(DataFolder + "メモ/../メモ/1301.mem");
  const MemoSubject helpOfTheSameFile = fill(x1301, DataFolder + "Meigara.Hlp");
  SetDataFolder(y.path());
  const MemoSubject otherFolder = fill(x1301);
  SetDataFolder(x.path());

  const struct {
    const char* what;
    bool filled, unsaved;
    const MemoSubject& held;
    const MemoSubject& asked;
    MemoOpening does;
  } cases[] = {
      {"a new window", false, false, held, held, MemoOpening::Fill},
      {"a new window, text left in it", false, true, held, none, MemoOpening::Fill},
      {"the same memo, nothing typed: read again", true, false, held, held, MemoOpening::Fill},
      {"the same memo, typing held", true, true, held, held, MemoOpening::KeepTyping},
      {"the same memo named otherwise, typing held", true, true, held, sameByAnotherName, MemoOpening::KeepTyping},
      {"a memo with no file yet, asked again, typing held", true, true, none, none, MemoOpening::KeepTyping},
      {"another stock's memo, nothing typed", true, false, held, none, MemoOpening::Fill},
      {"another stock's memo, typing held", true, true, held, none, MemoOpening::SaveHeldThenFill},
      {"another stock's memo (no file yet), typing held", true, true, none, held, MemoOpening::SaveHeldThenFill},
      {"the same file saved elsewhere, typing held", true, true, held, helpOfTheSameFile,
       MemoOpening::SaveHeldThenFill},
      {"the same path in another data folder, typing held", true, true, held, otherFolder,
       MemoOpening::SaveHeldThenFill},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.does, MemoOpeningFor(c.filled, c.held, c.unsaved, c.asked)) << c.what;
  EXPECT_TRUE(MemoSameFile(MemoPathOf(1332), DataFolder + "メモ/./1332.mem"));
  EXPECT_FALSE(MemoSameFile(MemoPathOf(1332), MemoPathOf(1301)));
}

}  // namespace
