#include "chart/ChartHandoff.h"

#include "chart/ChartCommands.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "frame/AppGlobals.h"
#include "frame/StartUp.h"
#include "store/GyosekIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

HandoffLinkType HandoffLink;
uint8_t GyosekiReadFlags = 0;
uint8_t SayaChartResumed = 0;
uint32_t LegAColor = 0xFF0000, LegBColor = 0x008000;
int32_t SayaLegCode = 0;

void ChartHandoffReset() {
  HandoffLink = HandoffLinkType{};
  GyosekiReadFlags = 0;
  SayaChartResumed = 0;
  LegAColor = 0xFF0000;
  LegBColor = 0x008000;
  SayaLegCode = 0;
}

namespace {
constexpr uint32_t kBlue = 0xFF0000, kGreen = 0x008000;

bool HasStock() { return CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount; }
bool Exists(const std::function<bool()>& f) { return f && f(); }
void Open(const char* name) { ChartCommandRun(name); }

void OrderOpen(const char* command, bool keepIndex) {
  if (keepIndex) ReturnMeigaraIndex = CurMeigaraIndex;
  if (!Exists(HandoffLink.OrderFormExists)) Open(handoff::OrderDisp);
  Open(command);
}
}  // namespace

void GyosekiHyojiOpen() {
  if (HasStock()) {
    CurMeigaraCode = MeigaraList[CurMeigaraIndex].Code;
    CurMeigaraSlot = MeigaraList[CurMeigaraIndex].Slot;
  }
  GyosekiReadFlags = 0;
  GyosekiRead(CurMeigaraCode, CurMeigaraSlot, GyosekiReadFlags);
  Open(handoff::GyosekiDisp);
}

void PortFolioClick() {
  ReturnMeigaraIndex = CurMeigaraIndex;
  PrevListTitle = ListTitle;
  Open(handoff::PortFolioDisp);
}

void TamaChoClick() {
  PrevListTitle = ListTitle;
  ReturnMeigaraIndex = CurMeigaraIndex;
  if (HandoffLink.BaibaiSave && ChartWindowLink.BaibaiFormExists && ChartWindowLink.BaibaiFormExists())
    HandoffLink.BaibaiSave();
  ChartDrawDone = 0;
  Open(handoff::TamaChoOpen);
}

void GenbutuBuyClick() { OrderOpen(handoff::OrderGenbutuBuy, true); }
void GenbutuSellClick() { OrderOpen(handoff::OrderGenbutuSell, false); }
void SinyoBuyClick() { OrderOpen(handoff::OrderSinyoBuy, false); }
void SinyoSellClick() { OrderOpen(handoff::OrderSinyoSell, false); }
void SinyoSeisanClick() { OrderOpen(handoff::OrderSinyoSettle, false); }

void OrderHyoujiClick() {
  ReturnMeigaraIndex = CurMeigaraIndex;
  PrevListTitle = ListTitle;
  Open(handoff::OrderDisp);
}

void BaiBaiRecordClick() {
  if (ChartKind == "鞘ChartA") SayaChartBDisp();
  else if (ChartKind == "鞘ChartB" || ChartKind == "鞘ChartAB") SayaChartADisp();
  else Open(handoff::BaibaiFormOpen);
}

void BaiBaiRecord2Click() {
  if (ChartKind == "鞘ChartA" || ChartKind == "鞘ChartB") SayaChartABDisp();
  else if (ChartKind == "鞘ChartAB") SayaChartADisp();
}

void SymRsltGridClick() {
  TeisuRec.SimDispFlags |= 4;
  Open(handoff::KabukaSimRecordOpen);
}

// ---- pair legs ------------------------------------------------------------------------------------

int32_t SayaLegCodeOf(int32_t pairCode, uint8_t flags, bool legA) {
  const int32_t a = pairCode / 10000, b = pairCode % 10000;
  const bool swapped = flags & 1;
  return legA != swapped ? a : b;
}

void SayaLegColorsSet(int32_t index, bool bothLegs) {
  const auto& p = SayaListTable[index];
  uint8_t bit = 0;
  if (p.KariShikakeKabukaA != 0 && p.KariShikakeKabukaB != 0) bit = 4;
  else if (p.ShikakeKabukaA != 0 && p.ShikakeKabukaB != 0) bit = 2;
  const bool reversed = bit != 0 && (p.Flags & bit);
  if (bothLegs) {
    // Both blue, and green the leg the deciding bit names (clear: leg B, set: leg A).
    LegAColor = LegBColor = kBlue;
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
void LegChartPrepare(const char* kind) {
  SayaLegChartMode = 1;
  if (TeisuRec.RosokuFlags & 8) OverlayFlags &= uint8_t(~0x20);
  ChartKind = kind;
  TeisuRec.GraphType = 4;
  TeisuRec.ZenGamenFlags = 1;
  TeisuRec.RosokuFlags |= 0x40;
  RenkouTimeMode = 1;
  if (ChartWindowLink.Exists && !ChartWindowLink.Exists()) {
    if (ChartWindowLink.Create) ChartWindowLink.Create();
    Open(handoff::SayaChartPosSave);
  }
  SayaChartOrigin = 1;
}

void LegShow(bool legA) {
  if (!PairShown()) return;
  LegChartPrepare(legA ? "鞘ChartA" : "鞘ChartB");
  int32_t w = 0, h = 0;
  if (HandoffLink.ScreenSize) HandoffLink.ScreenSize(w, h);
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
  CurMeigaraIndex = MeigaraIndexFind(CurMeigaraCode);
  ChartClearOnDraw = 1;
  if (OverlayFlags != 0) ChartOpen();
  else ChartDispAny();
  TeisuRec.ZenGamenFlags |= 2;
}
}  // namespace

void SayaChartADisp() { LegShow(true); }
void SayaChartBDisp() { LegShow(false); }

void SayaChartABDisp() {
  if (!PairShown()) return;
  LegChartPrepare("鞘ChartAB");
  SayaLegColorsSet(CurSayaIndex, true);
  const auto& p = SayaListTable[CurSayaIndex];
  const uint8_t marker = MarkerVisible;
  // Leg A first on a cleared chart, then leg B over it.
  CurMeigaraCode = SayaLegCodeOf(p.PairCode, p.Flags, true);
  SayaLegCode = CurMeigaraCode;
  CurMeigaraIndex = MeigaraIndexFind(CurMeigaraCode);
  ChartClearOnDraw = 1;
  DisplayPresetApply();
  ChartOpen();
  CurMeigaraCode = SayaLegCodeOf(p.PairCode, p.Flags, false);
  CurMeigaraIndex = MeigaraIndexFind(CurMeigaraCode);
  ChartClearOnDraw = 0;
  MarkerVisible = marker;
  DisplayPresetApply();
  ChartOpen();
  ChartClearOnDraw = 1;
  TeisuRec.ZenGamenFlags |= 2;
}

void RedrawByKind() {
  if (ChartKind == "鞘ChartA") SayaChartADisp();
  else if (ChartKind == "鞘ChartB") SayaChartBDisp();
  else if (ChartKind == "鞘ChartAB") SayaChartABDisp();
  else ChartDraw();
}

// ---- closing ---------------------------------------------------------------------------------------

void SayaChartResume() {
  SayaChartResumed = 1;
  int32_t w = 0, h = 0;
  if (HandoffLink.ScreenSize) HandoffLink.ScreenSize(w, h);
  if (HandoffLink.SayaChartSizeItem) HandoffLink.SayaChartSizeItem("右辺", true);
  if (HandoffLink.SayaChartBounds && w > 0 && h > 0) {
    const int32_t width = ChartTrunc(h * 1.3);
    HandoffLink.SayaChartBounds(ChartTrunc((w - width) * 0.5), 0, width, ChartTrunc(h - 10.0));
  }
}

bool ChartCloseReturn() {
  if (Exists(HandoffLink.ListMakeFormExists)) {
    if ((ListMakeCaller == "ListSelct" || ListMakeCaller == "Liner") && HandoffLink.ListMakeFormReturn)
      HandoffLink.ListMakeFormReturn(ListMakeCaller, ListTitle);
    return true;
  }
  if (ChartReturnTo == "SayaChart") {
    Open(handoff::SayaChartListOpen);
    if (HandoffLink.SayaChartSizeItem) HandoffLink.SayaChartSizeItem("", true);
    return true;
  }
  if (ChartReturnTo == "TamaCho") {
    Open(handoff::TamaChoOpen);
    return true;
  }
  if (ChartReturnTo == "OrderForm") {
    ReturnMeigaraIndex = CurMeigaraIndex;
    PrevListTitle = ListTitle;
    Open(handoff::OrderDisp);
    return true;
  }
  if (ChartReturnTo == "RtDaylyKabuka") return true;
  ChartDrawDone = 0;
  return false;
}
