#include "pairs/SayaDrawnGate.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/ListState.h"
#include "app/PairsState.h"
#include "pairs/SayaListFile.h"
#include "pairs/SayaSeries.h"

namespace {

// Commands that choose what the chart shows, close it, stop a run or help,
// and the memo (it takes the legs drawn themselves).
constexpr std::array<std::string_view, 28> kUnchecked = {
    // closing and help
    "SayaChartEsc", "SayaChartClose", "RunFlagClear", "SayaChartHelpClick", "SizechngClick",
    // another pair of the list, or the pair drawn again
    "SayaPrevDisp", "SayaNextDisp", "SayaCodeKeyIn", "SayaChartReload",
    // another list, or the list's window
    "SayaListRingUp", "SayaListRingDown", "SayaIndexListOpen", "SayaHoyuListOpen", "SayaListFileSelect",
    "SayaListDisp", "MenuHoyuHyojiClick", "SayaBuySelListClick", "SayaNikeiTPXClick", "SayaSeisekiListClick",
    // the prefix keys: the key after them is the command
    "KeyPrefixF", "KeyPrefixL",
    // the memo of the legs drawn, and the key map (its buttons are checked)
    "SayaMemoOpen", "SayaKBRFormOpen",
    // the key map's buttons of these kinds
    "ButtonEsc", "ButtonEsc2", "ButtonEsc3", "ReturnToVelmora", "BottunSayaHoyu",
};
constexpr std::array<std::string_view, 12> kUncheckedButtons = {
    "ButtonSayaHelp",  "ButtonShiftHelp",   "ButtonCntrlHlp",  "ButtonSayaFileOpen",
    "BottunSayaList",  "ButtonPrevsCode",   "ButtonNextCode",  "SpeedButtonShftMe",
    "ButtonShftUpArw", "ButtonShftDownArw", "InsKey",          "FiveMonthAveSpBtn",
};

int Depth = 0;

}  // namespace

bool SayaCommandUnchecked(std::string_view name) {
  if (std::find(kUnchecked.begin(), kUnchecked.end(), name) != kUnchecked.end()) return true;
  if (std::find(kUncheckedButtons.begin(), kUncheckedButtons.end(), name) != kUncheckedButtons.end()) return true;
  for (const SayaNamedListType& list : SayaNamedLists()) {
    if (name == list.Open) return true;
    // F4..F10 move the pair to the list; after the F prefix they open it
    if (*list.Move && name == list.Move && KeyPrefixMode == "F") return true;
  }
  return false;
}

platform::Status SayaDrawnGate(std::string_view name) {
  if (Depth > 0 || SayaCommandUnchecked(name)) return {};
  // no pair current: no command can take another pair for the one shown
  if (CurSayaIndex == 0) return {};
  return SayaDrawnPairCheck();
}

platform::Status SayaChartDispatch(std::string_view name, const std::function<platform::Status()>& run) {
  if (platform::Status st = SayaDrawnGate(name); !st) return st;
  struct Inside {
    Inside() { ++Depth; }
    ~Inside() { --Depth; }
  } inside;
  return run();
}
