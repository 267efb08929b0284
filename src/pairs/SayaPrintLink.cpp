/*
 * Registers four chart command names that share three navigator calls, and fills the SayaPrintLink
 * table with the chart's own calculations. Code holding that table can then scale, place and
 * compute without including these kernels. The table's entries stay empty of these functions until
 * RegisterSayaPrintCommands has run, so it must come before the first print.
 */
#include "pairs/SayaPrintLink.h"

#include "app/Navigator.h"
#include "app/PairsState.h"
#include "app/SayaPrintLink.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaDraw.h"
#include "pairs/SayaGeometry.h"
#include "pairs/SayaKernels.h"
#include "pairs/SayaSeries.h"
#include "store/Saya_IO.h"

namespace {
// Panels of the spread print window (print/SayaPrint.h has the same numbers).
constexpr int32_t kPanelPrintSet = 0, kPanelNewList = 2;
}  // namespace

void RegisterSayaPrintCommands() {
  auto print = [] { nav::Call(nav::SayaChartPrint); };
  auto printSet = [] { nav::Call(nav::SayaPrintFormOpen, kPanelPrintSet); };
  auto newList = [] { nav::Call(nav::SayaPrintFormOpen, kPanelNewList); };
  SayaChartCommandsAdd({
      {"SayaChartPrint", print},
      {"MenuSayaChartPrintClick", print},
      {"MenuSayaPrintSetClick", printSet},
      {"MenuNewSayaListClick", newList},
  });
  {
    SayaPrintLinkType& l = SayaPrintLink;
    l.ScaleCalc = SayaScaleCalc;
    l.ScaleSet = SayaScaleSet;
    l.ValueToY = SayaValueToY;
    l.LegValueToY = SayaLegValueToY;
    l.DateToBar = [](int32_t d) { return SayaDateToBar(d); };
    l.BollingerCalc = SayaBollingerCalc;
    l.StcasCalc = SayaStcasCalc;
    l.MacdCalc = SayaMacdCalc;
    // The period is taken from the settings on each call; at 0 or below the calculation is
    // skipped.
    l.HeikinCalc = [] {
      SayaHeikinKikan = SayaHeikinKikanOf(SayaTeisu);
      if (SayaHeikinKikan > 0) SayaHeikinCalc();
    };
    l.ParabolicCalc = SayaParabolicCalc;
    l.ListAdd = SayaListAddTo;
    l.TenpaiText = [](int32_t i) { return SayaTenpaiText(i, ""); };
  }
}
