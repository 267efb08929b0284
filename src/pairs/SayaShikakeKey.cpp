#include "pairs/SayaShikakeKey.h"

#include <type_traits>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsShikakeState.h"
#include "app/PairsState.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaCodeEntry.h"
#include "pairs/SayaDispSwitch.h"
#include "pairs/SayaKeyAsk.h"
#include "pairs/SayaListFile.h"
#include "pairs/SayaMouse.h"
#include "pairs/SayaShikake.h"
#include "platform/VirtualKeys.h"
#include "store/Saya_IO.h"
#include "util/TextAdm.h"

using platform::Asker;
using platform::Status;

// ---- the steps ----------------------------------------------------------------------------------

ShikakeKeyStep ShikakeBollingerKikanStep(uint8_t f) {
  if ((f & 0x30) == 0) f |= 0x10;
  const uint8_t keep = f & uint8_t(~0x0C);
  switch (f & 0x0C) {
    case 0x04: return {uint8_t(keep | 0x0C), "ボリンジャー短期・長期線"};
    case 0x0C: return {uint8_t(keep | 0x08), "ボリンジャー長期線"};
    default: return {uint8_t(keep | 0x04), "ボリンジャー短期線"};  // none, or the long one alone
  }
}

ShikakeKeyStep ShikakeBollingerSigmaStep(uint8_t f) {
  const uint8_t keep = f & uint8_t(~0x30);
  switch (f & 0x30) {
    case 0x00: return {uint8_t(keep | 0x10), "ボリンジャー１σ線"};
    case 0x10: return {uint8_t(keep | 0x30), "ボリンジャー１σ線２σ線"};
    case 0x30: return {uint8_t(keep | 0x20), "ボリンジャー２σ線"};
    default: return {keep, "ボリンジャー線非表示"};
  }
}

uint8_t ShikakeLayoutStep(uint8_t f) {
  const uint8_t keep = f & uint8_t(~7);
  switch (f & 7) {
    case 0: return uint8_t(keep | 1);
    case 1: return uint8_t(keep | 3);
    case 3: return uint8_t(keep | 7);
    case 7: return uint8_t(keep | 1);
    default: return f;
  }
}

namespace {

using Hooks = ShikakeKeyHooks;
using At = ShikakeKeyAt;
using RunFn = std::function<Status(int key, Asker& ask, const Hooks& form)>;

// "Shift" and "Ctrl" of the table: that modifier held alone.
bool ShiftAlone(const At& at) { return at.Shift == platform::ssShift; }
bool CtrlAlone(const At& at) { return at.Shift == platform::ssCtrl; }
bool NotShift(const At& at) { return !ShiftAlone(at); }
bool NeitherAlone(const At& at) { return !ShiftAlone(at) && !CtrlAlone(at); }
bool TabFace(const At& at) { return at.Face == 0; }

void Draw() { nav::Call(nav::SayaChartDraw); }

// A command of no arguments whose status is told.
template <class F>
RunFn Do(F f) {
  return [f](int, Asker&, const Hooks&) -> Status {
    if constexpr (std::is_same_v<std::invoke_result_t<F>, Status>) return f();
    else {
      f();
      return {};
    }
  };
}
template <class F>
RunFn Asking(F f) {
  return [f](int, Asker& ask, const Hooks&) -> Status {
    if constexpr (std::is_same_v<std::invoke_result_t<F, Asker&>, Status>) return f(ask);
    else {
      f(ask);
      return {};
    }
  };
}
template <class F>
RunFn WithForm(F f) {
  return [f](int, Asker&, const Hooks& form) -> Status {
    f(form);
    return {};
  };
}

// A: the legs of the form's pair swapped (both aims with them, so the
// position stays), the list saved and the pair drawn again.
Status Reverse() {
  SayaPairRecordType& p = ShikakePair();
  const SayaPairRecordType before = p;
  SayaABHanten(ShikakeSubject.Subject().Row());
  if (Status st = SayaPairSave(ShikakeSubject.Subject()); !st) {
    p = before;
    return st;
  }
  SayaChartReload();
  return {};
}

// Shift+E: the exit of the block the chart draws is let go, else the
// provisional entry's date; the chart drawn again.
Status ExitOrKariDateClear() {
  SayaPairRecordType& p = ShikakePair();
  if (SayaKessaiDate != 0)
    SayaKessaiDate = 0;
  else if (p.KariShikakeDate != 0)
    p.KariShikakeDate = 0;
  SayaPairTyped(ShikakeSubject.Subject());
  Draw();
  SayaShikakeFill();
  return {};
}

// Space: the last trade of the tab let go (the provisional one on tab 0).
Status LastRelease(Asker& ask) {
  const Status st = ShikakeFace.Tab == 0 ? SayaKariDel() : SayaShikakeLastDel(ask);
  Draw();
  SayaShikakeFill();
  return st;
}

// ↓ on the form: a leg's stock chart in front gives way to the spread chart
// of the same pair (the chart kind the spread's again, so that the next ↓
// steps on); else the next pair.
void Down() {
  if (ChartKind == ChartKindType::SayaChartA || ChartKind == ChartKindType::SayaChartB) {
    ChartKind = ChartKindType::Saya;
    nav::Call(nav::DremaltFormRelease);
    SayaChartReload();
    return;
  }
  SayaNextDisp();
}

Status BollingerStep(ShikakeKeyStep (*step)(uint8_t)) {
  const ShikakeKeyStep s = step(SayaTeisu.BollingerFlags);
  SayaTeisu.BollingerFlags = s.next;
  SayaChartReload();
  SayaKeyStatus(10, 30, s.text);
  return {};
}

Status LayoutStep() {
  SayaTeisu.DispFlags = ShikakeLayoutStep(SayaTeisu.DispFlags);
  Status st = SayaTeisuSave();
  SayaChartReload();
  return st;
}

void Released() { ShikakeFace.Released = true; }

// The tab face again from the constants face, back on the screen.
void TabFaceBack(const Hooks& form) {
  if (form.TabDisp) form.TabDisp();
  if (form.OnScreen) form.OnScreen();
}

void TabShow(const Hooks& form, int32_t tab) {
  SayaShikakeTabSet(tab);
  if (form.TabDisp) form.TabDisp();
}

// @ on the tab face: on the held-pairs list the pair is saved first (a save
// refused leaves the form open); the form goes.
Status HeldSaveAndGo(Asker& ask) {
  if (BareFileName(SayaListPath) == "鞘保有") {
    if (Status st = ShikakePairCheck(); !st) return st;
    if (Status st = ShikakeKousinSave(ask); !st) return st;
  }
  Released();
  return {};
}

struct Rows {
  std::vector<ShikakeKeyRow> r;
  void Add(int key, std::function<bool(const At&)> when, const char* name, bool pair, RunFn run) {
    r.push_back({key, std::move(when), name, pair, std::move(run)});
  }
};

// Esc, the conversion keys, Space, the arrows, Delete and the digits.
void MoveAndEditRows(Rows& t) {
  using namespace platform;
  // Esc: 中止 on the tab face (its typing undone), the exit on the others
  t.Add(VK_ESCAPE, nullptr, "ShikakeExit", false, Do([] {
          if (ShikakeFace.Face == 0) ShikakeStop();
          else ShikakeExit();
          Released();
        }));
  for (int key : {VK_CONVERT, VK_PROCESSKEY}) {
    t.Add(key, CtrlAlone, "SayaBunkatsuToggle", false, Do(SayaBunkatsuToggle));
    t.Add(key, [](const At& at) { return at.Shift == ssShift || at.Shift == ssAlt || at.Shift == (ssShift | ssCtrl); },
          "", false, nullptr);
    t.Add(key, nullptr, "SayaHoukouToggle", true, Asking([](Asker& ask) { SayaHoukouToggle(ask); }));
  }
  t.Add(VK_SPACE, nullptr, "ShikakeLastRelease", true, Asking(LastRelease));
  t.Add(VK_LEFT, nullptr, "SayaAshiLeftSet", false, Do(SayaAshiLeftSet));
  t.Add(VK_RIGHT, nullptr, "SayaAshiRightSet", false, Do(SayaAshiRightSet));
  t.Add(VK_UP, NeitherAlone, "SayaPrevDisp", false, Do(SayaPrevDisp));
  t.Add(VK_DOWN, NeitherAlone, "SayaNextDisp", false, Do(Down));
  t.Add(VK_DELETE, [](const At& at) { return NotShift(at) && at.Tab == 0; }, "SayaPairDel", true,
        Asking(SayaPairDel));
  for (int first : {int('0'), VK_NUMPAD0})
    for (int key = first; key <= first + 9; ++key)
      t.Add(key, NotShift, "SayaCodeKeyIn", false,
            [](int k, Asker& ask, const Hooks&) -> Status {
              SayaCodeKeyIn(k, ask);
              return {};
            });
}

// The letters and the signs.
void LetterRows(Rows& t) {
  using namespace platform;
  t.Add('A', NotShift, "SayaABHanten", true, Do(Reverse));
  t.Add('B', ShiftAlone, "ShikakeBollingerKikan", false, Do([] { return BollingerStep(ShikakeBollingerKikanStep); }));
  t.Add('B', CtrlAlone, "SayaChartReload", false, Do(SayaChartReload));
  t.Add('B', nullptr, "ShikakeBollingerSigma", false, Do([] { return BollingerStep(ShikakeBollingerSigmaStep); }));
  t.Add('D', [](const At& at) { return TabFace(at) && NotShift(at); }, "ShikakeDKey", true, Do(ShikakeDKey));
  t.Add('E', ShiftAlone, "ShikakeExitDateClear", true, Do(ExitOrKariDateClear));
  t.Add('E', nullptr, "ShikakeReverseAsked", true, Asking([](Asker& ask) -> Status {
          if (!ShikakeFixedAsk(ask)) return {};
          return Reverse();
        }));
  t.Add('F', nullptr, "ShikakeKotei", true, Do(ShikakeKotei));
  t.Add('G', nullptr, "SayaHoukouToggle", true, Asking([](Asker& ask) {
          SayaHoukouToggle(ask);
          SayaShikakeFill();
        }));
  t.Add('H', nullptr, "ShikakeKousinSave", true, Asking(ShikakeKousinSave));
  t.Add('I', nullptr, "ShikakeTab0", false, WithForm([](const Hooks& f) { TabShow(f, 0); }));
  t.Add('K', TabFace, "ShikakeKotei", true, Do(ShikakeKotei));
  t.Add('N', [](const At& at) { return NotShift(at) && TabFace(at); }, "ShikakeRelease", false, Do(Released));
  t.Add('N', NotShift, "SayaShikakeTabDisp", false, WithForm(TabFaceBack));
  t.Add('O', nullptr, "ShikakeLayoutStep", false, Do(LayoutStep));
  t.Add('Q', nullptr, "SayaKensyutuJokenOpen", false, Do([] {
          Released();
          nav::Call(nav::SayaKensyutuJokenOpen);
        }));
  t.Add('S', nullptr, "ShikakeTab1", false, WithForm([](const Hooks& f) { TabShow(f, 1); }));
  t.Add('T', [](const At& at) { return NotShift(at) && !TabFace(at); }, "ShikakeRelease", false, Do(Released));
  t.Add('T', NotShift, "SayaTeisuDisp", false, WithForm([](const Hooks& f) {
          if (f.TeisuDisp) f.TeisuDisp();
        }));
  t.Add(VK_OEM_MINUS, nullptr, "ShikakeMinusKey", true, Do(ShikakeMinusKey));
  t.Add(VK_OEM_3, [](const At& at) { return NotShift(at) && TabFace(at); }, "ShikakeHeldSave", false,
        Asking(HeldSaveAndGo));
  t.Add(VK_OEM_3, NotShift, "SayaShikakeTabDisp", false, WithForm(TabFaceBack));
  // keys of the form that do nothing (F3 goes on to the menu's exit item)
  for (int key : {int('V'), int('W'), int('X'), int('Z')}) t.Add(key, nullptr, "", false, nullptr);
}

}  // namespace

const std::vector<ShikakeKeyRow>& ShikakeKeyRows() {
  static const std::vector<ShikakeKeyRow> rows = [] {
    Rows t;
    MoveAndEditRows(t);
    LetterRows(t);
    return t.r;
  }();
  return rows;
}

const ShikakeKeyRow* ShikakeKeyFind(int key, const ShikakeKeyAt& at) {
  for (const ShikakeKeyRow& row : ShikakeKeyRows())
    if (row.Key == key && (!row.When || row.When(at))) return &row;
  return nullptr;
}
