#pragma once
// The position book's process state, in one struct with one reset: the book
// file in use, the entry array with its working slots, the switches of the
// orderings and the ledger, the running totals, the settlement result and
// the book's text grid. Each value keeps its own name.
#include <array>
#include <string>
#include <unordered_map>

#include "app/State.h"
#include "book/TamaRecord.h"
#include "platform/TextGrid.h"

struct TamaStateType {
  // the book file
  std::string TamaFilePath;         // the current book file
  int32_t TamaFileSize = 0;         // byte size of the open book file; -1 for a path without ".TAM"
  int32_t TamaRecCount = 0;         // entries of the loaded book
  std::string TamaLoadedPath;       // the file the entries in memory came from
  TamaHeaderRecordType TamaHeader{};  // a header read by the settings window
  // the entry array
  std::array<TamaRecordType, TamaSlotLast - TamaSlotFirst + 1> Slots{};
  int32_t TamaCurLine = 0;        // line in the entry window; TamaRecCount + 1 while adding
  // 1 while the loaded book must not be written back over its file: its
  // header was refused, or it held more entries than the array takes.
  uint8_t TamaSaveBlocked = 0;
  // id -> first slot, while a view runs over entries that do not move
  std::unordered_map<int32_t, int32_t> PstnIndex;
  bool PstnIndexActive = false;
  // orderings
  int32_t TamaDispMode = 1;        // 1 date order, 2 stock order, 4/8 closings, 0x10.. report modes
  uint8_t TamaUkewatashiMode = 0;  // 1: settlement dates instead of trade dates
  uint8_t TamaHizukeSeiJun = 1;    // date order ascending
  uint8_t TamaMeigaraSeiJun = 1;   // stock order ascending
  // the ledger
  TamaTotalsType Totals;
  int64_t ScratchAmount = 0;      // the profit of the line computed last
  TextGrid TamaGrid{tamacol::Count, 2};
  uint8_t TamaLineNoHide = 0;      // 1: no line numbers in column 0
  uint8_t TamaAitaiShosai = 0;     // 1: the link id columns 30 and 31 filled
  uint8_t TamaKessanMode = 0;      // 1 while a closing view is computed
  uint8_t TamaHokokuMarkShow = 0;  // the window's "売買報告読込済CHQ" switch
  int32_t SayaSellLegCode = 0;     // the pair book's legs
  int32_t SayaBuyLegCode = 0;
  // what a closing settles, and the pair view's cost record
  TamaSettleResultType TamaSettleResult;
  SayaPairCostType SayaPairCost;
};
inline TamaStateType TamaState;
inline const app::StateReset TamaStateReset{"book", [] { app::Renew(TamaState); }};

inline std::string& TamaFilePath = TamaState.TamaFilePath;
inline int32_t& TamaFileSize = TamaState.TamaFileSize;
inline int32_t& TamaRecCount = TamaState.TamaRecCount;
inline TamaHeaderRecordType& TamaHeader = TamaState.TamaHeader;
inline int32_t& TamaCurLine = TamaState.TamaCurLine;
inline uint8_t& TamaSaveBlocked = TamaState.TamaSaveBlocked;
inline int32_t& TamaDispMode = TamaState.TamaDispMode;
inline uint8_t& TamaUkewatashiMode = TamaState.TamaUkewatashiMode;
inline uint8_t& TamaHizukeSeiJun = TamaState.TamaHizukeSeiJun;
inline uint8_t& TamaMeigaraSeiJun = TamaState.TamaMeigaraSeiJun;
inline TamaTotalsType& TamaTotals = TamaState.Totals;
inline int64_t& ScratchAmount = TamaState.ScratchAmount;
inline TextGrid& TamaGrid = TamaState.TamaGrid;
inline uint8_t& TamaLineNoHide = TamaState.TamaLineNoHide;
inline uint8_t& TamaAitaiShosai = TamaState.TamaAitaiShosai;
inline uint8_t& TamaKessanMode = TamaState.TamaKessanMode;
inline TamaSettleResultType& TamaSettleResult = TamaState.TamaSettleResult;
inline SayaPairCostType& SayaPairCost = TamaState.SayaPairCost;

// Slot k of the entry array (-5..8000).
inline TamaRecordType& TamaRec(int k) { return TamaState.Slots[static_cast<size_t>(k - TamaSlotFirst)]; }
inline bool TamaSlotValid(int k) { return k >= TamaSlotFirst && k <= TamaSlotLast; }
