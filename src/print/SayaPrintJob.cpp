// The spread chart print job: the question, one document on the paper the
// print window chose (held for this document only), the spread page, and on
// a sheet shared with the leg chart when the stock chart shows legs opened
// from the spread chart.
#include <memory>
#include <optional>
#include <string>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "app/SayaPrintState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "platform/Printer.h"
#include "print/ChrtPrnt.h"
#include "print/SayaPrint.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

namespace {

SayaPrintLinkType links;

// The printer service's settings as they were before the job, put back after.
class SetupKeep {
 public:
  SetupKeep() : saved_(platform::Printer().Setup()) {}
  ~SetupKeep() { platform::Printer().Setup() = saved_; }

 private:
  platform::PageSetup saved_;
};

// The spread chart's layout values the page fills with printer dots, and the
// print state the page uses, put back after the page.
class LayoutKeep {
 public:
  LayoutKeep()
      : chart_(ChartLinState),
        barWidth_(SayaBarWidth),
        paneBottom_(SayaPaneBottom),
        paneRatio_(SayaPaneRatio),
        legRatio_(LegPaneRatio),
        sub_(SayaSubPaneFlag),
        yScale_(SayaYScale),
        centre_(SayaCenterShift),
        shiftY_(SayaShiftY),
        yOffset_(SayaYOffset),
        run_(RunFlag) {}
  ~LayoutKeep() {
    const int32_t first = ViewFirstBar;
    ChartLinState = chart_;
    ViewFirstBar = first;
    SayaBarWidth = barWidth_;
    SayaPaneBottom = paneBottom_;
    SayaPaneRatio = paneRatio_;
    LegPaneRatio = legRatio_;
    SayaSubPaneFlag = sub_;
    SayaYScale = yScale_;
    SayaCenterShift = centre_;
    SayaShiftY = shiftY_;
    SayaYOffset = yOffset_;
    RunFlag = run_;
    PrintCanvas = nullptr;
    MouseDragMode = 0;
  }

 private:
  ChartLinStateType chart_;
  float barWidth_;
  int32_t paneBottom_;
  float paneRatio_, legRatio_;
  uint8_t sub_;
  float yScale_;
  int32_t centre_, shiftY_;
  double yOffset_;
  uint8_t run_;
};

}  // namespace

platform::Status SayaPrintLinkLoad() {
  links = SayaPrintLink;
  if (!links.ScaleCalc || !links.ValueToY) return platform::Status::Error("鞘チャートが開かれていません。");
  return {};
}

const SayaPrintLinkType& SayaPrintOps() { return links; }

SayaPrintChoice SayaPrintPaperGet(SayaPrintChoice c) {
  const platform::PageSetup& s = platform::Printer().Setup();
  if (s.paper == platform::PaperSize::A3) c.paper = 0;
  else if (s.paper == platform::PaperSize::A4) c.paper = 1;
  c.direction = s.orientation == platform::Orientation::Landscape ? 1 : 0;
  return c;
}

platform::Status SayaChartPrint(platform::Asker& asker, const SayaPrintChoice& choice) {
  if (CurSayaIndex < 1 || CurSayaIndex > SayaListCount || SayaValidBarCount == 0)
    return platform::Status::Error("印刷する鞘チャートがありません。");
  // The page writes the current pair's entry and exit beside the spread drawn:
  // refused when another window put another pair (or list) under it since.
  if (const std::optional<std::string> why = nav::Ask(nav::SayaDrawnPairRefusal); why && !why->empty())
    return platform::Status::Error(*why);
  if (platform::Status st = SayaPrintLinkLoad(); !st) return st;
  if (!asker.YesNo("鞘チャートを印刷します。", "鞘チャート印刷")) return {};

  SetupKeep keepSetup;
  platform::PageSetup& s = platform::Printer().Setup();
  s.paper = choice.paper == 0 ? platform::PaperSize::A3 : platform::PaperSize::A4;
  s.duplex = platform::Duplex::OneSided;
  const platform::Orientation o = SayaChartOrigin == 1 || choice.direction == 1 ? platform::Orientation::Landscape
                                                                               : platform::Orientation::Portrait;
  platform::Status result;
  {
    LayoutKeep keepLayout;
    platform::PrintDocument doc("鞘チャート印刷", o);
    if (!doc.Begun()) return platform::DocumentNotBegun(asker, "印刷を始められませんでした。");
    // an open position (or a marked entry) is closed provisionally at the
    // newest bar, once the print dialog was not cancelled
    const SayaPairRecordType& p = SayaListTable[CurSayaIndex];
    if (p.ShikakeDate != 0) {
      if (p.KessaiDate == 0) SayaKessaiDate = SayaBarTable[SayaRowNewest].Date;
    } else if (MarkerDate != 0 && SayaKessaiDate == 0) {
      SayaKessaiDate = SayaBarTable[SayaRowNewest].Date;
    }
    PrintCanvas = &doc.Page();
    PageWidth = doc.Width();
    PageHeight = doc.Height();
    MouseDragMode = 1;
    RunFlag = 1;
    // The page's bars are the ones the chart drew: with the live bar added
    // at its right edge the chart may start one bar further back than the
    // count gives, and the page started a bar later than the screen (its
    // averages one bar short). A first bar that fits no view of the count
    // is taken from the count.
    if (ViewFirstBar != ViewLastBar - VisibleBarCount + 1 &&
        (ViewLastBar != 1001 || ViewFirstBar != ViewLastBar - VisibleBarCount))
      ViewFirstBar = ViewFirstBarOf(ViewLastBar, VisibleBarCount);
    PriceAreaPercent = 50;
    PrintSpreadChartPage();
    if (SayaChartOrigin == 1) {
      result = ChartKind == ChartKindType::SayaChartAB ? PrintPairStockCharts(asker, false)
                                                       : PrintChartPageJob(asker, false);
      if (!result) return result;
    }
    PrintCanvas = nullptr;
    if (!doc.Finish()) return platform::Status::Error("印刷データを書き出せませんでした。", platform::Printer().LastError());
  }
  ChartDrawDone = 1;
  return {};
}
