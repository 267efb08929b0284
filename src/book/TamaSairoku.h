#pragma once
// The book's real trades as fixed results books of the base B ("ＳＩＭ成績Ｂ/"
// code "B.CSV"): each opening (現物買, 信用買, 信用売) becomes one row per
// closing or delivery that its links name, and an open row for the shares
// left; the last row written for a stock becomes its planned entries 仕掛１
// and 仕掛２ in the stock data file.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Status.h"

// The results folder of the base B (ends with "/").
std::string TamaSairokuFolder();

// One stock's file as it will be written, and its plans (each: day, price ×
// 100, shares, direction).
struct TamaSairokuStock {
  int32_t Code = 0;
  std::vector<std::string> Lines;
  int32_t Plan1[4] = {0, 0, 0, 0};
  int32_t Plan2[4] = {0, 0, 0, 0};
};

// Builds the files for one stock (`code`), or, with `allHeld`, for every
// stock of the book that the stock list marks held (保有, 信売, 信買 or 待機).
// The book is put into stock order; links are found whatever the order.
std::vector<TamaSairokuStock> TamaSairokuBuild(int32_t code, bool allHeld);

// Builds and writes them: every file and every plan in one transaction (the
// folder made when missing). Returns the number of files written.
platform::Result<int32_t> TamaSimSeisekiWriteCore(int32_t code, bool allHeld);
