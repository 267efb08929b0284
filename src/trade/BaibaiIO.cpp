/*
 * Moves one stock's trade records between BaibaiBlock and a file of fixed-size records in which
 * each code has its own run. Reading repairs gaps and sorts, while saving sorts and then writes
 * only if the code kept in record 14 agrees. Records 1 to 5 and 6 to 10 are two separate lists,
 * sorted and cleared of duplicates apart from each other.
 */
#include "trade/BaibaiIO.h"

#include <cstring>

#include "app/AppState.h"
#include "platform/Dialogs.h"
#include "store/CombSort.h"
#include "store/ListIO.h"

const char* const BaibaiFileName = "売買070920.dat";

namespace {
constexpr size_t kRec = sizeof(BaibaiRecordType);
constexpr const char* kCaption = "売買データー";

// Code 1001 starts at record 1 and code 1002 at BaibaiBlockSize + 1; a code below 1001 would give
// a number of 0 or less.
int64_t RecNo(int32_t code, int32_t i) { return static_cast<int64_t>(code - 1001) * BaibaiBlockSize + i; }

void ClearRecord(BaibaiRecordType& r) {
  r.Hizuke = 0;
  r.Kabuka = 0;
  r.Kabusu = 0;
  r.Kubun = 0;
  r.Yobi11 = 0;
  r.Yobi12 = 0;
  r.SetteiMei.Len = 0;
  r.SetteiMei2.Len = 0;
  r.Koza = 0;
  r.Syukei = 0;
  r.Kabuka2 = 0;
  r.Kityo = 0;
  r.Yobi45 = 0;
  r.Senbiki = 0;
  r.Yobi47 = 0;
}

void WriteBlock(int32_t code) {
  platform::ThrowIfFailed(BaibaiFile.WriteMany(RecNo(code, 1), &BaibaiBlock[1], BaibaiBlockSize));
}
}  // namespace

std::string BaibaiPath() { return TamaKirokuFolder + BaibaiFileName; }

void BaibaiFileOpen() {
  BaibaiFile.SetRecordSize(kRec);
  platform::ThrowIfFailed(BaibaiFile.OpenOrCreate(BaibaiPath()));
}

void BaibaiClear(int32_t first, int32_t last) {
  if (first < 0) first = 0;
  if (last > BaibaiBlockSize) last = BaibaiBlockSize;
  for (int32_t i = first; i <= last; ++i) ClearRecord(BaibaiBlock[i]);
}

uint16_t BaibaiRead(int32_t code) {
  BaibaiFileOpen();
  BaibaiClear(0, BaibaiBlockSize);
  platform::Transaction repair;  // records rewritten as empty, in one step
  for (int32_t i = 1; i <= BaibaiBlockSize; ++i) {
    if (!BaibaiFile.Read(RecNo(code, i), &BaibaiBlock[i])) {
      ClearRecord(BaibaiBlock[i]);
      platform::ThrowIfFailed(BaibaiFile.Write(RecNo(code, i), &BaibaiBlock[i]));
    }
  }
  platform::ThrowIfFailed(repair.Commit());
  BaibaiFile.Close();
  BaibaiSort(1, 5);
  BaibaiSort(6, 10);
  // The owner code, or 0 for a block that no stock has claimed yet.
  return BaibaiBlock[14].Hizuke;
}

bool BaibaiWrite(int32_t code) {
  // An unclaimed block takes the code given; a block of another stock is refused, so its trades
  // cannot replace this one's.
  auto& owner = BaibaiBlock[14].Hizuke;
  if (owner == 0) owner = static_cast<uint16_t>(code);
  if (owner != code) {
    platform::ShowWarning("売買データーは銘柄コード " + std::to_string(owner) + " のものです。\r" + "銘柄コード " +
                              std::to_string(code) + " には記録しませんでした。",
                          kCaption);
    return false;
  }
  BaibaiFileOpen();
  WriteBlock(code);
  BaibaiFile.Close();
  return true;
}

// Date, price and share count alone decide; the later record of an equal pair is emptied whole,
// whatever its other fields hold.
void BaibaiDupClear() {
  auto same = [](const BaibaiRecordType& x, const BaibaiRecordType& y) {
    return x.Hizuke == y.Hizuke && x.Kabuka == y.Kabuka && x.Kabusu == y.Kabusu;
  };
  for (int32_t i = 1; i <= 4; ++i)
    for (int32_t j = i + 1; j <= 5; ++j)
      if (same(BaibaiBlock[i], BaibaiBlock[j])) ClearRecord(BaibaiBlock[j]);
  for (int32_t i = 6; i <= 9; ++i)
    for (int32_t j = i + 1; j <= 10; ++j)
      if (same(BaibaiBlock[i], BaibaiBlock[j])) ClearRecord(BaibaiBlock[j]);
}

void BaibaiSort(int32_t first, int32_t last) {
  store::CombSort(BaibaiBlock, first, last, BaibaiBlock[0],
                  [](const BaibaiRecordType& x, const BaibaiRecordType& y) { return y.Hizuke > x.Hizuke; });
  BaibaiDupClear();
}

bool BaibaiSave() {
  BaibaiSort(1, 5);
  BaibaiSort(6, 10);
  // The lower bound keeps RecNo positive.
  if (CurMeigaraCode > 1000 && CurMeigaraCode < 9999) return BaibaiWrite(CurMeigaraCode);
  return false;
}

void BaibaiFileMake(platform::Canvas* canvas) {
  BaibaiClear(0, BaibaiBlockSize);
  store::BuildPerCodeFile(canvas, "売買データーＦｉｌｅの作成。", BaibaiFileOpen, [](int32_t code) {
    // Each empty block is stamped with its code, so that the owner check in BaibaiWrite later
    // accepts it.
    BaibaiBlock[14].Hizuke = static_cast<uint16_t>(code);
    WriteBlock(code);
  });
  BaibaiFile.Close();
}

bool BaibaiKabusuSet(BaibaiRecordType& rec, int64_t shares) {
  // Checked in 64 bits before narrowing: 70000 shares would otherwise wrap to 4464. A refused
  // count leaves the record unchanged.
  if (shares < 0 || shares > static_cast<int64_t>(BaibaiMaxKabusu)) {
    platform::ShowWarning("株数は 0 から 65535 までです。\r" + std::to_string(shares) + " 株は記録できません。", kCaption);
    return false;
  }
  rec.Kabusu = static_cast<uint16_t>(shares);
  return true;
}
