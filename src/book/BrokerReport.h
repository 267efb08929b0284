#pragma once
// The broker's trade-report text: the text the investor saved from the
// broker's PDF reports (margin, cash and trust trades, dividends, margin
// dividend adjustments, the cash statement), read line by line. Numbers,
// dates and columns are written with full-width characters; columns are
// aligned with full-width blanks. Lines are UTF-8 here (the file is
// Shift-JIS); widths count Shift-JIS bytes as the report's columns do.
//
// The reader fills a BaibaiReportState for each trade and hands it to the
// posting (book/BrokerReportPost.h) through the sink; it asks its questions
// through the sink too, and never shows anything itself.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Status.h"

// --- full-width numbers and dates ---------------------------------------------------
// The full-width number in a text: digits "０".."９", "－" a minus sign, "，"
// dropped, "．" starts the decimals; any other character skipped. A text
// without any digit fails. Decimals other than 0 are dropped (truncated).
platform::Result<int32_t> ZenkakuToInt(const std::string& s);
// The same × 100, rounded half up on the decimals.
platform::Result<int32_t> ZenkakuToInt100(const std::string& s);
// "２０２４年　３月１５日" (year, 年, month, 月, day, 日; full- or half-width,
// blanks allowed): its day number. A text that does not form a date fails.
platform::Result<int32_t> KanjiDateToDay(const std::string& s);
// The date cut out of a line: the four characters before the first "年"
// through the next "日". "" when the line holds none.
std::string KanjiDateCut(const std::string& line);
// Leading tabs and half- and full-width blanks removed.
std::string ReportHeadClean(const std::string& s);
// Blanks (half- and full-width) and control characters removed at both ends.
std::string ReportTrim(const std::string& s);

// One fee row split at full-width blanks: up to four (end cell, amount)
// pairs from the left, both 0 when absent. The end cell of a field is the
// number of full-width blanks before it (from the end of the previous
// field) plus its width in full-width cells; the report right-aligns its
// amounts in columns ten cells wide.
struct FeeRowType {
  int32_t E[4] = {0, 0, 0, 0};
  int32_t A[4] = {0, 0, 0, 0};
  int32_t Fields = 0;
};
// A field without any digit has amount 0.
FeeRowType BaibaiReportFeeRowSplit(const std::string& line);

// --- the report state ---------------------------------------------------------------
struct BaibaiReportState {
  std::string ReportKind;  // "信用取引", "現物取引", "投資信託", "株式等配当金", "配当落調整"
  std::string DataLabel;   // the title line's text between "ジ" and "作成日"
  int32_t ReportDate = 0;
  std::string Name;
  int32_t Code = 0;
  std::string CodeText;
  std::string LineKind;    // "買　新規", "売　新規", "建玉（売）", "建玉（買）", "買", "売", "配当調整支払", "配当調整受領"
  std::string SettleWord;  // "買　決裁", "買　決済", "現　渡", "売　決裁", "売　決済", "現　引"
  uint8_t Kind = 0;        // the book's trade kind to post
  int32_t TradeDate = 0, OpenDate = 0;
  int32_t Shares = 0, OpenShares = 0;
  int32_t Price = 0, OpenPrice = 0;  // yen × 100
  int32_t SikakeTesuryo = 0, SikakeSyohiZei = 0;  // the opening trade's commission and tax
  int32_t KesaiTesuryo = 0, KesaiSyohiZei = 0;    // the reported trade's own (posted)
  int32_t Kanrihi = 0, Kinri = 0, GyakuHibu = 0, KenriSyori = 0, Kasikabu = 0;
  int32_t KanrihiSum = 0, KinriSum = 0;  // posted
  int32_t FeeRows = 0;  // bit 1 first commission row read, bit 2 the second; 3 a new position
  std::string TaxClass;
};
// Resets the fields of one trade at a report header (the trade date only
// when the previous report was neither a cash report nor adjustments).
void BaibaiReportClear(BaibaiReportState& s);

// One money entry of the cash statement.
struct BaibaiCashEntry {
  int32_t Date = 0;
  int32_t Code = 0;  // 100, 101, 400, 401, 600, 601
  std::string Name;
  int32_t Amount = 0;  // yen
};

// What the reader needs from its caller.
struct BaibaiReportSink {
  // A Yes/No question; true for Yes.
  std::function<bool(const std::string& text)> Confirm;
  // One trade, dividend or adjustment read: post it.
  std::function<platform::Status(BaibaiReportState& s)> Post;
  // One money entry of the cash statement: post it.
  std::function<platform::Status(const BaibaiCashEntry& e, const BaibaiReportState& s)> Cash;
  // Tested before every line; false stops the reading (Esc).
  std::function<bool()> Running;
  // A trade block that cannot be posted (a kind or side this reader does not
  // know, no closing line, no stock code): what was read of it.
  std::function<void(const BaibaiReportState& s)> Skipped;
};

// Reads the lines (UTF-8) and posts what it finds through the sink. The
// state after the reading (its report kind names the file's move) is left
// in `s`. A number or date that cannot be read, or a failed posting, ends
// the reading with that failure.
platform::Status BaibaiReportRead(const std::vector<std::string>& lines, BaibaiReportSink& sink,
                                  BaibaiReportState& s);

// The kind names of the check window and the duplicate question ("" for
// kinds without a name).
std::string BaibaiKindName(int kind);
