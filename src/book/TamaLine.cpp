/*
 * Turns one book entry into a grid row and into its share of the running totals. TamaLineCalc
 * drives it: money codes go to MoneyLine, stock entries through StockCells and TamaSettleProfit to
 * the StockLine handler of their trade kind. TamaTotals is shared and carried from line to line,
 * so a pass starts with TamaTotalsClear and takes the lines in book order; codes that set a total
 * outright make that order matter. With show other than 1 the totals are booked without touching
 * the grid.
 */
#include "book/TamaLine.h"

#include "app/AppState.h"
#include "book/TamaSettle.h"
#include "platform/Status.h"
#include "book/TamaStore.h"
#include "platform/CodePage.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace tamacol;

// Kind 131 returns an empty name, so a caller that needs a word for it must supply its own, as the
// entry check does.
std::string TamaKubunNameGet(uint8_t kind) {
  switch (kind) {
    case 0: return "現物買";
    case 1: return "信用買";
    case 2: return "現物売";
    case 3: return "信用売";
    case 4: return "現物繋決裁";
    case 5: return "信用品渡";
    case 6: return "現物繋売";
    case 7: return "該当無";
    case 8: return "該当無８";
    case 9: return "空売買埋";
    case 10: return "該当無１０";
    case 11: return "空買売埋";
    case 32: return "該当無32";
    case 33: return "現引品受";
    case 34: return "該当無し";
    case 128: return "株券入庫";
    case 129: return "配当";
    case 130: return "株券出庫";
    case 131: return "";
    case 132: return "分割増資";
    case 133: return "配当調整";
    default: break;
  }
  if (kind >= 12 && kind <= 31) return "該当無 12..31";
  if (kind >= 35 && kind <= 127) return "該当無 35..127";
  return "該当無 133..255";
}

std::string TamaKindText(const TamaRecordType& r) { return r.Code <= 1000 ? std::string() : TamaKubunNameGet(r.Kubun); }

void TamaTotalsClear() { TamaTotals = TamaTotalsType{}; }

void TamaGridRowAdd(int n, int& row) { TamaGrid.AddRows(n, row); }

namespace {

std::string Num0(int64_t v, int w) { return FormatNum0(static_cast<double>(v), w); }
// An amount cell: empty for 0.
std::string Amt(int64_t v, int w) { return v == 0 ? std::string() : Num0(v, w); }
std::string PriceText(int64_t kabuka100, int w) { return FormatNum2(static_cast<double>(kabuka100) / 100.0, w); }

void Put(int row, int col, std::string text) { TamaGrid.Set(col, row, std::move(text)); }
const std::string& Text(int row, int col) { return TamaGrid.Cell(col, row); }

// Reads the choice back from the grid's heading row. The comparison is by exact text, so rewording
// the 約定日 heading would switch the counterpart cells to settlement dates.
bool SettlementDateShown() { return TamaGrid.Cell(Date, 0) != "約定日"; }

// One of the four links (ids) names `id`.
bool Names(const int32_t (&ids)[4], int32_t id) {
  // Free link slots hold 0. Without this test an entry numbered 0 would seem to be named by any
  // list with a free slot.
  if (id == 0) return false;
  for (int i = 0; i < 4; ++i)
    if (ids[i] == id) return true;
  return false;
}

// Null for number 0 and for a number that has no slot in the book, so callers test the result
// before reading the kind.
const TamaRecordType* Entry(int32_t id) {
  if (id == 0) return nullptr;
  const int32_t l = TamaPstnSlot(id);
  return l != 0 ? &TamaRec(l) : nullptr;
}

// Stops at the first free slot but prints the first number even when it is 0: {12, 15, 0, 9} gives
// 12,15.
std::string LinkList(const int32_t (&ids)[4]) {
  std::string s = std::to_string(ids[0]);
  for (int i = 1; i < 4 && ids[i] != 0; ++i) s += "," + std::to_string(ids[i]);
  return s;
}

// Keeps gaps inside the list visible: {12, 0, 9, 0} gives 12,0,9 and a list of zeros gives an
// empty text.
std::string LinkListToLast(const int32_t (&ids)[4]) {
  int last = -1;
  for (int i = 0; i < 4; ++i)
    if (ids[i] != 0) last = i;
  std::string s;
  for (int i = 0; i <= last; ++i) s += (i ? "," : "") + std::to_string(ids[i]);
  return s;
}

// The first term is widened so that the whole sum runs in 64 bits and four large counts cannot
// overflow.
int64_t Sum(const int32_t (&v)[4]) { return int64_t(v[0]) + v[1] + v[2] + v[3]; }

// The counterpart whose date and price the line shows, when it links back.
int32_t AitaiLine(const TamaRecordType& r) {
  // Gives the slot of entry id only if that entry links back to r, else 0. With viaRefFirst its
  // first delivery link must be r; otherwise any of its four delivery links (viaRef) or settlement
  // links will do.
  auto back = [&](int32_t id, bool viaRefFirst, bool viaRef) -> int32_t {
    const int32_t l = id ? TamaPstnSlot(id) : 0;
    if (l == 0) return 0;
    const TamaRecordType& o = TamaRec(l);
    if (viaRefFirst) return o.Ref[0] == r.Pstn ? l : 0;
    return Names(viaRef ? o.Ref : o.KesaiNo, r.Pstn) ? l : 0;
  };
  const auto kindOf = [](int32_t id) -> int {
    const TamaRecordType* o = Entry(id);
    return o ? o->Kubun : -1;
  };
  switch (r.Kubun) {
    case tama::ShinaWatashi: {
      // A purchase, deposit or split answers a delivery through its settlement links, a delivery
      // receipt through its delivery links.
      const int k = kindOf(r.Ref[0]);
      if (k == tama::GenbutsuKai || k == tama::KabukenNyuko || k == tama::BunkatsuZoushi)
        return back(r.Ref[0], false, false);
      if (k == tama::GenbikiShinaUke) return back(r.Ref[0], false, true);
      return 0;
    }
    case tama::GenbikiShinaUke: {
      if (r.Ref[0] != 0) {
        const int k = kindOf(r.Ref[0]);
        if (k == tama::GenbutsuUri || k == tama::KabukenShukko) return back(r.Ref[0], false, false);
        // Between a receipt and a delivery both sides must hold each other in the first delivery
        // link; a match further down the list shows no counterpart.
        if (k == tama::ShinaWatashi) return back(r.Ref[0], true, true);
        return 0;
      }
      // A receipt whose shares have not gone out yet shows the margin buy it took over instead.
      return kindOf(r.KesaiNo[0]) == tama::ShinyoKai ? back(r.KesaiNo[0], false, false) : 0;
    }
    case tama::ShinyoKai:
    case tama::ShinyoUri:
    case tama::KaraUriKaiUme:
    case tama::KaraKaiUriUme: {
      const int k = kindOf(r.KesaiNo[0]);
      bool match = false;
      // An opening may only face a close or delivery of its own side, and a close only an opening.
      // A link to any other kind shows no counterpart, even if it points back.
      if (r.Kubun == tama::ShinyoKai) match = k == tama::KaraKaiUriUme || k == tama::GenbikiShinaUke;
      if (r.Kubun == tama::ShinyoUri) match = k == tama::KaraUriKaiUme || k == tama::ShinaWatashi;
      if (r.Kubun == tama::KaraUriKaiUme) match = k == tama::ShinyoUri;
      if (r.Kubun == tama::KaraKaiUriUme) match = k == tama::ShinyoKai;
      return match ? back(r.KesaiNo[0], false, false) : 0;
    }
    case tama::GenbutsuKai:
    case tama::GenbutsuUri:
    case tama::KabukenNyuko:
    case tama::KabukenShukko:
    case tama::BunkatsuZoushi: {
      const int k = kindOf(r.KesaiNo[0]);
      // This must come before the cast below, which would turn the -1 of a missing entry into kind
      // 255.
      if (k < 0) return 0;
      if (tama::IsDeliveryKind(static_cast<uint8_t>(k))) return back(r.KesaiNo[0], true, true);
      return back(r.KesaiNo[0], false, false);
    }
    default:
      return 0;
  }
}

// The common cells of every shown line.
void CommonCells(int row, int32_t k) {
  // The reference is writable because numbering the row also stores the line number in the entry.
  TamaRecordType& r = TamaRec(k);
  if (!TamaLineNoHide) {
    // In this display mode the number is looked up from the position number, or taken as stored
    // for an entry without one. Otherwise the slot becomes the line number and is written back to
    // the entry.
    if (TamaDispMode & 2) {
      const int64_t line = r.Pstn != 0 ? TamaPstnFind(r.Pstn) : r.LineNo;
      Put(row, Line, FormatNum2(static_cast<double>(line), line > 1000 ? 4 : 3));
    } else {
      r.LineNo = k;
      Put(row, Line, FormatNum2(k, 3));
    }
  }
  Put(row, Date, DateToYymmdd(TamaUkewatashiMode == 1 ? r.UkewatashiDate : r.YakujoDate));
  Put(row, Code, std::to_string(r.Code));
  // The cut is made in Shift-JIS bytes before the conversion, since the same name has another
  // length in UTF-8. The mark is put in front afterwards and so takes none of the 20 bytes.
  std::string name = platform::SjisToUtf8(platform::CutSjisBytes(r.Name.Sjis(), 20));
  if ((r.Origin & 0x80) && TamaState.TamaHokokuMarkShow) name = "■" + name;
  Put(row, Name, name);
  Put(row, Kind, TamaKindText(r));
  Put(row, Pstn, std::to_string(r.Pstn));
  Put(row, LineNo, std::to_string(r.LineNo));
}

void MoneyLine(uint8_t show, int row, const TamaRecordType& r) {
  TamaTotalsType& t = TamaTotals;
  // For money codes Kabuka holds whole yen, not hundredths as in a stock price.
  const int64_t a = r.Kabuka;
  // Two sorts of code meet here. Deposits, withdrawals and transfers move the totals by the
  // amount, while codes such as 102, 103, 402, 501 to 504, 602 and 701 restate a total and discard
  // what had been summed up to this line. Codes 702 and 800 change no total and only show their
  // amount.
  switch (r.Code) {
    case 100: t.TamaGenkin += a; t.TamaShikin += a; t.TamaGankin += a; break;
    case 101: t.TamaGenkin -= a; t.TamaShikin -= a; t.TamaGankin -= a; break;
    case 102: t.TamaGankin = a; break;
    case 103: t.TamaGenkin = a; t.TamaShikin = a; break;
    // The adjustment is kept apart from the cash total; CashBalanceCell adds the two.
    case 104: t.TamaGenkinChosei = a; t.TamaShikin = a; break;
    case 105: t.TamaGenbutsuGaku = a; break;
    // With 50000, profit and real profit fall by 50000 and the principal rises by as much. Cash
    // stays as it is, because the money only changes its heading.
    case 200: t.TamaRieki -= a; t.TamaJitsuRieki -= a; t.TamaGankin += a; break;
    case 201: t.TamaRieki += a; t.TamaGankin -= a; break;
    case 300: t.TamaFund += a; t.TamaShikin += a; t.TamaRieki += a; break;
    case 400: case 410: case 420: case 430: t.TamaFund += a; t.TamaGenkin -= a; break;
    case 401: case 411: case 421: case 431: t.TamaFund -= a; t.TamaGenkin += a; break;
    case 402: t.TamaFund = a; break;
    case 500: t.TamaGenkin -= a; t.TamaShikin -= a; t.TamaRieki -= a; break;
    case 501: t.TamaTesuryoRuikei = a; break;
    case 502: t.TamaShohizeiRuikei = a; break;
    case 503: t.TamaKanrihiRuikei = a; break;
    case 504: t.TamaZeiRuikei = a; break;
    case 600: t.TamaHoshokin += a; t.TamaGenkin -= a; break;
    case 601: t.TamaHoshokin -= a; t.TamaGenkin += a; break;
    case 602: t.TamaHoshokin = a; break;
    case 701: t.TamaRieki = a; break;
    default: break;
  }
  // The totals above must be booked before this return, as a pass without display still needs
  // them.
  if (show != 1) return;
  Put(row, SayaNo, "");
  Put(row, Price, "");
  Put(row, Shares, "");
  if (a == 0) return;
  bool emptyCashWhenNone = false;
  switch (r.Code) {
    case 100: case 101: {
      const std::string s = Num0(r.Code == 100 ? a : -a, 12);
      Put(row, Cash, s); Put(row, Funds, s); Put(row, Principal, s);
      break;
    }
    case 102: Put(row, Principal, Num0(a, 11)); emptyCashWhenNone = true; break;
    case 103: case 104: Put(row, Cash, Num0(a, 12)); emptyCashWhenNone = true; break;
    case 105: Put(row, Holdings, Num0(a, 11)); emptyCashWhenNone = true; break;
    case 402: Put(row, Fund, Num0(a, 11)); emptyCashWhenNone = true; break;
    case 501: Put(row, Commission, Num0(a, 8)); emptyCashWhenNone = true; break;
    case 502: Put(row, ConsumptionTax, Num0(a, 6)); emptyCashWhenNone = true; break;
    case 503: Put(row, KanriKinri, Num0(a, 7)); emptyCashWhenNone = true; break;
    case 504: Put(row, Taxes, Num0(a, 6)); emptyCashWhenNone = true; break;
    case 602: Put(row, Hoshokin, Num0(-a, 10)); emptyCashWhenNone = true; break;
    case 701: Put(row, Profit, Num0(a, 11)); emptyCashWhenNone = true; break;
    case 702: Put(row, Profit, "(" + Num0(a, 11) + ")"); emptyCashWhenNone = true; break;
    case 800: Put(row, Principal, Num0(a, 11)); break;
    case 200: {
      Put(row, Funds, Num0(a, 12)); Put(row, Profit, Num0(-a, 12)); Put(row, Principal, Num0(a, 12));
      Put(row, RealProfit, Text(row, Profit));
      break;
    }
    case 201: Put(row, Funds, Num0(a, 12)); Put(row, Profit, Num0(a, 12)); Put(row, Principal, Num0(-a, 12)); break;
    case 300: {
      const std::string s = Num0(a, 11);
      Put(row, Fund, s); Put(row, Funds, s); Put(row, Profit, s);
      break;
    }
    case 400: case 410: case 420: case 430:
      // Funds copies the text of the Cash cell, so Cash has to be put first. The same holds
      // wherever a cell is filled through Text.
      Put(row, Fund, Num0(a, 11)); Put(row, Cash, Num0(-a, 12)); Put(row, Funds, Text(row, Cash)); break;
    case 401: case 411: case 421: case 431:
      Put(row, Fund, Num0(-a, 11)); Put(row, Cash, Num0(a, 12)); Put(row, Funds, Text(row, Cash)); break;
    case 500: {
      const std::string s = Num0(-a, 12);
      Put(row, Cash, s); Put(row, Funds, s); Put(row, Profit, s);
      break;
    }
    case 600: Put(row, Hoshokin, Num0(r.Kabuka, 10)); Put(row, Cash, Num0(-a, 12)); Put(row, Funds, Text(row, Cash)); break;
    case 601: Put(row, Hoshokin, Num0(-a, 10)); Put(row, Cash, Num0(a, 12)); Put(row, Funds, Text(row, Cash)); break;
    default: break;
  }
  if (emptyCashWhenNone && TamaTotals.TamaGenkin == 0) Put(row, Cash, "");
}

// The base is a divisor, so callers test their costs before asking for a rate. A profit of 5000 on
// a base of 200000 is 2.5 percent.
std::string RateText(int64_t q, int64_t base, bool twoDecimals) {
  const double rate = static_cast<double>(q) / static_cast<double>(base) * 100.0;
  return (twoDecimals ? FormatNum2(rate, 6) : FormatNum1R(rate, 6)) + "%";
}

// The link status cells and the counterpart of a stock line in the plain book.
void LinkCells(int row, int32_t k) {
  const TamaRecordType& r = TamaRec(k);
  const TamaLinkStatus st = TamaLinkStatusOf(k);
  // The link text reaches the row only when something is wrong with it; a fully linked entry shows
  // no numbers here.
  std::string shown = st.Fault ? st.Text : std::string();
  if (r.KozaKubun & 1) shown = "特" + shown;
  Put(row, LinkStatus, shown);
  if (const int32_t o = AitaiLine(r); o != 0) TamaAitaiCellsSet(row, o, k);
  bool short_ = false;
  // A delivery or receipt that has a delivery link is measured by its delivery volumes, other
  // entries by their settlement volumes.
  const bool viaRef = (r.Kubun == tama::ShinaWatashi || r.Kubun == tama::GenbikiShinaUke) && r.Ref[0] != 0;
  if (viaRef)
    short_ = Sum(r.RefVol) != r.Kabusu;
  else if (r.KesaiNo[0] != 0)
    short_ = Sum(r.KesaiVol) != r.Kabusu;
  // Appended to what the cell already holds: a sale of 1000 linked to 12 and 15 for 300 and 200
  // reads 12,15(未500)未決裁. Entries without a link do not get here, so their 未決裁 is not doubled.
  if (short_) Put(row, LinkStatus, Text(row, LinkStatus) + "未決裁");
  Put(row, FixedBalance, Num0(r.KozaZandakaKotei, 12));
}

}  // namespace

void TamaAitaiCellsSet(int row, int32_t l, int32_t) {
  const TamaRecordType& o = TamaRec(l);
  Put(row, AitaiDate, DateToYymmdd(SettlementDateShown() ? o.UkewatashiDate : o.YakujoDate));
  Put(row, AitaiPrice, o.Kabuka == 0 ? std::string() : PriceText(o.Kabuka, 7));
}

// Builds the text in two halves: the settlement links first and, for deliveries and receipts only,
// the delivery links after a slash. Fault is set as soon as either half is missing, unanswered or
// short of shares.
TamaLinkStatus TamaLinkStatusOf(int32_t k) {
  const TamaRecordType& r = TamaRec(k);
  TamaLinkStatus st;
  const uint8_t kind = r.Kubun;
  const bool delivery = tama::IsDeliveryKind(kind);
  if (r.KesaiNo[0] < 1) {
    // Dividends and their adjustments have nothing to settle, so a missing link is no fault for
    // them.
    if (kind != tama::Haitou && kind != tama::HaitouChosei) {
      st.Text = "未決裁";
      st.Fault = true;
    }
  } else {
    const TamaRecordType* l = Entry(r.KesaiNo[0]);
    const uint8_t lk = l ? l->Kubun : 0xFF;
    // The back link is tested for a delivery kind only when its first link is a margin opening,
    // and for a margin opening only when that link is a delivery kind. For the remaining kinds it
    // is tested whatever the link points to.
    bool check = true;
    if (delivery) check = l && tama::IsMarginOpening(lk);
    else if (tama::IsMarginOpening(kind)) check = l && tama::IsDeliveryKind(lk);
    if (check) {
      // A delivery kind keeps its margin side in KesaiNo and its share side in Ref, so a cash
      // entry has to look for itself in Ref.
      const bool viaRef = l && tama::IsDeliveryKind(lk) && !delivery && !tama::IsMarginOpening(kind);
      if (!l || !Names(viaRef ? l->Ref : l->KesaiNo, r.Pstn)) {
        st.Text = "相対不可";
        st.Fault = true;
      }
    }
    if (st.Text != "相対不可") {
      st.Text = LinkList(r.KesaiNo);
      const int64_t open = int64_t(r.Kabusu) - Sum(r.KesaiVol);
      if (open != 0) {
        st.Text += "(未" + std::to_string(open) + ")";
        st.Fault = true;
      }
    }
  }
  if (delivery) {
    if (r.Ref[0] != 0) {
      const TamaRecordType* l = Entry(r.Ref[0]);
      const bool back = l && Names(tama::IsDeliveryKind(l->Kubun) ? l->Ref : l->KesaiNo, r.Pstn);
      if (!back) {
        st.Text = st.Text.empty() ? "Ref不可" : st.Text + "/Ref不可";
        st.Fault = true;
      }
      // The text itself tells whether the step above failed. The numbers are added only if it did
      // not, so no other part of the text may contain the letters Ref.
      if (st.Text.find("Ref") == std::string::npos) {
        st.Text += "/" + LinkList(r.Ref);
        const int64_t open = int64_t(r.Kabusu) - Sum(r.RefVol);
        if (open != 0) {
          st.Text += "(未" + std::to_string(open) + ")";
          st.Fault = true;
        }
      }
    } else {
      st.Text += "/未";
      st.Fault = true;
    }
  }
  return st;
}

namespace {

// The totals and cells of one stock entry by its trade kind: own amount and
// fees, the costs the settlement found (TamaSettleResult), the line's profit
// P and real profit Q.
struct StockLine {
  // The object is filled by position from the braces in TamaLineCalc, so these first five members
  // must keep their order. The amounts below are copied from r and sr at that moment, which is why
  // the settlement result has to be ready before the object is made.
  const TamaRecordType& r;
  const TamaSettleResultType& sr;
  TamaTotalsType& t;
  const bool cells;
  const int row;
  const int64_t s = r.Kabusu;
  const int64_t A = TamaLineAmountOf(r.Kabuka, s);
  const int64_t T = r.Tesuryo, Z = r.Shohizei, M = r.Kanrihi, I = r.Kinri, R = r.TorihikiTax, J = r.JotoTax;
  // K values belong to the entries this line settles, D values to the counterpart of a delivery, S
  // values to the margin side.
  const int64_t Kc = sr.KesaiCost, KT = sr.Kesai.Tesuryo, KZ = sr.Kesai.Shohizei;
  const int64_t KM = sr.Kesai.Kanrihi, KI = sr.Kesai.Kinri;
  const int64_t Dc = sr.RefCost, DT = sr.RefFees.Tesuryo, DZ = sr.RefFees.Shohizei, DM = sr.RefFees.Kanrihi,
                DI = sr.RefFees.Kinri;
  const int64_t ST = sr.Sinyo.Tesuryo, SZ = sr.Sinyo.Shohizei, SM = sr.Sinyo.Kanrihi, SI = sr.Sinyo.Kinri;
  int64_t P = 0, Q = 0;

  // Every stock entry's own fees and taxes into the running sums.
  void FeeTotals() {
    t.TamaTesuryoRuikei += T;
    t.TamaShohizeiRuikei += Z;
    t.TamaKanrihiRuikei += M + I;
    t.TamaZeiRuikei += R + J;
  }
  void FeeCells() {
    Put(row, Commission, Amt(T, 8));
    Put(row, ConsumptionTax, Amt(Z, 6));
  }
  void TaxCells() {
    Put(row, KanriKinri, Amt(M + I, 7));
    Put(row, Taxes, Amt(R + J, 6));
  }
  void ByKind() {
    // A kind without a handler, such as TsunagiUri, adds its fees through FeeTotals and changes
    // nothing else.
    switch (r.Kubun) {
      case tama::GenbutsuKai: return GenbutsuKai();
      case tama::ShinyoKai: return ShinyoOpen();
      case tama::ShinyoUri: return ShinyoOpen();
      case tama::GenbutsuUri: return GenbutsuUri();
      case tama::ShinaWatashi: return ShinaWatashi();
      case tama::KaraUriKaiUme: return KaraUme();
      case tama::KaraKaiUriUme: return KaraUme();
      case tama::GenbikiShinaUke: return GenbikiShinaUke();
      case tama::RiekiCharge: return RiekiCharge();
      case tama::KabukenNyuko: return KabukenNyuko();
      case tama::Haitou: return Haitou();
      case tama::HaitouChosei: return Haitou();
      case tama::KabukenShukko: return KabukenShukko();
      case tama::BunkatsuZoushi: return BunkatsuZoushi();
      default: return;
    }
  }

  // 現物買
  void GenbutsuKai() {
    t.TamaGenbutsuKabusu += s;
    t.TamaGenbutsuKaiKabusu += s;
    t.TamaGenbutsuGaku += A;
    t.TamaTesuryoKei += T;
    t.TamaShohizeiKei += Z;
    // Buying 100000 with fees of 550 books a loss of 550 at once; cash and funds fall by 100550
    // and holdings rise by 100000.
    P = -(T + Z);
    t.TamaRieki += P;
    t.TamaGenkin += P - A;
    t.TamaShikin += P - A;
    if (cells) {
      Put(row, Holdings, Amt(A, 11));
      Put(row, Cash, Amt(P - A, 12));
      Put(row, Funds, Text(row, Cash));
      Put(row, Profit, Amt(P, 12));
      FeeCells();
      Put(row, Expenses, Amt(T + Z, 6));
    }
  }

  // 信用買 and 信用売
  void ShinyoOpen() {
    const bool buy = r.Kubun == tama::ShinyoKai;
    (buy ? t.TamaShinyoKaiKabusu : t.TamaShinyoUriKabusu) += s;
    // The margin balance is signed: buys add, sells subtract. No cash or profit moves at the
    // opening; its fees are charged by the line that closes, delivers or receives it.
    t.TamaShinyoGaku += buy ? A : -A;
    t.TamaTesuryoKei += T;
    t.TamaShohizeiKei += Z;
    if (cells) {
      Put(row, Margin, Amt(buy ? A : -A, 11));
      FeeCells();
      Put(row, Expenses, Amt(T + Z, 6));
    }
  }

  // 現物売
  void GenbutsuUri() {
    t.TamaGenbutsuGaku -= Kc;
    t.TamaGenbutsuKabusu -= s;
    t.TamaTesuryoKei += T;
    t.TamaShohizeiKei += Z;
    t.TamaZeiKei += R + J;
    // Holdings fall by the cost of the shares, while cash rises by the net proceeds.
    const int64_t N = A - (T + Z + I + R + J);
    t.TamaGenkin += N;
    t.TamaShikin += N;
    // Without a known cost the profit stays 0, since the whole proceeds would otherwise count as
    // gain.
    P = Kc != 0 ? N - Kc : 0;
    t.TamaRieki += P;
    // The buying fees were already booked as a loss on the purchase line, so only real profit
    // takes them off again. Proceeds of 120000 less fees of 600, a cost of 100000 and buying fees
    // of 550 give P 19400 and Q 18850.
    Q = P - (KT + KZ);
    t.TamaJitsuRieki += Q;
    if (cells) {
      Put(row, Holdings, Amt(-Kc, 11));
      Put(row, Cash, Amt(N, 12));
      Put(row, Funds, Text(row, Cash));
      Put(row, Profit, Amt(P, 12));
      Put(row, RealProfit, Amt(Q, 12));
      if (Kc != 0) Put(row, Rate, RateText(Q, KT + KZ + Kc, false));
      FeeCells();
      Put(row, Taxes, Amt(R + J, 6));
      Put(row, Expenses, Amt(T + Z + R + J, 6));
    }
  }

  // 信用品渡
  void ShinaWatashi() {
    t.TamaGenbutsuKabusu -= s;
    t.TamaShinyoUriKabusu -= s;
    // A margin sell entered the balance as a minus, so ending it adds.
    t.TamaShinyoGaku += A;
    t.TamaTesuryoKei += T;
    t.TamaShohizeiKei += Z;
    t.TamaKanrihiKei += M + I;
    t.TamaZeiKei += R + J;
    // The opening's fees KT and KZ are paid here because the margin sell itself moved no cash.
    const int64_t N = A - (KT + KZ + T + Z + M + I + R + J);
    P = N - Dc;
    t.TamaRieki += P;
    // Shares taken up by a 現引品受 bring only its commission and tax: its
    // margin costs and those of the margin buy behind it stand on its own line.
    Q = P - (DT + DZ) - (DM + DI - sr.RefReceiptKanriKinri);
    t.TamaJitsuRieki += Q;
    t.TamaGenbutsuGaku -= Dc;
    t.TamaGenkin += N;
    t.TamaShikin += N;
    if (cells) {
      Put(row, Margin, Amt(A, 11));
      Put(row, Holdings, Amt(-Dc, 11));
      Put(row, Cash, Amt(N, 12));
      Put(row, Funds, Text(row, Cash));
      Put(row, Profit, Amt(P, 12));
      Put(row, RealProfit, Amt(Q, 12));
      const int64_t D = DT + DZ + Dc + DM + DI + ST + SZ + SM + SI;
      if (D != 0) Put(row, Rate, RateText(Q, D, true));
      Put(row, Commission, Amt(T, 8));
      Put(row, ConsumptionTax, Amt(Z, 7));
      TaxCells();
      Put(row, Expenses, Amt(T + Z + M + I + R + J, 6));
    }
  }

  // 空売買埋 and 空買売埋
  void KaraUme() {
    const bool shortClose = r.Kubun == tama::KaraUriKaiUme;
    if (shortClose) {
      // A close takes the opening's cost Kc out of the margin balance, not its own amount; the gap
      // between the two is the profit.
      t.TamaShinyoUriKabusu -= s;
      t.TamaShinyoGaku += Kc;
      // Sold at 500000 and bought back at 450000, with own fees of 600, opening fees of 500 and
      // 400 of other costs, P is 48500.
      P = Kc - A - (T + Z) - (KT + KZ) - M - I - R - J;
    } else {
      t.TamaShinyoKaiKabusu -= s;
      t.TamaShinyoGaku -= Kc;
      P = A - (T + Z + I + R + J) - Kc - M - KZ - KT;
    }
    t.TamaTesuryoKei += T;
    t.TamaShohizeiKei += Z;
    t.TamaKanrihiKei += M + I;
    t.TamaZeiKei += R + J;
    // The opening booked no fees as a loss, so profit and real profit do not differ here.
    Q = P;
    t.TamaRieki += P;
    t.TamaJitsuRieki += Q;
    // Only the difference reaches cash, since no shares were paid for at either end.
    t.TamaGenkin += P;
    t.TamaShikin += P;
    if (cells) {
      Put(row, Margin, Amt(shortClose ? Kc : -Kc, 11));
      Put(row, Cash, Amt(P, 12));
      Put(row, Funds, Text(row, Cash));
      Put(row, Profit, Amt(P, 12));
      Put(row, RealProfit, Amt(Q, 12));
      if (KT + KZ + Kc != 0) Put(row, Rate, RateText(Q, KT + KZ + Kc, false));
      FeeCells();
      TaxCells();
      Put(row, Expenses, Amt(T + Z + M + I + R + J, 6));
    }
  }

  // 現引品受
  void GenbikiShinaUke() {
    // The shares change from a margin buy into cash holdings, so count and amount leave one side
    // and enter the other. This is also where the purchase is finally paid.
    t.TamaGenbutsuKabusu += s;
    t.TamaShinyoKaiKabusu -= s;
    t.TamaGenbutsuGaku += A;
    t.TamaTesuryoKei += T;
    t.TamaShohizeiKei += Z;
    t.TamaKanrihiKei += M + I;
    t.TamaZeiKei += R + J;
    t.TamaGenkin -= A + (T + Z) + (M + I) + (KT + KZ);
    const int64_t F = -A - (T + Z) - (KT + KZ) - (M + I) + (R + J);
    t.TamaShikin += F;
    // With own fees of 300, margin costs of 2000 and opening fees of 550, P is -2850 and Q is
    // -2550.
    P = -(T + Z) - (M + I) - (KT + KZ);
    t.TamaRieki += P;
    // The margin costs end here; the receipt's own fees go with the later sale.
    Q = -(M + I) - (KT + KZ);
    t.TamaJitsuRieki += Q;
    t.TamaShinyoGaku -= A;
    if (cells) {
      // The balance has been reduced in either mode; only the cell depends on TamaKessanMode.
      if (TamaKessanMode) Put(row, Margin, Amt(-A, 11));
      Put(row, Holdings, Amt(A, 11));
      Put(row, Cash, Amt(F, 12));
      Put(row, Funds, Text(row, Cash));
      Put(row, Profit, Amt(P, 12));
      Put(row, RealProfit, Amt(Q, 12));
      Put(row, Commission, Amt(T, 8));
      Put(row, ConsumptionTax, Amt(Z, 7));
      TaxCells();
      Put(row, Expenses, Amt(T + Z + M + I + R + J, 6));
    }
  }

  // the profit charge
  void RiekiCharge() {
    // Kabuka is used as a yen amount here, without the division by 100 that dividends need.
    const int64_t a = r.Kabuka;
    t.TamaGenkin -= a;
    t.TamaShikin -= a;
    t.TamaRieki -= a;
    P = -a;
    if (cells) {
      Put(row, Cash, Amt(-a, 12));
      Put(row, Funds, Text(row, Cash));
      Put(row, Profit, Text(row, Cash));
      Put(row, RealProfit, Text(row, Cash));
    }
  }

  // 株券入庫
  void KabukenNyuko() {
    t.TamaGenbutsuKabusu += s;
    t.TamaGenbutsuGaku += A;
    t.TamaTesuryoKei += T;
    t.TamaShohizeiKei += Z;
    t.TamaKanrihiKei += M + I;
    t.TamaGenkin -= T + Z;
    P = -(T + Z);
    t.TamaRieki += P;
    // Shares brought in raise the principal by their amount; cash pays only the fees.
    t.TamaGankin += A;
    if (cells) {
      Put(row, Holdings, Amt(A, 11));
      Put(row, Cash, Amt(-(T + Z), 12));
      Put(row, Profit, Text(row, Cash));
      Put(row, Principal, Text(row, Holdings));
      FeeCells();
      Put(row, Expenses, Amt(T + Z, 6));
    }
  }

  // 配当 and 配当調整
  void Haitou() {
    // The integer division drops a part below one yen: 12345 becomes 123.
    const int64_t d = r.Kabuka / 100;
    // An adjustment takes back a dividend, so its sign is turned; an adjustment entered as
    // negative raises cash.
    const int64_t v = r.Kubun == tama::Haitou ? d : -d;
    t.TamaGenkin += v;
    t.TamaShikin += v;
    P = Q = v;
    t.TamaRieki += v;
    t.TamaJitsuRieki += v;
    if (cells) {
      Put(row, Price, "");
      Put(row, Shares, "");
      Put(row, Cash, Amt(v, 12));
      Put(row, Funds, Text(row, Cash));
      Put(row, Profit, Text(row, Cash));
      Put(row, RealProfit, Text(row, Cash));
    }
  }

  // 株券出庫
  void KabukenShukko() {
    // Mirrors 株券入庫: holdings drop by the cost it settles, principal by its amount.
    t.TamaGenbutsuKabusu -= s;
    t.TamaGenbutsuGaku -= Kc;
    t.TamaGankin -= A;
    t.TamaTesuryoKei += T;
    t.TamaShohizeiKei += Z;
    t.TamaKanrihiKei += KM + KI + M + I;
    t.TamaGenkin -= T + Z + R + J;
    t.TamaShikin -= T + Z + R + J;
    // No sale money comes in, but the gain over cost is still booked: 120000 against a cost of
    // 100000 with fees of 600 gives 19400. Cash moves by the fees and taxes alone.
    P = Q = A - Kc - T - Z - R - J;
    t.TamaRieki += P;
    t.TamaJitsuRieki += Q;
    if (cells) {
      Put(row, Holdings, Amt(-Kc, 11));
      Put(row, Cash, Amt(-(T + Z + R + J), 12));
      Put(row, Funds, Text(row, Cash));
      Put(row, Profit, Amt(P, 12));
      Put(row, RealProfit, Amt(Q, 12));
      if (KT + KZ + Kc != 0) Put(row, Rate, RateText(Q, KT + KZ + Kc, false));
      Put(row, Principal, Amt(-A, 12));
      FeeCells();
      Put(row, Taxes, Amt(R + J, 6));
      Put(row, Expenses, Amt(T + Z + R + J, 6));
    }
  }

  // 分割増資
  void BunkatsuZoushi() {
    t.TamaGenbutsuKabusu += s;
    t.TamaGenbutsuGaku += A;
    t.TamaTesuryoKei += T;
    t.TamaShohizeiKei += Z;
    t.TamaKanrihiKei += KM + KI + M + I;
    t.TamaGenkin -= T + Z;
    t.TamaShikin -= T + Z;
    // Split shares enter with their own amount on both holdings and principal, so that amount is
    // no profit.
    t.TamaGankin += A;
    P = -(T + Z);
    t.TamaRieki += P;
    if (cells) {
      Put(row, Holdings, Amt(A, 11));
      Put(row, Cash, Amt(-(T + Z), 12));
      Put(row, Funds, Amt(-(T + Z), 12));
      Put(row, Profit, Amt(P, 12));
      Put(row, Principal, Amt(A, 12));
      FeeCells();
      Put(row, Expenses, Amt(T + Z, 6));
    }
  }
};

// The cells of a stock line before its totals: pair number, price, links
// and shares; in the plain book its link status and counterpart too. False
// in the pair book, whose lines end there.
bool StockCells(int row, int32_t k) {
  const TamaRecordType& r = TamaRec(k);
  // The pair number packs two parts into one value: 2003 is shown as 2-003.
  Put(row, SayaNo, PadLeft(std::to_string(r.SayaNo / 1000) + "-" + ZeroPad3(r.SayaNo % 1000), 5));
  // The sign is turned as in Haitou. That handler blanks the price cell later, so this price stays
  // visible only in the pair book.
  int64_t price = r.Kubun == tama::HaitouChosei ? -int64_t(r.Kabuka) : int64_t(r.Kabuka);
  // In the pair book a delivery on the sell leg shows the price of the receipt it is linked to,
  // when that receipt belongs to another pair.
  if (SayaTamaMode == 1 && r.Kubun == tama::ShinaWatashi && r.Code == TamaState.SayaSellLegCode &&
      r.Code != TamaState.SayaBuyLegCode) {
    if (const TamaRecordType* o = Entry(r.Ref[0]); o && o->Kubun == tama::GenbikiShinaUke && o->SayaNo != r.SayaNo)
      price = o->Kabuka;
  }
  Put(row, Price, PriceText(price, 7));
  if (TamaAitaiShosai) {
    Put(row, KesaiLinks, LinkListToLast(r.KesaiNo));
    Put(row, RefLinks, LinkListToLast(r.Ref));
    // The width grows with the text, 8 for each character and 8 spare: 12,15 asks for 48.
    for (int c : {KesaiLinks, RefLinks})
      TamaGrid.WidenCol(c, 8 * static_cast<int>(Text(row, c).size()) + 8);
  }
  Put(row, Shares, Num0(r.Kabusu, 6));
  if (SayaTamaMode == 1) return false;  // the pair book shows no totals
  LinkCells(row, k);
  return true;
}

void CashBalanceCell(int row) { Put(row, CashBalance, Amt(TamaTotals.TamaGenkin + TamaTotals.TamaGenkinChosei, 12)); }

}  // namespace

void TamaLineCalc(uint8_t show, int32_t k, int& row) {
  // Slots up to two past the count are accepted; outside that range no row is added and no total
  // changes.
  if (k < 1 || k > TamaCount() + 2) return;
  const TamaRecordType& r = TamaRec(k);
  if (show == 1) {
    TamaGridRowAdd(1, row);
    CommonCells(row, k);
  }
  if (r.Code < 1001) {
    MoneyLine(show, row, r);
    if (show == 1) CashBalanceCell(row);
    return;
  }
  // In the pair book a shown stock line ends here, before any total is booked.
  if (show == 1 && !StockCells(row, k)) return;

  // Fills TamaSettleResult for this entry. It must run before StockLine is made, or the line would
  // be booked with the costs of another entry.
  TamaSettleProfit(k);
  StockLine line{r, TamaSettleResult, TamaTotals, show == 1, row};
  line.FeeTotals();
  line.ByKind();
  // Comes last so that the balance includes this line.
  if (show == 1) CashBalanceCell(row);
}
