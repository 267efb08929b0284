#include "store/IndexSlot.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "app/AppState.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/GyosekIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/WriteSubject.h"

namespace {

constexpr int32_t kIndex = 1001;

std::string SlotText(int32_t slot) { return std::to_string(slot) + " 番"; }

// How the records of a block compare when two blocks are taken into one.
enum class Rows {
  Day16,    // price records: a u16 day number first, 0 = empty
  Day32,    // margin records: an i32 week date first, 0 = empty
  Results,  // results rows: a u16 settlement period first, 0 = empty row
};

// A slot-keyed file of group 1: its records, the size of a stock's block
// (its header record and the rows after it) and how its rows compare.
struct BlockFile {
  std::string path;
  size_t recSize;
  int64_t blockRecs;
  Rows rows;
  int64_t Base(int32_t slot) const { return int64_t(slot - 1) * blockRecs + 2; }
};

// Every file of group 1 that holds a block per slot: the live price files of
// each bar kind, the margin balances and the results, and the past years'
// daily and weekly files (with their margin balances) in the generation
// folders (their names in `years`). A data folder that cannot be listed
// fails: the past years' folders are not known then, and a repair made
// without them would leave their blocks at the old slots.
platform::Result<std::vector<BlockFile>> GroupOneFiles(std::vector<std::string>& years) {
  const std::string& df = DataFolder;
  const std::string margin = "信週_1.WEK";
  std::vector<BlockFile> files = {
      {df + KabukaFileName(AshiType::Day, 1), KabukaRecordSize, 1001, Rows::Day16},
      {df + KabukaFileName(AshiType::Week, 1), KabukaRecordSize, 1001, Rows::Day16},
      {df + KabukaFileName(AshiType::Month, 1), KabukaRecordSize, 1001, Rows::Day16},
      {df + KabukaFileName(AshiType::Year, 1), KabukaRecordSize, 101, Rows::Day16},
      {df + margin, SinyouZanRecordSize, 1001, Rows::Day32},
      {GyosekiFilePath(1), sizeof(GyosekiRecordType), 201, Rows::Results},
  };
  for (const char* base : {"日足", "週足"}) {
    const platform::Result<std::vector<std::string>> names = platform::ListFiles(df, std::string(base) + "*");
    if (!names) return names.status();
    for (const std::string& name : names.Value()) {
      const std::string folder = df + name + "/";
      // a past year's folder that cannot be looked at is not known: no repair without it
      const platform::Result<bool> isFolder = store::FolderAt(folder);
      if (!isFolder) return isFolder.status();
      if (!isFolder.Value()) continue;
      years.push_back(name);
      if (std::string(base) == "日足") {
        files.push_back({folder + KabukaFileName(AshiType::Day, 1), KabukaRecordSize, 1001, Rows::Day16});
      } else {
        files.push_back({folder + KabukaFileName(AshiType::Week, 1), KabukaRecordSize, 1001, Rows::Day16});
        files.push_back({folder + margin, SinyouZanRecordSize, 1001, Rows::Day32});
      }
    }
  }
  return files;
}

// The first field of a row: its day (or, for results, whether it is a row).
int64_t RowKey(const char* rec, Rows rows) {
  if (rows == Rows::Day32) {
    int32_t d;
    std::memcpy(&d, rec, sizeof d);
    return d;
  }
  uint16_t d;
  std::memcpy(&d, rec, sizeof d);
  return d;
}

// Block `from` of the file taken into block `to` (merge) or the two
// exchanged (swap), through the open transaction. A block past the end of
// the file counts as empty; a file that is missing, or holds neither block,
// is left alone.
platform::Status MoveBlock(const BlockFile& bf, int32_t from, int32_t to, bool swap) {
  const platform::Result<bool> there = store::FileAt(bf.path);
  if (!there) return there.status();
  if (!there.Value()) return {};
  platform::RecordFile f(bf.recSize);
  if (platform::Status st = f.Open(bf.path); !st) return st;
  const size_t bytes = bf.recSize * size_t(bf.blockRecs);
  std::vector<char> a(bytes, 0), b(bytes, 0);
  const auto gotTo = f.ReadUpTo(bf.Base(to), a.data(), bf.blockRecs);
  if (!gotTo) return gotTo.status();
  const auto gotFrom = f.ReadUpTo(bf.Base(from), b.data(), bf.blockRecs);
  if (!gotFrom) return gotFrom.status();
  if (gotTo.Value() == 0 && gotFrom.Value() == 0) return {};
  if (swap) {
    if (platform::Status st = f.WriteMany(bf.Base(to), b.data(), bf.blockRecs); !st) return st;
    return f.WriteMany(bf.Base(from), a.data(), bf.blockRecs);
  }
  // The header stays the target's own; a target past the end takes the other's.
  std::vector<char> merged = a;
  if (gotTo.Value() == 0) std::memcpy(merged.data(), b.data(), bf.recSize);
  for (int64_t r = 1; r < bf.blockRecs; ++r) {
    char* mine = merged.data() + r * bf.recSize;
    const char* theirs = b.data() + r * bf.recSize;
    const int64_t k0 = RowKey(mine, bf.rows), k1 = RowKey(theirs, bf.rows);
    // Prices and balances: the later day is the index's latest record at that
    // ring place (the same day: the target's). Results: only an empty row is filled.
    const bool take = bf.rows == Rows::Results ? (k0 == 0 && k1 != 0) : k1 > k0;
    if (take) std::memcpy(mine, theirs, bf.recSize);
  }
  if (merged == a) return {};
  return f.WriteMany(bf.Base(to), merged.data(), bf.blockRecs);
}

}  // namespace

platform::Status IndexSlotCheck() {
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const MeigaraRecordType& e = MeigaraList[i];
    if (e.Code != kIndex || e.Slot == 1) continue;
    return platform::Status::Error(
        "銘柄リストで指数 1001 の株価の位置が " + SlotText(e.Slot) +
        "になっています（正しくは 1 番）。\n指数の株価が別の位置に書かれるため、株価を読み込みません。\n"
        "Velmora を起動し直すと 1 番に直します（直せない時は起動時にその理由と直し方を表示します）。");
  }
  return {};
}

namespace {
// The slot the master list file gives 1001 (1 when the file does not list it).
// The whole list is read: a list out of code order (hand-edited, delivered)
// may hold 1001 anywhere.
platform::Result<int32_t> IndexSlotOnFile() {
  const std::string path = MeigaraListPath();
  const platform::Result<bool> there = store::AnythingAt(path);
  if (!there) return there.status();
  if (!there.Value()) return 1;
  platform::RecordFile f(sizeof(MeigaraRecordType));
  if (platform::Status st = f.OpenRead(path); !st) return st;
  constexpr int64_t kBlock = 512;
  std::vector<MeigaraRecordType> recs(kBlock);
  for (int64_t k = 1;; k += kBlock) {
    const auto got = f.ReadUpTo(k, recs.data(), kBlock);
    if (!got) return got.status();
    for (int64_t i = 0; i < got.Value(); ++i)
      if (recs[size_t(i)].Code == kIndex) return int32_t(recs[size_t(i)].Slot);
    if (got.Value() < kBlock) return 1;
  }
}

// The list index of 1001 in the list in memory, whatever its order.
int32_t IndexAt() {
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == kIndex) return i;
  return MeigaraNotFound;
}

platform::Result<std::string> Repair();
}  // namespace

platform::Result<std::string> IndexSlotRepair() {
  const platform::Result<int32_t> slot = IndexSlotOnFile();
  if (!slot) return slot.status();
  if (slot.Value() == 1) return std::string();
  // The list in hand is left as it was (with the slots that changed).
  const auto kept = std::make_unique<ListStateType>(ListState);
  platform::Result<std::string> done = Repair();
  std::map<uint16_t, uint16_t> slots;
  if (done && !done.Value().empty())
    for (int32_t i = 1; i <= MeigaraCount; ++i) slots[MeigaraList[i].Code] = MeigaraList[i].Slot;
  ListState = *kept;
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (const auto it = slots.find(MeigaraList[i].Code); it != slots.end()) MeigaraList[i].Slot = it->second;
  return done;
}

namespace {
platform::Result<std::string> Repair() {
  if (platform::Status st = MeigaraListLoad(); !st) return st;
  // a run over the master list just read
  const store::WriteSubject list = store::WholeListSubject(MeigaraListPath());
  const int32_t at = IndexAt();
  if (at == MeigaraNotFound || MeigaraList[at].Slot == 1) return std::string();
  const int32_t k = MeigaraList[at].Slot;
  int32_t holder = 0;          // the list index of the stock at slot 1
  std::vector<int32_t> shared;  // other stocks of the group at slot k
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const MeigaraRecordType& e = MeigaraList[i];
    if (i == at || e.Code / 1000 != 1) continue;
    if (e.Slot == 1 && holder == 0) holder = i;
    else if (e.Slot == 1 || e.Slot == k) shared.push_back(i);
  }
  const std::string where = "銘柄リストで指数 1001 の株価の位置が " + SlotText(k) + "になっています（正しくは 1 番）。";
  if (k < 1 || !shared.empty()) {
    std::string why = k < 1 ? std::string("0 番という位置はありません。")
                            : "その位置を銘柄 " + std::to_string(MeigaraList[shared.front()].Code) + " も使っています。";
    return platform::Status::Error(
        where + "\n" + why + "株価の記録がどの銘柄のものか分からないため、自動では直せません。\n"
        "銘柄リスト（" + std::string(MeigaraListFileName) +
        "）をバックアップから戻すか、正しい銘柄リストに入れ替えてから起動し直してください。\n"
        "それまで株価の読込は行いません。");
  }

  const bool swap = holder != 0;
  const int32_t holderCode = swap ? MeigaraList[holder].Code : 0;
  // Every file first: a folder that cannot be listed leaves everything as it was.
  std::vector<std::string> years;
  const platform::Result<std::vector<BlockFile>> files = GroupOneFiles(years);
  if (!files)
    return platform::Status::Error(
        where + "\nデータフォルダーの中を調べられないため（過去の年の株価のフォルダーが分かりません）、"
        "直していません。株価・銘柄リストとも何も変更していません。\n" + files.status().Text() +
        "\nそれまで株価の読込は行いません。");
  // The list in hand follows the file: back as it was when the move fails.
  auto moved = [&]() -> platform::Status {
    platform::Transaction tx;
    for (const BlockFile& bf : files.Value())
      if (platform::Status st = MoveBlock(bf, k, 1, swap); !st) return st;
    MeigaraList[at].Slot = 1;
    if (platform::Status st = MeigaraRecSave(list, at); !st) return st;
    if (swap) {
      MeigaraList[holder].Slot = static_cast<uint16_t>(k);
      if (platform::Status st = MeigaraRecSave(list, holder); !st) return st;
    }
    return tx.Commit();
  };
  if (platform::Status st = moved(); !st) {
    MeigaraList[at].Slot = static_cast<uint16_t>(k);
    if (swap) MeigaraList[holder].Slot = 1;
    return st;
  }
  // The records the windows filled before read at the old slots are no longer
  // where they stood: those windows write nothing back.
  store::StockDeletedMark(kIndex);
  if (swap) store::StockDeletedMark(holderCode);
  std::string past;
  for (const std::string& y : years) past += (past.empty() ? "" : "・") + y;
  const std::string kinds =
      "株価" + (past.empty() ? std::string() : "（過去の年の " + past + " を含む）") + "・信用残・業績の記録";
  if (swap)
    return where + "\n1 番を使っていた銘柄 " + std::to_string(holderCode) + " と位置を入れ替えました（1001 は 1 番、" +
           std::to_string(holderCode) + " は " + SlotText(k) + "）。\n" + kinds +
           "も一緒に入れ替えたので、どちらの銘柄の記録もそのままです。";
  return where + "\n1 番に戻しました。" + SlotText(k) + "に記録されていた指数の" + kinds + "は 1 番に移しました。";
}
}  // namespace
