/*
 * Collects the prices of one past day for the listed stocks and writes them as one day file.
 * KakoKabukaShutoku walks MeigaraList, asks the quote portal for each stock's page and turns to
 * the fallback source when the portal gives none. Each source has its own parser, but both fill a
 * HistoryRow and return a HistoryVerdict, which decides whether the stock is written, logged,
 * passed over or marked suspended. Good rows go through KakoDayLine to become comma-separated
 * lines. Code 1001 takes its volume from separate index pages.
 */
#include "prices/KakoKabuka.h"

#include <cmath>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "prices/KabukaDayFile.h"
#include "prices/KabukaGtState.h"
#include "prices/KabukaPage.h"
#include "store/ListIO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/NumCast.h"
#include "util/TextAdm.h"

namespace {

const char* const kLogFolder = "ＹａｈｏｏＤ／Ｌ/";

// Month and day carry no leading zero, as in 2024年1月5日, because the portal's page is searched for
// exactly this text. The closing 日 keeps 1日 from matching inside 11日.
std::string KanjiDate(int32_t d) {
  return std::to_string(YearOf(d)) + "年" + std::to_string(MonthOf(d)) + "月" + std::to_string(DayOf(d)) + "日";
}

std::string SlashDate(int32_t d) { return DateToYyyy(d) + "/" + DateToMm(d) + "/" + ZeroPad2(DayOf(d)); }

}  // namespace

// Works by cutting the line down from the front, so the steps must follow the order of the page:
// title, market, date, split, prices, volume. Text cut away cannot be searched again. The row is
// cleared first, so no value of an earlier stock survives an early return.
HistoryVerdict PortalHistoryParse(int32_t code, int32_t date, const std::string& firstLine, HistoryRow& r) {
  r = HistoryRow{};
  if (TitleNamesOtherCode(TitleBracket(firstLine), code, PortalSymbol(code))) return HistoryVerdict::OtherCode;
  std::string s = firstLine;
  if (s.find("<title>") != std::string::npos) CutPast(s, "<title>");
  const size_t b = s.find("【");
  if (b != std::string::npos) r.name = s.substr(0, b);
  CutTo(s, "<body>");
  if (code > 1300) {
    CutTo(s, "<div id=\"ad_");
    TrimHtmlHead(s);
    const size_t a = s.find("</span>"), sp = s.find("<span");
    // The market ends at whichever tag comes first, and both must be present; otherwise it stays
    // empty.
    r.market = a == std::string::npos || sp == std::string::npos ? std::string() : s.substr(0, std::min(a, sp));
  } else if (code == 1001 || code == 1002) {
    CutTo(s, "国内指数");
    r.market = TextBefore(s, "</h3>");
  } else if (code == 1003 || code == 1008) {
    CutTo(s, "外国為替");
    r.market = TextBefore(s, "</span>");
  }
  r.market = Trim(r.market);
  // Only the market text marks a stock suspended; a title without a name is
  // a page that says nothing about the stock.
  if (r.market == "上場停止") return HistoryVerdict::Suspended;
  if (Trim(r.name).empty()) return HistoryVerdict::NoName;
  if (s.find("日付") != std::string::npos) CutPast(s, "日付");
  if (!CutPast(s, KanjiDate(date))) return HistoryVerdict::NoDate;
  TrimHtmlHead(s);
  // A split notice may stand between the date and the prices and has to be cut away, or its cells
  // would be read as the open. The figure taken lies between the arrow and the next 株: 1株→1.5株
  // gives 1.5, stored as 1500. A figure that cannot be used leaves the split empty, and the row is
  // still read.
  if (s.rfind("分割", 0) == 0) {
    if (s.find("→") != std::string::npos) CutPast(s, "→");
    if (s.find("株") != std::string::npos) {
      double x = 0;
      int32_t factor = 0;
      // The split field is a 16-bit factor in thousandths: a figure beyond it is none.
      if (TryStrToFloat(Trim(TextBefore(s, "株")), x) && TruncToInt32(x * 1000, factor) && factor > 0 &&
          factor <= 32767)
        r.split = std::to_string(factor);
      CutPast(s, "株");
      TrimHtmlHead(s);
    }
    if (s.find("</th>") != std::string::npos) {
      CutPast(s, "</th>");
      TrimHtmlHead(s);
    }
  }
  std::string* cells[] = {&r.open, &r.high, &r.low, &r.close};
  for (std::string* c : cells) {
    // Cells not reached stay empty; a row left without a close is then refused by KakoDayLine.
    if (s.find("</span>") == std::string::npos) break;
    *c = TextBefore(s, "</span>");
    CutTo(s, "</span>");
    TrimHtmlHead(s);
  }
  // Codes up to 1008 get no volume here. KakoDayLine writes 0 for an empty one, and 1001 has its
  // own lookup in IndexHistoryGet.
  if (code > 1008 && s.find("</span>") != std::string::npos) r.volume = TextBefore(s, "</span>");
  return HistoryVerdict::Ok;
}

// Name and market come from the label line, the prices from the last line of the page alone.
// Unlike the portal parser, this one never reports NoName or Suspended.
HistoryVerdict FallbackHistoryParse(int32_t code, int32_t date, const std::vector<std::string>& lines,
                                    HistoryRow& r) {
  r = HistoryRow{};
  static const std::string kLabel = "<div class=\"stock_label\">";
  std::string rawMarket;
  for (const std::string& line : lines) {
    if (line.find(kLabel) == std::string::npos) continue;
    std::string s = line;
    CutTo(s, kLabel);
    TrimHtmlHead(s);
    rawMarket = TextBefore(s, "</div>");
    CutTo(s, "</div>");
    TrimHtmlHead(s);
    r.name = Trim(TextBefore(s, "</p>"));
  }
  std::string labelCode;
  r.market = Trim(FallbackMarket(code, rawMarket, 11, &labelCode));
  if (code > 1300 && !labelCode.empty() && labelCode != std::to_string(code)) return HistoryVerdict::OtherCode;
  // Skipped makes the caller pass over the stock without a log entry.
  if (r.market.find("名証") != std::string::npos) return HistoryVerdict::Skipped;
  std::string s = lines.empty() ? std::string() : lines.back();
  if (s.find("<table id=\"fourvalue_timeline\"") != std::string::npos) CutPast(s, "<table id=\"fourvalue_timeline\"");
  if (!CutPast(s, SlashDate(date))) return HistoryVerdict::NoDate;
  TrimHtmlHead(s);
  std::string* cells[] = {&r.open, &r.high, &r.low, &r.close};
  for (std::string* c : cells) {
    *c = TextBefore(s, "</td>");
    CutPast(s, "</td>");
    TrimHtmlHead(s);
  }
  if (code != 1001 && code != 1002) {
    // One cell between the close and the volume is passed over; 1001 and 1002 leave the volume
    // empty.
    CutPast(s, "</td>");
    TrimHtmlHead(s);
    r.volume = TextBefore(s, "</td>");
  }
  return HistoryVerdict::Ok;
}

// Returns false, leaving the line untouched, when the close is missing or when any price or a
// given volume is not accepted. A missing volume is no reason to refuse: it becomes 0. The third
// field is left empty, and the split, often empty too, comes last.
bool KakoDayLine(int32_t date, int32_t code, const HistoryRow& r, std::string& line) {
  const std::string close = CleanNumber(r.close);
  if (close.empty() || close == "---") return false;
  std::string f[4];
  const std::string* in[] = {&r.open, &r.high, &r.low, &r.close};
  for (int k = 0; k < 4; ++k)
    if (!QuotePriceField(code, *in[k], f[k])) return false;
  std::string v = CleanNumber(r.volume);
  if (v.empty() || v == "---") {
    v = "0";
  } else {
    double x = 0;
    if (!QuoteVolumeValue(v, x)) return false;
  }
  line = DateToYyyymmdd(date) + "," + std::to_string(code) + ",," + DayFieldText(r.name) + "," +
         DayFieldText(r.market) + "," + f[0] + "," + f[1] + "," + f[2] + "," + f[3] + "," + v + "," + r.split;
  return true;
}

// ---- index volume ------------------------------------------------------------------

bool IndexPageVolume(const std::vector<std::string>& lines, int32_t date, bool quoteBlock, std::string& volume) {
  // Finds the figure by counting lines from a marker, so it depends on the page's exact line
  // layout. False means the date was not found here, or its figure lies past the end of the page,
  // and the caller tries the next page.
  const std::string dateText = DateToYmdPad(date);
  auto figure = [](std::string s, bool dash) {
    TrimHtmlHead(s);
    const std::string f = TextBefore(s, "</td>");
    if (dash && f == "－") return std::string("0");
    const std::string t = CleanNumber(f);
    if (!IsNumeric(t)) return std::string("0");
    double x = 0;
    if (!TryStrToFloat(t, x)) return std::string("0");
    if (!std::isfinite(x) || x < 0 || x > QuoteVolumeMax) return std::string("0");
    // Thousands, rounded to the nearest: 1234567 becomes 1234.567, plus 0.5 is 1235.067, cut to
    // 1235.
    return std::to_string(static_cast<int64_t>(std::trunc(x * 0.001 + 0.5)));
  };
  size_t i = 0;
  const size_t n = lines.size();
  if (quoteBlock) {
    while (i < n && lines[i].find("本日") == std::string::npos) ++i;
    if (i < n) {
      const size_t t = i + 12;
      if (t < n && lines[t].find(dateText) != std::string::npos) {
        if (t + 7 < n) {
          volume = figure(lines[t + 7], false);
          return true;
        }
        return false;
      }
      i = t;  // the quote block was missed: that line goes on to the table
    }
  }
  for (; i < n; ++i) {
    if (lines[i].find("日付") == std::string::npos) continue;
    // The first date is tested 12 lines below the heading, then every 10 lines: a heading at index
    // 100 gives 112, 122, 132. The volume is 7 lines below its date. Only the first table is read,
    // since every way out of the inner loop returns.
    size_t k = i + 2;
    for (;;) {
      k += 10;
      if (k >= n) return false;
      if (lines[k].find(dateText) != std::string::npos) {
        if (k + 7 >= n) return false;
        volume = figure(lines[k + 7], true);
        return true;
      }
      if (lines[k].find("</tbody>") != std::string::npos) return false;
    }
  }
  return false;
}

// Reads page after page, ten at most, until one holds the date; only the first is searched for the
// quote block. A page that fails twice ends the search with success and the volume unchanged, so
// the price row is still kept. An error comes back only when a fetched page cannot be loaded.
platform::Status IndexHistoryGet(int32_t date, const std::string& folder, std::string& volume) {
  for (int page = 1; page <= 10; ++page) {
    const std::string path = platform::IncludeTrailingSlash(folder) + "株価日経" + std::to_string(page) + ".txt";
    const std::string url = CollectUrl(webhost::StockInfo, "/stock/kabuka?code=0000&ashi=day&page=" + std::to_string(page));
    if (url.empty()) return {};
    if (!PageFetch(url, path) && !PageFetch(url, path)) return {};
    auto loaded = PageLoad(path);
    (void)platform::DeleteFile(path);  // a page that stays is removed before the next fetch
    if (!loaded) return loaded.status();
    if (IndexPageVolume(PageLines(loaded.Value().value_or(std::string())), date, page == 1, volume)) return {};
  }
  volume = "0";
  return {};
}

// ---- the run ------------------------------------------------------------------------

platform::Status KakoKabukaShutoku(int32_t date, uint8_t& stop) {
  // `stop` becomes 1 only when RunFlag is found 0; failures come back as the status. With neither
  // source configured the run ends with success and no day file.
  const auto& o = KabukaStatus;
  for (const char* f : {"株価", "ＹａｈｏｏＤ／Ｌ"})
    if (platform::Status st = platform::ForceDirectories(DataFolder + f); !st) return st;
  KabukaJobStart();
  KabukaText(o.Left + 70, o.TextTop + 80, "過去足 " + DateToYymmdd(date) + " の株価収集");
  const bool portal = WebHostConfigured(webhost::QuotePortal);
  const bool fallback = WebHostConfigured(webhost::QuoteFallback);
  KabukaDayFilePath = DataFolder + DayFileName('Y', date);
  {
    const platform::Result<std::string> old = ExistingFile(KabukaDayFilePath);
    if (!old) return old.status();
    if (!old.Value().empty())  // a new collection never adds to an old file
      if (platform::Status st = platform::DeleteFile(old.Value()); !st) return st;
  }
  if (!portal && !fallback) {
    KabukaText(o.Left + 50, o.TextTop + 170, "株価ポータルの接続先が設定されていないため、過去株価は収集しません。");
    return {};
  }
  // Lines are held in memory and written once after the loop, so a stop or an error on the way
  // leaves no day file.
  std::vector<std::string> out;
  PagePacer pacer{500};
  std::string pagePath;
  auto dropPage = [&] { PageFileDrop(pagePath); };
  const std::string ymd = DateToYymmdd(date);
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    CurMeigaraName.clear();
    // Tested only here, so a stop takes effect at the next stock, and one made during the last
    // stock no longer prevents the write.
    if (RunFlag == 0) {
      stop = 1;
      dropPage();
      return {};  // no partial day file
    }
    MeigaraRecordType& rec = MeigaraList[i];
    if (rec.Jyotai & 8) continue;
    const int32_t code = rec.Code;
    CurMeigaraCode = code;
    const std::string symbol = PortalSymbol(code);
    if (symbol.empty()) continue;
    KabukaText(o.Left + 50, o.TextTop + 150, std::to_string(i));
    KabukaText(o.Left + 90, o.TextTop + 150, std::to_string(code));
    KabukaText(o.Left + 135, o.TextTop + 150, rec.Name.Get() + std::string(70, ' '));

    pagePath = DataFolder + "株価/" + std::to_string(code) + "txt";
    // Without a portal every stock starts as failed and goes straight to the fallback.
    bool failed = !portal;
    std::string first;
    if (portal) {
      const std::string url = CollectUrl(webhost::QuotePortal, "/quote/" + symbol + "/history?from=" +
                                                                   DateToYyyymmdd(date) + "&to=" +
                                                                   DateToYyyymmdd(date) + "&timeFrame=d");
      const platform::Result<bool> got = PortalFirstLine(url, pagePath, pacer, first);
      if (!got) return got.status();
      failed = !got.Value();
    }
    HistoryRow r;
    HistoryVerdict v;
    if (!failed) {
      v = PortalHistoryParse(code, date, first, r);
    } else {
      // Must come before pagePath is given the fallback's name, or the portal's page would stay on
      // disk.
      dropPage();
      const std::string fs = FallbackSymbol(code);
      if (fs.empty() || !fallback) continue;
      pagePath = DataFolder + "株価/" + fs + ".txt";
      // Starts as a success without content, so a failed fetch and a page that loads as nothing
      // both end in the ページ無し log entry, while a load error ends the run.
      platform::Result<std::optional<std::string>> loaded = std::optional<std::string>();
      if (PageFetch(CollectUrl(webhost::QuoteFallback, "/stock/" + fs + "/daily_bar"), pagePath)) {
        loaded = PageLoad(pagePath);
        if (!loaded) return loaded.status();
      }
      if (!loaded.Value()) {
        if (platform::Status st = CollectIrregularLog(kLogFolder, ymd, code, "ページ無し"); !st) return st;
        continue;
      }
      v = FallbackHistoryParse(code, date, PageLines(*loaded.Value()), r);
    }
    // Done before the verdict is looked at, because several of the branches below leave the pass
    // early.
    dropPage();
    CurMeigaraName = r.name;
    if (v == HistoryVerdict::Suspended) {
      // Only the portal parser gives this verdict. The bit makes the test at the head of the loop
      // pass over the stock in later runs as well.
      rec.Jyotai |= 8;  // the daily read saves the list when it ends
      continue;
    }
    if (v == HistoryVerdict::OtherCode) {
      if (platform::Status st = CollectIrregularLog(kLogFolder, ymd, code, "別銘柄のページ"); !st) return st;
    }
    if (v == HistoryVerdict::NoName || v == HistoryVerdict::NoDate) {
      const char* what = v == HistoryVerdict::NoName ? "銘柄名無し" : "期日の株価無し";
      if (platform::Status st = CollectIrregularLog(kLogFolder, ymd, code, what); !st) return st;
    }
    if (v != HistoryVerdict::Ok) continue;
    if (code == 1001) {
      WorkDate = date;
      if (platform::Status st = IndexHistoryGet(date, DataFolder + "株価/", r.volume); !st) return st;
    }
    std::string line;
    // A row that KakoDayLine refuses is left out without a log entry.
    if (KakoDayLine(date, code, r, line)) out.push_back(line);
    platform::ProcessMessages();
    KabukaText(o.Left + 780, o.TextTop + 15, TimeText(TimeOfDayNow()));
    KabukaElapsedDisp("経過時間：", 30);
  }
  platform::ProcessMessages();
  if (platform::Status st = platform::WriteTextLines(KabukaDayFilePath, out); !st)
    return platform::Status::Error("株価ファイル「" + DayFileName('Y', date) + "」を書き込めません。", st.Text());
  KabukaText(o.Left + 700, o.TextTop + 15, "終了時刻：");
  return {};
}
