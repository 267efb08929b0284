/*
 * Narrows the current list by testing stored signal bits. SignalFieldsOf brings the day, week or
 * month fields of a record into one layout, so the same tests serve each bar kind.
 * RunIndicatorScreen combines many choices and can also mark the stocks found in the master list;
 * the narrowing commands each hand one fixed test to Narrow, and NarrowingKeyOf maps digit keys to
 * them. Both paths collect 1-based indexes into MeigaraList first and pass them to ListKeepFound,
 * so those indexes are valid only until that call.
 */
#include "app/Navigator.h"
#include "lists/Shiborikomi.h"

#include <vector>

#include "chart/ChartDraw.h"
#include "app/AppState.h"
#include "lists/ListMake.h"
#include "lists/MasterList.h"

// The braces fill the fields by position, so their order must match SignalFields. Parabolic packs
// two bits per bar kind and they are not shifted down: a weekly buy arrives as 4, so test it for
// nonzero, not for 1. Yearly bars leave present false.
SignalFields SignalFieldsOf(const MeigaraRecordType& r, AshiType ashi) {
  SignalFields f;
  if (ashi == AshiType::Day) {
    // The daily deviation byte holds the short bands and the middle negative
    // ones; the bytes after it are other screens' values, not middle positive bands.
    f = {true, r.HeikinTrend[0], r.HeikinTurnDay, r.SihyoDay[0], r.SihyoDay[1],
         r.KairiDay, uint8_t(r.Parabolic & 1), uint8_t(r.Parabolic & 2)};
  } else if (ashi == AshiType::Week) {
    f = {true, r.HeikinTrend[1], r.HeikinTurnWeek, r.SihyoWeek[0], r.SihyoWeek[1],
         r.KairiWeek, uint8_t(r.Parabolic & 4), uint8_t(r.Parabolic & 8)};
  } else if (ashi == AshiType::Month) {
    f = {true, r.HeikinTrend[2], r.HeikinTurnMonth, r.SihyoMonth[0], r.SihyoMonth[1],
         r.KairiMonth, uint8_t(r.Parabolic & 16), uint8_t(r.Parabolic & 32)};
  }
  return f;
}

// ---- the indicator-condition screen ------------------------------------------------------------

namespace {

// Deviation bands of a choice: the chosen band alone, or with every deeper
// band of its side when cumulative. `bands` lists the side's bands deepest first.
uint32_t KairiMask(int32_t item, const std::vector<uint32_t>& bands, bool cumulative) {
  if (item < 1 || item > static_cast<int32_t>(bands.size())) return 0;
  if (!cumulative) return bands[item - 1];
  uint32_t m = 0;
  for (int32_t i = 0; i < item; ++i) m |= bands[i];
  return m;
}

// Index 1 or 2 of a two-choice group: the bit of the first or the second.
bool Pick(int32_t item, uint8_t field, uint8_t first, uint8_t second) {
  if (item == 1) return field & first;
  if (item == 2) return field & second;
  return true;
}

}  // namespace

bool IndicatorScreenPass(const MeigaraRecordType& r, const IndicatorScreenChoice& c, AshiType ashi) {
  // This must come before the test of present, which is false for yearly bars and would reject
  // every stock.
  if (ashi == AshiType::Year) return true;
  const SignalFields f = SignalFieldsOf(r, ashi);
  if (!f.present) return false;
  for (int32_t line = 0; line < 4; ++line) {
    const uint8_t up = uint8_t(1 << (2 * line)), down = uint8_t(2 << (2 * line));
    switch (c.Qvz[line]) {
      case 1: if (!(f.Trend & up)) return false; break;
      case 2: if (!(f.Trend & down)) return false; break;
      case 3: if (!(f.Turn & up)) return false; break;
      case 4: if (!(f.Turn & down)) return false; break;
      default: break;
    }
  }
  // The outer choices 1 and 4 read the extreme levels in byte A, the inner choices 2 and 3 the
  // plain side in byte B. The stochastics below are split the same way.
  switch (c.Rci) {
    case 1: if (!(f.A & 16)) return false; break;
    case 2: if (!(f.B & 16)) return false; break;
    case 3: if (!(f.B & 32)) return false; break;
    case 4: if (!(f.A & 32)) return false; break;
    default: break;
  }
  switch (c.Stcas) {
    case 1: if (!(f.A & 1)) return false; break;
    case 2: if (!(f.B & 1)) return false; break;
    case 3: if (!(f.B & 2)) return false; break;
    case 4: if (!(f.A & 2)) return false; break;
    default: break;
  }
  if (!Pick(c.ShortEnergy, f.A, 64, 128) || !Pick(c.LongEnergy, f.B, 64, 128)) return false;
  if (!Pick(c.ShortMidleCrox, f.A, 4, 8) || !Pick(c.MidleLongCrox, f.B, 4, 8)) return false;
  if (c.Parablic == 1 && !f.ParabolicBuy) return false;
  if (c.Parablic == 2 && !f.ParabolicSell) return false;
  // Only daily bars can accumulate bands; weekly and monthly bars match the chosen band alone,
  // whatever KairiSingleMode says.
  const bool cumulative = ashi == AshiType::Day && c.KairiSingleMode == 0;
  const struct {
    int32_t item;
    std::vector<uint32_t> bands;
  } kairi[] = {{c.ShortKairiMinus, {2, 1}},
               {c.ShortKairiPlus, {128, 64}},
               {c.MidleKairiMinus, {32, 16, 8, 4}},
               {c.MidleKairiPlus, {2048, 1024, 512, 256}}};
  for (const auto& k : kairi) {
    const uint32_t m = KairiMask(k.item, k.bands, cumulative);
    if (m != 0 && !(f.Kairi & m)) return false;
  }
  return true;
}

platform::Result<bool> RunIndicatorScreen(const IndicatorScreenChoice& c) {
  std::vector<int32_t> found;
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (IndicatorScreenPass(MeigaraList[i], c, CurAshi)) found.push_back(i);
  if (found.empty()) {
    NoStockMessage();
    return false;
  }
  if (c.Target >= 1 && c.Target <= 11) {
    const bool hoyu = c.Target <= 3;
    // Targets 1 to 3 become bits 0x20, 0x40 and 0x80 of Hoyu, and targets 4 to 11 bits 1 to 128 of
    // UserList.
    const uint8_t bit = hoyu ? uint8_t(0x20 << (c.Target - 1)) : uint8_t(1 << (c.Target - 4));
    auto field = [hoyu](MeigaraRecordType& r) -> uint8_t& { return hoyu ? r.Hoyu : r.UserList; };
    // The group changes in one save: in replace mode its old members go first.
    const platform::Status saved = MasterListChange(store::WholeListSubject(MeigaraListPath()), [&](MasterListImage& img) {
      // Clearing comes before marking, since a stock found may already be a member and would
      // otherwise lose its new mark.
      if (c.Replace) img.ForEach([&](MeigaraRecordType& r) { field(r) &= uint8_t(~bit); });
      for (int32_t i : found) {
        MeigaraRecordType r;
        int64_t at = 0;
        // The record is looked up by code because an index in a narrowed list is no position in
        // the master list. Only the group bit of the master's own record changes; a code it lacks
        // is skipped.
        if (img.Find(MeigaraList[i].Code, r, at)) {
          field(r) |= bit;
          img.Put(r);
        }
      }
    });
    if (!saved) return saved;  // the file and the list stay as they were
    // The list in memory repeats the change after the save has succeeded, and before ListKeepFound
    // makes the indexes in found stale.
    if (c.Replace)
      for (int32_t i = 1; i <= MeigaraCount; ++i) field(MeigaraList[i]) &= uint8_t(~bit);
    for (int32_t i : found) field(MeigaraList[i]) |= bit;
  }
  ListKeepFound(found);
  CurMeigaraIndex = 1;
  ChartDispAny();
  return true;
}

// ---- the narrowing commands ---------------------------------------------------------------------------

namespace {

constexpr uint32_t kKairiPlus = 64 | 128 | 256 | 512 | 1024 | 2048;
constexpr uint32_t kKairiMinus = 1 | 2 | 4 | 8 | 16 | 32;
// The 10 % bands 64 and 256 are left out: a stock with only bit 256 meets kKairiPlus but not this
// mask.
constexpr uint32_t kKairiPlus20 = 128 | 512 | 1024 | 2048;  // short above +20 %, middle above +20 %
constexpr uint32_t kKairiMinus20 = 2 | 8 | 16 | 32;         // short below -20 %, middle below -20 %

// Yearly bars have no signal fields, so nothing is found for them, while the indicator screen lets
// them all pass. The test is a plain function pointer, so the lambdas given to it cannot capture
// anything.
bool Narrow(bool (*test)(const SignalFields&), const char* text) {
  std::vector<int32_t> found;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const SignalFields f = SignalFieldsOf(MeigaraList[i], CurAshi);
    if (f.present && test(f)) found.push_back(i);
  }
  if (found.empty()) {
    // A question that gets no answer counts as no chart window, and the chart is then neither
    // cleared nor redrawn.
    const bool chart = nav::Ask(nav::ChartWindowExists).value_or(false);
    if (chart) ChartClear();
    NoStockMessage();
    if (chart) ChartDraw();  // the list is unchanged: its chart comes back
    return false;
  }
  ListKeepFound(found);
  CurMeigaraIndex = 1;
  // The text is appended, so narrowing twice shows both conditions in the subtitle.
  ListSubTitle += text;
  ChartDispAny();
  return true;
}

}  // namespace

// 全項目: energy (the long ratio), stochastics, deviation and RCI all on one side.
bool ShiborikomiAllPlus() {
  // Byte B holds the plain sides, so B = 1 + 16 + 64 = 81 with any positive deviation band passes.
  return Narrow([](const SignalFields& f) { return (f.B & 1) && (f.B & 16) && (f.B & 64) && (f.Kairi & kKairiPlus); },
                ",　（エネルギ＞０、ストキャス＞５０、乖離率＞０、ＲＣＩ＞０）");
}
bool ShiborikomiAllMinus() {
  return Narrow(
      [](const SignalFields& f) { return (f.B & 2) && (f.B & 32) && (f.B & 128) && (f.Kairi & kKairiMinus); },
      ",　（エネルギ＜０、ストキャス＜５０、乖離率＜０、ＲＣＩ＜０）");
}
bool ShiborikomiAnyOnePlus() {
  // This reads the extreme levels and the short/middle cross in byte A and ignores deviation. It
  // is therefore no wider form of ShiborikomiAllPlus: a stock with B = 81 and A = 0 can pass that
  // one and fail here.
  return Narrow([](const SignalFields& f) { return (f.A & (1 | 4 | 16 | 64)) != 0; }, ",（何れか＋）");
}
bool ShiborikomiAnyOneMinus() {
  return Narrow([](const SignalFields& f) { return (f.A & (2 | 8 | 32 | 128)) != 0; }, ",　（何れかー）");
}
bool ShiborikomiStcasPlus() {
  return Narrow([](const SignalFields& f) { return (f.A & 1) != 0; }, ",　（ストキャス＞８０）");
}
bool ShiborikomiStcasMinus() {
  return Narrow([](const SignalFields& f) { return (f.A & 2) != 0; }, ",　（ストキャス＜２０）");
}
bool ShiborikomiKairiPlus() {
  return Narrow([](const SignalFields& f) { return (f.Kairi & kKairiPlus20) != 0; }, ",　（乖離率＞＋２０）");
}
bool ShiborikomiKairiMinus() {
  return Narrow([](const SignalFields& f) { return (f.Kairi & kKairiMinus20) != 0; }, ",　（乖離率＜ー２０）");
}
bool ShiborikomiRciPlus() {
  return Narrow([](const SignalFields& f) { return (f.A & 16) != 0; }, ",　（ＲＣＩ＞８０）");
}
bool ShiborikomiRciMinus() {
  return Narrow([](const SignalFields& f) { return (f.A & 32) != 0; }, ",　（ＲＣＩ＜ー８０）");
}
bool ShiborikomiLongRed() {
  return Narrow([](const SignalFields& f) { return (f.Trend & 16) != 0; }, ",　（長期赤線）");
}
bool ShiborikomiLongBlue() {
  return Narrow([](const SignalFields& f) { return (f.Trend & 32) != 0; }, ",　（長期青線）");
}
bool ShiborikomiMiddleRed() {
  return Narrow([](const SignalFields& f) { return (f.Trend & 4) != 0; }, ",　（中期赤線）");
}
bool ShiborikomiMiddleBlue() {
  return Narrow([](const SignalFields& f) { return (f.Trend & 8) != 0; }, ",　（中期青線）");
}
bool ShiborikomiShortBtmHit() {
  return Narrow([](const SignalFields& f) { return (f.Turn & 1) != 0; }, ",　（短期底打）");
}
bool ShiborikomiShortHeadHit() {
  return Narrow([](const SignalFields& f) { return (f.Turn & 2) != 0; }, ",　（短期頭打）");
}
// The middle/long crosses, as the digit key's question names them.
bool ShiborikomiGoldenCross() {
  // Bit 4 of byte B is the middle/long cross; the same bit in byte A is the short/middle one.
  return Narrow([](const SignalFields& f) { return (f.B & 4) != 0; }, ",　（ゴールデンクロス）");
}
bool ShiborikomiDeadCross() {
  return Narrow([](const SignalFields& f) { return (f.B & 8) != 0; }, ",　（デッドクロス）");
}

// The digit is the index into both tables, so the empty entry for 3 must stay to keep later keys
// in place. Digit 3 returns false with null pointers in out; a digit outside 0 to 9 leaves out
// untouched.
bool NarrowingKeyOf(int32_t digit, bool shift, NarrowingKey& out) {
  static const NarrowingKey plain[10] = {
      {"銘柄の絞込み（ＱＶＺ中期長期ゴールデンクロス）", ShiborikomiGoldenCross},
      {"銘柄の絞込み（全項目が－）", ShiborikomiAllMinus},
      {"銘柄の絞込み（項目何れかが－）", ShiborikomiAnyOneMinus},
      {nullptr, nullptr},
      {"銘柄の絞込み（ストキャスが基準２０割れ）", ShiborikomiStcasMinus},
      {"銘柄の絞込み（乖離率が基準－２０割れ）", ShiborikomiKairiMinus},
      {"銘柄の絞込み（ＲＣＩが基準－８０割れ）", ShiborikomiRciMinus},
      {"銘柄の絞込み（ＱＶＺ長期赤色）", ShiborikomiLongRed},
      {"銘柄の絞込み（ＱＶＺ中期赤色）", ShiborikomiMiddleRed},
      {"銘柄の絞込み（ＱＶＺ短期底打ち）", ShiborikomiShortBtmHit},
  };
  // Shift gives the opposite condition, not always the positive one: digit 1 turns from minus to
  // plus, but digit 7 from long red to long blue.
  static const NarrowingKey shifted[10] = {
      {"銘柄の絞込み（ＱＶＺ中期長期デッドクロス）", ShiborikomiDeadCross},
      {"銘柄の絞込み（全項目が＋）", ShiborikomiAllPlus},
      {"銘柄の絞込み（項目何れかが＋）", ShiborikomiAnyOnePlus},
      {nullptr, nullptr},
      {"銘柄の絞込み（ストキャスが基準８０超え）", ShiborikomiStcasPlus},
      {"銘柄の絞込み（乖離率が基準＋２０超え）", ShiborikomiKairiPlus},
      {"銘柄の絞込み（ＲＣＩが基準＋８０超え）", ShiborikomiRciPlus},
      {"銘柄の絞込み（ＱＶＺ長期青色）", ShiborikomiLongBlue},
      {"銘柄の絞込み（ＱＶＺ中期青色）", ShiborikomiMiddleBlue},
      {"銘柄の絞込み（ＱＶＺ短期頭打ち）", ShiborikomiShortHeadHit},
  };
  if (digit < 0 || digit > 9) return false;
  out = shift ? shifted[digit] : plain[digit];
  return out.command != nullptr;
}
