// Memo files: date stamp, bounds, leg memos.
#include <gtest/gtest.h>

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

}  // namespace
