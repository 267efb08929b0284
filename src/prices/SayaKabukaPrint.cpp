/*
 * Draws the spread series as printed text, one row per bar, taking each bar through the source's
 * callback. The first overload fetches the source through the navigator and stops with a message
 * when there is none or its callback is empty; the second starts the document and lays out the
 * pages. The header lambda and the row loop share y, the current line position.
 */
#include "prices/SayaKabukaPrint.h"

#include "app/Navigator.h"
#include "platform/CodePage.h"
#include "prices/KabukaOutPut.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

platform::Status SayaKabukaPrint(platform::Asker& ask) {
  SayaPrintSourceType source;
  if (!nav::Ask(nav::SayaPrintSource, source).value_or(false) || !source.Bar) {
    ask.Inform("鞘の株価がありません。");
    return {};
  }
  return SayaKabukaPrint(ask, source);
}

platform::Status SayaKabukaPrint(platform::Asker& ask, const SayaPrintSourceType& s) {
  PriceTablePrint p("鞘株価", platform::Orientation::Portrait, false, 102);
  if (!p.Begun()) return platform::DocumentNotBegun(ask);
  const int32_t h = p.LineHeight();
  int32_t y = 0;
  // Expects y to be 0 on entry and leaves it at h, the column heading line, so the first bar row
  // lands at 2 * h.
  auto header = [&] {
    p.Text(200, y, std::to_string(s.SayaIndex));
    p.Text(350, y, std::to_string(s.PairCode));
    const std::string names = platform::CutToSjisBytes(s.NameA + "   ", 49) + s.NameB;
    p.Text(600, y, platform::CutToSjisBytes(names, 95));
    y = h;
    const std::pair<int32_t, const char*> heads[] = {{170, "No"},      {350, "期日"},        {550, "Ａ初値"},
                                                     {750, "Ａ終値"},  {900, "Ａ理論株価"},  {1150, "Ｂ初値"},
                                                     {1350, "Ｂ終値"}, {1500, "Ｂ理論株価"}, {1720, "始値鞘"},
                                                     {1920, "終値鞘"}, {2150, "ＭＡ２６"}};
    for (const auto& [x, t] : heads) p.Text(x, y, t);
  };
  header();
  int32_t n = 1;
  for (int32_t k = s.FirstBar; k <= s.LastBar; ++k, ++n) {
    // n counts printed rows from 1, not bar numbers, so a new page starts before rows 101, 201 and
    // so on.
    if (n % 100 == 1 && n > 100) {
      p.NewPage();
      y = 0;
      header();
    }
    y += h;
    const SayaPrintBarType b = s.Bar(k);
    // On the first row this reads the bar before FirstBar, so the source's callback must accept
    // FirstBar - 1.
    const double m = b.Average26, prev = s.Bar(k - 1).Average26;
    p.Text(80, y, FormatNum2(n, 3));
    p.Text(170, y, FormatNum2(k, 5));
    p.Text(320, y, DateToYmd(b.Date));
    p.Text(500, y, FormatNum2(b.OpenA, 10));
    p.Text(700, y, FormatNum2(b.CloseA, 10));
    p.Text(900, y, FormatNum2(b.CloseValueA, 10));
    p.Text(1100, y, FormatNum2(b.OpenB, 10));
    p.Text(1300, y, FormatNum2(b.CloseB, 10));
    p.Text(1500, y, FormatNum2(b.CloseValueB, 10));
    p.Text(1700, y, FormatNum2(b.SayaOpen, 10));
    p.Text(1900, y, FormatNum2(b.SayaClose, 10));
    p.Text(2200, y, FormatNum2(m, 0));
    p.Text(2400, y, prev < m ? "+" : prev > m ? "-" : "=");
    // The change is in percent of the previous average: 200 followed by 210 gives 5. A previous
    // average of 0 prints "-" and avoids the division.
    p.Text(2600, y, prev == 0 ? "-" : FormatNum2((m / prev - 1) * 100, 0));
  }
  return p.Finish();
}
