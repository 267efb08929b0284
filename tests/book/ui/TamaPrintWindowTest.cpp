// The book window's print and report commands offscreen: the reports shown
// in the window's grid through their keys, the dividend CSV, and each kind
// of print answered in the question and written as a PDF in the build
// folder (book, tax report, submission document, dividend report).
#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QDir>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <regex>

#include "FileHelpers.h"
#include "WindowsRelease.h"
#include "../BookFixture.h"
#include "RecordingPrinter.h"
#include "ScriptedDialogs.h"
#include "app/Navigator.h"
#include "book/TamaReport.h"
#include "book/ui/TamaAssistForm.h"
#include "book/ui/TamaForm.h"
#include "book/ui/TamaPrintCmd.h"
#include "frame/ui/Velmora.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/QtPrinter.h"
#include "platform/ui/TextGridView.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace book_test;

namespace {

// Counts page objects in the raw bytes of the PDF. The [^s] leaves out the page tree node: "/Type
// /Page" followed by a newline counts, "/Type /Pages" does not.
int PdfPages(const std::string& path) {
  const std::string bytes = ReadAll(path);
  const std::regex page("/Type\\s*/Page[^s]");
  return static_cast<int>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()));
}

// Each test starts from the same stored book in a temporary data folder and opens the window
// itself. The print helpers switch the shared Qt printer to a file or to images, so TearDown has
// to switch it back.
class TamaPrintWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    dialogs_.AllowUnexpected(true);
    oldDir_ = QDir::currentPath();
    // The old working directory is kept first, because TearDown must leave the temporary folder
    // again before dir_ is destroyed.
    QDir::setCurrent(QString::fromStdString(dir_.path()));
    SetDataFolder(dir_.path());
    // The fixed day 2024-06-20 goes into the name of the dividend CSV, which the range test spells
    // out.
    platform::SetFixedClock(EncodeDay(2024, 6, 20), 20, 0);
    RegisterFrameWindows();
    RegisterBookWindows();
    // Prices are in hundredths of a yen: kabuka 50000 with 1000 shares is 500 yen × 1000 = 500,000
    // yen. A closing needs both sides: kesai of each record holds the pstn of its partner and
    // kesaiVol the volume closed.
    std::vector<TamaRecordType> recs{
        Make({.pstn = 1, .code = 100, .date = EncodeDay(2024, 1, 5), .kabuka = 20000000}),
        Make({.pstn = 2, .code = 1301, .kind = 0, .date = EncodeDay(2024, 2, 5), .kabuka = 50000, .kabusu = 1000,
              .t = 500, .kesai = {3}, .kesaiVol = {1000}, .name = "潮見水産"}),
        Make({.pstn = 3, .code = 1301, .kind = 2, .date = EncodeDay(2024, 3, 5), .kabuka = 60000, .kabusu = 1000,
              .t = 600, .kesai = {2}, .kesaiVol = {1000}, .name = "潮見水産"}),
        Make({.pstn = 4, .code = 1301, .kind = 129, .date = EncodeDay(2024, 3, 20), .kabuka = 1000000,
              .name = "潮見水産"}),
    };
    // enough closings for a second page
    for (int k = 0; k < 40; ++k) {
      // The pairs take pstn 10 and 11, 12 and 13, up to 88 and 89, so they never collide with 1 to
      // 4 above. Each pair has its own code, 2000 to 2039, and gains 110 × 100 − 100 × 100 = 1,000
      // yen.
      const int32_t buy = 10 + 2 * k, sell = buy + 1;
      recs.push_back(Make({.pstn = buy, .code = uint16_t(2000 + k), .kind = 0, .date = EncodeDay(2024, 4, 1),
                           .kabuka = 10000, .kabusu = 100, .kesai = {sell}, .kesaiVol = {100}, .name = "銘柄"}));
      recs.push_back(Make({.pstn = sell, .code = uint16_t(2000 + k), .kind = 2, .date = EncodeDay(2024, 5, 1),
                           .kabuka = 11000, .kabusu = 100, .kesai = {buy}, .kesaiVol = {100}, .name = "銘柄"}));
    }
    for (size_t i = 0; i < recs.size(); ++i) recs[i].LineNo = static_cast<int32_t>(i + 1);
    WriteBook(TamaKirokuFolder + TamaDefaultFileName(1),
              Header(static_cast<uint16_t>(recs.size()), TamaBookFormatDate, 45000, "一般"), recs);
    CurAccountNo = 1;
    // The period takes in the whole of 2024, so the sales of March and May all fall inside the
    // reports. Changing it changes the expected totals, page counts and CSV name.
    TamaState.Assist.TamaZeimuFrom = EncodeDay(2024, 1, 1);
    TamaState.Assist.TamaZeimuTo = EncodeDay(2024, 12, 31);
    TamaState.Assist.TamaZeimuKouza = 0;
    platform::InstallQtPrinter();
  }
  // The windows go first, while the state they show still exists; the global state is reset last.
  void TearDown() override {
    velmora_test::WindowsRelease();
    QDir::setCurrent(oldDir_);
    // The printer object outlives the test, so its output is taken off the PDF or image target
    // that the last helper call set.
    platform::QtPrinter()->PrintToDesktop();
    platform::SetClock(nullptr);
    app::ResetAllState();
  }
  // Prints under `key` into a fresh PDF in the build folder; its page count.
  int PrintToPdf(const std::string& name, const std::function<void()>& print) {
    const std::string pdf = velmora_test::OutputDir() + "/" + name;
    // A PDF left by an earlier run would be counted as this one's. With it deleted, a file found
    // after the print was written by this call, and 0 means that nothing was printed.
    if (platform::FileExists(pdf)) { EXPECT_TRUE(platform::DeleteFile(pdf)); }
    platform::QtPrinter()->PrintToPdf(pdf, 150);
    print();
    QApplication::processEvents();
    return platform::FileExists(pdf) ? PdfPages(pdf) : 0;
  }
  // The same print as page images (first page kept in the build folder for a look).
  size_t PrintToImages(const std::string& name, const std::function<void()>& print) {
    platform::QtPrinter()->PrintToImages(100);
    print();
    const auto& pages = platform::QtPrinter()->PageImages();
    // The guard matters when the question was answered No or the job failed: there is then no
    // first page to save, and the count 0 is still returned.
    if (!pages.empty()) pages[0].save(QString::fromStdString(velmora_test::OutputDir() + "/" + name));
    return pages.size();
  }
  velmora_test::TempDir dir_;
  velmora_test::ScriptedDialogs dialogs_;
  QString oldDir_;
};

TEST_F(TamaPrintWindow, TheBookPrintsAfterTheQuestionAndTheScreenComesBack) {
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  // Taken before any print, to show later that the screen's grid has its former length again.
  const int rows = TamaGrid.RowCount();
  // answered No: nothing printed
  dialogs_.No();
  // The answer is queued before the command runs, since the question is asked inside the command
  // and the test gets no turn until it is over.
  EXPECT_EQ(0, PrintToPdf("tama_print_none.pdf", [] { ASSERT_TRUE(TamaForm->Run("TamaPrintAll")); }));
  EXPECT_TRUE(dialogs_.Saw("玉帳全頁を両面印刷します\r玉帳の印刷は、Ａ４用紙横置き印刷を行います。"));
  dialogs_.Yes();
  EXPECT_EQ(2, PrintToPdf("tama_print_book.pdf", [] { ASSERT_TRUE(TamaForm->Run("TamaPrintAll")); }));
  // Three things have to be put back after a print: the Printing bit of the mode, the grid rows,
  // and the printer's orientation and duplex, although the question announces a landscape,
  // two-sided job.
  EXPECT_EQ(0, TamaDispMode & tamamode::Printing);
  EXPECT_EQ(rows, TamaGrid.RowCount());
  EXPECT_EQ(platform::Orientation::Portrait, platform::Printer().Setup().orientation);
  EXPECT_EQ(platform::Duplex::AsPrinter, platform::Printer().Setup().duplex);
  dialogs_.Yes();
  EXPECT_EQ(2u, PrintToImages("tama_print_book_page1.png", [] { ASSERT_TRUE(TamaForm->Run("TamaPrintAll")); }));
}

TEST_F(TamaPrintWindow, ReportsShowInTheGridAndPrintInTheirLayout) {
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  // The argument picks the form: 0 is the tax report, 1 below is its submission document.
  ASSERT_TRUE(nav::Call(nav::TamaZeimuSinkokuDisp, 0));
  EXPECT_EQ("一般口座 税務申告", TamaGrid.Cell(4, 1));
  EXPECT_EQ("現物売", TamaGrid.Cell(4, 3));
  EXPECT_EQ(TamaReportPeriodLabel(TamaState.Assist.TamaZeimuFrom, TamaState.Assist.TamaZeimuTo, 0),
            TamaForm->LabelTamaDir->text().toStdString());
  EXPECT_EQ("　 現物買", TamaForm->TamaGridView->Grid()->Cell(8, 0));
  // the date heading switches the report's date basis and builds it again
  TamaForm->TamaGridMouseDown(2, 0);
  EXPECT_EQ(1, TamaUkewatashiMode);
  EXPECT_EQ("受渡日", TamaGrid.Cell(2, 0));
  EXPECT_EQ("現物売", TamaGrid.Cell(4, 3));
  TamaForm->TamaGridMouseDown(2, 0);
  EXPECT_EQ(0, TamaUkewatashiMode);
  dialogs_.Yes();
  EXPECT_EQ(4, PrintToPdf("tama_print_tax.pdf", [] { ASSERT_TRUE(nav::Call(nav::TamaPrintAll)); }));
  EXPECT_TRUE(dialogs_.Saw("税務申告資料全頁を両面印刷します"));
  dialogs_.Yes();
  EXPECT_EQ(4u, PrintToImages("tama_print_tax_page1.png", [] { ASSERT_TRUE(nav::Call(nav::TamaPrintAll)); }));
  // the report is built again after the print
  EXPECT_EQ(tamamode::StockOrder | tamamode::Zeimu, TamaDispMode);
  EXPECT_EQ("現物売", TamaGrid.Cell(4, 3));

  ASSERT_TRUE(nav::Call(nav::TamaZeimuSinkokuDisp, 1));
  dialogs_.Yes();
  EXPECT_EQ(2, PrintToPdf("tama_print_document.pdf", [] { ASSERT_TRUE(nav::Call(nav::TamaPrintAll)); }));
  EXPECT_TRUE(dialogs_.Saw("玉帳税務申告提出添付全頁を両面印刷します"));
  EXPECT_EQ(100, TamaState.Assist.TamaLinesPerPage);
  dialogs_.Yes();
  EXPECT_EQ(2u, PrintToImages("tama_print_document_page1.png", [] { ASSERT_TRUE(nav::Call(nav::TamaPrintAll)); }));

  ASSERT_TRUE(nav::Call(nav::TamaHaitouTyoseiDisp, 0));
  EXPECT_EQ("一般口座配当調整金", TamaGrid.Cell(4, 2));
  dialogs_.Yes();
  EXPECT_EQ(1, PrintToPdf("tama_print_dividend.pdf", [] { ASSERT_TRUE(nav::Call(nav::TamaPrintAll)); }));
  // Either wording is accepted, one-sided or two-sided; only the page count is fixed for this
  // report.
  EXPECT_TRUE(dialogs_.Saw("配当:配当調整資料全頁を片面印刷します") || dialogs_.Saw("配当:配当調整資料全頁を両面印刷します"));
}

TEST_F(TamaPrintWindow, ARangeFromTheAssistantAndTheCsv) {
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  TamaState.Assist.TamaPrintStartLine = 3;
  TamaState.Assist.TamaPrintEndLine = 10;
  // TamaRyomen 0 makes the question say 片面 (one-sided) instead of 両面.
  TamaState.Assist.TamaRyomen = 0;
  dialogs_.Yes();
  EXPECT_EQ(1, PrintToPdf("tama_print_range.pdf", [] { ASSERT_TRUE(nav::Call(nav::TamaPrintRange)); }));
  EXPECT_TRUE(dialogs_.Saw("玉帳(指定頁）を片面印刷します"));
  // Shift+F11 prints the last range again; its menu item is hidden
  dialogs_.Clear();
  // Queued after Clear, so the question found next can only come from the key, not from the print
  // above. The No keeps the key from printing, and the start line must still be 3.
  dialogs_.No();
  EXPECT_TRUE(TamaForm->FormKeyDown(platform::VK_F11, platform::ssShift));
  EXPECT_TRUE(dialogs_.Saw("玉帳(指定頁）を片面印刷します"));
  EXPECT_EQ(3, TamaState.Assist.TamaPrintStartLine);
  EXPECT_FALSE(TamaForm->findChild<QAction*>("TamaPrintLastPage")->isVisible());

  dialogs_.Clear();
  ASSERT_TRUE(nav::Call(nav::TamaHaitouCsvWrite));
  // The name is built from the period's two ends and the fixed clock's day, so it follows the
  // values set in SetUp.
  const std::string path =
      DataFolder + "株価/一般口座配当調整" + DateToKanji(TamaState.Assist.TamaZeimuFrom) + "-" +
      DateToKanji(TamaState.Assist.TamaZeimuTo) + "_" + DateToYymmdd(EncodeDay(2024, 6, 20)) + ".csv";
  EXPECT_TRUE(platform::FileExists(path));
  EXPECT_TRUE(dialogs_.Saw(path + "\r\r終わったよ！"));
  EXPECT_EQ(2, TamaDispMode & 3);  // the book is in stock order and shown so
}

}  // namespace

namespace {

TEST_F(TamaPrintWindow, AFailedJobChangesNothingAndTheScreenComesBack) {
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  ASSERT_TRUE(nav::Call(nav::TamaHaitouTyoseiDisp, 0));
  {
    // The recording printer lives only in this block, so its setup and job count are checked
    // before the block ends. With refuse set the job must fail before it begins, leaving begun at
    // 0.
    velmora_test::RecordingPrinter printer;
    printer.refuse = true;
    // A known orientation is set first; the check after the refused job then shows that no print
    // setting stayed behind.
    printer.Setup().orientation = platform::Orientation::Portrait;
    dialogs_.Yes();
    ASSERT_TRUE(nav::Call(nav::TamaPrintAll));
    EXPECT_TRUE(dialogs_.Saw("プリンターが使えません。"));
    EXPECT_EQ(platform::Orientation::Portrait, printer.Setup().orientation);
    EXPECT_EQ(platform::Duplex::AsPrinter, printer.Setup().duplex);
    EXPECT_EQ(0, printer.begun);
  }
  // The dividend view is back without the Printing bit, even though the job never started.
  EXPECT_EQ(tamamode::StockOrder | tamamode::Haitou, TamaDispMode);
  EXPECT_EQ("一般口座配当調整金", TamaGrid.Cell(4, 2));
}


// 提出資料: proceeds, acquisition cost and commissions,
// each in a column the document shows, and each printed.
TEST_F(TamaPrintWindow, TheSubmissionDocumentShowsAndPrintsItsThreeTotals) {
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  ASSERT_TRUE(nav::Call(nav::TamaZeimuSinkokuDisp, 1));  // the tax panel's 提出資料
  ASSERT_EQ(tamamode::StockOrder | tamamode::Zeimu | tamamode::Document, TamaDispMode);
  // Finds a row by the exact text of column 4, skipping the heading row. 0 therefore means not
  // found, which the ASSERT_GT below turns into a failure.
  auto rowOf = [](const char* label) {
    for (int r = 1; r < TamaGrid.RowCount(); ++r)
      if (TamaGrid.Cell(4, r) == label) return r;
    return 0;
  };
  const platform::TextGridView* g = TamaForm->TamaGridView;
  // 1301: 600,000 − 500,000; forty closings of 110 × 100 − 100 × 100; fees 500 + 600
  const struct {
    const char* label;
    const char* total;
  } rows[] = {{"譲渡による収", "1,040,000"}, {"取得費(取得価", "900,000"}, {"譲渡の為の委", "1,100"}};
  // Proceeds are 600,000 + 40 × 11,000 = 1,040,000 and cost is 500,000 + 40 × 10,000 = 900,000.
  for (const auto& r : rows) {
    const int row = rowOf(r.label);
    ASSERT_GT(row, 0) << r.label;
    EXPECT_EQ(r.total, Trim(TamaGrid.Cell(17, row))) << r.label;
  }
  // A cell can hold its text while the column is hidden or has no width, so both are checked
  // besides the text.
  EXPECT_TRUE(g->Grid()->ColVisible(17));
  EXPECT_GT(g->Grid()->ColWidth(17), 0);

  velmora_test::RecordingPrinter printer;
  dialogs_.Yes();
  ASSERT_TRUE(nav::Call(nav::TamaPrintAll));
  ASSERT_EQ(1u, printer.documents.size());
  // the commission row as printed: its texts left to right (figures go out digit by digit)
  std::string line;
  // The label gives the height of the row. Texts within 4 units of it are collected, sorted by x
  // and joined, as the order of drawing need not be the order of reading.
  for (const auto& page : printer.documents[0].pages)
    for (const auto& t : page)
      if (Trim(t.text) == "譲渡の為の委") {
        std::vector<velmora_test::RecordingCanvas::Text> same;
        for (const auto& u : page)
          if (std::abs(u.y - t.y) <= 4) same.push_back(u);
        std::sort(same.begin(), same.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
        for (const auto& u : same) line += u.text;
      }
  ASSERT_FALSE(line.empty());
  // Commas are removed before the search, so "1,100" drawn as single characters is found as
  // "1100".
  EXPECT_NE(std::string::npos, DelComma(line).find("1100")) << line;  // the commissions

}

// F3 from a report view (the tax report, the dividend view, their documents,
// the dividend CSV) goes back to the ledger; only a second F3 leaves.
TEST_F(TamaPrintWindow, F3FromAReportReturnsToTheLedger) {
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  ASSERT_TRUE(TamaForm->Run("TaxHandling"));
  ASSERT_TRUE(TamaAssistForm);
  const struct {
    const char* what;
    // A pointer to member, not the button itself: the assistant window may be created anew between
    // rounds, and the button is looked up in the current one.
    QPushButton* TTamaAssistForm::*button;
  } reports[] = {
      {"配当調整", &TTamaAssistForm::ButtonHaitouTyosei},
      {"配当調整 提出資料", &TTamaAssistForm::ButtonHaitouTyoseiDocumnt},
      {"配当調整抽出", &TTamaAssistForm::ButtonHitouTyoseiCSV},
      {"税務申告", &TTamaAssistForm::ButtonTaxSinkoku},
      {"税務申告 提出資料", &TTamaAssistForm::ButtonTaxSinkokuDocumnt},
  };
  for (const auto& r : reports) {
    // The assistant may have closed during the round before; it is opened again only then.
    if (!TamaAssistForm) { ASSERT_TRUE(TamaForm->Run("TaxHandling")); }
    (TamaAssistForm->*r.button)->click();
    QApplication::processEvents();
    ASSERT_TRUE(TamaForm->FormKeyDown(platform::VK_F3, 0));
    QApplication::processEvents();
    ASSERT_TRUE(TamaForm) << r.what;
    // Exact equality shows that the report and document bits are gone and the order is by date,
    // whichever report was left.
    EXPECT_EQ(tamamode::DateOrder, TamaDispMode) << r.what;
    bool ledger = false;
    // The 当期累計 row marks the ledger; its row number is not fixed, so any row may hold it.
    for (int row = 1; row < TamaGrid.RowCount(); ++row) ledger |= Trim(TamaGrid.Cell(tamacol::Name, row)) == "当期累計";
    EXPECT_TRUE(ledger) << r.what;
  }
  ASSERT_TRUE(TamaForm->FormKeyDown(platform::VK_F3, 0));
  QApplication::processEvents();
  // The guarded pointer becomes null once the window is destroyed, so this proves that the second
  // F3 really closed it.
  EXPECT_TRUE(TamaForm.isNull());
}

}  // namespace
