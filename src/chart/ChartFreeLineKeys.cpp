/*
 * Turns key presses into changes of shared flag bytes, then redraws the chart and writes a short
 * status text. The free-line keys work on ChartToolFlags; the what-if keys work on PlanPanelFlags,
 * SayaChartFlags and Day5QvzFlags, with bit 1 of SimDispFlags choosing the branch. Two parking
 * variables link the handlers: SimDispFlagsSaved holds the what-if flags while lines are being
 * drawn, and PlanPanelFlagsSaved holds the plan switches while they are off. In both, 0 means that
 * nothing is parked.
 */
#include "chart/ChartFreeLineKeys.h"
#include "platform/Asker.h"

#include <string>

#include "chart/ChartCallSites.h"
#include "chart/ChartCommand.h"
#include "chart/ChartDisplayKeys.h"
#include "chart/ChartDraw.h"
#include "chart/ChartKeyBase.h"
#include "chart/ChartLin.h"
#include "chart/ChartPlan.h"
#include "chart/ChartModeCmds.h"
#include "chart/ChartFreeLine.h"
#include "chart/ChartShown.h"
#include "chart/ChartSubject.h"
#include "app/AppState.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"

namespace {
void Legend() {
  ChartStatusText(50, 60, "任意線表示色：");
  ChartStatusText(150, 50, "太さ：" + std::to_string(TeisuRec.NiniLineWidth));
}
void SampleLine() {
  if (!ChartCanvas) return;
  auto& c = *ChartCanvas;
  const int keep = c.PenWidth();
  c.SetPenWidth(TeisuRec.NiniLineWidth);
  c.SetPenColor(TeisuRec.NiniLineColor);
  ChartLineDraw(50, 55, 150, 55);
  c.SetPenWidth(keep);
}
void SimDispRestore() {
  // FreeLineKey parks the flags only while bit 1 is set, so a value parked there is never 0 and
  // cannot be mistaken for an empty slot.
  if (SimDispFlagsSaved != 0) {
    TeisuRec.SimDispFlags = SimDispFlagsSaved;
    SimDispFlagsSaved = 0;
  }
}
}  // namespace

void FreeLineColorSet(platform::Color colour, bool legend) {
  TeisuRec.NiniLineColor = colour;
  ChartDraw();
  // The sample and the legend come after the chart draw so that they lie on top of it.
  SampleLine();
  if (legend) Legend();
}

void FreeLineColorRedBlue() {
  FreeLineColorSet(TeisuRec.NiniLineColor == platform::clRed ? platform::clBlue : platform::clRed, true);
}

void FreeLineColorCycle() {
  if (TeisuRec.NiniLineWidth == 0) TeisuRec.NiniLineWidth = 2;
  const platform::Color c = TeisuRec.NiniLineColor;
  // Colours are 0xBBGGRR. The ring runs red, green, dark blue, black, dark red and back to red; a
  // colour outside the ring also goes to red.
  const platform::Color next = c == 0x0000FF   ? 0x008000
                               : c == 0x008000 ? 0x800000
                               : c == 0x800000 ? 0x000000
                               : c == 0x000000 ? 0x000080
                                               : 0x0000FF;
  FreeLineColorSet(next, true);
}

void FreeLineColorCycle221() {
  const platform::Color c = TeisuRec.NiniLineColor;
  // The ring is 0x008080, 0xFF00FF, 0x00FF00, 0xFFFF00 and back. Its first step sets width 2 and
  // the return to 0x008080 sets width 1; a colour outside the ring enters at 0x008080.
  platform::Color next = 0x008080;
  if (c == 0x008080) {
    next = 0xFF00FF;
    TeisuRec.NiniLineWidth = 2;
  } else if (c == 0xFF00FF) {
    next = 0x00FF00;
  } else if (c == 0x00FF00) {
    next = 0xFFFF00;
  } else {
    TeisuRec.NiniLineWidth = 1;
  }
  FreeLineColorSet(next, true);
}

// Matches capital letter codes only. Other keys give clInvalid, which a caller must test for
// before using the result as a colour.
platform::Color FreeLineShiftColor(int key) {
  switch (key) {
    case 'A': return 0xFF0000;
    case 'B': return 0x000000;
    case 'G': return 0x008000;
    case 'K': return 0x000080;
    case 'L': return 0x00FF00;
    case 'M': return 0xFFFF00;
    case 'N': return 0x800000;
    case 'O': return 0x008080;
    case 'P': return 0xFF00FF;
    case 'T': return 0x808000;
  }
  return platform::clInvalid;
}

void FreeLineKey(uint8_t shift) {
  auto& f = TeisuRec.ChartToolFlags;
  const KeyShift k = KeyShiftOf(shift);
  // Taken before any bit changes, so the branches below act on the state at the key press. Bit 1
  // is lines shown, 2 line numbers, 4 drawing, 8 projections.
  const bool drawing = f & 4;
  if (f & 1) {
    switch (k) {
      case KeyShift::Shift:
        if (drawing) {
          f &= uint8_t(~4);
          ChartDraw();
          ChartStatusText(50, 60, "任意線：描画終了             ");
          SimDispRestore();
        } else {
          f |= 4;
          if (TeisuRec.SimDispFlags & 1) {
            // what-if mode rests while lines are drawn
            SimDispFlagsSaved = TeisuRec.SimDispFlags;
            TeisuRec.SimDispFlags &= uint8_t(~1);
          }
          ChartStatusText(50, 60, "任意線：描画・修正              ");
          // the thickness beside it, written over its blanks: both stay shown
          ChartStatusTextBeside(150, 50, "太さ：" + std::to_string(TeisuRec.NiniLineWidth));
        }
        break;
      case KeyShift::Ctrl:
        if (drawing) {
          FreeLineColorCycle();
          // The colour change has just redrawn the chart and its sample, so the lines and legend
          // are put over that.
          FreeLineDraw(ChartShownCode());
          Legend();
        } else {
          f ^= 2;
          ChartDispAny();
          FreeLineDraw(ChartShownCode());
          ChartStatusText(50, 60, (f & 2) ? "：線番表示" : "：線番解除");
        }
        break;
      case KeyShift::Alt:
        if (drawing) {
          auto& w = TeisuRec.NiniLineWidth;
          // Width 0 goes to 1, 1 to 2, and 2 back to 1.
          w = w == 2 ? 1 : uint8_t(w + 1);
          Legend();
          ChartDraw();
        }
        break;
      case KeyShift::ShiftCtrl: break;
      default:
        // Hiding also ends the projections but leaves bit 2, so line numbers return with the
        // lines.
        f &= uint8_t(~(1 | 8));
        if (drawing) {
          f &= uint8_t(~4);
          SimDispRestore();
        }
        ChartDraw();
        ChartStatusText(50, 60, "任意線非表示　　　　　　　　　　");
        break;
    }
  } else if (k == KeyShift::None || k == KeyShift::Other) {
    f |= 1;
    // Showing the lines switches off the tools on bits 16 and 32 and forgets a first point already
    // set for them.
    if (f & (16 | 32)) {
      f &= uint8_t(~(16 | 32));
      RangeFirstPointSet = 0;
    }
    ChartDraw();
    ChartStatusText(50, 60, "任意線：表示  　　　            ");
  }
  // Reached on every path, even when the modifier changed nothing.
  ChartSettingsSave();
}

void WhatIfSpaceKey(uint8_t shift) {
  const KeyShift k = KeyShiftOf(shift);
  if (!(TeisuRec.SimDispFlags & 1)) {
    RunFlag = 0;
    if (k != KeyShift::Shift && SayaChartOrigin == 1) {
      callsite::SayaKariDel();
      callsite::SayaChartDraw();
    }
    return;
  }
  // Space discards parked switches, so the next PlanPanelSwap parks the current ones instead of
  // bringing old ones back.
  PlanPanelFlagsSaved = 0;
  auto& p = PlanPanelFlags;
  auto& d = MeigaraData;
  // Ctrl empties the plans whose panel bits are on. If the save fails, the chart is not redrawn,
  // though the record in memory is already cleared.
  if (k == KeyShift::Ctrl) {
    if (p & 4) d.ShinanDate = 0, d.ShinanKabuka = 0, d.ShinanKabusu = 0, d.ShinanBaibai = 0;
    if (p & 2) d.Shikake1Date = 0, d.Shikake1Kabuka = 0, d.Shikake1Kabusu = 0, d.Shikake1Baibai = 0;
    if (p & 8) d.Shikake2Date = 0, d.Shikake2Kabuka = 0, d.Shikake2Kabusu = 0, d.Shikake2Baibai = 0;
    if (ChartStockCode() >= 1001 && !platform::ReportStatus(platform::CommandAsker(), MeigaraDataSave(ChartStock())))
      return;
  } else if (k == KeyShift::Shift) {
    // Shift alternates between bits 4 and 8 and leaves bit 1 alone: 3 becomes 5, then 9, then 5
    // again.
    p = (p & 4) ? uint8_t((p & ~(4 | 2)) | 8) : uint8_t((p | 4) & ~(2 | 8));
  } else if (SikakeMark.ShikakeDay != 0 && SikakeMarkOfShownStock()) {
    // only the shown stock's own marker is dropped; another stock's stays for its chart
    if (p & 1) ChartMarkerClear();
    else p |= 1;
  } else if (p & 8) {
    // Plain presses add one panel at a time: 0, 3, 7, 15, then back to 1 and on to 3. The highest
    // bit is tested first because the lower ones stay set.
    p = 1;
  } else if (p & 4) {
    p |= 8;
  } else if (p & 2) {
    p |= 4;
  } else if (p & 1) {
    p |= 2;
  } else {
    p |= 1 | 2;
  }
  ChartDraw();
}

void PlanPanelSwap() {
  if (PlanPanelFlagsSaved != 0) {
    PlanPanelFlags = PlanPanelFlagsSaved;
    PlanPanelFlagsSaved = 0;
  } else {
    PlanPanelFlagsSaved = PlanPanelFlags;
    // Switches that are already 0 park as 0, so the call then changes nothing.
    PlanPanelFlags = 0;
  }
}

void WhatIfLineKey(uint8_t shift) {
  const KeyShift k = KeyShiftOf(shift);
  if (TeisuRec.SimDispFlags & 1) {
    auto& s = TeisuRec.SayaChartFlags;
    if (k == KeyShift::Shift) {
      const uint8_t b = s & 6;
      // Bits 2 and 4 step through 0, 2, 6, 4 and back to 0.
      s = uint8_t((s & ~6) | (b == 0 ? 2 : b == 2 ? 6 : b == 6 ? 4 : 0));
    } else if (k == KeyShift::Ctrl) {
      // The upper four bits are a counter. Adding 16 wraps it without touching the lower bits:
      // 0xF8 becomes 0x08.
      s = uint8_t(s + 16);
    } else if (k != KeyShift::Alt && k != KeyShift::ShiftCtrl) {
      s ^= 8;
    }
    ChartDraw();
  } else {
    auto& q = TeisuRec.Day5QvzFlags;
    if (k == KeyShift::Shift) {
      // Shift steps bits 8 and 16 through neither, the first, the second, both, and back to
      // neither.
      const int32_t b = q & (8 | 16);
      const char* text;
      if (b == 0) {
        q |= 8;
        text = "ＱＶＺ指標法１";
      } else if (b == 8) {
        q = (q & ~8) | 16;
        text = "ＱＶＺ指標法２";
      } else if (b == 16) {
        q |= 8 | 16;
        text = "ＱＶＺ指標法１・２";
      } else {
        q &= ~(8 | 16);
        text = "ＱＶＺ指標法解除";
      }
      ChartOpen();
      ChartStatusText(200, 15, text);
    } else if (k == KeyShift::Ctrl) {
      QvzSignalListCycle();
    } else {
      q &= ~(8 | 16 | 32);
      ChartOpen();
      ChartStatusText(200, 15, "ＱＶＺ指標法・ＴＫ法解除                   ");
    }
  }
  ChartSettingsSave();
}
