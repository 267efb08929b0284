// Per-stock price files ("K.txt", Shift-JIS): every line after the heading
// through the line parser as the import reads them, then the file through
// the purification, whose output must read back line for line.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "prices/KabukaJikeiretsu.h"
#include "util/TextAdm.h"

namespace {

// A parsed bar must be one the price record can hold the date and volume of.
void Check(const KabukaBarRecordType& bar) {
  if (bar.Date == 0 || !std::isfinite(bar.Volume)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = fuzz::ScratchFolder();
  fuzz::ClearScratch();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> raw = platform::SplitLines(bytes);
  std::string sep = ",";
  for (size_t i = 1; i < raw.size(); ++i) {
    const std::string line = platform::SjisToUtf8(raw[i]);
    if (Trim(line).empty()) continue;
    KabukaBarRecordType bar{};
    const platform::Result<bool> parsed = JikeiretuLineParse(line, sep, bar);
    if (parsed && parsed.Value()) Check(bar);
  }

  const std::string in = folder + "in/";
  platform::DecliningAsker asker;
  fuzz::PutFile(in + "1301K.txt", data, size);
  const platform::Result<JikeiretuRunResult> purized = KabukaPurize(asker, in);
  if (!purized || purized.Value() != JikeiretuRunResult::Done) return 0;
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(in + "株価純正銘柄/1301K.txt", lines)) return 0;
  std::string s = ",";
  for (size_t i = 1; i < lines.size(); ++i) {
    KabukaBarRecordType bar{};
    const platform::Result<bool> parsed = JikeiretuLineParse(lines[i], s, bar);
    if (!parsed) __builtin_trap();  // the purification wrote what it cannot read
    if (!parsed.Value()) __builtin_trap();
    Check(bar);
  }
  return 0;
}
