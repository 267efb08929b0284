#pragma once
// Orderings of the position book: in-place sorts of the entry array over a
// line range a..b (slots), all one Shell sort with a fixed gap rule, and the
// composite date, stock and pair orders built from them. Orders that say so
// renumber LineNo (and the date order HizukeLine) to the slot.
#include <cstdint>
#include <vector>

// The gaps the Shell sort steps through for n entries, each once (the sort
// repeats the last gap, 1, until a pass exchanges nothing).
std::vector<int32_t> TamaShellGaps(int32_t n);

// Keys written into SortKey.
int32_t TamaMoneyKey(int32_t code);      // money entries by code; stock entries by their code
int32_t TamaKubunKey(uint8_t kind);      // trade kind in date and stock order
int32_t TamaSayaKubunKey(uint8_t kind);  // trade kind in pair order

void TamaDateShellSort(int32_t a, int32_t b, uint8_t settlementDate, uint8_t ascending);
void TamaSortCode(int32_t a, int32_t b, uint8_t ascending);
void TamaSortByKey(int32_t a, int32_t b, uint8_t ascending);
void TamaSortMoneyKey(int32_t a, int32_t b, uint8_t ascending);
void TamaSortKabusu(int32_t a, int32_t b);  // larger first
void TamaSortKubunKey(int32_t a, int32_t b, uint8_t ascending);
void TamaSortSayaKubunKey(int32_t a, int32_t b, uint8_t ascending);
void TamaSortPstn(int32_t a, int32_t b);
void TamaSortLineNo(int32_t a, int32_t b);
void TamaSortSayaNo(int32_t a, int32_t b, uint8_t ascending);
void TamaSortKeyGroup(int32_t a, int32_t b);

// 日付順: by the date TamaUkewatashiMode selects; within a date money in
// before stocks, stocks by code and kind, money out after them.
void TamaHizukeJunSort(int32_t a, int32_t b, uint8_t dateAscending, uint8_t kindAscending);
// 銘柄順: by code; each stock's entries by date, kind and shares.
void TamaMeigaraJunSort(int32_t a, int32_t b, uint8_t dateAscending, uint8_t codeAscending);
// Pair order: pair-trading principal first, then each pair's entries together.
void TamaSayaJunSort(int32_t a, int32_t b);

// Renumbers the pair-trade numbers (year × 1000 + n): within each year the
// pairs in the order of their first trade date, n from 1. Entries of kind 34
// or more and money entries lose their number. The entry the entry window
// edits (TamaCurLine, when `keepCurrent`) is followed to its new line.
// Nothing is saved.
void TamaSayaNoRenumber(bool keepCurrent);
