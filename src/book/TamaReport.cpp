/*
 * Fills the book window's grid with the tax-filing report or the dividend report, and writes the
 * dividend entries of a period as CSV. Both reports first sort the book by stock, then filter it
 * by account, period and trade kind, and write downwards through a row cursor that TamaGridRowAdd
 * moves on. In the tax report a closing entry gathers its matched openings into a block, whose
 * sums pass to the group of its kind and from there to the closing rows. The dividend report sums
 * per stock and then overall. Part-settled entries are split by TamaLinkProrate. TamaDispMode must
 * be set before the columns are laid out, and the sort must come before entries are looked up by
 * line.
 */
#include "book/TamaReport.h"

#include <array>
#include <cmath>

#include "app/AppState.h"
#include "book/TamaLine.h"
#include "book/TamaSettle.h"
#include "book/TamaSort.h"
#include "book/TamaStore.h"
#include "book/TamaView.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace tamacol;

namespace {

TamaAssistStateType& A() { return TamaState.Assist; }

// Cuts towards zero. The callers that add 0.5 first therefore round to the nearest whole for
// amounts of zero and above; -2.7 + 0.5 would give -2, not -3.
int64_t Trunc(double v) { return static_cast<int64_t>(v); }

// Thousands separators (any 64-bit value), blanks in front up to width + 1.
std::string Fig(int64_t v, int width) {
  // The magnitude is taken in unsigned arithmetic, because negating the smallest 64-bit value as a
  // signed number would overflow.
  const std::string digits = std::to_string(v < 0 ? -static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: 1234567 gets one
    // before the 2 (six left) and before the 5 (three left), giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return PadLeft(v < 0 ? "-" + out : out, width);
}

// Takes row before column, the reverse of the grid's own Set and Cell.
void Put(int row, int col, std::string text) { TamaGrid.Set(col, row, std::move(text)); }
bool Filled(int row, int col) { return !TamaGrid.Cell(col, row).empty(); }

// The one date that both reports print and test against the period, so switching
// TamaUkewatashiMode can change which entries appear, not just the text of the date column. The
// CSV does not use it.
int32_t DateOf(const TamaRecordType& r) { return TamaUkewatashiMode == 1 ? r.UkewatashiDate : r.YakujoDate; }

// The limit counts Shift-JIS bytes, so 20 is ten full-width characters.
std::string NameCut(const TamaRecordType& r) { return platform::CutToSjisBytes(r.Name.Get(), 20); }

// The common head of a report line: line number, date, code, name, kind.
void HeadCells(int row, const TamaRecordType& r) {
  Put(row, Line, FormatNum2(r.LineNo, 3));
  Put(row, Date, DateToYymmdd(DateOf(r)));
  Put(row, Code, std::to_string(r.Code));
  Put(row, Name, NameCut(r));
  Put(row, Kind, TamaKubunNameGet(r.Kubun));
}

std::string PeriodText(int32_t from, int32_t to) { return DateToKanji(from) + "～" + DateToKanji(to) + "期"; }

const char* KouzaName(int32_t kouza) { return kouza == 0 ? "一般口座" : kouza == 1 ? "特定口座" : ""; }

// The account's name and what follows it, as a row's title.
std::string KouzaTitle(int32_t kouza, const char* tail) {
  std::string s = KouzaName(kouza);
  s.append(tail);
  return s;
}

// Needs TamaDispMode already set, since the column layout reads it. Row 0, the header, is not
// cleared. The sort changes the order of the book itself, and what follows depends on it: the
// dividend report closes a stock when the code changes, and HaitouChoseiLine scans forward within
// one stock. The report's columns are set after the general header so that its titles and widths
// win.
void ReportStart(int& row) {
  for (int r = 1; r < TamaGrid.RowCount(); ++r) TamaGrid.ClearRow(r);
  TamaViewState.TamaTopRow = 1;
  TamaViewState.TamaEndKeepRow = 0;
  TamaHizukeSeiJun = 1;
  TamaMeigaraSeiJun = 1;
  TamaViewState.LabelGatuji.clear();
  TamaMeigaraJunSort(1, TamaCount(), 1, 1);
  TamaState.Cmd.F8Caption = "F8日付順ソート";  // the book is in stock order now
  TamaGridHeaderSet(row);
  TamaReportColumnsSet(TamaGrid, TamaDispMode);
  TamaGridWidthFit();
}

// Leaves three blank rows under the last one. The visible height grows with the report up to a
// cap: row 39 gives 40 rows, row 40 and beyond give 41.
void ReportEnd(int row) {
  TamaGrid.SetRowCount(row + 4);
  for (int r = row + 1; r < TamaGrid.RowCount(); ++r) TamaGrid.ClearRow(r);
  TamaViewState.TamaGridHeightRows = row > 39 ? 41 : row + 1;
  TamaGridReady = 1;
}

// ---- the tax-filing report ------------------------------------------------------

// The six costs in the order of the entry: commission, consumption tax,
// management fee, interest, transaction tax, transfer tax.
using Costs = std::array<int64_t, 6>;
// LineWrite adds slots 2 and 3 into one column and slots 4 and 5 into another, and
// HaitouChoseiLine fills slot 2 directly, so this order must not change alone.
Costs CostsOf(const TamaRecordType& r) {
  return {r.Tesuryo, r.Shohizei, r.Kanrihi, r.Kinri, r.TorihikiTax, r.JotoTax};
}

// What one report line shows of an entry. For a matched opening it is the part that belongs to the
// closing, not the whole entry.
struct LineValues {
  int64_t shares = 0, amount = 0;
  Costs costs{};
};

// Sums of a block, a group or the whole report.
struct Sums {
  int64_t genKai = 0, genUri = 0, sinKai = 0, sinUriUme = 0, sinUri = 0, sinKaiUme = 0;
  int64_t tesu = 0, shohi = 0, kanri = 0, taxes = 0, keihi = 0;
  int64_t profit = 0, net = 0;
  // Maps a grid column to its sum and returns a reference, so the loops over columns 8 to 13 can
  // read and add through the same call. Any other column lands on sinKaiUme.
  int64_t& Amount(int col) {
    switch (col) {
      case 8: return genKai;
      case 9: return genUri;
      case 10: return sinKai;
      case 11: return sinUriUme;
      case 12: return sinUri;
      default: return sinKaiUme;
    }
  }
  // The same mapping for the cost columns 24 to 28; any other column lands on keihi.
  int64_t& Cost(int col) {
    switch (col) {
      case 24: return tesu;
      case 25: return shohi;
      case 26: return kanri;
      case 27: return taxes;
      default: return keihi;
    }
  }
};

int AmountWidth(int col) { return col == 11 ? 11 : 13; }
int CostWidth(int col) { return col == 24 || col == 28 ? 8 : 6; }

// The state of one run. LineWrite adds to block, SmallTotal moves block into group and empties it,
// GrandTotal moves group into final and empties it, and FinalRows prints final. Calling them out
// of this order loses or mixes sums.
struct ZeimuReport {
  bool document = false;
  int row = 0;
  int groupEntries = 0;
  Sums block, group, final;
  int64_t haitouTotal = 0;

  // E: one report line of entry L from the values V.
  void LineWrite(const TamaRecordType& L, const LineValues& V) {
    TamaGridRowAdd(1, row);
    HeadCells(row, L);
    const bool money = L.Kubun == tama::Haitou || L.Kubun == tama::HaitouChosei;
    if (!money) {
      Put(row, Price, FormatNum2(L.Kabuka * 0.01, 6));
      Put(row, Shares, Fig(V.shares, 6));
    }
    // A zero amount leaves the cell blank. The second figure goes into the block's sum for the
    // same column, from which SmallTotal works out the profit.
    auto amount = [&](int col, int64_t shown, int64_t add) {
      if (V.amount != 0) Put(row, col, Fig(shown, AmountWidth(col)));
      block.Amount(col) += add;
    };
    switch (L.Kubun) {
      case tama::GenbutsuKai:
      case tama::KabukenNyuko:
      case tama::BunkatsuZoushi: amount(8, V.amount, V.amount); break;
      case tama::ShinyoKai: amount(10, V.amount, V.amount); break;
      case tama::GenbutsuUri: amount(9, V.amount, V.amount); break;
      case tama::ShinyoUri: amount(12, V.amount, V.amount); break;
      // A delivery moves the short sale into the cash-sale column: its amount is added there and
      // taken off the margin sale that the matched opening line has put in column 12. With 500,000
      // on both lines, column 12 sums to 0 and column 9 to 500,000.
      case tama::ShinaWatashi:
        amount(9, V.amount, V.amount);
        amount(12, -V.amount, -V.amount);
        break;
      case tama::KaraUriKaiUme: amount(13, V.amount, V.amount); break;
      case tama::KaraKaiUriUme: amount(11, V.amount, V.amount); break;
      // The mirror case for a receipt: the amount becomes a cash purchase and comes off the margin
      // purchase written on the line before.
      case tama::GenbikiShinaUke:
        amount(8, V.amount, V.amount);
        amount(10, -V.amount, -V.amount);
        break;
      case tama::Haitou: {
        const int64_t a = Trunc(L.Kabuka * 0.01);
        if (V.amount != 0) Put(row, 9, FormatNum2(-(L.Kabuka * 0.01), 6));
        block.genUri -= a;
        break;
      }
      default: break;
    }
    // The entry's full share count, beside the Shares column, which may hold only the matched
    // part.
    if (L.Kubun != tama::HaitouChosei) Put(row, 23, Fig(L.Kabusu, 6));
    // Expenses are commission, consumption tax, management fee and interest; the two taxes have
    // their own column and stay out of the sum. Costs of 500, 50, 30 and 20 give expenses of 600,
    // whatever the taxes are.
    const int64_t tesu = V.costs[0], shohi = V.costs[1], kanri = V.costs[2] + V.costs[3],
                  taxes = V.costs[4] + V.costs[5], keihi = tesu + shohi + kanri;
    if (tesu != 0) Put(row, 24, Fig(tesu, 8)), block.tesu += tesu;
    if (shohi != 0) Put(row, 25, Fig(shohi, 6)), block.shohi += shohi;
    if (kanri != 0) Put(row, 26, Fig(kanri, 6)), block.kanri += kanri;
    if (taxes > 0) Put(row, 27, Fig(taxes, 6)), block.taxes += taxes;
    if (keihi != 0) Put(row, 28, Fig(keihi, 8)), block.keihi += keihi;
    Put(row, Pstn, std::to_string(L.Pstn));
  }

  // C: the matched line of opening X (on line x) for its settlement link k.
  void AitaiLine(int32_t x, int k) {
    // k counts links from 1, as TamaLinkProrate expects. The price is held × 100, so 51200 × 1000
    // shares / 100 gives 512,000 yen; the product is formed in 64 bits because it can exceed 32.
    // The opening's costs are split by the same link as its shares.
    const TamaRecordType& X = TamaRec(x);
    LineValues v;
    v.shares = TamaLinkProrate(X.Kabusu, x, k);
    v.amount = int64_t(X.Kabuka) * v.shares / 100;
    const Costs c = CostsOf(X);
    for (size_t i = 0; i < c.size(); ++i) v.costs[i] = TamaLinkProrate(c[i], x, k);
    LineWrite(X, v);
  }

  // D: the receipt lines of 現引品受 W (on line w) for its delivery link j.
  void RefLines(int32_t w, int j, float ratio) {
    // Writes up to two lines. The first gathers the margin purchases that W settled into a single
    // line under the last linked entry found; the second is W's own part. The ratio cuts the
    // purchases down to the shares that went on through delivery link j.
    const TamaRecordType& W = TamaRec(w);
    LineValues v;
    int32_t last = 0;
    for (int i = 0; i < 4 && W.KesaiNo[i] != 0; ++i) {
      const int32_t y = TamaPstnFind(W.KesaiNo[i]);
      if (y == 0) continue;
      last = y;
      const TamaRecordType& Y = TamaRec(y);
      if (Y.Kubun != tama::ShinyoKai) continue;
      const Costs c = CostsOf(Y);
      for (int jj = 0; jj < 4 && Y.KesaiNo[jj] != 0; ++jj) {
        // The link is followed both ways: W names the purchase, and the purchase's link naming W
        // tells how many of its shares W took.
        if (Y.KesaiNo[jj] != W.Pstn) continue;
        // The 0.5 absorbs the inexact float ratio: 700 / 1000 is held as slightly less than 0.7,
        // so 1000 shares would otherwise be cut to 699 instead of 700.
        const int64_t s = Trunc(static_cast<double>(TamaLinkProrate(Y.Kabusu, y, jj + 1)) * ratio + 0.5);
        v.shares += s;
        v.amount += int64_t(Y.Kabuka) * s / 100;
        for (size_t n = 0; n < c.size(); ++n)
          v.costs[n] += Trunc(static_cast<double>(TamaLinkProrate(c[n], y, jj + 1)) * ratio);
      }
    }
    // A receipt without a margin purchase behind it has no line of its own.
    if (last != 0) LineWrite(TamaRec(last), v);
    // Link numbers above 4 select the delivery links in TamaLinkProrate, so this is the part of
    // the receipt that delivery link j carries, at the receipt's own price.
    LineValues r;
    r.shares = TamaLinkProrate(W.Kabusu, w, 4 + j);
    r.amount = int64_t(W.Kabuka) * r.shares / 100;
    const Costs c = CostsOf(W);
    for (size_t n = 0; n < c.size(); ++n) r.costs[n] = TamaLinkProrate(c[n], w, 4 + j);
    LineWrite(W, r);
  }

  // The receipt W reached from R: its delivery link naming R.
  void ReceiptOf(int32_t w, int32_t rPstn) {
    // Uses the first delivery link of W that names R and writes nothing when there is none. For a
    // receipt of 1000 shares with 300 on that link the ratio is 0.3; a receipt without shares
    // gives 0 and avoids the division.
    const TamaRecordType& W = TamaRec(w);
    for (int j = 0; j < 4; ++j)
      if (W.Ref[j] == rPstn) {
        const float ratio = W.Kabusu != 0 ? static_cast<float>(W.RefVol[j]) / static_cast<float>(W.Kabusu) : 0.0f;
        RefLines(w, j + 1, ratio);
        return;
      }
  }

  // B: the block of closing entry r.
  void KesaiLines(int32_t r) {
    // The block is written in a fixed order: matched openings, the closing itself, a dividend
    // adjustment if one applies, then the totals. A link of 0 ends a link list, while an id not
    // found in the book is passed over.
    const TamaRecordType& R = TamaRec(r);
    LineValues own;
    own.shares = R.Kabusu;
    own.amount = TamaLineAmountOf(R.Kabuka, R.Kabusu);
    own.costs = CostsOf(R);
    int32_t shortSale = 0;
    // A delivery reaches the shares it handed over through its delivery links: either receipts,
    // shown with the margin purchases behind them, or cash purchases, shown by the part whose
    // settlement link names R.
    if (R.Kubun == tama::ShinaWatashi) {
      for (int i = 0; i < 4 && R.Ref[i] != 0; ++i) {
        const int32_t w = TamaPstnFind(R.Ref[i]);
        if (w == 0) continue;
        const TamaRecordType& W = TamaRec(w);
        if (W.Kubun == tama::GenbikiShinaUke) {
          ReceiptOf(w, R.Pstn);
        } else if (W.Kubun == tama::GenbutsuKai) {
          for (int j = 0; j < 4; ++j)
            if (W.KesaiNo[j] == R.Pstn) {
              AitaiLine(w, j + 1);
              break;
            }
        }
      }
    }
    for (int i = 0; i < 4 && R.KesaiNo[i] != 0; ++i) {
      const int32_t x = TamaPstnFind(R.KesaiNo[i]);
      if (x == 0) continue;
      const TamaRecordType& X = TamaRec(x);
      // The shares sold came in through a receipt, so the margin purchase behind it is shown as
      // well, not the receipt alone.
      if (X.Kubun == tama::GenbikiShinaUke) {
        ReceiptOf(x, R.Pstn);
        continue;
      }
      // Only a short sale in the first settlement link makes the closing look for a dividend
      // adjustment.
      if (i == 0 && X.Kubun == tama::ShinyoUri) shortSale = x;
      for (int j = 0; j < 4 && X.KesaiNo[j] != 0; ++j)
        if (X.KesaiNo[j] == R.Pstn) AitaiLine(x, j + 1);
    }
    LineWrite(R, own);
    // Written after the closing line but before SmallTotal, so that its cost still counts in this
    // block.
    if (shortSale != 0) HaitouChoseiLine(shortSale, R.Pstn);
    SmallTotal();
  }

  // The first dividend adjustment after short sale x, before the stock's next
  // short sale, shared by the buy-backs of x by their matched shares.
  void HaitouChoseiLine(int32_t x, int32_t closingPstn) {
    const TamaRecordType& X = TamaRec(x);
    const int32_t n = TamaCount();
    // Relies on the stock order made by ReportStart: the first entry of another stock, or the next
    // short sale of this one, ends the search.
    for (int32_t k = x + 1; k <= n; ++k) {
      const TamaRecordType& E = TamaRec(k);
      if (E.Code != X.Code || E.Kubun == tama::ShinyoUri) return;
      if (E.Kubun != tama::HaitouChosei) continue;
      const int64_t whole = Trunc(E.Kabuka * 0.01);
      int64_t share = 0;
      bool linked = false;
      for (int j = 0; j < 4 && X.KesaiNo[j] != 0; ++j)
        if (X.KesaiNo[j] == closingPstn) {
          // Splits the adjustment by the shares each buy-back took: for a short sale of 1000
          // shares closed by 400 and 600, an adjustment of 5000 becomes 2000 and 3000. When no
          // link names the closing, the whole amount is taken.
          share += TamaLinkProrate(whole, x, j + 1);
          linked = true;
        }
      if (!linked) share = whole;
      haitouTotal += share;
      LineValues v;
      // Placed in the management-fee slot, the share counts as an expense: it lowers the net
      // profit and leaves the gross profit as it is. The amount stays 0, so the amount columns
      // remain blank.
      v.costs[2] = share;
      LineWrite(E, v);
      return;
    }
  }

  // F "Small": the entry's " 計" row and, from the group's second entry on, "小計".
  void SmallTotal() {
    // Counts the closings of the group; the caller also reads the count to tell whether the group
    // heading has been written. The running subtotal appears from the second closing on, as after
    // the first it would repeat the row above.
    ++groupEntries;
    TamaGridRowAdd(1, row);
    Put(row, Name, " 計");
    // Indexed by grid column. The subtotal row fills the amount columns, and cost columns 24, 25
    // and 28, only where this block had a figure, though the figure shown is the group's running
    // sum.
    bool written[29] = {};
    for (int col = 8; col <= 13; ++col) {
      const int64_t v = block.Amount(col);
      if (v != 0) {
        Put(row, col, Fig(v, AmountWidth(col)));
        group.Amount(col) += v;
        written[col] = true;
      }
    }
    for (int col = 24; col <= 28; ++col) {
      const int64_t v = block.Cost(col);
      if (v > 0) {
        Put(row, col, Fig(v, CostWidth(col)));
        group.Cost(col) += v;
        written[col] = true;
      }
    }
    // Sales less purchases over cash and margin trades alike. A margin purchase of 500,000 closed
    // by a sale of 560,000 gives 60,000; with expenses of 1,200 the net is 58,800.
    const int64_t p = block.genUri + block.sinUriUme + block.sinUri - block.genKai - block.sinKai - block.sinKaiUme;
    group.profit += p;
    if (!document) Put(row, 17, p == 0 ? PadLeft("0", 11) : Fig(p, 11));
    const int64_t net = p - block.keihi;
    group.net += net;
    Put(row, 18, net == 0 ? PadLeft("0", 11) : Fig(net, 12));
    if (groupEntries >= 2) {
      TamaGridRowAdd(1, row);
      Put(row, Name, "小計");
      for (int col = 8; col <= 13; ++col)
        if (written[col]) Put(row, col, Fig(group.Amount(col), AmountWidth(col)));
      for (int col : {24, 25, 28})
        if (written[col]) Put(row, col, Fig(group.Cost(col), CostWidth(col)));
      Put(row, 26, Fig(group.kanri, 6));
      if (p != 0) Put(row, 17, Fig(group.profit, 11));
      else if (!document) Put(row, 17, PadLeft("0", 11));
      if (net != 0) Put(row, 18, Fig(group.net, 12));
      else if (!document) Put(row, 18, PadLeft("0", 11));
    }
    block = Sums{};
  }

  // A figure of a total row, one row lower when it is a large loss that
  // would run into a filled cell on its left.
  bool PutTotal(int col, int64_t v, const std::string& text, int64_t limit, int testCol) {
    // Only a loss beyond the limit with a filled test cell moves down: with a limit of -100000,
    // -50,000 stays in the row. The result tells the caller that the row below is now in use.
    if (v < limit && Filled(row, testCol)) {
      Put(row, col, "");
      Put(row + 1, col, text);
      return true;
    }
    Put(row, col, text);
    return false;
  }

  // F "Grand": the group's last row becomes its total.
  void GrandTotal(const std::string& label) {
    // Overwrites the label and figures of the row SmallTotal wrote last, so it must directly
    // follow the group's last closing and adds no row of its own.
    Put(row, Name, label + "合計");
    for (int col = 8; col <= 13; ++col) {
      const int64_t v = group.Amount(col);
      if (col == 11 ? v > 0 : v != 0) Put(row, col, Fig(v, AmountWidth(col)));
      final.Amount(col) += v;
    }
    for (int col = 24; col <= 28; ++col) {
      const int64_t v = group.Cost(col);
      if (v > 0) Put(row, col, Fig(v, CostWidth(col)));
      final.Cost(col) += v;
    }
    bool moved = false;
    if (!document) {
      const std::string t = group.profit == 0 ? PadLeft("0", 11) : Fig(group.profit, 11);
      moved |= PutTotal(17, group.profit, t, -100000, 13);
    }
    if (group.net != 0 || !document) {
      const std::string t = group.net == 0 ? PadLeft("0", 11) : Fig(group.net, 12);
      moved |= PutTotal(18, group.net, t, -100000, document ? 13 : 17);
    }
    final.profit += group.profit;
    final.net += group.net;
    group = Sums{};
    // the row below holds a moved figure: it stays part of the report
    if (moved) ++row;
  }

  // F "Final": the closing rows.
  void FinalRows() {
    // Rows are fixed relative to f: totals in f, space for a moved loss in f + 1, the dividend
    // adjustment in f + 2, headings in f + 3 and the three rows of the return from f + 4 to f + 6.
    // The grid is enlarged first because these rows are written without TamaGridRowAdd.
    if (TamaGrid.RowCount() - 10 < row) TamaGrid.SetRowCount(row + 10);
    TamaGridRowAdd(1, row);
    const int f = row;
    Put(f, Name, "最終計");
    for (int col = 8; col <= 13; ++col) {
      const int64_t v = final.Amount(col);
      if (col == 11 ? v > 0 : v != 0) Put(f, col, Fig(v, AmountWidth(col)));
    }
    for (int col = 24; col <= 28; ++col) {
      const int64_t v = final.Cost(col);
      if (v > 0) Put(f, col, Fig(v, CostWidth(col)));
    }
    for (int r = f + 1; r <= f + 6; ++r) {
      if (TamaGrid.RowCount() <= r) TamaGrid.SetRowCount(r + 10);
      TamaGrid.ClearRow(r);
    }
    // The result can be ignored here: a moved figure falls into f + 1, which has just been cleared
    // and is not written otherwise.
    PutTotal(17, final.profit, final.profit == 0 ? PadLeft("0", 11) : Fig(final.profit, 11), -1000000, 10);
    PutTotal(18, final.net, final.net == 0 ? PadLeft("0", 11) : Fig(final.net, 12), -1000000, document ? 13 : 17);
    // the dividend-adjustment row
    Put(f + 2, Name, "配当調整合計");
    Put(f + 2, 8, FormatNum2(static_cast<double>(haitouTotal), 13));
    Put(f + 2, 26, FormatNum2(static_cast<double>(haitouTotal), 6));
    Put(f + 2, 28, FormatNum2(static_cast<double>(haitouTotal), 8));
    // the three rows of the return
    const int p = f + 4;
    // Built again from the column sums; proceeds less cost equals final.profit, since SmallTotal
    // formed that from the same six amounts.
    const int64_t proceeds = final.genUri + final.sinUriUme + final.sinUri;
    const int64_t cost = final.genKai + final.sinKai + final.sinKaiUme;
    Put(p - 1, 17, "　　　合計");
    Put(p - 1, 18, "　　　損益");
    Put(p, 4, "譲渡による収");
    Put(p, 5, "入金額の");
    Put(p, 6, "合計額");
    Put(p, 9, Fig(final.genUri, 13));
    if (final.sinUriUme > 0) Put(p, 11, Fig(final.sinUriUme, 11));
    Put(p, 12, Fig(final.sinUri, 13));
    Put(p, 17, Fig(proceeds, 12));
    Put(p, 18, Fig(proceeds - cost, 13));
    Put(p + 1, 4, "取得費(取得価");
    Put(p + 1, 5, "額)の合計");
    Put(p + 1, 6, "額");
    Put(p + 1, 8, Fig(final.genKai, 13));
    Put(p + 1, 10, Fig(final.sinKai, 13));
    Put(p + 1, 13, Fig(final.sinKaiUme, 13));
    Put(p + 1, 17, Fig(cost, 12));
    Put(p + 1, 18, "　　 実損益");
    Put(p + 2, 4, "譲渡の為の委");
    Put(p + 2, 5, "託手数料");
    Put(p + 2, 6, "合計額");
    if (final.keihi > 0) Put(p + 2, 17, Fig(final.keihi, 13));
    Put(p + 2, 18, Fig(proceeds - cost - final.keihi, 13));
    row = p + 2;
    // Scrolls so that the last 14 rows show, the closing figures among them: with the last row at
    // 20, the view starts at row 7.
    if (row > 14) TamaViewState.TamaTopRow = row - 13;
  }
};

}  // namespace

// ---- proration ---------------------------------------------------------------------

int64_t TamaLinkProrate(int64_t a, int32_t line, int t) {
  // Links 1 to 4 are the settlement links and 5 to 8 the delivery links; other numbers give 0. An
  // entry without shares cannot be split, so the whole amount is returned.
  if (t < 1 || t > 8) return 0;
  const TamaRecordType& e = TamaRec(line);
  const int64_t n = e.Kabusu;
  if (n == 0) return a;
  const int32_t* c = t <= 4 ? e.KesaiVol : e.RefVol;
  const int k = t <= 4 ? t : t - 4;
  int64_t left = a, rest = n, piece = 0;
  // Each link takes its part of what the earlier ones left, so rounding does not pile up: 100 over
  // three links of one share each, of 3 shares, gives 33, then 34 of the remaining 67, then 33,
  // together 100. The earlier links must be worked through again to find the remainder for link k.
  for (int i = 0; i < k; ++i) {
    if (rest == 0) return 0;  // the earlier links took every share
    piece = Trunc(static_cast<double>(left * c[i]) / static_cast<double>(rest) + 0.5);
    left -= piece;
    rest -= c[i];
  }
  return piece;
}

// ---- layout ------------------------------------------------------------------------

void TamaReportColumnsSet(TextGrid& g, int32_t mode) {
  using namespace tamamode;
  // Later settings override earlier ones for the same column, so the order of the blocks matters;
  // the link-detail widths come last for that reason. Columns not named here keep what the general
  // header gave them.
  const bool print = mode & Printing, zeimu = mode & Zeimu, doc = mode & Document, haitou = mode & Haitou;
  const bool report = mode & Reports;
  auto set = [&](int col, const char* title, int width) {
    if (title) g.Set(col, 0, title);
    g.SetColWidth(col, width);
  };
  auto width = [&](int col, int w) { g.SetColWidth(col, w); };
  auto empty = [&](int col, int w) { set(col, "", w); };
  if (doc) width(0, -1);
  if (report) width(1, -1);
  if (doc) width(2, 50), width(3, 35);
  if (zeimu && print) width(4, 80);
  if (haitou) width(5, 57);
  if (zeimu) width(5, doc && print ? 60 : 57);
  if (print && !report) width(8, 44);
  if (zeimu) {
    set(8, print ? "   現物買" : "　 現物買", print ? 85 : 75);
    set(9, "　 現物売", print ? 85 : 75);
    set(10, "　 信用買", print ? 65 : 75);
    set(11, "  信用売埋", print ? 65 : 75);
    set(12, "　 信用売", print ? 70 : 75);
    set(13, "  信用買埋", print ? 70 : 75);
  } else if (haitou) {
    set(8, "配当調整支払", 82);
    set(9, "　配当受領", 75);
    for (int col : {10, 11, 12, 13}) empty(col, 0);
  } else if (print) {
    // Outside the reports, a column 10 that is already wide enough is widened for print, and a
    // narrow one is emptied.
    if (g.ColWidth(10) > 25) width(10, 100);
    else empty(10, -1);
  }
  if (report) {
    empty(14, 0);
    empty(15, -1);
    empty(16, -1);
    // the submission document shows it too: the return's three totals
    // (proceeds, cost, commissions) stand in this column
    set(17, "    利益", print ? 85 : 70);
    set(18, "　 実利益", print ? 70 : 75);
    for (int col : {19, 20, 22}) empty(col, 0);
    empty(21, -1);
    if (zeimu && !doc) set(23, "源株数", 43);
    else empty(23, 0);
  } else if (print) {
    empty(19, 0);
    if (mode & tamamode::RealProfit) width(18, 60);
  }
  // The dividend report reuses three cost columns for gross dividend, tax and net, the columns
  // Haitou writes its figures to.
  if (haitou) {
    set(24, "配当総額", 60);
    set(25, "配当課税", 60);
    set(26, "配当手取", 60);
  } else if (zeimu && print) {
    width(26, 60);
  }
  if (doc) empty(28, 0);
  else if (haitou) width(28, 0);
  if (print && TamaAitaiShosai == 1) {
    width(29, 40), width(30, 40), width(31, 40), width(32, 0);
  }
}

std::string TamaReportPeriodLabel(int32_t from, int32_t to, int32_t kouza) {
  // Without a chosen account the label is empty, which also clears the one left by an earlier
  // report.
  if (kouza != 0 && kouza != 1) return "";
  return DateToKanji(from) + "～" + DateToKanji(to) + "期 " + KouzaName(kouza) + "税務申告";
}

bool TamaReportDateHeaderClick() {
  if (!(TamaDispMode & (tamamode::Zeimu | tamamode::Haitou))) return false;
  // Switches between trade and settlement date and builds the whole report anew, because the date
  // also decides which entries fall in the period. False means no report is shown and nothing was
  // changed.
  TamaUkewatashiMode = TamaUkewatashiMode ? 0 : 1;
  const bool document = TamaDispMode & tamamode::Document;
  if (TamaDispMode & tamamode::Zeimu) TamaZeimuSinkokuDisp(document);
  else TamaHaitouTyoseiDisp(document);
  return true;
}

// ---- the tax-filing report ---------------------------------------------------------

void TamaZeimuSinkokuDisp(bool document) {
  // Builds the mode afresh and carries over only the printing flag, so no flag of the former view
  // remains. It has to precede ReportStart, which lays out the columns by it.
  TamaDispMode = tamamode::StockOrder | tamamode::Zeimu | (document ? tamamode::Document : 0) |
                 (TamaDispMode & tamamode::Printing);
  const int32_t from = A().TamaZeimuFrom, to = A().TamaZeimuTo, kouza = A().TamaZeimuKouza;
  int flags = A().TamaKesaiKubunFilter;
  // No kind chosen means all four: 15 is 1 + 2 + 4 + 8, the bits of the groups below.
  if (flags == 0) flags = 15;
  ZeimuReport z;
  z.document = document;
  ReportStart(z.row);
  TamaViewState.LabelTamaDir = TamaReportPeriodLabel(from, to, kouza);
  const bool chosen = kouza == 0 || kouza == 1;
  if (chosen) {
    TamaGridRowAdd(1, z.row);
    Put(z.row, Name, KouzaTitle(kouza, " 税務申告"));
    Put(z.row, 10, PeriodText(from, to));
  }
  struct Group {
    int bit;
    const char* label;
    uint8_t kind;
  };
  const Group groups[] = {{1, "現物売", tama::GenbutsuUri},
                          {2, "信用売埋", tama::KaraKaiUriUme},
                          {4, "信用買埋", tama::KaraUriKaiUme},
                          {8, "信用品渡", tama::ShinaWatashi}};
  const int32_t n = TamaCount();
  // Opened after ReportStart has sorted the book: the lookups turn ids into line numbers, which a
  // later sort would change.
  TamaPstnIndexScope index;
  for (const Group& g : groups) {
    if (!(flags & g.bit)) continue;
    z.block = Sums{};
    z.group = Sums{};
    z.groupEntries = 0;
    for (int32_t k = 1; k <= n && chosen; ++k) {
      const TamaRecordType& e = TamaRec(k);
      if (e.Code <= 1001 || e.KozaKubun != kouza || e.Kubun != g.kind) continue;
      const int32_t d = DateOf(e);
      if (d < from || d > to) continue;
      // The heading waits for the first matching entry, so a kind without closings in the period
      // leaves neither heading nor total.
      if (z.groupEntries == 0) {
        TamaGridRowAdd(2, z.row);
        Put(z.row, Name, g.label);
      }
      z.KesaiLines(k);
    }
    if (z.groupEntries > 0) z.GrandTotal(g.label);
  }
  TamaGridRowAdd(1, z.row);
  z.FinalRows();
  ReportEnd(z.row);
}

// ---- the dividend-adjustment report ------------------------------------------------

namespace {

struct HaitouSums {
  int64_t div = 0, adj = 0, gross = 0, tax = 0, net = 0;
  int64_t Profit() const { return div - adj; }
};

// Gross, tax and net worked back from a booked net dividend, each to tens.
struct HaitouGross {
  int64_t gross, tax, net;
};
// Rounds to the nearest ten: 1234 gives 1230 and 1236 gives 1240.
int64_t Tens(int64_t v) { return Trunc(static_cast<double>(v) * 0.1 + 0.5) * 10; }
// Tax and net are both taken from the rounded gross and rounded separately, so they need not add
// up to it, and the net can differ from the booked amount.
HaitouGross WorkBack(int64_t a) {
  const int64_t gross = Tens(Trunc(static_cast<double>(a) / kHaitouNetRate));
  return {gross, Tens(Trunc(static_cast<double>(gross) * kHaitouTaxRate)),
          Tens(Trunc(static_cast<double>(gross) * kHaitouNetRate))};
}

// Expects the entries of one stock to follow one another. LineOf closes a stock when the next one
// begins, so the caller must close the last one itself.
struct Haitou {
  int row = 0;
  bool current = false;
  uint16_t code = 0;
  HaitouSums stock, total;

  void CloseStock() {
    // The stock's sums go into the total first, so that the 小計 row already includes the stock just
    // closed.
    total.div += stock.div;
    total.adj += stock.adj;
    total.gross += stock.gross;
    total.tax += stock.tax;
    total.net += stock.net;
    TamaGridRowAdd(1, row);
    Put(row, Name, " 計");
    if (stock.div != 0) Put(row, 9, Fig(stock.div, 13));
    if (stock.adj != 0) Put(row, 8, Fig(stock.adj, 13));
    if (stock.Profit() != 0) Put(row, 17, Fig(stock.Profit(), 11)), Put(row, 18, Fig(stock.Profit(), 12));
    if (stock.gross != 0) Put(row, 24, Fig(stock.gross, 8));
    if (stock.tax != 0) Put(row, 25, Fig(stock.tax, 8));
    if (stock.net != 0) Put(row, 26, Fig(stock.net, 8));
    TamaGridRowAdd(1, row);
    Put(row, Name, "小計");
    if (stock.div != 0) Put(row, 9, Fig(total.div, 13));
    if (stock.adj != 0) Put(row, 8, Fig(total.adj, 13));
    if (total.Profit() != 0) Put(row, 17, Fig(total.Profit(), 11)), Put(row, 18, Fig(total.Profit(), 12));
    Put(row, 24, Fig(total.gross, 8));
    Put(row, 25, Fig(total.tax, 8));
    Put(row, 26, Fig(total.net, 8));
    stock = HaitouSums{};
  }

  void LineOf(const TamaRecordType& e) {
    if (!current) {
      current = true;
      code = e.Code;
      stock = HaitouSums{};
    } else if (e.Code != code) {
      CloseStock();
      code = e.Code;
      // An empty row that sets the next stock apart from the totals above.
      TamaGridRowAdd(1, row);
    }
    TamaGridRowAdd(1, row);
    HeadCells(row, e);
    // The dividend column and the profit use the booked amount; the figures worked back from it
    // fill only the gross, tax and net columns. An adjustment counts against the profit.
    const int64_t a = Trunc(e.Kabuka * 0.01);
    if (e.Kubun == tama::Haitou) {
      stock.div += a;
      Put(row, 9, FormatNum2(e.Kabuka * 0.01, 13));
      const HaitouGross g = WorkBack(a);
      stock.gross += g.gross;
      stock.tax += g.tax;
      stock.net += g.net;
      Put(row, 24, Fig(g.gross, 8));
      Put(row, 25, Fig(g.tax, 8));
      Put(row, 26, Fig(g.net, 8));
      Put(row, 17, Fig(a, 11));
    } else {
      stock.adj += a;
      Put(row, 8, FormatNum2(e.Kabuka * 0.01, 13));
      Put(row, 17, Fig(-a, 11));
    }
    Put(row, Pstn, std::to_string(e.Pstn));
  }
};

bool HaitouKind(uint8_t k) { return k == tama::Haitou || k == tama::HaitouChosei; }

}  // namespace

void TamaHaitouTyoseiDisp(bool document) {
  TamaDispMode = tamamode::StockOrder | tamamode::Haitou | (document ? tamamode::Document : 0) |
                 (TamaDispMode & tamamode::Printing);
  const int32_t from = A().TamaZeimuFrom, to = A().TamaZeimuTo, kouza = A().TamaZeimuKouza;
  Haitou h;
  ReportStart(h.row);
  TamaViewState.LabelTamaDir = TamaReportPeriodLabel(from, to, kouza);
  const bool chosen = kouza == 0 || kouza == 1;
  if (chosen) {
    TamaGridRowAdd(1, h.row);
    Put(h.row, Name, KouzaTitle(kouza, " 税務申告"));
    Put(h.row, 10, PeriodText(from, to));
    TamaGridRowAdd(1, h.row);
    Put(h.row, Name, KouzaTitle(kouza, "配当調整金"));
    Put(h.row, 10, PeriodText(from, to));
    const int32_t n = TamaCount();
    for (int32_t k = 1; k <= n; ++k) {
      const TamaRecordType& e = TamaRec(k);
      if (e.Code <= 1001 || !HaitouKind(e.Kubun) || e.KozaKubun != kouza) continue;
      const int32_t d = DateOf(e);
      if (d < from || d > to) continue;
      h.LineOf(e);
    }
  }
  if (h.current) {
    // No further entry triggers the change of stock, so the last one is closed here. When no entry
    // matched, the total rows are left out altogether.
    h.CloseStock();
    TamaGridRowAdd(1, h.row);
    TamaGridRowAdd(1, h.row);
    Put(h.row, Name, "総計");
    Put(h.row, 9, Fig(h.total.div, 13));
    Put(h.row, 8, Fig(h.total.adj, 13));
    Put(h.row, 17, Fig(h.total.Profit(), 11));
    Put(h.row, 18, Fig(h.total.Profit(), 12));
    Put(h.row, 24, Fig(h.total.gross, 8));
    Put(h.row, 25, Fig(h.total.tax, 8));
    Put(h.row, 26, Fig(h.total.net, 8));
  }
  ReportEnd(h.row);
  // Reset only now, because DateOf has read it for the lines above.
  TamaUkewatashiMode = 0;
}

// ---- the dividend CSV ----------------------------------------------------------------

std::string TamaHaitouCsvPath(int32_t from, int32_t to, int32_t kouza, int32_t today) {
  // Account, period and day make up the name, so repeating an export on the same day leads to the
  // same path.
  return DataFolder + "株価/" + KouzaName(kouza) + "配当調整" + DateToKanji(from) + "-" + DateToKanji(to) + "_" +
         DateToYymmdd(today) + ".csv";
}

std::string TamaHaitouCsvText(int32_t from, int32_t to, int32_t kouza) {
  std::string out =
      "受渡日,約定日,CODE,銘柄,口座,区分,配当手取,配当所得税,住民税,税源泉徴収税総額,配当総額, 配当調整,"
      "配当所得税,住民税,源泉徴収税総額, 損失,配当手取り\r\n";
  const int32_t n = TamaCount();
  for (int32_t k = 1; k <= n; ++k) {
    const TamaRecordType& e = TamaRec(k);
    if (e.Code <= 1001 || e.KozaKubun != kouza || !HaitouKind(e.Kubun)) continue;
    // The period is tested on the settlement date whatever date the report shows, so the CSV can
    // hold other entries than the grid.
    if (e.UkewatashiDate < from || e.UkewatashiDate > to) continue;
    const double booked = e.Kabuka * 0.01;
    const int64_t a = Trunc(booked);
    // One slot for each of the 17 titles. Dividends fill 6 to 10 and adjustments 11 to 15, both
    // fill 16, and the slots left empty still get their comma, which keeps the columns aligned.
    std::string f[17];
    f[0] = DateToKanji(e.UkewatashiDate);
    f[1] = DateToKanji(e.YakujoDate);
    f[2] = std::to_string(e.Code);
    f[3] = e.Name.Get();
    f[4] = KouzaName(kouza);
    if (e.Kubun == tama::Haitou) {
      // Gross is worked back from the booked net and rounded to tens. The total tax is then gross
      // less net, so those three always agree, while the two single taxes are computed from the
      // rates and may differ from it slightly.
      const int64_t g = Trunc(booked * (1.0 / kHaitouNetRate) * 0.1 + 0.5) * 10;
      f[5] = "配当";
      f[6] = std::to_string(a);
      f[7] = std::to_string(Trunc(static_cast<double>(g) * kHaitouIncomeTaxRate));
      f[8] = std::to_string(Trunc(static_cast<double>(g) * kHaitouResidentTaxRate + 0.5));
      f[9] = std::to_string(g - a);
      f[10] = std::to_string(g);
      f[16] = std::to_string(a);
    } else {
      // An adjustment is taken as a gross amount: the taxes are worked forward from it, and their
      // total is the sum of the two rounded figures.
      const int64_t income = Trunc(static_cast<double>(a) * kHaitouIncomeTaxRate + 0.5);
      const int64_t resident = Trunc(static_cast<double>(a) * kHaitouResidentTaxRate + 0.5);
      f[5] = "配当調整";
      f[11] = std::to_string(a);
      f[12] = std::to_string(income);
      f[13] = std::to_string(resident);
      f[14] = std::to_string(income + resident);
      f[15] = std::to_string(-a);
      f[16] = std::to_string(Trunc(booked * kHaitouNetRate));
    }
    for (int i = 0; i < 17; ++i) out += (i ? "," : "") + CsvField(f[i]);
    out += "\r\n";
  }
  return out;
}

platform::Status TamaHaitouCsvWrite(std::string& path) {
  const int32_t from = A().TamaZeimuFrom, to = A().TamaZeimuTo, kouza = A().TamaZeimuKouza;
  // Stays empty on every failure and is set only once the file has been written, so the caller can
  // tell from it whether there is a file.
  path.clear();
  if (kouza != 0 && kouza != 1) return platform::Status::Error("口座区分を選んで下さい。");
  // The CSV follows the order of the book, so the book itself is sorted by stock; the F8 caption
  // and, outside the reports, the display mode are changed to match.
  TamaMeigaraJunSort(1, TamaCount(), TamaHizukeSeiJun, TamaMeigaraSeiJun);
  TamaState.Cmd.F8Caption = "F8日付順ソート";
  if (!(TamaDispMode & tamamode::Reports)) TamaDispMode = (TamaDispMode | tamamode::StockOrder) & ~tamamode::DateOrder;
  const std::string target = TamaHaitouCsvPath(from, to, kouza, platform::Today());
  if (platform::Status st = platform::ForceDirectories(DataFolder + "株価"); !st) return st;
  // The text is built in UTF-8 and converted to Shift-JIS only here; the folder has to exist
  // before the write.
  if (platform::Status st = platform::WriteFileAtomic(target, platform::Utf8ToSjis(TamaHaitouCsvText(from, to, kouza)));
      !st)
    return st;
  path = target;
  return {};
}
