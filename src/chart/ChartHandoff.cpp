/*
 * Takes the user from the chart to other windows, and between the single-leg and two-leg charts of
 * a pair. The openers that record a place to return to first ask the navigator whether the target
 * is ready, so a refusal leaves the return state as it was. The leg displays work through globals:
 * chart kind, stock code, list index and leg colours must all be set before the draw, which takes
 * no arguments. Opening a leg also rearranges the windows on screen, and SayaChartResume gives the
 * spread chart its place back.
 */
#include "chart/ChartHandoff.h"

#include "app/Navigator.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "app/AppState.h"
#include "platform/Asker.h"
#include "store/GyosekIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

namespace {
constexpr uint32_t kBlue = 0xFF0000, kGreen = 0x008000;

bool HasStock() { return CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount; }
// An order command of the order window, which is opened first when it is not there.
void OrderOpen(nav::Key<void()> command, bool keepIndex) {
  if (!nav::Ready(command, ChartTell)) return;
  if (keepIndex) ReturnMeigaraIndex = CurMeigaraIndex;
  // A query that brings no answer counts as a missing window, so the order window is opened before
  // the command is sent.
  if (!nav::Ask(nav::OrderFormExists).value_or(false)) nav::Call(nav::OrderDisp);
  nav::Call(command);
}
}  // namespace

void GyosekiHyojiOpen() {
  // With no valid list position, the code and slot keep their earlier values and the results are
  // read for those.
  if (HasStock()) {
    CurMeigaraCode = MeigaraList[CurMeigaraIndex].Code;
    CurMeigaraSlot = MeigaraList[CurMeigaraIndex].Slot;
  }
  // Cleared before the read, which is handed this variable; a failed read is reported and the
  // window stays closed.
  GyosekiReadFlags = 0;
  if (!platform::ReportStatus(platform::CommandAsker(), GyosekiRead(CurMeigaraCode, CurMeigaraSlot, GyosekiReadFlags)))
    return;
  nav::Open(nav::GyosekiHyojiOpen, ChartTell);
}

void PortFolioClick() {
  if (!nav::Ready(nav::PortFolioDisp, ChartTell)) return;
  ReturnMeigaraIndex = CurMeigaraIndex;
  PrevListTitle = ListTitle;
  PortFolioCallerName = OpenerTag::Chart;
  nav::Call(nav::PortFolioDisp);
}

void TamaChoClick() {
  if (!nav::Ready(nav::TamaChoOpen, ChartTell)) return;
  PrevListTitle = ListTitle;
  TamaCallerName = OpenerTag::Chart;
  ReturnMeigaraIndex = CurMeigaraIndex;
  // (the trade-record window, staying open over the book, has written each edit itself)
  ChartDrawDone = 0;
  nav::Call(nav::TamaChoOpen, 1);
}

void GenbutuBuyClick() { OrderOpen(nav::OrderGenbutuBuy, true); }
void GenbutuSellClick() { OrderOpen(nav::OrderGenbutuSell, false); }
void SinyoBuyClick() { OrderOpen(nav::OrderSinyoBuy, false); }
void SinyoSellClick() { OrderOpen(nav::OrderSinyoSell, false); }
void SinyoSeisanClick() { OrderOpen(nav::OrderSinyoSettle, false); }

void OrderHyoujiClick() {
  if (!nav::Ready(nav::OrderDisp, ChartTell)) return;
  ReturnMeigaraIndex = CurMeigaraIndex;
  PrevListTitle = ListTitle;
  nav::Call(nav::OrderDisp);
}

void BaiBaiRecordClick() {
  // On a pair chart this button switches legs: A goes to B, while B or the two-leg view goes to A.
  // Other chart kinds open the trade window.
  if (ChartKind == ChartKindType::SayaChartA) SayaChartBDisp();
  else if (ChartKind == ChartKindType::SayaChartB || ChartKind == ChartKindType::SayaChartAB) SayaChartADisp();
  else nav::Open(nav::BaibaiFormOpen, ChartTell);
}

void BaiBaiRecord2Click() {
  // Goes from a single leg to both legs, and from both back to leg A; other chart kinds ignore it.
  if (ChartKind == ChartKindType::SayaChartA || ChartKind == ChartKindType::SayaChartB) SayaChartABDisp();
  else if (ChartKind == ChartKindType::SayaChartAB) SayaChartADisp();
}

void SymRsltGridClick() {
  if (!nav::Ready(nav::KabukaSimRecordOpen, ChartTell)) return;
  TeisuRec.SimDispFlags |= 4;
  nav::Call(nav::KabukaSimRecordOpen);
}

// ---- pair legs ------------------------------------------------------------------------------------

void SayaLegColorsSet(int32_t index, bool bothLegs) {
  // The index is not checked here; the leg displays test PairShown first. Both KariShikake prices
  // must be non-zero to choose bit 4, which wins over bit 2; that one needs both Shikake prices.
  const auto& p = SayaListTable[index];
  uint8_t bit = 0;
  if (p.KariShikakeKabukaA != 0 && p.KariShikakeKabukaB != 0) bit = 4;
  else if (p.ShikakeKabukaA != 0 && p.ShikakeKabukaB != 0) bit = 2;
  const bool reversed = bit != 0 && (p.Flags & bit);
  if (bothLegs) {
    // Both blue, and green the leg the deciding bit names (clear: leg B, set: leg A).
    LegAColor = LegBColor = kBlue;
    // The conditional yields the variable itself, so the assignment recolours just the chosen leg.
    if (bit != 0) (reversed ? LegAColor : LegBColor) = kGreen;
    return;
  }
  if (bit == 0) return;  // no prices: the colours stay
  LegAColor = reversed ? kGreen : kBlue;
  LegBColor = reversed ? kBlue : kGreen;
}

namespace {
bool PairShown() { return CurSayaIndex >= 1 && CurSayaIndex <= SayaListCount; }

// Steps 1 to 3 shared by the leg displays.
void LegChartPrepare(ChartKindType kind) {
  SayaLegChartMode = 1;
  if (TeisuRec.RosokuFlags & 8) OverlayFlags &= uint8_t(~0x20);
  ChartKind = kind;
  TeisuRec.GraphType = 4;
  TeisuRec.ZenGamenFlags = 1;
  TeisuRec.RosokuFlags |= 0x40;
  RenkouTimeMode = 1;
  // An absent chart window is created before anything is positioned or drawn in it; an empty link
  // skips the whole step.
  if (ChartWindowLink.Exists && !ChartWindowLink.Exists()) {
    if (ChartWindowLink.Create) ChartWindowLink.Create();
    nav::Call(nav::SayaChartPosSave);
  }
  SayaChartOrigin = 1;
}

void LegShow(bool legA) {
  if (!PairShown()) return;
  LegChartPrepare(legA ? ChartKindType::SayaChartA : ChartKindType::SayaChartB);
  int32_t w = 0, h = 0;
  if (HandoffLink.ScreenSize) HandoffLink.ScreenSize(w, h);
  // Without a screen size the windows stay where they are. At a width of 1920 the spread chart
  // starts at 910 and is 1010 wide, ending at the right edge, while the leg chart takes 885 on the
  // left.
  if (w > 0 && h > 0) {
    if (HandoffLink.SayaChartBounds)
      HandoffLink.SayaChartBounds(ChartTrunc((w - 100) * 0.5), 0, ChartTrunc((w + 100) * 0.5), h);
    if (HandoffLink.SayaChartSizeItem) HandoffLink.SayaChartSizeItem("", false);
    if (HandoffLink.ChartBounds) HandoffLink.ChartBounds(0, 0, ChartTrunc((w - 150) * 0.5), h);
  }
  const auto& p = SayaListTable[CurSayaIndex];
  CurMeigaraCode = SayaLegCodeOf(p.PairCode, p.Flags, legA);
  SayaLegColorsSet(CurSayaIndex, false);
  PrevMeigaraCode = 0;
  // The list index is looked up again from the new code, so that both name the same stock when the
  // chart is drawn.
  CurMeigaraIndex = MeigaraIndexFind(CurMeigaraCode);
  ChartClearOnDraw = 1;
  // the display values of a preset applied before are kept; none applied yet
  // (no chart shown in this process), the show applies the bar kind's preset
  if (OverlayFlags != 0) ChartOpen();
  else ChartDispAny();
  TeisuRec.ZenGamenFlags |= 2;
}
}  // namespace

void SayaChartADisp() { LegShow(true); }
void SayaChartBDisp() { LegShow(false); }

void SayaChartABDisp() {
  if (!PairShown()) return;
  LegChartPrepare(ChartKindType::SayaChartAB);
  SayaLegColorsSet(CurSayaIndex, true);
  const auto& p = SayaListTable[CurSayaIndex];
  // Kept because it is set again before leg B, which thus starts with the same marker state as leg
  // A.
  const uint8_t marker = MarkerVisible;
  // Leg A first on a cleared chart, then leg B over it.
  CurMeigaraCode = SayaLegCodeOf(p.PairCode, p.Flags, true);
  SayaLegCode = CurMeigaraCode;
  CurMeigaraIndex = MeigaraIndexFind(CurMeigaraCode);
  ChartClearOnDraw = 1;
  DisplayPresetApply();
  ChartOpen();
  CurMeigaraCode = SayaLegCodeOf(p.PairCode, p.Flags, false);
  SayaLegCode = CurMeigaraCode;  // leg B's bars and panes take leg B's colour
  CurMeigaraIndex = MeigaraIndexFind(CurMeigaraCode);
  // Must be 0 for the second draw, or leg A would be wiped; it goes back to 1 afterwards so that
  // later draws start on a cleared chart.
  ChartClearOnDraw = 0;
  MarkerVisible = marker;
  DisplayPresetApply();
  ChartOpen();
  ChartClearOnDraw = 1;
  TeisuRec.ZenGamenFlags |= 2;
}

// ---- closing ---------------------------------------------------------------------------------------

void SayaChartResume() {
  SayaChartResumed = 1;
  int32_t w = 0, h = 0;
  if (HandoffLink.ScreenSize) HandoffLink.ScreenSize(w, h);
  if (HandoffLink.SayaChartSizeItem) HandoffLink.SayaChartSizeItem("右辺", true);
  // On a 1920 by 1000 screen the spread chart becomes 1300 wide and 990 high, centred with its
  // left edge at 310.
  if (HandoffLink.SayaChartBounds && w > 0 && h > 0) {
    const int32_t width = ChartTrunc(h * 1.3);
    HandoffLink.SayaChartBounds(ChartTrunc((w - width) * 0.5), 0, width, ChartTrunc(h - 10.0));
  }
}
