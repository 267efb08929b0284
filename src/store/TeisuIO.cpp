/*
 * Fills the global settings record TeisuRec with defaults, and loads it from and saves it to
 * record 1 of the settings file. The defaults sit in tables: one column per display preset, one
 * row per bar kind. Small group resets copy them into the record, and TeisuDefaultSet runs those
 * resets in a fixed order and then sets the remaining fields. TeisuLoad replaces the record once a
 * whole record has been read, or builds and saves the defaults when no file exists. TeisuSave
 * writes the record back around whatever else the file holds. The resets change memory alone, so a
 * save must follow for them to last.
 */
#include "store/TeisuIO.h"

#include <cstring>

#include "platform/Canvas.h"
#include "platform/Files.h"
#include "platform/KnownFiles.h"
#include "store/StoreCommon.h"


namespace {

using namespace platform;  // colour names

// Returns a reference to the global record, so a write through it takes effect at once; no reset
// here works on a copy that could be dropped.
TeisuRecordType& R() { return TeisuRec; }

// ---- Display presets: one column per preset 1..8.

struct PresetDefaults {
  // A pointer to an eight-byte array member of the record. It lets one loop reset differently
  // named fields, but a field of another element type or length cannot be listed here.
  uint8_t (TeisuRecordType::*field)[8];
  uint8_t value[8];
};

// Columns count from 0 while presets count from 1. Preset 2 reads index 1 of each row: 60 for
// KabukaAreaPct, 39 for PanelFlagsA, 20 for KairiPct. A new per-preset field needs just a row here
// to be covered by HyojiGamenDefaultSet.
const PresetDefaults kPresetDefaults[] = {
    {&TeisuRecordType::KabukaAreaPct, {60, 60, 60, 60, 60, 60, 60, 60}},
    {&TeisuRecordType::PanelFlagsA, {3, 39, 0, 23, 192, 0, 0, 0}},
    {&TeisuRecordType::PanelFlagsB, {12, 12, 15, 0, 130, 0, 0, 0}},
    {&TeisuRecordType::OverlayFlags, {32, 34, 40, 48, 96, 0, 0, 96}},
    {&TeisuRecordType::TenSokoHanten, {0, 0, 0, 0, 0, 0, 0, 0}},
    {&TeisuRecordType::BollingerAuxPct, {0, 0, 0, 50, 25, 0, 0, 0}},
    {&TeisuRecordType::RsiBollingerPct, {0, 0, 0, 0, 25, 0, 0, 0}},
    {&TeisuRecordType::KairiPct, {0, 20, 0, 25, 0, 0, 0, 0}},
    {&TeisuRecordType::VrPct, {0, 5, 0, 10, 0, 0, 0, 0}},
    {&TeisuRecordType::EnergyPct, {0, 0, 0, 0, 0, 0, 0, 0}},
    {&TeisuRecordType::RciPct, {25, 20, 0, 25, 0, 0, 0, 0}},
    {&TeisuRecordType::StcasPct, {25, 20, 0, 25, 0, 0, 0, 0}},
    {&TeisuRecordType::RsiPct, {0, 0, 0, 25, 0, 0, 0, 0}},
    {&TeisuRecordType::MomentumPct, {0, 0, 0, 0, 0, 0, 0, 0}},
    {&TeisuRecordType::RocPct, {0, 0, 0, 0, 0, 0, 0, 0}},
    {&TeisuRecordType::SrocPct, {0, 0, 0, 0, 0, 0, 0, 0}},
    {&TeisuRecordType::MacdPct, {25, 15, 20, 0, 0, 0, 0, 0}},
    {&TeisuRecordType::MacdHistPct, {25, 20, 20, 0, 0, 0, 0, 0}},
    {&TeisuRecordType::DmiPct, {0, 0, 20, 0, 25, 0, 0, 0}},
    {&TeisuRecordType::ElderPct, {0, 0, 40, 0, 0, 0, 0, 0}},
    {&TeisuRecordType::SeiryokuPct, {0, 0, 0, 0, 25, 0, 0, 0}},
};

// ---- Indicator periods: one column per bar kind Day, Week, Month.

struct AshiDefaults {
  // The rows of kAshi1 fill these members by position. Reordering or inserting a member shifts the
  // later values into the wrong fields, and the compiler accepts it as long as they fit the types.
  int32_t MvaShort, MvaMiddle, MvaLong, MvaSuper;
  int32_t RciShort, RciMiddle, RciLong, RciSuper;
  int32_t VrPeriod, RsiPeriod, EnergyShort, EnergyLong, StcasShort, StcasLong;
  uint8_t KairiFlags, OscFlags;  // OscFlags without the yearly bit 64
  int32_t MvaUltraShort, MvaUltraLong;
  uint8_t MvaBasis, StcasFlags, SeiryokuShort, SeiryokuLong;
  uint8_t MvaFlags, RciFlags;
};

// Traced for Day: averages 5, 20, 60, 0; RCI 9, 35, 40, 0; VrPeriod 25, RsiPeriod 14; energy 20
// and 130; Stcas 13 and 50; KairiFlags 50, OscFlags 7; both ultra periods 0; MvaBasis 0,
// StcasFlags 7; Seiryoku 2 and 13; MvaFlags 14, RciFlags 7.
const AshiDefaults kAshi1[3] = {
    // Day
    {5, 20, 60, 0, 9, 35, 40, 0, 25, 14, 20, 130, 13, 50, 50, 7, 0, 0, 0, 7, 2, 13, 14, 7},
    // Week
    {13, 26, 52, 0, 0, 7, 8, 0, 25, 14, 6, 26, 3, 10, 50, 15, 5, 0, 0, 7, 2, 13, 7, 6},
    // Month
    {5, 12, 24, 36, 3, 6, 12, 24, 25, 14, 6, 12, 3, 10, 51, 7, 2, 72, 0, 7, 2, 13, 14, 1},
};

// Filled by position from kAshi2, so member order and row order must change together.
struct Ashi2Defaults {
  int32_t HighLowShort, HighLowLong;
  uint8_t BollingerPeriod, MomentumPeriod, MomentumEma, SrocPeriod, SrocEma;
  uint8_t MacdShort, MacdLong, DmiPeriod, ElderPeriod;
  // The three bar kinds share the one byte HighLowFlags, two bits each: 1 and 2 for day, 4 and 8
  // for week, 16 and 32 for month. The masks must not overlap, or resetting one kind would disturb
  // another.
  uint8_t HighLowBits, HighLowMask;  // shown bits of this bar kind, all bits of this bar kind
};

const Ashi2Defaults kAshi2[3] = {
    {20, 50, 20, 7, 7, 13, 21, 12, 26, 13, 13, 1 | 2, 1 | 2},
    {4, 26, 20, 7, 7, 13, 21, 12, 26, 13, 13, 4, 4 | 8},
    {3, 6, 20, 7, 7, 13, 21, 12, 26, 13, 13, 16, 16 | 32},
};

// Resets one bar kind, whose values are spread over three places in the record: the Ashi[t] block,
// separate arrays indexed by t, and single bytes named per kind. t is used as an index unchecked
// and must be 0, 1 or 2.
void Shihyo1AshiDefaultSet(int t) {
  const AshiDefaults& d = kAshi1[t];
  AshiTeisuRecordType& a = R().Ashi[t];
  a.MvaShort = d.MvaShort;
  a.MvaMiddle = d.MvaMiddle;
  a.MvaLong = d.MvaLong;
  a.MvaSuper = d.MvaSuper;
  a.RciShort = d.RciShort;
  a.RciMiddle = d.RciMiddle;
  a.RciLong = d.RciLong;
  a.RciSuper = d.RciSuper;
  a.VrPeriod = d.VrPeriod;
  a.RsiPeriod = d.RsiPeriod;
  a.EnergyShort = d.EnergyShort;
  a.EnergyLong = d.EnergyLong;
  a.StcasShort = d.StcasShort;
  a.StcasLong = d.StcasLong;
  a.Spare56 = 0;
  a.KairiFlags = d.KairiFlags;
  // Overwrites the whole byte, so a monthly reset also drops the yearly bit 64 until
  // Shihyo1NenashiDefaultSet puts it back.
  a.OscFlags = d.OscFlags;
  R().MvaUltraShort[t] = d.MvaUltraShort;
  R().MvaUltraLong[t] = d.MvaUltraLong;
  R().MvaBasis[t] = d.MvaBasis;
  R().StcasFlags[t] = d.StcasFlags;
  R().SeiryokuShort[t] = d.SeiryokuShort;
  R().SeiryokuLong[t] = d.SeiryokuLong;
  // The day, week and month flags are separate members rather than an array, so these tables of
  // addresses let t select among them in the same order as the rows.
  uint8_t* mva[3] = {&R().MvaFlagsDay, &R().MvaFlagsWeek, &R().MvaFlagsMonth};
  uint8_t* rci[3] = {&R().RciFlagsDay, &R().RciFlagsWeek, &R().RciFlagsMonth};
  *mva[t] = d.MvaFlags;
  *rci[t] = d.RciFlags;
}

void Shihyo2AshiDefaultSet(int t) {
  const Ashi2Defaults& d = kAshi2[t];
  R().HighLowShort[t] = d.HighLowShort;
  R().HighLowLong[t] = d.HighLowLong;
  R().BollingerPeriod[t] = d.BollingerPeriod;
  R().MomentumPeriod[t] = d.MomentumPeriod;
  R().MomentumEma[t] = d.MomentumEma;
  R().SrocPeriod[t] = d.SrocPeriod;
  R().SrocEma[t] = d.SrocEma;
  R().MacdShort[t] = d.MacdShort;
  R().MacdLong[t] = d.MacdLong;
  R().DmiPeriod[t] = d.DmiPeriod;
  R().ElderPeriod[t] = d.ElderPeriod;
  // The two signal periods are not kept per bar kind. Resetting any one kind sets them back to 9
  // for all three.
  R().MacdSignal = 9;
  R().MacdHistSignal = 9;
  // Clears this kind's two bits, then sets its defaults, leaving the other bits alone. For week
  // the mask is 12 and the default 4, so 255 becomes 243 and then 247. After all three kinds have
  // run, the low six bits are 1 + 2 + 4 + 16 = 23.
  R().HighLowFlags = static_cast<uint8_t>((R().HighLowFlags & ~d.HighLowMask) | d.HighLowBits);
}

// Copies the list from the front; elements beyond a shorter list keep their values, and a list
// must not be longer than the array. T is deduced from both array and list and must agree, which
// is why callers write uint8_t(26) or 25.0f instead of plain numbers.
template <size_t N, typename T>
void Fill(T (&a)[N], std::initializer_list<T> v) {
  size_t i = 0;
  for (T x : v) a[i++] = x;
}

// Fixes the element type as uint32_t, so the colour constants convert to it and need no cast at
// each call.
template <size_t N>
void FillColors(uint32_t (&a)[N], std::initializer_list<uint32_t> v) {
  Fill(a, v);
}

// Broker defaults: names of brokers A..H (the order window picks its fee rule
// by them). The program names no web host of its own: the addresses start
// empty, as the hosts of WebHosts.txt do, until the user writes them.
const char* const kSyokenName[8] = {"ＳＭＢＣ日興証券", "ＳＢＩ証券", "カブコム証券", "三菱ＵＦＪ銀行", "", "", "", ""};
const char* const kSyokenUrl[8] = {"", "", "", "", "", "", "", ""};
// Set() takes these as UTF-8 and stores Shift-JIS cut to the field's size, so a longer name would
// lose its end.
const char* const kGroupName[11] = {"銘柄ＬＡ", "銘柄ＬＢ", "銘柄ＬＣ", "銘柄Ｌに", "銘柄Ｌら", "銘柄Ｌせ",
                                    "銘柄Ｌの", "銘柄Ｌれ", "銘柄Ｌね", "銘柄Ｌる", "銘柄Ｌめ"};

}  // namespace

// ---- Group resets

void HyojiGamenDefaultSet(int preset) {
  // Presets are numbered from 1. Any other number is ignored without a report, which also keeps
  // the shift and the column index below in range.
  if (preset < 1 || preset > 8) return;
  int i = preset - 1;
  for (const PresetDefaults& row : kPresetDefaults) (R().*row.field)[i] = row.value[i];
  // Presets 1 to 5 also get their bit switched on in each mask byte: preset 3 sets bit value 4.
  // Other bits are kept, so after all five the low five bits are on (31), while presets 6 to 8
  // leave the masks untouched.
  if (preset <= 5)
    for (uint8_t& m : R().PresetAshiMask) m = static_cast<uint8_t>(m | (1u << i));
}

// Besides colours this resets the margin levels and the volume average settings, which are common
// to the bar kinds; the periods per bar kind have their own resets below.
void Shihyo1ColorDefaultSet() {
  TeisuRecordType& r = R();
  r.ClrMvaUltraShortUp = clMaroon;
  r.ClrMvaUltraShortDown = clLime;
  r.ClrMvaUltraLongUp = clFuchsia;
  r.ClrMvaUltraLongDown = clGreen;
  FillColors(r.ClrMvaUp, {clMaroon, clRed, clFuchsia, clOlive});
  FillColors(r.ClrMvaDown, {clLime, clBlue, clGreen, clAqua});
  FillColors(r.ClrKairi, {clLime, clBlue, clGreen, clBlack});
  FillColors(r.ClrKairiMrgn, {clYellow, clPurple, clMaroon, clRed});
  r.KairiTopMrgn = 20;
  r.KairiUeMrgn = 15;
  r.ClrVr = clBlue;
  FillColors(r.ClrVrMrgn, {clYellow, clRed});
  r.VrUeMrgn = 250;
  r.VrShitaMrgn = 70;
  FillColors(r.ClrEnergy, {clGreen, clBlue});
  FillColors(r.ClrEnergyMrgn, {clRed, clRed});
  r.EnergyMrgn = 60;
  FillColors(r.ClrRci, {clLime, clBlue, clBlack, clGreen});
  FillColors(r.ClrRciMrgn, {clRed, clRed});
  r.RciMrgn = 80;
  FillColors(r.ClrStcas, {clBlue, clGreen, clBlue, clAqua});
  FillColors(r.ClrStcasMrgn, {clRed, clRed});
  r.StcasMrgn = 88;
  r.ClrRsi = clGreen;
  FillColors(r.ClrRsiMrgn, {clRed, clRed});
  r.RsiUeMrgn = 70;
  r.RsiShitaMrgn = 30;
  r.ClrRsiBollinger = clBlue;
  r.ClrRsiPercentB = clRed;
  r.QvzLineParam = 15;
  r.VolAvFlags = 7;
  Fill(r.VolAvPeriod, {uint8_t(26), uint8_t(26), uint8_t(12)});
}

// TeisuDay, TeisuWeek and TeisuMonth index both the default tables and the record's arrays, so
// their values must follow the row order day, week, month.
void Shihyo1HiashiDefaultSet() { Shihyo1AshiDefaultSet(TeisuDay); }
void Shihyo1ShuashiDefaultSet() { Shihyo1AshiDefaultSet(TeisuWeek); }
void Shihyo1TukiashiDefaultSet() { Shihyo1AshiDefaultSet(TeisuMonth); }

void Shihyo1NenashiDefaultSet() {
  R().MvaYear = 5;
  R().MvaBasisYear = 0;
  // The yearly flag lives in the monthly OscFlags byte. It is added with OR to keep the monthly
  // bits: the default 7 becomes 71. This must come after the monthly reset, which assigns the
  // whole byte.
  R().Ashi[TeisuMonth].OscFlags |= 64;
}

void Shihyo2ColorDefaultSet() {
  TeisuRecordType& r = R();
  r.BollingerFlags = 11;
  FillColors(r.ClrBollinger, {clBlue, clBlue, clBlue, clBlue, clBlue});
  FillColors(r.ClrBollingerHojyo, {clBlue, clBlue, clRed, clRed});
  r.ClrMomentumEma = clGreen;
  FillColors(r.ClrMomentum, {clRed, clBlue});
  r.ClrRocEma = clGreen;
  FillColors(r.ClrRoc, {clRed, clBlue});
  FillColors(r.ClrSroc, {clRed, clBlue});
  r.ClrMacdSignal = clAqua;
  FillColors(r.ClrMacdHist, {clRed, clBlue});
  FillColors(r.ClrMacd, {clRed, clBlue});
  r.MacdHistBold = 1;
  r.DmiFlags = 15;
  FillColors(r.ClrDmi, {clRed, clBlue, clGreen, clYellow});
  FillColors(r.ClrElder, {clRed, clBlue, clRed, clBlue});
  r.ElderBold = 1;
  r.ParabolicStyle = 6;
  r.ClrParabolic = clAqua;
  r.ParabolicStep = 20;
  r.ParabolicLimit = 20;
  r.FiveMonthHigh = 5;
  r.FiveMonthLow = 5;
  r.FiveMonthBold = 0;
  r.PnFBold = 1;
  r.PnFLiniaBold = 1;
  // Switches on one bit and keeps the rest. BaibaiDefaultSet assigns this same byte whole, so the
  // one that runs later decides the bit.
  r.BaiBaiLineFlags |= 1;
}

void Shihyo2HiashiDefaultSet() { Shihyo2AshiDefaultSet(TeisuDay); }
void Shihyo2ShuashiDefaultSet() { Shihyo2AshiDefaultSet(TeisuWeek); }
void Shihyo2TukiashiDefaultSet() { Shihyo2AshiDefaultSet(TeisuMonth); }

void GamenSetteiDefaultSet() {
  TeisuRecordType& r = R();
  r.ZenGamenFlags = 3;
  r.GraphType = 4;
  r.GamenColor = TeisuBtnFaceColor;
  r.MojiColor = clBlack;
  r.RosokuColor = clRed;
  r.NakanukiFlags = 3;
  // Clears 2, 8, 16, 32 and 64 and sets 1, while bits 4 and 128 stay as they were: 255 becomes
  // 133, and 0 becomes 1.
  r.RosokuFlags = static_cast<uint8_t>((r.RosokuFlags & ~(2 | 8 | 16 | 32 | 64)) | 1);
  // Bit 1 goes off, bits 2 and 4 go on, and the higher bits are kept: 1 becomes 6.
  r.LineBoldFlags = static_cast<uint8_t>((r.LineBoldFlags & ~1) | 2 | 4);
  r.VolDispFlags |= 4;
  r.KabukaHyojiJun = 0;
  r.AfterLoadRunFlags = 126;
  r.Spare2284 = 0;
  r.HiHyojiFlags = 8;
}

void BaibaiDefaultSet() {
  TeisuRecordType& r = R();
  r.Day5QvzFlags = 0;
  r.BaiBaiLineFlags = 0;
  r.StopLossFlags = 0;
  r.SystemLineFlags = 0;
  r.StopLossPercent = 3;
  r.YamataniPercent = 5;
  r.ChanelPercent = 10;
  FillColors(r.ClrYamatani, {clRed, clGreen});
  FillColors(r.ClrSafetyZone, {clPurple, clLime});
  FillColors(r.ClrChandelier, {clRed, clGreen});
  FillColors(r.ClrFiveDayQvz, {clRed, clGreen});
  r.ClrBaiBaiLineBuy = clBlue;
  r.ClrBaiBaiLineSell = clGreen;
  r.SafetyZonePeriod = 10;
  r.SafetyZoneBairitu = 30;
  r.ChandelierPeriod = 22;
  r.ChandelierBairitu = 3;
}

// ---- Full defaults

void TeisuDefaultSet() {
  // Works on the record in place. A field that no step below assigns, and a flag bit that a group
  // reset preserves, keeps what it held before the call.
  TeisuRecordType& r = R();
  // 1. Reserved fields, start screen, accounts, book title, brokers, list groups.
  std::memset(r.Reserved0, 0, sizeof r.Reserved0);
  std::memset(r.Reserved21, 0, sizeof r.Reserved21);
  std::memset(r.Reserved42, 0, sizeof r.Reserved42);
  r.Reserved63 = 0;
  std::memset(r.Reserved64, 0, sizeof r.Reserved64);
  std::memset(r.Reserved85, 0, sizeof r.Reserved85);
  std::memset(r.Reserved108, 0, sizeof r.Reserved108);
  r.Reserved3208 = 0;
  r.StartScreen = 0;
  for (int k = 0; k < 7; ++k) {
    KouzaRecordType& a = r.Kouza[k];
    // The first of the seven accounts gets a name; the others are blanked, and the balances of all
    // seven go to 0.
    a.KouzaName.Set(k == 0 ? "本口座" : "");
    a.KouzaFile.Set("");
    a.KouzaGenkin = 0;
    a.KouzaMMF = 0;
    a.KouzaSoneki = 0;
  }
  r.TamaBookTitle.Set("玉帳記録");
  for (int i = 0; i < 8; ++i) {
    r.SyokenName[i].Set(kSyokenName[i]);
    r.SyokenUrl[i].Set(kSyokenUrl[i]);
  }
  for (int i = 0; i < 11; ++i) r.MeigaraGroupName[i].Set(kGroupName[i]);

  // 2. Group resets.
  for (int p = 1; p <= 8; ++p) HyojiGamenDefaultSet(p);
  Shihyo1ColorDefaultSet();
  Shihyo1HiashiDefaultSet();
  Shihyo1ShuashiDefaultSet();
  Shihyo1TukiashiDefaultSet();
  // Has to follow the monthly reset, which would otherwise wipe the yearly bit.
  Shihyo1NenashiDefaultSet();
  Shihyo2ColorDefaultSet();
  Shihyo2HiashiDefaultSet();
  Shihyo2ShuashiDefaultSet();
  Shihyo2TukiashiDefaultSet();
  GamenSetteiDefaultSet();
  BaibaiDefaultSet();

  // 3. The remaining single fields. DayAsiCount and WeekAsiCount are left alone.
  r.RebtaraMemo1.Set("");
  r.RebtaraMemo2.Set("");
  r.RebtaraMemo8.Set("");
  r.RebtaraMemo16.Set("");
  r.KabukaSource = 1;
  r.KabukaSourceSpare = 0;
  r.KabukaGetFlags = 192;
  // Replaces the whole byte, so this value stands over the bit GamenSetteiDefaultSet has just
  // added. 13 is 8 + 4 + 1 and still contains that bit 4.
  r.VolDispFlags = 13;
  Fill(r.TouhiBairitu, {25.0f, 20.0f, 10.0f});
  r.TouhiBairituYear = 100.0f;
  r.ChartToolFlags = 1;
  r.Spare2016 = 0;
  Fill(r.ActivePreset, {uint8_t(1), uint8_t(1), uint8_t(1)});
  r.PrintPaper = 0;
  r.PrintChartStartDay = 851;
  Fill(r.MvaUltraBasis, {uint8_t(0), uint8_t(0)});
  Fill(r.PrintRange, {851, 150});
  r.MvaUltraBasisMonth = 0;
  r.MvaBoldDay = 0;
  Fill(r.MvaBold, {uint8_t(0), uint8_t(0)});
  Fill(r.PrintRangeMonth, {851, 150});
  r.PrintFlags = 140;
  r.PrintXAdjust = 0;
  r.PrintYAdjust = 0;
  r.PrintHeightAdjust = 0;
  r.PrintWidthAdjust = 0;
  r.PrintKeisenHaba = 9;
  Fill(r.Spare2392, {uint8_t(8), uint8_t(8), uint8_t(8), uint8_t(8)});
  r.Spare2396 = 1;
  r.Spare2400 = 91;
  Fill(r.Spare2404, {37622, 37622});
  r.SantenSignDisp = 1;
  r.SantenMaPeriod = 26;
  r.SantenRsiPeriod = 14;
  r.SantenBuyKairi1 = -12;
  r.SantenBuyKairi2 = -15;
  r.SantenBuyRsi = 25;
  r.SantenBuyVr = 70;
  r.SantenSellKairi1 = 12;
  r.SantenSellKairi2 = 15;
  r.SantenSellRsi = 70;
  r.SantenSellVr = 250;
  r.OwarineChart = 0;
  r.DekidakaChart = 0;
  r.HitomeKinko = 0;
  r.PnFSimParam = 254;
  r.WakuFlag = 0;
  Fill(r.Spare2480, {9, 9});
  r.Spare2488 = 2.0f;
  r.SimDispFlags = 0;
  r.SimSonGiri = 5;
  r.MvaEmaFlags = 0;
  r.Spare2512 = 30;
  r.ClrVolAv = clBlack;
  r.PbrScreenFlags = 11;
  Fill(r.PbrScreenJikoShihon, {100, 75});
  Fill(r.PbrScreenHitoKabuShisan, {0, 1500});
  Fill(r.PbrScreenSafetyPoint, {0, 1125});
  Fill(r.PbrScreenPbr, {500, 0});
  Fill(r.PbrScreenPcr, {240, 0});
  r.SayaChartFlags = 0;
  r.PrintRightAdjust = 0;
  Fill(r.Spare3196, {30.0f, 30.0f, 30.0f});
  r.KabukaAutoGet = 0;
  r.KabukaAutoGetTime = 0;
  r.YakujoMailDir.Set("");
  r.NiniLineColor = clRed;
  r.NiniLineWidth = 2;
}

// ---- File

platform::Status TeisuLoad(const std::string& path) {
  // what the settings in memory are read from: a save writes only over that
  // (platform/KnownFiles.h); a look that cannot tell loads nothing
  if (platform::Status st = platform::KnownFileLoad(path); !st)
    return platform::Status::Error("設定ファイルを読めませんでした。", st.Detail());
  // A settings file that cannot be looked at is neither read nor replaced by the defaults.
  const platform::Result<bool> there = store::AnythingAt(path);
  // Failing here matters because treating an unknown state as a missing file would lead into the
  // branch that saves defaults over existing settings.
  if (!there) return platform::Status::Error("設定ファイルを読めませんでした。", there.status().Detail());
  if (there.Value()) {
    platform::RecordFile f(TeisuRecordSize);
    // Reading goes into a local record, so an error or a short file leaves TeisuRec untouched.
    TeisuRecordType rec;
    if (platform::Status st = f.OpenRead(path); !st)
      return platform::Status::Error("設定ファイルを開けませんでした。", st.Detail());
    // a short file leaves the record as it was
    const platform::Result<bool> read = f.ReadOrEnd(1, &rec);
    if (!read) return platform::Status::Error("設定ファイルを読めませんでした。", read.status().Detail());
    // Reaching the end of the file before a full record is a failure too, and is not answered with
    // defaults; the file stays as it is.
    if (!read.Value()) return platform::Status::Error("設定ファイルを読めませんでした。", path);
    TeisuRec = rec;
    f.Close();
  } else {
    // The defaults are in memory whether or not they could be written.
    TeisuDefaultSet();
    if (platform::Status st = TeisuSave(path); !st) return st;
  }
  // A colour of 0 counts as not set. It is replaced by the button face colour and saved at once,
  // so loading can return a save failure although the settings are already in memory.
  if (TeisuRec.GamenColor == 0) {
    TeisuRec.GamenColor = TeisuBtnFaceColor;
    return TeisuSave(path);
  }
  return {};
}

platform::Status TeisuSave(const std::string& path) {
  // An empty blocked path means no block is in force. Both sides are resolved before comparing, so
  // another spelling of the same path is refused as well.
  if (!TeisuSaveBlockedPath.empty() && platform::ResolvePath(path) == platform::ResolvePath(TeisuSaveBlockedPath))
    return platform::Status::Error("設定ファイルを読めなかったため、設定は保存しません。", path);
  // The whole file is rebuilt in memory and replaced in one step.
  std::string bytes;
  // When nothing is there, bytes stays empty and the resize below builds the file from nothing.
  const platform::Result<bool> there = store::AnythingAt(path);
  if (!there) return platform::Status::Error("設定ファイルを保存できませんでした。", there.status().Detail());
  if (there.Value()) {
    // What lies beyond record 1 is kept: a file that cannot be read is not written over.
    if (platform::Status st = platform::ReadWholeFile(path, bytes); !st)
      return platform::Status::Error("設定ファイルを保存できませんでした。", st.Detail());
  }
  // Record 1 starts one record size into the file, so two record sizes are the least that can hold
  // it. A new file gets a zeroed record 0 in front; a file of five records keeps its length.
  if (bytes.size() < 2 * TeisuRecordSize) bytes.resize(2 * TeisuRecordSize, '\0');
  // Copies the raw memory of the record, so the layout of TeisuRecordType is the file format, and
  // its size must equal TeisuRecordSize.
  std::memcpy(bytes.data() + TeisuRecordSize, &TeisuRec, TeisuRecordSize);
  if (platform::Status st = platform::WriteFileAtomic(path, bytes); !st) {
    // the file changed since it was read (or could not be read): told whole, naming it
    if (platform::KnownFileRefused(st)) return st;
    return platform::Status::Error("設定ファイルを保存できませんでした。", st.Detail());
  }
  return {};
}
