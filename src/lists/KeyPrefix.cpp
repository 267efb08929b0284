/*
 * Handles the two-key commands in which L or F is pressed first and a second key then picks a
 * list. KeyPrefixKey ties it together: KeyPrefixDecide picks a step from the key, the shift state,
 * the mode and the chart context without changing anything, and KeyPrefixRun carries that step
 * out. KeyPrefixMode is the only link between one key press and the next and is empty, L or F. A
 * result of false means the key is still free for its ordinary command.
 */
#include "lists/KeyPrefix.h"

#include <exception>

#include "chart/ChartCommands.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "lists/KeyBdNb.h"
#include "app/Navigator.h"
#include "lists/ListMake.h"
#include "lists/MeigaraSort.h"
#include "lists/ListText.h"
#include "lists/MasterList.h"
#include "lists/MeigaraMark.h"
#include "platform/VirtualKeys.h"
#include "store/TeisuIO.h"

// The kind selects the family of lists and n the one within it: G has groups 0 to 10, Y has months
// 1 to 12, and H, J and M stand alone. Keys that name no list, F and L among them, give a default
// ListKey.
ListKey ListKeyOf(int vk) {
  switch (vk) {
    case 'A': return {'G', 0};
    case 'B': return {'G', 1};
    case 'C': return {'G', 2};
    case 'I': return {'G', 3};
    case 'O': return {'G', 4};
    case 'P': return {'G', 5};
    case 'K': return {'G', 6};
    case platform::VK_OEM_PLUS: return {'G', 7};
    case platform::VK_OEM_COMMA: return {'G', 8};
    case platform::VK_OEM_PERIOD: return {'G', 9};
    case platform::VK_OEM_2: return {'G', 10};
    case 'H': return {'H', 0};
    case 'J': return {'J', 0};
    case 'M': return {'M', 0};
    case platform::VK_OEM_MINUS: return {'Y', 11};
    case platform::VK_OEM_7: return {'Y', 12};
    default: break;
  }
  // The digit 3 gives month 3. There is no digit for 10 to 12, so 0, the minus key and VK_OEM_7
  // stand for them.
  if (vk >= '1' && vk <= '9') return {'Y', vk - '0'};
  if (vk == '0') return {'Y', 10};
  return {};
}

// Gathers the globals in one place, so that KeyPrefixDecide depends on its arguments alone.
KeyContext KeyContextNow() {
  KeyContext c;
  c.pair = IsSayaKind(ChartKind);
  c.legChart = IsSayaLegKind(ChartKind);
  c.fromSpreadChart = SayaChartOrigin == 1;
  c.drawing = TeisuRec.ChartToolFlags & 4;
  return c;
}

namespace {

enum class Mods { Plain, Shift, Alt, Ctrl, ShiftCtrl };

// States other than the five exact ones take the plain column.
Mods ModsOf(uint8_t shift) {
  switch (shift) {
    case 1: return Mods::Shift;
    case 2: return Mods::Alt;
    case 4: return Mods::Ctrl;
    case 5: return Mods::ShiftCtrl;
    default: return Mods::Plain;
  }
}

PrefixDecision D(PrefixStep s, ListKey k = {}) { return {s, k}; }

// The plain column of a list key: F builds, L toggles, no prefix runs the key's own command.
PrefixDecision PlainList(const std::string& mode, ListKey k) {
  if (mode == "F") return D(PrefixStep::Build, k);
  if (mode == "L") return D(PrefixStep::Toggle, k);
  return D(PrefixStep::NotPrefix);
}

// The Shift column of most letter keys: L builds, F does nothing.
PrefixDecision ShiftList(const std::string& mode, ListKey k) {
  if (mode == "L") return D(PrefixStep::Build, k);
  if (mode == "F") return D(PrefixStep::Nothing);
  return D(PrefixStep::NotPrefix);
}

// Shift on the digits and the keys 188, 189, 190 and 222: either mode builds.
PrefixDecision ShiftBuilds(const std::string& mode, ListKey k) {
  // Unlike ShiftList, this also builds after F. With no prefix the key keeps its own command.
  if (mode.empty()) return D(PrefixStep::NotPrefix);
  return D(PrefixStep::Build, k);
}

}  // namespace

PrefixDecision KeyPrefixDecide(int vk, uint8_t shiftState, const std::string& mode, const KeyContext& ctx) {
  const Mods m = ModsOf(shiftState);
  const ListKey k = ListKeyOf(vk);
  const bool shift = m == Mods::Shift;
  switch (vk) {
    case 'A':
    case 'O':
      // A pair chart keeps A for itself under every modifier. O shares the rest of this case but
      // not that exception.
      if (vk == 'A' && ctx.pair) return D(PrefixStep::NotPrefix);
      // While drawing is on, the shifted letter belongs to the drawing tools, even when a prefix
      // is armed.
      if (shift) return ctx.drawing ? D(PrefixStep::NotPrefix) : ShiftList(mode, k);
      return PlainList(mode, k);
    case 'B':
      if (ctx.pair) return D(PrefixStep::NotPrefix);
      if (shift) return ctx.drawing ? D(PrefixStep::NotPrefix) : ShiftList(mode, k);
      // B is stricter than A and O: Alt, Ctrl and Shift+Ctrl leave the prefix handling, where A
      // and O would take the plain column.
      if (m == Mods::Plain) return PlainList(mode, k);
      return D(PrefixStep::NotPrefix);
    case 'C':
      // After a prefix, Shift+C is swallowed without effect and the prefix stays armed.
      if (shift) return mode.empty() ? D(PrefixStep::NotPrefix) : D(PrefixStep::Nothing);
      if (m == Mods::Ctrl) return D(PrefixStep::NotPrefix);
      return PlainList(mode, k);
    case 'H':
      if (shift) return mode == "L" ? D(PrefixStep::Build, k) : D(PrefixStep::NotPrefix);
      if (m == Mods::Alt) return D(PrefixStep::NotPrefix);
      // F then H must not reach PlainList, which would give Build: BuildHeld also saves the
      // current list first.
      if (mode == "F") return D(PrefixStep::BuildHeld, k);
      return PlainList(mode, k);
    case 'I':
      if (shift) return ShiftList(mode, k);
      if (m == Mods::Ctrl) return D(PrefixStep::NotPrefix);
      return PlainList(mode, k);
    case 'J':
    case 'M':
      if (shift) return ShiftList(mode, k);
      if (vk == 'M' && m == Mods::Ctrl) return D(PrefixStep::NotPrefix);
      return PlainList(mode, k);
    case 'K':
      if (shift) return ctx.drawing ? D(PrefixStep::NotPrefix) : ShiftList(mode, k);
      if (m == Mods::Alt) return D(PrefixStep::NotPrefix);
      return PlainList(mode, k);
    case 'P':
      if (ctx.pair) return D(PrefixStep::NotPrefix);
      if (shift) return ctx.drawing ? D(PrefixStep::NotPrefix) : ShiftList(mode, k);
      if (m == Mods::Ctrl || m == Mods::Alt) return D(PrefixStep::NotPrefix);
      return PlainList(mode, k);
    case 'F':
      if (shift) return D(PrefixStep::NotPrefix);
      // A second F is used up and leaves the mode as it is. Coming from L, it changes the mode to
      // F.
      return mode == "F" ? D(PrefixStep::Nothing) : D(PrefixStep::ArmF);
    case 'L':
      if (ctx.fromSpreadChart) return D(PrefixStep::NotPrefix);
      if (shift) {
        if (ctx.drawing) return D(PrefixStep::NotPrefix);
        // The second L decides by Shift: L then L opens the list window, L then Shift+L goes to
        // the low-price list. After F, a plain L switches the mode to L, while Shift+L does
        // nothing.
        if (mode == "L") return D(PrefixStep::TeiiScreen);
        if (mode == "F") return D(PrefixStep::Nothing);
        return D(PrefixStep::ArmL);
      }
      return mode == "L" ? D(PrefixStep::ListWindow) : D(PrefixStep::ArmL);
    case platform::VK_DELETE:
      // Delete matters only after L. In F mode, or on a leg chart, it keeps its ordinary meaning.
      if (ctx.legChart || mode != "L") return D(PrefixStep::NotPrefix);
      return D(PrefixStep::Cancel);
    case platform::VK_OEM_PLUS:
      return PlainList(mode, k);
    case platform::VK_OEM_COMMA:
    case platform::VK_OEM_PERIOD:
      if (shift) return ShiftBuilds(mode, k);
      if (m == Mods::Ctrl && mode.empty()) return D(PrefixStep::NotPrefix);
      return PlainList(mode, k);
    case platform::VK_OEM_MINUS:
      if (ctx.pair) return D(PrefixStep::NotPrefix);
      if (shift) return ShiftBuilds(mode, k);
      return PlainList(mode, k);
    case platform::VK_OEM_2:
      if (shift) return ShiftList(mode, k);
      return PlainList(mode, k);
    case platform::VK_OEM_7:
      if (shift) return ShiftBuilds(mode, k);
      return PlainList(mode, k);
    default:
      break;
  }
  if (vk >= '0' && vk <= '9') {
    // After either prefix Shift+3 builds the list of month 3. Without Shift, L then 3 toggles that
    // month for the stock, and F then 3 builds.
    if (shift) return ShiftBuilds(mode, k);
    return PlainList(mode, k);
  }
  return D(PrefixStep::NotPrefix);
}

namespace {

// Red is the low byte in this colour layout.
constexpr platform::Color kRed = 0x0000FF;

void Prompt(const std::string& text) { ListStatusTextColor(KeyPromptX(), 0, text, kRed); }
void PromptClear(int32_t blanks) { ListStatusText(KeyPromptX(), 0, std::string(blanks, ' ')); }

void ShowFirst() {
  CurMeigaraIndex = 1;
  ChartDispAny();
}

void HeldListShow() {
  // If no held list is made, the sort and the jump to the first stock are skipped and the chart
  // stays.
  if (!SyoyuListMake()) return;
  MeigaraJyotaiSort(MeigaraCount, JyotaiSortMode);
  ShowFirst();
}

void Build(const ListKey& k, bool saveFirst) {
  switch (k.kind) {
    case 'Y':
      if (YutaiListMake(k.n)) CurMeigaraIndex = 1;
      return;
    case 'G':
      if (k.n >= 3) PromptClear(10);
      if (GroupListMake(k.n)) ShowFirst();
      return;
    case 'H':
      // Only F then H comes here with saveFirst set. TempDatPath is set after the save has worked,
      // so it never points to a list that was not written, and a failed save stops before the list
      // is replaced.
      if (saveFirst) {
        ListEndAt(MeigaraCount < 0 ? 0 : MeigaraCount);
        if (platform::Status st = MeigaraListFileSave(TempListPath()); !st) {
          (void)ListStepOk(ListFileSaveFailure(st), kListCaption);
          return;
        }
        TempDatPath = TempListPath();
      }
      HeldListShow();
      return;
    case 'J':
      if (KakoSyoyuListMake()) ShowFirst();
      return;
    case 'M':
      if (MotoSyoyuListMake(1)) {
        CurMeigaraIndex = 1;
        platform::ReportStatus(platform::CommandAsker(), ChartMeigaraLoad());
      }
      return;
    default:
      return;
  }
}

}  // namespace

bool KeyPrefixRun(const PrefixDecision& d) {
  switch (d.step) {
    case PrefixStep::NotPrefix:
      return false;
    case PrefixStep::Nothing:
      return true;
    case PrefixStep::ArmL:
      KeyPrefixMode = "L";
      // The fifty blanks overwrite whatever an earlier prompt left on the line.
      Prompt("「Ｌ」" + std::string(50, ' '));
      return true;
    case PrefixStep::ArmF:
      KeyPrefixMode = "F";
      Prompt("「Ｆ」" + std::string(50, ' '));
      return true;
    case PrefixStep::ListWindow:
      KeyPrefixMode.clear();
      PromptClear(10);
      nav::Open(nav::MeigaraListDisp, ChartTell);
      // The key map gives way to the list window; the call does nothing if it is not open.
      KeyRefAlfabtRelease();
      return true;
    case PrefixStep::Cancel:
      KeyPrefixMode.clear();
      PromptClear(10);
      // The prefix is dropped, yet the result is false, so Delete still goes on to its own
      // command.
      return false;
    case PrefixStep::Toggle:
      // KeyPrefixMode is not cleared here, so one L serves several keys: L, A, B toggles groups 0
      // and 1 for the stock.
      if (d.key.kind == 'G') MembershipToggle(d.key.n);
      else if (d.key.kind == 'Y') YutaiMonthToggle(d.key.n);
      else HoldingToggle(d.key.kind);
      return true;
    case PrefixStep::Build:
      // Cleared before building, so the prefix ends even when the list cannot be made.
      KeyPrefixMode.clear();
      Build(d.key, false);
      return true;
    case PrefixStep::BuildHeld:
      KeyPrefixMode.clear();
      Build(d.key, true);
      return true;
    case PrefixStep::TeiiScreen:
      KeyPrefixMode.clear();
      PromptClear(50);
      TeiiListMake();
      return true;
  }
  return false;
}

bool KeyPrefixKey(int vk, uint8_t shift) {
  // The mode is passed by reference, but the decision comes back by value before KeyPrefixRun
  // starts, so clearing the mode there cannot affect it.
  return KeyPrefixRun(KeyPrefixDecide(vk, shift, KeyPrefixMode, KeyContextNow()));
}
