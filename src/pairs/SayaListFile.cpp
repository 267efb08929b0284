/*
 * Runs the commands on the pair-list files: opening a named or chosen list, moving the drawn pair
 * to another list, deleting it, and emptying a list. There is one open list, held in SayaListTable
 * with its count, path and current row, and a move loads the target into that same table and then
 * the source again. A move and a delete therefore copy the list and the stock records first, write
 * inside a transaction and put memory back on failure. RegisterSayaListFileCommands ties the
 * commands to their names, and Report tells their failures.
 */
#include "pairs/SayaListFile.h"

#include <algorithm>
#include <array>
#include <memory>

#include "app/AppState.h"
#include "app/ListState.h"
#include "app/Navigator.h"
#include "app/PairsShikakeState.h"
#include "app/PairsState.h"
#include "chart/ChartCommand.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "lists/MeigaraList.h"
#include "lists/MeigaraSayaList.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaDraw.h"
#include "pairs/SayaSeries.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/ListIO.h"
#include "store/SayaListCheck.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/TextAdm.h"

namespace {

using platform::Status;

// Null until SayaListAskerSet is called. The pointer is not owned here, so whoever sets it keeps
// the object alive or sets null again.
platform::Asker* InstalledAsker = nullptr;

// Cuts at the last separator of either kind, then at the last dot: "data/鞘保有.TRY" gives "鞘保有".
// SayaListMove and its second half compare the result with list names, so the extension must be
// gone.
std::string BareName(const std::string& path) {
  const size_t s = path.find_last_of("/\\");
  std::string name = s == std::string::npos ? path : path.substr(s + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The trailing separator is kept, so a file name can be added straight on; a path without a folder
// gives an empty string.
std::string ListFolderOf(const std::string& path) {
  const size_t s = path.find_last_of("/\\");
  return s == std::string::npos ? std::string() : path.substr(0, s + 1);
}

// The chart's status line at (x, y).
void Text(int32_t x, int32_t y, const std::string& text, platform::Color colour) {
  // Lasts to the end of the function, so it covers the refresh as well as the text.
  SayaCanvasUse use;
  ChartStatusText(x, y, text, colour);
  if (SayaChartLink.Refresh) SayaChartLink.Refresh();
}
void Text(int32_t x, int32_t y, const std::string& text) { Text(x, y, text, TeisuRec.MojiColor); }

// Refuses slot 0, slot -1 and slots past the count, and a slot whose code is the deleted marker or
// above, so CurSayaIndex can be passed in whatever its state.
bool PairUsable(int32_t n) {
  if (n < 1 || n > SayaListCount) return false;
  const int32_t code = SayaListTable[n].PairCode;
  return code > 0 && code < SayaDeletedCode;
}

// A pair code is the first leg x 10000 + the second: 72036758 gives 6758 x 10000 + 7203 =
// 67587203, the same pair with its legs exchanged. This holds only for leg codes of at most four
// digits.
int32_t Reversed(int32_t code) { return (code % 10000) * 10000 + code / 10000; }

// The open list as it is now (pairs, count, paths, name, index), put back when
// a save fails.
class ListSnapshot {
 public:
  ListSnapshot()
      : table_(std::make_unique<Table>()),
        count_(SayaListCount),
        index_(CurSayaIndex),
        drawnRow_(SayaDrawnRow),
        drawn_(SayaChartSubject),
        path_(SayaListPath),
        name_(SayaListName) {
    // The table has slots below zero (a move uses slot -1), so Low is subtracted to get an array
    // place counted from 0.
    for (int32_t i = SayaListTable.Low; i <= SayaListTable.High; ++i) (*table_)[size_t(i - SayaListTable.Low)] = SayaListTable[i];
  }
  // Only memory is put back here; what was written to files is the transaction's matter.
  void Restore() const {
    for (int32_t i = SayaListTable.Low; i <= SayaListTable.High; ++i) SayaListTable[i] = (*table_)[size_t(i - SayaListTable.Low)];
    SayaListCount = count_;
    CurSayaIndex = index_;
    SayaDrawnRow = drawnRow_;
    SayaChartSubject = drawn_;
    SayaListPath = path_;
    SayaListName = name_;
  }

 private:
  using Table = std::array<SayaPairRecordType, SayaListMax + 5>;
  std::unique_ptr<Table> table_;
  int32_t count_, index_, drawnRow_;
  store::SubjectHolder drawn_;
  std::string path_, name_;
};

// The records of the stocks of the pair a command acts on (the spread chart's,
// `pair`) as they were before a change, to put back when its save fails.
struct StocksBefore {
  explicit StocksBefore(const store::WriteSubject& p) : pair(p) {}
  store::WriteSubject pair;
  std::vector<std::pair<int32_t, MeigaraRecordType>> recs;
  // Copies the record before handing out a pointer into MeigaraList itself, so a change must come
  // after this call to be undone. Null when the stock is not found, and the callers then skip its
  // mark.
  MeigaraRecordType* Touch(int32_t code) {
    const int32_t i = MeigaraIndexFind(code);
    if (i < 1 || i > MeigaraCount) return nullptr;
    recs.emplace_back(i, MeigaraList[i]);
    return &MeigaraList[i];
  }
  // Each record touched written as its own stock's: a stock of the pair.
  Status Save() const {
    for (const auto& [i, rec] : recs) {
      // The old copy serves only for its code, which the commands here leave alone: they change
      // marks, not codes.
      const platform::Result<store::WriteSubject> leg = store::PairLegSubject(pair, rec.Code);
      if (!leg) return leg.status();
      if (Status st = MeigaraRecSave(leg.Value()); !st) return st;
    }
    return {};
  }
  void Undo() const {
    // Goes backwards, so that a stock touched twice ends with its first copy, the state before the
    // command.
    for (auto it = recs.rbegin(); it != recs.rend(); ++it) MeigaraList[it->first] = it->second;
  }
};

// Removes slot n, closes the gap and writes the end marker after the last pair.
void SlotRemove(int32_t n) {
  // With 5 pairs and n = 2, slots 3..5 move to 2..4, the count becomes 4 and slot 5 takes the end
  // marker. The drawn row is told first, while table and count are still the old ones.
  SayaDrawnRowRemoved(n);
  SayaListClear(n, n);
  for (int32_t i = n; i < SayaListCount; ++i) SayaListTable[i] = SayaListTable[i + 1];
  SayaListCount = std::max(0, SayaListCount - 1);
  SayaPairRecordType& end = SayaListTable[SayaListCount + 1];
  end = SayaPairRecordType{};
  end.UnitA = end.UnitB = 1;
  end.Number = SayaListCount;
  end.PairCode = SayaDeletedCode;
}

// The file layer finds names whatever their case: two spellings of one file
// are the same list.
bool SamePath(const std::string& a, const std::string& b) { return SayaListPathSame(a, b); }

// True when `path` names a file directly inside the pair folder (no "..").
bool InPairFolder(const std::string& path) {
  if (SayaFolder.empty() || path.find("..") != std::string::npos) return false;
  // ListFolderOf ends in a separator, so SayaFolder needs one too before the two are compared.
  return SamePath(ListFolderOf(path), SayaFolder.back() == '/' || SayaFolder.back() == '\\' ? SayaFolder : SayaFolder + "/");
}

// A command's failure told once, through the chart's asker.
void Report(const Status& st) {
  if (!st) SayaListAsker().Warn(st.Text());
}

// Reads the list at SayaListPath from its file again, so the path must be set first and unsaved
// changes in the table are lost.
Status ReloadOpenList() {
  SayaListClear(0, SayaListCount);
  return SayaListLoad();
}

}  // namespace

void SayaListAskerSet(platform::Asker* asker) { InstalledAsker = asker; }

// The fallback is static, so the returned reference stays valid when no asker is installed.
platform::Asker& SayaListAsker() {
  static platform::DecliningAsker declining;
  return InstalledAsker ? *InstalledAsker : declining;
}

// Built once and kept for the whole run. The registered commands hold references to its entries,
// so it must stay static and unchanged. An empty command name means that the list has no such
// command.
const std::vector<SayaNamedListType>& SayaNamedLists() {
  static const std::vector<SayaNamedListType> lists = {
      {"鞘基本.TRY", "Ｆ4", false, "MenuKihonIdouClick", "MenuKihonListClick", "MenuKihonTourokuClick",
       "MenuKihonAllTourokuClick", "KihonAllSakujoClick", "鞘基本を全削除しました。　　　　"},
      {"鞘任意.TRY", "Ｆ５", true, "MenuNiniMeigaraIdouClick", "MenuSayaNiniListClick", "MenuNiniMeigaraTourokuClick",
       "MenuNiniMeigaraAllCopyClick", "NiniMeigaraAllSakujoClick", "鞘任意リストを全削除しました。　　　　"},
      {"鞘注目.TRY", "Ｆ６", true, "MenuSayaChumokuIdouClick", "MenuSayaTyumokuListClick", "MenuSayaChumokuTourokuClick",
       "SayaTyumokuAllCopyClick", "TyumokAllSakujoClick", "鞘注目リストを全削除しました。　　　　"},
      {"鞘買候補.TRY", "Ｆ７", true, "N6MenuKaiKouhoIdouClick", "MenuKaiKouhoListClick", "MenuKaiKouhoTourokuClick",
       "SayaKaiMeigarAllCopyClick", "KaiKouhoIdouAllSakujoClick", "鞘買候補リストを全削除しました。　　　　"},
      {"鞘仕掛.TRY", "Ｆ８", true, "MenuSayaShikakeIdouClick", "MenuSayaShikakeListClick", "MenuSayaShikakeTourokuClick",
       "", "SayaShikakAllSakujoClick", "鞘仕掛から削除しました。　　　　"},
      {"鞘保有.TRY", "Ｆ９", true, "MenuSayaHoyuIdouClick", "MenuMenuSyoyuListClick", "MenuSayaHoyuTourokuClick", "", "",
       ""},
      {"鞘元保有.TRY", "Ｆ１０", true, "MenuMotoSyoyuIdouClick", "MenuMotoHoyuuClick", "MenuMotoSyoyuTourokuClick", "",
       "", ""},
      {"鞘箸棒.TRY", "", false, "MenuHashbouIdouClick", "MenuSayaHasibouListClick", "MenuSayaHasibouTourokuClick", "", "",
       ""},
      {"鞘同業種.TRY", "", false, "", "SayaSaisinDouhgyoshuClick", "DouhgyoshuSaveClick", "", "", ""},
      {"鞘ストキャス.TRY", "", false, "", "StcasListClick", "SutcasSaveClick", "", "", ""},
      {"鞘相関.TRY", "", false, "", "SayaSaisinSoukanListClick", "", "", "", ""},
      {"試験売買.TRY", "", false, "", "SayaSeiJyunClick", "SayaSeijyunTourokClick", "", "", ""},
      {"積り売買.TRY", "", false, "", "SayaGyakuJyunListClick", "SayaGyakuJyuTourokuClick", "", "", ""},
  };
  return lists;
}

void SayaNamedListOpen(const SayaNamedListType& list) {
  SayaListTitle = list.Title;
  if (list.ReleaseView) nav::Call(nav::SayaListViewClose);
  // The old path has to be kept before SayaListPath is overwritten below; of the named lists only
  // this one does so.
  if (std::string(list.File) == "鞘仕掛.TRY") SayaListPathPrev = SayaListPath;
  SayaListPath = SayaFolder + list.File;
  SayaListOpen(1);
}

// What the key does depends on KeyPrefixMode: empty moves the drawn pair, F opens the list, L adds
// to it. Another prefix does nothing and stays set.
void SayaNamedListMoveKey(const SayaNamedListType& list, platform::Asker& ask) {
  const std::string target = SayaFolder + list.File;
  if (KeyPrefixMode.empty()) {
    Report(SayaListMove(target, ask));
  } else if (KeyPrefixMode == "F") {
    // Cleared before the action, so the next key counts as a plain one again.
    KeyPrefixMode.clear();
    SayaNamedListOpen(list);
  } else if (KeyPrefixMode == "L") {
    KeyPrefixMode.clear();
    SayaListAdd(target);
  }
}

// ---- moving a pair ------------------------------------------------------------------------

namespace {

// The second half of a move, inside the move's transaction: the source list
// loaded again, the legs' held marks, the pair taken out of the source.
Status SayaListMoveFinish(const std::string& source, int32_t index, const SayaPairRecordType& moved,
                          StocksBefore& stocks) {
  // The table still holds the target here; the source must be read back before its rows are looked
  // at.
  SayaListPath = source;
  if (Status st = ReloadOpenList(); !st) return st;
  SayaListName = BareName(source);
  CurSayaIndex = index;
  if (SayaListName == "鞘保有") {
    for (int32_t code : {moved.PairCode / 10000, moved.PairCode % 10000}) {
      // A stock keeps its mark while another row of the source has it as a leg: with 72036758
      // moved out and 72039984 left, 7203 stays marked and 6758 is cleared. The moved row is still
      // in the table, so it is passed over.
      bool used = false;
      for (int32_t i = 1; i <= SayaListCount && !used; ++i) {
        if (i == index) continue;
        const int32_t c = SayaListTable[i].PairCode;
        used = c / 10000 == code || c % 10000 == code;
      }
      if (used) continue;
      const int32_t at = MeigaraIndexFind(code);
      // Only a stock with one of the two low bits set is touched, so the others are not written
      // again for nothing.
      if (at < 1 || at > MeigaraCount || (MeigaraList[at].Hoyu & 3) == 0) continue;
      if (MeigaraRecordType* r = stocks.Touch(code)) r->Hoyu &= uint8_t(~3);
    }
  }
  // -1 stands for a pair that has no row in the source, so no slot is taken out and only the
  // stocks are saved.
  if (index == -1) return stocks.Save();
  // Comes after the loop above, where index must still name the moved pair.
  SlotRemove(index);
  if (Status st = stocks.Save(); !st) return st;
  return SayaChartListSaveToEnd();
}

}  // namespace

// Saves the open list, loads the target over it, appends the pair unless it is there already,
// writes the target and lets SayaListMoveFinish take the pair out of the source. An unusable pair
// or a refused question returns success with nothing moved.
platform::Status SayaListMove(const std::string& target, platform::Asker& ask) {
  if (CurSayaIndex == 0) return {};
  // -1 is let through on purpose, since PairUsable would refuse it: such a pair is registered in
  // the target without leaving a list.
  if (CurSayaIndex != -1 && !PairUsable(CurSayaIndex)) return {};
  // the pair moved is the one the chart draws, out of the list it shows
  if (Status st = SayaChartPairCheck(); !st) return st;
  if (Status st = SayaListWholeCheck(SayaChartListSubject.Subject()); !st) return st;
  const SayaPairRecordType moved = SayaChartPair();
  const int32_t reverse = Reversed(moved.PairCode);
  const std::string name = BareName(target);
  if (SamePath(target, SayaListPath)) {
    Text(50, 30, "登録先が同じリストです。            ");
    return {};
  }
  // The question is put only when IsSayaKind holds for the chart; otherwise the move goes on
  // without one.
  if (IsSayaKind(ChartKind) && !ask.YesNo(std::to_string(moved.PairCode) + " " + "を" + name + "に移動しますか?"))
    return {};

  // Taken before slot -1 is written, so a failed move gives that slot back too.
  const ListSnapshot before;
  const std::string source = SayaListPath;
  const int32_t index = SayaChartSubject.Subject().Row();
  // The clear below starts at slot 0 and so leaves this copy alone.
  SayaListTable[-1] = moved;
  const SayaNewListFile fresh(target);
  StocksBefore stocks(SayaChartSubject.Subject());
  // Failures from here on must return through fail, so that the stocks, the open list and a
  // freshly made target are dealt with together.
  auto fail = [&](const Status& st) {
    stocks.Undo();
    before.Restore();
    fresh.Drop();
    return st;
  };
  if (Status st = fresh.Make(); !st) return fail(st);
  {
    platform::Transaction tx;
    // Saved first, because the target is loaded into the same table and the source later comes
    // back from its file.
    if (Status st = SayaChartListSave(); !st) return fail(st);
    SayaListPath = target;
    SayaListClear(0, SayaListCount);
    // A target made just now has no pairs to load.
    if (fresh.made_) {
      SayaListCount = 0;
    } else if (Status st = SayaListLoad(); !st) {
      return fail(st);
    }
    bool held = false;
    for (int32_t i = 1; i <= SayaListCount && !held; ++i) {
      const SayaPairRecordType& p = SayaListTable[i];
      // The pair counts as held either way round, but only with the same TamaNo: 67587203 matches
      // a moved 72036758. It is then not added twice, yet it still leaves the source.
      held = p.TamaNo == moved.TamaNo && (p.PairCode == moved.PairCode || p.PairCode == reverse);
    }
    if (!held) {
      // Tested before the count grows, since the pair and the end marker after it both need a
      // slot.
      if (SayaListCount >= SayaListMax)
        return fail(Status::Error(name + "は" + std::to_string(SayaListMax) + "銘柄までです。移動しませんでした。"));
      ++SayaListCount;
      SayaListTable[SayaListCount] = moved;
      SayaListTable[SayaListCount].Number = SayaListCount;
      SayaPairRecordType& end = SayaListTable[SayaListCount + 1];
      end = SayaPairRecordType{};
      end.Number = SayaListCount;
      end.PairCode = SayaDeletedCode;
      end.Flags = 128;
      // Stocks are marked only for a pair with ShikakeDate set and KessaiDate still 0. The legs
      // get opposite bits: with bit 2 of Flags set the first leg gets 2 and the second 1,
      // otherwise 1 and 2. Bit 8 is cleared in both.
      if (name == "鞘保有" && moved.ShikakeDate != 0 && moved.KessaiDate == 0) {
        const uint8_t first = (moved.Flags & 2) ? 2 : 1, second = first == 2 ? 1 : 2;
        if (MeigaraRecordType* r = stocks.Touch(moved.PairCode / 10000)) r->Hoyu = uint8_t((r->Hoyu | first) & ~8);
        if (MeigaraRecordType* r = stocks.Touch(moved.PairCode % 10000)) r->Hoyu = uint8_t((r->Hoyu | second) & ~8);
      }
      if (Status st = SayaListSaveToEnd(store::WholeListSubject(target)); !st) return fail(st);
    }
    // Still inside the transaction: the target with the pair and the source without it are
    // committed together.
    if (Status st = SayaListMoveFinish(source, index, moved, stocks); !st) return fail(st);
    if (Status st = tx.Commit(); !st) return fail(st);
  }
  if (index == -1) {
    Text(50, 30, std::to_string(moved.PairCode) + " " + "を" + name + "リストに登録しました。　　　　", platform::clRed);
    return {};
  }
  // The pair that moved up into the slot becomes the current one. When the last row left, say row
  // 5 with 4 remaining, the first row does.
  if (CurSayaIndex > SayaListCount || CurSayaIndex < 1) CurSayaIndex = 1;
  SayaChartReload();
  Text(50, 30, std::to_string(moved.PairCode) + " " + "を" + name + "リストに移動しました。　　　　", platform::clRed);
  return {};
}

// ---- emptying and deleting ---------------------------------------------------------------

platform::Result<bool> SayaListAllSakujyo(const std::string& path, platform::Asker& ask) {
  // Only the open list can be emptied. False means that nothing was done, because another list is
  // open or the user refused; a failure comes back as a status instead.
  if (!SamePath(path, SayaListPath)) return false;
  // the list emptied is the one the chart shows
  if (Status st = SayaListWholeCheck(SayaChartListSubject.Subject()); !st) return st;
  if (!ask.YesNo(BareName(SayaListPath) + " の全鞘銘柄を削除します。")) return false;
  // Every record the file's header counts is cleared, also the deleted ones
  // the loader skipped; the header says "no pairs" in the proper form.
  int32_t records = SayaListCount;
  {
    platform::RecordFile f(sizeof(SayaPairRecordType));
    SayaPairRecordType head{};
    const platform::Result<platform::FileLook> there = platform::LookAt(SayaListPath);
    if (!there) return there.status();
    if (there.Value().IsFile()) {
      // a header that cannot be read counts no records: nothing is cleared on a guess
      if (Status st = f.OpenRead(SayaListPath); !st) return st;
      const platform::Result<bool> read = f.ReadOrEnd(0, &head);
      if (!read) return read.status();
      // With 35 pairs loaded and 40 in the header, 40 records are blanked. The cap of SayaListMax
      // + 1 keeps an overlarge header number from stretching the file.
      if (read.Value()) records = std::max(records, std::min(head.Number, SayaListMax + 1));
    }
  }
  {
    platform::Transaction tx;
    platform::RecordFile f(sizeof(SayaPairRecordType));
    if (Status st = f.OpenOrCreate(SayaListPath); !st) return st;
    SayaPairRecordType blank{};
    blank.UnitA = blank.UnitB = 1;
    // Record 0 is the header, so the pairs start at 1; at least one record is blanked even when
    // the list has none.
    for (int32_t i = 1; i <= std::max(records, 1); ++i)
      if (Status st = f.Write(i, &blank); !st) return st;
    SayaPairRecordType head{};
    head.Number = 0;
    head.TamaNo = platform::Today();
    head.PairCode = SayaDeletedCode;
    head.Flags = 128;
    if (Status st = f.Write(0, &head); !st) return st;
    f.Close();
    if (Status st = tx.Commit(); !st) return st;
  }
  // The pairs leave memory too: no later save of the open list writes them back.
  SayaListClear(1, std::max(SayaListCount, 1) + 1);
  SayaListCount = 0;
  // The marker in slot 1 ends the table before its first pair, and with CurSayaIndex at 0 a move
  // that follows returns at once.
  SayaListTable[1].PairCode = SayaDeletedCode;
  CurSayaIndex = 0;
  return true;
}

platform::Status SayaPairDel(platform::Asker& ask) {
  // While SayaKeyInValue is set the command only cancels it; deleting takes another call.
  if (SayaKeyInValue != 0) {
    SayaKeyInValue = 0;
    Text(11, 30, "ＰＡＩＲ指定解除                 ");
    return {};
  }
  if (!PairUsable(CurSayaIndex)) return {};
  // the pair deleted is the one the chart draws, from the list it shows
  if (Status st = SayaChartPairCheck(); !st) return st;
  if (Status st = SayaListWholeCheck(SayaChartListSubject.Subject()); !st) return st;
  const int32_t index = SayaChartSubject.Subject().Row();
  // The row comes from the chart and not from CurSayaIndex tested above, so it needs its own check
  // before it is used as a slot.
  if (!PairUsable(index)) return {};
  SayaPairRecordType& pair = SayaListTable[index];
  if (nav::Ask(nav::SayaShikakeFormExists).value_or(false)) {
    int32_t a = 0, b = 0;
    // The two codes in the form are compared with the pair both ways round: 7203 and 6758 give
    // 72036758 and 67587203, and either match skips the question. Text that is no number skips it
    // too.
    if (TryStrToInt(Trim(PairsShikakeState.Face.A.Code), a) && TryStrToInt(Trim(PairsShikakeState.Face.B.Code), b) &&
        a > 0 && b > 0 && a * 10000 + b != pair.PairCode && b * 10000 + a != pair.PairCode &&
        ask.YesNo("この鞘銘柄はリストに有りません。"))
      return {};
  }
  // Bit 0x40 marks a fixed pair; unless the user agrees to release it, the command ends here.
  if (pair.Flags & 0x40) {
    if (!ask.YesNo(std::to_string(index) + "番の鞘ＰＡＩＲは固定されて居ます。\r固定を解除しますか？。")) return {};
    pair.Flags &= uint8_t(~0x40);
  }
  // Built now because pair refers to the slot itself, which holds another record after SlotRemove;
  // the closing message needs the deleted pair's code.
  const std::string caption = "鞘ＰＡＩＲ " + std::to_string(index) + "：" + std::to_string(pair.PairCode) + " 削除";
  if (!ask.YesNo("この鞘ＰＡＩＲを\r\r鞘リスト 「" + SayaListPath + "」から削除します。", caption)) return {};
  if (!ask.YesNo("本当に この鞘ＰＡＩＲを削除しますか？\r削除したデーターは復活できません。")) return {};

  const ListSnapshot before;
  StocksBefore stocks(SayaChartSubject.Subject());
  if (SayaListName == "鞘保有")
    for (int32_t code : {pair.PairCode / 10000, pair.PairCode % 10000}) {
      const int32_t at = MeigaraIndexFind(code);
      if (at < 1 || at > MeigaraCount || (MeigaraList[at].SayaFlag & 2) == 0) continue;
      if (MeigaraRecordType* r = stocks.Touch(code)) r->SayaFlag &= uint8_t(~2);
    }
  // Must come before removeFile is worked out, which looks at the lowered count.
  SlotRemove(index);
  // A list emptied outside the pair folder is written empty, not removed.
  const bool removeFile = SayaListCount == 0 && InPairFolder(SayaListPath);
  {
    platform::Transaction tx;
    Status st = stocks.Save();
    // A list whose file is about to be removed is not saved first. Each step runs only when the
    // one before it succeeded, so the single test below covers them all.
    if (st && !removeFile) st = SayaChartListSave();
    if (st) st = tx.Commit();
    if (!st) {
      stocks.Undo();
      before.Restore();
      return st;
    }
  }
  if (SayaListCount > 0) {
    // An index still inside the list now names the pair that moved up; past the end, the first
    // pair is shown.
    CurSayaIndex = index > SayaListCount ? 1 : index;
    SayaChartListOpen();
    Text(50, 30, caption + " しました。");
    return {};
  }
  CurSayaIndex = 0;
  // The file goes only after the commit, so a failed save of the stocks leaves it in place.
  if (removeFile)
    if (Status st = platform::DeleteFile(SayaListPath); !st) return st;
  {
    // The inner block ends this canvas use before Text below starts its own.
    SayaCanvasUse use;
    if (ChartCanvas) {
      int32_t w = 0, h = 0;
      if (SayaChartLink.ScreenSize) SayaChartLink.ScreenSize(w, h);
      // Without a ScreenSize hook, or when it gives no size, the canvas's own measures are used.
      if (w <= 0 || h <= 0) w = ChartCanvas->Width(), h = ChartCanvas->Height();
      ChartCanvas->Rectangle(0, 0, w, h);
    }
  }
  Text(50, 30, "鞘銘柄がありません。　　　　　　　　　　　　　　");
  return {};
}

// ---- opening a chosen file, the held view, the correlation order ---------------------------

platform::Status SayaListFileSelect(platform::Asker& ask) {
  // Kept for back(), which returns to this list when the chosen file cannot be used.
  SayaListPathPrev = SayaListPath;
  const std::string folder = SayaSaveListPath.empty() ? SayaFolder : ListFolderOf(SayaSaveListPath);
  const std::optional<std::string> chosen = ask.OpenFileName("鞘ファイル名指定", folder, "鞘リスト (*.TRY)");
  if (!chosen || chosen->empty()) return {};
  const std::string name = BareName(*chosen);
  auto back = [&] {
    SayaListPath = SayaListPathPrev;
    return ReloadOpenList();
  };
  const platform::Result<platform::FileLook> there = platform::LookAt(*chosen);
  if (!there) return there.status();
  if (!there.Value().IsFile()) {
    Text(50, 30, name + "が有りません。　　　　　　　");
    return {};
  }
  // Any other file would be taken for an old-layout list, renamed and
  // written over: it is left alone.
  if (!SayaListFileIsList(*chosen)) {
    Text(50, 30, name + "リストには銘柄が有りません。　　　　　　　");
    return {};
  }
  // From here on the path and the table belong to the chosen file, so a way out that does not show
  // it has to go through back().
  SayaListPath = *chosen;
  SayaListClear(1, SayaListCount);
  if (Status st = SayaListLoad(); !st) {
    (void)back();
    // The load's own failure is the one told; the result of going back is dropped.
    return st;
  }
  if (SayaListCount <= 0) {
    Text(50, 30, name + "リストには銘柄が有りません。　　　　　　　");
    // Here going back is the whole outcome, so a failed reload of the former list is returned.
    return back();
  }
  SayaListName = name;
  SayaChartListOpen();
  nav::Call(nav::SayaShikakeOpen);
  nav::Call(nav::SayaShikakeFormRelease);
  return {};
}

// Borrows the open list's table to show 鞘保有.TRY in the list view, then loads the former list into
// it again. The former path must be kept before it is replaced.
platform::Status MenuHoyuHyojiClick() {
  SayaListTitle = "Ｆ９";
  SayaListPathPrev = SayaListPath;
  SayaListPath = SayaFolder + "鞘保有.TRY";
  Status shown = ReloadOpenList();
  if (shown) {
    // Modes 0 and 1 are switched before the view is shown; another mode is left as it is.
    if (MeigaraListMode == 0 || MeigaraListMode == 1) MeigaraListMode = ListModeSaya;
    nav::Call(nav::SayaListDisp);
  }
  SayaListPath = SayaListPathPrev;
  // Runs also when the showing failed, since path and table must go back in either case. If both
  // loads fail, the first failure is returned.
  Status back = ReloadOpenList();
  return shown ? back : shown;
}

void SortSayaSoukanKeisuClick() {
  // The current pair stays current wherever the order puts it.
  const SayaPairKeep kept = SayaPairKeep::Take();
  SayaListSoukanSort(1);  // 1: highest first
  kept.Follow();
}

// ---- the command table --------------------------------------------------------------------

void RegisterSayaListFileCommands() {
  std::vector<SayaChartCommand> cmds;
  for (const SayaNamedListType& l : SayaNamedLists()) {
    // A copy for the lambdas that need only the name; those that capture l by reference rely on
    // the static table of SayaNamedLists.
    const std::string file = l.File;
    if (*l.Move) {
      // This list's move goes straight to SayaListMove, so a key prefix has no effect on it.
      if (file == "鞘箸棒.TRY")
        cmds.push_back({l.Move, [file] { Report(SayaListMove(SayaFolder + file, SayaListAsker())); }});
      else
        cmds.push_back({l.Move, [&l] { SayaNamedListMoveKey(l, SayaListAsker()); }});
    }
    if (*l.Open) cmds.push_back({l.Open, [&l] { SayaNamedListOpen(l); }});
    if (*l.Register) cmds.push_back({l.Register, [file] { SayaListAdd(SayaFolder + file); }});
    if (*l.CopyAll) cmds.push_back({l.CopyAll, [file] { Report(SayaListAllTouroku(SayaFolder + file)); }});
    if (*l.DeleteAll)
      cmds.push_back({l.DeleteAll, [&l] {
                        const platform::Result<bool> done = SayaListAllSakujyo(SayaFolder + l.File, SayaListAsker());
                        // A failure is reported and ends the command; a plain false stays silent,
                        // as nothing was deleted and DeletedText would be untrue.
                        if (!done) return Report(done.status());
                        if (done.Value()) Text(50, 30, l.DeletedText);
                      }});
  }
  // One handler serves both command names and the navigator's delete, so they ask the same
  // questions.
  auto del = [] { Report(SayaPairDel(SayaListAsker())); };
  cmds.push_back({"SayaPairDel", del});
  cmds.push_back({"SayaIraseClick", del});
  cmds.push_back({"SayaListFileSelect", [] { Report(SayaListFileSelect(SayaListAsker())); }});
  cmds.push_back({"MenuHoyuHyojiClick", [] { Report(MenuHoyuHyojiClick()); }});
  cmds.push_back({"SortSayaSoukanKeisuClick", SortSayaSoukanKeisuClick});
  cmds.push_back({"SayaListDisp", [] { nav::Call(nav::SayaListDisp); }});
  // After the legs change places (E) the view's row of the pair is written again.
  cmds.push_back({"SayaListLineDisp", [] { SayaListLineDisp(CurSayaIndex); }});
  cmds.push_back({"SayaKabukaGrillDisp", [] { nav::Call(nav::SayaKabukaGrillDisp); }});
  SayaChartCommandsAdd(cmds);

  // The navigator passes the target path itself, so this move is not bound to the named lists and
  // ignores the key prefix.
  nav::Register(nav::SayaListMove,
                [](const std::string& path) { Report(SayaListMove(path, SayaListAsker())); });
  nav::Register(nav::SayaPairDel, del);
}
