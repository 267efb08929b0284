#include "chart/ChartKey.h"

#include <chrono>
#include <exception>
#include <thread>

#include "chart/ChartCallSites.h"
#include "chart/ChartCommand.h"
#include "chart/ChartDisplayKeys.h"
#include "chart/ChartDraw.h"
#include "chart/ChartFreeLineKeys.h"
#include "chart/ChartKeyCmds.h"
#include "chart/ChartLin.h"
#include "chart/ChartMenuCmds.h"
#include "chart/ChartModeCmds.h"
#include "chart/ChartPane.h"
#include "chart/ChartSystemLines.h"
#include "chart/ChartPointer.h"
#include "chart/ChartQuote.h"
#include "chart/ChartViewKeys.h"
#include "app/AppState.h"
#include "platform/Dialogs.h"
#include "platform/VirtualKeys.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/TextAdm.h"

KeyShift KeyShiftOf(uint8_t shift) {
  switch (shift) {
    case 0: return KeyShift::None;
    case platform::ssShift: return KeyShift::Shift;
    case platform::ssAlt: return KeyShift::Alt;
    case platform::ssCtrl: return KeyShift::Ctrl;
    case platform::ssShift | platform::ssCtrl: return KeyShift::ShiftCtrl;
    default: return KeyShift::Other;
  }
}

void ChartKeyWait(int ms) {
  if (ChartKeyState.KeyWait) ChartKeyState.KeyWait(ms);
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ChartKeyUp(int key) {
  if (key == platform::VK_SHIFT) ShiftHeld = 0;
  else if (key == platform::VK_CONTROL) CtrlHeld = 0;
}

void ChartEscape() {
  if ((TeisuRec.SimDispFlags & 1) && SikakeMark.ShikakeDay != 0) {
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

namespace {

// ---- context of the chart --------------------------------------------------------------------
bool Pair() { return IsSayaKind(ChartKind); }
bool Leg() { return IsSayaLegKind(ChartKind); }
bool FromSpread() { return SayaChartOrigin == 1; }
bool WhatIf() { return TeisuRec.SimDispFlags & 1; }
bool Drawing() { return TeisuRec.ChartToolFlags & 4; }
bool Prefix() { return !KeyPrefixMode.empty(); }

// The prefix modes decide the key (a list key builds or toggles its list).
void PrefixKey(int key, uint8_t shift) { callsite::KeyPrefixKey(key, shift); }

void ColourKey(int key) { FreeLineColorSet(FreeLineShiftColor(key), false); }

// PageUp and PageDown: every state ends with the redraw and the step's text.
void PageKeyEnd(const std::string& text) {
  RedrawByKind();
  ChartStatusText(50, 30, text + "       ");
}

void Delete(uint8_t shift) {
  const KeyShift k = KeyShiftOf(shift);
  if (Leg()) callsite::SayaPairDel();
  else if (KeyPrefixMode == "L") PrefixKey(platform::VK_DELETE, shift);
  if (callsite::CodeInputBufferClear()) ChartStatusText(ChartTrunc(ChartRight * 0.12), 0, "0    ");
  if (k == KeyShift::Shift || k == KeyShift::Ctrl) return;
  if (TeisuRec.ChartToolFlags & 16) {
    RangeFirstPointSet = 0;
    FreeLineDragging = 0;
    if (ChartCanvas && !(DragEnd.x == 0 && DragEnd.y == 0)) {
      auto& c = *ChartCanvas;
      c.SetPenMode(platform::PenMode::NotXor);
      c.SetPenColor(TeisuRec.MojiColor);
      ChartLineDraw(DragAnchor.x, DragAnchor.y, DragEnd.x, DragEnd.y);
      c.SetPenMode(platform::PenMode::Copy);
    }
  } else if (Drawing()) {
    FreeLineDeleteRequest = 1;
  } else {
    ChartMemoDisp();
  }
}

void SettingsFromKey() {
  SettingsWindowOpen();
  CtrlHeld = 0;
}

// The keys of the table, by virtual-key code.
void Dispatch(int key, uint8_t shift) {
  const KeyShift k = KeyShiftOf(shift);
  const bool plain = k != KeyShift::Shift && k != KeyShift::Ctrl && k != KeyShift::Alt && k != KeyShift::ShiftCtrl;
  const bool altOrSc = k == KeyShift::Alt || k == KeyShift::ShiftCtrl;
  switch (key) {
    case 8:  // BackSpace
      if (k == KeyShift::Shift) OlderGenerationBack();
      else OlderGenerationForward();
      return;
    case 16: ShiftHeld = 1; return;
    case 17:
      CtrlHeld = 1;
      ChartKeyWait(500);
      return;
    case 27: ChartEscape(); return;
    case 28:  // Convert
      if (Pair() || FromSpread()) return callsite::SayaHoukouToggle();
      if (k == KeyShift::Shift) return SplitAdjustToggle();
      if (altOrSc) return;
      if (WhatIf()) return WhatIfDirectionFlip();
      return SplitAdjustToggle();
    case 29:   // NonConvert
    case 229:  // a key taken by the input method
      return SplitAdjustToggle();
    case 32: return WhatIfSpaceKey(shift);
    case 33: {  // PageUp
      std::string text;
      if (k == KeyShift::Shift) text = MonthsForward(6);
      else if (k == KeyShift::Ctrl) text = MonthsForward(12);
      else if (!altOrSc && WhatIf()) PlanPanelSwap();
      return PageKeyEnd(text);
    }
    case 34: {  // PageDown
      std::string text;
      if (k == KeyShift::Shift) {
        text = MonthsBack(6);
      } else if (k == KeyShift::Ctrl) {
        text = MonthsBack(12);
      } else if (!altOrSc && (CurAshi == AshiType::Day || CurAshi == AshiType::Week)) {
        BrickChartToggle();
      }
      return PageKeyEnd(text);
    }
    case 35:  // End
      if (plain) callsite::KabukaGrillDisp();
      return;
    case 36:  // Home
      if (plain) callsite::GyosekiHyojiOpen();
      return;
    case 37:  // Left
      if (k == KeyShift::Shift) return OneBarBack();
      if (!plain) return;
      if (ChartKind == ChartKindType::Saya) return callsite::SayaChartListOpen();
      if (SayaChartResumed == 0) AshiStepLeft();
      return;
    case 38:  // Up
      if (!plain) return;
      if (FromSpread()) return callsite::SayaPrevDisp();
      return MeigaraPrevDisp();
    case 39:  // Right
      if (k == KeyShift::Shift) return OneBarForward();
      if (k == KeyShift::Ctrl) return AshiCycle();
      if (!plain) return;
      if (ChartKind == ChartKindType::Saya) return callsite::SayaChartListOpen();
      if (SayaChartResumed == 0) AshiStepRight();
      return;
    case 40:  // Down
      if (!plain) return;
      if (FromSpread()) return callsite::SayaNextDisp();
      return MeigaraNextDisp();
    case 45:  // Insert
      if (k == KeyShift::Shift) return MemoAutoToggle();
      return ChartMemoDisp();
    case 46: return Delete(shift);
    case 65:  // A
      if (k == KeyShift::Shift) {
        if (Pair()) return callsite::SayaChartADisp();
        if (Drawing()) return ColourKey('A');
        if (Prefix()) return PrefixKey(key, shift);
        return TrendListCycle();
      }
      if (k == KeyShift::Ctrl && Pair()) return callsite::SayaChartBDisp();
      if (Pair()) return PairLegsSwap();
      if (Prefix()) return PrefixKey(key, shift);
      return TrendMarkCycle();
    case 66:  // B
      if (Pair()) {
        if (k == KeyShift::Shift) return Leg() ? LegLogMultiplierStep(true) : callsite::SayaChartBDisp();
        if (Leg()) LegLogMultiplierStep(false);
        return;
      }
      if (k == KeyShift::Shift) {
        if (Drawing()) return ColourKey('B');
        if (Prefix()) return PrefixKey(key, shift);
        if (TeisuRec.GraphType & 4) LogMultiplierInput();
        return;
      }
      if (k == KeyShift::Ctrl || k == KeyShift::ShiftCtrl) {
        if (ChartKind == ChartKindType::Kabuka && (TeisuRec.GraphType & 4))
          k == KeyShift::Ctrl ? LogMultiplierDown() : LogMultiplierUp();
        return;
      }
      if (k == KeyShift::Alt) return BollingerToggle();
      if (Prefix()) return PrefixKey(key, shift);
      return GraphTypeCycle();
    case 67:  // C
      if (k == KeyShift::Shift) {
        if (!Prefix()) ThickQvzLineToggle();
        return;
      }
      if (k == KeyShift::Ctrl) return;
      if (Prefix()) return PrefixKey(key, shift);
      return QvzLinesToggle();
    case 68:  // D
      if (k == KeyShift::Shift || k == KeyShift::Alt) return;
      return DekidakaChartToggle();
    case 69:  // E
      if (k == KeyShift::Shift) return;
      return OwarineChartToggle();
    case 70:  // F
      if (k == KeyShift::Shift) return PairHoldingStockList();
      if (KeyPrefixMode == "F") return;
      return PrefixKey(key, shift);
    case 71:  // G
      if (Pair() || FromSpread()) return callsite::SayaHoukouToggle();
      if (k == KeyShift::Shift) return Drawing() ? ColourKey('G') : DisplayPresetPrev();
      if (WhatIf()) return WhatIfDirectionFlip();
      return DisplayPresetNext();
    case 72:  // H
      if (k == KeyShift::Shift) {
        if (KeyPrefixMode == "L") PrefixKey(key, shift);
        return;
      }
      if (k == KeyShift::Alt) return;
      if (Prefix()) return PrefixKey(key, shift);
      return HitomeKinkoToggle();
    case 73:  // I
      if (k == KeyShift::Shift) {
        if (KeyPrefixMode == "L") return PrefixKey(key, shift);
        if (!Prefix()) QuotePageOpen();
        return;
      }
      if (k == KeyShift::Ctrl) return;
      if (Prefix()) return PrefixKey(key, shift);
      return LiveQuoteToggle();
    case 74:  // J
      if (k == KeyShift::Shift) {
        if (KeyPrefixMode == "L") return PrefixKey(key, shift);
        if (!Prefix()) ThickJogeLineToggle();
        return;
      }
      if (Prefix()) return PrefixKey(key, shift);
      return JogeLineToggle();
    case 75:  // K
      if (k == KeyShift::Shift) {
        if (Drawing()) {
          ColourKey('K');
          ChartStatusText(50, 60, TeisuRec.NiniLineWidth == 0 ? "任意線表示色：固定" : "任意線表示色：");
          return;
        }
        if (KeyPrefixMode == "L") return PrefixKey(key, shift);
        if (Prefix()) return;
        if (callsite::ListMakerReady(nav::KakoSyoyuListMake) && callsite::ListMake(nav::KakoSyoyuListMake).value_or(false))
          ChartListShow();
        return;
      }
      if (k == KeyShift::Alt) {
        if (callsite::ListMakerReady(nav::KakoSyoyuListMake)) callsite::ListMake(nav::KakoSyoyuListMake);
        return;
      }
      if (Prefix()) return PrefixKey(key, shift);
      return callsite::KeyRefWindowToggle();
    case 76:  // L
      if (FromSpread() && (k == KeyShift::Shift || plain || k == KeyShift::Ctrl || altOrSc))
        return callsite::SayaListDisp();
      if (k == KeyShift::Shift) {
        if (Drawing()) return ColourKey('L');
        if (KeyPrefixMode == "F") return;
        if (KeyPrefixMode == "L") ChartStatusText(ChartPromptX(), 0, Spaces(50));
      }
      return PrefixKey(key, shift);
    case 77:  // M
      if (k == KeyShift::Ctrl) return StandbyJump();
      if (k == KeyShift::Shift) {
        if (KeyPrefixMode == "L") return PrefixKey(key, shift);
        if (Prefix()) return;
        if (Drawing()) return ColourKey('M');
        TeisuRec.MacdHistBold = TeisuRec.MacdHistBold == 1 ? 0 : 1;
        return ChartDraw();
      }
      if (Prefix()) return PrefixKey(key, shift);
      MacdPaneMode = MacdPaneMode == 1 ? 2 : 1;
      return ChartDraw();
    case 78:  // N
      if (Pair()) return callsite::SayaShikakeOpen();
      if (k == KeyShift::Shift) return Drawing() ? ColourKey('N') : SantenChargeListCycle();
      return SantenSignToggle();
    case 79:  // O
      if (k == KeyShift::Shift) {
        if (Drawing()) return ColourKey('O');
        if (KeyPrefixMode == "L") return PrefixKey(key, shift);
        if (Prefix()) return;
        if (callsite::ListMakerReady(nav::OrderMeigaraListMake) &&
            callsite::ListMake(nav::OrderMeigaraListMake).value_or(false))
          ChartListShow();
        return;
      }
      if (Prefix()) return PrefixKey(key, shift);
      callsite::SikakeFormDisp("売買データー記録");
      return ChartDraw();
    case 80:  // P
      if (Pair()) {
        if (!callsite::OrderFormExists()) {
          PrevListTitle = ListTitle;
          callsite::OrderDisp();
        }
        return;
      }
      if (k == KeyShift::Shift) {
        if (Drawing()) return ColourKey('P');
        if (KeyPrefixMode == "L") return PrefixKey(key, shift);
        if (Prefix()) return;
        return PointFigureCycle();
      }
      if (k == KeyShift::Ctrl || k == KeyShift::Alt) return;
      if (Prefix()) return PrefixKey(key, shift);
      return ParabolicToggle();
    case 81:  // Q
      if (k == KeyShift::Shift) return;
      return ZenGamenCycle();
    case 82:  // R
      if (k == KeyShift::Shift) return CandleStyleCycle();
      if (k == KeyShift::Ctrl) return Drawing() ? FreeLineColorSet(platform::clRed, false) : ThickCandleToggle();
      if (k == KeyShift::Alt) return RatiocatorToggle();
      return CandleStyleToggle();
    case 83:  // S
      if (k == KeyShift::Shift) return YukouKatsudouListCycle();
      if (k == KeyShift::Ctrl || k == KeyShift::Alt) return;
      return callsite::HoldingCycle();
    case 84:  // T
      if (CtrlHeld == 1) return SettingsFromKey();
      if (k == KeyShift::Ctrl || k == KeyShift::Alt) return SettingsFromKey();
      if (k == KeyShift::Shift) {
        if (WhatIf()) {
          TeisuRec.SimDispFlags ^= 32;
          ChartStatusText(50, 60, (TeisuRec.SimDispFlags & 32) ? "レバタラ終値      " : "レバタラ翌日始値");
          CtrlHeld = 0;
        } else if (Drawing()) {
          ColourKey('T');
        }
        return;
      }
      return WhatIfToggle();
    case 85:  // U
      if (k == KeyShift::Shift) {
        CurrencyModeCycle();
        ChartModeText = CurrencyMode == 0 ? "円貨建表示" : CurrencyMode == 1 ? "ＵＳＤ建表示" : "ＥＵＲ表示";
      } else {
        TradeLineModeStep(ChartModeText);
      }
      ChartDraw();
      return ChartStatusText(200, 30, ChartModeText);
    case 86:  // V
      if (k == KeyShift::Shift) return ThickVolumeToggle();
      return VolDispCycle();
    case 87:  // W
      if (k == KeyShift::Shift) return;
      return WatariModeToggle();
    case 88:  // X
      if (k == KeyShift::Shift) return ThickChannelLineToggle();
      return ChannelLineToggle();
    case 89:  // Y
      if (k == KeyShift::Shift) return YamaTaniModeCycle();
      if (k == KeyShift::ShiftCtrl) return YamaTaniBairituInput();
      YamaTaniMode ^= k == KeyShift::Ctrl ? 8 : 4;
      return ChartOpen();
    case 90:  // Z
      if (k == KeyShift::Shift) return SeisekiListCycle();
      if (k == KeyShift::Ctrl) return ThickIndicatorLineCycle();
      if (k == KeyShift::Alt) return;
      SplitAdjustToggle();
      return ChartOpen();
    case 93:  // Apps
      if (WhatIf()) PlanPanelSwap();
      return ChartOpen();
    case 186:  // ":"
      if (k == KeyShift::Shift) return TimeAxisToggle();
      if (k == KeyShift::Ctrl) return FreeLineColorRedBlue();
      return DayCountModeToggle();
    case 187:  // ";"
      if (Prefix()) {
        PrefixKey(key, shift);
        return ChartSettingsSave();
      }
      return FreeLineKey(shift);
    case 188:  // ","
    case 190:  // "."
      if (Prefix()) return PrefixKey(key, shift);
      if (k == KeyShift::Ctrl) return key == 188 ? BarsPerScreenMore() : BarsPerScreenFewer();
      return key == 188 ? BarCountIncrease(shift) : BarCountDecrease(shift);
    case 189:  // "-"
      if (Pair()) return PairDateStamp(shift);
      if (Prefix()) return PrefixKey(key, shift);
      if (k == KeyShift::Shift) return MeigaraListTempSave();
      return TempListRecall();
    case 191:  // "/"
      if (k == KeyShift::Shift) {
        if (KeyPrefixMode == "L") return PrefixKey(key, shift);
        if (!Prefix()) FiveMonthBoldToggle();
        return;
      }
      if (Prefix()) return PrefixKey(key, shift);
      return HighLowLineToggle();
    case 192:  // "@"
      if (k == KeyShift::Shift) return ParabolicToggle();
      if (k == KeyShift::Ctrl) return;
      callsite::SikakeFormDisp("売買データー記録");
      return;
    case 219:  // "["
      if (k == KeyShift::Shift) return ChandelierToggle();
      return SafeZoneToggle();
    case 220:  // yen
      if (k == KeyShift::Shift) return Day5QvzToggle();
      if (k == KeyShift::Ctrl) return;
      return Day5QvzLineToggle();
    case 221:  // "]"
      if (k == KeyShift::Ctrl) FreeLineColorCycle221();
      return;
    case 222:  // "^"
      if (Prefix()) return PrefixKey(key, shift);
      return WhatIfLineKey(shift);
    default: break;
  }
  // The digits of the keyboard and the pad.
  if (key >= 96 && key <= 105) return callsite::NumberKeyCommand(key, shift, CurMeigaraCode);
  if (key >= 48 && key <= 57) {
    if (Prefix()) return PrefixKey(key, shift);
    return callsite::NumberKeyCommand(key, shift, CurMeigaraCode);
  }
}

}  // namespace

void ChartKeyCommand(int& key, uint8_t shift) {
  // A long run of the chart takes no other key: Esc and Pause only stop it.
  if (ChartLongRun == 1) {
    platform::RunFlagKeyCheck(key);
    return;
  }
  try {
    Dispatch(key, shift);
  } catch (const std::exception& e) {
    // a command that could not finish (a file that could not be read or
    // written) says why; the chart stays as it is
    platform::ShowWarning(e.what());
  }
}
