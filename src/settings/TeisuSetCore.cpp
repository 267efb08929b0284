/*
 * Connects the settings window's controls to the fields of the shared record TeisuRec. A control's
 * table entry gives the offset, size and bit of its field; the functions that fill the window read
 * through these, and the click and edit functions write back through them. Edits answer with an
 * outcome that tells the window what to put back, which partner boxes to change and what to say.
 * Most changes stay in memory until TeisuTouroku or TeisuEscape saves them, while the start-screen
 * box and the standard screen settings save at once. ChartDrawDone is lowered during registration
 * and raised again on the way back to the chart.
 */
#include "settings/TeisuSetCore.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "platform/Canvas.h"
#include "platform/Files.h"
#include "platform/Status.h"
#include "platform/Shell.h"
#include "platform/VirtualKeys.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "util/TextAdm.h"

namespace {

// Seeing the record as bytes lets one pair of accessors serve fields of different types by offset,
// so the control table's offsets must agree with the record's layout.
uint8_t* RecBytes() { return reinterpret_cast<uint8_t*>(&TeisuRec); }

const char* const kSettingsFileName = "定数List141129.Dat";
const char* const kWholeNumber = "整数を入力して下さい。";

// RangeText(2, 150) gives "2～150の範囲で入力して下さい。"; both limits are themselves allowed values.
std::string RangeText(int64_t lo, int64_t hi) {
  return std::to_string(lo) + "～" + std::to_string(hi) + "の範囲で入力して下さい。";
}

// When nobody answers the question, the chart window counts as closed.
bool ChartWindowOpen() { return nav::Ask(nav::ChartWindowExists).value_or(false); }

// A whole number from a box: trimmed text of digits (sign allowed).
// A whole number as typed into a box (full-width digits as the input method
// types them); false for anything else.
bool WholeNumber(const std::string& text, int64_t& v) {
  // The limits lie far beyond int32 so that an oversized number still parses and gets a range
  // message from the later checks, not the message for text that is no number. `v` is written only
  // on success.
  const platform::Result<int64_t> r = ReadNumber(text, "", -999999999999999LL, 999999999999999LL);
  if (r) v = r.Value();
  return bool(r);
}
// A number as typed, in the form the numeric test knows.
bool TypedNumeric(const std::string& text) { return IsNumeric(NumberInputText(text)); }

// Four-byte fields are signed and one-byte fields are not: a stored 0xFFFFFFFF comes back as -1, a
// stored byte 0xFF as 255.
int32_t SignedField(int off, int size) {
  const uint32_t v = TeisuFieldGet(off, size);
  return size == 4 ? static_cast<int32_t>(v) : static_cast<int32_t>(v & 0xFF);
}

// The value a box may store in a field of `size` bytes: bytes 0..255, else int32.
bool FitsField(int64_t v, int size, std::string& message) {
  // Without this check the store would cut the number to its low byte: 300 would be kept as 44.
  // `message` is touched only on refusal.
  if (size == 1 && (v < 0 || v > 255)) {
    message = RangeText(0, 255);
    return false;
  }
  if (v < INT32_MIN || v > INT32_MAX) {
    message = RangeText(INT32_MIN, INT32_MAX);
    return false;
  }
  return true;
}

// The chart holds 1000 bars (BarArrayFirst..BarArrayLast): a longer period
// draws nothing. The rank correlation ranks at most 150 bars and needs two;
// the parabolic's step is in thousandths and its limit in hundredths (both
// up to an acceleration of 1); a channel or stop is a share of the price.
struct NamedRange {
  const char* name;
  TeisuRange range;
};
constexpr int32_t kBars = 1000;
// A period whose name is missing here is checked only against its field's size. MACDLongEdit
// starts at 2 because the long period must exceed the short one, which is at least 1.
const NamedRange kRanges[] = {
    {"MVAUltraShort", {1, kBars}}, {"MVAShort", {1, kBars}},      {"MVAMiddle", {1, kBars}},
    {"MVALong", {1, kBars}},       {"MVASuper", {1, kBars}},      {"MVAUltraLong", {1, kBars}},
    {"EditVol", {1, 255}},         {"VR", {1, kBars}},            {"RSI", {1, kBars}},
    {"EnergyShort", {1, kBars}},   {"EnergyLong", {1, kBars}},    {"RCIShort", {2, 150}},
    {"RCIMiddle", {2, 150}},       {"RCILong", {2, 150}},         {"RCISuper", {2, 150}},
    {"StcasShort", {1, kBars}},    {"StcasLong", {1, kBars}},     {"SeiryokuShort", {1, 255}},
    {"SeiryokuLong", {1, 255}},    {"MomentmEdit", {1, 255}},     {"MomentmEMSEdit", {1, 255}},
    {"SROCEdit", {1, 255}},        {"SROCCalEdit", {1, 255}},     {"MACDShortEdit", {1, 255}},
    {"MACDLongEdit", {2, 255}},    {"MACDSgnlEdit", {1, 255}},    {"MACDhistSgnlEdit", {1, 255}},
    {"DMIEdit", {1, 255}},         {"BolingerEdit", {2, 255}},    {"HighLowShort", {1, kBars}},
    {"HighLowLong", {1, kBars}},   {"FiveMonthHigh", {1, kBars}}, {"FiveMonthLow", {1, kBars}},
    {"ParabolicStep", {1, 1000}},  {"ParabolicLimit", {1, 100}},  {"YamataniPrcnt", {1, 100}},
    {"StopLossPrcntEdit", {1, 99}}, {"ChanelPercent", {1, 100}},  {"SaftyZoneKikanEdit", {1, 500}},
    {"ChandelierKikanEdit", {1, kBars}}, {"ChandelierBairituEdit", {1, 50}},
};

// The tick of such a control is not a bit of its own: it follows from bits 16 and 64 together, so
// reading and writing it take separate branches.
bool HasSeiryoku(const TeisuControlDef& c) { return (c.flags & CtlSeiryokuShort) != 0; }

}  // namespace

// ---- field access ---------------------------------------------------------------------------

int TeisuFieldOffset(const TeisuControlDef& c, int index) {
  // Fields kept by preset are eight neighbouring bytes, so offset 40 with index 3 gives 43. -1
  // means that the index has no field, and callers must stop there before they read or write.
  if (c.field.byPreset) return (index >= 0 && index < 8) ? c.field.off[0] + index : -1;
  if (c.page == PageHyoji) return c.field.off[0];
  if (index < 0 || index > 3) return -1;
  return c.field.off[index];
}

// On the PageHyoji page a table bit of 0 means that the index picks the bit: index 3 gives 8. A
// result of 0 makes a test false and a set or clear without effect.
uint32_t TeisuFieldBit(const TeisuControlDef& c, int index) {
  if (c.page == PageHyoji) {
    const uint32_t b = c.field.bit[0];
    return b != 0 ? b : ((index >= 0 && index < 8) ? (1u << index) : 0u);
  }
  return (index >= 0 && index <= 3) ? c.field.bit[index] : 0;
}

// An offset outside the record, including the -1 of TeisuFieldOffset, reads as 0. A size other
// than 1 moves four bytes, so table sizes must be 1 or 4 for the bounds check to hold.
uint32_t TeisuFieldGet(int offset, int size) {
  if (offset < 0 || offset + size > static_cast<int>(TeisuRecordSize)) return 0;
  if (size == 1) return RecBytes()[offset];
  uint32_t v;
  // The copy goes through memcpy because an offset need not be aligned for a 32-bit read.
  std::memcpy(&v, RecBytes() + offset, 4);
  return v;
}

// A write outside the record is dropped without a word. A one-byte field keeps only the low eight
// bits, so the range has to be checked before the call.
void TeisuFieldPut(int offset, int size, uint32_t value) {
  if (offset < 0 || offset + size > static_cast<int>(TeisuRecordSize)) return;
  if (size == 1) RecBytes()[offset] = static_cast<uint8_t>(value);
  else std::memcpy(RecBytes() + offset, &value, 4);
}

// ---- what a control shows ---------------------------------------------------------------------

bool TeisuCheckShown(const TeisuControlDef& c, int index) {
  const int off = TeisuFieldOffset(c, index);
  if (off < 0) return false;
  const uint32_t v = TeisuFieldGet(off, c.field.size);
  // The whole byte is handed over, since the answer depends on more than the control's own bit.
  if (HasSeiryoku(c)) return SeiryokuShortShown(static_cast<uint8_t>(v));
  return (v & TeisuFieldBit(c, index)) != 0;
}

// The lower margin boxes have no value of their own; they show the stored upper margin turned
// round. A stored 20 shows as "-20" in KairiSitaMrgn and as "80" in StcasShitamrgnEdt.
std::string TeisuEditShown(const TeisuControlDef& c, int index) {
  const int off = TeisuFieldOffset(c, index);
  if (off < 0) return std::string();
  const int32_t v = SignedField(off, c.field.size);
  if (c.kind == TeisuCtlKind::Margin) {
    const std::string n = c.name;
    if (n == "KairiSitaMrgn" || n == "KairiBtmMrgn" || n == "EnergyShitamrgnEdt") return "-" + std::to_string(v);
    // The number itself is negated here, so a stored -5 shows as "5". Widening to 64 bits first
    // keeps the negation of the smallest int32 in range.
    if (n == "RCIShitamrgnEdt") return std::to_string(-static_cast<int64_t>(v));
    if (n == "StcasShitamrgnEdt") return std::to_string(100 - static_cast<int64_t>(v));
  }
  return std::to_string(v);
}

uint32_t TeisuColourShown(const TeisuControlDef& c) {
  const uint32_t v = TeisuFieldGet(TeisuFieldOffset(c, 0), 4);
  // For a Colour control 0 stands for "not set" and is replaced by a visible default; other kinds
  // show the stored value as it is.
  if (c.kind == TeisuCtlKind::Colour && v == 0) return (c.flags & CtlZeroShowsBlue) ? platform::clBlue : platform::clBtnFace;
  return v;
}

// nullopt means that there is no caption to give. The three ways of reading a Bold field differ
// for values other than 0 and 1: a stored 2 gives no caption with CtlBoldExact, the on caption
// with CtlBoldNonZero and the off caption with neither.
std::optional<std::string> TeisuCaptionShown(const TeisuControlDef& c, int index) {
  const int off = TeisuFieldOffset(c, index);
  if (off < 0) return std::nullopt;
  const uint32_t v = TeisuFieldGet(off, c.field.size);
  const uint32_t b = TeisuFieldBit(c, index);
  switch (c.kind) {
    case TeisuCtlKind::Bold:
      if (c.flags & CtlBoldExact) {
        if (v == 0) return std::string(c.off);
        if (v == 1) return std::string(c.on);
        return std::nullopt;
      }
      if (c.flags & CtlBoldNonZero) return std::string(v != 0 ? c.on : c.off);
      return std::string(v == 1 ? c.on : c.off);
    case TeisuCtlKind::Toggle:
      return std::string((v & b) ? c.on : c.off);
    case TeisuCtlKind::Basis:
    case TeisuCtlKind::Parabolic:
      // Two neighbouring bits hold three states: the control's bit is on, the next higher one is
      // off, and neither is rest. The lower bit wins if both are set.
      return std::string((v & b) ? c.on : (v & (b << 1)) ? c.off : c.rest);
    case TeisuCtlKind::Check:
      if (c.on == nullptr) return std::nullopt;
      return std::string(TeisuCheckShown(c, index) ? c.on : c.off);
    default:
      return std::nullopt;
  }
}

// ---- user actions -------------------------------------------------------------------------------

void TeisuCheckClick(const TeisuControlDef& c, int index, bool checked) {
  const int off = TeisuFieldOffset(c, index);
  if (off < 0) return;
  uint32_t v = TeisuFieldGet(off, c.field.size);
  const uint32_t b = TeisuFieldBit(c, index);
  if (HasSeiryoku(c)) {
    // bit 64 turns the 勢力線 short line away from bit 16 (the deviation super-long line)
    const bool deviation = (v & 16) != 0;
    // Bit 64 ends up set exactly when the tick differs from bit 16. With bit 16 set, ticking
    // clears 64 and unticking sets it; with bit 16 clear it is the other way round.
    v = (deviation != checked) ? (v | 64) : (v & ~64u);
  } else if (c.flags & CtlKairiSuper) {
    // The other line's state is read before bit 16 changes, because it depends on that bit. Bit 64
    // is then chosen anew so that this line stays as it was: while it is shown, ticking sets 16
    // and clears 64, and unticking clears 16 and sets 64.
    const bool seiryoku = SeiryokuShortShown(static_cast<uint8_t>(v));
    v = checked ? (v | 16) : (v & ~16u);
    v = (checked != seiryoku) ? (v | 64) : (v & ~64u);
  } else {
    v = checked ? (v | b) : (v & ~b);
  }
  TeisuFieldPut(off, c.field.size, v);
}

namespace {

// Handles the margin boxes while they are typed into. The checks run from mirror box to blank, to
// whole number, to field size, and the record is written only after the last of them; a refusal
// puts the stored value back into the box.
TeisuEditOutcome MarginChange(const TeisuControlDef& c, const std::string& text) {
  TeisuEditOutcome out;
  const std::string n = c.name;
  const int off = TeisuFieldOffset(c, 0);
  auto& r = TeisuRec;
  // The lower boxes that only mirror an upper one: typing into them is undone.
  if (n == "KairiSitaMrgn" || n == "KairiBtmMrgn" || n == "EnergyShitamrgnEdt" || n == "RCIShitamrgnEdt") {
    out.text = TeisuEditShown(c, 0);
    return out;
  }
  const std::string t = Trim(text);
  if (t.empty()) return out;  // a box being cleared to type anew
  int64_t v = 0;
  if (!WholeNumber(t, v)) {
    out.message = kWholeNumber;
    out.text = TeisuEditShown(c, 0);
    return out;
  }
  if (!FitsField(v, c.field.size, out.message)) {
    out.text = TeisuEditShown(c, 0);
    return out;
  }
  // The upper deviation margin never exceeds the top one. While a number is
  // being typed the box keeps the digits; the record holds the kept value,
  // which the box shows when the typing ends (TeisuEditFinish).
  if (n == "KairiTopMrgn") {
    // With an upper margin of 20, typing 5 stores 20. The partner box follows the typed digits and
    // shows "-5" until TeisuEditFinish sets both boxes to the kept value.
    r.KairiTopMrgn = std::max(static_cast<uint8_t>(v), r.KairiUeMrgn);
    out.partners.push_back({"KairiBtmMrgn", "-" + Trim(text)});
  } else if (n == "KairiUeMargn") {
    // The same rule from the other side: with a top margin of 30, typing 40 stores 30.
    r.KairiUeMrgn = std::min(static_cast<uint8_t>(v), r.KairiTopMrgn);
    out.partners.push_back({"KairiSitaMrgn", "-" + Trim(text)});
  } else if (n == "StcasShitamrgnEdt") {
    // This lower box can be typed into, but the record holds only the distance from 100: typing 80
    // stores 20 and puts "20" into the upper box.
    r.StcasMrgn = static_cast<int32_t>(100 - v);
    out.partners.push_back({"StcasUemrgnEdt", std::to_string(100 - v)});
  } else {
    TeisuFieldPut(off, 4, static_cast<uint32_t>(static_cast<int32_t>(v)));
    if (n == "EnergyUemrgnEdt") out.partners.push_back({"EnergyShitamrgnEdt", "-" + text});
    if (n == "RCIUemrgnEdt") out.partners.push_back({"RCIShitamrgnEdt", "-" + text});
    // The inverse of the StcasShitamrgnEdt branch: an upper margin of 30 puts "70" into the lower
    // box.
    if (n == "StcasUemrgnEdt") out.partners.push_back({"StcasShitamrgnEdt", std::to_string(100 - v)});
  }
  out.stored = true;
  return out;
}

// The short-average box with a text that is no number: "T" leaves the
// window, blanks empty the box, anything else puts the stored period back.
TeisuEditOutcome ShortAverageNotNumber(const TeisuControlDef& c, int index, const std::string& text) {
  TeisuEditOutcome out;
  const std::string s = Trim(DelComma(text));
  // The letter is taken as a command, so the window is told to leave and the record stays
  // untouched.
  if (s == "T" || s == "t") {
    out.leave = true;
    return out;
  }
  if (s.empty()) {
    // The box is rewritten only if it held blanks or commas; a box that is already empty needs no
    // new text.
    if (!text.empty()) out.text = std::string();
    return out;
  }
  const int off = TeisuFieldOffset(c, index);
  if (off < 0) return out;
  const int32_t v = SignedField(off, c.field.size);
  // A stored 0 is shown as an empty box, and other values are padded to a width of two.
  out.text = v == 0 ? std::string() : PadLeft(std::to_string(v), 2);
  return out;
}

}  // namespace

// Called with the text as it stands after a change, so half-typed input has to pass without a
// message. `stored` is set only when the record was written; the kind of control decides which
// rules apply.
TeisuEditOutcome TeisuEditChange(const TeisuControlDef& c, int index, const std::string& text) {
  TeisuEditOutcome out;
  if (c.kind == TeisuCtlKind::Margin) {
    // MarginChange works on index 0 and does not test its offset, so an index without a field is
    // turned away here.
    if (TeisuFieldOffset(c, index) < 0) return out;
    return MarginChange(c, text);
  }
  const int off = TeisuFieldOffset(c, index);
  if (off < 0) return out;
  if (c.kind == TeisuCtlKind::Percent) {
    const std::string t = Trim(text);
    int64_t v = 0;
    // An emptied percent box counts as 0 and is stored, unlike an emptied margin box, which leaves
    // the record alone.
    if (t.empty()) {
      v = 0;
    } else if (!WholeNumber(t, v)) {
      out.message = kWholeNumber;
      return out;
    } else if (v < 0 || v > 100) {
      // a height outside 0..100 empties the box and stores 0
      out.text = std::string();
      v = 0;
    }
    TeisuFieldPut(off, 1, static_cast<uint32_t>(v));
    out.stored = true;
    return out;
  }
  if (c.kind != TeisuCtlKind::Period) return out;
  if (!TypedNumeric(text)) {
    // This is the one period box that reacts to text that is no number; the others ignore it.
    if (std::strcmp(c.name, "MVAShort") == 0) return ShortAverageNotNumber(c, index, text);
    return out;  // not a number: nothing stored, nothing said
  }
  int64_t v = 0;
  if (!WholeNumber(text, v)) {
    out.message = kWholeNumber;
    return out;
  }
  if (const auto r = TeisuFieldRange(c.name)) {  // within the field's own size
    // More digits can only make the number larger, so one that is too large is refused at once:
    // 151 in RCIShort puts the stored period back. A typed 1 may still become 15, so a number
    // below the range is left in the box unstored.
    if (v > r->hi) {
      out.message = RangeText(r->lo, r->hi);
      out.text = TeisuEditShown(c, index);
      return out;
    }
    if (v < r->lo) return out;  // perhaps the first digit of more: refused when the typing ends
  } else if (!FitsField(v, c.field.size, out.message)) {
    out.text = TeisuEditShown(c, index);
    return out;
  }
  // The long period must stay above the short one of the same index. With a short period of 12,
  // the 2 on the way to 26 is passed over in silence and 26 is stored.
  if (std::strcmp(c.name, "MACDLongEdit") == 0 && v <= TeisuRec.MacdShort[index]) return out;
  TeisuFieldPut(off, c.field.size, static_cast<uint32_t>(static_cast<int32_t>(v)));
  out.stored = true;
  return out;
}

// The name must match exactly. nullopt tells the caller to fall back on the size of the field.
std::optional<TeisuRange> TeisuFieldRange(std::string_view name) {
  for (const NamedRange& r : kRanges)
    if (name == r.name) return r.range;
  return std::nullopt;
}

// Deals with what TeisuEditChange let pass while the text was incomplete, and writes nothing to
// the record itself.
TeisuEditOutcome TeisuEditFinish(const TeisuControlDef& c, int index, const std::string& typed) {
  TeisuEditOutcome out;
  if (TeisuFieldOffset(c, index) < 0) return out;
  if (c.kind == TeisuCtlKind::Period) {
    int64_t v = 0;
    const auto r = TeisuFieldRange(c.name);
    // The order matters: `v` holds the typed number only once WholeNumber has succeeded. Blank or
    // non-numeric text gets no message here.
    if (r && TypedNumeric(typed) && WholeNumber(typed, v) && (v < r->lo || v > r->hi)) {
      out.message = RangeText(r->lo, r->hi);
      out.text = TeisuEditShown(c, index);
    }
    return out;
  }
  const std::string n = c.name;
  // While typing, these two boxes may show digits that were not kept. Both the box and its mirror
  // are now filled from the record: a kept 20 gives "20" and "-20".
  if (n == "KairiTopMrgn" || n == "KairiUeMargn") {
    out.text = TeisuEditShown(c, index);
    out.partners.push_back({n == "KairiTopMrgn" ? "KairiBtmMrgn" : "KairiSitaMrgn", "-" + *out.text});
  }
  return out;
}

// The replacement of black applies to the background swatch alone; in other fields a chosen 0 is
// stored as 0.
void TeisuColourChosen(const TeisuControlDef& c, uint32_t colour) {
  const int off = TeisuFieldOffset(c, 0);
  if (off < 0) return;
  // A black background is kept as a red of 5 that looks black: 0 would be read as "not set".
  if (c.kind == TeisuCtlKind::Swatch && off == static_cast<int>(offsetof(TeisuRecordType, GamenColor)) && colour == 0)
    colour = 5;
  TeisuFieldPut(off, 4, colour);
}

// Moves the control to its next state and returns the caption for it. nullopt means that nothing
// was written, as for a Bold field holding something other than 0 or 1.
std::optional<std::string> TeisuButtonClick(const TeisuControlDef& c, int index) {
  const int off = TeisuFieldOffset(c, index);
  if (off < 0) return std::nullopt;
  uint32_t v = TeisuFieldGet(off, c.field.size);
  // Basis and Parabolic also use the bit above their own, so the table must leave that bit free
  // for them.
  const uint32_t b = TeisuFieldBit(c, index), b2 = b << 1;
  std::string caption;
  switch (c.kind) {
    case TeisuCtlKind::Bold:
      if (v == 0) {
        v = 1;
        caption = c.on;
      } else if (v == 1) {
        v = 0;
        caption = c.off;
      } else {
        return std::nullopt;
      }
      break;
    case TeisuCtlKind::Toggle:
      if (v & b) {
        v &= ~b;
        caption = c.off;
      } else {
        v |= b;
        caption = c.on;
      }
      break;
    case TeisuCtlKind::Basis:
    case TeisuCtlKind::Parabolic:
      // The states go round from on to off to rest and back to on. With a control bit of 4 those
      // bits run 4, 8, 0, 4.
      if (v & b) {
        v = (v & ~b) | b2;
        caption = c.off;
      } else if (v & b2) {
        v &= ~b2;
        caption = c.rest;
      } else {
        v |= b;
        caption = c.on;
      }
      break;
    default:
      return std::nullopt;
  }
  // The field was read whole and only the control's own bits were changed, so other settings in
  // the same field survive.
  TeisuFieldPut(off, c.field.size, v);
  return caption;
}

// ---- 表示設定 -----------------------------------------------------------------------------------

void TeisuPresetSelect(int preset) {
  if (preset < 0 || preset > 7) return;
  // The preset is kept as a single bit, so preset 3 becomes 8; TeisuPresetTab turns it back. Both
  // globals are set before DisplayPresetApply runs.
  DisplayPreset = static_cast<uint8_t>(1u << preset);
  OverlayFlags = TeisuRec.OverlayFlags[preset];
  DisplayPresetApply();
}

// An unticked pane or a text that is no whole number adds nothing: ticked "60" and "20" with an
// unticked "30" give 80.
int TeisuPaneTotal(const std::vector<std::pair<bool, std::string>>& panes) {
  int64_t total = 0;
  for (const auto& [ticked, text] : panes) {
    int64_t v = 0;
    if (ticked && WholeNumber(text, v)) total += v;
  }
  return static_cast<int>(total);
}

// The value in use and the one kept for the preset are set together so that they agree. An
// argument out of range changes neither.
void TeisuPriceAreaSet(int preset, int percent) {
  if (preset < 0 || preset > 7 || percent < 0 || percent > 100) return;
  PriceAreaPercent = static_cast<uint8_t>(percent);
  TeisuRec.KabukaAreaPct[preset] = static_cast<uint8_t>(percent);
}

// Nothing is stored here: `position` hands the new percentage to the caller. When typing ends,
// only a blank box is acted on.
TeisuPriceAreaOutcome TeisuPriceAreaEdit(const std::string& text, bool finished) {
  TeisuPriceAreaOutcome out;
  if (Trim(text).empty()) {
    // an emptied box is left alone while typing and becomes 60 when the typing ends
    if (finished) {
      out.text = "60";
      out.position = 60;
    }
    return out;
  }
  if (finished) return out;
  int64_t v = 0;
  if (!WholeNumber(text, v)) {
    out.message = kWholeNumber;
    return out;
  }
  if (v < 0 || v > 100) {
    out.message = RangeText(0, 100);
    return out;
  }
  out.position = static_cast<int>(v);
  return out;
}

// ---- 画面設定 -----------------------------------------------------------------------------------

TeisuScreenItems TeisuScreenFill() {
  auto& r = TeisuRec;
  TeisuScreenItems s;
  // Each radio index is derived from the record's bits, and -1 stands for no button chosen.
  // TeisuRadioClick writes the same bits, so the two must be changed together.
  s.zenGamen = (r.ZenGamenFlags & 1) ? 0 : 1;
  s.touhi = (r.GraphType & 1) ? 0 : (r.GraphType & 2) ? 1 : (r.GraphType & 4) ? 2 : -1;
  if (r.RosokuFlags & 1) s.rosoku = 0;
  else if (r.RosokuFlags & 2) s.rosoku = 1;
  else if (r.RosokuFlags & 8) s.rosoku = 2;
  else {
    s.rosoku = 0;
    // Filling the page writes to the record here: if no candle kind is set, the first becomes the
    // stored one, so that record and button agree.
    r.RosokuFlags |= 1;
  }
  s.rosokuDisp = (r.LineBoldFlags & 1) ? 0 : 1;
  const uint8_t n = r.NakanukiFlags;
  // Bit 1 clear is item 0 whatever the other bits say. With it set, bits 2 and 4 together are item
  // 1, bit 2 alone is item 2 and neither is item 3; bit 4 without bit 2 leaves the initial value
  // of the item.
  if (!(n & 1)) s.nakanuki = 0;
  else if ((n & 2) && (n & 4)) s.nakanuki = 1;
  else if (n & 2) s.nakanuki = 2;
  else if (!(n & 4)) s.nakanuki = 3;
  s.santen = r.SantenSignDisp == 1 ? 0 : 1;
  s.volLine = (r.LineBoldFlags & 4) ? 0 : 1;
  s.volDisp = (r.VolDispFlags & 4) ? 0 : 1;
  s.hyojiJun = r.KabukaHyojiJun == 1 ? 1 : 0;
  // A stored 0 and a stored 1 both show the first item; TeisuStartScreenTake writes 1 for it.
  s.sayaShitei = (r.StartScreen == 0 || r.StartScreen == 1) ? 0 : r.StartScreen == 2 ? 1 : -1;
  return s;
}

namespace {
// Clearing comes after setting, so a bit named in both ends up clear, and bits named in neither
// keep their value: 5 with set 2 and clear 1 gives 6.
void Bits(uint8_t& b, uint8_t set, uint8_t clear) { b = static_cast<uint8_t>((b | set) & ~clear); }
}  // namespace

// An unknown group or an item beyond the group's choices changes nothing. The groups share flag
// bytes, so each click names the bits it sets and those it clears.
void TeisuRadioClick(std::string_view group, int item) {
  auto& r = TeisuRec;
  if (item < 0) return;
  if (group == "RadioGroupTouhi") {
    const uint8_t v[] = {1, 2, 4};
    if (item < 3) r.GraphType = v[item];
  } else if (group == "RadioGroupZenGamen") {
    if (item == 0) Bits(r.ZenGamenFlags, 1 | 2, 0);
    else if (item == 1) Bits(r.ZenGamenFlags, 0, 1 | 2);
  } else if (group == "RadioGroupNakanukiSitei") {
    if (item == 0) Bits(r.NakanukiFlags, 2, 1 | 4);
    else if (item == 1) Bits(r.NakanukiFlags, 1 | 2 | 4, 0);
    else if (item == 2) Bits(r.NakanukiFlags, 1 | 2, 4);
    else if (item == 3) Bits(r.NakanukiFlags, 1, 2 | 4);
  } else if (group == "RadioGrouprosokudisp") {
    if (item == 0) Bits(r.LineBoldFlags, 1, 0);
    else if (item == 1) Bits(r.LineBoldFlags, 0, 1);
  } else if (group == "RadioGroupVolLine") {
    if (item == 0) Bits(r.LineBoldFlags, 4, 0);
    else if (item == 1) Bits(r.LineBoldFlags, 0, 4);
  } else if (group == "RadioGroupVolDisp") {
    if (item == 0) Bits(r.VolDispFlags, 4, 0);
    else if (item == 1) Bits(r.VolDispFlags, 0, 4);
  } else if (group == "RadioGroup3TenDisp") {
    if (item <= 1) r.SantenSignDisp = item == 0 ? 1 : 0;
  } else if (group == "KabukaHyojiJun") {
    if (item <= 1) r.KabukaHyojiJun = static_cast<uint8_t>(item);
  } else if (group == "RadioGroupRosoku") {
    if (item == 0) {
      // four-price candles: rising hollow, falling filled, thin
      Bits(r.RosokuFlags, 1, 2 | 8);
      Bits(r.NakanukiFlags, 1 | 2, 4);
      Bits(r.LineBoldFlags, 0, 1);
    } else if (item == 1) {
      // average bars: both filled, thin; the fill in force is kept for the close line
      Bits(r.RosokuFlags, 2, 1 | 8);
      // The copy has to be taken before the next line changes the fill bits; choosing item 2 later
      // puts the whole byte back.
      SavedNakanukiFlags = r.NakanukiFlags;
      Bits(r.NakanukiFlags, 1, 2 | 4);
      Bits(r.LineBoldFlags, 0, 1);
    } else if (item == 2) {
      Bits(r.RosokuFlags, 8, 1 | 2);
      r.NakanukiFlags = SavedNakanukiFlags;
    }
  }
}

std::string TeisuMultiplierText(float value) {
  // "%5.1n": one decimal, thousands separators, at least five characters
  std::string s = FormatCommaFloat(std::round(static_cast<double>(value) * 10.0) / 10.0, 1);
  // A whole number may come back without decimals, so 20 becomes "20.0" and then gets one blank in
  // front to reach five characters.
  if (s.find('.') == std::string::npos) s += ".0";
  while (s.size() < 5) s = " " + s;
  return s;
}

// Empty text stores nothing, so the old multiplier stays in force while a new one is typed. `kind`
// is the index into TouhiBairitu.
TeisuEditOutcome TeisuMultiplierChange(int kind, const std::string& text) {
  TeisuEditOutcome out;
  if (kind < 0 || kind > 2 || text.empty()) return out;
  const platform::Result<double> typed = ReadDecimal(text, "倍率", -999999999, 999999999);
  if (!typed) {
    out.message = "数値を入力して下さい。（小数可）";
    return out;
  }
  const double v = typed.Value();
  TeisuRec.TouhiBairitu[kind] = static_cast<float>(v);
  out.stored = true;
  return out;
}

// Kind 0 is the daily count and kind 1 the weekly one. Only the record changes; VisibleBarCount
// and WeekBarCount are not touched here.
TeisuEditOutcome TeisuBarCountChange(int kind, const std::string& text) {
  TeisuEditOutcome out;
  if (kind < 0 || kind > 1 || text.empty()) return out;
  int64_t v = 0;
  if (!WholeNumber(text, v)) {
    out.message = kWholeNumber;
    return out;
  }
  if (!FitsField(v, 4, out.message)) return out;
  (kind == 0 ? TeisuRec.DayAsiCount : TeisuRec.WeekAsiCount) = static_cast<int32_t>(v);
  out.stored = true;
  return out;
}

std::string TeisuSyokiGamenCaption(bool ticked) { return ticked ? "設定画面適用" : "設定画面非適用"; }

bool TeisuSyokiGamenClick(bool ticked, platform::Status& saved) {
  saved = {};
  // While TeisuChartDrawHold(true) is in force a click does nothing, so the box can be set by
  // program without a save or a redraw. False tells the caller that nothing happened.
  if (ChartDrawDone != 1) return false;
  auto& r = TeisuRec;
  if (ticked) {
    // Bit 128 records the tick. Both branches set bit 1 and clear 2 and 8, which selects the
    // four-price candles either way.
    Bits(r.RosokuFlags, 128 | 1 | 64, 2 | 8 | 16 | 32);
    RenkouTimeMode = 1;
  } else {
    Bits(r.RosokuFlags, 1, 128 | 2 | 8 | 16 | 32 | 64);
    RenkouTimeMode = 0;
  }
  TeisuFilePath = DataFolder + kSettingsFileName;
  // The chart is redrawn even if the save failed, because the record in memory has already
  // changed; the failure goes back in `saved`.
  saved = TeisuSave(TeisuFilePath);
  if (ChartWindowOpen()) ChartDraw();
  return true;
}

// ---- 売買指標 -----------------------------------------------------------------------------------

std::string TeisuSafetyZoneText() {
  // The record holds tenths: 25 shows as "2.5" and 30 as "3". std::to_chars writes no terminator,
  // so the string ends at the returned pointer.
  const double v = TeisuRec.SafetyZoneBairitu / 10.0;
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

TeisuEditOutcome TeisuSafetyZoneAnswer(const std::string& answer) {
  TeisuEditOutcome out;
  const double limit = 214748364.0;
  const platform::Result<double> typed = ReadDecimal(answer, "", -214748364, 214748364);
  const double v = typed ? typed.Value() : 0;
  if (!typed || std::fabs(v) > limit) {
    out.text = TeisuSafetyZoneText();
    out.message = "数値を入力して下さい。（小数可）";
    return out;
  }
  // The limit of 214748364 keeps ten times the value within int32. An answer of 2.25 becomes 22.5
  // tenths and is stored as 22.
  TeisuRec.SafetyZoneBairitu = static_cast<int32_t>(std::nearbyint(v * 10.0));  // halves to the even tenth
  out.stored = true;
  return out;
}

// ---- standard settings --------------------------------------------------------------------------

void TeisuHyojiStandard(int preset) { HyojiGamenDefaultSet(preset + 1); }

// The colours, QvzLineParam and the line bits are reset whichever tab is given; the tab only picks
// which set of periods goes with them.
void TeisuShihyo1Standard(int tab) {
  Shihyo1ColorDefaultSet();
  switch (tab) {
    case 0: Shihyo1HiashiDefaultSet(); break;
    case 1: Shihyo1ShuashiDefaultSet(); break;
    case 2: Shihyo1TukiashiDefaultSet(); break;
    case 3: Shihyo1NenashiDefaultSet(); break;
    default: break;
  }
  TeisuRec.QvzLineParam = 15;
  Bits(TeisuRec.LineBoldFlags, 8, 64);
}

// There is no yearly set here, so a tab beyond the third resets the colours alone.
void TeisuShihyo2Standard(int tab) {
  Shihyo2ColorDefaultSet();
  switch (tab) {
    case 0: Shihyo2HiashiDefaultSet(); break;
    case 1: Shihyo2ShuashiDefaultSet(); break;
    case 2: Shihyo2TukiashiDefaultSet(); break;
    default: break;
  }
}

void TeisuBaibaiStandard() { BaibaiDefaultSet(); }

platform::Status TeisuGamenStandard(bool syokiTicked) {
  auto& r = TeisuRec;
  r.GamenColor = TeisuBtnFaceColor;
  r.MojiColor = platform::clBlack;
  r.RosokuColor = platform::clRed;
  r.GraphType = 4;
  r.ZenGamenFlags = 3;
  Bits(r.RosokuFlags, 1 | 32 | 64 | 128, 2 | 8 | 16);
  if (!syokiTicked) {
    // The box is ticked: its own switch runs. A save that fails there fails
    // again below, where it is told.
    platform::Status saved;
    // This switch saves and may redraw with the record only partly reset, so the values below have
    // to be followed by a save of their own.
    TeisuSyokiGamenClick(true, saved);
  }
  r.NakanukiFlags |= 1;
  RenkouTimeMode = 1;
  PlanPanelFlags = static_cast<uint8_t>((PlanPanelFlags | 2 | 4) & ~8);
  SplitAdjustOff = 0;
  Bits(r.RosokuFlags, 1, 2 | 8);  // four-price candles
  // A plain assignment also drops bits 2 and 4; TeisuScreenFill then shows item 3 of the fill
  // group.
  r.NakanukiFlags = 1;             // both filled
  Bits(r.LineBoldFlags, 2 | 4, 1);
  Bits(r.VolDispFlags, 4, 0);
  r.SantenSignDisp = 1;
  r.KabukaHyojiJun = 0;
  Bits(r.HiHyojiFlags, 0, 1 | 2 | 4);
  r.TouhiBairitu[TeisuDay] = 20.0f;
  r.TouhiBairitu[TeisuWeek] = 20.0f;
  r.TouhiBairitu[TeisuMonth] = 10.0f;
  // the bar counts the page shows are the ones kept
  VisibleBarCount = 126;
  r.DayAsiCount = 126;
  r.WeekAsiCount = 105;
  WeekBarCount = 105;
  // Only this last save is reported. If it fails, the standard values still stand in memory.
  return TeisuSave(TeisuFilePath);
}

// ---- opening and leaving --------------------------------------------------------------------

void TeisuSetOpenerApply(TeisuOpenerKind opener) {
  // ListMaker changes the page but leaves TeisuOpener as it was; TeisuTouroku and TeisuEscape use
  // the opener to decide where to return.
  switch (opener) {
    case TeisuOpenerKind::MainMenu: TeisuOpener = OpenerTag::Title; break;
    case TeisuOpenerKind::Chart: TeisuOpener = OpenerTag::Chart; break;
    case TeisuOpenerKind::ListMaker: TeisuSetPage = PageMeigara; break;
    case TeisuOpenerKind::TamaCho:
      TeisuOpener = OpenerTag::TamaCho;
      TeisuSetPage = PageKouza;
      break;
  }
}

void TeisuChartDrawHold(bool hold) { ChartDrawDone = hold ? 0 : 1; }

// The yearly chart has a tab only on pages with more than three: with tabs = 3 it gives -1, no tab
// to select.
int TeisuAshiTab(int tabs) {
  switch (CurAshi) {
    case AshiType::Day: return 0;
    case AshiType::Week: return 1;
    case AshiType::Month: return 2;
    case AshiType::Year: return tabs > 3 ? 3 : -1;
  }
  return -1;
}

int TeisuPresetTab() {
  for (int p = 0; p < 8; ++p)
    if (DisplayPreset == (1u << p)) return p;
  // Reached when DisplayPreset is zero or holds more than one bit.
  return -1;
}

TeisuBounds TeisuFormBounds(int screenWidth, int screenHeight) {
  TeisuBounds b{0, 0, 421, 594};
  // A remembered coordinate of 0 counts as none. The window then goes a little above the middle:
  // of 500 free pixels, 200 stay above it. Sideways it is centred.
  b.top = TeisuFormTop != 0 ? TeisuFormTop : static_cast<int>((screenHeight - b.height) * 0.5 * 0.8);
  b.left = TeisuFormLeft != 0 ? TeisuFormLeft : static_cast<int>((screenWidth - b.width) * 0.5);
  return b;
}

namespace {

// The chart is shown again, drawn with the settings as they now are.
void ReturnToChart() {
  if (ChartWindowOpen() && ChartCanvas) {
    ChartCanvas->SetBrushColor(TeisuRec.GamenColor);
    ChartCanvas->SetFontColor(TeisuRec.MojiColor);
  }
  // TeisuTouroku lowers this flag, so it is raised before the chart is asked to show itself.
  ChartDrawDone = 1;
  nav::Call(nav::ChartDisp);
}

}  // namespace

void TeisuStartScreenTake(int item) {
  if (item == 0) TeisuRec.StartScreen = 1;
  else if (item == 1) TeisuRec.StartScreen = 2;
}

// Registers the settings in hand, saves them, closes the window and returns to the opener. Every
// refusal comes before Release, so the window stays open with its error and the caller must not
// treat it as closed.
platform::Status TeisuTouroku(TeisuSetView& view) {
  // The flag's old value is kept so that each early return can restore it.
  const uint8_t drawDone = ChartDrawDone;
  ChartDrawDone = 0;
  // A preset is tied to a chart type only from this page and only if the pane total is not "0". A
  // yearly chart has no such box and skips the check.
  if (view.ActivePage() == PageHyoji && Trim(view.TotalText()) != "0") {
    const int kind = CurAshi == AshiType::Day ? 0 : CurAshi == AshiType::Week ? 1 : CurAshi == AshiType::Month ? 2 : -1;
    static const char* const asks[] = {"日足チェックボックスをクリックしてください。",
                                       "週足チェックボックスをクリックしてください。",
                                       "月足チェックボックスをクリックしてください。"};
    if (kind >= 0) {
      if (!view.AshiBoxTicked(kind)) {
        ChartDrawDone = drawDone;
        return platform::Status::Error(asks[kind]);
      }
      // The preset's bit form is stored, not its index.
      TeisuRec.ActivePreset[kind] = DisplayPreset;
    }
  }
  TeisuStartScreenTake(view.SayaShiteiItem());
  Bits(TeisuRec.RosokuFlags, view.SyokiGamenTicked() ? 128 : 0, view.SyokiGamenTicked() ? 0 : 128);
  TeisuFilePath = DataFolder + kSettingsFileName;
  if (platform::Status st = TeisuSave(TeisuFilePath); !st) {
    ChartDrawDone = drawDone;
    return st;
  }
  RunFlag = 0;
  // The view is not used after this call; what follows works on globals alone.
  view.Release();
  nav::Call(nav::MemoFormRelease);
  if (TeisuOpener == OpenerTag::Chart) {
    ReturnToChart();
  } else if (TeisuOpener == OpenerTag::TamaCho) {
    // Account 0 means that none has been chosen, so the first one is loaded before the grid is
    // shown.
    if (CurAccountNo == 0) {
      CurAccountNo = 1;
      nav::Call(nav::TamaLoad);
    }
    nav::Call(nav::TamaGridDisp);
  }
  return {};
}

// An empty blocked path means that no save is being held back. Both paths are resolved first, so
// two spellings of the same file compare equal.
bool TeisuSaveSkipped() {
  return !TeisuSaveBlockedPath.empty() &&
         platform::ResolvePath(TeisuFilePath) == platform::ResolvePath(TeisuSaveBlockedPath);
}

// The window position is taken over before the save, so it is remembered even if the save fails;
// the window then stays open. With `save` false the edits remain in the record in memory.
platform::Status TeisuEscape(TeisuSetView& view, bool save) {
  RunFlag = 0;
  const TeisuBounds b = view.Bounds();
  TeisuFormTop = b.top;
  TeisuFormLeft = b.left;
  if (save)
    if (platform::Status st = TeisuSave(TeisuFilePath); !st) return st;
  view.Release();
  if (TeisuOpener == OpenerTag::Chart) ReturnToChart();
  return {};
}

const char* const TeisuDirCaption = "データフォルダーの指定";
const char* const TeisuDirFilter = "すべてのファイル (*.*)|*.*";

platform::Status TeisuDirSettei(const std::optional<std::string>& chosen, int startScreenItem) {
  // A cancelled dialog or an empty answer is no error, and nothing changes.
  if (!chosen || chosen->empty()) return {};
  const std::string folder = platform::FolderPrefixOf(*chosen);
  if (folder.empty()) return {};
  // The start screen chosen and not registered yet was chosen for the folder
  // in use: it goes with the settings saved into it. A change refused leaves
  // the record in hand as it was (F1登録 registers the choice).
  const std::string left = DataFolder;
  const uint8_t kept = TeisuRec.StartScreen;
  TeisuStartScreenTake(startScreenItem);
  struct PutBack {
    const std::string& left;
    uint8_t kept;
    ~PutBack() {
      // Runs on every way out from here on. The folder being the same as before means that the
      // change did not take place, so the start screen is put back; after a real change the record
      // is left alone.
      if (DataFolder == left) TeisuRec.StartScreen = kept;
    }
  } putBack{left, kept};
  // The folder chosen is taken as a start takes its folder: a folder another
  // program works in is refused and nothing changes. Else every window of the
  // folder in use saves what it holds into it and closes, the stores are read
  // again from the new one and every later save (Esc, F1登録, the other
  // windows) writes there; the folder left is free for another program.
  std::optional<platform::Status> changed = nav::Ask(nav::DataFolderChange, folder);
  // No answer means that nothing handles the folder change, which is reported as an error.
  if (!changed) return platform::Status::Error(nav::NotAvailableText);
  return *changed;
}

void TeisuHelp(platform::Asker& ask) { (void)HelpPageOpen(ask, "qvz/teisu.html"); }

// Pause ends the run flag but keeps the window open. T leaves only outside a text box; inside the
// short-average box the letter is caught by TeisuEditChange instead.
bool TeisuKeyLeaves(int vk, bool typing) {
  if (vk == platform::VK_PAUSE) {
    RunFlag = 0;
    return false;
  }
  if (vk == platform::VK_ESCAPE) return true;
  return vk == 'T' && !typing;
}
