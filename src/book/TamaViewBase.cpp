/*
 * Works out the grid's width, the shares of an entry still open on a day, and a stock's price-file
 * slot and unit. The open-share count follows link ids to their records and reads the date that
 * TamaUkewatashiMode selects. The stock finder tries the list in memory first and keeps the master
 * file's rows for later calls.
 */
#include "book/TamaViewBase.h"

#include <algorithm>
#include <vector>

#include "book/TamaStore.h"
#include "platform/Files.h"
#include "store/ListIO.h"

namespace {

int32_t DateOf(const TamaRecordType& r) { return TamaUkewatashiMode == 1 ? r.UkewatashiDate : r.YakujoDate; }
int32_t LinkDate(int32_t id) {
  if (id == 0) return 0;
  const int32_t l = TamaPstnSlot(id);
  return l ? DateOf(TamaRec(l)) : 0;
}

}  // namespace

void TamaGridWidthFit() {
  TamaViewStateType& V = TamaViewState;
  int width = 40;
  for (int c = 0; c < TamaGrid.ColCount(); ++c) width += std::max(0, TamaGrid.ColWidth(c));
  V.TamaGridWidth = width;
}

// Only the link that brings the sum to K is weighed against D. With K 1000 and vols 400 and 600,
// the result is 600 before the second link's date and 0 from that date on.
int64_t TamaOpenSharesAt(const int32_t (&ids)[4], const int32_t (&vols)[4], int64_t K, int32_t D) {
  int64_t settled = 0;
  for (int i = 0; i < 4; ++i) {
    if (ids[i] == 0) return K - settled;
    if (settled + vols[i] == K) return D < LinkDate(ids[i]) ? K - settled : 0;
    settled += vols[i];
  }
  return 0;
}

bool TamaStockFinder::Find(int32_t code, Stock& out) {
  out = {};
  const int32_t idx = MeigaraIndexSearch(code);
  if (idx != MeigaraNotFound && idx >= 1 && idx <= MeigaraCount) {
    out.slot = MeigaraList[idx].Slot;
    out.tani = MeigaraList[idx].Tani;
    return true;
  }
  if (!masterRead_) {
    // Set before the read, so a failed read is not tried again and failure_ stays.
    masterRead_ = true;
    // none: no stock is found there; one that cannot be read is kept as the failure
    const platform::Result<platform::FileLook> there = platform::LookAt(MeigaraListPath());
    platform::RecordFile file(sizeof(MeigaraRecordType));
    if (!there) {
      failure_ = there.status();
    } else if (!there.Value().Absent()) {
      failure_ = file.OpenRead(MeigaraListPath());
      std::vector<MeigaraRecordType> all(MeigaraListMax + 1);
      const platform::Result<int64_t> got =
          failure_ ? file.ReadUpTo(1, all.data(), int64_t(all.size())) : platform::Result<int64_t>(failure_);
      if (!got) failure_ = got.status();
      // Rows end at the first code outside 1000 to 9998; emplace keeps the first row of a repeated
      // code.
      for (int64_t k = 0; got && k < got.Value() && all[size_t(k)].Code >= 1000 && all[size_t(k)].Code <= 9998; ++k)
        master_.emplace(all[size_t(k)].Code, Stock{all[size_t(k)].Slot, all[size_t(k)].Tani});
    }
  }
  const auto it = master_.find(code);
  if (it == master_.end()) return false;
  out = it->second;
  return true;
}
