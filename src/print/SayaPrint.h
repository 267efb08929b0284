#pragma once
// The spread chart on paper: the page of the current pair (header, date axis,
// value ruling, spread and leg lines with their averages, bands, parabolic,
// the stochastics, MACD and histogram panels, the position marks, plan lines,
// interest curves and table), the print job around it, and the core of the
// spread print window (paper choice, the pair-list output and the
// registration of the current pair in another pair list).
//
// The page draws on PrintCanvas in printer dots with the spread chart's own
// scale and layout operations (app/SayaPrintLink.h); while it is drawn the
// spread chart's layout values hold printer dots and are put back after.
#include <cstdint>
#include <string>
#include <vector>

#include "app/SayaPrintLink.h"
#include "platform/Asker.h"
#include "platform/Canvas.h"
#include "platform/Status.h"

// Panels of the spread print window (nav::SayaPrintFormOpen).
constexpr int32_t SayaPrintPanelSettings = 0;  // "鞘チャート印刷設定", 280 x 180
constexpr int32_t SayaPrintPanelList = 1;      // list output / CSV, 400 x 200
constexpr int32_t SayaPrintPanelRegist = 2;    // "鞘リスト登録", 390 x 130

// ---- the job ---------------------------------------------------------------------------------
// The print window's paper choices: paper 0 A３, 1 A４; direction 0 縦長, 1 横長.
struct SayaPrintChoice {
  int32_t paper = 1;
  int32_t direction = 0;
};
// The printer service's paper and orientation copied into the choices; other
// papers leave the paper choice as it was.
SayaPrintChoice SayaPrintPaperGet(SayaPrintChoice current);
// The whole job: "鞘チャートを印刷します。" asked, then the page of the current
// pair (with SayaChartOrigin = 1 a landscape sheet with the leg chart or
// charts on its left part) in one document. Paper, orientation and one-sided
// printing hold for this document only; No changes nothing. A document that
// cannot begin comes back with the printer service's reason; a print dialog
// the user cancelled is told and is no failure.
platform::Status SayaChartPrint(platform::Asker& asker, const SayaPrintChoice& choice = {});

// The spread chart's operations for the page, taken from the chart; fails
// ("鞘チャートが開かれていません。") when it offers none.
platform::Status SayaPrintLinkLoad();
const SayaPrintLinkType& SayaPrintOps();

// ---- the page (on PrintCanvas) ------------------------------------------------------------------
void PrintSpreadChartPage();
void SpreadPrintLayout();
void SpreadPrintHeader();
// The date lines, and the month labels' places kept for SpreadPrintMonthLabels.
void SpreadPrintDateAxis();
// The month labels on their own ground, after every pane's lines.
void SpreadPrintMonthLabels();
void SpreadPrintScale();
// With the legs drawn: a strip for each leg above the spread's band, each
// scaled to its own values in the view, so that neither is squeezed by the
// other's range or by the spread's.
void SpreadPrintFit();
// y of leg value v (yen) in the strip of leg 0 (A) or 1 (B).
int32_t SpreadLegY(int32_t leg, double v);
// Every text of the spread page is written through here: a text that would
// print over one already on the page moves by text lines (down first, then
// up) to the nearest free place. A page begins with no texts. `onGround`
// writes it on a white ground that covers the lines printed under it.
void SpreadPrintText(int32_t x, int32_t y, const std::string& s, bool onGround = false);
void SpreadPrintTextsClear();
// Dots of a text line in the page's current font (never less than `least`).
int32_t SpreadPrintLineStep(int32_t least = 0);
// kind 1 spread, 2 leg A, 3 leg B. The line, its mean's line, and the mean's
// label kept for SpreadPrintMeanLabels.
void SpreadPrintSeries(int32_t kind, platform::Color colour);
// The series' mean labels on their own ground, after every line of the
// chart's band (the series, the average, the bands): none runs through them.
void SpreadPrintMeanLabels();
void SpreadPrintAverage(platform::Color rising, platform::Color falling);
void SpreadPrintBollinger(int32_t kind);
void SpreadPrintParabolic();
int32_t SayaPrintBarX(int32_t i);
// Centre of bar i: halfway between its left edge and the next bar's.
int32_t SayaPrintBarCentre(int32_t i);
void SayaPrintDotVLine(int32_t x, int32_t bottom, int32_t top, int32_t step, platform::Color colour);
// Ruling step (in yen) of a value range.
int32_t SpreadPrintStep(int32_t range);
// Bytes of a text in code page 932 (a full-width character counts two).
int32_t SpreadTextLength(const std::string& utf8);

// ---- panels ------------------------------------------------------------------------------------
void SpreadPrintStcasPanel(int32_t h, int32_t b);
void SpreadPrintStcasLine(int32_t kind, int32_t h, int32_t b, platform::Color line, int32_t yT, int32_t y0);
void SpreadPrintMacdPanel(int32_t h, int32_t b);
void SpreadPrintHistPanel(int32_t h, int32_t b, int32_t n);
// The panel range of values v (0 and 30000 start the search), narrowed to
// the inner 70 %.
struct SpreadPanelRange {
  int64_t hi = 0, lo = 0;
};
SpreadPanelRange SpreadPanelRangeOf(double hi, double lo);

// ---- positions ---------------------------------------------------------------------------------
struct SpreadPositionFigures {
  int64_t capitalA = 0, capitalB = 0, spread = 0, half = 0, target = 0, addOn = 0, stop = 0;
};
// Figures of an entry (or exit) at leg prices a, b (x 100), direction dir.
SpreadPositionFigures SpreadPositionFiguresOf(int32_t a, int32_t b, int32_t dir);
void SpreadPrintPositions();
void SpreadPrintPlanLines(int32_t a, int32_t b, int64_t s, int64_t target, int64_t addOn, int64_t stop);
void SpreadPrintPositionMark(int32_t x, int32_t dir, platform::Color colour, const std::string& label);
void SpreadPrintTableRow(platform::Color labelColour, platform::Color valueColour, const std::string& value,
                         const std::string& label);
void SpreadPrintCross(int32_t x, int32_t y, platform::Color colour);
// Colour of the interest curves for the chart flags' high four bits.
platform::Color SpreadCurveColour(uint8_t flags);

// ---- the spread print window's core -------------------------------------------------------------
// The list panel's choices.
struct SpreadListChoice {
  enum class Mode { None, Print, Csv } mode = Mode::None;
  int32_t dateKind = 0;  // 0 仕掛達成日, 1 出力日
  int32_t fileType = 0;  // 0 ．ＣＳＶ, 1 ．ＴＸＴ
  int32_t range = 0;     // 0 仕掛達成銘柄, 1 第１ページのみ, 2 全銘柄
};
// Data folder + "鞘CSV/".
std::string SpreadCsvFolder();
// The output name for the mode (SpreadOutputName); what the name box shows.
std::string BuildSpreadCsvName(const SpreadListChoice& c);
// 表示期日 changed: the date text in the name replaced (or inserted, or removed).
std::string SpreadHyojiDateChange(const SpreadListChoice& c);
// Extension changed.
std::string SpreadFileTypeChange(const SpreadListChoice& c);
// The name box edited by the user.
void SpreadEditNameChange(const std::string& text, const SpreadListChoice& c);
// Pairs (1..n of the list) the output takes for a range.
int32_t SpreadListRowCount(int32_t range, bool forPrint);
// One output row of pair i: code, names, units, entry date and prices,
// capital (thousands of yen), results, exit date, prices and days.
std::vector<std::string> SpreadListRow(int32_t i);
std::vector<std::string> SpreadListHeader();
// 実行 of the list panel: the file (asked first, written under a free name)
// or the printed list. Tells how many rows were written or printed.
platform::Status SpreadListOutput(platform::Asker& asker, const SpreadListChoice& c);
// The proposed path of a new pair list: SayaFolder + kind + YYYY-MM-DD + ".TRY".
std::string SpreadRegistPath(const std::string& kind, int32_t date);
// 実行 of the registration panel: asked (append to an existing list or create
// it), the folder made, the current pair added. false when answered No.
platform::Status SpreadRegistDo(platform::Asker& asker, const std::string& path, bool& done);
