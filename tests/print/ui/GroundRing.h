#pragma once
// Whether a text printed on its own ground keeps a ring of white round its
// letters on the rendered page. The letters are the text printed alone in the
// page's font on a blank canvas of the page's resolution, at the text's
// place; every pixel of the page within `ring` of them that is not a letter
// must be white. A line that stops at a text's box touches the letters of a
// digit, whose ink reaches the box's sides; at 600 dpi the printed page
// shows it.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <string>
#include <vector>

#include "TextProbe.h"
#include "platform/ui/QtCanvas.h"

namespace print_test {

// The font the texts looked at were printed in.
struct RingFont {
  std::string name;
  int points = 0, dpi = 0;
};

// A line for each text `b` whose ring of `ring` pixels round its letters
// holds anything printed: where, and how many pixels. Without `above` the
// ring is open at the top (a label hung from a line, its letters a line
// height's leading below it).
inline std::vector<std::string> GroundRingFaults(const QImage& page, const velmora_test::TextProbe::Box& b,
                                                 const RingFont& font, int ring, bool above = true) {
  const std::string what = "「" + b.text + "」 at " + std::to_string(b.left) + "," + std::to_string(b.top);
  // the letters alone, with room round them for what reaches past the box
  const int pad = b.bottom - b.top;
  platform::QtCanvas alone(b.right - b.left + 2 * pad, b.bottom - b.top + 2 * pad, platform::clWhite);
  alone.SetPixelsPerInch(font.dpi);
  alone.SetFontName(font.name);
  alone.SetFontSize(font.points);
  alone.SetBrushStyle(platform::BrushStyle::Clear);
  alone.TextOut(pad, pad, b.text);
  const QImage& glyphs = alone.Image();
  auto letter = [&](int x, int y) {
    const int gx = x - b.left + pad, gy = y - b.top + pad;
    return glyphs.valid(gx, gy) && (glyphs.pixel(gx, gy) & 0xFFFFFFu) != 0xFFFFFFu;
  };
  QRect ink;
  for (int y = 0; y < glyphs.height(); ++y)
    for (int x = 0; x < glyphs.width(); ++x)
      if ((glyphs.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) ink |= QRect(x + b.left - pad, y + b.top - pad, 1, 1);
  if (ink.isEmpty()) return {what + ": no letters"};
  const QRect around = ink.adjusted(-ring, above ? -ring : 0, ring, ring) & page.rect();
  int n = 0;
  QPoint first;
  for (int y = around.top(); y <= around.bottom(); ++y)
    for (int x = around.left(); x <= around.right(); ++x) {
      if (letter(x, y) || (page.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu) continue;
      if (n++ == 0) first = QPoint(x, y);
    }
  if (n == 0) return {};
  return {what + ": " + std::to_string(n) + " printed pixels within " + std::to_string(ring) +
          " of its letters (the first at " + std::to_string(first.x()) + "," + std::to_string(first.y()) + ")"};
}

}  // namespace print_test
