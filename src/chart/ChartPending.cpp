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

// The held stocks of the master list (or every listed stock when none is held).
void SyoyuListMake() {
  try {
    MeigaraListLoad();
  } catch (...) {
    return;
  }
  int32_t n = 0;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const auto& r = MeigaraList[i];
    if (((r.Hoyu & 7) || (r.Flags59 & 1)) && !(r.Jyotai & (8 | 16))) MeigaraList[++n] = r;
  }
  if (n > 0) {
    MeigaraCount = n;
    ListTitle = "保有銘柄";
  } else {
    ListTitle = "無保有銘柄";
  }
  MeigaraList[MeigaraCount + 1] = MeigaraRecordType{};
  MeigaraList[MeigaraCount + 1].Code = 9999;
}

void MeigaraJyotaiSort(int32_t, uint8_t) {}
