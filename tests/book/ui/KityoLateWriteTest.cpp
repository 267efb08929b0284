// The entry window's store reaching the disk late, or never: a store made
// while a longer save holds its writes (a long run that keeps one
// transaction open over its items and lets the windows work between them,
// as the chart's swing-rate run does; or a save of several files around the
// store). The window then holds, and F2Dir設定's save of the windows stores,
// what it shows and no file holds: typing made after the store keeps its
// mark when the longer save commits, and an entry whose write was dropped
// with a failed commit is written by the next save, or the user is told
// which entry it was. The book is read back from its file every time.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BookFixture.h"
#include "ScriptedDialogs.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "book/Kityo.h"
#include "book/TamaBookCmd.h"
#include "book/TamaStore.h"
#include "book/ui/KityoForm.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Pump.h"
#include "platform/ui/FolderWindows.h"
#include "store/ListIO.h"
#include "util/DateCalc.h"

using namespace book_test;
using velmora_test::ScriptedDialogs;

namespace {

// Where the steps are taken: between the items of a long run (the event
// pump turned inside its open transaction), or inside a save of several
// files opened around them.
enum class LateHold { Run, LongerSave };

// The event pump of the run: each turn takes the next step.
struct LateStepPump : platform::EventPump {
  std::vector<std::function<void()>>* steps = nullptr;
  size_t next = 0;
  void ProcessMessages() override {
    if (steps && next < steps->size()) (*steps)[next++]();
  }
  bool EscapePressed() override { return false; }
};

struct LateCase {
  const char* what;
  LateHold hold;
  bool f9;           // after Enter, the book's F9 and 7000 typed into the new entry; else 7000 typed over the entry stored
  bool commitFails;  // the longer save's commit cannot be written
  int with5000;      // entries of 5000 and of 7000 in the file after F2Dir設定's save of the windows
  int with7000;
};

const LateCase kLateCases[] = {
    {"during a run: Enter, 7000 typed over the entry stored", LateHold::Run, false, false, 0, 1},
    {"during a run: Enter, F9, 7000 typed into the new entry", LateHold::Run, true, false, 1, 1},
    {"during a run: Enter, F9; the run's commit fails", LateHold::Run, true, true, 1, 0},
    {"in a longer save: Enter, 7000 typed over the entry stored", LateHold::LongerSave, false, false, 0, 1},
    {"in a longer save: Enter, F9, 7000 typed into the new entry", LateHold::LongerSave, true, false, 1, 1},
    {"in a longer save: Enter, 7000 typed over it; the commit fails", LateHold::LongerSave, false, true, 0, 1},
    {"in a longer save: Enter, F9; the commit fails", LateHold::LongerSave, true, true, 1, 0},
};

class KityoLateWrite : public ::testing::TestWithParam<LateCase> {
 public:
  DataFolderFixture folder;
  ScriptedDialogs d;

  void SetUp() override {
    CurAccountNo = 1;
    TeisuRec.Kouza[0].KouzaFile.Set("");
    ASSERT_TRUE(TamaLoad());
    MeigaraCount = 0;
    nav::Register(nav::TamaGridDisp, [] {
      TamaGrid.SetSize(tamacol::Count, TamaRecCount + 3);
      for (int32_t k = 1; k <= TamaRecCount; ++k) TamaGrid.Set(tamacol::Pstn, k, std::to_string(TamaRec(k).Pstn));
    });
    RegisterKityoWindows();
    Book({{.pstn = 1, .code = 100, .date = EncodeDay(2024, 4, 1), .kabuka = 1000000, .name = "元金元入"}});
    ASSERT_TRUE(BookSave());
    nav::Call(nav::TamaGridDisp);
    // the run's own file
    run_ = DataFolder + "run.dat";
    ASSERT_TRUE(platform::WriteFileAtomic(run_, "0"));
  }
  void TearDown() override {
    platform::SetEventPump(nullptr);
    platform::FailNextJournalWriteAfter(-1);
    velmora_test::WindowsRelease();
  }

  // The book window's F9: the entry window asked first, then a new entry.
  void NewEntry() {
    ASSERT_TRUE(platform::ReportStatus(TamaNewEntryPrepare(), "玉帳"));
    ASSERT_TRUE(nav::Call(nav::KityoDisp));
    ASSERT_TRUE(KityoForm);
  }
  // 元金引出 picked and its amount typed.
  void Withdrawal(const char* amount) {
    TKityoForm* f = KityoForm;
    const int at = f->ConameEdit->findText(QString::fromUtf8("元金引出"));
    ASSERT_GE(at, 0);
    f->ConameEdit->setCurrentIndex(at);
    emit f->ConameEdit->textActivated(QString::fromUtf8("元金引出"));
    d.Input(amount);
    QTest::mouseClick(f->KabukaEdit, Qt::LeftButton);
  }
  // A long run: one transaction over its items, its own file written at
  // each, the pump turned after each; committed at its end.
  platform::Status Run(std::vector<std::function<void()>>& steps, bool commitFails) {
    LateStepPump pump;
    pump.steps = &steps;
    platform::SetEventPump(&pump);
    platform::Status st;
    {
      platform::Transaction tx;
      for (size_t i = 0; i <= steps.size() && st; ++i) {
        st = platform::WriteFileAtomic(run_, std::to_string(i + 1));
        platform::ProcessMessages();
      }
      if (commitFails) platform::FailNextJournalWriteAfter(0);
      if (st) st = tx.Commit();
    }
    platform::SetEventPump(nullptr);
    platform::FailNextJournalWriteAfter(-1);
    return st;
  }
  // The steps inside a save of several files: the run's file written first.
  platform::Status LongerSave(std::vector<std::function<void()>>& steps, bool commitFails) {
    platform::Transaction tx;
    if (platform::Status st = platform::WriteFileAtomic(run_, "longer"); !st) return st;
    for (auto& s : steps) s();
    if (commitFails) platform::FailNextJournalWriteAfter(0);
    platform::Status st = tx.Commit();
    platform::FailNextJournalWriteAfter(-1);
    return st;
  }

 private:
  std::string run_;
};

TEST_P(KityoLateWrite, WhatTheWindowShowsIsStoredOrHeldAndADroppedEntryIsNamed) {
  const LateCase& c = GetParam();
  const std::string file = TamaFilePath;
  ASSERT_NO_FATAL_FAILURE(NewEntry());
  ASSERT_NO_FATAL_FAILURE(Withdrawal("5000"));
  ASSERT_EQ("5,000", KityoForm->KabukaEdit->text().trimmed().toStdString());
  d.Clear();

  std::vector<std::function<void()>> steps = {
      [] { KityoForm->FormKeyDown(Qt::Key_Return); },
      [this, &c] {
        if (c.f9) {
          ASSERT_NO_FATAL_FAILURE(NewEntry());
        }
        if (c.f9 && !c.commitFails) {
          ASSERT_NO_FATAL_FAILURE(Withdrawal("7000"));
        }
        if (!c.f9) {
          d.Input("7000");
          QTest::mouseClick(KityoForm->KabukaEdit, Qt::LeftButton);
        }
      },
  };
  const platform::Status held = c.hold == LateHold::Run ? Run(steps, c.commitFails) : LongerSave(steps, c.commitFails);
  EXPECT_EQ(c.commitFails, !held.Ok()) << held.Text();
  QApplication::processEvents();
  QApplication::processEvents();
  ASSERT_TRUE(KityoForm);
  const std::string shown = KityoForm->KabukaEdit->text().trimmed().toStdString();

  // The entry stored is in the file; or 記帳, still on it, holds it; or the
  // user is told that this entry is not in the file.
  int onDisk5000 = 0, onDisk7000 = 0;
  for (const auto& [id, r] : BookFileRead(file)) {
    onDisk5000 += r.Kabuka == 5000;
    onDisk7000 += r.Kabuka == 7000;
  }
  if (onDisk5000 == 0 && c.f9) {
    EXPECT_TRUE(d.Saw("書き込まれていません") && d.Saw("元金引出")) << "the entry stored is in no file, and nothing said so";
  }
  if ((onDisk5000 == 0 && !c.f9) || (shown == "7,000" && onDisk7000 == 0)) {
    EXPECT_TRUE(KityoForm->Holds()) << "記帳 shows " << shown << ", in no file, without its mark";
  }
  const std::vector<std::string> unsaved = platform::UnsavedFolderWindows();

  // F2Dir設定: the windows' typing saved first
  ASSERT_TRUE(platform::SaveFolderWindows()) << "the save of the windows was refused";
  int with5000 = 0, with7000 = 0;
  for (const auto& [id, r] : BookFileRead(file)) {
    with5000 += r.Kabuka == 5000;
    with7000 += r.Kabuka == 7000;
  }
  EXPECT_EQ(c.with5000, with5000) << "entries of 5000 in the file; the program's end named " << unsaved.size()
                                  << " windows";
  EXPECT_EQ(c.with7000, with7000) << "entries of 7000 in the file (記帳 shows " << shown << ")";
}

INSTANTIATE_TEST_SUITE_P(Stores, KityoLateWrite, ::testing::ValuesIn(kLateCases),
                         [](const ::testing::TestParamInfo<LateCase>& i) {
                           return std::string(i.param.hold == LateHold::Run ? "DuringARun" : "InALongerSave") +
                                  (i.param.f9 ? "_F9NewEntry" : "_TypedOverTheEntryStored") +
                                  (i.param.commitFails ? "_CommitFails" : "");
                         });

}  // namespace
