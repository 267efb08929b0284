/*
 * Turns clicks on the pair grid into changes of the pair table, and reads new pairs from a
 * delimited text file. A body click must pass two checks, that the view shows the open list and
 * that the row still holds the code in its cell, before its column picks a command. Commands
 * change the record in memory first and then save. Header clicks fill SortKey from records or
 * cells, sort on it, move the current pair along and save. The import parses the whole file into a
 * separate vector and touches the table only after that.
 */
#include "lists/MeigaraSayaCmd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

#include "app/AppState.h"
#include "app/PairsState.h"
#include "lists/MeigaraList.h"
#include "lists/MeigaraSayaList.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Pump.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using platform::Result;
using platform::Status;
using Outcome = ListClickOutcome;

constexpr int32_t SayaUnitMax = 999999999;  // units of a leg typed into a cell
constexpr const char* LockedText = "登録修正不可です。\n「Ｆ２登録修正可能」にして下さい。";

// The pair of the row clicked: its slot of the list the view shows.
SayaPairRecordType& Pair(const ListClick& k) { return SayaListTable[k.row]; }
bool IsPairRow(const ListClick& k) { return k.row >= 1 && k.row <= SayaListCount; }

// The list the view shows, written whole: refused when another list is in
// hand (or another data folder in use) since the view was filled.
Status ViewListSave() { return SayaListSave(SayaListViewSubject.Subject()); }

// Whether the row clicked still holds the pair the view shows there (the
// code in its cell): the list may have been reordered, thinned or grown
// under the view by another window since it was filled.
Status RowShownCheck(const ListClick& k) {
  // Column 2 holds the pair code as text. A blank or non-numeric cell gives nothing to compare and
  // the row passes, which lets a click on the blank row below the list reach PairAdd.
  const std::string shown = Trim(MeigaraGrid.Cell(2, k.row));
  int32_t code = 0;
  if (shown.empty() || !TryStrToInt(shown, code)) return {};
  const int32_t now = IsPairRow(k) ? SayaListTable[k.row].PairCode : 0;
  if (now == code) return {};
  auto pairText = [](int32_t c) { return "鞘 " + std::to_string(c / 10000) + "-" + std::to_string(c % 10000); };
  const std::string at = BareFileName(SayaListPath) + " " + std::to_string(k.row) + "行目";
  return store::SubjectRefused("この画面", pairText(code) + "（" + at + "）",
                               now > 0 && now < SayaDeletedCode ? "今の" + pairText(now) : "今の" + at);
}
// A pair code is leg A times 10000 plus leg B: 13017203 splits into 1301 here and 7203 in LegB.
int32_t LegA(int32_t pairCode) { return pairCode / 10000; }
int32_t LegB(int32_t pairCode) { return pairCode % 10000; }

bool InStockList(int32_t code) {
  const int32_t i = MeigaraIndexFind(code);
  return i >= 1 && i <= MeigaraCount;
}

// A pair code the list accepts and loads again (both legs stocks or indices).
bool PairCodeUsable(int32_t n) {
  // The first two limits are exclusive: 10011002 is the lowest code they let through and 99989996
  // the highest. The store's own limits apply on top.
  return n > 10011001 && n < 99989997 && n >= SayaPairCodeMin && n <= SayaPairCodeMax;
}

Outcome OpenSpread(const ListClick& k) { return IsPairRow(k) ? Outcome::OpenSpreadChart : Outcome::None; }

// The pairs, their count and the list's path as they are now, put back by Restore.
class PairsGuard {
 public:
  // Copies the complete table, spare slots included, to the heap. Build it before the first
  // change; nothing is put back unless Restore is called, since leaving the scope does not do it.
  PairsGuard() : table_(std::make_unique<TableCopy>()), count_(SayaListCount), path_(SayaListPath) {
    for (int32_t i = SayaListTable.Low; i <= SayaListTable.High; ++i) table_->at(i - SayaListTable.Low) = SayaListTable[i];
  }
  void Restore() const {
    for (int32_t i = SayaListTable.Low; i <= SayaListTable.High; ++i) SayaListTable[i] = table_->at(i - SayaListTable.Low);
    SayaListCount = count_;
    SayaListPath = path_;
  }

 private:
  using TableCopy = std::array<SayaPairRecordType, SayaListMax + 5>;
  std::unique_ptr<TableCopy> table_;
  int32_t count_;
  std::string path_;
};

// Pairs from..to written at their record numbers, in one transaction: into
// the list the view shows only.
Status PairRecordsWrite(int32_t from, int32_t to) {
  // The open list is checked against the view's subject before any record is written, since record
  // r of the file is overwritten directly from slot r.
  if (Status st = SayaListWholeCheck(SayaListViewSubject.Subject()); !st) return st;
  platform::RecordFile f(sizeof(SayaPairRecordType));
  if (Status st = f.Open(SayaListPath); !st) return st;
  platform::Transaction tx;
  for (int32_t r = from; r <= to; ++r)
    if (Status st = f.Write(r, &SayaListTable[r]); !st) return st;
  return tx.Commit();
}

// ---- body cells -----------------------------------------------------------------------

// The position number: the cell up to its "■" is asked; N is taken inside (lo, hi).
Result<Outcome> TamaNoPrompt(const ListClick& k, int32_t lo, int32_t hi) {
  std::string cell = MeigaraGrid.Cell(k.col, k.row);
  const size_t mark = cell.find("■");
  const bool marked = mark != std::string::npos;
  if (marked) cell = cell.substr(0, mark);
  const std::string answer = Trim(k.ask->InputBox("鞘番号の設定：" + cell, "鞘番号の設定：", cell));
  const SayaPairRecordType before = Pair(k);
  const bool cleared = answer.empty() || answer == "0";
  if (cleared) {
    Pair(k).TamaNo = 0;
  } else {
    // Two ranges apply. Outside 0..99999 the answer is an error; inside it but not strictly
    // between lo and hi, the old number stays and the list is still saved. With lo 101 and hi
    // 32999, 102 and 32998 are taken and 101 is not.
    auto n = ListAnswerInt(answer, "鞘番号", 0, 99999);
    if (!n) return n.status();
    if (n.Value() > lo && n.Value() < hi) Pair(k).TamaNo = n.Value();
  }
  if (Status st = ViewListSave(); !st) {
    Pair(k) = before;
    return st;
  }
  MeigaraGrid.Set(k.col, k.row, cleared ? std::string() : IntToStrRight(Pair(k).TamaNo, 3) + (marked ? "■" : ""));
  return Outcome::Repaint;
}

// With editing enabled, every key combination leads to the prompt. While locked, Shift clears the
// number, Ctrl prompts with a narrower range and any other click opens the chart.
Result<Outcome> TamaNoCell(const ListClick& k) {
  if (!IsPairRow(k)) return Outcome::None;
  if (MeigaraEditEnabled == 1) return TamaNoPrompt(k, 101, 32999);
  if (k.keys == ClickShift) {
    // Numbers whose last three digits are 101 or less are not cleared: 10101 leaves 101 and stays,
    // 10250 leaves 250 and goes. Zero and negative numbers stay as well.
    if (Pair(k).TamaNo % 1000 <= 101) return Outcome::None;
    const int32_t was = Pair(k).TamaNo;
    Pair(k).TamaNo = 0;
    if (Status st = ViewListSave(); !st) {
      Pair(k).TamaNo = was;
      return st;
    }
    MeigaraGrid.Set(k.col, k.row, "");
    return Outcome::Repaint;
  }
  if (k.keys == ClickCtrl) return TamaNoPrompt(k, 10000, 32999);
  return OpenSpread(k);
}

void PairCells(int row) {
  const SayaPairRecordType& p = SayaListTable[row];
  MeigaraGrid.Set(0, row, IntToStrRight(row, 3));
  MeigaraGrid.Set(2, row, std::to_string(p.PairCode));
  MeigaraGrid.Set(4, row, std::to_string(p.UnitA));
  MeigaraGrid.Set(6, row, std::to_string(p.UnitB));
}

// Both legs must be in the stock list; the first missing one is named.
Status LegsCheck(int32_t n, const ListAsk& ask) {
  // The user is told here, so callers return None on failure instead of passing the error on.
  for (int32_t code : {LegA(n), LegB(n)})
    if (!InStockList(code)) {
      const std::string text = "銘柄ＣＯＤＥ" + std::to_string(code) + "  は、存在しません";
      ask.Tell(text);
      return Status::Error(text);
    }
  return {};
}

Result<Outcome> CodeFix(const ListClick& k) {
  const std::string cell = MeigaraGrid.Cell(k.col, k.row);
  const std::string answer = Trim(k.ask->InputBox("銘柄ＣＯＤＥの訂正：", "銘柄ＣＯＤＥ８桁を入力", cell));
  if (!answer.empty() && answer != "0") {
    auto n = ListAnswerInt(answer, "銘柄ＣＯＤＥ", 0, 99999999);
    if (!n) return n.status();
    if (PairCodeUsable(n.Value())) {
      if (!LegsCheck(n.Value(), *k.ask)) return Outcome::None;  // told; nothing saved
      const SayaPairRecordType before = Pair(k);
      // The replaced pair starts with one unit on each leg; its dates, prices, flags and position
      // number are kept.
      Pair(k).UnitA = 1;
      Pair(k).UnitB = 1;
      Pair(k).PairCode = n.Value();
      if (Status st = ViewListSave(); !st) {
        Pair(k) = before;
        return st;
      }
      PairCells(k.row);
      return Outcome::Repaint;
    }
  }
  // Reached when the answer is empty, 0 or outside the usable range: the record is unchanged, yet
  // the list is saved and a repaint asked for.
  if (Status st = ViewListSave(); !st) return st;
  return Outcome::Repaint;
}

// Appends at slot SayaListCount + 1, the place of the end marker, and moves the marker up one.
// CodeCell calls this just for the blank row directly under the last pair, so k.row is the new
// slot.
Result<Outcome> PairAdd(const ListClick& k) {
  const std::string answer = Trim(k.ask->InputBox("鞘Ｐａｉｒの追加：", "銘柄ＣＯＤＥ８桁を入力", ""));
  if (answer.empty() || answer == "0") return Outcome::None;
  auto n = ListAnswerInt(answer, "銘柄ＣＯＤＥ", 0, 99999999);
  if (!n) return n.status();
  if (!PairCodeUsable(n.Value())) return Outcome::None;
  if (SayaListCount >= SayaListMax) return Status::Error("鞘銘柄リストはこれ以上追加できません。");
  if (!LegsCheck(n.Value(), *k.ask)) return Outcome::None;
  const int32_t i = SayaListCount + 1;
  SayaListClear(i, i);
  SayaListCount = i;
  SayaListTable[i].Number = i;
  SayaListTable[i].PairCode = n.Value();
  SayaListTable[i + 1] = SayaPairRecordType{};
  SayaListTable[i + 1].PairCode = SayaDeletedCode;
  if (Status st = ViewListSave(); !st) {
    SayaListClear(i, i + 1);
    SayaListCount = i - 1;
    SayaListTable[i].PairCode = SayaDeletedCode;
    return st;
  }
  // Header row, i pairs and one blank row for the next addition: the fifth pair needs 7 rows. A
  // grid that is already larger is not shrunk.
  MeigaraGrid.SetRowCount(std::max(MeigaraGrid.RowCount(), i + 2));
  PairCells(k.row);
  return Outcome::Repaint;
}

Result<Outcome> CodeCell(const ListClick& k) {
  if (MeigaraEditEnabled != 1) return OpenSpread(k);
  // Must come before the IsPairRow test, which rejects the row below the last pair.
  if (k.row == SayaListCount + 1 && MeigaraGrid.Cell(k.col, k.row).empty()) return PairAdd(k);
  if (!IsPairRow(k)) return Outcome::None;
  if (MeigaraGrid.Cell(k.col, k.row).empty()) return Outcome::None;
  return CodeFix(k);
}

// The leg mark: held → short, long on margin → short, short → released, none → held.
Result<Outcome> LegMark(const ListClick& k, bool legAFirst) {
  if (!IsPairRow(k) || (k.keys & ClickShift)) return Outcome::None;
  const std::string cell = MeigaraGrid.Cell(k.col, k.row);
  // The row may show its legs swapped, so the column alone does not tell which stock was clicked.
  // The leg expected there is tried first; if its name is not in the cell, the other leg is used.
  const int32_t first = legAFirst ? LegA(Pair(k).PairCode) : LegB(Pair(k).PairCode);
  const int32_t other = legAFirst ? LegB(Pair(k).PairCode) : LegA(Pair(k).PairCode);
  int32_t i = MeigaraIndexFind(first);
  if (i < 1 || i > MeigaraCount || cell.find(MeigaraList[i].Name.Get()) == std::string::npos) i = MeigaraIndexFind(other);
  if (i < 1 || i > MeigaraCount) return Outcome::None;
  MeigaraRecordType& r = MeigaraList[i];
  const MeigaraRecordType before = r;
  const std::string name = r.Name.Get();
  // Bit 0 of Flags59 is dropped on each change and set again just on release from short. A stock
  // with Hoyu 4 goes to 2, then 0 with the flag set, then 1 with it cleared, then 2.
  r.Flags59 &= uint8_t(~1);
  std::string word;
  if (r.Hoyu & 1) {
    r.Hoyu = uint8_t((r.Hoyu & ~1) | 2);
    word = "●" + name;
  } else if (r.Hoyu & 4) {
    r.Hoyu = uint8_t((r.Hoyu & ~4) | 2);
    word = "●" + name;
  } else if (r.Hoyu & 2) {
    r.Hoyu &= uint8_t(~2);
    r.Flags59 |= 1;
    word = name;
  } else {
    r.Hoyu |= 1;
    word = "〇" + name;
  }
  // the leg's entry written as its own stock's: a stock of the pair the row showed
  const auto& rows = SayaState.SayaListViewRows;
  // The subject recorded for the row when the view was filled; rows[0] belongs to grid row 1. A
  // row beyond the recorded ones uses the list's subject.
  const store::WriteSubject shown = k.row >= 1 && k.row <= int32_t(rows.size()) ? rows[size_t(k.row - 1)].Subject()
                                                                               : SayaListViewSubject.Subject();
  const platform::Result<store::WriteSubject> leg = store::PairLegSubject(shown, r.Code);
  Status st = leg ? MeigaraRecSave(leg.Value()) : leg.status();
  if (!st) {
    // r refers to the entry in MeigaraList itself, so a failed save has to take the change back
    // there.
    r = before;
    return st;
  }
  MeigaraGrid.Set(k.col, k.row, word);
  return Outcome::SayaChartDraw;
}

int32_t& UnitOf(int32_t row, int col) { return col == 4 ? SayaListTable[row].UnitA : SayaListTable[row].UnitB; }

// The keys choose how the count changes; MeigaraGridClipText and MeigaraGridClipRow carry a copied
// count and its source row from one click to the next. Branches that do not fail meet at the end,
// where the rows from the source row down are rewritten and stored record by record.
Result<Outcome> UnitCell(const ListClick& k) {
  if (MeigaraEditEnabled != 1) {
    k.ask->Tell(LockedText);
    return Outcome::None;
  }
  if (!IsPairRow(k)) return Outcome::None;
  const int col = k.col, row = k.row;
  int32_t& unit = UnitOf(row, col);
  auto copyTo = [&](int32_t from, int32_t to) -> Status {
    // The copied text is parsed before any cell changes, so unreadable text leaves the rows alone.
    // Clearing it afterwards ends the copy: the next Alt click takes a new one.
    auto n = ListAnswerInt(MeigaraGridClipText, "仕掛数", 0, SayaUnitMax);
    if (!n) return n.status();
    for (int32_t r = from; r <= to; ++r) {
      MeigaraGrid.Set(col, r, MeigaraGridClipText);
      UnitOf(r, col) = n.Value();
    }
    MeigaraGridClipText.clear();
    return {};
  };
  auto takeCopy = [&] {
    MeigaraGridClipText = MeigaraGrid.Cell(col, row);
    MeigaraGridClipRow = row;
  };
  int32_t lastWritten = row;
  switch (k.keys) {
    case ClickShift:
      if (unit > 1) --unit;
      MeigaraGrid.Set(col, row, std::to_string(unit));
      takeCopy();
      break;
    case ClickCtrl:
      ++unit;
      MeigaraGrid.Set(col, row, std::to_string(unit));
      takeCopy();
      break;
    case ClickAlt:
      // The first Alt click takes the copy, the next one at or below the source row fills down to
      // it. Copied at row 3 and clicked at row 7, rows 3 to 7 get the count; a click above row 3
      // changes nothing and keeps the copy.
      if (MeigaraGridClipText.empty()) takeCopy();
      else if (row >= MeigaraGridClipRow)
        if (Status st = copyTo(MeigaraGridClipRow, row); !st) return st;
      break;
    case ClickShift | ClickCtrl:
      if (row > 1 && !MeigaraGrid.Cell(col, row - 1).empty()) {
        auto n = ListAnswerInt(MeigaraGrid.Cell(col, row - 1), "仕掛数", 0, SayaUnitMax);
        if (!n) return n.status();
        MeigaraGrid.Set(col, row, MeigaraGrid.Cell(col, row - 1));
        unit = n.Value();
        MeigaraGridClipText = MeigaraGrid.Cell(col, row);
      }
      MeigaraGridClipRow = row;
      break;
    case ClickAlt | ClickCtrl:
      if (MeigaraGridClipText.empty()) takeCopy();
      else {
        if (Status st = copyTo(MeigaraGridClipRow, SayaListCount); !st) return st;
        lastWritten = std::max(row, SayaListCount);
      }
      break;
    default: {
      const std::string cell = MeigaraGrid.Cell(col, row);
      const std::string answer = k.ask->InputBox("仕掛数の訂正：" + cell, "仕掛数の訂正：", cell);
      if (Trim(answer).empty()) break;
      auto n = ListAnswerInt(answer, "仕掛数", 0, SayaUnitMax);
      if (!n) return n.status();
      unit = n.Value();
      MeigaraGridClipText = answer;
      MeigaraGridClipRow = row;
      break;
    }
  }
  // Single edits have set the source row to the clicked row, so one record is stored; a fill from
  // 3 to 7 stores five. The cells are rewritten from the records to give them the same
  // right-aligned width.
  if (MeigaraGridClipRow >= 1 && MeigaraGridClipRow <= row) {
    for (int32_t r = MeigaraGridClipRow; r <= lastWritten && r <= SayaListCount; ++r)
      MeigaraGrid.Set(col, r, IntToStrRight(UnitOf(r, col), 3));
    if (Status st = PairRecordsWrite(MeigaraGridClipRow, std::min(lastWritten, SayaListCount)); !st) return st;
  }
  return Outcome::Repaint;
}

Result<Outcome> DateCell(const ListClick& k, const char* word, const char* box, int32_t SayaPairRecordType::*field) {
  if (MeigaraEditEnabled != 1 || !IsPairRow(k)) return Outcome::None;
  const std::string cell = MeigaraGrid.Cell(k.col, k.row);
  const std::string answer = Trim(k.ask->InputBox(word + cell, word, cell));
  int32_t day = 0;
  if (!answer.empty() && answer != "0") {
    const platform::Result<int32_t> typed = ReadDate(answer, box);
    if (!typed) return typed.status();
    day = typed.Value();
  }
  const int32_t was = Pair(k).*field;
  Pair(k).*field = day;
  if (Status st = ViewListSave(); !st) {
    Pair(k).*field = was;
    return st;
  }
  MeigaraGrid.Set(k.col, k.row, day == 0 ? std::string() : DateToYmdPad(day));
  return Outcome::Repaint;
}

// ---- header sorts ------------------------------------------------------------------------

Outcome SortAndShow(uint8_t order) {
  SayaListKeySort(1, SayaListCount, order);
  return Outcome::SayaListShow;
}

// Keys filled from each pair; the direction from the first and last key.
Outcome KeyedSort(const std::function<int32_t(int32_t i)>& key) {
  for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i].SortKey = key(i);
  // Needs at least one pair. Ends of 500 and 200 give order 1, 200 and 500 give 0, and equal ends
  // give 1. The order is kept in MeigaraSortOrder, which the columns without keys of their own
  // reuse.
  MeigaraSortOrder = SayaListTable[1].SortKey >= SayaListTable[SayaListCount].SortKey ? 1 : 0;
  return SortAndShow(MeigaraSortOrder);
}

int32_t TamaNoKey(int32_t t) {
  // Moves 101..1231 behind the larger position numbers up to 30100: 250 becomes 30250 while 10250
  // stays. 0, 1..100 and values below -1 share the key 31232, just past the moved range.
  if (t >= 101 && t <= 1231) return t + 30000;
  if (t > 1231) return t;
  if (t == -1) return -1;
  return 31232;
}

int32_t BairitsuKey(float v, const std::string& cell) {
  // The cell decides whether there is a result: blank apart from "倍" gives 0 whatever the record
  // holds. Otherwise the value keeps two decimals, 1.237 becoming 124.
  if (Trim(DelSubStr(cell, "倍")).empty()) return 0;
  return static_cast<int32_t>(std::nearbyint(double(v) * 100));
}

// Keys filled; descending when the first key is below the last, else ascending.
Outcome RateSort(const std::function<int32_t(int32_t i)>& key) {
  for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i].SortKey = key(i);
  return SortAndShow(SayaListTable[1].SortKey < SayaListTable[SayaListCount].SortKey ? 0 : 1);
}

}  // namespace

namespace {
Result<Outcome> SayaCellCommand(const ListClick& k) {
  const bool open = MeigaraEditEnabled == 1;
  switch (k.col) {
    case 0: return OpenSpread(k);
    case 1: return TamaNoCell(k);
    case 2: return CodeCell(k);
    case 3: return LegMark(k, true);
    case 5: return LegMark(k, false);
    case 4:
    case 6: return UnitCell(k);
    case 9: return open ? DateCell(k, "仕掛日の訂正：", "仕掛日", &SayaPairRecordType::ShikakeDate) : Outcome::None;
    case 19: return open ? DateCell(k, "決裁日の訂正：", "決裁日", &SayaPairRecordType::KessaiDate) : Outcome::None;
    default: return Outcome::None;
  }
}
}  // namespace

platform::Result<ListClickOutcome> SayaGridMouseUp(const ListClick& k) {
  if (k.col < 0 || k.row < 1) return Outcome::None;
  // Both checks run before any state changes, so a refused click leaves the view's row and the
  // current pair alone.
  if (Status st = SayaListViewCheck(); !st) return st;
  if (Status st = RowShownCheck(k); !st) return st;
  SayaListViewRow = k.row;
  // The clicked row's pair is current only for the spread chart that opens
  // on it: a click that corrects a pair, or does nothing, leaves the pair the
  // chart draws current (its keys act on CurSayaIndex).
  const SayaPairKeep kept = SayaPairKeep::Take();
  CurSayaIndex = k.row;
  const Result<Outcome> r = SayaCellCommand(k);
  if (!r || r.Value() != Outcome::OpenSpreadChart) kept.Restore();
  return r;
}

platform::Result<ListClickOutcome> SayaHeaderClick(int col, uint8_t keys) {
  if (SayaListCount < 1) return Outcome::None;
  if (Status st = SayaListViewCheck(); !st) return st;
  const int32_t n = SayaListCount;
  const TextGrid& g = MeigaraGrid;
  // The order changes, not the pair: the one the spread chart draws stays
  // current at its new row (the list is shown again from there).
  const SayaPairKeep kept = SayaPairKeep::Take();
  Outcome out = Outcome::None;
  switch (col) {
    case 1:
      for (int32_t i = 1; i <= n; ++i) SayaListTable[i].SortKey = TamaNoKey(SayaListTable[i].TamaNo);
      out = SortAndShow(SayaListTable[n].TamaNo > SayaListTable[1].TamaNo ? 1 : 0);
      break;
    case 4:
      // Early returns in this switch happen before any slot is changed, so the kept pair needs no
      // restoring.
      if (keys & ClickAlt) return Outcome::None;
      out = KeyedSort([](int32_t i) { return SayaListTable[i].UnitA; });
      break;
    case 6: out = KeyedSort([](int32_t i) { return SayaListTable[i].UnitB; }); break;
    case 8: out = KeyedSort([](int32_t i) { return int32_t(SayaListTable[i].GyoshuCode); }); break;
    // Cell text can serve as the key because grid row i still matches slot i until the sort runs.
    case 9: out = KeyedSort([](int32_t i) { return StrToDay(Trim(g.Cell(9, i))); }); break;
    case 16:
      out = KeyedSort([](int32_t i) {
        const std::string c = Trim(g.Cell(16, i));
        return c.empty() || c == "レバタラ" || c == "ＳＩＭ" ? 0 : SayaListTable[i].SimDate;
      });
      break;
    case 17:
      // The same column carries different contents by layout, so its title is checked; without the
      // expected title the click does not sort.
      if (g.Cell(17, 0) != "単利年率") return Outcome::None;
      out = RateSort([](int32_t i) { return BairitsuKey(SayaListTable[i].TanriBairitsu, g.Cell(17, i)); });
      break;
    case 18:
      if (g.Cell(18, 0) != "複利年率") return Outcome::None;
      out = RateSort([](int32_t i) { return BairitsuKey(SayaListTable[i].FukuriBairitsu, g.Cell(18, i)); });
      break;
    case 19:
    case 20:
      if (g.Cell(col, 0) != (col == 19 ? " 山谷年率" : "山谷超年率")) return Outcome::None;
      MeigaraSortName = "年利益率順";
      // No keys are computed here: the sort uses the SortKey already in each record and the order
      // last set.
      out = SortAndShow(MeigaraSortOrder);
      break;
    case 23:
    case 24:
    case 25:
      if (MeigaraListMode == ListModeSayaPara) return Outcome::None;
      out = SortAndShow(MeigaraSortOrder);
      break;
    default: return Outcome::None;
  }
  kept.Follow();
  if (platform::Status st = ViewListSave(); !st) return st;
  return out;
}

namespace {
int32_t HeikouKey(const SayaPairRecordType& p) {
  auto marks = [](int32_t code, bool& buy, bool& sell) {
    buy = sell = false;
    const int32_t i = MeigaraIndexFind(code);
    if (i < 1 || i > MeigaraCount) return;
    buy = (MeigaraList[i].Kouho & 8) != 0;
    sell = (MeigaraList[i].Kouho & 4) != 0;
  };
  bool aBuy, aSell, bBuy, bSell;
  marks(LegA(p.PairCode), aBuy, aSell);
  marks(LegB(p.PairCode), bBuy, bSell);
  // Tested in order, since a stock can carry both marks, 8 for buy and 4 for sell: two buys win
  // even if sells are set too. A with 4 and B with 12 gives 2, A with 12 and B with 4 gives 3. A
  // leg missing from the stock list has neither mark, so its pair gets 4.
  if (aBuy && bBuy) return 1;
  if (aSell && !aBuy && bSell) return 2;
  if (aBuy && bSell && !bBuy) return 3;
  if (aSell && !aBuy && bBuy && !bSell) return 3;
  return 4;
}
}  // namespace

platform::Status MenuHeikouSelct() {
  if (!IsSayaKind(ChartKind)) return {};
  if (Status st = SayaListViewCheck(); !st) return st;
  const SayaPairKeep kept = SayaPairKeep::Take();
  for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i].SortKey = HeikouKey(SayaListTable[i]);
  SayaListKeySort(1, SayaListCount, 1);
  kept.Follow();
  return ViewListSave();
}

void HeikouKeysShow() {
  // Showing the list writes row numbers into column 0, so this has to run after it and before the
  // keys are filled anew.
  for (int32_t i = 1; i <= SayaListCount; ++i) MeigaraGrid.Set(0, i, std::to_string(SayaListTable[i].SortKey));
}

void MenuKoteiKaijyo() {
  if (!IsSayaKind(ChartKind) || !SayaListViewCheck()) return;
  // 64 is the bit PairColumns shows as "■" behind the position number. The change is made in
  // memory; no save happens here.
  for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i].Flags &= uint8_t(~64);
}

// ---- pair import -----------------------------------------------------------------------

namespace {

Status LineError(int line, const std::string& what) {
  return Status::Error(std::to_string(line) + "行目の" + what + "が読めません。鞘銘柄は読み込まれていません。");
}

bool NumberPart(const std::string& text, int32_t& v) {
  const std::string t = Trim(DelComma(text));
  return TryStrToInt(t, v) || TryStrToInt(Trim(DelComma(platform::ToHalfWidth(t))), v);
}

}  // namespace

// Unreadable fields end the import with an error naming the line, whereas an unknown stock or
// unusable pair code just drops that line with a notice. An empty newPath means adding to the open
// list.
platform::Result<int32_t> SayaPairImport(const std::string& file, const std::string& newPath, const ListAsk& ask) {
  std::vector<std::string> lines;
  if (Status st = platform::ReadTextLines(file, lines); !st) return st;
  if (lines.empty()) return Status::Error("区切り文字（タブまたはカンマ）が有りません。鞘銘柄は読み込まれていません。");
  const std::string& head = lines.front();
  std::string delim;
  // The first line alone decides the delimiter, and a tab wins over a comma, so names in a tabbed
  // file may contain commas.
  if (head.find('\t') != std::string::npos) delim = "\t";
  else if (head.find(',') != std::string::npos) delim = ",";
  else return Status::Error("区切り文字（タブまたはカンマ）が有りません。鞘銘柄は読み込まれていません。");

  struct NewPair {
    int32_t code, entry, exit;
  };
  std::vector<NewPair> pairs;
  // Set before the loop; ProcessMessages below gives the user the chance to clear it, and the next
  // test then ends the import with nothing changed.
  RunFlag = 1;
  for (size_t ln = 0; ln < lines.size(); ++ln) {
    const int lineNo = static_cast<int>(ln) + 1;
    const std::string& line = lines[ln];
    if (Trim(line).empty()) continue;
    std::vector<std::string> f;
    for (size_t p = 0;;) {
      const size_t q = line.find(delim, p);
      f.push_back(line.substr(p, q == std::string::npos ? std::string::npos : q - p));
      if (q == std::string::npos) break;
      p = q + delim.size();
    }
    // Short lines are filled up with empty fields so that indexes 0 to 5 can be read; a missing
    // exit date then counts as none.
    f.resize(std::max<size_t>(f.size(), 6));
    if (ln == 0 && !IsNumeric(Trim(f[1]))) continue;  // a header line
    platform::ProcessMessages();
    if (RunFlag == 0) return Status::Error("鞘銘柄の読込みを中断しました。読み込まれた鞘銘柄は有りません。");
    if (ask.Caption) ask.Caption(Trim(f[1]));

    int32_t entry = 0;
    if (!Trim(f[0]).empty()) {
      entry = KanjiToDay(Trim(f[0]));
      if (entry <= 0) return LineError(lineNo, "仕掛日");
    }
    int32_t codes[2] = {0, 0};
    bool skip = false;
    for (int leg = 0; leg < 2 && !skip; ++leg) {
      const std::string text = Trim(f[leg == 0 ? 1 : 3]);
      if (!TryStrToInt(text, codes[leg])) return LineError(lineNo, "銘柄ＣＯＤＥ");
      const int32_t code = codes[leg];
      const int32_t i = code >= 1001 && code <= 9998 ? MeigaraIndexFind(code) : MeigaraNotFound;
      if (i < 1 || i > MeigaraCount) {
        ask.Tell("銘柄ＣＯＤＥ (" + std::to_string(code) + ") は有りません。");
        skip = true;
        break;
      }
      const MeigaraRecordType& r = MeigaraList[i];
      // A delisted or excluded stock brings a notice; the pair is still added.
      if (r.Jyotai & 8) ask.Tell("銘柄ＣＯＤＥ (" + std::to_string(code) + ") " + r.Name.Get() + " は上場停止銘柄です。");
      else if (r.Jyotai & 16) ask.Tell("銘柄ＣＯＤＥ (" + std::to_string(code) + ") " + r.Name.Get() + " は除外銘柄です。");
    }
    if (skip) continue;
    const int32_t pairCode = codes[0] * 10000 + codes[1];
    if (pairCode < SayaPairCodeMin || pairCode > SayaPairCodeMax) {
      ask.Tell("鞘ＣＯＤＥ (" + std::to_string(pairCode) + ") は使えません。");
      continue;
    }

    int32_t exit = 0;
    std::string text = Trim(f[5]);
    if (!text.empty()) {
      // The exit date may leave out the year, which then comes from the entry date: with an entry
      // in 2003, "5月20日" means 20 May 2003. Month and day are required.
      int32_t y = YearOf(entry), m = 0, d = 0;
      if (const size_t p = text.find("年"); p != std::string::npos) {
        if (!NumberPart(text.substr(0, p), y)) return LineError(lineNo, "決裁日");
        text = text.substr(p + std::string("年").size());
      }
      const size_t pm = text.find("月");
      if (pm == std::string::npos || !NumberPart(text.substr(0, pm), m)) return LineError(lineNo, "決裁日");
      text = text.substr(pm + std::string("月").size());
      const size_t pd = text.find("日");
      if (pd == std::string::npos || !NumberPart(text.substr(0, pd), d)) return LineError(lineNo, "決裁日");
      if (!TryEncodeDay(y, m, d, exit)) return LineError(lineNo, "決裁日");
    }
    pairs.push_back({pairCode, entry, exit});
  }

  // Everything read: the pairs go into the list and the list is saved, or nothing changes.
  const int32_t base = newPath.empty() ? SayaListCount : 0;
  if (base + static_cast<int32_t>(pairs.size()) > SayaListMax)
    return Status::Error("鞘銘柄リストに入りきりません。鞘銘柄は読み込まれていません。");
  // the pairs go into the list the view shows, or into the new list named
  const store::WriteSubject list = newPath.empty() ? SayaListViewSubject.Subject() : store::WholeListSubject(newPath);
  if (newPath.empty())
    if (Status st = SayaListWholeCheck(list); !st) return st;
  const PairsGuard guard;
  if (!newPath.empty()) {
    // The copy above has to exist before path and count change, since Restore brings back both
    // with the table.
    SayaListPath = newPath;
    SayaListCount = 0;
  }
  for (const NewPair& p : pairs) {
    const int32_t i = ++SayaListCount;
    SayaListClear(i, i);
    SayaListTable[i].Number = i;
    SayaListTable[i].PairCode = p.code;
    SayaListTable[i].ShikakeDate = p.entry;
    SayaListTable[i].KessaiDate = p.exit;
  }
  SayaListTable[SayaListCount + 1] = SayaPairRecordType{};
  SayaListTable[SayaListCount + 1].PairCode = SayaDeletedCode;
  if (Status st = SayaListSave(list); !st) {
    guard.Restore();
    return st;
  }
  return static_cast<int32_t>(pairs.size());
}

platform::Result<bool> CSVMeigaraRead(const ListAsk& ask) {
  if (!IsSayaKind(ChartKind)) return false;
  if (platform::Status st = SayaListViewCheck(); !st) return st;
  RunFlag = 1;
  const auto file = ask.OpenFile("鞘銘柄ファイル読込", SayaFolder, "鞘銘柄ファイル (*.TRY *.txt *.csv)");
  if (!file || file->empty()) return false;
  const platform::Result<platform::FileLook> look = platform::LookAt(*file);
  if (!look) return look.status();
  if (!look.Value().IsFile()) return false;
  // Cut at the first dot, so "a.b.csv" gives the new list "a.TRY" in SayaFolder, whatever folder
  // the text file is in.
  std::string base = platform::PathLeaf(*file);
  if (const size_t dot = base.find('.'); dot != std::string::npos) base = base.substr(0, dot);
  const std::string newPath = SayaFolder + base + ".TRY";
  const platform::DialogResult answer =
      ask.YesNoCancel("Ｙｅｓ：現在の鞘銘柄リスト" + SayaListPath + "を閉じて新たに" + newPath + "を新規読込み" + "\n" +
                      "Ｎｏ　：現在の鞘銘柄リスト" + SayaListPath + "に追加して読込み");
  if (answer == platform::DialogResult::Cancel) return false;
  auto added = SayaPairImport(*file, answer == platform::DialogResult::Yes ? newPath : std::string(), ask);
  if (!added) {
    // the read named its lines in the caption; the list shown is still the one loaded
    if (ask.Caption) ask.Caption("鞘銘柄リスト" + SayaListPath);
    return added.status();
  }
  return true;
}
