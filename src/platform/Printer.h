#pragma once
// Printing through one service: a document is a run of pages, each drawn on a
// Canvas. The UI installs the Qt service (the desktop print dialog, or a PDF
// file); tests install one that renders into images or a PDF. Without a
// service no document can begin.
#include <string>

#include "platform/Asker.h"
#include "platform/Canvas.h"
#include "platform/Status.h"

namespace platform {

enum class Orientation { Portrait, Landscape };
enum class PaperSize { A4, A3, B4, B5, Letter };
// Two-sided printing of the next document: as the printer is set, one-sided,
// or on both sides (turned on the long edge).
enum class Duplex { AsPrinter, OneSided, TwoSided };

// Paper of the next document. Margins in millimetres.
struct PageSetup {
  PaperSize paper = PaperSize::A4;
  Orientation orientation = Orientation::Portrait;
  Duplex duplex = Duplex::AsPrinter;
  double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
};

// A page's printable area in device dots and the device's resolution.
struct PageMetrics {
  int width = 0, height = 0, ppi = 0;
};

// The printable area of `s` (inside the margins) at `ppi` dots per inch.
PageMetrics PageMetricsOf(const PageSetup& s, int ppi);

class PrinterService {
 public:
  virtual ~PrinterService() = default;
  // The settings the next document uses; they stay until changed.
  virtual PageSetup& Setup() = 0;
  // The printer set-up dialog (printer, paper, orientation); false when cancelled.
  virtual bool SetupDialog() = 0;
  // Starts a document; false when there is no printer or the user cancelled
  // (LastError says which). The page canvas keeps pen, brush and font from
  // page to page.
  virtual bool BeginDoc(const std::string& title) = 0;
  virtual Canvas* PageCanvas() = 0;  // nullptr outside a document
  // Printable area of a page in device pixels (inside the margins).
  virtual int PageWidth() = 0;
  virtual int PageHeight() = 0;
  // The page a document begun now would have, known before it begins, so that
  // a command can ask its questions before a job is opened (a print dialog may
  // still change the printer).
  virtual PageMetrics PlannedPage() { return PageMetricsOf(Setup(), 600); }
  virtual void NewPage() = 0;
  // Ends the document; false when the output could not be written.
  virtual bool EndDoc() = 0;
  // Drops the document under way.
  virtual void Abort() = 0;
  virtual int PageNumber() const = 0;  // page being drawn (1 = first), 0 outside a document
  virtual std::string LastError() const = 0;
  // True when the last BeginDoc failed because the user cancelled the print
  // dialog (no fault: the command ends without printing).
  virtual bool Cancelled() const { return false; }
};

PrinterService& Printer();
void SetPrinterService(PrinterService* service);  // nullptr: no printer

// What a print command comes to when its document did not begin. The user
// cancelling the print dialog is no failure: it is told as information, in
// the service's words, and the command ends without printing. Anything else
// is the command's failure: `message` with the service's reason as its
// detail (the reason alone when there is no message).
Status DocumentNotBegun(Asker& ask, const std::string& message = "");

// One document from begin to end. The destructor drops a document that was
// not finished, so an early return or an exception prints nothing half-way.
class PrintDocument {
 public:
  // Begins at once, in the given orientation (the printer's current one when
  // keepOrientation is true).
  PrintDocument(const std::string& title, Orientation orientation, bool keepOrientation = false);
  ~PrintDocument();
  PrintDocument(const PrintDocument&) = delete;
  PrintDocument& operator=(const PrintDocument&) = delete;

  bool Begun() const { return begun_; }
  Canvas& Page() { return *Printer().PageCanvas(); }
  int Width() { return Printer().PageWidth(); }
  int Height() { return Printer().PageHeight(); }
  void NewPage() { Printer().NewPage(); }
  // Ends the document; false when it could not be written (LastError).
  bool Finish();

 private:
  bool begun_ = false;
  bool finished_ = false;
};

}  // namespace platform
