#pragma once
// The book's tax reports, built into TamaGrid in place of the ledger:
//  - the tax-filing report (税務申告): every closing of a period and account
//    type with the openings it closed, grouped by closing kind, totalled
//    into the proceeds, acquisition cost and commissions of the return;
//  - the dividend-adjustment report (配当調整): dividends and adjustments
//    per stock with gross, tax and net worked back from the booked net;
//  - the dividend CSV (配当調整抽出).
// Both reports leave the book sorted in stock order, both directions
// ascending. Sums are 64-bit. Nothing is written to the book.
#include <cstdint>
#include <string>

#include "book/TamaState.h"
#include "platform/Status.h"

// Display bits of TamaDispMode the reports and the print job use.
namespace tamamode {
enum : int32_t {
  DateOrder = 1, StockOrder = 2, Monthly = 4, Yearly = 8, Printing = 0x10, Zeimu = 0x20, Document = 0x40,
  RealProfit = 0x80, Haitou = 0x100,
  Reports = Zeimu | Document | Haitou,
};
}

// Withholding on dividends: 15.315 % income tax and 5 % resident tax.
inline constexpr double kHaitouNetRate = 0.79685;
inline constexpr double kHaitouTaxRate = 0.20315;
inline constexpr double kHaitouIncomeTaxRate = 0.15315;
inline constexpr double kHaitouResidentTaxRate = 0.05;

// The part of amount a of the entry on `line` that belongs to one of its
// links: t = 1..4 the settlement links, 5..8 the delivery links 1..4. Each
// link takes its share of what the earlier links left, half up; a link
// after the earlier ones took every share gets 0; an entry of 0 shares
// keeps a whole.
int64_t TamaLinkProrate(int64_t a, int32_t line, int t);

// Titles and widths of the grid's columns in the report modes and the print
// layout, on top of the layout TamaGridHeaderSet gave (row 0 and widths).
void TamaReportColumnsSet(TextGrid& grid, int32_t dispMode);

// The period label and report title of the report views: "2023年1月1日～
// 2023年12月31日期 一般口座税務申告"; "" without an account type.
std::string TamaReportPeriodLabel(int32_t from, int32_t to, int32_t kouza);

// The tax-filing report for TamaState.Assist's period (TamaZeimuFrom..To),
// account type (TamaZeimuKouza: 0 一般口座, 1 特定口座) and closing kinds
// (TamaKesaiKubunFilter: bits 1 現物売, 2 信用売埋, 4 信用買埋, 8 信用品渡; 0 all).
// document: the submission document (提出資料). Sets the display mode.
void TamaZeimuSinkokuDisp(bool document);

// The dividend-adjustment report for the same period and account type.
void TamaHaitouTyoseiDisp(bool document);

// A press on the date heading while a report is shown: the date basis
// switches and the report is built again. False (nothing done) in other views.
bool TamaReportDateHeaderClick();

// The dividend CSV's path in the data folder's 株価 folder.
std::string TamaHaitouCsvPath(int32_t from, int32_t to, int32_t kouza, int32_t today);
// The dividend CSV's text (UTF-8, CR LF): the header and one line per
// dividend or adjustment settled in the period (both ends included) on the
// account type, in the book's current order.
std::string TamaHaitouCsvText(int32_t from, int32_t to, int32_t kouza);
// Sorts the book into stock order and writes the CSV whole in Shift-JIS,
// replacing an older one of that name in one step; the folder is created
// when missing. `path` gets the file written.
platform::Status TamaHaitouCsvWrite(std::string& path);
