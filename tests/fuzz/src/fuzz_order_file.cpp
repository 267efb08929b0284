// The order list file ("Order.dat", Shift-JIS lines of 26 fields): read into
// the order grid, then every line posted to the book's working copy as the
// order window's "記帳" does. A line is posted or refused, never crashes; a
// posted price is the line's current price in hundredths of a yen.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "app/AppState.h"
#include "book/TamaCho.h"
#include "platform/Files.h"
#include "store/TeisuIO.h"
#include "trade/Order.h"
#include "util/TextAdm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder();
  fuzz::ClearScratch();
  (void)platform::ForceDirectories(TamaKirokuFolder);
  static const bool ready = [] {
    TeisuDefaultSet();
    return true;
  }();
  (void)ready;
  CurAccountNo = 1;
  OrderGridInit();
  fuzz::PutFile(OrderFilePath(), data, size);
  if (!OrderLoad()) return 0;
  for (int row = 1; row <= OrderLineCount && row <= 50; ++row) {
    if (!OrderToTamaFill(row)) continue;
    int32_t jika = 0;
    const std::string cell = Trim(DelComma(OrderGrid.Cell(ordercol::Jika, row)));
    if (!cell.empty() && TryStrToInt(cell, jika) && int64_t{TamaRec(TamaRecCount + 2).Kabuka} != int64_t{jika} * 100)
      __builtin_trap();
  }
  return 0;
}
