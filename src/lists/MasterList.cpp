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

void MasterListImage::ForEach(const std::function<void(MeigaraRecordType&)>& edit) {
  MeigaraRecordType r;
  for (int64_t k = 1; image_.Get(k, kRec, &r) && IsStock(r.Code); ++k) {
    const uint16_t code = r.Code;
    edit(r);
    if (r.Code != code) indexed_ = false;
    image_.Put(k, kRec, &r);
  }
}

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

platform::Status MasterListApply(const std::function<platform::Status(MasterListImage&)>& change) {
  MasterListImage img;
  if (platform::Status st = img.Load(); !st) return st;
  if (platform::Status st = change(img); !st) return st;  // nothing is written
  return img.Commit();
}

platform::Status MasterListChange(const std::function<void(MasterListImage&)>& change) {
  return ListSaveFailure(MasterListApply([&](MasterListImage& img) {
    change(img);
    return platform::Status();
  }));
}

platform::Status MasterEntriesSave(const std::vector<int32_t>& indexes) {
  return ListSaveFailure(MasterListApply([&](MasterListImage& img) {
    for (int32_t i : indexes)
      if (!img.Put(MeigaraList[i]))
        return platform::Status::Error("銘柄 " + std::to_string(MeigaraList[i].Code) + " がマスターリストにありません。");
    return platform::Status();
  }));
}

platform::Status MasterEntrySave(int32_t index) { return MasterEntriesSave({index}); }
