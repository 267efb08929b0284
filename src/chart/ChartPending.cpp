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
void ChandelierDraw(int32_t&, int32_t&) {}
void SafeZoneLineDraw(int32_t, int32_t&, int32_t&) {}
void ChartMarksDraw() {}
void VolumeAverageLineDraw() {}
void SantenSignDraw() {}
void CurrentQuoteMerge() {}
void ChartMemoDisp() {}

