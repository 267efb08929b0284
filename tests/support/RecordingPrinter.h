#pragma once
// A printer service for tests that keeps, page by page, every text drawn with
// its position, on pages of a chosen pixel size.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/Printer.h"

namespace velmora_test {

struct PrintedText {
  int x = 0, y = 0;
  std::string text;
};

class RecordingCanvas : public platform::Canvas {
 public:
  RecordingCanvas(int w, int h) : w_(w), h_(h) {}
  std::vector<std::vector<PrintedText>> pages{{}};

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
  void SetFontName(const std::string& n) override { font_ = n; }
  void SetFontSize(int points) override { height_ = -points * 300 / 72; }
  void SetFontHeight(int h) override { height_ = h; }
  void SetFontColor(platform::Color c) override { fontColor_ = c; }
  void SetFontBold(bool b) override { bold_ = b; }
  platform::Color FontColor() const override { return fontColor_; }
  std::string FontName() const override { return font_; }
  int FontSize() const override { return -height_ * 72 / 300; }
  int FontHeight() const override { return height_; }
  bool FontBold() const override { return bold_; }
  int PixelsPerInch() const override { return 300; }
  void MoveTo(int x, int y) override { pos_ = {x, y}; }
  void LineTo(int x, int y) override { pos_ = {x, y}; }
  platform::Point PenPos() const override { return pos_; }
  void SetPixel(int, int, platform::Color) override {}
  platform::Color GetPixel(int, int) const override { return platform::clInvalid; }
  void Rectangle(int, int, int, int) override {}
  void FillRect(const platform::Rect&) override {}
  void FrameRect(const platform::Rect&) override {}
  void Ellipse(int, int, int, int) override {}
  void Polygon(const std::vector<platform::Point>&) override {}
  void Polyline(const std::vector<platform::Point>&) override {}
  void TextOut(int x, int y, const std::string& t) override { pages.back().push_back({x, y, t}); }
  int TextWidth(const std::string& t) override { return static_cast<int>(t.size()) * 10; }
  int TextHeight(const std::string&) override { return -height_; }
  int Width() const override { return w_; }
  int Height() const override { return h_; }

 private:
  int w_, h_;
  platform::Color pen_ = 0, brush_ = platform::clWhite, fontColor_ = 0;
  int penWidth_ = 1, height_ = -12;
  platform::PenStyle penStyle_ = platform::PenStyle::Solid;
  platform::PenMode penMode_ = platform::PenMode::Copy;
  platform::BrushStyle brushStyle_ = platform::BrushStyle::Solid;
  std::string font_;
  bool bold_ = false;
  platform::Point pos_;
};

// Installs itself; documents go to a RecordingCanvas of w x h pixels.
class RecordingPrinter : public platform::PrinterService {
 public:
  RecordingPrinter(int w = 2400, int h = 3400) : w_(w), h_(h) { platform::SetPrinterService(this); }
  ~RecordingPrinter() override { platform::SetPrinterService(nullptr); }

  std::vector<RecordingCanvas> documents;  // finished documents
  int begun = 0, aborted = 0;
  bool refuse = false;  // BeginDoc fails (no printer)

  platform::PageSetup& Setup() override { return setup_; }
  bool SetupDialog() override { return true; }
  bool BeginDoc(const std::string&) override {
    if (refuse) return false;
    ++begun;
    const bool land = setup_.orientation == platform::Orientation::Landscape;
    current_.emplace_back(land ? h_ : w_, land ? w_ : h_);
    return true;
  }
  platform::Canvas* PageCanvas() override { return current_.empty() ? nullptr : &current_.back(); }
  int PageWidth() override { return current_.empty() ? 0 : current_.back().Width(); }
  int PageHeight() override { return current_.empty() ? 0 : current_.back().Height(); }
  void NewPage() override {
    if (!current_.empty()) current_.back().pages.emplace_back();
  }
  bool EndDoc() override {
    if (current_.empty()) return false;
    documents.push_back(current_.back());
    current_.clear();
    return true;
  }
  void Abort() override {
    ++aborted;
    current_.clear();
  }
  int PageNumber() const override { return current_.empty() ? 0 : int(current_.back().pages.size()); }
  std::string LastError() const override { return "プリンターが使えません。"; }

 private:
  int w_, h_;
  platform::PageSetup setup_;
  std::vector<RecordingCanvas> current_;
};

// Texts of a page at a given y, in order of x.
inline std::vector<std::string> TextsAt(const std::vector<PrintedText>& page, int y) {
  std::vector<PrintedText> row;
  for (const auto& t : page)
    if (t.y == y) row.push_back(t);
  std::sort(row.begin(), row.end(), [](const PrintedText& a, const PrintedText& b) { return a.x < b.x; });
  std::vector<std::string> out;
  for (const auto& t : row) out.push_back(t.text);
  return out;
}

}  // namespace velmora_test
