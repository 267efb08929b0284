/*
 * Holds the chart's drawing steps that have empty bodies, so the draw pipeline can call them in
 * place without effect, plus ChartCaptionSet, which builds a plain text caption from the current
 * list, stock and bar kind.
 */
#include "chart/ChartPending.h"

#include "chart/ChartLin.h"
#include "chart/ChartPane.h"
#include "app/AppState.h"
#include "store/ListIO.h"

void FiveMonthLineDraw() {}
void QvzLineDraw(int32_t) {}
void ChannelDraw(int32_t, int32_t) {}
void HighLowLineDraw(int32_t, platform::Color) {}
void BollingerDraw(int32_t, int32_t, int32_t) {}
void PointFigureOverlayDraw() {}
void PointFigureLinearDraw() {}
void RatiocatorDraw() {}
void ParabolicDraw(uint8_t&, uint8_t&) {}
void ChartMarksDraw() {}
void VolumeAverageLineDraw() {}
void SantenSignDraw() {}
void CurrentQuoteMerge() {}
// A plain caption until the caption line is drawn: list, code, name, bar kind.
void ChartCaptionSet() {
  std::string ashi;
  AshiLabel(CurAshi, ashi);
  std::string name;
  // The list counts from 1, so index 0 or one past MeigaraCount leaves the name empty and the
  // caption still shows the code.
  if (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount) name = MeigaraList[CurMeigaraIndex].Name.Get();
  ChartCaption = DisplayPresetLabel + ListTitle + "  " + std::to_string(CurMeigaraCode) + " " + name + "  " + ashi;
}
// The offset passed by reference is left as the caller set it.
void RightSideTextsDraw(int32_t, int32_t&) {}
void InfoPanelDraw(int32_t, int32_t, int32_t, int32_t&) {}
void PlanPanelDraw(int32_t, int32_t, int32_t, int32_t&) {}
void TargetsPanelDraw() {}
void TradeSystemLinesDraw(int32_t, int32_t, int32_t, int32_t&) {}
void PlanPanelHoverDraw(int32_t) {}
void FreeLineDraw(int32_t) {}
void ChartMemoDisp() {}

