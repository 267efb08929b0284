#pragma once
// The status-group order of a stock list: attention stocks, held stocks,
// margin positions, the released and remaining stocks, formerly held stocks
// (mode 1; any other mode reverses it), each group in code order.
#include <cstdint>
#include <string>

void MeigaraJyotaiSort(int32_t count, uint8_t mode);

// A click on the stock list's header row: orders the current list by the
// clicked column (the column's header text decides for columns 11 to 19) and
// says what the window does next. Cells are read from the grid's body rows
// (entry i in body row i); a cell that is no number keys as 0. The list is
// reordered in memory only; the current stock stays current, at its new place.
class TextGrid;
struct HeaderSortOutcome {
  bool Reshow = false;           // show the basic list again
  bool RewriteSimDates = false;  // then column 11 from the keys (SimDateColumnRewrite)
};
HeaderSortOutcome MeigaraHeaderSort(int col, const TextGrid& grid);
// Column 11 of every row of the basic list as "YY/MM/DD" of the entry's key.
void SimDateColumnRewrite(TextGrid& grid);

// Keys read from cell texts (exposed for the tests).
int32_t PercentKey(const std::string& text, int32_t factor = 10);
int32_t MultipleKey(const std::string& text, int32_t factor);
int32_t SimDateKey(const std::string& text);
