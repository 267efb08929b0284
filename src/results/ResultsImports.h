#pragma once
// The file imports of the results import window besides the broker's
// handbook pages (KihoImport.h):
//  - F6: the second broker's saved handbook pages, one EUC-JP page per stock;
//  - F4: the old daily results files of 株価/, day by day since the last import;
//  - the publisher's tab-separated exports over a range of codes;
//  - F7/F8: the two exchanges' margin-lending lists;
//  - F9: the per-stock equity-ratio files.
// Each stock's records (results rows, stock data, list entry) are saved
// together, in one transaction or in a run's batch of about a second
// (resimport::StockBatch); a file moves away only after the commit that wrote
// its stock; events are pumped only while no batch is open; reports are
// written whole at the end and replace the old ones in one step. A text that
// must be a number and is none ends the run with a message naming the file,
// the stock and the text; what was committed before stays.
//
// The window asks the questions (file, start code, confirmation) and passes
// the answers in; the runs draw their progress through the KihoUi.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Status.h"
#include "results/KihoImport.h"

// Folders of the data folder the dialogs open in.
std::string ResultsFetchFolder();   // DataFolder + "業績取得/"  (publisher exports)
std::string ResultsListFolder();    // DataFolder + "業績読込/"  (lending lists)
std::string EquityRatioFolder();    // DataFolder + "自己資本比率取得/"

// Names used inside an input folder F.
extern const char* const ImportDoneFolderName;    // "業績誌読込済"
extern const char* const ImportReportFolderName;  // "業績誌読込レポート"
extern const char* const OtherMarketFolderName;   // "他市場銘柄"
extern const char* const PageErrorFolderName;     // "システムエラー"
extern const char* const MarginReportName;        // "貸借変更.txt"
extern const char* const RatioReportName;         // "自己比欠落.txt"

// ---- F6: second broker's saved pages ---------------------------------------------------
std::string Broker2PageName(int32_t code);  // "業績誌" + code (four digits) + ".txt"
// The start code a picked page's name proposes: the four characters after
// "業績誌"; fails for a name without them.
platform::Result<int32_t> Broker2StartCodeOf(const std::string& pickedPath);

// What one run keeps from page to page.
struct Broker2Run {
  int32_t IssueDate = 0;    // first day of the issue month
  bool IssueTaken = false;  // the stock that named it has been stored
  int RowCount = 0;
  std::vector<std::string> MarginReport;  // 貸借変更.txt, header first
};
struct Broker2PageOutcome {
  bool Skipped = false;     // empty name: nothing stored, the file stays
  bool OtherCode = false;   // the page names another code: not read, the file stays
  int32_t PageCode = 0;
  bool NamedIssue = false;  // the page named the issue (its stock takes the date)
};
// The issue date a page names (first day of month 1/4/7/10), or nothing.
// Fails for an issue text that is not understood.
platform::Result<std::optional<int32_t>> Broker2IssueOf(const std::string& pageUtf8);
// Reads one page (its first line, converted to UTF-8) into GyosekiBuf,
// MeigaraData and the list entry `index` (the caller loaded them). Throws
// nothing; a text that is no number fails naming `file`.
platform::Result<Broker2PageOutcome> Broker2PageRead(const std::string& pageUtf8, const std::string& file,
                                                     int32_t fileCode, int32_t index, Broker2Run& run,
                                                     const KihoUi* ui);
// The first line of a saved page file as UTF-8 (EUC-JP converted).
platform::Result<std::string> Broker2PageText(const std::string& path);

struct ImportOutcome {
  int Read = 0;             // stocks (or lines) stored
  bool Stopped = false;     // the user stopped the run
  std::vector<std::string> NotRead;  // files left where they are, with the reason
};
// F6 from code `start` to 9998 over the pages of `folder`. `out` is filled as
// the run goes: after a failure or a stop it still names what was read and
// the pages not read.
platform::Status Broker2KihoFolderRead(const std::string& folder, int32_t start, const KihoUi& ui, ImportOutcome& out);

// ---- F4: old daily results files --------------------------------------------------------
extern const char* const OldResultsDoneFolderName;  // "Ｇ旧業績"
struct GyosekiHeaderDates {
  int32_t Gyoseki = 0, Zoushi = 0, Shinyo = 0, Kinri = 0;  // as stored (0 = never)
};
platform::Status GyosekiHeaderRead(GyosekiHeaderDates& dates);
// One line of a day file into the stock it names (DAT or CSV layout); a
// failure names the file, its line `lineNo` (when given) and the stock.
platform::Status GyosekiOldLineRead(const std::string& line, bool csv, const std::string& file, const KihoUi* ui,
                                    int32_t lineNo = 0);
// Refreshes every stock's derived values through the results window's row
// models, walks the days after the stored date up to today importing each
// day file, and draws the four stored import dates.
platform::Result<ImportOutcome> GyosekiImportDatesDisp(const KihoUi& ui);

// ---- the publisher's exports ------------------------------------------------------------
// The start code of a picked export name ("1301G.txt" -> 1301).
platform::Result<int32_t> PublisherStartCodeOf(const std::string& pickedPath);
std::string PublisherExportName(int32_t code);  // code + "G.txt"
// What one stock's text gave (also for a stock outside the master list).
struct PublisherStockOutcome {
  bool OtherMarket = false;  // set aside into 他市場銘柄
  bool Rows = false;         // results to be written
  std::string RatioLine;     // the 自己比欠落.txt line
  std::vector<std::string> MarginLines;  // 貸借変更.txt lines (no header)
};
// Reads one stock's text lines (UTF-8) into GyosekiBuf, MeigaraData and the
// list entry `index` (0 for a stock outside the list).
platform::Result<PublisherStockOutcome> PublisherStockRead(const std::vector<std::string>& lines,
                                                           const std::string& file, int32_t code, int32_t index,
                                                           const KihoUi* ui);
// The run from `start` to 9998 over the texts of `folder`.
platform::Result<ImportOutcome> PublisherExportRead(const std::string& folder, int32_t start, const KihoUi& ui);

// ---- F7, F8, F9 -------------------------------------------------------------------------
std::string Exchange1ListPath();  // ResultsListFolder() + "取引所１貸借銘柄.csv"
std::string Exchange2ListPath();  // ResultsListFolder() + "取引所２貸借銘柄.csv"
std::string EquityRatioPath(int32_t code);  // EquityRatioFolder() + code + "JikoHi.CSV"
// One line of the first list (from line 3) into the master list in memory.
platform::Status Exchange1LendingLine(const std::string& line, const std::string& file);
// One line of the second list (from line 4).
platform::Status Exchange2LendingLine(const std::string& line, const std::string& file);
// The whole list; the master list is saved at the end. A missing list does nothing.
platform::Result<ImportOutcome> Exchange1LendingRead(const KihoUi& ui);
platform::Result<ImportOutcome> Exchange2LendingRead(const KihoUi& ui);
// The equity ratio and BPS one file gives, per its source lines.
struct EquityRatioValues {
  std::optional<float> Ratio;   // stored ratio, when any
  std::optional<int32_t> Bps;   // stored BPS, when any
  bool Stopped = false;         // the user stopped before the last line
};
// Applies one file's lines to MeigaraData and the list entry `index` (0: none).
platform::Result<EquityRatioValues> EquityRatioApply(const std::vector<std::string>& lines, const std::string& file,
                                                     int32_t index, const KihoUi* ui);
// F9 over the codes s..e.
platform::Result<ImportOutcome> EquityRatioRead(int32_t s, int32_t e, const KihoUi& ui);
