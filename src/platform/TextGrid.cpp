/*
 * Stores the texts column by column. SetSize changes the counts, cells and widths together, and
 * the other methods rely on them agreeing. Writing past the edge grows the grid through SetSize,
 * while the const Cell returns a shared empty string.
 */
#include "platform/TextGrid.h"

#include <algorithm>

void TextGrid::SetSize(int colCount, int rowCount) {
  colCount = std::max(colCount, 0);
  rowCount = std::max(rowCount, 0);
  cols_.resize(static_cast<size_t>(colCount));
  for (auto& c : cols_) c.resize(static_cast<size_t>(rowCount));
  // Only new columns get width 64; existing ones keep theirs.
  widths_.resize(static_cast<size_t>(colCount), 64);
  colCount_ = colCount;
  rowCount_ = rowCount;
}

const std::string& TextGrid::Cell(int col, int row) const {
  static const std::string empty;
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return empty;
  return cols_[static_cast<size_t>(col)][static_cast<size_t>(row)];
}

// Growing may move the cells, so don't hold an earlier reference across this call.
std::string& TextGrid::Cell(int col, int row) {
  if (col < 0) col = 0;
  if (row < 0) row = 0;
  if (col >= colCount_ || row >= rowCount_) SetSize(std::max(colCount_, col + 1), std::max(rowCount_, row + 1));
  return cols_[static_cast<size_t>(col)][static_cast<size_t>(row)];
}

int TextGrid::ColWidth(int col) const {
  if (col < 0 || col >= colCount_) return 0;
  return widths_[static_cast<size_t>(col)];
}

void TextGrid::SetColWidth(int col, int width) {
  if (col < 0) return;
  if (col >= colCount_) SetSize(col + 1, rowCount_);
  widths_[static_cast<size_t>(col)] = width;
}

void TextGrid::WidenCol(int col, int width) {
  if (ColWidth(col) < width) SetColWidth(col, width);
}

void TextGrid::ClearRow(int row) {
  if (row < 0 || row >= rowCount_) return;
  for (auto& c : cols_) c[static_cast<size_t>(row)].clear();
}

void TextGrid::ClearBody() {
  for (int r = FixedRows; r < rowCount_; ++r) ClearRow(r);
  // The rows were emptied first because the one body row kept here would otherwise show its old
  // text.
  SetRowCount(FixedRows + 1);
}

void TextGrid::AddRows(int n, int& cursor, int growBy) {
  for (int i = 0; i < n; ++i) {
    ++cursor;
    // With 5 rows, cursor moving to 5 and growBy 20, the grid grows to 25 rows; growBy must be at
    // least 1 for the cursor's row to exist.
    if (rowCount_ <= cursor) SetRowCount(cursor + growBy);
    ClearRow(cursor);
  }
}
