#pragma once
// The spread page in the core tests: one pair of made-up daily legs in the
// spread series (leg values equal the closes x 100 for 1000 shares and one
// unit), the spread chart's operations lent to the print, a recording page
// and an Asker with scripted answers.
#include <string>
#include <vector>

#include "PrintFixture.h"
#include "ScriptAsker.h"
#include "app/PairsState.h"
#include "app/SayaPrintState.h"
#include "app/SayaPrintLink.h"
#include "pairs/SayaPrintLink.h"
#include "print/SayaPrint.h"
#include "store/Saya_IO.h"

namespace print_test {

// Leg closes (yen) of row i.
using LegClose = std::function<int32_t(int32_t i)>;

// Rows 1..1000 of trading days ending 2026-11-30 (or weekly steps).
inline void MakeSpread(const LegClose& a, const LegClose& b, bool weekly = false) {
  for (int32_t i = SayaRowFirst; i <= SayaRowLast; ++i) SayaBarTable[i] = SayaBarRecordType{};
  std::vector<int32_t> dates(1000);
  int32_t d = EncodeDay(2026, 11, 30);
  d = TradingDayOnOrBefore(d);
  for (int k = 999; k >= 0; --k) {
    dates[size_t(k)] = d;
    d = weekly ? d - 7 : PrevTradingDay(d);
  }
  for (int32_t i = 1; i <= 1000; ++i) {
    SayaBarRecordType& r = SayaBarTable[i];
    r.Date = dates[size_t(i - 1)];
    r.CloseA = a(i) * 100;
    r.CloseB = b(i) * 100;
    r.CloseValueA = int64_t(r.CloseA) * 1000 / 1000;
    r.CloseValueB = int64_t(r.CloseB) * 1000 / 1000;
    r.SayaClose = r.CloseValueA - r.CloseValueB;
  }
  SayaSeries.FirstRow = 1;
  SayaValidBarCount = 1000;
}

class SayaPrintTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    SayaListCount = 1;
    CurSayaIndex = 1;
    SayaListPath = SayaFolder + "鞘保有.TRY";
    SayaListName = "鞘保有";
    SayaPairRecordType& p = SayaListTable[1];
    p = SayaPairRecordType{};
    p.Number = 1;
    p.PairCode = 72037267;
    p.UnitA = p.UnitB = 1;
    SayaCodeA = 7203, SayaCodeB = 7267;
    SayaMeigaraNameA = "ミナト自動車", SayaMeigaraNameB = "カザミ";
    SayaTaniKabusuA = SayaTaniKabusuB = 1000;
    SayaUnitA = SayaUnitB = 1;
    TeisuRec.StcasMrgn = 88;
    MakeSpread([](int32_t i) { return 1000 + (i * 7) % 90; }, [](int32_t i) { return 800 + (i * 13) % 70; });
    CurAshi = AshiType::Day;
    VisibleBarCount = 250;
    ViewLastBar = 1000;
    ViewFirstBar = 751;
    CurBarIndex = 1000;
    MarkerBarIndex = 0;
    RegisterSayaPrintCommands();
    ASSERT_TRUE(SayaPrintLinkLoad());
    SpreadPage(4960, 7016);
  }
  // The page in hand, laid out and scaled as the page job does it.
  void SpreadPage(int w, int h) {
    Page(w, h, 600);
    page_->SetFontSize(8);
    SayaPrintOps().ScaleCalc();
    SpreadPrintLayout();
    SayaCenterShift = SayaShiftY = 0;
    SayaPrintOps().ScaleSet();
  }
  int32_t Y(double v) { return SayaPrintOps().ValueToY(v); }
  // A line of colour c between the two points (either direction).
  bool HasLine(int x1, int y1, int x2, int y2, platform::Color c) const {
    for (const PageCanvas::Line& l : page_->lines)
      if (l.colour == c && ((l.x1 == x1 && l.y1 == y1 && l.x2 == x2 && l.y2 == y2) ||
                            (l.x1 == x2 && l.y1 == y2 && l.x2 == x1 && l.y2 == y1)))
        return true;
    return false;
  }
  // The first text starting with `head`.
  const velmora_test::RecordingCanvas::Text* Starting(const std::string& head) const {
    for (const auto& t : page_->texts)
      if (t.text.rfind(head, 0) == 0) return &t;
    return nullptr;
  }
  platform::Color ColourOfText(const velmora_test::RecordingCanvas::Text* t) const {
    const size_t skip = page_->textColours.size() - page_->texts.size();
    return page_->textColours[size_t(t - page_->texts.data()) + skip];
  }
};

}  // namespace print_test
