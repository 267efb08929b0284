#include "store/MeigaraDataIO.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "app/AppState.h"
#include "platform/Files.h"
#include "store/ListIO.h"

const char* const MeigaraDataFileName = "銘柄Data.dat";

std::string MeigaraDataPath() { return DataFolder + MeigaraDataFileName; }

void JikaSogakuSetMillions(MeigaraDataRecordType& d, double millions) {
  const double oku = std::trunc(millions * 0.01);
  d.JikaSogakuBase = oku >= 1 && oku <= INT32_MAX ? static_cast<int32_t>(oku) : oku > INT32_MAX ? INT32_MAX : 0;
}

namespace {
void OpenOrThrow(platform::RecordFile& f) {
  f.SetRecordSize(sizeof(MeigaraDataRecordType));
  platform::ThrowIfFailed(f.OpenOrCreate(MeigaraDataPath()));
}
}  // namespace

void MeigaraDataClear() {
  auto* p = reinterpret_cast<uint8_t*>(&MeigaraData);
  std::memset(p + 51, 0, 224 - 51);
  std::memset(p + 228, 0, 248 - 228);
  std::memset(p + 252, 0, 290 - 252);
  std::memset(p + 292, 0, 356 - 292);
}

void MeigaraDataLoad(int32_t code) {
  if (code >= 9999 || code < 1000) return;
  platform::RecordFile f;
  OpenOrThrow(f);
  const int64_t recNo = code - 1000;
  if (!f.Read(recNo, &MeigaraData)) {
    // An unreadable record is replaced by an empty one in its place.
    std::memset(static_cast<void*>(&MeigaraData), 0, sizeof(MeigaraData));
    platform::ThrowIfFailed(f.Write(recNo, &MeigaraData));
  }
  if (MeigaraData.Code != code) {
    // Another stock's record: nothing of it, its plans included, may stay.
    std::memset(static_cast<void*>(&MeigaraData), 0, sizeof(MeigaraData));
    MeigaraData.Code = static_cast<uint16_t>(code);
    if (CurMeigaraIndex >= MeigaraList.Low && CurMeigaraIndex <= MeigaraList.High &&
        MeigaraList[CurMeigaraIndex].Code == code)
      MeigaraData.Name.SetRaw(MeigaraList[CurMeigaraIndex].Name.Raw().substr(0, 46));
  }
}

void MeigaraDataSave(int32_t code) {
  if (code < 1000)
    throw store::EInOutError(platform::Status::Error("銘柄データを保存できません。", "銘柄コード " + std::to_string(code)));
  platform::RecordFile f;
  OpenOrThrow(f);
  platform::ThrowIfFailed(f.Write(code - 1000, &MeigaraData));
}
