// Which settings field each control of the settings window edits.
#include <cstddef>

#include "settings/TeisuSetCore.h"
#include "store/TeisuIO.h"

namespace {

using K = TeisuCtlKind;

// Offsets are kept in 16 bits with -1 meaning "none", so the whole record has to stay below 32768
// bytes. The casts here and in TO and AO would wrap a larger offset silently instead of failing to
// compile.
constexpr int16_t kAshi = static_cast<int16_t>(offsetof(TeisuRecordType, Ashi));
// Distance between the blocks of two neighbouring bar kinds. Ashi() steps by it, so the same
// member is reached in the daily, weekly and monthly block.
constexpr int16_t kAshiSize = static_cast<int16_t>(sizeof(AshiTeisuRecordType));

// TO gives an offset from the start of the record, AO one from the start of a bar-kind block. An
// AO value means nothing to TeisuFieldGet until kAshi has been added, which Ashi() does. offsetof
// is guaranteed only for standard-layout types, so both records have to remain such types.
#define TO(f) static_cast<int16_t>(offsetof(TeisuRecordType, f))
#define AO(f) static_cast<int16_t>(offsetof(AshiTeisuRecordType, f))

// The same field on every tab.
constexpr TeisuField Common(int16_t off, uint8_t size, uint32_t bit = 0) {
  // All tabs share one storage place, so a value edited on the daily tab is also the value of the
  // weekly, monthly and yearly tabs.
  return {{off, off, off, off}, size, {bit, bit, bit, bit}, false};
}
// The same field on the daily, weekly and monthly tabs only.
constexpr TeisuField Common3(int16_t off, uint8_t size, uint32_t bit = 0) {
  // The -1 and the zero bit on the last tab are what TeisuFieldOffset and TeisuFieldBit report for
  // a control that does not exist on the yearly tab.
  return {{off, off, off, -1}, size, {bit, bit, bit, 0}, false};
}
// One element per bar kind, `step` bytes apart; `year` on the yearly tab.
constexpr TeisuField Kinds(int16_t off, int16_t step, uint8_t size, uint32_t bit = 0, int16_t year = -1,
                           uint32_t yearBit = 0) {
  // With step 8 and size 4 the tabs read bytes off+0..3, off+8..11 and off+16..19, and the four
  // bytes between belong to something else. The yearly place is never derived from the step: it is
  // passed as an offset of its own, or stays -1.
  return {{off, static_cast<int16_t>(off + step), static_cast<int16_t>(off + 2 * step), year},
          size,
          {bit, bit, bit, yearBit},
          false};
}
// A field of the per-bar-kind block.
constexpr TeisuField Ashi(int16_t inBlock, uint8_t size, uint32_t bit = 0, int16_t year = -1) {
  // Only `inBlock` is moved by kAshi. `year` goes through unchanged, so it must already be an
  // offset from the start of the record, as TO(MvaYear) is for the short average.
  return Kinds(static_cast<int16_t>(kAshi + inBlock), kAshiSize, size, bit, year);
}
// Three separate fields for Day, Week, Month.
constexpr TeisuField Three(int16_t d, int16_t w, int16_t m, uint8_t size, uint32_t bit = 0, int16_t year = -1,
                           uint32_t yearBit = 0) {
  // For day, week and month values that do not lie at equal distances, where Kinds would compute a
  // wrong address.
  return {{d, w, m, year}, size, {bit, bit, bit, yearBit}, false};
}
// A bit that differs by bar kind in one byte.
constexpr TeisuField BitByKind(int16_t off, uint32_t d, uint32_t w, uint32_t m) {
  // The offset is the same on the three tabs and only the mask changes, so a store must replace
  // its own bit and keep the others, or ticking a box on one tab would alter the other bar kinds.
  return {{off, off, off, -1}, 1, {d, w, m, 0}, false};
}
// An array over the eight presets; bit 0 = the preset's own bit.
constexpr TeisuField Preset(int16_t off, uint8_t size, uint32_t bit = 0) {
  // The four entries are equal because the index here is a preset 0..7, not a tab. `off` is the
  // place of the first preset, and byPreset tells the lookup to go on from there.
  return {{off, off, off, off}, size, {bit, bit, bit, bit}, true};
}

// The switch byte of the monthly block, at index 2 of the bar-kind blocks. The yearly tab has no
// block of its own in this table and borrows bit 64 of this byte for its average switch.
constexpr int16_t kMonthOsc = static_cast<int16_t>(kAshi + 2 * kAshiSize + AO(OscFlags));

const char* const kThick = "太線";
const char* const kThin = "細線";

// Adds one control to the table.
struct Adder {
  // A reference to the vector that Build() owns, so an Adder must not outlive it. It is also why
  // the const call operator can still append.
  std::vector<TeisuControlDef>& v;
  void operator()(const char* name, K kind, uint8_t page, TeisuField f, const char* on = nullptr,
                  const char* off = nullptr, const char* rest = nullptr, uint8_t flags = 0) const {
    // The braces fill TeisuControlDef by position, so a member inserted or moved in that struct
    // has to be followed here. Several members are plain strings, and a swap among them would
    // still compile.
    v.push_back(TeisuControlDef{name, kind, page, f, on, off, rest, flags});
  }
};

// A colour control and its field.
struct Clr {
  // Must be the exact component name, since TeisuControlFind compares the whole string.
  const char* name;
  int16_t off;
};

// 指標１: the moving averages and the volume average: periods, switches, kinds, bases
// and line widths.
void Shihyo1Averages(const Adder& add) {
  const uint8_t p1 = PageShihyo1;
  // Four-byte values lying eight bytes apart: day at +0, week at +8, month at +16. MVAUltraLong
  // and the high-low periods of 指標２ are laid out the same way.
  add("MVAUltraShort", K::Period, p1, Kinds(TO(MvaUltraShort), 8, 4));
  // The short average is the one period of this page that exists on the yearly tab. Its yearly
  // value is a separate record field, while the other three tabs read the bar-kind blocks.
  add("MVAShort", K::Period, p1, Ashi(AO(MvaShort), 4, 0, TO(MvaYear)));
  add("MVAMiddle", K::Period, p1, Ashi(AO(MvaMiddle), 4));
  add("MVALong", K::Period, p1, Ashi(AO(MvaLong), 4));
  add("MVASuper", K::Period, p1, Ashi(AO(MvaSuper), 4));
  add("MVAUltraLong", K::Period, p1, Kinds(TO(MvaUltraLong), 8, 4));
  // One byte for each bar kind, so a stored value cannot exceed 255, unlike the four-byte periods
  // above.
  add("EditVol", K::Period, p1, Kinds(TO(VolAvPeriod), 1, 1));
  // The switches of the six averages share one byte per bar kind, in bits 1 to 32 from ultra short
  // to ultra long. The EMA and line-width buttons below use the same bit order in their own bytes.
  const int16_t mvaD = TO(MvaFlagsDay), mvaW = TO(MvaFlagsWeek), mvaM = TO(MvaFlagsMonth);
  add("CheckBoxMvaUltraShort", K::Check, p1, Three(mvaD, mvaW, mvaM, 1, 1));
  // On the yearly tab both the place and the bit change: bit 2 of the average switches becomes bit
  // 64 of the monthly OscFlags. Code that tests this switch must therefore ask for offset and bit
  // with the same tab.
  add("CheckMvaShort", K::Check, p1, Three(mvaD, mvaW, mvaM, 1, 2, kMonthOsc, 64));
  add("CheckMvaMiddle", K::Check, p1, Three(mvaD, mvaW, mvaM, 1, 4));
  add("CheckMvaLong", K::Check, p1, Three(mvaD, mvaW, mvaM, 1, 8));
  add("CheckMvaSuper", K::Check, p1, Three(mvaD, mvaW, mvaM, 1, 16));
  add("CheckBoxMvaUltraLong", K::Check, p1, Three(mvaD, mvaW, mvaM, 1, 32));
  // One byte serves the three bar kinds here: 1 for day, 2 for week and 4 for month.
  add("CheckBoxVol", K::Check, p1, BitByKind(TO(VolAvFlags), 1, 2, 4));
  const char* ema = "EMA";
  const char* simple = "単純";
  // The EMA choice is a single byte for all tabs, so switching an average to EMA on the weekly tab
  // switches it on the daily, monthly and yearly tabs too.
  add("MVAUltraShortEMA", K::Toggle, p1, Common(TO(MvaEmaFlags), 1, 1), ema, simple);
  add("MVAShortEMA", K::Toggle, p1, Common(TO(MvaEmaFlags), 1, 2), ema, simple);
  add("MVAMiddleEMA", K::Toggle, p1, Common(TO(MvaEmaFlags), 1, 4), ema, simple);
  add("MVALongEMA", K::Toggle, p1, Common(TO(MvaEmaFlags), 1, 8), ema, simple);
  add("MVASuperEMA", K::Toggle, p1, Common(TO(MvaEmaFlags), 1, 16), ema, simple);
  add("MVAUltraLongEMA", K::Toggle, p1, Common(TO(MvaEmaFlags), 1, 32), ema, simple);
  // Day and week are neighbouring bytes, but the monthly byte is a field of its own, so the basis
  // of the two ultra averages needs Three instead of Kinds.
  const int16_t ubD = TO(MvaUltraBasis), ubW = static_cast<int16_t>(ubD + 1), ubM = TO(MvaUltraBasisMonth);
  const char* hi = "最高値";
  const char* lo = "最安値";
  add("ButtonMVAUltraShort", K::Basis, p1, Three(ubD, ubW, ubM, 1, 1), hi, lo, " 終値");
  // A basis has three states and takes two bits, so the masks of neighbouring averages are two
  // bits apart: 1, 4, 16 and 64. These four fill the byte completely, and a mask of 2 or 8 for a
  // further button would fall into another average's state.
  add("ButonMVAShort", K::Basis, p1, Kinds(TO(MvaBasis), 1, 1, 1, TO(MvaBasisYear), 1), hi, lo, " 終値");
  add("ButonMVAMiddle", K::Basis, p1, Kinds(TO(MvaBasis), 1, 1, 4), hi, lo, "終値");
  add("ButonMVALong", K::Basis, p1, Kinds(TO(MvaBasis), 1, 1, 16), hi, lo, "終値");
  add("ButonMVASuper", K::Basis, p1, Kinds(TO(MvaBasis), 1, 1, 64), hi, lo, "終値");
  add("ButtonMVAUltraLong", K::Basis, p1, Three(ubD, ubW, ubM, 1, 4), hi, lo, "終値");
  // MvaBold begins with the weekly byte and the monthly one follows it; the daily byte is the
  // separate MvaBoldDay. Reading MvaBold as day, week, month would shift every line width by one
  // bar kind.
  const int16_t boldD = TO(MvaBoldDay), boldW = TO(MvaBold), boldM = static_cast<int16_t>(boldW + 1);
  add("ButtonLineFutoUltraShort", K::Toggle, p1, Three(boldD, boldW, boldM, 1, 1), kThick, kThin);
  add("ButtonLineFutoShort", K::Toggle, p1, Three(boldD, boldW, boldM, 1, 2), kThick, kThin);
  add("ButtonLineFutoMiddle", K::Toggle, p1, Three(boldD, boldW, boldM, 1, 4), kThick, kThin);
  add("ButtonLineFutoLong", K::Toggle, p1, Three(boldD, boldW, boldM, 1, 8), kThick, kThin);
  add("ButtonLineFutoSuper", K::Toggle, p1, Three(boldD, boldW, boldM, 1, 16), kThick, kThin);
  add("ButtonLineFutoUltraLong", K::Toggle, p1, Three(boldD, boldW, boldM, 1, 32), kThick, kThin);
  // These two widths are common to all tabs and share LineBoldFlags, so a store has to leave the
  // remaining bits of that byte as they are.
  add("ButtonSihyosenBold", K::Toggle, p1, Common(TO(LineBoldFlags), 1, 8), "指標線太線", "指標線細線");
  add("ButtonSignalLineBold", K::Toggle, p1, Common(TO(LineBoldFlags), 1, 64), "シグナル線太線", "シグナル線細線");
}

// 指標１: the colours (common to every bar kind).
void Shihyo1Colours(const Adder& add) {
  const uint8_t p1 = PageShihyo1;
  // Colours are four bytes each, so +4, +8 and +12 are the second, third and fourth element of an
  // array. For the averages the elements run short, middle, long, super: ClrMVALongUp is element 2
  // of ClrMvaUp, at +8. The ultra short and ultra long colours are fields outside those arrays.
  const Clr colours1[] = {
      {"ClrMVAUltraShortUp", TO(ClrMvaUltraShortUp)}, {"ClrMVAUltraShortDown", TO(ClrMvaUltraShortDown)},
      {"ClrMVAShortUp", TO(ClrMvaUp)},                {"ClrMVAMiddleUp", static_cast<int16_t>(TO(ClrMvaUp) + 4)},
      {"ClrMVALongUp", static_cast<int16_t>(TO(ClrMvaUp) + 8)},
      {"ClrMVASuperUp", static_cast<int16_t>(TO(ClrMvaUp) + 12)},
      {"ClrMVAShortDown", TO(ClrMvaDown)},            {"ClrMVAMiddleDown", static_cast<int16_t>(TO(ClrMvaDown) + 4)},
      {"ClrMVALongDown", static_cast<int16_t>(TO(ClrMvaDown) + 8)},
      {"ClrMVASuperDown", static_cast<int16_t>(TO(ClrMvaDown) + 12)},
      {"ClrMVAUltraLongUp", TO(ClrMvaUltraLongUp)},   {"ClrMVAUltraLongDown", TO(ClrMvaUltraLongDown)},
      {"ClrVolAv", TO(ClrVolAv)},
      {"ClrKairiShort", TO(ClrKairi)},                {"ClrKairiMiddle", static_cast<int16_t>(TO(ClrKairi) + 4)},
      {"ClrKairiLong", static_cast<int16_t>(TO(ClrKairi) + 8)},
      {"ClrKairiSuper", static_cast<int16_t>(TO(ClrKairi) + 12)},
      {"ClrKairiTopMrgn", TO(ClrKairiMrgn)},          {"ClrKairiUeMrgn", static_cast<int16_t>(TO(ClrKairiMrgn) + 4)},
      {"ClrKairiShitaMrgn", static_cast<int16_t>(TO(ClrKairiMrgn) + 8)},
      {"ClrKairiBtmMrgn", static_cast<int16_t>(TO(ClrKairiMrgn) + 12)},
      {"ClrVR", TO(ClrVr)},                           {"ClrVRUeMrgn", TO(ClrVrMrgn)},
      {"ClrVRShitaMrgn", static_cast<int16_t>(TO(ClrVrMrgn) + 4)},
      {"ClrEnergyShort", TO(ClrEnergy)},              {"ClrEnergyLong", static_cast<int16_t>(TO(ClrEnergy) + 4)},
      {"ClrEnergyUeMrgn", TO(ClrEnergyMrgn)},
      {"ClrEnergyShitaMrgn", static_cast<int16_t>(TO(ClrEnergyMrgn) + 4)},
      {"ClrRCIShort", TO(ClrRci)},                    {"ClrRCIMiddle", static_cast<int16_t>(TO(ClrRci) + 4)},
      {"ClrRCILong", static_cast<int16_t>(TO(ClrRci) + 8)},
      {"ClrRCISuper", static_cast<int16_t>(TO(ClrRci) + 12)},
      {"ClrRCIUeMrgn", TO(ClrRciMrgn)},               {"ClrRCIShitaMrgn", static_cast<int16_t>(TO(ClrRciMrgn) + 4)},
      {"ClrStcasShortFast", TO(ClrStcas)},            {"ClrStcasShortSlow", static_cast<int16_t>(TO(ClrStcas) + 4)},
      {"ClrStcasLongFast", static_cast<int16_t>(TO(ClrStcas) + 8)},
      {"ClrStcasLongSlow", static_cast<int16_t>(TO(ClrStcas) + 12)},
      {"ClrStcasUeMrgn", TO(ClrStcasMrgn)},
      {"ClrStcasShitaMrgn", static_cast<int16_t>(TO(ClrStcasMrgn) + 4)},
      {"ClrRSI", TO(ClrRsi)},                         {"ClrRSIUeMrgn", TO(ClrRsiMrgn)},
      {"ClrRSIShitaMrgn", static_cast<int16_t>(TO(ClrRsiMrgn) + 4)},
      {"ClrRSIBolinger", TO(ClrRsiBollinger)},        {"ClrRSIPercntB", TO(ClrRsiPercentB)},
  };
  // Common, not Common3: the colours also exist on the yearly tab, where the short average is
  // still drawn from the same values.
  for (const Clr& c : colours1) add(c.name, K::Colour, p1, Common(c.off, 4));
}

// 指標１: the oscillator panes: switches, periods and margins.
void Shihyo1Panes(const Adder& add) {
  const uint8_t p1 = PageShihyo1;
  // These are offsets inside a bar-kind block, not in the record, and may be passed to Ashi()
  // only.
  const int16_t kairi = AO(KairiFlags), osc = AO(OscFlags);
  add("CheckKairiShort", K::Check, p1, Ashi(kairi, 1, 2));
  add("CheckKairiMiddle", K::Check, p1, Ashi(kairi, 1, 4));
  add("CheckKairiLong", K::Check, p1, Ashi(kairi, 1, 8));
  // This box and CheckSeiryokuShort name the same bit, 16 of KairiFlags. The flag on each row is
  // what lets the click and display code keep the two lines apart, so neither row may lose its
  // flag.
  add("CheckKairiSuper", K::Check, p1, Ashi(kairi, 1, 16), nullptr, nullptr, nullptr, CtlKairiSuper);
  add("CheckSeiryokuShort", K::Check, p1, Ashi(kairi, 1, 16), nullptr, nullptr, nullptr, CtlSeiryokuShort);
  add("CheckSeiryokuLong", K::Check, p1, Ashi(kairi, 1, 32));
  // Bits 1 to 8 of OscFlags belong to these four switches. In the monthly block the same byte also
  // carries bit 64, the yearly average switch, so writing the byte as a whole would lose that
  // setting.
  add("CheckVR", K::Check, p1, Ashi(osc, 1, 1));
  add("CheckRSI", K::Check, p1, Ashi(osc, 1, 2));
  add("CheckEnergyShort", K::Check, p1, Ashi(osc, 1, 4));
  add("CheckEnergyLong", K::Check, p1, Ashi(osc, 1, 8));
  const int16_t rciD = TO(RciFlagsDay), rciW = TO(RciFlagsWeek), rciM = TO(RciFlagsMonth);
  // The RCI switches are three separately named bytes, one per bar kind, whereas the Stcas
  // switches below are consecutive bytes. That is the reason for Three here and Kinds there.
  add("CheckRCIShort", K::Check, p1, Three(rciD, rciW, rciM, 1, 1));
  add("CheckRCIMiddle", K::Check, p1, Three(rciD, rciW, rciM, 1, 2));
  add("CheckRCILong", K::Check, p1, Three(rciD, rciW, rciM, 1, 4));
  add("CheckRCISuper", K::Check, p1, Three(rciD, rciW, rciM, 1, 8));
  // Bits 1, 2 and 4 are the short group (the pair, its fast line, its slow line) and 8, 16 and 32
  // the long group in the same order.
  add("CheckStcasShort", K::Check, p1, Kinds(TO(StcasFlags), 1, 1, 1));
  add("CheckStcasShortFast", K::Check, p1, Kinds(TO(StcasFlags), 1, 1, 2));
  add("CheckStcasShortSlow", K::Check, p1, Kinds(TO(StcasFlags), 1, 1, 4));
  add("CheckStcasLong", K::Check, p1, Kinds(TO(StcasFlags), 1, 1, 8));
  add("CheckStcasLongFast", K::Check, p1, Kinds(TO(StcasFlags), 1, 1, 16));
  add("CheckStcasLongSlow", K::Check, p1, Kinds(TO(StcasFlags), 1, 1, 32));
  add("VR", K::Period, p1, Ashi(AO(VrPeriod), 4));
  add("RSI", K::Period, p1, Ashi(AO(RsiPeriod), 4));
  add("EnergyShort", K::Period, p1, Ashi(AO(EnergyShort), 4));
  add("EnergyLong", K::Period, p1, Ashi(AO(EnergyLong), 4));
  add("RCIShort", K::Period, p1, Ashi(AO(RciShort), 4));
  add("RCIMiddle", K::Period, p1, Ashi(AO(RciMiddle), 4));
  add("RCILong", K::Period, p1, Ashi(AO(RciLong), 4));
  add("RCISuper", K::Period, p1, Ashi(AO(RciSuper), 4));
  add("StcasShort", K::Period, p1, Ashi(AO(StcasShort), 4));
  add("StcasLong", K::Period, p1, Ashi(AO(StcasLong), 4));
  // Single bytes outside the bar-kind blocks, unlike the periods just above, so they are addressed
  // with TO and a step of one.
  add("SeiryokuShort", K::Period, p1, Kinds(TO(SeiryokuShort), 1, 1));
  add("SeiryokuLong", K::Period, p1, Kinds(TO(SeiryokuLong), 1, 1));
  // margins: the lower boxes of the deviation, energy and RCI panes only show the upper ones negated
  add("KairiTopMrgn", K::Margin, p1, Common3(TO(KairiTopMrgn), 1));
  // The four deviation boxes stand on two stored bytes: top with bottom, and upper with lower.
  // With 10 stored in KairiTopMrgn the top box shows 10 and the bottom box -10, so an edit of one
  // box also changes the text of its partner.
  add("KairiUeMargn", K::Margin, p1, Common3(TO(KairiUeMrgn), 1));
  add("KairiSitaMrgn", K::Margin, p1, Common3(TO(KairiUeMrgn), 1));
  add("KairiBtmMrgn", K::Margin, p1, Common3(TO(KairiTopMrgn), 1));
  // VR and RSI keep their upper and lower margin in separate fields, so neither box can be worked
  // out from the other.
  add("VRUemrgnEdt", K::Margin, p1, Common3(TO(VrUeMrgn), 4));
  add("VRShitamrgnEdt", K::Margin, p1, Common3(TO(VrShitaMrgn), 4));
  add("RSIUemrgnEdt", K::Margin, p1, Common3(TO(RsiUeMrgn), 4));
  add("RSIShitamrgnEdt", K::Margin, p1, Common3(TO(RsiShitaMrgn), 4));
  add("EnergyUemrgnEdt", K::Margin, p1, Common3(TO(EnergyMrgn), 4));
  add("EnergyShitamrgnEdt", K::Margin, p1, Common3(TO(EnergyMrgn), 4));
  add("RCIUemrgnEdt", K::Margin, p1, Common3(TO(RciMrgn), 4));
  add("RCIShitamrgnEdt", K::Margin, p1, Common3(TO(RciMrgn), 4));
  // Both boxes point at the one StcasMrgn value, yet this pane is not among the negated ones, so
  // the sign rule of the deviation, energy and RCI boxes must not be carried over to it.
  add("StcasUemrgnEdt", K::Margin, p1, Common3(TO(StcasMrgn), 4));
  add("StcasShitamrgnEdt", K::Margin, p1, Common3(TO(StcasMrgn), 4));
}

// 指標２: momentum, rate of change, MACD, DMI, Bollinger bands, high-low lines and the
// parabolic: periods, switches, line widths and colours.
void Shihyo2(const Adder& add) {
  const uint8_t p2 = PageShihyo2;
  // The step is fixed at one byte, so this helper fits only one-byte values. A four-byte field
  // passed to it would overlap its neighbour on the next tab, which is why the high-low periods
  // use Kinds with step 8.
  auto kinds3 = [](int16_t off, uint8_t size, uint32_t bit = 0) { return Kinds(off, 1, size, bit); };
  add("MomentmEdit", K::Period, p2, kinds3(TO(MomentumPeriod), 1));
  add("MomentmEMSEdit", K::Period, p2, kinds3(TO(MomentumEma), 1));
  add("SROCEdit", K::Period, p2, kinds3(TO(SrocPeriod), 1));
  add("SROCCalEdit", K::Period, p2, kinds3(TO(SrocEma), 1));
  add("MACDShortEdit", K::Period, p2, kinds3(TO(MacdShort), 1));
  add("MACDLongEdit", K::Period, p2, kinds3(TO(MacdLong), 1));
  // Unlike the MACD periods before them, the two signal periods are stored once, and a change on
  // one tab holds for day, week and month.
  add("MACDSgnlEdit", K::Period, p2, Common3(TO(MacdSignal), 1));
  add("MACDhistSgnlEdit", K::Period, p2, Common3(TO(MacdHistSignal), 1));
  add("DMIEdit", K::Period, p2, kinds3(TO(DmiPeriod), 1));
  add("BolingerEdit", K::Period, p2, kinds3(TO(BollingerPeriod), 1));
  add("HighLowShort", K::Period, p2, Kinds(TO(HighLowShort), 8, 4));
  add("HighLowLong", K::Period, p2, Kinds(TO(HighLowLong), 8, 4));
  add("FiveMonthHigh", K::Period, p2, Common3(TO(FiveMonthHigh), 4));
  add("FiveMonthLow", K::Period, p2, Common3(TO(FiveMonthLow), 4));
  add("ParabolicStep", K::Period, p2, Common3(TO(ParabolicStep), 4));
  add("ParabolicLimit", K::Period, p2, Common3(TO(ParabolicLimit), 4));
  // Two bits per bar kind in one byte: short takes 1, 4, 16 and long 2, 8, 32. The long line on
  // the weekly tab, for example, is bit 8.
  add("CheckHighLowShort", K::Check, p2, BitByKind(TO(HighLowFlags), 1, 4, 16));
  add("CheckHighLowLong", K::Check, p2, BitByKind(TO(HighLowFlags), 2, 8, 32));
  // BaiBaiLineFlags is shared between two pages. Bits 1, 4 and 32 are edited here, bits 2, 64 and
  // 128 on 売買指標, so a new switch on either page has to avoid the bits of both.
  add("CheckTenYear", K::Check, p2, Common3(TO(BaiBaiLineFlags), 4, 1));
  add("CheckSimDate", K::Check, p2, Common3(TO(BaiBaiLineFlags), 4, 4));
  add("CheckBoxRecicator", K::Check, p2, Common3(TO(BaiBaiLineFlags), 4, 32));
  add("CheckDIPlus", K::Check, p2, Common3(TO(DmiFlags), 4, 1));
  add("CheckDIMins", K::Check, p2, Common3(TO(DmiFlags), 4, 2));
  add("CheckADX", K::Check, p2, Common3(TO(DmiFlags), 4, 4));
  add("CheckADXR", K::Check, p2, Common3(TO(DmiFlags), 4, 8));
  add("CheckBolinger0", K::Check, p2, Common3(TO(BollingerFlags), 1, 1));
  add("CheckBolingerHalf", K::Check, p2, Common3(TO(BollingerFlags), 1, 2));
  add("CheckBolinger1", K::Check, p2, Common3(TO(BollingerFlags), 1, 4));
  add("CheckBolinger2", K::Check, p2, Common3(TO(BollingerFlags), 1, 8));
  add("CheckBolinger3", K::Check, p2, Common3(TO(BollingerFlags), 1, 16));
  // Bold buttons store a whole byte, not a bit, and the flags decide how an unexpected value is
  // shown. A stored 2 leaves the caption of this button as it was, while the two PnF buttons below
  // show 太線 for it.
  add("ButtonMACDHistBold", K::Bold, p2, Common3(TO(MacdHistBold), 1), kThick, kThin, nullptr, CtlBoldExact);
  add("ButnElderLineBold", K::Bold, p2, Common3(TO(ElderBold), 1), kThick, kThin);
  add("ButtonPnFBold", K::Bold, p2, Common3(TO(PnFBold), 1), kThick, kThin, nullptr, CtlBoldNonZero);
  add("ButtonPnFLiniaBold", K::Bold, p2, Common3(TO(PnFLiniaBold), 1), kThick, kThin, nullptr, CtlBoldNonZero);
  add("ButnFiveMonth", K::Bold, p2, Common3(TO(FiveMonthBold), 1), kThick, kThin);
  // The dots and the line of the parabolic are two independent three-state choices in one byte,
  // starting at bits 1 and 4. The captions are given in the order thin, thick, none, although a
  // click runs from none to thin to thick.
  add("ButnParabolicLine", K::Parabolic, p2, Common3(TO(ParabolicStyle), 1, 1), "細点", "太点", " (点)");
  add("ButnParabolicLine2", K::Parabolic, p2, Common3(TO(ParabolicStyle), 1, 4), "細線", "太線", " (線)");
  const Clr colours2[] = {
      {"ClrMomentmUp", TO(ClrMomentum)},       {"ClrMomentmDown", static_cast<int16_t>(TO(ClrMomentum) + 4)},
      {"ClrMomentmEMS", TO(ClrMomentumEma)},   {"ClrROCUp", TO(ClrRoc)},
      {"ClrROCDown", static_cast<int16_t>(TO(ClrRoc) + 4)},
      {"ClrROCEMS", TO(ClrRocEma)},            {"ClrSROCUp", TO(ClrSroc)},
      {"ClrSROCDown", static_cast<int16_t>(TO(ClrSroc) + 4)},
      {"ClrParabolic", TO(ClrParabolic)},      {"ClrMACDUp", TO(ClrMacd)},
      {"ClrMACDDown", static_cast<int16_t>(TO(ClrMacd) + 4)},
      {"ClrMACDSgnl", TO(ClrMacdSignal)},      {"ClrMACDHistUp", TO(ClrMacdHist)},
      {"ClrMACDHistDown", static_cast<int16_t>(TO(ClrMacdHist) + 4)},
      {"ClrDIPlus", TO(ClrDmi)},               {"ClrDIMins", static_cast<int16_t>(TO(ClrDmi) + 4)},
      {"ClrADX", static_cast<int16_t>(TO(ClrDmi) + 8)},
      {"ClrADXR", static_cast<int16_t>(TO(ClrDmi) + 12)},
      {"ClrElderBullUp", TO(ClrElder)},        {"ClrElderBullDown", static_cast<int16_t>(TO(ClrElder) + 4)},
      {"ClrElderBearUp", static_cast<int16_t>(TO(ClrElder) + 8)},
      {"ClrElderBearDown", static_cast<int16_t>(TO(ClrElder) + 12)},
      {"ClrBolingerHojyo1", TO(ClrBollingerHojyo)},
      {"ClrBolingerHojyo2", static_cast<int16_t>(TO(ClrBollingerHojyo) + 4)},
      {"ClrBolingerHojyo3", static_cast<int16_t>(TO(ClrBollingerHojyo) + 8)},
      {"ClrBolingerHojyo4", static_cast<int16_t>(TO(ClrBollingerHojyo) + 12)},
  };
  // With Common3 these colours have no place on the yearly tab, in contrast to those of 指標１. No
  // control of this page has one there.
  for (const Clr& c : colours2) add(c.name, K::Colour, p2, Common3(c.off, 4));
  const char* bollinger[] = {"ClrBolinger0", "ClrBolingerHalf", "ClrBolinger1", "ClrBolinger2", "ClrBolinger3"};
  // The position in the name list is the element of ClrBollinger: ClrBolinger1 is at index 2 and
  // so at +8. Reordering the names would attach the stored colours to other lines.
  for (int i = 0; i < 5; ++i)
    add(bollinger[i], K::Colour, p2, Common3(static_cast<int16_t>(TO(ClrBollinger) + 4 * i), 4), nullptr, nullptr,
        nullptr, CtlZeroShowsBlue);
}

// 表示設定: the panes, their heights and the overlays of each display preset, and the
// bar kinds it applies to.
void Hyoji(const Adder& add) {
  const uint8_t p3 = PageHyoji;
  // The position in each list is the bit number in PanelFlagsA or PanelFlagsB, so RCI is 1 and
  // RSIBolinger 128. The order is part of the stored settings and must agree with TeisuPanes(),
  // whose rows are documented as running in bit order.
  const char* panesA[] = {"CheckBoxRCI", "CheckBoxStcas", "CheckBoxKairi", "CheckBoxEnrgy",
                          "CheckBoxRSI", "CheckBoxVR",    "CheckBoxBolingrHojyo", "CheckBoxRSIBolinger"};
  const char* panesB[] = {"CheckBoxElder", "CheckBoxDMI", "CheckBoxMACDHist", "CheckBoxMACD",
                          "CheckBoxSROC",  "CheckBoxROC", "CheckBoxMomentm",  "CheckBoxSeiryoku"};
  for (int b = 0; b < 8; ++b) {
    add(panesA[b], K::Check, p3, Preset(TO(PanelFlagsA), 1, 1u << b));
    add(panesB[b], K::Check, p3, Preset(TO(PanelFlagsB), 1, 1u << b));
  }
  // Each height is its own array of one byte per preset, so the order of these rows carries no
  // meaning. A box is tied to its pane by name in TeisuPanes().
  const struct { const char* name; int16_t off; } heights[] = {
      {"EditRCI", TO(RciPct)},           {"EditStcas", TO(StcasPct)},     {"EditKairi", TO(KairiPct)},
      {"EditEnrgy", TO(EnergyPct)},      {"EditRSI", TO(RsiPct)},         {"EditVR", TO(VrPct)},
      {"EditBolingr", TO(BollingerAuxPct)}, {"EditRSIBolinger", TO(RsiBollingerPct)},
      {"EditElder", TO(ElderPct)},       {"EditDMI", TO(DmiPct)},         {"EditMACDHist", TO(MacdHistPct)},
      {"EditMACD", TO(MacdPct)},         {"EditSROC", TO(SrocPct)},       {"EditROC", TO(RocPct)},
      {"EditMomentm", TO(MomentumPct)},  {"EditSeiryoku", TO(SeiryokuPct)},
  };
  for (const auto& h : heights) add(h.name, K::Percent, p3, Preset(h.off, 1));
  // The index is again the bit, from 1 for CheckBoxParaBolic to 64 for CheckBoxChanel. The loop
  // below counts to seven by hand and has to follow a change in the list.
  const char* overlays[] = {"CheckBoxParaBolic", "CheckBoxBolingr", "CheckBoxPF",     "CheckBoxPFLinia",
                            "CheckBoxFiveMonth", "CheckBoxQVZLine", "CheckBoxChanel"};
  for (int b = 0; b < 7; ++b) add(overlays[b], K::Check, p3, Preset(TO(OverlayFlags), 1, 1u << b));
  add("CheckBoxTenSokoHantenHou", K::Check, p3, Preset(TO(TenSokoHanten), 1, 1));
  // PresetAshiMask is laid out by bar kind, not by preset: this box uses the first byte and the
  // next two boxes the bytes at +1 and +2. The offset therefore must not be advanced by the preset
  // number as it is for the rows built with Preset().
  add("CheckBoxHiAsi", K::Check, p3, {{TO(PresetAshiMask), -1, -1, -1}, 1, {0, 0, 0, 0}, false});
  add("CheckBoxShuAsi", K::Check, p3,
      {{static_cast<int16_t>(TO(PresetAshiMask) + 1), -1, -1, -1}, 1, {0, 0, 0, 0}, false});
  add("CheckBoxTukiAsi", K::Check, p3,
      {{static_cast<int16_t>(TO(PresetAshiMask) + 2), -1, -1, -1}, 1, {0, 0, 0, 0}, false});
}

// 画面設定: the screen colours and which stocks are shown.
void Gamen(const Adder& add) {
  const uint8_t p4 = PageGamen;
  // A swatch has no captions, and its `on` slot carries a second component name instead. Code that
  // prints `on` as a caption must leave this kind out. Those names have no row of their own in the
  // table.
  add("GamenColorButton", K::Swatch, p4, Common(TO(GamenColor), 4), "EditGamenColor");
  add("MojiColorButton", K::Swatch, p4, Common(TO(MojiColor), 4), "EditMojiColor");
  add("RosokuColorButton", K::Swatch, p4, Common(TO(RosokuColor), 4), "EditRosokuColor");
  // The three boxes share one byte and their bits run 1, 4, 2 in this order, so the mask cannot be
  // derived from the position of the row.
  add("CheckBoxHyojiHoryu", K::Check, p4, Common(TO(HiHyojiFlags), 1, 1), "表示", "非表示");
  add("CheckBoxHyoujiJyogai", K::Check, p4, Common(TO(HiHyojiFlags), 1, 4), "表示", "非表示");
  add("CheckBoxHyojiHijyoujyou", K::Check, p4, Common(TO(HiHyojiFlags), 1, 2), "表示", "非表示");
}

// 売買指標: the trading-system lines: switches, periods and colours.
void Baibai(const Adder& add) {
  const uint8_t p6 = PageBaibai;
  add("CheckYamataniLineHyoji", K::Check, p6, Common(TO(SystemLineFlags), 1, 1));
  add("CheckYamataniHyoji", K::Check, p6, Common(TO(SystemLineFlags), 1, 2));
  add("CheckYamataniCyokaHyoji", K::Check, p6, Common(TO(SystemLineFlags), 1, 4));
  // Bit 8 of StopLossFlags, next to the stop-loss switch in bit 1, and not bit 8 of
  // SystemLineFlags as the neighbouring rows might suggest.
  add("CheckYamataniMokuhyoHyoji", K::Check, p6, Common(TO(StopLossFlags), 1, 8));
  add("CheckStopLoss", K::Check, p6, Common(TO(StopLossFlags), 1, 1));
  add("CheckParabolicLineHyoji", K::Check, p6, Common(TO(SystemLineFlags), 1, 16));
  add("CheckSafetyZoneLineHyoji", K::Check, p6, Common(TO(SystemLineFlags), 1, 32));
  add("CheckChandelierLineHyoji", K::Check, p6, Common(TO(SystemLineFlags), 1, 64));
  add("FiveDayQvzDisp", K::Check, p6, Common(TO(Day5QvzFlags), 4, 1));
  add("FibeDayMokuhyo", K::Check, p6, Common(TO(Day5QvzFlags), 4, 4));
  // The other half of BaiBaiLineFlags, whose bits 1, 4 and 32 are edited on 指標２. A store here must
  // preserve them.
  add("CheckBaiBaiLineHyoji", K::Check, p6, Common(TO(BaiBaiLineFlags), 4, 2));
  add("CheckBoxBaiBaiJitusen", K::Check, p6, Common(TO(BaiBaiLineFlags), 4, 64));
  add("CheckBoxBaiBaiTensen", K::Check, p6, Common(TO(BaiBaiLineFlags), 4, 128));
  // Period stands for any plain number box, so percentages and a multiplier are listed with it
  // too. The three percentages are single bytes, the remaining values four bytes.
  add("YamataniPrcnt", K::Period, p6, Common(TO(YamataniPercent), 1));
  add("StopLossPrcntEdit", K::Period, p6, Common(TO(StopLossPercent), 1));
  add("ChanelPercent", K::Period, p6, Common(TO(ChanelPercent), 1));
  // The multiplier box of the safety zone has no row here: it is kept in tenths and goes through
  // TeisuSafetyZoneText and TeisuSafetyZoneAnswer.
  add("SaftyZoneKikanEdit", K::Period, p6, Common(TO(SafetyZonePeriod), 4));
  add("ChandelierKikanEdit", K::Period, p6, Common(TO(ChandelierPeriod), 4));
  add("ChandelierBairituEdit", K::Period, p6, Common(TO(ChandelierBairitu), 4));
  const Clr colours6[] = {
      {"ClrYamatiniBuy", TO(ClrYamatani)},     {"ClrYamatiniSell", static_cast<int16_t>(TO(ClrYamatani) + 4)},
      {"ClrSafetyZoneBuy", TO(ClrSafetyZone)}, {"ClrSafetyZoneSell", static_cast<int16_t>(TO(ClrSafetyZone) + 4)},
      {"ClrChandelierBuy", TO(ClrChandelier)}, {"ClrChandelierSell", static_cast<int16_t>(TO(ClrChandelier) + 4)},
      {"ClrFiveDayQVZBuy", TO(ClrFiveDayQvz)}, {"ClrFiveDayQVZSell", static_cast<int16_t>(TO(ClrFiveDayQvz) + 4)},
      {"ClrBaibaiLineBuy", TO(ClrBaiBaiLineBuy)}, {"ClrBaibaiLineSell", TO(ClrBaiBaiLineSell)},
  };
  for (const Clr& c : colours6) add(c.name, K::Colour, p6, Common(c.off, 4));
}

// Names have to be unique over all pages, because TeisuControlFind looks at the name alone and
// returns the first match. A second row with the same name could never be found by it.
std::vector<TeisuControlDef> Build() {
  std::vector<TeisuControlDef> v;
  const Adder add{v};
  Shihyo1Averages(add);
  Shihyo1Colours(add);
  Shihyo1Panes(add);
  Shihyo2(add);
  Hyoji(add);
  Gamen(add);
  Baibai(add);
  return v;
}

#undef TO
#undef AO

}  // namespace

const std::vector<TeisuControlDef>& TeisuControls() {
  // Built on the first call and not changed afterwards, so the references and pointers handed out
  // remain valid until the program ends. The rows hold offsets and not values, so the table need
  // not be rebuilt when other settings are loaded.
  static const std::vector<TeisuControlDef> table = Build();
  return table;
}

// The comparison is exact, including case and the spelling of the names as they stand:
// ButtonMVAUltraShort, but ButonMVAShort. An unknown name gives nullptr, which the caller has to
// check.
const TeisuControlDef* TeisuControlFind(std::string_view name) {
  for (const TeisuControlDef& c : TeisuControls())
    if (name == c.name) return &c;
  return nullptr;
}

// ---- reference labels ------------------------------------------------------------------------

namespace {

// A nullptr in `text` means the label has nothing to show on that tab. `page` serves only to list
// the names in TeisuTabLabelNames.
struct TabLabel {
  const char* name;
  uint8_t page;
  const char* text[4];
};

// Both label functions read this table, so a new label needs just one row. LabelMVAShort is the
// only one with a text for the yearly tab, matching the one average that has a yearly period.
const TabLabel kTabLabels[] = {
    {"LabelMVAUltraShort", PageShihyo1, {"(  5日)", "(  5週)", "(  2月)", nullptr}},
    {"LabelMVAShort", PageShihyo1, {"( 13日)", "( 13週)", "(  5月)", "(  5年)"}},
    {"LabelMVAMiddle", PageShihyo1, {"( 26日)", "( 26週)", "( 12月)", nullptr}},
    {"LabelMVALong", PageShihyo1, {"( 65日)", "( 52週)", "( 24月)", nullptr}},
    {"LabelMVASuper", PageShihyo1, {"(130日)", "(130週)", "( 36月)", nullptr}},
    {"LabelMVAUltraLong", PageShihyo1, {"(210日)", "(210週)", "( 72月)", nullptr}},
    {"LabelVolAvg", PageShihyo1, {"( 26日)", "( 26週)", "(  5月)", nullptr}},
    {"Label1Short", PageShihyo1, {"(13日)", "( 3週)", "( 3月)", nullptr}},
    {"Label2Long", PageShihyo1, {"(50日)", "(10週)", "(10月)", nullptr}},
    {"LabelEnergyShort", PageShihyo1, {"( 20日)", "(  6週)", "(  6月)", nullptr}},
    {"LabelEnergyLong", PageShihyo1, {"(130日)", "( 26週)", "( 12月)", nullptr}},
    {"Label4seiryokuShort", PageShihyo1, {"(  2日)", "(  2週)", "(  2月)", nullptr}},
    {"Label5seiryokuLong", PageShihyo1, {"( 13日)", "( 13週)", "( 13月)", nullptr}},
    {"LabelVR", PageShihyo1, {"( 25日)", "( 25週)", "( 25月)", nullptr}},
    {"LabelRsiMiddle", PageShihyo1, {"( 14日)", "( 14週)", "( 14月)", nullptr}},
    {"RSOBolinger", PageShihyo1, {"(日)", "(週)", "(月)", nullptr}},
    {"LabelRCIShort", PageShihyo1, {"(  9日)", "(  9週)", "(  3月)", nullptr}},
    {"LabelRCIMiddle", PageShihyo1, {"( 42日)", "( 13週)", "(  6月)", nullptr}},
    {"LabelRCILong", PageShihyo1, {"( 65日)", "( 26週)", "( 12月)", nullptr}},
    {"LabelRCISuper", PageShihyo1, {"(130日)", "( 52週)", "( 24月)", nullptr}},
    {"LabelHighLowShort", PageShihyo2, {"(標準20日)", "(標準 4週)", "(標準 3月)", nullptr}},
    {"LabelHighLowLong", PageShihyo2, {"(標準50日)", "(標準26週)", "(標準 6月)", nullptr}},
    {"BolingerLbl", PageShihyo2, {"(標準20日)", "(標準20週)", "(標準20月)", nullptr}},
    {"LabelMomentmKikan", PageShihyo2, {"(標準 7日)", "(標準 7週)", "(標準 7月)", nullptr}},
    {"LabelMomentmAveKikan", PageShihyo2, {"(標準 7日)", "(標準 7週)", "(標準 7月)", nullptr}},
    {"Label3sROCMED", PageShihyo2, {"(標準13日)", "(標準13週)", "(標準13月)", nullptr}},
    {"LabelRocCal", PageShihyo2, {"(標準21日)", "(標準21週)", "(標準21月)", nullptr}},
    {"LabelMacdShort", PageShihyo2, {"(標準12日)", "(標準12週)", "(標準12月)", nullptr}},
    {"LabelMacdLong", PageShihyo2, {"(標準26日)", "(標準26週)", "(標準26月)", nullptr}},
    {"LabelMacdSgnl", PageShihyo2, {"(標準 9日)", "(標準 9週)", "(標準 9月)", nullptr}},
    {"LabelMacdHistSgnl", PageShihyo2, {"(標準 5日)", "(標準 5週)", "(標準 5月)", nullptr}},
    {"LabelDMI", PageShihyo2, {"(標準13日)", "(標準13週)", "(標準13月)", nullptr}},
};

}  // namespace

const char* TeisuTabLabel(std::string_view label, int tab) {
  // Keeps the index inside the four texts of a row. A caller can also get nullptr for a known
  // label: LabelVR on tab 3 has no text.
  if (tab < 0 || tab > 3) return nullptr;
  for (const TabLabel& l : kTabLabels)
    if (label == l.name) return l.text[tab];
  return nullptr;
}

const std::vector<const char*>& TeisuTabLabelNames(int page) {
  // Indexed directly by page number, so slot 0 is never filled and serves as the empty list for a
  // page outside 1..7.
  static std::vector<const char*> names[8];
  if (page < 1 || page > 7) return names[0];
  // The list of a page is gathered on its first request and reused later. A page without labels,
  // such as 画面設定, stays empty and is simply searched again each time.
  if (names[page].empty())
    for (const TabLabel& l : kTabLabels)
      if (l.page == page) names[page].push_back(l.name);
  return names[page];
}

// Rows 0 to 7 are the bits of PanelFlagsA and rows 8 to 15 those of PanelFlagsB: CheckBoxMACD is
// row 11, hence bit 8 of PanelFlagsB. EditBolingr belongs to CheckBoxBolingrHojyo, not to
// CheckBoxBolingr, which is an overlay without a height.
const std::vector<TeisuPane>& TeisuPanes() {
  static const std::vector<TeisuPane> panes = {
      {"CheckBoxRCI", "EditRCI"},           {"CheckBoxStcas", "EditStcas"},     {"CheckBoxKairi", "EditKairi"},
      {"CheckBoxEnrgy", "EditEnrgy"},       {"CheckBoxRSI", "EditRSI"},         {"CheckBoxVR", "EditVR"},
      {"CheckBoxBolingrHojyo", "EditBolingr"}, {"CheckBoxRSIBolinger", "EditRSIBolinger"},
      {"CheckBoxElder", "EditElder"},       {"CheckBoxDMI", "EditDMI"},         {"CheckBoxMACDHist", "EditMACDHist"},
      {"CheckBoxMACD", "EditMACD"},         {"CheckBoxSROC", "EditSROC"},       {"CheckBoxROC", "EditROC"},
      {"CheckBoxMomentm", "EditMomentm"},   {"CheckBoxSeiryoku", "EditSeiryoku"},
  };
  return panes;
}

// Covers the number boxes of 売買指標 that ask through a prompt. SaftyZoneBairituEdit appears here
// although TeisuControlFind does not know it, so its answer cannot be stored through a control
// row.
const TeisuPromptDef* TeisuPromptFind(std::string_view name) {
  static const TeisuPromptDef prompts[] = {
      {"YamataniPrcnt", "山谷検出幅", "％", "10"},
      {"StopLossPrcntEdit", "ストップロス設定幅", "％", "10"},
      {"ChanelPercent", "チャネル幅", "％", "10"},
      {"SaftyZoneKikanEdit", "セーフティゾーン", "計算期間", "10"},
      {"ChandelierKikanEdit", "シャンデリア", "計算期間", "22"},
      {"ChandelierBairituEdit", "シャンデリア", "倍率", "3"},
      {"SaftyZoneBairituEdit", "セーフティゾーン", "倍率", "3.0"},
  };
  for (const TeisuPromptDef& p : prompts)
    if (name == p.name) return &p;
  // For callers this means that a click on the box opens no prompt; it is a normal result and not
  // an error.
  return nullptr;
}
