#pragma once
// The printer service on Qt: documents go to the desktop's print dialog (and
// from there to a printer or a file), to a PDF file, or to page images kept
// in memory. Pages are drawn through QtCanvas, so fonts take the same
// substitutes as on the screen.
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "platform/Printer.h"
#include "platform/ui/QtCanvas.h"

class QPrinter;

namespace platform {

class QtPrinterService : public PrinterService {
 public:
  QtPrinterService();
  ~QtPrinterService() override;

  // Where the next documents go. Desktop: BeginDoc asks with the print dialog.
  void PrintToDesktop();
  void PrintToPdf(const std::string& path, int dpi = 300);
  void PrintToImages(int dpi = 100);
  // Pages of the last document printed to images.
  const std::vector<QImage>& PageImages() const { return pages_; }
  int DocumentsEnded() const { return ended_; }

  PageSetup& Setup() override { return setup_; }
  bool SetupDialog() override;
  bool BeginDoc(const std::string& title) override;
  Canvas* PageCanvas() override { return canvas_.get(); }
  int PageWidth() override;
  int PageHeight() override;
  PageMetrics PlannedPage() override;
  void NewPage() override;
  bool EndDoc() override;
  void Abort() override;
  int PageNumber() const override { return page_; }
  std::string LastError() const override { return error_; }
  bool Cancelled() const override { return cancelled_; }

 private:
  enum class Target { Desktop, Pdf, Images };
  void ApplySetup(QPrinter& p) const;
  void ReadSetup(const QPrinter& p);
  void Drop();
  std::string PdfPartPath() const { return pdfPath_ + ".part"; }

  Target target_ = Target::Desktop;
  std::string pdfPath_;
  int dpi_ = 300;
  PageSetup setup_;
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QtCanvas> canvas_;
  std::vector<QImage> pages_;
  int page_ = 0;
  int ended_ = 0;
  std::string error_;
  bool cancelled_ = false;
};

// Installs a desktop printer service (InstallQtPlatform does it).
void InstallQtPrinter();
QtPrinterService* QtPrinter();  // the installed one, nullptr before

}  // namespace platform
