// The shared text routines on any text: number tests and conversions, comma,
// blank and quote removal, half-width forms, the page-head cleaner, tokens
// and the date parsers. The strict conversions may refuse, never crash.
#include <cstdint>
#include <string>

#include "platform/CodePage.h"
#include "platform/FileLook.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {
void Texts(const std::string& s) {
  int32_t i;
  double d;
  IsNumeric(s);
  TryStrToInt(s, i);
  TryStrToFloat(s, d);
  (void)PriceTextToInt100(s);
  (void)TextToIntRound(s);
  (void)StrToIntStrict(s);
  CommaTextToInt(s);
  CommaTextToFloat(s);
  (void)ReadNumber(s, "株価", -99999999, 99999999, 2);
  (void)ReadNumber(s, "株数", 0, 999999999999999LL);
  (void)ReadDecimal(s, "一株益", -99999999, 99999999);
  (void)ReadDate(s, "日付");
  (void)ReadDate(s, "期日", 2026);
  Trim(s);
  DelComma(s);
  DelBlank(s);
  DelQuote(s);
  DelSubStr(s, "円");
  AddComma(s);
  ToHankaku(s);
  PadLeft(s, 12);
  std::string head = s;
  TrimHtmlHead(head);
  for (const char* delim : {",", "　", "<td>"}) {
    std::string a = s, b = s, token;
    CutToken(a, delim, 0, token, 1);
    CutToken(b, delim, -1, token, 0);
  }
  platform::PathLeaf(s);
  BareFileName(s);
  DelExt(s);
  platform::FolderPrefixOf(s);
  StrToDay(s);
  YymmddDotToDay(s);
  KanjiToDay(s);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  Texts(in);                       // as bytes (a converted page)
  Texts(platform::SjisToUtf8(in));  // as the text of a Shift-JIS file
  return 0;
}
