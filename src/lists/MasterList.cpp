/*
 * Reads the master list file whole into a MasterListImage, edits its fixed-size records in memory
 * and writes it back in one commit. The save functions check the write subject first and then run
 * Apply, which stops at the first failing step, so Commit is reached only after a good load and a
 * good change. Records are found by code through an index that Find builds when needed; stock
 * records run from record 1 up to the first code outside 1000 to 9998.
 */
#include "lists/MasterList.h"

#include <string>

#include "platform/Asker.h"
#include "platform/Status.h"

namespace {
constexpr size_t kRec = sizeof(MeigaraRecordType);
bool IsStock(uint16_t code) { return code >= 1000 && code <= 9998; }
}  // namespace

MasterListImage::MasterListImage() : image_(MeigaraListPath()) {}

platform::Status MasterListImage::Load() {
  indexed_ = false;
  return image_.Load();
}

// Stops at the first record that is no stock. The code is compared around the edit because a
// changed code makes the index of Find stale.
void MasterListImage::ForEach(const std::function<void(MeigaraRecordType&)>& edit) {
  MeigaraRecordType r;
  for (int64_t k = 1; image_.Get(k, kRec, &r) && IsStock(r.Code); ++k) {
    const uint16_t code = r.Code;
    edit(r);
    if (r.Code != code) indexed_ = false;
    image_.Put(k, kRec, &r);
  }
}

// With codes 1301, 1332 and 9999 in records 1 to 3, the scan stops at record 3 and stocks_ is 2.
// emplace keeps the first record of a repeated code. rec serves as the scan buffer, so its content
// means nothing when the result is false.
bool MasterListImage::Find(uint16_t code, MeigaraRecordType& rec, int64_t& recNo) const {
  if (!indexed_) {
    codeAt_.clear();
    stocks_ = 0;
    for (int64_t k = 1; image_.Get(k, kRec, &rec) && IsStock(rec.Code); ++k) {
      codeAt_.emplace(rec.Code, k);
      stocks_ = k;
    }
    indexed_ = true;
  }
  const auto at = codeAt_.find(code);
  if (at == codeAt_.end()) return false;
  recNo = at->second;
  return image_.Get(recNo, kRec, &rec);
}

bool MasterListImage::Put(const MeigaraRecordType& entry) {
  MeigaraRecordType at;
  int64_t target = entry.RecNo;
  // The number leads to the stock only when its record, among the stock
  // records, holds the code: else its own record, or nowhere (a stock the
  // file no longer holds does not come back on the end record).
  if (!Find(entry.Code, at, target)) return false;
  // Example: an entry with RecNo 7 whose code is indexed at record 5 is written to record 5,
  // unless record 7 is a stock record that holds the same code. RecNo is then set to the record
  // used.
  if (entry.RecNo >= 1 && entry.RecNo <= stocks_ && image_.Get(entry.RecNo, kRec, &at) && at.Code == entry.Code)
    target = entry.RecNo;
  MeigaraRecordType e = entry;
  e.RecNo = static_cast<uint16_t>(target);
  image_.Put(target, kRec, &e);
  return true;
}

platform::Status MasterListImage::Commit() { return image_.Commit(); }

platform::Status ListSaveFailure(const platform::Status& why) {
  if (why) return why;
  return platform::Status::Error("銘柄リストを保存できませんでした。変更は記録されていません。", why.Text());
}

platform::Status ListFileSaveFailure(const platform::Status& why) {
  if (why) return why;
  return platform::Status::Error("銘柄リストを保存できませんでした。変更は記録されていません。\n" + why.Text());
}

bool ListStepOk(const platform::Status& step, const std::string& caption) {
  return platform::ReportStatus(platform::CommandAsker(), step, caption);
}

namespace {
// The change run on the file read whole, written whole when it succeeds.
platform::Status Apply(const std::function<platform::Status(MasterListImage&)>& change) {
  MasterListImage img;
  if (platform::Status st = img.Load(); !st) return st;
  if (platform::Status st = change(img); !st) return st;  // nothing is written
  return img.Commit();
}

// One entry without a record fails the whole run, and Apply then drops the entries already put.
platform::Status EntriesPut(MasterListImage& img, const std::vector<int32_t>& indexes) {
  for (int32_t i : indexes)
    if (!img.Put(MeigaraList[i]))
      return platform::Status::Error("銘柄 " + std::to_string(MeigaraList[i].Code) + " がマスターリストにありません。");
  return {};
}
}  // namespace

platform::Status MasterListApply(const store::WriteSubject& list,
                                 const std::function<platform::Status(MasterListImage&)>& change) {
  if (platform::Status st = MeigaraListSubjectCheck(list); !st) return st;
  return Apply(change);
}

platform::Status MasterListChange(const store::WriteSubject& list, const std::function<void(MasterListImage&)>& change) {
  return ListSaveFailure(MasterListApply(list, [&](MasterListImage& img) {
    change(img);
    return platform::Status();
  }));
}

platform::Status MasterEntriesSave(const store::WriteSubject& list, const std::vector<int32_t>& indexes) {
  return ListSaveFailure(MasterListApply(list, [&](MasterListImage& img) { return EntriesPut(img, indexes); }));
}

platform::Status MasterEntryChange(const store::WriteSubject& stock, const std::function<void(MeigaraRecordType&)>& change) {
  if (platform::Status st = store::StockRecordCheck(stock, stock.Code()); !st) return st;
  return ListSaveFailure(Apply([&](MasterListImage& img) {
    MeigaraRecordType rec;
    int64_t recNo = 0;
    if (!img.Find(static_cast<uint16_t>(stock.Code()), rec, recNo))
      return platform::Status::Error("銘柄 " + std::to_string(stock.Code()) + " がマスターリストにありません。");
    change(rec);
    // The callback may have overwritten RecNo, so the number found is put back before Put reads
    // it.
    rec.RecNo = static_cast<uint16_t>(recNo);
    img.Put(rec);
    return platform::Status();
  }));
}

platform::Status MasterEntrySave(const store::WriteSubject& stock) {
  if (platform::Status st = store::StockRecordCheck(stock, stock.Code()); !st) return st;
  const MeigaraRecordType* e = MeigaraEntryOf(stock);
  int32_t index = 0;  // its entry in the list in hand, whatever the list's order
  // Turns the entry's address into its 1-based index; a null entry skips the loop and leaves 0,
  // which is refused below.
  for (int32_t i = 1; e != nullptr && i <= MeigaraCount && index == 0; ++i)
    if (&MeigaraList[i] == e) index = i;
  if (index == 0)
    return platform::Status::Error(store::SubjectText(stock) + " は今の銘柄リストにありません。書き込みませんでした。");
  return ListSaveFailure(Apply([&](MasterListImage& img) { return EntriesPut(img, {index}); }));
}
