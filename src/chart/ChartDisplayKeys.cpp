/*
 * Turns the chart's key and menu commands into changes of shared state, the settings record
 * TeisuRec and globals such as OverlayFlags and VisibleBarCount, and then has the chart shown
 * again from that state. Switches flip single bits, cycles walk a few bits through a fixed order,
 * and the bar-kind steps store what the old kind was using before they select the next. The list
 * cycles run a list maker and end in ChartListShow. State has to be changed before the redraw,
 * while texts written straight onto the chart have to come after it.
 */
#include "chart/ChartDisplayKeys.h"

#include <algorithm>
#include <cstdio>

#include "chart/ChartCal.h"
#include "chart/ChartCallSites.h"
#include "chart/ChartCommand.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "chart/ChartSubject.h"
#include "chart/ChartSystemLines.h"
#include "chart/ChartViewKeys.h"
#include "app/AppState.h"
#include "platform/Asker.h"
#include "platform/Files.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {
// XOR touches the given bit alone, which matters because several switches share one field:
// LineBoldFlags holds the bits of the thick-line switches side by side.
void Flip(uint8_t& field, uint8_t bit) { field ^= bit; }
void MenuCaption(const char* item, const char* caption) {
  // The link is empty while no window has set it; the switch then still takes effect and just the
  // menu text is left as it was.
  if (ChartWindowLink.SetMenuCaption) ChartWindowLink.SetMenuCaption(item, caption);
}
void Caption(const std::string& text) {
  // The text is kept in ChartCaption even when there is no window to show it.
  ChartCaption = text;
  if (ChartWindowLink.SetCaption) ChartWindowLink.SetCaption(text);
}
}  // namespace

// ---- switches ---------------------------------------------------------------------------

void ThickQvzLineToggle() {
  Flip(TeisuRec.LineBoldFlags, 2);
  ChartOpen();
}
void ThickVolumeToggle() {
  Flip(TeisuRec.LineBoldFlags, 4);
  ChartOpen();
}
void ThickJogeLineToggle() {
  Flip(TeisuRec.LineBoldFlags, 16);
  ChartOpen();
}
void ThickChannelLineToggle() {
  Flip(TeisuRec.LineBoldFlags, 32);
  ChartOpen();
}
void ThickIndicatorLineCycle() {
  auto& f = TeisuRec.LineBoldFlags;
  // Bits 8 and 64 together form one state that goes 0, 8, 72 and back to 0; the other bold bits
  // stay as they are.
  const uint8_t b = f & (8 | 64);
  if (b == 0) f |= 8;
  else if (b == 8) f |= 64;
  else if (b == (8 | 64)) f &= uint8_t(~(8 | 64));
  ChartOpen();
}
void ThickCandleToggle() {
  // The bold bit flips just when one of the bits 1, 2 or 8 is set; in other chart styles the press
  // reopens the chart without changing the setting.
  if (TeisuRec.RosokuFlags & (1 | 2 | 8)) Flip(TeisuRec.LineBoldFlags, 1);
  ChartOpen();
}
void BollingerToggle() {
  // RedrawByKind is used here instead of ChartOpen, so a leg chart is drawn again as a leg chart.
  Flip(OverlayFlags, 2);
  RedrawByKind();
}
void HighLowLineToggle() {
  Flip(OverlayFlags, 16);
  ChartOpen();
}
void QvzLinesToggle() {
  Flip(OverlayFlags, 32);
  RedrawByKind();
}
void ChannelLineToggle() {
  Flip(OverlayFlags, 64);
  ChartOpen();
}
void JogeLineToggle() {
  Flip(TeisuRec.RosokuFlags, 16);
  ChartOpen();
}
void FiveMonthBoldToggle() {
  auto& v = TeisuRec.FiveMonthBold;
  if (v == 0) v = 1;
  else if (v == 1) v = 0;
  ChartOpen();
}
void OwarineChartToggle() {
  TeisuRec.OwarineChart = TeisuRec.OwarineChart == 0 ? 1 : 0;
  ChartOpen();
}
void TimeAxisToggle() {
  Flip(TeisuRec.ChartToolFlags, 32);
  // Saved at once, before the redraw; a failed save is told and the chart still opens with the new
  // setting.
  ChartSettingsSave();
  ChartOpen();
}
void RatiocatorToggle() {
  TeisuRec.BaiBaiLineFlags ^= 32;
  // The flag has already been flipped here, so the message tells the new state.
  platform::CommandAsker().Inform((TeisuRec.BaiBaiLineFlags & 32) ? "レシオケーターを表示します。"
                                                                  : "レシオケーターを非表示にします。");
  ChartOpen();
}
void SantenSignToggle() {
  if (TeisuRec.SantenSignDisp == 1) {
    TeisuRec.SantenSignDisp = 0;
    // The menu caption names what the next press will do, so it offers to show the sign once the
    // sign is off. A value other than 1 counts as off.
    MenuCaption("ThreePointSign2", "３点チャージサイン表示");
  } else {
    TeisuRec.SantenSignDisp = 1;
    MenuCaption("ThreePointSign2", "３点チャージサイン非表示");
  }
  ChartDraw();
}
void DekidakaChartToggle() {
  if (TeisuRec.DekidakaChart != 0) {
    TeisuRec.DekidakaChart = 0;
    // Switching off also wipes the bar positions in entries 1 to 1000, so none from this chart
    // type stays behind; entry 0 is not touched.
    for (int32_t i = 1; i <= 1000; ++i) BarXTable[i] = 0;
  } else {
    TeisuRec.DekidakaChart = 1;
  }
  ChartDraw();
}
void HitomeKinkoToggle() {
  // Runs in both directions: bit 1 is set and bits 2, 8, 16, 32 and 64 are cleared. Bricks (32)
  // and the line switched by JogeLineToggle (16) are therefore dropped, and switching off does not
  // bring them back.
  TeisuRec.RosokuFlags = uint8_t((TeisuRec.RosokuFlags | 1) & ~(2 | 8 | 16 | 32 | 64));
  if (TeisuRec.HitomeKinko == 1) {
    TeisuRec.HitomeKinko = 0;
    // Bit 32 of OverlayFlags is the one QvzLinesToggle flips. It is forced to the opposite of
    // HitomeKinko, so switching off turns those lines on even if they were hidden before.
    OverlayFlags |= 32;
    MenuCaption("HitomeKinkou", "一目均衡法");
  } else {
    TeisuRec.HitomeKinko = 1;
    OverlayFlags &= uint8_t(~32);
    MenuCaption("HitomeKinkou", "一目均衡法解除");
  }
  ChartDraw();
}

// ---- cycles -----------------------------------------------------------------------------

void GraphTypeCycle() {
  auto& g = TeisuRec.GraphType;
  // Goes 1, 2, 4 and back to 1; 0 also leads to 1. The whole field is replaced, so no other bit
  // could be kept in it.
  g = (g & 1) ? 2 : (g & 2) ? 4 : 1;
  ChartOpen();
}

void ZenGamenCycle() {
  auto& z = TeisuRec.ZenGamenFlags;
  const uint8_t b = z & 3;
  z &= uint8_t(~3);
  // The low two bits go 3, 1, 0, 2 and back to 3. They are read into b before being cleared, and
  // the higher bits stay.
  z |= b == 3 ? 1 : b == 1 ? 0 : b == 0 ? 2 : 3;
  ChartDispAny();
}

void VolDispCycle() {
  auto& v = TeisuRec.VolDispFlags;
  // While DekidakaChart is on, the key flips bit 8 instead; the cycle below works on bits 1 and 4
  // and goes 5, 1, 0 and back to 5.
  if (TeisuRec.DekidakaChart != 0) {
    v ^= 8;
  } else {
    const uint8_t b = v & 5;
    if (b == 5) v &= uint8_t(~4);
    else if (b == 1) v &= uint8_t(~1);
    else if (b == 0) v |= 5;
  }
  ChartOpen();
}

void YamaTaniModeCycle() {
  const uint8_t b = YamaTaniMode & 3;
  // The low two bits count 0, 1, 2, 3 and wrap to 0; the mask keeps the higher bits of
  // YamaTaniMode.
  YamaTaniMode = uint8_t((YamaTaniMode & ~3) | (b == 0 ? 1 : b == 1 ? 2 : b == 2 ? 3 : 0));
  ChartOpen();
}

void CandleStyleCycle() {
  auto& r = TeisuRec.RosokuFlags;
  auto& n = TeisuRec.NakanukiFlags;
  // The style is spread over two fields: bits 1, 2 and 8 of RosokuFlags and the low bits of
  // NakanukiFlags. Starting as candles with low bits 3, presses give 5, 1, 2, then bit 8 of
  // RosokuFlags, then candles with 1 again. From there the cycle repeats 1, 2, bit 8, so 3 and 5
  // are passed on the way in alone.
  const bool candles = (r & 1) && !(r & 2);
  if ((r & 2) && (n & 1) && (n & 8)) {
    r = uint8_t((r | 1) & ~2);
    n &= uint8_t(~8);
  } else if (candles && (n & 7) == 7) {
    n &= uint8_t(~4);
    r &= uint8_t(~8);
  } else if (candles && (n & 7) == 3) {
    n = uint8_t((n & ~2) | 4);
    r &= uint8_t(~8);
  } else if (candles && (n & 7) == 5) {
    n &= uint8_t(~4);
    r &= uint8_t(~8);
  } else if (candles && (n & 7) == 1) {
    n = uint8_t((n & ~1) | 2);
    r &= uint8_t(~8);
  } else if (candles && (n & 7) == 2) {
    r = uint8_t((r | 8) & ~(1 | 2));
  } else if (r & 8) {
    // Assigning n = 1 also drops the higher bits of NakanukiFlags, unlike the other branches, and
    // the line and brick bits 16, 32 and 64 of RosokuFlags go as well.
    r = uint8_t((r | 1) & ~(2 | 8 | 16 | 32 | 64));
    n = 1;
  } else {
    // Catches what no branch above took, such as candles with low bits 0, 4 or 6, and brings it to
    // candles with low bits 3, where the cycle can go on.
    r = uint8_t((r | 1) & ~(8 | 2));
    n = uint8_t((n | 1 | 2) & ~4);
  }
  ChartSettingsSave();
  RedrawByKind();
}

// ---- bar-kind steps -------------------------------------------------------------------------

namespace {
// PresetOnly leaves the stored bar count and log multiplier of the old kind alone. AshiStepLeft
// and AshiStepRight use it for the steps from day or week to TukiashiSelect.
enum class Store { All, PresetOnly };
// What the chart keeps of the bar kind it leaves (nothing in the split screen).
void StoreAshi(AshiType kind, Store what) {
  if (ScreenSplitFlags & 1) return;
  const int k = kind == AshiType::Week ? TeisuWeek : kind == AshiType::Month ? TeisuMonth : TeisuDay;
  // ActivePreset has no place for yearly bars. k falls back to TeisuDay for them, so without this
  // test the daily preset would be overwritten.
  if (kind != AshiType::Year) TeisuRec.ActivePreset[k] = DisplayPreset;
  if (what == Store::PresetOnly) return;
  switch (kind) {
    case AshiType::Day:
      DayBarCount = VisibleBarCount;
      DayLogMultiplier = AshiLogMultiplier;
      break;
    case AshiType::Week:
      WeekBarCount = VisibleBarCount;
      WeekLogMultiplier = AshiLogMultiplier;
      break;
    case AshiType::Month:
      MonthBarCount = VisibleBarCount;
      MonthLogMultiplier = AshiLogMultiplier;
      break;
    case AshiType::Year: break;
  }
}
void CandleAverageSwap() {
  auto& r = TeisuRec.RosokuFlags;
  const uint8_t b = r & 3;
  // Exchanges bits 1 and 2: a value of 1 becomes 2 and 2 becomes 1, while 0 and 3 stay the same.
  r = uint8_t((r & ~3) | ((b & 1) << 1) | ((b & 2) >> 1));
  ChartDraw();
}
void AverageBars() { TeisuRec.RosokuFlags = uint8_t((TeisuRec.RosokuFlags | 2) & ~1); }
}  // namespace

void AshiStepLeft() {
  ChartClearOnDraw = 1;
  const bool bricks = TeisuRec.RosokuFlags & 32;
  switch (CurAshi) {
    case AshiType::Day:
      // With bricks on, daily bars swap the candle and average bits in place and return before
      // anything is stored, since the bar kind does not change. AshiStepRight does the same for
      // weekly bars.
      if (bricks) return CandleAverageSwap();
      StoreAshi(AshiType::Day, Store::PresetOnly);
      return TukiashiSelect();
    case AshiType::Week:
      StoreAshi(AshiType::Week, Store::All);
      // Has to come before HiashiSelect, so that the newly selected kind is already shown with bit
      // 2 in place of bit 1.
      if (bricks && !(ScreenSplitFlags & 1)) AverageBars();
      return HiashiSelect();
    case AshiType::Month:
      StoreAshi(AshiType::Month, Store::All);
      // Bricks skip the weekly step here and go straight to HiashiSelect; AshiStepRight mirrors
      // this by going to ShuashiSelect.
      return bricks ? HiashiSelect() : ShuashiSelect();
    case AshiType::Year:
      // Yearly bars keep nothing but their log multiplier, set here directly because StoreAshi has
      // no yearly values.
      YearLogMultiplier = AshiLogMultiplier;
      return HiashiSelect();
  }
}

void AshiStepRight() {
  ChartClearOnDraw = 1;
  const bool bricks = TeisuRec.RosokuFlags & 32;
  switch (CurAshi) {
    case AshiType::Day:
      StoreAshi(AshiType::Day, Store::All);
      if (bricks) AverageBars();
      return ShuashiSelect();
    case AshiType::Week:
      if (bricks) return CandleAverageSwap();
      StoreAshi(AshiType::Week, Store::PresetOnly);
      return TukiashiSelect();
    case AshiType::Month:
      StoreAshi(AshiType::Month, Store::All);
      return bricks ? ShuashiSelect() : HiashiSelect();
    case AshiType::Year:
      YearLogMultiplier = AshiLogMultiplier;
      return ShuashiSelect();
  }
}

// ---- log multiplier ---------------------------------------------------------------------

namespace {
// The multiplier chosen goes to the settings of the bar kind (yearly bars use
// the monthly one); in the split screen the stored value is the unsplit one.
void LogMultiplierStore() {
  float v = LogMultiplier;
  // A multiplier of 30 is stored as 20 with split bit 2 and as 10 with split bit 4. LogMultiplier
  // itself keeps the value in use on screen.
  if (ScreenSplitFlags & 2) v = float(ChartRound(v * 2.0 / 3.0));
  else if (ScreenSplitFlags & 4) v = float(ChartRound(v / 3.0));
  const int k = CurAshi == AshiType::Day ? TeisuDay : CurAshi == AshiType::Week ? TeisuWeek : TeisuMonth;
  TeisuRec.TouhiBairitu[k] = v;
  ChartSettingsSave();
  ChartOpen();
}
}  // namespace

void LogMultiplierInput() {
  char now[32];
  std::snprintf(now, sizeof now, "%3.1f", double(LogMultiplier));
  const std::string answer = platform::CommandAsker().Input("等比グラフ倍数変更", "", now);
  const platform::Result<double> typed = ReadDecimal(answer, "等比倍数", -999999, 999999);
  // An empty answer passes without a warning. Neither it nor an unreadable one changes
  // LogMultiplier, and both still run on to the store and redraw at the end.
  if (!typed && !Trim(answer).empty()) platform::CommandAsker().Warn(typed.status().Text(), "等比グラフ倍数変更");
  if (typed) {
    const double m = typed.Value();
    // Zero is tested before the clamp, which would otherwise turn it into 5 without a word. Other
    // values are pulled into 5 to 300, so 3 becomes 5 and 400 becomes 300.
    if (m == 0) {
      platform::CommandAsker().Inform("等比倍数は「０」を指定できません。");
      return;
    }
    LogMultiplier = float(std::clamp(m, 5.0, 300.0));
  }
  LogMultiplierStore();
}

void LogMultiplierUp() {
  // The step depends on the value before the change: 27.5 goes to 30, then 35. The ceiling is 100,
  // below the 300 that can be typed, so a step up from 200 lands on 100.
  LogMultiplier += LogMultiplier >= 30 ? 5.0f : 2.5f;
  LogMultiplier = std::min(LogMultiplier, 100.0f);
  LogMultiplierStore();
}

void LogMultiplierDown() {
  // From 30 the large step still applies and gives 25, while 27.5 also goes to 25; the floor is
  // 10.
  LogMultiplier -= LogMultiplier >= 30 ? 5.0f : 2.5f;
  LogMultiplier = std::max(LogMultiplier, 10.0f);
  LogMultiplierStore();
}

// ---- bars per screen ------------------------------------------------------------------------

namespace {
// The two smallest steps are marked in the split flags (bit 2 or bit 4).
int32_t SmallStep(int32_t n, uint8_t set, uint8_t clear) {
  // Setting one bit while clearing the other keeps the two split marks from standing together. The
  // count is passed through so that a ladder line can set the marks and return in one statement.
  ScreenSplitFlags = uint8_t((ScreenSplitFlags | set) & ~clear);
  return n;
}
// Tells a press that may change the stored default count from one with shift values 1, 4 or 5,
// which changes the view alone.
bool Plain(uint8_t shift) { return shift != 1 && shift != 4 && shift != 5; }
}  // namespace

int32_t BarCountDecreaseStep(int32_t n, uint8_t shift) {
  if (shift == 4 || shift == 5) return n;
  // Steps down in fifties: 120 gives 50, and 60 gives 30 because 0 is below the floor. A count
  // already under 30, such as 20, stays as it is.
  if (shift == 1) return std::max(n / 50 * 50 - 50, std::min(n, 30));  // never below the ladder's floor
  switch (CurAshi) {
    case AshiType::Day:
      // Daily bars go from 700 to 550, 487, 300, 242, 150, 126, 100, 63 and 30. The tests run from
      // large to small, so the first one that fits decides; at 30 or fewer the count no longer
      // changes.
      if (n > 600) return n - 150;
      if (n >= 488) return 487;
      if (n >= 301) return 300;
      if (n >= 251) return 242;
      if (n >= 151) return 150;
      if (n >= 127) return 126;
      if (n >= 101) return 100;
      if (n >= 64) return SmallStep(63, 2, 4);
      if (n >= 31) return SmallStep(30, 4, 2);
      return n;
    case AshiType::Month:
      if (n > 250) return n / 100 * 100 - 100;
      if (n >= 151) return 150;
      if (n >= 101) return 100;
      if (n >= 61) return SmallStep(60, 2, 4);
      if (n >= 31) return SmallStep(30, 2, 4);
      return n;
    case AshiType::Week:
      if (n > 300) return n - 150;
      if (n >= 158) return 157;
      if (n >= 106) return 105;
      if (n >= 54) return SmallStep(53, 2, 4);
      if (n >= 31) return SmallStep(30, 2, 4);
      return n;
    case AshiType::Year: break;
  }
  return n;
}

int32_t BarCountIncreaseStep(int32_t n, uint8_t shift) {
  if (shift == 4 || shift == 5) return n;
  if (shift == 1) return n / 50 * 50 + 50;
  if (n == 30) return SmallStep(60, 2, 4);
  // Leaving the 60-bar step clears split bit 2 and sets nothing, so 100 bars are shown unsplit.
  if (n == 60) return SmallStep(100, 0, 2);
  if (n == 100) return 150;
  // Goes to the next multiple strictly above n: 150 becomes 300 for daily or weekly bars and 200
  // for monthly ones.
  return CurAshi == AshiType::Month ? n / 100 * 100 + 100 : n / 150 * 150 + 150;
}

namespace {
void BarCountShow() {
  // The last bar stays where it is and the range includes both ends: with last bar 1000 and 150
  // bars, the first is 851.
  ViewFirstBar = ViewLastBar - VisibleBarCount + 1;
  ViewRangeKeep();
  if (IsSayaLegKind(ChartKind)) callsite::SayaChartReload();
  else ChartOpen();
}
}  // namespace

void BarCountDecrease(uint8_t shift) {
  if (CurAshi == AshiType::Year) return;
  VisibleBarCount = BarCountDecreaseStep(VisibleBarCount, shift);
  if (Plain(shift)) {
    if (CurAshi == AshiType::Day) TeisuRec.DayAsiCount = VisibleBarCount;
    else if (CurAshi == AshiType::Week) TeisuRec.WeekAsiCount = VisibleBarCount;
  }
  BarCountShow();
}

void BarCountIncrease(uint8_t shift) {
  if (CurAshi == AshiType::Year) return;
  VisibleBarCount = BarCountIncreaseStep(VisibleBarCount, shift);
  // Stored before the cut to ValidBarCount, so a stock with 80 bars does not lower the default to
  // 80 for the stocks after it.
  if (CurAshi == AshiType::Day) TeisuRec.DayAsiCount = VisibleBarCount;
  else if (CurAshi == AshiType::Week) TeisuRec.WeekAsiCount = VisibleBarCount;
  // a stock with fewer bars shows them all (a stock without bars gets the load's default)
  VisibleBarCount = std::min(VisibleBarCount, ValidBarCount);
  BarCountShow();
}

// ---- older data generations ------------------------------------------------------------------

namespace {
// Generations are two-digit years with the turn at 50: 99 is 1999 and 4 is 2004. The value -1
// stands for the live files and must be sorted out before this call.
int32_t GenerationYear(int32_t gen) { return gen >= 50 ? 1900 + gen : 2000 + gen; }
int32_t GenerationOf(int32_t year) { return year >= 2000 ? year - 2000 : year - 1900; }
// C++ gives a negative remainder for a negative a; adding m brings the result into 0 to m - 1.
int32_t PositiveMod(int32_t a, int32_t m) { return ((a % m) + m) % m; }

void OlderGenerationStep(bool back) {
  if (CurAshi != AshiType::Day && CurAshi != AshiType::Week) return;
  const bool day = CurAshi == AshiType::Day;
  int32_t& gen = day ? HiashiGeneration : ShuashiGeneration;
  // 0 can serve as "no generation" because the year 2000 never is one: 2000 leaves 2 when divided
  // by 3 and also by 18, not the 1 or 10 asked for.
  if (gen == 0) return;
  const int32_t shown = gen;
  // Daily generations are the years that leave 1 when divided by 3, such as 1999 and 2002; weekly
  // ones leave 10 when divided by 18, such as 1990 and 2008.
  const int32_t period = day ? 3 : 18, rest = day ? 1 : 10;
  const int32_t code = CurMeigaraCode;
  const int32_t latestYear = YearOf(LatestDataDate);
  // Going back from the live files starts at the year before the latest data. Going forward from
  // them wraps round to the oldest end: daily bars start at 1983 and the first year tried is 1984.
  int32_t y = back ? (gen == -1 ? latestYear : GenerationYear(gen)) - 1
                   : (gen == -1 ? (code == 1001 ? 1950 : day ? 1983 : 1989) : GenerationYear(gen));
  // A generation year is at most one step away; the live files end every walk.
  for (int32_t steps = 0; steps < 200; ++steps) {
    if (back) {
      while (PositiveMod(y, period) != rest) --y;
      // gen refers to the global, so the year tried is already in force when the file is looked
      // for and loaded. Reaching the lower limit wraps to the live files.
      gen = y <= (code == 1001 ? 1950 : 1970) ? -1 : GenerationOf(y);
    } else {
      ++y;
      while (PositiveMod(y, period) != rest) ++y;
      // Forward from 1999, daily bars pass 2000 and 2001 and stop at 2002. A year that reaches the
      // latest data year means the live files.
      gen = y >= latestYear ? -1 : GenerationOf(y);
    }
    const bool live = gen == -1;
    bool there = live;
    if (!live) {
      // A generation that cannot be looked at is told, and the chart stays
      // on the one it shows.
      const platform::Result<platform::FileLook> look =
          platform::LookAt(KabukaFolderGet() + KabukaFileName(CurAshi, code / 1000));
      if (!platform::ReportStatus(platform::CommandAsker(), look.status())) {
        gen = shown;
        return;
      }
      there = look.Value().IsFile();
    }
    if (there) {
      ViewLastBar = 1000;
      // Cleared so that a positive count after the load shows that this generation has bars for
      // the stock. A file without them does not end the walk, except for the live files.
      ValidBarCount = 0;
      if (!platform::ReportStatus(platform::CommandAsker(),
                                  KabukaLoad(code, CurMeigaraSlot, LoadedBarCount, LoadedBarCount)))
        return;
      if (ValidBarCount > 0 || live) break;
    }
    if (back) --y;
  }
  if (ChartKind == ChartKindType::Saya) callsite::SayaChartListOpen();
  else if (ChartKind == ChartKindType::Kabuka || ChartKind == ChartKindType::SayaChartA ||
           ChartKind == ChartKindType::SayaChartB)
    ChartOpen();
}
}  // namespace

void OlderGenerationBack() { OlderGenerationStep(true); }
void OlderGenerationForward() { OlderGenerationStep(false); }

// ---- list cycles -------------------------------------------------------------------------------

namespace {
auto& Lists() { return callsite::ListMakerState; }
// False both when the maker is not ready and when it returns no result, so callers need not tell
// these apart.
bool Make(callsite::ListMaker maker) { return callsite::ListMakerReady(maker) && callsite::ListMake(maker).value_or(false); }
}  // namespace

void TrendListCycle() {
  auto& mode = Lists().TrendListMode;
  const std::string temp = TempListPath();
  if (!(mode & 3)) {
    // Checked before anything is saved or marked, so an unavailable maker leaves the cycle at its
    // start.
    if (!callsite::ListMakerReady(nav::UpMeigaraListMake)) return;
    // The list in hand has to be parked in the file before the maker replaces it, because the
    // third press brings it back. If the save fails, the list and mode stay as they are.
    if (!platform::ReportStatus(platform::CommandAsker(), MeigaraListFileSave(temp))) return;
    Lists().TempDatPath = temp;
    mode |= 1;
    Make(nav::UpMeigaraListMake);
  } else if (mode & 1) {
    mode = uint8_t((mode & ~1) | 2);
    Make(nav::DownMeigaraListMake);
  } else {
    mode &= uint8_t(~2);
    // the list parked by the first press (paging may have given it back already)
    if (!ParkedListBack(true)) return;
  }
  Lists().TempDatPath.clear();
  ChartListShow();
}

void SantenChargeListCycle() {
  auto& kind = Lists().SantenChargeKind;
  // The kind chooses the maker for 0, 1, 2 and 4. This method does not move it forward itself; it
  // just resets 8 to 0 and gives the list its earlier title back.
  const std::optional<callsite::ListMaker> maker = kind == 0   ? nav::KaiSantenChargeListMake
                                                    : kind == 1 ? nav::KaiSemiChargeListMake
                                                    : kind == 2 ? nav::UriFeverListMake
                                                    : kind == 4 ? nav::UriSemiFeverListMake
                                                                : std::optional<callsite::ListMaker>();
  if (maker) {
    if (Make(*maker)) ChartListShow();
    return;
  }
  if (kind == 8) {
    ListTitle = PrevListTitle;
    kind = 0;
    ChartListShow();
  }
}

void SeisekiListCycle() {
  // The title of the list in hand is the cycle's memory. A title outside the three compared here
  // starts at ZouekiListMake.
  const callsite::ListMaker maker = ListTitle == "増益銘柄"       ? nav::GoukakuListMake
                                    : ListTitle == "合格銘柄"     ? nav::KisoGoukakuListMake
                                    : ListTitle == "基礎合格銘柄" ? nav::KurojikaListMake
                                                                  : nav::ZouekiListMake;
  if (!callsite::ListMakerReady(maker)) return;
  Make(maker);
  ChartListShow();
}

void YukouKatsudouListCycle() {
  const callsite::ListMaker maker = ListTitle == "有効銘柄"   ? nav::KatsudouListMake
                                    : ListTitle == "活動銘柄" ? nav::TaisyakuListMake
                                                              : nav::YukouListMake;
  if (!callsite::ListMakerReady(maker)) return;
  Lists().ListSubTitle = " ";
  // The low three bits are changed just for the maker's run and put back afterwards, so the user's
  // own setting survives the command.
  const uint8_t kept = TeisuRec.HiHyojiFlags;
  if (ListTitle == "有効銘柄") {
    TeisuRec.HiHyojiFlags &= uint8_t(~7);
    Make(maker);
    ListTitle = "活動銘柄";
  } else if (ListTitle == "活動銘柄") {
    Make(maker);
  } else {
    TeisuRec.HiHyojiFlags = uint8_t((TeisuRec.HiHyojiFlags | 1) & ~6);
    Make(maker);
    ListTitle = "有効銘柄";
  }
  TeisuRec.HiHyojiFlags = kept;
  ChartListShow();
}

// ---- marks and modes ------------------------------------------------------------------------------

platform::Status TrendMarkCycle() {
  // the mark is kept in the stock's entry of the list in hand: a stock shown
  // outside that list is told, not passed over in silence
  MeigaraRecordType* entry = MeigaraEntryOf(ChartStock());
  // Without a stock on the chart the command ends quietly with a good status; a stock missing from
  // the list gives an error text.
  if (!entry)
    return ChartStockCode() != 0 ? platform::Status::Error("チャートの銘柄 " + std::to_string(ChartStockCode()) +
                                                           " は今の銘柄リスト（" + ListTitle +
                                                           "）にないため、マークを付けられません。")
                                 : platform::Status();
  auto& t = entry->Trend;
  const uint8_t before = t;
  const uint8_t b = t & 3;
  // The low two bits go 0, 1, 2 and back to 0, and 3 also becomes 0. The rest of Trend is kept.
  t = uint8_t((t & ~3) | (b == 0 ? 1 : b == 1 ? 2 : 0));
  if (platform::Status s = MeigaraRecSave(ChartStock()); !s) {
    t = before;  // the mark stays as the file has it
    return s;
  }
  const int32_t x = ChartTrunc(ChartWindowWidth() * 0.51);
  // b is still the value before the press, so 0 here means the mark has just become 1.
  if (b == 0) {
    ChartStatusText(x, 13, "上昇銘柄");
    ChartStatusText(x, 0, "△　 ");
  } else if (b == 1) {
    ChartStatusText(x, 13, "下降銘柄");
    ChartStatusText(x, 0, "▼　 ");
  } else {
    ChartStatusText(x, 0, "解除");
    ChartStatusText(x, 13, Spaces(15));
  }
  return {};
}

void WatariModeToggle() {
  const int32_t x = ChartTrunc(ChartWindowWidth() * 0.4);
  if (WatariMode == 0) {
    WatariMode = 1;
    MarkerVisible = 1;
    ChartStatusText(x, 0, "渡り    ");
    ChartStatusText(x, 13, Spaces(40));
  } else {
    WatariMode = 0;
    MarkerVisible = 0;
    ChartStatusText(x, 0, "渡解除");
    ChartStatusText(x, 13, "チャートは現在日に戻ります");
    // Leaving the mode returns to the newest end of the ring with the same number of bars, and the
    // daily generation goes back to the live files.
    ViewLastBar = KabukaRingCapacity();
    ViewFirstBar = ViewLastBar - VisibleBarCount + 1;
    ViewRangeKeep();
    HiashiGeneration = -1;
  }
}

void SplitAdjustToggle() {
  // The stored flag means "off", so on is true when this press turns the adjustment on.
  const bool on = SplitAdjustOff == 1;
  SplitAdjustOff = on ? 0 : 1;
  // Reset before ChartOpen, so that the stock shown does not count as the one already there.
  PrevMeigaraCode = 0;
  ChartOpen();
  if (on) {
    Caption(ChartCaptionBase + "分割割戻チャート" + (CurrentQuoteMode == 1 ? " 時価(I Key) " : ""));
    ChartStatusText(50, 30, "分割割戻チャート");
  } else {
    Caption(ChartCaptionBase);
    ChartStatusText(50, 30, "分割割戻解除");
  }
}

void WhatIfToggle() {
  std::string text;
  if (TeisuRec.SimDispFlags & 1) {
    TeisuRec.SimDispFlags &= uint8_t(~1);
    // Ending the mode drops the entry day, but leaves bit 2 of ZenGamenFlags set and bit 4 of
    // ChartToolFlags cleared, as the start had put them.
    SikakeMark.ShikakeDay = 0;
    text = "レバタラ終了";
  } else {
    TeisuRec.ZenGamenFlags |= 2;
    TeisuRec.SimDispFlags |= 1;
    TeisuRec.ChartToolFlags &= uint8_t(~4);
    text = "レバタラ表示";
  }
  ChartDraw();
  // Written after the draw, which would otherwise paint over it.
  ChartStatusText(50, 60, text);
}

void ChartMarkerClear() {
  SikakeMark = SikakeMarkRecordType{};
  // Direction is set apart from the fresh record, so the cleared marker has 0 whatever the
  // record's default is. Nothing is redrawn here; that is left to the caller.
  SikakeMark.Direction = 0;
  MarkerDate = 0;
  MarkerPrice = 0;
  PlanExitX = 0;
}
