// The price-loading settings window and its core.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "PriceFixture.h"
#include "ScriptedDialogs.h"
#include "WindowsRelease.h"
#include "platform/FileLook.h"
#include "platform/Files.h"
#include "prices/KabukaSettei.h"
#include "prices/KabukaUpload.h"
#include "prices/ui/KabukaSyutokuSetteiForm.h"
#include "util/TextAdm.h"

using namespace prices_test;

namespace {

class SetteiFormTest : public PriceStoreTest {
 protected:
  void SetUp() override {
    PriceStoreTest::SetUp();
    WriteList({{1001, 1, "日経平均"}, {9997, 1, "ワカバヤ"}});
    WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
    platform::SetFixedClock(Day(2023, 12, 15), 18, 0);
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    PriceStoreTest::TearDown();
  }
  TeisuRecordType Saved() {
    const TeisuRecordType live = TeisuRec;
    EXPECT_TRUE(TeisuLoad(TeisuFilePath));
    const TeisuRecordType saved = TeisuRec;
    TeisuRec = live;
    return saved;
  }
};

TEST(SetteiTimes, AnswersAreCheckedWhereTyped) {
  struct Case {
    const char* answer;
    bool hour;
    bool ok;
    int32_t value;
  } cases[] = {{"９", true, true, 9},   {" 23 ", true, true, 23}, {"24", true, false, 0},      {"30", true, false, 0},
               {"-1", true, false, 0},  {"0", false, true, 0},    {"59", false, true, 59},     {"60", false, false, 0},
               {"75", false, false, 0}, {"ab", false, false, 0},  {"１，５", false, false, 0}, {"1.5", true, false, 0}};
  for (const Case& c : cases) {
    int32_t v = 0;
    std::string why;
    const bool ok = c.hour ? SetteiHourParse(c.answer, v, why) : SetteiMinuteParse(c.answer, v, why);
    EXPECT_EQ(ok, c.ok) << c.answer;
    if (ok) {
      EXPECT_EQ(v, c.value) << c.answer;
    } else {
      EXPECT_NE(why.find(std::string("「") + Trim(c.answer) + "」"), std::string::npos) << c.answer << why;
      EXPECT_NE(why.find(c.hour ? "時間は" : "分は"), std::string::npos) << c.answer << why;
    }
  }
  EXPECT_EQ(SetteiMinuteFor(15, 10), 30);
  EXPECT_EQ(SetteiMinuteFor(16, 10), 10);
  int32_t h = 0, m = 0;
  SetteiTimeSplit(SetteiTimeOfDay(16, 30), h, m);
  EXPECT_EQ(h * 100 + m, 1630);
}

TEST_F(SetteiFormTest, OpensWithTheStoredSourceAndEscSavesTheFlags) {
  TeisuRec.KabukaSource = 8;
  TeisuRec.KabukaGetFlags = 16 | 1 | 2;
  TeisuRec.AfterLoadRunFlags = 128 | 16 | 1;
  KabukaSyutokuSetteiDisp(0);
  ASSERT_NE(KabukaSyutokuSetteiForm, nullptr);
  auto* f = KabukaSyutokuSetteiForm;
  EXPECT_EQ(f->windowTitle().toStdString(), "株価読込設定");
  EXPECT_EQ(f->RadioGroupKabukSource.ItemIndex(), 1);
  EXPECT_EQ(f->RadioGroupDay.ItemIndex(), 0);
  EXPECT_EQ(f->RadioGroupWeek.ItemIndex(), 1);
  EXPECT_FALSE(f->CheckBoxNewMeigara->isChecked());  // one-shot options cleared without a schedule
  EXPECT_EQ(Saved().KabukaGetFlags & 3, 0);
  f->Esc->trigger();
  EXPECT_EQ(KabukaSyutokuSetteiForm, nullptr);
  const TeisuRecordType s = Saved();
  EXPECT_EQ(s.KabukaSource, 8);
  EXPECT_EQ(s.KabukaGetFlags & 128, 128);
  EXPECT_EQ(s.KabukaGetFlags & 16, 0);
  EXPECT_EQ(s.AfterLoadRunFlags & 128, 0);
  EXPECT_EQ(s.AfterLoadRunFlags & (16 | 1), 16 | 1);
}

// A save that fails is told in Japanese by the window, once, and leaves the
// settings file as it was; the window still closes.
TEST_F(SetteiFormTest, FailedSaveOnEscIsToldAndKeepsTheOldFile) {
  KabukaSyutokuSetteiDisp(0);
  ASSERT_NE(KabukaSyutokuSetteiForm, nullptr);
  std::string before;
  ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath, before));
  velmora_test::ScriptedDialogs dialogs;
  platform::FailNextAtomicWriteAfter(10);
  KabukaSyutokuSetteiForm->CheckBoxNewMeigara->setChecked(true);
  KabukaSyutokuSetteiForm->Esc->trigger();
  platform::FailNextAtomicWriteAfter(-1);
  EXPECT_EQ(KabukaSyutokuSetteiForm, nullptr);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].kind, "warning");
  EXPECT_EQ(dialogs.Texts()[0].rfind("設定ファイルを保存できませんでした。", 0), 0u) << dialogs.Texts()[0];
  EXPECT_NE(dialogs.Texts()[0].find("ディスクの空きがありません"), std::string::npos) << dialogs.Texts()[0];
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath, after));
  EXPECT_TRUE(after == before);
  EXPECT_TRUE(platform::FindFiles(DataFolder, "*~").empty());
}

// Opening with the schedule on keeps what other windows changed in memory.
TEST_F(SetteiFormTest, ScheduleOnDoesNotReloadTheSettings) {
  TeisuRec.KabukaAutoGet = 1;
  TeisuRec.KabukaAutoGetTime = SetteiTimeOfDay(16, 30);
  TeisuRec.KabukaGetFlags = 1 | 2;
  EXPECT_TRUE(TeisuSave(TeisuFilePath));
  TeisuRec.DayAsiCount = 321;  // an unsaved change of another window
  KabukaSyutokuSetteiDisp(0);
  auto* f = KabukaSyutokuSetteiForm;
  EXPECT_TRUE(f->RadioButtonKabukaGetStrt->isChecked());
  EXPECT_TRUE(f->CheckBoxNewMeigara->isChecked());
  EXPECT_EQ(TeisuRec.DayAsiCount, 321);
  EXPECT_EQ(f->EditKabukaGetStrtHr->text().toStdString(), "16");

  // A refused hour changes nothing; a good one switches the schedule off with the new time.
  velmora_test::ScriptedDialogs dialogs;
  dialogs.Input("24");
  f->EditKabukaGetStrtHrMouseDown();
  EXPECT_EQ(f->EditKabukaGetStrtHr->text().toStdString(), "16");
  EXPECT_TRUE(dialogs.Saw("0～23"));
  dialogs.Input("15");
  f->EditKabukaGetStrtHrMouseDown();
  EXPECT_EQ(TeisuRec.KabukaAutoGet, 0);
  int32_t h = 0, m = 0;
  SetteiTimeSplit(Saved().KabukaAutoGetTime, h, m);
  EXPECT_EQ(h * 100 + m, 1530);
}

TEST_F(SetteiFormTest, ReReadFaceAndInitialFace) {
  KabukaSyutokuSetteiDisp(1);
  auto* f = KabukaSyutokuSetteiForm;
  EXPECT_EQ(f->windowTitle().toStdString(), "株価データ再読込");
  EXPECT_FALSE(f->Panel1->isVisible());
  EXPECT_EQ(f->StartDate(), Day(2023, 12, 13));
  // End before start: the message, nothing read.
  velmora_test::ScriptedDialogs dialogs;
  f->SetEndDate(Day(2023, 12, 1));
  f->SetStartDate(Day(2023, 12, 13));
  f->ButtonKabukaSaiYomikomiClick();
  EXPECT_TRUE(dialogs.Saw("開始期日・終了期日を正しく指定して下さい。"));
  ASSERT_NE(KabukaSyutokuSetteiForm, nullptr);
  f->ShokiSetteiClick();
  EXPECT_TRUE(f->ButtonOriginFileStrctureMake->isVisible());
  EXPECT_FALSE(f->ButtonKabukaSaiYomikomi->isVisible());
  EXPECT_FALSE(f->ShokiSettei->isVisible());
  dialogs.No();
  f->ButtonOriginFileStrctureMake->click();  // the first confirmation, answered No
  EXPECT_TRUE(dialogs.Saw("新規に株式データー格納領域を作成します。"));
}

// What the dialogs showed, for a failure's message.
std::string AccountTold(const velmora_test::ScriptedDialogs& d) {
  std::string told;
  for (const auto& t : d.Texts()) told += " [" + t.substr(0, 300) + "]";
  return told.empty() ? " (nothing)" : told;
}

// The upload account's fields (アカウント保存) are filled from the account
// file of the data folder, and its save writes that file only while it is
// still what the window read (or what its own save wrote): another writer
// between the fill and the save (a proxy line, which the window has no field
// for, added by hand where the file stands or by an editor's rename; the
// file removed, or removed and made again) is never written over. The save
// is refused and told, the file stays as the other writer left it, the
// typing stays in the fields, and the window offers to read the file again.
// A second save after the window's own goes.
TEST_F(SetteiFormTest, TheAccountSaveWritesOnlyOverTheFileTheWindowRead) {
  const std::string path = DataFolder + ShareAccountFileName;
  const std::vector<std::string> atFill = {
      "# 自分用のメモ",    "FtpServer = ftp://files.example.invalid", "FtpUser = yamada",
      "UserName = Yamada", "Mail = yamada@example.invalid",           "Publish = 0"};
  std::vector<std::string> edited = atFill;
  edited.insert(edited.begin() + 3, "FtpProxy = http://proxy.example.invalid:8080");
  auto inPlace = [](const std::string& file, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& l : lines) bytes += platform::Utf8ToSjis(l) + "\r\n";
    FILE* out = std::fopen(file.c_str(), "r+b");
    ASSERT_TRUE(out);
    ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), out));
    std::fclose(out);
  };
  const struct {
    const char* what;
    std::function<void()> write;  // between the fill and the save
    bool ownSaveFirst;
    bool refused;
  } rows[] = {
      {"nobody wrote", [] {}, false, false},
      {"a proxy line added where the file stands", [&] { inPlace(path, edited); }, false, true},
      {"a proxy line added by an editor's rename",
       [&] {
         ASSERT_TRUE(platform::WriteTextLines(path + ".editor~", edited));
         std::filesystem::rename(path + ".editor~", path);
       },
       false, true},
      {"the file removed", [&] { std::filesystem::remove(path); }, false, true},
      {"the file removed and made again",
       [&] {
         std::filesystem::remove(path);
         ASSERT_TRUE(platform::WriteTextLines(path, edited));
       },
       false, true},
      {"the window's own save, then its save again", [] {}, true, false},
      {"the window's own save, then a proxy line where the file stands",
       [&] {
         std::vector<std::string> lines;
         ASSERT_TRUE(platform::ReadTextLines(path, lines));
         lines.insert(lines.begin() + 3, "FtpProxy = http://proxy.example.invalid:8080");
         inPlace(path, lines);
       },
       true, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(platform::WriteTextLines(path, atFill));
    KabukaSyutokuSetteiDisp(0);
    ASSERT_NE(KabukaSyutokuSetteiForm, nullptr);
    auto* f = KabukaSyutokuSetteiForm;
    ASSERT_EQ("yamada", f->EditFtpUser->text().toStdString()) << "the window did not fill from the file";
    velmora_test::ScriptedDialogs d;
    if (r.ownSaveFirst) {
      f->EditUserName->setText("山田");
      f->ButtonAccountSave->click();
      ASSERT_EQ("アカウントを保存しました。", f->LabelAccountState->text().toStdString()) << AccountTold(d);
      ASSERT_NE(std::string::npos, velmora_test::DiskBytes(path).find(platform::Utf8ToSjis("UserName = 山田")));
    }
    f->EditMail->setText("y.yamada@example.invalid");  // typed in the window
    r.write();
    const std::string before = velmora_test::DiskBytes(path);
    d.Clear();
    if (r.refused) d.No();  // the offer to read the file again: the typing kept
    f->ButtonAccountSave->click();
    const std::string after = velmora_test::DiskBytes(path);
    if (!r.refused) {
      EXPECT_NE(std::string::npos, after.find("Mail = y.yamada@example.invalid"))
          << "the save did not go" << AccountTold(d);
      EXPECT_NE(std::string::npos, after.find(platform::Utf8ToSjis("# 自分用のメモ"))) << "the comment was dropped";
      EXPECT_EQ("アカウントを保存しました。", f->LabelAccountState->text().toStdString());
    } else {
      EXPECT_TRUE(after == before) << "the account file another writer changed was written over";
      ASSERT_EQ(1u, d.Shown().size()) << AccountTold(d);
      EXPECT_TRUE(d.Saw(ShareAccountFileName));
      EXPECT_TRUE(d.Saw("読み込み直しますか")) << AccountTold(d);
      EXPECT_NE("アカウントを保存しました。", f->LabelAccountState->text().toStdString());
      EXPECT_EQ("y.yamada@example.invalid", f->EditMail->text().toStdString()) << "the typing was not kept";
    }
    velmora_test::WindowsRelease();
    QCoreApplication::processEvents();
  }
}

// Read again (はい to the offer): the fields show the file as the other
// writer left it, and the next save writes into that file, keeping its
// proxy line, the comments and keys the program does not know where they
// stand. The password is kept out of the file.
TEST_F(SetteiFormTest, TheAccountReadAgainSavesKeepingTheLinesItDoesNotKnow) {
  const std::string path = DataFolder + ShareAccountFileName;
  ASSERT_TRUE(platform::WriteTextLines(path, {"FtpServer = ftp://files.example.invalid", "FtpUser = yamada"}));
  KabukaSyutokuSetteiDisp(0);
  ASSERT_NE(KabukaSyutokuSetteiForm, nullptr);
  auto* f = KabukaSyutokuSetteiForm;
  const std::vector<std::string> other = {"# 自分用のメモ",   "FtpServer = ftp://files.example.invalid",
                                          "FtpUser = suzuki", "FtpProxy = http://proxy.example.invalid:8080",
                                          "Timeout = 30",     "Publish = 0"};
  ASSERT_TRUE(platform::WriteTextLines(path, other));
  f->EditMail->setText("typed@example.invalid");
  velmora_test::ScriptedDialogs d;
  d.Yes();
  f->ButtonAccountSave->click();
  ASSERT_TRUE(KabukaSyutokuSetteiForm);
  EXPECT_EQ("suzuki", f->EditFtpUser->text().toStdString()) << "not read again";
  EXPECT_EQ("", f->EditMail->text().toStdString());
  // typed again, with a password (no keyring here: kept for the run only)
  f->EditMail->setText("suzuki@example.invalid");
  f->CheckBoxPublish->setChecked(true);
  f->EditFtpPassword->setText("himitsu");
  d.Clear();
  d.AllowUnexpected(true);
  f->ButtonAccountSave->click();
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(path, lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"# 自分用のメモ", "FtpServer = ftp://files.example.invalid",
                                             "FtpUser = suzuki", "FtpProxy = http://proxy.example.invalid:8080",
                                             "Timeout = 30", "Publish = 1", "Mail = suzuki@example.invalid"}));
  EXPECT_EQ(std::string::npos, velmora_test::DiskBytes(path).find("himitsu")) << "the password in the file";
}

// An account file that is there but cannot be read: the window says so at
// its fill and shows empty fields; its save writes nothing over the file,
// and tells why.
TEST_F(SetteiFormTest, AWindowThatCouldNotReadTheAccountFileSavesNothingOverIt) {
  const std::string path = DataFolder + ShareAccountFileName;
  ASSERT_TRUE(platform::WriteTextLines(path, {"FtpServer = ftp://files.example.invalid", "FtpUser = yamada",
                                              "FtpProxy = http://proxy.example.invalid:8080"}));
  const std::string before = velmora_test::DiskBytes(path);
  velmora_test::ScriptedDialogs d;
  platform::FailReadsFrom(path, 0);
  KabukaSyutokuSetteiDisp(0);
  platform::FailReadsFrom("", -1);
  ASSERT_NE(KabukaSyutokuSetteiForm, nullptr);
  auto* f = KabukaSyutokuSetteiForm;
  EXPECT_TRUE(d.Saw("アカウントのファイルを読み込めません。")) << AccountTold(d);
  EXPECT_EQ("", f->EditFtpUser->text().toStdString());
  f->EditFtpServer->setText("ftp://typed.example.invalid");
  f->EditFtpUser->setText("typed");
  d.Clear();
  f->ButtonAccountSave->click();
  EXPECT_TRUE(velmora_test::DiskBytes(path) == before) << "written over the file the window could not read";
  ASSERT_EQ(1u, d.Shown().size()) << AccountTold(d);
  EXPECT_EQ("warning", d.Shown()[0].kind);
  EXPECT_TRUE(d.Saw(ShareAccountFileName));
  EXPECT_TRUE(d.Saw("読み込めません")) << AccountTold(d);
  EXPECT_NE("アカウントを保存しました。", f->LabelAccountState->text().toStdString());
}

}  // namespace
