// The book CSV as the import reads it (Shift-JIS text): parsed into entries
// and, when it reads, its links rebuilt over a book of those entries. Never
// crashes; never more entries than a book holds, nor an entry the book
// cannot hold (TamaEntryFault); every link it makes names an entry of the book
// with a share count above 0.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "FuzzSupport.h"
#include "book/TamaCho.h"
#include "book/TamaCsv.h"
#include "platform/CodePage.h"
#include "platform/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  for (const std::string& l : platform::SplitLines(bytes)) lines.push_back(platform::SjisToUtf8(l));
  std::vector<TamaRecordType> read;
  if (!TamaCsvParse(lines, read)) return 0;
  if (read.size() > size_t(TamaRecMax)) std::abort();
  for (const TamaRecordType& r : read)
    if (!TamaEntryFault(r).empty()) std::abort();  // nothing the book cannot hold is taken
  TamaRecCount = 0;
  for (const TamaRecordType& r : read) {
    const int32_t k = ++TamaRecCount;
    TamaRec(k) = r;
    TamaRec(k).Pstn = k;
    TamaRec(k).LineNo = k;
  }
  TamaCsvLinksRebuild();
  for (int32_t k = 1; k <= TamaRecCount; ++k)
    for (int s = 0; s < 4; ++s) {
      const TamaRecordType& r = TamaRec(k);
      if ((r.KesaiNo[s] != 0 && (r.KesaiNo[s] < 1 || r.KesaiNo[s] > TamaRecCount || r.KesaiVol[s] <= 0)) ||
          (r.Ref[s] != 0 && (r.Ref[s] < 1 || r.Ref[s] > TamaRecCount || r.RefVol[s] <= 0)))
        std::abort();
    }
  TamaRecCount = 0;
  return 0;
}
