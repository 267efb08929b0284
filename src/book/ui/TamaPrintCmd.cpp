/*
 * Gathers the book grid, the display mode and the assistant's settings into one print job,
 * confirms it, runs it and then restores the screen; the print, report and dividend CSV commands
 * are registered here too. TamaPrint takes its line range from TamaState.Assist, and the display
 * mode decides in AfterPrint which view comes back. Reports are built first and shown after,
 * because Show draws only what the last command left.
 */
#include "book/ui/TamaPrintCmd.h"

#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/TamaPrint.h"
#include "book/TamaReport.h"
#include "book/TamaStore.h"
#include "book/TamaView.h"
#include "book/ui/TamaWindow.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/ui/DialogAsker.h"
#include "platform/ui/QtApplication.h"

namespace {

const char* kCaption = "玉帳";

// Shows the report the core built in the window's grid.
void ShowReport() {
  if (TTamaWindow* w = TamaWindowGet()) w->Show();
}

// The screen after a print: a report is built again, a stock-order view
// scrolls to the entry in focus, any other view is rebuilt.
void AfterPrint() {
  // The report bits are tested before stock order, so a report wins when both are set. The
  // Document bit is passed on so that the same variant is built again.
  if (TamaDispMode & tamamode::Zeimu) {
    TamaZeimuSinkokuDisp(TamaDispMode & tamamode::Document);
    ShowReport();
  } else if (TamaDispMode & tamamode::Haitou) {
    TamaHaitouTyoseiDisp(TamaDispMode & tamamode::Document);
    ShowReport();
  } else if ((TamaDispMode & tamamode::StockOrder) && TamaFocusKey != 0) {
    // A lookup result below 1 still gives row 1 as the top row.
    TamaViewState.TamaTopRow = std::max(1, TamaCodeFind(TamaFocusKey));
    ShowReport();
  } else {
    TamaGridDisp();
  }
}

// The printing bit of the display mode while a job runs, cleared however it ends.
struct PrintingBit {
  PrintingBit() { TamaDispMode |= tamamode::Printing; }
  ~PrintingBit() { TamaDispMode &= ~tamamode::Printing; }
};

}  // namespace

void TamaPrint(bool whole, bool nearai) {
  TamaAssistStateType& a = TamaState.Assist;
  TamaPrintJob job;
  job.grid = TamaGrid;
  job.dispMode = TamaDispMode & ~tamamode::Printing;
  job.pair = SayaTamaMode == 1;
  job.nearai = nearai;
  job.viewFlags = TamaViewFlags;
  job.linkDetail = TamaAitaiShosai == 1;
  job.periodStart = a.TamaZeimuFrom;
  job.periodEnd = a.TamaZeimuTo;
  job.periodLabel = TamaViewState.LabelTamaDir;
  job.closingYear = TamaKessanYear;
  job.closingMonth = TamaKessanMonth;
  job.shiteibi = TamaShiteibiKessan == 1;
  job.today = platform::Today();
  job.account = TamaViewState.KozaEditText;
  job.whole = whole;
  job.duplexAsked = a.TamaRyomen == 1;
  job.startLine = a.TamaPrintStartLine;
  job.endLine = a.TamaPrintEndLine;
  TamaPrintRangeFix(job);
  if (!whole) {
    // The range as it stands after TamaPrintRangeFix is stored before the question, so it stays
    // even when the user answers no. A whole print leaves the stored range alone.
    a.TamaPrintStartLine = job.startLine;
    a.TamaPrintEndLine = job.endLine;
  }
  if (!platform::AskYesNo(TamaPrintConfirmText(job), kCaption)) return;
  a.TamaLinesPerPage = TamaPrintLinesPerPageOf(job.dispMode);
  platform::Status st;
  {
    // The inner block ends the printing bit before AfterPrint reads the mode and redraws.
    PrintingBit bit;
    platform::DialogAsker ask;
    st = TamaPrintRun(ask, job);
  }
  // Runs after a failed job as well, so the view is back before the status is reported.
  AfterPrint();
  platform::ReportStatus(st, kCaption);
}

void RegisterTamaPrintCommands() {
  nav::Register(nav::TamaPrintAll, [] { platform::RunCommand([] { TamaPrint(true); }); });
  nav::Register(nav::TamaPrintRange, [] { platform::RunCommand([] { TamaPrint(false); }); });
  nav::Register(nav::TamaPrintLastPage, [] { platform::RunCommand([] { TamaPrint(false); }); });
  nav::Register(nav::TamaNearaiPrint, [] { platform::RunCommand([] { TamaPrint(false, true); }); });
  nav::Register(nav::TamaPrintSettei, [] { platform::Printer().SetupDialog(); });
  nav::Register(nav::TamaZeimuSinkokuDisp, [](int32_t document) {
    TamaZeimuSinkokuDisp(document != 0);
    ShowReport();
  });
  nav::Register(nav::TamaHaitouTyoseiDisp, [](int32_t document) {
    TamaHaitouTyoseiDisp(document != 0);
    ShowReport();
  });
  nav::Register(nav::TamaHaitouCsvWrite, [] {
    std::string path;
    const platform::Status st = TamaHaitouCsvWrite(path);
    // the book is in stock order now: the screen follows it
    if (!(TamaDispMode & tamamode::Reports)) TamaGridDisp();
    // The grid was redrawn before this test, so the screen follows the new order even when the
    // write failed.
    if (!st) {
      platform::ReportStatus(st, kCaption);
      return;
    }
    platform::ShowMessage(path + "\r\r" + "終わったよ！", kCaption);
  });
}
