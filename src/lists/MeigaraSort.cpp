/*
 * Orders the stock list by giving its records integer sort keys and handing ranges to the shared
 * sort routines. A header click reads the clicked column's cells from the grid, turns them into
 * keys while grid rows and records still match, picks a direction and sorts. Most directions come
 * from comparing the first and last record, so a second click reverses the list. Records count
 * from 1, and SortKey is shared state that the next sort may overwrite.
 */
#include "lists/MeigaraSort.h"

#include <cstdint>

#include "chart/ChartDraw.h"
#include "lists/ListClick.h"
#include "lists/MeigaraList.h"
#include "store/ListIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"
#include "platform/TextGrid.h"

namespace {
// Bit 8 of Flags59 outranks bit 1, and both outrank Hoyu, whose lowest set bit wins. With Flags59
// = 9 and Hoyu = 2 the key is 140 in either mode. The bit 8 keys (110 to 170) lie below all the
// others, so those rows lead the ascending order of mode 1 and end the descending order of mode 0.
int32_t StatusKey(const MeigaraRecordType& r, bool mode1) {
  const bool attention = r.Flags59 & 8, released = r.Flags59 & 1;
  if (attention) {
    if (r.Hoyu & 1) return mode1 ? 120 : 170;
    if (r.Hoyu & 2) return 140;
    if (r.Hoyu & 4) return mode1 ? 130 : 150;
    if (r.Hoyu & 8) return 111;
    return mode1 ? 110 : 130;
  }
  if (released) {
    if (mode1 && r.Code == 1001) return 700;
    if (r.Kouho & 8) return mode1 ? 800 : 900;
    if (r.Kouho & 4) return mode1 ? 900 : 800;
    return mode1 ? 1000 : 200;
  }
  if (r.Hoyu & 1) return mode1 ? 200 : 700;
  if (r.Hoyu & 2) return 400;
  if (r.Hoyu & 4) return mode1 ? 300 : 500;
  if (r.Hoyu & 8) return 1100;
  return mode1 ? 1000 : 300;
}
}  // namespace

void MeigaraJyotaiSort(int32_t count, uint8_t mode) {
  if (count > MeigaraListMax) count = MeigaraListMax;
  if (count < 2) {
    // A single record needs no sorting but still gets its key.
    if (count == 1) MeigaraList[1].SortKey = StatusKey(MeigaraList[1], mode == 1);
    return;
  }
  for (int32_t i = 1; i <= count; ++i) MeigaraList[i].SortKey = StatusKey(MeigaraList[i], mode == 1);
  MeigaraSortByKey(1, count, mode);
  // Each run of equal keys in code order.
  int32_t start = 1;
  // Keys 110, 110, 200 differ at i = 3, so records 1 to 2 are sorted by code and the next run
  // starts at 3.
  for (int32_t i = 2; i <= count; ++i) {
    if (MeigaraList[i].SortKey == MeigaraList[i - 1].SortKey) continue;
    if (i - 1 > start) MeigaraSortByCode(start, i - 1);
    start = i;
  }
  // The last run has no key change after it to close it, so it is sorted here.
  if (start < count) MeigaraSortByCode(start, count);
}

// ---- header sorts ------------------------------------------------------------

namespace {

bool Contains(const std::string& s, const char* sub) { return s.find(sub) != std::string::npos; }

int32_t IntOrZero(const std::string& text) {
  int32_t v = 0;
  return TryStrToInt(Trim(text), v) ? v : 0;
}

// Rule A: ascending next when the list now runs down from first to last.
uint8_t RuleA(int32_t count) {
  return MeigaraList[count].SortKey < MeigaraList[1].SortKey ? 1 : 0;
}
// Rule B: ascending next unless the list now runs up from first to last.
uint8_t RuleB(int32_t count) {
  // Equal end keys give 1 here, where rule A gives 0.
  return MeigaraList[1].SortKey >= MeigaraList[count].SortKey ? 1 : 0;
}

void SortKeys(uint8_t order, int32_t count) {
  MeigaraSortOrder = order;
  MeigaraSortByKey(1, count, order);
}

}  // namespace

int32_t PercentKey(const std::string& text, int32_t factor) {
  const std::string t = Trim(DelComma(DelSubStr(text, "%")));
  if (t.empty()) return 0;
  // Dropping the point scales the number by its own decimals, so factor applies to whole numbers
  // alone: with factor 10, "12.5%" gives 125 and "12%" gives 120.
  if (Contains(t, ".")) return IntOrZero(DelSubStr(t, "."));
  // The product is formed in 64 bits, and one that does not fit the 32-bit key becomes 0.
  int64_t v = int64_t(IntOrZero(t)) * factor;
  return v > INT32_MAX || v < INT32_MIN ? 0 : int32_t(v);
}

int32_t MultipleKey(const std::string& text, int32_t factor) {
  if (!Contains(text, "倍")) return 0;
  return PercentKey(DelSubStr(text, "倍"), factor);
}

int32_t SimDateKey(const std::string& text) {
  const std::string t = Trim(text);
  if (t.empty() || !Contains(t, "/")) return 0;
  if (int32_t d = StrToDay(t); d > 0) return d;
  // "YY/MM/DD" with a day past the month's end: the month's last day.
  std::string rest = t, y, m;
  CutToken(rest, "/", -1, y, 0);
  CutToken(rest, "/", -1, m, 0);
  int32_t yy = 0, mm = 0, dd = 0;
  if (!TryStrToInt(Trim(y), yy) || !TryStrToInt(Trim(m), mm) || !TryStrToInt(Trim(rest), dd)) return 0;
  // Two-digit years 0 to 50 fall in 2000 to 2050, and 51 to 99 in 1951 to 1999.
  yy += yy < 51 ? 2000 : 1900;
  if (mm < 1 || mm > 12 || dd < 1) return 0;
  const int32_t first = EncodeDay(yy, mm, 1);
  if (first == 0) return 0;
  const int32_t last = MonthLastDay(first);
  // For "24/02/31" this is 30 days after February 1, which the next line cuts back to February 29.
  const int32_t d = first + dd - 1;
  return d > last ? last : d;
}

HeaderSortOutcome MeigaraHeaderSort(int col, const TextGrid& grid) {
  HeaderSortOutcome out;
  const int32_t n = MeigaraCount;
  const std::string head = grid.Cell(col, 0);
  // Record i stands in grid row i + FixedRows - 1, which holds only until the records are sorted,
  // so every key must be taken from the cells first.
  auto cell = [&](int32_t i) -> const std::string& { return grid.Cell(col, i + grid.FixedRows - 1); };
  auto keyAll = [&](auto key) {
    for (int32_t i = 1; i <= n; ++i) MeigaraList[i].SortKey = key(i);
  };
  // The order changes, not the stock: the chart's stock stays current at its
  // new place (the list is shown again from there).
  const ChartStockKeep kept = ChartStockKeep::Take();
  auto done = [&] {
    out.Reshow = true;
    kept.Follow();
    return out;
  };
  switch (col) {
    case 1:
      if (n > 1) MeigaraSortByCode(1, n);
      return done();
    case 2:
      if (n > 1) MeigaraSortBySayaNo(1, n, MeigaraList[1].SayaNo < MeigaraList[n].SayaNo ? 1 : 0);
      return done();
    case 7:
      JyotaiSortMode = JyotaiSortMode == 1 ? 0 : 1;
      MeigaraJyotaiSort(n, JyotaiSortMode);
      return done();
    case 9:
      MeigaraListState.JikaColumn = head == "単位";
      return done();
    case 10:
      for (int32_t i = 1; i <= n; ++i) {
        const std::string t = Trim(cell(i));
        if (t.empty()) MeigaraList[i].SortKey = 0;
        else if (Contains(t, "低位")) MeigaraList[i].SortKey = 1;
      }
      if (n > 0) SortKeys(RuleA(n), n);
      return done();
    default: break;
  }
  // The direction rules below read records 1 and n, so an empty list has to leave here.
  if (n <= 0) {
    out.Reshow = true;
    return out;
  }
  if (col == 11 && head == "Sim期日") {
    keyAll([&](int32_t i) { return SimDateKey(cell(i)); });
    SortKeys(RuleA(n), n);
    // SortKey now holds day numbers, from which SimDateColumnRewrite can write the column.
    out.RewriteSimDates = true;
    return done();
  }
  if ((col == 12 && head == " 山谷年率") || (col == 13 && head == "山谷超年率")) {
    MeigaraSortName = "年利益率順";
    keyAll([&](int32_t i) {
      const YamaTaniRate r = YamaTaniRateOf(MeigaraList[i].Code);
      return col == 12 ? r.YearRate : r.ChoYearRate;
    });
    SortKeys(RuleB(n), n);
    return done();
  }
  if (col == 12 && head == "資金比年率") {
    keyAll([&](int32_t i) { return PercentKey(cell(i)); });
  } else if ((col == 13 || col == 18) && head == "単利年率") {
    // The factor matches the decimals of the column: with 100, "1.25倍" gives 125 and "3倍" gives
    // 300, so both compare correctly.
    keyAll([&](int32_t i) { return MultipleKey(cell(i), 100); });
  } else if ((col == 14 || col == 19) && head == "複利年率") {
    keyAll([&](int32_t i) { return MultipleKey(cell(i), 10); });
  } else if (col == 15 && head == "積算年率") {
    // The keys below depend on the direction, so it is toggled first instead of being derived from
    // them.
    MeigaraSortOrder = MeigaraSortOrder == 1 ? 0 : 1;
    const bool up = MeigaraSortOrder == 1;
    keyAll([&](int32_t i) {
      const MeigaraRecordType& r = MeigaraList[i];
      const std::string t = Trim(DelSubStr(cell(i), "倍"));
      int32_t k = t.empty() || t == "累積無し" ? 0 : PercentKey(t);
      const bool released = r.Flags59 & 1;
      const int held = r.Hoyu & 7;
      // Adding when ascending and subtracting when descending both push a row towards the end.
      // Code 1001 is pushed either way, released rows when ascending, the others when descending.
      if (up) {
        if (r.Code == 1001) k += 1000;
        if (released) k += 1000;
      } else {
        if (r.Code == 1001) k -= 1000;
        if (!released) k -= 1000;
      }
      // Exactly one of the three bits must be set. A held, unreleased row with k = 150 ends at
      // 1150 ascending, and at 150 descending, where this cancels the deduction.
      if (held == 1 || held == 2 || held == 4) k += 1000;
      return k;
    });
    MeigaraSortByKey(1, n, MeigaraSortOrder);
    return done();
  } else if (col == 16 && head == "総倍率") {
    keyAll([&](int32_t i) {
      const std::string t = Trim(DelSubStr(cell(i), "倍"));
      if (t.empty()) return 0;
      // Below the 0 of an empty cell, so these rows stay apart from the blanks.
      if (t == "累積無し" || t == "DrawDwn") return -10;
      return PercentKey(t);
    });
  } else if (col == 17 && head == "表示順位") {
    // Sorts on the keys the records already carry; no cell is read.
    SortKeys(RuleA(n), n);
    // Cleared only after the sort, so that these rows keep the place the extreme key gave them.
    const int32_t stale = MeigaraSortOrder == 1 ? 9999 : -9999;
    for (int32_t i = 1; i <= n; ++i)
      if (MeigaraList[i].SortKey == stale) MeigaraList[i].SortKey = 0;
    return done();
  } else {
    return out;  // a column without a sort
  }
  SortKeys(RuleA(n), n);
  return done();
}

// Needs the keys left by the date sort, so it must run before another sort replaces them. Record i
// goes to grid row i, below one header row, and records beyond the grid's rows are left out.
void SimDateColumnRewrite(TextGrid& grid) {
  for (int32_t i = 1; i <= MeigaraCount && i < grid.RowCount(); ++i) grid.Set(11, i, DateToYmdPad(MeigaraList[i].SortKey));
}
