#include "platform/ui/TextGridView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <unordered_map>

#include "platform/ui/QtCanvas.h"

namespace platform {

namespace {
constexpr Color kLineColor = 0xC0C0C0;     // grid lines
constexpr Color kSelectBack = clHighlight;
constexpr Color kSelectText = clHighlightText;
constexpr int kTextPad = 4;  // DrawOn keeps the text 2 px off either edge

// The next character of UTF-8 text at `i` (a stray byte counts as itself).
char32_t NextChar(const std::string& t, size_t& i) {
  const auto b = static_cast<unsigned char>(t[i++]);
  const int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  char32_t ch = more ? b & (0x3F >> more) : b;
  for (int k = 0; k < more && i < t.size(); ++k) ch = (ch << 6) | (static_cast<unsigned char>(t[i++]) & 0x3F);
  return ch;
}
}  // namespace

TextGridView::TextGridView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  horizontalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setSingleStep(1);
  viewport()->setAutoFillBackground(false);
}

void TextGridView::SetGrid(const TextGrid* grid) {
  grid_ = grid;
  endKeep_ = -1;
  topRow_ = grid_ ? grid_->FixedRows : 0;
  leftCol_ = grid_ ? grid_->FixedCols : 0;
  col_ = row_ = -1;
  Refresh();
}

void TextGridView::SetDefaultRowHeight(int h) {
  rowHeight_ = std::max(1, h);
  Refresh();
}

void TextGridView::SetCellFont(const std::string& name, int height) {
  fontName_ = name;
  fontHeight_ = height;
  Refresh();
}

int TextGridView::ColWidth(int col) const {
  if (!grid_ || col < 0 || col >= grid_->ColCount()) return 0;
  const int model = grid_->ColWidth(col);
  if (model <= 0) return 0;
  if (col < static_cast<int>(widths_.size())) return std::max(model, widths_[col]);
  return model;
}

// A column is as wide as the model says, or as its widest text needs. Most
// cells are passed over by an upper bound from the bold advances of their
// characters; only those near the edge are measured in their own font.
void TextGridView::FitColumns() {
  widths_.clear();
  if (!grid_) return;
  const int cols = grid_->ColCount(), rows = grid_->RowCount();
  QtCanvas plain(1, 1), bold(1, 1);
  for (QtCanvas* cv : {&plain, &bold}) {
    cv->SetFontName(fontName_);
    cv->SetFontHeight(fontHeight_);
  }
  bold.SetFontBold(true);
  std::unordered_map<char32_t, int> advance;
  auto bound = [&](const std::string& t) {
    int w = 0, n = 0;
    for (size_t i = 0; i < t.size(); ++n) {
      const size_t from = i;
      const char32_t ch = NextChar(t, i);
      auto it = advance.find(ch);
      if (it == advance.end()) it = advance.emplace(ch, bold.TextWidth(t.substr(from, i - from))).first;
      w += it->second;
    }
    return w + n / 2 + 1;  // rounding of fractional advances
  };
  std::vector<int> widths(cols, 0);
  for (int c = 0; c < cols; ++c) {
    int w = grid_->ColWidth(c);
    if (w <= 0) continue;
    for (int r = 0; r < rows; ++r) {
      const std::string& t = grid_->Cell(c, r);
      if (t.empty() || bound(t) + kTextPad <= w) continue;
      QtCanvas& cv = CellStyle(c, r).bold ? bold : plain;
      w = std::max(w, cv.TextWidth(t) + kTextPad);
    }
    widths[c] = w;
  }
  widths_ = std::move(widths);
}

void TextGridView::SetColAlign(int col, GridAlign align) {
  if (col < 0) return;
  if (static_cast<int>(align_.size()) <= col) align_.resize(col + 1, GridAlign::Left);
  align_[col] = align;
  viewport()->update();
}

void TextGridView::Refresh() {
  FitColumns();
  if (grid_) {
    const int rows = grid_->RowCount(), cols = grid_->ColCount();
    const int maxTop = std::max(grid_->FixedRows, rows - std::max(1, VisibleRowCount()));
    topRow_ = std::clamp(endKeep_ >= 0 ? endKeep_ : topRow_, grid_->FixedRows, maxTop);
    leftCol_ = std::clamp(leftCol_, grid_->FixedCols, std::max(grid_->FixedCols, cols - 1));
    if (row_ >= rows) row_ = rows - 1;
    if (col_ >= cols) col_ = cols - 1;
    if (row_ >= 0 && row_ < grid_->FixedRows) row_ = -1;
  } else {
    col_ = row_ = -1;
  }
  UpdateScrollBars();
  viewport()->update();
}

std::vector<int> TextGridView::ColumnX() const {
  std::vector<int> xs;
  if (!grid_) return xs;
  xs.assign(grid_->ColCount(), -1);
  int x = 0;
  for (int c = 0; c < grid_->FixedCols && c < grid_->ColCount(); ++c) {
    if (ColWidth(c) <= 0) continue;
    xs[c] = x;
    x += ColWidth(c) + 1;
  }
  for (int c = leftCol_; c < grid_->ColCount(); ++c) {
    if (ColWidth(c) <= 0) continue;
    xs[c] = x;
    x += ColWidth(c) + 1;
  }
  return xs;
}

int TextGridView::GridWidth() const {
  if (!grid_) return 0;
  int w = 0;
  for (int c = 0; c < grid_->ColCount(); ++c)
    if (ColWidth(c) > 0) w += ColWidth(c) + 1;
  return w;
}

int TextGridView::GridHeight() const { return grid_ ? grid_->RowCount() * (rowHeight_ + 1) : 0; }

int TextGridView::VisibleRowCount() const {
  if (!grid_) return 0;
  const int body = viewport()->height() - grid_->FixedRows * (rowHeight_ + 1);
  return std::max(0, body / (rowHeight_ + 1));
}

void TextGridView::SetTopRow(int row) {
  endKeep_ = -1;
  TopRowApply(row);
}

void TextGridView::ShowEnd(int keep) {
  endKeep_ = std::max(0, keep);
  TopRowApply(endKeep_);
}

void TextGridView::TopRowApply(int row) {
  if (!grid_) return;
  const int maxTop = std::max(grid_->FixedRows, grid_->RowCount() - std::max(1, VisibleRowCount()));
  topRow_ = std::clamp(row, grid_->FixedRows, maxTop);
  UpdateScrollBars();
  viewport()->update();
}

void TextGridView::SetCurrent(int col, int row) {
  if (!grid_) return;
  if (row < grid_->FixedRows || row >= grid_->RowCount()) row = -1;
  if (col < 0 || col >= grid_->ColCount()) col = -1;
  col_ = col;
  row_ = row;
  if (row_ >= 0) {
    const int visible = std::max(1, VisibleRowCount());
    if (row_ < topRow_) SetTopRow(row_);
    else if (row_ >= topRow_ + visible) SetTopRow(row_ - visible + 1);
  }
  viewport()->update();
}

bool TextGridView::CellAt(QPoint p, int* col, int* row) const {
  if (!grid_ || p.x() < 0 || p.y() < 0) return false;
  const auto xs = ColumnX();
  int c = -1;
  for (int i = 0; i < static_cast<int>(xs.size()); ++i) {
    if (xs[i] < 0) continue;
    if (p.x() >= xs[i] && p.x() < xs[i] + ColWidth(i) + 1) {
      c = i;
      break;
    }
  }
  if (c < 0) return false;
  const int band = p.y() / (rowHeight_ + 1);
  int r;
  if (band < grid_->FixedRows) r = band;
  else r = topRow_ + band - grid_->FixedRows;
  if (r >= grid_->RowCount()) return false;
  if (col) *col = c;
  if (row) *row = r;
  return true;
}

QRect TextGridView::CellRect(int col, int row) const {
  if (!grid_ || col < 0 || col >= grid_->ColCount() || row < 0 || row >= grid_->RowCount()) return {};
  const auto xs = ColumnX();
  if (xs[col] < 0) return {};
  int band;
  if (row < grid_->FixedRows) band = row;
  else if (row < topRow_) return {};
  else band = grid_->FixedRows + row - topRow_;
  const int y = band * (rowHeight_ + 1);
  if (y >= viewport()->height()) return {};
  return QRect(xs[col], y, ColWidth(col), rowHeight_);
}

GridCellStyle TextGridView::CellStyle(int col, int row) const {
  GridCellStyle s;
  if (col < static_cast<int>(align_.size())) s.align = align_[col];
  if (row < grid_->FixedRows || col < grid_->FixedCols) s.back = clBtnFace;
  if (StyleOf) s = StyleOf(col, row);
  return s;
}

void TextGridView::DrawOn(Canvas& cv) const {
  const int W = cv.Width(), H = cv.Height();
  cv.SetBrushStyle(BrushStyle::Solid);
  cv.SetBrushColor(clBtnFace);
  cv.FillRect(Rect{0, 0, W, H});
  if (!grid_) return;
  cv.SetFontName(fontName_);
  cv.SetFontHeight(fontHeight_);
  const auto xs = ColumnX();
  const int rows = grid_->RowCount();
  auto drawRow = [&](int r, int y) {
    for (int c = 0; c < grid_->ColCount(); ++c) {
      if (xs[c] < 0 || xs[c] >= W) continue;
      const int w = ColWidth(c);
      GridCellStyle st = CellStyle(c, r);
      const bool fixed = r < grid_->FixedRows || c < grid_->FixedCols;
      const bool selected = !fixed && r == row_ && (RowSelect || c == col_);
      Color back = selected ? kSelectBack : st.back;
      Color text = selected ? kSelectText : st.text;
      cv.SetBrushStyle(BrushStyle::Solid);
      cv.SetBrushColor(back);
      cv.FillRect(Rect{xs[c], y, xs[c] + w, y + rowHeight_});
      cv.SetBrushColor(kLineColor);
      cv.FillRect(Rect{xs[c] + w, y, xs[c] + w + 1, y + rowHeight_ + 1});
      cv.FillRect(Rect{xs[c], y + rowHeight_, xs[c] + w + 1, y + rowHeight_ + 1});
      const std::string& t = grid_->Cell(c, r);
      if (t.empty()) continue;
      cv.SetFontBold(st.bold);
      cv.SetFontColor(text);
      const int tw = cv.TextWidth(t);
      const int th = cv.TextHeight(t);
      int tx = xs[c] + 2;
      if (st.align == GridAlign::Right) tx = xs[c] + w - 2 - tw;
      else if (st.align == GridAlign::Center) tx = xs[c] + (w - tw) / 2;
      cv.SetClip(Rect{xs[c], y, xs[c] + w, y + rowHeight_});
      cv.SetBrushStyle(BrushStyle::Clear);
      cv.TextOut(tx, y + (rowHeight_ - th) / 2, t);
      cv.ClearClip();
    }
  };
  int y = 0;
  for (int r = 0; r < grid_->FixedRows && r < rows; ++r, y += rowHeight_ + 1) drawRow(r, y);
  for (int r = topRow_; r < rows && y < H; ++r, y += rowHeight_ + 1) drawRow(r, y);
}

QImage TextGridView::RenderImage() const {
  QtCanvas cv(std::max(1, viewport()->width()), std::max(1, viewport()->height()), clBtnFace);
  DrawOn(cv);
  return cv.Image();
}

void TextGridView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  QtCanvas cv(&p);
  DrawOn(cv);
}

void TextGridView::UpdateScrollBars() {
  syncing_ = true;
  if (grid_) {
    const int bodyRows = grid_->RowCount() - grid_->FixedRows;
    const int visible = std::max(1, VisibleRowCount());
    verticalScrollBar()->setRange(0, std::max(0, bodyRows - visible));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setValue(topRow_ - grid_->FixedRows);
    // Horizontal: one step per body column while the grid is wider than the view.
    const bool wide = GridWidth() > viewport()->width();
    const int bodyCols = grid_->ColCount() - grid_->FixedCols;
    horizontalScrollBar()->setRange(0, wide ? std::max(0, bodyCols - 1) : 0);
    horizontalScrollBar()->setValue(leftCol_ - grid_->FixedCols);
  } else {
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setRange(0, 0);
  }
  syncing_ = false;
}

void TextGridView::scrollContentsBy(int, int) {
  if (syncing_ || !grid_) return;
  endKeep_ = -1;  // the user scrolled
  topRow_ = grid_->FixedRows + verticalScrollBar()->value();
  leftCol_ = grid_->FixedCols + horizontalScrollBar()->value();
  viewport()->update();
}

void TextGridView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // a top row asked for before the view had its size: rows hidden above
  // with room below would leave no way to scroll back to them
  if (grid_) TopRowApply(endKeep_ >= 0 ? endKeep_ : topRow_);
  UpdateScrollBars();
}

void TextGridView::mousePressEvent(QMouseEvent* e) {
  int c, r;
  if (!CellAt(e->position().toPoint(), &c, &r)) return;
  if (r < grid_->FixedRows) {
    emit HeaderClicked(c);
    return;
  }
  SetCurrent(c, r);
  if (e->button() == Qt::LeftButton) emit CellClicked(c, r);
}

// The second press of a double click is no second click.
void TextGridView::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

void TextGridView::keyPressEvent(QKeyEvent* e) {
  if (!grid_ || e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
    e->ignore();
    return;
  }
  int c = col_ < 0 ? grid_->FixedCols : col_;
  int r = row_ < 0 ? grid_->FixedRows : row_;
  const int page = std::max(1, VisibleRowCount());
  switch (e->key()) {
    case Qt::Key_Up: r = std::max(grid_->FixedRows, r - 1); break;
    case Qt::Key_Down: r = std::min(grid_->RowCount() - 1, r + 1); break;
    case Qt::Key_PageUp: r = std::max(grid_->FixedRows, r - page); break;
    case Qt::Key_PageDown: r = std::min(grid_->RowCount() - 1, r + page); break;
    case Qt::Key_Left:
      do --c; while (c >= grid_->FixedCols && ColWidth(c) <= 0);
      if (c < grid_->FixedCols) return;
      break;
    case Qt::Key_Right:
      do ++c; while (c < grid_->ColCount() && ColWidth(c) <= 0);
      if (c >= grid_->ColCount()) return;
      break;
    default:
      e->ignore();  // function keys and the rest belong to the window
      return;
  }
  SetCurrent(c, r);
}

}  // namespace platform
