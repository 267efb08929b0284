/*
 * Holds one stock's trade records in a single shared block and moves that block to and from a file
 * where the stocks' blocks lie one after another by code. Reading fills the block, sorts it and
 * notes the stock; the writes for a stock first compare the block's owner with the stock asked
 * for. The owner code sits in the date field of record 14, and ReadFor stands in while that is 0.
 * Since the block is shared, a stock must be read before its records are changed and saved.
 */
#include "store/BaibaiIO.h"

#include <cstring>

#include "app/AppState.h"
#include "store/CombSort.h"
#include "store/ListIO.h"
#include "store/StoreCommon.h"
#include "store/RecordWrites.h"

const char* const BaibaiFileName = "売買070920.dat";

namespace {
constexpr size_t kRec = sizeof(BaibaiRecordType);

// Code 1001 gets records 1 to 14, code 1002 gets 15 to 28; a code below 1001 would give 0 or less.
int64_t RecNo(int32_t code, int32_t i) { return static_cast<int64_t>(code - 1001) * BaibaiBlockSize + i; }

// Only the lengths of the two strings are reset; their old characters and the pad bytes stay in
// the record.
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

// Starts at slot 1 because slot 0 is the sort's swap space and has no place in the file.
platform::Status WriteBlock(int32_t code) { return BaibaiFile.WriteMany(RecNo(code, 1), &BaibaiBlock[1], BaibaiBlockSize); }
}  // namespace

std::string BaibaiPath() { return TamaKirokuFolder + BaibaiFileName; }

platform::Status BaibaiFileOpen() {
  BaibaiFile.SetRecordSize(kRec);
  return BaibaiFile.OpenOrCreate(BaibaiPath());
}

// The range is cut to 0..14. Clearing 1..5 empties the buys and keeps the owner; a range through
// 14 drops it.
void BaibaiClear(int32_t first, int32_t last) {
  if (first < 0) first = 0;
  if (last > BaibaiBlockSize) last = BaibaiBlockSize;
  for (int32_t i = first; i <= last; ++i) ClearRecord(BaibaiBlock[i]);
  if (last == BaibaiBlockSize) BaibaiState.ReadFor = 0;  // the owner gone: nobody's until read or written
}

platform::Result<uint16_t> BaibaiRead(int32_t code) {
  // A record that cannot be read fails the read and leaves the block in hand
  // as it was; records past the end of the file are read, and written, empty.
  BaibaiRecordType kept[BaibaiBlockSize + 1];
  std::memcpy(static_cast<void*>(kept), BaibaiBlock, sizeof kept);
  BaibaiClear(0, BaibaiBlockSize);
  platform::Status repaired;
  const platform::Status read = store::ReadBlockOrEnd(
      BaibaiFile, BaibaiPath(), BaibaiBlock, kRec, BaibaiBlockSize, [code](int32_t i) { return RecNo(code, i); },
      [](int32_t i) { ClearRecord(BaibaiBlock[i]); }, repaired);
  if (!read) {
    std::memcpy(static_cast<void*>(BaibaiBlock), kept, sizeof kept);
    return read;
  }
  if (!repaired) return repaired;
  // Slots 11 to 14 stay unsorted: sorting by date would move the owner code out of record 14.
  BaibaiSort(1, 5);
  BaibaiSort(6, 10);
  BaibaiState.ReadFor = code;
  // Gives 0 for a stock whose block has no owner yet, although ReadFor now names it.
  return BaibaiBlock[14].Hizuke;
}

int32_t BaibaiBlockCode() {
  const int32_t owner = BaibaiBlock[14].Hizuke;
  return owner != 0 ? owner : BaibaiState.ReadFor;
}

platform::Status BaibaiWrite(const store::WriteSubject& subject) {
  // an empty block read for no stock yet passes: it becomes the subject's
  if (platform::Status st = store::StockRecordCheck(subject, BaibaiBlockCode(), true); !st) return st;
  return BaibaiWrite(subject.Code());
}

platform::Status BaibaiWrite(int32_t code) {
  auto& owner = BaibaiBlock[14].Hizuke;
  // An unowned block takes the code here. A code above 65535 is cut by the cast, so it fails the
  // comparison below and is refused.
  if (owner == 0) owner = static_cast<uint16_t>(code);
  if (owner != code)
    return platform::Status::Error("売買データーは銘柄コード " + std::to_string(owner) + " のものです。\r" +
                                   "銘柄コード " + std::to_string(code) + " には記録しませんでした。");
  // the file made with the block, or neither (a save refused leaves no file made for it)
  platform::Transaction tx;
  if (platform::Status st = BaibaiFileOpen(); !st) return st;
  const platform::Status st = WriteBlock(code);
  BaibaiFile.Close();
  return st ? tx.Commit() : st;
}

// The later of two equal records is emptied, even if they differ in Koza or Kubun. Buys are never
// compared with sells.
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

// Newest first, so empty records with date 0 go last: 0, 100, 300 becomes 300, 100, 0. The
// comparison must stay strict, or equal dates would swap forever.
void BaibaiSort(int32_t first, int32_t last) {
  store::CombSort(BaibaiBlock, first, last, BaibaiBlock[0],
                  [](const BaibaiRecordType& x, const BaibaiRecordType& y) { return y.Hizuke > x.Hizuke; });
  BaibaiDupClear();
}

platform::Status BaibaiSave(const store::WriteSubject& subject) {
  // Checked before sorting, so a refused save leaves the block's order alone.
  if (platform::Status st = store::StockRecordCheck(subject, BaibaiBlockCode(), true); !st) return st;
  // trade records are kept for stock codes only (1001 … 9998)
  if (subject.Code() <= 1000 || subject.Code() >= 9999)
    return platform::Status::Error("銘柄コード " + std::to_string(subject.Code()) + " には売買データーを記録できません。");
  BaibaiSort(1, 5);
  BaibaiSort(6, 10);
  return BaibaiWrite(subject);
}

platform::Status BaibaiFileMake(platform::Canvas* canvas) { return BaibaiFileMakeAt(canvas, BaibaiPath()); }

platform::Status BaibaiFileMakeAt(platform::Canvas* canvas, const std::string& path) {
  // The block in hand is lost here; a stock's records must be read again afterwards.
  BaibaiClear(0, BaibaiBlockSize);
  const auto open = [&path] {
    BaibaiFile.SetRecordSize(kRec);
    return BaibaiFile.OpenOrCreate(path);
  };
  const platform::Status st =
      store::BuildPerCodeFile(canvas, "売買データーＦｉｌｅの作成。", open, [](int32_t code) {
        // Only the owner changes from code to code; the other 13 records stay empty.
        BaibaiBlock[14].Hizuke = static_cast<uint16_t>(code);
        return WriteBlock(code);
      });
  BaibaiFile.Close();
  return st;
}

platform::Status BaibaiKabusuSet(BaibaiRecordType& rec, int64_t shares) {
  // Tested at 64 bits before narrowing, since 65536 would otherwise be stored as 0.
  if (shares < 0 || shares > static_cast<int64_t>(BaibaiMaxKabusu))
    return platform::Status::Error("株数は 0 から 65535 までです。\r" + std::to_string(shares) + " 株は記録できません。");
  rec.Kabusu = static_cast<uint16_t>(shares);
  return {};
}
