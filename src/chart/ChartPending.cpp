#include "chart/ChartPending.h"

#include "chart/ChartLin.h"
#include "chart/ChartPane.h"
#include "app/AppState.h"
#include "store/ListIO.h"

// A plain caption until the caption line is drawn: list, code, name, bar kind.
void ChartCaptionSet() {
  std::string ashi;
  AshiLabel(CurAshi, ashi);
  std::string name;
  if (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount) name = MeigaraList[CurMeigaraIndex].Name.Get();
  ChartCaption = DisplayPresetLabel + ListTitle + "  " + std::to_string(CurMeigaraCode) + " " + name + "  " + ashi;
}
void RightSideTextsDraw(int32_t, int32_t&) {}
void InfoPanelDraw(int32_t, int32_t, int32_t, int32_t&) {}
void PlanPanelDraw(int32_t, int32_t, int32_t, int32_t&) {}
void TargetsPanelDraw() {}
void TradeSystemLinesDraw(int32_t, int32_t, int32_t, int32_t&) {}
void PlanPanelHoverDraw(int32_t) {}
void YamaTaniDraw(int32_t, int32_t, float& rate, int32_t& count) {
  rate = 0;
  count = 0;
}

