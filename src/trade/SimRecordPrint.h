#pragma once
// Printing the results book: the trade grid as a ruled table (stocks on
// portrait pages, pairs on landscape pages with the pair simulation's
// conditions below), and the pair-list summary grid on landscape pages.
// 75 rows a page; the pages go to the printer service.
#include <string>
#include <vector>

#include "platform/Asker.h"
#include "platform/Status.h"

namespace platform {
class Canvas;
}

// The rows of the summary print at most; later rows are left out (and said so).
constexpr int SimSummaryPrintMax = 150;

// Prints the trade grid. "印刷データーが有りません。印刷を終了します。" when the
// first cell is empty (nothing printed). A print dialog the user cancels is
// told through `ask` and is no failure.
platform::Status SimRecordPrint(platform::Asker& ask);
// Prints the summary grid; notice: what the user is told besides (rows left
// out), set only when the summary was printed.
platform::Status SimRecordSummaryPrint(platform::Asker& ask, std::string* notice = nullptr);

// The pair text of a page heading: the two codes with the smaller first, or
// code A alone without a code B.
std::string SimRecordPrintPairText(const std::string& codeA, const std::string& codeB);
// A name cut to its first n bytes as the printer counts them (Shift-JIS).
std::string SimRecordPrintCut(const std::string& text, size_t bytes);
// The conditions text lines of the pair simulation, column by column
// (column x offset, lines) as printed below a pair table.
struct SimConditionColumn {
  int x;
  std::vector<std::string> lines;
};
std::vector<SimConditionColumn> SimRecordConditionColumns(bool legend);
