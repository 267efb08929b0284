#pragma once
// The desktop printer service with a look at every text it prints: pages go
// to the Qt printer (a PDF file here) through its own canvas, and each text
// is kept with the box that canvas gives it (its advance and its line
// height), so that a test can tell texts printed over each other apart from
// texts that only stand close.
#include <memory>
#include <string>
#include <vector>

#include "TextProbe.h"
#include "platform/Printer.h"
#include "platform/ui/QtPrinter.h"

namespace print_test {

struct TextBox {
  std::string text;
  int x = 0, y = 0, w = 0, h = 0;
  bool Overlaps(const TextBox& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
};

// A line drawn, with its pen.
struct DrawnLine {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  platform::Color colour = 0;
  int width = 0;
};

// A rectangle drawn (a candle's body, a filled bar), with its pen and brush.
struct DrawnRect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  platform::Color pen = 0, brush = 0;
};

// A canvas that draws on another and keeps the boxes of the texts, the
// lines and the rectangles.
class TextBoxCanvas : public platform::Canvas {
 public:
  explicit TextBoxCanvas(platform::Canvas& c) : c_(c) {}
  std::vector<TextBox> boxes;
  std::vector<DrawnLine> lines;
  std::vector<DrawnRect> rects;

  void SetPenColor(platform::Color v) override { c_.SetPenColor(v); }
  void SetPenWidth(int v) override { c_.SetPenWidth(v); }
  void SetPenStyle(platform::PenStyle v) override { c_.SetPenStyle(v); }
  void SetPenMode(platform::PenMode v) override { c_.SetPenMode(v); }
  platform::Color PenColor() const override { return c_.PenColor(); }
  int PenWidth() const override { return c_.PenWidth(); }
  platform::PenStyle GetPenStyle() const override { return c_.GetPenStyle(); }
  platform::PenMode GetPenMode() const override { return c_.GetPenMode(); }
  void SetBrushColor(platform::Color v) override { c_.SetBrushColor(v); }
  void SetBrushStyle(platform::BrushStyle v) override { c_.SetBrushStyle(v); }
  platform::Color BrushColor() const override { return c_.BrushColor(); }
  platform::BrushStyle GetBrushStyle() const override { return c_.GetBrushStyle(); }
  void SetFontName(const std::string& v) override { c_.SetFontName(v); }
  void SetFontSize(int v) override { c_.SetFontSize(v); }
  void SetFontHeight(int v) override { c_.SetFontHeight(v); }
  void SetFontColor(platform::Color v) override { c_.SetFontColor(v); }
  void SetFontBold(bool v) override { c_.SetFontBold(v); }
  platform::Color FontColor() const override { return c_.FontColor(); }
  std::string FontName() const override { return c_.FontName(); }
  int FontSize() const override { return c_.FontSize(); }
  int FontHeight() const override { return c_.FontHeight(); }
  bool FontBold() const override { return c_.FontBold(); }
  int PixelsPerInch() const override { return c_.PixelsPerInch(); }
  void MoveTo(int x, int y) override { c_.MoveTo(x, y); }
  void LineTo(int x, int y) override {
    const platform::Point p = c_.PenPos();
    lines.push_back({p.x, p.y, x, y, c_.PenColor(), c_.PenWidth()});
    c_.LineTo(x, y);
  }
  platform::Point PenPos() const override { return c_.PenPos(); }
  void SetPixel(int x, int y, platform::Color v) override { c_.SetPixel(x, y, v); }
  platform::Color GetPixel(int x, int y) const override { return c_.GetPixel(x, y); }
  void Rectangle(int x1, int y1, int x2, int y2) override {
    rects.push_back({x1, y1, x2, y2, c_.PenColor(), c_.BrushColor()});
    c_.Rectangle(x1, y1, x2, y2);
  }
  void FillRect(const platform::Rect& r) override { c_.FillRect(r); }
  void FrameRect(const platform::Rect& r) override { c_.FrameRect(r); }
  void Ellipse(int x1, int y1, int x2, int y2) override { c_.Ellipse(x1, y1, x2, y2); }
  void Polygon(const std::vector<platform::Point>& p) override { c_.Polygon(p); }
  void Polyline(const std::vector<platform::Point>& p) override { c_.Polyline(p); }
  void TextOut(int x, int y, const std::string& s) override {
    // blanks only clear the band behind a row: they print nothing
    if (s.find_first_not_of(' ') != std::string::npos) {
      const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
      const std::string ink = s.substr(a, b - a + 1);
      boxes.push_back({ink, x + c_.TextWidth(s.substr(0, a)), y, c_.TextWidth(ink), c_.TextHeight(ink)});
    }
    c_.TextOut(x, y, s);
  }
  int TextWidth(const std::string& s) override { return c_.TextWidth(s); }
  int TextHeight(const std::string& s) override { return c_.TextHeight(s); }
  int Width() const override { return c_.Width(); }
  int Height() const override { return c_.Height(); }
  void SetClip(const platform::Rect& r) override { c_.SetClip(r); }
  void ClearClip() override { c_.ClearClip(); }

 private:
  platform::Canvas& c_;
};

// Installs itself over the Qt printer service while it lives; the boxes of
// the last document's pages stay after it ended, and so does a probe of each
// page (TextProbe: which texts were printed over others or struck through).
class TextBoxPrinter : public platform::PrinterService {
 public:
  explicit TextBoxPrinter(platform::QtPrinterService& qt) : qt_(qt) { platform::SetPrinterService(this); }
  ~TextBoxPrinter() override { platform::SetPrinterService(&qt_); }
  std::vector<std::vector<TextBox>> pages;
  std::vector<std::vector<DrawnLine>> pageLines;
  std::vector<std::vector<DrawnRect>> pageRects;
  std::vector<std::unique_ptr<velmora_test::TextProbe>> probes;  // page by page
  int pageWidth = 0, pageHeight = 0;  // of the last page

  platform::PageSetup& Setup() override { return qt_.Setup(); }
  bool SetupDialog() override { return qt_.SetupDialog(); }
  bool BeginDoc(const std::string& title) override {
    pages.clear();
    pageLines.clear();
    pageRects.clear();
    probes.clear();
    if (!qt_.BeginDoc(title)) return false;
    PageStart();
    return true;
  }
  platform::Canvas* PageCanvas() override { return box_.get(); }
  int PageWidth() override { return qt_.PageWidth(); }
  int PageHeight() override { return qt_.PageHeight(); }
  platform::PageMetrics PlannedPage() override { return qt_.PlannedPage(); }
  void NewPage() override {
    Keep();
    qt_.NewPage();
    PageStart();
  }
  bool EndDoc() override {
    Keep();
    box_.reset();
    return qt_.EndDoc();
  }
  void Abort() override {
    box_.reset();
    qt_.Abort();
  }
  int PageNumber() const override { return qt_.PageNumber(); }
  std::string LastError() const override { return qt_.LastError(); }
  bool Cancelled() const override { return qt_.Cancelled(); }

 private:
  void PageStart() {
    probes.push_back(std::make_unique<velmora_test::TextProbe>(*qt_.PageCanvas()));
    box_ = std::make_unique<TextBoxCanvas>(*probes.back());
  }
  void Keep() {
    if (!box_) return;
    pages.push_back(box_->boxes);
    pageLines.push_back(box_->lines);
    pageRects.push_back(box_->rects);
    pageWidth = qt_.PageWidth();
    pageHeight = qt_.PageHeight();
    box_->boxes.clear();
    box_->lines.clear();
    box_->rects.clear();
  }
  platform::QtPrinterService& qt_;
  std::unique_ptr<TextBoxCanvas> box_;
};

}  // namespace print_test
