/*
 * Turns downloaded quote pages into the fields of a QuotePage. PageFetch replaces the file of a
 * page, PageLoad reads it back, and PageLines or PageFirstLine cuts it into the shape a parser
 * takes: PortalQuoteParse works on one line, FallbackQuoteParse on a list of lines. Both parsers
 * find values by searching for marker texts, mostly by cutting the front off a working string. A
 * marker that is missing empties that string, so a changed page layout ends in empty fields or a
 * NoPrice verdict, not in an error status.
 */
#include "store/QuotePage.h"

#include <algorithm>
#include <utility>

#include "platform/Files.h"
#include "store/HttpGet.h"
#include "store/StoreCommon.h"
#include "util/TextAdm.h"

namespace {

// The stock part of a portal page begins at a div whose id starts with "ad_".
const char* const kAdDiv = "<div id=\"ad_";

// A cell after its label: cut past the label, then past `sub` (the help
// link's text), skip tags, the text before `end`.
std::string Cell(std::string& s, const char* label, const char* sub, const char* end) {
  // A missing label, or a missing `sub`, leaves `s` empty, so cells read from the same string
  // afterwards come out empty too.
  if (!CutPast(s, label)) return {};
  if (sub) CutPast(s, sub);
  TrimHtmlHead(s);
  return CleanNumber(TextBefore(s, end));
}

}  // namespace

// ---- pages -----------------------------------------------------------------------

std::vector<std::string> PageLines(std::string_view b) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < b.size()) {
    const size_t end = b.find_first_of("\r\n", i);
    if (end == std::string_view::npos) {
      out.emplace_back(b.substr(i));
      break;
    }
    // Blank lines are kept as empty entries: "a\r\n\r\nb" gives "a", "" and "b". A line break at
    // the very end adds no entry.
    out.emplace_back(b.substr(i, end - i));
    i = end + 1;
    // CR LF counts as one break; without this step the LF would add an empty line after each CR.
    if (b[end] == '\r' && i < b.size() && b[i] == '\n') ++i;
  }
  return out;
}

std::string PageFirstLine(std::string_view b) { return std::string(b.substr(0, b.find_first_of("\r\n"))); }

// Three outcomes: an error status, an empty optional when nothing is at the path, and a string,
// which may itself be empty when the file is.
platform::Result<std::optional<std::string>> PageLoad(const std::string& path) {
  const std::string p = platform::ResolvePath(path);
  // Anything else at the page's name (a folder) is a page that cannot be
  // read, and so is a name that cannot be looked at.
  const platform::Result<bool> there = store::AnythingAt(p);
  if (!there) return there.status();
  if (!there.Value()) return std::optional<std::string>();
  std::string bytes;
  if (platform::Status st = platform::ReadWholeFile(p, bytes); !st) return st;
  return std::optional<std::string>(std::move(bytes));
}

// Success is judged by a file being at the path afterwards, which is why the old one has to go
// first. With an empty url nothing is downloaded, so the call removes the old page and ends in the
// error below.
platform::Status PageFetch(const std::string& url, const std::string& path) {
  // A page left from before that cannot be removed (or looked at) would pass
  // for the new one.
  const platform::Result<bool> left = store::FileAt(path);
  if (!left) return left.status();
  if (left.Value())
    if (platform::Status st = platform::DeleteFile(platform::ResolvePath(path)); !st) return st;
  if (!url.empty()) UrlDownload(url, path);
  const platform::Result<bool> fetched = store::FileAt(path);
  if (!fetched) return fetched.status();
  if (!fetched.Value()) return platform::Status::Error("ページを取得できません。", url);
  return {};
}

// ---- cutting, error pages and symbols ---------------------------------------------

bool CutTo(std::string& s, std::string_view m) {
  // On a hit `s` starts with the marker itself; on a miss it is emptied, so a later search cannot
  // match text from before the expected place.
  const size_t p = s.find(m);
  if (p == std::string::npos) {
    s.clear();
    return false;
  }
  s.erase(0, p);
  return true;
}

bool CutPast(std::string& s, std::string_view m) {
  const size_t p = s.find(m);
  if (p == std::string::npos) {
    s.clear();
    return false;
  }
  s.erase(0, p + m.size());
  return true;
}

// Without the marker the result is empty, not the whole of `s`: a value whose end is not found
// counts as missing.
std::string TextBefore(const std::string& s, std::string_view m) {
  const size_t p = s.find(m);
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string CleanNumber(const std::string& s) { return Trim(DelComma(s)); }

std::string Utf8Clean(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the sequence; 0 marks a byte that cannot start one, such
    // as a stray continuation byte.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = n > 0 && i + n <= s.size();
    for (size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (ok && n > 1) {
      // over-long forms and surrogates
      const auto c1 = static_cast<unsigned char>(s[i + 1]);
      // Also turns away values above U+10FFFF (lead byte over F4, or F4 followed by 90 or more).
      // Reading the second byte is in bounds because the length was checked above.
      if ((n == 2 && c < 0xC2) || (n == 3 && c == 0xE0 && c1 < 0xA0) || (n == 3 && c == 0xED && c1 >= 0xA0) ||
          (n == 4 && c == 0xF0 && c1 < 0x90) || (n == 4 && (c > 0xF4 || (c == 0xF4 && c1 >= 0x90))))
        ok = false;
    }
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    out.append(s.substr(i, n));
    i += n;
  }
  return out;
}

std::string TitleBracket(const std::string& page) {
  const size_t t = page.find("<title>");
  if (t == std::string::npos) return {};
  const size_t end = page.find("</title>", t);
  const size_t a = page.find("【", t);
  // A bracket opening after the title's end belongs to the page's body and is not taken. A title
  // with no end tag is still searched.
  if (a == std::string::npos || (end != std::string::npos && a > end)) return {};
  const size_t b = page.find("】", a);
  if (b == std::string::npos) return {};
  // The opening bracket takes 3 bytes in UTF-8, hence the offsets.
  return page.substr(a + 3, b - a - 3);
}

// True only for a bracket that looks like a code and is not this one's. For code 1234 with symbol
// "1234.T", the brackets "1234.T" and "1234" pass as its own, "5678.T" names another, and a
// bracket with Japanese text is no code at all.
bool TitleNamesOtherCode(const std::string& bracket, int32_t code, const std::string& symbol) {
  if (bracket.empty()) return false;
  for (char c : bracket) {
    const bool codeChar = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '.' || c == '=';
    if (!codeChar) return false;  // a name, not a code
  }
  if (bracket == symbol || bracket == std::to_string(code)) return false;
  // The symbol without its suffix is accepted too, which matters where it differs from the code:
  // 1001 has "998407.O", so "998407" is its own.
  const size_t dot = symbol.find('.');
  return !(dot != std::string::npos && dot > 0 && bracket == symbol.substr(0, dot));
}

// Returns true for an error page, whether or not its file could be removed. An empty pagePath
// makes this a pure check on the text.
bool ErrorPageCheck(int32_t code, const std::string& page, const std::string& pagePath) {
  struct Row {
    const char* text;
    bool deleteFile;
  };
  // The flag tells whether the saved file goes as well; the last three messages leave it in place.
  static const Row rows[] = {
      {"指定されたページは表示できません。", true},
      {"ご覧になろうとしているページは現在表示できません。", true},
      {"【】：", true},
      {"該当する銘柄は見つかりませんでした", true},
      {"指定されたページまたは銘柄は存在しません", true},
      {"一致する銘柄は見つかりませんでした", true},
      {"時系列情報がありません", true},
      {"該当する期間のデータはありません。", true},
      {"この検索期間の価格データはありません。", true},
      {"障害が発生しているため", false},
      {"ページが表示できません", false},
      {"【お知らせ】市場統合により、旧大証銘柄は更新されません", false},
  };
  auto drop = [&] {
    const std::string p = platform::ResolvePath(pagePath);
    // An error page is removed. One that cannot be looked at stays (nothing
    // is removed on a guess): the next fetch of that path looks at it first.
    if (pagePath.empty()) return;
    if (const platform::Result<bool> there = store::FileAt(p); there && there.Value()) (void)platform::DeleteFile(p);
  };
  for (const Row& r : rows) {
    if (page.find(r.text) != std::string::npos) {
      if (r.deleteFile) drop();
      return true;
    }
  }
  // A stock's page must contain its code somewhere. Lower codes are exempt, as their symbols can
  // differ from the number, such as "USDJPY=X" for 1003.
  if (code >= 1300 && page.find(std::to_string(code)) == std::string::npos) {
    drop();
    return true;
  }
  return false;
}

std::string PortalSymbol(int32_t code) {
  switch (code) {
    case 1001: return "998407.O";
    case 1002: return "998405.T";
    case 1003: return "USDJPY=X";
    case 1008: return "EURJPY=X";
    case 1004: case 1005: case 1006: case 1007: case 1011: return "";
    default: return std::to_string(code) + ".T";
  }
}

// The codes with an empty symbol here are the same three that IsRateCode accepts.
std::string FallbackSymbol(int32_t code) {
  switch (code) {
    case 1001: return "100000018";
    case 1002: return "KSISU1000";
    case 1003: case 1005: case 1008: return "";
    default: return std::to_string(code);
  }
}

bool IsRateCode(int32_t code) { return code == 1003 || code == 1005 || code == 1008; }

std::string FallbackMarket(int32_t code, const std::string& text, size_t skip, std::string* labelCode) {
  const size_t amp = text.find('&');
  // Set before any return, so the caller gets it for every code; it is empty when the text has no
  // ampersand.
  if (labelCode) *labelCode = amp == std::string::npos ? std::string() : Trim(text.substr(0, amp));
  if (code >= 1001 && code <= 1300) return amp == std::string::npos ? std::string() : text.substr(0, amp);
  if (amp == std::string::npos) return text;
  // `skip` counts bytes after the ampersand: with it at index 4 and a skip of 11, the market
  // starts at index 16. The length test keeps substr from throwing on a shorter text.
  const std::string m = amp + 1 + skip <= text.size() ? text.substr(amp + 1 + skip) : std::string();
  static const struct {
    const char* head;
    const char* written;
  } table[] = {{"東証プライム", "東証PRM"}, {"東証スタンダード", "東証STD"}, {"東証グロース", "東証GRT"}, {"東証", "東証"}};
  // The first matching head wins, so the bare "東証" must stay last: it is a prefix of the others. A
  // market not in the table is returned as it stands.
  for (const auto& r : table)
    if (m.rfind(r.head, 0) == 0) return r.written;
  return m;
}


// ---- quote pages ------------------------------------------------------------------------

QuoteVerdict PortalQuoteParse(int32_t code, const std::string& firstLine, QuotePage& q, QuoteReader reader) {
  q = QuotePage{};
  // Comes before the error check, which would report another stock's page as ErrorPage when this
  // code is nowhere in it.
  if (TitleNamesOtherCode(TitleBracket(firstLine), code, PortalSymbol(code))) return QuoteVerdict::OtherCode;
  if (ErrorPageCheck(code, firstLine, "")) return QuoteVerdict::ErrorPage;
  std::string s = firstLine;
  // The title either opens with the bracket, and the name is inside it, or has the name first,
  // ending at the colon or at a bracket before it.
  if (CutPast(s, "<title>")) {
    if (s.rfind("【", 0) == 0) {
      q.name = TextBefore(s.substr(3), "】");
    } else {
      q.name = TextBefore(s, "：");
      const size_t b = q.name.find("【");
      if (b != std::string::npos) q.name.resize(b);
    }
  }
  q.name = Trim(q.name);
  s = firstLine;
  // Skips the title, which holds the name too, so that pastName finds the name in the body.
  CutTo(s, "<body>");
  {
    std::string ind = s;
    if (CutPast(ind, "/industry/") && CutPast(ind, ">")) q.industry = Trim(TextBefore(ind, "</a>"));
  }
  // Moves `s` to the text after the name. A name that does not occur in the rest empties `s`, and
  // the verdict becomes NoPrice.
  auto pastName = [&] {
    if (!q.name.empty()) CutPast(s, q.name);
    TrimHtmlHead(s);
  };
  auto priceAndChange = [&] {
    pastName();
    q.close = CleanNumber(TextBefore(s, "</span>"));
    // The change is read from a copy, as the cells further down are still to be cut from `s`.
    std::string t = s;
    if (CutPast(t, "<time>")) {
      q.change = TextBefore(t, "</time>");
      q.changeFound = true;
    }
  };
  if (code > 1300) {
    CutTo(s, kAdDiv);
    TrimHtmlHead(s);
    const size_t a = s.find("</span>"), b = s.find("<span");
    // npos is the largest size_t, so min gives whichever tag is present, or npos when neither is.
    const size_t e = std::min(a, b);
    q.market = e == std::string::npos ? std::string() : s.substr(0, e);
    priceAndChange();
  } else if (code == 1001 || code == 1002) {
    CutTo(s, "国内指数");
    q.market = TextBefore(s, "</h3>");
    if (CutPast(s, code == 1001 ? "20分ディレイ株価" : "リアルタイム株価")) {
      std::string t = s;
      TrimHtmlHead(t);
      q.changeFound = t.find("</p>") != std::string::npos;
      q.change = TextBefore(t, "</p>");
    }
    pastName();
    q.close = CleanNumber(TextBefore(s, "</span>"));
  } else if (code == 1003 || code == 1008) {
    CutTo(s, "外国為替");
    q.market = TextBefore(s, "</span>");
    pastName();
    q.close = CleanNumber(TextBefore(s, "</span>"));
  } else if (reader == QuoteReader::LiveQuote) {
    // Other codes get a price only from this reader; with another one `close` stays empty and the
    // verdict is NoPrice.
    priceAndChange();
  }
  q.market = Trim(q.market);
  if (q.close.empty() || q.close == "---") return QuoteVerdict::NoPrice;
  if (code == 1003 || code == 1008) {
    // The exchange rates yield a single price here, so it stands for the open, high and low as
    // well, with a volume of "0".
    q.open = q.high = q.low = q.close;
    q.volume.assign(1, '0');
    return QuoteVerdict::Ok;
  }
  const char* label = code == 1001 || code == 1002 ? "値段" : "用語";
  q.open = Cell(s, "始値", label, "</span>");
  // A price is already in hand, so a missing high or low cell still gives Ok, with the fields from
  // there on left empty.
  if (!CutPast(s, "高値")) return QuoteVerdict::Ok;
  {
    // When the limit mark stands before the next label, the cut goes past the mark so that its
    // text is not read as the figure. A mark found later belongs to something else. The low below
    // works the same way.
    const size_t stop = s.find("ストップ高"), next = s.find("安値");
    CutPast(s, stop != std::string::npos && stop < next ? "ストップ高" : label);
    TrimHtmlHead(s);
    q.high = CleanNumber(TextBefore(s, "</span>"));
  }
  if (!CutPast(s, "安値")) return QuoteVerdict::Ok;
  {
    const size_t stop = s.find("ストップ安"), next = s.find("出来高");
    CutPast(s, stop != std::string::npos && stop < next ? "ストップ安" : label);
    TrimHtmlHead(s);
    q.low = CleanNumber(TextBefore(s, "</span>"));
  }
  if (code != 1001 && code != 1002) {
    q.volume = Cell(s, "出来高", label, "</span>");
    const size_t e = s.find("</span>");
    // Starts at the tag that closes the volume figure, for reading on from there.
    q.rest = e == std::string::npos ? std::string() : s.substr(e);
  }
  return QuoteVerdict::Ok;
}

QuoteVerdict FallbackQuoteParse(int32_t code, const std::vector<std::string>& lines, QuotePage& q) {
  q = QuotePage{};
  static const std::string kName = "<span class=\"md_stockBoard_stockName\">";
  static const std::string kLabel = "<div class=\"stock_label\">";
  bool notFound = false;
  for (const std::string& line : lines) {
    if (line.find("ページが見つかりませんでした。") != std::string::npos) {
      // Only noted: a quote line further down still decides the verdict.
      notFound = true;
      continue;
    }
    const bool hasLabel = line.find(kLabel) != std::string::npos;
    if (!hasLabel && line.find(kName) == std::string::npos) continue;
    std::string s = line;
    std::string rawMarket;
    // The two layouts hold the parts in opposite order: market then name here, name then market in
    // the other.
    if (hasLabel) {
      CutTo(s, kLabel);
      TrimHtmlHead(s);
      rawMarket = TextBefore(s, "</div>");
      CutTo(s, "</div>");
      TrimHtmlHead(s);
      q.name = Trim(TextBefore(s, "</p>"));
    } else {
      CutTo(s, kName);
      TrimHtmlHead(s);
      q.name = Trim(TextBefore(s, "</p>"));
      CutTo(s, "</p>");
      TrimHtmlHead(s);
      rawMarket = TextBefore(s, "</div>");
    }
    {
      // This and the fields below search their own copy of the line, so their order on the page
      // does not matter.
      std::string c = line;
      if (CutPast(c, "<span class=\"fsm\">") && CutPast(c, "(")) {
        q.change = TextBefore(c, ")");
        q.changeFound = true;
      }
    }
    {
      std::string c = line;
      if (CutPast(c, "<div class=\"stock_price\">")) {
        TrimHtmlHead(c);
        q.close = CleanNumber(TextBefore(c, "<span"));
        // The price is split in two, the second part inside a span: "1234" and ".5" join to
        // "1234.5". "---" gets nothing appended, or the NoPrice test below would miss it.
        if (q.close != "---") {
          CutTo(c, "<span");
          TrimHtmlHead(c);
          q.close += CleanNumber(TextBefore(c, "</span>"));
        }
      }
    }
    std::string labelCode;
    q.market = Trim(FallbackMarket(code, rawMarket, 11, &labelCode));
    // An empty label code proves nothing and is let through.
    if (code > 1300 && !labelCode.empty() && labelCode != std::to_string(code)) return QuoteVerdict::OtherCode;
    // A quote from a market containing "名証" is treated as if the stock were not found.
    if (q.market.find("名証") != std::string::npos) return QuoteVerdict::NotFound;
    auto td = [&](const char* label) {
      std::string c = line;
      if (!CutPast(c, label)) return std::string();
      TrimHtmlHead(c);
      std::string v = CleanNumber(TextBefore(c, "</td>"));
      // Drops the yen sign and whatever follows it in the cell: "1234円" gives "1234".
      const size_t yen = v.find("円");
      if (yen != std::string::npos) v = Trim(v.substr(0, yen));
      return v;
    };
    q.open = td("始値");
    q.high = td("高値");
    q.low = td("安値");
    if (code != 1001) {
      std::string c = line;
      if (CutPast(c, "出来高")) {
        TrimHtmlHead(c);
        std::string v = TextBefore(c, "</td>");
        // The volume ends at its unit, either 株 or 口; with neither, the whole cell is taken.
        size_t u = v.find("株");
        if (u == std::string::npos) u = v.find("口");
        if (u != std::string::npos) v.resize(u);
        q.volume = CleanNumber(v);
      }
    }
    if (q.close.empty() || q.close == "---") return QuoteVerdict::NoPrice;
    return QuoteVerdict::Ok;
  }
  // Reached when no line carried a quote marker.
  return notFound ? QuoteVerdict::NotFound : QuoteVerdict::NoPrice;
}
