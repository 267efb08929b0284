/*
 * Builds the pair book, which shows records sharing a pair number as closed or open trades with
 * spreads, profit, fees and yearly rates. TamaPairViewBuild sets the period and sizes the grid;
 * TamaPairBookShow sorts the records, groups them and runs four sections in order. PairShow works
 * out a role for a record from the two current leg codes, and the line routine of that role writes
 * cells and adds to the Build sums. Shares still open go through NearaiLine, which values them as
 * if closed. The closing block comes last because it reads the results the earlier sections
 * stored.
 */
#include "book/TamaPair.h"

#include <algorithm>
#include <array>
#include <climits>
#include <vector>
#include <cmath>
#include <unordered_map>

#include "app/AppState.h"
#include "book/TamaLine.h"
#include "book/TamaSettle.h"
#include "book/TamaSort.h"
#include "book/TamaStore.h"
#include "book/TamaViewBase.h"
#include "chart/ChartQuote.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace tamacol;

namespace {

// A leg whose stock is not in the stock list has no trading unit to count its
// units by: the user is told, once per stock and view.
void UnlistedLegTell(const TamaRecordType& r) {
  // The whole text serves as the key for telling once, so a change to its wording also changes
  // what counts as the same message.
  const std::string text =
      "この銘柄コード(" + std::to_string(r.Code) + platform::SjisToUtf8(r.Name.Sjis()) + "はありません";
  for (const auto& m : TamaViewState.Messages)
    if (m.Text == text) return;
  TamaViewState.Messages.push_back({text, "銘柄検索結果"});
}

// A price the view could not read: shown as 0, and told once, naming the file and why.
void UnreadPriceTell(int32_t code, const std::string& why) {
  // The reason is part of the text compared below, so one stock can give a second message when it
  // fails for a different reason.
  const std::string text = "銘柄 " + std::to_string(code) + " の株価を読めません（" + why + "）。\r値洗いではこの銘柄の時価を 0 としています。";
  for (const auto& m : TamaViewState.Messages)
    if (m.Text == text) return;
  TamaViewState.Messages.push_back({text, "株価"});
}

}  // namespace

namespace {

// A period box as typed (full-width digits as the input method types them).
bool TypedInt(const std::string& text, int32_t& v) {
  // On failure v keeps its old value, so callers test the return value before they use the number.
  const platform::Result<int64_t> r = ReadNumber(text, "", 0, 99999);
  if (r) v = static_cast<int32_t>(r.Value());
  return bool(r);
}

TamaViewStateType& V = TamaViewState;

// ---- cells ---------------------------------------------------------------------------------

std::string Num0(int64_t v, int w) { return FormatNum0(static_cast<double>(v), w); }
// Zero gives an empty cell here, while Num0 prints the zero. Line rows mostly use this form for
// fees, and the section totals use Num0.
std::string Amt(int64_t v, int w) { return v == 0 ? std::string() : Num0(v, w); }
// Takes row before column, the reverse of TamaGrid.Set and TamaGrid.Cell. Swapped arguments would
// still compile, since both are int.
void Put(int row, int col, std::string text) { TamaGrid.Set(col, row, std::move(text)); }
void Append(int row, int col, const std::string& text) { TamaGrid.Set(col, row, TamaGrid.Cell(col, row) + text); }
// An open line of the open-pairs section: "未決裁" once, also when the line
// said so already for want of a link.
void OpenMark(int row) {
  // Compares just the end of the cell, because the status may carry other text in front of the
  // mark.
  const std::string& t = TamaGrid.Cell(LinkStatus, row);
  const std::string mark = "未決裁";
  if (t.size() >= mark.size() && t.compare(t.size() - mark.size(), mark.size(), mark) == 0) return;
  Append(row, LinkStatus, mark);
}
std::string Percent(double v) { return FormatNum1R(v, 6) + "%"; }
// The thousands are the part before the dash: 12003 becomes "12-003". Zero stands for no pair and
// gives an empty text.
std::string PairNoText(int32_t n) {
  if (n == 0) return {};
  return PadLeft(std::to_string(n / 1000) + "-" + ZeroPad3(n % 1000), 5);
}
// Trunc(net / funds / days × 365.25 × 100)
double Annual(int64_t net, double funds, int64_t days) {
  // Divides by funds and days, so the callers rule out zero for both first. A net of 5000 on funds
  // of 100000 over 73 days is 25.017 before truncation and gives 25. Losses are cut toward zero as
  // well.
  return std::trunc(static_cast<double>(net) / funds / static_cast<double>(days) * 365.25 * 100.0);
}
// price (yen × 100) × shares / 100, rounded to the yen, halves to the even yen
int64_t RoundedAmount(int64_t price100, int64_t shares) {
  // Works in integers so that exact halves are seen: 100.50 × 1 gives q 100 and r 50 and stays
  // 100, while 101.50 × 1 gives q 101, which is odd, and becomes 102. A negative remainder is
  // first moved into 0..99, so -1.50 turns into q -2 and r 50 and stays -2.
  const int64_t num = price100 * shares;
  int64_t q = num / 100, r = num % 100;
  if (r < 0) r += 100, --q;
  if (r > 50 || (r == 50 && (q & 1))) ++q;
  return q;
}
// Drops the fraction of a yen, unlike RoundedAmount: 100.50 × 3 gives 301 here and 302 there. The
// two are not interchangeable without changing the profits shown.
int64_t AmountOf(int64_t price100, int64_t n) { return price100 * n / 100; }  // Trunc(P / 100 × n)
// Turns a yen amount into hundredths of a thousand yen, rounding a half up for positive amounts:
// 123456 gives 12346, which the cells print as 123.46 after dividing by 100.
int64_t FigureOf(int64_t a) { return static_cast<int64_t>(std::trunc(static_cast<double>(a) / 10.0 + 0.5)); }

// Follows a link id to its record. An id of 0 means no link and slot 0 means not found; both give
// null, so callers test the pointer. The result points into the record store, and sorting the
// records while holding it would leave it on another record.
const TamaRecordType* Entry(int32_t id) {
  if (id == 0) return nullptr;
  const int32_t l = TamaPstnSlot(id);
  return l ? &TamaRec(l) : nullptr;
}
// The stored name is Shift-JIS and the literals here are UTF-8, hence the conversion before the
// exact comparison.
bool IsPrincipal(const TamaRecordType& r) {
  if (r.Code >= 1000) return false;
  const std::string name = platform::SjisToUtf8(r.Name.Sjis());
  return name == "鞘取元金" || name == "鞘取元金元入";
}
// Finds which of a record's four links names the given id; the volume array beside it holds the
// shares under the same index. Empty slots are passed over, so an id of 0 gives -1 and cannot
// match an unused slot.
int SlotNaming(const int32_t (&ids)[4], int32_t id) {
  for (int i = 0; i < 4; ++i)
    if (ids[i] != 0 && ids[i] == id) return i;
  return -1;
}

// ---- the build's state ---------------------------------------------------------------------

struct Fees4 {
  // Kanrihi and Kinri are kept as one sum, and so are the two taxes, to match the grid's columns.
  // The fields are 64-bit because they gather many 32-bit record values.
  int64_t Tesuryo = 0, Shohizei = 0, KanriKinri = 0, Taxes = 0;
  void Add(const Fees4& o) {
    Tesuryo += o.Tesuryo;
    Shohizei += o.Shohizei;
    KanriKinri += o.KanriKinri;
    Taxes += o.Taxes;
  }
};
Fees4 OwnFees(const TamaRecordType& r) {
  return {r.Tesuryo, r.Shohizei, int64_t(r.Kanrihi) + r.Kinri, int64_t(r.JotoTax) + r.TorihikiTax};
}

// Theoretical spread set: the buy and sell sides and the last spread.
struct SpreadSet {
  // Kai and Uri hold figures waiting for their counterpart, and Saya keeps the latest finished
  // spread until the pair is cleared.
  int64_t Kai = 0, Uri = 0, Saya = 0;
};

// Prices of one stock, kept for the whole build so that its price data is read once per date.
// Closes are whole yen, while record prices are yen × 100, so users multiply by 100.
struct StockPrices {
  bool listed = false;
  int32_t slot = 0, newestDate = 0;
  int64_t newestClose = 0;  // yen
  std::unordered_map<int32_t, int64_t> closeAt;
};

// The part a record plays in its pair, decided by both its Kubun and the leg its stock is on:
// ShinyoUri is BuyHedge on the buy leg and SellOpen on the sell leg. OpenShares tests BuyOpen,
// BuyHedge, SellOpen and SellClose; BuyClose and SellProfit count as closed.
enum class Role { None, BuyOpen, BuyHedge, BuyClose, SellOpen, SellClose, SellProfit };
const char* LabelOf(Role r) {
  switch (r) {
    case Role::BuyOpen: return "買仕掛";
    case Role::BuyHedge: case Role::BuyClose: return "買仕掛決裁";
    case Role::SellOpen: return "信売仕掛";
    case Role::SellClose: case Role::SellProfit: return "売仕掛決裁";
    case Role::None: break;
  }
  return "";
}
// Both roles leave bought shares in hand, so their valuation is a sale and gains when the price
// rises. The other roles that are valued are short and gain when it falls.
bool IsLong(Role r) { return r == Role::BuyOpen || r == Role::SellClose; }

// Working state with three lifetimes: PairClear resets the pair's sums, TotalsClear the section's,
// and the prices, stock finder and interest rate last for the whole book.
struct Build {
  bool show = true;
  int mode = 0;  // 0 closed section, 1 open section
  int32_t first = 0, last = 0;  // the group's lines
  int32_t valuation = 0;       // TamaKimatuDate of the section
  double kinri = 0;
  // the pair
  int64_t buyProfit = 0, sellProfit = 0, buyKeihi = 0, sellKeihi = 0;
  int64_t funds = 0, closingSum = 0, jitsu = 0, days = 0;
  Fees4 buyFees, sellFees;
  SpreadSet open, close;
  int64_t heldOpen = 0, heldClose = 0;  // figures held back for the next line of the same stock
  // the section
  SayaSectionTotalsType sec;
  int64_t nearaiM = 0, nearaiBuyNet = 0, nearaiSellNet = 0, nearaiProfit = 0, nearaiNet = 0;
  std::unordered_map<int32_t, StockPrices> prices;
  TamaStockFinder stocks;  // the legs' slots and units, whatever list is in hand
};

// Leaves the section totals and the valuation sums alone, since those run on from pair to pair.
// Held figures are dropped here so that nothing carries over into the next pair's spread.
void PairClear(Build& b) {
  b.buyProfit = b.sellProfit = b.buyKeihi = b.sellKeihi = 0;
  b.funds = b.closingSum = b.jitsu = 0;
  b.buyFees = b.sellFees = {};
  b.open = b.close = {};
  b.heldOpen = b.heldClose = 0;
}

// Starts a section. A finished section must copy b.sec out before the next call. The nearai sums
// also go, so the closing block finds just those of the open section.
void TotalsClear(Build& b) {
  TamaTotalsClear();
  b.sec = {};
  b.days = 0;
  b.nearaiM = b.nearaiBuyNet = b.nearaiSellNet = b.nearaiProfit = b.nearaiNet = 0;
}

// The reference stays valid when further stocks are added, because unordered_map does not move its
// elements on insertion. NearaiLine relies on that while it calls CloseOn. A stock not in the list
// is stored too, with listed false, so it is not looked up again.
StockPrices& PricesOf(Build& b, int32_t code) {
  auto it = b.prices.find(code);
  if (it != b.prices.end()) return it->second;
  StockPrices p;
  TamaStockFinder::Stock s;
  if (b.stocks.Find(code, s)) {
    p.listed = true;
    p.slot = s.slot;
    const store::Shown<int32_t> date = KabukaRingDateForShow(code, p.slot, 1000);
    const store::Shown<int32_t> close = KabukaRingCloseForShow(code, p.slot, 1000);
    p.newestDate = date.Or(0);
    p.newestClose = close.Or(0);
    // One message is enough when both reads fail; the reason of the date read is preferred.
    if (date.Failed() || close.Failed()) UnreadPriceTell(code, date.Failed() ? date.why : close.why);
  }
  return b.prices.emplace(code, std::move(p)).first->second;
}
// Close in whole yen, or 0 when the stock is not listed or the price could not be read. That 0 is
// cached like a price, so a failed day is not read again during this build.
int64_t CloseOn(Build& b, int32_t code, int32_t date) {
  StockPrices& p = PricesOf(b, code);
  auto it = p.closeAt.find(date);
  if (it != p.closeAt.end()) return it->second;
  int64_t c = 0;
  if (p.listed) {
    const store::Shown<int32_t> close = KabukaDateCloseForShow(code, p.slot, date);
    if (close.Failed()) UnreadPriceTell(code, close.why);
    c = close.Or(0);
  }
  p.closeAt.emplace(date, c);
  return c;
}

// Uses the hook when one is set, otherwise the chart's shared quote state. The value in close
// counts only when the result is true; a price of 0 or less is refused.
bool QuoteOf(int32_t code, int32_t& close) {
  if (V.QuoteFetch) return V.QuoteFetch(code, close);
  CurMeigaraCode = code;
  // Cleared before the fetch so that a quote left from an earlier request for the same stock
  // cannot pass the test below.
  ChartQuoteState.QuoteCode = 0;
  KabukaJikaGet();
  if (ChartQuoteState.QuoteCode != code || !QuoteNotice.empty()) return false;
  close = BarArray[1001].Close;
  return close > 0;
}

// Bit 4 is the monthly closing and bit 8 the yearly one.
bool Closing() { return (TamaDispMode & 0xC) != 0; }
int32_t DateOf(const TamaRecordType& r) { return r.YakujoDate; }

// ---- the leg codes and roles ---------------------------------------------------------------

int32_t& BuyLeg() { return TamaState.SayaBuyLegCode; }
int32_t& SellLeg() { return TamaState.SayaSellLegCode; }

// Seeds the legs from the group's first line and wipes those of the previous pair. A first line of
// another kind leaves both at 0 for LegsUpdate to fill.
void LegsStart(const TamaRecordType& r) {
  if (r.Kubun == tama::GenbutsuKai || r.Kubun == tama::ShinyoKai) {
    BuyLeg() = r.Code;
    SellLeg() = 0;
  } else if (r.Kubun == tama::ShinyoUri) {
    SellLeg() = r.Code;
    BuyLeg() = 0;
  } else {
    BuyLeg() = SellLeg() = 0;
  }
}
// With one leg known, a different stock takes the free leg whatever its Kubun. With both free,
// ShinyoUri takes the sell leg and other kinds the buy leg. With both taken, a third stock
// replaces a leg only in the display pass and only with an opening kind: legs A and B followed by
// a ShinyoKai of C make C the buy leg.
void LegsUpdate(const TamaRecordType& r, bool display) {
  const int32_t c = r.Code;
  if (c == BuyLeg() || c == SellLeg()) return;
  if (BuyLeg() == 0 && SellLeg() != 0) {
    BuyLeg() = c;
  } else if (SellLeg() == 0 && BuyLeg() != 0) {
    SellLeg() = c;
  } else if (BuyLeg() == 0 && SellLeg() == 0) {
    if (r.Kubun == tama::ShinyoUri) SellLeg() = c;
    else BuyLeg() = c;
  } else if (display) {
    if (r.Kubun == tama::GenbutsuKai || r.Kubun == tama::ShinyoKai) BuyLeg() = c;
    else if (r.Kubun == tama::ShinyoUri) SellLeg() = c;
  }
}

// Call it after LegsUpdate for the same record, or a stock new to the pair gets Role::None and is
// left out of the sums.
Role RoleOf(const TamaRecordType& r) {
  const uint8_t k = r.Kubun;
  if (r.Code == BuyLeg()) {
    switch (k) {
      case tama::GenbutsuKai: case tama::ShinyoKai: case tama::GenbikiShinaUke: return Role::BuyOpen;
      case tama::ShinyoUri: return Role::BuyHedge;
      case tama::GenbutsuUri: case tama::ShinaWatashi: case tama::KaraKaiUriUme: case tama::KaraUriKaiUme:
        return Role::BuyClose;
      default: return Role::None;
    }
  }
  if (r.Code == SellLeg()) {
    switch (k) {
      case tama::ShinyoUri: return Role::SellOpen;
      case tama::GenbutsuKai: case tama::ShinyoKai: case tama::GenbikiShinaUke: return Role::SellClose;
      case tama::ShinaWatashi: case tama::KaraUriKaiUme: case tama::KaraKaiUriUme: return Role::SellProfit;
      default: return Role::None;
    }
  }
  return Role::None;
}

// Widening the first term makes the whole sum 64-bit.
int64_t SumOf(const int32_t (&v)[4]) { return int64_t(v[0]) + v[1] + v[2] + v[3]; }

// The open test: the shares of the entry still open for its role; 0 when closed.
int64_t OpenShares(const TamaRecordType& r, Role role) {
  // Open shares are the record's shares less those its links have settled: 1000 shares with
  // volumes 300 and 200 leave 500. GenbikiShinaUke records its settlements in Ref and RefVol, the
  // other kinds tested in KesaiNo and KesaiVol. Without a first link the whole count is open.
  const int64_t K = r.Kabusu;
  int64_t open = 0;
  bool tested = true;
  auto viaKesai = [&] { return r.KesaiNo[0] != 0 ? K - SumOf(r.KesaiVol) : K; };
  auto viaRef = [&] { return r.Ref[0] != 0 ? K - SumOf(r.RefVol) : K; };
  switch (role) {
    case Role::BuyOpen:
      if (r.Kubun == tama::GenbikiShinaUke) open = viaRef();
      else open = viaKesai();
      break;
    case Role::SellOpen:
    case Role::BuyHedge:
      open = viaKesai();
      break;
    case Role::SellClose:
      if (r.Kubun == tama::ShinyoKai && r.KesaiNo[0] == 0) open = K;
      else if (r.Kubun == tama::GenbikiShinaUke) open = viaRef();
      else tested = false;
      break;
    default:
      tested = false;
      break;
  }
  if (!tested) return 0;
  if (open > 0) return open;
  // settled after the valuation day of a monthly closing: open with all its shares
  const int32_t D = TamaKimatuDate;
  // Bought on the 10th, settled on the 5th of the next month and valued at month end: the links
  // say closed, yet on the valuation day the shares were held, so the full count is returned. The
  // first link alone supplies the settlement date, and partly settled records have already
  // returned above.
  if (TamaDispMode & 4) {
    const int32_t link = r.Kubun == tama::GenbikiShinaUke ? r.Ref[0] : r.KesaiNo[0];
    if (const TamaRecordType* o = Entry(link); o && D >= DateOf(r) && D < DateOf(*o)) return K;
  }
  return 0;
}

// ---- spreads ----------------------------------------------------------------------------------

// Adds a figure to one side; when both sides hold one, the spread is shown.
void SpreadAdd(Build& b, SpreadSet& s, bool buySide, int64_t f, bool buyMinusSell, int row) {
  (buySide ? s.Kai : s.Uri) += f;
  // A zero side means its figure has not come yet, so nothing is shown until the other leg
  // arrives. With Kai 12346 and Uri 15000 as sell minus buy, Saya is 2654 and the cell shows
  // 26.54.
  if (s.Kai == 0 || s.Uri == 0) return;
  s.Saya = buyMinusSell ? s.Kai - s.Uri : s.Uri - s.Kai;
  // Emptied so that the next two figures form a new spread instead of adding to this one. Saya
  // stays for the pair's total row.
  s.Kai = s.Uri = 0;
  if (b.show) Put(row, Cash, FormatNum2(static_cast<double>(s.Saya) / 100.0, 6));
}

// Looks one line ahead, which works because the sort puts the lines of a pair together. The last
// record has no successor and ends the run.
bool NextIsSameStockKind(int32_t line) {
  if (line + 1 > TamaCount()) return false;
  const TamaRecordType& r = TamaRec(line);
  const TamaRecordType& n = TamaRec(line + 1);
  return n.Kubun == r.Kubun && n.Code == r.Code && n.SayaNo == r.SayaNo;
}

// ---- line routines ------------------------------------------------------------------------------

void LineFees(Build& b, const TamaRecordType& r, Role role, int row) {
  // Runs before the role's own routine, which may replace the share and unit cells with the part
  // that belongs to this pair.
  if (b.show) {
    Put(row, Holdings, Num0(r.Kabusu, 6));
    Put(row, Fund, Num0(r.SayaUnit, 3));
    Put(row, Commission, Amt(r.Tesuryo, 6));
    Put(row, ConsumptionTax, Amt(r.Shohizei, 6));
    Put(row, KanriKinri, Amt(int64_t(r.Kanrihi) + r.Kinri, 7));
    Put(row, Taxes, Amt(int64_t(r.JotoTax) + r.TorihikiTax, 6));
    const int64_t six = int64_t(r.Tesuryo) + r.Shohizei + r.Kanrihi + r.Kinri + r.JotoTax + r.TorihikiTax;
    Put(row, Expenses, Amt(six, 6));
    Put(row, Margin, LabelOf(role));
  }
  // Fees go to a side by the record's stock, not by its role, so a closing line adds to the same
  // side as its opening.
  if (r.Code == BuyLeg()) b.buyFees.Add(OwnFees(r));
  else if (r.Code == SellLeg()) b.sellFees.Add(OwnFees(r));
}

// The amount cells of n shares at price P: the figure, amount, shares and units.
void AmountCells(Build& b, const TamaRecordType& r, int64_t P, int64_t n, int row) {
  if (!b.show) return;
  const int64_t A = AmountOf(P, n);
  Put(row, Hoshokin, FormatNum2(static_cast<double>(FigureOf(A)) / 100.0, 8));
  Put(row, Funds, Amt(A, 11));
  Put(row, Holdings, Num0(n, 6));
  // Gets the units back from the amount, using the price in whole yen: at 500.50 and 1000 shares,
  // 500500 / 500 is 1001, and with a Tani of 100 that makes 10. A price under one yen divides by 1
  // instead of 0.
  if (P != 0 && r.Tani != 0) Put(row, Fund, Num0(A / (P / 100 == 0 ? 1 : P / 100) / r.Tani, 3));
}

// Declared early because the opening routines call it. The row is passed by reference since a
// valuation gets a row of its own, and cells written after the call land on that new row.
void NearaiLine(Build& b, const TamaRecordType& r, Role role, int64_t n, int64_t A, int& row);

// Shows the part of a purchase that belongs to this pair. With 1000 shares settled as 400 by
// another pair's closing and 600 by this pair's, n becomes 600. If the first link settles the
// whole, or neither link is in this pair, n stays at the full count.
void BuyOpenLine(Build& b, int32_t line, const TamaRecordType& r, int& row) {
  const int64_t K = r.Kabusu;
  int64_t n = K;
  int32_t decider = 0;  // the id of the link of the pair that decided n
  if (r.Kubun == tama::GenbutsuKai || r.Kubun == tama::ShinyoKai) {
    if (r.KesaiNo[0] != 0 && r.KesaiVol[0] < K) {
      const TamaRecordType* l1 = Entry(r.KesaiNo[0]);
      const TamaRecordType* l2 = Entry(r.KesaiNo[1]);
      if (l1 && l1->SayaNo == r.SayaNo) {
        n = r.KesaiVol[0];
        decider = r.KesaiNo[0];
      } else if (l2 && l2->SayaNo == r.SayaNo) {
        n = r.KesaiVol[1];
        decider = r.KesaiNo[1];
      }
    }
  } else if (r.Kubun == tama::GenbikiShinaUke && r.RefVol[0] != K) {
    // A receipt follows Ref instead. With 300 of 1000 shares linked to another pair and no second
    // link, this pair is given the remaining 700.
    const TamaRecordType* l1 = Entry(r.Ref[0]);
    const TamaRecordType* l2 = Entry(r.Ref[1]);
    if (l1 && l1->SayaNo == r.SayaNo) n = r.RefVol[0];
    else if (r.Ref[1] == 0) n = K - r.RefVol[0];
    else if (l2 && l2->SayaNo == r.SayaNo) n = r.RefVol[1];
    else n = K - SumOf(r.RefVol);  // both links name other pairs: what they leave
  }
  const int64_t A = AmountOf(r.Kabuka, n);
  AmountCells(b, r, r.Kabuka, n, row);
  // Decides whether the purchase enters the opening spread. Receipts and unsettled purchases do. A
  // settled GenbutsuKai does when one link accounts for its part; a ShinyoKai needs in addition
  // that the linked record is one of three closing kinds. A purchase split with no link into this
  // pair stays out.
  bool joins = false;
  if (r.Kubun == tama::GenbikiShinaUke || r.KesaiNo[0] == 0) {
    joins = true;
    if (r.KesaiNo[0] == 0 && r.Kubun != tama::GenbikiShinaUke && b.show) Append(row, LinkStatus, "未決裁");
  } else {
    const bool allByFirst = r.KesaiVol[0] == K;
    const int32_t by = decider != 0 ? decider : (allByFirst ? r.KesaiNo[0] : 0);
    if (by != 0) {
      if (r.Kubun == tama::GenbutsuKai) {
        joins = true;
      } else if (const TamaRecordType* o = Entry(by)) {
        joins = o->Kubun == tama::KaraUriKaiUme || o->Kubun == tama::KaraKaiUriUme || o->Kubun == tama::GenbikiShinaUke;
      }
    }
  }
  if (joins) SpreadAdd(b, b.open, true, FigureOf(A), false, row);
  // Anything still open is valued on a row below, after this line's cells are finished.
  if (const int64_t o = OpenShares(r, Role::BuyOpen); o > 0) {
    if (b.mode == 1 && b.show) OpenMark(row);
    NearaiLine(b, r, Role::BuyOpen, o, A, row);
  }
  (void)line;
}

// Starts from the full count and takes off what the first two links settled in other pairs: 1000
// shares with 600 closed elsewhere leave 400 here.
void SellOpenLine(Build& b, int32_t line, const TamaRecordType& r, int& row) {
  int64_t n = r.Kabusu;
  if (r.KesaiNo[0] == 0) {
    if (b.show) Append(row, LinkStatus, "未決裁");
  } else {
    for (int i = 0; i < 2; ++i) {
      const TamaRecordType* o = Entry(r.KesaiNo[i]);
      if (o && o->SayaNo != r.SayaNo) n -= r.KesaiVol[i];
    }
  }
  const int64_t A = AmountOf(r.Kabuka, n);
  AmountCells(b, r, r.Kabuka, n, row);
  const int64_t F = FigureOf(A);
  // Sales of the same stock and kind on consecutive lines count as one side of the spread. Figures
  // of 5000 and 7000 wait in heldOpen and enter as 12000 on the last line; adding them singly
  // would close the spread on the first.
  if (NextIsSameStockKind(line)) {
    b.heldOpen += F;
  } else {
    SpreadAdd(b, b.open, false, F + b.heldOpen, false, row);
    b.heldOpen = 0;
  }
  if (const int64_t o = OpenShares(r, Role::SellOpen); o > 0) {
    if (b.mode == 1 && b.show) OpenMark(row);
    NearaiLine(b, r, Role::SellOpen, o, A, row);
  }
}

// A short sale in the buy leg's own stock. The link that stays in this pair gives the shares, and
// with links that both lead elsewhere the part is 0. The amount joins the closing spread only when
// the linked record is a GenbutsuKai or GenbikiShinaUke, where the sale stands against shares
// held.
void BuyHedgeLine(Build& b, const TamaRecordType& r, int& row) {
  int64_t n = r.Kabusu;
  if (r.KesaiNo[0] != 0) {
    const TamaRecordType* l1 = Entry(r.KesaiNo[0]);
    const TamaRecordType* l2 = Entry(r.KesaiNo[1]);
    const TamaRecordType* found = nullptr;
    if (l1 && l1->SayaNo == r.SayaNo) {
      n = r.KesaiVol[0];
      found = l1;
    } else if (l2 && l2->SayaNo == r.SayaNo) {
      n = r.KesaiVol[1];
      found = l2;
    } else {
      n = 0;
    }
    const int64_t A = AmountOf(r.Kabuka, n);
    AmountCells(b, r, r.Kabuka, n, row);
    if (found && (found->Kubun == tama::GenbutsuKai || found->Kubun == tama::GenbikiShinaUke))
      SpreadAdd(b, b.close, true, FigureOf(A), false, row);
  } else {
    if (b.show) Append(row, LinkStatus, "未決裁");
    AmountCells(b, r, r.Kabuka, n, row);
  }
  if (const int64_t o = OpenShares(r, Role::BuyHedge); o > 0) {
    if (b.mode == 1 && b.show) OpenMark(row);
    const int64_t A = AmountOf(r.Kabuka, n);
    // Scales the sale amount to the open part: 500000 for 1000 shares with 400 open gives 200000.
    // A record without shares gives 0 instead of dividing by zero.
    const int64_t cost = r.Kabusu != 0 ? A * o / r.Kabusu : 0;
    NearaiLine(b, r, Role::BuyHedge, o, cost, row);
  }
}

// The settled shares of a closing: from the opening's link slot that names it.
struct Settled {
  // Points into the record store and does not own the record.
  const TamaRecordType* opening;
  int64_t shares;
};

// Matches a closing on the buy leg with what it settles, then takes closing amount less opening
// amount. The share count comes from the opening's link slot that names this record; this record's
// own volume is used when no slot does.
void BuyCloseLine(Build& b, const TamaRecordType& r, int& row) {
  std::vector<Settled> parts;
  int sign = 1;
  auto from = [&](int32_t id, int64_t fallback) {
    const TamaRecordType* o = Entry(id);
    if (!o) return;
    // A receipt keeps the closings of its shares in Ref, so the slot is searched there and the
    // volume read from RefVol. Index and volume must come from the same pair of arrays.
    const bool viaRef = o->Kubun == tama::GenbikiShinaUke && r.Kubun != tama::ShinaWatashi;
    const int j = SlotNaming(viaRef ? o->Ref : o->KesaiNo, r.Pstn);
    const int64_t s = j >= 0 ? (viaRef ? o->RefVol[j] : o->KesaiVol[j]) : fallback;
    parts.push_back({o, s});
  };
  bool linked = true;
  switch (r.Kubun) {
    case tama::ShinaWatashi:
      linked = r.Ref[0] != 0;
      // A delivery can draw on up to four openings, while the other kinds here follow their first
      // link alone.
      for (int i = 0; i < 4; ++i)
        if (r.Ref[i] > 0) {
          const TamaRecordType* o = Entry(r.Ref[i]);
          if (!o) continue;
          const int j = SlotNaming(tama::IsDeliveryKind(o->Kubun) ? o->Ref : o->KesaiNo, r.Pstn);
          const int64_t s = j >= 0 ? (tama::IsDeliveryKind(o->Kubun) ? o->RefVol[j] : o->KesaiVol[j]) : r.RefVol[i];
          parts.push_back({o, s});
        }
      break;
    case tama::KaraUriKaiUme:
      // This closing is a purchase, so the gain is the sale less the purchase and the difference
      // below is turned round.
      sign = -1;
      linked = r.KesaiNo[0] != 0;
      from(r.KesaiNo[0], r.KesaiVol[0]);
      break;
    default:
      linked = r.KesaiNo[0] != 0;
      from(r.KesaiNo[0], r.KesaiVol[0]);
      break;
  }
  // With 1000 shares opened at 500.00 and closed at 530.00, O is 500000, C is 530000 and the
  // profit 30000; for KaraUriKaiUme the same prices give -30000.
  int64_t C = 0, O = 0;
  for (const Settled& p : parts) {
    C += AmountOf(r.Kabuka, p.shares);
    O += AmountOf(p.opening->Kabuka, p.shares);
  }
  const int64_t F = FigureOf(C);
  SpreadAdd(b, b.close, true, F, true, row);
  b.funds += O;
  b.closingSum += C;
  const int64_t profit = (b.closingSum - b.funds) * sign;
  b.buyProfit += profit;
  // Holds the costs of the current line: PairShow calls SayaPairCostSum for it just before this
  // routine, and the next line's call comes after.
  const SayaPairCostType& c = SayaPairCost;
  const int64_t keihi = c.Tesuryo + c.Shohizei + c.KanriKinri + c.Taxes;
  b.buyKeihi += keihi;
  b.jitsu = profit - b.buyKeihi;
  if (b.show) {
    Put(row, Hoshokin, FormatNum2(static_cast<double>(F) / 100.0, 8));
    Put(row, Funds, Amt(b.closingSum, 11));
    Put(row, Profit, Num0(profit, 10));
    Put(row, RealProfit, Num0(keihi, 10));
    Put(row, 19, Num0(b.jitsu, 10));
    if (!linked) Append(row, LinkStatus, "未決裁");
  }
  if (b.show && b.funds != 0) {
    Put(row, 20, Percent(static_cast<double>(b.jitsu) / static_cast<double>(b.funds) * 100.0));
    // The period runs from the pair's first line to its last, not from this closing's own opening.
    // A pair opened and closed on one day has 0 days and gets no yearly rate.
    b.days = DateOf(TamaRec(b.last)) - DateOf(TamaRec(b.first));
    if (b.days != 0) {
      Put(row, 21, Num0(b.days, 4) + "日");
      Put(row, 22, Percent(Annual(b.jitsu, static_cast<double>(b.funds), b.days)));
    }
  }
  // Cleared so that a further closing line in the same pair does not count these amounts again.
  b.closingSum = 0;
  b.funds = 0;
}

// Handles purchases on the sell leg. A GenbutsuKai without a link is not tested by OpenShares and
// so puts its figure into the spread here; a ShinyoKai without a link is open with its full count
// and gets its figure through NearaiLine instead.
void SellCloseLine(Build& b, const TamaRecordType& r, int& row) {
  const int64_t C = AmountOf(r.Kabuka, r.Kabusu);
  const int64_t F = FigureOf(C);
  const int64_t o = OpenShares(r, Role::SellClose);
  if ((r.Kubun == tama::GenbutsuKai || r.Kubun == tama::ShinyoKai) && r.KesaiNo[0] == 0) {
    if (b.show) Append(row, LinkStatus, "未決裁");
    if (o <= 0) SpreadAdd(b, b.close, false, F, false, row);
  } else if (r.Kubun == tama::GenbikiShinaUke && o <= 0 && r.Ref[0] == 0) {
    SpreadAdd(b, b.close, false, F, false, row);
    if (b.show) Append(row, LinkStatus, "未決裁");
  }
  if (b.show) {
    Put(row, Hoshokin, FormatNum2(static_cast<double>(F) / 100.0, 8));
    Put(row, Funds, Amt(C, 11));
  }
  if (o > 0) {
    if (b.mode == 1 && b.show) OpenMark(row);
    NearaiLine(b, r, Role::SellClose, o, C, row);
  }
}

// Closes the sell leg. own is the amount on this record's side and counter the sum of the openings
// it settles, each taken from the link slots that name this record. Amounts use RoundedAmount
// here, not the truncating AmountOf of the buy side.
void SellProfitLine(Build& b, int32_t line, const TamaRecordType& r, int& row) {
  int64_t own = 0, counter = 0, lastCounter = 0;
  int64_t ownPrice = r.Kabuka;
  int64_t profit = 0;
  // A record may name this closing in more than one slot, so the slots are added up. lastCounter
  // keeps the latest amount as the base of the rates below.
  auto counterOf = [&](const TamaRecordType* m, bool firstTwoOnly) {
    if (!m) return;
    for (int j = 0; j < (firstTwoOnly ? 2 : 4); ++j)
      if (m->KesaiNo[j] == r.Pstn) {
        lastCounter = RoundedAmount(m->Kabuka, m->KesaiVol[j]);
        counter += lastCounter;
      }
  };
  switch (r.Kubun) {
    case tama::KaraUriKaiUme:
    case tama::KaraKaiUriUme: {
      own = RoundedAmount(r.Kabuka, r.Kabusu);
      counterOf(Entry(r.KesaiNo[0]), false);
      // The second opening counts when it is a different record from the first, so that one
      // opening is not added twice, and when its first slot names this closing.
      if (const TamaRecordType* m2 = Entry(r.KesaiNo[1]); m2 && m2 != Entry(r.KesaiNo[0]) && m2->KesaiNo[0] == r.Pstn) {
        lastCounter = RoundedAmount(m2->Kabuka, m2->KesaiVol[0]);
        counter += lastCounter;
      }
      // Sold for 1000000 and bought back for 950000 gives 50000 under KaraUriKaiUme. For
      // KaraKaiUriUme this record is the sale, so the order is reversed.
      profit = r.Kubun == tama::KaraUriKaiUme ? counter - own : own - counter;
      break;
    }
    // A delivery has no purchase of its own: the short sale comes through KesaiNo, and the cost
    // and displayed price come from the record behind Ref[0]. Either link may be absent, and the
    // two marks tell which.
    case tama::ShinaWatashi: {
      counterOf(Entry(r.KesaiNo[0]), true);
      if (const TamaRecordType* c = Entry(r.Ref[0])) {
        const bool viaRef = c->Kubun == tama::GenbikiShinaUke;
        const int j = SlotNaming(viaRef ? c->Ref : c->KesaiNo, r.Pstn);
        if (j >= 0) own = RoundedAmount(c->Kabuka, viaRef ? c->RefVol[j] : c->KesaiVol[j]);
        ownPrice = c->Kabuka;
      }
      profit = counter - own;
      if (b.show && r.KesaiNo[0] == 0) Append(row, LinkStatus, "未決裁");
      if (b.show && r.Ref[0] == 0) Append(row, LinkStatus, "/未決裁");
      break;
    }
    default:
      break;
  }
  b.sellProfit += profit;
  const SayaPairCostType& c = SayaPairCost;
  const int64_t keihi = c.Tesuryo + c.Shohizei + c.KanriKinri + c.Taxes;
  b.sellKeihi += keihi;
  b.jitsu = profit - keihi;
  const int64_t F = FigureOf(own);
  // Same holding back as in SellOpenLine, for closings spread over consecutive lines.
  if (NextIsSameStockKind(line)) {
    b.heldClose += F;
  } else {
    SpreadAdd(b, b.close, false, F + b.heldClose, true, row);
    b.heldClose = 0;
  }
  if (!b.show) return;
  Put(row, Price, FormatNum2(static_cast<double>(ownPrice) / 100.0, 7));
  Put(row, Hoshokin, FormatNum2(static_cast<double>(F) / 100.0, 8));
  Put(row, Funds, Amt(own, 11));
  Put(row, Profit, Num0(profit, 10));
  Put(row, RealProfit, Num0(keihi, 10));
  Put(row, 19, Num0(b.jitsu, 10));
  if (lastCounter != 0) {
    Put(row, 20, Percent(static_cast<double>(b.jitsu) / static_cast<double>(lastCounter) * 100.0));
    b.days = DateOf(TamaRec(b.last)) - DateOf(TamaRec(b.first));
    if (b.days != 0) {
      Put(row, 21, Num0(b.days, 4) + "日");
      Put(row, 22, Percent(Annual(b.jitsu, static_cast<double>(lastCounter), b.days)));
    }
  }
}

// The hypothetical closing of n open shares of r whose cost amount is A.
void NearaiLine(Build& b, const TamaRecordType& r, Role role, int64_t n, int64_t A, int& row) {
  // The row is added before the list check, so a stock outside the list leaves an empty row and
  // adds nothing to the sums.
  if (b.show) TamaGridRowAdd(1, row);
  StockPrices& p = PricesOf(b, r.Code);
  if (!p.listed) return;
  // Q is the valuation price in yen × 100, like Kabuka, and Vd the day it belongs to.
  int64_t Q = 0;
  int32_t Vd = 0;
  bool quoted = false;
  // today's quote values the position today, in a view that reaches today;
  // a closing of an earlier period or a failed fetch values as without it
  if (CurrentQuoteMode == 1 && TamaKimatuDate >= TradingDayOnOrBefore(platform::Today())) {
    int32_t close = 0;
    if (QuoteOf(r.Code, close)) {
      Q = int64_t(close) * 100;
      Vd = platform::Today();
      quoted = true;
    }
  }
  // A monthly closing takes the close of its valuation day if the prices reach that far; otherwise
  // the newest close is used. With a valuation on the 31st and prices up to the 28th, the position
  // is valued at the 28th, and Vd says so in the date cell.
  if (!quoted) {
    if ((TamaDispMode & 4) && b.valuation != 0 && p.newestDate != 0 && b.valuation <= p.newestDate) {
      Q = CloseOn(b, r.Code, b.valuation) * 100;
      Vd = b.valuation;
    } else {
      Q = p.newestClose * 100;
      Vd = p.newestDate;
    }
  }
  const int64_t K = r.Kabusu;
  // Counts from the first line of the pair, not from this record, so the valued lines of a pair
  // share one starting day. Zero or fewer days add no interest below.
  const int32_t days = Vd - DateOf(TamaRec(b.first));
  b.days = days;
  int64_t M = 0, G = 0;
  if (K != 0) {
    M = AmountOf(Q, n);
    G = FigureOf(M);
  }
  if (b.show) {
    Put(row, Margin, quoted ? "値洗(時価)" : "　値 洗");
    Put(row, Date, DateToYymmdd(Vd));
    Put(row, Price, FormatNum2(static_cast<double>(Q) / 100.0, 7));
    Put(row, Shares, Num0(n, 6));
    Put(row, Holdings, Num0(n, 6));
    // The record's units in proportion to the open shares: 400 of 1000 shares with 10 units give
    // 4.
    if (K != 0) Put(row, Fund, Num0(n * r.SayaUnit / K, 3));
    Put(row, Hoshokin, FormatNum2(static_cast<double>(G) / 100.0, 8));
    Put(row, Kind, IsLong(role) ? "現物売" : "信用買埋");
    Put(row, Funds, Amt(M, 11));
  }
  // The last flag sets the sign. Valued openings show buy minus sell, the reverse of the opening
  // spread, so that adding the two spreads gives the pair's gain.
  switch (role) {
    case Role::BuyOpen: SpreadAdd(b, b.close, true, G, true, row); break;
    case Role::BuyHedge: SpreadAdd(b, b.close, true, G, false, row); break;
    case Role::SellOpen: SpreadAdd(b, b.close, false, G, true, row); break;
    case Role::SellClose: SpreadAdd(b, b.close, false, G, false, row); break;
    default: break;
  }
  // the closing's expected fees
  int64_t cT = 0, cZ = 0, cM = 0;
  // The closing is expected to cost what the opening did, so the record's fees stand on both sides
  // of the estimate.
  int64_t ownT = r.Tesuryo, ownZ = r.Shohizei, ownM = int64_t(r.Kanrihi) + r.Kinri;
  if (r.Kubun == tama::GenbutsuKai || r.Kubun == tama::ShinyoKai || r.Kubun == tama::ShinyoUri) {
    cT = ownT;
    cZ = ownZ;
    cM = ownM;
  } else if (r.Kubun == tama::GenbikiShinaUke) {
    // A receipt's fees are estimated from the record its KesaiNo links lead to, with a match
    // accepted in that record's first two slots. Its fees serve as the closing's, and the received
    // part is added to the own side: a fee of 1000 on 1000 shares adds 400 for 400 received.
    const TamaRecordType* m = Entry(r.KesaiNo[0]);
    int j = m ? SlotNaming(m->KesaiNo, r.Pstn) : -1;
    if (j < 0 || j > 1) {
      m = Entry(r.KesaiNo[1]);
      j = m ? SlotNaming(m->KesaiNo, r.Pstn) : -1;
      if (j > 1) j = -1;
    }
    if (m) {
      cT = m->Tesuryo;
      cZ = m->Shohizei;
      cM = int64_t(m->Kanrihi) + m->Kinri;
      if (j >= 0 && m->Kabusu != 0) {
        const int64_t ls = m->KesaiVol[j];
        ownT += cT * ls / m->Kabusu;
        ownZ += cZ * ls / m->Kabusu;
        ownM += cM * ls / m->Kabusu;
      }
    }
  }
  // Margin positions also bear interest up to the valuation day, at the book's average yearly
  // rate: 1000000 at 2.5 percent for 30 days is 2053.
  if ((r.Kubun == tama::ShinyoKai || r.Kubun == tama::ShinyoUri) && days > 0)
    cM += static_cast<int64_t>(std::trunc(static_cast<double>(A) * b.kinri / 100.0 * days / 365.25));
  const int64_t X = cT + cZ + cM + ownT + ownZ + ownM;
  // Bought shares gain market value less their proportionate cost; short ones gain the sale amount
  // less what buying back costs.
  const int64_t profit = IsLong(role) ? M - (K != 0 ? A * n / K : 0) : A - M;
  const int64_t taxes = int64_t(r.JotoTax) + r.TorihikiTax;
  // Carries the expected closing fees without the record's own, which LineFees has already added
  // to this side. X holds both, because the expense sums have not seen either.
  const Fees4 closeFees{cT, cZ, cM, taxes};
  // The opening roles first add to the sums the closing block prints and then fall through to the
  // side's common sums. Only the buy side adds to funds, which the pair's rates divide by.
  switch (role) {
    case Role::BuyOpen:
      b.nearaiM += M;
      b.nearaiBuyNet += profit - X;
      [[fallthrough]];
    case Role::BuyHedge:
      b.buyFees.Add(closeFees);
      b.buyKeihi += X;
      b.buyProfit += profit;
      b.funds += A;
      break;
    case Role::SellOpen:
      b.nearaiSellNet += profit - X;
      [[fallthrough]];
    case Role::SellClose:
      b.sellFees.Add(closeFees);
      b.sellKeihi += X;
      b.sellProfit += profit;
      break;
    default:
      break;
  }
  b.jitsu = profit - X;
  b.nearaiProfit += profit;
  b.nearaiNet += b.jitsu;
  if (!b.show) return;
  Put(row, Profit, Num0(profit, 10));
  Put(row, RealProfit, Num0(X, 10));
  Put(row, 19, Num0(b.jitsu, 10));
  // Cost of the open shares, the base of both rates. When it is 0 the rate cells stay empty.
  const double base = K != 0 ? static_cast<double>(A) * static_cast<double>(n) / static_cast<double>(K) : 0.0;
  if (A != 0 && K != 0 && base != 0) Put(row, 20, Percent(static_cast<double>(b.jitsu) / base * 100.0));
  if (days != 0) {
    Put(row, 21, Num0(days, 4) + "日");
    if (A != 0 && base != 0) Put(row, 22, Percent(Annual(b.jitsu, base, days)));
  }
  Put(row, Commission, Amt(cT, 6));
  Put(row, ConsumptionTax, Amt(cZ, 6));
  Put(row, KanriKinri, Amt(cM, 7));
  Put(row, Expenses, Amt(cT + cZ + cM, 6));
}

// ---- one pair -----------------------------------------------------------------------------------

bool TakesPart(Build& b, const TamaRecordType& r) {
  // Leaves out records dated after the valuation day, with one exception: if the stock's newest
  // price is of that day, a record of the next trading day still takes part. With prices up to
  // Friday the 10th and a valuation on that day, a trade of Monday the 13th is in. A day of 0 sets
  // no limit.
  const int32_t D = b.valuation;
  if (D == 0 || DateOf(r) <= D) return true;
  const StockPrices& p = PricesOf(b, r.Code);
  return p.newestDate == D && DateOf(r) == NextTradingDay(D);
}

// SayaPairShow: the group b.first..b.last in the section of b.mode; false when it does not belong there.
bool PairShow(Build& b, int& row) {
  // Works in two passes. The first looks for open shares and decides whether the group belongs to
  // this section; it must finish before a row is added, because a rejected pair may leave nothing
  // in the grid.
  LegsStart(TamaRec(b.first));
  PairClear(b);
  // selection
  bool anyOpen = false;
  for (int32_t i = b.first; i <= b.last; ++i) {
    const TamaRecordType& r = TamaRec(i);
    if (!TakesPart(b, r)) continue;
    LegsUpdate(r, false);
    if (OpenShares(r, RoleOf(r)) > 0) {
      anyOpen = true;
      break;
    }
  }
  if (b.mode == 0 && anyOpen) return false;
  if (b.mode == 1 && !anyOpen) return false;
  // display
  LegsStart(TamaRec(b.first));
  if (b.show) TamaGridRowAdd(1, row);
  for (int32_t i = b.first; i <= b.last; ++i) {
    TamaRecordType& r = TamaRec(i);
    if (Closing() && DateOf(r) > TamaKimatuDate) continue;
    LegsUpdate(r, true);
    // Comes before the role routines, which write into and append to the row it leaves in row.
    if (b.show) TamaLineCalc(1, i, row);
    // The callback gives the stock's trading unit, or -1 when the list does not have it. The call
    // is made for lines without a role as well, so their unlisted stocks are told too.
    const bool listed = SayaPairCostSum(i, [&b](int32_t code) -> int32_t {
      TamaStockFinder::Stock s;
      return b.stocks.Find(code, s) ? s.tani : -1;
    });
    if (!listed) UnlistedLegTell(r);
    const Role role = RoleOf(r);
    // Such a line keeps its row but adds no fees, amounts or spread.
    if (role == Role::None || r.Code <= 1000) continue;
    LineFees(b, r, role, row);
    switch (role) {
      case Role::BuyOpen: BuyOpenLine(b, i, r, row); break;
      case Role::BuyHedge: BuyHedgeLine(b, r, row); break;
      case Role::BuyClose: BuyCloseLine(b, r, row); break;
      case Role::SellOpen: SellOpenLine(b, i, r, row); break;
      case Role::SellClose: SellCloseLine(b, r, row); break;
      case Role::SellProfit: SellProfitLine(b, i, r, row); break;
      case Role::None: break;
    }
  }
  // the pair's total
  const int64_t profit = b.buyProfit + b.sellProfit;
  const int64_t keihi = b.buyKeihi + b.sellKeihi;
  const int64_t net = profit - keihi;
  const int64_t days = DateOf(TamaRec(b.last)) - DateOf(TamaRec(b.first));
  SayaSectionTotalsType& s = b.sec;
  // The section adds up pair by pair; TotalsClear empties it between sections. Days are summed
  // too, so a section's yearly rate rests on the total of its pairs' days.
  if (b.funds != 0) s.Funds += b.funds;
  s.Profit += profit;
  s.Keihi += keihi;
  s.JitsuRieki += net;
  s.Days += days;
  s.Tesuryo += b.buyFees.Tesuryo + b.sellFees.Tesuryo;
  s.Shohizei += b.buyFees.Shohizei + b.sellFees.Shohizei;
  s.KanriKinri += b.buyFees.KanriKinri + b.sellFees.KanriKinri;
  s.Taxes += b.buyFees.Taxes + b.sellFees.Taxes;
  if (!b.show) return true;
  TamaGridRowAdd(1, row);
  Put(row, SayaNo, PairNoText(TamaRec(b.last).SayaNo));
  Put(row, Margin, "損益合計");
  // Opening and closing spreads have opposite signs by construction: opened at 26.54 and closed at
  // -20.00, the pair made 6.54.
  Put(row, Cash, FormatNum2(static_cast<double>(b.open.Saya + b.close.Saya) / 100.0, 6));
  Put(row, Funds, Amt(b.funds, 11));
  Put(row, Profit, Num0(profit, 10));
  Put(row, RealProfit, Num0(keihi, 10));
  Put(row, 19, Num0(net, 10));
  if (b.funds != 0) {
    Put(row, 20, Percent(static_cast<double>(net) / static_cast<double>(b.funds) * 100.0));
    if (days != 0) {
      Put(row, 21, Num0(days, 4) + "日");
      Put(row, 22, Percent(Annual(net, static_cast<double>(b.funds), days)));
    }
  }
  const Fees4 f{b.buyFees.Tesuryo + b.sellFees.Tesuryo, b.buyFees.Shohizei + b.sellFees.Shohizei,
                b.buyFees.KanriKinri + b.sellFees.KanriKinri, b.buyFees.Taxes + b.sellFees.Taxes};
  Put(row, Commission, Amt(f.Tesuryo, 6));
  Put(row, ConsumptionTax, Amt(f.Shohizei, 6));
  Put(row, KanriKinri, Amt(f.KanriKinri, 7));
  Put(row, Taxes, Amt(f.Taxes, 6));
  Put(row, Expenses, Amt(f.Tesuryo + f.Shohizei + f.KanriKinri, 6));
  // Optional second row with the section's sums up to and including this pair, which is why it
  // comes after the additions above.
  if (V.SayaKenzanShow == 1) {
    TamaGridRowAdd(1, row);
    Put(row, Margin, "累計損益");
    Put(row, Funds, Amt(s.Funds, 11));
    Put(row, Profit, Amt(s.Profit, 10));
    Put(row, RealProfit, Amt(s.Keihi, 10));
    Put(row, 19, Amt(s.JitsuRieki, 10));
    Put(row, Commission, Amt(s.Tesuryo, 6));
    Put(row, ConsumptionTax, Amt(s.Shohizei, 6));
    Put(row, KanriKinri, Amt(s.KanriKinri, 7));
    Put(row, Taxes, Amt(s.Taxes, 7));
    Put(row, Expenses, Amt(s.Tesuryo + s.Shohizei + s.KanriKinri, 6));
  }
  return true;
}

// ---- sections -----------------------------------------------------------------------------------

// A section's totals in the columns of the total rows; rates "   －" without funds or days.
void TotalCells(int row, const SayaSectionTotalsType& t) {
  // Unlike the pair rows, zero amounts are printed here, so an empty section still shows a full
  // row of figures.
  Put(row, Funds, Num0(t.Funds, 11));
  Put(row, Profit, Num0(t.Profit, 10));
  Put(row, RealProfit, Num0(t.Keihi, 10));
  Put(row, 19, Num0(t.JitsuRieki, 10));
  if (t.Funds != 0) {
    Put(row, 20, FormatNum1R(static_cast<double>(t.JitsuRieki) / static_cast<double>(t.Funds) * 100.0, 6) + "%");
  } else {
    Put(row, 20, "   －");
  }
  Put(row, 21, Num0(t.Days, 5) + "日");
  if (t.Funds != 0 && t.Days != 0)
    Put(row, 22, FormatNum1R(Annual(t.JitsuRieki, static_cast<double>(t.Funds), t.Days), 6) + "%");
  else
    Put(row, 22, "   －");
  Put(row, Commission, Num0(t.Tesuryo, 6));
  Put(row, ConsumptionTax, Num0(t.Shohizei, 6));
  Put(row, KanriKinri, Num0(t.KanriKinri, 7));
  Put(row, Taxes, Num0(t.Taxes, 6));
  Put(row, Expenses, Num0(t.Tesuryo + t.Shohizei + t.KanriKinri + t.Taxes, 6));
}

void SectionAdd(SayaSectionTotalsType& to, const SayaSectionTotalsType& t) {
  to.Funds += t.Funds;
  to.Profit += t.Profit;
  to.Keihi += t.Keihi;
  to.JitsuRieki += t.JitsuRieki;
  to.Days += t.Days;
  to.Tesuryo += t.Tesuryo;
  to.Shohizei += t.Shohizei;
  to.KanriKinri += t.KanriKinri;
  to.Taxes += t.Taxes;
}

// A run of records in pair order, both ends included and counted from 1. The dates are the
// earliest and latest in the run.
struct Group {
  int32_t first, last;
  int32_t firstDate, lastDate;
};

// Writes the texts into neighbouring columns, so a heading too long for one narrow cell is cut
// into pieces that read on.
void Labels(int row, int col, std::initializer_list<const char*> texts) {
  for (const char* t : texts) Put(row, col++, t);
}

// Cash stock held at cost on day D (bought, received, deposited or split shares still open).
int64_t HeldCashStock(int32_t D) {
  // Takes the records dated up to D and asks how many of their shares were still open on that day,
  // so later settlements do not reduce the stock. Receipts are followed through Ref. The value is
  // at the record's own price, not at market.
  int64_t sum = 0;
  for (int32_t k = 1; k <= TamaCount(); ++k) {
    const TamaRecordType& r = TamaRec(k);
    if (r.Code <= 1000 || DateOf(r) > D) continue;
    int64_t n = 0;
    switch (r.Kubun) {
      case tama::GenbutsuKai: case tama::KabukenNyuko: case tama::BunkatsuZoushi:
        n = TamaOpenSharesAt(r.KesaiNo, r.KesaiVol, r.Kabusu, D);
        break;
      case tama::GenbikiShinaUke:
        n = TamaOpenSharesAt(r.Ref, r.RefVol, r.Kabusu, D);
        break;
      default:
        break;
    }
    if (n > 0) sum += TamaLineAmountOf(r.Kabuka, n);
  }
  return sum;
}

}  // namespace

// ---- layout ---------------------------------------------------------------------------------------

void TamaPairHeaderSet() {
  // The pair view reuses the stock book's columns under other titles: Cash, for one, holds the
  // spread and Hoshokin the figure of FigureOf divided by 100.
  struct Col {
    int col;
    const char* title;
    int width;
  };
  static constexpr Col cols[] = {
      {SayaNo, "鞘番号", 50},      {AitaiDate, "相対日", 0},   {AitaiPrice, "対株価", -1},
      {Margin, " 売買区分", 60},   {Holdings, "取引数", 40},   {Fund, "Unit", 25},
      {Hoshokin, "理論株価", 50},  {Cash, "理論鞘", 40},       {Funds, "  売買資金", 70},
      {Profit, "      利益", 60},  {RealProfit, "    経費計", 60}, {Rate, "   実利益", 60},
      {AnnualRate, "利益率", 40},  {Principal, " 期間", 40},   {CashBalance, "  年率", 40},
  };
  for (const Col& c : cols) {
    TamaGrid.Set(c.col, 0, c.title);
    TamaGrid.SetColWidth(c.col, c.width);
  }
}

// Plain average of the yearly interest rates of the settled records, without weighting by amount.
// Interest of 2000 on 1000000 over 30 days gives 24350 a year, or 2.435 percent. Closings without
// interest count as 0 percent, and with nothing to average the result is 0.
double SayaKinriNenritsuGet() {
  double sum = 0;
  int n = 0;
  for (int32_t k = 1; k <= TamaCount(); ++k) {
    const TamaRecordType& r = TamaRec(k);
    if (r.Code <= 1000 || r.KesaiNo[0] == 0) continue;
    if (r.Kubun != tama::ShinaWatashi && r.Kubun != tama::KaraUriKaiUme && r.Kubun != tama::KaraKaiUriUme &&
        r.Kubun != tama::GenbikiShinaUke)
      continue;
    const TamaRecordType* o = Entry(r.KesaiNo[0]);
    if (!o) continue;
    // Both end days count. An opening dated the day after its closing would give 0 and is passed
    // over to avoid dividing by it.
    const int32_t d = DateOf(r) - DateOf(*o) + 1;
    if (d == 0) continue;
    const double amount = std::trunc(static_cast<double>(r.Kabuka) * 0.01 * r.Kabusu);
    if (amount == 0) continue;
    sum += std::trunc(365.25 / d * r.Kinri) / amount * 100.0;
    ++n;
  }
  return n ? sum / n : 0.0;
}

namespace {

// The pair book as it is built: the legs grouped by pair, the period and
// the row cursor.
struct PairBook {
  // The members below read the shared period, mode and record count once at construction, so the
  // sort and the period must be settled before that. row is the caller's cursor and moves with the
  // rows added.
  explicit PairBook(int& r) : row(r) {}
  int& row;
  SayaPairBookResultType& out = SayaPairBookResult;
  const int32_t count = TamaCount();
  Build b;
  std::vector<Group> groups;
  const bool closing = Closing();
  const bool monthly = (TamaDispMode & 4) != 0;
  const int32_t newestBar = LatestDataDate;
  int64_t principal = 0;

  // When the period ends on the newest day with prices, a record of the next trading day is
  // counted into the period.
  bool newestRule(int32_t date) const {
    return TamaKimatuDate == newestBar && newestBar != 0 && NextTradingDay(TamaKimatuDate) == date;
  }
  bool show(const Group& g, int mode) {
    b.first = g.first;
    b.last = g.last;
    b.mode = mode;
    return PairShow(b, row);
  }

  // The groups of pair legs.
  void GroupLegs() {
    // Relies on the pair sort: a pair scattered over the store would fall into several groups. The
    // first line needs a pair number and a code above 1000; later lines join by number alone, and
    // PairShow leaves their amounts out if the code is lower.
    for (int32_t k = 1; k <= count;) {
      const TamaRecordType& r = TamaRec(k);
      if (r.SayaNo == 0 || r.Code <= 1000) {
        ++k;
        continue;
      }
      int32_t e = k;
      while (e + 1 <= count && TamaRec(e + 1).SayaNo == r.SayaNo) ++e;
      int32_t fd = INT32_MAX, ld = 0;
      for (int32_t i = k; i <= e; ++i) {
        fd = std::min(fd, DateOf(TamaRec(i)));
        ld = std::max(ld, DateOf(TamaRec(i)));
      }
      groups.push_back({k, e, fd, ld});
      k = e + 1;
    }
  }

  // 1. Pairs closed before the period (closing views), or the principal lines.
  void CarriedSection() {
    // In a closing view this gathers the pairs finished before the period starts and sums the
    // principal up to its end. Otherwise it lists the principal lines, and out.Carried stays at
    // zero.
    TotalsClear(b);
    if (closing) {
      TamaGridRowAdd(1, row);
      Labels(row, SayaNo, {"前月累", "計"});
      for (int32_t k = 1; k <= count; ++k)
        if (IsPrincipal(TamaRec(k)) && DateOf(TamaRec(k)) <= TamaKimatuDate) principal += TamaRec(k).Kabuka;
      // The |= below still calls show after a pair has been shown. A short-circuiting || would
      // stop at the first pair and lose the rest of the totals.
      bool any = false;
      for (const Group& g : groups)
        if (g.lastDate < TamaKishuDate) any |= show(g, 0);
      if (any) {
        if (TamaViewFlags & 2) TamaGridRowAdd(2, row);
        TamaGridRowAdd(1, row);
        Labels(row, Date, {"前月累", "計"});
        TotalCells(row, b.sec);
        // Copied now because ClosedSection begins by clearing the same totals.
        out.Carried = b.sec;
      }
    } else {
      for (int32_t k = 1; k <= count; ++k) {
        const TamaRecordType& r = TamaRec(k);
        if (!IsPrincipal(r)) continue;
        TamaGridRowAdd(1, row);
        Put(row, Line, Num0(k, 4));
        Put(row, Date, DateToYymmdd(DateOf(r)));
        Put(row, Code, Num0(r.Code, 4));
        Put(row, Name, platform::SjisToUtf8(r.Name.Sjis()));
        Put(row, Pstn, std::to_string(r.Pstn));
        Put(row, Funds, Num0(r.Kabuka, 11));
        principal += r.Kabuka;
      }
    }
    out.Principal = principal;
  }

  // 2. Closed pairs.
  void ClosedSection() {
    TotalsClear(b);
    TamaGridRowAdd(2, row);
    const bool yearly = (TamaDispMode & 8) != 0;
    if (monthly) Labels(row, SayaNo, {"当月決", "裁"});
    else if (yearly) Labels(row, SayaNo, {"当年決", "裁"});
    else Labels(row, SayaNo, {"決裁済", "収支"});
    bool anyClosed = false, lastShown = false;
    size_t gi = 0;
    // Walks the records rather than the groups so that unpaired entries can appear under the pair
    // they follow. After a group, k moves to its last line and the loop steps past it.
    for (int32_t k = 1; k <= count; ++k) {
      if (gi < groups.size() && groups[gi].first == k) {
        const Group& g = groups[gi++];
        bool take = !closing;
        if (closing)
          take = g.lastDate >= TamaKishuDate && (TamaKimatuDate >= g.lastDate || newestRule(g.lastDate));
        // Stays set until the next group, so several unpaired entries may follow a shown pair,
        // while those after a rejected one are left out.
        lastShown = take && show(g, 0);
        anyClosed |= lastShown;
        k = g.last;
        continue;
      }
      const TamaRecordType& r = TamaRec(k);
      // entries of no pair after a shown pair are shown on their own
      if (lastShown && r.SayaNo == 0 && r.Code > 1000 &&
          (r.Kubun == tama::GenbutsuKai || r.Kubun == tama::ShinyoKai || r.Kubun == tama::ShinyoUri) &&
          (!closing || DateOf(r) <= TamaKimatuDate)) {
        TamaLineCalc(1, k, row);
        Put(row, SayaNo, "");  // no pair number
      }
    }
    TamaGridRowAdd(2, row);
    if (anyClosed) {
      if (monthly) Labels(row, Date, {"当月決", "裁", "合計"});
      else if (yearly) Labels(row, Date, {"当年決", "裁", "合計"});
      else Labels(row, Date, {"決裁済", "収支", "累計"});
      TotalCells(row, b.sec);
    }
    out.Closed = b.sec;
  }

  // 3. Open pairs at their valuation.
  void OpenSection() {
    TamaGridRowAdd(1, row);
    Labels(row, SayaNo, {"未決裁", "値洗収", "支"});
    // The period may end after the newest prices; the valuation then moves back to them. An end on
    // the 31st with data up to the 28th gives the 28th. This must precede the pairs, since
    // TakesPart and NearaiLine both read it.
    if (LatestDataDate > 0 && TamaKimatuDate >= LatestDataDate) b.valuation = LatestDataDate;
    out.ValuationDate = b.valuation;
    TotalsClear(b);
    for (const Group& g : groups) {
      // a pair opened by the period end; whether it is open there the pair decides
      if (closing && !(g.firstDate <= TamaKimatuDate || newestRule(g.firstDate))) continue;
      // Closed pairs are rejected inside and add no rows or sums.
      show(g, 1);
    }
    TamaGridRowAdd(2, row);
    Labels(row, Date, {"未決裁", "値洗", "累計"});
    Put(row, Hoshokin, "未決裁");
    Put(row, Cash, "累計");
    TotalCells(row, b.sec);
    out.Open = b.sec;
  }

  // 4. The closing block: valuation, principal and what is free to reinvest.
  void ClosingBlock() {
    // Uses the copies the three sections left in out, and the nearai sums still standing from the
    // open section, so no TotalsClear may come between.
    SayaSectionTotalsType grand = out.Carried;
    SectionAdd(grand, out.Closed);
    SectionAdd(grand, out.Open);
    out.Grand = grand;
    const int64_t held = HeldCashStock(b.valuation != 0 ? b.valuation : TamaKimatuDate);
    out.HeldCashStock = held;
    const int64_t realised = out.Closed.JitsuRieki;
    const int64_t carried = out.Carried.JitsuRieki;
    TamaGridRowAdd(1, row);
    Put(row, Cash, "値洗計");
    Put(row, Funds, Num0(b.nearaiM, 11));
    Put(row, Profit, Num0(b.nearaiProfit, 10));
    Put(row, 19, Num0(b.nearaiNet, 10));
    if (!closing) {
      TamaGridRowAdd(1, row);
      Labels(row, Profit, {"　　 　 値洗", " 買実利益"});
      Put(row, 19, Num0(b.nearaiBuyNet, 10));
      TamaGridRowAdd(1, row);
      Put(row, RealProfit, " 売実利益");
      Put(row, 19, Num0(b.nearaiSellNet, 10));
    }
    auto line = [&](const char* a, const char* c, int64_t v) {
      TamaGridRowAdd(1, row);
      Put(row, Hoshokin, a);
      Put(row, Cash, c);
      Put(row, Funds, Num0(v, 11));
    };
    // With principal 10000000, stock held 3000000, carried profit 400000 and realised 200000, the
    // lines show 7000000 left in cash, 7600000 free to reinvest and 10600000 in total. Gains on
    // open pairs are not part of these.
    line("鞘取元金", "元入", principal);
    line("手持現物", "株", held);
    line("元金手元", "残高", principal - held);
    line("決裁済実", "現利益", realised);
    line("再投資可", "能原資", principal + carried + realised - held);
    line("元金総計", "", principal + carried + realised);
    {
      // Sums the amounts of code 702, limited to the period end in a closing view. The result is
      // shown for information and is not taken off the lines above.
      int64_t provisions = 0;
      for (int32_t k = 1; k <= count; ++k)
        if (TamaRec(k).Code == 702 && (!closing || DateOf(TamaRec(k)) <= TamaKimatuDate)) provisions += TamaRec(k).Kabuka;
      TamaGridRowAdd(1, row);
      Labels(row, Date, {"利益用", "途", "引当"});
      Put(row, Funds, Num0(provisions, 11));
    }
    TamaGridRowAdd(1, row);
    Put(row, 19, "（実利益計）");
    TamaGridRowAdd(1, row);
    if (monthly) Labels(row, Date, {"当月収", "支", "総計"});
    else Put(row, Date, "総合計");
    TotalCells(row, grand);
    // TamaPairViewBuild takes the grid's height from this row.
    TamaLastSumRow = row;
  }
};

}  // namespace

// The order matters: sorting brings a pair's lines together and changes their slots, so the id
// index is set up after it and held until the sections are done. The rate and the valuation day
// are set before a pair is shown. The result is a plain success.
platform::Status TamaPairBookShow(int& row) {
  SayaPairBookResult = {};
  TamaSayaJunSort(1, TamaCount());
  const TamaPstnIndexScope index;
  PairBook p{row};
  p.b.kinri = SayaKinriNenritsuGet();
  p.out.KinriNenritsu = p.b.kinri;
  p.b.valuation = TamaKimatuDate;
  p.GroupLegs();
  p.CarriedSection();
  p.ClosedSection();
  p.OpenSection();
  p.ClosingBlock();
  return {};
}

// Works out the period for a closing view, builds the book and fits the grid to it. A year or
// month that cannot be used returns an error before the period dates are changed.
platform::Status TamaPairViewBuild(int& row) {
  if (Closing()) {
    int32_t year = 0, month = 0;
    if (!TypedInt(V.YearText, year) || year < 1900 || year > 9999)
      return platform::Status::Error("決算年が正しくありません。", V.YearText);
    TamaHizukeSeiJun = 1;
    TamaMeigaraSeiJun = 1;
    const int32_t today = platform::Today();
    const int32_t w = TradingDayOnOrBefore(today);
    if (TamaDispMode & 4) {
      if (!TypedInt(V.MonthText, month) || month < 1 || month > 12)
        return platform::Status::Error("決算月が正しくありません。", V.MonthText);
      TamaKishuDate = EncodeDay(year, month, 1);
      TamaKimatuDate = MonthLastTradingDay(TamaKishuDate);
      V.LabelGatuji = std::to_string(year) + "年 " + std::to_string(month) + "月期決算      ";
    } else {
      TamaKishuDate = EncodeDay(year, 1, 1);
      // The last trading day of December, which may come before the 31st.
      TamaKimatuDate = MonthLastTradingDay(EncodeDay(year, 12, 31));
      V.LabelGatuji = std::to_string(year) + "年次決算 　　     ";
    }
    // a period not over yet ends on the last day with prices
    if (w < TamaKimatuDate && w >= TamaKishuDate) {
      // Applies only when the latest trading day lies inside the period; past and future periods
      // keep their own end.
      TamaKimatuDate = w;
      // Without current quotes, today has no price until the data arrives: with today the 15th and
      // prices up to the 14th, the period ends on the 14th.
      if (w == today && CurrentQuoteMode != 1 && LatestDataDate > 0 && LatestDataDate < w) TamaKimatuDate = LatestDataDate;
    }
  }
  TamaTotalsClear();
  TamaFirstRow = 1;
  TamaLastSumRow = 0;
  platform::Status st = TamaPairBookShow(row);
  // The cursor can stand beyond the last total row, so the larger of the two decides. Row 0 is the
  // heading, hence the + 1 below: a last row of 20 makes 21 rows, and above 39 the visible height
  // is held at 41.
  const int32_t last = std::max(TamaLastSumRow, row);
  if (last > 39) {
    V.TamaGridHeightRows = 41;
    V.TamaTopRow = 1;
  } else {
    V.TamaGridHeightRows = last + 1;
    V.TamaTopRow = 1;
  }
  TamaGridWidthFit();
  TamaGrid.SetRowCount(last + 1);
  return st;
}

// Toggles between the stock book and the pair book. A closing view is left in both directions,
// with its bits replaced by bit 1 and the period start set to today.
void TamaSayaTamaSwitch() {
  V.TamaPrevSayaNo = 0;
  TamaDispMode &= ~(0x10 | 0x20 | 0x40);
  if (Closing()) {
    TamaDispMode = (TamaDispMode | 1) & ~(4 | 8);
    TamaKishuDate = platform::Today();
  }
  if (SayaTamaMode == 1) {
    // The pair book left the shared records in pair order, so the way back has to sort them again.
    // The way in needs no sort here, because TamaPairBookShow does its own.
    SayaTamaMode = 0;
    TamaViewFlags = 0;
    // the pair order gives way to the date order of the stock book
    TamaHizukeJunSort(1, TamaCount(), TamaHizukeSeiJun, TamaMeigaraSeiJun);
  } else {
    SayaTamaMode = 1;
    // Turns on bits 1 and 8 and turns off 2 and 4; with bit 2 off, CarriedSection leaves out the
    // two extra rows above its total. The cast is needed because the bit operations yield an int.
    TamaViewFlags = static_cast<uint8_t>((TamaViewFlags | 1 | 8) & ~(2 | 4));
  }
}
