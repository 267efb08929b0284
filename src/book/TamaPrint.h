#pragma once
// Printing what the book window's grid shows, in the layout of its display
// mode: the book, the pair book, the monthly and yearly closings, the
// tax-filing and dividend reports (landscape, 50 lines a page) and the
// submission documents (portrait, 100 lines a page, page numbers at the
// foot); whole or a range of lines; one-sided or duplex. Each page has a
// header (title, account, period or closing, print date, page number) and a
// ruled table whose columns are the grid's visible columns scaled to the
// page width (book/PrintFrame.h).
//
// The job prints from a copy of the grid and never changes the grid; the
// paper, orientation and duplex of the printer are set for the job only and
// put back afterwards, also when the job fails.
#include <cstdint>
#include <string>

#include "platform/Asker.h"
#include "platform/Status.h"
#include "platform/TextGrid.h"

// What is printed, tested in this order.
enum class TamaPrintKind { Document, Zeimu, Haitou, PairNearai, Pair, Book };

struct TamaPrintJob {
  TextGrid grid;              // what the window shows
  int32_t dispMode = 1;       // TamaDispMode
  bool pair = false;          // the pair book
  bool nearai = false;        // started from 未決裁値洗印刷
  uint8_t viewFlags = 0;      // TamaViewFlags: 1 carry-over shown, 2 period-before shown
  bool linkDetail = false;    // link-detail columns 29..32 shown
  int32_t periodStart = 0, periodEnd = 0;  // the report's period
  std::string periodLabel;    // the report's period label
  int32_t closingYear = 0, closingMonth = 0;
  bool shiteibi = false;      // closing on a chosen day
  int32_t today = 0;
  std::string account;        // the book's account name as the window shows it
  bool whole = true;          // the whole book, else the range below
  bool duplexAsked = true;
  int32_t startLine = 0, endLine = 0;  // range of grid rows
  // Set by the job: pages printed, and whether it printed on both sides.
  int32_t linesPerPage = 50;
  int32_t firstPageNo = 1;
  int32_t pages = 0;
  bool duplexOn = false;
};

TamaPrintKind TamaPrintKindOf(const TamaPrintJob& job);
// The question asked before printing (lines separated by CR).
std::string TamaPrintConfirmText(const TamaPrintJob& job);
// The account text of the header: "一般" -> "一般口座", "一般口" -> "一般口座".
std::string TamaPrintAccountText(const std::string& koza);
// 100 for the submission document, else 50.
int32_t TamaPrintLinesPerPageOf(int32_t dispMode);
// The rows to print: a pair-book range is widened to whole pairs; a whole
// print runs from row 1 to the end of the view's table.
void TamaPrintRangeFix(TamaPrintJob& job);
// Prints the job on the installed printer. Sets linesPerPage, firstPageNo,
// pages and duplexOn. Fails when no document could be begun or ended; a
// print dialog the user cancelled is told through `ask` and is no failure.
platform::Status TamaPrintRun(platform::Asker& ask, TamaPrintJob& job);
