#include "platform/ui/QtPrinter.h"

#include <QApplication>
#include <QFile>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <cmath>

#include "platform/Files.h"
#include "platform/ui/QtDialogs.h"

namespace platform {
namespace {

QPageSize::PageSizeId PageId(PaperSize p) {
  switch (p) {
    case PaperSize::A3:
      return QPageSize::A3;
    case PaperSize::B4:
      return QPageSize::B4;
    case PaperSize::B5:
      return QPageSize::B5;
    case PaperSize::Letter:
      return QPageSize::Letter;
    default:
      return QPageSize::A4;
  }
}

PaperSize PaperOf(QPageSize::PageSizeId id) {
  switch (id) {
    case QPageSize::A3:
      return PaperSize::A3;
    case QPageSize::B4:
      return PaperSize::B4;
    case QPageSize::B5:
      return PaperSize::B5;
    case QPageSize::Letter:
      return PaperSize::Letter;
    default:
      return PaperSize::A4;
  }
}

QPageLayout LayoutOf(const PageSetup& s) {
  return QPageLayout(QPageSize(PageId(s.paper)),
                     s.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(s.marginLeft, s.marginTop, s.marginRight, s.marginBottom), QPageLayout::Millimeter);
}

QtPrinterService* installed = nullptr;

}  // namespace

QtPrinterService::QtPrinterService() = default;
QtPrinterService::~QtPrinterService() { Drop(); }

void QtPrinterService::PrintToDesktop() { target_ = Target::Desktop; }

void QtPrinterService::PrintToPdf(const std::string& path, int dpi) {
  target_ = Target::Pdf;
  pdfPath_ = path;
  dpi_ = dpi;
}

void QtPrinterService::PrintToImages(int dpi) {
  target_ = Target::Images;
  dpi_ = dpi;
}

void QtPrinterService::ApplySetup(QPrinter& p) const {
  p.setFullPage(false);
  p.setPageLayout(LayoutOf(setup_));
  if (setup_.duplex == Duplex::OneSided) p.setDuplex(QPrinter::DuplexNone);
  else if (setup_.duplex == Duplex::TwoSided) p.setDuplex(QPrinter::DuplexLongSide);
}

void QtPrinterService::ReadSetup(const QPrinter& p) {
  const QPageLayout l = p.pageLayout();
  setup_.paper = PaperOf(l.pageSize().id());
  setup_.orientation = l.orientation() == QPageLayout::Landscape ? Orientation::Landscape : Orientation::Portrait;
  const QMarginsF m = l.margins(QPageLayout::Millimeter);
  setup_.marginLeft = m.left();
  setup_.marginTop = m.top();
  setup_.marginRight = m.right();
  setup_.marginBottom = m.bottom();
}

bool QtPrinterService::SetupDialog() {
  if (target_ != Target::Desktop) return true;
  QPrinter p(QPrinter::HighResolution);
  ApplySetup(p);
  QPageSetupDialog dialog(&p, DialogParentAmong(QApplication::activeWindow(), QApplication::topLevelWidgets()));
  if (Exec(dialog) != QDialog::Accepted) return false;
  ReadSetup(p);
  return true;
}

bool QtPrinterService::BeginDoc(const std::string& title) {
  Drop();
  error_.clear();
  cancelled_ = false;
  pages_.clear();
  if (target_ == Target::Images) {
    const QRect r = LayoutOf(setup_).paintRectPixels(dpi_);
    canvas_ = std::make_unique<QtCanvas>(r.width(), r.height(), clWhite);
    canvas_->SetPixelsPerInch(dpi_);
    page_ = 1;
    return true;
  }
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer_->setDocName(QString::fromStdString(title));
  if (target_ == Target::Pdf) {
    printer_->setOutputFormat(QPrinter::PdfFormat);
    // Written beside the target and renamed over it at the end, so a dropped
    // or failed document leaves an earlier file of that name as it was.
    printer_->setOutputFileName(QString::fromStdString(PdfPartPath()));
    printer_->setResolution(dpi_);
    ApplySetup(*printer_);
  } else {
    ApplySetup(*printer_);
    QPrintDialog dialog(printer_.get(), DialogParentAmong(QApplication::activeWindow(), QApplication::topLevelWidgets()));
    dialog.setWindowTitle(QString::fromUtf8("印刷"));
    if (Exec(dialog) != QDialog::Accepted) {
      printer_.reset();
      error_ = "印刷を取り消しました。";
      cancelled_ = true;
      return false;
    }
    ReadSetup(*printer_);
  }
  canvas_ = std::make_unique<QtCanvas>(static_cast<QPaintDevice*>(printer_.get()));
  if (!canvas_->Painter().isActive()) {
    canvas_.reset();
    printer_.reset();
    error_ = "プリンターを開けません。";
    return false;
  }
  page_ = 1;
  return true;
}

int QtPrinterService::PageWidth() { return canvas_ ? canvas_->Width() : 0; }
int QtPrinterService::PageHeight() { return canvas_ ? canvas_->Height() : 0; }

PageMetrics QtPrinterService::PlannedPage() {
  if (target_ != Target::Desktop) {
    const QRect r = LayoutOf(setup_).paintRectPixels(dpi_);
    return {r.width(), r.height(), dpi_};
  }
  QPrinter p(QPrinter::HighResolution);  // the default printer, as the print dialog starts
  ApplySetup(p);
  const QRect r = p.pageLayout().paintRectPixels(p.resolution());
  return {r.width(), r.height(), p.resolution()};
}

void QtPrinterService::NewPage() {
  if (!canvas_) return;
  if (target_ == Target::Images) {
    pages_.push_back(canvas_->Image().copy());
    canvas_->Clear();
  } else {
    printer_->newPage();
  }
  ++page_;
}

bool QtPrinterService::EndDoc() {
  if (!canvas_) return false;
  bool ok = true;
  if (target_ == Target::Images) {
    pages_.push_back(canvas_->Image().copy());
  } else {
    canvas_->End();
    if (target_ == Target::Pdf) ok = QFile(QString::fromStdString(PdfPartPath())).size() > 0;
    if (printer_->printerState() == QPrinter::Error) ok = false;
    if (target_ == Target::Pdf) {
      if (ok) ok = static_cast<bool>(RenameFile(PdfPartPath(), pdfPath_));
      if (!ok) QFile::remove(QString::fromStdString(PdfPartPath()));
    }
  }
  canvas_.reset();
  printer_.reset();
  page_ = 0;
  if (ok)
    ++ended_;
  else
    error_ = "印刷データを書き出せませんでした。";
  return ok;
}

void QtPrinterService::Abort() {
  if (!canvas_) return;
  if (printer_) printer_->abort();
  canvas_.reset();
  printer_.reset();
  pages_.clear();
  page_ = 0;
  if (target_ == Target::Pdf) QFile::remove(QString::fromStdString(PdfPartPath()));
}

void QtPrinterService::Drop() {
  if (canvas_) Abort();
}

void InstallQtPrinter() {
  if (!installed) installed = new QtPrinterService;
  SetPrinterService(installed);
}

QtPrinterService* QtPrinter() { return installed; }

}  // namespace platform
