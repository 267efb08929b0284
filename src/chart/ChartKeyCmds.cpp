#include "chart/ChartKeyCmds.h"

#include <algorithm>

#include "chart/ChartCallSites.h"
#include "chart/ChartCommand.h"
#include "chart/ChartDraw.h"
#include "chart/ChartDisplayKeys.h"
#include "chart/ChartKeyBase.h"
#include "chart/ChartLin.h"
#include "chart/ChartPlan.h"
#include "chart/ChartSubject.h"
#include "chart/ChartCaption.h"
#include "chart/ChartSystemLines.h"
#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Asker.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

void BrickChartToggle() {
  auto& r = TeisuRec.RosokuFlags;
  r &= uint8_t(~(8 | 16));
  if (r & 32) {
    r = uint8_t((r | 1) & ~(32 | 2 | 64));
    RenkouTimeMode = 0;
  } else {
    // the bricks stand on average bars; a candle chart loses its candle bit
    r = uint8_t((r | 64 | 32 | 2) & ~1);
    RenkouTimeMode = 1;
  }
  ChartSettingsSave();
}

void CandleStyleToggle() {
  if (TeisuRec.OwarineChart == 1) TeisuRec.OwarineChart = 0;
  auto& r = TeisuRec.RosokuFlags;
  if (r & 2) {
    r = uint8_t((r | 1) & ~(2 | 32));
  } else {
    r = uint8_t((r & ~(1 | 8 | 16 | 64)) | 2 | 32);
    TeisuRec.NakanukiFlags |= 1;
  }
  ChartSettingsSave();
  RedrawByKind();
}

namespace {
// The leg chart's pair at its row of the list in hand: its row, or 0 (told
// why) when the chart shows no pair or another one stands there now.
int32_t PairShownRow() {
  const store::WriteSubject& pair = ChartPair();
  if (pair.Kind() != store::SubjectKind::Pair || pair.Row() < 1) return 0;
  if (!callsite::SayaDrawnPairShown()) return 0;
  if (!platform::ReportStatus(platform::CommandAsker(), SayaPairSubjectCheck(pair))) return 0;
  return pair.Row();
}
}  // namespace

void PairLegsSwap() {
  // the pair of the legs shown, not one another window put at its row since
  const int32_t row = PairShownRow();
  if (row == 0) return;
  const SayaPairRecordType& p = SayaListTable[row];
  if (p.ShikakeDate != 0 && (p.Flags & 0x40) &&
      !platform::CommandAsker().YesNo("鞘データーが固定されています。\r\r実行しますか？"))
    return;
  callsite::SayaABHanten(row);
  if (!platform::ReportStatus(platform::CommandAsker(), SayaListSave(ChartPair()))) return;
  callsite::SayaChartReload();
}

float LegLogMultiplierNext(float m, bool up) {
  if (up) {
    if (m > 0 && m <= 100) m += 5;
    else if (m > 100) m += 10;
    return std::min(m, 200.0f);
  }
  if (m > 200) return 200;
  if (m < 5) return 5;
  // the ladder ends at 5: a multiplier of 0 would flatten the log scale
  if (m <= 100) return std::max(m - 5, 5.0f);
  return m - 10;
}

void LegLogMultiplierStep(bool up) {
  AshiLogMultiplier = LegLogMultiplierNext(AshiLogMultiplier, up);
  TeisuRec.TouhiBairitu[TeisuDay] = AshiLogMultiplier;
  ChartSettingsSave();
  if (IsSayaLegKind(ChartKind)) RedrawByKind();
  ChartCaptionSet();
}

void YamaTaniBairituInput() {
  const std::string now = std::to_string(YamaTaniBairitu);
  const std::string answer = platform::CommandAsker().Input("山谷表示倍率設定", now, now);
  // a figure that is not a whole number changes nothing (told)
  if (Trim(answer).empty()) return;
  const platform::Result<int64_t> typed = ReadNumber(answer, "山谷表示倍率", INT32_MIN, INT32_MAX);
  if (!typed) return platform::CommandAsker().Warn(typed.status().Text(), "山谷表示倍率設定");
  YamaTaniBairitu = static_cast<int32_t>(typed.Value());
  ChartOpen();
}

int32_t PairStampDate(int32_t v) {
  if (v >= 19000101 && v <= 99991231) return EncodeDay(v / 10000, v / 100 % 100, v % 100);
  if (v > 0 && v < 1000000 && v % 1000 > 101)
    return EncodeDay(YearOf(platform::Today()), v % 1000 / 100, v % 100);
  return 0;
}

int32_t PairStampOf(int32_t date) { return YearOf(date) * 10000 + MonthOf(date) * 100 + DayOf(date); }

void PairDateStamp(uint8_t shift) {
  const int32_t row = PairShownRow();
  if (row == 0) return;
  int32_t& v = SayaListTable[row].TamaNo;
  const int32_t d = PairStampDate(v);
  switch (KeyShiftOf(shift)) {
    case KeyShift::Shift:
      if (d != 0) v = PairStampOf(AddTradingDays(d, -1));
      break;
    case KeyShift::Ctrl:
      if (d != 0) v = PairStampOf(AddTradingDays(d, 1));
      break;
    case KeyShift::Alt:
      if (d != 0) v = 0;
      break;
    default:
      if (d != 0 || v == 0) v = PairStampOf(platform::Today());
      break;
  }
  if (!platform::ReportStatus(platform::CommandAsker(), SayaListSave(ChartPair()))) return;
  callsite::SayaChartDraw();
}

void TempListRecall() {
  ListTitle = "仮置銘柄";
  if (!platform::CommandAsker().YesNo(ListTitle + " の呼出")) return;
  if (callsite::ListMakerReady(nav::KariokiListMake) && callsite::ListMake(nav::KariokiListMake).value_or(false))
    ChartDispAny();
}

void ChartEscape() {
  // the what-if marker dropped is the shown stock's own; another stock's is left alone and Esc leaves
  if ((TeisuRec.SimDispFlags & 1) && SikakeMark.ShikakeDay != 0 && SikakeMarkOfShownStock()) {
    ChartMarkerClear();
    ChartDraw();
    return;
  }
  RunFlag = 0;
  if (SayaChartOrigin == 1) {
    if (IsSayaKind(ChartKind)) {
      ChartKind = ChartKindType::Saya;
      ChartDrawDone = 0;
      if (ChartWindowLink.Release) ChartWindowLink.Release();
      SayaLegChartMode = 0;
      SayaChartOrigin = 0;
      SayaChartResumed = 1;
      callsite::SayaChartEscReturn();
    }
    SayaEscHandled = 1;
    CurrentQuoteMode = 1;
    return;
  }
  if (CurMeigaraCode != 0 && ChartWindowLink.Close) ChartWindowLink.Close();
}
