/*
 * Collects the newest quote of each stock from the primary portal, or from the fallback site where
 * the portal gives no page, into the Y day file, and on request refreshes the stock data records.
 * SaishinKabukaShutoku drives the run: QuotePageGet fetches and parses a page, the first date
 * found goes through SaishinDateCheck, and SaishinDayLine makes lines that are held in memory
 * until the loop is done. For details, MeigaraDataLoad, MeigaraDetailParse and MeigaraDataSave
 * work in that order on the one global MeigaraData. The shared DayFileOpened turns 1 when the date
 * is settled.
 */
#include "prices/SaishinKabuka.h"

#include <cmath>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "prices/KabukaDayFile.h"
#include "prices/KabukaGtState.h"
#include "prices/KabukaPage.h"
#include "prices/KakoKabuka.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/NumCast.h"
#include "util/TextAdm.h"

namespace {

const char* const kLogFolder = "ＹａｈｏｏＤ／Ｌ/";

// Turns "12/30" into 12 and 30; month and day are left alone on failure. The day is held to 31
// whatever the month, so 2/30 passes here and is left to EncodeDay in QuoteDateOf.
bool ReadMonthDay(const std::string& md, int& month, int& day) {
  const size_t slash = md.find('/');
  if (slash == std::string::npos) return false;
  int32_t m = 0, d = 0;
  if (!TryStrToInt(Trim(md.substr(0, slash)), m) || !TryStrToInt(Trim(md.substr(slash + 1)), d)) return false;
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  month = m;
  day = d;
  return true;
}

std::string Stripped(std::string s) {
  s = DelSubStr(s, "・");
  return Trim(s);
}

}  // namespace

// ---- pages -----------------------------------------------------------------------

bool PortalPrevCloseDate(const std::string& firstLine, int& month, int& day) {
  std::string s = firstLine;
  if (!CutPast(s, "ポートフォリオ") || !CutPast(s, "前日終値") || !CutPast(s, "<!-- -->")) return false;
  return ReadMonthDay(TextBefore(s, "<!-- -->"), month, day);
}

bool FallbackPrevCloseDate(const std::vector<std::string>& lines, int& month, int& day) {
  for (const std::string& line : lines) {
    std::string s = line;
    if (!CutPast(s, "前日終値") || !CutPast(s, "（")) continue;
    const std::string md = TextBefore(s, "）");
    if (md.empty() && s.find("）") == std::string::npos) continue;
    return md != "---" && ReadMonthDay(md, month, day);
  }
  return false;
}

// The pages show the date of the previous close, so the quote belongs to the trading day after it.
// They give no year: read in January 2025, 12/30 is taken as 30 December 2024 and not 2025. A day
// that EncodeDay answers with 0 stays 0, which the run takes as no date.
int32_t QuoteDateOf(int month, int day, int32_t today) {
  int y = YearOf(today);
  if (month == 12 && MonthOf(today) == 1) --y;
  const int32_t d = EncodeDay(y, month, day);
  return d == 0 ? 0 : NextTradingDay(d);
}

bool SaishinDayLine(int32_t quoteDate, int32_t code, const QuotePage& q, std::string& line) {
  if (q.close.empty() || q.close == "---") return false;
  std::string o, h, l, c;
  if (!QuotePriceField(code, q.open, o) || !QuotePriceField(code, q.high, h) || !QuotePriceField(code, q.low, l) ||
      !QuotePriceField(code, q.close, c))
    return false;
  std::string v = DelBlank(CleanNumber(q.volume));
  if (v.empty() || v == "---") {
    v = "0";
  } else {
    double x = 0;
    if (!QuoteVolumeValue(v, x)) return false;
    // A volume with a decimal point is stored in hundredths, rounded, with a comma behind it that
    // opens one more, empty field: "12.34" becomes "1234,". A whole volume goes in without either.
    if (v.find('.') != std::string::npos)
      v = std::to_string(static_cast<int64_t>(std::trunc(x * 100 + 0.5))) + ",";
    else
      v = std::to_string(static_cast<int64_t>(std::trunc(x)));
  }
  line = DateToYyyymmdd(quoteDate) + "," + std::to_string(code) + ",," + DayFieldText(q.name) + "," +
         DayFieldText(q.market) + "," + o + "," + h + "," + l + "," + c + "," + v;
  return true;
}

bool SaishinDateCheck(int32_t quoteDate) {
  const auto& o = KabukaStatus;
  const int32_t today = platform::Today();
  const int32_t t = platform::TimeOfDaySeconds() / 60;
  const bool details = TeisuRec.KabukaGetFlags & 2, detect = TeisuRec.KabukaGetFlags & 1;
  const std::string pad(30, ' ');
  auto at = [&](int32_t row, const std::string& text) { KabukaText(o.Left + 50, o.AreaTop + row, text + pad); };
  const std::string md = std::to_string(MonthOf(quoteDate)) + "月" + std::to_string(DayOf(quoteDate)) + "日";
  auto allowed = [&] {
    at(160, md + "の株価を取得します。");
    if (details) at(180, "銘柄基礎データーの取得も行います。");
    if (detect) at(180, "新規上場銘柄の検出取得も行います。");
    return true;
  };
  if (quoteDate == today) {
    if (t > 900) return allowed();
    if (t < 540) {
      at(140, "本日の市場立ち合いはまだ開始していません。");
      at(160, "本日の大引値の取得は、１５時３０分以降にもう一度行って下さい。");
    } else {
      at(140, "本日の市場立ち合いはまだ終了していません。");
      at(160, "本日の大引値の取得は、１５時３０分以降にもう一度行って下さい。");
      if (details) {
        at(180, "銘柄基礎データーのみの取得を行います。");
        at(200, "銘柄基礎データーを取得しない時は「終了ボタン」を押してださい。");
      } else {
        at(180, "昨日以前の株価の取得は、過去データー再読込で期日を指定してください。");
      }
    }
    return false;
  }
  // QuoteDateOf steps one trading day on from the previous close, so once a page already shows the
  // last session as that close, the result lies ahead of today and has no prices yet. False here
  // does not stop a run that collects details.
  if (quoteDate > today) {
    at(160, md + "）の株価を未だ存在しません。");
    if (details) at(180, "銘柄基礎データーの取得を行います。");
    return false;
  }
  return allowed();
}

// ---- details -------------------------------------------------------------------------

int32_t GyosyuNumberOf(const std::string& text) {
  // The first pass compares the names with the middle dots gone; the second also drops a final 業,
  // three bytes in UTF-8, from both sides. The exact pass runs first so that a full match wins
  // over a shortened one. 0 means no match, and the caller then keeps the industry already on
  // record.
  const std::string t = Stripped(text);
  if (t.empty()) return 0;
  static const int32_t numbers[] = {10, 11, 12, 13, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                                    36, 37, 38, 39, 40, 51, 52, 53, 54, 55, 56, 61, 62, 71, 72, 73, 74, 81, 91};
  for (int32_t n : numbers)
    if (Stripped(GyosyuName(n)) == t) return n;
  // "情報・通信業" and "情報・通信" name one industry
  const std::string bare = t.size() > 3 && t.compare(t.size() - 3, 3, "業") == 0 ? t.substr(0, t.size() - 3) : t;
  for (int32_t n : numbers) {
    std::string g = Stripped(GyosyuName(n));
    if (g.size() > 3 && g.compare(g.size() - 3, 3, "業") == 0) g.resize(g.size() - 3);
    if (g == bare) return n;
  }
  return 0;
}

namespace {

enum class Target { Jika, Hakko, Rimawari, Haitou, Per, Pbr, Eps, Bps, None, Tani };
struct DetailItem {
  const char* label;
  bool qualified;
  Target target;
};

// One value: false when the parse stops here.
bool DetailValue(std::string& s, const DetailItem& it, std::string& value) {
  // s is cut as it is read, so each call goes on behind the label found before, and the items must
  // be asked for in page order. False ends the whole parse in MeigaraDetailParse.
  if (!CutPast(s, it.label)) return false;
  // The label's help link, when it has one, ends before the value's cell.
  const size_t a = s.find("</a>"), cell = s.find("<span");
  if (a != std::string::npos && a < cell) CutTo(s, "</a>");
  TrimHtmlHead(s);
  if (s.find("</span>") == std::string::npos) return false;
  value = CleanNumber(TextBefore(s, "</span>"));
  if (it.qualified && (value == "(連)" || value == "(単)")) {
    CutTo(s, "</span>");
    TrimHtmlHead(s);
    if (s.find("</span>") == std::string::npos) return false;
    value = CleanNumber(TextBefore(s, "</span>"));
  }
  return true;
}

}  // namespace

// Fills MeigaraData and the list entry but saves neither. Each label is searched for behind the
// one before, so a missing label ends the parse and the fields after it keep their old values. A
// value of "---" works differently: it resets market value, share count, PER, PBR, EPS and BPS to
// 0 and the trading unit to 1, but leaves yield and dividend as they were.
void MeigaraDetailParse(const std::string& rest, int32_t listIndex, int32_t gyosyu) {
  static const DetailItem stock[] = {
      {"時価総額", false, Target::Jika}, {"発行済株式数", false, Target::Hakko}, {"配当利回り", false, Target::Rimawari},
      {"1株配当", false, Target::Haitou}, {"PER", true, Target::Per},          {"PBR", true, Target::Pbr},
      {"EPS", true, Target::Eps},        {"BPS", true, Target::Bps},           {"最低購入代金", false, Target::None},
      {"単元株数", false, Target::Tani}};
  // Funds show no earnings figures: net assets, units and distributions.
  static const DetailItem etf[] = {{"純資産総額", false, Target::Jika},
                                   {"分配金利回り", false, Target::Rimawari},
                                   {"1口分配金", false, Target::Haitou},
                                   {"売買単位", false, Target::Tani}};
  static const DetailItem reit[] = {{"時価総額", false, Target::Jika},
                                    {"発行済投資口数", false, Target::Hakko},
                                    {"分配金利回り", false, Target::Rimawari},
                                    {"1口分配金", false, Target::Haitou},
                                    {"売買単位", false, Target::Tani}};
  const DetailItem* items = stock;
  size_t n = std::size(stock);
  if (gyosyu == 12) items = etf, n = std::size(etf);
  if (gyosyu == 13) items = reit, n = std::size(reit);
  // In new-listing detection a code may have no list entry; listIndex then names no record, and
  // the list must not be written through it.
  const bool listed = listIndex >= 1 && listIndex <= MeigaraCount;
  std::string s = rest;
  for (size_t k = 0; k < n; ++k) {
    const DetailItem& it = items[k];
    std::string v;
    if (!DetailValue(s, it, v)) return;
    double x = 0;
    const bool num = v != "---" && !v.empty() && TryStrToFloat(v, x);
    switch (it.target) {
      case Target::Jika: {
        JikaSogakuSetMillions(MeigaraData, num ? x : 0);
        break;
      }
      // Kept in thousands of shares: 1234567 gives 1234.567 and is stored as 1234.
      case Target::Hakko: MeigaraData.HakkoKabusu = num ? TruncSaturateInt32(std::trunc(x) * 0.001) : 0; break;
      case Target::Rimawari:
        if (num && listed) MeigaraList[listIndex].HaitouRimawari = static_cast<float>(x);
        break;
      case Target::Haitou:
        if (num) MeigaraData.Haitou = static_cast<float>(x);
        break;
      case Target::Per:
        if (!listed) return;
        MeigaraList[listIndex].PER = num ? static_cast<float>(x) : 0.0f;
        break;
      case Target::Pbr:
        if (listed) MeigaraList[listIndex].PBR = num ? static_cast<float>(x) : 0.0f;
        break;
      case Target::Eps: MeigaraData.Eps = num ? static_cast<float>(x) : 0.0f; break;
      case Target::Bps: MeigaraData.Bps = num ? TruncSaturateInt32(x) : 0; break;
      case Target::None: break;
      case Target::Tani:
        // The field is 16 bits wide, so a unit outside 1 to 65535, or none at all, is stored as 1.
        if (listed) MeigaraList[listIndex].Tani = static_cast<uint16_t>(num && x >= 1 && x <= 65535 ? x : 1);
        break;
    }
  }
}

namespace {

// How a stock's quote page was had.
enum class QuoteGot { Page, Skip, Down };

// The stock's quote page from the primary portal or, when that is not had,
// from the fallback site; the first page with a date gives the quote date.
// Down: the portal answers with its error page (the site is down).
platform::Result<QuoteGot> QuotePageGet(int32_t code, const std::string& symbol, bool portal, bool fallback,
                                        int32_t today, PagePacer& pacer, std::string& pagePath,
                                        int32_t& quoteDate, QuotePage& q, QuoteVerdict& verdict) {
  auto dropPage = [&] { PageFileDrop(pagePath); };
  // Primary page.
  const std::string path = (code == 1003 || code == 1008) ? "/stocks/detail/?code=" + symbol : "/quote/" + symbol;
  pagePath = DataFolder + "株価/" + std::to_string(code) + ".txt";
  // A portal that is not configured counts as a failed fetch, so both cases take the fallback
  // branch below.
  bool failed = !portal;
  std::string first;
  if (portal) {
    const platform::Result<bool> got = PortalFirstLine(CollectUrl(webhost::QuotePortal, path), pagePath, pacer, first);
    if (!got) return got.status();
    failed = !got.Value();
  }
  if (!failed) {
    if (DayFileOpened == 0) {
      // An error page ends the run while the quote date is still open; later it costs just this
      // stock, whose ErrorPage verdict keeps it out of the day file.
      if (ErrorPageCheck(code, first, pagePath)) return QuoteGot::Down;
      int m = 0, d = 0;
      if (PortalPrevCloseDate(first, m, d)) quoteDate = QuoteDateOf(m, d, today);
    }
    verdict = PortalQuoteParse(code, first, q);
    if (verdict == QuoteVerdict::ErrorPage) ErrorPageCheck(code, first, pagePath);
  } else {
    // The portal's page file has to go before pagePath names the fallback one, since the caller
    // later removes just the file that pagePath names by then.
    dropPage();
    const std::string fs = FallbackSymbol(code);
    if (fs.empty() || !fallback) return QuoteGot::Skip;
    pagePath = DataFolder + "株価/" + fs + ".txt";
    (void)PageFetch(CollectUrl(webhost::QuoteFallback, "/stock/" + fs), pagePath);  // the page file tells
    auto loaded = PageLoad(pagePath);
    if (!loaded) return loaded.status();
    if (!loaded.Value()) {
      if (platform::Status st = CollectIrregularLog(kLogFolder, DateToYmdPad(quoteDate), code, "ページ無し"); !st)
        return st;
      return QuoteGot::Skip;
    }
    const std::vector<std::string> lines = PageLines(*loaded.Value());
    if (DayFileOpened == 0) {
      int m = 0, d = 0;
      if (FallbackPrevCloseDate(lines, m, d)) quoteDate = QuoteDateOf(m, d, today);
    }
    verdict = FallbackQuoteParse(code, lines, q);
    if (q.changeFound) JikaChangeText = q.change;
  }
  // The index's volume from its history page.
  if (code == 1001 && verdict == QuoteVerdict::Ok && quoteDate != 0) {
    // The history pages replace the quote page's volume for the index. They are asked by date, so
    // an index page met before any date is known keeps its own volume. The shared WorkDate moves
    // to the quote date as well.
    WorkDate = quoteDate;
    if (platform::Status st = IndexHistoryGet(quoteDate, DataFolder + "株価/", q.volume); !st) return st;
  }
  return QuoteGot::Page;
}

}  // namespace

// ---- the run ----------------------------------------------------------------------------

platform::Status SaishinKabukaShutoku(platform::Asker& ask, uint8_t& stop) {
  const auto& o = KabukaStatus;
  DayFileOpened = 0;
  if (platform::Status st = MeigaraListLoad(); !st) return st;
  for (const char* f : {"株価", "ＹａｈｏｏＤ／Ｌ", "ＮＥＷ"})
    if (platform::Status st = platform::ForceDirectories(DataFolder + f); !st) return st;
  KabukaJobStart();
  const bool portal = WebHostConfigured(webhost::QuotePortal);
  const bool fallback = WebHostConfigured(webhost::QuoteFallback);
  if (!portal && !fallback) {
    KabukaText(o.Left + 50, o.TextTop + 170, "株価ポータルの接続先が設定されていないため、最新株価は収集しません。");
    return {};
  }
  if (!portal) KabukaText(o.Left + 50, o.TextTop + 110, "株価ポータルの接続先が未設定のため、予備サイトから収集します。");
  const bool detect = TeisuRec.KabukaGetFlags & 1;
  const bool details = TeisuRec.KabukaGetFlags & 2;
  const int32_t today = platform::Today();
  int32_t quoteDate = 0;
  // DayFileOpened says that the date is settled, writeFile that prices are collected for it. The
  // two differ in a details-only run, where the first is 1 and the second stays false.
  bool writeFile = false;
  std::vector<std::string> out;
  std::vector<int32_t> codes;
  if (detect) {
    // Detection goes through 8998 codes, listed or not; 9999 stays out, being the code of the
    // list's end record.
    for (int32_t c = 1001; c <= 9998; ++c) codes.push_back(c);
  } else {
    for (int32_t i = 1; i <= MeigaraCount; ++i) codes.push_back(MeigaraList[i].Code);
  }
  PagePacer pacer{300};
  std::string pagePath;
  auto dropPage = [&] { PageFileDrop(pagePath); };
  int32_t position = 0;
  for (int32_t code : codes) {
    ++position;
    CurMeigaraName.clear();
    // The list entry of this code (also in new-listing detection).
    const int32_t idx = MeigaraIndexSearch(code);
    if (idx != MeigaraNotFound && (MeigaraList[idx].Jyotai & 8)) continue;
    if (RunFlag == 0) {
      stop = 1;
      dropPage();
      return {};  // nothing of this run is written
    }
    const std::string symbol = PortalSymbol(code);
    if (symbol.empty()) continue;
    KabukaText(o.Left + 50, o.TextTop + 150, std::to_string(position));
    KabukaText(o.Left + 90, o.TextTop + 150, std::to_string(code));
    KabukaText(o.Left + 135, o.TextTop + 150,
               (idx != MeigaraNotFound ? MeigaraList[idx].Name.Get() : std::string()) + std::string(70, ' '));
    // The record is read before the page because MeigaraDetailParse changes some fields and leaves
    // others; what it leaves must be this stock's own when the record is saved below.
    if (details)
      if (platform::Status st = MeigaraDataLoad(code); !st) return st;

    QuotePage q;
    QuoteVerdict verdict{};
    const platform::Result<QuoteGot> got =
        QuotePageGet(code, symbol, portal, fallback, today, pacer, pagePath, quoteDate, q, verdict);
    if (!got) return got.status();
    if (got.Value() == QuoteGot::Skip) continue;
    if (got.Value() == QuoteGot::Down) {
      // The site is down: the collection stops here, with no day file,
      // and the read keeps the days it has already read.
      dropPage();
      ask.Inform("株価ポータルが壊れているようです。\r\r後刻お試しください。\r一旦終了します。");
      stop = 1;
      return {};
    }
    dropPage();
    CurMeigaraName = q.name;

    // The first page with a date settles the quote date of the run.
    if (DayFileOpened == 0 && quoteDate != 0) {
      // Three ways on: an accepted date removes the old Y file and opens the collection, a refused
      // date with details asked for goes on without a day file, and a refused date without them
      // stops the run. The old file goes now and the new one is written after the loop, so a run
      // stopped in between leaves none for that date.
      if (SaishinDateCheck(quoteDate)) {
        const platform::Result<std::string> p = ExistingFile(DataFolder + DayFileName('Y', quoteDate));
        if (!p) return p.status();
        if (!p.Value().empty())  // a new collection never adds to an old file
          if (platform::Status st = platform::DeleteFile(p.Value()); !st) return st;
        writeFile = true;
        DayFileOpened = 1;
      } else if (!details) {
        stop = 1;
        return {};
      } else {
        DayFileOpened = 1;  // details only
      }
    }
    if (verdict == QuoteVerdict::OtherCode)
      if (platform::Status st = CollectIrregularLog(kLogFolder, DateToYmdPad(quoteDate), code, "別銘柄のページ"); !st)
        return st;
    std::string line;
    if (writeFile && verdict == QuoteVerdict::Ok && SaishinDayLine(quoteDate, code, q, line)) out.push_back(line);
    if (details && verdict == QuoteVerdict::Ok && q.market != "外国為替" && !(code >= 1001 && code <= 1006) &&
        code != 1008) {
      const int32_t g = GyosyuNumberOf(q.industry);
      // An unknown industry leaves the number from the record, and it is this stored number, not
      // g, that chooses the stock or fund layout in the call below.
      if (g != 0) MeigaraData.Gyosyu = static_cast<uint8_t>(g);
      MeigaraDetailParse(q.rest, idx, MeigaraData.Gyosyu);
      // the stock of this page, whose record was read above
      const store::WriteSubject page = store::RunStockSubject(code, idx != MeigaraNotFound ? MeigaraList[idx].Slot : 0);
      // Saved code by code, so records already done keep their new figures even if the run stops
      // before the day file is written.
      if (platform::Status st = MeigaraDataSave(page); !st) return st;
    }
    KabukaText(o.Left + 780, o.TextTop + 15, TimeText(TimeOfDayNow()));
    KabukaElapsedDisp("経過時間：", 30);
  }
  // Written in one go after the last code, also when no line was collected; a details-only run
  // passes it by.
  if (writeFile)
    if (platform::Status st = platform::WriteTextLines(DataFolder + DayFileName('Y', quoteDate), out); !st)
      return platform::Status::Error("株価ファイル「" + DayFileName('Y', quoteDate) + "」を書き込めません。", st.Text());
  KabukaText(o.Left + 700, o.TextTop + 15, "終了時刻：");
  KabukaText(o.Left + 50, o.TextTop + 170, "最新株価取得終了                                         ");
  return {};
}
