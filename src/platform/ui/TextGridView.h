#pragma once
// A table window's grid: shows a TextGrid model (platform/TextGrid.h) and sends
// clicks and the current cell back. The view owns no data; after the core
// changed the model, the window calls Refresh().
//
// Layout: column widths are the model's (0 or -1 hides a column), widened
// where a cell's text (titles included) needs more in the cell font, so no
// figure is cut; every row is DefaultRowHeight() high; one-pixel grid lines between cells. The model's
// FixedRows stay at the top and FixedCols at the left while the body scrolls.
// Cells are drawn through a platform Canvas, so a test can render the view
// into an image (RenderTo) and probe it.
#include <QAbstractScrollArea>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Canvas.h"
#include "platform/TextGrid.h"

namespace platform {

enum class GridAlign : uint8_t { Left, Right, Center };

struct GridCellStyle {
  Color text = clBlack;
  Color back = clWindow;  // body cells; fixed cells default to clBtnFace
  bool bold = false;
  GridAlign align = GridAlign::Left;
};

class TextGridView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TextGridView(QWidget* parent = nullptr);

  // The model shown; not owned. nullptr shows an empty grid.
  void SetGrid(const TextGrid* grid);
  const TextGrid* Grid() const { return grid_; }
  // The model changed: scroll ranges, current cell kept inside, repaint.
  void Refresh();

  int DefaultRowHeight() const { return rowHeight_; }
  void SetDefaultRowHeight(int h);
  // Font of the cells (name as the program uses it, height as a Canvas font height).
  void SetCellFont(const std::string& name, int height);
  const std::string& CellFontName() const { return fontName_; }
  int CellFontHeight() const { return fontHeight_; }

  // Per-column alignment (default left); StyleOf, when set, decides per cell.
  void SetColAlign(int col, GridAlign align);
  std::function<GridCellStyle(int col, int row)> StyleOf;

  // Scrolling: the first body row and first body column shown, as absolute
  // indexes of the model (TopRow() >= FixedRows, the column >= FixedCols).
  int TopRow() const { return topRow_; }
  void SetTopRow(int row);
  // Shows the end of the grid (its last row at the bottom) without scrolling
  // row `keep` out at the top; kept while the view changes size, until the
  // user scrolls or SetTopRow moves the view.
  void ShowEnd(int keep);
  // Body rows that fit completely in the view.
  int VisibleRowCount() const;

  // The current cell (-1 when none). RowSelect highlights the whole row.
  int Col() const { return col_; }
  int Row() const { return row_; }
  void SetCurrent(int col, int row);  // scrolls it into view
  bool RowSelect = false;

  // Viewport coordinates. CellAt is false outside every cell.
  bool CellAt(QPoint p, int* col, int* row) const;
  QRect CellRect(int col, int row) const;  // empty when the cell is not shown
  // The width a column is shown with: the model's, or what its widest text
  // needs where that is more; 0 for a hidden column.
  int ColWidth(int col) const;
  // Width of all visible columns with their lines (what the grid needs).
  int GridWidth() const;
  int GridHeight() const;

  // Draws the visible part onto a canvas of the viewport's size.
  void DrawOn(Canvas& canvas) const;
  // The viewport as an image (tests, screenshots).
  QImage RenderImage() const;

 signals:
  // A click on a body cell (it also becomes the current cell).
  void CellClicked(int col, int row);
  // A click on a fixed (title) row; the column clicked.
  void HeaderClicked(int col);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // Column x positions in viewport coordinates for the columns shown (-1: not shown).
  std::vector<int> ColumnX() const;
  // Measures every cell and sets the shown column widths.
  void FitColumns();
  void UpdateScrollBars();
  // The top row clamped so that the view shows no empty band below the grid.
  void TopRowApply(int row);
  GridCellStyle CellStyle(int col, int row) const;

  const TextGrid* grid_ = nullptr;
  int rowHeight_ = 18;
  std::string fontName_ = "ＭＳ ゴシック";
  int fontHeight_ = -12;
  std::vector<GridAlign> align_;
  std::vector<int> widths_;  // shown column widths, FitColumns
  int topRow_ = 1;
  int leftCol_ = 0;
  int col_ = -1;
  int row_ = -1;
  bool syncing_ = false;
  int endKeep_ = -1;  // ShowEnd's row while it holds
};

}  // namespace platform
