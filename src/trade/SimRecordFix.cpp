// The results book's cell corrections, row copies and reversal check.
#include <algorithm>
#include <cmath>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "store/KabukaIO.h"
#include "trade/SimRecordCmd.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

bool Saya() { return SimRecordState.Mode == SimBookMode::Saya; }
TextGrid& G() { return SimRecordState.Grid; }
std::string Cell(int c, int r) { return Trim(G().Cell(c, r)); }
// A trade row is known by its number in column 0. Row 0 holds the headings and is excluded, and
// the range test keeps a stale row number from reaching the grid. Clicks, answers and row copies
// rely on this test.
bool Numbered(int r) { return r >= 1 && r < G().RowCount() && !Cell(0, r).empty(); }

// The spread book is computed from its grid cells, the stock book from SimRecordRows. A failed
// stock calculation goes to Notices instead of the caller, so SimGridAnswer still returns success
// and the correction stays in place.
void Recalc() {
  if (Saya()) {
    SayaSimCalc();
    return;
  }
  const platform::Status s = KabukaSimCalc();
  if (!s) SimRecordState.Notices.push_back(s.Message());
}

// Rows from..to-1 move one down (to the bottom first); the row `from` keeps its cells.
void ShiftDown(int from, int to) {
  TextGrid& g = G();
  // Going upward, a row's cells are copied on before they are overwritten. From the top down, row
  // `from` would be repeated through the whole range.
  for (int r = to; r > from; --r)
    for (int c = 0; c < g.ColCount(); ++c) g.Set(c, r, g.Cell(c, r - 1));
}

void Grow() {
  TextGrid& g = G();
  g.SetRowCount(g.RowCount() + 1);
  // Keeps the newest rows in view: 60 rows give top row 15, and up to 46 rows give 1.
  SimRecordState.GridTopRow = std::max(1, g.RowCount() - 45);
}

// The trade row `r` (just below the last) made a copy of the trade above it.
void CopyLastInto(int r) {
  TextGrid& g = G();
  // The grid has to grow before the shift, because the shift's lower limit is taken from the new
  // row count. For r = 5 rows 4 to 7 move to 5 to 8: row 5 becomes the copy of trade 4, and the
  // rows that stood below the trades move one down.
  Grow();
  ShiftDown(r - 1, std::min(r + 3, g.RowCount() - 1));
  g.Set(0, r, FormatNum2(r, 2));
  // A stock trade lives in SimRecordRows, so the record is copied along with the cells. A spread
  // trade has nothing but its grid cells.
  if (!Saya() && r <= SimRecordRowMax) SimRecordRows[r] = SimRecordRows[r - 1];
  SimRecordCount = r;
}

std::string DatePrompt() { return "ＹＹＭＭＤＤ又はＹＹ／ＭＭ／ＤＤで入力"; }

// A correction typed into a cell refused by the one reader of typed numbers:
// its text names the box and what was typed.
platform::Status TypedRefused(const platform::Status& st) {
  return platform::Status::Error(st.Text() + "\n訂正しませんでした。");
}

// A price typed into a cell, in hundredths of yen (two places at most, no
// sign); empty reads "". `out` is the price as plain text ("1234.5").
platform::Status PriceText(const std::string& answer, const char* box, std::string& out, int32_t& hundredths) {
  out.clear();
  hundredths = 0;
  // Tested before the reader is called, so clearing a price is accepted as a correction (0, shown
  // as "") and not refused as an invalid number.
  if (Trim(NumberInputText(answer)).empty()) return {};
  const platform::Result<int64_t> v = ReadNumber(answer, box, 0, 9999999, 2);
  if (!v) return TypedRefused(v.status());
  hundredths = static_cast<int32_t>(v.Value());
  out = std::to_string(hundredths / 100);
  // Trailing zeros are dropped, but a zero in the tenths stays: 123400 gives "1234", 123450 gives
  // "1234.5" and 123405 gives "1234.05".
  if (const int32_t frac = hundredths % 100) {
    out += "." + std::to_string(frac / 10);
    if (frac % 10) out += std::to_string(frac % 10);
  }
  return {};
}

// Shares typed into a cell; empty reads 0.
platform::Status SharesTyped(const std::string& answer, const char* box, int32_t& shares) {
  shares = 0;
  if (Trim(NumberInputText(answer)).empty()) return {};
  const platform::Result<int64_t> v = ReadNumber(answer, box, 0, 999999999);
  if (!v) return TypedRefused(v.status());
  shares = static_cast<int32_t>(v.Value());
  return {};
}

// A date answer: 0 for empty or "0" (no date); else read by the one reader
// of typed dates, a refusal naming the box.
platform::Result<int32_t> DateAnswer(const std::string& answer, int col, int entryCol) {
  const std::string a = NumberInputText(answer);
  // These two answers mean "no date" and must leave before ReadDate sees them, so that a date can
  // be removed by typing 0.
  if (a.empty() || a == "0") return 0;
  const platform::Result<int32_t> d = ReadDate(answer, col == entryCol ? "仕掛日" : "決裁日");
  if (!d) return TypedRefused(d.status());
  return d;
}

// Gives 1 for bought, -1 for sold and 0 when unknown. The stock book reads the record, the spread
// book looks for the arrow in the row's direction cell. Stock rows beyond SimRecordRowMax have no
// record and give 0.
int32_t DirectionOf(int r) {
  if (!Saya()) return r <= SimRecordRowMax ? SimRecordRows[r].Baibai : 0;
  const std::string k = Cell(sayacol::Kubun, r);
  if (k.find("↑") != std::string::npos) return 1;
  if (k.find("↓") != std::string::npos) return -1;
  return 0;
}

}  // namespace

SimCellAsk SimGridClick(int col, int row) {
  auto& st = SimRecordState;
  SimCellAsk ask;
  TextGrid& g = G();
  if (col < 0 || row < 1 || col >= g.ColCount() || row >= g.RowCount()) return ask;
  // The row is selected before it is known to be a trade, so a click on an empty row selects it
  // too.
  st.SimSelectedRow = row;
  if (!Numbered(row)) {
    // Below the last trade: a new trade, a copy of the last, made by a click on its date.
    if (row == SimRecordCount + 1 && col == 1 && Cell(0, row - 1) == std::to_string(row - 1) &&
        row <= SimRecordRowMax) {
      // Reached for the date cell directly under the last trade, when the row above shows its own
      // number and the record limit leaves room.
      CopyLastInto(row);
      SimRecordState.Typed = true;
      if (!Saya()) Recalc();
      ask.action = SimCellAction::Redraw;
    }
    return ask;
  }
  const std::string cur = Cell(col, row);
  ask.action = SimCellAction::Prompt;
  ask.normalized = !Saya();
  if (!Saya()) {
    SimRecordRowType& rec = SimRecordRows[std::clamp(row, 0, SimRecordRowMax)];
    switch (col) {
      case simcol::ShikakeDate:
        ask.caption = "仕掛日の訂正：" + cur;
        ask.prompt = DatePrompt();
        ask.def = cur;
        return ask;
      case simcol::ShikakeKabuka: {
        const int n = SimRecordCount;
        std::string def = cur;
        // While the previous trade has no exit date, this one is taken as an addition to it: the
        // earlier entry price is suggested, and shares and direction are copied at the click
        // itself, before any answer arrives. When the last trade is still open and the previous
        // one is closed, the previous exit price is suggested instead.
        if (row > 1 && rec.ShikakeKabuka != 0 && SimRecordRows[row - 1].ShikakeKabuka != 0 &&
            SimRecordRows[row - 1].KessaiDate == 0) {
          def = Cell(simcol::ShikakeKabuka, row - 1);
          rec.Kabusu = SimRecordRows[row - 1].Kabusu;
          rec.Baibai = SimRecordRows[row - 1].Baibai;
        } else if (row == n && row > 1 && rec.ShikakeKabuka != 0 && rec.KessaiKabuka == 0 &&
                   SimRecordRows[row - 1].ShikakeKabuka != 0 && SimRecordRows[row - 1].KessaiDate != 0) {
          def = Cell(simcol::KessaiKabuka, row - 1);
        }
        ask.caption = "仕掛株価の訂正：" + def;
        ask.def = DelComma(def);
        ask.normalized = false;
        return ask;
      }
      case simcol::Kabusu:
        ask.caption = "株数の訂正：" + cur;
        ask.def = cur;
        return ask;
      case simcol::Kubun:
        // Any value other than 1 becomes 1, so a record without a direction turns to bought first.
        rec.Baibai = rec.Baibai == 1 ? -1 : 1;
        SimRecordState.Typed = true;
        Recalc();
        ask.action = SimCellAction::Redraw;
        return ask;
      case simcol::KessaiDate:
        ask.caption = "決裁日の訂正：" + cur;
        ask.prompt = DatePrompt();
        ask.def = cur.empty() ? DateToYmdPad(platform::Today()) : cur;
        return ask;
      case simcol::KessaiKabuka: {
        std::string def = cur;
        if (def.empty()) {
          const int32_t live = BarArray[1001].Close, last = BarArray[1000].Close;
          // The live close counts in quote mode 1 when it is not 0; otherwise the close at index
          // 1000 is used. Closes are in hundredths, so 250000 is offered as 2500, and a close of 0
          // leaves the prompt empty.
          const int32_t close = CurrentQuoteMode == 1 && live != 0 ? live : last;
          def = close ? FormatNum2(close * 0.01, 0) : "";
        }
        ask.caption = "決裁株価の訂正：" + def;
        ask.def = DelComma(Trim(def));
        ask.normalized = false;
        return ask;
      }
      default: break;
    }
  } else {
    using namespace sayacol;
    ask.def = DelComma(cur);
    switch (col) {
      case ShikakeDate: ask.caption = "仕掛日の訂正："; ask.prompt = DatePrompt(); ask.def = cur; break;
      // Returns at once because its caption already holds the current value. The cases that break
      // get the value appended after the switch.
      case KessaiDate: ask.caption = "決裁日の訂正：" + cur; ask.prompt = DatePrompt(); ask.def = cur; return ask;
      case KabukaA: ask.caption = "仕掛株価Ａの訂正："; break;
      case KabukaB: ask.caption = "仕掛株価Ｂの訂正："; break;
      case KessaiKabukaA: ask.caption = "決裁株価Ａの訂正："; break;
      case KessaiKabukaB: ask.caption = "決裁株価Ｂの訂正："; break;
      case KabusuA: ask.caption = "仕掛株数Ａの訂正："; break;
      case KabusuB: ask.caption = "仕掛株数Ｂの訂正："; break;
      case Kubun: {
        // The direction turns with the signs of the four prices.
        double v[4] = {};
        const int cols[4] = {KabukaA, KabukaB, KessaiKabukaA, KessaiKabukaB};
        // All four prices are read before any cell changes, so one that is no integer leaves the
        // whole row untouched. An empty cell reads as 0.
        for (int i = 0; i < 4; ++i) {
          const std::string t = DelComma(Cell(cols[i], row));
          int32_t n = 0;
          if (!t.empty() && !TryStrToInt(t, n)) {
            SimRecordState.Notices.push_back("「" + Cell(cols[i], row) + "」は整数ではありません。区分を変えませんでした。");
            ask.action = SimCellAction::Redraw;
            return ask;
          }
          v[i] = n;
        }
        const std::string k = Cell(Kubun, row);
        if (k.find("↑") != std::string::npos) g.Set(Kubun, row, "  ↓");
        else if (k.find("↓") != std::string::npos) g.Set(Kubun, row, "  ↑");
        // Empty cells stay empty, so a trade without an exit gets no exit price. A pair of 1200
        // and -800 becomes -1200 and 800.
        for (int i = 0; i < 4; ++i)
          if (!Cell(cols[i], row).empty()) g.Set(cols[i], row, FormatNum2(-v[i], i < 2 ? 5 : 6));
        SimRecordState.Typed = true;
        SayaSimCalc();
        ask.action = SimCellAction::Redraw;
        return ask;
      }
      default: ask.action = SimCellAction::Nothing; break;
    }
    // Prices are asked without their sign: the direction keeps it.
    if (col == KabukaA || col == KabukaB || col == KessaiKabukaA || col == KessaiKabukaB)
      ask.def = DelSubStr(ask.def, "-");
    // Columns that set Nothing in the switch skip this return and reach the recalculation at the
    // end.
    if (ask.action == SimCellAction::Prompt) {
      ask.caption += cur;
      return ask;
    }
  }
  // Any other cell of a trade row: the book valued again.
  Recalc();
  ask.action = SimCellAction::Redraw;
  return ask;
}

// Stores the answer where the mode keeps its data, the record for stocks and the grid cell for
// pairs, then recalculates. A refused answer returns before the store, the Typed mark and the
// calculation. A row that is no trade row, or a column without a prompt, is passed over without an
// error.
platform::Status SimGridAnswer(int col, int row, const std::string& answer) {
  TextGrid& g = G();
  if (!Numbered(row) || col < 0 || col >= g.ColCount()) return {};
  if (!Saya()) {
    if (row > SimRecordRowMax) return {};
    SimRecordRowType& rec = SimRecordRows[row];
    switch (col) {
      case simcol::ShikakeDate:
      case simcol::KessaiDate: {
        const platform::Result<int32_t> d = DateAnswer(answer, col, simcol::ShikakeDate);
        if (!d) return d.status();
        (col == simcol::ShikakeDate ? rec.ShikakeDate : rec.KessaiDate) = d.Value();
        break;
      }
      case simcol::ShikakeKabuka:
      case simcol::KessaiKabuka: {
        std::string p;
        int32_t v = 0;
        if (platform::Status st = PriceText(answer, col == simcol::ShikakeKabuka ? "仕掛株価" : "決裁株価", p, v); !st)
          return st;
        if (col == simcol::ShikakeKabuka) rec.ShikakeKabuka = v;
        else rec.KessaiKabuka = v;
        break;
      }
      case simcol::Kabusu: {
        int32_t v = 0;
        if (platform::Status st = SharesTyped(answer, "株数", v); !st) return st;
        rec.Kabusu = v;
        break;
      }
      default: return {};
    }
    SimRecordState.Typed = true;
    Recalc();
    return {};
  }
  using namespace sayacol;
  switch (col) {
    case ShikakeDate:
    case KessaiDate: {
      const std::string a = Trim(answer);
      // An empty answer clears the date; "0" does the same further down, where a date value of 0
      // is written as "".
      if (a.empty()) {
        g.Set(col, row, "");
        break;
      }
      const platform::Result<int32_t> d = DateAnswer(a, col, ShikakeDate);
      if (!d) return d.status();
      g.Set(col, row, d.Value() == 0 ? "" : DateToYmdPad(d.Value()));
      break;
    }
    case KabukaA:
    case KabukaB:
    case KessaiKabukaA:
    case KessaiKabukaB: {
      static const char* const boxes[] = {"仕掛株価Ａ", "仕掛株価Ｂ", "決裁株価Ａ", "決裁株価Ｂ"};
      const char* box = boxes[col == KabukaA ? 0 : col == KabukaB ? 1 : col == KessaiKabukaA ? 2 : 3];
      std::string p;
      int32_t hundredths = 0;
      if (platform::Status st = PriceText(answer, box, p, hundredths); !st) return st;
      // A sold leg keeps its sign.
      const bool negative = DirectionOf(row) != 0 && Cell(col, row).find('-') != std::string::npos;
      // The prompt showed the price without its sign, so the minus of the old cell is put back:
      // "-1200" answered with 1250 becomes "-1250". Without it the sold leg would turn into a
      // bought one. An empty price or "0" gets no sign.
      g.Set(col, row, (negative && !p.empty() && p != "0") ? "-" + p : p);
      break;
    }
    case KabusuA:
    case KabusuB: {
      // Here an empty answer keeps the old shares, unlike the stock book, where it sets 0.
      if (Trim(NumberInputText(answer)).empty()) break;
      int32_t v = 0;
      if (platform::Status st = SharesTyped(answer, col == KabusuA ? "仕掛株数Ａ" : "仕掛株数Ｂ", v); !st) return st;
      g.Set(col, row, std::to_string(v));
      break;
    }
    default: return {};
  }
  SimRecordState.Typed = true;
  SayaSimCalc();
  return {};
}

void SimLastLineDuplicate() {
  TextGrid& g = G();
  const int n = SimRecordCount;
  // Needs a last trade and an unnumbered row inside the grid below it, so that no existing trade
  // is overwritten.
  if (n < 1 || n + 1 >= g.RowCount() || Numbered(n + 1)) return;
  if (Cell(0, n) != std::to_string(n) || n + 1 > SimRecordRowMax) return;
  CopyLastInto(n + 1);
  SimRecordState.Typed = true;
  if (!Saya()) Recalc();
}

bool SimDotenCheck() {
  auto& st = SimRecordState;
  st.SimRecordRecalcRequest = 0;
  const int exitCol = Saya() ? sayacol::KessaiDate : simcol::KessaiDate;
  bool warned = false;
  for (int r = 1; r < SimRecordCount && r + 1 < G().RowCount(); ++r) {
    const std::string exit = Cell(exitCol, r);
    // A pair of neighbouring trades is skipped, direction included, when the earlier one is still
    // open or the later one has no entry date.
    if (exit.empty() || Cell(1, r + 1).empty()) continue;
    if (StrToDay(Cell(1, r + 1)) != StrToDay(exit)) {
      G().Set(4, r + 1, "日付不揃");
      warned = true;
    }
    // Opposite directions add up to 0. Two purchases give 2 and are marked, and so is a known
    // direction next to an unknown one.
    if (DirectionOf(r) + DirectionOf(r + 1) != 0) {
      G().Set(10, r + 1, "仕掛方向不可");
      G().Set(11, r + 1, "向不可");
      warned = true;
    }
  }
  // The request was reset to 0 at the start, so after the check it tells whether this run marked
  // anything.
  if (warned) st.SimRecordRecalcRequest = 1;
  return warned;
}
