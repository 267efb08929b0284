/*
 * Keeps the drawing state in plain members, so that getters give back what was set, and turns two
 * kinds of call into records: TextOut appends to `texts`, LineTo to `lines`. Both lists are public
 * and grow in call order until their user clears them, as RecordingPrinter does after each page.
 * Fills, shapes, polylines and pixels leave no trace, so a test cannot see them here.
 */
#pragma once
// A canvas for core tests: keeps the pen, brush and font settings, records
// every text written with its place and draws nothing. Text metrics are fixed
// (8 x 16 pixels a byte) so positions computed from them are predictable.
#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace velmora_test {

class RecordingCanvas : public platform::Canvas {
 public:
  struct Text {
    int x, y;
    std::string text;
    // Place and content count together, so a test can compare whole lists of texts with one ==.
    bool operator==(const Text&) const = default;
  };
  std::vector<Text> texts;
  // Lines drawn (MoveTo then LineTo), and the resolution the canvas reports.
  struct Line {
    int x1, y1, x2, y2;
    bool operator==(const Line&) const = default;
  };
  std::vector<Line> lines;
  // SetFontSize reads this when it is called. A later change leaves the height already worked out
  // as it was, so set it before the fonts.
  int ppi = 96;

  RecordingCanvas(int width, int height) : width_(width), height_(height) {}

  // True when a text written contains `part`.
  bool Saw(const std::string& part) const {
    // Looks within one text at a time: a phrase written by two TextOut calls is not found.
    for (const Text& t : texts)
      if (t.text.find(part) != std::string::npos) return true;
    return false;
  }

  void SetPenColor(platform::Color c) override { pen_ = c; }
  void SetPenWidth(int w) override { penWidth_ = w; }
  void SetPenStyle(platform::PenStyle s) override { penStyle_ = s; }
  void SetPenMode(platform::PenMode m) override { penMode_ = m; }
  platform::Color PenColor() const override { return pen_; }
  int PenWidth() const override { return penWidth_; }
  platform::PenStyle GetPenStyle() const override { return penStyle_; }
  platform::PenMode GetPenMode() const override { return penMode_; }
  void SetBrushColor(platform::Color c) override { brush_ = c; }
  void SetBrushStyle(platform::BrushStyle s) override { brushStyle_ = s; }
  platform::Color BrushColor() const override { return brush_; }
  platform::BrushStyle GetBrushStyle() const override { return brushStyle_; }
  void SetFontName(const std::string& name) override { fontName_ = name; }
  void SetFontSize(int points) override {
    fontSize_ = points;
    // Points to pixels, negated: 9 points at 96 ppi give -12, the starting value below, and 10
    // give -13, as the integer division drops the fraction.
    fontHeight_ = -points * ppi / 72;
  }
  // Leaves fontSize_ alone, so FontSize still gives the last size set in points.
  void SetFontHeight(int height) override { fontHeight_ = height; }
  void SetFontColor(platform::Color c) override { fontColor_ = c; }
  void SetFontBold(bool bold) override { bold_ = bold; }
  platform::Color FontColor() const override { return fontColor_; }
  std::string FontName() const override { return fontName_; }
  int FontSize() const override { return fontSize_; }
  int FontHeight() const override { return fontHeight_; }
  bool FontBold() const override { return bold_; }
  int PixelsPerInch() const override { return ppi; }

  void MoveTo(int x, int y) override { pos_ = {x, y}; }
  void LineTo(int x, int y) override {
    lines.push_back({pos_.x, pos_.y, x, y});
    // The end becomes the next start: MoveTo(0, 0), LineTo(10, 0), LineTo(10, 5) record two joined
    // lines.
    pos_ = {x, y};
  }
  platform::Point PenPos() const override { return pos_; }
  void SetPixel(int, int, platform::Color) override {}
  // The same answer for every place, also after SetPixel, since no pixels are kept.
  platform::Color GetPixel(int, int) const override { return platform::clInvalid; }
  void Rectangle(int, int, int, int) override {}
  void FillRect(const platform::Rect&) override {}
  void FrameRect(const platform::Rect&) override {}
  void Ellipse(int, int, int, int) override {}
  void Polygon(const std::vector<platform::Point>&) override {}
  void Polyline(const std::vector<platform::Point>&) override {}

  void TextOut(int x, int y, const std::string& utf8) override { texts.push_back({x, y, utf8}); }
  // Counts bytes, not characters: a kanji of three UTF-8 bytes is 24 wide. The font set plays no
  // part.
  int TextWidth(const std::string& utf8) override { return 8 * static_cast<int>(utf8.size()); }
  int TextHeight(const std::string&) override { return 16; }

  int Width() const override { return width_; }
  int Height() const override { return height_; }

 private:
  int width_, height_;
  platform::Color pen_ = platform::clBlack, brush_ = platform::clWhite, fontColor_ = platform::clBlack;
  int penWidth_ = 1;
  platform::PenStyle penStyle_ = platform::PenStyle::Solid;
  platform::PenMode penMode_ = platform::PenMode::Copy;
  platform::BrushStyle brushStyle_ = platform::BrushStyle::Solid;
  std::string fontName_;
  int fontSize_ = 9, fontHeight_ = -12;
  bool bold_ = false;
  platform::Point pos_;
};

}  // namespace velmora_test
