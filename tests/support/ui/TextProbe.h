#pragma once
// A canvas that draws on another one and notes where each text and each
// straight line went, measured with the other canvas's own font metrics and
// kept to its clip: a test asks which texts were written over other texts
// or struck through by a line. `Overprints` looks at everything drawn at
// once: a text written over another, or a line (level, upright or slanted)
// running through a text's letters, with what later grounds covered left
// out.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace velmora_test {

class TextProbe : public platform::Canvas {
 public:
  struct Box {
    int left, top, right, bottom;  // right/bottom exclusive
    std::string text;
    bool opaque = false;  // written on its own ground: it covers the lines drawn before it
    size_t linesBefore = 0;
    size_t seq = 0;  // place in the order of drawing
    platform::Color colour = 0;  // the font's
  };
  struct Line {
    int x1, y1, x2, y2;
    size_t seq = 0;
    int width = 1;  // the pen's
  };
  // A ground laid over what was drawn before: a filled area, or the blanks
  // and letters of an opaque text.
  struct Ground {
    platform::Rect r;
    size_t seq = 0;
  };
  std::vector<Box> texts;  // blanks around a text are not part of its box
  std::vector<Line> lines;
  std::vector<Ground> grounds;

  explicit TextProbe(platform::Canvas& on) : on_(on) {}

  // The texts holding `part`.
  std::vector<Box> Find(const std::string& part) const {
    std::vector<Box> out;
    for (const Box& b : texts)
      if (b.text.find(part) != std::string::npos) out.push_back(b);
    return out;
  }
  // The other texts whose boxes share more than `slack` pixels each way with `b`.
  std::vector<std::string> Under(const Box& b, int slack = 1) const {
    std::vector<std::string> out;
    for (const Box& o : texts) {
      if (&o == &b || (o.left == b.left && o.top == b.top && o.text == b.text)) continue;
      const int w = std::min(b.right, o.right) - std::max(b.left, o.left);
      const int h = std::min(b.bottom, o.bottom) - std::max(b.top, o.top);
      if (w > slack && h > slack) out.push_back(o.text);
    }
    return out;
  }
  // Whether a level line runs through the letters of `b` (its middle, not its
  // top or bottom rows of blank pixels): any such line, or for a text on its
  // own ground one drawn after it.
  bool StruckThrough(const Box& b) const {
    const int inset = std::max(2, (b.bottom - b.top) / 5);
    for (size_t k = b.opaque ? b.linesBefore : 0; k < lines.size(); ++k) {
      const Line& l = lines[k];
      if (l.y1 != l.y2 || l.y1 < b.top + inset || l.y1 >= b.bottom - inset) continue;
      const int lo = std::min(l.x1, l.x2), hi = std::max(l.x1, l.x2);
      if (std::min(hi, b.right) - std::max(lo, b.left) > 2) return true;
    }
    return false;
  }

  // Every overprint of what was drawn, one line each: a text written over
  // another that still shows, and a line through a text's letters (for a
  // text on its own ground, a line drawn after it). A text or line that a
  // later ground covers wholly does not show and counts for nothing; the same
  // text written again in its own place is a redraw. `concerns` picks the
  // texts looked at (all when empty); the other text of a pair may be any.
  std::vector<std::string> Overprints(const std::function<bool(const Box&)>& concerns = {}) const {
    std::vector<std::string> out;
    auto where = [](const Box& b) {
      return "「" + b.text + "」 at " + std::to_string(b.left) + "," + std::to_string(b.top) + "-" +
             std::to_string(b.right) + "," + std::to_string(b.bottom);
    };
    auto shown = [this](const Box& b) { return !Covered(b.left, b.top, b.right, b.bottom, b.seq); };
    for (size_t i = 0; i < texts.size(); ++i) {
      const Box& a = texts[i];
      if (!shown(a)) continue;
      const bool mine = !concerns || concerns(a);
      for (size_t j = i + 1; j < texts.size(); ++j) {
        const Box& b = texts[j];
        if (!mine && !concerns(b)) continue;
        if (a.left == b.left && a.top == b.top && a.text == b.text) continue;
        const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
        const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
        if (w <= 1 || h <= 1 || !shown(b)) continue;
        out.push_back(where(a) + " and " + where(b) + " overlap");
      }
      if (!mine) continue;
      for (const Line& l : lines) {
        if (a.opaque && l.seq < a.seq) continue;  // under the text's own ground
        if (!Through(l, a)) continue;
        out.push_back(where(a) + " struck by the line " + std::to_string(l.x1) + "," + std::to_string(l.y1) + "-" +
                      std::to_string(l.x2) + "," + std::to_string(l.y2));
      }
    }
    return out;
  }

  // Whether a line's stroke comes within `gap` pixels of the box of `b` (its
  // pen's half width counted) where no ground laid after the line covers it:
  // a line that touches the letters without running through their middle.
  bool Touched(const Box& b, int gap) const {
    for (const Line& l : lines) {
      const int half = (std::max(1, l.width) + 1) / 2;
      const platform::Rect near{b.left - gap - half, b.top - gap - half, b.right + gap + half, b.bottom + gap + half};
      int x1 = l.x1, y1 = l.y1, x2 = l.x2, y2 = l.y2;
      if (!ClipSegment(x1, y1, x2, y2, near)) continue;
      const int lo = std::min(x1, x2) - half, hi = std::max(x1, x2) + half + 1;
      const int top = std::min(y1, y2) - half, bottom = std::max(y1, y2) + half + 1;
      if (!Covered(lo, top, hi, bottom, l.seq)) return true;
    }
    return false;
  }

  // The texts still shown that a ground laid after them covers in part (a
  // text or an area cleared over them cut their letters), one line each;
  // `concerns` picks the texts looked at (all when empty).
  std::vector<std::string> Cuts(const std::function<bool(const Box&)>& concerns = {}) const {
    std::vector<std::string> out;
    for (const Box& b : texts) {
      if ((concerns && !concerns(b)) || Covered(b.left, b.top, b.right, b.bottom, b.seq)) continue;
      const int inset = std::max(1, (b.bottom - b.top) / 10);
      for (const Ground& g : grounds) {
        if (g.seq < b.seq) continue;
        const int w = std::min(b.right - inset, g.r.right) - std::max(b.left + inset, g.r.left);
        const int h = std::min(b.bottom - inset, g.r.bottom) - std::max(b.top + inset, g.r.top);
        if (w <= 0 || h <= 0) continue;
        out.push_back("「" + b.text + "」 at " + std::to_string(b.left) + "," + std::to_string(b.top) + "-" +
                      std::to_string(b.right) + "," + std::to_string(b.bottom) + " cut by a ground at " +
                      std::to_string(g.r.left) + "," + std::to_string(g.r.top) + "-" + std::to_string(g.r.right) +
                      "," + std::to_string(g.r.bottom));
        break;
      }
    }
    return out;
  }

  void SetPenColor(platform::Color c) override { on_.SetPenColor(c); }
  void SetPenWidth(int w) override { on_.SetPenWidth(w); }
  void SetPenStyle(platform::PenStyle s) override { on_.SetPenStyle(s); }
  void SetPenMode(platform::PenMode m) override { on_.SetPenMode(m); }
  platform::Color PenColor() const override { return on_.PenColor(); }
  int PenWidth() const override { return on_.PenWidth(); }
  platform::PenStyle GetPenStyle() const override { return on_.GetPenStyle(); }
  platform::PenMode GetPenMode() const override { return on_.GetPenMode(); }
  void SetBrushColor(platform::Color c) override { on_.SetBrushColor(c); }
  void SetBrushStyle(platform::BrushStyle s) override { on_.SetBrushStyle(s); }
  platform::Color BrushColor() const override { return on_.BrushColor(); }
  platform::BrushStyle GetBrushStyle() const override { return on_.GetBrushStyle(); }
  void SetFontName(const std::string& name) override { on_.SetFontName(name); }
  void SetFontSize(int points) override { on_.SetFontSize(points); }
  void SetFontHeight(int height) override { on_.SetFontHeight(height); }
  void SetFontColor(platform::Color c) override { on_.SetFontColor(c); }
  void SetFontBold(bool bold) override { on_.SetFontBold(bold); }
  platform::Color FontColor() const override { return on_.FontColor(); }
  std::string FontName() const override { return on_.FontName(); }
  int FontSize() const override { return on_.FontSize(); }
  int FontHeight() const override { return on_.FontHeight(); }
  bool FontBold() const override { return on_.FontBold(); }
  int PixelsPerInch() const override { return on_.PixelsPerInch(); }

  void MoveTo(int x, int y) override { on_.MoveTo(x, y); }
  void LineTo(int x, int y) override {
    const platform::Point p = on_.PenPos();
    on_.LineTo(x, y);
    Note(p.x, p.y, x, y);
  }
  platform::Point PenPos() const override { return on_.PenPos(); }
  void SetPixel(int x, int y, platform::Color c) override { on_.SetPixel(x, y, c); }
  platform::Color GetPixel(int x, int y) const override { return on_.GetPixel(x, y); }
  void Rectangle(int x1, int y1, int x2, int y2) override {
    on_.Rectangle(x1, y1, x2, y2);
    if (on_.GetBrushStyle() == platform::BrushStyle::Solid)
      Lay({std::min(x1, x2) + 1, std::min(y1, y2) + 1, std::max(x1, x2) - 1, std::max(y1, y2) - 1});
  }
  void FillRect(const platform::Rect& r) override {
    on_.FillRect(r);
    Lay(r);
  }
  void FrameRect(const platform::Rect& r) override { on_.FrameRect(r); }
  void Ellipse(int x1, int y1, int x2, int y2) override { on_.Ellipse(x1, y1, x2, y2); }
  void Polygon(const std::vector<platform::Point>& pts) override {
    on_.Polygon(pts);
    for (size_t k = 0; k < pts.size() && pts.size() > 1; ++k) {
      const platform::Point& a = pts[k];
      const platform::Point& b = pts[(k + 1) % pts.size()];
      Note(a.x, a.y, b.x, b.y);
    }
  }
  void Polyline(const std::vector<platform::Point>& pts) override {
    on_.Polyline(pts);
    for (size_t k = 1; k < pts.size(); ++k) Note(pts[k - 1].x, pts[k - 1].y, pts[k].x, pts[k].y);
  }

  void TextOut(int x, int y, const std::string& utf8) override {
    on_.TextOut(x, y, utf8);
    const bool opaque = on_.GetBrushStyle() == platform::BrushStyle::Solid;
    if (opaque && !utf8.empty()) {
      const int h = on_.TextHeight(utf8), w = on_.TextWidth(utf8);
      Lay({x, y, x + w, y + h});
    }
    const std::string blank = " ";
    const std::string wide = "\xE3\x80\x80";  // the full-width blank
    size_t from = 0, to = utf8.size();
    while (true) {
      if (utf8.compare(from, 1, blank) == 0 && from < to) from += 1;
      else if (to - from >= 3 && utf8.compare(from, 3, wide) == 0) from += 3;
      else break;
    }
    while (to > from) {
      if (utf8[to - 1] == ' ') to -= 1;
      else if (to - from >= 3 && utf8.compare(to - 3, 3, wide) == 0) to -= 3;
      else break;
    }
    if (from >= to) return;  // blanks only: an erasure
    const std::string shown = utf8.substr(from, to - from);
    Box b{x + on_.TextWidth(utf8.substr(0, from)), y, 0, y + on_.TextHeight(shown), shown, opaque, lines.size(), ++seq_,
          on_.FontColor()};
    b.right = b.left + on_.TextWidth(shown);
    b.left = std::max(b.left, clip_.left);
    b.top = std::max(b.top, clip_.top);
    b.right = std::min(b.right, clip_.right);
    b.bottom = std::min(b.bottom, clip_.bottom);
    if (b.left < b.right && b.top < b.bottom) texts.push_back(b);
  }
  int TextWidth(const std::string& utf8) override { return on_.TextWidth(utf8); }
  int TextHeight(const std::string& utf8) override { return on_.TextHeight(utf8); }

  int Width() const override { return on_.Width(); }
  int Height() const override { return on_.Height(); }
  void SetClip(const platform::Rect& r) override {
    clip_ = r;
    on_.SetClip(r);
  }
  void ClearClip() override {
    clip_ = Whole();
    on_.ClearClip();
  }

 private:
  platform::Rect Whole() const { return {0, 0, on_.Width(), on_.Height()}; }

  // A line as far as the clip lets it through.
  void Note(int x1, int y1, int x2, int y2) {
    if (y1 == y2) {  // a level line: only what the clip lets through
      if (y1 < clip_.top || y1 >= clip_.bottom) return;
      x1 = std::clamp(x1, clip_.left, clip_.right);
      x2 = std::clamp(x2, clip_.left, clip_.right);
    } else if (x1 == x2) {
      if (x1 < clip_.left || x1 >= clip_.right) return;
      y1 = std::clamp(y1, clip_.top, clip_.bottom);
      y2 = std::clamp(y2, clip_.top, clip_.bottom);
    } else if (!ClipSegment(x1, y1, x2, y2, clip_)) {
      return;
    }
    lines.push_back({x1, y1, x2, y2, ++seq_, on_.PenWidth()});
  }
  void Lay(const platform::Rect& r) {
    const platform::Rect c{std::max(r.left, clip_.left), std::max(r.top, clip_.top), std::min(r.right, clip_.right),
                           std::min(r.bottom, clip_.bottom)};
    if (c.left < c.right && c.top < c.bottom) grounds.push_back({c, ++seq_});
  }
  // Whether a ground laid after `seq` covers the box wholly.
  bool Covered(int l, int t, int r, int b, size_t seq) const {
    for (const Ground& g : grounds)
      if (g.seq > seq && g.r.left <= l && g.r.top <= t && g.r.right >= r && g.r.bottom >= b) return true;
    return false;
  }
  // Whether the line crosses the letters of `b`: its inner part, away from the
  // blank rows above and below and the side bearings, and not covered by a
  // later ground there.
  bool Through(const Line& l, const Box& b) const {
    const int insetY = std::max(2, (b.bottom - b.top) / 5), insetX = std::max(1, (b.bottom - b.top) / 10);
    const platform::Rect inner{b.left + insetX, b.top + insetY, b.right - insetX, b.bottom - insetY};
    if (inner.left >= inner.right || inner.top >= inner.bottom) return false;
    int x1 = l.x1, y1 = l.y1, x2 = l.x2, y2 = l.y2;
    if (!ClipSegment(x1, y1, x2, y2, inner)) return false;
    if (std::abs(x2 - x1) + std::abs(y2 - y1) < 2) return false;  // a touch, not a stroke
    const int lo = std::min(x1, x2), hi = std::max(x1, x2) + 1, top = std::min(y1, y2), bottom = std::max(y1, y2) + 1;
    return !Covered(lo, top, hi, bottom, l.seq);
  }
  // Liang-Barsky: keeps the part of the segment inside `r` (right/bottom
  // exclusive); false when none is.
  static bool ClipSegment(int& x1, int& y1, int& x2, int& y2, const platform::Rect& r) {
    const double dx = x2 - x1, dy = y2 - y1;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {double(x1 - r.left), double(r.right - 1 - x1), double(y1 - r.top), double(r.bottom - 1 - y1)};
    for (int k = 0; k < 4; ++k) {
      if (p[k] == 0) {
        if (q[k] < 0) return false;
        continue;
      }
      const double t = q[k] / p[k];
      if (p[k] < 0) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
      if (t0 > t1) return false;
    }
    const int ax = x1 + int(t0 * dx + (t0 * dx >= 0 ? 0.5 : -0.5)), ay = y1 + int(t0 * dy + (t0 * dy >= 0 ? 0.5 : -0.5));
    const int bx = x1 + int(t1 * dx + (t1 * dx >= 0 ? 0.5 : -0.5)), by = y1 + int(t1 * dy + (t1 * dy >= 0 ? 0.5 : -0.5));
    x1 = ax, y1 = ay, x2 = bx, y2 = by;
    return true;
  }

  platform::Canvas& on_;
  platform::Rect clip_ = Whole();
  size_t seq_ = 0;
};

}  // namespace velmora_test
