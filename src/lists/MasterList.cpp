#include "lists/MasterList.h"

#include <exception>
#include <stdexcept>

#include "platform/Dialogs.h"

namespace {
constexpr size_t kRec = sizeof(MeigaraRecordType);
bool IsStock(uint16_t code) { return code >= 1000 && code <= 9998; }
}  // namespace

MasterListImage::MasterListImage() : image_(MeigaraListPath()) {}

void MasterListImage::ForEach(const std::function<void(MeigaraRecordType&)>& edit) {
  MeigaraRecordType r;
  for (int64_t k = 1; image_.Get(k, kRec, &r) && IsStock(r.Code); ++k) {
    edit(r);
    image_.Put(k, kRec, &r);
  }
}

bool MasterListImage::Find(uint16_t code, MeigaraRecordType& rec, int64_t& recNo) const {
  for (int64_t k = 1; image_.Get(k, kRec, &rec) && IsStock(rec.Code); ++k) {
    if (rec.Code == code) {
      recNo = k;
      return true;
    }
  }
  return false;
}

bool MasterListImage::Put(const MeigaraRecordType& entry) {
  MeigaraRecordType at;
  int64_t target = entry.RecNo;
  if (entry.RecNo < 1 || !image_.Get(entry.RecNo, kRec, &at) || (at.Code != entry.Code && IsStock(at.Code))) {
    // The number does not lead to the stock: its own record, or nowhere.
    if (!Find(entry.Code, at, target)) return false;
  }
  MeigaraRecordType e = entry;
  e.RecNo = static_cast<uint16_t>(target);
  image_.Put(target, kRec, &e);
  return true;
}

void MasterListImage::Commit() { image_.Commit(); }

void ListSaveFailed(const std::string& reason) {
  platform::ShowWarning("銘柄リストを保存できませんでした。変更は記録されていません。\n" + reason, "銘柄リスト");
}

bool MasterListChange(const std::function<void(MasterListImage&)>& change) {
  try {
    MasterListImage img;
    change(img);
    img.Commit();
    return true;
  } catch (const std::exception& e) {
    ListSaveFailed(e.what());
    return false;
  }
}

bool MasterEntriesSave(const std::vector<int32_t>& indexes) {
  return MasterListChange([&](MasterListImage& img) {
    for (int32_t i : indexes)
      if (!img.Put(MeigaraList[i]))
        throw std::runtime_error("銘柄 " + std::to_string(MeigaraList[i].Code) + " がマスターリストにありません。");
  });
}

bool MasterEntrySave(int32_t index) { return MasterEntriesSave({index}); }
