// Window bounds, the V-E-R keys, the prices guard and the newsletter check.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "frame/StartUp.h"
#include "platform/Files.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"

namespace {

using velmora_test::TempDir;

class FrameState : public ::testing::Test {
 protected:
  void SetUp() override { app::ResetAllState(); }
};

using MainBounds = FrameState;

TEST_F(MainBounds, DefaultsFollowTheScreen) {
  struct Case { int sw, sh; FormBounds want; };
  const Case cases[] = {
      {1366, 768, {8, 171, 1024, 748}},
      {1024, 600, {6, 132, 760, 585}},  // height 600*0.975, width height*1.3
      {1920, 1080, {132, 448, 1024, 748}},
      {800, 767, {8, -85, 971, 747}},   // just below 768: the small-screen rule
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.want, MainFormStartBounds(c.sw, c.sh)) << c.sw << "x" << c.sh;
  }
}

TEST_F(MainBounds, RememberedValuesWinOverDefaults) {
  MainFormHeight = 700;
  MainFormWidth = 900;
  MainFormTop = 30;
  MainFormLeft = 40;
  EXPECT_EQ((FormBounds{30, 40, 900, 700}), MainFormStartBounds(1366, 768));
  // only the height remembered: width, top and left follow from the defaults
  MainFormWidth = MainFormTop = MainFormLeft = 0;
  EXPECT_EQ((FormBounds{static_cast<int>((768 - 700) * 0.4), 171, 1024, 700}), MainFormStartBounds(1366, 768));
}

TEST_F(MainBounds, HideRemembersOnlyAPlacedWindow) {
  // left 0: nothing remembered, the earlier values stay
  MainFormHeight = 500;
  MainFormWidth = 600;
  MainFormTop = 10;
  MainFormLeft = 20;
  EXPECT_FALSE(MainFormRemember({50, 0, 1024, 748}, 1366, 768));
  EXPECT_EQ((FormBounds{10, 20, 600, 500}), MainFormRestoreBounds(1366, 768));
  // off the bottom of the screen: centred
  EXPECT_TRUE(MainFormRemember({900, 100, 1000, 700}, 1366, 768));
  EXPECT_EQ((FormBounds{34, 183, 1000, 700}), MainFormRestoreBounds(1366, 768));
  // a normal place is kept as it is
  EXPECT_TRUE(MainFormRemember({12, 34, 1000, 700}, 1366, 768));
  EXPECT_EQ((FormBounds{12, 34, 1000, 700}), MainFormRestoreBounds(1366, 768));
}

TEST_F(MainBounds, RestoreWithNothingRemembered) {
  EXPECT_EQ((FormBounds{static_cast<int>((768 - 756) * 0.4), 167, 1032, 756}), MainFormRestoreBounds(1366, 768));
}

TEST(VerKeys, SequenceTable) {
  struct Case { const char* keys; bool done; const char* left; };
  const Case cases[] = {
      {"VER", true, ""},   {"VE", false, "Ve"}, {"VEER", true, ""}, {"VRER", true, ""},
      {"RVER", true, ""},  {"EVR", false, "V"}, {"R", false, "R"},  {"VEVR", false, "V"},
      {"VXER", true, ""},  // other keys leave the sequence alone
  };
  for (const Case& c : cases) {
    std::string scratch;
    bool done = false;
    for (const char* k = c.keys; *k; ++k) done = VerKeyFeed(scratch, *k);
    EXPECT_EQ(c.done, done) << c.keys;
    EXPECT_EQ(c.left, scratch) << c.keys;
  }
}

TEST(VerKeys, VersionLinesByMode) {
  auto pair = VersionLines(1, MakeVersionText(231001, 0), 1001);
  ASSERT_EQ(3u, pair.size());
  EXPECT_EQ("Ver          : Ver231001", pair[0]);
  EXPECT_EQ("鞘取法", pair[1]);
  EXPECT_EQ("製作期日　： 1001", pair[2]);
  EXPECT_EQ("Velmora法", VersionLines(0, "x", 1)[1]);
  EXPECT_EQ("Ver231001-2", MakeVersionText(231001, 2));
}

TEST_F(FrameState, PriceGuardNeedsANonEmptyNinthDailyFile) {
  TempDir dir;
  std::string df = dir.path() + "/";
  EXPECT_FALSE(InstalledPricesReady(df));
  EXPECT_EQ(df + "株日_9.DAY", MenuCheckPath);
  EXPECT_TRUE(platform::WriteWholeFile(df + "株日_9.DAY", ""));
  EXPECT_FALSE(InstalledPricesReady(df));
  EXPECT_TRUE(platform::WriteWholeFile(df + "株日_9.DAY", std::string(24, 'x')));
  EXPECT_TRUE(InstalledPricesReady(df));
}

TEST(QuoteMode, LiveQuoteAfterNineWhenTodayIsNotRead) {
  const int32_t wed = 45210, tue = 45209, mon = 45208;  // 2023-10-11, -10, -09
  struct Case { int32_t latest; int minutes; bool live, warn; };
  const Case cases[] = {
      {tue, 540, false, false},  // 9:00 exactly
      {tue, 541, true, false},   // 9:01
      {wed, 600, false, false},  // today already read
      {mon, 600, false, true},   // yesterday missing
  };
  for (const Case& c : cases) {
    bool warn = false;
    EXPECT_EQ(c.live, QuoteModeDecide(wed, c.minutes, c.latest, warn)) << c.latest << " " << c.minutes;
    EXPECT_EQ(c.warn, warn) << c.latest << " " << c.minutes;
  }
  // Saturday: Friday's prices are the previous day's; no live quote at the weekend
  bool warn = false;
  EXPECT_FALSE(QuoteModeDecide(45213, 600, 45211, warn));
  EXPECT_TRUE(warn);
  EXPECT_FALSE(QuoteModeDecide(45213, 600, 45212, warn));
  EXPECT_FALSE(warn);
}

TEST(Newsletter, ChangeIgnoresOuterBlanksOnly) {
  EXPECT_FALSE(NewsletterChanged("\rお知らせ\r", "\r\rお知らせ  \r"));
  EXPECT_TRUE(NewsletterChanged("\rお知らせ", "\rお知らせ２"));
  EXPECT_TRUE(NewsletterChanged("\rA\rB", "\rA B"));
  EXPECT_EQ("\r1行目\r2行目", NewsletterText({"1行目", "2行目"}));
}

class NewsletterCheckTest : public FrameState {
 protected:
  void SetUp() override {
    FrameState::SetUp();
    df_ = dir_.path() + "/";
    EXPECT_TRUE(platform::ForceDirectories(df_ + "株価"));
    WebHostsParse({"Newsletter = http://news.invalid/"});
    NewsletterFetch = [this](const std::string& url, const std::string& path) {
      ++fetches_;
      lastUrl_ = url;
      // the shared fetch leaves no file when the server did not answer with success
      if (!ok_) {
        if (platform::FileExists(path)) {
          EXPECT_TRUE(platform::DeleteFile(path));
        }
        return platform::Status::Error("QVZ通信を取得できませんでした。", url);
      }
      return platform::WriteTextLines(path, body_);
    };
  }
  std::string Former() {
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(df_ + "株価/QVZTushinFormer.txt", lines)) return "<none>";
    return NewsletterText(lines);
  }
  TempDir dir_;
  std::string df_;
  bool ok_ = true;
  std::vector<std::string> body_ = {"今週のお知らせ", "以上"};
  int fetches_ = 0;
  std::string lastUrl_;
};

TEST_F(NewsletterCheckTest, FirstIssueIsShownAndKept) {
  EXPECT_EQ("\r今週のお知らせ\r以上", NewsletterCheck(df_));
  EXPECT_EQ("http://news.invalid/Kabuka/QVZTushin", lastUrl_);
  EXPECT_EQ("\r今週のお知らせ\r以上", Former());
  EXPECT_FALSE(platform::FileExists(df_ + "株価/QVZTushin.txt"));
}

TEST_F(NewsletterCheckTest, SameIssueWithOtherBlanksIsNotShownButReplaces) {
  EXPECT_TRUE(platform::WriteTextLines(df_ + "株価/QVZTushinFormer.txt", {"", "今週のお知らせ", "以上  "}));
  EXPECT_EQ("", NewsletterCheck(df_));
  EXPECT_EQ("\r今週のお知らせ\r以上", Former());
  body_ = {"新しいお知らせ"};
  EXPECT_EQ("\r新しいお知らせ", NewsletterCheck(df_));
}

TEST_F(NewsletterCheckTest, FailedFetchShowsNothingAndKeepsThePreviousIssue) {
  EXPECT_TRUE(platform::WriteTextLines(df_ + "株価/QVZTushinFormer.txt", {"前号"}));
  EXPECT_TRUE(platform::WriteTextLines(df_ + "株価/QVZTushin.txt", {"古い取得分"}));
  ok_ = false;
  EXPECT_EQ("", NewsletterCheck(df_));
  EXPECT_EQ("\r前号", Former());
  EXPECT_FALSE(platform::FileExists(df_ + "株価/QVZTushin.txt"));
  EXPECT_EQ("QVZ通信を取得できませんでした。", NewsletterButtonText(df_));
}

TEST_F(NewsletterCheckTest, UnconfiguredHostIsNotFetched) {
  WebHostsParse({"Newsletter ="});
  EXPECT_EQ("", NewsletterCheck(df_));
  EXPECT_EQ(0, fetches_);
  EXPECT_NE(std::string::npos, NewsletterButtonText(df_).find("設定されていません"));
}

TEST_F(NewsletterCheckTest, ButtonShowsOnlyTheFreshIssue) {
  ScratchText = "V";
  EXPECT_EQ("\r今週のお知らせ\r以上", NewsletterButtonText(df_));
  EXPECT_EQ("\r今週のお知らせ\r以上", NewsletterButtonText(df_));
  EXPECT_EQ("<none>", Former());
}

}  // namespace

#include "store/KabukaIO.h"
#include "store/TeisuIO.h"

namespace {

// The ring upkeep runs only when the first daily file has grown past 10,000 bytes.
TEST(StartValues, RingUpkeepAboveTenThousandBytes) {
  for (int64_t size : {10000, 10001}) {
    app::ResetAllState();
    velmora_test::TempDir dir;
    SetDataFolder(dir.path());
    std::string bytes(static_cast<size_t>(size), '\0');
    const uint16_t date = 45210;
    bytes[24] = static_cast<char>(date & 0xFF);
    bytes[25] = static_cast<char>(date >> 8);
    EXPECT_TRUE(platform::WriteWholeFile(DataFolder + "株日_1.DAY", bytes));
    LatestDataDate = 0;
    EXPECT_TRUE(StartValuesSet());
    EXPECT_EQ(size > 10000 ? 45210 : 0, LatestDataDate) << size;
    EXPECT_EQ(-1, HiashiGeneration);
    EXPECT_EQ(1000, CurBarIndex);
    // the start screen is chosen and saved once
    EXPECT_EQ(2, TeisuRec.StartScreen);
    EXPECT_EQ(4, TeisuRec.GraphType);
  }
}

}  // namespace

namespace {

// The first-install side files: 1001 empty records each; one that cannot be
// written stops the installation before "低位_1.Day" marks it finished.
TEST(InstallFiles, WritesAllThreeOrMarksNothingDone) {
  velmora_test::TempDir dir;
  SetDataFolder(dir.path());
  ASSERT_TRUE(InstallFilesMake());
  EXPECT_EQ(1001 * 8, platform::FileSize(DataFolder + "低位_1.Day"));
  EXPECT_EQ(1001 * 8, platform::FileSize(DataFolder + "低位_1.Wek"));
  EXPECT_EQ(1001 * 32, platform::FileSize(DataFolder + "騰落.day"));

  velmora_test::TempDir bad;
  SetDataFolder(bad.path());
  ASSERT_TRUE(platform::ForceDirectories(DataFolder + "騰落.day"));  // not a file
  EXPECT_FALSE(InstallFilesMake());
  EXPECT_FALSE(platform::FileExists(DataFolder + "低位_1.Day"));
}

}  // namespace

namespace {

// The start-up's questions and messages put through the dialog service, as
// the main window puts them.
struct DialogAsker : StartUpAsker {
  bool StartAsk(const std::string& q, const std::string& caption) override { return platform::AskYesNo(q, caption); }
  void StartInform(const std::string& t, const std::string& caption) override { platform::ShowMessage(t, caption); }
  void StartWarn(const std::string& t, const std::string& caption) override { platform::ShowWarning(t, caption); }
};

// A settings file that exists but cannot be read is never saved over. Kept
// in place, the run uses the defaults and every save of it is refused; set
// aside, it stays under a free name and the defaults are saved afresh.
TEST(SettingsAtStart, UnreadableFileIsKeptInPlaceOrSetAside) {
  const std::string damaged(5000, '\xAB');  // shorter than two records
  TeisuDefaultSet();
  const TeisuRecordType defaults = TeisuRec;
  for (bool setAside : {false, true}) {
    SCOPED_TRACE(setAside ? "set aside" : "kept");
    TempDir dir;
    SetDataFolder(dir.path());
    ASSERT_TRUE(platform::WriteWholeFile(TeisuFilePath, damaged));
    // an earlier damaged copy keeps its name
    ASSERT_TRUE(platform::WriteWholeFile(TeisuFilePath + ".破損", "old"));
    app::Renew(TeisuState);
    velmora_test::ScriptedDialogs dialogs;
    dialogs.Answer(setAside ? platform::DialogResult::Yes : platform::DialogResult::No);
    DialogAsker asker;
    SettingsLoadAtStart(asker);
    EXPECT_TRUE(dialogs.Saw("設定ファイルを読めませんでした"));
    EXPECT_EQ(0, std::memcmp(&defaults, &TeisuRec, sizeof TeisuRec));
    TeisuRec.StartScreen = 2;
    const bool saved = static_cast<bool>(TeisuSave(TeisuFilePath));
    std::string bytes, older;
    ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath + ".破損", older));
    EXPECT_EQ("old", older);
    if (setAside) {
      EXPECT_TRUE(saved);
      ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath + ".破損2", bytes));
      EXPECT_TRUE(bytes == damaged);
      EXPECT_TRUE(dialogs.Saw(TeisuFilePath + ".破損2"));
      app::Renew(TeisuState);
      ASSERT_TRUE(TeisuLoad(TeisuFilePath));
      EXPECT_EQ(2, TeisuRec.StartScreen);
    } else {
      EXPECT_FALSE(saved);
      ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath, bytes));
      EXPECT_TRUE(bytes == damaged);
      EXPECT_FALSE(platform::FileExists(TeisuFilePath + ".破損2"));
    }
  }
}

// A settings file that is there but cannot be read (a read error; a save of
// it cut short that cannot be undone yet) is not damaged: the start says
// why it could not be read, asks nothing about setting it aside, runs on
// the defaults and never saves them over it.
TEST(SettingsAtStart, AFileThatCannotBeReadIsToldByItsCauseNotCalledDamaged) {
  TempDir dir;
  SetDataFolder(dir.path());
  TeisuDefaultSet();
  TeisuRec.StartScreen = 2;
  ASSERT_TRUE(TeisuSave(TeisuFilePath));
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath, bytes));
  app::Renew(TeisuState);
  platform::FailReadsFrom(TeisuFilePath, 0);
  velmora_test::ScriptedDialogs dialogs;
  DialogAsker asker;
  SettingsLoadAtStart(asker);
  EXPECT_FALSE(dialogs.Saw("壊れた")) << "a file that could not be read was called damaged";
  EXPECT_TRUE(dialogs.Saw("設定ファイルを読めないため、既定の設定で起動します。"));
  EXPECT_TRUE(dialogs.Saw(platform::SystemReason(EIO)));
  EXPECT_TRUE(dialogs.Saw(TeisuFilePath));
  TeisuRec.StartScreen = 1;
  EXPECT_FALSE(TeisuSave(TeisuFilePath));
  platform::FailReadsFrom("", -1);
  EXPECT_FALSE(platform::FileExists(TeisuFilePath + ".破損"));
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath, after));
  EXPECT_TRUE(after == bytes);
}

// Settings written in a data folder that was then copied or moved name the
// books of the old place. At the start they are taken into this folder: the
// book folder's books by name (told once; a name another account's book has
// here gives the account its own default book), books inside the folder
// relative to it; a book the user chose elsewhere keeps its path.
TEST(SettingsAtStart, BookPathsOfACopiedFolderAreTakenIntoItAndToldOnce) {
  app::ResetAllState();
  TempDir root;
  const std::string old = root / "旧データ", elsewhere = root / "よそ/長期.TAM";
  SetDataFolder(root / "新データ");
  ASSERT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
  ASSERT_TRUE(platform::WriteWholeFile(TamaKirokuFolder + "玉帳List.TAM", "x"));
  TeisuDefaultSet();
  TeisuRec.Kouza[0].KouzaFile.Set(old + "/玉帳記録/玉帳List.TAM");  // here too: this folder's book
  TeisuRec.Kouza[1].KouzaFile.Set(old + "/玉帳記録/信用.TAM");       // not here: an empty book
  TeisuRec.Kouza[2].KouzaFile.Set(DataFolder + "玉帳記録/現物.TAM");  // inside: kept relative, nothing told
  TeisuRec.Kouza[3].KouzaFile.Set(elsewhere);                         // the user's choice
  TeisuRec.Kouza[4].KouzaFile.Set(old + "/玉帳記録/現物.TAM");        // here Ｂ口座's: its own default
  ASSERT_TRUE(TeisuSave(TeisuFilePath));
  app::Renew(TeisuState);
  TeisuDefaultSet();
  {
    velmora_test::ScriptedDialogs dialogs;
    DialogAsker asker;
    SettingsLoadAtStart(asker);
    ASSERT_EQ(1u, dialogs.Shown().size());
    EXPECT_TRUE(dialogs.Saw("本口座：このデータフォルダーの「玉帳記録/玉帳List.TAM」を使います。\n"));
    EXPECT_TRUE(dialogs.Saw("「" + old + "/玉帳記録/玉帳List.TAM」は使いません"));
    EXPECT_TRUE(dialogs.Saw("Ａ口座：このデータフォルダーの「玉帳記録/信用.TAM」を使います。（まだ無いため"));
    EXPECT_FALSE(dialogs.Saw("Ｂ口座："));
    EXPECT_FALSE(dialogs.Saw("Ｃ口座："));
    EXPECT_TRUE(dialogs.Saw("Ｄ口座：このデータフォルダーの「玉帳記録/玉帳List_D.TAM」を使います。（同じ名前の玉帳はＢ口座の玉帳です。）"));
  }
  // kept so in the settings file: the next start tells nothing
  app::Renew(TeisuState);
  TeisuDefaultSet();
  velmora_test::ScriptedDialogs dialogs;
  DialogAsker asker;
  SettingsLoadAtStart(asker);
  EXPECT_TRUE(dialogs.Shown().empty());
  const std::string kept[] = {"玉帳記録/玉帳List.TAM", "玉帳記録/信用.TAM", "玉帳記録/現物.TAM", elsewhere,
                              "玉帳記録/玉帳List_D.TAM", ""};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(kept[k], TeisuRec.Kouza[k].KouzaFile.Get()) << k;
}

}  // namespace
