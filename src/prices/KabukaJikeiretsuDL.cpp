// Daily-history download: each stock's history pages on the quote portal,
// page by page, into one per-stock file ("K.txt") of a dated folder.
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/AppState.h"
#include "frame/MemoCore.h"
#include "platform/Clock.h"
#include "platform/Asker.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "prices/KabukaGt.h"
#include "prices/KabukaJikeiretsu.h"
#include "prices/KabukaPage.h"
#include "prices/KakoKabuka.h"
#include "store/HttpGet.h"
#include "store/ListIO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"
#include "util/NumCast.h"

// ---- page cutting ------------------------------------------------------------------------

bool PageDropBefore(std::string& text, const std::string& marker) {
  // The marker itself stays at the front of the text, so callers still have to move past it.
  // Without a match the text is left as it was.
  const size_t p = text.find(marker);
  if (p == std::string::npos) return false;
  text.erase(0, p);
  return true;
}

// A missing marker yields the whole text, so callers that must tell the two cases apart test with
// find first.
std::string PageBefore(const std::string& text, const std::string& marker) {
  const size_t p = text.find(marker);
  return p == std::string::npos ? text : text.substr(0, p);
}

// ---- symbols -------------------------------------------------------------------------------

std::string HistoryPageSymbol(int32_t code) {
  // Codes 1001 to 1008 map to fixed page symbols, and other codes are their own symbol. The empty
  // symbol of 1007 makes the download run skip that code.
  switch (code) {
    case 1001: return "998407.o";
    case 1002: return "998405.T";
    case 1003: return "USDJPY=X";
    case 1004: return "5040469";
    case 1005: return "23337";
    case 1006: return "5040468";
    case 1007: return "";
    case 1008: return "EURJPY=X";
    default: return std::to_string(code);
  }
}

// Matching is exact and runs through both tables; a symbol found in neither comes back unchanged.
// For example "998407" gives "1001" at list position 3 but "9984" at position 20.
void HistorySymbolMap(int32_t listPos, const std::string& symbol, std::string& result) {
  struct Row {
    const char* symbol;
    const char* low;   // list position below 15
    const char* high;  // list position 15 and above
  };
  // For the numeric symbols the high value is simply the first four characters, as in "23337" to
  // "2333". The currency pairs give the same code at either position.
  static const Row first[] = {{"998407", "1001", "9984"},   {"998405", "1002", "9984"},
                              {"USDJPY=X", "1003", "1003"}, {"5040469", "1004", "5040"},
                              {"23337", "1005", "2333"},    {"5040468", "1006", "5040"},
                              {"EURJPY=X", "1008", "1008"}};
  // Both columns agree here, so the loop over this table reads the low one without looking at
  // listPos.
  static const Row suffix[] = {{"3725.q", "3725", "3725"}, {"8642.t", "8642", "8642"},
                               {"8678.o", "8678", "8678"}, {"8681.o", "8681", "8681"},
                               {"8682.o", "8682", "8682"}, {"8683.o", "8683", "8683"}};
  result = symbol;
  for (const Row& r : first)
    if (result == r.symbol) {
      result = listPos < 15 ? r.low : r.high;
      break;
    }
  for (const Row& r : suffix)
    if (result == r.symbol) result = r.low;
}

// The factor counts thousandths up to a ratio of 32 and is a negative whole ratio above that,
// because 33 * 1000 would not fit in int16_t. On false the caller's factor is untouched.
bool SplitNoticeFactor(const std::string& notice, int16_t& factor) {
  std::string t = notice;
  size_t p = t.find("→");
  // The new share count stands after the arrow. In "1株→2株" the search for 株 would otherwise stop
  // at the old count and give 1 instead of 2.
  if (p != std::string::npos) t.erase(0, p + std::string("→").size());
  else if ((p = t.find("->")) != std::string::npos) t.erase(0, p + 2);
  const size_t kabu = t.find("株");
  if (kabu == std::string::npos) return false;
  std::string n = Trim(t.substr(0, kabu));
  const size_t dot = n.find('.');
  if (dot == std::string::npos) {
    int32_t v;
    if (!TryStrToInt(n, v) || v <= 0) return false;
    // 2 becomes 2000, 32 becomes 32000, 33 becomes -33, and anything past 32767 is held at -32767.
    factor = static_cast<int16_t>(v <= 32 ? v * 1000 : -std::min(v, 32767));
    return true;
  }
  std::string whole = n.substr(0, dot), frac = n.substr(dot + 1);
  while (frac.size() < 3) frac += "0";
  // Exactly three decimals make the fraction thousandths: "1.5" gives 1 and "500", so 1500; "1.05"
  // gives "050", so 1050. Further digits are cut, not rounded.
  frac.resize(3);
  int32_t w, f;
  if (!TryStrToInt(whole.empty() ? "0" : whole, w) || !TryStrToInt(frac, f) || w < 0 || f < 0) return false;
  const int64_t v = int64_t(w) * 1000 + f;
  // A ratio below one thousandth, such as "0.0004", has been cut to 0 by now and counts as no
  // factor.
  if (v <= 0) return false;
  // Above 32.000 the fraction is lost: 33.5 is 33500 here and is stored as -33.
  factor = static_cast<int16_t>(v <= 32000 ? v : -std::min<int64_t>(v / 1000, 32767));
  return true;
}

// ---- code range -----------------------------------------------------------------------------

int32_t JikeiretuTypedCode(const std::string& text) {
  // What follows the first dot is ignored, so "7203.T" reads as 7203.
  int32_t code = 0;
  TryStrToInt(Trim(PageBefore(text, ".")), code);
  return code;
}

// The start code stepped up to a listed code (the list's last code at most).
int32_t JikeiretuStartCode(const std::string& text) {
  if (MeigaraCount < 1) return 0;
  // The list is indexed from 1, so MeigaraCount is the last entry and not one past it. Taking its
  // code as the upper bound relies on the list being in ascending code order.
  const int32_t lastCode = MeigaraList[MeigaraCount].Code;
  // If 1305 is typed and 1306 is the next listed code, 1306 is returned. A typed code at or above
  // the last one skips the loop and gives the last code.
  for (int32_t c = JikeiretuTypedCode(text); c < lastCode; ++c)
    if (MeigaraIndexSearch(c) != MeigaraNotFound) return c;
  return lastCode;
}

// The end code stepped down to a listed code; stepping onto the start code stops there.
int32_t JikeiretuEndCode(const std::string& text, int32_t start) {
  if (MeigaraCount < 1) return 0;
  // A typed end beyond the list is first brought down to the last listed code, so the walk down
  // starts inside the list.
  const int32_t typed = std::min<int32_t>(JikeiretuTypedCode(text), MeigaraList[MeigaraCount].Code);
  for (int32_t c = typed; c >= 1001; --c) {
    // A typed end below the start code never meets this test. It can then settle on a listed code
    // before the start, which the run rejects by comparing list positions.
    if (c == start) return start;
    if (MeigaraIndexSearch(c) != MeigaraNotFound) return c;
  }
  return start;
}

// ---- page parser ---------------------------------------------------------------------------------

std::string HeadingText(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    // The cast matters where char is signed: bytes of Japanese text would be negative, compare
    // below 0x20 and be dropped along with the control characters.
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x20 && b != 0x7F) out += ch;
  }
  return Trim(out);
}

// Works on its own copy of the page and cuts it from the front, so market, symbol and name have to
// be read in page order. Name and symbol arrive preset by the run and keep those values where the
// page offers none. False refuses a currency or index page; a stock page is always accepted.
bool HistoryParser::Header(std::string text) {
  if (code == 1003 || code == 1008) {
    market = "外国為替";
    if (!PageDropBefore(text, "<th class=\"symbol\">")) return false;
    TrimHtmlHead(text);
    if (text.find("【") != std::string::npos) name = PageBefore(text, "【");
    symbol = std::to_string(code);
  } else {
    const bool index = code < 1300;
    const char* m1 = index ? "<h3 class=" : "<section class=";
    const char* m2 = index ? "</h3>" : "</span>";
    if (PageDropBefore(text, m1)) {
      TrimHtmlHead(text);
      if (text.find(m2) != std::string::npos) {
        // The inner cut ends at the closing marker and the outer one at the first tag before it,
        // which keeps nested markup out of the market name.
        market = PageBefore(PageBefore(text, m2), "<");
        PageDropBefore(text, m2);
        TrimHtmlHead(text);
      }
      if (text.rfind("OTC", 0) == 0 || text.rfind("NYSE", 0) == 0)
        for (int k = 0; k < 2; ++k) {
          PageDropBefore(text, "</span>");
          TrimHtmlHead(text);
        }
    }
  }
  PageDropBefore(text, "アラート設定");
  const char* nameEnd = "</h1>";
  if (code < 1300) {
    // Without its paragraphs the whole page would be taken as the symbol.
    if (code != 1003 && code != 1008 && text.find("</p>") == std::string::npos) return false;
    // The first paragraph is the symbol and the next two are passed over. Each cut leaves "</p>"
    // at the front, so TrimHtmlHead must get past it before the next turn, or the same paragraph
    // end would be found again.
    for (int k = 0; k < 3; ++k) {
      const std::string s = PageBefore(text, "</p>");
      if (k == 0) symbol = s;
      PageDropBefore(text, "</p>");
      TrimHtmlHead(text);
    }
    nameEnd = "</span>";
  }
  if (text.find(nameEnd) != std::string::npos) {
    name = PageBefore(text, nameEnd);
    PageDropBefore(text, nameEnd);
    TrimHtmlHead(text);
    if (code > 1300) {
      PageDropBefore(text, "</span>");
      TrimHtmlHead(text);
      if (text.find("</span>") != std::string::npos) symbol = PageBefore(text, "</span>");
    }
  }
  static const struct {
    int32_t code;
    const char* name;
  } fixed[] = {{2268, "Ｂ－Ｒ　サーティワン　アイスクリーム(株)"},
               {2613, "(株)Ｊ－オイルミルズ"},
               {2927, "(株)ＡＦＣ－ＨＤアムスライフサイエンス"},
               {3914, "ＪＩＧ－ＳＡＷ(株)"},
               {7508, "(株)Ｇ－７ホ－ルディングス"},
               {9418, "(株)Ｕ－ＮＥＸＴ"},
               {9513, "Ｊ－ＰＯＷＥＲ"},
               {9726, "ＫＮＴ－ＣＴホールディングス(株)"}};
  // Runs after the page has been read, so for these codes the fixed name wins over both the page
  // and the list.
  for (const auto& f : fixed)
    if (code == f.code) name = f.name;
  name = HeadingText(name);
  symbol = HeadingText(symbol);
  market = HeadingText(market);
  // The loop variable hides the member of the same name, hence this->. One match in the market
  // text is enough for the run to leave the stock without a file.
  for (const char* regional : {"名証", "名古屋", "福岡", "福証", "札証", "札幌"})
    if (market.find(regional) != std::string::npos) this->regional = true;
  return true;
}

namespace {

// More shares than any day trades: a volume above it is no volume.
constexpr int64_t kMaxHistoryVolume = 1'000'000'000'000'000;

// A price cell: "---" or empty is 0; rates keep two decimals as hundredths.
// A figure that does not fit the bar's field is read as none (0).
int32_t PriceCell(int32_t code, const std::string& cell) {
  const std::string t = DelComma(Trim(cell));
  if (t.empty() || t == "---") return 0;
  double v;
  if (!TryStrToFloat(t, v) || !std::isfinite(v)) return 0;
  int32_t out = 0;
  // These three codes are kept in hundredths; the rest are rounded to whole units, so 1234.5
  // becomes 1235.
  if (code == 1003 || code == 1005 || code == 1008) {
    // Hundredths from the digits themselves: 160.81 is 16081, not a binary 16080.99.
    const size_t dot = t.find('.');
    std::string frac = dot == std::string::npos ? std::string() : t.substr(dot + 1);
    // Padding and cutting give two digits: "160.8" yields "80" and so 16080, while "160.815"
    // yields "81" and so 16081.
    frac = (frac + "00").substr(0, 2);
    int32_t whole = 0, hundredths = 0;
    if (TryStrToInt(dot == std::string::npos ? t : t.substr(0, dot), whole) && TryStrToInt(frac, hundredths) &&
        hundredths >= 0) {
      // The leading minus is tested as well because "-0.50" has a whole part of 0, which carries
      // no sign; the result is -50. The 64-bit product cannot overflow before the range check.
      const int64_t h = whole < 0 || t[0] == '-' ? int64_t(whole) * 100 - hundredths : int64_t(whole) * 100 + hundredths;
      return h >= INT32_MIN && h <= INT32_MAX ? static_cast<int32_t>(h) : 0;
    }
    // Reached when the digits do not split into two whole numbers; the parsed double is used
    // instead.
    return TruncToInt32(v * 100, out) ? out : 0;
  }
  return TruncToInt32(v + 0.5, out) ? out : 0;
}

// A volume cell as shares: a whole count the file's field holds, else none (0).
float VolumeCell(const std::string& text) {
  double x;
  int64_t n = 0;
  if (!TryStrToFloat(text, x) || !TruncToInt64(x, n) || n < 0 || n > kMaxHistoryVolume) return 0;
  // A float holds whole numbers exactly up to 16,777,216, so larger volumes can come back slightly
  // rounded: 16,777,217 is stored as 16,777,216.
  return static_cast<float>(n);
}

}  // namespace

// Appends the rows of one page to bars, which grows over the calls for a stock along with
// lastDateText. The caller's page loop runs up to pageLimit, so lowering it here to the current
// page makes this the last one.
HistoryParser::TableEnd HistoryParser::Table(std::string text, int32_t page, int32_t& pageLimit) {
  const bool index = code < 1300;
  const std::string headMarker = index ? "終値" : "調整後終値*";
  const std::string rowEnd = index ? "</td>" : "</th>";
  const std::string cell = "</span>";
  // A page without the column heading has no table and ends the stock, whereas a heading that is
  // never closed only gives up this page.
  if (!PageDropBefore(text, headMarker)) return TableEnd::StockEnd;
  if (!PageDropBefore(text, "</th>")) return TableEnd::NextPage;
  TrimHtmlHead(text);
  // When no cell end is left, value and text both stay as they are and false is returned.
  auto cutCell = [&](std::string& value) {
    if (text.find(cell) == std::string::npos) return false;
    value = PageBefore(text, cell);
    PageDropBefore(text, cell);
    TrimHtmlHead(text);
    return true;
  };
  for (;;) {
    // Tested before the next row is cut, so the row of the stop date has already been stored. The
    // rest of the page is still read; just the following pages are dropped. The texts must match
    // exactly, so stopDateText needs the same date format as the page.
    if (!lastDateText.empty() && lastDateText == stopDateText) pageLimit = page;
    const size_t end = text.find(rowEnd);
    const size_t prev = text.find("前へ");
    if (end == std::string::npos) break;
    // If the pager's link comes before the next row end, the table is over and that row end
    // belongs to something else.
    if (prev != std::string::npos && prev < end) break;
    if (bars.size() >= static_cast<size_t>(JikeiretuSeries::kMaxBars)) {
      // No series holds more: the stock ends with what it has.
      pageLimit = page;
      break;
    }
    lastDateText = text.substr(0, end);
    KabukaBarRecordType bar{};
    text.erase(0, end);
    TrimHtmlHead(text);
    if (text.rfind("分割", 0) == 0) {
      const std::string notice = PageBefore(text, cell);
      PageDropBefore(text, cell);
      TrimHtmlHead(text);
      int16_t f = 0;
      // A notice without a number carries no factor; the day's prices still count.
      if (SplitNoticeFactor(notice, f)) bar.SplitFactor = f;
      // After a split notice another date cell is read, and the prices behind it go into this same
      // bar. Notice and trading day thus become one record holding both factor and prices.
      if (const size_t e2 = text.find(rowEnd); e2 != std::string::npos) {
        lastDateText = text.substr(0, e2);
        text.erase(0, e2);
        TrimHtmlHead(text);
      }
    }
    // Clamping keeps an out-of-range day number from wrapping round to some other date. Bars with
    // date 0 are left out of the file.
    bar.Date = static_cast<uint16_t>(std::clamp(KanjiToDay(lastDateText), 0, 65535));
    JText(JikeiretuFrame.X0 + 130, JikeiretuFrame.Y0 + 270,
          std::to_string(bars.size() + 1) + "  " + lastDateText + " ");
    std::string v;
    // Same order as the columns on the page, since the cells are cut one after another.
    int32_t* prices[] = {&bar.Open, &bar.High, &bar.Low, &bar.Close};
    bool complete = true;
    for (int32_t* price : prices) {
      // The remaining prices stay 0, but the bar is still stored, with its date and any split
      // factor.
      if (!cutCell(v)) {
        complete = false;
        break;
      }
      *price = PriceCell(code, v);
    }
    if (complete) {
      if (code == 1001) {
        // The volume of 1001 comes from a separate call for each day, so it is limited to the
        // first 300 bars; later ones keep volume 0.
        if (bars.size() < 300) {
          std::string volume;
          WorkDate = bar.Date;
          if (platform::Status st = IndexHistoryGet(bar.Date, folder, volume); !st) {
            // Kept in the parser because the return value has no error case. The run checks failed
            // right after Table and leaves before the stock's file is written.
            failed = st;
            return TableEnd::StockEnd;
          }
          bar.Volume = VolumeCell(DelComma(Trim(volume)));
        }
      } else if (code > 1008) {
        // Looks at the volume without cutting it, so the two cuts below apply whether or not it
        // was a number. They bring the text to the next row's date.
        if (text.find(cell) != std::string::npos) {
          const std::string t = DelComma(Trim(PageBefore(text, cell)));
          if (!t.empty() && t != "---") bar.Volume = VolumeCell(t);
        }
        cutCell(v);  // the volume cell
        cutCell(v);  // the adjusted close
      }
    }
    bars.push_back(bar);
  }
  // Also ends the stock when the page limit was reached in an earlier row or set by the caller.
  return pageLimit <= page ? TableEnd::StockEnd : TableEnd::NextPage;
}

namespace {

int64_t VolumeText(float v) {
  int64_t n = 0;
  return TruncToInt64(v, n) && n >= 0 ? n : 0;
}

}  // namespace

std::vector<std::string> HistoryParser::FileLines() {
  std::vector<KabukaBarRecordType> sorted = bars;
  // Oldest first, as the gap filling below needs the previous day. Bars of equal date keep the
  // order in which they were read.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const KabukaBarRecordType& a, const KabukaBarRecordType& b) { return a.Date < b.Date; });
  int32_t firstDate = 0, lastDate = 0;
  for (const KabukaBarRecordType& b : sorted)
    if (b.Date != 0) {
      // Undated bars sort to the front as 0 and must not become the start of the range in the
      // heading.
      if (firstDate == 0) firstDate = b.Date;
      lastDate = b.Date;
    }
  std::vector<std::string> out;
  const std::string range = " 自）" + DateToKanji(firstDate) + "～至）" + DateToKanji(lastDate);
  const std::string n = HeadingText(name), sy = HeadingText(symbol), m = HeadingText(market);
  if (!m.empty()) out.push_back(n + " :" + sy + ", " + m + range);
  else out.push_back(n + " :" + sy + "." + ", " + range);
  const KabukaBarRecordType* prev = nullptr;
  for (KabukaBarRecordType& b : sorted) {
    // A day with a high but no open takes the close of the bar before, or its own close if there
    // is none: after a close of 1200, an open of 0 becomes 1200. With the high also 0 the open
    // stays 0.
    if (b.Open == 0 && b.High != 0) {
      if (prev && prev->Date != 0 && prev->Close != 0) b.Open = prev->Close;
      else if (b.Close != 0) b.Open = b.Close;
    }
    // Set before undated bars are skipped, so prev can point to one; the date test above keeps its
    // close from being used.
    prev = &b;
    if (b.Date == 0) continue;
    // Date, open, high, low, close, volume, factor. The factor is 0 on days without a split and
    // 2000 for one share becoming two.
    out.push_back(ShortDateText(b.Date) + "," + std::to_string(b.Open) + "," + std::to_string(b.High) + "," +
                  std::to_string(b.Low) + "," + std::to_string(b.Close) + "," +
                  std::to_string(VolumeText(b.Volume)) + "," + std::to_string(b.SplitFactor));
  }
  return out;
}

// ---- the run -------------------------------------------------------------------------------------

std::string JikeiretuKabukaFolder() { return DataFolder + "時系列株価" + DateToYymmdd(platform::Today()) + "/"; }

namespace {

std::string Ymd8(int32_t d) { return DateToYyyymmdd(d); }

}  // namespace

// Refusals that the user is told about return Cancelled and a stop request returns Stopped, while
// storage errors come back as a status. Files of stocks finished before such an exit stay in the
// folder.
platform::Result<JikeiretuRunResult> JikeiretuKabukaDownload(platform::Asker& ask, const HistoryDownloadParams& p) {
  if (platform::Status st = MeigaraListLoad(); !st) return st;
  // 1 means carry on. Both loops below take 0 as a request to stop and put it back to 1 as they
  // leave.
  RunFlag = 1;
  if (JikeiretuBusy == 1) {
    ask.Inform("株価データー取得中です。\r中断は「終了ボタン」");
    return JikeiretuRunResult::Cancelled;
  }
  const std::string host = WebHost(webhost::QuotePortal);
  if (host.empty()) {
    ask.Inform("株価ポータルの接続先が WebHosts.txt に設定されていません。");
    return JikeiretuRunResult::Cancelled;
  }
  const std::string oldHost = WebHost(webhost::QuoteHistory);
  JikeiretuBusy = 1;
  // None of the returns below resets JikeiretuBusy by hand, so this object has to live until the
  // function ends.
  JikeiretuBusyScope busy;
  const auto& fr = JikeiretuFrame;
  JikeiretuClockStart();

  const int32_t startCode = JikeiretuStartCode(p.startCodeText);
  const int32_t endCode = JikeiretuEndCode(p.endCodeText, startCode);
  const int32_t startPos = MeigaraIndexSearch(startCode), endPos = MeigaraIndexSearch(endCode);
  if (startPos == MeigaraNotFound || endPos == MeigaraNotFound || startPos > endPos) {
    ask.Inform("銘柄の指定順序が間違っています。");
    return JikeiretuRunResult::Cancelled;
  }
  // Table recognises the stop date by a row carrying it, and a day without trading has no row. A
  // first date on a Saturday therefore has to move on to the next trading day.
  const int32_t stop = TradingDayOnOrAfter(p.firstDate);
  const std::string stopText = DateToKanji(stop);
  const std::string folder = JikeiretuKabukaFolder();
  if (platform::Status st = platform::ForceDirectories(folder); !st) return st;
  // One scratch file serves all pages of all stocks, so each page must be loaded before the next
  // is fetched.
  const std::string pageFile = folder + "ZDayStock.txt";
  PagePacer pacer{500};
  int y1, m1, d1, y2, m2, d2;
  DecodeDay(p.firstDate, y1, m1, d1);
  DecodeDay(p.lastDate, y2, m2, d2);
  const std::string range = "from=" + Ymd8(p.firstDate) + "&to=" + Ymd8(p.lastDate);
  const std::string oldRange = "&sy=" + std::to_string(y1) + "&sm=" + std::to_string(m1) + "&sd=" +
                               std::to_string(d1) + "&ey=" + std::to_string(y2) + "&em=" + std::to_string(m2) +
                               "&ed=" + std::to_string(d2);

  std::vector<std::string> refused;  // index pages not read
  for (int32_t pos = startPos; pos <= endPos; ++pos) {
    const MeigaraRecordType& rec = MeigaraList[pos];
    if (rec.Code > endCode) break;
    KabukaSeriesClear(0, JikeiretuBarArray.Used());
    JikeiretuBarArray.Forget();
    if (RunFlag == 0) {
      RunFlag = 1;
      return JikeiretuRunResult::Stopped;
    }
    CurMeigaraCode = rec.Code;
    CurMeigaraName = rec.Name.Get();
    CurMeigaraIndex = pos;
    const int32_t code = rec.Code;
    HistoryParser parser;
    parser.code = code;
    parser.stopDateText = stopText;
    parser.folder = folder;
    parser.name = CurMeigaraName;
    parser.symbol = HistoryPageSymbol(code);
    if (parser.symbol.empty()) continue;
    // The unique symbol replaces the page address alone; the output file is still named after the
    // code.
    const std::string pageSymbol = p.unique && !JikeiretuUniqueSymbol.empty() ? JikeiretuUniqueSymbol : parser.symbol;
    const std::string symbolText = parser.symbol;
    // An upper bound that Table lowers through its reference parameter once the stop date or the
    // bar limit is reached.
    int32_t limit = 1000;
    bool output = true;
    for (int32_t n = 1; n <= limit; ++n) {
      JText(fr.X0 + 110, fr.Y0 + 270, std::to_string(n) + "  ");
      if (RunFlag == 0) {
        RunFlag = 1;
        return JikeiretuRunResult::Stopped;
      }
      (void)platform::DeleteFile(pageFile);  // a page that stays is replaced by the next download
      pacer.Before();
      UrlDownload(host + (host.back() == '/' ? "" : "/") + "quote/" + pageSymbol + "/history?" + range +
                      "&timeFrame=d&page=" + std::to_string(n),
                  pageFile);
      pacer.Done();
      // A page that cannot be looked at ends the run: the stock's history is
      // not cut at it, nor fetched again over it.
      platform::Result<platform::FileLook> page = platform::LookAt(pageFile);
      if (!page) return page.status();
      // The result of UrlDownload is not used. The previous page was deleted beforehand, so a
      // missing file is what shows that nothing arrived.
      if (!page.Value().IsFile()) {
        std::string again;
        // An index is asked for again at the same portal under its own symbol. A stock goes to the
        // second host, which takes the dates as separate year, month and day fields, and gets no
        // second try if that host is not set.
        if (code < 1300)
          again = host + (host.back() == '/' ? "" : "/") + "quote/" + symbolText + "/history?" + range +
                  "&timeFrame=d&page=" + std::to_string(n);
        else if (!oldHost.empty())
          again = oldHost + (oldHost.back() == '/' ? "" : "/") + "history/?code=" + pageSymbol + oldRange +
                  "&tm=d&p=" + std::to_string(n);
        if (!again.empty()) UrlDownload(again, pageFile);
        page = platform::LookAt(pageFile);
        if (!page) return page.status();
        // Ends the stock but not the run; bars from earlier pages are still written below.
        if (!page.Value().IsFile()) break;
      }
      auto loaded = PageLoad(pageFile);
      if (!loaded) return loaded.status();
      if (!loaded.Value()) break;
      const std::string text = PageFirstLine(*loaded.Value());
      if (ErrorPageCheck(code, text, pageFile)) {
        limit = n;
        JText(fr.X0 + 285, fr.Y0 + 290, std::to_string(code) + "  " + CurMeigaraName + std::string(51, ' '));
        break;
      }
      JText(fr.X0 + 80, fr.Y0 + 270, std::to_string(pos) + "-    ");
      JText(fr.X0 + 285, fr.Y0 + 270, std::to_string(code) + "  " + CurMeigaraName + std::string(51, ' '));
      // Heading data is taken from the first page alone; later pages just add rows.
      if (n == 1) {
        if (!parser.Header(text)) {
          // Not the index page it should be: nothing of it is written.
          output = false;
          refused.push_back(std::to_string(code));
          JText(fr.X0 + 285, fr.Y0 + 290, std::to_string(code) + "  " + CurMeigaraName + "  ページの形式が違います" +
                                               std::string(31, ' '));
          break;
        }
        CurMeigaraName = parser.name;
        if (parser.regional) {
          output = false;
          break;
        }
      }
      const HistoryParser::TableEnd end = parser.Table(text, n, limit);
      if (!parser.failed) return parser.failed;
      if (end == HistoryParser::TableEnd::StockEnd) break;
    }
    // A stock with one bar or none gets no file, and a file already in today's folder under that
    // name is left as it is.
    if (output && parser.bars.size() > 1) {
      const std::string file = folder + std::to_string(code) + "K.txt";
      if (platform::Status st = platform::WriteTextLines(file, parser.FileLines()); !st) return st;
    }
    JikeiretuTimesDraw(780, 35, 50);
  }
  (void)platform::DeleteFile(pageFile);  // a page that stays is replaced by the next download
  JText(100, 120, "最新株価取得終了");
  JText(fr.X0 + 100, fr.Y0 + 120, "最新株価取得終了");
  JText(fr.X0 + 700, fr.Y0 + 35, "終了時刻：");
  // Collected during the run and told once at the end, so one refused page does not hold up the
  // remaining stocks.
  if (!refused.empty()) {
    std::string codes;
    for (const std::string& c : refused) codes += (codes.empty() ? "" : "、") + c;
    ask.Inform("次の指数のページは形式が違うため読まず、ファイルを書きませんでした：\r" + codes);
  }
  ask.Inform("終わったよ！");
  return JikeiretuRunResult::Done;
}
