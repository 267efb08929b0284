/*
 * Collects one day's stock prices from a news site's company pages and turns them into the lines
 * of the N day file. NewsKabukaShutoku walks the master list, fetches each page into one work
 * file, hands its lines to NewsPageParse and the result to NewsDayLine, and keeps the finished
 * lines in memory until writeOut stores them in one go. The shared DayFileOpened stays 0 until a
 * page has shown the date asked for; before that no line is kept, and a page of another day ends
 * the run. RunFlag is looked at before each stock, so a stop takes effect between pages.
 */
#include "prices/NewsKabuka.h"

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

const char* const kLogFolder = "日経マネーＤ／Ｌ/";
constexpr int32_t kFirstEntry = 8;  // entries 1..7 are not on the site

// The number before `mark` in s, read from the end of the text before it.
bool NumberBefore(const std::string& s, const char* mark, int32_t& n, size_t& end) {
  // The first mark in s decides, and the digits must stand directly before it: for 年 in
  // "2024年5月17日" b walks back from the mark to the first 2 and n becomes 2024. Without a digit
  // there b equals p and the answer is false.
  const size_t p = s.find(mark);
  if (p == std::string::npos) return false;
  size_t b = p;
  while (b > 0 && s[b - 1] >= '0' && s[b - 1] <= '9') --b;
  end = p + std::char_traits<char>::length(mark);
  return b < p && TryStrToInt(s.substr(b, p - b), n);
}

}  // namespace

NewsVerdict NewsPageParse(int32_t code, const std::vector<std::string>& lines, bool readDate, NewsPage& p) {
  p = NewsPage{};
  p.code = std::to_string(code);
  size_t i = 0;
  const size_t n = lines.size();
  // The scan runs forward and find stays on the line it hits, so a second find may match that same
  // line, and the steps below must follow the order of the page. A marker not found leaves i at n.
  auto find = [&](const std::string& marker) {
    while (i < n && lines[i].find(marker) == std::string::npos) ++i;
    return i < n;
  };
  // The line after the current one; past the last line the scan is at its
  // end, so that every step moves on and a page always comes to an end.
  auto next = [&]() -> std::string {
    if (i + 1 >= n) {
      i = n;
      return {};
    }
    std::string s = lines[++i];
    TrimHtmlHead(s);
    return s;
  };
  // 1. the title of this code
  for (; i < n; ++i)
    if (lines[i].find("<title>") != std::string::npos && lines[i].find(p.code) != std::string::npos) break;
  if (i >= n) return NewsVerdict::NoPrices;
  // 2. the date
  if (!find("<div class=\"l-miH02_date\">")) return NewsVerdict::NoPrices;
  // The date is read before the checks that can reject the page, so even one that ends as Skipped
  // or OtherCode can settle the day of the run. With one of the three numbers missing, p.date
  // stays 0.
  if (readDate) {
    std::string s = lines[i];
    CutTo(s, "<div class=\"l-miH02_date\">");
    TrimHtmlHead(s);
    int32_t y = 0, m = 0, d = 0;
    size_t e = 0;
    if (NumberBefore(s, "年", y, e) && NumberBefore(s, "月", m, e) && NumberBefore(s, "日", d, e))
      p.date = EncodeDay(y, m, d);
  }
  // 3. the category line: its industry link names the stock's code
  while (find("<span class=\"m-companyCategory_text  a-baseLinkStyleType02\">")) {
    const std::string s = next();
    size_t link = s.find("<a href=\"/nkd/industry/?n_m_code");
    if (link == std::string::npos) link = s.find("<a href=\"/markets/company/search/gyoshu/");
    if (link != std::string::npos) {
      // Up to four bytes before the link are taken as the code, so "7203" in front of it is
      // compared with p.code. A link at the very start of the line leaves shown empty, and the
      // scan goes on to the market.
      const std::string shown = s.substr(0, std::min<size_t>(4, link));
      // The page never chooses the stock: a page of another code is skipped.
      if (!Trim(shown).empty() && Trim(shown) != p.code) return NewsVerdict::OtherCode;
      break;
    }
  }
  if (i >= n) return NewsVerdict::NoPrices;
  // 4. market
  if (!find("<span class=\"m-company_data_select_btn")) return NewsVerdict::NoPrices;
  {
    std::string s = lines[i];
    CutTo(s, "<span class=\"m-company_data_select_btn");
    TrimHtmlHead(s);
    p.market = Trim(TextBefore(s, "</span>"));
    // One of these characters anywhere in the text is enough: 東証 passes, 名証 ends the parse. The
    // name has not been read by then, so the caller shows a blank one.
    for (const char* m : {"名", "福", "札"})
      if (p.market.find(m) != std::string::npos) return NewsVerdict::Skipped;
  }
  // 5. name
  for (; i < n; ++i) {
    if (lines[i].find("<h1 class=\"m-headlineLarge_text\">") == std::string::npos) continue;
    std::string s = lines[i];
    CutTo(s, "<h1 class=\"m-headlineLarge_text\">");
    TrimHtmlHead(s);
    if (s.find("</h1>") != std::string::npos) {
      p.name = TextBefore(s, "</h1>");
      break;
    }
  }
  if (i >= n) return NewsVerdict::NoPrices;
  if (p.name == "15\n") return NewsVerdict::Skipped;
  p.name = Trim(p.name);
  // 6. close
  if (!find("現在値")) return NewsVerdict::NoPrices;
  p.close = TextBefore(next(), "</dd>");
  if (i >= n) return NewsVerdict::NoPrices;
  // 7, 8. open, high, low
  auto value = [&](const char* label, std::string& out) {
    if (!find(label) || !find("<div class=\"m-st-top_price_detail_list_value\">")) return false;
    out = TextBefore(next(), "</div>");
    return i < n;
  };
  if (!value("始値", p.open) || !value("高値", p.high) || !value("安値", p.low)) return NewsVerdict::NoPrices;
  // 9. volume
  if (!find("売買高") || !find("<div class=\"m-st-top_price_detail_list_value\">")) return NewsVerdict::NoPrices;
  p.volume = TextBefore(next(), "株</div>");
  if (i >= n) return NewsVerdict::NoPrices;
  return NewsVerdict::Ok;
}

bool NewsDayLine(int32_t date, int32_t code, const NewsPage& p, std::string& line) {
  auto price = [&](const std::string& text, std::string& out) {
    std::string t = CleanNumber(text);
    // A missing price becomes "0" and not a failure, so a stock without an open, high or low can
    // still have a line; the close is tested apart below.
    if (t == "--" || t.empty()) {
      out = "0";
      return true;
    }
    double x = 0;
    if (!TryStrToFloat(t, x) || x < 0) return false;
    // Whole numbers up to the int32 limit go on as the text they came in. Others are cut to an
    // integer: 1234.5 becomes 1234, while a rate code's 150.25 is first multiplied by 100 and
    // becomes 15025.
    const bool digits = t.find_first_not_of("0123456789") == std::string::npos;
    if (digits && x <= 2147483647.0) {
      out = t;
      return true;
    }
    // A price the bar's field cannot hold is no price.
    int32_t n = 0;
    if (!TruncToInt32(IsRateCode(code) && t.find('.') != std::string::npos ? x * 100 : x, n)) return false;
    out = std::to_string(n);
    return true;
  };
  std::string f[4];
  const std::string* in[] = {&p.open, &p.high, &p.low, &p.close};
  for (int k = 0; k < 4; ++k)
    if (!price(*in[k], f[k])) return false;
  if (f[3] == "0") return false;  // no close: no line
  std::string v = Trim(p.volume);
  if (v == "--") v = "0";
  // Commas separate the fields of the day-file line, so they have to go from the volume.
  // QuoteVolumeValue serves as a test here: x is dropped and the cleaned text itself is written.
  v = DelComma(DelSubStr(v, "株"));
  if (v.empty()) v = "0";
  double x = 0;
  if (!QuoteVolumeValue(v, x)) return false;
  line = DateToYyyymmdd(date) + "," + std::to_string(code) + ",," + DayFieldText(p.name) + "," +
         DayFieldText(p.market) + "," + f[0] + "," + f[1] + "," + f[2] + "," + f[3] + "," + v;
  return true;
}

int32_t NewsFirstCode() {
  // Reads the list in memory, which must be loaded by then. The start entry and the test of bit 8
  // match the loop in NewsKabukaShutoku, so the two must change together.
  for (int32_t i = kFirstEntry; i <= MeigaraCount; ++i)
    if ((MeigaraList[i].Jyotai & 8) == 0) return MeigaraList[i].Code;
  return 0;
}

platform::Status NewsKabukaShutoku(int32_t date, uint8_t& stop) {
  const auto& o = KabukaStatus;
  if (platform::Status st = MeigaraListLoad(); !st) return st;
  const store::WriteSubject list = store::WholeListSubject(MeigaraListPath());
  DayFileOpened = 0;
  for (const char* f : {"株価", "日経マネーＤ／Ｌ"})
    if (platform::Status st = platform::ForceDirectories(DataFolder + f); !st) return st;
  KabukaJobStart();
  const std::string dayPath = DataFolder + DayFileName('N', date);
  KabukaDayFilePath = dayPath;
  if (!WebHostConfigured(webhost::MarketNews)) {
    KabukaText(o.Left + 70, o.TextTop + 70, "市況ニュースの接続先が設定されていないため、日経マネー株価は収集しません。");
    return {};
  }
  KabukaText(o.Left + 70, o.TextTop + 70, "インターネット接続まで暫くお待ち下さい。" + std::string(20, ' '));
  std::vector<std::string> out;
  auto writeOut = [&]() -> platform::Status {
    if (platform::Status st = platform::WriteTextLines(dayPath, out); !st)
      return platform::Status::Error("株価ファイル「" + DayFileName('N', date) + "」を書き込めません。", st.Text());
    return {};
  };
  const std::string page = DataFolder + "株価/ZDayStock.txt";
  int32_t count = 0;
  std::string lastLine;
  for (int32_t i = kFirstEntry; i <= MeigaraCount; ++i) {
    if (RunFlag == 0) {
      stop = 1;
      return writeOut();  // the lines so far stay
    }
    const MeigaraRecordType& rec = MeigaraList[i];
    if (rec.Jyotai & 8) continue;
    const int32_t code = rec.Code;
    const std::string url = CollectUrl(webhost::MarketNews, "/markets/company/?scode=" + std::to_string(code));
    if (!PageFetch(url, page) && !PageFetch(url, page)) {
      if (platform::Status st = CollectIrregularLog(kLogFolder, lastLine, code, "ＤｏｗｎＬｏａｄファイル無し"); !st)
        return st;
      continue;
    }
    KabukaBlank(o.Left + 70, o.TextTop + 70, 90);
    auto loaded = PageLoad(page);
    (void)platform::DeleteFile(page);  // a page that stays is removed before the next fetch
    if (!loaded) return loaded.status();
    const std::string bytes = loaded.Value().value_or(std::string());
    NewsPage p;
    const NewsVerdict v = NewsPageParse(code, PageLines(bytes), DayFileOpened == 0, p);
    // Once DayFileOpened is 1 the parser leaves p.date at 0, so the day is settled once per run
    // and later pages are taken to show the same one.
    if (DayFileOpened == 0 && p.date != 0) {
      if (p.date != date) {
        // The site shows another day: nothing of this run is kept.
        stop = 1;
        // No line can have been collected yet, since lines need DayFileOpened at 1; what is
        // removed is an earlier file for the date asked for.
        const platform::Result<std::string> old = ExistingFile(dayPath);
        if (!old) return old.status();
        if (!old.Value().empty())  // a new collection never adds to an old file
          if (platform::Status st = platform::DeleteFile(old.Value()); !st) return st;
        KabukaText(o.Left + 70, o.TextTop + 90,
                   "日経マネーの株価は" + DateToYmd(p.date) + "のものです。" + DateToYmd(date) + "の株価は収集できません。");
        return {};
      }
      DayFileOpened = 1;
    }
    CurMeigaraName = p.name;
    ++count;
    KabukaText(o.Left + 50, o.TextTop + 100, std::to_string(count) + std::string(70, ' '));
    KabukaText(o.Left + 90, o.TextTop + 100, std::to_string(code));
    KabukaText(o.Left + 135, o.TextTop + 100, p.name + std::string(70, ' '));
    if (v == NewsVerdict::OtherCode) {
      if (platform::Status st = CollectIrregularLog(kLogFolder, lastLine, code, "別銘柄のページ"); !st) return st;
    }
    std::string line;
    if (v == NewsVerdict::Ok && DayFileOpened == 1 && NewsDayLine(date, code, p, line)) {
      out.push_back(line);
      lastLine = line;
      platform::ProcessMessages();
    }
    KabukaText(o.Left + 700, o.TextTop + 15, "現在時刻：");
    KabukaText(o.Left + 780, o.TextTop + 15, TimeText(TimeOfDayNow()));
    KabukaElapsedDisp("経過時間：", 30);
  }
  // Reached when the whole list has been walked. If the list cannot be saved, the run returns
  // before the day file is written.
  if (platform::Status st = MeigaraListSave(list); !st) return st;
  if (platform::Status st = writeOut(); !st) return st;
  KabukaText(o.Left + 700, o.TextTop + 15, "終了時刻：");
  return {};
}
