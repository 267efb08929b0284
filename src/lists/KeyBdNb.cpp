/*
 * Gathers typed digits into a stock code and puts that stock on the chart, or, while the
 * number-key window is open, turns the same digits into list-narrowing commands. NumberKeyCommand
 * fills CodeInputBuffer and hands over to MeigaraCodeInput after each digit it accepts. That
 * function shows a short number as it grows and searches once it is complete, going from the list
 * in hand to wider lists. The key windows are reached only through the callbacks in
 * KeyRefWindowLink and share one remembered position.
 */
#include "lists/KeyBdNb.h"

#include <exception>

#include "chart/ChartDraw.h"
#include "chart/ChartKey.h"
#include "chart/ChartLin.h"
#include "app/AppState.h"
#include "lists/ListMake.h"
#include "lists/ListText.h"
#include "lists/MasterList.h"
#include "lists/Shiborikomi.h"
#include "platform/Asker.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "store/ListIO.h"
#include "util/TextAdm.h"


void KeyWindowKey(int& key, uint8_t shift) { ChartKeyCommand(key, shift); }

namespace {
// A callback that was not installed counts as no, so the code also runs without any key window.
bool Call(const std::function<bool()>& f) { return f && f(); }
void Call(const std::function<void()>& f) {
  if (f) f();
}
int32_t CodeTextX() { return ChartTrunc(ChartRight * 0.12); }
}  // namespace

bool KeyRefNumeroOpen() { return Call(KeyRefWindowLink.NumeroExists); }

void KeyRefAlfabtRelease() {
  if (Call(KeyRefWindowLink.AlfabtExists)) Call(KeyRefWindowLink.AlfabtRelease);
}

void KeyRefWindowToggle() {
  // No step is stored; the windows are asked which of them exists. The key map is tested first and
  // must be released before the number-key window opens.
  if (Call(KeyRefWindowLink.AlfabtExists)) {
    Call(KeyRefWindowLink.AlfabtRelease);
    Call(KeyRefWindowLink.NumeroOpen);
  } else if (KeyRefNumeroOpen()) {
    Call(KeyRefWindowLink.NumeroRelease);
  } else {
    Call(KeyRefWindowLink.AlfabtOpen);
  }
}

void NumberKeyCommand(int key, uint8_t shift, int32_t code) {
  // Moves numeric-pad codes onto the digit characters, for example 101 to 53, which is '5'. The
  // test after it can then treat both sets of keys alike.
  if (key >= platform::VK_NUMPAD0 && key <= platform::VK_NUMPAD0 + 9) key -= platform::VK_NUMPAD0 - '0';
  if (key < '0' || key > '9') return;
  const int32_t d = key - '0';
  // In this mode the digits never reach CodeInputBuffer, so a half-typed code stays as it is.
  if (KeyRefNumeroOpen()) {
    NarrowingKey n;
    if (!NarrowingKeyOf(d, shift == platform::ssShift, n)) return;
    if (platform::CommandAsker().YesNo(n.question)) n.command();
    return;
  }
  if (d == 0) {
    // A zero cannot start a code, so with an empty buffer it is dropped. After 1 to 999 it
    // appends, and 100 becomes 1000, the value that asks for a code or name.
    if (CodeInputBuffer <= 0 || CodeInputBuffer >= 1000) {
      CodeInputBuffer = 0;
      return;
    }
    CodeInputBuffer *= 10;
  } else if (CodeInputBuffer < 1000) {
    // Shifts the earlier digits left: 1, 3, 0, 1 passes through 1, 13 and 130 to 1301. A buffer
    // that already has four digits is emptied instead.
    CodeInputBuffer = CodeInputBuffer * 10 + d;
  } else {
    CodeInputBuffer = 0;
    return;
  }
  MeigaraCodeInput(code);
}

int32_t MeigaraCodeSearch(int32_t code) { return MeigaraIndexSearch(code); }

namespace {
// The code of a company name: the current list first, then the master list.
int32_t CodeOfName(const std::string& name) {
  // The list in hand is tried first because loading the master list replaces it. The ListKeep
  // taken before the load is there for that reason.
  const int32_t found = MeigaraNameFind(name);
  if (found != MeigaraNotFound) return found;
  ListKeep keep;
  if (!ListStepOk(MeigaraListLoad())) return MeigaraNotFound;
  return MeigaraNameFind(name);
}
}  // namespace

void MeigaraCodeInput(int32_t code) {
  TempDatPath.clear();
  if (CodeInputBuffer >= 1 && CodeInputBuffer <= 999) {
    // The ten blanks wipe the earlier digits before the new number is written over them.
    ListStatusText(11, 0, " 新規銘柄表示：" + std::string(10, ' '));
    ListStatusText(CodeTextX(), 0, std::to_string(CodeInputBuffer));
    return;
  }
  // The list in hand comes back when the code is nowhere.
  ListKeep keep;
  int32_t target;
  if (CodeInputBuffer == 1000) {
    CurMeigaraName = Trim(platform::CommandAsker().Input("個別銘柄", "CODE(半角)又は社名を記入", std::to_string(code)));
    // Text that reads as a number from 0 to 9999 is taken as a code, anything else as a company
    // name.
    const platform::Result<int64_t> v = ReadNumber(CurMeigaraName, "", 0, 9999);
    target = v ? static_cast<int32_t>(v.Value()) : CodeOfName(CurMeigaraName);
  } else {
    target = CodeInputBuffer;
    ListStatusText(CodeTextX(), 0, std::to_string(target));
    CodeInputBuffer = 0;
  }
  CurMeigaraCode = target;

  // The list in hand, then the valid stocks, then the master list.
  ListEndAt(MeigaraCount < 0 ? 0 : MeigaraCount);
  // The list is written out before the sort and the list changes below, so the file has the order
  // the user was looking at. A negative count is treated as an empty list.
  TempDatPath = TempListPath();
  if (platform::Status st = MeigaraListFileSave(TempDatPath); !st) {
    TempDatPath.clear();
    (void)ListStepOk(ListFileSaveFailure(st), kListCaption);
    return;
  }
  // MeigaraCodeSearch bisects, so the list must be in code order first.
  MeigaraSortByCode(1, MeigaraCount);
  int32_t idx = MeigaraCodeSearch(target);
  // Remembers where the stock was found. If it was in the list in hand, the temporary file is
  // deleted and its path cleared; if another list had to be loaded, both remain.
  bool inHand = idx != MeigaraNotFound;
  if (!inHand) {
    YukouListMake();
    idx = MeigaraCodeSearch(target);
  }
  if (idx == MeigaraNotFound) {
    if (!ListStepOk(MeigaraListLoad())) {  // the list in hand comes back, the stock shown stays
      keep.Restore();
      CurMeigaraCode = code;
      (void)platform::DeleteFile(TempDatPath);  // a scratch file: nothing reads it back
      TempDatPath.clear();
      return;
    }
    ListTitle = "総銘柄";
    ListSubTitle = " ";
    idx = MeigaraCodeSearch(target);
  }
  if (idx != MeigaraNotFound) {
    // Accepts the list now loaded. The paths that find nothing call Restore instead and put the
    // former code back.
    keep.Keep();
    CurMeigaraIndex = idx;
    if (inHand) {
      (void)platform::DeleteFile(TempDatPath);  // a scratch file: nothing reads it back
      TempDatPath.clear();
    }
  } else {
    platform::CommandAsker().Inform(std::to_string(target) + " はありません  ");
    keep.Restore();
    CurMeigaraCode = code;
    (void)platform::DeleteFile(TempDatPath);  // a scratch file: nothing reads it back
    TempDatPath.clear();
  }
  ChartClearOnDraw = 1;
  RenkouTimeMode = 1;
  ChartDispAny();
}

// ---- window bounds ----------------------------------------------------------------------------

void KeyRefWindowStore(int32_t left, int32_t top, int32_t width, int32_t height) {
  // The struct starts with Top and has Height before Width, so the arguments are deliberately not
  // in parameter order.
  KeyRefWindowPos = {top, left, height, width};
}

void KeyRefWindowStorePlace(int32_t left, int32_t top) {
  // Height and width are left alone, so the size stored by the key map outlasts the number-key
  // window.
  KeyRefWindowPos.Top = top;
  KeyRefWindowPos.Left = left;
}

KeyWindowBounds KeyRefNumeroBounds(int32_t screenWidth) {
  KeyWindowBounds b;
  b.Height = 144;
  b.Width = 1015;
  // The width is cut to the screen before Left is worked out from it. On a screen of 1920 the
  // default left is a quarter of 905, about 226; on one of 800 it is 0.
  if (screenWidth > 0 && screenWidth < b.Width) b.Width = screenWidth;
  b.Top = KeyRefWindowPos.Top != 0 ? KeyRefWindowPos.Top : 70;
  b.Left = KeyRefWindowPos.Left != 0 ? KeyRefWindowPos.Left : ChartTrunc((screenWidth - b.Width) * 0.25);
  return b;
}

KeyWindowBounds KeyRefAlfabtBounds(int32_t screenWidth) {
  KeyWindowBounds b;
  // Each bound falls back on its own, so a stored place can go with the default size.
  b.Width = KeyRefWindowPos.Width != 0 ? KeyRefWindowPos.Width : 842;
  b.Height = KeyRefWindowPos.Height != 0 ? KeyRefWindowPos.Height : 240;
  if (screenWidth > 0 && screenWidth < b.Width) b.Width = screenWidth;
  b.Top = KeyRefWindowPos.Top != 0 ? KeyRefWindowPos.Top : 70;
  b.Left = KeyRefWindowPos.Left != 0 ? KeyRefWindowPos.Left : ChartTrunc((screenWidth - b.Width) * 0.25);
  return b;
}
