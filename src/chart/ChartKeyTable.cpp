/*
 * Turns a pressed key and its modifier class into a command of the chart. The rows are gathered
 * group by group into one table at the first call of ChartKeys; ChartKeyDispatch looks the key up
 * there and runs the row's function, whose Status goes back to the caller. The rows read the
 * chart's state at the moment of the press (kind of chart, what-if and drawing bits, prefix mode),
 * and the order of these tests decides which meaning of a key wins. The shortcut texts of the menu
 * items are a separate list that the key lookup does not consult.
 */
#include "chart/ChartKeyTable.h"

#include <type_traits>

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
#include "chart/ChartPointer.h"
#include "chart/ChartQuote.h"
#include "chart/ChartSystemLines.h"
#include "chart/ChartViewKeys.h"
#include "app/AppState.h"
#include "platform/VirtualKeys.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/TextAdm.h"

// ---- the table ----------------------------------------------------------------------------------

ChartKeyTable::ChartKeyTable(std::vector<ChartKeyRow> rows) : rows_(std::move(rows)) {
  // the first row of a (key, class) is the one that runs; Duplicates reports the others
  for (size_t i = 0; i < rows_.size(); ++i) index_.emplace(std::make_pair(rows_[i].key, rows_[i].shift), i);
}

// Looks for the exact class first and then for the plain row, so a class without a row of its own
// runs the plain command. Alt+E has no row and does what E does, while Shift+E has an empty row
// and stops there. The result is null when the key has no plain row either, and otherwise points
// into rows_, so it is good only as long as the table.
const ChartKeyRow* ChartKeyTable::Find(int key, uint8_t shift) const {
  const KeyShift k = KeyShiftOf(shift);
  // Other is never looked up, so a row stored under it could not run: Ctrl+Alt+E goes straight to
  // the plain row of E.
  if (k != KeyShift::Other) {
    auto it = index_.find({key, k});
    if (it != index_.end()) return &rows_[it->second];
  }
  auto plain = index_.find({key, KeyShift::None});
  return plain == index_.end() ? nullptr : &rows_[plain->second];
}

std::vector<std::pair<int, KeyShift>> ChartKeyTable::Duplicates() const {
  std::map<std::pair<int, KeyShift>, int> seen;
  std::vector<std::pair<int, KeyShift>> twice;
  // Testing for exactly 2 lists a pair once however many rows share it: three rows for the same
  // key and class give one entry.
  for (const ChartKeyRow& r : rows_)
    if (++seen[{r.key, r.shift}] == 2) twice.emplace_back(r.key, r.shift);
  return twice;
}

// The command gets the raw shift byte and not the class. A plain row reached by fallback can
// therefore still tell the modifiers apart: Shift+"," has no row of its own, runs the plain one,
// and BarCountIncrease receives shift 1.
platform::Status ChartKeyDispatch(const ChartKeyTable& table, int key, uint8_t shift) {
  const ChartKeyRow* row = table.Find(key, shift);
  // An unknown key and a row with an empty function end alike, with a default Status that
  // ChartCommandDo does not report to the user.
  if (!row || !row->run) return {};
  return row->run(key, shift);
}

namespace {

using platform::Status;
using S = KeyShift;

// ---- context of the chart --------------------------------------------------------------------
bool Pair() { return IsSayaKind(ChartKind); }
bool Leg() { return IsSayaLegKind(ChartKind); }
// Tested apart from Pair because the origin can still be 1 when the chart kind is not a pair's;
// ChartEscape treats the two separately as well.
bool FromSpread() { return SayaChartOrigin == 1; }
bool WhatIf() { return TeisuRec.SimDispFlags & 1; }
bool Drawing() { return TeisuRec.ChartToolFlags & 4; }
// Rows that ask this give way to whichever prefix mode is on; rows that compare KeyPrefixMode with
// "L" or "F" single out one mode.
bool Prefix() { return !KeyPrefixMode.empty(); }

// The prefix modes decide the key (a list key builds or toggles its list).
void PrefixKey(int key, uint8_t shift) { callsite::KeyPrefixKey(key, shift); }

void ColourKey(int key) { FreeLineColorSet(FreeLineShiftColor(key), false); }

// PageUp and PageDown: every state ends with the redraw and the step's text.
void PageKeyEnd(const std::string& text) {
  // The redraw comes before the text, so the text lands on the chart as redrawn. Steps without a
  // message pass an empty text, and the blanks are still written.
  RedrawByKind();
  ChartStatusText(50, 30, text + "       ");
}

// Key 46 has just a plain row, so Del arrives here with whatever modifiers are held and the
// classes are sorted inside. The first two steps do not return: deleting a pair or serving the L
// prefix still goes on to the code input and, without Shift or Ctrl, to the drawing tools or the
// memo.
void Delete(uint8_t shift) {
  const KeyShift k = KeyShiftOf(shift);
  if (Leg()) callsite::SayaPairDel();
  else if (KeyPrefixMode == "L") PrefixKey(platform::VK_DELETE, shift);
  // The "0" is shown only when the call reports true; this step runs for Shift and Ctrl too,
  // because it stands before their return.
  if (callsite::CodeInputBufferClear()) ChartStatusText(ChartTrunc(ChartRight * 0.12), 0, "0    ");
  if (k == KeyShift::Shift || k == KeyShift::Ctrl) return;
  // Bit 16 is tested before the free-line bit, so with both set Del drops the range being dragged
  // and leaves the free lines alone.
  if (TeisuRec.ChartToolFlags & 16) {
    RangeFirstPointSet = 0;
    FreeLineDragging = 0;
    // An end point of (0, 0) stands for no line drawn yet, so there is nothing to take off the
    // canvas.
    if (ChartCanvas && !(DragEnd.x == 0 && DragEnd.y == 0)) {
      auto& c = *ChartCanvas;
      c.SetPenMode(platform::PenMode::NotXor);
      c.SetPenColor(TeisuRec.MojiColor);
      // Drawing the same line a second time in NotXor mode brings back the pixels below it. This
      // needs the same end points and pen colour as the first drawing, and the pen must go back to
      // Copy afterwards or later lines would be inverted as well.
      ChartLineDraw(DragAnchor.x, DragAnchor.y, DragEnd.x, DragEnd.y);
      c.SetPenMode(platform::PenMode::Copy);
    }
  } else if (Drawing()) {
    // Nothing is deleted yet: this only leaves the request for the next double click.
    FreeLineDeleteRequest = 1;
  } else {
    ChartMemoDisp();
  }
}

void SettingsFromKey() {
  SettingsWindowOpen();
  // Left at 1, the flag would make the next plain T open the settings again instead of switching
  // the what-if display.
  CtrlHeld = 0;
}

// A list built by name and shown (Shift+K, Shift+O).
void ListBuildShow(callsite::ListMaker maker) {
  // The maker is asked whether it is ready before it is run, and a result without a value counts
  // as not built, so the list is shown only after a build that returned true.
  if (callsite::ListMakerReady(maker) && callsite::ListMake(maker).value_or(false)) ChartListShow();
}

// Any command as a key's command: it may take the key and the shift state,
// or the shift state alone, or nothing; it may report a failure.
template <class F>
ChartKeyFn Fn(F f) {
  // The form of the call is picked at compile time, with two arguments tried first, then one, then
  // none. A command with a single argument gets the shift state, never the key, so one that needs
  // the key must take both.
  return [f](int key, uint8_t shift) -> Status {
    if constexpr (std::is_invocable_v<F, int, uint8_t>) {
      if constexpr (std::is_same_v<std::invoke_result_t<F, int, uint8_t>, Status>) return f(key, shift);
      else f(key, shift);
    } else if constexpr (std::is_invocable_v<F, uint8_t>) {
      if constexpr (std::is_same_v<std::invoke_result_t<F, uint8_t>, Status>) return f(shift);
      else f(shift);
    } else {
      if constexpr (std::is_same_v<std::invoke_result_t<F>, Status>) return f();
      else f();
    }
    // Reached by commands that do not return a Status. Whatever else they return is dropped, so a
    // command whose failure the user should be told must return Status itself.
    return Status{};
  };
}

// Rows of nothing: the key does nothing in these classes.
void Nothing(std::vector<ChartKeyRow>& rows, int key, std::initializer_list<KeyShift> classes) {
  // The empty function is the point of the row: Find stops at it. Without the row the class would
  // fall back to the plain command, so taking one out gives the key a new effect instead of none.
  for (KeyShift s : classes) rows.push_back({key, s, "", {}});
}

// The rows go in key order, group after group; the first row of a (key,
// class) is the one that runs.
auto Adder(std::vector<ChartKeyRow>& r) {
  // The returned function holds the vector by reference, so it must not outlive the vector it
  // fills.
  return [&r](int key, KeyShift s, const char* name, ChartKeyFn run) { r.push_back({key, s, name, std::move(run)}); };
}
constexpr std::initializer_list<KeyShift> AltSc = {S::Alt, S::ShiftCtrl};
// Other is not in the list because no row can silence it; such a state still runs the plain
// command.
constexpr std::initializer_list<KeyShift> NotPlain = {S::Shift, S::Alt, S::Ctrl, S::ShiftCtrl};

// BackSpace .. Delete: generations, the held modifiers, Esc, Convert, Space,
// paging, the price grid and results, the arrows and the memo.
void SpecialKeyRows(std::vector<ChartKeyRow>& r) {
  const auto add = Adder(r);
  // BackSpace: older data generations
  add(8, S::None, "OlderGenerationForward", Fn(OlderGenerationForward));
  add(8, S::Shift, "OlderGenerationBack", Fn(OlderGenerationBack));
  // Shift and Ctrl held
  add(16, S::None, "ShiftHeld", Fn([] { ShiftHeld = 1; }));
  // Pressed with the Ctrl bit already in the shift state, key 17 finds no Ctrl row and falls back
  // to this one. The flag is set before the half-second wait and stays until ChartKeyUp or a T
  // command clears it.
  add(17, S::None, "CtrlHeld", Fn([] {
        CtrlHeld = 1;
        ChartKeyWait(500);
      }));
  // Esc with a modifier also lands on this row, but ChartKeyCommand lets only the plain Esc run
  // when the drawn stock cannot be put back.
  add(27, S::None, "ChartEscape", Fn(ChartEscape));
  // Convert: the pair's aim, the what-if direction or the split adjustment
  add(28, S::None, "SplitAdjustToggle", Fn([] {
        // The pair comes first, then the what-if display, then the stock: a chart opened from the
        // spread chart turns the pair's aim even while the what-if bit is set.
        if (Pair() || FromSpread()) return callsite::SayaHoukouToggle();
        if (WhatIf()) return WhatIfDirectionFlip();
        SplitAdjustToggle();
      }));
  // With Shift the what-if step is left out, so on a stock in what-if display this still switches
  // the split adjustment.
  add(28, S::Shift, "SplitAdjustToggle", Fn([] {
        if (Pair() || FromSpread()) return callsite::SayaHoukouToggle();
        SplitAdjustToggle();
      }));
  // On a stock not opened from the spread chart these two classes do nothing; without their rows
  // they would fall back to the plain key and switch the split adjustment.
  for (KeyShift s : AltSc)
    add(28, s, "SayaHoukouToggle", Fn([] {
          if (Pair() || FromSpread()) callsite::SayaHoukouToggle();
        }));
  add(29, S::None, "SplitAdjustToggle", Fn(SplitAdjustToggle));   // NonConvert
  add(229, S::None, "SplitAdjustToggle", Fn(SplitAdjustToggle));  // a key taken by the input method
  add(32, S::None, "WhatIfSpaceKey", Fn(WhatIfSpaceKey));
  // PageUp, PageDown: steps through time; every state redraws
  add(33, S::None, "PlanPanelSwap", Fn([] {
        // Only the swap depends on the what-if bit; the redraw follows either way.
        if (WhatIf()) PlanPanelSwap();
        PageKeyEnd("");
      }));
  // MonthsForward is called while the argument is built, so the step in time is done before
  // PageKeyEnd redraws, and its text is shown after that.
  add(33, S::Shift, "HalfYearForward", Fn([] { PageKeyEnd(MonthsForward(6)); }));
  add(33, S::Ctrl, "YearForward", Fn([] { PageKeyEnd(MonthsForward(12)); }));
  // These rows keep Alt and Shift+Ctrl from falling back to the panel swap.
  for (KeyShift s : AltSc) add(33, s, "Redraw", Fn([] { PageKeyEnd(""); }));
  add(34, S::None, "BrickChartToggle", Fn([] {
        // BrickChartToggle changes and saves the flags but does not draw, so the redraw below is
        // what makes the bricks appear. Other bar kinds are just redrawn.
        if (CurAshi == AshiType::Day || CurAshi == AshiType::Week) BrickChartToggle();
        PageKeyEnd("");
      }));
  add(34, S::Shift, "HalfYearBack", Fn([] { PageKeyEnd(MonthsBack(6)); }));
  add(34, S::Ctrl, "YearBack", Fn([] { PageKeyEnd(MonthsBack(12)); }));
  // Without these rows Alt+PageDown would run the plain command and save a changed brick setting.
  for (KeyShift s : AltSc) add(34, s, "Redraw", Fn([] { PageKeyEnd(""); }));
  // End, Home: the price grid and the results window
  add(35, S::None, "KabukaGrillDisp", Fn(callsite::KabukaGrillDisp));
  Nothing(r, 35, NotPlain);
  add(36, S::None, "GyosekiHyojiOpen", Fn(callsite::GyosekiHyojiOpen));
  Nothing(r, 36, NotPlain);
  // arrows: bar kinds, bars and stocks
  add(37, S::None, "AshiStepLeft", Fn([] {
        // On the spread chart itself both side arrows open its list. On other charts they step the
        // bar kind, but not while SayaChartResumed is set.
        if (ChartKind == ChartKindType::Saya) return callsite::SayaChartListOpen();
        if (SayaChartResumed == 0) AshiStepLeft();
      }));
  add(37, S::Shift, "OneBarBack", Fn(OneBarBack));
  Nothing(r, 37, {S::Alt, S::Ctrl, S::ShiftCtrl});
  add(38, S::None, "MeigaraPrevDisp", Fn([] {
        // A chart that came from the spread chart walks through the pairs, any other through the
        // stocks; Down does the same the other way.
        if (FromSpread()) return callsite::SayaPrevDisp();
        MeigaraPrevDisp();
      }));
  Nothing(r, 38, NotPlain);
  add(39, S::None, "AshiStepRight", Fn([] {
        if (ChartKind == ChartKindType::Saya) return callsite::SayaChartListOpen();
        if (SayaChartResumed == 0) AshiStepRight();
      }));
  add(39, S::Shift, "OneBarForward", Fn(OneBarForward));
  // Right has a Ctrl command while Ctrl+Left is an empty row, so the two arrows are not mirror
  // images.
  add(39, S::Ctrl, "AshiCycle", Fn(AshiCycle));
  Nothing(r, 39, AltSc);
  add(40, S::None, "MeigaraNextDisp", Fn([] {
        if (FromSpread()) return callsite::SayaNextDisp();
        MeigaraNextDisp();
      }));
  Nothing(r, 40, NotPlain);
  // Insert, Delete: the memo
  add(45, S::None, "ChartMemoDisp", Fn(ChartMemoDisp));
  add(45, S::Shift, "MemoAutoToggle", Fn(MemoAutoToggle));
  add(46, S::None, "Delete", Fn(Delete));
}

// A .. H.
void LetterRowsAToH(std::vector<ChartKeyRow>& r) {
  const auto add = Adder(r);
  // A: legs, groups, trend marks
  add('A', S::None, "TrendMarkCycle", Fn([](int key, uint8_t shift) -> Status {
        // The return type is spelled out because the branches differ: the pair and prefix commands
        // report nothing and give a default Status, while the Status of TrendMarkCycle goes
        // through to ChartCommandDo, which tells the user of a failure.
        if (Pair()) {
          PairLegsSwap();
          return {};
        }
        if (Prefix()) {
          PrefixKey(key, shift);
          return {};
        }
        return TrendMarkCycle();
      }));
  add('A', S::Shift, "TrendListCycle", Fn([](int key, uint8_t shift) {
        if (Pair()) return callsite::SayaChartADisp();
        // Here the line colour outranks the prefix mode: with both on, Shift+A picks a colour and
        // the prefix does not see the key.
        if (Drawing()) return ColourKey('A');
        if (Prefix()) return PrefixKey(key, shift);
        TrendListCycle();
      }));
  add('A', S::Ctrl, "SayaChartBDisp", Fn([](int key, uint8_t shift) -> Status {
        if (Pair()) {
          callsite::SayaChartBDisp();
          return {};
        }
        if (Prefix()) {
          PrefixKey(key, shift);
          return {};
        }
        return TrendMarkCycle();
      }));
  // B: scale and log multipliers
  add('B', S::None, "GraphTypeCycle", Fn([](int key, uint8_t shift) {
        if (Pair()) {
          // On a pair's chart that is not a leg chart, B does nothing; it does not go on to the
          // stock's graph type.
          if (Leg()) LegLogMultiplierStep(false);
          return;
        }
        if (Prefix()) return PrefixKey(key, shift);
        GraphTypeCycle();
      }));
  add('B', S::Shift, "LogMultiplierInput", Fn([](int key, uint8_t shift) {
        // On a leg chart Shift alone steps up: from 50, Shift+B gives 55 and B gives 45. On the
        // pair's other charts Shift+B shows the B chart.
        if (Pair()) return Leg() ? LegLogMultiplierStep(true) : callsite::SayaChartBDisp();
        if (Drawing()) return ColourKey('B');
        if (Prefix()) return PrefixKey(key, shift);
        // Bit 4 of GraphType must be set, or the key has no effect.
        if (TeisuRec.GraphType & 4) LogMultiplierInput();
      }));
  add('B', S::Ctrl, "LogMultiplierDown", Fn([] {
        if (Pair()) {
          if (Leg()) LegLogMultiplierStep(false);
          return;
        }
        // Ctrl steps down and Shift+Ctrl steps up, each for the stock chart alone and with bit 4
        // of GraphType set.
        if (ChartKind == ChartKindType::Kabuka && (TeisuRec.GraphType & 4)) LogMultiplierDown();
      }));
  add('B', S::ShiftCtrl, "LogMultiplierUp", Fn([] {
        if (Pair()) {
          // On a leg chart this steps down too, although the same keys step up on a stock chart.
          if (Leg()) LegLogMultiplierStep(false);
          return;
        }
        if (ChartKind == ChartKindType::Kabuka && (TeisuRec.GraphType & 4)) LogMultiplierUp();
      }));
  add('B', S::Alt, "BollingerToggle", Fn([] {
        if (Pair()) {
          if (Leg()) LegLogMultiplierStep(false);
          return;
        }
        BollingerToggle();
      }));
  // C: moving-average lines
  add('C', S::None, "QvzLinesToggle", Fn([](int key, uint8_t shift) {
        if (Prefix()) return PrefixKey(key, shift);
        QvzLinesToggle();
      }));
  add('C', S::Shift, "ThickQvzLineToggle", Fn([] {
        // Any prefix mode swallows the key: it is neither passed on nor run.
        if (!Prefix()) ThickQvzLineToggle();
      }));
  Nothing(r, 'C', {S::Ctrl});
  add('D', S::None, "DekidakaChartToggle", Fn(DekidakaChartToggle));
  Nothing(r, 'D', {S::Shift, S::Alt});
  add('E', S::None, "OwarineChartToggle", Fn(OwarineChartToggle));
  Nothing(r, 'E', {S::Shift});
  // F: the list-building prefix
  add('F', S::None, "KeyPrefixF", Fn([](int key, uint8_t shift) {
        // A second F in F mode is ignored. From no mode, or from another one, the key goes to the
        // prefix handler.
        if (KeyPrefixMode != "F") PrefixKey(key, shift);
      }));
  add('F', S::Shift, "PairHoldingStockList", Fn(PairHoldingStockList));
  // G: display presets
  add('G', S::None, "DisplayPresetNext", Fn([] {
        if (Pair() || FromSpread()) return callsite::SayaHoukouToggle();
        if (WhatIf()) return WhatIfDirectionFlip();
        DisplayPresetNext();
      }));
  add('G', S::Shift, "DisplayPresetPrev", Fn([] {
        if (Pair() || FromSpread()) return callsite::SayaHoukouToggle();
        if (Drawing()) return ColourKey('G');
        DisplayPresetPrev();
      }));
  // H: Ichimoku
  add('H', S::None, "HitomeKinkoToggle", Fn([](int key, uint8_t shift) {
        if (Prefix()) return PrefixKey(key, shift);
        HitomeKinkoToggle();
      }));
  add('H', S::Shift, "HeldListBuild", Fn([](int key, uint8_t shift) {
        // Outside L mode the key does nothing. The row also stops Shift+H from falling back to the
        // Ichimoku switch.
        if (KeyPrefixMode == "L") PrefixKey(key, shift);
      }));
  Nothing(r, 'H', {S::Alt});
}

// I .. P.
void LetterRowsIToP(std::vector<ChartKeyRow>& r) {
  const auto add = Adder(r);
  // I: live quote, quote page
  add('I', S::None, "LiveQuoteToggle", Fn([](int key, uint8_t shift) {
        if (Prefix()) return PrefixKey(key, shift);
        LiveQuoteToggle();
      }));
  add('I', S::Shift, "QuotePageOpen", Fn([](int key, uint8_t shift) {
        // Three outcomes: in L mode the prefix takes the key, in another mode nothing happens, and
        // without a mode the quote page opens. Shift+J follows the same pattern.
        if (KeyPrefixMode == "L") return PrefixKey(key, shift);
        if (!Prefix()) ChartQuotePageOpen();
      }));
  Nothing(r, 'I', {S::Ctrl});
  // J: high and low lines
  add('J', S::None, "JogeLineToggle", Fn([](int key, uint8_t shift) {
        if (Prefix()) return PrefixKey(key, shift);
        JogeLineToggle();
      }));
  add('J', S::Shift, "ThickJogeLineToggle", Fn([](int key, uint8_t shift) {
        if (KeyPrefixMode == "L") return PrefixKey(key, shift);
        if (!Prefix()) ThickJogeLineToggle();
      }));
  // K: the key windows, past holdings
  add('K', S::None, "KeyRefWindowToggle", Fn([](int key, uint8_t shift) {
        if (Prefix()) return PrefixKey(key, shift);
        callsite::KeyRefWindowToggle();
      }));
  add('K', S::Shift, "KakoSyoyuListShow", Fn([](int key, uint8_t shift) {
        if (Drawing()) {
          ColourKey('K');
          // The colour is set first and the text chosen after it, so the message goes by
          // NiniLineWidth as it stands after ColourKey.
          ChartStatusText(50, 60, TeisuRec.NiniLineWidth == 0 ? "任意線表示色：固定" : "任意線表示色：");
          return;
        }
        if (KeyPrefixMode == "L") return PrefixKey(key, shift);
        if (Prefix()) return;
        ListBuildShow(nav::KakoSyoyuListMake);
      }));
  add('K', S::Alt, "KakoSyoyuListMake", Fn([] {
        // Builds the list without showing it, unlike Shift+K, and drops the maker's result.
        if (callsite::ListMakerReady(nav::KakoSyoyuListMake)) callsite::ListMake(nav::KakoSyoyuListMake);
      }));
  // L: the list-membership prefix; the pair list from the spread chart
  add('L', S::None, "KeyPrefixL", Fn([](int key, uint8_t shift) {
        // The spread origin is tested before anything else, so L cannot start a prefix mode on a
        // chart opened from there.
        if (FromSpread()) return callsite::SayaListDisp();
        PrefixKey(key, shift);
      }));
  add('L', S::Shift, "TeiiListMake", Fn([](int key, uint8_t shift) {
        if (FromSpread()) return callsite::SayaListDisp();
        if (Drawing()) return ColourKey('L');
        if (KeyPrefixMode == "F") return;
        // Fifty blanks wipe the prompt's place before the prefix handler gets the key.
        if (KeyPrefixMode == "L") ChartStatusText(ChartPromptX(), 0, Spaces(50));
        PrefixKey(key, shift);
      }));
  // M: the MACD histogram pane
  add('M', S::None, "MacdPaneModeStep", Fn([](int key, uint8_t shift) {
        if (Prefix()) return PrefixKey(key, shift);
        // Goes between 1 and 2, and any other value becomes 1: from 0 the presses give 1, 2, 1.
        // The key never brings 0 back.
        MacdPaneMode = MacdPaneMode == 1 ? 2 : 1;
        ChartDraw();
      }));
  add('M', S::Shift, "MacdHistBoldToggle", Fn([](int key, uint8_t shift) {
        if (KeyPrefixMode == "L") return PrefixKey(key, shift);
        if (Prefix()) return;
        // Unlike Shift+A, the drawing test stands after both prefix tests, so a colour is picked
        // here only when no prefix mode is on.
        if (Drawing()) return ColourKey('M');
        TeisuRec.MacdHistBold = TeisuRec.MacdHistBold == 1 ? 0 : 1;
        ChartDraw();
      }));
  add('M', S::Ctrl, "StandbyJump", Fn(StandbyJump));
  // N: three-point signs; the pair's entry set-up
  add('N', S::None, "SantenSignToggle", Fn([] {
        if (Pair()) return callsite::SayaShikakeOpen();
        SantenSignToggle();
      }));
  add('N', S::Shift, "SantenChargeListCycle", Fn([] {
        if (Pair()) return callsite::SayaShikakeOpen();
        if (Drawing()) return ColourKey('N');
        SantenChargeListCycle();
      }));
  // O: the planned-entry window, the order list
  add('O', S::None, "SikakeFormDisp", Fn([](int key, uint8_t shift) {
        if (Prefix()) return PrefixKey(key, shift);
        callsite::SikakeFormDisp("売買データー記録");
        // The chart is drawn again once the call returns; the "@" key makes the same call without
        // this redraw.
        ChartDraw();
      }));
  add('O', S::Shift, "OrderMeigaraListShow", Fn([](int key, uint8_t shift) {
        if (Drawing()) return ColourKey('O');
        if (KeyPrefixMode == "L") return PrefixKey(key, shift);
        if (Prefix()) return;
        ListBuildShow(nav::OrderMeigaraListMake);
      }));
  // P: parabolic, point and figure; the order window of a pair
  auto orderWindow = [] {
    // The title is saved only when no order window exists, so pressing the key again does not
    // replace the saved title with the current one.
    if (!callsite::OrderFormExists()) {
      PrevListTitle = ListTitle;
      callsite::OrderDisp();
    }
  };
  // orderWindow is captured by value because the row lives on in the table after this function has
  // returned and its locals are gone.
  add('P', S::None, "ParabolicToggle", Fn([orderWindow](int key, uint8_t shift) {
        if (Pair()) return orderWindow();
        if (Prefix()) return PrefixKey(key, shift);
        ParabolicToggle();
      }));
  add('P', S::Shift, "PointFigureCycle", Fn([orderWindow](int key, uint8_t shift) {
        if (Pair()) return orderWindow();
        if (Drawing()) return ColourKey('P');
        if (KeyPrefixMode == "L") return PrefixKey(key, shift);
        if (Prefix()) return;
        PointFigureCycle();
      }));
  for (KeyShift s : {S::Ctrl, S::Alt})
    add('P', s, "OrderDisp", Fn([orderWindow] {
          // On a stock chart Ctrl+P and Alt+P do nothing, where a fallback would have switched the
          // parabolic.
          if (Pair()) orderWindow();
        }));
}

// Q .. Z and Apps.
void LetterRowsQToZ(std::vector<ChartKeyRow>& r) {
  const auto add = Adder(r);
  add('Q', S::None, "ZenGamenCycle", Fn(ZenGamenCycle));
  Nothing(r, 'Q', {S::Shift});
  // R: candles
  add('R', S::None, "CandleStyleToggle", Fn(CandleStyleToggle));
  add('R', S::Shift, "CandleStyleCycle", Fn(CandleStyleCycle));
  add('R', S::Ctrl, "ThickCandleToggle", Fn([] {
        // While free lines are drawn the key sets their colour to red and leaves the candles as
        // they are.
        if (Drawing()) return FreeLineColorSet(platform::clRed, false);
        ThickCandleToggle();
      }));
  add('R', S::Alt, "RatiocatorToggle", Fn(RatiocatorToggle));
  // S: holdings
  add('S', S::None, "HoldingCycle", Fn(callsite::HoldingCycle));
  add('S', S::Shift, "YukouKatsudouListCycle", Fn(YukouKatsudouListCycle));
  Nothing(r, 'S', {S::Ctrl, S::Alt});
  // T: what-if display; the settings window (also after a held Ctrl)
  add('T', S::None, "WhatIfToggle", Fn([] {
        // Covers a T that comes without the Ctrl bit while the flag of key 17 is still set: it
        // opens the settings just as Ctrl+T does.
        if (CtrlHeld == 1) return SettingsFromKey();
        WhatIfToggle();
      }));
  add('T', S::Shift, "WhatIfNextOpenToggle", Fn([] {
        if (CtrlHeld == 1) return SettingsFromKey();
        if (WhatIf()) {
          // Flips bit 32 and leaves the others: 1 becomes 33, and the next press makes it 1 again,
          // so the what-if display stays on. The text names the state just reached.
          TeisuRec.SimDispFlags ^= 32;
          ChartStatusText(50, 60, (TeisuRec.SimDispFlags & 32) ? "レバタラ終値      " : "レバタラ翌日始値");
          CtrlHeld = 0;
        } else if (Drawing()) {
          ColourKey('T');
        }
      }));
  for (KeyShift s : {S::Ctrl, S::Alt}) add('T', s, "SettingsWindowOpen", Fn(SettingsFromKey));
  // U: trade-line modes and the currency
  add('U', S::None, "TradeLineModeStep", Fn([] {
        // ChartModeText is handed to the step and shown only after the draw, the same order as on
        // the page keys.
        TradeLineModeStep(ChartModeText);
        ChartDraw();
        ChartStatusText(200, 30, ChartModeText);
      }));
  add('U', S::Shift, "CurrencyModeCycle", Fn([] {
        CurrencyModeCycle();
        // Values 0 and 1 have their own texts, and every other value gets the third one.
        ChartModeText = CurrencyMode == 0 ? "円貨建表示" : CurrencyMode == 1 ? "ＵＳＤ建表示" : "ＥＵＲ表示";
        ChartDraw();
        ChartStatusText(200, 30, ChartModeText);
      }));
  add('V', S::None, "VolDispCycle", Fn(VolDispCycle));
  add('V', S::Shift, "ThickVolumeToggle", Fn(ThickVolumeToggle));
  add('W', S::None, "WatariModeToggle", Fn(WatariModeToggle));
  Nothing(r, 'W', {S::Shift});
  add('X', S::None, "ChannelLineToggle", Fn(ChannelLineToggle));
  add('X', S::Shift, "ThickChannelLineToggle", Fn(ThickChannelLineToggle));
  // Y: peaks and troughs
  add('Y', S::None, "YamaTaniLevelsToggle", Fn([] {
        // Bits 4 and 8 are flipped independently of each other and of the lower bits: from mode 1,
        // Y gives 5, Ctrl+Y then gives 13, and Y again gives 9.
        YamaTaniMode ^= 4;
        ChartOpen();
      }));
  add('Y', S::Shift, "YamaTaniModeCycle", Fn(YamaTaniModeCycle));
  add('Y', S::Ctrl, "YamaTaniStatsToggle", Fn([] {
        YamaTaniMode ^= 8;
        ChartOpen();
      }));
  add('Y', S::ShiftCtrl, "YamaTaniBairituInput", Fn(YamaTaniBairituInput));
  // Z: split adjustment, results lists, thick indicator lines
  add('Z', S::None, "SplitAdjustToggle", Fn([] {
        SplitAdjustToggle();
        // Z opens the chart again after the switch, while the NonConvert row calls the same
        // command alone.
        ChartOpen();
      }));
  add('Z', S::Shift, "SeisekiListCycle", Fn(SeisekiListCycle));
  add('Z', S::Ctrl, "ThickIndicatorLineCycle", Fn(ThickIndicatorLineCycle));
  Nothing(r, 'Z', {S::Alt});
  add(93, S::None, "PlanPanelSwap", Fn([] {  // Apps
        // The same swap as on PageUp, but followed by ChartOpen in place of the redraw by kind.
        if (WhatIf()) PlanPanelSwap();
        ChartOpen();
      }));
}

// The sign keys and the digits.
void SignAndDigitRows(std::vector<ChartKeyRow>& r) {
  const auto add = Adder(r);
  // ":" day count, time axis, free-line colours
  add(186, S::None, "DayCountModeToggle", Fn(DayCountModeToggle));
  add(186, S::Shift, "TimeAxisToggle", Fn(TimeAxisToggle));
  add(186, S::Ctrl, "FreeLineColorRedBlue", Fn(FreeLineColorRedBlue));
  // ";" free lines (the prefix modes save the settings after the key)
  add(187, S::None, "FreeLineKey", Fn([](int key, uint8_t shift) {
        // This is the one row of key 187, so FreeLineKey gets every modifier state and must tell
        // them apart itself.
        if (!Prefix()) return FreeLineKey(shift);
        PrefixKey(key, shift);
        ChartSettingsSave();
      }));
  // "," and ".": bars per screen
  add(188, S::None, "BarCountIncrease", Fn([](int key, uint8_t shift) {
        if (Prefix()) return PrefixKey(key, shift);
        BarCountIncrease(shift);
      }));
  // Only Ctrl has a row of its own here; Shift and Alt run the plain command, which is given the
  // shift state.
  add(188, S::Ctrl, "BarsPerScreenMore", Fn([](int key, uint8_t shift) {
        if (Prefix()) return PrefixKey(key, shift);
        BarsPerScreenMore();
      }));
  add(190, S::None, "BarCountDecrease", Fn([](int key, uint8_t shift) {
        if (Prefix()) return PrefixKey(key, shift);
        BarCountDecrease(shift);
      }));
  add(190, S::Ctrl, "BarsPerScreenFewer", Fn([](int key, uint8_t shift) {
        if (Prefix()) return PrefixKey(key, shift);
        BarsPerScreenFewer();
      }));
  // "-": the temporary list; the pair's date stamp
  add(189, S::None, "TempListRecall", Fn([](int key, uint8_t shift) {
        // Ctrl and Alt have no rows for this key, so on a pair they come here as well. Ctrl+"-"
        // calls PairDateStamp with shift 4, which moves the stamp one trading day on; Alt clears
        // it.
        if (Pair()) return PairDateStamp(shift);
        if (Prefix()) return PrefixKey(key, shift);
        TempListRecall();
      }));
  add(189, S::Shift, "MeigaraListTempSave", Fn([](int key, uint8_t shift) {
        // Needs its own pair test: with a Shift row present the plain row is not reached, and
        // without the test Shift+"-" could not step the stamp back.
        if (Pair()) return PairDateStamp(shift);
        if (Prefix()) return PrefixKey(key, shift);
        MeigaraListTempSave();
      }));
  // "/": high-low lines
  add(191, S::None, "HighLowLineToggle", Fn([](int key, uint8_t shift) {
        if (Prefix()) return PrefixKey(key, shift);
        HighLowLineToggle();
      }));
  add(191, S::Shift, "FiveMonthBoldToggle", Fn([](int key, uint8_t shift) {
        if (KeyPrefixMode == "L") return PrefixKey(key, shift);
        // In a prefix mode other than L the key is swallowed.
        if (!Prefix()) FiveMonthBoldToggle();
      }));
  // "@": the planned-entry window, parabolic
  add(192, S::None, "SikakeFormDisp", Fn([] { callsite::SikakeFormDisp("売買データー記録"); }));
  add(192, S::Shift, "ParabolicToggle", Fn(ParabolicToggle));
  Nothing(r, 192, {S::Ctrl});
  add(219, S::None, "SafeZoneToggle", Fn(SafeZoneToggle));  // "["
  add(219, S::Shift, "ChandelierToggle", Fn(ChandelierToggle));
  add(220, S::None, "Day5QvzLineToggle", Fn(Day5QvzLineToggle));  // yen
  add(220, S::Shift, "Day5QvzToggle", Fn(Day5QvzToggle));
  Nothing(r, 220, {S::Ctrl});
  // The key has no plain row, so "]" alone or with Shift or Alt finds nothing and has no effect.
  add(221, S::Ctrl, "FreeLineColorCycle221", Fn(FreeLineColorCycle221));  // "]"
  add(222, S::None, "WhatIfLineKey", Fn([](int key, uint8_t shift) {  // "^"
        if (Prefix()) return PrefixKey(key, shift);
        WhatIfLineKey(shift);
      }));
  // digits: a stock code, the narrowing commands, the prefix modes' lists
  for (int key = '0'; key <= '9'; ++key)
    add(key, S::None, "NumberKeyCommand", Fn([](int key, uint8_t shift) {
          // The inner key is the one pressed, not the loop's counter, and CurMeigaraCode is read
          // at the press, so the command gets the stock current at that moment.
          if (Prefix()) return PrefixKey(key, shift);
          callsite::NumberKeyCommand(key, shift, CurMeigaraCode);
        }));
  // The pad's digits skip the prefix test: in a prefix mode 5 on the main keys goes to the prefix,
  // while 5 on the pad still goes to NumberKeyCommand.
  for (int key = 96; key <= 105; ++key)  // the pad's digits
    add(key, S::None, "NumberKeyCommand",
        Fn([](int key, uint8_t shift) { callsite::NumberKeyCommand(key, shift, CurMeigaraCode); }));
}

// The order of the groups matters only where two rows share a key and class, since the earlier one
// then runs.
std::vector<ChartKeyRow> StockChartRows() {
  std::vector<ChartKeyRow> r;
  SpecialKeyRows(r);
  LetterRowsAToH(r);
  LetterRowsIToP(r);
  LetterRowsQToZ(r);
  SignAndDigitRows(r);
  return r;
}

}  // namespace

// Built once, at the first call, and kept until the program ends, so the reference can be held.
// One table serves stock and pair charts alike because the rows test the context when they run.
const ChartKeyTable& ChartKeys() {
  static const ChartKeyTable table(StockChartRows());
  return table;
}

// ---- menu keys -------------------------------------------------------------------------------------
// One item per key. Ctrl+F10 is the order marks' reset (発注銘柄全解除); the
// order display (オーダー表示) is reached from its menu item.

const std::vector<ChartMenuKey>& ChartMenuKeys() {
  // Pairs a menu item's name with the text of its shortcut. Nothing here runs a command, and
  // changing a text does not change the rows of the key table.
  static const std::vector<ChartMenuKey> keys = {
      // F1 .. F3: trade records, results grid, position book
      {"BaiBaiRecord", "F1"},
      {"BaiBaiRecord2", "Shift+F1"},
      {"SymRsltGrid", "F2"},
      {"TamaCho", "F3"},
      {"PortFolio", "Shift+F3"},
      // F4 .. F7: candidate marks and their lists
      {"KaiSelct", "F4"},
      {"KaiKaijo", "Ctrl+F4"},
      {"KaiKoho", "Shift+F4"},
      {"UriSelect", "F5"},
      {"UriKoho", "Shift+F5"},
      {"ChyumokuSelect", "F6"},
      {"ChyumokuKaijo", "Ctrl+F6"},
      {"TyumokuMeigara", "Shift+F6"},
      {"HyoujiSelct", "F7"},
      {"HyojiMeigara", "Shift+F7"},
      // F8, F9: vertical shift, scale and split screen
      {"ChartDown", "F8"},
      {"ChartUp", "Shift+F8"},
      {"ChartDownBit", "Ctrl+F8"},
      {"ChartUpBit", "Shift+Ctrl+F8"},
      {"touhislct", "F9"},
      {"kakudai", "Shift+F9"},
      {"Kiso", "Ctrl+F9"},
      // F10: order marks
      {"MenuOrderShitei", "F10"},
      {"OrderList", "Shift+F10"},
      {"HatyuKaijo", "Ctrl+F10"},
      // F11: special attention
      {"MenuKatumokuSitei", "F11"},
      {"MenuKatumokuList", "Shift+F11"},
      {"MenuKatumokuFirst", "Ctrl+F11"},
      // F12: printing
      {"PrintGamen", "F12"},
      {"PrntSettei", "Ctrl+F12"},
      {"GetsuashiGensun", "Shift+F12"},
      {"HiashiGensun", "Shift+Ctrl+F12"},
      // lists and other items
      {"OrderMeigara", "Ctrl+O"},
      {"SayaMeigaraList", "Ctrl+S"},
      {"NikeiTopix", "Ctrl+N"},
      {"KindZoueki", "Ctrl+Z"},
      {"KindGoukaku", "Ctrl+G"},
      {"Pasket30Heikinsita", "Ctrl+D"},
      {"Jyujisen", "Ctrl+J"},
      {"KindShisanWare", "Ctrl+W"},
      {"Meigaranomi", "Ctrl+L"},
      {"KobetuMeigaraSakjyo", "Ctrl+Del"},
      {"MemoShow", "Ins"},
      {"JYoJyoTeishi", "Shift+Ins"},
      {"MeigaraJyogai", "Shift+Del"},
  };
  return keys;
}

// Compares whole names and returns the first match: "BaiBaiRecord" gives "F1" and is not confused
// with "BaiBaiRecord2", which gives "Shift+F1".
std::string ChartMenuKeyOf(const std::string& item) {
  for (const ChartMenuKey& k : ChartMenuKeys())
    if (item == k.item) return k.key;
  // An item without a shortcut gives an empty text, not an error.
  return "";
}
