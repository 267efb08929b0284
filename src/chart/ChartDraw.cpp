/*
 * Takes the chart from a bar-kind or paging command to a finished drawing. A bar-kind switch sets
 * the view and goes through ChartDispCore to ChartOpen, while paging enters at ChartOpen directly.
 * ChartOpen fixes the layout and calls ChartMeigaraLoad, which reads records and bars when those
 * in memory do not fit, and ChartDraw then paints. The steps talk through shared globals:
 * CurMeigaraIndex gives the list row to show, PrevMeigaraCode and PrevAshi are compared with the
 * current values to decide on a read, and ViewFirstBar, ViewLastBar, VisibleBarCount and
 * LoadedBarCount describe the view of the bars. The rest deals with signal marks, the currency
 * view, a change of data folder, first use and the parked list.
 */
#include "chart/ChartDraw.h"

#include <cmath>
#include <cstring>

#include "chart/ChartCal.h"
#include "chart/ChartCaption.h"
#include "chart/ChartDrawnRecord.h"
#include "chart/ChartStatusText.h"
#include "chart/ChartShown.h"
#include "chart/ChartSubject.h"
#include "chart/ChartFreeLine.h"
#include "chart/ChartLin.h"
#include "chart/ChartPane.h"
#include "chart/ChartOverlay.h"
#include "chart/ChartPlan.h"
#include "chart/ChartQuote.h"
#include "chart/ChartSystemLines.h"
#include "app/Navigator.h"
#include "app/AppState.h"
#include "platform/Pump.h"
#include "store/GyosekIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "store/BaibaiIO.h"
#include "util/TextAdm.h"
#include "platform/Files.h"
#include "platform/Clock.h"
#include "platform/Asker.h"
#include "platform/Journal.h"
#include <cstdio>

namespace {

// Rows count from 1. An index outside the list, or a row with code 0, gives the current stock
// instead and returns false. The callers here ignore the result, so with an empty list they go on
// with CurMeigaraCode, which may be 0.
bool EntryOf(int32_t index, int32_t& code, int32_t& slot) {
  if (index >= 1 && index <= MeigaraCount && MeigaraList[index].Code != 0) {
    code = MeigaraList[index].Code;
    slot = MeigaraList[index].Slot;
    return true;
  }
  code = CurMeigaraCode;
  slot = CurMeigaraSlot;
  return false;
}

// The hooks of ChartWindowLink are optional, so a caption set while none is installed is dropped
// without error.
void MenuCaption(const std::string& item, const std::string& caption) {
  if (ChartWindowLink.SetMenuCaption) ChartWindowLink.SetMenuCaption(item, caption);
}


// A count of 0 means not set: the whole ring is then loaded and 150 bars are shown. When the view
// would begin before bar 1 it moves to bars 1 to VisibleBarCount, which keeps its width instead of
// cutting it.
void ViewWindowSet() {
  if (LoadedBarCount == 0) LoadedBarCount = KabukaRingCapacity();
  if (VisibleBarCount == 0) VisibleBarCount = 150;
  ViewFirstBar = ViewFirstBarOf(ViewLastBar, VisibleBarCount);
  if (ViewFirstBar < 1) {
    ViewFirstBar = 1;
    ViewLastBar = VisibleBarCount;
  }
}

}  // namespace

// Hoyu is a set of bits, and a caption names what the command would do next: release (解除) when the
// bit is set, register (登録) when it is not. An index outside the list counts as no bits, so the
// captions all offer registration.
void HoyuCaptionsSet(int32_t index) {
  const uint8_t hoyu = (index >= 1 && index <= MeigaraCount) ? MeigaraList[index].Hoyu : 0;
  struct Item {
    const char* name;
    uint8_t bit;
    const char* on;
    const char* off;
  };
  static const Item items[] = {{"SyoyuGenbutu", 1, "保有解除", "保有登録"},
                               {"SyoyuSinyoUri", 2, "信用売解除", "信用売登録"},
                               {"SyoyuSinyoKai", 4, "信用買解除", "信用買登録"},
                               {"SyoyuMoto", 8, "元保有解除", "元保有登録"},
                               {"SyoyuKako", 16, "過去保有解除", "過去保有登録"}};
  for (const auto& it : items) MenuCaption(it.name, (hoyu & it.bit) ? it.on : it.off);
  static const char* groups[] = {"SyoyuGroupA", "SyoyuGroupB", "SyoyuGroupC"};
  for (int g = 0; g < 3; ++g) {
    // The group bits follow the five above: g of 0, 1 and 2 gives 32, 64 and 128.
    const uint8_t bit = uint8_t(32 << g);
    const std::string name = TeisuRec.MeigaraGroupName[g].Get();
    // The limit of 24 applies to the group name and the action word together, not to the name
    // alone.
    MenuCaption(groups[g], CutChars(name + ((hoyu & bit) ? "解除" : "登録"), 24));
  }
}

// Both ends are included: 40000 and 50000 pass, while 39999 and an unset date of 0 do not.
bool PlanDateDrawable(int32_t date) { return date >= 40000 && date <= 50000; }

// ---- display presets -------------------------------------------------------------------------

void DisplayPresetApply() {
  // DisplayPreset holds one bit of eight, not an index, and 0 means none chosen. The week and
  // month switches set it before they get here, so the day setting is the fallback.
  if (DisplayPreset == 0) DisplayPreset = TeisuRec.ActivePreset[TeisuDay];
  int32_t p = -1;
  // Turns the bit into an array index: 1 gives 0, 4 gives 2, 128 gives 7. A value with no bit or
  // several bits set matches nothing and leaves p at -1.
  for (int k = 0; k < 8; ++k)
    if (DisplayPreset == (1 << k)) p = k;
  // With p at -1 the panel and overlay settings in force stay as they are.
  if (p >= 0) {
    const auto& t = TeisuRec;
    PanelFlagsB = t.PanelFlagsA[p];
    PanelFlagsA = t.PanelFlagsB[p];
    PriceAreaPercent = t.KabukaAreaPct[p];
    PanelPercent[MomentumPanel] = t.MomentumPct[p];
    PanelPercent[RocPanel] = t.RocPct[p];
    PanelPercent[SRocPanel] = t.SrocPct[p];
    PanelPercent[MacdPanel] = t.MacdPct[p];
    PanelPercent[MacdHistPanel] = t.MacdHistPct[p];
    PanelPercent[DmiPanel] = t.DmiPct[p];
    PanelPercent[ElderPanel] = t.ElderPct[p];
    PanelPercent[VrPanel] = t.VrPct[p];
    PanelPercent[RsiPanel] = t.RsiPct[p];
    PanelPercent[EnergyPanel] = t.EnergyPct[p];
    PanelPercent[KairiPanel] = t.KairiPct[p];
    PanelPercent[StcasPanel] = t.StcasPct[p];
    PanelPercent[RciPanel] = t.RciPct[p];
    PanelPercent[SeiryokuPanel] = t.SeiryokuPct[p];
    PanelPercent[RsiBollingerPanel] = t.RsiBollingerPct[p];
    PanelPercent[MfiPanel] = t.BollingerAuxPct[p];
    OverlayFlags = t.OverlayFlags[p];
    OverlayFlags2 = t.TenSokoHanten[p];
  }
  // Bit 1 of the overlays is on whatever the preset says, and a price area of 0 percent becomes 60
  // so that the price part keeps some height.
  OverlayFlags |= 1;
  if (PriceAreaPercent == 0) PriceAreaPercent = 60;

  const auto& t = TeisuRec;
  // Year bars have few settings of their own. Periods not set here keep the values of the kind
  // shown before, and the oscillator flags are borrowed from the month settings.
  if (CurAshi == AshiType::Year) {
    QvzLinePeriods[2] = t.MvaYear;
    QvzLineKindFlags = t.MvaBasisYear;
    // Bit 16 of LineFlagsMisc is carried over from its present value, so a preset cannot switch it
    // off. With OscFlags 3 and LineFlagsMisc 21 the result is 3 | 16 = 19.
    LineFlagsMisc = uint8_t(t.Ashi[TeisuMonth].OscFlags | (LineFlagsMisc & 16));
    return;
  }
  // k picks the settings row for day, week or month; year bars have already returned above.
  const int k = CurAshi == AshiType::Week ? TeisuWeek : CurAshi == AshiType::Month ? TeisuMonth : TeisuDay;
  const auto& a = t.Ashi[k];
  QvzLinePeriods[1] = t.MvaUltraShort[k];
  QvzLinePeriods[2] = a.MvaShort;
  QvzLinePeriods[3] = a.MvaMiddle;
  QvzLinePeriods[4] = a.MvaLong;
  QvzLinePeriods[5] = a.MvaSuper;
  QvzLinePeriods[6] = t.MvaUltraLong[k];
  QvzLineKindFlags = t.MvaBasis[k];
  QvzLineFlags = k == TeisuDay ? t.MvaFlagsDay : k == TeisuWeek ? t.MvaFlagsWeek : t.MvaFlagsMonth;
  RciLineFlags = k == TeisuDay ? t.RciFlagsDay : k == TeisuWeek ? t.RciFlagsWeek : t.RciFlagsMonth;
  DeviationLineFlags = a.KairiFlags;
  LineFlagsMisc = uint8_t(a.OscFlags | (LineFlagsMisc & 16));
  // The day has a field of its own, so the array index for week and month is one less than k.
  MvaBoldFlags = k == TeisuDay ? t.MvaBoldDay : t.MvaBold[k - 1];
  QvzLineUltraKindFlags = k == TeisuMonth ? t.MvaUltraBasisMonth : t.MvaUltraBasis[k];
  RciPeriods[1] = a.RciShort;
  RciPeriods[2] = a.RciMiddle;
  RciPeriods[3] = a.RciLong;
  RciPeriods[4] = a.RciSuper;
  VrPeriod = a.VrPeriod;
  RsiPeriod = a.RsiPeriod;
  EnergyPeriods[1] = a.EnergyShort;
  EnergyPeriods[2] = a.EnergyLong;
  StochShortPeriod = a.StcasShort;
  StochLongPeriod = a.StcasLong;
  HighLowPeriods[1] = t.HighLowShort[k];
  HighLowPeriods[2] = t.HighLowLong[k];
  // a period of 0 stands for 20; the settings keep their value
  BollingerPeriodCur = t.BollingerPeriod[k] != 0 ? t.BollingerPeriod[k] : 20;
  StochLineFlags = t.StcasFlags[k];
  MomentumPeriod = t.MomentumPeriod[k];
  SRocPeriods[1] = t.SrocPeriod[k];
  SRocPeriods[2] = t.SrocEma[k];
  MacdShortPeriod = t.MacdShort[k];
  MacdLongPeriod = t.MacdLong[k];
  DmiPeriods[1] = t.DmiPeriod[k];
  DmiPeriods[2] = t.ElderPeriod[k];
  MomentumAvgPeriod = t.MomentumEma[k];
  VolumeAveragePeriod = t.VolAvPeriod[k];
  SeiryokuPeriods[1] = t.SeiryokuShort[k];
  SeiryokuPeriods[2] = t.SeiryokuLong[k];
}

// ---- bar-kind switches -------------------------------------------------------------------------

namespace {
// The caller must have set view, multiplier and preset first, because the call ends by showing the
// chart. PrevAshi takes the kind being left, and its difference from CurAshi is what later makes
// ChartMeigaraLoad read the bars.
void AshiSwitch(AshiType kind, const char* left, const char* right, const char* year) {
  PrevAshi = CurAshi;
  CurAshi = kind;
  // Slot 1001 lies past the 1000 bars and is shown by the day chart in quote mode 1. It is emptied
  // so that a price of the old kind is not taken into the new one.
  auto& q = BarArray[1001];
  q.Date = 0;
  q.Open = q.High = q.Low = q.Close = 0;
  // The captions name the kinds that the left, right and year commands lead to from the kind now
  // shown.
  MenuCaption("HidariYa", left);
  MenuCaption("MigiYa", right);
  MenuCaption("NenAshi", year);
  ChartDispAny();
}
}  // namespace

void ChartDispAny() {
  // An installed hook replaces ChartDispCore altogether; nothing of the standard path runs unless
  // the hook calls it.
  if (ChartWindowLink.ChartDispHook) ChartWindowLink.ChartDispHook();
  else ChartDispCore();
}

void HiashiSelect() {
  CurBarIndex = 1000;
  // Quote mode 1 adds one place at the right end for the current quote, so the view ends at 1001
  // instead of 1000.
  ViewLastBar = CurrentQuoteMode == 1 ? 1001 : 1000;
  // A count from the settings file outside the ring (a file written by hand,
  // or damaged) gives the usual view.
  VisibleBarCount = (DayBarCount >= 1 && DayBarCount <= 1000)                       ? DayBarCount
                    : (TeisuRec.DayAsiCount >= 1 && TeisuRec.DayAsiCount <= 1000) ? TeisuRec.DayAsiCount
                                                                                    : 150;
  // A multiplier kept for this kind wins over the settings; 0 or less counts as not kept.
  AshiLogMultiplier = DayLogMultiplier > 0 ? DayLogMultiplier : TeisuRec.TouhiBairitu[TeisuDay];
  // ViewWindowSet turns this 0 into the ring capacity before the bars are read.
  LoadedBarCount = 0;  // the ring of the new kind
  AshiSwitch(AshiType::Day, "月足", "週足", "年足");
}

void ShuashiSelect() {
  CurBarIndex = 1000;
  ViewLastBar = 1000;
  // Must stand before AshiSwitch, which reaches DisplayPresetApply on its way to the drawing and
  // would otherwise lay out the panels with the preset of the former kind.
  DisplayPreset = TeisuRec.ActivePreset[TeisuWeek];
  VisibleBarCount = (WeekBarCount >= 1 && WeekBarCount <= 1000)                        ? WeekBarCount
                    : (TeisuRec.WeekAsiCount >= 1 && TeisuRec.WeekAsiCount <= 1000) ? TeisuRec.WeekAsiCount
                                                                                      : 150;
  AshiLogMultiplier = WeekLogMultiplier > 0 ? WeekLogMultiplier : TeisuRec.TouhiBairitu[TeisuWeek];
  LoadedBarCount = 0;
  AshiSwitch(AshiType::Week, "日足", "月足", "年足");
}

void TukiashiSelect() {
  CurBarIndex = 1000;
  ViewLastBar = 1000;
  DisplayPreset = TeisuRec.ActivePreset[TeisuMonth];
  // The month chart has no count from the settings to fall back on: outside 1 to 1000 it takes
  // 100.
  VisibleBarCount = (MonthBarCount >= 1 && MonthBarCount <= 1000) ? MonthBarCount : 100;
  AshiLogMultiplier = MonthLogMultiplier > 0 ? MonthLogMultiplier : TeisuRec.TouhiBairitu[TeisuMonth];
  LoadedBarCount = 0;
  AshiSwitch(AshiType::Month, "週足", "日足", "年足");
}

void NenashiSelect() {
  // Positions of the year chart count up to 100, not 1000, and 60 bars are shown. A multiplier of
  // 0 gives 5.
  CurBarIndex = 100;
  ViewLastBar = 100;
  LoadedBarCount = 100;
  VisibleBarCount = 60;
  AshiLogMultiplier = YearLogMultiplier != 0 ? YearLogMultiplier : 5;
  AshiSwitch(AshiType::Year, "日足", "週足", "月足");
}

// ---- show, lay out, load --------------------------------------------------------------------------

void ChartDispCore() {
  // ChartPaint and ChartResize do nothing while this is 0. Window events raised by creating or
  // moving the window below therefore cannot draw from half-set values.
  ChartDrawDone = 0;
  auto& w = ChartWindowLink;
  // The window has to stand before captions are set and the chart is opened. Without an Exists
  // hook no creation is tried.
  if (w.Exists && !w.Exists() && w.Create) w.Create();
  if (w.KeepOnScreen) w.KeepOnScreen();
  DisplayPresetLabel.clear();
  DisplayPresetApply();
  // This only leaves a request. ChartDraw shows the memo once the chart is on the canvas and then
  // clears the flag.
  if (MemoAutoDisplay == 1 && CurAshi == AshiType::Day) MemoPopupPending = 1;
  // (the trade-record window writes each edit of its stock's records itself)
  const bool leg = IsSayaLegKind(ChartKind);
  // A leg chart uses the trade-record item for stocks A and B, and a second item appears beside
  // it.
  MenuCaption("BaiBaiRecord", leg ? "銘柄Ａ・Ｂ" : "買売記録");
  if (w.SetMenuVisible) w.SetMenuVisible("BaiBaiRecord2", leg);
  ChartOpen();
}

void ChartOpen() {
  ChartDrawDone = 0;
  int32_t code = 0, slot = 0;
  EntryOf(CurMeigaraIndex, code, slot);
  // Stock 1001 is not drawn with scale bit 4. On arrival from another stock the scale is kept and
  // 2 is used instead, and on leaving the kept one returns: on an undivided screen 4 becomes 2,
  // then 4 again. Testing PrevMeigaraCode stops a redraw of 1001 from saving a second time, and a
  // SavedScaleMode of 0 means there is nothing to put back.
  if (code == 1001 && PrevMeigaraCode != 1001 && (TeisuRec.GraphType & 4)) {
    SavedScaleMode = TeisuRec.GraphType;
    TeisuRec.GraphType = 2;
  } else if (code != 1001 && PrevMeigaraCode == 1001 && SavedScaleMode != 0) {
    TeisuRec.GraphType = SavedScaleMode;
  }
  SplitScreenPercent = (ScreenSplitFlags & 1) ? 80 : 100;
  // A new layout moves the pixel positions, so a free line being edited and a half-chosen range
  // are given up.
  FreeLineEditBusy = 0;
  RangeFirstPointSet = 0;
  ChartLayoutCalc(0, 100, 0, SplitScreenPercent);
  if (!(ScreenSplitFlags & 1)) {
    platform::ReportStatus(platform::CommandAsker(), ChartMeigaraLoad());
    return;
  }
  // The user's count is put aside because the narrower view changes it for one load. It is
  // restored below even when the load reports an error.
  const int32_t keptCount = VisibleBarCount;
  // Bits 2 and 4 ask for 12 or 6 bars, the two counts ChartDraw recognises as the small chart
  // without a caption. Otherwise the view takes four fifths, 100 bars becoming 80, and at least 1
  // so that the width is never divided among none.
  if (ScreenSplitFlags & 2) VisibleBarCount = 12;
  else if (ScreenSplitFlags & 4) VisibleBarCount = 6;
  else VisibleBarCount = std::max(1, ChartTrunc(VisibleBarCount * 0.8));
  SavedScaleMode = TeisuRec.GraphType;
  if (TeisuRec.GraphType & 1) {
    if (CurAshi == AshiType::Day || CurAshi == AshiType::Week) LogMultiplier = AshiLogMultiplier * 3;
    else if (CurAshi == AshiType::Month) LogMultiplier = AshiLogMultiplier * 2;
    else LogMultiplier = TeisuRec.TouhiBairitu[TeisuMonth];
  }
  ChartLayoutCalc(0, 100, SplitScreenPercent, 100);
  // ChartClear fills the whole canvas, not just the strip laid out here, so clearing is switched
  // off for this load and on again afterwards.
  ChartClearOnDraw = 0;
  platform::ReportStatus(platform::CommandAsker(), ChartMeigaraLoad());
  ChartClearOnDraw = 1;
  VisibleBarCount = keptCount;
  SavedScaleMode = TeisuRec.GraphType;
}

void VolumeMarkSet() {
  // With no share count there is nothing to work from, and the marks keep their former values.
  const long double shares = MeigaraData.HakkoKabusu;
  if (shares == 0) return;
  // This is 1/365, so the first mark is a day's part of the issued shares: 1,000,000 shares give
  // 2739 after truncation. Longer bars multiply before truncating, so a week gives 13698 and not 5
  // times 2739.
  const long double k365 = 0.002739726027397260274L;
  const long double cap = MeigaraData.Shihonkin;
  // The second mark starts from a tenth of Shihonkin and is scaled by the same factors: 5 for a
  // week, 20 for a month, 240 for a year.
  long double a = shares * k365, s = cap * 0.01L * 10;
  if (CurAshi == AshiType::Week) {
    a = a * 5;
    s = s * 5;
  } else if (CurAshi == AshiType::Month) {
    a = a * 20;
    s = s * 20;
  } else if (CurAshi == AshiType::Year) {
    a = a * 20 * 12;
    s = s * 20 * 12;
  }
  // A value too large for 32 bits becomes 0, since converting it would be undefined in C++.
  VolumeMarkAverage = a > 2147483647.0L ? 0 : int32_t(std::trunc(a));
  VolumeMarkShares = s > 2147483647.0L ? 0 : int32_t(std::trunc(s));
}

namespace {
// Set while ChartBarsReload draws: the bars are read although stock and kind are as before.
bool BarsReread = false;
}  // namespace

// For use when the stored bars have changed under the same stock and kind. Without a window there
// is nothing to redraw, and the bars are read at the next showing.
void ChartBarsReload() {
  auto& w = ChartWindowLink;
  if (!w.Exists || !w.Exists()) return;
  // The destructor clears the flag on every way out, an exception included. If it stayed set, each
  // later redraw would read the bars again.
  struct Scope {
    Scope() { BarsReread = true; }
    ~Scope() { BarsReread = false; }
  } scope;
  ChartOpen();
}

// Brings memory in line with the list row and then draws. A failed read returns before ChartDraw,
// and until the bars have been read PrevMeigaraCode keeps its old value, so a new stock is tried
// again at the next call.
platform::Status ChartMeigaraLoad() {
  auto& w = ChartWindowLink;
  ChartOffsetY = 0;
  ChartShiftY = 0;
  if (w.Show) w.Show();
  RunFlag = 1;
  ViewWindowSet();
  int32_t code = 0, slot = 0;
  EntryOf(CurMeigaraIndex, code, slot);
  // PrevMeigaraCode is the stock whose bars and records are in memory: any
  // other stock at the list position (after a step or a list switch) is read.
  const bool codeChanged = code != PrevMeigaraCode;
  // The stock data and trade records in memory name their stock: another
  // stock's are never drawn with this one's bars, whatever PrevMeigaraCode
  // says (a window that sets it for its own stock, or reads another stock's
  // records into the shared ones, leaves it behind the records in memory).
  // Records that name no stock (none read yet) are nobody else's.
  const int32_t dataOf = MeigaraData.Code, tradeOf = BaibaiBlockCode();
  // Codes outside 1000 to 9998, among them the 0 of an empty list, are not put to this test and
  // are read through codeChanged alone.
  const bool recordsOfAnother =
      code >= 1000 && code <= 9998 && ((dataOf != 0 && dataOf != code) || (tradeOf != 0 && tradeOf != code));
  // The chart shows the stock at the list position: a code another window
  // made current meanwhile (the entry window's code prompt) is not read with
  // this stock's slot, nor named over its bars.
  CurMeigaraCode = code;
  CurMeigaraSlot = slot;
  if (codeChanged || recordsOfAnother) {
    if (code != 0) {
      // ChartSubject is filled after these three reads have succeeded. A failure on the way leaves
      // it on the former stock, so commands do not write under a code whose records were not read.
      if (platform::Status st = MeigaraDataLoad(code); !st) return st;
      if (platform::Status st = BaibaiRead(code).status(); !st) return st;
      uint8_t flags = 0;
      if (platform::Status st = GyosekiRead(code, slot, flags); !st) return st;
      // the chart shows this stock's records now: its commands write them
      ChartSubject.Stock.FillStock(code, slot);
    } else {
      // no stock (an empty list): nothing to read, nothing of the last stock kept
      MeigaraData = MeigaraDataRecordType{};
      BaibaiClear(0, BaibaiBlockSize);
      std::memset(GyosekiBuf, 0, sizeof GyosekiBuf);
      ChartSubject.Stock.Clear();
    }
    // The captions show the holding bits of the list row, so they follow the change of stock.
    HoyuCaptionsSet(CurMeigaraIndex);
  }
  // A leg chart shows a leg of the pair at its row of the pair list in hand.
  if (IsSayaLegKind(ChartKind)) SayaPairSubjectFill(ChartSubject.Pair, CurSayaIndex);
  else ChartSubject.Pair.Clear();
  // Bars another window read into the shared array name their stock: they are
  // never drawn as this one's, whatever PrevMeigaraCode says (a book entry's
  // store sets it to the entry's stock without reading that stock's bars).
  const bool barsOfAnother = BarArray.Owner.Code != 0 && BarArray.Owner.Code != CurMeigaraCode;
  // Bars of another kind in memory (the kind was set without the chart's own
  // switch, which starts the ring anew: a leg chart shown before any stock
  // chart): the whole ring of the kind in force is read, not as many bars as
  // the other kind's ring held.
  if (PrevAshi != CurAshi) LoadedBarCount = 0;
  PanelLayoutCalc();
  // Needed a second time: LoadedBarCount may just have been set to 0, and the load below takes its
  // count from it.
  ViewWindowSet();
  // Any one reason is enough: another stock, another bar kind, a forced reread, or an array that
  // names a different owner.
  if (codeChanged || PrevAshi != CurAshi || BarsReread || barsOfAnother) {
    if (platform::Status st = KabukaLoad(CurMeigaraCode, CurMeigaraSlot, LoadedBarCount, LoadedBarCount); !st)
      return st;
    PrevMeigaraCode = CurMeigaraCode;  // the bars in memory are this stock's now
    if (codeChanged) {
      // Windows tied to the former stock are closed when the stock changes, but not when only the
      // kind changes or the bars are reread. A question nobody answers counts as no such window.
      if (nav::Ask(nav::BaibaiFormExists).value_or(false)) nav::Call(nav::BaibaiFormClose);
      nav::Call(nav::GyosekiFormRelease);
      if (SimRecordLinked == 1) nav::Call(nav::SimRecordFormClose);
    }
    VolumeMarkSet();
    // Indicator values were worked out from the bars just replaced and must not be drawn over the
    // new ones.
    IndicatorTableClear(1, LoadedBarCount);
    PrintBaseKabuka = 0;
    PrintPageNo = 0;
    // A position means a different day in each bar kind. In this mode the marked date is therefore
    // looked up again in the new bars and the view is placed around it.
    if (PrevAshi != CurAshi) {
      if (WatariMode != 0) {
        if (MarkerDate == 0) MarkerDate = SayaMarkerDate;
        if (MarkerDate != 0) {
          int32_t d = MarkerDate, found = 0;
          MarkerBarIndex = KabukaBarFind("", d, found);
          const double h = VisibleBarCount * 0.5;
          // Tests whether half a view fits on both sides of the marker. With 150 visible and 1000
          // loaded, a marker at 500 needs 425 to 575 and fits; at 960 it would need 1035 and does
          // not. Capturing by reference matters: the second call sees the index and count as they
          // stand after DataGenerationSelect.
          auto fits = [&] {
            return ChartTrunc(MarkerBarIndex - h) >= 1 && ChartTrunc(MarkerBarIndex + h) <= LoadedBarCount;
          };
          if (fits()) {
            ViewLastBar = ChartTrunc(MarkerBarIndex + h);
          } else {
            // Too close to an edge, the data generation is chosen by the date. If half a view
            // still does not fit, the view is laid against the edge that is in the way.
            DataGenerationSelect(MarkerDate);
            if (fits()) ViewLastBar = ChartTrunc(MarkerBarIndex + h);
            else if (ChartTrunc(MarkerBarIndex + h) > LoadedBarCount) ViewLastBar = LoadedBarCount;
            else if (ChartTrunc(MarkerBarIndex - h) < 1) ViewLastBar = VisibleBarCount;
          }
        }
        if (ViewLastBar > LoadedBarCount) ViewLastBar = LoadedBarCount;
        ViewFirstBar = ViewLastBar - VisibleBarCount + 1;
        MarkerVisible = 1;
      }
    }
    // The margin balances go with the weekly bars: those of the stock now
    // loaded, also when only the stock changed.
    // The margin load leaves the bar count of its ring: the bars' count stays.
    if (CurAshi == AshiType::Week) {
      const int32_t loaded = LoadedBarCount;
      const platform::Status st = SinyouZanLoad(CurMeigaraCode, CurMeigaraSlot, LoadedBarCount, LoadedBarCount);
      LoadedBarCount = loaded;
      if (!st) return st;
    }
  }
  LogMultiplierChoose(PrevAshi);
  ChartDraw();
  // The signal marks read the MACD, deviation, RCI and stochastics tables. A table is calculated
  // here unless the panel flags show that its line is already in use, so the marks do not depend
  // on which panels are open.
  if (TeisuRec.Day5QvzFlags & (8 | 16)) {
    if (!(PanelFlagsA & 12)) MacdCalc(MacdShortPeriod, MacdLongPeriod);
    if (!(QvzLineFlags & 2) && !(DeviationLineFlags & 2)) {
      // Bit 4 selects basis 1, else bit 8 selects basis 2, else 0 is used.
      const int32_t basis = (QvzLineKindFlags & 4) ? 1 : (QvzLineKindFlags & 8) ? 2 : 0;
      QvzLineCalc(2, QvzLinePeriods[2], basis, (TeisuRec.MvaEmaFlags & 2) ? 1 : 0);
    }
    if (!((PanelFlagsB & 1) && (RciLineFlags & 1))) RciCalc(1, RciPeriods[1]);
    if (!((PanelFlagsB & 2) && (StochLineFlags & 2))) StochasticsCalc(16, StochShortPeriod);
    if (TeisuRec.Day5QvzFlags & 8) {
      ChartSignalBuyDraw();
      ChartSignalSellDraw();
    }
    if (TeisuRec.Day5QvzFlags & 16) {
      ChartTroughSignalDraw();
      ChartPeakSignalDraw();
    }
    // ChartDraw has already refreshed the window, so the marks added since need a refresh of their
    // own.
    if (w.Refresh) w.Refresh();
  }
  return {};
}

// ---- the draw pipeline ------------------------------------------------------------------------------

void ChartClear() {
  // Paints the full canvas in the background colour; pen and brush stay set to it, so a caller
  // must choose its own colours afterwards.
  if (!ChartCanvas) return;
  auto& c = *ChartCanvas;
  c.SetPenColor(TeisuRec.GamenColor);
  c.SetBrushColor(TeisuRec.GamenColor);
  c.SetBrushStyle(platform::BrushStyle::Solid);
  c.FillRect(platform::Rect{0, 0, c.Width(), c.Height()});
}

void ChartDraw() {
  // Both flags stay 0 until the last step. A paint event arriving while a step pumps messages then
  // finds ChartDrawDone at 0 and does not start a second drawing inside this one.
  ChartPaintReady = 0;
  ChartDrawDone = 0;
  ChartDrawing = 1;
  if (ChartCanvas == nullptr) {
    ChartDrawing = 0;
    return;
  }
  auto& c = *ChartCanvas;
  ChartNotesForget();  // a redraw broken off left its notes
  if (ChartClearOnDraw == 1) ChartClear();
  c.SetBrushColor(TeisuRec.GamenColor);
  c.SetPenWidth(1);
  c.SetPenMode(platform::PenMode::Copy);
  // Steps that pump messages may see the window closed; the draw then ends there.
  auto windowGone = [&c] {
    // A changed canvas pointer means that c may no longer exist. The step after such a test must
    // not touch it, so the drawing ends with ChartDrawDone still 0.
    if (ChartCanvas == &c) return false;
    ChartDrawing = 0;
    return true;
  };
  // The quote is merged in mode 1 with the day generation at -1, and otherwise taken out again.
  // While a fetch is pending neither happens and the bars stay as they are.
  if (HiashiGeneration == -1 && QuoteFetchPending == 0 && CurrentQuoteMode == 1) {
    CurrentQuoteMerge();
    if (windowGone()) return;
  } else if (QuoteFetchPending == 0) {
    CurrentQuoteUnfold();
  }
  const bool small = VisibleBarCount == 12 || VisibleBarCount == 6;
  if (!small) {
    ChartCaptionSet();
    if (CurrentQuoteMode == 1) ChartCaptionAppend(QuoteNotice);
  }
  CrosshairDrawn = 0;
  c.SetFontSize(9);
  if (TeisuRec.DekidakaChart != 0) {
    // The bar width and x table are set before the price scale and bars are drawn. No visible bars
    // give a width of 0 instead of a division by zero.
    BarWidth = VisibleBarCount != 0 ? float(ChartRight - ChartLeft) / float(VisibleBarCount) : 0.0f;
    BarXTableBuild();
  }
  // leg B drawn over leg A in the chart of both legs: its pane labels keep off leg A's
  if (ChartKind != ChartKindType::SayaChartAB || ChartClearOnDraw != 0) ChartPaneState.PaneLabels.clear();
  PriceScaleDraw();
  // Drawn ahead of KabukaBarDraw so that the bars lie on top of the cloud. The clip object limits
  // drawing to the price area until its block ends.
  if (TeisuRec.HitomeKinko != 0 && TeisuRec.OwarineChart == 0) {
    PriceAreaClip clip;
    ChartCaptionAppend(" 人目均衡線表示(ＨKey)");
    if (CurAshi == AshiType::Day || CurAshi == AshiType::Week || CurAshi == AshiType::Month) {
      IchimokuCalc(9, 26, 52);
      IchimokuDraw(9, 26, 52);
      if (windowGone()) return;
    }
    if (TeisuRec.SystemLineFlags & 16) ParabolicDraw(ParabolicPosition, ParabolicPositionPrev);
  }
  KabukaBarDraw();
  ChartOverlaysDraw();
  const int32_t w = ChartClientWidth() - 170;
  // The height of a text row is the font height plus a tenth. A font height can be negative, which
  // fabs evens out: -12 gives 13 after truncation.
  const int32_t lh = ChartTrunc(std::fabs(c.FontHeight() * 1.1));
  int32_t o = 0;
  if (!small) {
    o = lh;
    DayCountPriceDraw(w, o);
  }
  if (TeisuRec.RosokuFlags & 32) {
    c.SetFontColor(TeisuRec.MojiColor);
    if (TeisuRec.RosokuFlags & 2) ChartTextOut(w, 30, "平均足");
    else if (TeisuRec.RosokuFlags & 1) ChartTextOut(w, 30, "ローソク足");
  }
  if (TeisuRec.HitomeKinko == 0) {
    const bool leg = IsSayaLegKind(ChartKind);
    bool plan = false, info = false;
    if (!leg && (TeisuRec.ZenGamenFlags & 2)) {
      // The plan panel needs its display bit and at least one mark or date to show; otherwise the
      // info panel takes the place. A leg chart gets neither.
      plan = (TeisuRec.SimDispFlags & 1) &&
             (SikakeMarkShown() || ((PlanPanelFlags & 2) && MeigaraData.Shikake1Date != 0) ||
              ((PlanPanelFlags & 4) && MeigaraData.ShinanDate != 0) ||
              ((PlanPanelFlags & 8) && MeigaraData.Shikake2Date != 0));
      if (plan) PlanPanelDraw();
      else InfoPanelDraw(w, 85, lh, o);
      info = !plan;
    }
    // rows written under the price line start below the chart-type row
    if (!info && (TeisuRec.RosokuFlags & 32)) o = std::max(o, 30);
    if (!leg) TargetPanelDraw();
    SystemLinesDraw(w, 85, lh, o, !plan);
    if (TeisuRec.SystemLineFlags & 16) {
      PriceAreaClip clip;
      ParabolicDraw(ParabolicPosition, ParabolicPositionPrev);
    }
  }
  if (OverlayFlags2 & 1) ChartMarksDraw();
  // One bit for each kind: 1 day, 2 week, 4 month. Year bars have none, so no average is drawn for
  // them.
  if (VolumeAveragePeriod != 0 && ((CurAshi == AshiType::Day && (TeisuRec.VolAvFlags & 1)) ||
                                   (CurAshi == AshiType::Week && (TeisuRec.VolAvFlags & 2)) ||
                                   (CurAshi == AshiType::Month && (TeisuRec.VolAvFlags & 4)))) {
    PriceAreaClip clip;
    VolumeAverageDraw(VolumeAveragePeriod);
  }
  if ((CurAshi == AshiType::Day || CurAshi == AshiType::Week) && TeisuRec.SantenSignDisp != 0) {
    // The three tables are calculated right before the signs, with the average and RSI periods
    // chosen for them. The VR period is that of the day settings for weekly bars too.
    QvzLineCalc(7, TeisuRec.SantenMaPeriod, 1, 0);
    RsiCalc(TeisuRec.SantenRsiPeriod);
    VrCalc(TeisuRec.Ashi[TeisuDay].VrPeriod);
    SantenSignDraw();
  }
  // The request is cleared even without a hook, so it does not linger until a later drawing.
  if (MemoPopupPending == 1) {
    if (ChartDrawHooks.MemoPopup) ChartDrawHooks.MemoPopup();
    MemoPopupPending = 0;
  }
  if (WatariMode != 0 && MarkerVisible != 0) {
    c.SetPenColor(platform::clGreen);
    c.SetPenWidth(1);
    // The date is the lasting anchor and the index is found again from it. The bounds test keeps a
    // stale index out of the array, and charts of leg A and leg B take the shared pair date so
    // that both mark the same day.
    if (MarkerBarIndex >= BarArrayFirst && MarkerBarIndex <= BarArrayLast) MarkerDate = BarArray[MarkerBarIndex].Date;
    if (ChartKind == ChartKindType::SayaChartA || ChartKind == ChartKindType::SayaChartB) MarkerDate = SayaMarkerDate;
    int32_t d = MarkerDate, found = 0;
    MarkerBarIndex = KabukaBarFind("", d, found);
    // The mean of this bar's left edge and the next one's puts the line through the middle of the
    // bar.
    const int32_t x = ChartTrunc((ChartBarToX(MarkerBarIndex) + ChartBarToX(MarkerBarIndex + 1)) * 0.5);
    ChartLineDraw(x, ChartBottom, x, 0);
    const int32_t y = PriceToY(MarkerPrice);
    ChartLineDraw(ChartLeft, y, ChartRight, y);
    // The pointer goes 4 pixels to the right of the line, at the height where the mouse last was.
    if (ChartWindowLink.MoveCursor) ChartWindowLink.MoveCursor(x + 4, ChartLastMouseY);
  }
  if (TeisuRec.ChartToolFlags & 1) FreeLineDraw(ChartShownCode());
  // Draws a sample stroke in the chosen colour and width beside the text. The pen width is put
  // back so that later lines are not affected.
  if (TeisuRec.ChartToolFlags & 4) {
    const int32_t keep = c.PenWidth();
    c.SetFontColor(TeisuRec.MojiColor);
    ChartTextOut(50, 60, "任意線表示色：");
    ChartTextOut(150, 50, "太さ：" + std::to_string(TeisuRec.NiniLineWidth));
    c.SetPenWidth(TeisuRec.NiniLineWidth);
    c.SetPenColor(TeisuRec.NiniLineColor);
    ChartLineDraw(50, 55, 150, 55);
    c.SetPenWidth(keep);
  }
  if (TeisuRec.SimDispFlags & 1) {
    // Dates outside the drawable range are skipped; the records keep them.
    const int32_t dates[4] = {SikakeMarkOfShownStock() ? SikakeMark.ShikakeDay : 0, MeigaraData.Shikake1Date, MeigaraData.Shikake2Date,
                              MeigaraData.ShinanDate};
    for (int32_t d : dates) {
      if (d == 0) continue;
      if (PlanDateDrawable(d)) {
        int32_t dd = d, found = 0;
        MarkerBarIndex = KabukaBarFind("", dd, found);
        PlanPanelHoverDraw(MarkerBarIndex);
      }
      break;
    }
  }
  c.SetPenWidth(1);
  ChartNotesDraw();
  // what the command in hand told the user stays over the new drawing
  ChartStatusTextsReplay();
  // From here on paint and resize events are accepted again, since everything they would repeat
  // has been drawn once.
  ChartDrawDone = 1;
  ChartDrawnTake();  // what the window's commands will act on
  ChartDrawing = 0;
  ChartPaintReady = 1;
  // Set last because several steps above append to ChartCaption.
  if (ChartWindowLink.SetCaption) ChartWindowLink.SetCaption(ChartCaption);
  if (ChartWindowLink.Refresh) ChartWindowLink.Refresh();
}

// ---- signal marks ---------------------------------------------------------------------------------

namespace {
// Gives the middle pixel of a bar. With its left edge at 100 and the next bar's at 107, (100 + 107
// - 1) / 2 gives 103.
int32_t MarkX(int32_t i) { return ChartTrunc((ChartBarToX(i) + ChartBarToX(i + 1) - 1) * 0.5); }

// The two dash-dot lines leave the bar itself free. As y grows downwards, the upper one starts 20
// pixels above the high and runs to the top, the lower one runs from the bottom to 20 pixels below
// the low.
void Mark(int32_t i, platform::Color colour) {
  ChartCanvas->SetPenColor(colour);
  const int32_t x = MarkX(i);
  DashDotLineVDraw(x, PriceToY(BarArray[i].High) - 20, ChartTop, colour);
  DashDotLineVDraw(x, ChartBottom, PriceToY(BarArray[i].Low) + 20, colour);
}

struct SignalRow {
  double R, K, D, M, H;
};
// Gathers one bar's values from three tables as they were last calculated, so those tables must be
// filled before a signal routine runs.
SignalRow Row(int32_t i) {
  return SignalRow{RciTable[i].RciLineShort, IndicatorTable[i].StcasShortFast, IndicatorTable[i].StcasShortSlow,
                   MacdTable[i].MacdValue, MacdTable[i].MacdHistogram};
}
bool SignalReady() { return ChartCanvas != nullptr; }
// The trough and peak rules look two bars back, so starting at 3 keeps the lowest index read at 1.
// The upper limit of 1000 leaves out the quote slot 1001.
int32_t SigFirst() { return std::max(ViewFirstBar, 3); }
int32_t SigLast() { return std::min(ViewLastBar, 1000); }
}  // namespace

// Marks a turn up out of a low zone in two stages. A bar with R at -80 or less and K or D at 20 or
// less sets pending; a rising histogram or K crossing above D then draws the mark. R -85, K 15, D
// 18 followed by R -70, K 19, D 17 marks the second bar through the crossing.
void ChartSignalBuyDraw() {
  if (!SignalReady()) return;
  bool armed = false, pending = false;
  for (int32_t i = SigFirst(); i <= SigLast(); ++i) {
    const SignalRow r = Row(i), p = Row(i - 1);
    // Leaving the lower half cancels both stages, so a low seen earlier cannot trigger a mark
    // later on.
    if (r.R >= 0 || r.K >= 50 || r.D >= 50) {
      armed = pending = false;
      continue;
    }
    // Here armed means that a mark has been drawn. It blocks another one until R is above -80 and
    // K above 20, which keeps one stay in the low zone from giving a row of marks.
    if (r.R > -80 && r.K > 20) armed = false;
    if (!armed) {
      if (r.R <= -80 && (r.K <= 20 || r.D <= 20)) pending = true;
      if (pending && (p.H < r.H || (p.K < p.D && r.K >= r.D))) {
        Mark(i, platform::clRed);
        armed = true;
        pending = false;
      }
    }
  }
}

// The counterpart at the top: R at 80 or more with K or D at 80 or more sets pending, and a
// falling histogram or K crossing below D draws the mark. Leaving the upper half resets both
// flags.
void ChartSignalSellDraw() {
  if (!SignalReady()) return;
  bool armed = false, pending = false;
  for (int32_t i = SigFirst(); i <= SigLast(); ++i) {
    const SignalRow r = Row(i), p = Row(i - 1);
    if (r.R > 0 && r.K > 50 && r.D > 50) {
      if (r.R < 80 && r.K < 80) armed = false;
      if (!armed) {
        if (r.R >= 80 && (r.K >= 80 || r.D >= 80)) pending = true;
        if (pending && (p.H > r.H || (p.K > p.D && r.K <= r.D))) {
          Mark(i, platform::clNavy);
          armed = true;
          pending = false;
        }
      }
    } else {
      armed = pending = false;
    }
  }
}

// Two independent tests share the loop, one on the histogram and one on the MACD value, so a bar
// may be marked by either. Each uses a flag to give one mark for a low and is released by a new,
// deeper low.
void ChartTroughSignalDraw() {
  if (!SignalReady()) return;
  bool first = true, second = true;
  double b = 0, cval = 0;
  for (int32_t i = SigFirst(); i <= SigLast(); ++i) {
    const SignalRow r = Row(i), p = Row(i - 1), p2 = Row(i - 2);
    const double V = AverageTable[i].Deviation3;
    const int32_t x = MarkX(i);
    if (r.H >= 0) {
      first = true;
      b = 0;
    } else {
      // b holds the lowest histogram value since it was last at or above 0. Values of -1, -3, -2
      // set b to -3 and make the third bar a turn, which is marked if the deviation and oscillator
      // conditions hold there too.
      if (r.H < b) {
        b = r.H;
        first = true;
      }
      if (V < 0 && ((r.R < -80 && r.K < 50) || (r.R >= -80 && r.R < 0 && r.K < 20))) {
        // The short stroke at the top of the canvas shows that the conditions hold on this bar,
        // even when there is no turn to mark.
        ChartCanvas->SetPenColor(platform::clRed);
        ChartLineDraw(x, 10, x, 20);
        if (first && r.H > b && p2.H >= p.H && r.H > p.H) {
          Mark(i, platform::clRed);
          first = false;
        }
      }
    }
    // A positive value lifts cval, so the next negative one counts as a new low. The run 2, -1,
    // -3, -2 takes cval down to -3 and marks the bar at -2, the first rise after the low.
    if (r.M > 0) cval = r.M;
    if (r.M < 0 && r.M < cval) {
      cval = r.M;
      second = true;
    }
    if (r.M < 0 && r.M > p.M && second) {
      Mark(i, platform::clRed);
      second = false;
    }
  }
}

// Mirrors the trough rules with the signs reversed and navy marks. A MACD run of 1, 3, 2 marks the
// bar at 2, and the histogram test looks for a fall from the highest value since it was last at or
// below 0.
void ChartPeakSignalDraw() {
  if (!SignalReady()) return;
  bool first = true, second = true;
  double b = 0, cval = 0;
  for (int32_t i = SigFirst(); i <= SigLast(); ++i) {
    const SignalRow r = Row(i), p = Row(i - 1), p2 = Row(i - 2);
    const double V = AverageTable[i].Deviation3;
    const int32_t x = MarkX(i);
    if (r.H <= 0) {
      first = true;
      b = 0;
    } else {
      if (r.H > b) {
        b = r.H;
        first = true;
      }
      if (V > 0 && ((r.R > 80 && r.K > 50) || (r.R > 0 && r.R <= 80 && r.K > 80))) {
        ChartCanvas->SetPenColor(platform::clNavy);
        ChartLineDraw(x, 10, x, 20);
        if (first && r.H < b && p2.H <= p.H && r.H < p.H) {
          Mark(i, platform::clNavy);
          first = false;
        }
      }
    }
    if (r.M < 0) cval = r.M;
    if (r.M > 0 && r.M > cval) {
      cval = r.M;
      second = true;
    }
    if (r.M > 0 && r.M < p.M && second) {
      Mark(i, platform::clNavy);
      second = false;
    }
  }
}

// ---- window events and paging ----------------------------------------------------------------------

void ChartPaint() {
  // An event that arrives before the first drawing is complete, or during one, is ignored.
  if (ChartDrawDone == 1) ChartDraw();
}

void ChartResize(int32_t windowWidth, int32_t screenWidth, platform::Asker& ask) {
  // Without a completed chart there is nothing to fit to the new size; the next opening lays it
  // out anyway.
  if (ChartDrawDone != 1) return;
  // A resize that cannot load the stock leaves the chart as it is and says why.
  ChartClear();
  ChartLayoutCalc(0, 100, 0, SplitScreenPercent);
  if (!platform::ReportStatus(ask, ChartMeigaraLoad())) return;
  // Below 1064 pixels the buttons get shorter captions.
  const bool wide = windowWidth >= 1064;
  static const char* names[] = {"DataRecord", "MeigaraListKubun", "TamaShow", "KaiKouhoMeigara",
                                "UriKouhoMeigara", "ChumokuMeigara", "Hyouji", "ChrtUpDown",
                                "TouhiTousa", "Order", "Printitm", "MemoShow", "HidariYa", "MigiYa", "NenAshi"};
  static const char* wideCaps[] = {"F1記入", "F2銘柄区分", "F3玉帳", "F4買", "F5売", "F6注目", "F7表示", "F8下",
                                   "F9拡大", "F10発注", "F11印刷設定", "Insﾒﾓ", "月足", "週足", "年足"};
  static const char* narrowCaps[] = {"1記入", "銘柄", "3玉帳", "4買", "5売", "6注目", "7表示", "8下",
                                     "9拡大", "10発注", "11印刷", "Insﾒﾓ", "月", "週", "年"};
  // The three tables run in parallel, so a new button needs an entry in each of them and a higher
  // count here.
  for (int k = 0; k < 15; ++k) MenuCaption(names[k], wide ? wideCaps[k] : narrowCaps[k]);
  // Above nine tenths of the screen width the button offers to shrink the window, otherwise to
  // enlarge it. On a screen of 1920 the limit is 1728.
  if (ChartTrunc(screenWidth * 0.9) < windowWidth) MenuCaption("MenuNil", "縮小");
  else if (screenWidth >= windowWidth) MenuCaption("MenuNil", "拡大");
}

namespace {
// step is -1 or +1. Going back restores a parked list here; MeigaraNextDisp does so before it
// calls, so the step is counted in the restored list either way. If that fails the chart stays on
// its stock.
void PageTo(int32_t step) {
  if (step < 0 && !ParkedListBack(true)) return;
  // Records the stock being left, which ChartOpen needs for the scale change at stock 1001 and the
  // load needs to detect a new code.
  PrevMeigaraCode = CurMeigaraCode;
  CurMeigaraIndex += step;
  if (LowCoefSkip & 1) {
    // Steps over rows with a value under 0.98. The bounds come first in the condition, so the row
    // is not read outside the list and the loop ends even when every row is low.
    while (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount &&
           MeigaraList[CurMeigaraIndex].SoutaiValue < 0.98f)
      CurMeigaraIndex += step;
  }
  // Paging wraps round: back from row 1 leads to the last row, forward from the last to row 1. In
  // an empty list the index may become 0, which EntryOf takes as no row.
  if (CurMeigaraIndex < 1) CurMeigaraIndex = MeigaraCount;
  if (CurMeigaraIndex > MeigaraCount) CurMeigaraIndex = 1;
  GensunPrintMode.clear();
  ChartClearOnDraw = 1;
  // The mark belongs to the stock being left and must not appear on the next one.
  SikakeMark.ShikakeDay = 0;
  SikakeMark.ShikakePrice = 0;
  SikakeMark.KessaiDay = 0;
  ChartOpen();
}
}  // namespace

void MeigaraPrevDisp() {
  PageTo(-1);
  // The results-book link of the what-if mode ends with the stock: its window closes.
  if (SimRecordLinked == 1) {
    nav::Call(nav::SimRecordFormClose);
    SimRecordLinked = 0;
  }
}

void MeigaraNextDisp() {
  if (!ParkedListBack(true)) return;
  PageTo(+1);
}

void NenAshiToggle() {
  GensunPrintMode.clear();
  if (CurAshi == AshiType::Year) {
    // The multiplier is kept so that NenashiSelect finds it again. Leaving the year chart leads to
    // the month chart, whichever kind was shown before it.
    YearLogMultiplier = AshiLogMultiplier;
    TukiashiSelect();
  } else {
    NenashiSelect();
  }
}

// ---- overlay toggles, currency view, first use, temporary list, statistics ------------------------------


void PointFigureCycle() {
  // Goes from off to 4, then 8, then off again. Both bits are cleared first, so they cannot end up
  // set together.
  const uint8_t pf = OverlayFlags & 12;
  OverlayFlags &= uint8_t(~12);
  if (pf == 0) OverlayFlags |= 4;
  else if (pf == 4) OverlayFlags |= 8;
  ChartDraw();
}

void ParabolicToggle() {
  // ChartDraw tests this bit itself, so a redraw is enough; the two toggles below go through
  // layout and load instead.
  TeisuRec.SystemLineFlags ^= 16;
  ChartDraw();
}

void SafeZoneToggle() {
  TeisuRec.SystemLineFlags ^= 32;
  ChartOpen();
}

void ChandelierToggle() {
  TeisuRec.SystemLineFlags ^= 64;
  ChartOpen();
}

void CurrencyModeCycle() {
  // Runs 0, 1, 2 and back to 0; the modes 1 and 2 choose the rate series in ChartCurrencyConv.
  if (CurrencyMode == 0) CurrencyMode = 1;
  else if (CurrencyMode == 1) CurrencyMode = 2;
  else if (CurrencyMode == 2) CurrencyMode = 0;
  ChartOpen();
}

void ChartCurrencyConv() {
  // BarArray is used twice: the rate series is loaded into it, its closes are copied out, and the
  // stock's own bars are loaded again for conversion. The code and slot are kept so that the stock
  // can be named again afterwards.
  const int32_t code = CurMeigaraCode, slot = CurMeigaraSlot;
  if (CurrencyMode == 1 || CurrencyMode == 2) {
    ChartCaption = ChartCaptionBase + (CurrencyMode == 1 ? " ＵＳＤ" : " Ｅｕｒ");
    if (ChartWindowLink.SetCaption) ChartWindowLink.SetCaption(ChartCaption);
    const int32_t rateCode = CurrencyMode == 1 ? 1003 : 1008, rateSlot = CurrencyMode == 1 ? 3 : 8;
    // Conversion begins 131 bars before the view, limited at both ends to what the array and the
    // copy can hold.
    const int32_t first = std::max(ViewFirstBar - 131, BarArrayFirst + 1), last = std::min(ViewLastBar, 1001);
    static int32_t rate[1010];
    if (!platform::ReportStatus(platform::CommandAsker(),
                                KabukaLoad(rateCode, rateSlot, VisibleBarCount + 131, ViewLastBar)))
      return;
    for (int32_t i = first; i <= last; ++i) rate[i - BarArrayFirst] = BarArray[i].Close;
    if (!platform::ReportStatus(platform::CommandAsker(), KabukaLoad(code, slot, VisibleBarCount + 131, ViewLastBar)))
      return;
    CurMeigaraCode = code;
    CurMeigaraSlot = slot;
    // With no rate at the last bar nothing is converted and the bars stay as loaded.
    if (rate[last - BarArrayFirst] != 0) {
      for (int32_t i = first; i <= last; ++i) {
        // The rate's close is read as hundredths, and the result is kept in hundredths too. A
        // close of 15000 gives r 150, and a price of 3000 becomes 3000 / 150 * 100 = 2000.
        const double r = rate[i - BarArrayFirst] * 0.01;
        if (r == 0) continue;
        auto& b = BarArray[i];
        b.Open = ChartTrunc(b.Open / r * 100);
        b.High = ChartTrunc(b.High / r * 100);
        b.Low = ChartTrunc(b.Low / r * 100);
        b.Close = ChartTrunc(b.Close / r * 100);
      }
    }
  } else if (PrevCurrencyMode != 0) {
    ChartCaption = ChartCaptionBase;
    if (ChartWindowLink.SetCaption) ChartWindowLink.SetCaption(ChartCaption);
    // The array still holds converted prices. For the same stock, ChartMeigaraLoad would see no
    // change of code and keep them, so they are read anew here.
    if (code == PrevMeigaraCode &&
        !platform::ReportStatus(platform::CommandAsker(), KabukaLoad(code, slot, LoadedBarCount, LoadedBarCount)))
      return;
  }
  PrevMeigaraCode = code;
  PrevCurrencyMode = CurrencyMode;
}

// A change of data folder. What the chart drew was read from the folder
// left: the stock it showed is kept by its code (its place in the new
// folder's list may be another), and nothing of it counts as loaded any more.
void ChartFolderCarry() { ChartDrawState.FolderChangeCode = ChartDrawn.Taken ? ChartDrawn.Code : CurMeigaraCode; }

void ChartFolderLeave() {
  // A code of 0 matches no listed stock, so the next load reads records and bars again.
  PrevMeigaraCode = 0;
  SikakeMark = {};
  SikakeMarkState = 0;
  SimRecordLinked = 0;
  SimRecordPending = 0;
}

int32_t ChartFolderFollowIndex() {
  // Looks for the carried code in the new list. If it is not there the first row is taken, and an
  // empty list gives MeigaraNotFound.
  const int32_t code = ChartDrawState.FolderChangeCode;
  for (int32_t i = 1; i <= MeigaraCount && i <= MeigaraListMax; ++i)
    if (MeigaraList[i].Code == code) return i;
  return MeigaraCount >= 1 ? 1 : MeigaraNotFound;
}

void ChartFirstUseSetup() {
  LowCoefSkip = 0;
  ListSortName.clear();
  JyotaiSortMode = 1;
  PrevMeigaraCode = 0;
  PrevCurrencyMode = 0;
  TeisuRec.ChartToolFlags = 0;
  ChartClearOnDraw = 1;
  nav::Ask(nav::SyoyuListMake);  // the held stocks (the valid ones when none is held)
  if (ListTitle != "無保有銘柄") nav::Call(nav::MeigaraJyotaiSort, MeigaraCount, JyotaiSortMode);
  // The chart pages through the list just made. A copy of a list parked in
  // the scratch file before (a look-up of a code outside the list leaves
  // one: the price read's, made before it registered a new listing) is no
  // list of this chart's to go back to: ↓ took it for one and lost the new
  // listing and the count.
  ParkedListDrop();
  HiashiGeneration = -1;
  ShuashiGeneration = -1;
  ChartKind = ChartKindType::Kabuka;
  CurMeigaraIndex = 1;
  TeisuRec.VolDispFlags |= 1;
  PlanPanelFlags = 7;
  TeisuRec.SimDispFlags = uint8_t((TeisuRec.SimDispFlags | 1) & ~32);
  auto& r = TeisuRec.RosokuFlags;
  // Bit 128 chooses between two starting profiles, which differ in chart type, time mode and
  // scale. A value of 129 loses bit 1 and gains 2, 32 and 64, giving 226, and ChartDraw labels bit
  // 2 as 平均足. Scale bits 2 and 4 are exchanged to match.
  if (r & 128) {
    r = uint8_t((r & ~(1 | 8 | 16)) | 2 | 32 | 64);
    RenkouTimeMode = 1;
    TeisuRec.NakanukiFlags |= 1;
    SplitAdjustOff = 0;
    if (TeisuRec.GraphType & 2) TeisuRec.GraphType = uint8_t((TeisuRec.GraphType & ~2) | 4);
  } else {
    r = uint8_t((r & ~(2 | 8 | 16 | 32 | 64)) | 1);
    RenkouTimeMode = 0;
    if (TeisuRec.GraphType & 4) TeisuRec.GraphType = uint8_t((TeisuRec.GraphType & ~4) | 2);
  }
  // A stored count outside 30 to 1000 is replaced in the settings as well, so HiashiSelect finds a
  // usable one.
  if (TeisuRec.DayAsiCount < 30 || TeisuRec.DayAsiCount > 1000) TeisuRec.DayAsiCount = 242;
  VisibleBarCount = TeisuRec.DayAsiCount;
  if (TeisuRec.WeekAsiCount < 30 || TeisuRec.WeekAsiCount > 1000) TeisuRec.WeekAsiCount = 105;
  TeisuRec.Day5QvzFlags = 0;
  ChartKind = ChartKindType::Kabuka;
  // With no stock held the list shows the valid stocks under a title that
  // tells a new user what to do. The chart is drawn under that title, so
  // its caption carries the bar kind, scale and chart type as for any list.
  const bool noneHeld = ListTitle == "無保有銘柄";
  if (noneHeld) ListTitle = "有効銘柄参考表示(新規ユーザーの方へ：最初に保有銘柄登録を行ってください)";
  // This draws the chart, so the list, flags, counts and title above have to be in place first.
  // The notice comes afterwards, over a chart already visible.
  HiashiSelect();
  if (noneHeld) {
    // OK opens the manual's page when the help host is configured; without
    // one the box says so instead of promising the page.
    const bool help = WebHostConfigured(webhost::Help);
    const std::string text =
        "　　      　　 　　「Velmora」 初使用の方へ\r\r実際に取引を行っている保有銘柄を前以て保有登録しておくと、\r"
        "「Velmora」の立ち上げ時に優先してチャートが表示されます。\r\r取引銘柄以外でも、日経平均等の指標銘柄や注目銘柄などを\r"
        "保有登録しておくと、優先表示され、「Velmora」を効率的に活用できます。\r\r銘柄の保有登録は、チャート画面で「Ｆ１」Ｋｅｙ、"
        "次に表示された売買画面\rで「Ｆ４」Ｋｅｙ、を押すだけで簡単に行えます。\r\r或はチャート画面で「Ｓ（所有のＳ）」ＫＥＹで実行できます。"
        "\r\r詳しくは、マニュアルの保有登録を参照してください。\r\r" +
        std::string(help ? "「ＯＫ」ボタンを押すと、インターネトからマニュアル「保有登録」を呼び出します。" : HelpHostMissingText) +
        "\r\r銘柄の保有登録を行うとこの画面は表示されなくなります。";
    if (!help)
      platform::CommandAsker().Inform(text);
    else if (platform::CommandAsker().Choose(text, "", {platform::DialogResult::Yes, platform::DialogResult::Ok}) ==
             platform::DialogResult::Ok)
      (void)HelpPageOpen(platform::CommandAsker(), "qvz/hoyu.html");
  }
}

// True means that the caller may go on, also when no list was parked. False is returned when the
// look at the file or the loading fails; a failed deletion is reported but does not stop the
// caller.
bool ParkedListBack(bool drop) {
  const std::string temp = TempListPath();
  const platform::Result<platform::FileLook> parked = platform::LookAt(temp);
  if (!platform::ReportStatus(platform::CommandAsker(), parked.status())) return false;
  if (!parked.Value().IsFile()) return true;
  if (!platform::ReportStatus(platform::CommandAsker(), MeigaraListKeptLoad(temp))) return false;
  if (drop) (void)platform::ReportStatus(platform::CommandAsker(), platform::DeleteFile(temp));
  return true;
}

void ParkedListDrop() {
  const std::string temp = TempListPath();
  const platform::Result<platform::FileLook> parked = platform::LookAt(temp);
  if (!platform::ReportStatus(platform::CommandAsker(), parked.status())) return;
  // Removes the parked list without loading it, so the list in memory stays as it is.
  if (!parked.Value().Absent()) (void)platform::ReportStatus(platform::CommandAsker(), platform::DeleteFile(temp));
}

void MeigaraListTempSave() {
  if (!platform::CommandAsker().YesNo("銘柄リストの仮置き保存")) return;
  const std::string temp = TempListPath();
  // The marks go into the master list in one transaction: all of them, or none.
  const platform::Status st = [&]() -> platform::Status {
    // The list on screen goes to a file first, because the master list is loaded over it in memory
    // and it has to be fetched back for the second half.
    if (platform::Status s = MeigaraListFileSave(temp); !s) return s;
    if (platform::Status s = MeigaraListLoad(); !s) return s;
    const store::WriteSubject master = store::WholeListSubject(MeigaraListPath());
    platform::Transaction tx;
    // Bit 128 marks a parked stock. Clearing it throughout the master list first leaves the mark
    // on the stocks of this list alone.
    for (int32_t i = 1; i <= MeigaraCount; ++i) MeigaraList[i].Jyotai &= uint8_t(~128);
    if (platform::Status s = MeigaraListSave(master); !s) return s;
    if (platform::Status s = MeigaraListFileLoad(temp); !s) return s;
    for (int32_t i = 1; i <= MeigaraCount; ++i) {
      MeigaraList[i].Jyotai |= 128;
      if (platform::Status s = MeigaraRecSave(master, i); !s) return s;
    }
    return tx.Commit();
  }();
  // On an error the list file stays on disk and the title is not changed.
  if (!platform::ReportStatus(platform::CommandAsker(), st)) return;
  (void)platform::ReportStatus(platform::CommandAsker(), platform::DeleteFile(temp));
  ListTitle = "仮置銘柄";
}

void YearHighLowCalc(int32_t& highBar, int32_t& lowBar, int32_t& volMaxBar, int32_t& volMinBar,
                     int32_t& noTradeDays) {
  // Passes the references straight on, so the results come from whichever kernel is in force.
  ChartKernels().YearHighLowCalc(highBar, lowBar, volMaxBar, volMinBar, noTradeDays);
}
