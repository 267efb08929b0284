/*
 * Values the held stocks of one account and lays the result out as a text grid, with totals, risk
 * figures and a printed sheet. PortFolioMake gathers prices and trade records, and PortFolioBuild
 * turns them into rows in two passes, because the risk percentages need the account's total before
 * the first row is written. The sums and the grid live in shared state: PositionRow adds to the
 * sums while writing, SummaryRows reads them afterwards, and RulesWrite comes last.
 * PortFolioBalanceSet and PortFolioPrint work on the state the last build left.
 */
#include "trade/Portfolio.h"

#include <cmath>
#include <cstring>

#include "app/AppState.h"
#include "platform/Printer.h"
#include "store/KabukaIO.h"
#include "store/KabukaSnapshot.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

auto& S() { return PortFolioState; }

// Nearest whole yen, halves to even.
int64_t RoundYen(double v) { return static_cast<int64_t>(std::nearbyint(v)); }
// The number passes through a double, which is exact for whole values up to 2 to the 53rd.
std::string Num(int64_t v, int w) { return PadLeft(FormatCommaFloat(double(v), 0), w); }
std::string Pct(double v, int decimals) { return FormatFixed(v, 5, decimals); }

// A position of the account held on the reference day: one opened after that
// day is not yet held then (a reference day of 0 leaves every one in).
bool Counts(const BaibaiRecordType& r, int32_t account, int32_t referenceDate) {
  // Unused slots drop out here through their zero price or shares. The reference day itself still
  // counts as held.
  return r.Kabuka > 0 && r.Syukei == 1 && r.Kabusu > 0 && r.Koza == account &&
         (referenceDate <= 0 || int32_t(r.Hizuke) <= referenceDate);
}

// kRoom is 1 / 0.06: it turns an amount of risk still free under the 6 percent limit into the
// capital that limit corresponds to.
constexpr long double k2 = 0.02L, k6 = 0.06L, kRoom = 16.666666666666666668L;

// Needs the risk sums complete and PortFolioRiskBase set, so it runs after the position rows and
// RiskBaseCalc.
void RulesWrite() {
  auto& s = S();
  const int64_t risk = GenbutuBuySum.Risk + SinyoBuySum.Risk + SinyoSellSum.Risk;
  s.RiskTTL = Num(risk, 15);
  s.Percnt2 = Num(static_cast<int64_t>(std::trunc(PortFolioRiskBase * k2)), 15);
  s.Percnt6 = Num(static_cast<int64_t>(std::trunc(PortFolioRiskBase * k6)), 15);
  // With a base of 10,000,000 and a risk of 300,000, 300,000 of the 600,000 limit is free, which
  // gives about 5,000,000. Once the risk is over 6 percent the figure turns negative.
  s.ShikinYoyuu = Num(static_cast<int64_t>(std::trunc((PortFolioRiskBase * k6 - risk) * kRoom)), 15);
}

// A loss lowers the base but a profit does not raise it: with a market total of 5,000,000, a
// balance of -200,000 gives 4,800,000 and +200,000 leaves 5,000,000. The balance is read back from
// the text KozaSoneki, so that text and PortFolioTotalMarket must be set before the call.
void RiskBaseCalc() {
  PortFolioRiskBase = PortFolioTotalMarket;
  const int64_t soneki = CommaTextToInt(DelComma(Trim(S().KozaSoneki)));
  if (!Trim(S().KozaSoneki).empty() && soneki < 0) PortFolioRiskBase += soneki;
}

// Row 0 holds the titles, so the grid has one row more than PortFolioRowCount and the count is
// also the new row's index.
int NewRow() {
  auto& s = S();
  ++PortFolioRowCount;
  s.PortFolioGrid.SetRowCount(PortFolioRowCount + 1);
  s.PortFolioGrid.ClearRow(PortFolioRowCount);
  return PortFolioRowCount;
}

// Writes the row of slot k and adds the position to its sum, so it must run once for each position
// in a build. Slots 1..5 are buys and 6..10 sells; slots 11 and 12 hold the order and stop prices.
// PortFolioRiskBase has to be final before the first call.
void PositionRow(const PortFolioStock& st, int k) {
  TextGrid& g = S().PortFolioGrid;
  const BaibaiRecordType& r = st.Block[k];
  const bool sell = k >= 6;
  const bool margin = (r.Kubun & 1) != 0;
  const int row = NewRow();
  // The record keeps the price in hundredths, so 123450 is 1234.50 yen, while st.Price is used as
  // whole yen.
  const double p = r.Kabuka / 100.0;
  const int64_t n = r.Kabusu;
  const int64_t c = st.Price;
  g.Set(pfcol::No, row, PadLeft(std::to_string(row), 1));
  g.Set(pfcol::Code, row, PadLeft(std::to_string(st.Code), 3));
  g.Set(pfcol::Name, row, st.Name);
  g.Set(pfcol::Kubun, row, sell ? "信用売" : margin ? "信用買" : "現物買");
  const double pl = sell ? (p - c) * n : (c - p) * n;
  if (sell) {
    SinyoSellSum.Kabusu += n;
    SinyoSellSum.Shikake += RoundYen(p * n);
    SinyoSellSum.Jika += n * c;
    SinyoSellSum.Soneki += RoundYen(pl);
  } else if (margin) {
    SinyoBuySum.Kabusu += n;
    SinyoBuySum.Shikake += RoundYen(p * n);
    SinyoBuySum.Jika += n * c;
    SinyoBuySum.Soneki += RoundYen(pl);
  } else {
    // Entry amount and market value of the cash buys were added in the first pass of
    // PortFolioBuild; adding them here would count them twice.
    GenbutuBuySum.Kabusu += n;
  }
  g.Set(pfcol::Kabusu, row, Num(n, 6));
  g.Set(pfcol::Date, row, PadLeft(DateToYmd(r.Hizuke), 7));
  g.Set(pfcol::Kabuka, row, sell ? FormatNum2(p, 8) : Num(RoundYen(p), 8));
  g.Set(pfcol::Shikake, row, FormatNum2(p * n, 10));
  g.Set(pfcol::Jika, row, Num(c, 8));
  g.Set(pfcol::JikaSogaku, row, Num(n * c, 10));
  g.Set(pfcol::Soneki, row, FormatNum2(pl, 9));
  if (r.Kabuka != 0) {
    // The ratio is kept as a fraction because the yearly rate below uses it as well. A gain of
    // 0.05 over 73 days gives 0.05 * 365 / 73 * 100 = 25 percent; a difference of 0 days is
    // skipped, as it would divide by zero.
    const float ratio = static_cast<float>(sell ? (p - c) / p : (c - p) / p);
    g.Set(pfcol::SonekiPct, row, Pct(ratio * 100.0, 1));
    const int32_t d = st.NewestDate - int32_t(r.Hizuke);
    if (d != 0) g.Set(pfcol::Nenritsu, row, Pct(double(ratio) * 365 / d * 100, 0));
  }
  // The two sides keep their stop in different fields and units: sells in Kabuka2 as whole yen,
  // buys in Kabuka in hundredths.
  const double stop = sell ? double(st.Block[12].Kabuka2) : st.Block[12].Kabuka / 100.0;
  g.Set(pfcol::Stop, row, FormatNum2(stop, 7));
  // The loss if the stop is reached: 100 shares bought at 500 with a stop at 450 risk 5,000. A buy
  // whose stop is 0 risks its whole entry amount.
  const double risk = sell ? (stop - p) * n : (p - stop) * n;
  g.Set(pfcol::Risk, row, (!sell && !margin) ? FormatNum2R(risk, 8) : FormatNum2(risk, 8));
  const bool atRisk = sell ? p < stop : r.Kabuka > st.Block[12].Kabuka;
  if (atRisk) {
    // Up to 2 percent of the base a dash stands in place of the figure: with a base of 10,000,000
    // that is a risk up to 200,000. The risk is still added to the sum below.
    if (static_cast<long double>(PortFolioRiskBase) * k2 >= risk) g.Set(pfcol::RiskPct, row, "　－");
    else if (PortFolioRiskBase != 0) {
      const double pct = risk / double(PortFolioRiskBase) * 100;
      g.Set(pfcol::RiskPct, row, sell ? FormatNum2(pct, 5) : FormatNum2R(pct, 5));
    }
    PortFolioSumRecordType& sum = sell ? SinyoSellSum : margin ? SinyoBuySum : GenbutuBuySum;
    // Just positions that can lose at their stop are added, so a stop that already secures a
    // profit does not offset another position's risk.
    sum.Risk += RoundYen(risk);
  } else {
    g.Set(pfcol::RiskPct, row, "-Safe-");
  }
  // The order price has the same split of fields and units as the stop.
  const double order = sell ? double(st.Block[11].Kabuka2) : st.Block[11].Kabuka / 100.0;
  g.Set(pfcol::Order, row, FormatNum2(order, 7));
}

// Empty for a base of 0, which cannot be divided by.
std::string RiskPct(int64_t risk) {
  return PortFolioRiskBase != 0 ? Pct(double(risk) / double(PortFolioRiskBase) * 100, 1) : "";
}

// A null pointer leaves its cells blank, for totals where shares, profit or risk have no meaning.
// The percentage is also left out when the entry amount is 0.
void SumRow(const std::string& label, const int64_t* kabusu, int64_t shikake, int64_t jika, const int64_t* soneki,
            bool plPct, const int64_t* risk) {
  TextGrid& g = S().PortFolioGrid;
  const int row = NewRow();
  g.Set(pfcol::Name, row, label);
  if (kabusu) g.Set(pfcol::Kabusu, row, Num(*kabusu, 6));
  g.Set(pfcol::Shikake, row, Num(shikake, 10));
  g.Set(pfcol::JikaSogaku, row, Num(jika, 10));
  if (soneki) {
    g.Set(pfcol::Soneki, row, Num(*soneki, 8));
    if (plPct && shikake != 0) g.Set(pfcol::SonekiPct, row, Pct(double(*soneki) / double(shikake) * 100, 1));
  }
  if (risk) {
    g.Set(pfcol::Risk, row, Num(*risk, 8));
    g.Set(pfcol::RiskPct, row, RiskPct(*risk));
  }
}

void EmptyRow() { NewRow(); }

// Reads the sums the position rows have built up, so it must come after them. Groups without an
// entry amount get no row of their own.
void SummaryRows() {
  const PortFolioAccount& a = S().Account;
  const int64_t cash = a.Genkin + a.MMF;
  if (GenbutuBuySum.Shikake != 0) {
    EmptyRow();
    // The cash buys' profit is the difference of their two sums; PositionRow does not add to their
    // Soneki.
    const int64_t pl = GenbutuBuySum.Jika - GenbutuBuySum.Shikake;
    SumRow("現物取引収支", &GenbutuBuySum.Kabusu, GenbutuBuySum.Shikake, GenbutuBuySum.Jika, &pl, true,
           &GenbutuBuySum.Risk);
  }
  // Cash stands with the same amount as entry and as market value, so it adds no profit to the
  // total under it.
  SumRow("現金預金", nullptr, cash, cash, nullptr, false, nullptr);
  {
    const int64_t pl = PortFolioTotalMarket - PortFolioTotalEntry;
    SumRow("合計", nullptr, PortFolioTotalEntry, PortFolioTotalMarket, &pl, true, &GenbutuBuySum.Risk);
  }
  EmptyRow();
  const bool sb = SinyoBuySum.Shikake != 0, ss = SinyoSellSum.Shikake != 0;
  if (sb) SumRow("信用買取引収支", &SinyoBuySum.Kabusu, SinyoBuySum.Shikake, SinyoBuySum.Jika, &SinyoBuySum.Soneki, true, &SinyoBuySum.Risk);
  if (ss) SumRow("信用売取引収支", &SinyoSellSum.Kabusu, SinyoSellSum.Shikake, SinyoSellSum.Jika, &SinyoSellSum.Soneki, true, &SinyoSellSum.Risk);
  if (sb || ss) {
    const int64_t n = SinyoBuySum.Kabusu + SinyoSellSum.Kabusu, pl = SinyoBuySum.Soneki + SinyoSellSum.Soneki,
                  risk = SinyoBuySum.Risk + SinyoSellSum.Risk;
    SumRow("信用取引収支合計", &n, SinyoBuySum.Shikake + SinyoSellSum.Shikake, SinyoBuySum.Jika + SinyoSellSum.Jika, &pl,
           true, &risk);
  }
  EmptyRow();
  const int64_t risk = GenbutuBuySum.Risk + SinyoBuySum.Risk + SinyoSellSum.Risk;
  // Margin profit is taken from Soneki, since market less entry has the wrong sign for a sale: 100
  // shares sold at 500 and now at 450 give 45,000 - 50,000 = -5,000, though the gain is 5,000.
  const int64_t margin = SinyoBuySum.Soneki + SinyoSellSum.Soneki;
  {
    const int64_t pl = GenbutuBuySum.Jika - GenbutuBuySum.Shikake + margin;
    SumRow("現物信用仕掛総計", nullptr, GenbutuBuySum.Shikake + SinyoBuySum.Shikake + SinyoSellSum.Shikake,
           GenbutuBuySum.Jika + SinyoBuySum.Jika + SinyoSellSum.Jika, &pl, false, &risk);
  }
  {
    // Unlike the row before it, this total includes the cash, through the two PortFolioTotal
    // figures.
    const int64_t pl = PortFolioTotalMarket - PortFolioTotalEntry + margin;
    SumRow("総合計", nullptr, PortFolioTotalEntry + SinyoBuySum.Shikake + SinyoSellSum.Shikake,
           PortFolioTotalMarket + SinyoBuySum.Jika + SinyoSellSum.Jika, &pl, false, &risk);
  }
}

void GridTitles() {
  TextGrid& g = S().PortFolioGrid;
  // A new grid replaces the old one, so no row of an earlier build remains.
  g = TextGrid(pfcol::Count, 1);
  g.FixedRows = 1;
  g.FixedCols = 3;
  static const char* const titles[pfcol::Count] = {"",       "Code",   "    銘柄", " 区分",   " 株数",   " 仕掛日",
                                                   " 仕掛値", "  仕掛総額", "  時価", "  時価総額", "   損益", "損益％",
                                                   "年率％", "",       "ストップ", " リスク",  "  ％",   " 発注"};
  // Titles and widths go by column number and must stay in step with pfcol. A width of 0 belongs
  // to the column without a title.
  static const int widths[pfcol::Count] = {20, 30, 100, 40, 45, 50, 60, 70, 60, 70, 65, 40, 45, 0, 50, 60, 40, 50};
  for (int c = 0; c < pfcol::Count; ++c) {
    g.Set(c, 0, titles[c]);
    g.SetColWidth(c, widths[c]);
  }
}

std::string DateCaption(int32_t d) {
  if (d <= 0) return "基準日：";
  return "基準日：" + std::to_string(YearOf(d)) + " 年 " + std::to_string(MonthOf(d)) + " 月 " + std::to_string(DayOf(d)) +
         " 日";
}

}  // namespace

std::string PortFolioNoPositionText(const PortFolioAccount& account) {
  const std::string name = account.Name.empty() ? "口座" + std::to_string(account.No) : account.Name;
  return "この口座（" + name +
         "）で保有に登録した銘柄の売買記録がないため、値洗いする建玉がありません。ポートフォリオの建玉は玉帳からではなく、"
         "保有に登録した銘柄の売買記録から取ります"
         "（口座はF2で切り替え）。\n"
         "チャートのF1で開く「売買記録」で株価・売買期日・株数・口座を記入して「集計加算」を付け、"
         "「F4所有銘柄」(信用はF5・F6)で保有に登録して下さい。";
}

// The mask 0xE7 leaves out the bits 0x08 and 0x10: a stock with just those set does not count, nor
// do the codes 1001 and 1011 whatever their bits.
bool PortFolioStockCounts(int32_t code, uint8_t hoyu) { return code != 1001 && code != 1011 && (hoyu & 0xE7) != 0; }

// A number outside 2..7 becomes 1, so the index is valid. The balances are copied; a later change
// of the settings does not reach this copy by itself.
PortFolioAccount PortFolioAccountOf(int32_t accountNo) {
  PortFolioAccount a;
  a.No = (accountNo >= 2 && accountNo <= 7) ? accountNo : 1;
  const KouzaRecordType& k = TeisuRec.Kouza[a.No - 1];
  a.Name = BareFileName(k.KouzaFile.Get());
  a.Genkin = k.KouzaGenkin;
  a.MMF = k.KouzaMMF;
  a.Soneki = k.KouzaSoneki;
  return a;
}

// The order of steps matters: clear the sums, total the cash buys, set the balance texts, work out
// the risk base, write the rows, then the summaries and the rules.
void PortFolioBuild(const std::vector<PortFolioStock>& stocks, const PortFolioAccount& account, int32_t referenceDate) {
  auto& s = S();
  PortFolioRowCount = 0;
  GenbutuBuySum = SinyoBuySum = SinyoSellSum = {};
  s.Account = account;
  s.ReferenceDate = referenceDate;
  s.KijyunDate = DateToYmd(referenceDate);
  s.Caption = DateCaption(referenceDate);
  GridTitles();
  // first pass: the cash buys' entry amount and market value
  for (const PortFolioStock& st : stocks) {
    if (!PortFolioStockCounts(st.Code, st.Hoyu)) continue;
    for (int k = 1; k <= 5; ++k) {
      const BaibaiRecordType& r = st.Block[k];
      if (!Counts(r, account.No, referenceDate) || (r.Kubun & 1)) continue;
      // Each position is rounded to whole yen before it is added, so the total is a sum of rounded
      // amounts.
      GenbutuBuySum.Shikake += RoundYen(r.Kabuka / 100.0 * r.Kabusu);
      GenbutuBuySum.Jika += int64_t(r.Kabusu) * st.Price;
    }
  }
  s.Kouzamei = account.Name;
  s.KozaGenkin = Num(account.Genkin, 15);
  s.KozaMMF = Num(account.MMF, 15);
  s.KozaSoneki = Num(account.Soneki, 15);
  s.KozaShikin = Num(account.Genkin + account.MMF, 15);
  // Margin positions stay out of both totals; SummaryRows adds them for the last row.
  PortFolioTotalEntry = account.Genkin + GenbutuBuySum.Shikake + account.MMF;
  PortFolioTotalMarket = account.Genkin + GenbutuBuySum.Jika + account.MMF;
  RiskBaseCalc();
  // second pass: the rows, buys of a stock before its sells
  for (const PortFolioStock& st : stocks) {
    if (!PortFolioStockCounts(st.Code, st.Hoyu)) continue;
    for (int k = 1; k <= 5; ++k)
      if (Counts(st.Block[k], account.No, referenceDate)) PositionRow(st, k);
    // A sell slot counts only with the margin bit set, as a sale is shown as 信用売.
    for (int k = 6; k <= 10; ++k)
      if (Counts(st.Block[k], account.No, referenceDate) && (st.Block[k].Kubun & 1)) PositionRow(st, k);
  }
  // Must be decided before SummaryRows, whose own rows raise PortFolioRowCount.
  s.Notice = PortFolioRowCount == 0 ? PortFolioNoPositionText(account) : std::string();
  SummaryRows();
  // The extra row is not in PortFolioRowCount, so PortFolioPrint stops before it.
  s.PortFolioGrid.SetRowCount(PortFolioRowCount + 2);  // and one more row, left empty
  RulesWrite();
}

// Takes the date of the bar in hand. If that is 0, the last date in the header of the daily file
// of 1001 is used, and 0 comes back when that file is absent or has no header. An index of 0 is
// replaced by 1000 in the shared state too.
platform::Result<int32_t> PortFolioReferenceDate() {
  if (CurBarIndex == 0) CurBarIndex = 1000;
  const int32_t bar = (CurBarIndex >= 1 && CurBarIndex <= 1001) ? CurBarIndex : 1000;
  int32_t d = BarArray[bar].Date;
  if (d != 0) return d;
  const AshiType keep = CurAshi;
  CurAshi = AshiType::Day;
  const platform::Result<bool> opened = KabukaFileOpen(1001, false);
  // Put back before the result is looked at, so a failed open does not leave the chart's bar type
  // changed.
  CurAshi = keep;
  if (!opened) return opened.status();
  if (!opened.Value()) return 0;
  KabukaHeaderRecordType h{};
  const platform::Result<bool> read = KabukaFile.ReadOrEnd(1, &h);
  KabukaFile.Close();
  if (!read) return read.status();
  return read.Value() ? int32_t(h.LastDate) : 0;
}

namespace {
// The trade records in memory (the chart's stock's, or a window's) are given
// back as they were after the held stocks' blocks were read through them.
struct TradeBlockKept {
  BaibaiRecordType block[BaibaiBlockSize + 1];
  int32_t readFor = BaibaiState.ReadFor;
  TradeBlockKept() { std::memcpy(static_cast<void*>(block), BaibaiBlock, sizeof block); }
  // Runs on each way out of the block that holds the object, so an error halfway through the
  // stocks gives the records back too.
  ~TradeBlockKept() {
    std::memcpy(static_cast<void*>(BaibaiBlock), block, sizeof block);
    BaibaiState.ReadFor = readFor;
  }
  TradeBlockKept(const TradeBlockKept&) = delete;
  TradeBlockKept& operator=(const TradeBlockKept&) = delete;
};
}  // namespace

// An account or bar index that is not set is first given its default in the shared state. Each
// later failure returns before PortFolioBuild, so the portfolio shown before stays whole.
platform::Status PortFolioMake() {
  if (CurAccountNo < 1 || CurAccountNo > 7) CurAccountNo = 1;
  if (CurBarIndex == 0) CurBarIndex = 1000;
  const int32_t bar = (CurBarIndex >= 1 && CurBarIndex <= 1001) ? CurBarIndex : 1000;
  const AshiType keptAshi = CurAshi;
  CurAshi = AshiType::Day;
  const platform::Result<int32_t> refDate = PortFolioReferenceDate();
  if (!refDate) {
    CurAshi = keptAshi;
    return refDate.status();
  }
  // The held stocks are valued from their own daily bars and trade records,
  // read apart from the shared ones: the list position, the bars and the
  // trade records in memory stay those of the stock the chart (or a window
  // beside it) shows.
  std::vector<const MeigaraRecordType*> held;
  // Filled together with held, so the same index k finds the stock in the list and its bars in the
  // arena.
  std::vector<KabukaStockRef> refs;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const MeigaraRecordType& e = MeigaraList[i];
    if (!PortFolioStockCounts(e.Code, e.Hoyu)) continue;
    held.push_back(&e);
    refs.push_back({e.Code, e.Slot});
  }
  platform::Result<std::unique_ptr<KabukaBarArena>> bars = KabukaBarArena::Read(refs);
  // The daily setting has to last through the reading of the bars and is put back before their
  // result is tested.
  CurAshi = keptAshi;
  if (!bars) return bars.status();
  const KabukaBarArena& arena = *bars.Value();
  const int32_t newest = (arena.Loaded() >= 1 && arena.Loaded() <= 1001) ? arena.Loaded() : 1000;
  std::vector<PortFolioStock> stocks;
  // Must stand before the first BaibaiRead, which overwrites the records it keeps.
  const TradeBlockKept kept;
  for (size_t k = 0; k < held.size(); ++k) {
    const MeigaraRecordType& e = *held[k];
    auto owner = BaibaiRead(e.Code);
    if (!owner) return owner.status();
    PortFolioStock s;
    s.Code = e.Code;
    s.Name = e.Name.Get();
    s.Hoyu = e.Hoyu;
    s.Price = arena.Bars(int32_t(k))[bar].Close;
    s.NewestDate = arena.Bars(int32_t(k))[newest].Date;
    // Copied out at once, as the next stock is read into the same block.
    std::memcpy(s.Block, BaibaiBlock, sizeof s.Block);
    stocks.push_back(std::move(s));
  }
  PortFolioBuild(stocks, PortFolioAccountOf(CurAccountNo), refDate.Value());
  return {};
}

// Moves on to the next account that has a book file name, 7 being followed by 1. The seventh step
// comes back to the start, so a sole named account stays selected. The portfolio is not rebuilt
// here.
platform::Status PortFolioNextAccount() {
  int32_t a = (CurAccountNo >= 1 && CurAccountNo <= 7) ? CurAccountNo : 1;
  for (int step = 0; step < 7; ++step) {
    a = a % 7 + 1;
    if (!BareFileName(TeisuRec.Kouza[a - 1].KouzaFile.Get()).empty()) {
      CurAccountNo = a;
      return {};
    }
  }
  return platform::Status::Error("口座の玉帳ファイル名がありません。口座は変わりません。");
}

PortFolioBalancePrompt PortFolioBalancePromptOf(int kind) {
  const std::string name = S().Account.Name;
  switch (kind) {
    case 0: return {"現金残高訂正", name + " 現金残高を記入します"};
    case 1: return {"債権（ＭＭＦ）残高訂正", name + " 債権（ＭＭＦ）残高を記入します"};
    default: return {"損益残高訂正", name + " 損益残高を記入します"};
  }
}

// Works on the account of the last build, not on CurAccountNo, so a build has to come first. The
// figures shown change only once the settings are saved; if the save fails, the record in memory
// is put back.
platform::Status PortFolioBalanceSet(int kind, const std::string& answer) {
  auto& s = S();
  const char* box = kind == 0 ? "現金残高" : kind == 1 ? "債権（ＭＭＦ）残高" : "損益残高";
  const platform::Result<int64_t> typed = ReadNumber(answer, box, -INT32_MAX, INT32_MAX);
  if (!typed) return typed.status();
  const int32_t v = static_cast<int32_t>(typed.Value());
  KouzaRecordType& k = TeisuRec.Kouza[s.Account.No - 1];
  const KouzaRecordType before = k;
  (kind == 0 ? k.KouzaGenkin : kind == 1 ? k.KouzaMMF : k.KouzaSoneki) = v;
  if (platform::Status st = TeisuSave(TeisuFilePath); !st) {
    k = before;
    return st;
  }
  (kind == 0 ? s.Account.Genkin : kind == 1 ? s.Account.MMF : s.Account.Soneki) = v;
  (kind == 0 ? s.KozaGenkin : kind == 1 ? s.KozaMMF : s.KozaSoneki) = Num(v, 15);
  s.KozaShikin = Num(s.Account.Genkin + s.Account.MMF, 15);
  // Comes after the balance text is renewed, since the base is worked out from that text, and
  // before RulesWrite, which uses the base.
  RiskBaseCalc();
  RulesWrite();
  return {};
}

void PortFolioOrderColumn() {
  TextGrid& g = S().PortFolioGrid;
  g.SetColCount(pfcol::Count);
  g.SetColWidth(pfcol::RiskPct, 40);
  g.SetColWidth(pfcol::Order, 40);
  g.Set(pfcol::Order, 0, "発注");
  // The last row is the empty one PortFolioBuild adds. The test below spares the titles when the
  // grid has no other row.
  const int last = g.RowCount() - 1;
  if (last >= 1)
    for (int c = 1; c < pfcol::Count; ++c) g.Set(c, last, "");
}

// Answers for the first three columns, and gives 0 for the titles, for rows without a code such as
// the summaries, and for places outside the grid.
int32_t PortFolioCodeAt(int col, int row) {
  if (col < 0 || col > 2 || row < 1 || row >= PortFolioGrid.RowCount()) return 0;
  const std::string t = Trim(PortFolioGrid.Cell(pfcol::Code, row));
  int32_t code = 0;
  if (!IsNumeric(t) || !TryStrToInt(t, code)) return 0;
  return code;
}

platform::Status PortFolioPrint(platform::Asker& ask) {
  auto& s = S();
  platform::PrintDocument doc("Ｐｏｒｔ Ｆｏｌｉｏ", platform::Orientation::Portrait, true);
  if (!doc.Begun()) return platform::DocumentNotBegun(ask);
  platform::Canvas& c = doc.Page();
  // Places are given on a page 2878 units wide; heights use the same factor.
  const float u = static_cast<float>(doc.Width()) / 2878.0f;
  auto X = [u](double v) { return static_cast<int>(std::trunc(v * u)); };
  const int top = X(200), h = X(80);
  int y = top;
  c.SetBrushStyle(platform::BrushStyle::Clear);
  c.SetFontColor(platform::clBlack);
  c.SetFontName(s.PrintFontName);
  c.SetFontSize(13);
  c.TextOut(X(1000), y, "ＰＯＲＴＦＯＬＩＯ " + s.Account.Name);
  c.SetFontSize(s.PrintFontSize);
  y += h;
  c.TextOut(X(2150), y, DateCaption(s.ReferenceDate));
  y += 2 * h;
  struct Col {
    int col, width;
    double x;
  };
  // Grid column, padding width (-1 for none) and place on the page. Columns 3, 13, 15 and 16 are
  // not listed; a short mark made from column 3 is printed further down.
  static const Col cols[] = {{0, 1, 0},     {1, 4, 60},    {2, -1, 200},  {4, 5, 670},   {5, -1, 840},
                             {6, 5, 1070},  {7, 9, 1260},  {8, 5, 1520},  {9, 9, 1710},  {10, 8, 1970},
                             {11, 5, 2220}, {12, 5, 2370}, {14, 5, 2540}, {17, 5, 2730}};
  const TextGrid& g = s.PortFolioGrid;
  for (int row = 0; row <= PortFolioRowCount; ++row) {
    y += h;
    // The titles are grid row 0 and are printed once, so a further page goes straight on with the
    // rows.
    if (y + h > doc.Height()) {  // the rest goes on a further page
      doc.NewPage();
      y = top + h;
    }
    for (const Col& k : cols) {
      // The date keeps its leading spaces, since it is printed without padding and they hold its
      // alignment.
      const std::string t = k.col == 5 ? g.Cell(5, row) : Trim(g.Cell(k.col, row));
      if (t.empty()) continue;
      c.TextOut(X(k.x), y, k.width > 0 ? PadLeft(t, k.width) : t);
    }
    // Cash and margin buys get the same mark. The titles and summary rows match none of the kinds
    // and get none.
    const std::string kind = Trim(g.Cell(pfcol::Kubun, row));
    if (kind == "現物買" || kind == "信用買") c.TextOut(X(600), y, "買  ");
    else if (kind == "信用売") c.TextOut(X(600), y, "売  ");
  }
  if (!doc.Finish()) return platform::Status::Error(platform::Printer().LastError());
  return {};
}
