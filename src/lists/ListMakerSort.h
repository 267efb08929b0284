#pragma once
// The list maker's result sorts and the names of the groups Ａ, Ｂ, Ｃ. The
// sorts reorder the current list in memory only (nothing is written to a list
// file) and fill the result grid again with a count row.
#include <cstdint>
#include <string>

#include "platform/Status.h"
#include "platform/TextGrid.h"

// The PBR panel's "ソート": 0 ＣＯＤＥ順, 1 自己資本比順, 2 一株資産順, 3 ＰＢＲ順,
// 4 ＰｎＣＲ順, 5 配当性向順 (the dividend yield the grid's column shows,
// highest first), 6 成績順.
platform::Status PbrResultSort(int32_t item, TextGrid& grid);
// The linear correlation panel's "ソート": the target list of `target` made
// again (for 5 the stocks rising or falling, once each, "上昇下降銘柄"), then
// 0 CODE順, 1 相関係数順 (largest first), 2 成績順. False when the rising and
// falling list is empty (told "該当銘柄が有りません"; nothing is sorted).
platform::Result<bool> LinerResultSort(int32_t target, int32_t item, TextGrid& grid);
// The effective-stock panel's "ソート": 0 CODE順, 1 表示倍率順 (largest first),
// 2 株価変動回数順.
platform::Status YukouResultSort(int32_t item, TextGrid& grid);

// The dividend yield of a stock in percent of its latest close (0 without a close).
float DividendYield(float haitou, int32_t jika);

// Renames group k (0..2) to the first 20 bytes of the answer and saves the
// settings; the stored name.
platform::Result<std::string> GroupRename(int32_t k, const std::string& answer);
