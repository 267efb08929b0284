#include "platform/Printer.h"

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
  finished_ = true;
  return Printer().EndDoc();
}

}  // namespace platform
