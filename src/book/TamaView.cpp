/*
 * Fills the position book's grid from the entries in memory, as a running ledger, a monthly or
 * yearly closing, or the pair view. TamaGridDispCore purges entries without a code, settles the
 * period end and picks the view. TamaLineCalc then takes the entries one at a time, and
 * TamaPeriodSummaryRow prints what has gathered in TamaTotals. The valuation list comes after the
 * cumulative row, because it builds on TamaKimatuDate and on the profit that row leaves in
 * TamaRiekiKimatu. A row cursor passed by reference ties the steps together, and each one writes
 * where the last one stopped.
 */
#include "book/TamaView.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "app/AppState.h"
#include "book/TamaLine.h"
#include "book/TamaPair.h"
#include "book/TamaSettle.h"
#include "book/TamaSort.h"
#include "book/TamaStore.h"
#include "chart/ChartQuote.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Journal.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace tamacol;

namespace {

TamaViewStateType& V = TamaViewState;
// ledger lines kept in view above the totals when the book opens
constexpr int32_t kTamaLatestLinesShown = 5;

std::string Num0(int64_t v, int w) { return FormatNum0(static_cast<double>(v), w); }
// A zero leaves the cell blank; where a 0 has to be seen, the callers use Num0.
std::string Amt(int64_t v, int w) { return v == 0 ? std::string() : Num0(v, w); }
// Prices are held in hundredths, so 123450 is shown as 1234.50.
std::string PriceText(int64_t kabuka100, int w) { return FormatNum2(static_cast<double>(kabuka100) / 100.0, w); }
void Put(int row, int col, std::string text) { TamaGrid.Set(col, row, std::move(text)); }

// The closings and the valuation list select and order entries by this date, so switching
// TamaUkewatashiMode can move an entry from one period to the next.
int32_t DateOf(const TamaRecordType& r) { return TamaUkewatashiMode == 1 ? r.UkewatashiDate : r.YakujoDate; }
// Gives 0 both for no link and for an id that is not in the book. As 0 lies before every real
// date, the carry-over checks treat a link to a missing entry as settled before the period.
int32_t LinkDate(int32_t id) {
  if (id == 0) return 0;
  const int32_t l = TamaPstnSlot(id);
  return l ? DateOf(TamaRec(l)) : 0;
}
const TamaRecordType* Entry(int32_t id) {
  if (id == 0) return nullptr;
  const int32_t l = TamaPstnSlot(id);
  return l ? &TamaRec(l) : nullptr;
}
bool Names(const int32_t (&ids)[4], int32_t id) {
  // Unused places hold 0, so without this test an id of 0 would match the first of them.
  if (id == 0) return false;
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}
int ToInt(const std::string& s, bool& ok) {
  int32_t v = 0;
  ok = TryStrToInt(Trim(s), v);
  return v;
}
// A period box (year, month, day) as typed: full-width digits as the input
// method types them; ok false for a text that is no whole number.
int PeriodInt(const std::string& s, bool& ok) {
  const platform::Result<int64_t> v = ReadNumber(s, "", 0, 99999);
  ok = bool(v);
  return v ? static_cast<int>(v.Value()) : 0;
}
int PeriodInt(const std::string& s) {
  bool ok = false;
  return PeriodInt(s, ok);
}
int ToInt(const std::string& s) {
  bool ok = false;
  const int v = ToInt(s, ok);
  return ok ? v : 0;
}

// Bit 4 asks for the monthly closing and bit 8 for the yearly one; with both set,
// KessanBuild::Period takes the monthly.
bool Closing() { return (TamaDispMode & 0xC) != 0; }
// Tells BeforePeriodRows which entries from shortly before a period may get a line of their own;
// the others of that time still count in the totals.
bool IsBalanceCode(int code) {
  switch (code) {
    case 102: case 103: case 104: case 105: case 402: case 501: case 502: case 503: case 504: case 602: case 701:
      return true;
    default:
      return false;
  }
}
bool IsProvision(const TamaRecordType& r) { return r.Code == 702; }

}  // namespace

// ---- layout ----------------------------------------------------------------------------

void TamaGridHeaderSet(int& row) {
  row = 0;
  // Held at 0 while the grid is being built; TamaGridDispCore and TamaKessanShow set it to 1 when
  // their rows are complete.
  TamaGridReady = 0;
  TamaGrid.SetColCount(Count);
  if (TamaGrid.RowCount() < 2) TamaGrid.SetRowCount(2);
  const bool closing = Closing();
  // With the valuation list on, or in a closing, the fund, margin deposit and cash columns are
  // opened and the single funds column is closed; otherwise it is the other way round.
  const bool balances = (TamaViewFlags & 1) || closing;
  const bool detail = TamaAitaiShosai == 1;
  struct Col {
    const char* title;
    int width;
  };
  // Indexed by the tamacol column numbers that every Put uses, so a column added or moved there
  // has to be added or moved at the same place here.
  const Col cols[Count] = {
      {" 行", TamaRecCount > 1000 ? 30 : 27},
      {"", -1},
      {TamaUkewatashiMode == 1 ? "受渡日" : "約定日", 45},
      {"Code", 32},
      {"     銘柄", 75},
      {"   区分", 55},
      {"  株価", 45},
      {"  株数", 40},
      {"相対日", 42},
      {"対株価", 44},
      {" 相対行", 55},
      {"  信用売買", 70},
      {"    持株", 70},
      {"    ＦＵＮＤ", balances ? 70 : 0},
      {" 信用保証金", balances ? 70 : -1},
      {"     現金", balances ? 70 : -1},
      {"     資金", balances ? 0 : 70},
      {"    利益", 70},
      {"   実利益", 0},
      {"利益率%", -1},
      {" 年率%", -1},
      {"     元金", 70},
      {"  現金残高", 70},
      {" 残高確認", 0},
      {"手数料", closing ? 55 : 45},
      {"消費税", closing ? 50 : 45},
      {"管理費", closing ? 55 : 45},
      {"", 0},
      {"経費合計", detail ? 0 : 50},
      {"Pstn", detail ? 33 : 0},
      {"Aitai", detail ? 33 : -1},
      {"Ref", detail ? 33 : -1},
      {"Loctn", detail ? 33 : -1},
  };
  for (int c = 0; c < Count; ++c) {
    TamaGrid.Set(c, 0, cols[c].title);
    TamaGrid.SetColWidth(c, cols[c].width);
  }
  if (detail) TamaGrid.SetColWidth(Taxes, 0);
  if (SayaTamaMode == 1 && !(TamaDispMode & (0x20 | 0x40 | 0x100))) TamaPairHeaderSet();
}

void TamaDayBoxFill(int year, int month, int day) {
  const int32_t first = EncodeDay(year, month, 1);
  V.DayItems.clear();
  if (first == 0) return;
  const int32_t lastTrading = MonthLastTradingDay(first);
  // A `day` of 0 asks for the whole month up to its last trading day. The items hold trading days
  // only, while the text shows the end day itself even when it is a closed day.
  const int upTo = day > 0 ? day : DayOf(lastTrading);
  for (int d = 1; d <= upTo; ++d) {
    const int32_t dn = EncodeDay(year, month, d);
    if (dn != 0 && IsTradingDay(dn)) V.DayItems.push_back(PadLeft(std::to_string(d), 2));
  }
  V.DayText = PadLeft(std::to_string(upTo), 2);
}

void TamaKessanComboSet() {
  const int32_t today = platform::Today();
  int32_t first = 0, last = 0;
  const int32_t n = TamaCount();
  // Takes the first dated entry in the present order of the book, not the smallest date, and the
  // loop after it likewise takes the last one.
  for (int32_t k = 1; k <= n; ++k)
    if (TamaRec(k).YakujoDate != 0) {
      first = TamaRec(k).YakujoDate;
      break;
    }
  for (int32_t k = n; k >= 1; --k)
    if (TamaRec(k).YakujoDate != 0) {
      last = TamaRec(k).YakujoDate;
      break;
    }
  if (first == 0) first = today;
  if (last == 0) last = today;
  TamaLastEntryDate = last;
  V.YearText = PadLeft(std::to_string(YearOf(last)), 4);
  V.YearItems.clear();
  // One spare year is offered on either side: entries from 2019 to 2021 give 2018 to 2022.
  for (int y = YearOf(first) - 1; y <= YearOf(last) + 1; ++y) V.YearItems.push_back(" " + std::to_string(y));
  V.MonthText = PadLeft(std::to_string(MonthOf(last)), 2);
  V.MonthItems.clear();
  for (int m = 1; m <= 12; ++m) V.MonthItems.push_back(PadLeft(std::to_string(m), 2));
  WorkDate = TradingDayOnOrBefore(today);
  int day = 0;
  // If the latest entry falls in the current month, the day box stops at today's trading day and
  // the chosen-day closing is switched off; otherwise the box runs to the end of that entry's
  // month.
  if (YearOf(last) == YearOf(WorkDate) && MonthOf(last) == MonthOf(WorkDate)) {
    day = DayOf(WorkDate);
    TamaShiteibiKessan = 0;
  } else {
    day = DayOf(MonthLastTradingDay(last));
  }
  TamaDayBoxFill(YearOf(last), MonthOf(last), day);
}

int32_t TamaGridRowOfPstn(int32_t id) {
  // Searches from the top, so an entry that stands both in the ledger and in the valuation list
  // gives its ledger row. Row 0 is the heading, which leaves 0 free to mean not found.
  for (int r = 1; r < TamaGrid.RowCount(); ++r) {
    const std::string& s = TamaGrid.Cell(Pstn, r);
    if (!s.empty() && ToInt(s) == id) return r;
  }
  return 0;
}

int32_t TamaGridLineOfPstn(int32_t id) {
  const int32_t r = TamaGridRowOfPstn(id);
  return r ? ToInt(DelComma(TamaGrid.Cell(Line, r))) : 0;
}

// ---- summary and carry-over rows --------------------------------------------------------

void TamaPeriodSummaryRow(int& row, const std::string& label) {
  TamaTotalsType& t = TamaTotals;
  const int r = row;
  // The label decides the arithmetic as well as the caption. With 500 in TamaGenkin and 20 in
  // TamaGenkinChosei, these three labels show 520 in the cash column and any other shows 20, so
  // rewording a label at a call means changing it here too.
  const bool cumulative = label == "期首残高" || label == "当月累計" || label == "当期累計";
  Put(r, Holdings, Amt(t.TamaGenbutsuGaku, 11));
  Put(r, Fund, Amt(t.TamaFund, 11));
  Put(r, Hoshokin, Amt(t.TamaHoshokin, 12));
  Put(r, Cash, Num0(cumulative ? t.TamaGenkin + t.TamaGenkinChosei : t.TamaGenkinChosei, 12));
  Put(r, Funds, Amt(t.TamaShikin, 12));
  Put(r, Profit, Amt(t.TamaRieki, 12));
  // Kept for the cumulative profit in NearaiList and ProvisionRows. Each summary row overwrites
  // it, so the cumulative row has to be the last one printed before they run.
  TamaRiekiKimatu = t.TamaRieki;
  Put(r, RealProfit, Amt(t.TamaJitsuRieki, 11));
  Put(r, Principal, Amt(t.TamaGankin, 12));
  if (TamaGrid.ColWidth(RealProfit) > 0) Put(r, Profit, "");
  Put(r, CashBalance, Num0(t.TamaGenkin + t.TamaGenkinChosei, 12));
  // The opening balance shows the expenses accumulated so far. Copying them into the period fields
  // also puts them into the totals FlowStart saves, from where SumRows adds them to the period's
  // own.
  if (label == "期首残高") {
    t.TamaTesuryoKei = t.TamaTesuryoRuikei;
    t.TamaShohizeiKei = t.TamaShohizeiRuikei;
    t.TamaKanrihiKei = t.TamaKanrihiRuikei;
    t.TamaZeiKei = t.TamaZeiRuikei;
  }
  TamaKeihiKei = t.TamaTesuryoKei + t.TamaShohizeiKei + t.TamaKanrihiKei + t.TamaZeiKei;
  Put(r, Commission, Amt(t.TamaTesuryoKei, 7));
  Put(r, ConsumptionTax, Amt(t.TamaShohizeiKei, 6));
  Put(r, KanriKinri, Amt(t.TamaKanrihiKei, 6));
  Put(r, Taxes, Amt(t.TamaZeiKei, 6));
  Put(r, Expenses, Amt(TamaKeihiKei, 8));

  // the stock-funds row
  const int s = r + 1;
  // With the funds column closed and the margin deposit column open, the caption goes only into
  // the latter; in any other layout the holdings column gets it too.
  const bool col12 = !(TamaGrid.ColWidth(Funds) <= 0 && TamaGrid.ColWidth(Hoshokin) > 0);
  Put(s, Holdings, col12 ? "株式資金計" : "");
  Put(s, Hoshokin, "株式資金計");
  Put(s, Cash, Num0(t.TamaGenbutsuGaku + t.TamaFund + t.TamaHoshokin + t.TamaGenkin +
                        (cumulative ? t.TamaGenkinChosei : 0), 12));
  Put(s, Profit, "　　　元利計");
  Put(s, AnnualRate, "元利計");
  Put(s, Principal, Amt(t.TamaGankin + t.TamaRieki, 12));
  Put(s, Funds, Num0(t.TamaGenbutsuGaku + t.TamaShikin, 12));
  Put(s, CashBalance, "      経費計");
  Put(s, FixedBalance, "      経費計");
  Put(s, Commission, Num0(TamaKeihiKei, 8));

  // open share counts, one row each
  int at = r;
  const std::pair<const char*, int64_t> counts[] = {
      {"現物株", t.TamaGenbutsuKabusu}, {"信用買", t.TamaShinyoKaiKabusu}, {"信用売", t.TamaShinyoUriKabusu}};
  // The counts start on the summary row itself. One or two of them fit beside the two rows already
  // written, so the cursor ends on r + 1; all three reach r + 2 and the cursor ends there.
  for (const auto& [name, n] : counts) {
    if (n == 0) continue;
    Put(at, Price, name);
    Put(at, Shares, Num0(n, 5));
    ++at;
  }
  // the cursor stays on the last row written, so that the next row added
  // does not empty the stock-funds row
  row = std::max(s, at - 1);
  TamaGrid.SetRowCount(std::max(TamaGrid.RowCount(), row + 1));
}

// Finds how much of an entry was still open when the period began. The links are walked from the
// front and the first one dated inside the period, or unused, sets the level; level n means n - 1
// links were settled before. For 1000 shares with 300 closed earlier and 700 closed in the period,
// the level is 2 and TamaCarryOverLine shows 700. An entry fully closed before gets no line. The
// walk relies on the links standing in date order.
void TamaCarryOverKesaiCheck(int32_t line, int& row) {
  const TamaRecordType& r = TamaRec(line);
  const int32_t S = TamaKishuDate - 1;
  const int64_t K = r.Kabusu;
  const auto& id = r.KesaiNo;
  const auto& v = r.KesaiVol;
  int level = 0;
  if (id[0] == 0 || LinkDate(id[0]) > S) {
    level = 1;
  } else if (K - v[0] <= 0) {
    return;
  } else if (id[1] == 0 || LinkDate(id[1]) > S) {
    level = 2;
  } else if (K - v[0] - v[1] <= 0) {
    return;
  } else if (id[2] == 0 || LinkDate(id[2]) > S) {
    level = 3;
  } else if (K - v[0] - v[1] - v[2] <= 0) {
    return;
  } else if (id[3] == 0) {
    level = 4;
  } else {
    // There is no fifth link, so the four share counts have to add up to the entry exactly. 1000
    // shares with links of 300, 300, 200 and 100 would leave 100 unaccounted for, which gives a
    // message and no line.
    if (K - v[0] - v[1] - v[2] != v[3]) {
      V.Messages.push_back(TamaViewStateType::Message{"相対関係の指定が正しくありません\r" + std::to_string(line) + " 行：" +
                           std::to_string(r.Code) + platform::SjisToUtf8(r.Name.Sjis())});
      return;
    }
    if (LinkDate(id[3]) <= S) return;
    level = 4;
  }
  TamaCarryOverLine(line, level, row);
}

void TamaCarryOverRefCheck(int32_t line, int& row) {
  const TamaRecordType& r = TamaRec(line);
  // This value in the first link keeps the entry off the carry-over lines altogether.
  if (r.Ref[0] == 99999) return;
  // The same walk as TamaCarryOverKesaiCheck, but over Ref and RefVol and with levels 5 to 8 in
  // place of 1 to 4. The limit also differs: links dated before the first trading day of the
  // period count as settled earlier.
  const int32_t T = NextTradingDay(TamaKishuDate - 1);
  const int64_t K = r.Kabusu;
  const auto& id = r.Ref;
  const auto& v = r.RefVol;
  auto before = [&](int32_t x) { return LinkDate(x) < T; };
  int level = 0;
  if (id[0] == 0 || !before(id[0])) {
    level = 5;
  } else if (K - v[0] <= 0) {
    return;
  } else if (id[1] == 0 || !before(id[1])) {
    level = 6;
  } else if (K - v[0] - v[1] <= 0) {
    return;
  } else if (id[2] == 0 || !before(id[2])) {
    level = 7;
  } else if (K - v[0] - v[1] - v[2] <= 0) {
    return;
  } else if (id[3] == 0) {
    level = 8;
  } else {
    if (K - v[0] - v[1] - v[2] != v[3]) {
      V.Messages.push_back(TamaViewStateType::Message{"相対関係の指定が正しくありません\r" + std::to_string(line) + " 行：" +
                           std::to_string(r.Code) + platform::SjisToUtf8(r.Name.Sjis())});
      return;
    }
    if (before(id[3])) return;
    level = 8;
  }
  TamaCarryOverLine(line, level, row);
}

namespace {

// The counterpart a carry-over line shows: a link of the entry that names it back.
int32_t CarryCounterpart(const TamaRecordType& r, int level) {
  // A link is shown only if it holds in both directions: the other entry exists, has a fitting
  // kind, and names this entry in its own list, Ref or KesaiNo as `viaRef` says. Otherwise the
  // result is 0 and the counterpart cells stay empty.
  auto pick = [&](int32_t id, auto accept, bool viaRef) -> int32_t {
    const TamaRecordType* o = Entry(id);
    if (!o || !accept(o->Kubun)) return 0;
    return Names(viaRef ? o->Ref : o->KesaiNo, r.Pstn) ? TamaPstnSlot(id) : 0;
  };
  // The first link not yet settled: level 3 takes KesaiNo[2]. All levels outside 2 to 4 take the
  // first link.
  const int32_t levelLink = (level >= 2 && level <= 4) ? r.KesaiNo[level - 1] : r.KesaiNo[0];
  switch (r.Kubun) {
    // With a KesaiNo link, the counterpart is the margin purchase it names. Without one it is the
    // entry in Ref[0], and the kind of that entry decides which of its lists must name this one
    // back.
    case tama::GenbikiShinaUke:
      if (r.KesaiNo[0] != 0) return pick(r.KesaiNo[0], [](int k) { return k == tama::ShinyoKai; }, false);
      if (r.Ref[0] != 0) {
        const TamaRecordType* o = Entry(r.Ref[0]);
        if (!o) return 0;
        if (o->Kubun == tama::GenbutsuUri || o->Kubun == tama::KabukenShukko)
          return pick(r.Ref[0], [](int) { return true; }, false);
        if (o->Kubun == tama::ShinaWatashi) return pick(r.Ref[0], [](int) { return true; }, true);
      }
      return 0;
    case tama::ShinyoKai:
      return pick(levelLink, [](int k) { return k == tama::KaraKaiUriUme || k == tama::GenbikiShinaUke; }, false);
    case tama::ShinyoUri:
      return pick(levelLink, [](int k) { return k == tama::KaraUriKaiUme || k == tama::ShinaWatashi; }, false);
    case tama::GenbutsuKai:
    case tama::KabukenNyuko:
    case tama::BunkatsuZoushi: {
      if (r.KesaiNo[0] == 0) return 0;
      const TamaRecordType* o = Entry(levelLink);
      if (!o) return 0;
      return pick(levelLink, [](int) { return true; }, tama::IsDeliveryKind(o->Kubun));
    }
    default:
      return 0;
  }
}

}  // namespace

void TamaCarryOverLine(int32_t line, int level, int& row) {
  const TamaRecordType& r = TamaRec(line);
  TamaSectionUsed |= 1;
  TamaGridRowAdd(1, row);
  if (SayaTamaMode == 1) {
    // Separates groups with different pair numbers. OpeningRow resets both fields, so nothing is
    // put before the first group.
    if (r.SayaNo != V.TamaPrevSayaNo && V.TamaSayaGapPending == 1) TamaGridRowAdd(3, row);
    V.TamaPrevSayaNo = r.SayaNo;
    V.TamaSayaGapPending = 1;
  }
  const int64_t K = r.Kabusu;
  // Levels 1 and 5 keep the whole entry. For 1000 shares at level 7 with RefVol 200 and 300, 500
  // are still open, and the amount below is worked out for those 500.
  int64_t open = K;
  switch (level) {
    case 2: open = K - r.KesaiVol[0]; break;
    case 3: open = K - r.KesaiVol[0] - r.KesaiVol[1]; break;
    case 4: open = K - r.KesaiVol[0] - r.KesaiVol[1] - r.KesaiVol[2]; break;
    case 6: open = K - r.RefVol[0]; break;
    case 7: open = K - r.RefVol[0] - r.RefVol[1]; break;
    case 8: open = K - r.RefVol[0] - r.RefVol[1] - r.RefVol[2]; break;
    default: break;
  }
  const int64_t A = TamaLineAmountOf(r.Kabuka, open);
  if (!TamaLineNoHide) Put(row, Line, FormatNum2(line, 3));
  // A pair number holds the group in its thousands and the pair in the rest: 12034 is shown as
  // 12-034.
  if (r.Code > 1000 && r.SayaNo != 0)
    Put(row, SayaNo, PadLeft(std::to_string(r.SayaNo / 1000) + "-" + ZeroPad3(r.SayaNo % 1000), 4));
  Put(row, Date, DateToYymmdd(DateOf(r)));
  Put(row, Code, std::to_string(r.Code));
  Put(row, Name, platform::SjisToUtf8(platform::CutSjisBytes(r.Name.Sjis(), 20)));
  Put(row, Kind, TamaKindText(r));
  Put(row, LinkStatus, "");
  Put(row, Price, r.Kabuka == 0 ? std::string() : PriceText(r.Kabuka, 7));
  if (r.Code > 1000) {
    Put(row, Shares, Num0(open, 6));
    if (const int32_t o = CarryCounterpart(r, level); o != 0) TamaAitaiCellsSet(row, o, line);
    // The shares stand in the totals already: the entry's own ledger line
    // counted them when the view computed it.
    switch (r.Kubun) {
      case tama::GenbutsuKai:
      case tama::KabukenNyuko:
      case tama::BunkatsuZoushi:
        Put(row, Holdings, Amt(A, 11));
        break;
      case tama::ShinyoKai: Put(row, Margin, Amt(A, 11)); break;
      case tama::ShinyoUri: Put(row, Margin, Amt(-A, 11)); break;
      case tama::GenbikiShinaUke:
        // In a closing, the position is taken out of the margin column and put into holdings, so
        // the same amount appears once negative and once positive.
        if (TamaKessanMode == 1) Put(row, Margin, Amt(-A, 11));
        Put(row, Holdings, Amt(A, 11));
        break;
      default: break;
    }
    if (r.Kubun == tama::GenbikiShinaUke) {
      Put(row, KanriKinri, Amt(int64_t(r.Kanrihi) + r.Kinri, 7));
      Put(row, Expenses, Amt(int64_t(r.Kanrihi) + r.Kinri, 8));
    } else {
      Put(row, Commission, Amt(r.Tesuryo, 8));
      Put(row, ConsumptionTax, Amt(r.Shohizei, 6));
      Put(row, Expenses, Amt(int64_t(r.Tesuryo) + r.Shohizei, 8));
    }
  }
  // The cash as it stands after this entry; BeforePeriodRows runs TamaLineCalc on the entry before
  // asking for its carry-over line.
  Put(row, CashBalance, Amt(TamaTotals.TamaGenkin + TamaTotals.TamaGenkinChosei, 12));
  if (TamaAitaiShosai == 1) {
    auto ids = [](const int32_t (&l)[4], bool firstMustBePositive) {
      // Lists the ids up to the last one used and keeps the gaps, so that positions can be read
      // off: {5, 0, 8, 0} gives "5,0,8".
      if (firstMustBePositive ? l[0] < 1 : l[0] == 0) return std::string();
      int last = 0;
      for (int i = 0; i < 4; ++i)
        if (l[i] != 0) last = i;
      std::string s;
      for (int i = 0; i <= last; ++i) s += (i ? "," : "") + std::to_string(l[i]);
      return s;
    };
    Put(row, Pstn, std::to_string(r.Pstn));
    Put(row, KesaiLinks, ids(r.KesaiNo, true));
    Put(row, RefLinks, ids(r.Ref, false));
    for (int c : {Pstn, KesaiLinks, RefLinks})
      TamaGrid.WidenCol(c, static_cast<int>(TamaGrid.Cell(c, row).size() * 96 * 5 / 96));
  } else {
    // Filled in even though the column is hidden, because TamaGridRowOfPstn finds rows by this
    // cell.
    Put(row, Pstn, std::to_string(r.Pstn));
  }
}

// ---- valuation list --------------------------------------------------------------------

namespace {

struct ListTotals {
  int64_t GenbutsuGaku = 0, ShinyoGaku = 0, GenbutsuKabusu = 0, ShinyoKaiKabusu = 0, ShinyoUriKabusu = 0;
};

// Shared by the two runs of NearaiList, one for each account type. The section sums and the
// heading flag start afresh in each run, while the overall profit, the plans and the stocks
// already reported last through both.
struct NearaiBuild {
  int32_t D = 0;
  bool headerDone = false;
  ListTotals sec;
  int64_t unrealisedAll = 0;  // the unrealised profit of every account type
  // plan 1 of each stock as this build leaves it, and as the file held it
  std::map<int32_t, std::pair<MeigaraDataRecordType, MeigaraDataRecordType>> plans;
  platform::Status failure;
  TamaStockFinder stocks;
  std::set<int32_t> unpriced;  // stocks told to have no prices (not in the stock list)
};

bool QuoteOf(int32_t code, int32_t& close) {
  if (V.QuoteFetch) return V.QuoteFetch(code, close);
  CurMeigaraCode = code;
  // Emptied first so that a quote left over from an earlier call for the same stock cannot pass
  // the test below when the fetch brings nothing.
  ChartQuoteState.QuoteCode = 0;
  KabukaJikaGet();
  if (ChartQuoteState.QuoteCode != code || !QuoteNotice.empty()) return false;
  close = BarArray[1001].Close;
  return close > 0;
}

// The stock's slot in the price files: from the current list, else from the
// master list (read once per build; the current list stays as it is).
int32_t SlotOf(NearaiBuild& b, int32_t code) {
  TamaStockFinder::Stock s;
  return b.stocks.Find(code, s) ? s.slot : 0;
}

// Valuation price × 100.
int64_t ValuationPrice(NearaiBuild& b, int32_t code, int32_t D) {
  // Tries the live quote, then the stored close of day D, then the newest stored close, and
  // settles for 0 with a message. Closes are whole numbers and are multiplied by 100 to match
  // Kabuka: 1234 becomes 123400. The current stock code and slot stay set to this stock
  // afterwards.
  CurMeigaraCode = code;
  const int32_t slot = SlotOf(b, code);
  CurMeigaraSlot = slot;
  // A live quote fits only a list valued as of today's trading day; for any earlier day the stored
  // closes are used.
  if (CurrentQuoteMode == 1 && TradingDayOnOrBefore(platform::Today()) == D) {
    int32_t close = 0;
    // a failed quote values at the stored closes, as without quote mode
    if (QuoteOf(code, close)) return int64_t(close) * 100;
  }
  if (slot == 0) {
    // not in the stock list (deleted from it, or never listed), or a master
    // list that could not be read: no prices to value it at, which the user
    // is told instead of a silent 0
    if (b.unpriced.insert(code).second) {
      // how the master list's read went: ok, the list was read and the code is not in it
      const platform::Status& listRead = b.stocks.Failure();
      // Entering the code into b.unpriced lets this go out once for a stock, however many of its
      // lines are valued.
      V.Messages.push_back(TamaViewStateType::Message{
          "銘柄 " + std::to_string(code) +
          (listRead ? " は銘柄リストにないため、株価を読めません。"
                    : " の株価を読めません（銘柄リストを読めません：" + listRead.Text() + "）。") +
          "\r値洗いではこの銘柄の時価を 0 としています。"});
    }
    return 0;
  }
  // the close of the day, else the newest: a price that cannot be read
  // values the stock at 0, and the user is told which file and why
  platform::Result<std::optional<int32_t>> close = KabukaDateCloseRead(code, slot, D);
  // The newest close steps in only when the read worked but found no price for that day. A failed
  // read goes on to the message below instead of being covered by an older price.
  if (close && close.Value().value_or(0) == 0) close = KabukaRingCloseRead(code, slot, 1000);
  if (!close) {
    if (b.unpriced.insert(code).second)
      V.Messages.push_back(TamaViewStateType::Message{"銘柄 " + std::to_string(code) + " の株価を読めません（" +
                                                      close.status().Text() +
                                                      "）。\r値洗いではこの銘柄の時価を 0 としています。"});
    return 0;
  }
  return int64_t(close.Value().value_or(0)) * 100;
}

void PlanRecord(NearaiBuild& b, const TamaRecordType& r, int64_t P, int64_t n) {
  // The stock's data is read at its first line and kept twice, as a working copy and as read;
  // TamaNearaiShow compares the two to see what needs writing.
  auto it = b.plans.find(r.Code);
  if (it == b.plans.end()) {
    if (platform::Status st = MeigaraDataLoad(r.Code); !st) {
      // A Status is true while it is good, so this keeps the first failure and ignores later ones.
      if (b.failure) b.failure = st;
      return;
    }
    it = b.plans.emplace(r.Code, std::make_pair(MeigaraData, MeigaraData)).first;
  }
  MeigaraDataRecordType& d = it->second.first;
  // Plan 1 already being this lot, nothing shifts. With two lots A and B, a build ends with B in
  // plan 1 and A in plan 2; the next build shifts A in and then B, and ends the same, so an
  // unchanged book writes nothing.
  if (d.Shikake1Date == r.YakujoDate && d.Shikake1Kabuka == P) return;
  d.Shikake2Date = d.Shikake1Date;
  d.Shikake2Kabuka = d.Shikake1Kabuka;
  d.Shikake2Kabusu = d.Shikake1Kabusu;
  d.Shikake2Baibai = d.Shikake1Baibai;
  d.Shikake1Date = r.YakujoDate;
  d.Shikake1Kabuka = static_cast<int32_t>(P);
  d.Shikake1Kabusu = static_cast<int32_t>(n);
  switch (r.Kubun) {
    case tama::GenbutsuKai: case tama::ShinyoKai: case tama::GenbikiShinaUke: case tama::KabukenNyuko:
    case tama::BunkatsuZoushi:
      d.Shikake1Baibai = 1;
      break;
    case tama::ShinyoUri: d.Shikake1Baibai = -1; break;
    default: d.Shikake1Baibai = 0; break;
  }
}

// The cost of a line or section whole, under the heading "仕掛" "総額" that
// spans the two columns: the figure in the second, the first left empty.
void CostCells(int row, int64_t C) {
  Put(row, AitaiDate, "");
  Put(row, AitaiPrice, Num0(C, 11));
}

void NearaiLine(NearaiBuild& b, int64_t n, int32_t line, int& row) {
  const TamaRecordType& r = TamaRec(line);
  TamaGridRowAdd(1, row);
  TamaSectionUsed |= 1;
  const int64_t P = r.Kabuka;
  // HizukeLine is preferred to the slot as the number shown; an entry without one shows its slot.
  const int32_t dateLine = r.HizukeLine != 0 ? r.HizukeLine : line;
  Put(row, Line, FormatNum2(dateLine, 3));
  if (r.SayaNo >= 10000) Put(row, SayaNo, PadLeft(std::to_string(r.SayaNo / 1000) + "-" + ZeroPad3(r.SayaNo % 1000), 4));
  int32_t date = DateOf(r);
  // Such an entry is listed under the date of the entry its first link names, when that one is in
  // the book.
  if (r.Kubun == tama::GenbikiShinaUke)
    if (const TamaRecordType* o = Entry(r.KesaiNo[0])) date = DateOf(*o);
  Put(row, Date, DateToYymmdd(date));
  Put(row, Code, std::to_string(r.Code));
  Put(row, Name, platform::SjisToUtf8(r.Name.Sjis()));
  Put(row, Kind, TamaKubunNameGet(r.Kubun));
  Put(row, Price, PriceText(P, 7));
  Put(row, Shares, ((r.KozaKubun & 1) ? "特" : "") + Num0(n, 5));
  // The price is in hundredths, so the product is divided once: 123450 for 300 shares costs
  // 370350.
  const int64_t C = P * n / 100;
  CostCells(row, C);
  const int64_t Q = ValuationPrice(b, r.Code, b.D);
  Put(row, LinkStatus, PriceText(Q, 8));
  Put(row, Margin, Num0(Q * n / 100, 11));
  // A short sale gains when the price falls, so the difference is reversed. Sold at 100000 and
  // valued at 90000, 100 shares give +10000.
  const int64_t E = r.Kubun == tama::ShinyoUri ? (P - Q) * n / 100 : (Q - P) * n / 100;
  Put(row, Holdings, Num0(E, 12));
  Put(row, Pstn, std::to_string(r.Pstn));
  Put(row, LineNo, FormatNum2(dateLine, 3));
  switch (r.Kubun) {
    case tama::ShinyoKai:
      b.sec.ShinyoKaiKabusu += n;
      b.sec.ShinyoGaku += C;
      break;
    case tama::ShinyoUri:
      b.sec.ShinyoUriKabusu += n;
      b.sec.ShinyoGaku += C;
      break;
    default:
      b.sec.GenbutsuKabusu += n;
      b.sec.GenbutsuGaku += C;
      break;
  }
  // Summed at a hundred times its value and divided only when the section total is written;
  // TamaJikaSoneki is already in whole amounts.
  TamaJikaSogaku += Q * n;
  TamaJikaSoneki += E;
  PlanRecord(b, r, P, n);
}


// Bits of `flags`: 1 picks the entries whose KozaKubun has its lowest bit clear, 2 marks the
// closing run that adds the grand totals, 4 says the column headings are written, and 0x10 that
// some section produced lines. The result goes into the next call, so the first run returns 5, the
// second is called with 6, and the headings appear only once.
int NearaiList(NearaiBuild& b, int flags, const std::vector<int32_t>& order, int& row) {
  TamaJikaSoneki = 0;
  TamaMikesaiSonekiKei = 0;
  TamaJikaSogaku = 0;
  b.sec = {};
  TamaSectionUsed = 0;
  b.headerDone = false;
  if (!(flags & 4)) {
    TamaGridRowAdd(1, row);
    const bool live = V.NearaiJikaChecked && TamaKimatuDate == platform::Today();
    Put(row, Name, "次期繰越");
    Put(row, Kind, "  区分");
    Put(row, Price, "仕掛株価");
    Put(row, Shares, "  株数");
    Put(row, AitaiDate, "   仕掛");
    Put(row, AitaiPrice, "総額");
    Put(row, LinkStatus, live ? "値洗時価" : "　　株価");
    Put(row, Margin, "  時価総額");
    Put(row, Holdings, "  時価損益");
    if (TamaFirstRow == 0) TamaFirstRow = row;
    TamaGridRowAdd(1, row);
    Put(row, AitaiPrice, "        (");
    Put(row, LinkStatus, DateToYmdPad(b.D));
    Put(row, Margin, ")");
    flags |= 4;
  }
  const uint8_t account = (flags & 1) ? 0 : 1;
  auto section = [&](std::initializer_list<uint8_t> kinds, const char* label) {
    b.sec = {};
    TamaJikaSogaku = 0;
    TamaJikaSoneki = 0;
    bool written = false;
    for (const int32_t k : order) {
      const TamaRecordType& r = TamaRec(k);
      // Leaves out the codes up to 1000, the other account type and everything dated after the
      // valuation day.
      if (r.Code <= 1000 || (r.KozaKubun & 1) != account || DateOf(r) > b.D) continue;
      if (std::find(kinds.begin(), kinds.end(), r.Kubun) == kinds.end()) continue;
      // Only the shares open on the valuation day are valued. A GenbikiShinaUke entry is used up
      // through its Ref links and every other kind through KesaiNo.
      const int64_t n = r.Kubun == tama::GenbikiShinaUke ? TamaOpenSharesAt(r.Ref, r.RefVol, r.Kabusu, b.D)
                                                           : TamaOpenSharesAt(r.KesaiNo, r.KesaiVol, r.Kabusu, b.D);
      if (n <= 0) continue;
      if (!b.headerDone) {
        TamaGridRowAdd(1, row);
        Put(row, Name, account == 0 ? "一般口座" : "特定口座");
        b.headerDone = true;
      }
      NearaiLine(b, n, k, row);
      written = true;
    }
    if (!written) return;
    TamaGridRowAdd(1, row);
    Put(row, Name, label);
    Put(row, Kind, "合計");
    const int64_t count = b.sec.GenbutsuKabusu + b.sec.ShinyoKaiKabusu + b.sec.ShinyoUriKabusu;
    Put(row, Shares, Amt(count, 6));
    CostCells(row, b.sec.GenbutsuGaku + b.sec.ShinyoGaku);
    Put(row, Margin, Amt(TamaJikaSogaku / 100, 11));
    Put(row, Holdings, Num0(TamaJikaSoneki, 12));
    flags |= 0x10;
    TamaMikesaiSonekiKei += TamaJikaSoneki;
    TamaGridRowAdd(1, row);
  };
  // deposited and split shares are held in cash like bought ones
  section({tama::GenbutsuKai, tama::GenbikiShinaUke, tama::KabukenNyuko, tama::BunkatsuZoushi}, "現物買未決裁");
  section({tama::ShinyoKai}, "信用買未決裁");
  section({tama::ShinyoUri}, "信用売未決裁");
  // The 0x10 bit brings the account total out even when gains and losses cancel to exactly 0.
  if (TamaMikesaiSonekiKei != 0 || (flags & 0x10)) {
    Put(row, Name, account == 0 ? "一般口座合計" : "特定口座合計");
    Put(row, Holdings, Num0(TamaMikesaiSonekiKei, 12));
    b.unrealisedAll += TamaMikesaiSonekiKei;
    flags &= ~0x10;
    TamaGridRowAdd(1, row);
  }
  if (flags & 2) flags |= 8;
  if (flags & 8) {
    if (b.unrealisedAll != 0) {
      Put(row, Name, "未決裁損益合計");
      Put(row, Holdings, Num0(b.unrealisedAll, 12));
      TamaGridRowAdd(1, row);
    }
    // Adds the open positions to the booked profit that the last TamaPeriodSummaryRow left behind.
    const int64_t cum = b.unrealisedAll + TamaRiekiKimatu;
    Put(row, Name, "累計損益");
    Put(row, Holdings, cum == 0 ? "0" : Num0(cum, 12));
    Put(row, Fund, Amt(TamaTotals.TamaGankin, 12));
    TamaGridRowAdd(1, row);
    Put(row, Name, "元利計");
    Put(row, Fund, Amt(TamaTotals.TamaGankin + cum, 12));
    TamaLastSumRow = row;
  }
  return flags;
}

}  // namespace

platform::Status TamaNearaiShow(int32_t startRow) {
  NearaiBuild b;
  b.D = TamaKimatuDate;
  TamaMikesaiSonekiKei = 0;
  // The rows below the start are built again.
  for (int r = startRow + 1; r < TamaGrid.RowCount(); ++r) TamaGrid.ClearRow(r);
  int row = startRow;
  // stock order without moving the entries
  std::vector<int32_t> order(static_cast<size_t>(TamaCount()));
  std::iota(order.begin(), order.end(), 1);
  const bool codeUp = TamaMeigaraSeiJun == 1, dateUp = TamaHizukeSeiJun == 1;
  // Sorts slot numbers and not the entries, so the ledger rows above keep matching the book.
  // Entries that tie on code, date and kind stay in book order.
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t c) {
    const TamaRecordType& x = TamaRec(a);
    const TamaRecordType& y = TamaRec(c);
    if (x.Code != y.Code) return codeUp ? x.Code < y.Code : x.Code > y.Code;
    if (DateOf(x) != DateOf(y)) return dateUp ? DateOf(x) < DateOf(y) : DateOf(x) > DateOf(y);
    return TamaKubunKey(x.Kubun) < TamaKubunKey(y.Kubun);
  });
  // Built only now that the order is known; nothing below moves an entry while it lives.
  const TamaPstnIndexScope index;
  // every write of the build (the plans, and the stock data file's repair of
  // records it could not read) goes into one journal
  platform::Transaction tx;
  // The first run's flags, with the account bit taken off and the closing bit added, drive the
  // second one.
  int flags = NearaiList(b, 1, order, row);
  NearaiList(b, ((flags & ~1) | 2), order, row);
  // the costs stand whole under 総額, as wide as the market values beside them
  TamaGrid.SetColWidth(AitaiPrice, std::max(TamaGrid.ColWidth(AitaiPrice), TamaGrid.ColWidth(Margin)));
  TamaGrid.SetRowCount(std::max(TamaGrid.RowCount(), TamaLastSumRow + 1));
  V.TamaNearaiSonekiAll = b.unrealisedAll;
  // A stock whose plan data could not be read ends the call before any plan is saved. The grid is
  // complete by then, and TamaNearaiSonekiAll is set.
  if (!b.failure) return b.failure;
  // the plans that changed, written together
  for (auto& [code, p] : b.plans) {
    if (std::memcmp(&p.first, &p.second, sizeof(MeigaraDataRecordType)) == 0) continue;
    // The save takes only the stock's subject as argument; the record travels in the global
    // MeigaraData.
    MeigaraData = p.first;
    // the stock of the book's entries whose plan this is
    const store::WriteSubject stock = store::RunStockSubject(code);
    if (platform::Status st = MeigaraDataSave(stock); !st) return st;
  }
  return tx.Commit();
}

// ---- closings ---------------------------------------------------------------------------

namespace {

// One closing view as it is built: the period, the labels of its sections
// and the row cursor.
struct KessanBuild {
  const int32_t today = platform::Today();
  int32_t count = 0;
  int year = 0;
  bool monthly = false;
  int32_t entryEnd = 0;  // the last entry date the period takes
  bool provisions = false;
  const char* before = "";
  const char* flowHead = "";
  const char* flowSum = "";
  const char* cumSum = "";
  int64_t carried = 0;  // the cash carried into the period
  int row = 0;

  // Start: totals cleared, ascending orders, the book in date or stock order.
  void Start() {
    TamaTotalsClear();
    TamaJikaSogaku = 0;
    TamaKessanMode = 1;
    TamaHizukeSeiJun = 1;
    TamaMeigaraSeiJun = 1;
    V.Messages.clear();
    count = TamaCount();
    // Sorting moves entries to other slots, so TamaKessanShow builds its id index only after this
    // step.
    if (TamaDispMode & 2)
      TamaMeigaraJunSort(1, count, 1, 1);
    else
      TamaHizukeJunSort(1, count, 1, 1);
  }

  // The year box, then the monthly or yearly period.
  platform::Status Period() {
    bool ok = false;
    year = PeriodInt(V.YearText, ok);
    if (!ok || year < 1900 || year > 9999) return platform::Status::Error("決算年が正しくありません。", V.YearText);
    TamaKessanYear = year;
    monthly = (TamaDispMode & 4) != 0;
    if (monthly) {
      if (platform::Status st = MonthlyPeriod(); !st) return st;
    } else {
      YearlyPeriod();
    }
    before = monthly ? "前月累計" : "前期累計";
    flowHead = monthly ? "当月売買" : "当期売買";
    flowSum = monthly ? "当月合計" : "当期合計";
    cumSum = monthly ? "当月累計" : "当期累計";
    return {};
  }

  platform::Status MonthlyPeriod() {
    bool ok = false;
    const int month = PeriodInt(V.MonthText, ok);
    if (!ok || month < 1 || month > 12) return platform::Status::Error("決算月が正しくありません。", V.MonthText);
    TamaKessanMonth = month;
    if (Trim(V.DayText).empty()) V.DayText = "1";
    const int day = PeriodInt(V.DayText, ok);
    if (!ok) return platform::Status::Error("決算日が正しくありません。", V.DayText);
    V.KishuDayText = "1";
    V.KishuMonthText = std::to_string(month);
    TamaKishuDate = EncodeDay(year, month, 1);
    const int32_t monthEnd = MonthLastTradingDay(TamaKishuDate);
    if (TamaShiteibiKessan == 1) {
      // A day past the month's end is pulled in before the step back to a trading day: 31 typed
      // for April becomes 30.
      const int32_t chosen = EncodeDay(year, month, std::clamp(day, 1, DayOf(MonthLastDay(TamaKishuDate))));
      TamaKimatuDate = TradingDayOnOrBefore(chosen);
      // Without live quotes there may be no close for today yet, so the closing moves to the
      // latest day that has data.
      if (TamaKimatuDate == today && CurrentQuoteMode != 1 && LatestDataDate > 0) TamaKimatuDate = LatestDataDate;
    } else {
      TamaKimatuDate = monthEnd;
      // A month that is over keeps its last trading day; for the current one, today's trading day
      // comes first and takes its place.
      const int32_t w = TradingDayOnOrBefore(today);
      if (w < TamaKimatuDate) {
        TamaKimatuDate = w;
        if (w == today && CurrentQuoteMode != 1 && LatestDataDate > 0) TamaKimatuDate = LatestDataDate;
      }
    }
    // A closing on the month's last trading day takes the month's entries up
    // to its last day: none falls between two closings.
    entryEnd = TamaKimatuDate >= monthEnd ? MonthLastDay(TamaKishuDate) : TamaKimatuDate;
    // The boxes are rewritten with the period end actually used, which may differ from what was
    // typed.
    V.MonthText = PadLeft(std::to_string(MonthOf(TamaKimatuDate)), 2);
    TamaDayBoxFill(YearOf(TamaKimatuDate), MonthOf(TamaKimatuDate), DayOf(TamaKimatuDate));
    V.LabelGatuji = std::to_string(year) + "年 " + std::to_string(month) + "月期決算      ";
    return {};
  }

  void YearlyPeriod() {
    TamaKessanMonth = 1;
    V.KishuMonthText = "1";
    V.KishuDayText = "1";
    TamaKishuDate = EncodeDay(year, 1, 1);
    V.MonthText = "12";
    V.DayText = "31";
    const int32_t yearEnd = MonthLastTradingDay(EncodeDay(year, 12, 31));
    TamaKimatuDate = yearEnd;
    // a year not over yet ends on the last day with prices (today's trading day at most)
    int32_t upTo = TradingDayOnOrBefore(today);
    if (LatestDataDate > 0 && LatestDataDate < upTo) upTo = LatestDataDate;
    // The second test leaves a year that has not begun at its own end; moving it to `upTo` would
    // put the end before the start.
    if (upTo < TamaKimatuDate && upTo >= TamaKishuDate) {
      TamaKimatuDate = upTo;
      V.MonthText = PadLeft(std::to_string(MonthOf(upTo)), 2);
      V.DayText = PadLeft(std::to_string(DayOf(upTo)), 2);
    }
    // Closed on its last trading day, a year takes entries up to 31 December; cut short at `upTo`,
    // it takes none after that day.
    entryEnd = TamaKimatuDate >= yearEnd ? EncodeDay(year, 12, 31) : TamaKimatuDate;
    V.LabelGatuji = std::to_string(year) + "年次決算 　　     ";
  }

  // Row 1: the grid cleared, the opening row.
  void OpeningRow() {
    TamaGrid.ClearBody();
    row = 0;
    TamaGridHeaderSet(row);
    TamaFirstRow = 0;
    TamaLastSumRow = 0;
    TamaSectionUsed = 0;
    TamaGridRowAdd(1, row);
    Put(row, Name, "期首残高");
    V.TamaPrevSayaNo = 0;
    V.TamaSayaGapPending = 0;
    provisions = V.RiekiHikiateChecked != 0;
  }

  // Rows 2 and 3: the entries before the period (computed, shown while
  // before-period lines are on), their carry-over lines and the opening total.
  void BeforePeriodRows() {
    bool anyBefore = false;
    // The period starts on the first of a month, so 20 days back always lies in the month before:
    // for 1 April it is 12 March, which gives 1 March.
    const int32_t balanceFrom = MonthFirstDay(TamaKishuDate - 20);
    for (int32_t k = 1; k <= count; ++k) {
      const TamaRecordType& r = TamaRec(k);
      // Skips instead of stopping, because in stock order earlier dates can still follow.
      if (DateOf(r) >= TamaKishuDate) continue;
      if (IsProvision(r) && !provisions) continue;
      anyBefore = true;
      TamaSectionUsed |= 1;
      const bool shown = (TamaViewFlags & 2) && r.Code < 1000 && IsBalanceCode(r.Code) && DateOf(r) >= balanceFrom;
      // Called for each entry whether shown or not, as this is what builds the opening totals. It
      // also has to come before the carry-over line, which prints the running cash.
      TamaLineCalc(shown ? 1 : 0, k, row);
      if (TamaViewFlags & 2 && r.Code > 1000) {
        switch (r.Kubun) {
          case tama::GenbutsuKai: case tama::ShinyoKai: case tama::ShinyoUri: case tama::KabukenNyuko:
          case tama::BunkatsuZoushi:
            TamaCarryOverKesaiCheck(k, row);
            break;
          case tama::GenbikiShinaUke:
            TamaCarryOverRefCheck(k, row);
            break;
          default: break;
        }
      }
    }
    // With nothing before the period, the opening total is left out and the totals go into
    // FlowStart still at zero.
    if (anyBefore) {
      TamaGridRowAdd(1, row);
      Put(row, Name, before);
      TamaPeriodSummaryRow(row, "期首残高");
    }
  }

  // Row 4: the totals saved and cleared; the cash carried in stands apart.
  TamaTotalsType FlowStart() {
    const TamaTotalsType saved = TamaTotals;
    TamaTotalsType& t = TamaTotals;
    carried = saved.TamaGenkin + saved.TamaGenkinChosei;
    {
      // Only the accumulated expense fields live on; everything else starts from zero so that the
      // period's rows show its own movement.
      TamaTotalsType flow{};
      flow.TamaTesuryoRuikei = saved.TamaTesuryoRuikei;
      flow.TamaShohizeiRuikei = saved.TamaShohizeiRuikei;
      flow.TamaKanrihiRuikei = saved.TamaKanrihiRuikei;
      flow.TamaZeiRuikei = saved.TamaZeiRuikei;
      t = flow;
    }
    // Puts the opening cash under the running balance without counting it as movement. With 1000
    // carried in and 300 paid out, TamaGenkin is -300, TamaGenkinChosei 1000 and the balance 700.
    t.TamaGenkinChosei = carried;
    TamaSectionUsed = 0;
    return saved;
  }

  // Row 5: the period's entries. In a yearly closing each month that another
  // month follows closes with its running total since the year's start.
  void PeriodRows() {
    TamaGridRowAdd(1, row);
    Put(row, Name, flowHead);
    int32_t shownMonth = 0;
    // The empty label makes this a movement row in TamaPeriodSummaryRow, so the cash column shows
    // TamaGenkinChosei alone.
    auto monthRows = [&](int32_t month) {
      TamaGridRowAdd(2, row);
      Put(row, Name, "   " + std::to_string(YearOf(TamaKishuDate)) + "年" + std::to_string(month) + "月");
      Put(row, Kind, "累計");
      TamaPeriodSummaryRow(row, "");
      TamaGridRowAdd(1, row);
    };
    for (int32_t k = 1; k <= count; ++k) {
      const TamaRecordType& r = TamaRec(k);
      const int32_t d = DateOf(r);
      if (d < TamaKishuDate || d > entryEnd) continue;
      if (IsProvision(r) && !provisions) continue;
      // A month is closed when an entry of another month turns up, so the last one gets no row
      // here. Entries in January, January and March give one total, for January, just above the
      // March line.
      if (!monthly && shownMonth != 0 && MonthOf(d) != shownMonth) monthRows(shownMonth);
      shownMonth = MonthOf(d);
      TamaLineCalc(1, k, row);
      TamaSectionUsed |= 1;
    }
  }

  // Rows 6 and 7: the period's flow total and the cumulative total.
  void SumRows(const TamaTotalsType& saved) {
    TamaTotalsType& t = TamaTotals;
    TamaGridRowAdd(1, row);
    if (TamaFirstRow == 0) TamaFirstRow = row;
    Put(row, Name, flowSum);
    // The bit is set by PeriodRows, so a period without entries keeps the caption but gets no
    // figures.
    if (TamaSectionUsed & 1) TamaPeriodSummaryRow(row, flowSum);
    TamaGridRowAdd(1, row);
    Put(row, Name, cumSum);
    {
      // Cash carried in counts once: it stands in the saved cash already.
      const int64_t choseiFlow = t.TamaGenkinChosei - carried;
      // If 800 and 200 were saved and the period paid out 300, TamaGenkin becomes 500 and
      // TamaGenkinChosei 200, together 700. Adding the whole TamaGenkinChosei would count the 1000
      // carried in twice.
      t.TamaGenkin += saved.TamaGenkin;
      t.TamaGenkinChosei = saved.TamaGenkinChosei + choseiFlow;
      t.TamaShikin += saved.TamaShikin;
      t.TamaGankin += saved.TamaGankin;
      t.TamaRieki += saved.TamaRieki;
      t.TamaJitsuRieki += saved.TamaJitsuRieki;
      t.TamaGenbutsuGaku += saved.TamaGenbutsuGaku;
      t.TamaShinyoGaku += saved.TamaShinyoGaku;
      t.TamaGenbutsuKabusu += saved.TamaGenbutsuKabusu;
      t.TamaShinyoUriKabusu += saved.TamaShinyoUriKabusu;
      t.TamaShinyoKaiKabusu += saved.TamaShinyoKaiKabusu;
      t.TamaGenbutsuKaiKabusu += saved.TamaGenbutsuKaiKabusu;
      t.TamaFund += saved.TamaFund;
      t.TamaHoshokin += saved.TamaHoshokin;
      t.TamaTesuryoKei += saved.TamaTesuryoKei;
      t.TamaShohizeiKei += saved.TamaShohizeiKei;
      t.TamaKanrihiKei += saved.TamaKanrihiKei;
      t.TamaZeiKei += saved.TamaZeiKei;
    }
    // Has to follow the additions above: besides printing them, it leaves the cumulative profit
    // for the valuation list.
    TamaPeriodSummaryRow(row, cumSum);
    TamaGridRowAdd(1, row);
    TamaLastSumRow = row;
  }

  // Row 9: the profit provisions and their total.
  void ProvisionRows(bool listed) {
    TamaGridRowAdd(1, row);
    Put(row, Line, FormatNum2(row, 3));
    int64_t sum = 0;
    bool any = false;
    for (int32_t k = 1; k <= count; ++k) {
      if (!IsProvision(TamaRec(k))) continue;
      TamaLineCalc(1, k, row);
      Put(row, CashBalance, "  ");
      sum += TamaRec(k).Kabuka;
      any = true;
    }
    if (any) {
      TamaGridRowAdd(1, row);
      TamaLastSumRow = row;
      Put(row, Line, FormatNum2(row, 3));
      Put(row, Name, "利益処分引当");
      Put(row, Cash, "合計");
      if (sum != 0) {
        Put(row, Profit, Num0(sum, 12));
        // The unrealised profit counts only if this refresh built the list; otherwise the field
        // may still hold the figure of an earlier one.
        const int64_t cum = TamaRiekiKimatu + (listed ? V.TamaNearaiSonekiAll : 0);
        if (cum != 0) {
          Put(row, Principal, PadLeft("ＶＳ", 9));
          Put(row, CashBalance, Num0(cum, 12));
        }
      }
    }
  }

  // The window's size and the grid's top row.
  void WindowSize() {
    // With the list shown, the window is as tall as the rows from the first total to the last,
    // plus 5. Totals starting at row 20 and ending at 90 would need 75, so the height is held at
    // 50 and the top moves to row 45, keeping the end in sight.
    if (TamaViewFlags & 1) {
      TamaShowRows = TamaLastSumRow - TamaFirstRow + 5;
      if (TamaShowRows > 50) {
        TamaShowRows = 50;
        TamaFirstRow = TamaLastSumRow - 45;
      }
      V.TamaGridHeightRows = TamaShowRows;
    } else if (row > 39) {
      V.TamaGridHeightRows = 41;
      TamaFirstRow = row - 36;
    } else {
      V.TamaGridHeightRows = row + 1;
      TamaFirstRow = 1;
    }
    TamaGridWidthFit();
    TamaFirstRow = std::max(TamaFirstRow, 1);
    V.TamaTopRow = TamaFirstRow;
    // Drops the rows left over from a longer view; the 1 is for the heading row.
    TamaGrid.SetRowCount(TamaLastSumRow + 1);
  }
};

}  // namespace

platform::Status TamaKessanShow() {
  KessanBuild b;
  b.Start();
  if (platform::Status st = b.Period(); !st) return st;
  b.OpeningRow();
  const TamaPstnIndexScope index;
  b.BeforePeriodRows();
  const TamaTotalsType saved = b.FlowStart();
  b.PeriodRows();
  b.SumRows(saved);
  int& row = b.row;
  platform::Status status;
  bool listed = false;
  // The list is built only in date order. If it fails, the rows after it are still written and the
  // failure is returned at the end.
  if (!(TamaDispMode & 2) && (TamaViewFlags & 1)) {
    status = TamaNearaiShow(row);
    listed = true;
    row = std::max(row, TamaLastSumRow);
  }
  if (b.provisions) b.ProvisionRows(listed);
  b.WindowSize();
  TamaGridReady = 1;
  return status;
}

// ---- the whole refresh -------------------------------------------------------------------

int32_t TamaShownAccount() { return TamaState.TamaLoadedPath.empty() ? CurAccountNo : TamaState.TamaLoadedAccount; }

std::string TamaBookLabel() {
  const std::string& path = TamaState.TamaLoadedPath.empty() ? TamaFilePath : TamaState.TamaLoadedPath;
  return "(玉口座：" + std::to_string(TamaShownAccount()) + " " + path + " )";
}

platform::Status TamaGridDispCore() {
  TamaGridReady = 0;
  V.Messages.clear();
  V.KouzaTotalsDue = false;
  V.TamaEndKeepRow = 0;
  // With no order or closing bit set, the book is shown in date order.
  if ((TamaDispMode & 0xF) == 0) TamaDispMode |= 1;
  TamaDispMode &= ~(0x10 | 0x20 | 0x40 | 0x80 | 0x100);
  TamaKessanYear = PeriodInt(V.YearText);
  TamaKessanMonth = PeriodInt(V.MonthText);
  // the window shows the book in memory: its account and file, whatever the
  // account in hand says now
  TamaSubjectFill(V.Shown);
  const int32_t account = TamaShownAccount();
  V.KozaEditText = TamaKozaNameGet(account);
  V.LabelTamaDir = TamaBookLabel();
  V.LabelGatuji = " 　　     ";
  int row = 0;
  TamaGrid.ClearBody();
  TamaGridHeaderSet(row);
  TamaFirstRow = 0;
  TamaLastSumRow = 0;

  int32_t removed = 0;
  // Runs before any count or slot is used, because it moves entries. On a failed save it has put
  // them back, and the refresh ends here with TamaGridReady still 0.
  platform::Status status = TamaCodeZeroPurge(V.Shown.Subject(), removed);
  if (!status) return status;
  const int32_t count = TamaCount();
  TamaTotalsType& t = TamaTotals;
  // An empty book still marks its totals as due, so the account's stored figures go back to zero.
  if (count == 0) {
    TamaTotalsClear();
    V.TamaGridHeightRows = 2;
    V.TamaTopRow = 1;
    TamaGridWidthFit();
    V.KouzaTotalsDue = true;
    V.KouzaGenkinNew = V.KouzaMMFNew = V.KouzaSonekiNew = 0;
  } else if (SayaTamaMode == 1 && Closing()) {
    status = TamaPairViewBuild(row);
  } else if (Closing()) {
    // This path does not set KouzaTotalsDue: the totals of a closing depend on its period and must
    // not replace the account's own.
    status = TamaKessanShow();
  } else {
    // the period end: the chosen day, or the month's end up to today's trading day
    const int y = PeriodInt(V.YearText), m = PeriodInt(V.MonthText), d = PeriodInt(V.DayText);
    WorkDate = TradingDayOnOrBefore(platform::Today());
    if (TamaShiteibiKessan == 1 && EncodeDay(y, m, d) != 0) {
      TamaKimatuDate = EncodeDay(y, m, d);
    } else if (y == YearOf(WorkDate) && m == MonthOf(WorkDate)) {
      // In live quote mode the present end is kept while it still belongs to the current trading
      // day; it is replaced when unset, out of date or later than today's trading day.
      if (CurrentQuoteMode == 1) {
        if (TamaKimatuDate == 0 || WorkDate >= NextTradingDay(TamaKimatuDate) || TamaKimatuDate > WorkDate)
          TamaKimatuDate = WorkDate;
      } else {
        TamaKimatuDate = LatestDataDate > 0 ? LatestDataDate : WorkDate;
      }
    } else if (EncodeDay(y, m, 1) != 0) {
      // For a month other than the current one, the day box is refilled and the end becomes that
      // month's last trading day.
      TamaDayBoxFill(y, m, 0);
      TamaKimatuDate = MonthLastTradingDay(EncodeDay(y, m, 1));
    } else {
      TamaKimatuDate = WorkDate;
    }
    TamaKessanMode = 0;
    TamaTotalsClear();
    if (SayaTamaMode == 1) {
      // the pair book: its own sections; the account totals stay the plain book's
      status = TamaPairViewBuild(row);
      TamaGridReady = 1;
      return status;
    }
    {
      const TamaPstnIndexScope index;
      // The plain ledger takes entries of any date; TamaKimatuDate sets the bounds only for the
      // valuation list further down.
      for (int32_t k = 1; k <= count; ++k) {
        if (IsProvision(TamaRec(k))) continue;  // profit provisions stay out of the plain book
        TamaLineCalc(1, k, row);
      }
    }
    TamaGridRowAdd(1, row);
    // The row to keep in view lies five lines above the totals: with the totals on row 30 it is
    // 25, and in a short ledger it is never less than 1.
    TamaFirstRow = row;
    // the ledger opens on its latest lines, the totals and list under them
    V.TamaEndKeepRow = std::max(1, row - kTamaLatestLinesShown);
    Put(row, Name, "当期累計");
    TamaPeriodSummaryRow(row, "当期累計");
    // the account's totals are those of the whole ledger, before any list
    V.KouzaTotalsDue = true;
    V.KouzaGenkinNew = t.TamaGenkin;
    V.KouzaMMFNew = t.TamaFund + t.TamaHoshokin;
    V.KouzaSonekiNew = t.TamaRieki;
    TamaGridRowAdd(1, row);
    TamaLastSumRow = row;
    if (TamaViewFlags & 1) {
      status = TamaNearaiShow(row);
      TamaShowRows = std::min(TamaLastSumRow - TamaFirstRow + 5, 50);
      if (TamaLastSumRow - TamaFirstRow + 5 > 50) TamaFirstRow = TamaLastSumRow - 45;
      V.TamaGridHeightRows = TamaShowRows;
      V.TamaTopRow = TamaFirstRow;
    } else if (row > 39) {
      V.TamaGridHeightRows = 41;
      V.TamaTopRow = row - 36;
    } else {
      V.TamaGridHeightRows = row + 1;
      V.TamaTopRow = 1;
    }
    TamaGridWidthFit();
    TamaGrid.SetRowCount(TamaLastSumRow + 1);
  }
  // the totals are those of the book shown, kept with its own account
  if (V.KouzaTotalsDue && account >= 1 && account <= TamaAccountCount) {
    // Accounts count from 1 and the settings array from 0.
    KouzaRecordType& k = TeisuRec.Kouza[account - 1];
    // The totals are summed in 64 bits but stored in 32, so a sum beyond that range is held at the
    // limit instead of wrapping to a wrong sign.
    auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const int32_t genkin = clamp32(V.KouzaGenkinNew), mmf = clamp32(V.KouzaMMFNew),
                  soneki = clamp32(V.KouzaSonekiNew);
    // the settings file is written only when the totals change
    const bool changed = k.KouzaGenkin != genkin || k.KouzaMMF != mmf || k.KouzaSoneki != soneki;
    // Stored in memory on every refresh; the comparison has to be made before these lines
    // overwrite the old values.
    k.KouzaGenkin = genkin;
    k.KouzaMMF = mmf;
    k.KouzaSoneki = soneki;
    if (changed && !TeisuFilePath.empty())
      if (platform::Status st = TeisuSave(TeisuFilePath); !st && status) status = st;
  }
  TamaGridReady = 1;
  return status;
}
