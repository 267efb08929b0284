/*
 * Turns key and menu commands into bit changes on a stock's list entry. The single-stock commands
 * share one path: find the entry, copy it, change its bits in place, save, and only then draw the
 * status text or menu captions, so a change that was not stored is not announced. Kouho holds the
 * candidate, attention and display marks, Hoyu the holdings and groups, and Flags59 some further
 * flags. KeyPrefixMode steers the designation commands: with "F" pending they build a list instead
 * of marking. The mass commands load the master list, run one change function over its entries and
 * save the changed ones together.
 */
#include "lists/MeigaraMark.h"

#include <string>
#include <utility>
#include <vector>

#include "chart/ChartDraw.h"
#include "chart/ChartSubject.h"
#include "chart/ChartLin.h"
#include "chart/ChartCommands.h"
#include "app/Navigator.h"
#include "app/AppState.h"
#include "app/ListState.h"
#include "lists/ListMake.h"
#include "lists/MeigaraSort.h"
#include "lists/ListMenu.h"
#include "lists/ListText.h"
#include "lists/MasterList.h"
#include "platform/Journal.h"
#include "platform/Status.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "store/WriteSubject.h"
#include "util/TextAdm.h"


namespace {

constexpr platform::Color kRed = 0x0000FF;
constexpr platform::Color kGreen = 0x008000;

// The entry the marks change: the list in hand's entry of the stock the
// window running the command was filled for (the chart's stock, or the
// trade-record window's), found by its code, never by the list position;
// nullptr when the list in hand does not hold it.
MeigaraRecordType* Marked(const store::WriteSubject& shown) { return MeigaraEntryOf(shown); }

// The steps of a mark command tell a failure once, through the running
// command's asker, and end the command.

// Saves the marked entry; on failure it gets its marks back.
bool SaveMarked(const store::WriteSubject& shown, MeigaraRecordType& r, const MeigaraRecordType& before) {
  // The save is told only which stock is meant, so r must already carry its new marks here.
  // `before` has to be a copy taken ahead of the first change, or there would be nothing to go
  // back to.
  if (ListStepOk(MasterEntrySave(shown), kListCaption)) return true;
  r = before;
  return false;
}

// The stock data record in memory is the stock's own before it is changed and
// written (never another stock's record under this code).
platform::Status StockDataOf(uint16_t code) {
  // A record already in memory is not loaded again.
  if (MeigaraData.Code == code) return {};
  return MeigaraDataLoad(code);
}

// Saves the marked entry together with its stock's data record (a new
// candidate's record takes the date of the cursor bar): both are written in
// one commit, or neither is. On failure the entry and the data record in
// memory get back what they held, and the failure is told once.
bool SaveMarkedWithStockData(const store::WriteSubject& shown, MeigaraRecordType& r, const MeigaraRecordType& before,
                             bool candidate) {
  // Copied before StockDataOf can load over it: after a failure the memory holds the earlier
  // record again, even when that belonged to another stock.
  const MeigaraDataRecordType dataBefore = MeigaraData;
  platform::Status st;
  std::string caption;  // a failure of the list is told under the list's caption
  {
    platform::Transaction tx;
    // Each later step runs only while st is still good, so the first failure is the one reported
    // and the commit is not reached after it.
    st = MasterEntrySave(shown);
    if (!st) caption = kListCaption;
    if (st) st = StockDataOf(r.Code);
    if (st) {
      // With the cursor outside the loaded bars there is no date to take; the record keeps the one
      // it had and is still saved.
      if (candidate && CurBarIndex >= BarArrayFirst && CurBarIndex <= BarArrayLast)
        MeigaraData.KohoNyuryokubi = BarArray[CurBarIndex].Date;
      st = MeigaraDataSave(shown);
    }
    if (st) {
      st = ListSaveFailure(tx.Commit());
      if (!st) caption = kListCaption;
    }
  }  // not committed: nothing of it is written
  if (ListStepOk(st, caption)) return true;
  r = before;
  MeigaraData = dataBefore;
  return false;
}

// A status text and where it starts. The commands collect these while changing bits, because
// nothing may be drawn before the save has succeeded.
struct Text {
  int32_t x;
  std::string text;
};

// Draws in list order on the top line, so of several texts with the same x the later one lands on
// the earlier.
void Draw(const std::vector<Text>& texts, platform::Color colour) {
  for (const auto& t : texts) ListStatusTextColor(t.x, 0, t.text, colour);
}

void MenuCaption(const std::string& item, const std::string& caption) {
  nav::Call(nav::ChartMenuCaptionSet, item, caption);
}

// The five designations that share one command body. Kai, Uri, Chyumoku and Hyoji work on bits 8,
// 4, 0x40 and 0x80 of Kouho; Order uses bit 1 of Jyotai, so it can stand beside any of them.
enum class Desig { Kai, Uri, Chyumoku, Hyoji, Order };

// The pair list a designation files the shown pair in, while both legs are on screen.
const char* PairListFile(Desig d) {
  switch (d) {
    case Desig::Kai: return "鞘基本.TRY";
    case Desig::Uri: return "鞘任意.TRY";
    case Desig::Chyumoku: return "鞘注目.TRY";
    case Desig::Hyoji: return "鞘買候補.TRY";
    case Desig::Order: return "鞘元保有.TRY";
  }
  return "";
}

// Used when the "F" prefix is pending: the same key then lists the stocks of a designation instead
// of marking one.
bool BuildList(Desig d) {
  switch (d) {
    case Desig::Kai: return KaiKohoListClick();
    case Desig::Uri: return UriKohoListClick();
    case Desig::Chyumoku: return ChymokuListClick();
    case Desig::Hyoji: return HyojiListClick();
    case Desig::Order: return OrderListClick();
  }
  return false;
}

// Clears `mark` when it is set and notes its release text.
void Release(uint8_t& kouho, uint8_t mark, const char* text, int32_t x2, std::vector<Text>& texts) {
  // A mark that was not set adds no text, so the user reads only about marks this command really
  // took away.
  if (!(kouho & mark)) return;
  kouho &= uint8_t(~mark);
  texts.push_back({x2, text});
}

// The checks run in a fixed order: a pair chart files the pair and touches no stock mark, then a
// pending "F" builds the list, and only then is an entry looked up and changed. Pressing a
// designation that is already set steps it down (buy or sell to attention, attention to display,
// display to none); otherwise it is set and competing marks are released.
void Designation(Desig d) {
  if (ChartKind == ChartKindType::SayaChartAB) {
    nav::Open(nav::SayaListMove, ChartTell, SayaFolder + PairListFile(d));
    return;
  }
  if (KeyPrefixMode == "F") {
    KeyPrefixMode.clear();
    BuildList(d);
    return;
  }
  const store::WriteSubject& shown = ChartStock();
  MeigaraRecordType* marked = Marked(shown);
  // Any prefix other than "F" blocks the mark and is left pending.
  if (!KeyPrefixMode.empty() || !marked) return;
  auto& r = *marked;
  const MeigaraRecordType before = r;
  const int32_t x = ChartTrunc(ListChartWidth() * 0.35);
  // The second text, for what was released or what the mark turned into, starts a further
  // twentieth of the chart width to the right.
  const int32_t x2 = x + ChartTrunc(ListChartWidth() * 0.05);
  std::vector<Text> texts;
  platform::Color colour = kRed;
  bool candidate = false;  // a new candidate takes the date of the cursor bar
  uint8_t& k = r.Kouho;
  switch (d) {
    case Desig::Kai:
      if (k & 8) {
        // Buy steps down to attention: Kouho 0x08 becomes 0x40.
        k = uint8_t((k & ~8) | 0x40);
        texts = {{x, "買解除　 "}, {x2, "注目銘柄   "}};
      } else {
        // Set first, then the competing marks go one by one: Kouho 0x04 becomes 0x0C here and 0x08
        // after the sell mark is released.
        k |= 8;
        candidate = true;
        texts = {{x, "買候補 　"}};
        Release(k, 4, "売解除 　", x2, texts);
        Release(k, 0x40, "注目解除   ", x2, texts);
        Release(k, 0x80, "表示解除   ", x2, texts);
      }
      break;
    case Desig::Uri:
      colour = kGreen;
      if (k & 4) {
        k = uint8_t((k & ~4) | 0x40);
        texts = {{x, "売解除 　"}, {x2, "注目銘柄   "}};
      } else {
        k |= 4;
        candidate = true;
        texts = {{x, "売候補　 "}};
        Release(k, 8, "買解除　 ", x2, texts);
        // Only one of the two is released here, attention before display.
        if (k & 0x40) Release(k, 0x40, "注目解除   ", x2, texts);
        else Release(k, 0x80, "表示解除   ", x2, texts);
      }
      break;
    case Desig::Chyumoku:
      if (k & 0x40) {
        k = uint8_t((k & ~0x40) | 0x80);
        texts = {{x, "注目解除   "}, {x2, "表示銘柄   "}};
      } else {
        k |= 0x40;
        texts = {{x, "注目銘柄   "}};
        Release(k, 4, "売解除 　", x2, texts);
        if (k & 8) Release(k, 8, "買解除　 ", x2, texts);
        else Release(k, 0x80, "表示解除   ", x2, texts);
      }
      break;
    case Desig::Hyoji:
      if (k & 0x80) {
        k &= uint8_t(~0x80);
        // Remembers that the display mark was taken off by hand; HyoujiFukkatuClick looks for this
        // bit to bring the mark back.
        r.Flags59 |= 4;
        texts = {{x, "表示解除   "}, {x2, std::string(13, ' ')}};
      } else {
        k |= 0x80;
        texts = {{x, "表示銘柄   "}};
        Release(k, 4, "売解除 　", x2, texts);
        Release(k, 8, "買解除　 ", x2, texts);
        Release(k, 0x40, "注目解除   ", x2, texts);
      }
      break;
    case Desig::Order:
      if (r.Jyotai & 1) {
        r.Jyotai &= uint8_t(~1);
        texts = {{x, "発注解除　 "}};
      } else {
        r.Jyotai |= 1;
        texts = {{x, "発注候補 　"}};
      }
      break;
  }
  if (d == Desig::Chyumoku || d == Desig::Hyoji) CurMeigaraCode = r.Code;
  // buy, sell and order marks are kept in the stock's data record as well
  const bool withData = d == Desig::Kai || d == Desig::Uri || d == Desig::Order;
  // Both save helpers have already told the failure and restored the entry, so leaving without
  // drawing is enough.
  if (!(withData ? SaveMarkedWithStockData(shown, r, before, candidate) : SaveMarked(shown, r, before))) return;
  Draw(texts, colour);
}

}  // namespace

void KaiSelctClick() { Designation(Desig::Kai); }
void UriSelectClick() { Designation(Desig::Uri); }
void ChyumokuSelectClick() { Designation(Desig::Chyumoku); }
void HyoujiSelctClick() { Designation(Desig::Hyoji); }
void MenuOrderShiteiClick() { Designation(Desig::Order); }

void KatumokuResort() {
  // The sort moves entries, so the position is worthless afterwards and the code is noted first.
  // An index outside 1..MeigaraCount gives 0, which skips the search below and leaves the index
  // alone.
  const int32_t code = CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount ? MeigaraList[CurMeigaraIndex].Code : 0;
  MeigaraJyotaiSort(MeigaraCount, JyotaiSortMode);
  for (int32_t i = 1; code != 0 && i <= MeigaraCount; ++i) {
    // For example, a stock at position 12 that is sorted to 3 makes CurMeigaraIndex 3.
    if (MeigaraList[i].Code == code) {
      CurMeigaraIndex = i;
      break;
    }
  }
  ChartDraw();
}

void MenuKatumokuFirstClick() { KatumokuResort(); }

// Toggles bit 8 of Flags59, saved with the stock data record but without a candidate date. Does
// nothing on a pair chart.
void MenuKatumokuSiteiClick() {
  if (ChartKind == ChartKindType::SayaChartAB) return;
  if (KeyPrefixMode == "F") {
    MenuKatumokuListClick();
    KeyPrefixMode.clear();
    return;
  }
  const store::WriteSubject& shown = ChartStock();
  MeigaraRecordType* marked = Marked(shown);
  if (!KeyPrefixMode.empty() || !marked) return;
  auto& r = *marked;
  const MeigaraRecordType before = r;
  r.Flags59 ^= 8;
  if (!SaveMarkedWithStockData(shown, r, before, false)) return;
  ListStatusTextColor(ChartTrunc(ListChartWidth() * 0.35), 0, (r.Flags59 & 8) ? "刮目銘柄 　  " : "刮目解除  ", kRed);
  // Must come last: r refers to a place in the list, and after the sort another stock may stand
  // there.
  KatumokuResort();
}

// ---- mass commands -----------------------------------------------------------------------------

namespace {
// `change` alters an entry and returns true, or leaves it untouched and returns false; only the
// entries it reports are handed to the save.
void MassChange(const std::function<bool(MeigaraRecordType&)>& change, const char* text) {
  // Guards the list in hand while the master list is loaded over it: each return before Keep()
  // gives the old list back.
  ListKeep keep;
  if (!ListStepOk(MeigaraListLoad())) return;
  std::vector<int32_t> changed;
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (change(MeigaraList[i])) changed.push_back(i);
  // the list before comes back
  if (!changed.empty() &&
      !ListStepOk(MasterEntriesSave(store::WholeListSubject(MeigaraListPath()), changed), kListCaption))
    return;
  // Also reached when no entry qualified: nothing is saved then, but the loaded master list stays
  // in hand and the text is shown.
  keep.Keep();
  ListStatusTextColor(ChartTrunc(ListChartWidth() * 0.35), 0, text, kRed);
}
}  // namespace

void KaiKaijoClick() {
  MassChange(
      [](MeigaraRecordType& r) {
        if (!(r.Kouho & 8)) return false;
        // The same step down as a second F4 on one stock: 0x08 becomes 0x40.
        r.Kouho = uint8_t((r.Kouho & ~8) | 0x40);
        return true;
      },
      "買銘柄全解除　 ");
}

void ChyumokuKaijoClick() {
  MassChange(
      [](MeigaraRecordType& r) {
        if (!(r.Kouho & 0x40)) return false;
        // The same step down as a second F6: 0x40 becomes 0x80.
        r.Kouho = uint8_t((r.Kouho & ~0x40) | 0x80);
        return true;
      },
      "注目銘柄全解除　 ");
}

void HyoujiFukkatuClick() {
  MassChange(
      [](MeigaraRecordType& r) {
        if (!(r.Flags59 & 4)) return false;
        // The bit is used up with the revival, so running the command again finds nothing to
        // change for this entry.
        r.Flags59 &= uint8_t(~4);
        r.Kouho |= 0x80;
        return true;
      },
      "表示銘柄復活　 ");
}

// ---- holding and group commands -------------------------------------------------------------------

namespace {
// One holding state as data, so that a single toggle serves all five. The captions name what the
// menu item will do next, while the texts report what was just done.
struct Holding {
  uint8_t bit;
  const char* item;
  const char* captionWhenCleared;  // the next action once the bit is cleared
  const char* textWhenCleared;
  const char* captionWhenSet;
  const char* textWhenSet;
  uint8_t setOnClear;   // mark set when the bit is cleared
  uint8_t clearOnSet;   // mark cleared when the bit is set
};

// Setting this from Hoyu 0x08 gives 0x01, and clearing it again gives 0x08: a holding that ends
// turns into a formerly held one.
const Holding kGenbutu{1, "SyoyuGenbutu", "保有登録", "保有解除　   ", "保有解除", "保有登録  　 ", 8, 8};
const Holding kSinyoUri{2, "SyoyuSinyoUri", "信用売登録", "信用売解除　", "信用売解除", "信用売銘柄   ", 8, 8};
const Holding kSinyoKai{4, "SyoyuSinyoKai", "信用買登録", "信用買解除　", "信用買解除", "信用買銘柄   ", 8, 8};
// Clearing moves the stock on to the past mark, 0x08 to 0x10; setting it clears no other mark.
const Holding kMoto{8, "SyoyuMoto", "元保有登録", "元保有解除　", "元保有解除", "元保有銘柄   ", 0x10, 0};
const Holding kKako{0x10, "SyoyuKako", "過去保有登録", "過去保有解除", "過去保有解除", "過去保有　   ", 0, 8};

// `standbyOff`: setting the mark also clears the standby byte (the L prefix's H).
void HoldingToggleOf(const store::WriteSubject& shown, const Holding& h, bool standbyOff) {
  MeigaraRecordType* marked = Marked(shown);
  if (!marked) return;
  auto& r = *marked;
  const MeigaraRecordType before = r;
  // Read before the change, since it also picks the caption and text after the save.
  const bool wasSet = r.Hoyu & h.bit;
  if (wasSet) {
    r.Hoyu = uint8_t((r.Hoyu & ~h.bit) | h.setOnClear);
  } else {
    r.Hoyu = uint8_t((r.Hoyu | h.bit) & ~h.clearOnSet);
    if (standbyOff) r.Flags59 = 0;
  }
  if (!SaveMarked(shown, r, before)) return;
  MenuCaption(h.item, wasSet ? h.captionWhenCleared : h.captionWhenSet);
  ListStatusText(ChartTrunc(ListChartWidth() * 0.8 * 0.255), 0, wasSet ? h.textWhenCleared : h.textWhenSet);
}

// g must be 0..2, as it indexes the three-entry tables below. The group bits lie above the holding
// bits in Hoyu, so neither kind of toggle disturbs the other.
void GroupToggle(const store::WriteSubject& shown, int32_t g) {
  MeigaraRecordType* marked = Marked(shown);
  if (!marked) return;
  auto& r = *marked;
  const MeigaraRecordType before = r;
  // 0x20, 0x40 and 0x80 for g = 0, 1 and 2.
  const uint8_t bit = uint8_t(0x20 << g);
  r.Hoyu ^= bit;
  if (!SaveMarked(shown, r, before)) return;
  const std::string n = TeisuRec.MeigaraGroupName[g].Get();
  static const char* kItem[] = {"AMeigara", "BMeigara", "CMeigara"};
  static const char* kKey[] = {"F8", "F9", "F10"};
  static const char* kMenu[] = {"SyoyuGroupA", "SyoyuGroupB", "SyoyuGroupC"};
  const bool set = r.Hoyu & bit;
  std::string text, caption, item;
  if (set) {
    // The group name comes from the settings and can be long, so each composed string is cut to a
    // fixed length.
    text = CutChars(n + (g == 1 ? "登録 　  " : "登録  　 "), 29);
    caption = CutChars(n + "解除", 24);
    item = CutChars(kKey[g] + n, 24);
  } else {
    text = CutChars(n + "解除　　", 28);
    caption = CutChars(n + "登録", 24);
    item = CutChars(std::string(kKey[g]) + "否" + n, 24);
  }
  MenuCaption(kMenu[g], caption);
  nav::Call(nav::BaibaiGroupItemCaption, std::string(kItem[g]), item);
  ListStatusText(ChartTrunc(ListChartWidth() * 0.8 * 0.255), 0, text);
}
}  // namespace

void SyoyuGenbutuClick() { HoldingToggleOf(ChartStock(), kGenbutu, false); }
void SyoyuSinyoUriClick() { HoldingToggleOf(ChartStock(), kSinyoUri, false); }
void SyoyuSinyoKaiClick() { HoldingToggleOf(ChartStock(), kSinyoKai, false); }
void SyoyuMotoClick() { HoldingToggleOf(ChartStock(), kMoto, false); }
void SyoyuKakoClick() { HoldingToggleOf(ChartStock(), kKako, false); }
void SyoyuGroupAClick() { GroupToggle(ChartStock(), 0); }
void SyoyuGroupBClick() { GroupToggle(ChartStock(), 1); }
void SyoyuGroupCClick() { GroupToggle(ChartStock(), 2); }

void HoldingMarkToggle(const store::WriteSubject& shown, int32_t item) {
  // The order is the item numbering the callers use, so an entry may not be moved. Items 4..6
  // become groups 0..2, and other numbers do nothing.
  static const Holding* const kHoldings[] = {&kGenbutu, &kSinyoUri, &kSinyoKai, &kMoto};
  if (item >= 0 && item < 4) HoldingToggleOf(shown, *kHoldings[item], false);
  else if (item >= 4 && item < 7) GroupToggle(shown, item - 4);
}

// ---- prefix L toggles -------------------------------------------------------------------------------

void MembershipToggle(int32_t k) {
  // Cleared ahead of the checks, so the prefix is used up even when k is out of range or no entry
  // is found.
  KeyPrefixMode.clear();
  const store::WriteSubject& shown = ChartStock();
  MeigaraRecordType* marked = Marked(shown);
  if (k < 0 || k > 10 || !marked) return;
  auto& r = *marked;
  const MeigaraRecordType before = r;
  // Two bytes hold the eleven memberships: k 0..2 are the group bits of Hoyu that GroupToggle also
  // uses, k 3..10 are bits 0..7 of UserList. So k = 2 gives 0x80 in Hoyu and k = 3 gives 0x01 in
  // UserList.
  uint8_t& field = k < 3 ? r.Hoyu : r.UserList;
  const uint8_t bit = k < 3 ? uint8_t(0x20 << k) : uint8_t(1 << (k - 3));
  field ^= bit;
  CurMeigaraCode = r.Code;
  if (!SaveMarked(shown, r, before)) return;
  const bool set = field & bit;
  ListStatusTextColor(KeyPromptX(), 0, TeisuRec.MeigaraGroupName[k].Get() + (set ? " 登録" : " 解除"), kRed);
}

void HoldingToggle(char key) {
  KeyPrefixMode.clear();
  // Other keys only end the prefix.
  if (key == 'H') HoldingToggleOf(ChartStock(), kGenbutu, true);
  else if (key == 'J') HoldingToggleOf(ChartStock(), kKako, false);
  else if (key == 'M') HoldingToggleOf(ChartStock(), kMoto, false);
}

namespace {
// Replaces each decimal digit by its full-width form, 12 giving "１２". n must not be negative, as a
// minus sign has no place in the table.
std::string FullWidthNumber(int32_t n) {
  static const char* kDigit[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
  std::string s;
  for (char c : std::to_string(n)) s += kDigit[c - '0'];
  return s;
}
}  // namespace

void YutaiMonthToggle(int32_t month) {
  KeyPrefixMode.clear();
  const store::WriteSubject& shown = ChartStock();
  MeigaraRecordType* marked = Marked(shown);
  if (month < 1 || month > 12 || !marked) return;
  auto& r = *marked;
  const MeigaraRecordType before = r;
  // Month m is bit m - 1: January 0x001, December 0x800.
  r.YutaiMonths ^= int32_t(1) << (month - 1);
  if (!SaveMarked(shown, r, before)) return;
  const bool set = r.YutaiMonths & (int32_t(1) << (month - 1));
  ListStatusTextColor(KeyPromptX(), 0, "優待" + FullWidthNumber(month) + (set ? "月登録" : "月解除"), kRed);
}

// Moves the stock one step along the holding cycle. The tests run from standby through the lowest
// holding bit upwards, so when several bits are set the first match decides: Hoyu 0x05 becomes
// 0x06, then 0x04, then 0x08.
void HoldingCycleAt(int32_t x, int32_t y) {
  const store::WriteSubject& shown = ChartStock();
  MeigaraRecordType* marked = Marked(shown);
  if (!marked) return;
  auto& r = *marked;
  const MeigaraRecordType before = r;
  const char* text;
  // The mask covers only the four holdings of the cycle; a past mark (0x10) or a group bit does
  // not count as held and survives every step.
  if (!(r.Hoyu & 0x0F) && !(r.Flags59 & 1)) {
    r.Flags59 |= 1;
    text = " 待機    ";
  } else if (r.Flags59 & 1) {
    r.Flags59 &= uint8_t(~1);
    r.Hoyu |= 1;
    text = "現保有   ";
  } else if (r.Hoyu & 1) {
    r.Hoyu = uint8_t((r.Hoyu & ~1) | 2);
    text = " 信用売   ";
  } else if (r.Hoyu & 2) {
    r.Hoyu = uint8_t((r.Hoyu & ~2) | 4);
    text = " 信用買    ";
  } else if (r.Hoyu & 4) {
    r.Hoyu = uint8_t((r.Hoyu & ~4) | 8);
    text = " 元保有   ";
  } else {
    // Only bit 8 can be left here, because the branches above have ruled out standby and bits 1, 2
    // and 4. Clearing it closes the cycle.
    r.Hoyu &= uint8_t(~8);
    text = "全解除   ";
  }
  if (!SaveMarked(shown, r, before)) return;
  ListStatusText(x, y, text);
}

void HoldingCycle() { HoldingCycleAt(ChartTrunc(ListChartWidth() * 0.32), 15); }
