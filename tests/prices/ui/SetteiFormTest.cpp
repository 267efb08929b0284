// The price-loading settings window and its core.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "PriceFixture.h"
#include "ScriptedDialogs.h"
#include "WindowsRelease.h"
#include "platform/Files.h"
#include "prices/KabukaSettei.h"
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

}  // namespace
