#include "platform/Printer.h"

#include <utility>

namespace platform {
namespace {
// Stands in while no printer is installed: every document is refused.
class NoPrinter : public PrinterService {
 public:
  PageSetup& Setup() override { return setup_; }
  bool SetupDialog() override { return false; }
  bool BeginDoc(const std::string&) override { return false; }
  Canvas* PageCanvas() override { return nullptr; }
  int PageWidth() override { return 0; }
  int PageHeight() override { return 0; }
  void NewPage() override {}
  bool EndDoc() override { return false; }
  void Abort() override {}
  int PageNumber() const override { return 0; }
  std::string LastError() const override { return "プリンターが使えません。"; }

 private:
  PageSetup setup_;
};
NoPrinter none;
PrinterService* current = &none;
}  // namespace

PageMetrics PageMetricsOf(const PageSetup& s, int ppi) {
  double w = 210, h = 297;  // millimetres, portrait
  switch (s.paper) {
    case PaperSize::A3: w = 297, h = 420; break;
    case PaperSize::B4: w = 257, h = 364; break;
    case PaperSize::B5: w = 182, h = 257; break;
    case PaperSize::Letter: w = 215.9, h = 279.4; break;
    default: break;
  }
  // Swapped before the margins come off, so the left and right margins apply to the page as
  // turned.
  if (s.orientation == Orientation::Landscape) std::swap(w, h);
  w -= s.marginLeft + s.marginRight;
  h -= s.marginTop + s.marginBottom;
  // Millimetres to dots, the fraction cut off: A4 portrait with 10 mm margins at 600 ppi leaves
  // 190 x 277 mm, so 4488 x 6543 dots.
  return {static_cast<int>(w * ppi / 25.4), static_cast<int>(h * ppi / 25.4), ppi};
}

PrinterService& Printer() { return *current; }
void SetPrinterService(PrinterService* service) { current = service ? service : &none; }

Status DocumentNotBegun(Asker& ask, const std::string& message) {
  const std::string reason = Printer().LastError();
  if (Printer().Cancelled()) {
    ask.Inform(reason.empty() ? "印刷を取り消しました。" : reason);
    return {};
  }
  return message.empty() ? Status::Error(reason) : Status::Error(message, reason);
}

PrintDocument::PrintDocument(const std::string& title, Orientation orientation, bool keepOrientation) {
  if (!keepOrientation) Printer().Setup().orientation = orientation;
  begun_ = Printer().BeginDoc(title) && Printer().PageCanvas() != nullptr;
}

PrintDocument::~PrintDocument() {
  if (begun_ && !finished_) Printer().Abort();
}

bool PrintDocument::Finish() {
  if (!begun_ || finished_) return false;
  // Set before EndDoc, so the destructor does not abort after a failed end; a second Finish
  // returns false.
  finished_ = true;
  return Printer().EndDoc();
}

}  // namespace platform
