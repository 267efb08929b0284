#include "prices/NewMeigara.h"

#include <cstring>
#include <vector>

#include "chart/ChartDraw.h"
#include "app/AppState.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "prices/KabukaGtState.h"
#include "store/FreeLineIO.h"
#include "store/GyosekIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/StoreCommon.h"
#include "store/BaibaiIO.h"
#include "util/DateCalc.h"

namespace {
template <typename Rec>
platform::Status WriteEmptyBlock(platform::RecordFile& f, int64_t first, int64_t count, int64_t headerOffset,
                                 const void* headerField, size_t fieldSize) {
  if (!f.IsOpen()) return store::SetNotOpen(f);
  std::vector<Rec> recs(static_cast<size_t>(count));
  std::memset(static_cast<void*>(recs.data()), 0, recs.size() * sizeof(Rec));
  std::memcpy(reinterpret_cast<char*>(&recs[0]) + headerOffset, headerField, fieldSize);
  return f.WriteMany(first, recs.data(), count);
}

// 1001 empty records of a slot in a past-year file, which is closed again.
platform::Status PastYearBlank(const std::string& path, int32_t slot) {
  platform::RecordFile f(KabukaRecordSize);
  if (platform::Status st = f.OpenOrCreate(platform::FileExists(path) ? platform::ResolvePath(path) : path); !st)
    return st;
  std::vector<KabukaDiskRecordType> recs(1001);
  std::memset(recs.data(), 0, recs.size() * sizeof(KabukaDiskRecordType));
  return f.WriteMany(int64_t(slot - 1) * 1001 + 2, recs.data(), 1001);
}
}  // namespace

platform::Status KabukaBlockInit(int32_t slot, int32_t m, int32_t kind, int32_t group) {
  const float s = static_cast<float>(slot);
  return WriteEmptyBlock<KabukaDiskRecordType>(KabukaFileSet[kind][group], int64_t(slot - 1) * (m + 1) + 2, m + 1,
                                        offsetof(KabukaDiskRecordType, Volume), &s, sizeof s);
}

platform::Status SinyouZanBlockInit(int32_t slot, int32_t m, int32_t group) {
  const float s = static_cast<float>(slot);
  return WriteEmptyBlock<SinyouZanRecordType>(SinyouZanFileSet[group], int64_t(slot - 1) * (m + 1) + 2, m + 1,
                                       offsetof(SinyouZanRecordType, KaiZan), &s, sizeof s);
}

platform::Status GyosekiBlockInit(int32_t slot, int32_t group) {
  const uint16_t s = static_cast<uint16_t>(slot);
  return WriteEmptyBlock<GyosekiRecordType>(GyosekiFiles[group], int64_t(slot - 1) * 201 + 2, 201, 0, &s, sizeof s);
}

platform::Status NewMeigaraRegister(int32_t code, const std::string& name) {
  if (platform::Status st = MeigaraListLoad(); !st) return st;
  // A full list has no entry for it (nor for the end record after it): the
  // code stays unlisted and the import ends.
  if (MeigaraCount >= MeigaraListMax) return {};
  PrevMeigaraCode = code;
  const int32_t g = code / 1000;
  int32_t top = 0;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const int32_t cg = MeigaraList[i].Code / 1000;
    if (cg > g) break;
    if (cg == g && MeigaraList[i].Slot > top) top = MeigaraList[i].Slot;
  }
  const int32_t s = top + 1;
  CurMeigaraSlot = s;

  BarArrayClear(0, 1001);
  KabukaRecClear(0, 1);
  GyosekiClear(0, 200);
  SinyouZanTableClear(0, 1000);

  LoadedBarCount = 1000;
  for (int32_t kind : {1, 2})
    if (platform::Status st = KabukaBlockInit(s, 1000, kind, g); !st) return st;
  if (platform::Status st = SinyouZanBlockInit(s, 1000, g); !st) return st;
  if (platform::Status st = KabukaBlockInit(s, 1000, 3, g); !st) return st;
  LoadedBarCount = 100;
  if (platform::Status st = KabukaBlockInit(s, 100, 4, g); !st) return st;
  if (platform::Status st = GyosekiBlockInit(s, g); !st) return st;

  if (platform::Status st = platform::ForceDirectories(TamaKirokuFolder); !st) return st;
  BaibaiClear(0, 14);
  if (platform::Status st = BaibaiWrite(code); !st) return st;
  FreeLineClear(0, 50);
  std::memset(FreeLineTable2, 0, sizeof FreeLineTable2);
  if (platform::Status st = FreeLineSave(code); !st) return st;
  if (platform::Status st = FreeLineTable2Save(code); !st) return st;
  FreeLineFile.Close();
  FreeLineFile2.Close();

  // Past-year blocks in the generation folders that exist. A generation of
  // 0 (the year 2000) would name the live folder and is skipped.
  const int32_t Y = YearOf(KabukaYomikomiDate > 0 ? KabukaYomikomiDate : WorkDate);
  const AshiType keep = CurAshi;
  for (int32_t y = 1951; y <= Y - 1; ++y) {
    if (y % 3 != 1 || y % 100 == 0) continue;
    CurAshi = AshiType::Day;
    HiashiGeneration = y % 100;
    const std::string folder = KabukaFolderGet();
    if (platform::DirectoryExists(folder))
      if (platform::Status st = PastYearBlank(folder + KabukaFileName(AshiType::Day, g), s); !st) {
        HiashiGeneration = -1;
        CurAshi = keep;
        return st;
      }
  }
  HiashiGeneration = -1;
  for (int32_t y = 1951; y <= Y - 1; ++y) {
    if (y % 100 == 0) continue;
    CurAshi = AshiType::Week;
    ShuashiGeneration = y % 100;
    const std::string folder = KabukaFolderGet();
    if (platform::DirectoryExists(folder))
      if (platform::Status st = PastYearBlank(folder + KabukaFileName(AshiType::Week, g), s); !st) {
        ShuashiGeneration = -1;
        CurAshi = keep;
        return st;
      }
  }
  ShuashiGeneration = -1;
  CurAshi = keep;

  MeigaraDataClear();
  std::memset(static_cast<void*>(&MeigaraData), 0, sizeof MeigaraData);
  MeigaraData.Code = static_cast<uint16_t>(code);
  MeigaraData.Gakumen = 0;
  MeigaraData.Name.Set(platform::CutToSjisBytes(name, 46));
  if (platform::Status st = MeigaraDataSave(code); !st) return st;

  const int32_t n = ++MeigaraCount;
  MeigaraRecClear(n);
  std::memset(static_cast<void*>(&MeigaraList[n]), 0, sizeof(MeigaraRecordType));
  MeigaraList[n].Name.Set(platform::CutToSjisBytes(name, 46));
  MeigaraList[n].Code = static_cast<uint16_t>(code);
  MeigaraList[n].Slot = static_cast<uint16_t>(s);
  std::memset(static_cast<void*>(&MeigaraList[n + 1]), 0, sizeof(MeigaraRecordType));
  MeigaraList[n + 1].Code = 9999;
  MeigaraList[n + 1].Name.Set("MeigaraEnd");
  MeigaraSortByCode(1, n + 1);

  for (int32_t i = 1; i <= n; ++i) {
    if (MeigaraList[i].Code != MeigaraList[i + 1].Code) continue;
    KabukaText(500, 480, std::to_string(i));
    KabukaText(500, 500, std::to_string(MeigaraList[i].Code) + MeigaraList[i].Name.Get());
    KabukaText(500, 520, std::to_string(MeigaraList[i + 1].Code) + MeigaraList[i + 1].Name.Get());
    MeigaraRecordType& drop = MeigaraList[i].Slot == 0 ? MeigaraList[i] : MeigaraList[i + 1];
    drop.Code = 9999;
    drop.Name.Set("MeigaraEnd");
    break;
  }
  MeigaraSortByCode(1, n + 1);
  for (int32_t i = 1; i <= n; ++i) MeigaraList[i].RecNo = static_cast<uint16_t>(i);
  std::memset(static_cast<void*>(&MeigaraList[0]), 0, sizeof(MeigaraRecordType));  // the sort's swap copy
  // The new stock takes its place in code order, the records after it move
  // down: the master list is written whole from the list just read.
  return MeigaraListSaveWhole();
}
