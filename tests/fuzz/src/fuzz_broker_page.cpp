// Corporate-action pages of the broker: the first byte picks the category and
// the charset the answer declares, the rest is the page. The page is decoded,
// its table rows of the year cut out and each row read against an empty stock
// list. It may find nothing, never crash; a row is a piece of the page that
// ends its table row.
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "prices/KabuBunkatsu.h"
#include "store/ListIO.h"
#include "util/TextAdm.h"
#include "util/jeuc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::ScratchFolder();
  static const char* const kTypes[] = {"", "text/html; charset=UTF-8", "text/html; charset=Shift_JIS",
                                       "text/html; charset=EUC-JP"};
  const int32_t item = 2 + (data[0] % 3);
  const std::string type = kTypes[(data[0] >> 2) & 3];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string> lines;
  for (const std::string& l : platform::SplitLines(PageToSjis(bytes, type))) lines.push_back(platform::SjisToUtf8(l));
  platform::DecliningAsker asker;
  const KabuBunkatsuPageRows page = KabuBunkatsuPageRead(lines, item, "2023");
  for (const std::string& row : page.rows) {
    if (row.size() < 5 || row.compare(row.size() - 5, 5, "</tr>") != 0) __builtin_trap();
    // a figure that is no number fails the row (the download ends with a message);
    // no stock is listed, so no row changes the list
    if (item == 2) {
      KabuBunkatsuMarketRow(row);
    } else {
      const store::WriteSubject list = store::WholeListSubject(MeigaraListPath());
      const platform::Result<bool> changed =
          item == 3 ? KabuBunkatsuUnitRow(asker, list, row) : KabuBunkatsuDelistRow(asker, list, row);
      if (changed && changed.Value()) __builtin_trap();
    }
  }
  return 0;
}
