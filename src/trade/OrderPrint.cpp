// The order copy sheet "注文控え": the order list on landscape A4, laid out
// on a page 2878 units wide.
#include <cmath>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Printer.h"
#include "trade/Order.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace ordercol;

namespace {

// Places are in units of the 2878-wide page and are scaled by X() when printed.
struct PrintColumn {
  int col;
  int x;
  int padTo;  // PadLeft width, 0 none
};
// Column 25 (the stop direction) stands left of column 24 and is printed after it.
constexpr PrintColumn kColumns[] = {
    {No, 50, 1},         {SayaNo, 120, 0},        {Name, 250, 0},       {Code, 600, 0},
    {Kabusu, 720, 0},    {Torihiki, 840, 0},      {Kubun, 940, 0},      {Baibai, 1040, 0},
    {ShikakeKabuka, 1140, 0}, {Jika, 1290, 0},    {JikaSogaku, 1440, 10}, {Rieki, 1650, 10},
    {RiekiRitsu, 1850, 0}, {Gensen, 1950, 0},     {HattyuKubun, 2100, 0}, {HattyuKabuka, 2250, 0},
    {StopKabuka, 2450, 0}, {StopHoukou, 2400, 0}, {ordercol::Status, 2650, 0}};

}  // namespace

// Offers the list's order date, or today while that is 0. A cancelled box and an unreadable date
// both give nullopt, but just the second one warns. OrderDate itself is not changed.
std::optional<int32_t> OrderPrintDateAsk(platform::Asker& ask) {
  const int32_t def = OrderDate != 0 ? OrderDate : platform::Today();
  const auto answer = ask.InputQuery("売買発注期日", "YY/MM/DD", DateToYmdPad(def));
  if (!answer) return std::nullopt;
  const platform::Result<int32_t> day = ReadDate(*answer, "売買発注期日");
  if (!day) {
    ask.Warn(day.status().Text(), "売買発注期日");
    return std::nullopt;
  }
  return day.Value();
}

platform::Status OrderPrint(platform::Asker& ask, int32_t date) {
  platform::Printer().Setup().paper = platform::PaperSize::A4;
  PrintScale = 1.0f;
  platform::PrintDocument doc("注文控え", platform::Orientation::Landscape);
  if (!doc.Begun()) return platform::DocumentNotBegun(ask, "Printer.GetPrinter エラー");
  // On a page 5756 dots wide s is 2 and X(100) is 200. Heights go through the same factor, so the
  // line step keeps its proportion to the columns.
  const float s = static_cast<float>(doc.Width()) / 2878.0f;
  auto X = [s](int p) { return static_cast<int>(std::trunc(p * s)); };
  const int y0 = X(100), step = X(60);

  platform::Canvas& c = doc.Page();
  c.SetBrushStyle(platform::BrushStyle::Clear);
  c.SetFontColor(platform::clBlack);
  // Leaves the font at size 8, which the rows after it are printed in; call it before them on each
  // page.
  auto head = [&] {
    c.SetFontSize(12);
    c.TextOut(X(1100), y0, "注文控え");
    c.SetFontSize(8);
    std::string when = "発注日：";
    // Without a date the label stands alone, leaving room to write one in.
    if (date > 0)
      when += std::to_string(YearOf(date)) + " 年 " + std::to_string(MonthOf(date)) + " 月 " +
              std::to_string(DayOf(date)) + " 日";
    c.TextOut(X(2000), y0, when);
  };
  // Serves the headings too, as grid row 0, so they stand at the same places as the texts under
  // them.
  auto row = [&](int r, int y) {
    for (const PrintColumn& pc : kColumns) {
      std::string text = OrderGrid.Cell(pc.col, r);
      if (pc.padTo > 0) text = PadLeft(text, pc.padTo);
      if (!text.empty()) c.TextOut(X(pc.x), y, text);
    }
  };

  head();
  int y = y0 + step;
  y += step;
  row(0, y);
  for (int r = 1; r <= OrderLineCount; ++r) {
    // The headings stand at y0 + 2 steps and the first line at y0 + 3 steps. The page change below
    // sets y to the same place, so each page begins alike.
    y += step;
    // A list longer than the page goes on over further pages under the headings.
    if (y + step > doc.Height()) {
      doc.NewPage();
      // The brush is set again for the new page before its heading is drawn.
      c.SetBrushStyle(platform::BrushStyle::Clear);
      head();
      y = y0 + 2 * step;
      row(0, y);
      y += step;
    }
    row(r, y);
  }
  if (!doc.Finish()) return platform::Status::Error("印刷できませんでした。", platform::Printer().LastError());
  return {};
}
