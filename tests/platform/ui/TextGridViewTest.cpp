#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QTest>

#include "platform/ui/QtCanvas.h"
#include "platform/ui/TextGridView.h"

using namespace platform;

namespace {

// Four columns (the second hidden), a title row and 50 body rows.
TextGrid MakeGrid() {
  TextGrid g(4, 51);
  g.FixedRows = 1;
  g.SetColWidth(0, 40);
  g.SetColWidth(1, 0);
  g.SetColWidth(2, 60);
  g.SetColWidth(3, 30);
  for (int c = 0; c < 4; ++c) g.Set(c, 0, "T" + std::to_string(c));
  for (int r = 1; r < 51; ++r) g.Set(0, r, std::to_string(r));
  return g;
}

struct View {
  TextGrid grid = MakeGrid();
  TextGridView view;
  View() {
    view.setFrameShape(QFrame::NoFrame);
    view.SetDefaultRowHeight(18);
    view.SetGrid(&grid);
    view.resize(200, 19 * 11 + 20);  // the title row and ten body rows fit
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
};

TEST(TextGridView, CellsLieWhereTheWidthsPutThemAndHiddenColumnsTakeNoRoom) {
  View v;
  // Column 0 at 0..39, its line at 40; column 1 hidden; column 2 from 41.
  EXPECT_EQ(v.view.CellRect(0, 1), QRect(0, 19, 40, 18));
  EXPECT_TRUE(v.view.CellRect(1, 1).isEmpty());
  EXPECT_EQ(v.view.CellRect(2, 3), QRect(41, 3 * 19, 60, 18));
  EXPECT_EQ(v.view.CellRect(3, 0), QRect(102, 0, 30, 18));
  EXPECT_EQ(v.view.GridWidth(), 41 + 61 + 31);
  struct Case {
    QPoint p;
    bool inside;
    int col, row;
  } cases[] = {
      {{0, 0}, true, 0, 0},      {{39, 18}, true, 0, 0},   {{41, 19}, true, 2, 1},
      {{131, 19 * 5}, true, 3, 5}, {{133, 19}, false, 0, 0}, {{-1, 5}, false, 0, 0},
  };
  for (const auto& c : cases) {
    int col = -9, row = -9;
    EXPECT_EQ(v.view.CellAt(c.p, &col, &row), c.inside) << c.p.x() << "," << c.p.y();
    if (c.inside) {
      EXPECT_EQ(col, c.col) << c.p.x() << "," << c.p.y();
      EXPECT_EQ(row, c.row) << c.p.x() << "," << c.p.y();
    }
  }
}

TEST(TextGridView, ScrollingKeepsTheTitleRowAndFollowsTheCurrentRow) {
  View v;
  EXPECT_EQ(v.view.TopRow(), 1);
  const int visible = v.view.VisibleRowCount();
  ASSERT_GE(visible, 5);
  v.view.SetCurrent(0, 30);  // below the view: scrolled so row 30 is the last shown
  EXPECT_EQ(v.view.TopRow(), 30 - visible + 1);
  int col, row;
  ASSERT_TRUE(v.view.CellAt(QPoint(5, 5), &col, &row));
  EXPECT_EQ(row, 0);  // the title row stays
  ASSERT_TRUE(v.view.CellAt(QPoint(5, 19 + 5), &col, &row));
  EXPECT_EQ(row, v.view.TopRow());
  v.view.SetTopRow(1000);  // clamped: the last page
  EXPECT_EQ(v.view.TopRow(), 51 - visible);
  // The model shrinks: the view stays inside it.
  v.grid.SetRowCount(3);
  v.view.Refresh();
  EXPECT_EQ(v.view.Row(), 2);
  EXPECT_LE(v.view.TopRow(), 2);
}

TEST(TextGridView, ClicksReportHeaderAndBodyCellsAndKeysMoveTheCurrentCell) {
  View v;
  QSignalSpy header(&v.view, &TextGridView::HeaderClicked);
  QSignalSpy cell(&v.view, &TextGridView::CellClicked);
  QTest::mouseClick(v.view.viewport(), Qt::LeftButton, {}, QPoint(50, 5));
  ASSERT_EQ(header.count(), 1);
  EXPECT_EQ(header[0][0].toInt(), 2);
  EXPECT_EQ(cell.count(), 0);
  QTest::mouseClick(v.view.viewport(), Qt::LeftButton, {}, QPoint(110, 19 * 2 + 3));
  ASSERT_EQ(cell.count(), 1);
  EXPECT_EQ(cell[0][0].toInt(), 3);
  EXPECT_EQ(cell[0][1].toInt(), 2);
  EXPECT_EQ(v.view.Col(), 3);
  EXPECT_EQ(v.view.Row(), 2);
  QTest::keyClick(&v.view, Qt::Key_Left);  // over the hidden column to column 2
  EXPECT_EQ(v.view.Col(), 2);
  QTest::keyClick(&v.view, Qt::Key_Left);
  EXPECT_EQ(v.view.Col(), 0);
  QTest::keyClick(&v.view, Qt::Key_Up);
  QTest::keyClick(&v.view, Qt::Key_Up);  // not into the title row
  EXPECT_EQ(v.view.Row(), 1);
}

TEST(TextGridView, DrawsTitlesSelectionAndStylesWhereTheCellsAre) {
  View v;
  v.view.RowSelect = true;
  v.view.StyleOf = [](int col, int row) {
    GridCellStyle s;
    if (row == 0) s.back = clBtnFace;
    if (col == 3 && row == 4) s.back = clYellow;
    return s;
  };
  v.view.SetCurrent(0, 2);
  const QImage img = v.view.RenderImage();
  auto at = [&](QRect r) { return FromQColor(img.pixelColor(r.right() - 1, r.bottom() - 1)); };
  EXPECT_EQ(at(v.view.CellRect(3, 0)), SystemColorToRgb(clBtnFace));
  EXPECT_EQ(at(v.view.CellRect(3, 2)), SystemColorToRgb(clHighlight));  // the whole row
  EXPECT_EQ(at(v.view.CellRect(3, 4)), clYellow);
  EXPECT_EQ(at(v.view.CellRect(3, 3)), SystemColorToRgb(clWindow));
  // Some text pixels inside the first title cell.
  const QRect t = v.view.CellRect(0, 0);
  int dark = 0;
  for (int y = t.top(); y <= t.bottom(); ++y)
    for (int x = t.left(); x <= t.right(); ++x)
      if (img.pixelColor(x, y).lightness() < 100) ++dark;
  EXPECT_GT(dark, 5);
}


// A top row asked for before the view had its size, then the view grows:
// no rows stay hidden above an empty band, the bar says where the view is,
// and the wheel scrolls.
TEST(TextGridView, ATopRowSetBeforeTheViewHasItsSizeFollowsTheSize) {
  TextGrid grid = MakeGrid();
  TextGridView view;
  view.setFrameShape(QFrame::NoFrame);
  view.SetDefaultRowHeight(18);
  view.SetGrid(&grid);
  view.resize(200, 19 * 4 + 20);  // three body rows
  view.SetTopRow(45);
  view.resize(200, 19 * 31 + 20);  // thirty body rows
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const int visible = view.VisibleRowCount();
  ASSERT_GE(visible, 25);
  EXPECT_EQ(51 - visible, view.TopRow());
  EXPECT_EQ(view.TopRow() - 1, view.verticalScrollBar()->value());
  EXPECT_EQ(50 - visible, view.verticalScrollBar()->maximum());
  const int top = view.TopRow();
  QWheelEvent up(QPointF(20, 40), view.viewport()->mapToGlobal(QPointF(20, 40)), QPoint(), QPoint(0, 120),
                 Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view.viewport(), &up);
  EXPECT_LT(view.TopRow(), top);
}

// ShowEnd: the last row at the bottom, but never the kept row out at the
// top, through every change of size until the user scrolls.
TEST(TextGridView, ShowEndKeepsTheEndInViewAsTheViewChangesSize) {
  View v;
  auto lastTop = [&] { return 51 - v.view.VisibleRowCount(); };  // the top that shows row 50 last
  v.view.ShowEnd(45);
  EXPECT_EQ(lastTop(), v.view.TopRow());
  v.view.resize(200, 19 * 4 + 20);  // a few rows: row 45 stays in view at the top
  ASSERT_LT(45, lastTop());
  EXPECT_EQ(45, v.view.TopRow());
  v.view.resize(200, 19 * 41 + 20);  // many rows: the end again
  EXPECT_EQ(lastTop(), v.view.TopRow());
  EXPECT_EQ(v.view.TopRow() - 1, v.view.verticalScrollBar()->value());
  v.view.verticalScrollBar()->setValue(0);  // the user scrolls: the view stays there
  EXPECT_EQ(1, v.view.TopRow());
  v.view.resize(200, 19 * 31 + 20);
  EXPECT_EQ(1, v.view.TopRow());
}

// Dark pixels of a cell as drawn: the text's ink.
int GridInk(const QImage& img, const QRect& r) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (img.pixelColor(x, y).lightness() < 100) ++n;
  return n;
}

// A column keeps the width the model gives it unless a text needs more; then
// it is as wide as its widest text, titles and bold cells counted, and the
// figure is drawn whole, as in a column wide enough from the start.
TEST(TextGridView, ColumnsWidenToTheirWidestTextSoNoFigureIsCut) {
  struct Case {
    const char* what;
    int width;
    const char* title;
    const char* body;
    bool bold;
    GridAlign align;
    bool widened;
  } cases[] = {
      {"a cost of 12,500,000 in a narrow column", 30, "cost", "12,500,000", false, GridAlign::Right, true},
      {"a price of 27,678 cut on the right", 26, "price", "27,678", false, GridAlign::Left, true},
      {"a bold total", 40, "sum", "13,498,900", true, GridAlign::Right, true},
      {"a title wider than its figures", 20, "Quellen", "1", false, GridAlign::Left, true},
      {"a name in a column wide enough", 200, "name", "ベルモラ平均株価", false, GridAlign::Left, false},
  };
  const int n = static_cast<int>(std::size(cases));
  TextGrid grid(n + 1, 3);
  grid.SetColWidth(n, 0);  // hidden, however long its text
  grid.Set(n, 1, "a hidden column's very long text");
  for (int c = 0; c < n; ++c) {
    grid.SetColWidth(c, cases[c].width);
    grid.Set(c, 0, cases[c].title);
    grid.Set(c, 1, cases[c].body);
  }
  TextGridView view;
  view.setFrameShape(QFrame::NoFrame);
  view.StyleOf = [&](int col, int row) {
    GridCellStyle st;
    if (col < n) {
      st.bold = row == 1 && cases[col].bold;
      st.align = cases[col].align;
    }
    return st;
  };
  view.SetGrid(&grid);
  view.resize(1200, 100);
  QtCanvas measure(1, 1);
  measure.SetFontName(view.CellFontName());
  measure.SetFontHeight(view.CellFontHeight());
  const QImage img = view.RenderImage();
  int total = 0;
  for (int c = 0; c < n; ++c) {
    const Case& k = cases[c];
    SCOPED_TRACE(k.what);
    EXPECT_EQ(grid.ColWidth(c), k.width);  // the model is not changed
    const QRect cell = view.CellRect(c, 1);
    for (int r = 0; r < 2; ++r) {
      measure.SetFontBold(r == 1 && k.bold);
      EXPECT_LE(measure.TextWidth(grid.Cell(c, r)) + 4, view.CellRect(c, r).width()) << grid.Cell(c, r);
    }
    EXPECT_EQ(cell.width() > k.width, k.widened);
    total += cell.width() + 1;
    // the same figure in a column far wider: as much ink
    TextGrid wide(1, 2);
    wide.SetColWidth(0, 300);
    wide.Set(0, 1, k.body);
    TextGridView ref;
    ref.setFrameShape(QFrame::NoFrame);
    ref.StyleOf = [&](int, int row) {
      GridCellStyle st;
      st.bold = row == 1 && k.bold;
      return st;
    };
    ref.SetGrid(&wide);
    ref.resize(400, 100);
    EXPECT_EQ(GridInk(img, cell), GridInk(ref.RenderImage(), ref.CellRect(0, 1)));
  }
  EXPECT_TRUE(view.CellRect(n, 1).isEmpty());
  EXPECT_EQ(view.ColWidth(n), 0);
  EXPECT_EQ(view.GridWidth(), total);

  // the widths follow the texts on each refresh
  grid.Set(0, 1, "1");
  view.Refresh();
  EXPECT_EQ(view.ColWidth(0), 30);
  grid.Set(0, 2, "-2,147,483,648");
  view.Refresh();
  measure.SetFontBold(false);
  EXPECT_EQ(view.ColWidth(0), measure.TextWidth("-2,147,483,648") + 4);
}

}  // namespace
