#pragma once
// What the print settings window "印刷設定" edits: the bar kind, the chart
// start, print start and print end dates and the bar count of a print, fixed
// periods, and the print fields of the settings record (colour, candle fill,
// ruling, paper image, cut size, adjustments), each saved at once. The window
// shows a PrintSetteiModel and sends the user's choices here.
#include <cstdint>
#include <string>

#include "app/Kinds.h"
#include "platform/Status.h"

struct PrintSetteiModel {
  int32_t ChartStartDate = 0;  // 印刷開始日 (chart start)
  int32_t PrintStartDate = 0;  // 追加印刷開始日
  int32_t PrintEndDate = 0;    // 印刷終了日
  int32_t Count = 0;           // bar-count box
  std::string AshiLabel;       // 印刷足 box: 日足 / 週足 / 月足 / 年足
  bool NewPrint = true;        // 印刷指定: 新規印刷 (the print-start controls disabled)
  int PaperImage = 0;          // 0 等寸印刷, 1 Ａ２印刷, 2 分割印刷
  bool CutSizeEnabled = false;
  int CutSize = 0;             // 0 Ａ４, 1 Ｂ４, 2 Ａ３, 3 Ａ０, 4 Ｂ１
  bool Colour = true;          // カラ－ / モノクロ
  int CandleFill = 0;          // 0 陽線中抜・陰線中抜, 1 陽線中抜・陰線塗潰, 2 陽線塗潰・陰線塗潰
  int Keisen = 0;              // 0 標準罫線, 1 １０円, 2 ５円, 3 １円
  bool ReferenceChartStart = false;  // 基準期日指定: チャート開始日 (else 印刷終了日)
  bool BaseLineAuto = false;   // チャート基線: 自動設定 (else 株価 ０ 円)
};

// Texts of the boxes ("YY/M/D", the bar kind's label, "%5.2f" adjustments).
std::string PrintBoxDate(int32_t date);
const char* PrintAshiLabel(AshiType a);

// Bars of a period or bar-count button ("20年".."6月", "1000足".."100足") for a bar kind.
int32_t PrintPeriodBars(const std::string& button, AshiType ashi);

// The window's creation: out-of-range settings repaired, the groups read
// from the settings record.
void PrintSetteiCreate(PrintSetteiModel& m);
// Opening or refreshing from the chart (the actual-size continuation is not
// here): false when the window is not to be shown.
bool PrintSetteiOpen(PrintSetteiModel& m);

// The range from the boxes: bars, the chart's view and the settings (saved).
platform::Status PrintRangeApply(PrintSetteiModel& m);
// The range from the bar count and the reference date.
void PrintRangeByCount(PrintSetteiModel& m);
// A period or bar-count button; then the range is applied and the chart shown.
platform::Status PrintPeriodClick(PrintSetteiModel& m, const std::string& button);
// The bar-kind buttons 日足, 週足, 月足, 年足.
void PrintAshiClick(PrintSetteiModel& m, AshiType ashi);

// Date stepping of the three boxes.
enum class PrintDateBox { ChartStart, PrintStart, PrintEnd };
enum class PrintDateStep { PrevYear, NextYear, PrevMonth, NextMonth };
platform::Status PrintDateStepClick(PrintSetteiModel& m, PrintDateBox box, PrintDateStep step);
platform::Status PrintTodayClick(PrintSetteiModel& m);           // 本日
platform::Status PrintStartFromChartStart(PrintSetteiModel& m);  // チャ-ト開始日
platform::Status PrintStartFromEnd(PrintSetteiModel& m);         // 印刷終了日 (button)
// A typed date ("" = day 0) moved to the bar kind's period; a date that
// cannot be read or does not exist is refused, naming it, the box unchanged.
platform::Status PrintDateTyped(PrintSetteiModel& m, PrintDateBox box, const std::string& text);

// 前回設定 and チャート期日.
void PrintYobidasi(PrintSetteiModel& m);
void PrintChartKijitu(PrintSetteiModel& m);

// The groups; those marked so in the window save at once (the result).
platform::Status PrintColourSet(PrintSetteiModel& m, bool colour);
platform::Status PrintCandleFillSet(PrintSetteiModel& m, int item);
void PrintReferenceSet(PrintSetteiModel& m, bool chartStart);
void PrintNewPrintSet(PrintSetteiModel& m, bool newPrint);
platform::Status PrintKeisenSet(PrintSetteiModel& m, int item);
platform::Status PrintPaperImageSet(PrintSetteiModel& m, int item);
platform::Status PrintCutSizeSet(PrintSetteiModel& m, int item);
platform::Status PrintBaseLineSet(PrintSetteiModel& m, bool automatic);

// The adjustment boxes: a typed number (empty = 0) into its field, saved.
enum class PrintAdjust { Height, Width, Up, Right, RightEdge };
const char* PrintAdjustPrompt(PrintAdjust a);
// False (nothing changed) when the text is no number.
platform::Result<bool> PrintAdjustSet(PrintAdjust a, const std::string& text);
// 等比倍率: a number other than 0 becomes the bar kind's log multiplier.
platform::Status PrintLogMultiplierSet(const std::string& text);
// 低辺株価固定: a whole number, kept.
platform::Status PrintBottomFixedSet(const std::string& text);

// Closing: the settings saved, the run flag cleared.
platform::Status PrintSetteiClose();

// The help page of the print settings.
extern const char* const PrintHelpPage;
