/*
 * Runs the chart's list commands: a maker builds a new current list, and if it succeeds the first
 * stock is brought onto the chart. Commands differ mainly in which of the three show patterns they
 * use, or go through MenuMake, which filters the list with a bit test on the record. They share
 * the current list, CurMeigaraIndex and ListTitle, so the index is set after the list is made or
 * sorted and before the chart is drawn. A false result means the maker produced no list, and the
 * steps after it are skipped.
 */
#include "lists/ListMenu.h"

#include "chart/ChartCommands.h"
#include "chart/ChartDraw.h"
#include "chart/ChartHandoff.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "lists/ListMake.h"
#include "lists/MasterList.h"
#include "lists/MeigaraSort.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"

// ---- patterns -----------------------------------------------------------------------------

bool ListShowFirst(const std::function<bool()>& make) {
  if (!make()) return false;
  CurMeigaraIndex = 1;
  ChartDispAny();
  return true;
}

bool ListShow(const std::function<bool()>& make) {
  if (!make()) return false;
  ChartDispAny();
  return true;
}

bool ListShowCandidates(const std::function<bool()>& make, bool clearMarker) {
  if (!make()) return false;
  // Sorting comes before the index is set, so that index 1 means the first stock of the sorted
  // list. The name of an earlier sort no longer applies and is cleared.
  MeigaraJyotaiSort(MeigaraCount, JyotaiSortMode);
  ListSortName.clear();
  CurMeigaraIndex = 1;
  if (clearMarker) {
    MarkerBarIndex = 0;
    SikakeMark.ShikakeDay = 0;
    SikakeMark.ShikakePrice = 0;
  }
  // A failed chart load is reported to the user, but the command still returns true because the
  // list itself was made.
  platform::ReportStatus(platform::CommandAsker(), ChartMeigaraLoad());
  return true;
}

bool KaiKohoListClick() { return ListShowCandidates(KaiKohoListMake); }
bool UriKohoListClick() { return ListShowCandidates(UriKohoListMake); }
// Passes false, so the marker and the what-if entry survive this list change.
bool ChymokuListClick() { return ListShowCandidates(ChymokuListMake, false); }
bool HyojiListClick() { return ListShowCandidates(HyojiListMake); }
bool OrderListClick() { return ListShowCandidates(OrderMeigaraListMake); }
bool MenuKatumokuListClick() { return ListShowCandidates(KatumokuListMake); }

// ---- menu makers -----------------------------------------------------------------------------

namespace {

// A maker written in its menu handler: the master list narrowed by a test,
// then stock 1 on the chart. The market tests (valid, first section, not
// finance or power) come first unless `plain`.
bool MenuMake(const char* title, const std::function<bool(const MeigaraRecordType&)>& test, bool plain = false) {
  return ListMakeRun(
      title,
      [&](MeigaraRecordType& r) {
        // `plain` skips all three market tests, including IsValidRec; a plain maker that needs
        // valid records must ask for it in its own test.
        const bool market = plain || (IsValidRec(r) && (r.Shijo & 1) && !IsKinyuDenryokuCode(r.Code));
        return market && test(r);
      },
      ListMakeOpts{.chart = true});
}

bool Class6to9(const MeigaraRecordType& r) { return r.GyosekiKubun >= 6 && r.GyosekiKubun <= 9; }

}  // namespace

bool PasketTeiiSonotaClick() { return MenuMake("Pasket銘柄Ｓ", PasketTest); }
bool Pasket30HeikinsitaClick() {
  return MenuMake("Pasket銘柄Ｄ", [](const auto& r) {
    // The mask demands bits 8 and 0x80 and forbids bit 4, ignoring the others: 0x88 and 0x98 pass,
    // 0x8C does not.
    return (r.ScreenMark & (8 | 4 | 0x80)) == (8 | 0x80) && (r.Flags75 & 4) && Class6to9(r) && !(r.FaiFlags3 & 128);
  });
}
bool JyujisenClick() {
  return MenuMake("十字", [](const auto& r) { return (r.FaiFlags3 & 1) && r.GyosekiKubun != 1; });
}
bool TenzokoBuyClick() { return MenuMake("天底買", [](const auto& r) { return (r.SinyoListFlags & 16) != 0; }); }
bool TenzokoSellClick() { return MenuMake("天底売", [](const auto& r) { return (r.SinyoListFlags & 32) != 0; }); }
bool KindDovraneClick() {
  // Both bits 0x10 and 4 must be set; 0x10 alone gives no match.
  return MenuMake("Dovrane銘柄", [](const auto& r) { return (r.ScreenMark & 0x14) == 0x14; });
}
bool Keitune30Click() { return MenuMake("経常３０％", [](const auto& r) { return (r.ScreenMark & 0x80) != 0; }); }
bool KindKurojiKaClick() { return MenuMake("黒字銘柄", [](const auto& r) { return (r.ScreenMark & 1) != 0; }); }
bool KindShisanWareClick() { return MenuMake("資産割銘柄", [](const auto& r) { return (r.ScreenMark & 2) != 0; }); }
bool kindAllgaitouClick() {
  // Here one of the four bits is enough, so 0x20 alone passes.
  return MenuMake("全該当銘柄", [](const auto& r) { return (r.ScreenMark & (0x40 | 0x20 | 0x10 | 8)) != 0; });
}
bool SaimuTyoukaClick() { return MenuMake("債務超過", [](const auto& r) { return (r.FaiFlags3 & 128) != 0; }); }

bool SouMeigaraClick() {
  return MenuMake("総銘柄", [](const auto&) { return true; }, true);
}
bool HoryuListClick() {
  // Bit 0x40 counts only while 8, 0x10 and 0x20 are all clear: 0x40 passes, 0x48 does not.
  return MenuMake("保留銘柄", [](const auto& r) { return !(r.Jyotai & (8 | 0x10 | 0x20)) && (r.Jyotai & 0x40); },
                  true);
}
bool DekizuMeigaraClick() {
  return MenuMake("出来申さず銘柄",
                  [](const auto& r) { return IsValidRec(r) && (r.Jyotai & 0x20) && r.DekizuNissu != 0; }, true);
}
bool JyojyoTeisiClick() { return MenuMake("上場停止", [](const auto& r) { return (r.Jyotai & 8) != 0; }, true); }
bool JyogaiMeigaraClick() { return MenuMake("除外銘柄", [](const auto& r) { return (r.Jyotai & 0x10) != 0; }, true); }

bool JyogaiListClick() {
  // The same list as JyogaiMeigaraClick. The extra menu item is made visible only once the list
  // exists, so an empty result leaves the menu alone.
  if (!MenuMake("除外銘柄", [](const auto& r) { return (r.Jyotai & 0x10) != 0; }, true)) return false;
  nav::Call(nav::ChartMenuVisibleSet, "KobetuMeigaraSakjyo", true);
  return true;
}
bool JyiogaiKaiKohoListClick() {
  return MenuMake(
      "買候補",
      [](const auto& r) {
        // Jyotai bit 1 must be clear here and set in JyogaiOrderListClick, so a stock cannot match
        // both tests.
        return IsValidRec(r) && (r.Kouho & 8) && !(r.Kouho & (0x40 | 0x80)) && !(r.Jyotai & 1) && !(r.Hoyu & 1);
      },
      true);
}
bool JyogaiOrderListClick() {
  return MenuMake("発注銘柄", [](const auto& r) { return IsValidRec(r) && !(r.Hoyu & 1) && (r.Jyotai & 1); }, true);
}

// ---- other List-menu commands -------------------------------------------------------------------

bool KindTeiiClick() { return ListShowFirst(TeiiListMake); }

bool UpMeigaraClick() {
  // Sets bit 1 and clears bit 2 while keeping the rest, so 6 becomes 5; DownMeigaraClick turns 5
  // back into 6. The mode is changed before the maker runs and stays changed even if no stock is
  // found.
  TrendListMode = uint8_t((TrendListMode | 1) & ~2);
  return ListShowFirst(UpMeigaraListMake);
}
bool DownMeigaraClick() {
  TrendListMode = uint8_t((TrendListMode & ~1) | 2);
  return ListShowFirst(DownMeigaraListMake);
}
bool TKMeigaraClick() {
  if (!TKListMake()) return false;
  CurMeigaraIndex = 1;
  return true;
}

void PasketHeikisitaSonotaClick() { ListStepOk(MeigaraListLoad()); }

namespace {
// Sorts the whole current list in place and returns to its first stock, whichever stock was shown
// before.
void SortAndShow(void (*sort)(int32_t, int32_t)) {
  sort(1, MeigaraCount);
  CurMeigaraIndex = 1;
  ChartDispAny();
}
}  // namespace

void SortByCodeClick() { SortAndShow(MeigaraSortByCode); }
void SortByNameClick() { SortAndShow(MeigaraSortByName); }
// The lambda fixes the third argument, giving the two-argument form SortAndShow takes. It must
// stay without captures to convert to a plain function pointer.
void SortBySoutaiClick() { SortAndShow([](int32_t a, int32_t b) { MeigaraSortBySoutai(a, b, 1); }); }

bool GroupListClick(int32_t k) { return ListShowFirst([k] { return GroupListMake(k); }); }

bool GroupListCycleClick() {
  const std::string a = TeisuRec.MeigaraGroupName[0].Get(), b = TeisuRec.MeigaraGroupName[1].Get();
  // The position in the cycle is read from the title, not stored. Group A's name leads to 1 and
  // B's to 2; any other title, C's included, starts again at 0.
  return GroupListClick(ListTitle == a ? 1 : ListTitle == b ? 2 : 0);
}
