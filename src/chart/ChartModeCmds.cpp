/*
 * Steps display modes, flips trade directions and filters the stock list, working on shared global
 * state. The next state is worked out from the bits the last call left, so those fields must not
 * be reset in between. The signal list cycle also depends on a parked copy of the list: saved
 * before the first filter, read back before a later one and dropped when the round ends.
 */
#include "chart/ChartModeCmds.h"
#include "platform/Asker.h"

#include <cstdio>

#include "chart/ChartCallSites.h"
#include "chart/ChartCommand.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "chart/ChartSubject.h"
#include "app/AppState.h"
#include "platform/Files.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"

// ---- display presets ----------------------------------------------------------------------

namespace {
void DisplayPresetStep(bool up) {
  if (DisplayPreset == 0) return;
  const int k = CurAshi == AshiType::Day     ? TeisuDay
                : CurAshi == AshiType::Week  ? TeisuWeek
                : CurAshi == AshiType::Month ? TeisuMonth
                                             : -1;
  static const char* const kDigits[8] = {"１", "２", "３", "４", "５", "６", "７", "８"};
  // At most nine moves: with no usable preset the bit ends one place on.
  for (int move = 0; move < 9; ++move) {
    const uint8_t p = DisplayPreset;
    // Rotates the single bit through eight places, wrapping at the ends. Going up from 4 with a
    // mask of 0x11 it passes 8 and stops at 16, the preset labelled ５. The yearly chart has no
    // mask, so it never stops there.
    DisplayPreset = up ? uint8_t((p << 1) | (p >> 7)) : uint8_t((p >> 1) | (p << 7));
    if (k < 0 || !(TeisuRec.PresetAshiMask[k] & DisplayPreset)) continue;
    // The mask test has passed, so a bit is set and the search ends at 7 at the latest, inside
    // kDigits.
    int n = 0;
    while (!(DisplayPreset & (1 << n))) ++n;
    DisplayPresetLabel = std::string("（画面") + kDigits[n] + "）";
    TeisuRec.ActivePreset[k] = DisplayPreset;
    DisplayPresetApply();
    ChartOpen();
    return;
  }
}
}  // namespace

void DisplayPresetNext() { DisplayPresetStep(true); }
void DisplayPresetPrev() { DisplayPresetStep(false); }

// ---- trade lines ------------------------------------------------------------------------------

void TradeLineModeStep(std::string& text) {
  // Bit 2 shows the lines and one of 64 to 512 gives the mode, so the value runs 0, 66, 130, 258,
  // 514 and back to 0. The other bits must survive: ChartOverlaysDraw reads bit 32 for the
  // ratiocator.
  auto& f = TeisuRec.BaiBaiLineFlags;
  const int32_t all = 2 | 64 | 128 | 256 | 512;
  if (!(f & 2)) {
    f |= 2 | 64;
    text = "売買線表示";
  } else if (f & 64) {
    f = (f & ~64) | 128;
    text = "売買点線表示";
  } else if (f & 128) {
    f = (f & ~128) | 256;
    text = "発注線表示";
  } else if (f & 256) {
    f = (f & ~256) | 512;
    text = "レバタラ実売買線表示";
  } else {
    f &= ~all;
    text = "売買線非表示";
  }
}

// ---- what-if direction ------------------------------------------------------------------------

namespace {
// Not a plain negation: 1 gives -1, while 0 and -1 both give 1.
int32_t Reversed(int32_t v) { return v > 0 ? -v : 1; }
}  // namespace

void WhatIfDirectionFlip() {
  if (SikakeMark.ShikakeDay != 0) {
    SikakeMark.Direction = -SikakeMark.Direction;
    if (SimRecordLinked == 1) callsite::SimRecordLastDirection(SikakeMark.Direction);
  } else {
    auto& d = MeigaraData;
    // With bit 2 set only one direction flips, the first entry's if it has a date. Without it the
    // two others flip independently, each needing its own flag and date.
    if (PlanPanelFlags & 2) {
      if (d.Shikake1Date != 0) d.Shikake1Baibai = -d.Shikake1Baibai;
      else if ((PlanPanelFlags & 4) && d.ShinanDate != 0) d.ShinanBaibai = Reversed(d.ShinanBaibai);
    } else {
      if ((PlanPanelFlags & 4) && d.ShinanDate != 0) d.ShinanBaibai = Reversed(d.ShinanBaibai);
      if ((PlanPanelFlags & 8) && d.Shikake2Date != 0) d.Shikake2Baibai = Reversed(d.Shikake2Baibai);
    }
  }
  // Stock codes below 1001 skip the save and are only redrawn.
  if (ChartStockCode() >= 1001 && !platform::ReportStatus(platform::CommandAsker(), MeigaraDataSave(ChartStock())))
    return;
  ChartDraw();
}

// ---- 5-day QVZ lines --------------------------------------------------------------------------

void Day5QvzLineToggle() {
  auto& f = TeisuRec.Day5QvzFlags;
  // From 3, the value Day5QvzToggle sets, bit 2 is cleared here and the test of bit 1 below then
  // ends at 0.
  if (f & 2) {
    f &= ~2;
    callsite::ChartLineFormRelease();
    ChartDrawDone = 0;
  }
  if (!(f & 1)) f |= 1;
  else f = 0;
  ChartOpen();
}

void Day5QvzToggle() {
  auto& f = TeisuRec.Day5QvzFlags;
  // Read before the bits change: 0 and 1 lead to 3, while 2 and 3 lead to 0.
  const bool table = f & 2;
  f &= ~1;
  if (!table) {
    f |= 2 | 1;
  } else {
    f &= ~(2 | 1);
    callsite::ChartLineFormRelease();
  }
  ChartOpen();
}

// ---- QVZ signal lists -------------------------------------------------------------------------

void QvzSignalListCycle() {
  if (CurAshi != AshiType::Day && CurAshi != AshiType::Week) return;
  if (!callsite::ListMakerReady(nav::QvzSignalListFilter)) return;
  auto& kind = callsite::ListMakerState.QvzSignalKind;
  if (!PrevListTitle.empty()) ListTitle = PrevListTitle;
  const std::string temp = TempListPath();
  const bool day = CurAshi == AshiType::Day;
  const uint8_t first = day ? 1 : 16;
  const bool own = day ? (kind >= 1 && kind <= 8) : (kind >= 16);
  // the list parked before the first step (paging may have given it back already)
  auto reload = [&] { return ParkedListBack(false); };
  auto narrow = [&](uint8_t k) {
    kind = k;
    if (callsite::ListMake(nav::QvzSignalListFilter).value_or(false)) ChartListShow();
  };
  if (kind == 0) {
    // The list is parked before the first filter shrinks it; if that save fails, nothing is
    // filtered.
    if (!platform::ReportStatus(platform::CommandAsker(), MeigaraListFileSave(temp))) return;
    return narrow(first);
  }
  if (!own) {
    // a signal of the other bar kind: start over on this kind's first
    PrevListTitle.clear();
    if (!reload()) return;
    return narrow(first);
  }
  // Days go 1, 4, 2, 8 and weeks 16, 64, 32, 128, then 0 for the whole list. An unlisted value
  // also gives 0 and is caught by the next test.
  const uint8_t next = day ? (kind == 1 ? 4 : kind == 4 ? 2 : kind == 2 ? 8 : 0)
                           : (kind == 16 ? 64 : kind == 64 ? 32 : kind == 32 ? 128 : 0);
  if (next == 0 && kind != (day ? 8 : 128)) return;
  // Each signal filters the parked list again, or the filters would add up.
  if (!reload()) return;
  if (next != 0) return narrow(next);
  kind = 0;
  PrevListTitle.clear();
  ParkedListDrop();
  ChartListShow();
}

// ---- menu items -------------------------------------------------------------------------------

void AbortPrintClick() {
  PrintPageNo = 0;
  callsite::ChartPrintSetteiOpen();
}

void MeigaraListKubunClick() {
  if (ChartKind == ChartKindType::SayaChartA || ChartKind == ChartKindType::SayaChartB)
    callsite::SayaLegSimRecordOpen();
  else
    callsite::MeigaraTextoutIn();
}
