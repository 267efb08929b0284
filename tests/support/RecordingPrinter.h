#pragma once
// A printer service for tests that keeps, page by page, every text drawn with
// its place, on pages of a chosen pixel size.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RecordingCanvas.h"
#include "platform/Printer.h"

namespace velmora_test {

using PrintedPage = std::vector<RecordingCanvas::Text>;
struct PrintedDocument {
  std::vector<PrintedPage> pages;
  std::vector<std::vector<RecordingCanvas::Line>> lines;  // lines drawn, page by page
  platform::PageSetup setup;                             // the settings it was printed with
};

// Installs itself; documents go to a RecordingCanvas of w x h pixels
// (swapped for landscape).
class RecordingPrinter : public platform::PrinterService {
 public:
  RecordingPrinter(int w = 2400, int h = 3400) : w_(w), h_(h) { platform::SetPrinterService(this); }
  ~RecordingPrinter() override { platform::SetPrinterService(nullptr); }

  std::vector<PrintedDocument> documents;  // finished documents
  int begun = 0, aborted = 0;
  bool refuse = false;  // BeginDoc fails (no printer)
  bool cancel = false;  // BeginDoc fails: the user cancelled the print dialog
  int ppi = 96;         // resolution of the pages

  platform::PageSetup& Setup() override { return setup_; }
  bool SetupDialog() override { return true; }
  bool BeginDoc(const std::string&) override {
    if (refuse || cancel) return false;
    ++begun;
    const bool land = setup_.orientation == platform::Orientation::Landscape;
    canvas_ = std::make_unique<RecordingCanvas>(land ? h_ : w_, land ? w_ : h_);
    canvas_->ppi = ppi;
    current_ = {};
    current_.setup = setup_;
    return true;
  }
  platform::Canvas* PageCanvas() override { return canvas_.get(); }
  platform::PageMetrics PlannedPage() override {
    const bool land = setup_.orientation == platform::Orientation::Landscape;
    return {land ? h_ : w_, land ? w_ : h_, ppi};
  }
  int PageWidth() override { return canvas_ ? canvas_->Width() : 0; }
  int PageHeight() override { return canvas_ ? canvas_->Height() : 0; }
  void NewPage() override {
    if (!canvas_) return;
    current_.pages.push_back(canvas_->texts);
    current_.lines.push_back(canvas_->lines);
    canvas_->texts.clear();
    canvas_->lines.clear();
  }
  bool EndDoc() override {
    if (!canvas_) return false;
    NewPage();
    documents.push_back(current_);
    canvas_.reset();
    return true;
  }
  void Abort() override {
    ++aborted;
    canvas_.reset();
  }
  int PageNumber() const override { return canvas_ ? int(current_.pages.size()) + 1 : 0; }
  std::string LastError() const override { return cancel ? "印刷を取り消しました。" : "プリンターが使えません。"; }
  bool Cancelled() const override { return cancel; }

 private:
  int w_, h_;
  platform::PageSetup setup_;
  std::unique_ptr<RecordingCanvas> canvas_;
  PrintedDocument current_;
};

// Texts of a page at a given y, in order of x.
inline std::vector<std::string> TextsAt(const PrintedPage& page, int y) {
  PrintedPage row;
  for (const auto& t : page)
    if (t.y == y) row.push_back(t);
  std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
  std::vector<std::string> out;
  for (const auto& t : row) out.push_back(t.text);
  return out;
}

}  // namespace velmora_test
