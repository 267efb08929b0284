/*
 * Draws on small in-memory canvases and checks the result pixel by pixel, against sets worked out
 * by hand, a second canvas, or an image painted directly with QPainter. Drawn reduces a canvas to
 * the positions that no longer show the background, so shapes compare as plain sets. Pen, brush,
 * font, clip and mode are state held by the canvas and apply to later calls, and MoveTo sets where
 * the next LineTo starts. Later tests cover text cells, font substitution, colour conversion and
 * resizing, and canvases that wrap a painter or a PDF printer.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <random>

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "platform/ui/QtCanvas.h"

using namespace platform;

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Pixels that differ from the background colour.
Pixels Drawn(const QtCanvas& c, Color bg = clWhite) {
  // A pixel painted in exactly bg is not collected, so a stroke in the background colour looks the
  // same as no stroke. Only positions are kept; tests that care about the colour read it again
  // with GetPixel.
  Pixels out;
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x)
      if (c.GetPixel(x, y) != bg) out.insert({x, y});
  return out;
}

struct LineCase {
  int x1, y1, x2, y2;
  Pixels expected;
};

// A line owns its start pixel but not its end, so direction matters: (2,3) to (6,3) covers x 2 to
// 5, while the way back covers x 6 to 3. By the same rule a line to its own start draws nothing.
TEST(QtCanvasLines, ThinLinesAreExactAndLeaveOutTheLastPixel) {
  const LineCase cases[] = {
      {2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},          // right
      {6, 3, 2, 3, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},          // left
      {4, 1, 4, 5, {{4, 1}, {4, 2}, {4, 3}, {4, 4}}},          // down
      {4, 5, 4, 1, {{4, 5}, {4, 4}, {4, 3}, {4, 2}}},          // up
      {1, 1, 5, 5, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},          // diagonal
      {5, 1, 1, 5, {{5, 1}, {4, 2}, {3, 3}, {2, 4}}},          // anti-diagonal
      {3, 3, 4, 3, {{3, 3}}},                                  // one pixel
      {3, 3, 3, 3, {}},                                        // nothing
  };
  for (const LineCase& lc : cases) {
    // A new canvas for each case keeps the pixels of earlier lines out of the comparison.
    QtCanvas c(10, 10);
    c.SetPenColor(clBlack);
    c.MoveTo(lc.x1, lc.y1);
    c.LineTo(lc.x2, lc.y2);
    EXPECT_EQ(Drawn(c), lc.expected) << lc.x1 << "," << lc.y1 << " -> " << lc.x2 << "," << lc.y2;
    // The pen still moves to the end point although that pixel is left unpainted, so a following
    // LineTo starts there and paints it.
    EXPECT_EQ(c.PenPos().x, lc.x2);
    EXPECT_EQ(c.PenPos().y, lc.y2);
  }
}

TEST(QtCanvasLines, ShallowSlopeHasOnePixelPerColumnInColour) {
  QtCanvas c(40, 10);
  c.SetPenColor(clRed);
  c.MoveTo(0, 0);
  c.LineTo(30, 6);
  Pixels px = Drawn(c);
  // Thirty pixels in thirty different columns can only mean one pixel per column, x 0 to 29, with
  // no doubled steps where y changes.
  EXPECT_EQ(px.size(), 30u);
  std::set<int> cols;
  for (auto [x, y] : px) {
    cols.insert(x);
    EXPECT_EQ(c.GetPixel(x, y), clRed);
  }
  EXPECT_EQ(cols.size(), 30u);
  EXPECT_FALSE(px.count({30, 6}));
}

TEST(QtCanvasLines, PolylineJoinsAreDrawnOnce) {
  // Inverting black gives white, but a second hit turns the pixel black again and drops it from
  // Drawn. A corner painted by both of its sides would therefore show up as a missing pixel.
  QtCanvas c(12, 12, clBlack);
  c.SetPenMode(PenMode::Not);
  c.Polyline({{1, 1}, {8, 1}, {8, 8}, {1, 8}, {1, 1}});
  // every pixel of the square's outline inverted exactly once: all white
  Pixels px = Drawn(c, clBlack);
  // Each side spans 7 steps and leaves its end to the next side, so 4 * 7 = 28. The last side
  // stops short of (1,1), which the first side already painted.
  EXPECT_EQ(px.size(), 28u);
  for (auto [x, y] : px) EXPECT_EQ(c.GetPixel(x, y), clWhite);
}

// A polyline is drawn in one call, but its pixels are those of its
// segments drawn one by one: thin and wide pens, sharp turns, a turn back
// on itself, repeated points, a point far off the surface, a clip.
TEST(QtCanvasLines, PolylineCoversThePixelsOfItsSegments) {
  const std::vector<Point> shapes[] = {
      {{5, 40}, {12, 10}, {20, 55}, {26, 30}, {33, 31}, {40, 5}, {47, 50}, {60, 50}, {60, 12}},
      {{10, 10}, {50, 30}, {12, 32}, {52, 12}, {52, 12}, {30, 58}, {31, 2}},
      {{3, 30}, {9, 29}, {15, 31}, {21, 28}, {27, 33}, {33, 27}, {39, 30}, {45, 30}, {51, 29}},
      {{8, 20}, {40, 20}, {40, 50}, {8, 50}, {8, 20}},
      {{5, 5}, {30, 40}, {90000, 45}, {40, 60}},
  };
  for (int width : {1, 2, 3}) {
    for (bool clip : {false, true}) {
      for (size_t k = 0; k < std::size(shapes); ++k) {
        SCOPED_TRACE(::testing::Message() << "width " << width << " clip " << clip << " shape " << k);
        // Both canvases get the same pen and clip; one receives the whole polyline in a single
        // call, the other the same points as separate MoveTo and LineTo pairs.
        QtCanvas one(64, 64), each(64, 64);
        for (QtCanvas* c : {&one, &each}) {
          c->SetPenWidth(width);
          c->SetPenColor(clRed);
          if (clip) c->SetClip(Rect{10, 8, 50, 44});
        }
        one.Polyline(shapes[k]);
        for (size_t i = 1; i < shapes[k].size(); ++i) {
          each.MoveTo(shapes[k][i - 1].x, shapes[k][i - 1].y);
          each.LineTo(shapes[k][i].x, shapes[k][i].y);
        }
        // Two blank canvases would also compare equal, so this makes sure that something was
        // drawn.
        EXPECT_FALSE(Drawn(each).empty());
        EXPECT_EQ(Drawn(one), Drawn(each));
      }
    }
  }
}

// The same over many random polylines of wide pens: short and long steps,
// sharp turns and turns back, points on and off the edge, with and
// without a clip.
TEST(QtCanvasLines, RandomWidePolylinesCoverThePixelsOfTheirSegments) {
  // A fixed seed repeats the same polylines on each run, so a difference can be reproduced.
  std::mt19937 rng(20261214);
  // Differences are counted rather than asserted one by one, so a failure reports a single total
  // out of the 4 * 300 polylines.
  int differing = 0, drawn = 0;
  for (int width : {2, 3, 4, 5}) {
    for (int k = 0; k < 300; ++k) {
      // Two to thirteen points, with steps of at most 6, 25 or 60 pixels per axis, taken in turn
      // by k.
      const int steps = 2 + static_cast<int>(rng() % 12), span = k % 3 == 0 ? 6 : k % 3 == 1 ? 25 : 60;
      std::vector<Point> pts;
      int x = 20 + static_cast<int>(rng() % 60), y = 20 + static_cast<int>(rng() % 60);
      for (int i = 0; i < steps; ++i) {
        pts.push_back({x, y});
        // The remainder lies in 0 to 2 * span, so subtracting span gives a step from -span to
        // span: with span 6, 0 to 12 becomes -6 to 6. The cast to int comes first because the
        // generator's result is unsigned and a negative step would wrap. The clamp lets points lie
        // slightly outside the 100 by 100 surface.
        x = std::clamp(x + static_cast<int>(rng() % (2 * span + 1)) - span, -4, 104);
        y = std::clamp(y + static_cast<int>(rng() % (2 * span + 1)) - span, -4, 104);
      }
      QtCanvas one(100, 100), each(100, 100);
      for (QtCanvas* c : {&one, &each}) {
        c->SetPenWidth(width);
        c->SetPenColor(clNavy);
        if (k % 4 == 0) c->SetClip(Rect{15, 20, 70, 85});
      }
      one.Polyline(pts);
      for (size_t i = 1; i < pts.size(); ++i) {
        each.MoveTo(pts[i - 1].x, pts[i - 1].y);
        each.LineTo(pts[i].x, pts[i].y);
      }
      ++drawn;
      if (Drawn(one) != Drawn(each)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0) << "of " << drawn;
}

// A two-pixel pen along an axis is filled as a rectangle: its pixels are
// those the round-ended stroke of the same line covers.
TEST(QtCanvasLines, TwoPixelAxisLinesCoverTheRoundEndedStroke) {
  const struct {
    int x1, y1, x2, y2;
  } lines[] = {{10, 10, 10, 40}, {20, 40, 20, 11}, {5, 50, 55, 50}, {55, 20, 30, 20}, {40, 5, 40, 6}, {1, 1, 2, 1}};
  for (const auto& l : lines) {
    SCOPED_TRACE(::testing::Message() << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2);
    QtCanvas c(64, 64);
    c.SetPenWidth(2);
    c.SetPenColor(clBlue);
    c.MoveTo(l.x1, l.y1);
    c.LineTo(l.x2, l.y2);
    QImage stroke(64, 64, QImage::Format_RGB32);
    stroke.fill(Qt::white);
    {
      // The block ends the painter before the image's pixels are read.
      QPainter p(&stroke);
      p.setPen(QPen(QColor(0, 0, 255), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawLine(l.x1, l.y1, l.x2, l.y2);
    }
    Pixels expected;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        if (stroke.pixel(x, y) != QColor(Qt::white).rgb()) expected.insert({x, y});
    EXPECT_EQ(Drawn(c), expected);
  }
}

TEST(QtCanvasLines, WidePenIsThickerAndDashedPenHasGaps) {
  QtCanvas c(60, 20);
  c.SetPenWidth(3);
  c.MoveTo(5, 5);
  c.LineTo(50, 5);
  EXPECT_NE(c.GetPixel(20, 4), clWhite);
  EXPECT_NE(c.GetPixel(20, 6), clWhite);
  c.SetPenWidth(1);
  c.SetPenStyle(PenStyle::Dot);
  c.MoveTo(0, 15);
  c.LineTo(12, 15);
  // The line covers x 0 to 11 in runs of three on and three off. The thirteenth character is the
  // end pixel at x 12, which is left out, so the row closes with four dots instead of three.
  std::string row;
  for (int x = 0; x < 13; ++x) row += c.GetPixel(x, 15) == clBlack ? '#' : '.';
  EXPECT_EQ(row, "###...###....");
}

TEST(QtCanvasModes, NotXorTwiceRestoresAndNotInverts) {
  QtCanvas c(50, 50);
  // a picture under the lines
  c.SetBrushColor(0x3366CC);
  c.FillRect({10, 10, 40, 40});
  c.SetPixel(25, 25, 0x123456);
  // A deep copy, so the drawing that follows cannot change the picture it is compared with.
  QImage before = c.Image().copy();

  c.SetPenMode(PenMode::NotXor);
  c.SetPenColor(clRed);
  c.MoveTo(0, 0);
  c.LineTo(49, 37);
  c.MoveTo(25, 0);
  c.LineTo(25, 49);
  EXPECT_NE(c.Image(), before);
  // NotXor with red over white: ~(red ^ white) = red
  EXPECT_EQ(c.GetPixel(25, 2), clRed);
  // Drawing the same two lines again undoes them, because ~(p ^ ~(p ^ d)) is d again. The pixel
  // where they cross is hit four times, twice by each line, and comes back as well.
  c.MoveTo(0, 0);
  c.LineTo(49, 37);
  c.MoveTo(25, 0);
  c.LineTo(25, 49);
  EXPECT_EQ(c.Image(), before);

  c.SetPenMode(PenMode::Xor);
  c.SetPenColor(0x00FF00);
  // The rectangle reaches beyond the filled square onto white, and the brush is still solid. The
  // picture can only come back after the second call if the inside goes through the pen mode too,
  // not just the outline.
  c.Rectangle(5, 5, 30, 30);
  EXPECT_EQ(c.GetPixel(5, 5), 0xFF00FFu);  // white ^ green
  c.Rectangle(5, 5, 30, 30);
  EXPECT_EQ(c.Image(), before);

  c.SetPenMode(PenMode::Not);
  c.MoveTo(0, 20);
  // The end x of 50 lies just past the last column, so the line covers the full row although its
  // end pixel is left out.
  c.LineTo(50, 20);
  EXPECT_EQ(c.GetPixel(2, 20), clBlack);
  // The complement also sets the top byte, which is no part of the colour, so it is masked off:
  // 0x3366CC becomes 0xCC9933.
  EXPECT_EQ(c.GetPixel(20, 20), ~0x3366CCu & 0xFFFFFFu);
  EXPECT_EQ(c.GetPixel(25, 25), 0x123456u);  // other rows untouched
  c.MoveTo(0, 20);
  c.LineTo(50, 20);
  EXPECT_EQ(c.Image(), before);
}

TEST(QtCanvasShapes, RectangleAndFillRectExtents) {
  QtCanvas c(20, 20);
  c.SetPenColor(clBlue);
  c.SetBrushColor(clYellow);
  c.Rectangle(12, 9, 3, 2);  // corners in any order
  // outline on x 3 and 11, y 2 and 8; inside filled; right/bottom exclusive
  EXPECT_EQ(c.GetPixel(3, 2), clBlue);
  EXPECT_EQ(c.GetPixel(11, 8), clBlue);
  EXPECT_EQ(c.GetPixel(11, 5), clBlue);
  EXPECT_EQ(c.GetPixel(7, 8), clBlue);
  EXPECT_EQ(c.GetPixel(4, 3), clYellow);
  EXPECT_EQ(c.GetPixel(10, 7), clYellow);
  EXPECT_EQ(c.GetPixel(12, 5), clWhite);
  EXPECT_EQ(c.GetPixel(7, 9), clWhite);
  // The corners are sorted to x 3 to 11 and y 2 to 8, nine by seven pixels, outline and inside
  // together.
  EXPECT_EQ(Drawn(c).size(), 9u * 7u);

  QtCanvas f(20, 20);
  f.SetBrushColor(clGreen);
  f.SetPenMode(PenMode::Not);  // fills ignore the pen mode
  // Right and bottom are exclusive: x 2 to 5 and y 3 to 4 make the eight pixels expected.
  f.FillRect({2, 3, 6, 5});
  Pixels px = Drawn(f);
  EXPECT_EQ(px.size(), 8u);
  EXPECT_TRUE(px.count({2, 3}) && px.count({5, 4}));
  EXPECT_EQ(f.GetPixel(5, 4), clGreen);

  QtCanvas g(20, 20);
  g.SetBrushColor(clRed);
  // The frame takes the brush colour and is one pixel thick: a 5 by 4 box less its 3 by 2 inside
  // leaves 14 pixels. The pen-drawn rectangle with a clear brush below has the same count.
  g.FrameRect({2, 2, 7, 6});
  EXPECT_EQ(Drawn(g).size(), 14u);
  EXPECT_EQ(g.GetPixel(6, 5), clRed);
  EXPECT_EQ(g.GetPixel(4, 4), clWhite);

  QtCanvas h(20, 20);
  h.SetBrushStyle(BrushStyle::Clear);
  h.Rectangle(2, 2, 7, 6);
  EXPECT_EQ(Drawn(h).size(), 14u);
}

TEST(QtCanvasShapes, EllipseAndPolygonStayInsideTheirBounds) {
  QtCanvas c(40, 40);
  c.SetBrushColor(clRed);
  c.Ellipse(5, 5, 25, 15);
  c.Polygon({{30, 30}, {38, 30}, {34, 38}});
  for (auto [x, y] : Drawn(c)) {
    // The ellipse's right and bottom bounds are exclusive like a rectangle's, while the polygon's
    // corner points may be painted themselves, hence < here and <= for the triangle.
    bool inEllipse = x >= 5 && x < 25 && y >= 5 && y < 15;
    bool inTri = x >= 30 && x <= 38 && y >= 30 && y <= 38;
    EXPECT_TRUE(inEllipse || inTri) << x << "," << y;
  }
  EXPECT_EQ(c.GetPixel(15, 10), clRed);
  EXPECT_EQ(c.GetPixel(5, 5), clWhite);
  EXPECT_EQ(c.GetPixel(34, 33), clRed);
}

// Small ellipses into the canvas's own image are written from a stamp the
// painter drew once: every size, pen and brush, anywhere (also cut by the
// edge or a clip), gives the pixels the painter gives drawing it there.
TEST(QtCanvasShapes, RepeatedEllipsesHaveThePaintersPixels) {
  std::mt19937 rng(11);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 300; ++round) {
    QtCanvas c(90, 70);
    QImage want(90, 70, QImage::Format_RGB32);
    want.fill(QColor(Qt::white));
    QPainter p(&want);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const int width = pick(1, 3);
    // The different periods mix the settings: clip every third round, no brush every second, no
    // pen every seventh. In rounds divisible by 14 neither pen nor brush is set, and the canvas
    // must then stay blank like the reference.
    const bool clip = round % 3 == 0, noBrush = round % 2 == 0, noPen = round % 7 == 0;
    const Color pen = Color(pick(0, 0xFFFFFF)), brush = Color(pick(0, 0xFFFFFF));
    c.SetPenWidth(width);
    c.SetPenColor(pen);
    c.SetPenStyle(noPen ? PenStyle::Clear : PenStyle::Solid);
    c.SetBrushColor(brush);
    c.SetBrushStyle(noBrush ? BrushStyle::Clear : BrushStyle::Solid);
    if (noPen) p.setPen(Qt::NoPen);
    else p.setPen(QPen(ToQColor(pen), width, Qt::SolidLine));
    if (noBrush) p.setBrush(Qt::NoBrush);
    else p.setBrush(ToQColor(brush));
    if (clip) {
      c.SetClip(Rect{10, 12, 60, 50});
      // A QRect built from two points includes both corners, whereas Rect excludes right and
      // bottom, so 60 and 50 become 59 and 49.
      p.setClipRect(QRect(QPoint(10, 12), QPoint(59, 49)));
    }
    const int w = pick(2, 14), h = pick(2, 14);
    for (int k = 0; k < 6; ++k) {  // the same ellipse again and again, as the columns draw it
      const int x = pick(-8, 86), y = pick(-8, 66);
      c.Ellipse(x, y, x + w, y + h);
      // The box runs between the centres of the outermost pixels: for x 3 and w 5 it goes from 3.5
      // to 7.5, the centres of pixels 3 and 7. This matches the canvas's exclusive right and
      // bottom.
      p.drawEllipse(QRectF(x + 0.5, y + 0.5, w - 1, h - 1));
    }
    p.end();
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < 90; ++x)
        ASSERT_EQ(c.Image().pixel(x, y), want.pixel(x, y))
            << "round " << round << " at " << x << "," << y << " size " << w << "x" << h << " pen " << width;
  }
}

TEST(QtCanvasText, OpaqueBackgroundUnlessBrushClear) {
  QtCanvas c(200, 40);
  c.SetFontSize(9);
  c.SetBrushColor(clYellow);
  c.SetFontColor(clBlue);
  c.TextOut(10, 5, "1,234");
  int w = c.TextWidth("1,234"), h = c.TextHeight("1,234");
  EXPECT_GT(w, 10);
  EXPECT_GE(h, 11);
  // cell background where no glyph is: the top row of the cell
  EXPECT_EQ(c.GetPixel(10, 5), clYellow);
  EXPECT_EQ(c.GetPixel(10 + w - 1, 5 + h - 1), clYellow);
  EXPECT_EQ(c.GetPixel(10 + w, 5), clWhite);
  EXPECT_EQ(c.PenPos().x, 10 + w);
  // Colours hold blue in the high byte and red in the low one. The loose limits also count glyph
  // pixels blended with the cell colour, while yellow has no blue and white has full red, so
  // neither counts.
  int blue = 0;
  for (auto [x, y] : Drawn(c))
    if ((c.GetPixel(x, y) & 0xFF0000) > 0x800000 && (c.GetPixel(x, y) & 0xFF) < 0x80) ++blue;
  EXPECT_GT(blue, 5);

  QtCanvas t(200, 40);
  t.SetBrushStyle(BrushStyle::Clear);
  // Setting a colour after the clear style must not make the brush solid again; the cell's corner
  // stays white below.
  t.SetBrushColor(clYellow);
  t.TextOut(10, 5, "1,234");
  EXPECT_EQ(t.GetPixel(10, 5), clWhite);
  EXPECT_FALSE(Drawn(t).empty());
}

TEST(QtCanvasText, FontHeightFollowsTheOldConvention) {
  QtCanvas c(10, 10);
  c.SetFontSize(9);
  // Negative heights measure the characters and come from points as 9 * 96 / 72 = 12; the way back
  // gives 16 * 72 / 96 = 12 points. A positive height sets the whole cell instead.
  EXPECT_EQ(c.FontHeight(), -12);  // 9 pt at 96 ppi
  EXPECT_EQ(c.FontSize(), 9);
  EXPECT_EQ(c.PixelsPerInch(), 96);
  c.SetFontHeight(-16);
  EXPECT_EQ(c.FontSize(), 12);
  c.SetFontHeight(20);  // cell height
  EXPECT_NEAR(c.TextHeight("あ"), 20, 1);
  c.SetFontName("HG正楷書体-PRO");
  // The canvas reports the name it was given, not the installed family that stands in for it.
  EXPECT_EQ(c.FontName(), "HG正楷書体-PRO");
  c.SetFontBold(true);
  EXPECT_TRUE(c.FontBold());
}

TEST(QtCanvasText, WindowsFontNamesMapToInstalledFonts) {
  const std::pair<const char*, const char*> cases[] = {
      {"ＭＳ ゴシック", "IPAGothic"},   {"ＭＳ Ｐゴシック", "IPAPGothic"},
      {"ＭＳ 明朝", "IPAMincho"},       {"ＭＳ Ｐ明朝", "IPAPMincho"},
      {"HG正楷書体-PRO", "IPAPMincho"}, {"有澤楷書 標準", "IPAPMincho"},
      {"Arial", "IPAPGothic"},          {"Times New Roman", "IPAPMincho"},
      {"MS Gothic", "IPAGothic"},       {"ＭＳ　ゴシック", "IPAGothic"},  // ideographic space
      {"IPAMincho", "IPAMincho"},       {"No Such Font", "IPAPGothic"},
  };
  for (auto [name, family] : cases) EXPECT_EQ(SubstituteFontFamily(name).toStdString(), family) << name;
  QFont f = MakeQFont("ＭＳ Ｐゴシック", -12, true);
  EXPECT_EQ(f.pixelSize(), 12);
  EXPECT_TRUE(f.bold());
}

TEST(QtCanvasText, JapaneseTextRendersAndSampleImageIsWritten) {
  QtCanvas c(480, 200, clWhite);
  c.SetFontName("ＭＳ ゴシック");
  c.SetFontSize(12);
  // The brush matches the canvas, so the filled text cell does not count as drawn and px holds
  // glyph pixels only.
  c.SetBrushColor(clWhite);
  c.TextOut(10, 10, "該当銘柄が有りません");
  Pixels px = Drawn(c);
  EXPECT_GT(px.size(), 200u);
  EXPECT_GT(c.TextWidth("該当銘柄"), 4 * 12);

  c.SetFontName("HG正楷書体-PRO");
  c.SetFontHeight(-20);
  c.SetFontColor(clNavy);
  c.TextOut(10, 40, "株式売買発注 鞘チャート");
  c.SetFontName("ＭＳ Ｐゴシック");
  c.SetFontSize(9);
  c.SetFontColor(clBlack);
  c.SetBrushColor(clInfoBk);
  c.TextOut(10, 75, "日足 1,234円 ▽ 半年進行");
  // a small chart-like drawing under the text
  c.SetPenColor(clRed);
  c.SetBrushColor(clRed);
  c.Rectangle(20, 110, 28, 150);
  c.MoveTo(24, 100);
  c.LineTo(24, 160);
  c.SetPenColor(clBlack);
  c.SetBrushColor(clBlack);
  c.Rectangle(32, 120, 40, 170);
  c.SetPenMode(PenMode::NotXor);
  c.MoveTo(10, 180);
  c.LineTo(470, 100);
  c.SetPenMode(PenMode::Copy);
  c.SetPenStyle(PenStyle::Dash);
  c.MoveTo(50, 190);
  c.LineTo(470, 190);
  std::string path = velmora_test::OutputDir() + "/qtcanvas_sample.png";
  ASSERT_TRUE(c.Image().save(QString::fromStdString(path)));
}

TEST(QtCanvasColours, SystemColoursAndResize) {
  QtCanvas c(10, 10, clBtnFace);
  EXPECT_EQ(c.GetPixel(0, 0), SystemColorToRgb(clBtnFace));
  EXPECT_EQ(c.GetPixel(0, 0), 0xF0F0F0u);
  c.SetPixel(1, 1, clWindowText);
  EXPECT_EQ(c.GetPixel(1, 1), clBlack);
  EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
  // Red sits in the low byte, so the channels 0x11, 0x22, 0x33 read in reverse order as a number.
  EXPECT_EQ(FromQColor(QColor(0x11, 0x22, 0x33)), 0x332211u);
  EXPECT_EQ(ToQColor(clHighlight), QColor(0x00, 0x78, 0xD7));
  // One call widens and shortens the canvas, so it tests keeping the old pixels, filling the new
  // columns and moving the clip's right edge together.
  c.Resize(20, 5);
  EXPECT_EQ(c.Width(), 20);
  EXPECT_EQ(c.Height(), 5);
  EXPECT_EQ(c.GetPixel(1, 1), clBlack);    // kept
  EXPECT_EQ(c.GetPixel(15, 2), 0xF0F0F0u);  // new area in the background
  EXPECT_EQ(c.GetPixel(20, 0), clInvalid);
  EXPECT_EQ(c.ClipRect().right, 20);
}

}  // namespace

namespace {

TEST(QtCanvasDevices, WrapsAPainterAPrinterAndAHighResolutionBuffer) {
  QImage im(20, 20, QImage::Format_RGB32);
  im.fill(Qt::white);
  {
    QPainter p(&im);
    QtCanvas c(&p);
    c.MoveTo(2, 2);
    c.LineTo(6, 2);
    EXPECT_EQ(c.Width(), 20);
  }
  EXPECT_EQ(im.pixel(5, 2), qRgb(0, 0, 0));
  EXPECT_EQ(im.pixel(6, 2), qRgb(255, 255, 255));

  velmora_test::TempDir tmp;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(tmp / "page.pdf"));
  printer.setPageSize(QPageSize(QPageSize::A4));
  {
    QtCanvas c(&printer);
    EXPECT_EQ(c.PixelsPerInch(), printer.logicalDpiY());
    c.SetFontName("HG正楷書体-PRO");
    c.SetFontSize(10);
    // Points turn into device pixels with the printer's own resolution, rounded to nearest and
    // negated as a character height.
    EXPECT_EQ(c.FontHeight(), -static_cast<int>(std::lround(10.0 * printer.logicalDpiY() / 72)));
    c.TextOut(100, 100, "株式売買発注");
    c.Rectangle(100, 300, 900, 600);
    // The document is ended before the size of the PDF is read below.
    c.End();
  }
  EXPECT_GT(QFileInfo(QString::fromStdString(tmp / "page.pdf")).size(), 1000);

  QtCanvas hi(100, 100);
  hi.SetFontSize(10);
  // The resolution changes after the font was set: the size in points stays, and the height is
  // worked out anew, 10 * 300 / 72 = 41.67, rounded to 42.
  hi.SetPixelsPerInch(300);
  EXPECT_EQ(hi.PixelsPerInch(), 300);
  EXPECT_EQ(hi.FontSize(), 10);
  EXPECT_EQ(hi.FontHeight(), -42);  // 10 pt at 300 ppi
}

}  // namespace
