// The results book window offscreen, as a user meets it: opened by the chart's
// results command, a what-if trade recorded on the chart shows valued, F2
// saves the file the chart reads, Delete removes a row after two questions,
// the commands, corrections, F7 and CSV output work, a pair book switches to its list summary,
// and P prints (to the recording printer and to PDF files).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <memory>

#include "../../chart/ui/ChartFixture.h"
#include "../SimBookFixture.h"
#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "RecordingPrinter.h"
#include "ScriptedDialogs.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "app/PrintState.h"
#include "app/SayaPrintState.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartKey.h"
#include "chart/ChartLin.h"
#include "chart/ChartModeCmds.h"
#include "chart/ChartPlan.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtPrinter.h"
#include "platform/ui/TextGridView.h"
#include "print/SayaPrint.h"
#include "store/TeisuIO.h"
#include "trade/SimRecordCmd.h"
#include "trade/SimRecordPrint.h"
#include "trade/ui/SimRecordForm.h"

namespace {

class SimRecordFormTest : public chart_test::ChartTest {
 protected:
  void SetUp() override {
    chart_test::ChartTest::SetUp();
    platform::SetFixedClock(EncodeDay(2024, 3, 1));
    RegisterTradeWindows();
    TeisuRec.ZenGamenFlags |= 2;
    TeisuRec.SimDispFlags |= 1;
    PlanPanelFlags = 1;
    MeigaraList[1].Tani = 100;
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    QApplication::processEvents();
    platform::SetClock(nullptr);
    chart_test::ChartTest::TearDown();
  }
  TSayaSimRecordForm& Form() {
    EXPECT_TRUE(SayaSimRecordForm);
    return *SayaSimRecordForm;
  }
  void Key(int vk, uint8_t shift = 0) {
    auto e = platform::VkToQKeyEvent(vk, shift);
    QApplication::sendEvent(Form().SayaSimGrid->viewport(), e.get());
    QApplication::processEvents();
  }
  std::string Cell(int col, int row) { return Trim(SimRecordState.Grid.Cell(col, row)); }
  // A what-if trade on the chart: bought at bar `bar` for `price` yen, out at `exitBar` for `exitPrice`.
  void WhatIf(int32_t bar, int32_t price, int32_t exitBar, int32_t exitPrice) {
    SikakeMark = SikakeMarkRecordType{};
    SikakeMark.ShikakeDay = BarArray[bar].Date;
    SikakeMark.ShikakePrice = price * 100;
    SikakeMark.Kabusu = 100;
    SikakeMark.Direction = 1;
    SikakeMarkState = 1;
    DrawDaily();
    SikakeMark.KessaiDay = BarArray[exitBar].Date;
    SikakeMark.KessaiPrice = exitPrice * 100;
    SikakeMarkState = 2;
    DrawDaily();
  }
};

TEST_F(SimRecordFormTest, WhatIfTradeOnTheChartShowsValuedAndF2SavesTheFileTheChartReads) {
  SymRsltGridClick();
  ASSERT_TRUE(SayaSimRecordForm);
  EXPECT_EQ(SimRecordLinked, 1);
  EXPECT_EQ(Form().windowTitle().toStdString(), "値洗いシミュレーション");
  EXPECT_EQ(Form().EditMeigaraACode->text().toStdString(), "7203");
  EXPECT_TRUE(Form().EditMeigaraBCode->isHidden());

  WhatIf(950, 1234, 980, 1300);
  ASSERT_EQ(SimRecordCount, 1);
  EXPECT_EQ(Cell(simcol::ShikakeKabuka, 1), "1,234");
  EXPECT_EQ(Cell(simcol::Kabusu, 1), "100");
  EXPECT_EQ(Cell(simcol::Soneki, 1), "6,600");
  EXPECT_EQ(Cell(2, 2), "回数");
  EXPECT_TRUE(Form().isVisible());
  Form().grab().save(QString::fromStdString(velmora_test::OutputDir() + "/simbook-window.png"));

  const std::string path = SimRecordState.FilePath;
  std::string chartPath;
  SimSeisekiFileGet(CurMeigaraIndex, chartPath);
  EXPECT_EQ(path, chartPath);

  Form().move(700, 100);
  Key(platform::VK_F2);  // far right, computed today: saved, moved to 400, kept open
  ASSERT_TRUE(SayaSimRecordForm);
  EXPECT_EQ(Form().x(), 400);
  ASSERT_TRUE(platform::FileExists(path));
  std::vector<std::string> lines;
  ASSERT_EQ(SimSeisekiLines(path, lines), SimFileRead::Ok);
  const std::vector<SimTradeLine> trades = SimSeisekiTrades(lines, 1);
  ASSERT_EQ(trades.size(), 1u);
  EXPECT_EQ(trades[0].EntryPrice, 123400);
  EXPECT_EQ(trades[0].ExitPrice, 130000);
  EXPECT_EQ(trades[0].ExitDate, BarArray[980].Date);

  Key(platform::VK_F2);  // at 400: saved and closed
  QApplication::processEvents();
  EXPECT_FALSE(SayaSimRecordForm);
  EXPECT_EQ(SimRecordLinked, 0);
}

TEST_F(SimRecordFormTest, DeleteAsksTwiceThenRemovesTheSelectedRow) {
  SymRsltGridClick();
  WhatIf(900, 1000, 910, 1100);
  WhatIf(950, 1234, 980, 1300);
  ASSERT_EQ(SimRecordCount, 2);
  platform::TextGridView* v = Form().SayaSimGrid;
  v->SetCurrent(1, 1);
  const QRect r = v->CellRect(1, 1);
  ASSERT_FALSE(r.isEmpty());
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(SimRecordState.SimSelectedRow, 1);
  {
    velmora_test::ScriptedDialogs dialogs;
    dialogs.Yes().No();
    Key(platform::VK_DELETE);
    EXPECT_EQ(SimRecordCount, 2);  // the second answer was No
  }
  velmora_test::ScriptedDialogs dialogs;
  dialogs.Yes().Yes();
  Key(platform::VK_DELETE);
  EXPECT_TRUE(dialogs.Saw("第 1 行、仕掛日："));
  EXPECT_TRUE(dialogs.Saw("本当に第 1 行の売買記録を削除しますか？"));
  EXPECT_EQ(SimRecordCount, 1);
  EXPECT_EQ(Cell(simcol::ShikakeKabuka, 1), "1,234");
}

// Corrections typed into the book's cells are read by the one reader:
// full-width with separators they are those figures; a separator where none
// belongs ("1,5", which a reading without separators took for 15), letters or
// a fraction of a share are refused naming the box and the text, and the row
// keeps what it had.
TEST_F(SimRecordFormTest, CellCorrectionsTakeFullWidthAndRefuseAMisplacedSeparator) {
  SymRsltGridClick();
  WhatIf(950, 1234, 980, 1300);
  using Get = int64_t (*)();
  const struct {
    int col;
    const char *wide, *refused, *name;
    int64_t value;
    Get get;
  } cases[] = {
      {simcol::ShikakeKabuka, "１，２５０．５", "1,25", "仕掛株価", 125050,
       [] { return int64_t(SimRecordRows[1].ShikakeKabuka); }},
      {simcol::KessaiKabuka, "１，３１０", "1,3OO", "決裁株価", 131000,
       [] { return int64_t(SimRecordRows[1].KessaiKabuka); }},
      {simcol::Kabusu, "２，０００", "1.5", "株数", 2000, [] { return int64_t(SimRecordRows[1].Kabusu); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    velmora_test::ScriptedDialogs dialogs;
    dialogs.Input(c.wide);
    Form().SayaSimGrid->CellClicked(c.col, 1);
    EXPECT_EQ(c.get(), c.value);
    dialogs.Input(c.refused);
    Form().SayaSimGrid->CellClicked(c.col, 1);
    EXPECT_EQ(c.get(), c.value);
    EXPECT_TRUE(dialogs.Saw(std::string("「") + c.refused + "」")) << testing::PrintToString(dialogs.Texts());
    EXPECT_TRUE(dialogs.Saw(std::string(c.name) + "は")) << testing::PrintToString(dialogs.Texts());
  }
}

// A correction typed into the book is kept until the book's save or its own
// exit: another window ending the book (the chart showing another stock) and
// a change of data folder write it into the book's file first; the book's
// own Esc leaves it unsaved, as the user asked. The run's rows alone are no
// typing: nothing is written for them.
TEST_F(SimRecordFormTest, CorrectionsTypedAreSavedBeforeAnotherWindowEndsTheBook) {
  auto entryPriceOnDisk = [](const std::string& path) -> int32_t {
    std::vector<std::string> lines;
    if (SimSeisekiLines(path, lines) != SimFileRead::Ok) return 0;
    const std::vector<SimTradeLine> trades = SimSeisekiTrades(lines, 1);
    return trades.empty() ? 0 : trades[0].EntryPrice;
  };
  const struct {
    const char* what;
    std::function<void(TSayaSimRecordForm&)> end;
    int32_t written;  // the entry price in the file afterwards (0: no book written)
  } roads[] = {
      {"the chart ends the book", [](TSayaSimRecordForm&) { nav::Call(nav::SimRecordFormClose); }, 125000},
      {"a change of data folder",
       [](TSayaSimRecordForm& f) {
         ASSERT_TRUE(f.FolderSave());
         SimRecordFormClose();  // then closed through its own way out
       },
       125000},
      {"the book's own Esc",
       [](TSayaSimRecordForm& f) {
         auto e = platform::VkToQKeyEvent(platform::VK_ESCAPE, 0);
         QApplication::sendEvent(f.SayaSimGrid->viewport(), e.get());
       },
       0},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.what);
    // no book's file when the book opens (an earlier road's is gone)
    (void)platform::DeleteFile(SimSeisekiPathOf(false, MeigaraList[CurMeigaraIndex].Code));
    SymRsltGridClick();
    WhatIf(950, 1234, 980, 1300);
    const std::string path = SimRecordState.FilePath;
    EXPECT_FALSE(platform::FileExists(path));
    EXPECT_TRUE(Form().FolderSave());
    EXPECT_FALSE(platform::FileExists(path)) << "the run's rows written as typing";
    velmora_test::ScriptedDialogs dialogs;
    dialogs.Input("1250");
    Form().SayaSimGrid->CellClicked(simcol::ShikakeKabuka, 1);
    ASSERT_EQ(SimRecordRows[1].ShikakeKabuka, 125000);
    r.end(Form());
    QApplication::processEvents();
    EXPECT_FALSE(SayaSimRecordForm);
    EXPECT_EQ(r.written, entryPriceOnDisk(path));
    velmora_test::WindowsRelease();
    QApplication::processEvents();
  }
}

// F2 on a book without trades reads its file back (a capital typed is saved
// into the file first): a file that cannot be read is told as a read error,
// naming the file and the cause, and the book stays open as it was.
TEST_F(SimRecordFormTest, F2TellsAFileThatCannotBeReadBackAsAReadError) {
  const struct {
    const char* what;
    bool typed;
  } roads[] = {{"a capital typed, saved, then read back", true}, {"nothing typed", false}};
  for (const auto& r : roads) {
    SCOPED_TRACE(r.what);
    SymRsltGridClick();
    ASSERT_TRUE(SayaSimRecordForm);
    ASSERT_EQ(SimRecordCount, 0);
    const std::string path = SimRecordState.FilePath;
    ASSERT_TRUE(platform::ForceDirectories(platform::FolderOfPath(path)));
    velmora_test::ScriptedDialogs dialogs;
    std::string badPlace = path;
    if (r.typed) {
      (void)platform::DeleteFile(path);
      dialogs.Input("500000");
      QTest::mouseClick(Form().EditSayaShikin, Qt::LeftButton);
      ASSERT_TRUE(SimRecordState.Typed);
      // the save writes the book through its temporary file, and the place
      // it lands on cannot be read back
      badPlace = path + ".tmp~";
      ASSERT_TRUE(platform::WriteWholeFile(badPlace, ""));
    } else {
      ASSERT_TRUE(platform::WriteTextLines(path, {"ＳＩＭ,7203,テスト自動車,100,300000,24/03/01,累積無し,損切無し,,"}));
    }
    platform::FailReadsFrom(badPlace, 0);
    Key(platform::VK_F2);
    platform::FailReadsFrom("", -1);
    EXPECT_TRUE(dialogs.Saw("ファイルを読み込めません。")) << testing::PrintToString(dialogs.Texts());
    EXPECT_TRUE(dialogs.Saw(path));
    EXPECT_TRUE(dialogs.Saw("入出力エラーです"));
    EXPECT_FALSE(dialogs.Saw("使用中"));
    ASSERT_TRUE(SayaSimRecordForm);
    EXPECT_FALSE(SimRecordState.Typed);
    if (r.typed) {
      std::vector<std::string> lines;
      ASSERT_EQ(SimSeisekiLines(path, lines), SimFileRead::Ok);
      EXPECT_NE(lines.at(0).find(",500000,"), std::string::npos) << lines.at(0);
    }
    velmora_test::WindowsRelease();
    QApplication::processEvents();
  }
}

// Every box of the book that asks for its value, and a cell correction,
// with the prompt cancelled (キャンセル or Esc): a cancelled prompt is no
// answer, so nothing is said and nothing changes (the box, the book's row,
// its typed mark, the settings file). The capital prompt answered with what
// does not convert changes nothing either, and says nothing.
TEST_F(SimRecordFormTest, ACancelledPromptSaysNothingAndChangesNothing) {
  TeisuFilePath = DataFolder + "定数.dat";
  ASSERT_TRUE(TeisuSave(TeisuFilePath));
  SymRsltGridClick();
  WhatIf(950, 1234, 980, 1300);
  ASSERT_TRUE(SayaSimRecordForm);
  auto box = [this](QLineEdit* TSayaSimRecordForm::*e) {
    return std::function<std::string()>([this, e] { return (Form().*e)->text().toStdString(); });
  };
  auto click = [this](QLineEdit* TSayaSimRecordForm::*e) {
    return std::function<void()>([this, e] { QTest::mouseClick(Form().*e, Qt::LeftButton); });
  };
  const struct {
    const char* what;
    std::function<void()> ask;
    std::function<std::string()> shown;
    const char* typed;  // an answer that is no value, or nullptr: the prompt cancelled
  } cases[] = {
      {"資金, cancelled", click(&TSayaSimRecordForm::EditSayaShikin), box(&TSayaSimRecordForm::EditSayaShikin),
       nullptr},
      {"資金, letters", click(&TSayaSimRecordForm::EditSayaShikin), box(&TSayaSimRecordForm::EditSayaShikin), "abc"},
      {"資金, nothing", click(&TSayaSimRecordForm::EditSayaShikin), box(&TSayaSimRecordForm::EditSayaShikin), ""},
      {"資金, a misplaced separator", click(&TSayaSimRecordForm::EditSayaShikin),
       box(&TSayaSimRecordForm::EditSayaShikin), "1,00,000"},
      {"株数, cancelled", click(&TSayaSimRecordForm::EditMaigaraAKabusu), box(&TSayaSimRecordForm::EditMaigaraAKabusu),
       nullptr},
      {"損切率, cancelled", click(&TSayaSimRecordForm::EditSonGiri), box(&TSayaSimRecordForm::EditSonGiri), nullptr},
      {"手法の覚え, cancelled", click(&TSayaSimRecordForm::EditFileName), box(&TSayaSimRecordForm::EditFileName),
       nullptr},
      {"決裁株価の訂正, cancelled", [this] { Form().SayaSimGrid->CellClicked(simcol::KessaiKabuka, 1); },
       [] {
         return std::to_string(SimRecordRows[1].KessaiKabuka) + " " + SimRecordState.Grid.Cell(simcol::KessaiKabuka, 1);
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SimRecordState.Typed = false;
    const std::string before = c.shown(), capital = SimSeisekiState.SimBookCapitalText,
                      shares = SimSeisekiState.SimBookSharesText, settings = velmora_test::DiskBytes(TeisuFilePath);
    const int32_t shikin = SimShikin;
    velmora_test::ScriptedDialogs dialogs;
    if (c.typed)
      dialogs.Input(c.typed);
    else
      dialogs.InputCancel();
    c.ask();
    ASSERT_TRUE(SayaSimRecordForm);
    ASSERT_EQ(dialogs.Shown().size(), 1u) << testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(dialogs.Shown()[0].kind, "input");
    EXPECT_EQ(c.shown(), before);
    EXPECT_EQ(SimSeisekiState.SimBookCapitalText, capital);
    EXPECT_EQ(SimSeisekiState.SimBookSharesText, shares);
    EXPECT_EQ(SimShikin, shikin);
    EXPECT_FALSE(SimRecordState.Typed);
    EXPECT_EQ(velmora_test::DiskBytes(TeisuFilePath), settings) << "the settings were written";
  }
}

TEST_F(SimRecordFormTest, TheBooksCommandsWorkAndEscTurnsTheModesOff) {
  SymRsltGridClick();
  WhatIf(950, 1234, 980, 1300);
  velmora_test::ScriptedDialogs dialogs;
  // F3: cumulative and variable shares on.
  for (QAction* a : Form().menuBar()->actions())
    if (a->text() == QString::fromUtf8("F3/ＳＩＭ累積")) a->trigger();
  EXPECT_EQ(TeisuRec.SimDispFlags & (8 | 64), 8 | 64);
  EXPECT_EQ(Form().CheckBoxSimSekisan->text(), QString::fromUtf8("累積算出"));
  // The capital button three times from 300,000.
  Form().EditSayaShikin->setText("  300000");
  SimSeisekiState.SimBookCapitalText = "  300000";
  std::vector<std::string> capital;
  for (int i = 0; i < 3; ++i) {
    Form().ButtonShikin->click();
    capital.push_back(Trim(Form().EditSayaShikin->text().toStdString()));
  }
  EXPECT_EQ(capital, (std::vector<std::string>{"500,000", "0", "300,000"}));
  // A price correction with a sign is refused and said; the row keeps its price.
  dialogs.Input("-1,300");
  Form().SayaSimGrid->CellClicked(simcol::KessaiKabuka, 1);
  EXPECT_TRUE(dialogs.Saw("決裁株価の訂正："));
  EXPECT_TRUE(dialogs.Saw("「-1,300」は受け付けられません。"));
  EXPECT_EQ(SimRecordRows[1].KessaiKabuka, 130000);
  // G: the G book of the stock (none yet), the caption full-width.
  Key('G');
  EXPECT_EQ(Form().ButtonRyokuTen->text(), QString::fromUtf8("Ｇ"));
  EXPECT_EQ(SayaTeisu.RecordKind, 1);
  EXPECT_TRUE(dialogs.Texts().size() < 10u);
  for (const std::string& t : dialogs.Texts()) EXPECT_EQ(t.find("まだ使えません"), std::string::npos) << t;
  Key(platform::VK_ESCAPE);
  QApplication::processEvents();
  EXPECT_FALSE(SayaSimRecordForm);
  EXPECT_EQ(TeisuRec.SimDispFlags & (8 | 64), 0);
  EXPECT_EQ(SimRecordLinked, 0);
}

TEST_F(SimRecordFormTest, TheCodeCheckFollowsEditsOfTheCodeFieldOnly) {
  SymRsltGridClick();
  WhatIf(950, 1234, 980, 1300);
  auto* check = Form().findChild<QLineEdit*>("EditYearPrftRatio");
  ASSERT_TRUE(check);
  const int32_t current = CurMeigaraCode;
  // A correct stock book shows no error, however often it is shown again.
  Form().Redisplay();
  Form().Redisplay();
  EXPECT_EQ(check->text().toStdString(), "");
  EXPECT_EQ(CurMeigaraCode, current);
  // Typed codes: one not in the list, then the book's own again.
  QLineEdit* code = Form().EditMeigaraACode;
  code->selectAll();
  QTest::keyClicks(code, "1234");
  EXPECT_EQ(check->text().toStdString(), "Ａエラー");
  code->selectAll();
  QTest::keyClicks(code, "7203");
  EXPECT_EQ(check->text().toStdString(), "");
  EXPECT_EQ(CurMeigaraCode, current);
}

TEST_F(SimRecordFormTest, F7AsksFirstThenEmptiesTheFileAndCloses) {
  SymRsltGridClick();
  WhatIf(950, 1234, 980, 1300);
  ASSERT_TRUE(SimSeisekiSave());
  const std::string path = SimRecordState.FilePath;
  velmora_test::ScriptedDialogs dialogs;
  dialogs.No();
  Key(platform::VK_F7);
  EXPECT_TRUE(SayaSimRecordForm);
  EXPECT_GT(platform::FileSize(path), 2);
  dialogs.Yes();
  Key(platform::VK_F7);
  QApplication::processEvents();
  EXPECT_FALSE(SayaSimRecordForm);
  EXPECT_EQ(platform::FileSize(path), 2);
  EXPECT_TRUE(dialogs.Saw("すべて削除して終了しますか"));
}

TEST_F(SimRecordFormTest, CsvOutputWritesANewFileEachTime) {
  SymRsltGridClick();
  WhatIf(950, 1234, 980, 1300);
  velmora_test::ScriptedDialogs dialogs;
  for (int i = 0; i < 2; ++i)
    for (QAction* a : Form().menuBar()->actions())
      if (a->text() == QString::fromUtf8("ＣＳＶ出力")) a->trigger();
  const std::vector<std::string> files = platform::FindFiles(SimCsvFolder(), "*.csv");
  EXPECT_EQ(files.size(), 2u);
  EXPECT_TRUE(dialogs.Saw("に書き出しました。"));
}

TEST_F(SimRecordFormTest, ThePrintKeyPrintsTheStockBookPortrait) {
  SymRsltGridClick();
  WhatIf(950, 1234, 980, 1300);
  velmora_test::RecordingPrinter printer;
  Key('P');
  ASSERT_EQ(printer.documents.size(), 1u);
  EXPECT_EQ(printer.Setup().orientation, platform::Orientation::Portrait);
  bool title = false;
  for (const auto& t : printer.documents[0].pages.at(0)) title = title || t.text == "株式りシミュレーション 個別銘柄集計表";
  EXPECT_TRUE(title);
}

TEST_F(SimRecordFormTest, PairBookSwitchesToTheListSummaryAndBack) {
  SayaListPath = dir_ / "pairs.TRY";
  SayaListCount = 1;
  SayaListTable[1] = SayaPairRecordType{};
  SayaListTable[1].PairCode = 72036758;
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  CurSayaIndex = 1;
  SayaSimRecordOpen();
  ASSERT_TRUE(SayaSimRecordForm);
  EXPECT_TRUE(Form().EditMeigaraBCode->isVisibleTo(&Form()));
  EXPECT_EQ(Form().EditMeigaraBCode->text().toStdString(), "6758");
  EXPECT_EQ(Form().LabelSayaSimNo->text().toStdString(), "1/1");
  Key('K');
  EXPECT_TRUE(Form().SayaSimSummaryGrid->isVisibleTo(&Form()));
  EXPECT_FALSE(Form().SayaSimGrid->isVisibleTo(&Form()));
  EXPECT_EQ(Form().LabelSayaSimNo->text().toStdString(), "");
  Key('S');
  EXPECT_TRUE(Form().SayaSimGrid->isVisibleTo(&Form()));
  EXPECT_EQ(Form().LabelSayaSimNo->text().toStdString(), "1/1");
}

// Ctrl+yen is a pair book's key: in a stock book it leaves the print width
// alone. The narrow stock print (the width a pair book left) starts two
// lines lower and its pages hold 73 rows, so a book of 73 trades is numbered
// as a full page.
TEST_F(SimRecordFormTest, CtrlYenIsNoStockBookKeyAndTheNarrowPrintHoldsFewerRows) {
  SymRsltGridClick();
  WhatIf(950, 1234, 980, 1300);
  TextGrid& g = SimRecordState.Grid;
  g.SetRowCount(74);
  for (int r = 1; r < 74; ++r) {
    g.Set(simcol::Gyo, r, FormatNum2(r, 2));
    g.Set(simcol::ShikakeDate, r, "24/02/01");
    g.Set(simcol::ShikakeKabuka, r, "1,234");
  }
  velmora_test::RecordingPrinter printer;
  auto titles = [&printer](size_t doc) {
    std::vector<std::string> out;
    for (const auto& page : printer.documents.at(doc).pages)
      for (const auto& t : page)
        if (t.text.find("個別銘柄集計表") != std::string::npos) out.push_back(t.text);
    return out;
  };
  Key('P');
  EXPECT_EQ(titles(0), std::vector<std::string>{"株式りシミュレーション 個別銘柄集計表"});
  EXPECT_EQ(Form().LabelPrintWidth->text().toStdString(), "");

  Key(platform::VK_OEM_5, platform::ssCtrl);
  EXPECT_EQ(Form().LabelPrintWidth->text().toStdString(), "");
  EXPECT_EQ(SayaPrintNarrow, 0);
  SayaPrintNarrow = 1;
  Key('P');
  // 73 trade rows fill the narrow page exactly: numbered, and no empty second page
  EXPECT_EQ(titles(1), std::vector<std::string>{"株式シミュレーション 個別銘柄集計表(1)"});

  Key(platform::VK_OEM_5);  // the blind mode is the spread chart's: not in a stock book
  EXPECT_EQ(SayaBlindMode, 0);
}

class SimRecordPairFormTest : public SimRecordFormTest {
 protected:
  void SetUp() override {
    SimRecordFormTest::SetUp();
    SayaListPath = dir_ / "pairs.TRY";
    SayaListCount = 2;
    SayaListTable[1] = SayaPairRecordType{};
    SayaListTable[1].PairCode = 72036758;
    SayaListTable[2] = SayaPairRecordType{};
    SayaListTable[2].PairCode = 72018306;
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    CurSayaIndex = 1;
    nav::Register(nav::SayaChartDraw, [this] { ++draws_; });
  }
  int draws_ = 0;
};

// The yen key in a pair book hides the spread chart's bars right of its
// cursor; pressed again it shows them and the chart is drawn anew.
TEST_F(SimRecordPairFormTest, YenTurnsTheSpreadChartsBlindModeOnAndOff) {
  SayaSimRecordOpen();
  ASSERT_TRUE(SayaSimRecordForm);
  Key(platform::VK_OEM_5);
  EXPECT_EQ(SayaBlindMode, 1);
  EXPECT_EQ(draws_, 0);
  Key(platform::VK_OEM_5);
  EXPECT_EQ(SayaBlindMode, 0);
  EXPECT_EQ(draws_, 1);
  EXPECT_EQ(Form().LabelPrintWidth->text().toStdString(), "");
}

// Ctrl+yen in a pair book switches the print width, says so, and the spread
// chart's print takes it: its chart narrows to 95 % and widens again.
TEST_F(SimRecordPairFormTest, CtrlYenNarrowsTheSpreadPrint) {
  SayaSimRecordOpen();
  ASSERT_TRUE(SayaSimRecordForm);
  TeisuRec.ZenGamenFlags = 3;
  PageWidth = 4960;
  PageHeight = 7016;
  const struct {
    const char* label;
    int32_t right;
  } steps[] = {{"印刷幅：狭", 4005}, {"印刷幅：広", 4216}};
  for (const auto& s : steps) {
    Key(platform::VK_OEM_5, platform::ssCtrl);
    EXPECT_EQ(Form().LabelPrintWidth->text().toStdString(), s.label);
    SpreadPrintLayout();
    EXPECT_EQ(SayaChartRight, s.right) << s.label;
  }
  EXPECT_EQ(SayaBlindMode, 0);  // Ctrl+yen is not the yen key
}

// "ｽﾃｯﾌﾟ実行" arms step recording; pressed again it primes the book afresh for
// the chart's current pair (here the chart has moved on to pair 2) and moves
// the spread chart to the screen's left edge. A book holding trade rows is
// cleared only after a Yes: No leaves rows, count and pair as they are (the
// rows used to go without a question); an empty book is primed without one.
// 年率ｿｰﾄ orders the pairs and makes each current in turn for its summary
// row: afterwards the pair the spread chart draws is current again, at its
// row in the new order.
TEST_F(SimRecordPairFormTest, TheYearSortLeavesTheChartsPairCurrent) {
  SayaListCount = 3;
  SayaListTable[3] = SayaPairRecordType{};
  SayaListTable[3].PairCode = 13011338;
  const float rates[] = {0, 1.0f, 2.0f, 0.5f};
  for (int32_t i = 1; i <= 3; ++i) SayaListTable[i].TanriBairitsu = rates[i];
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  CurSayaIndex = 1;  // the chart draws 7203 / 6758
  SayaSimRecordOpen();
  ASSERT_TRUE(SayaSimRecordForm);
  auto* sort = Form().findChild<QPushButton*>("ButtonYearSort");
  ASSERT_TRUE(sort);
  sort->click();
  QApplication::processEvents();
  EXPECT_EQ(72018306, SayaListTable[1].PairCode);  // the highest rate first
  EXPECT_EQ(72036758, SayaListTable[CurSayaIndex].PairCode);
}

TEST_F(SimRecordPairFormTest, TheStepButtonsSecondPressPrimesTheBookForTheCurrentPair) {
  int leftEdge = 0;
  nav::Register(nav::SayaChartToLeftEdge, [&leftEdge] { ++leftEdge; });
  SayaSimRecordOpen();
  ASSERT_TRUE(SayaSimRecordForm);
  EXPECT_EQ(leftEdge, 1);
  Key('K');  // the list summary and back: the book's panel with the step button
  Key('K');
  ASSERT_TRUE(Form().PanelSayaSim1->isVisibleTo(&Form()));
  velmora_test::ScriptedDialogs dialogs;
  Form().ButtonSayaSimStep->click();
  EXPECT_EQ(Form().ButtonSayaSimStep->text().toStdString(), "Step更新");
  EXPECT_EQ(SayaTeisu.RecordOptions, 1);
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_EQ(leftEdge, 1);  // arming moves nothing
  SimRecordState.Grid.Set(0, 1, " 1");
  SimRecordState.Grid.Set(sayacol::ShikakeDate, 1, "24/01/10");
  SimRecordState.Grid.Set(sayacol::KabukaA, 1, "1,234");
  SimRecordCount = 1;
  CurSayaIndex = 2;

  dialogs.No();
  Form().ButtonSayaSimStep->click();
  ASSERT_TRUE(SayaSimRecordForm);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].kind, "yesno");
  EXPECT_TRUE(dialogs.Saw("表の売買 1 件を消して"));
  EXPECT_EQ(SimRecordCount, 1);
  EXPECT_EQ(Cell(sayacol::ShikakeDate, 1), "24/01/10");
  EXPECT_EQ(Cell(sayacol::KabukaA, 1), "1,234");
  EXPECT_EQ(Form().LabelSayaSimNo->text().toStdString(), "1/2");
  EXPECT_EQ(leftEdge, 1);

  dialogs.Yes();
  Form().ButtonSayaSimStep->click();
  ASSERT_TRUE(SayaSimRecordForm);
  for (const std::string& t : dialogs.Texts()) EXPECT_EQ(t.find("まだ使えません"), std::string::npos) << t;
  EXPECT_EQ(Form().LabelSayaSimNo->text().toStdString(), "2/2");
  EXPECT_EQ(Form().EditMeigaraACode->text().toStdString(), "7201");
  EXPECT_EQ(Form().EditMeigaraBCode->text().toStdString(), "8306");
  EXPECT_EQ(Form().EditFileName->text().toStdString(), SimSeisekiPathOf(true, SimPairFileNumber(72018306)));
  EXPECT_EQ(SimRecordCount, 0);
  EXPECT_EQ(Cell(sayacol::ShikakeDate, 1), "");
  EXPECT_EQ(SimRecordLinked, 1);
  EXPECT_EQ(Form().ButtonSayaSimStep->text().toStdString(), "Step更新");
  EXPECT_EQ(leftEdge, 2);

  // The book is empty now: pressed again, it is primed without a question.
  dialogs.Clear();
  CurSayaIndex = 1;
  Form().ButtonSayaSimStep->click();
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_EQ(Form().LabelSayaSimNo->text().toStdString(), "1/2");
  EXPECT_EQ(leftEdge, 3);
  nav::Unregister(nav::SayaChartToLeftEdge);
}

// The window's own pieces: "示" shows the memo of the record kind, a click on
// the stock label moves the window to the left edge 400 or 980, leaving the
// window names condition preset 1 after the entry method, and a size the user
// gives is followed by the grid.
TEST_F(SimRecordFormTest, MemoButtonLabelClickDeactivationAndResize) {
  SymRsltGridClick();
  WhatIf(950, 1234, 980, 1300);
  ASSERT_TRUE(Form().ButtonDispHyouji);
  EXPECT_EQ(Form().ButtonDispHyouji->text().toStdString(), "示");
  TeisuRec.RebtaraMemo1.Set("週足２０日");
  struct MemoCase {
    uint8_t kind;
    const char* shown;
  };
  for (const MemoCase& c : {MemoCase{1, "週足２０日"}, MemoCase{4, "売買実績記録"}, MemoCase{5, "週足２０日"}}) {
    SayaTeisu.RecordKind = c.kind;
    Form().EditFileName->setText("x");
    Form().ButtonDispHyouji->click();
    EXPECT_EQ(Form().EditFileName->text().toStdString(), c.shown) << int(c.kind);
  }

  Form().move(700, 100);
  QTest::mouseClick(Form().LabelMeigaraA, Qt::LeftButton);
  EXPECT_EQ(Form().x(), 400);
  QTest::mouseClick(Form().LabelMeigaraA, Qt::LeftButton);
  EXPECT_EQ(Form().x(), 980);

  velmora_test::ScriptedDialogs dialogs;
  SayaTeisu.ShikakeFlags = 16 | 2;  // the later test wins: the stochastic black-dot method
  TeisuRec.SimDispFlags &= uint8_t(~4);  // (the chart's results command sets it)
  QEvent off(QEvent::WindowDeactivate);
  QApplication::sendEvent(&Form(), &off);
  EXPECT_EQ(SayaTeisu.Preset1Name.Get(), "");  // the book does not name its method
  TeisuRec.SimDispFlags |= 4;
  QApplication::sendEvent(&Form(), &off);
  EXPECT_EQ(SayaTeisu.Preset1Name.Get(), "ＳＴＣＡＳ黒点法");
  EXPECT_TRUE(platform::FileExists(SayaTeisuPath));
  EXPECT_TRUE(dialogs.Shown().empty());

  Form().resize(Form().width() + 90, 640);
  QApplication::processEvents();
  platform::TextGridView* grid = Form().SayaSimGrid;
  EXPECT_EQ(grid->height(), Form().centralWidget()->height() - 120);
  EXPECT_EQ(Form().width(), std::max(grid->width() + 30, 980));  // never narrower than its controls
}

// The chart's services: reversing the what-if direction while linked turns
// the book's last trade, and "銘柄区分" on a leg chart opens the book of that leg.
TEST_F(SimRecordFormTest, TheChartReversesTheLastTradeOfTheLinkedBook) {
  SymRsltGridClick();
  WhatIf(950, 1234, 980, 1300);
  ASSERT_EQ(SimRecordCount, 1);
  EXPECT_EQ(Cell(simcol::Kubun, 1), "↑買");
  EXPECT_EQ(Cell(simcol::Soneki, 1), "6,600");
  int key = 'G';
  ChartKeyCommand(key, 0);
  EXPECT_EQ(SikakeMark.Direction, -1);
  EXPECT_EQ(SimRecordRows[1].Baibai, -1);
  EXPECT_EQ(Cell(simcol::Kubun, 1), "↓信売");
  EXPECT_EQ(Cell(simcol::Soneki, 1), "-6,600");
  EXPECT_EQ(Trim(Form().SayaSimGrid->Grid()->Cell(simcol::Kubun, 1)), "↓信売");
  key = 'G';
  ChartKeyCommand(key, 0);
  EXPECT_EQ(SimRecordRows[1].Baibai, 1);
  EXPECT_EQ(Cell(simcol::Kubun, 1), "↑買");
}

TEST_F(SimRecordPairFormTest, KubunOnALegChartOpensThatLegsBook) {
  int leftEdge = 0;  // the leg's chart moved to the screen's left edge
  nav::Register(nav::ChartToLeftEdge, [&leftEdge] { ++leftEdge; });
  SayaTeisu.SimStartDate = EncodeDay(2023, 4, 3);
  SayaTeisu.SimEndDate = EncodeDay(2024, 2, 29);
  SayaUnitA = 2, SayaTaniKabusuA = 100;
  SayaUnitB = 3, SayaTaniKabusuB = 1000;
  struct Case {
    ChartKindType kind;
    int32_t code;
    const char* shares;
  };
  for (const Case& c : {Case{ChartKindType::SayaChartB, 6758, "3,000株"}, Case{ChartKindType::SayaChartA, 7203, "200株"}}) {
    SCOPED_TRACE(c.code);
    ChartKind = c.kind;
    SimSeisekiState.SimBookCapitalText = "  300000";
    // a row of the book shown before (the other leg's) is never kept to be
    // saved into this leg's file
    if (SimRecordState.Grid.RowCount() > 1) SimRecordState.Grid.Set(1, 1, "24/01/05");
    MeigaraListKubunClick();
    ASSERT_TRUE(SayaSimRecordForm);
    EXPECT_EQ(SimRecordState.Grid.Cell(1, 1), "");
    EXPECT_EQ(Form().Mode(), SimBookMode::Kabuka);
    EXPECT_TRUE(Form().isVisible());
    EXPECT_EQ(Form().windowTitle().toStdString(), "株価売買シミュレーション　個別銘柄集計表 自2023/04/03 ～ 至2024/02/29");
    EXPECT_EQ(CurMeigaraCode, c.code);
    EXPECT_EQ(Form().EditMeigaraACode->text().toStdString(), std::to_string(c.code));
    EXPECT_EQ(Form().EditMaigaraAKabusu->text().toStdString(), c.shares);
    EXPECT_EQ(Form().EditSayaShikin->text().toStdString(), "");
    EXPECT_EQ(Form().EditDate->text().toStdString(), "");
    EXPECT_EQ(SimRecordState.FilePath, SimSeisekiPathOf(false, c.code));
    EXPECT_EQ(SimRecordCount, 0);
    EXPECT_EQ(SimRecordLinked, 1);
  }
  EXPECT_EQ(leftEdge, 2);
  nav::Unregister(nav::ChartToLeftEdge);
}

// ---- PDF ---------------------------------------------------------------------------------------

int PdfPages(const std::string& path, double* width = nullptr, double* height = nullptr) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QString text = QString::fromLatin1(f.readAll());
  const QRegularExpressionMatch m =
      QRegularExpression("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)").match(text);
  if (m.hasMatch() && width && height) {
    *width = m.captured(1).toDouble();
    *height = m.captured(2).toDouble();
  }
  return int(text.count(QRegularExpression("/Type\\s*/Page[^s]")));
}

class SimRecordPdfTest : public simbook_test::SimBookTest {
 protected:
  void SetUp() override {
    SimBookTest::SetUp();
    platform::InstallQtPrinter();
  }
  void TearDown() override {
    platform::QtPrinter()->PrintToDesktop();
    platform::Printer().Setup() = platform::PageSetup{};
    SimBookTest::TearDown();
  }
  std::string Pdf(const char* name) {
    const std::string path = velmora_test::OutputDir() + "/" + name;
    std::remove(path.c_str());
    platform::QtPrinter()->PrintToPdf(path, 300);
    return path;
  }
  void Rows(SimBookMode mode, int rows) {
    SimRecordLayout(mode);
    SimRecordState.CodeA = "7203";
    SimRecordState.NameA = "テスト自動車";
    TextGrid& g = SimRecordState.Grid;
    g.SetRowCount(rows);
    for (int r = 1; r < rows; ++r) {
      g.Set(0, r, FormatNum2(r, 2));
      g.Set(1, r, "23/04/03");
      g.Set(2, r, "1,234");
      g.Set(3, r, "200");
    }
  }
};

TEST_F(SimRecordPdfTest, StockBookOnPortraitPagesAndPairBookOnLandscape) {
  Rows(SimBookMode::Kabuka, 80);
  std::string path = Pdf("simbook-stock.pdf");
  ASSERT_TRUE(SimRecordPrint(velmora_test::TestAsker()));
  double w = 0, h = 0;
  EXPECT_EQ(PdfPages(path, &w, &h), 2);
  EXPECT_LT(w, h);

  Rows(SimBookMode::Saya, 151);
  path = Pdf("simbook-pair.pdf");
  ASSERT_TRUE(SimRecordPrint(velmora_test::TestAsker()));
  EXPECT_EQ(PdfPages(path, &w, &h), 2);
  EXPECT_GT(w, h);
}

}  // namespace
