#pragma once
// The stock list window on a pair list: clicks on the pair grid (open the pair
// in the spread chart; correct position numbers, pair codes, leg marks, unit
// counts and dates), the header sorts, the parallel ordering, the release of
// the data-fixed mark and the import of pairs from a delimited text file.
// Pair changes are saved at once: the whole list through its atomic save,
// unit counts record by record in one transaction.
#include <cstdint>
#include <string>
#include <vector>

#include "lists/ListClick.h"
#include "platform/Status.h"

// The pair grid's mouse-up on a body cell (row >= 1): the cell's command runs
// on the row's pair; the row becomes current only when the spread chart opens
// on it, any other click leaves the chart's pair current. The row is kept as
// the view's row (SayaListViewRow).
platform::Result<ListClickOutcome> SayaGridMouseUp(const ListClick& click);

// A click on the pair grid's header row: orders the pairs by the column
// (keys read from the pair records or the grid's cells), saves the list and
// asks for it to be shown again (SayaListShow); None when the column does
// not sort. Columns 2, 3 and 5 are the pair view's own orderings. The pair
// the spread chart draws stays current at its new row.
platform::Result<ListClickOutcome> SayaHeaderClick(int col, uint8_t keys);

// "平行ＳＯＲＴ": the pairs keyed by their legs' buy and sell candidate marks
// (1 both buy, 2 both sell, 3 one of each, 4 any other), ordered, saved.
// HeikouKeysShow writes each pair's key into column 0 of the grid shown after.
platform::Status MenuHeikouSelct();
void HeikouKeysShow();
// "固定解除": the data-fixed mark of every pair cleared (saved with the list later).
void MenuKoteiKaijyo();

// The pair import ("鞘銘柄CSV File読込"): asks the file and whether it
// replaces the open list or is added to it, then SayaPairImport. False when
// the user cancelled.
platform::Result<bool> CSVMeigaraRead(const ListAsk& ask);

// Reads pairs from a tab- or comma-separated Shift-JIS text file (entry date,
// code A, name A, code B, name B, exit date; a first line whose second field
// is no number is a header) and adds them to the open list, or to an empty
// list saved under `newPath` when it is not empty. All or nothing: a field
// that does not read, a Pause (RunFlag cleared) or a failed save leaves the
// list, its count and SayaListPath as they were. Lines whose leg is not in
// the stock list are left out with a notice. Gives the pairs added.
platform::Result<int32_t> SayaPairImport(const std::string& file, const std::string& newPath, const ListAsk& ask);
