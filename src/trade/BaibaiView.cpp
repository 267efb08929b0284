/*
 * Works on the trade block in memory: it turns the ten trade rows into display text and totals,
 * and applies typed answers, toggles and commands to them. A display pass first gathers close,
 * dates and trading unit into BaibaiInputs, then sorts and cleans the block before computing, so a
 * row number can name another trade after the next build. BaibaiWrite is called on booking
 * settlement and on deletion; the row edits leave saving to their caller. Row prices are
 * hundredths of yen, closes are whole yen. Booking takes two calls: one notes a pending entry, the
 * other later looks for it in the book.
 */
#include "trade/BaibaiView.h"

#include <cmath>
#include <cstdlib>

#include "app/AppState.h"
#include "book/TamaCho.h"
#include "book/TamaPstn.h"
#include "chart/ChartCal.h"
#include "platform/Clock.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "trade/StockBars.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

// Rows 1..5 are buys and 6..10 sells.
bool IsBuy(int32_t k) { return k >= 1 && k <= 5; }
// Keeps the edits off the block's other elements, such as element 14, whose Hizuke carries the
// code of the stock that owns the block.
bool Valid(int32_t k) { return k >= 1 && k <= 10; }

// The last bar the chart shows. The live quote's bar counts only when a
// quote came in: without a quote source it stays empty, and the last close
// (bar 1000) stands for the price of the day.
int32_t ShownBar(const StockBars& bars) {
  // A view position outside 1..1001 is treated as bar 1000.
  const int32_t last = (ViewLastBar >= 1 && ViewLastBar <= 1001) ? ViewLastBar : 1000;
  return last == 1001 && bars[1001].Close == 0 ? 1000 : last;
}


std::string Fixed(double x, int decimals) { return FormatFixed(x, 3, decimals); }

// The largest price a row takes (yen; hundredths are kept).
constexpr int64_t BaibaiPriceMax = 9999999;

}  // namespace

// Today and the trading unit are set before the bars are taken, so they hold even when the bars
// cannot be read. Close follows the bar the chart shows, while NewestDate follows the newest
// loaded bar, so scrolling the chart back changes the profit but not the end of the holding
// period.
BaibaiInputs BaibaiInputsOf(const store::WriteSubject& shown) {
  BaibaiInputs in;
  in.Today = platform::Today();
  if (const MeigaraRecordType* e = MeigaraEntryOf(shown)) in.Tani = e->Tani;
  StockBars bars;
  if (!bars.Take(shown)) return in;
  in.Close = bars[ShownBar(bars)].Close;
  const int32_t newest = (bars.Loaded() >= 1 && bars.Loaded() <= 1001) ? bars.Loaded() : 1000;
  in.NewestDate = bars[newest].Date;
  return in;
}

// The sign of p picks the side, and c is scaled to hundredths first. Bought at 500.00 with a close
// of 510: 51000 - 50000 = 1000, a gain of 10 yen. Sold at 500.00 with a close of 480: p is -50000,
// so -48000 + 50000 = 2000, a gain of 20 yen.
int64_t BaibaiUnitProfit(int64_t p, int32_t c) { return p >= 0 ? int64_t(c) * 100 - p : -int64_t(c) * 100 - p; }

std::string BaibaiKozaName(int32_t k, const std::string& keep) {
  if (k == 0) return "";
  if (k < 1 || k > 7) return keep;
  return BareFileName(TeisuRec.Kouza[k - 1].KouzaFile.Get());
}

// Changes the block as well as reading it. Sorting has to come before the rows are built, because
// the view's rows use the same numbers as the block's and later edits go by them.
BaibaiView BaibaiDispBuild(const BaibaiInputs& in) {
  BaibaiSort(1, 5);
  BaibaiSort(6, 10);
  BaibaiView v;
  for (int side = 0; side < 2; ++side) {
    BaibaiSideTotals& tot = side == 0 ? v.Buy : v.Sell;
    for (int32_t k = side * 5 + 1; k <= side * 5 + 5; ++k) {
      BaibaiRecordType& r = BaibaiBlock[k];
      BaibaiRowView& row = v.Rows[k];
      // A price of 0 marks an empty row. Clearing it drops any date, count or flags left behind,
      // and the view row keeps its empty texts.
      if (r.Kabuka == 0) {
        BaibaiClear(k, k);
        continue;
      }
      const int64_t p = r.Kabuka;
      row.Kabuka = FormatNum2(p / 100.0, 8);
      if (r.Hizuke != 0) {
        row.Hizuke = PadLeft(DateToYmd(r.Hizuke), 7);
        row.Nissu = PadLeft(std::to_string(in.Today - int32_t(r.Hizuke)), 4);
      }
      // Without any close (no bars) the profit figures stay empty: against 0
      // every buy would read as a total loss.
      const bool valued = in.Close > 0;
      // A sell's price is negated here because the block stores both sides as positive prices; the
      // ratio below still divides by the positive price.
      const int64_t u = valued ? BaibaiUnitProfit(IsBuy(k) ? p : -p, in.Close) : 0;
      const double ratio = double(u) / double(p);  // profit per yen invested
      const double pct = ratio * 100;
      const int64_t n = r.Kabusu;
      // With shares the row shows cost and profit for its own count; without shares it shows the
      // profit one trading unit would make, and no cost.
      if (n != 0) {
        row.Kabusu = PadLeft(AddComma(std::to_string(n)), 5);
        row.Cost = FormatNum2(double(n * p) / 100.0, 8);
        row.Shinyo = (r.Kubun & 1) ? "信" : "現";
        if (valued) {
          row.Rieki = FormatNum2(double(u * n) / 100.0, 8);
          // From 1000 percent up the figure is shown as a multiple. Bought at 100.00 with a close
          // of 1300, u is 120000 and p 10000, so ratio is 12 and the text is "12倍" instead of 1200
          // percent.
          row.Percent = pct >= 1000 ? PadLeft(Fixed(ratio, 0) + "倍", 5) : PadLeft(Fixed(pct, 1), 6);
        }
        // A trade dated on the newest bar's day has a span of 0 days and would divide by zero.
        // Otherwise the percent is scaled linearly to a year: 2 percent over 73 days gives 2 * 365
        // / 73 = 10.
        if (valued && in.NewestDate != int32_t(r.Hizuke)) {
          const double d = in.NewestDate - int32_t(r.Hizuke);
          row.Nenritsu = pct >= 1000 ? PadLeft(Fixed(ratio * 365 / d, 0) + "倍", 5) : PadLeft(Fixed(pct * 365 / d, 0), 5);
        }
        row.Booked = r.Kityo == 1;
      } else if (valued) {
        row.Rieki = FormatNum2(double(u * in.Tani) / 100.0, 8);
        row.Percent = PadLeft(Fixed(pct, 1), 6);
      }
      row.Koza = BaibaiKozaName(r.Koza);
      row.Syukei = r.Syukei == 1;
      row.Solid = (r.Senbiki & 1) != 0;
      // Only rows that have shares and are flagged for totalling count. Without a close u is 0, so
      // cost and shares still add up while the profit sum stays 0.
      if (n != 0 && r.Syukei == 1) {
        tot.CostSum += n * p;
        tot.KabusuSum += n;
        tot.RiekiSum += u * n;
      }
    }
    if (tot.KabusuSum != 0) {
      // The average is weighted by shares: 100 at 500.00 and 300 at 540.00 sum to 21200000
      // hundredths, and 21200000 / 100 / 400 = 530 yen.
      tot.Avg = FormatNum0(double(tot.CostSum) / 100.0 / double(tot.KabusuSum), 7);
      tot.Kabusu = FormatNum0(double(tot.KabusuSum), 5);
    }
    if (tot.CostSum != 0) tot.Cost = FormatNum0(double(tot.CostSum) / 100.0, 8);
    if (tot.RiekiSum != 0) tot.Rieki = FormatNum0(double(tot.RiekiSum) / 100.0, 8);
  }
  // Tests the sides separately, not their sum, so a buy gain and a sell loss that cancel out still
  // get a grand total.
  if (v.Buy.RiekiSum != 0 || v.Sell.RiekiSum != 0)
    v.GrandTotal = FormatNum0(double(v.Buy.RiekiSum + v.Sell.RiekiSum) / 100.0, 8);
  return v;
}

// ---- row edits ------------------------------------------------------------------------------

std::string BaibaiPriceDefault(int32_t k, const BaibaiInputs& in) {
  if (!Valid(k) || BaibaiBlock[k].Kabuka == 0) return in.Close > 0 ? std::to_string(in.Close) : std::string();
  return DelComma(Trim(FormatNum2(BaibaiBlock[k].Kabuka / 100.0, 8)));
}

// The answer is read with two decimals into hundredths of yen. The upper limit becomes 999999900,
// which still fits the 32-bit price field.
platform::Status BaibaiPriceSet(int32_t k, const std::string& answer, const BaibaiInputs& in) {
  if (!Valid(k)) return {};
  const platform::Result<int64_t> p = ReadNumber(answer, "株価", 0, BaibaiPriceMax, 2);
  if (!p) return p.status();
  BaibaiRecordType& r = BaibaiBlock[k];
  // A price of 0 is the way to delete a row: the whole record goes, not just its price.
  if (p.Value() <= 0) {
    BaibaiClear(k, k);
    return {};
  }
  const bool wasEmpty = r.Kabuka == 0;
  r.Kabuka = static_cast<int32_t>(p.Value());
  // Only an undated row is given the entry date and one trading unit, so correcting the price of a
  // dated row keeps its date and count. Rows 5 and 10 start without shares.
  if (r.Hizuke == 0) {
    r.Hizuke = static_cast<uint16_t>(BaibaiEntryDate);
    const bool line = k == 5 || k == 10;
    r.Kabusu = line ? 0 : static_cast<uint16_t>(in.Tani);
  }
  if (r.Koza == 0) r.Koza = 1;
  // The margin flag is dropped for a new row or one without shares, so neither inherits it from
  // earlier contents. wasEmpty had to be taken before the price was stored.
  if (wasEmpty || r.Kabusu == 0) r.Kubun &= uint8_t(~1);
  // Rows 5 and 10 are put into the totals at each price entry, with the same pair of settings
  // BaibaiSyukeiSet makes.
  if (k == 5 || k == 10) {
    r.Syukei = 1;
    r.Senbiki |= 2;
  }
  // Koza is nonzero by now, so this call can only set it back to 0, which happens when the row has
  // no shares.
  BaibaiKozaSet(k);
  return {};
}

platform::Status BaibaiDateSet(int32_t k, const std::string& answer) {
  if (!Valid(k)) return {};
  int32_t day = 0;  // an empty answer clears the date
  if (!NumberInputText(answer).empty()) {
    // the prompt says a date without a year is this year's
    const platform::Result<int32_t> typed = ReadDate(answer, "期日", YearOf(platform::Today()));
    if (!typed) return typed.status();
    day = typed.Value();
  }
  BaibaiBlock[k].Hizuke = static_cast<uint16_t>(day);
  return {};
}

// An empty answer counts as 0 shares, which also takes the account off the row through
// BaibaiKozaSet. Text that does not convert comes back as an error status, while a count the
// record refuses comes back as false after the user was told.
platform::Result<bool> BaibaiKabusuAnswer(int32_t k, const std::string& answer, platform::Asker& ask) {
  if (!Valid(k)) return false;
  int64_t n = 0;
  if (!Trim(NumberInputText(answer)).empty()) {
    // a count beyond the record's field is told below, under the records' caption
    const platform::Result<int64_t> typed = ReadNumber(answer, "株数", 0, 999999999);
    if (!typed) return typed.status();
    n = typed.Value();
  }
  if (!platform::ReportStatus(ask, BaibaiKabusuSet(BaibaiBlock[k], n), kBaibaiCaption)) return false;
  BaibaiKozaSet(k);
  return true;
}

// Keeps the rule that a row without shares or price has no account. A row that has both but no
// account yet gets the current one; an account already chosen stays.
void BaibaiKozaSet(int32_t k) {
  if (!Valid(k)) return;
  BaibaiRecordType& r = BaibaiBlock[k];
  if (r.Kabusu == 0 || r.Kabuka == 0) r.Koza = 0;
  else if (r.Koza == 0) r.Koza = static_cast<uint8_t>(CurAccountNo);
}

// Steps 1 to 7 and then back to 1; 0 or a number out of range also goes to 1.
void BaibaiKozaCycle(int32_t k) {
  if (!Valid(k)) return;
  uint8_t& z = BaibaiBlock[k].Koza;
  z = (z >= 1 && z <= 6) ? uint8_t(z + 1) : 1;
}

void BaibaiShinyoToggle(int32_t k) {
  if (!Valid(k)) return;
  BaibaiBlock[k].Kubun ^= 1;
}

// Bit 2 of Senbiki follows Syukei and has to be changed together with it; bit 1, the line flag, is
// left alone.
void BaibaiSyukeiSet(int32_t k, bool on) {
  if (!Valid(k)) return;
  BaibaiRecordType& r = BaibaiBlock[k];
  r.Syukei = on ? 1 : 0;
  if (on) r.Senbiki |= 2;
  else r.Senbiki &= uint8_t(~2);
}

void BaibaiSolidSet(int32_t k, bool on) {
  if (!Valid(k)) return;
  if (on) BaibaiBlock[k].Senbiki |= 1;
  else BaibaiBlock[k].Senbiki &= uint8_t(~1);
}

// Clears both Senbiki bits. Syukei stays, and as the totals test Syukei, they do not change.
void BaibaiLineErase() {
  for (int k = 1; k <= 10; ++k) BaibaiBlock[k].Senbiki = 0;
}

void BaibaiLineAll() {
  for (int k = 1; k <= 10; ++k) BaibaiBlock[k].Senbiki |= 1;
}

// ---- window commands ------------------------------------------------------------------------

void BaibaiEntryDateInit(const store::WriteSubject& shown) {
  StockBars bars;
  (void)bars.Take(shown);  // bars that cannot be read leave the dates empty
  const int32_t last = ShownBar(bars);
  if (BaibaiEntryDate != 0) {
    BaibaiEntryDate = bars[last].Date;
    BaibaiViewState.NextDayCaption = "当日";
  } else {
    // Adding 1 steps past the bar's own day before the search for a trading day. The live quote's
    // bar gives its own date unchanged.
    BaibaiEntryDate = last == 1001 ? bars[1001].Date : TradingDayOnOrAfter(bars[last].Date + 1);
    BaibaiViewState.NextDayCaption = "翌立会日";
  }
  if (CurAccountNo == 0) CurAccountNo = 1;
}

void BaibaiNextDayToggle(const store::WriteSubject& shown) {
  StockBars bars;
  (void)bars.Take(shown);
  const int32_t d = bars[ShownBar(bars)].Date;
  // The caption itself is the toggle's state: any text other than "翌立会日" switches to the next
  // trading day. Without a bar date the entry date becomes 0.
  if (BaibaiViewState.NextDayCaption != "翌立会日") {
    BaibaiViewState.NextDayCaption = "翌立会日";
    BaibaiEntryDate = d > 0 ? NextTradingDay(d) : 0;
  } else {
    BaibaiViewState.NextDayCaption = "当日";
    BaibaiEntryDate = d;
  }
}

platform::Status BaibaiJikaSet(const std::string& answer) {
  const platform::Result<int64_t> v = ReadNumber(answer, "株価", 0, BaibaiPriceMax);
  if (!v) return v.status();
  BaibaiViewState.JikaText = FormatNum2(static_cast<int32_t>(v.Value()), 8);
  return {};
}

// ---- marks ------------------------------------------------------------------------------------

namespace {
struct MarkItem {
  uint8_t bit;
  const char* set;
  const char* clear;
};
// The index is the item number and the bit is its place in the marks byte; bit 16 belongs to no
// item. The last three texts are only prefixes, completed with the group names 0..2 from the
// settings.
constexpr MarkItem kMarks[7] = {{1, "F4保有銘柄", "F4否保有"},       {2, "F5信用売建", "F5否信用売建"},
                                {4, "F6信用買建", "F6否信用買建"},   {8, "F7元保有", "F7否元保有"},
                                {32, "F8", "F8否"},                  {64, "F9", "F9否"},
                                {128, "F10", "F10否"}};
std::string GroupName(int g) { return FirstChars(TeisuRec.MeigaraGroupName[g].Get(), 20); }
}  // namespace

std::string BaibaiMarkCaption(int item, uint8_t hoyu) {
  if (item < 0 || item > 6) return "";
  const MarkItem& m = kMarks[item];
  std::string c = (hoyu & m.bit) ? m.set : m.clear;
  if (item >= 4) c += GroupName(item - 4);
  return c;
}

BaibaiMarkCaptions BaibaiMarkCommandCaptions(int item, uint8_t hoyu) {
  BaibaiMarkCaptions c;
  static const char* const released[3] = {"F4保有解除", "F5売建解除", "F6買建解除"};
  // For items 0..2, setting the mark also shows formerly-held as off, and releasing it shows
  // formerly-held as on, in the chart too. Captions left empty were not affected.
  if (item >= 0 && item <= 2) {
    if (hoyu & kMarks[item].bit) {
      c.Item = kMarks[item].set;
      c.Moto = "F7否元保有";
    } else {
      c.Item = released[item];
      c.Moto = "F7元保有";
      c.ChartMoto = "元保有解除";
    }
  } else if (item == 3) {
    c.Item = (hoyu & 8) ? "F7元保有" : "F7元保有解除";
  } else {
    c.Item = BaibaiMarkCaption(item, hoyu);
  }
  return c;
}

// ---- own channel width and safety multiplier ----------------------------------------------

BaibaiOwnBox BaibaiChannelOpen(const store::WriteSubject& shown) {
  MeigaraRecordType* e = MeigaraEntryOf(shown);
  const int v = e ? e->Val98 : 0;
  if (v >= 1 && v <= 100) return {true, "銘柄固有幅", std::to_string(v)};
  if (e) e->Val98 = int16_t(-std::abs(v));
  return {false, "共通幅", std::to_string(TeisuRec.ChanelPercent)};
}

BaibaiOwnBox BaibaiChannelCheck(const store::WriteSubject& shown, bool checked) {
  MeigaraRecordType* e = MeigaraEntryOf(shown);
  if (!e) return {};
  if (checked) {
    e->Val98 = int16_t(std::abs(e->Val98));
    return {true, "銘柄固有幅", std::to_string(e->Val98)};
  }
  e->Val98 = int16_t(-std::abs(e->Val98));
  return {false, "共通幅", std::to_string(TeisuRec.ChanelPercent)};
}

// A refused answer leaves the entry as it was. An accepted one is positive, so it also switches
// the entry to its own width before saving.
platform::Status BaibaiChannelAnswer(const store::WriteSubject& shown, const std::string& answer) {
  MeigaraRecordType* e = MeigaraEntryOf(shown);
  if (!e) return {};
  const platform::Result<int64_t> v = ReadNumber(answer, "チャネル幅", 1, 100);
  if (!v)
    return platform::Status::Error("「" + Trim(answer) +
                                   "」は受け付けられません。\nチャネル幅は１％～１００％で指定してください。");
  e->Val98 = int16_t(v.Value());
  return BaibaiListEntrySave(shown);
}

namespace {
std::string Tenths(int32_t v) { return FormatCommaFloat(v * 0.1, 1); }
}  // namespace

// Uses the same sign rule as the channel width, with the value in tenths: 15 shows as 1.5, and -15
// keeps it while the common multiplier applies.
BaibaiOwnBox BaibaiSafetyOpen(const store::WriteSubject& shown) {
  MeigaraRecordType* e = MeigaraEntryOf(shown);
  const int32_t v = e ? e->SafetyBairitu : 0;
  if (v >= 1 && v <= 100) return {true, "銘柄固有倍率", Tenths(v)};
  if (e) e->SafetyBairitu = -std::abs(v);
  return {false, "共通倍率", Tenths(TeisuRec.SafetyZoneBairitu)};
}

BaibaiOwnBox BaibaiSafetyCheck(const store::WriteSubject& shown, bool checked) {
  MeigaraRecordType* e = MeigaraEntryOf(shown);
  if (!e) return {};
  if (checked) {
    e->SafetyBairitu = std::abs(e->SafetyBairitu);
    return {true, "銘柄固有倍率", Tenths(e->SafetyBairitu)};
  }
  e->SafetyBairitu = -std::abs(e->SafetyBairitu);
  return {false, "共通倍率", Tenths(TeisuRec.SafetyZoneBairitu)};
}

platform::Status BaibaiSafetyAnswer(const store::WriteSubject& shown, const std::string& answer) {
  MeigaraRecordType* e = MeigaraEntryOf(shown);
  if (!e) return {};
  const platform::Result<int64_t> typed = ReadNumber(answer, "倍率", 0, 10, 1);  // in tenths
  // ReadNumber lets 0 through, so the lower bound of one tenth is tested here. The value is looked
  // at only when the reading succeeded.
  if (!typed || typed.Value() < 1)
    return platform::Status::Error("「" + Trim(answer) +
                                   "」は受け付けられません。\n倍率は0.1～10.0で指定してください。");
  const double v = typed.Value() / 10.0;
  // The small addend keeps a product that lands just under a whole number from being cut down by a
  // tenth; 1.5 is stored as 15.
  e->SafetyBairitu = static_cast<int32_t>(std::trunc(v * 10 + 1e-9));
  return BaibaiListEntrySave(shown);
}

platform::Status BaibaiListEntrySave(const store::WriteSubject& shown) {
  if (!MeigaraEntryOf(shown)) return {};
  return MeigaraRecSave(shown);
}

// ---- booking ----------------------------------------------------------------------------------

bool BaibaiBookingPrepare(int32_t k, int32_t code, const std::string& name) {
  if (!Valid(k) || BaibaiBlock[k].Kabuka == 0) return false;
  const BaibaiRecordType& r = BaibaiBlock[k];
  // The working copy sits two past the record count, beyond the stored records. LineNo must take
  // TamaCurLine before that is moved to the line after the last record.
  const int w = TamaRecCount + 2;
  TamaRecClear(w);
  TamaRecordType& e = TamaRec(w);
  e.Code = static_cast<uint16_t>(code);
  e.Name.Set(name);
  e.Pstn = TamaPstnNewGet();
  e.LineNo = TamaCurLine;
  e.Kabuka = r.Kabuka;
  e.YakujoDate = r.Hizuke;
  e.Kabusu = r.Kabusu;
  // Bit 2 marks a sell and bit 1 margin: a cash buy is 0, a margin buy 1, a cash sell 2 and a
  // margin sell 3.
  e.Kubun = static_cast<uint8_t>((IsBuy(k) ? 0 : 2) | (r.Kubun & 1));
  TamaCurLine = TamaRecCount + 1;
  BaibaiViewState.Pending = {code, k, e.Pstn, r.Hizuke, r.Kabuka, r.Kabusu};
  return true;
}

platform::Result<bool> BaibaiBookingSettle(const store::WriteSubject& shown) {
  BaibaiPendingBooking& p = BaibaiViewState.Pending;
  if (p.Code == 0) return false;
  bool stored = false;
  for (int32_t i = 1; i <= TamaCount(); ++i)
    if (TamaRec(i).Pstn == p.Pstn && TamaRec(i).Code == p.Code) stored = true;
  // An entry not in the book yet stays pending, so a later call can still settle it.
  if (!stored) return false;
  // Copied because p refers to the pending booking itself, which the next line empties.
  const BaibaiPendingBooking done = p;
  p = {};
  // the booking was the window's stock's, and so is the block in hand
  if (done.Code != shown.Code() || BaibaiBlock[14].Hizuke != done.Code) return false;
  const int first = done.Record <= 5 ? 1 : 6;
  // The record is found again by date, price and count, since sorting may have moved it; the
  // remembered number only tells the side. If those values were edited meanwhile, nothing is
  // marked.
  for (int k = first; k < first + 5; ++k) {
    BaibaiRecordType& r = BaibaiBlock[k];
    if (r.Hizuke == done.Hizuke && r.Kabuka == done.Kabuka && r.Kabusu == done.Kabusu) {
      r.Kityo = 1;
      if (platform::Status st = BaibaiWrite(shown); !st) return st;
      return true;
    }
  }
  return false;
}

int32_t BaibaiShownCode() {
  const int32_t owner = BaibaiBlock[14].Hizuke;
  if (owner > 1000 && owner < 9999) return owner;
  if (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount) return MeigaraList[CurMeigaraIndex].Code;
  return CurMeigaraCode;
}

void BaibaiShownFill(store::SubjectHolder& holder) {
  const int32_t code = BaibaiShownCode();
  const int32_t i = MeigaraIndexSearch(code);
  // The slot of the bars in memory comes first when they are this stock's, then the list entry's;
  // 0 when neither knows the stock.
  const int32_t slot = BarArray.Owner.Code == code                           ? BarArray.Owner.Slot
                       : i != MeigaraNotFound && i >= 1 && i <= MeigaraCount ? MeigaraList[i].Slot
                                                                             : 0;
  holder.FillStock(code, slot);
}

platform::Status BaibaiShownCheck(const store::WriteSubject& shown) {
  const int32_t code = shown.Code();
  // A list position out of range names no other stock, so it passes.
  if (CurMeigaraIndex < 1 || CurMeigaraIndex > MeigaraCount || MeigaraList[CurMeigaraIndex].Code == code) return {};
  return platform::Status::Error("売買記録の銘柄 " + std::to_string(code) + " と現在の銘柄 " +
                                 std::to_string(MeigaraList[CurMeigaraIndex].Code) +
                                 " が違うため、実行できません。チャートで銘柄を表示し直して下さい。");
}

// All the checks come before the clearing, so a refusal leaves the block as it was. After the
// write the block is read back for the same code, and a failure of that read is returned too.
platform::Status BaibaiDeleteAll(const store::WriteSubject& shown, int32_t windowCode) {
  // The records shown are erased, those of no other stock.
  if (windowCode != shown.Code()) return platform::Status::Error("Codeが一致しません。" + std::to_string(shown.Code()));
  if (platform::Status st = BaibaiShownCheck(shown); !st) return st;
  if (platform::Status st = store::StockRecordCheck(shown, BaibaiBlockCode(), true); !st) return st;
  BaibaiClear(0, BaibaiBlockSize);
  if (platform::Status st = BaibaiWrite(shown); !st) return st;
  auto r = BaibaiRead(shown.Code());
  return r.status();
}
