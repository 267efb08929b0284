#include "chart/ChartQuote.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/AppState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDrawState.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Asker.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "store/ListIO.h"
#include "store/QuotePage.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

// The change text shown with the price: a short piece of page text.
constexpr size_t kChangeTextBytes = 40;

void QuoteBarClear() {
  auto& q = BarArray[1001];
  q.Date = 0;
  q.Open = q.High = q.Low = q.Close = 0;
  q.Volume = 0;
  ChartQuoteState.QuoteCode = 0;
  JikaChangeText = "---";
}

// Codes of pages that have no quote for the chart (exchange rates and the
// browser-only indices).
bool NoQuoteCode(int32_t code) { return code >= 1003 && code <= 1008 && code != 1007; }

// Whether the price store already holds the day: its quote would count it twice.
bool DayStored(int32_t day) {
  if (LatestDataDate != 0 && day <= LatestDataDate) return true;
  return CurAshi == AshiType::Day && BarArray[1000].Date != 0 && BarArray[1000].Date >= day;
}

// The page's file removed; one that cannot be looked at stays (the next
// fetch removes it before it writes).
void RemovePage(const std::string& path) {
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (look && !look.Value().Absent()) (void)platform::DeleteFile(path);
}

// The page of the stock: the portal's first line, else (portal not set, no
// page, or its "cannot be shown now" page) the fallback site's page. False
// when neither gave a page; fails when a page came but cannot be read.
platform::Result<bool> QuotePageRead(int32_t code, const std::string& path, QuotePage& page, QuoteVerdict& verdict) {
  if (WebHostConfigured(webhost::QuotePortal)) {
    const std::string url = WebUrl(webhost::QuotePortal, "/quote/" + ChartQuoteSymbol(code));
    if (!PageFetch(url, path)) (void)PageFetch(url, path);  // the page file tells
    auto loaded = PageLoad(path);
    RemovePage(path);
    if (!loaded) return loaded.status();
    if (const auto& bytes = loaded.Value()) {
      const std::string first = PageFirstLine(*bytes);
      if (first.find(PortalUnavailableText) == std::string::npos) {
        verdict = PortalQuoteParse(code, first, page, QuoteReader::LiveQuote);
        return true;
      }
    }
  }
  const std::string symbol = FallbackSymbol(code);
  if (!WebHostConfigured(webhost::QuoteFallback) || symbol.empty()) return false;
  (void)PageFetch(WebUrl(webhost::QuoteFallback, "/stock/" + symbol), path);  // the page file tells
  auto loaded = PageLoad(path);
  RemovePage(path);
  if (!loaded) return loaded.status();
  if (!loaded.Value()) return false;
  verdict = FallbackQuoteParse(code, PageLines(*loaded.Value()), page);
  return true;
}

// Open, high, low and close of a page; false when a text is no price or the
// four do not make a bar. A missing open, high or low (no trade yet) takes the close.
bool QuoteBarRead(const QuotePage& page, KabukaBarRecordType& bar) {
  int32_t c = 0;
  if (!QuotePriceRead(page.close, c)) return false;
  auto other = [c](const std::string& text, int32_t& v) {
    const std::string t = CleanNumber(text);
    if (t.empty() || t == "---") {
      v = c;
      return true;
    }
    return QuotePriceRead(t, v);
  };
  int32_t o = 0, h = 0, l = 0;
  if (!other(page.open, o) || !other(page.high, h) || !other(page.low, l)) return false;
  if (l > std::min(o, c) || h < std::max(o, c)) return false;
  bar.Open = o;
  bar.High = h;
  bar.Low = l;
  bar.Close = c;
  return true;
}

std::string Notice(QuoteVerdict v) {
  switch (v) {
    case QuoteVerdict::OtherCode: return " 現在値:別銘柄のページ";
    case QuoteVerdict::NoPrice: return " 現在値:未取引";
    case QuoteVerdict::NotFound: return " 現在値:ページ無し";
    default: return " 現在値:ページ異常";
  }
}

// Bar 1000 takes the quote's close and its range; what it was is kept.
void Fold(const KabukaBarRecordType& q, int32_t code) {
  auto& b = BarArray[1000];
  MergeSavedClose = b.Close;
  MergeSavedHigh = b.High;
  MergeSavedLow = b.Low;
  b.Close = q.Close;
  if (q.High > b.High) b.High = q.High;
  if (q.Low < b.Low) b.Low = q.Low;
  auto& s = ChartQuoteState;
  s.Folded = true;
  s.FoldCode = code;
  s.FoldAshi = CurAshi;
  s.FoldedBar = b;
}

}  // namespace

std::string ChartQuoteSymbol(int32_t code) {
  switch (code) {
    case 1001: return "998407";
    case 1002: return "998405";
    case 1003: return "USDJPY=X";
    case 1004: return "5040469";
    case 1005: return "23337";
    case 1006: return "5040468";
    case 1008: return "EURJPY=X";
    default: return std::to_string(code);
  }
}

bool QuotePriceRead(const std::string& text, int32_t& yen) {
  const std::string t = CleanNumber(text);
  double x = 0;
  if (t.empty() || !TryStrToFloat(t, x) || !std::isfinite(x) || x <= 0 || x >= 2147483647.0) return false;
  yen = int32_t(std::trunc(x + 0.5));
  return yen > 0;
}

void KabukaJikaGet() { KabukaJikaGet(CurMeigaraCode); }

int32_t QuoteBarsCode() { return BarArray.Owner.Code != 0 ? BarArray.Owner.Code : CurMeigaraCode; }

void KabukaJikaGet(int32_t code) {
  if (code == 0 || code >= 9999) return;
  auto& s = ChartQuoteState;
  // A quote of another stock is not shown with this one.
  if (s.QuoteCode != code) QuoteBarClear();
  QuoteNotice.clear();
  QuoteFetchPending = 1;
  // Whatever the fetch finds, the next draw may fetch again.
  struct Release {
    ~Release() { QuoteFetchPending = 0; }
  } release;
  if (NoQuoteCode(code)) {
    QuoteBarClear();
    return;
  }
  const int32_t day = TradingDayOnOrBefore(platform::Today());
  if (DayStored(day)) {
    QuoteBarClear();
    return;
  }
  if (!WebHostConfigured(webhost::QuotePortal) && !WebHostConfigured(webhost::QuoteFallback)) {
    QuoteNotice = " 現在値:取得先未設定(" + std::string(WebHostsFileName) + ")";
    return;
  }
  const std::string folder = DataFolder + "株価/";
  if (!platform::ForceDirectories(folder)) {
    QuoteNotice = " 現在値:株価フォルダを作れません";
    return;
  }
  QuotePage page;
  QuoteVerdict verdict = QuoteVerdict::NoPrice;
  const platform::Result<bool> read = QuotePageRead(code, folder + std::to_string(code) + ".txt", page, verdict);
  if (!read) {
    QuoteNotice = " 現在値:ページを読み込めません";
    return;
  }
  if (!read.Value()) {
    QuoteNotice = " 現在値:ページ無し";
    return;
  }
  if (verdict == QuoteVerdict::NoPrice && CleanNumber(page.close) != "---") verdict = QuoteVerdict::ErrorPage;  // no price where the page keeps it
  if (verdict != QuoteVerdict::Ok) {
    QuoteNotice = Notice(verdict);
    return;
  }
  const std::string change = Trim(page.change);
  if (page.changeFound && change == "---") {
    QuoteNotice = Notice(QuoteVerdict::NoPrice);
    return;
  }
  KabukaBarRecordType bar{};
  if (!QuoteBarRead(page, bar)) {
    QuoteNotice = Notice(QuoteVerdict::ErrorPage);
    return;
  }
  bar.Date = static_cast<uint16_t>(day);
  auto& q = BarArray[1001];
  q.Date = bar.Date;
  q.Open = bar.Open;
  q.High = bar.High;
  q.Low = bar.Low;
  q.Close = bar.Close;
  q.Volume = 0;
  s.QuoteCode = code;
  JikaChangeText = page.changeFound ? platform::CutToSjisBytes(Utf8Clean(change), kChangeTextBytes) : std::string();
  const std::string name = Trim(page.name);
  if (!name.empty() && code == CurMeigaraCode)
    CurMeigaraName = platform::CutToSjisBytes(Utf8Clean(name), sizeof(MeigaraRecordType{}.Name.Bytes));
}

void CurrentQuoteUnfold() {
  auto& s = ChartQuoteState;
  if (s.Folded && s.FoldCode == QuoteBarsCode() && s.FoldAshi == CurAshi &&
      std::memcmp(&BarArray[1000], &s.FoldedBar, sizeof s.FoldedBar) == 0) {
    auto& b = BarArray[1000];
    b.Close = MergeSavedClose;
    b.High = MergeSavedHigh;
    b.Low = MergeSavedLow;
  }
  s.Folded = false;
  MergeSavedClose = MergeSavedHigh = MergeSavedLow = 0;
}

void CurrentQuoteMerge() {
  CurrentQuoteUnfold();
  // The bars' own stock: another window may have moved the list position
  // (and CurMeigaraCode) without these bars being read again.
  const int32_t code = QuoteBarsCode();
  KabukaJikaGet(code);
  if (ChartQuoteState.QuoteCode != code) return;  // bar 1001 holds no quote of these bars' stock
  const KabukaBarRecordType q = BarArray[1001];
  const int32_t newest = BarArray[1000].Date;
  if (q.Close == 0 || q.Date == 0 || newest == 0) return;
  if (CurAshi == AshiType::Week) {
    if (WeekLastTradingDay(newest) == WeekLastTradingDay(q.Date)) {
      Fold(q, code);
      if (ViewLastBar == 1001) ViewLastBar = 1000;
    } else if (q.Date == WeekFirstTradingDay(NextWeekBarDate(newest)) && ViewLastBar == 1000) {
      ViewLastBar = 1001;  // the first day of a new week shows as its bar
    }
  } else if (CurAshi == AshiType::Month) {
    if (MonthLastTradingDay(q.Date) == newest) {
      Fold(q, code);
      ViewLastBar = 1000;
    } else if (newest < q.Date && q.Date == MonthFirstTradingDay(q.Date) && ViewLastBar == 1000) {
      ViewLastBar = 1001;
    }
  }
}

namespace {
void PageOpen(int32_t code) {
  const std::string url = WebUrl(webhost::QuotePortal, "/quote/" + ChartQuoteSymbol(code));
  if (url.empty()) {
    platform::CommandAsker().Inform("株価ポータルの接続先が " + std::string(WebHostsFileName) +
                                    " に設定されていません。");
    return;
  }
  platform::OpenWebPage(url);
}
}  // namespace

void QuotePageOpen() { PageOpen(CurMeigaraCode); }

void ChartQuotePageOpen() { PageOpen(QuoteBarsCode()); }
