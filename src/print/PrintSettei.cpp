/*
 * Turns the choices in the print settings dialog into the bar range, scale and flag bits used for
 * printing. The model holds what the boxes show, the globals hold bar numbers, and TeisuRec holds
 * what is saved. PrintSetteiCreate repairs and reads the saved record, and PrintSetteiOpen fills
 * the boxes from the current bars. Range edits mostly change a date in the model and then go
 * through PrintRangeApply, which converts the dates to bars, moves the chart's view with them and
 * saves. Setters that do not save leave their change in the record for the next save, at the
 * latest PrintSetteiClose.
 */
#include "print/PrintSettei.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "app/AppState.h"
#include "app/PrintState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "print/ChrtPrnt.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"
#include "platform/Clock.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

const char* const PrintHelpPage = "qvz/print.html";

namespace {

platform::Status Save() { return TeisuSave(TeisuFilePath); }

// The search's found value is not looked at, so the caller takes whatever bar number comes back
// for the date.
int32_t BarOf(int32_t date) {
  int32_t d = date, found = 0;
  return KabukaBarFind("", d, found);
}

// Bar 0 stands for not set and becomes date 0, an empty date.
int32_t DateOf(int32_t bar) { return bar == 0 ? 0 : BarIndexToDate(bar); }

// The range test comes first because it guards the array index.
bool Dated(int32_t i) { return i >= BarArrayFirst && i <= BarArrayLast && BarArray[i].Date != 0; }

// Walks back from the last loaded bar past those without a date. Returns 0 when none has one,
// which callers test before using it as a limit.
int32_t NewestDate() {
  for (int32_t i = std::min(LoadedBarCount, BarArrayLast); i >= 1; --i)
    if (BarArray[i].Date != 0) return BarArray[i].Date;
  return 0;
}

// The chart shown again with the print's range, when it is on the screen.
void ChartShow() {
  if (ChartCanvas) ChartDispAny();
}

// A date moved to the bar kind's period: the month's first trading day for
// monthly and yearly bars (January for yearly), the week's last for weekly.
int32_t PeriodDate(int32_t d, AshiType a) {
  // An empty date stays as it is, so a cleared box is not turned into a real day.
  if (d <= 0) return d;
  int y, m, dd;
  DecodeDay(d, y, m, dd);
  switch (a) {
    case AshiType::Month:
      return MonthFirstTradingDay(EncodeDay(y, m, 1));
    case AshiType::Year:
      return MonthFirstTradingDay(EncodeDay(y, 1, 1));
    case AshiType::Week:
      return WeekLastTradingDay(d);
    default:
      return d;
  }
}

// One step of a date box.
int32_t Stepped(int32_t d, PrintDateStep step, AshiType a, bool chartStartNextMonth) {
  // Moves by calendar month or year and then settles on a trading day. The day of the month is
  // dropped: for daily bars, 20 May stepped to the next month becomes the first trading day of
  // June.
  int y, m, dd;
  // An empty box steps from today.
  DecodeDay(d > 0 ? d : platform::Today(), y, m, dd);
  switch (step) {
    case PrintDateStep::PrevYear:
      --y;
      break;
    case PrintDateStep::NextYear:
      ++y;
      break;
    case PrintDateStep::PrevMonth:
      // Yearly bars ignore month steps. Otherwise January steps back to December of the year
      // before; both assignments belong to the if.
      if (a != AshiType::Year && --m < 1) m = 12, --y;
      break;
    case PrintDateStep::NextMonth:
      if (a != AshiType::Year && ++m > 12) m = 1, ++y;
      break;
  }
  if (a == AshiType::Year) m = 1;
  const int32_t first = EncodeDay(y, m, 1);
  switch (a) {
    case AshiType::Week:
      // A chart start stepped to the next month uses the week of the month's first trading day,
      // which can differ from the week of the 1st when that is not a trading day.
      return chartStartNextMonth ? WeekLastTradingDay(MonthFirstTradingDay(first)) : WeekLastTradingDay(first);
    default:
      return MonthFirstTradingDay(first);
  }
}

// A typed figure (full-width digits as the input method types them, places
// allowed); false for anything else.
bool ParseNumber(const std::string& text, double& v) {
  // On failure v keeps its old value, so callers must test the result before using it.
  const platform::Result<double> r = ReadDecimal(text, "", -2000000000, 2000000000);
  if (r) v = r.Value();
  return bool(r);
}

platform::Status NotANumber(const std::string& text) {
  return platform::Status::Error("「" + text + "」は数値ではありません。");
}

void BoxesFromBars(PrintSetteiModel& m) {
  m.ChartStartDate = DateOf(PrintChartStartBar);
  m.PrintStartDate = DateOf(PrintFirstBar);
  m.PrintEndDate = DateOf(PrintEndBar);
  m.Count = PrintBarCount;
}

void PaperImageFromFlags(PrintSetteiModel& m) {
  m.CutSizeEnabled = false;
  const int32_t f = TeisuRec.PrintFlags;
  // The bits are tested from the highest down, so cut size wins if more than one is set. The paper
  // number is clamped because it later indexes the table of scales.
  if (f & 4) {
    m.PaperImage = 2;
    m.CutSizeEnabled = true;
    m.CutSize = std::clamp<int>(TeisuRec.PrintPaper, 0, 4);
  } else if (f & 2) {
    m.PaperImage = 1;
  } else {
    m.PaperImage = 0;
  }
}

}  // namespace

std::string PrintBoxDate(int32_t date) { return DateToYmd(date); }

const char* PrintAshiLabel(AshiType a) {
  switch (a) {
    case AshiType::Week:
      return "週足";
    case AshiType::Month:
      return "月足";
    case AshiType::Year:
      return "年足";
    default:
      return "日足";
  }
}

// Number of bars a period button stands for, or 0 for a button it does not know.
int32_t PrintPeriodBars(const std::string& button, AshiType a) {
  struct Row {
    const char* name;
    int32_t day, week, month, year;
  };
  // Built on 260 daily, 52 weekly and 12 monthly bars a year, limited to 1000: three years of
  // weeks are 156 bars, while five years of days would be 1300 and become 1000.
  static constexpr Row kRows[] = {{"20年", 1000, 1000, 240, 20}, {"10年", 1000, 520, 120, 10},
                                  {"5年", 1000, 260, 60, 5},     {"3年", 780, 156, 36, 3},
                                  {"2年", 520, 104, 24, 2},      {"1年", 260, 52, 12, 1},
                                  {"6月", 130, 26, 6, 1}};
  for (const Row& r : kRows)
    if (button == r.name)
      return a == AshiType::Day ? r.day : a == AshiType::Week ? r.week : a == AshiType::Month ? r.month : r.year;
  // Other buttons carry the bar count before the character 足, so 200足 gives 200. With yearly bars
  // such a button gives 100 whatever its number.
  const auto pos = button.find("足");
  if (pos == std::string::npos) return 0;
  const int32_t n = std::atoi(button.substr(0, pos).c_str());
  if (n <= 0) return 0;
  return a == AshiType::Year ? 100 : n;
}

// Run this before the dialog is used: it brings saved values into range and sets the model from
// the record's bits.
void PrintSetteiCreate(PrintSetteiModel& m) {
  TeisuRecordType& t = TeisuRec;
  // Each test is written as not inside the range, so a stored value that is not a number also
  // falls back to the default. Height and width must be above 0.
  if (!(t.PrintRightAdjust >= 0 && t.PrintRightAdjust < 1000)) t.PrintRightAdjust = 0;
  if (!(t.PrintHeightAdjust > 0 && t.PrintHeightAdjust < 1000)) t.PrintHeightAdjust = 100;
  if (!(t.PrintWidthAdjust > 0 && t.PrintWidthAdjust < 1000)) t.PrintWidthAdjust = 180;
  if (!(t.PrintYAdjust >= -1000 && t.PrintYAdjust < 1000)) t.PrintYAdjust = 0;
  if (!(t.PrintXAdjust >= -1000 && t.PrintXAdjust < 1000)) t.PrintXAdjust = 0;
  PrintBorderlessAdjust = 0;
  m.Colour = (t.NakanukiFlags & 1) != 0;
  if ((t.NakanukiFlags & 2) && (t.NakanukiFlags & 4))
    m.CandleFill = 0;
  else if (t.NakanukiFlags & 2)
    m.CandleFill = 1;
  else
    m.CandleFill = 2;
  if (t.PrintFlags == 153) t.PrintFlags = 0;
  // An actual-size print needs one of the three paper bits; cut size is chosen before
  // PaperImageFromFlags reads them.
  if (PrintKindActualSize() && !(t.PrintFlags & 7)) t.PrintFlags |= 4;
  PaperImageFromFlags(m);
  // The ruling restored through its own handler (the scale mode follows, saved).
  int keisen = -1;
  // Reads back the patterns PrintKeisenSet writes. The first ruling is known by its print flag;
  // the others are told apart by their bits: 5 is 1 and 4, 16 stands alone, 10 is 2 and 8. If
  // nothing matches, the ruling is left alone.
  if (t.PrintFlags & 8)
    keisen = 0;
  else if ((t.PrintKeisenHaba & 1) && (t.PrintKeisenHaba & 4))
    keisen = 3;
  else if (t.PrintKeisenHaba & 16)
    keisen = 2;
  else if ((t.PrintKeisenHaba & 2) && (t.PrintKeisenHaba & 8))
    keisen = 1;
  if (keisen >= 0) (void)PrintKeisenSet(m, keisen);
  m.ReferenceChartStart = (t.PrintFlags & 32) != 0;
  m.BaseLineAuto = (t.PrintFlags & 128) != 0;
}

bool PrintSetteiOpen(PrintSetteiModel& m) {
  PrintFirstDateFind();
  PaperImageFromFlags(m);
  m.Colour = (TeisuRec.NakanukiFlags & 1) != 0;
  m.Count = PrintBarCount != 0 ? PrintBarCount : VisibleBarCount;
  // A start bar without a date is replaced by the first dated bar in view.
  if (!Dated(PrintChartStartBar))
    for (int32_t i = ViewFirstBar; i <= ViewLastBar; ++i)
      if (Dated(i)) {
        PrintChartStartBar = i;
        break;
      }
  if (!Dated(PrintEndBar)) PrintEndBar = ViewLastBar;
  m.ChartStartDate = DateOf(PrintChartStartBar != 0 ? PrintChartStartBar : ViewFirstBar);
  m.PrintStartDate = DateOf(PrintFirstBar != 0 ? PrintFirstBar : ViewFirstBar);
  m.PrintEndDate = DateOf(PrintEndBar != 0 ? PrintEndBar : ViewLastBar);
  // The first opening takes the chart's bar kind; later ones keep the kind chosen for printing.
  if (!PrintAshiSet) {
    PrintAshi = CurAshi;
    PrintAshiSet = true;
  }
  m.AshiLabel = PrintAshiLabel(PrintAshi);
  m.NewPrint = true;
  return true;
}

// Takes the range from the boxes. Both the chart's start bar and the first printed bar come from
// the print start date; the chart start date is merely stored, so a caller that wants it used
// copies it over first.
platform::Status PrintRangeApply(PrintSetteiModel& m) {
  int32_t d = m.PrintStartDate;
  // A start before the first available date is pulled up to it, and both start boxes show the
  // change.
  if (d < PrintFirstDate) {
    d = PrintFirstDate;
    m.PrintStartDate = m.ChartStartDate = d;
  }
  PrintChartStartBar = PrintFirstBar = BarOf(d);
  PrintEndBar = BarOf(m.PrintEndDate);
  // Both ends count: bars 801 to 1000 are 200 bars. An end before the start still gives 1.
  PrintBarCount = std::max(PrintEndBar - PrintChartStartBar + 1, 1);
  VisibleBarCount = PrintBarCount;
  ViewLastBar = PrintEndBar;
  ViewFirstBar = PrintChartStartBar;
  m.Count = PrintBarCount;
  // Monthly bars have their own saved range, so switching the bar kind does not overwrite the
  // other one. PrintYobidasi makes the same choice when reading.
  if (PrintAshi == AshiType::Month) {
    TeisuRec.PrintRangeMonth[0] = d;
    TeisuRec.PrintRangeMonth[1] = PrintBarCount;
  } else {
    TeisuRec.PrintChartStartDay = m.ChartStartDate;
    TeisuRec.PrintRange[0] = d;
    TeisuRec.PrintRange[1] = PrintBarCount;
  }
  return Save();
}

// Keeps the bar count and works out the other end of the range, from the chart start or from the
// print end depending on the reference. PrintBarCount must be set before the call.
void PrintRangeByCount(PrintSetteiModel& m) {
  if (m.ReferenceChartStart) {
    PrintChartStartBar = BarOf(m.ChartStartDate);
    PrintEndBar = PrintChartStartBar + PrintBarCount - 1;
    // The range may reach past the loaded bars. The end date is then walked on one period per
    // missing bar: start 900 with 200 bars ends at 1099, which is 99 steps after bar 1000.
    if (PrintEndBar > LoadedBarCount) {
      int32_t d = NewestDate();
      for (int32_t k = LoadedBarCount; k < PrintEndBar; ++k) {
        switch (PrintAshi) {
          case AshiType::Day:
            d = NextTradingDay(d);
            break;
          case AshiType::Week:
            d += 7;
            break;
          case AshiType::Month: {
            int y, mo, dd;
            DecodeDay(d, y, mo, dd);
            if (++mo > 12) mo = 1, ++y;
            d = MonthFirstTradingDay(EncodeDay(y, mo, 1));
            break;
          }
          case AshiType::Year: {
            int y, mo, dd;
            DecodeDay(d, y, mo, dd);
            // The month is kept from the newest date; just the year moves on.
            d = MonthFirstTradingDay(EncodeDay(y + 1, mo, 1));
            break;
          }
        }
      }
      PrintEndBar = BarOf(d);
      m.PrintEndDate = d;
    } else {
      m.PrintEndDate = DateOf(PrintEndBar);
    }
  } else {
    PrintEndBar = BarOf(m.PrintEndDate);
    PrintChartStartBar = PrintEndBar - PrintBarCount + 1;
    // Too few bars before the end: the start stops at bar 1 and the count shrinks. End 150 with
    // 200 bars would start at -49, so 150 bars remain.
    if (PrintChartStartBar < 1) {
      PrintChartStartBar = 1;
      PrintBarCount = PrintEndBar;
    }
    PrintFirstBar = PrintChartStartBar;
    m.ChartStartDate = m.PrintStartDate = DateOf(PrintChartStartBar);
  }
  // For a new print the print start is held between chart start and print end.
  if (m.NewPrint) {
    if (m.PrintStartDate > m.PrintEndDate)
      m.PrintStartDate = m.PrintEndDate;
    else if (m.PrintStartDate < m.ChartStartDate)
      m.PrintStartDate = m.ChartStartDate;
  }
  ViewFirstBar = PrintChartStartBar;
  ViewLastBar = PrintEndBar;
  VisibleBarCount = PrintBarCount;
  m.Count = PrintBarCount;
}

platform::Status PrintPeriodClick(PrintSetteiModel& m, const std::string& button) {
  const int32_t n = PrintPeriodBars(button, PrintAshi);
  // An unknown button changes nothing and counts as success.
  if (n <= 0) return {};
  PrintBarCount = VisibleBarCount = n;
  // The order matters: this sets the dates from the count, and PrintRangeApply then reads those
  // dates, turns them into bars and saves.
  PrintRangeByCount(m);
  platform::Status st = PrintRangeApply(m);
  ChartShow();
  return st;
}

void PrintAshiClick(PrintSetteiModel& m, AshiType a) {
  PrintAshi = CurAshi = a;
  PrintAshiSet = true;
  if (ChartCanvas) {
    switch (a) {
      case AshiType::Day:
        HiashiSelect();
        break;
      case AshiType::Week:
        ShuashiSelect();
        break;
      case AshiType::Month:
        TukiashiSelect();
        break;
      case AshiType::Year:
        NenashiSelect();
        break;
    }
  }
  // The view bars are read after the chart has switched, since bar numbers of the former kind
  // would point at other dates.
  PrintChartStartBar = PrintFirstBar = ViewFirstBar;
  PrintEndBar = PrintLastBar = ViewLastBar;
  PrintBarCount = PrintEndBar - PrintChartStartBar + 1;
  BoxesFromBars(m);
  PrintSetteiOpen(m);
}

// Steps one date box, keeps the result in bounds and applies the range. Backward steps of the two
// print dates stop at the chart start.
platform::Status PrintDateStepClick(PrintSetteiModel& m, PrintDateBox box, PrintDateStep step) {
  const bool next = step == PrintDateStep::NextYear || step == PrintDateStep::NextMonth;
  const int32_t newest = NewestDate();
  switch (box) {
    case PrintDateBox::ChartStart: {
      int32_t d = Stepped(m.ChartStartDate, step, PrintAshi, step == PrintDateStep::NextMonth);
      // A forward step stops at the newest dated bar; with no dated bar there is no limit.
      if (next && newest != 0 && d > newest) d = newest;
      m.ChartStartDate = d;
      // PrintRangeApply works from the print start, so a new print needs the chart start copied
      // there for the step to move the range.
      if (m.NewPrint) m.PrintStartDate = d;
      platform::Status st = PrintRangeApply(m);
      ChartShow();
      return st;
    }
    case PrintDateBox::PrintStart: {
      int32_t d = Stepped(m.PrintStartDate, step, PrintAshi, false);
      if (!next && d < m.ChartStartDate) d = m.ChartStartDate;
      if (next && newest != 0 && d > newest) m.ChartStartDate = newest;
      m.PrintStartDate = d;
      return PrintRangeApply(m);
    }
    case PrintDateBox::PrintEnd: {
      int32_t d = Stepped(m.PrintEndDate, step, PrintAshi, false);
      if (!next && d < m.ChartStartDate) d = m.ChartStartDate;
      m.PrintEndDate = d;
      platform::Status st = PrintRangeApply(m);
      ChartShow();
      return st;
    }
  }
  return {};
}

platform::Status PrintTodayClick(PrintSetteiModel& m) {
  m.PrintEndDate = DateOf(CurBarIndex);
  platform::Status st = PrintRangeApply(m);
  ChartShow();
  return st;
}

platform::Status PrintStartFromChartStart(PrintSetteiModel& m) {
  m.PrintStartDate = m.ChartStartDate;
  return PrintRangeApply(m);
}

// Start and end become the same date, so the range shrinks to a single bar.
platform::Status PrintStartFromEnd(PrintSetteiModel& m) {
  m.PrintStartDate = m.PrintEndDate;
  return PrintRangeApply(m);
}

// Sets a date box and its bar from typed text. Count, view and saved range are not touched here;
// they follow with the next PrintRangeApply.
platform::Status PrintDateTyped(PrintSetteiModel& m, PrintDateBox box, const std::string& text) {
  int32_t day = 0;
  // Blank text skips the reading and leaves day 0, which PeriodDate passes through, so the box is
  // emptied without an error.
  if (!NumberInputText(text).empty()) {
    const char* name = box == PrintDateBox::ChartStart ? "チャート開始期日"
                       : box == PrintDateBox::PrintStart ? "印刷開始期日"
                                                         : "印刷終了期日";
    const platform::Result<int32_t> typed = ReadDate(text, name);
    if (!typed) return typed.status();  // the box keeps its date
    day = typed.Value();
  }
  const int32_t d = PeriodDate(day, PrintAshi);
  switch (box) {
    case PrintDateBox::ChartStart:
      m.ChartStartDate = d;
      PrintChartStartBar = BarOf(d);
      break;
    case PrintDateBox::PrintStart:
      m.PrintStartDate = d;
      PrintFirstBar = BarOf(d);
      break;
    case PrintDateBox::PrintEnd:
      m.PrintEndDate = d;
      PrintEndBar = BarOf(d);
      break;
  }
  return {};
}

// Brings back the range PrintRangeApply saved. The saved count is laid back from the current end
// bar, while the saved date sets the first printed bar.
void PrintYobidasi(PrintSetteiModel& m) {
  PaperImageFromFlags(m);
  m.CutSize = std::clamp<int>(TeisuRec.PrintPaper, 0, 4);
  if (PrintAshi == AshiType::Month) {
    PrintFirstBar = BarOf(TeisuRec.PrintRangeMonth[0]);
    PrintBarCount = TeisuRec.PrintRangeMonth[1];
  } else {
    PrintFirstBar = BarOf(TeisuRec.PrintRange[0]);
    PrintBarCount = TeisuRec.PrintRange[1];
  }
  // No saved count: the number of bars in view is used.
  if (PrintBarCount <= 0) PrintBarCount = VisibleBarCount;
  m.AshiLabel = PrintAshiLabel(PrintAshi);
  m.PrintStartDate = DateOf(PrintFirstBar);
  if (PrintEndBar == 0) PrintEndBar = ViewLastBar;
  // Both ends count, so end bar 1000 with 200 bars starts at 801.
  PrintChartStartBar = PrintEndBar + 1 - PrintBarCount;
  m.ChartStartDate = DateOf(PrintChartStartBar);
  m.PrintEndDate = DateOf(PrintEndBar);
  m.Count = PrintBarCount;
  if (PrintKind.empty() && !m.NewPrint) PrintFirstBar = PrintChartStartBar;
  PrintLastBar = PrintEndBar;
  VisibleBarCount = PrintBarCount;
  PrintNewPrintSet(m, true);
  // Comes last, as it fills the boxes again from the bars set above.
  PrintSetteiOpen(m);
  ChartShow();
}

// Sets the range from the end bar and count kept in the ChartPrintReturn globals, and the bar kind
// from PrintAshiPrev, then refreshes the dialog and chart.
void PrintChartKijitu(PrintSetteiModel& m) {
  PrintEndBar = ChartPrintReturnLastBar;
  PrintBarCount = ChartPrintReturnBarCount;
  PrintAshi = PrintAshiPrev;
  PrintAshiSet = true;
  PrintChartStartBar = PrintFirstBar = PrintEndBar + 1 - PrintBarCount;
  BoxesFromBars(m);
  if (PrintKind.empty()) PrintFirstBar = PrintChartStartBar;
  PrintLastBar = PrintEndBar;
  VisibleBarCount = PrintBarCount;
  TeisuRec.PrintFlags &= ~16;
  PrintNewPrintSet(m, true);
  PrintSetteiOpen(m);
  ChartShow();
}

platform::Status PrintColourSet(PrintSetteiModel& m, bool colour) {
  m.Colour = colour;
  if (colour)
    TeisuRec.NakanukiFlags |= 1;
  else
    TeisuRec.NakanukiFlags &= ~1;
  return Save();
}

// Bits 2 and 4 hold the fill: both for item 0, bit 2 alone for item 1, neither for item 2, which
// also switches on the colour bit. PrintSetteiCreate reads them the same way.
platform::Status PrintCandleFillSet(PrintSetteiModel& m, int item) {
  m.CandleFill = item;
  uint8_t& f = TeisuRec.NakanukiFlags;
  if (item == 0)
    f |= 6;
  else if (item == 1)
    f = uint8_t((f | 2) & ~4);
  else
    f = uint8_t((f | 1) & ~6);
  return Save();
}

// Changes the record in memory without saving it; PrintRangeByCount uses the model's copy to
// decide which end of the range stays.
void PrintReferenceSet(PrintSetteiModel& m, bool chartStart) {
  m.ReferenceChartStart = chartStart;
  if (chartStart)
    TeisuRec.PrintFlags |= 32;
  else
    TeisuRec.PrintFlags &= ~32;
}

void PrintNewPrintSet(PrintSetteiModel& m, bool newPrint) {
  m.NewPrint = newPrint;
  if (newPrint) {
    TeisuRec.PrintFlags |= 16;
  } else {
    TeisuRec.PrintFlags &= ~16;
    // Leaving new print brings the box back to the bar printing really starts from, if one is set.
    if (PrintFirstBar != 0) m.PrintStartDate = DateOf(PrintFirstBar);
  }
}

platform::Status PrintKeisenSet(PrintSetteiModel& m, int item) {
  // One bit pattern per ruling, in item order. PrintSetteiCreate tells the rulings apart by these
  // bits, so the two must be changed together.
  static constexpr uint8_t kHaba[] = {9, 10, 16, 5};
  m.Keisen = std::clamp(item, 0, 3);
  TeisuRec.PrintKeisenHaba = kHaba[m.Keisen];
  if (m.Keisen == 0)
    TeisuRec.PrintFlags |= 8;
  else
    TeisuRec.PrintFlags &= ~8;
  PrintScaleMode = 1;
  return Save();
}

namespace {
// Indexed by the cut size, 0 to 4; the callers clamp before they look up.
constexpr float kCutScale[] = {1.0f, 1.2366667f, 1.3515981f, 4.0f, 4.9466667f};
}

platform::Status PrintPaperImageSet(PrintSetteiModel& m, int item) {
  m.PaperImage = std::clamp(item, 0, 2);
  int32_t& f = TeisuRec.PrintFlags;
  // The three low bits exclude one another, so the old choice is cleared before the new one is
  // set.
  f &= ~7;
  if (m.PaperImage == 0) {
    f |= 1;
    PrintScale = 4.0f;
    m.CutSizeEnabled = false;
  } else if (m.PaperImage == 1) {
    f |= 2;
    PrintScale = 2.0f;
    m.CutSizeEnabled = false;
  } else {
    f |= 4;
    m.CutSizeEnabled = true;
    // Returning to cut size takes up the size last chosen in the model.
    PrintScale = kCutScale[std::clamp(m.CutSize, 0, 4)];
    TeisuRec.PrintPaper = uint8_t(m.CutSize);
  }
  return Save();
}

platform::Status PrintCutSizeSet(PrintSetteiModel& m, int item) {
  m.CutSize = std::clamp(item, 0, 4);
  PrintScale = kCutScale[m.CutSize];
  TeisuRec.PrintPaper = uint8_t(m.CutSize);
  return Save();
}

platform::Status PrintBaseLineSet(PrintSetteiModel& m, bool automatic) {
  m.BaseLineAuto = automatic;
  if (automatic)
    TeisuRec.PrintFlags |= 128;
  else
    TeisuRec.PrintFlags &= ~128;
  return Save();
}

const char* PrintAdjustPrompt(PrintAdjust a) {
  switch (a) {
    case PrintAdjust::Height:
      return "印刷高さ拡大縮小微調整：";
    case PrintAdjust::Width:
      return "印刷幅拡大縮小微調整：";
    case PrintAdjust::Up:
      return "印刷位置上下微調整（上へ）：";
    default:
      return "印刷位置左右微調整（右へ）：";
  }
}

namespace {
// Hands out the field itself, so writing through it changes the record directly. Its default case
// is the right margin.
float& AdjustField(PrintAdjust a) {
  switch (a) {
    case PrintAdjust::Height:
      return TeisuRec.PrintHeightAdjust;
    case PrintAdjust::Width:
      return TeisuRec.PrintWidthAdjust;
    case PrintAdjust::Up:
      return TeisuRec.PrintYAdjust;
    case PrintAdjust::Right:
      return TeisuRec.PrintXAdjust;
    default:
      return TeisuRec.PrintRightAdjust;
  }
}
}  // namespace

// Three outcomes: false when the text is no number and nothing changed, an error when saving
// failed after the value was set, true otherwise. The range is not checked here; PrintSetteiCreate
// does that, so a height of 0 is stored and turns into 100 there.
platform::Result<bool> PrintAdjustSet(PrintAdjust a, const std::string& text) {
  std::string t = text;
  while (!t.empty() && t.front() == ' ') t.erase(t.begin());
  // A blank entry counts as 0.
  if (t.empty()) t = "0";
  double v = 0;
  if (!ParseNumber(t, v)) return false;
  AdjustField(a) = float(v);
  if (platform::Status st = Save(); !st) return st;
  return true;
}

platform::Status PrintLogMultiplierSet(const std::string& text) {
  double v = 0;
  if (!ParseNumber(text, v)) return NotANumber(text);
  // Refused before anything is stored, so the old multiplier stays in use.
  if (v == 0) return platform::Status::Error("等比倍数は「０」を指定できません。");
  AshiLogMultiplier = float(v);
  // Yearly bars share the monthly slot.
  const int k = CurAshi == AshiType::Day ? TeisuDay : CurAshi == AshiType::Week ? TeisuWeek : TeisuMonth;
  TeisuRec.TouhiBairitu[k] = float(v);
  platform::Status st = Save();
  if (ChartCanvas) ChartOpen();
  return st;
}

platform::Status PrintBottomFixedSet(const std::string& text) {
  double v = 0;
  // Fractions are refused, and the size is checked before the conversion below because 2e9 still
  // fits a 32-bit integer.
  if (!ParseNumber(text, v) || v != std::trunc(v) || std::fabs(v) > 2e9) return NotANumber(text);
  PrintBottomFixed = int32_t(v);
  return {};
}

// The final save also keeps flag changes made by setters that do not save themselves, such as the
// reference and new-print choices.
platform::Status PrintSetteiClose() {
  RunFlag = 0;
  return Save();
}
