#pragma once
// A printer service whose pages are images at a chosen resolution, the size
// of the printable area of the paper set for the document: a test prints
// through the program's own road and looks at the pixels a printer of that
// resolution would print. Each page keeps a probe of the texts and lines
// drawn on it (TextProbe).
#include <memory>
#include <string>
#include <vector>

#include "TextProbe.h"
#include "platform/Printer.h"
#include "platform/ui/QtCanvas.h"

namespace print_test {

class ImagePrinter : public platform::PrinterService {
 public:
  // Installs itself while it lives, over the service `before` (put back at the end).
  ImagePrinter(int ppi, platform::PrinterService* before) : ppi_(ppi), before_(before) {
    platform::SetPrinterService(this);
  }
  ~ImagePrinter() override { platform::SetPrinterService(before_); }

  struct Page {
    std::unique_ptr<platform::QtCanvas> image;
    std::unique_ptr<velmora_test::TextProbe> probe;
  };
  std::vector<Page> pages;  // of the last document

  platform::PageSetup& Setup() override { return setup_; }
  bool SetupDialog() override { return true; }
  bool BeginDoc(const std::string&) override {
    pages.clear();
    PageStart();
    open_ = true;
    return true;
  }
  platform::Canvas* PageCanvas() override { return open_ ? pages.back().probe.get() : nullptr; }
  int PageWidth() override { return PlannedPage().width; }
  int PageHeight() override { return PlannedPage().height; }
  platform::PageMetrics PlannedPage() override { return platform::PageMetricsOf(setup_, ppi_); }
  void NewPage() override { PageStart(); }
  bool EndDoc() override {
    open_ = false;
    return true;
  }
  void Abort() override {
    open_ = false;
    pages.clear();
  }
  int PageNumber() const override { return open_ ? int(pages.size()) : 0; }
  std::string LastError() const override { return {}; }

 private:
  void PageStart() {
    const platform::PageMetrics m = PlannedPage();
    Page p;
    p.image = std::make_unique<platform::QtCanvas>(m.width, m.height, platform::clWhite);
    p.image->SetPixelsPerInch(ppi_);
    p.probe = std::make_unique<velmora_test::TextProbe>(*p.image);
    pages.push_back(std::move(p));
  }
  int ppi_;
  platform::PrinterService* before_;
  platform::PageSetup setup_;
  bool open_ = false;
};

}  // namespace print_test
