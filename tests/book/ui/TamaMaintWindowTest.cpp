// The book window's maintenance items and its 採録実行 button, offscreen with
// scripted dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include "FileHelpers.h"
#include "WindowsRelease.h"
#include "../BookFixture.h"
#include "ScriptedDialogs.h"
#include "app/Navigator.h"
#include "book/TamaCsv.h"
#include "book/TamaSairoku.h"
#include "book/ui/TamaAssistForm.h"
#include "book/ui/TamaForm.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

using namespace book_test;

namespace {

class BookMaint : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    SetDataFolder(dir_.path());
    platform::SetFixedClock(EncodeDay(2024, 6, 20), 20, 0);
    RegisterBookWindows();
    MeigaraList[1] = MeigaraRecordType{};
    MeigaraList[1].Code = 1301;
    MeigaraList[1].Name.Set("潮見水産");
    MeigaraList[1].Slot = 1;
    MeigaraList[2] = MeigaraRecordType{};
    MeigaraList[2].Code = 9999;
    MeigaraCount = 1;
    ASSERT_TRUE(MeigaraListFileSave(MeigaraListPath()));
    WriteBook(TamaKirokuFolder + TamaDefaultFileName(1), Header(3, TamaBookFormatDate, 45000, "玉帳List"),
              {Make({.pstn = 1, .code = 100, .date = EncodeDay(2024, 1, 5), .kabuka = 2000000, .name = "入金"}),
               Make({.pstn = 2, .code = 1301, .kind = 0, .date = EncodeDay(2024, 2, 5), .kabuka = 50000,
                     .kabusu = 1000, .kesai = {3}, .kesaiVol = {400}, .name = "潮見水産"}),
               Make({.pstn = 3, .code = 1301, .kind = 2, .date = EncodeDay(2024, 3, 5), .kabuka = 60000,
                     .kabusu = 400, .kesai = {2}, .kesaiVol = {400}, .name = "潮見水産"})});
    CurAccountNo = 1;
    TamaChoOpen();
    QApplication::processEvents();
    ASSERT_TRUE(TamaForm);
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    platform::SetClock(nullptr);
    app::ResetAllState();
  }
  void Run(const char* item) {
    ASSERT_TRUE(TamaForm->Run(item)) << item;
    QApplication::processEvents();
  }
  velmora_test::TempDir dir_;
  velmora_test::ScriptedDialogs dialogs_;
};

TEST_F(BookMaint, TextOutAndBackIntoANewAccount) {
  const std::string csv = dir_.path() + "/玉帳/mybook.csv";
  dialogs_.File(csv);
  Run("TextWrite");
  EXPECT_TRUE(dialogs_.Saw("ＴＥＸＴ出力が終わりました。"));
  ASSERT_TRUE(platform::FileExists(csv));
  // an existing file is replaced only when confirmed
  dialogs_.File(csv).No();
  Run("TextWrite");
  // the question dismissed: nothing changes; No: not built
  dialogs_.File(csv).Cancel();
  Run("TextRead");
  EXPECT_EQ(1, CurAccountNo);
  dialogs_.File(csv).No();
  Run("TextRead");
  EXPECT_TRUE(dialogs_.Saw("ＵＮＤＥＲ　ＣＯＮＳＴＲＵＣＴＩＯＮ"));
  EXPECT_EQ(1, CurAccountNo);
  dialogs_.File(csv).Yes();
  Run("TextRead");
  EXPECT_EQ(2, CurAccountNo);
  EXPECT_EQ(TamaKirokuFolder + "mybook.TAM", TamaFilePath);
  EXPECT_EQ(3, TamaRecCount);
  EXPECT_FALSE(dialogs_.Saw("この機能はまだ使えません。"));
}

TEST_F(BookMaint, TextReadRefusesALineItCannotTakeByItsLineAndChangesNothing) {
  const std::string head = std::string(TamaCsvHeaderLine) + "\r\n24/02/05,1301,潮見水産,現物買,50000,1000,0,0,0,0,0,0\r\n";
  const struct {
    std::string line, says;
  } cases[] = {
      {"25/02/30,1301,潮見水産,現物売,60000,400,0,0,0,0,0,0", "3 行：取引日の日付「25/02/30」は正しくありません。"},
      {"26/13/45,1301,潮見水産,現物売,60000,400,0,0,0,0,0,0", "3 行：取引日の日付「26/13/45」は正しくありません。"},
      {",1375,朝霧水産,現物買,-50000,-1000,0,0,0,0,0,0", "3 行：株価 「-50000」 は 0 より大きくなければなりません。"},
      {"24/03/05,1301,潮見水産,現物売,60000,400,0,0,0,0,0,0,建日:24/02/05　建値", "3 行：ＣＯＤＥ1301　潮見水産\n建値 「」"},
      // a stock's line without its kind is not taken for a cash buy
      {"24/03/05,1301,潮見水産,,60000,400,0,0,0,0,0,0", "3 行：ＣＯＤＥ1301　潮見水産\n取引区分 「」 が特殊です。"},
      {"24/03/05,1301,潮見水産,  ,60000,400,0,0,0,0,0,0", "3 行：ＣＯＤＥ1301　潮見水産\n取引区分 「」 が特殊です。"},
  };
  const std::string book = TamaFilePath;
  for (const auto& c : cases) {
    const std::string csv = dir_.path() + "/玉帳/bad.csv";
    ASSERT_TRUE(platform::ForceDirectories(dir_.path() + "/玉帳"));
    ASSERT_TRUE(platform::WriteWholeFile(csv, platform::Utf8ToSjis(head + c.line + "\r\n")));
    dialogs_.Clear();
    dialogs_.File(csv).Yes();
    Run("TextRead");
    EXPECT_TRUE(dialogs_.Saw(c.says)) << c.line;
    EXPECT_EQ(1, CurAccountNo);
    EXPECT_EQ(book, TamaFilePath);
    EXPECT_EQ(3, TamaRecCount);
    EXPECT_FALSE(platform::FileExists(TamaKirokuFolder + "bad.TAM"));
  }
}

// A book file holding entries after the end mark, or cut short, opens as
// far as it reads: the window says the file is damaged and no command saves
// over it (the sale after the mark would be lost on disk).
TEST_F(BookMaint, ADamagedBookIsToldAndNeverSavedOver) {
  const TamaRecordType buy = Make({.pstn = 1, .code = 1301, .kind = 0, .date = EncodeDay(2024, 4, 2), .kabuka = 50000,
                                   .kabusu = 100, .name = "潮見水産"});
  TamaRecordType mark = buy;
  mark.Pstn = 2;
  mark.Code = TamaEndCode;
  const TamaRecordType sale = Make({.pstn = 3, .code = 1301, .kind = 2, .date = EncodeDay(2024, 4, 5), .kabuka = 60000,
                                    .kabusu = 100, .name = "潮見水産"});
  const struct {
    const char* what;
    std::vector<TamaRecordType> recs;
  } cases[] = {{"after the end mark", {buy, mark, sale}}, {"cut short", {buy, sale}}};
  const std::string path = TamaKirokuFolder + TamaDefaultFileName(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBook(path, Header(3, TamaBookFormatDate, 45000, "玉帳List"), c.recs);
    const std::string before = ReadAll(path);
    dialogs_.Clear();
    TamaChoOpen();
    QApplication::processEvents();
    EXPECT_TRUE(dialogs_.Saw("玉帳ファイルが壊れています。"));
    dialogs_.Clear();
    Run("TamaDupRemove");
    EXPECT_TRUE(dialogs_.Saw("保存できません"));
    EXPECT_EQ(before, ReadAll(path));
  }
}

TEST_F(BookMaint, DuplicatesRemovedFromTheMenu) {
  Run("TamaDupRemove");
  EXPECT_TRUE(dialogs_.Saw("0 件を削除しました"));
  EXPECT_EQ(2, TamaDispMode & 3);
}

TEST_F(BookMaint, YearRollOverAskedOutsideJanuaryEndsWithTheMonthMessage) {
  dialogs_.Abort();
  Run("NendoKoshin");
  EXPECT_EQ("玉帳", TamaForm->windowTitle().toStdString());
  TamaKessanMonth = 6;
  dialogs_.Ok();
  Run("NendoKoshin");
  EXPECT_TRUE(dialogs_.Saw("月の指定が違います。"));
}

TEST_F(BookMaint, TheRecordButtonWritesTheTypedStock) {
  TamaForm->FormKeyDown(platform::VK_F8, 0);
  QApplication::processEvents();
  ASSERT_TRUE(TamaForm->ButtonRebataraDo->isVisible());
  EXPECT_TRUE(TamaForm->CheckBoxHoyuIkkatu->isChecked());
  TamaForm->CheckBoxHoyuIkkatu->setChecked(false);
  TamaForm->EditYobidasiCode->setText("");
  TamaForm->ButtonRebataraDo->click();
  EXPECT_TRUE(dialogs_.Saw("銘柄を指定してください。"));
  TamaForm->EditYobidasiCode->setText("4444");
  TamaForm->ButtonRebataraDo->click();
  EXPECT_EQ("4444は有りません。", TamaForm->EditYobidasiConame->text().toStdString());
  // a code typed in full width, as the input method types it, is the same stock
  TamaForm->EditYobidasiCode->setText(QString::fromUtf8("１３０１"));
  TamaForm->ButtonRebataraDo->click();
  EXPECT_TRUE(platform::FileExists(TamaSairokuFolder() + "1301B.CSV"));
  TamaForm->EditYobidasiCode->setText("1301");
  TamaForm->ButtonRebataraDo->click();
  EXPECT_TRUE(platform::FileExists(TamaSairokuFolder() + "1301B.CSV"));
  EXPECT_EQ("採録終了", TamaForm->ButtonRebataraDo->text().toStdString());
}

// The code box's prompt reads the code as typed: full-width digits are the
// code; a text that is no code is refused by name and the box keeps its code
// (it used to take "13O1" as stock 13 without a word).
TEST_F(BookMaint, TheCodeBoxsPromptReadsTheCodeAsTyped) {
  TamaForm->FormKeyDown(platform::VK_F8, 0);
  QApplication::processEvents();
  TamaForm->EditYobidasiCode->setText("1301");
  dialogs_.Input("13O1");
  TamaForm->EditYobidasiCodeMouseUp();
  EXPECT_TRUE(dialogs_.Saw("「13O1」は受け付けられません。"));
  EXPECT_EQ("1301", TamaForm->EditYobidasiCode->text().toStdString());
  dialogs_.Input("１３０２");
  TamaForm->EditYobidasiCodeMouseUp();
  EXPECT_EQ("1302", TamaForm->EditYobidasiCode->text().toStdString());
  EXPECT_EQ(1302, CurMeigaraCode);
}

TEST_F(BookMaint, TheRecordButtonsSayDoneOnlyWhenAFileWasWritten) {
  TamaForm->FormKeyDown(platform::VK_F8, 0);
  QApplication::processEvents();
  TTamaAssistForm* assist = TamaAssistFormGet();
  ASSERT_TRUE(assist);
  // no stock typed: nothing written, neither button says done
  TamaForm->EditYobidasiCode->setText("");
  assist->ButtonRebataraDo->click();
  EXPECT_TRUE(dialogs_.Saw("銘柄を指定してください。"));
  EXPECT_NE("採録終了", assist->ButtonRebataraDo->text().toStdString());
  EXPECT_NE("採録終了", TamaForm->ButtonRebataraDo->text().toStdString());
  // every held stock, and none is held: told that no file was written
  TamaForm->CheckBoxHoyuIkkatu->setChecked(true);
  TamaForm->ButtonRebataraDo->click();
  EXPECT_TRUE(dialogs_.Saw("0 件"));
  EXPECT_NE("採録終了", TamaForm->ButtonRebataraDo->text().toStdString());
  // the typed stock from the assist window: both buttons say done
  TamaForm->EditYobidasiCode->setText("1301");
  assist->ButtonRebataraDo->click();
  EXPECT_TRUE(platform::FileExists(TamaSairokuFolder() + "1301B.CSV"));
  EXPECT_EQ("採録終了", assist->ButtonRebataraDo->text().toStdString());
  EXPECT_EQ("採録終了", TamaForm->ButtonRebataraDo->text().toStdString());
}

}  // namespace
