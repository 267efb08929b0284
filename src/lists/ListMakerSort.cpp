/*
 * Reorders the current list in MeigaraList for the result panels and then redraws their grid from
 * it. A sort writes its keys into the list entries first, either from the entry itself or from its
 * data record on disk, then calls a shared sort over 1..MeigaraCount and ends in RowsFill. Because
 * the keys live in the entries, they must be set right before the sort that reads them. The group
 * renaming at the end is separate and works on the settings record.
 */
#include "lists/ListMakerSort.h"

#include <cmath>

#include "app/AppState.h"
#include "app/ListState.h"
#include "lists/ListMake.h"
#include "lists/ListMaker.h"
#include "lists/PbrScreen.h"
#include "platform/CodePage.h"
#include "store/ListIO.h"
#include "store/ListValueSorts.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"

namespace {

// Rows 1..MeigaraCount from the current list and the count row below.
void RowsFill(TextGrid& grid) {
  // Row 0 is left alone as the heading. The old rows are cleared first because the previous list
  // may have been longer than this one.
  for (int32_t r = 1; r < grid.RowCount(); ++r) grid.ClearRow(r);
  const int32_t n = MeigaraCount;
  for (int32_t i = 1; i <= n; ++i) {
    CurMeigaraIndex = i;
    int32_t row = i;
    ScreenGridRowSet(grid, row, i);
  }
  // Heading, n stocks and the count row: with n = 3 the grid has 5 rows and the count stands in
  // row 4.
  grid.SetRowCount(n + 2);
  grid.ClearRow(n + 1);
  grid.Set(2, n + 1, "有効株数：" + std::to_string(n));
}

// Loads each entry's data record and sets its key.
template <class Key>
platform::Status KeysFromData(Key key) {
  // Stops at the first record that fails to load. The callers then return before sorting, so the
  // order and the grid stay as they were, though earlier entries already carry new keys.
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    auto& r = MeigaraList[i];
    CurMeigaraCode = r.Code;
    CurMeigaraSlot = r.Slot;
    if (platform::Status st = MeigaraDataLoad(r.Code); !st) return st;
    key(r, MeigaraData);
  }
  return {};
}

}  // namespace

float DividendYield(float haitou, int32_t jika) {
  if (jika == 0) return 0;
  // A dividend of 5 on a close of 1000 gives 0.5. A result that is not finite becomes 0, so the
  // sort never compares a NaN.
  const float v = haitou / float(jika) * 100;
  return std::isfinite(v) ? v : 0.0f;
}

platform::Status PbrResultSort(int32_t item, TextGrid& grid) {
  ListMakeMode = "ＰＢＲ法";
  const int32_t n = MeigaraCount;
  switch (item) {
    case 0:
      MeigaraSortByCode(1, n);
      break;
    case 1:
      if (platform::Status st = KeysFromData([](MeigaraRecordType& r, const MeigaraDataRecordType& d) {
            // Two decimals are kept in an integer key, so 45.678 becomes 4567. The 2e9 bound keeps
            // the cast inside int32_t; anything beyond it, or not finite, sorts as 0.
            const double v = std::trunc(double(d.JikoShihonHi) * 100);
            r.SortKey = std::isfinite(v) && std::fabs(v) < 2e9 ? int32_t(v) : 0;
          });
          !st)
        return st;
      MeigaraSortByKey(1, n, 1);
      break;
    case 2:
      if (platform::Status st = KeysFromData([](MeigaraRecordType& r, const MeigaraDataRecordType& d) {
            r.SortKey = int32_t(PbrScaledBps(d.Bps, r.Tani));
          });
          !st)
        return st;
      MeigaraSortByKey(1, n, 1);
      break;
    case 3: MeigaraSortByPBR(1, n, 0); break;
    case 4: MeigaraSortByPnCR(1, n, 0); break;
    case 5:
      if (platform::Status st = KeysFromData([](MeigaraRecordType& r, const MeigaraDataRecordType& d) {
            // This yield goes into the entry's own field, not SortKey, because
            // MeigaraSortByRimawari follows.
            r.HaitouRimawari = DividendYield(d.Haitou, r.Jika);
          });
          !st)
        return st;
      MeigaraSortByRimawari(1, n, 1);
      break;
    case 6:
      if (platform::Status st = KeysFromData(
              [](MeigaraRecordType& r, const MeigaraDataRecordType&) { r.SortKey = r.GyosekiKubun; });
          !st)
        return st;
      MeigaraSortByKey(1, n, 1);
      break;
    // An unknown item keeps the present order, but the grid is still refilled.
    default: break;
  }
  RowsFill(grid);
  return {};
}

platform::Result<bool> LinerResultSort(int32_t target, int32_t item, TextGrid& grid) {
  ListMakeMode = "相関法";
  switch (target) {
    case 0: GroupAListMake(); break;
    case 1: GroupBListMake(); break;
    case 2: GroupCListMake(); break;
    case 3: ChymokuListMake(); break;
    case 4: HyojiListMake(); break;
    default: {
      if (platform::Status st = MeigaraListLoad(); !st) return st;
      std::vector<int32_t> kept;
      // Either of the two low Trend bits is enough, and a stock with both is still added once.
      for (int32_t i = 1; i <= MeigaraCount; ++i)
        if (MeigaraList[i].Trend & 3) kept.push_back(i);
      if (kept.empty()) {
        NoStockMessage("銘柄検索");
        return false;
      }
      ListKeepFound(kept);
      ListTitle = "上昇下降銘柄";
      break;
    }
  }
  // Read after the switch, since the list made there has its own length.
  const int32_t n = MeigaraCount;
  if (item == 0) MeigaraSortByCode(1, n);
  else if (item == 1) MeigaraSortBySoutai(1, n, 1);
  else {
    for (int32_t i = 1; i <= n; ++i) MeigaraList[i].SortKey = MeigaraList[i].GyosekiKubun;
    MeigaraSortByKey(1, n, 1);
  }
  RowsFill(grid);
  return true;
}

platform::Status YukouResultSort(int32_t item, TextGrid& grid) {
  ListMakeMode = "有効法";
  const int32_t n = MeigaraCount;
  if (item == 0) MeigaraSortByCode(1, n);
  else if (item == 1) {
    for (int32_t i = 1; i <= n; ++i) MeigaraList[i].SortKey = HyojiBairituOf(MeigaraList[i]) * 100;
    MeigaraSortByKey(1, n, 0);
  } else {
    for (int32_t i = 1; i <= n; ++i) MeigaraList[i].SortKey = HendoCountOf(MeigaraList[i]);
    MeigaraSortByKey(1, n, 1);
  }
  RowsFill(grid);
  return {};
}

platform::Result<std::string> GroupRename(int32_t k, const std::string& answer) {
  if (k < 0 || k > 2) return platform::Status::Error("銘柄グループの番号が違います。");
  // The cut counts Shift-JIS bytes, not characters. The name is read back from the record so that
  // the caller gets what was really stored.
  TeisuRec.MeigaraGroupName[k].Set(platform::CutToSjisBytes(answer, 20));
  const std::string name = TeisuRec.MeigaraGroupName[k].Get();
  if (platform::Status st = TeisuSave(TeisuFilePath); !st) return st;
  return name;
}
