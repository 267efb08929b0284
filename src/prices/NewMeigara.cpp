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
#include "store/IndexCodes.h"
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
// With `keep`, a block the file already holds stays as it is.
platform::Status PastYearBlank(const std::string& path, int32_t slot, bool keep) {
  platform::RecordFile f(KabukaRecordSize);
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!look) return look.status();  // no file made beside one not looked at
  if (platform::Status st = f.OpenOrCreate(look.Value().Absent() ? path : platform::ResolvePath(path)); !st) return st;
  const int64_t first = int64_t(slot - 1) * 1001 + 2;
  if (keep) {
    const platform::Result<int64_t> held = f.RecordCount();
    if (!held) return held.status();
    if (held.Value() > first) return {};
  }
  std::vector<KabukaDiskRecordType> recs(1001);
  std::memset(recs.data(), 0, recs.size() * sizeof(KabukaDiskRecordType));
  return f.WriteMany(first, recs.data(), 1001);
}

// The block of the past-year file of a generation folder, when the folder
// is there; a folder that cannot be looked at fails (its year would keep
// another stock's bars at the slot).
platform::Status PastYearFolderBlank(const std::string& folder, AshiType ashi, int32_t group, int32_t slot, bool keep) {
  const platform::Result<platform::FileLook> look = platform::LookAt(folder);
  if (!look) return look.status();
  if (!look.Value().IsFolder()) return {};
  return PastYearBlank(folder + KabukaFileName(ashi, group), slot, keep);
}

// Whether the open file holds the record `first` (the header of a block); a
// failure when its size cannot be told.
platform::Result<bool> Holds(platform::RecordFile& f, int64_t first) {
  if (!f.IsOpen()) return false;
  const platform::Result<int64_t> n = f.RecordCount();
  if (!n) return n.status();
  return n.Value() > first;
}

// Whether the stock data file holds a record of this code; a failure when
// the file cannot be looked at or read (its record is not written over then).
platform::Result<bool> DataRecordOf(int32_t code) {
  const platform::Result<platform::FileLook> look = platform::LookAt(MeigaraDataPath());
  if (!look) return look.status();
  if (!look.Value().IsFile()) return false;
  platform::RecordFile f(sizeof(MeigaraDataRecordType));
  if (platform::Status opened = f.OpenRead(MeigaraDataPath()); !opened) return opened;
  MeigaraDataRecordType d{};
  const platform::Result<bool> read = f.ReadOrEnd(code - 1000, &d);
  if (!read) return read.status();
  return read.Value() && d.Code == code;
}

// The listed stock of group g at slot s, or 0.
int32_t SlotHolder(int32_t g, int32_t s) {
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code / 1000 == g && MeigaraList[i].Slot == s) return MeigaraList[i].Code;
  return 0;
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
  const store::WriteSubject list = store::WholeListSubject(MeigaraListPath());
  // A full list has no entry for it (nor for the end record after it): the
  // code stays unlisted and the import ends.
  if (MeigaraCount >= MeigaraListMax) return {};
  const int32_t g = code / 1000;
  int32_t top = 0;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const int32_t cg = MeigaraList[i].Code / 1000;
    if (cg > g) break;
    if (cg == g && MeigaraList[i].Slot > top) top = MeigaraList[i].Slot;
  }
  int32_t s = top + 1;
  // An index code goes back to its own slot, where everything that reads it
  // looks, and finds there what the files still hold of it (its prices, its
  // past years, its trade records and free lines). 1001 is never placed
  // anywhere else: with its slot held by another stock it is not registered.
  bool standing = false;
  if (IsStandingIndexCode(code)) {
    const int32_t own = StandingIndexSlot(code);
    if (const int32_t holder = SlotHolder(g, own); holder == 0) {
      s = own;
      standing = true;
    } else if (code == 1001) {
      return platform::Status::Error("指数 1001 を銘柄リストに登録できません。1001 の株価の位置（1番）を " +
                                     std::to_string(holder) +
                                     " が使っています。\n銘柄リストを直してから株価を読み込み直してください。");
    }
  }
  PrevMeigaraCode = code;
  CurMeigaraSlot = s;
  // The new stock, whose empty records the registration writes.
  const store::WriteSubject listed = store::RunStockSubject(code, s);

  BarArrayClear(0, 1001);
  KabukaRecClear(0, 1);
  GyosekiClear(0, 200);
  SinyouZanTableClear(0, 1000);

  // A slot taken back keeps every block its files hold; only a block beyond
  // a file's end is written.
  // A file whose size cannot be told is not written on a guess.
  const auto blank = [&](platform::RecordFile& f, int32_t m, const auto& init) -> platform::Status {
    if (standing) {
      const platform::Result<bool> held = Holds(f, int64_t(s - 1) * (m + 1) + 2);
      if (!held) return held.status();
      if (held.Value()) return {};
    }
    return init();
  };
  LoadedBarCount = 1000;
  for (int32_t kind : {1, 2})
    if (platform::Status st = blank(KabukaFileSet[kind][g], 1000, [&] { return KabukaBlockInit(s, 1000, kind, g); }); !st)
      return st;
  if (platform::Status st = blank(SinyouZanFileSet[g], 1000, [&] { return SinyouZanBlockInit(s, 1000, g); }); !st)
    return st;
  if (platform::Status st = blank(KabukaFileSet[3][g], 1000, [&] { return KabukaBlockInit(s, 1000, 3, g); }); !st)
    return st;
  LoadedBarCount = 100;
  if (platform::Status st = blank(KabukaFileSet[4][g], 100, [&] { return KabukaBlockInit(s, 100, 4, g); }); !st)
    return st;
  if (platform::Status st = blank(GyosekiFiles[g], 200, [&] { return GyosekiBlockInit(s, g); }); !st) return st;

  if (!standing) {
    if (platform::Status st = platform::ForceDirectories(TamaKirokuFolder); !st) return st;
    BaibaiClear(0, BaibaiBlockSize);  // nobody's block: it becomes the new stock's
    if (platform::Status st = BaibaiWrite(listed); !st) return st;
    FreeLineClear(0, FreeLineMax);  // the whole table: it names no owner until written for the new stock
    std::memset(FreeLineTable2, 0, sizeof FreeLineTable2);
    if (platform::Status st = FreeLineSave(listed); !st) return st;
    if (platform::Status st = FreeLineTable2Save(listed); !st) return st;
    FreeLineFile.Close();
    FreeLineFile2.Close();
  }

  // Past-year blocks in the generation folders that exist. A generation of
  // 0 (the year 2000) would name the live folder and is skipped.
  const int32_t Y = YearOf(KabukaYomikomiDate > 0 ? KabukaYomikomiDate : WorkDate);
  const AshiType keep = CurAshi;
  for (int32_t y = 1951; y <= Y - 1; ++y) {
    if (y % 3 != 1 || y % 100 == 0) continue;
    CurAshi = AshiType::Day;
    HiashiGeneration = y % 100;
    const std::string folder = KabukaFolderGet();
    if (platform::Status st = PastYearFolderBlank(folder, AshiType::Day, g, s, standing); !st) {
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
    if (platform::Status st = PastYearFolderBlank(folder, AshiType::Week, g, s, standing); !st) {
      ShuashiGeneration = -1;
      CurAshi = keep;
      return st;
    }
  }
  ShuashiGeneration = -1;
  CurAshi = keep;

  bool hasData = false;
  if (standing) {
    const platform::Result<bool> held = DataRecordOf(code);
    if (!held) return held.status();
    hasData = held.Value();
  }
  if (!hasData) {
    MeigaraDataClear();
    std::memset(static_cast<void*>(&MeigaraData), 0, sizeof MeigaraData);
    MeigaraData.Code = static_cast<uint16_t>(code);
    MeigaraData.Gakumen = 0;
    MeigaraData.Name.Set(platform::CutToSjisBytes(name, 46));
    if (platform::Status st = MeigaraDataSave(listed); !st) return st;
  }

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
  return MeigaraListSaveWhole(list);
}
