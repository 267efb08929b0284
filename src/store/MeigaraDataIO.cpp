#include "store/MeigaraDataIO.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "app/AppState.h"
#include "platform/Files.h"
#include "platform/KnownFiles.h"
#include "platform/WriteRefusal.h"
#include "store/ListIO.h"
#include "store/RecordWrites.h"

const char* const MeigaraDataFileName = "銘柄Data.dat";

std::string MeigaraDataPath() { return DataFolder + MeigaraDataFileName; }

void JikaSogakuSetMillions(MeigaraDataRecordType& d, double millions) {
  const double oku = std::trunc(millions * 0.01);
  d.JikaSogakuBase = oku >= 1 && oku <= INT32_MAX ? static_cast<int32_t>(oku) : oku > INT32_MAX ? INT32_MAX : 0;
}

platform::Status MeigaraDataSave(const store::WriteSubject& subject) {
  if (platform::Status st = store::StockRecordCheck(subject, MeigaraData.Code, true); !st) return st;
  return MeigaraDataSave(subject.Code());
}

void MeigaraDataClear() {
  auto* p = reinterpret_cast<uint8_t*>(&MeigaraData);
  std::memset(p + 51, 0, 224 - 51);
  std::memset(p + 228, 0, 248 - 228);
  std::memset(p + 252, 0, 290 - 252);
  std::memset(p + 292, 0, 356 - 292);
}

namespace {

// The record of a stock as read into d: another stock's record (or an empty
// one) leaves nothing of it, its plans included; it takes the name the list
// in hand gives the stock (found by its code, whatever the list's order).
void MeigaraDataSettle(int32_t code, MeigaraDataRecordType& d) {
  if (d.Code == code) return;
  std::memset(static_cast<void*>(&d), 0, sizeof(d));
  d.Code = static_cast<uint16_t>(code);
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == code) {
      d.Name.SetRaw(MeigaraList[i].Name.Raw().substr(0, 46));
      break;
    }
}

}  // namespace

platform::Status MeigaraDataLoad(int32_t code) {
  if (code >= 9999 || code < 1000) return {};
  platform::RecordFile f(sizeof(MeigaraDataRecordType));
  const std::string path = MeigaraDataPath();
  // A file that cannot be looked at is no missing file: none of its records
  // is written as an empty one.
  const platform::Result<bool> there = store::AnythingAt(path);
  if (!there) return there.status();
  if (there.Value())
    if (platform::Status st = f.OpenRead(path); !st) return st;
  const int64_t recNo = code - 1000;
  // the stock's record in hand is held as read (platform/KnownFiles.h): its
  // save goes while the record is still that
  platform::KnownPartRead(path, recNo * static_cast<int64_t>(sizeof(MeigaraDataRecordType)),
                          static_cast<int64_t>(sizeof(MeigaraDataRecordType)));
  // A record that cannot be read (an I/O error, not the end of the file) is
  // a failure: it is neither taken as empty nor written over.
  MeigaraDataRecordType rec;
  const auto read = f.ReadOrEnd(recNo, &rec);
  if (!read) return read.status();
  if (read.Value()) {
    MeigaraData = rec;
  } else {
    // A record past the end of the file is written as an empty one in its
    // place (where the folder can be written: a read-only one just reads it
    // as empty).
    std::memset(static_cast<void*>(&MeigaraData), 0, sizeof(MeigaraData));
    platform::RecordFile w(sizeof(MeigaraDataRecordType));
    if (platform::Status open = w.OpenOrCreate(path); !open) {
      if (!platform::IsFolderWriteRefusal(open)) return open;
    } else if (platform::Status st = w.Write(recNo, &MeigaraData); !st) {
      return st;
    }
  }
  MeigaraDataSettle(code, MeigaraData);
  return {};
}

platform::Status MeigaraDataBatch::Read(const std::vector<int32_t>& codes) {
  recs_.clear();
  got_ = 0;
  int32_t lo = 9999, hi = 999;
  for (int32_t c : codes)
    if (c >= 1000 && c < 9999) lo = std::min(lo, c), hi = std::max(hi, c);
  first_ = lo;
  if (lo > hi) return {};
  const std::string path = MeigaraDataPath();
  const platform::Result<bool> there = store::AnythingAt(path);
  if (!there) return there.status();
  if (!there.Value()) return {};
  platform::RecordFile f(sizeof(MeigaraDataRecordType));
  if (platform::Status st = f.OpenRead(path); !st) return st;
  recs_.resize(size_t(hi - lo + 1));
  const auto got = f.ReadUpTo(lo - 1000, recs_.data(), int64_t(recs_.size()));
  if (!got) {
    recs_.clear();
    return got.status();
  }
  got_ = got.Value();
  return {};
}

platform::Status MeigaraDataBatch::Load(int32_t code) {
  if (code < 1000 || code >= 9999 || code < first_ || code - first_ >= got_) return MeigaraDataLoad(code);
  MeigaraData = recs_[size_t(code - first_)];
  MeigaraDataSettle(code, MeigaraData);
  return {};
}

platform::Status MeigaraDataSave(int32_t code) {
  if (code < 1000) return platform::Status::Error("銘柄データを保存できません。", "銘柄コード " + std::to_string(code));
  // The record in hand names its stock: it is never written over another's.
  if (MeigaraData.Code != 0 && MeigaraData.Code != code)
    return platform::Status::Error("銘柄データは銘柄コード " + std::to_string(MeigaraData.Code) +
                                   " のものです。\r銘柄コード " + std::to_string(code) + " に保存できません。");
  // the file made with the record, or neither (a save refused leaves no file made for it)
  platform::Transaction tx;
  platform::RecordFile f(sizeof(MeigaraDataRecordType));
  if (platform::Status st = f.OpenOrCreate(MeigaraDataPath()); !st) return st;
  if (platform::Status st = f.Write(code - 1000, &MeigaraData); !st) return st;
  f.Close();
  return tx.Commit();
}
