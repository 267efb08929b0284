#pragma once
// Company handbook pages of the broker: the two pages of every listed stock
// are downloaded, each pair filtered into one plain text file of an issue
// folder, and the batch reads those texts into the results rows, the stock
// data, the list entries and the dividend report "株価/配当.txt".
//
// The pasted page address carries the user's broker login. It is used only
// for the Broker host of WebHosts.txt (same scheme and host), is never
// written to a file, and no message shows it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Status.h"

// What a running import shows and asks; the window supplies it and makes the
// drawing a no-op once it is gone.
struct KihoUi {
  std::function<void(int x, int y, const std::string& text)> Draw;
  std::function<void()> Pump;
  // The issue prompt: title, text, preset; false when cancelled.
  std::function<bool(const std::string& title, const std::string& text, const std::string& preset)> Confirm;
  std::function<void(const std::string& text)> Message;
  int Width = 1032, Height = 776;  // the window's size for the progress frame
};

// ---- the page address ----------------------------------------------------------------
struct KihoUrlTemplate {
  std::string Head;   // up to the page number
  std::string Mid;    // after the page number, up to and including "CODE=" ("" when none)
  std::string Tail;   // after the code
};
// Splits the pasted address; fails (without showing it) when it is not an
// address of the configured Broker host.
platform::Result<KihoUrlTemplate> KihoUrlSplit(const std::string& pasted);
std::string KihoPageUrl(const KihoUrlTemplate& t, int page, int32_t code);

// Start code of the start-stock text: 1301 for "", "1001", "1301" and codes
// below 1301; nothing (the command ends silently) above 9997; a text that is
// no number fails.
platform::Result<std::optional<int32_t>> KihoStartCode(const std::string& text);

// ---- issue ----------------------------------------------------------------------------
struct KihoIssue {
  int Year = 0;      // four digits
  int No = 0;        // 1..4
  int32_t Date = 0;  // 1st of month 1, 4, 7 or 10
  std::string Folder;      // data folder + "業績誌" + Y + "年第" + N + "集/"
  std::string DoneFolder;  // the same name inside it
};
// The issue a detection line names (the handbook's name, then "2023年4集":
// the four-digit year before "年", the issue digit before "集"); nothing when
// the year is not four digits or the issue not 1..4.
std::optional<KihoIssue> KihoIssueParse(const std::string& line);

// ---- page filter ----------------------------------------------------------------------
struct KihoPageState {
  int Headings = 0;      // section headings met on the page
  bool Invalid = false;  // no usable handbook page
  int Page = 1;          // 1 or 2
};
// Filters one page line (UTF-8) into zero, one or two text lines.
void KihoPageLineConv(const std::string& line, KihoPageState& st, std::vector<std::string>& out);
// Filters a whole page (UTF-8 bytes).
void KihoPageConv(const std::string& pageBytes, KihoPageState& st, std::vector<std::string>& out);

// ---- parser ---------------------------------------------------------------------------
// Value of a range a?b: (a + b) / 2 in single precision; 0 for a one-character
// text or one without "?".
float KihoNumberParse(const std::string& text);
// A dividend cell as the results table reads it.
float KihoDividendParse(const std::string& cell);

// Dividend report line of one page (empty when the page has no forecast).
struct KihoDividend {
  std::string Line;
};
struct KihoParseOutcome {
  bool OtherStock = false;  // the title names another code: nothing of it is kept
  bool Stopped = false;     // RunFlag cleared before the last line: the page is not whole
  std::string ReportLine;   // the dividend report line, "" when none
};
// Parses text lines (UTF-8) of one stock into GyosekiBuf, MeigaraData and the
// list entry `index`. A cell that must be a number and is none fails with a
// message naming the stock and the text.
platform::Result<KihoParseOutcome> BrokerKihoParse(const std::vector<std::string>& lines, int32_t index,
                                                    const KihoUi* ui);

// ---- batch and download ---------------------------------------------------------------
extern const char* const KihoReportHeader;  // first line of the dividend report
std::string KihoReportPath();                // data folder + "株価/配当.txt"
std::string KihoTextName(int32_t code);      // "業績誌" + code + ".txt"

struct KihoBatchOutcome {
  int Read = 0;          // stocks read and written
  bool Stopped = false;  // RunFlag cleared
};
// Reads every "業績誌<code>.txt" of `folder` in list order from the start
// stock on (startText, else KihoStartCodeText, else 1301). The stocks are
// saved in batches of about a second (resimport::StockBatch), each batch in
// one transaction; a stock's text moves to KihoDoneFolder after the commit
// that wrote it, and KihoStartCodeText follows only written stocks. Events
// are pumped only while no batch is open. The dividend report is replaced
// whole at the end, unless no page was read.
platform::Result<KihoBatchOutcome> BrokerKihoFolderRead(const std::string& folder, const std::string& startText,
                                                         const KihoUi& ui);

// "ＤＬ/読込一括実行": detects the issue, downloads both pages of every stock
// from the start code on into the issue folder, then runs the batch there.
platform::Result<KihoBatchOutcome> BrokerKihoDownload(const std::string& pasted, const std::string& startText,
                                                       const KihoUi& ui);
