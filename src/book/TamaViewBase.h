#pragma once
// What every view of the position book stands on: the view state the book
// window reads, the grid's width and the open shares of an entry at a day.
// The plain views (TamaView) and the pair book (TamaPair) both build on it.
#include <cstdint>
#include <unordered_map>

#include "book/TamaState.h"
#include "platform/Status.h"

inline TamaViewStateType& TamaViewState = TamaState.View;

inline uint8_t& TamaViewFlags = TamaViewState.TamaViewFlags;
inline uint8_t& TamaShiteibiKessan = TamaViewState.TamaShiteibiKessan;
inline uint8_t& TamaGridReady = TamaViewState.TamaGridReady;
inline uint8_t& TamaKoteiPending = TamaViewState.TamaKoteiPending;
inline int32_t& TamaPrevKoza = TamaViewState.TamaPrevKoza;
inline int32_t& TamaKessanYear = TamaViewState.TamaKessanYear;
inline int32_t& TamaKessanMonth = TamaViewState.TamaKessanMonth;
inline int32_t& TamaKishuDate = TamaViewState.TamaKishuDate;
inline int32_t& TamaKimatuDate = TamaViewState.TamaKimatuDate;
inline int32_t& TamaLastEntryDate = TamaViewState.TamaLastEntryDate;
inline int32_t& TamaFirstRow = TamaViewState.TamaFirstRow;
inline int32_t& TamaLastSumRow = TamaViewState.TamaLastSumRow;
inline int32_t& TamaShowRows = TamaViewState.TamaShowRows;
inline int32_t& TamaGridRowKeep = TamaViewState.TamaGridRowKeep;
inline int32_t& TamaSectionUsed = TamaViewState.TamaSectionUsed;
inline int32_t& TamaGridClickRow = TamaViewState.TamaGridClickRow;
inline int32_t& TamaFocusKey = TamaViewState.TamaFocusKey;
inline int32_t& TamaTopRowSave = TamaViewState.TamaTopRowSave;
inline int64_t& TamaRiekiKimatu = TamaViewState.TamaRiekiKimatu;
inline int64_t& TamaKeihiKei = TamaViewState.TamaKeihiKei;
inline int64_t& TamaJikaSogaku = TamaViewState.TamaJikaSogaku;
inline int64_t& TamaJikaSoneki = TamaViewState.TamaJikaSoneki;
inline int64_t& TamaMikesaiSonekiKei = TamaViewState.TamaMikesaiSonekiKei;

// Fits the grid's width to its columns and the window to the grid.
void TamaGridWidthFit();
// Open shares of an entry at the valuation day D (TamaKimatuDate) through its
// settlement or delivery links; 0 when none are open.
int64_t TamaOpenSharesAt(const int32_t (&ids)[4], const int32_t (&vols)[4], int64_t shares, int32_t d);

// Where a view finds a stock of the book: its slot in the price files and its
// trading unit, from the stock list in hand when that holds the code, else
// from the master list file (read once per finder). The list in hand may be
// any list in any order, or none yet: the views value the book from the
// price store whatever window was opened before them.
class TamaStockFinder {
 public:
  struct Stock {
    int32_t slot = 0, tani = 0;
  };
  // False when neither holds the code, or when the master list file could
  // not be read (Failure() tells it: the code is then not known to be unlisted).
  bool Find(int32_t code, Stock& out);
  const platform::Status& Failure() const { return failure_; }

 private:
  bool masterRead_ = false;
  platform::Status failure_;
  std::unordered_map<int32_t, Stock> master_;
};
