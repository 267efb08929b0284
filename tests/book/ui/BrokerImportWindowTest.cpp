// The broker imports from the book window's 管理 menu offscreen: the report
// text with the check window beside its questions, the transaction CSV, and
// the check window's two views and hidden buttons.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "FileHelpers.h"
#include "WindowsRelease.h"
#include "../BookFixture.h"
#include "ScriptedDialogs.h"
#include "app/Navigator.h"
#include "book/BrokerReportPost.h"
#include "book/ui/DataKakuninForm.h"
#include "book/ui/TamaForm.h"
#include "frame/ui/Velmora.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/ui/TextGridView.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace book_test;

namespace {

class BrokerImportWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    oldDir_ = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir_.path()));
    SetDataFolder(dir_.path());
    platform::SetFixedClock(EncodeDay(2024, 7, 1), 20, 0);
    RegisterFrameWindows();
    RegisterBookWindows();
    CurAccountNo = 1;
    dialogs_.AllowUnexpected(true);
    TamaChoOpen();
    ASSERT_TRUE(TamaForm);
    dialogs_.Clear();
    dialogs_.AllowUnexpected(false);
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    QDir::setCurrent(oldDir_);
    platform::SetClock(nullptr);
    app::ResetAllState();
  }
  std::string Copy(const std::string& fixture, const std::string& as) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(velmora_test::FixturePath("book/" + fixture), bytes));
    const std::string path = dir_.path() + "/" + as;
    EXPECT_TRUE(platform::WriteWholeFile(path, bytes));
    return path;
  }
  void Menu(const char* name) {
    QAction* a = TamaForm->findChild<QAction*>(name);
    ASSERT_TRUE(a) << name;
    a->trigger();
    QApplication::processEvents();
  }
  velmora_test::TempDir dir_;
  velmora_test::ScriptedDialogs dialogs_;
  QString oldDir_;
};

TEST_F(BrokerImportWindow, TheMenuItemsCarryTheirCaptions) {
  EXPECT_EQ(QString::fromUtf8("売買報告資金移動読込記帳"), TamaForm->findChild<QAction*>("HokokuRead")->text());
  EXPECT_EQ(QString::fromUtf8("証券会社CSV売買読込"), TamaForm->findChild<QAction*>("BrokerTradeRead")->text());
}

TEST_F(BrokerImportWindow, AReportTextIsPostedWithTheFeeQuestionUnderTheCheckWindow) {
  const std::string path = Copy("report_margin.txt", "信用取引報告書.txt");
  dialogs_.File(path).Yes().Yes().Yes().Yes().Yes().No();
  Menu("HokokuRead");
  EXPECT_EQ(4, TamaRecCount);
  // the fee question stood under the check window, which was released afterwards
  const auto& shown = dialogs_.Shown();
  bool feeAsked = false;
  for (const auto& d : shown)
    if (d.text.find("手数料データーを入れ替えますか") != std::string::npos) {
      feeAsked = true;
      EXPECT_GE(d.pos.y, 0);
    }
  EXPECT_TRUE(feeAsked);
  EXPECT_FALSE(DataKakuninForm);
  EXPECT_TRUE(platform::FileExists(BaibaiReportFolder(Trim(TamaForm->KozaEdit->text().toStdString())) +
                                   "信用取引報告書.txt"));
  EXPECT_TRUE(platform::FileExists(
      BaibaiCheckLogPath(Trim(TamaForm->KozaEdit->text().toStdString()), EncodeDay(2024, 7, 1))));
}

// The fee question is answered with the check window's fee boxes as the user
// left them: a closing fee corrected there goes into the book and the check
// log; a box that holds no whole yen is refused naming its text, and the
// question comes again with the window still up.
TEST_F(BrokerImportWindow, AFeeCorrectedInTheCheckWindowIsTakenAtTheFeeQuestion) {
  struct Typing : velmora_test::ScriptedDialogs {
    std::vector<std::string> typed;  // into the closing's fee box, one text per fee question
    int feeQuestions = 0;
    platform::DialogResult ConfirmYesNo(const std::string& text, const std::string& caption,
                                        platform::DialogPos pos) override {
      if (text.find("入れ替えますか") != std::string::npos) {
        ++feeQuestions;
        EXPECT_TRUE(DataKakuninForm && DataKakuninForm->isVisible());
        if (DataKakuninForm && !typed.empty()) {
          DataKakuninForm->EditKesaiTesuryo->setText(QString::fromUtf8(typed.front()));
          typed.erase(typed.begin());
        }
      }
      return ScriptedDialogs::ConfirmYesNo(text, caption, pos);
    }
  } typing;
  typing.typed = {"1,1OO", "１，１００"};
  const std::string path = Copy("report_margin.txt", "信用取引報告書.txt");
  typing.File(path).Yes().Yes().Yes().Yes().Yes().No().No();
  Menu("HokokuRead");
  EXPECT_EQ(2, typing.feeQuestions);
  EXPECT_TRUE(typing.Saw("「1,1OO」")) << ::testing::PrintToString(typing.Texts());
  EXPECT_TRUE(typing.Saw("決済手数料"));
  EXPECT_EQ(4, TamaRecCount);
  int32_t closing = 0;
  for (int32_t i = 1; i <= TamaRecCount; ++i)
    if (TamaRec(i).Code == 1302 && TamaRec(i).YakujoDate == EncodeDay(2024, 4, 11)) closing = i;
  ASSERT_NE(0, closing);
  EXPECT_EQ(1100, TamaRec(closing).Tesuryo);
  const std::string log = platform::SjisToUtf8(ReadAll(BaibaiCheckLogPath(
      Trim(TamaForm->KozaEdit->text().toStdString()), EncodeDay(2024, 7, 1))));
  EXPECT_NE(std::string::npos, log.find("約定手数料 1100")) << log;
  EXPECT_FALSE(DataKakuninForm);
}

TEST_F(BrokerImportWindow, ATransactionCsvIsReadIntoTheBook) {
  const std::string path = Copy("broker_trades.csv", "trades.csv");
  dialogs_.File(path);
  Menu("BrokerTradeRead");
  EXPECT_EQ(8, TamaRecCount);
  EXPECT_FALSE(platform::FileExists(path));
  // the end says what was done, under the whole caption
  ASSERT_FALSE(dialogs_.Shown().empty());
  const velmora_test::ShownDialog& end = dialogs_.Shown().back();
  EXPECT_EQ("info", end.kind);
  EXPECT_EQ("証券会社CSV売買読込", end.caption);
  EXPECT_NE(std::string::npos, end.text.find("削除した記帳：なし")) << end.text;
  EXPECT_NE(std::string::npos, end.text.find("記帳した取引：8 件")) << end.text;
  EXPECT_NE(std::string::npos,
            end.text.find("読込前の玉帳の退避先：" + platform::FolderPrefixOf(TamaFilePath) + "退避/"))
      << end.text;
  EXPECT_FALSE(dialogs_.Saw("終わったよ"));
}

// The book seen empty (its first opening) and closed, opened again, then a
// trade file of one buy read into it: each time the grid shows ten rows and
// more, not the two rows of an empty book.
TEST_F(BrokerImportWindow, ATradeReadIntoAnEmptyBookShowsInAWindowOfFullHeight) {
  const auto shownRows = [] {
    return TamaForm->TamaGridView->viewport()->height() / TamaForm->TamaGridView->DefaultRowHeight();
  };
  EXPECT_GE(shownRows(), 10) << "empty book: window " << TamaForm->height() << " px";
  ASSERT_TRUE(TamaForm->Run("TamaExit"));
  QApplication::processEvents();
  ASSERT_FALSE(TamaForm);
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  const std::string path = dir_.path() + "/one.csv";
  ASSERT_TRUE(platform::WriteWholeFile(
      path, platform::Utf8ToSjis("受渡日,約定日,商品,取引,銘柄名,銘柄コード,口座,数量,単価,支払金額,受取金額,残高,摘要\r\n"
                                 "2024/06/05,2024/06/03,国内株式,買付,極洋水産,1301,特定,100,\"1,000\",\"100,110\",---,---,\r\n")));
  dialogs_.AllowUnexpected(true);
  dialogs_.File(path);
  Menu("BrokerTradeRead");
  ASSERT_EQ(1, TamaRecCount);
  QApplication::processEvents();
  EXPECT_GE(shownRows(), 10) << "after the import: window " << TamaForm->height() << " px";
}

// Five entries from 2024/03/25 on, a deposit among them, saved.
void FiveEntries() {
  Book({{.pstn = 1, .code = 100, .date = EncodeDay(2024, 3, 25), .kabuka = 2000000, .name = "元金入金"},
        {.pstn = 2, .code = 1305, .kind = 0, .date = EncodeDay(2024, 4, 2), .kabuka = 10000, .kabusu = 100},
        {.pstn = 3, .code = 1305, .kind = 0, .date = EncodeDay(2024, 4, 3), .kabuka = 10100, .kabusu = 100},
        {.pstn = 4, .code = 100, .date = EncodeDay(2024, 4, 8), .kabuka = 500000, .name = "元金入金"},
        {.pstn = 5, .code = 1305, .kind = 0, .date = EncodeDay(2024, 4, 9), .kabuka = 10200, .kabusu = 100}});
  ASSERT_TRUE(BookSave());
  TamaGridDisp();
}

TEST_F(BrokerImportWindow, ARowThatCannotBeReadRefusesTheFileAndTheBookStaysByteForByte) {
  FiveEntries();
  const std::string book = ReadAll(TamaFilePath);
  const std::string header = "受渡日,約定日,商品,取引,銘柄名,銘柄コード,口座,数量,単価,支払金額,受取金額,残高,摘要\r\n";
  std::string garbage;
  for (uint32_t x = 7, i = 0; i < 500; ++i) garbage += static_cast<char>(((x = x * 1103515245u + 12345u) >> 16) & 0xFF);
  const struct {
    std::string bytes, says;
  } cases[] = {
      {platform::Utf8ToSjis(header + "2025/03/04,2025/02/30,国内株式,買付,青葉水産,1301,特定,100,500,50055,---,---,\r\n"),
       "CSVの2行目を読めません。日付「2025/02/30」は正しくありません。"},
      {platform::Utf8ToSjis("xx/yy/zz,2025/02/30,国内株式,買付,青葉水産,1301,特定,100,500,50055,---,---,\r\n"),
       "CSVの1行目を読めません。日付「xx/yy/zz」は正しくありません。"},
      {platform::Utf8ToSjis(header + "\r\n2024/04/05,2024/04/03,国内株式,買付,青葉水産,1301,特定,abc,500,50055,---,---,\r\n"),
       "CSVの3行目を読めません。数字「abc」を読めません。"},
      {garbage, "行目を読めません。"},
  };
  for (const auto& c : cases) {
    const std::string path = dir_.path() + "/bad.csv";
    ASSERT_TRUE(platform::WriteWholeFile(path, c.bytes));
    dialogs_.Clear();
    dialogs_.File(path);
    Menu("BrokerTradeRead");
    ASSERT_FALSE(dialogs_.Shown().empty());
    const velmora_test::ShownDialog& told = dialogs_.Shown().back();
    EXPECT_EQ("warning", told.kind);
    EXPECT_EQ("証券会社CSV売買読込", told.caption);
    EXPECT_NE(std::string::npos, told.text.find(c.says)) << told.text;
    EXPECT_EQ(5, TamaRecCount);
    EXPECT_EQ(book, ReadAll(TamaFilePath));
    EXPECT_TRUE(platform::FileExists(path));
    EXPECT_FALSE(platform::DirectoryExists(platform::FolderPrefixOf(TamaFilePath) + "退避"));
  }
}

// Rows of kinds the import does not know (an odd-lot sale, a transfer in, a
// margin delivery word, a fund redemption) are never booked as cash buys: the
// file is refused naming every such row by its line and kind, before anything
// is cut or written; the rows it knows are not posted either.
TEST_F(BrokerImportWindow, RowsOfKindsTheImportDoesNotKnowRefuseTheFileNamingEach) {
  FiveEntries();
  const std::string book = ReadAll(TamaFilePath);
  const std::string path = Copy("broker_unknown_rows.csv", "trades.csv");
  dialogs_.File(path);
  Menu("BrokerTradeRead");
  ASSERT_FALSE(dialogs_.Shown().empty());
  const velmora_test::ShownDialog& told = dialogs_.Shown().back();
  EXPECT_EQ("warning", told.kind);
  EXPECT_EQ("証券会社CSV売買読込", told.caption);
  for (const char* row : {"4行目：国内株式／売却（単元未満株）　1302 東和水産", "5行目：国内株式／入庫　1305 朝霧水産",
                          "6行目：信用／品受　1333 青葉水産", "7行目：投資信託／解約　2001 世界株式ファンド"})
    EXPECT_NE(std::string::npos, told.text.find(row)) << told.text;
  // the rows it knows are not named
  EXPECT_EQ(std::string::npos, told.text.find("2行目")) << told.text;
  EXPECT_EQ(std::string::npos, told.text.find("3行目")) << told.text;
  EXPECT_NE(std::string::npos, told.text.find("玉帳は変更していません")) << told.text;
  EXPECT_FALSE(dialogs_.Saw("を削除し、CSVの取引"));  // refused before the question of the cut
  // the book file read back is as it was, and so is the book in memory
  EXPECT_EQ(book, ReadAll(TamaFilePath));
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(5, TamaRecCount);
  for (int32_t k = 1; k <= TamaRecCount; ++k) EXPECT_NE(2001, TamaRec(k).Code);
  EXPECT_TRUE(platform::FileExists(path));
  EXPECT_FALSE(platform::DirectoryExists(platform::FolderPrefixOf(TamaFilePath) + "退避"));
}

TEST_F(BrokerImportWindow, AFileWithoutTradesSaysSoAndDoesNothing) {
  FiveEntries();
  const std::string book = ReadAll(TamaFilePath);
  const std::string path = dir_.path() + "/empty.csv";
  ASSERT_TRUE(platform::WriteWholeFile(path, ""));
  dialogs_.File(path);
  Menu("BrokerTradeRead");
  EXPECT_TRUE(dialogs_.Saw("CSVファイルに取引が見つかりませんでした。"));
  EXPECT_EQ(book, ReadAll(TamaFilePath));
  EXPECT_TRUE(platform::FileExists(path));
  EXPECT_FALSE(platform::DirectoryExists(platform::FolderPrefixOf(TamaFilePath) + "退避"));
}

TEST_F(BrokerImportWindow, EntriesAreRemovedOnlyWhenTheUserSaysSo) {
  FiveEntries();
  const std::string book = ReadAll(TamaFilePath);
  const std::string path = Copy("broker_trades.csv", "trades.csv");
  dialogs_.File(path).No();
  Menu("BrokerTradeRead");
  EXPECT_TRUE(dialogs_.Saw("玉帳の 24/04/01 以降の記帳 4 件を削除し、CSVの取引 8 件を記帳します。"));
  EXPECT_EQ(book, ReadAll(TamaFilePath));
  EXPECT_EQ(5, TamaRecCount);
  EXPECT_TRUE(platform::FileExists(path));
  EXPECT_FALSE(platform::DirectoryExists(platform::FolderPrefixOf(TamaFilePath) + "退避"));

  dialogs_.Clear();
  dialogs_.File(path).Yes();
  Menu("BrokerTradeRead");
  EXPECT_EQ(9, TamaRecCount);
  const velmora_test::ShownDialog& end = dialogs_.Shown().back();
  EXPECT_EQ("証券会社CSV売買読込", end.caption);
  EXPECT_NE(std::string::npos, end.text.find("削除した記帳：24/04/01 以降の 4 件")) << end.text;
  EXPECT_NE(std::string::npos, end.text.find("記帳した取引：8 件")) << end.text;
  const std::string backup =
      platform::FolderPrefixOf(TamaFilePath) + "退避/" + BareFileName(TamaFilePath) + "20240701.TAM";
  EXPECT_NE(std::string::npos, end.text.find("読込前の玉帳の退避先：" + backup)) << end.text;
  EXPECT_EQ(book, ReadAll(backup));
}

// Bytes a broken-off save writes into the files: past the book's header into
// its entries (records of 248 bytes), short of the whole book, so that the
// book file is left changed.
constexpr int64_t kTornAfter = 600;

// The user answers the question, then presses Esc while the import runs.
struct EscAfterTheAnswer : velmora_test::ScriptedDialogs {
  platform::DialogResult ConfirmYesNo(const std::string& text, const std::string& caption,
                                      platform::DialogPos pos) override {
    const platform::DialogResult r = ScriptedDialogs::ConfirmYesNo(text, caption, pos);
    QCoreApplication::postEvent(TamaForm.data(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    return r;
  }
};

// The backup is written after the question. When the import then stops (Esc)
// or its save fails with the book as it was, the backup is removed; when the
// book may have changed, the message names where the backup is.
TEST_F(BrokerImportWindow, AStopOrAFailedSaveAfterTheQuestionLeavesNoBackupUnaccountedFor) {
  FiveEntries();
  const std::string book = ReadAll(TamaFilePath);
  const std::string path = Copy("broker_trades.csv", "trades.csv");
  const std::string taihi = platform::FolderPrefixOf(TamaFilePath) + "退避";
  auto backups = [&] { return platform::FindFiles(taihi, "*"); };
  {
    EscAfterTheAnswer esc;
    esc.File(path).Yes();
    Menu("BrokerTradeRead");
    EXPECT_TRUE(esc.Saw("玉帳の 24/04/01 以降の記帳 4 件を削除し"));
    EXPECT_EQ(book, ReadAll(TamaFilePath));
    EXPECT_EQ(5, TamaRecCount);
    EXPECT_TRUE(platform::FileExists(path));
    EXPECT_EQ(std::vector<std::string>{}, backups());
  }
  platform::SetDialogService(&dialogs_);

  // the save fails and is rolled back: the book as it was, the backup gone
  dialogs_.Clear();
  dialogs_.File(path).Yes();
  platform::FailNextCommitApplyAfter(10);
  Menu("BrokerTradeRead");
  platform::ResetJournalState();
  ASSERT_FALSE(dialogs_.Shown().empty());
  const velmora_test::ShownDialog failed = dialogs_.Shown().back();
  EXPECT_EQ("warning", failed.kind);
  EXPECT_NE(std::string::npos, failed.text.find("玉帳は変更していません")) << failed.text;
  EXPECT_EQ(book, ReadAll(TamaFilePath));
  EXPECT_TRUE(platform::FileExists(path));
  EXPECT_EQ(std::vector<std::string>{}, backups());

  // the save breaks off part way. Where it falls in the book depends on the
  // files the commit writes before it, so the break moves on until the book
  // file is left changed: then the backup stays, and the message names it.
  bool tornBook = false;
  for (int64_t after = kTornAfter; after <= (1 << 20) && !tornBook; after *= 2) {
    FiveEntries();
    ASSERT_EQ(book, ReadAll(TamaFilePath));
    dialogs_.Clear();
    dialogs_.File(path).Yes();
    platform::FailNextCommitApplyAfter(after, true);
    Menu("BrokerTradeRead");
    platform::ResetJournalState();
    ASSERT_FALSE(dialogs_.Shown().empty()) << after;
    const velmora_test::ShownDialog shown = dialogs_.Shown().back();
    ASSERT_EQ("warning", shown.kind) << after << ": " << shown.text;  // never reported done
    if (ReadAll(TamaFilePath) == book) {
      // broken off before the book: as it was, and no backup left
      EXPECT_NE(std::string::npos, shown.text.find("玉帳は変更していません")) << shown.text;
      EXPECT_EQ(std::vector<std::string>{}, backups()) << after;
      continue;
    }
    tornBook = true;
    const std::string says = "読込前の玉帳の退避先：";
    const size_t at = shown.text.find(says);
    ASSERT_NE(std::string::npos, at) << shown.text;
    std::string backup = shown.text.substr(at + says.size());
    backup = backup.substr(0, backup.find_first_of("\r\n"));
    EXPECT_EQ(0u, backup.rfind(taihi + "/", 0)) << backup;
    EXPECT_EQ(book, ReadAll(backup));
    EXPECT_EQ(std::vector<std::string>{platform::PathLeaf(backup)}, backups());
  }
  EXPECT_TRUE(tornBook);
}

TEST_F(BrokerImportWindow, TheCheckWindowsViewsAndButtons) {
  BaibaiReportState s;
  s.DataLabel = "　信用決済分";
  s.Code = 1302;
  s.CodeText = "１３０２";
  s.Name = "東和水産";
  s.TradeDate = EncodeDay(2024, 4, 11);
  s.Price = 115000;
  s.Shares = 1500;
  s.LineKind = "建玉（売）";
  s.SettleWord = "買　決済";
  s.SikakeTesuryo = 700;
  s.SikakeSyohiZei = 70;
  s.GyakuHibu = -30;
  TDataKakuninForm* w = DataKakuninGet();
  w->FeeView(s);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(QString::fromUtf8("データー確認"), w->windowTitle());
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(QString::fromUtf8("信用決済分"), w->LabelDataKubun->text());
  EXPECT_EQ(QString::fromUtf8("1,150"), w->LabelKabuka->text());
  EXPECT_EQ(QString::fromUtf8("1,500"), w->LabelKabusu->text());
  EXPECT_EQ(QString::fromUtf8("2024年4月11日"), w->LabelYakujyoDate->text());
  EXPECT_EQ(QString::fromUtf8("建玉（売）買　決済"), w->GroupBoxSikakeFee->title());
  EXPECT_EQ(QString::fromUtf8("逆日歩受領"), w->LabelGyakuHibuTiTle->text());
  EXPECT_FALSE(w->GroupBoxAitaiTorihiki->isVisible());
  EXPECT_FALSE(w->LabelLineNbr->isVisible());
  EXPECT_FALSE(w->Button3->isVisible());
  EXPECT_FALSE(w->Button2->isVisible());
  // 差替 swaps the two pairs of edits; the fee boxes are then read as they stand
  w->Button3Click();
  EXPECT_EQ("700", w->EditKesaiTesuryo->text().toStdString());
  EXPECT_EQ("0", w->EditSikakeTesuryo->text().toStdString());
  EXPECT_TRUE(w->FeesRead(s));
  EXPECT_EQ(700, s.KesaiTesuryo);
  EXPECT_EQ(70, s.KesaiSyohiZei);
  EXPECT_EQ(0, s.SikakeTesuryo);
  // 中止 releases the window
  w->Button2Click();
  QApplication::processEvents();
  EXPECT_FALSE(DataKakuninForm);

  // the duplicate view of a book line with a partner
  Book({{.pstn = 1, .code = 1302, .kind = 3, .date = EncodeDay(2024, 3, 18), .kabuka = 120000, .kabusu = 1500,
         .kesai = {2}, .kesaiVol = {1500}},
        {.pstn = 2, .code = 1302, .kind = 9, .date = EncodeDay(2024, 4, 11), .kabuka = 115000, .kabusu = 1500,
         .t = 700, .kesai = {1}, .kesaiVol = {1500}}});
  TamaRec(2).SayaNo = 24003;
  w = DataKakuninGet();
  w->DupeView(s, 2, 100, 50);
  EXPECT_FALSE(w->GroupBoxSikakeFee->isVisible());
  EXPECT_FALSE(w->PanelFees->isVisible());
  EXPECT_EQ("2", w->LabelLineNbr->text().toStdString());
  EXPECT_EQ(QString::fromUtf8("信用買埋"), w->LabelTamakubun->text());
  EXPECT_EQ(QString::fromUtf8("24-003"), w->LabelSayaNbr->text());
  EXPECT_TRUE(w->GroupBoxAitaiTorihiki->isVisible());
  EXPECT_EQ(QString::fromUtf8("信用売"), w->LabelAitaiKubun->text());
  EXPECT_EQ(QString::fromUtf8("2024年3月18日"), w->LabelAitaiDate->text());
  EXPECT_EQ(150, w->x());
  EXPECT_EQ(180, w->y());
  DataKakuninRelease();
  EXPECT_FALSE(DataKakuninForm);
}

// The four fee boxes are read as typed: full-width digits (the input
// method's default) and separators are taken; a text that is no whole yen
// ("1,1OO", "1.5") is refused naming the box and the text, and the fees in
// hand stay as they were. The window stays open either way.
TEST_F(BrokerImportWindow, TheCheckWindowsFeeBoxesAreReadStrictly) {
  BaibaiReportState s;
  s.Code = 1302;
  s.LineKind = "建玉（売）";
  s.SettleWord = "買　決済";
  s.SikakeTesuryo = 700;
  s.SikakeSyohiZei = 70;
  s.KesaiTesuryo = 300;
  s.KesaiSyohiZei = 30;
  struct Case {
    const char* typed;    // into the closing's fee box
    bool taken;
    int32_t fee;          // the closing's fee then
  };
  const Case cases[] = {{"１１００", true, 1100}, {"1,100", true, 1100}, {"１，１００", true, 1100},
                        {"", true, 0},            {"1,1OO", false, 300}, {"1.5", false, 300},
                        {"abc", false, 300},      {"-5", false, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    BaibaiReportState t = s;
    TDataKakuninForm* w = DataKakuninGet();
    w->FeeView(t);
    w->EditKesaiTesuryo->setText(QString::fromUtf8(c.typed));
    w->EditKesaiSyohiZei->setText(QString::fromUtf8("１１０"));
    dialogs_.Clear();
    EXPECT_EQ(w->FeesRead(t), c.taken);
    QApplication::processEvents();
    EXPECT_TRUE(DataKakuninForm && DataKakuninForm->isVisible());
    if (c.taken) {
      EXPECT_TRUE(dialogs_.Shown().empty());
      EXPECT_EQ(t.KesaiTesuryo, c.fee);
      EXPECT_EQ(t.KesaiSyohiZei, 110);
      EXPECT_EQ(t.SikakeTesuryo, 700);
    } else {
      ASSERT_EQ(dialogs_.Shown().size(), 1u);
      EXPECT_EQ(dialogs_.Shown()[0].kind, "warning");
      EXPECT_TRUE(dialogs_.Saw(std::string("「") + c.typed + "」")) << dialogs_.Shown()[0].text;
      EXPECT_TRUE(dialogs_.Saw("決済手数料")) << dialogs_.Shown()[0].text;
      EXPECT_EQ(t.KesaiTesuryo, 300);
      EXPECT_EQ(t.KesaiSyohiZei, 30);  // nothing of the four is taken
    }
    DataKakuninRelease();
    QApplication::processEvents();
  }
}

}  // namespace
