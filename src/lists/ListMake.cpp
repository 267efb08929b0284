/*
 * Builds the named stock lists by narrowing the global MeigaraList in place: entries 1 to
 * MeigaraCount, then an end entry with code 9999. Simple makers give ListMakeRun a title and a
 * record test; it loads the master list, compacts the passing entries and brings the earlier list
 * back when none passes. ListKeep holds that earlier list for makers with several steps and
 * restores it on leaving unless told to keep the new one. Screens that read prices save their
 * results through MasterListChange. MeigaraListRerun finds a maker by list title, so the titles
 * serve as keys.
 */
#include "app/Navigator.h"
#include "lists/ListMake.h"

#include <memory>
#include <optional>
#include <vector>

#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "app/AppState.h"
#include "chart/ChartCalParallel.h"
#include "lists/ListText.h"
#include "lists/MasterList.h"
#include "platform/Asker.h"
#include "platform/Files.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"

// ---- record tests ----------------------------------------------------------------------

namespace {
bool InList(int32_t i) { return i >= 1 && i <= MeigaraCount; }
// Codes up to 1299 fail, among them the index entry 1002 that TeiiListMake reads its threshold
// from.
bool Stock(const MeigaraRecordType& r) { return r.Code > 1299; }
bool FirstSection(const MeigaraRecordType& r) { return r.Shijo & 1; }
bool NonFinance(const MeigaraRecordType& r) { return !IsKinyuDenryokuCode(r.Code); }
}  // namespace

bool IsKinyuDenryokuCode(uint16_t code) {
  // Both ends of each range belong to it: 8562 matches, 8563 does not.
  return (code >= 8301 && code <= 8562) || (code >= 9501 && code <= 9542);
}
bool IsStockCode(int32_t index) { return InList(index) && Stock(MeigaraList[index]); }
bool IsValidRec(const MeigaraRecordType& r) { return !(r.Jyotai & (8 | 16)); }
// Refuses two more bits than IsValidRec, so an active record is always valid, while a valid one
// need not be active.
bool IsActiveRec(const MeigaraRecordType& r) { return !(r.Jyotai & (8 | 16 | 32 | 64)); }

void NoStockMessage(const std::string& caption) { platform::CommandAsker().Inform("該当銘柄が有りません", caption); }

// Writes entry n + 1, so the array needs room for one entry beyond the list. Entries after that
// keep their old contents.
void ListEndAt(int32_t n) {
  MeigaraCount = n;
  MeigaraList[n + 1] = MeigaraRecordType{};
  MeigaraList[n + 1].Code = 9999;
}

// The indexes must be ascending, so that an entry is read before its place is overwritten. For {2,
// 5}, entry 2 moves to 1, entry 5 to 2, and the end entry goes to 3.
void ListKeepFound(const std::vector<int32_t>& indexes) {
  int32_t k = 0;
  for (int32_t i : indexes)
    if (++k != i) MeigaraList[k] = MeigaraList[i];
  ListEndAt(k);
}

// ---- the list kept while a maker runs ----------------------------------------------------

ListKeep::ListKeep() {
  count_ = MeigaraCount < 0 ? 0 : MeigaraCount;
  // One entry more than the count is copied, so the end entry comes back together with the list.
  entries_.assign(&MeigaraList[1], &MeigaraList[1] + count_ + 1);
  title_ = ListTitle;
  subTitle_ = ListSubTitle;
  sortName_ = ListSortName;
}

// Covers each early return in a maker: unless the new list was kept, leaving the scope brings the
// old one back.
ListKeep::~ListKeep() {
  if (!done_) Restore();
}

void ListKeep::Restore() {
  // Set first so the destructor does not restore a second time over what the maker does after an
  // explicit Restore.
  done_ = true;
  std::copy(entries_.begin(), entries_.end(), &MeigaraList[1]);
  MeigaraCount = count_;
  ListTitle = title_;
  ListSubTitle = subTitle_;
  ListSortName = sortName_;
}

// ---- the skeleton -------------------------------------------------------------------------

namespace {

using Test = std::function<bool(MeigaraRecordType&)>;

// Keeps the entries of the current list that pass, in order, in place.
int32_t Compact(const Test& pass) {
  // k never passes i, so a move only overwrites entries already tested. MeigaraCount is left
  // alone: the caller must pass the result to ListEndAt, or restore the list when it is 0.
  int32_t k = 0;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    if (!pass(MeigaraList[i])) continue;
    ++k;
    if (k != i) MeigaraList[k] = MeigaraList[i];
  }
  return k;
}

}  // namespace

bool ListMakeRun(const std::string& title, const std::function<bool(MeigaraRecordType&)>& pass, ListMakeOpts o) {
  ListKeep keep;
  // When the load fails, the destructor of keep gives the earlier list back. With fromMaster false
  // the list in memory is narrowed instead.
  if (o.fromMaster && !ListStepOk(MeigaraListLoad())) return false;
  ListSubTitle = " ";
  if (o.clearSortName) ListSortName.clear();
  const int32_t k = Compact(pass);
  if (k == 0) {
    // Restored before the message, so the earlier list is already in place while the user reads
    // it. This also undoes marks the test cleared in memory.
    keep.Restore();
    NoStockMessage();
    return false;
  }
  keep.Keep();
  ListEndAt(k);
  ListTitle = title;
  // Drawing the chart implies moving to the first entry, so chart alone is enough in the options.
  if (o.index || o.chart) CurMeigaraIndex = 1;
  if (o.chart) ChartDispAny();
  return true;
}

namespace {

using Opts = ListMakeOpts;
bool Make(const std::string& title, const Test& pass, Opts o = {}) { return ListMakeRun(title, pass, o); }

Opts S() { return Opts{.clearSortName = true}; }
Opts Idx() { return Opts{.index = true}; }

bool ValidStock(const MeigaraRecordType& r) { return IsValidRec(r) && Stock(r); }
bool ValidFirst(const MeigaraRecordType& r) { return IsValidRec(r) && FirstSection(r); }

// A candidate mark lost by a suspended or excluded stock (in memory only).
bool Candidate(MeigaraRecordType& r, uint8_t mark) {
  if (!(r.Kouho & mark)) return false;
  if (IsValidRec(r)) return true;
  // Only the asked mark goes: Kouho 0x48 with mark 8 becomes 0x40. The record is changed before
  // Compact could move it.
  r.Kouho &= uint8_t(~mark);
  return false;
}

std::string GroupName(int32_t k) { return TeisuRec.MeigaraGroupName[k].Get(); }

}  // namespace

// ---- makers over the master list ------------------------------------------------------------

bool GoukakuListMake() {
  return Make("合格銘柄", [](auto& r) { return ValidStock(r) && r.GyosekiKubun == 8; });
}
bool ZouekiListMake() {
  return Make("増益銘柄", [](auto& r) { return ValidStock(r) && r.GyosekiKubun == 9; });
}
bool KisoGoukakuListMake() {
  return Make("基礎合格銘柄", [](auto& r) { return ValidStock(r) && r.GyosekiKubun == 6; });
}
bool KurojikaListMake() {
  return Make("黒字化銘柄", [](auto& r) { return ValidStock(r) && r.GyosekiKubun == 7; });
}
bool FutuuListMake() {
  return Make("普通銘柄", [](auto& r) { return ValidStock(r) && r.GyosekiKubun == 5; });
}

bool KariokiListMake() {
  // Copied beforehand because ListMakeRun overwrites the subtitle. This list goes by the title
  // that was showing, not by one of its own.
  const std::string sub = ListSubTitle;
  const std::string title = ListTitle;
  if (!Make(title, [](auto& r) { return IsValidRec(r) && (r.Jyotai & 0x80); })) return false;
  ListSubTitle = sub;
  return true;
}

bool SyoyuListMake() {
  ListKeep keep;
  if (!ListStepOk(MeigaraListLoad())) return false;
  // Any of the three low Hoyu bits or bit 0 of Flags59 counts as held. The list is already
  // compacted here, so the returns below rely on keep.
  const int32_t k = Compact([](auto& r) { return ((r.Hoyu & 7) || (r.Flags59 & 1)) && IsValidRec(r); });
  // The list saved for this command, when one is: one that cannot be looked
  // at is told, and the list before comes back.
  const platform::Result<platform::FileLook> parked =
      TempDatPath.empty() ? platform::Result<platform::FileLook>(platform::FileLook{}) : platform::LookAt(TempDatPath);
  if (!ListStepOk(parked.status())) return false;
  const bool saved = parked.Value().IsFile();
  if (k > 0) {
    keep.Keep();
    ListEndAt(k);
    ListTitle = "保有銘柄";
    ListSubTitle.clear();
    if (saved) (void)platform::DeleteFile(TempDatPath);  // a scratch file: nothing reads it back
    TempDatPath.clear();
    return true;
  }
  // With a parked list, finding nothing held is a refusal; without one, the valid stocks are
  // listed below and the command succeeds.
  if (saved) {
    // The list saved for this command comes back.
    keep.Restore();
    NoStockMessage();
    (void)platform::DeleteFile(TempDatPath);  // a scratch file: nothing reads it back
    TempDatPath.clear();
    return false;
  }
  // Nothing held yet: the valid stocks stand in for the held ones. The list
  // has changed, so the caller shows it like any new list.
  if (!YukouListMake()) return false;  // the list before comes back
  // YukouListMake has released only its own copy. Without this call the outer keep would put the
  // list from before the command back over the new one.
  keep.Keep();
  ListTitle = "無保有銘柄";
  ListSubTitle.clear();
  return true;
}

bool Tokyo1buHikinyuListMake() {
  return Make("東京１部金融電力以外", [](auto& r) { return ValidFirst(r) && NonFinance(r); });
}
bool Tokyo1buListMake() { return Make("東京１部銘柄", [](auto& r) { return ValidFirst(r); }); }
bool TaisyakuListMake() {
  return Make("貸借銘柄", [](auto& r) { return ValidFirst(r) && (r.Torihiki & 2); }, Idx());
}
bool AllTaisyakuListMake() {
  return Make("貸借銘柄", [](auto& r) { return IsValidRec(r) && (r.Torihiki & 2); }, Idx());
}
bool SinyoListMake() {
  return Make("信用銘柄", [](auto& r) { return ValidFirst(r) && (r.Torihiki & 4); }, Idx());
}
bool GenbutuListMake() {
  return Make("現物銘柄", [](auto& r) { return ValidFirst(r) && (r.Torihiki & 1); }, Idx());
}

bool TaisyakuKatsudouListMake() {
  // Days without trades in the last year, from every candidate's bars (loaded
  // in list order, counted by the kernel objects on every core); a stock with
  // any is not listed, and its count goes into the master list.
  ListKeep keep;
  if (!ListStepOk(MeigaraListLoad())) return false;
  std::vector<int32_t> candidates;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const auto& r = MeigaraList[i];
    // Both Torihiki bits 8 and 2 are required, and Jyotai 64 is refused on top of the two bits
    // IsValidRec tests.
    if (!(r.Jyotai & (8 | 16 | 64)) && (r.Torihiki & 8) && (r.Torihiki & 2) && FirstSection(r)) candidates.push_back(i);
  }
  // One element for each candidate, so the parallel callbacks write to separate places.
  std::vector<int32_t> days(candidates.size(), 0);
  const AshiType ashi = CurAshi;
  {
    const platform::Result<int32_t> run = ForEachStockParallel(
        static_cast<int32_t>(candidates.size()),
        [&](int32_t j, KabukaStockRef& stock) -> platform::Result<bool> {
          const auto& r = MeigaraList[candidates[j]];
          stock = {r.Code, r.Slot};
          return true;  // no bars at all count too: a year without trades
        },
        KernelParamsFromSettings(TeisuRec, ashi),
        [&](int32_t j, IndicatorKernels& k) {
          int32_t high = 0, low = 0, volMax = 0, volMin = 0;
          k.YearHighLowCalc(high, low, volMax, volMin, days[j]);
        });
    // prices that cannot be read end the screen; the list in hand comes back
    if (!ListStepOk(run.status())) return false;
  }
  // Indexed by list position, hence the extra element. 0 means a trade on each day, 1 means days
  // without trades, and only 0 is listed.
  std::vector<int8_t> quiet(MeigaraCount + 1, -1);  // -1 not a candidate
  std::vector<MeigaraRecordType> counted;
  for (size_t j = 0; j < candidates.size(); ++j) {
    auto& r = MeigaraList[candidates[j]];
    r.DekizuNissu = static_cast<int16_t>(days[j]);
    quiet[candidates[j]] = days[j] != 0;
    // Copied after DekizuNissu was set, so the record that goes to the master list carries the new
    // count.
    if (days[j] != 0) counted.push_back(r);
  }
  if (!counted.empty()) {
    // The list is made from the counts in hand even when they could not be kept.
    const platform::Status kept = MasterListChange(store::WholeListSubject(MeigaraListPath()), [&](MasterListImage& img) {
      for (const auto& r : counted) img.Put(r);
    });
    (void)ListStepOk(kept, kListCaption);
  }
  // The master list must not be loaded again, since quiet is indexed by the positions in memory.
  // The test gets the position from the record's address, which holds because Compact tests each
  // record where it stands before anything is moved onto it.
  const bool found = ListMakeRun(
      "貸借活動銘柄", [&](MeigaraRecordType& r) { return quiet[&r - &MeigaraList[0]] == 0; },
      ListMakeOpts{.fromMaster = false});
  if (!found) {
    // ListMakeRun has only restored the loaded master list; this brings back the list from before
    // the command.
    keep.Restore();
    return false;
  }
  keep.Keep();
  return true;
}

bool Nikei225ListMake() {
  return Make("日経銘柄", [](auto& r) { return IsValidRec(r) && (r.Torihiki & 0x80); }, S());
}
bool TopixListMake() {
  return Make("ＴＯＰＩＸ銘柄", [](auto& r) { return IsValidRec(r) && (r.Torihiki & 0x40); }, S());
}
bool NikeiTopixListMake() {
  // 0xC0 joins the bits of the two makers above, so a stock in either index is taken, once.
  return Make("日経Topix銘柄", [](auto& r) { return IsValidRec(r) && (r.Torihiki & 0xC0); }, S());
}
bool SayaMeigaraListMake() {
  // Jyotai 0x40 is refused here but not in SayaNikeiTopixListMake.
  return Make("鞘銘柄", [](auto& r) { return (r.SayaFlag & 1) && !(r.Jyotai & (0x10 | 0x40 | 8)); },
              Opts{.clearSortName = true, .index = true});
}
bool SayaNikeiTopixListMake() {
  return Make("鞘銘柄",
              [](auto& r) { return (r.SayaFlag & 1) && !(r.Jyotai & (0x10 | 8)) && (r.Torihiki & 0xC0); },
              Opts{.clearSortName = true, .chart = true});
}
bool KakoSyoyuListMake() {
  return Make("過去保有銘柄", [](auto& r) { return r.Hoyu & 0x10; }, S());
}

bool MotoSyoyuListMake(uint8_t showMessage) {
  auto pass = [](MeigaraRecordType& r) { return (r.Hoyu & 8) != 0; };
  if (showMessage == 1) return Make("元保有銘柄", pass, S());
  // Silent form for callers that build a universe: none found is an empty list.
  if (!ListStepOk(MeigaraListLoad())) return false;
  ListSubTitle = " ";
  ListSortName.clear();
  const int32_t k = Compact(pass);
  // There is no ListKeep on this path: when none passes, the list stays empty with the previous
  // title, and the caller sees false.
  ListEndAt(k);
  if (k > 0) ListTitle = "元保有銘柄";
  return k > 0;
}

bool GroupListMake(int32_t k) {
  if (k < 0 || k > 10) return false;
  return Make(GroupName(k),
              [k](auto& r) {
                if (!IsValidRec(r)) return false;
                // Groups 0 to 2 sit in Hoyu from 0x20 upwards, lists 3 to 10 in UserList from bit
                // 0: k = 1 tests Hoyu 0x40, k = 4 tests UserList 2, k = 10 tests UserList 0x80.
                return k < 3 ? (r.Hoyu & (0x20 << k)) != 0 : (r.UserList & (1 << (k - 3))) != 0;
              },
              S());
}
bool GroupAListMake() { return GroupListMake(0); }
bool GroupBListMake() { return GroupListMake(1); }
bool GroupCListMake() { return GroupListMake(2); }

bool YutaiListMake(int32_t month) {
  if (month < 1 || month > 12) return false;
  // Month 1 is the lowest bit, so month 3 gives 1 << 2 = 4.
  const int32_t bit = 1 << (month - 1);
  return Make("優待銘柄" + std::to_string(month) + "月",
              [bit](auto& r) { return IsValidRec(r) && (r.YutaiMonths & bit); },
              Opts{.clearSortName = true, .chart = true});
}

bool KaiKohoListMake() {
  return Make("買候補", [](auto& r) { return Candidate(r, 8); });
}

bool KaiKohoListClean() {
  return Make("買候補", [](MeigaraRecordType& r) {
    if (!(r.Kouho & (4 | 8))) return false;
    if (IsValidRec(r)) return true;
    // One mark goes per pass, 4 before 8: Kouho 0x0C becomes 0x08.
    r.Kouho &= uint8_t(~((r.Kouho & 4) ? 4 : 8));
    return false;
  });
}

bool UriKohoListMake() {
  return Make("売候補", [](auto& r) { return Candidate(r, 4); });
}

bool ChymokuListMake() {
  if (!Make("注目銘柄", [](auto& r) { return Candidate(r, 0x40); })) return false;
  // The marker and the stored entry day and price are reset only once the new list stands; a
  // refused list leaves them alone.
  MarkerBarIndex = 0;
  SikakeMark.ShikakeDay = 0;
  SikakeMark.ShikakePrice = 0;
  return true;
}

bool HyojiListMake() {
  PrevListTitle = ListTitle;
  return Make("表示銘柄", [](auto& r) { return Candidate(r, 0x80); }, Idx());
}

bool OrderMeigaraListMake() {
  if (!Make("発注銘柄", [](auto& r) { return IsValidRec(r) && (r.Jyotai & 1); }, S())) return false;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    auto& r = MeigaraList[i];
    // Kouho 8 is tested first, so a record with both marks sorts with key 1; records with neither
    // come last.
    r.SortKey = (r.Kouho & 8) ? 1 : (r.Kouho & 4) ? 2 : 3;
  }
  MeigaraSortByKey(1, MeigaraCount, 1);
  ListEndAt(MeigaraCount);
  return true;
}

bool JyogaiListMake() {
  PrevListTitle = ListTitle;
  return Make("除外銘柄", [](auto& r) { return (r.Jyotai & 0x10) != 0; }, Idx());
}

bool YukouListMake() { return Make("有効銘柄", [](auto& r) { return IsValidRec(r); }); }
bool KatsudouListMake() { return Make("活動銘柄", [](auto& r) { return IsActiveRec(r); }, Idx()); }

namespace {
// The active list narrowed by a trend bit; the list before is given back when none.
bool TrendMake(const char* title, uint8_t bit) {
  // Two steps follow, and the second one's own copy is the active list. Only this outer copy holds
  // what the user had before.
  ListKeep keep;
  if (!KatsudouListMake()) return false;
  if (!Make(title, [bit](auto& r) { return (r.Trend & bit) && IsValidRec(r); }, Opts{.fromMaster = false})) {
    keep.Restore();
    return false;
  }
  keep.Keep();
  return true;
}
}  // namespace

bool UpMeigaraListMake() { return TrendMake("上昇銘柄", 1); }
bool DownMeigaraListMake() { return TrendMake("下降銘柄", 2); }

bool TKListMake() {
  CurAshi = AshiType::Day;
  return Make("ＴＫ法", [](auto& r) { return (r.Parabolic & 64) && IsValidRec(r); });
}

namespace {
bool FaiMarket(const MeigaraRecordType& r) { return ValidFirst(r) && NonFinance(r); }
}  // namespace

bool PasketTest(const MeigaraRecordType& r) {
  // Comparing with the whole mask demands all three bits: ScreenMark 0x8C can pass, 0x88 lacks 4
  // and fails.
  return FaiMarket(r) && (r.ScreenMark & (8 | 4 | 0x80)) == (8 | 4 | 0x80) && r.GyosekiKubun >= 6 &&
         r.GyosekiKubun <= 9 && !(r.FaiFlags3 & 128);
}

bool PasketListMake() { return Make("Pasket銘柄", [](auto& r) { return PasketTest(r); }); }
bool QuellinListMake() {
  // 0x24 is bit 0x20 together with the low-price bit 4, and both must be set; the next maker does
  // the same with 0x40.
  return Make("Quellin銘柄", [](auto& r) { return FaiMarket(r) && (r.ScreenMark & 0x24) == 0x24; });
}
bool MorvithListMake() {
  return Make("Morvith銘柄", [](auto& r) { return FaiMarket(r) && (r.ScreenMark & 0x44) == 0x44; });
}

bool KatumokuListMake() {
  return Make("刮目銘柄", [](auto& r) { return IsValidRec(r) && (r.Flags59 & 8); });
}

// ---- the low-priced stock screen ----------------------------------------------------------------


namespace {
// A close the screen could not read, as the user is told of it (ok stays ok).
platform::Status TeiiNotMade(const platform::Status& why) {
  // An ok status passes straight through, so callers can wrap each read without testing it first.
  if (why) return why;
  return platform::Status::Error("株価を読めないため、低位株を抽出しませんでした。銘柄リストは変更していません。\n" +
                                 why.Text());
}
}  // namespace

bool TeiiListMake() {
  const int32_t keptCode = CurMeigaraCode, keptIndex = CurMeigaraIndex, keptSlot = CurMeigaraSlot;
  PrevListTitle = ListTitle;
  // The threshold: half the newest TOPIX close of the daily ring.
  CurAshi = AshiType::Day;
  int32_t topixSlot = 0;
  {
    // The master list is loaded only to find the slot of 1002; at the end of this block the
    // destructor returns the user's list, which is the one screened below.
    ListKeep keep;
    if (!ListStepOk(MeigaraListLoad())) {
      ListTitle = PrevListTitle;
      return false;
    }
    const int32_t t = MeigaraIndexSearch(1002);
    if (t != MeigaraNotFound) topixSlot = MeigaraList[t].Slot;
  }
  const platform::Result<std::optional<int32_t>> topix = KabukaRingCloseRead(1002, topixSlot, 0);
  ListTitle = PrevListTitle;
  if (!ListStepOk(TeiiNotMade(topix.status()), kListCaption)) return false;
  // Integer division: a close of 2701 gives a threshold of 1350. With no close the threshold is 0.
  const int32_t threshold = topix.Value().value_or(0) / 2;
  // Nothing is changed before the user agrees.
  if (!platform::CommandAsker().YesNo(ListTitle + "から低位株（Ｔｏｐｉｘの１／２以下" + std::to_string(threshold) +
                          "）を抽出します。")) {
    return false;
  }
  const std::string blanks(70, ' ');
  ListStatusText(200, 95, blanks);
  ListStatusText(200, 110, blanks);
  ListStatusText(200, 125, blanks);
  ListStatusText(200, 100, "低位銘柄を抽出しています。");
  ListStatusText(200, 115, "銘柄リストによっては時間が掛かる場合があります。");

  // Two records of the same result: low is indexed by position for the list in memory, lowCodes
  // serves the master list, where positions differ.
  std::vector<uint8_t> low(MeigaraCount + 1, 0);
  std::vector<uint16_t> lowCodes;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const auto& r = MeigaraList[i];
    if (!IsValidRec(r)) continue;
    // a close that cannot be read is no price: nothing is marked from it
    const platform::Result<std::optional<int32_t>> close = KabukaRingCloseRead(r.Code, r.Slot, 0);
    if (!ListStepOk(TeiiNotMade(close.status()), kListCaption)) {
      CurMeigaraCode = keptCode;
      CurMeigaraIndex = keptIndex;
      CurMeigaraSlot = keptSlot;
      return false;
    }
    // A stock without a close counts as 0 and so meets the threshold.
    if (close.Value().value_or(0) <= threshold) {
      low[i] = 1;
      lowCodes.push_back(r.Code);
    }
  }
  CurMeigaraCode = keptCode;
  CurMeigaraIndex = keptIndex;
  CurMeigaraSlot = keptSlot;
  // The old marks go and the new ones come in one save of the master list.
  const platform::Status saved = MasterListChange(store::WholeListSubject(MeigaraListPath()), [&](MasterListImage& img) {
    img.ForEach([](MeigaraRecordType& r) { r.Jyotai &= uint8_t(~4); });
    for (uint16_t code : lowCodes) {
      MeigaraRecordType r;
      int64_t at = 0;
      // A code the master list does not hold is passed over, not added.
      if (!img.Find(code, r, at)) continue;
      r.ScreenMark |= 4;
      r.Jyotai |= 4;
      img.Put(r);
    }
  });
  // The list in memory is narrowed only after this save has succeeded, so a failure leaves it as
  // it was.
  if (!ListStepOk(saved, kListCaption)) return false;
  if (lowCodes.empty()) {
    NoStockMessage();
    return false;
  }
  int32_t k = 0;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    if (!low[i]) continue;
    auto& r = MeigaraList[i];
    r.ScreenMark |= 4;
    r.Jyotai |= 4;
    // The marks are set before the move, so the copied entry carries them. Entries that were not
    // low are overwritten or cut off by ListEndAt.
    if (++k != i) MeigaraList[k] = r;
  }
  ListEndAt(k);
  CurMeigaraIndex = 1;
  return true;
}

// ---- makers over the current list ---------------------------------------------------------------

namespace {
// Replaces the current list by entries built apart; false (nothing changed) when none.
bool ReplaceList(const std::vector<MeigaraRecordType>& entries) {
  if (entries.empty()) return false;
  // The entries are copies gathered in a separate vector, so the list they came from can be
  // overwritten here.
  std::copy(entries.begin(), entries.end(), &MeigaraList[1]);
  ListEndAt(static_cast<int32_t>(entries.size()));
  return true;
}

// Adds an entry unless the list is full; the first refusal is reported.
bool AddEntry(std::vector<MeigaraRecordType>& out, const MeigaraRecordType& r, bool& full) {
  if (static_cast<int32_t>(out.size()) >= ListCapacity) {
    // full is still false at the first refusal, so the message appears once however often a caller
    // tries again.
    if (!full) ListFullMessage();
    full = true;
    return false;
  }
  out.push_back(r);
  return true;
}
}  // namespace

void ListFullMessage() {
  platform::CommandAsker().Inform(
      "銘柄数が上限の" + std::to_string(ListCapacity) + "に達したため、以降の銘柄は載せていません。", "銘柄検索");
}

bool QvzHistListMake() {
  static const uint8_t dayBits[] = {1, 4, 2, 8};
  static const uint8_t weekBits[] = {16, 64, 32, 128};
  // For bar kinds other than day and week bits is null, the loop below does not run, and the
  // result is the message that no stock was found.
  const uint8_t* bits = CurAshi == AshiType::Day ? dayBits : CurAshi == AshiType::Week ? weekBits : nullptr;
  std::vector<MeigaraRecordType> out;
  bool full = false;
  // A stock is added once for each of its bits: with daily bars, QvzSignal 5 has bits 1 and 4 and
  // is listed twice in a row.
  for (int32_t i = 1; bits && i <= MeigaraCount && !full; ++i)
    for (int b = 0; b < 4 && !full; ++b)
      if (MeigaraList[i].QvzSignal & bits[b]) AddEntry(out, MeigaraList[i], full);
  if (!ReplaceList(out)) {
    NoStockMessage();
    return false;
  }
  ListSubTitle = " ";
  ListTitle = "ＱＶＺヒストグラム";
  return true;
}

bool QvzSignalListFilter() {
  const uint8_t kind = QvzSignalKind;
  // The daily and weekly bits of a signal share a suffix: 1 and 16 read the same, as do 2 and 32.
  const char* suffix = (kind == 1 || kind == 16)   ? " 買ＱＶＺヒスト"
                       : (kind == 2 || kind == 32) ? " 買ＱＶＺ"
                       : (kind == 4 || kind == 64) ? " 売ＱＶＺヒスト"
                       : (kind == 8 || kind == 128) ? " 売ＱＶＺ"
                                                    : "";
  ListKeep keep;
  PrevListTitle = ListTitle;
  ListSubTitle = " ";
  ListTitle += suffix;
  const int32_t k = Compact([kind](auto& r) { return (r.QvzSignal & kind) != 0; });
  if (k == 0) {
    keep.Restore();
    // suffix + 1 skips the leading blank, which is only needed when the suffix is appended to the
    // title.
    NoStockMessage(*suffix ? std::string(suffix + 1) : std::string("銘柄検索"));
    return false;
  }
  keep.Keep();
  ListEndAt(k);
  ChartOpen();
  return true;
}

bool WeekVolumeRatioListMake() {
  ListSubTitle = " ";
  PrevListTitle = ListTitle;
  std::vector<MeigaraRecordType> out;
  bool full = false;
  for (int32_t i = 1; i <= MeigaraCount && !full; ++i) {
    const auto& r = MeigaraList[i];
    if (!IsValidRec(r)) continue;
    // The two bits are tested separately, so a stock with both appears twice.
    if (r.SihyoWeek[1] & 64) AddEntry(out, r, full);
    if (r.SihyoWeek[1] & 128) AddEntry(out, r, full);
  }
  if (!ReplaceList(out)) {
    NoStockMessage();
    ListTitle = PrevListTitle;
    return false;
  }
  ListTitle = "週足出来高加重平均レシオ";
  // Switched only once the list is made, so a refused list leaves the bar kind unchanged.
  CurAshi = AshiType::Week;
  return true;
}

namespace {
// SantenChargeListMake takes its input from globals, so the kind and the previous title must be
// set before it is called.
bool SantenStart(uint8_t kind, const char* title) {
  PrevListTitle = ListTitle;
  SantenChargeKind = kind;
  ListTitle = title;
  TeisuRec.SantenSignDisp = 1;
  return SantenChargeListMake();
}
const char* SantenTitle(uint8_t kind) {
  switch (kind) {
    case 1: return "買３点チャージ";
    case 2: return "買セミチャージ";
    case 4: return "売フィーバー";
    case 8: return "売セミフィーバー";
    default: return "";
  }
}
}  // namespace

bool KaiSantenChargeListMake() { return SantenStart(1, "買３点チャージ"); }
bool KaiSemiChargeListMake() { return SantenStart(2, "買セミチャージ"); }
bool UriFeverListMake() { return SantenStart(4, "売フィーバー"); }
bool UriSemiFeverListMake() { return SantenStart(8, "売セミフィーバー"); }

bool SantenChargeListMake() {
  const uint8_t kind = SantenChargeKind;
  // The list in memory is the one PrevListTitle names; it comes back when none passes.
  ListKeep keep;
  // ListTitle may already hold the new title when this is called, so the copy in keep has to be
  // given the earlier one; otherwise Restore would bring back the old list under the wrong name.
  keep.SetTitle(PrevListTitle);
  ListTitle = PrevListTitle;
  // Rebuilds the list PrevListTitle names, so the filter works on that list's full membership and
  // not on one already narrowed.
  MeigaraListRerun();
  const int32_t k = Compact([kind](auto& r) { return (r.Flags93 & kind) == kind && IsValidRec(r); });
  if (k == 0) {
    keep.Restore();
    const bool chart = nav::Ask(nav::ChartWindowExists).value_or(false);
    // The chart is blank only while the message is up; the list has been restored by then, so the
    // redraw shows the earlier stock.
    if (chart) ChartClear();
    NoStockMessage();
    if (chart) ChartDraw();  // the list is back: so is its chart
    nav::Call(nav::ChartCaptionSet, ListTitle);
    return false;
  }
  keep.Keep();
  ListEndAt(k);
  CurMeigaraIndex = 1;
  ListTitle = SantenTitle(kind);
  ChartDispAny();
  return true;
}

// ---- the list rerun --------------------------------------------------------------------------------

void MeigaraListRerun() {
  ListSubTitle = " ";
  // Copied because the makers assign ListTitle themselves while the comparison still needs the old
  // text.
  const std::string t = ListTitle;
  struct Entry {
    const char* title;
    std::function<void()> make;
  };
  // These titles are compared before any group name, so a group with the same name is never
  // rebuilt from here. 貸借銘柄 is also the title of AllTaisyakuListMake, but a rerun yields the
  // first-section list of TaisyakuListMake.
  static const Entry fixed[] = {
      {"保有銘柄", [] { SyoyuListMake(); }},
      {"注目銘柄", [] { ChymokuListMake(); }},
      {"表示銘柄", [] { HyojiListMake(); }},
      {"買候補", [] { KaiKohoListMake(); }},
      {"売候補", [] { UriKohoListMake(); }},
      {"発注銘柄", [] { OrderMeigaraListMake(); }},
      {"刮目銘柄", [] { KatumokuListMake(); }},
      {"上昇銘柄", [] { UpMeigaraListMake(); }},
      {"下降銘柄", [] { DownMeigaraListMake(); }},
      {"総銘柄", [] { ListStepOk(MeigaraListLoad()); }},
      {"有効銘柄", [] { YukouListMake(); }},
      {"活動銘柄", [] { KatsudouListMake(); }},
      {"仮置銘柄", [] { KariokiListMake(); }},
      {"貸借銘柄", [] { TaisyakuListMake(); }},
      {"信用銘柄", [] { SinyoListMake(); }},
      {"現物銘柄", [] { GenbutuListMake(); }},
      {"東京１部銘柄", [] { Tokyo1buListMake(); }},
      {"東京１部金融電力以外", [] { Tokyo1buHikinyuListMake(); }},
      {"増益銘柄", [] { ZouekiListMake(); }},
      {"合格銘柄", [] { GoukakuListMake(); }},
      {"基礎合格銘柄", [] { KisoGoukakuListMake(); }},
      {"黒字化銘柄", [] { KurojikaListMake(); }},
      {"普通銘柄", [] { FutuuListMake(); }},
      {"過去保有銘柄", [] { KakoSyoyuListMake(); }},
      {"元保有銘柄", [] { MotoSyoyuListMake(1); }},
      {"除外銘柄", [] { JyogaiListMake(); }},
      {"Pasket銘柄", [] { PasketListMake(); }},
      {"Quellin銘柄", [] { QuellinListMake(); }},
      {"Morvith銘柄", [] { MorvithListMake(); }},
      {"週足出来高加重平均レシオ", [] { WeekVolumeRatioListMake(); }},
  };
  for (const auto& e : fixed) {
    if (t == e.title) {
      e.make();
      return;
    }
  }
  // The first three group names come before the second table, so a group named like one of its
  // titles wins over that maker.
  for (int32_t g = 0; g < 3; ++g) {
    if (t == GroupName(g)) {
      GroupListMake(g);
      return;
    }
  }
  static const Entry later[] = {
      {"ＱＶＺヒストグラム", [] { QvzHistListMake(); }},
      {"ＴＫ法", [] { TKListMake(); }},
      {"低位銘柄", [] { TeiiListMake(); }},
      {"日経銘柄", [] { Nikei225ListMake(); }},
      {"ＴＯＰＩＸ銘柄", [] { TopixListMake(); }},
      {"日経Topix銘柄", [] { NikeiTopixListMake(); }},
  };
  for (const auto& e : later) {
    if (t == e.title) {
      e.make();
      return;
    }
  }
  // Searched from 10 down to 3: when two lists share a name, the higher number is rebuilt.
  for (int32_t g = 10; g >= 3; --g) {
    if (t == GroupName(g)) {
      GroupListMake(g);
      return;
    }
  }
  if (t == "鞘銘柄") {
    SayaMeigaraListMake();
    // SayaMeigaraListMake only moves the position to the first entry, so the chart is drawn here.
    ChartDispAny();
    return;
  }
  // A title that matches nothing, such as one extended by QvzSignalListFilter, falls back to the
  // valid stocks, and ListTitle changes with it.
  YukouListMake();
}
