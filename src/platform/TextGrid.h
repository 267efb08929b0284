#pragma once
// A grid of text cells, the model behind every table window (the position
// book, the stock lists, the results). The core fills it cell by cell as the
// texts are to be shown; a window only draws it and sends edits back.
//
// Cells are addressed column first, as Cell(col, row). Row 0 holds the column
// titles when FixedRows is 1. A column whose width is 0 or -1 is hidden. The
// row count may grow while rows are added; AddRows keeps the rows below the
// cursor empty.
#include <cstdint>
#include <string>
#include <vector>

class TextGrid {
 public:
  TextGrid() = default;
  TextGrid(int colCount, int rowCount) { SetSize(colCount, rowCount); }

  // New size; cells inside both the old and the new size are kept.
  void SetSize(int colCount, int rowCount);
  void SetColCount(int n) { SetSize(n, rowCount_); }
  void SetRowCount(int n) { SetSize(colCount_, n); }
  int ColCount() const { return colCount_; }
  int RowCount() const { return rowCount_; }

  int FixedRows = 1;
  int FixedCols = 0;

  // The cell's text; an address outside the grid reads "" (and writing there
  // grows the grid to hold it).
  const std::string& Cell(int col, int row) const;
  std::string& Cell(int col, int row);
  void Set(int col, int row, std::string text) { Cell(col, row) = std::move(text); }

  // Column widths in pixels: 0 or -1 hides the column.
  int ColWidth(int col) const;
  void SetColWidth(int col, int width);
  bool ColVisible(int col) const { return ColWidth(col) > 0; }
  // Widens the column to at least `width`.
  void WidenCol(int col, int width);

  // Empties every cell of a row (titles included when row is 0).
  void ClearRow(int row);
  // Empties every cell below the fixed rows and sets the row count to
  // FixedRows + 1 (one empty body row, as a table window shows it).
  void ClearBody();
  // Advances the row cursor `n` times; whenever the grid has fewer rows than
  // the cursor needs, grows it by the cursor + `growBy` rows; each new row
  // under the cursor starts empty.
  void AddRows(int n, int& cursor, int growBy = 20);

 private:
  int colCount_ = 0;
  int rowCount_ = 0;
  std::vector<std::vector<std::string>> cols_;  // cols_[col][row]
  std::vector<int> widths_;
};
