#pragma once
// A canvas that draws on another one and notes where each text and each
// straight line went, measured with the other canvas's own font metrics and
// kept to its clip: a test asks which texts were written over other texts
// or struck through by a line.
#include <algorithm>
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
  };
  struct Line {
    int x1, y1, x2, y2;
  };
  std::vector<Box> texts;  // blanks around a text are not part of its box
  std::vector<Line> lines;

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
    Line l{p.x, p.y, x, y};
    if (l.y1 == l.y2) {  // a level line: only what the clip lets through
      if (l.y1 < clip_.top || l.y1 >= clip_.bottom) return;
      l.x1 = std::clamp(l.x1, clip_.left, clip_.right);
      l.x2 = std::clamp(l.x2, clip_.left, clip_.right);
    }
    lines.push_back(l);
  }
  platform::Point PenPos() const override { return on_.PenPos(); }
  void SetPixel(int x, int y, platform::Color c) override { on_.SetPixel(x, y, c); }
  platform::Color GetPixel(int x, int y) const override { return on_.GetPixel(x, y); }
  void Rectangle(int x1, int y1, int x2, int y2) override { on_.Rectangle(x1, y1, x2, y2); }
  void FillRect(const platform::Rect& r) override { on_.FillRect(r); }
  void FrameRect(const platform::Rect& r) override { on_.FrameRect(r); }
  void Ellipse(int x1, int y1, int x2, int y2) override { on_.Ellipse(x1, y1, x2, y2); }
  void Polygon(const std::vector<platform::Point>& pts) override { on_.Polygon(pts); }
  void Polyline(const std::vector<platform::Point>& pts) override { on_.Polyline(pts); }

  void TextOut(int x, int y, const std::string& utf8) override {
    on_.TextOut(x, y, utf8);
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
    Box b{x + on_.TextWidth(utf8.substr(0, from)), y, 0, y + on_.TextHeight(shown), shown,
          on_.GetBrushStyle() == platform::BrushStyle::Solid, lines.size()};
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
  platform::Canvas& on_;
  platform::Rect clip_ = Whole();
};

}  // namespace velmora_test
