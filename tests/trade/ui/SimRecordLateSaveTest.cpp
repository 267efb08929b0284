// The results book's save reaching the disk late, or never: its F2 made
// while a longer save holds the writes (a long run that keeps one
// transaction open and lets the windows work between its items, or a save
// of several files around it). A capital typed after the F2 keeps the
// book's mark when the longer save commits, and the book's end (the chart
// closing it, which saves its typing first) writes it; a save dropped with
// a failed commit leaves the mark too. The book's file is read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "WindowsRelease.h"
#include "../../chart/ui/ChartFixture.h"
#include "ScriptedDialogs.h"
#include "app/Navigator.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartPlan.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Pump.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "trade/SimRecord.h"
#include "trade/ui/SimRecordForm.h"

namespace {

// The event pump of a run: each turn takes the next step.
struct BookLateStepPump : platform::EventPump {
  std::vector<std::function<void()>>* steps = nullptr;
  size_t next = 0;
  void ProcessMessages() override {
    if (steps && next < steps->size()) (*steps)[next++]();
  }
  bool EscapePressed() override { return false; }
};

struct BookLateCase {
  const char* what;
  bool run;          // the steps between the items of a run (else inside a save of several files)
  bool commitFails;  // that commit cannot be written
};

const BookLateCase kBookLateCases[] = {
    {"during a run: F2, then 600000 typed", true, false},
    {"in a longer save: F2, then 600000 typed", false, false},
    {"in a longer save that fails: F2, then 600000 typed", false, true},
};

class SimRecordLateSave : public chart_test::ChartTest, public ::testing::WithParamInterface<BookLateCase> {
 protected:
  void SetUp() override {
    chart_test::ChartTest::SetUp();
    platform::SetFixedClock(EncodeDay(2024, 3, 1));
    RegisterTradeWindows();
    TeisuRec.ZenGamenFlags |= 2;
    TeisuRec.SimDispFlags |= 1;
    PlanPanelFlags = 1;
    MeigaraList[1].Tani = 100;
    other_ = DataFolder + "other.dat";
    ASSERT_TRUE(platform::WriteFileAtomic(other_, "0"));
  }
  void TearDown() override {
    platform::SetEventPump(nullptr);
    platform::FailNextJournalWriteAfter(-1);
    velmora_test::WindowsRelease();
    QApplication::processEvents();
    platform::SetClock(nullptr);
    chart_test::ChartTest::TearDown();
  }
  void Capital(const char* amount) {
    dialogs_.Input(amount);
    QTest::mouseClick(SayaSimRecordForm->EditSayaShikin, Qt::LeftButton);
  }
  // A what-if trade on the chart (bars 950 to 980): the book's first row is a trade.
  void LateWhatIf() {
    SikakeMark = SikakeMarkRecordType{};
    SikakeMark.ShikakeDay = BarArray[950].Date;
    SikakeMark.ShikakePrice = 1234 * 100;
    SikakeMark.Kabusu = 100;
    SikakeMark.Direction = 1;
    SikakeMarkState = 1;
    DrawDaily();
    SikakeMark.KessaiDay = BarArray[980].Date;
    SikakeMark.KessaiPrice = 1300 * 100;
    SikakeMarkState = 2;
    DrawDaily();
  }
  void F2() {
    auto e = platform::VkToQKeyEvent(platform::VK_F2, 0);
    QApplication::sendEvent(SayaSimRecordForm->SayaSimGrid->viewport(), e.get());
  }
  // The first line of the book's file.
  static std::string Head(const std::string& path) {
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes)) return "";
    return bytes.substr(0, bytes.find('\n'));
  }

  velmora_test::ScriptedDialogs dialogs_;
  std::string other_;
};

TEST_P(SimRecordLateSave, ACapitalTypedAfterTheSaveKeepsItsMarkAndIsWrittenAtTheBooksEnd) {
  const BookLateCase& c = GetParam();
  SymRsltGridClick();
  ASSERT_TRUE(SayaSimRecordForm);
  // a trade in it, far right and computed today: F2 saves and keeps the book open
  LateWhatIf();
  ASSERT_EQ(1, SimRecordCount);
  SayaSimRecordForm->move(700, 100);
  ASSERT_NO_FATAL_FAILURE(Capital("500000"));
  ASSERT_TRUE(SimRecordState.Typed);
  const std::string path = SimRecordState.FilePath;

  std::vector<std::function<void()>> steps = {
      [this] { F2(); },
      [this] {
        ASSERT_TRUE(SayaSimRecordForm) << "F2 closed the book";
        ASSERT_NO_FATAL_FAILURE(Capital("600000"));
      },
  };
  platform::Status st;
  if (c.run) {
    BookLateStepPump pump;
    pump.steps = &steps;
    platform::SetEventPump(&pump);
    {
      platform::Transaction tx;
      for (size_t i = 0; i <= steps.size() && st; ++i) {
        st = platform::WriteFileAtomic(other_, std::to_string(i + 1));
        platform::ProcessMessages();
      }
      if (c.commitFails) platform::FailNextJournalWriteAfter(0);
      if (st) st = tx.Commit();
    }
    platform::SetEventPump(nullptr);
  } else {
    platform::Transaction tx;
    ASSERT_TRUE(platform::WriteFileAtomic(other_, "longer"));
    for (auto& s : steps) s();
    if (c.commitFails) platform::FailNextJournalWriteAfter(0);
    st = tx.Commit();
  }
  platform::FailNextJournalWriteAfter(-1);
  EXPECT_EQ(c.commitFails, !st.Ok()) << st.Text();
  QApplication::processEvents();
  ASSERT_TRUE(SayaSimRecordForm);
  ASSERT_EQ("600,000", Trim(SayaSimRecordForm->EditSayaShikin->text().toStdString()));
  EXPECT_TRUE(SimRecordState.Typed) << "the book shows 600000, in no file, without its mark; file: " << Head(path);

  // the chart ends the book: its typing saved first
  nav::Call(nav::SimRecordFormClose);
  QApplication::processEvents();
  EXPECT_FALSE(SayaSimRecordForm);
  EXPECT_TRUE(Head(path).find("600000") != std::string::npos || Head(path).find("600,000") != std::string::npos)
      << "the file's first line: " << Head(path);
}

INSTANTIATE_TEST_SUITE_P(Saves, SimRecordLateSave, ::testing::ValuesIn(kBookLateCases),
                         [](const ::testing::TestParamInfo<BookLateCase>& i) {
                           return std::string(i.param.run ? "DuringARun" : "InALongerSave") +
                                  (i.param.commitFails ? "_CommitFails" : "");
                         });

}  // namespace
