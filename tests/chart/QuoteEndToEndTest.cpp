// The live quote end to end: a price store read from day files, the chart in
// current-quote mode at a fixed time of day, the quote pages served from the
// loopback server; then the daily read of the same day.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../prices/PriceFixture.h"
#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "LoopbackServer.h"
#include "RecordingCanvas.h"
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "chart/ChartQuote.h"
#include "platform/CodePage.h"
#include "prices/KabukaGt.h"
#include "store/WebHosts.h"

namespace {

using prices_test::Day;

struct PageQuote {
  std::string name = "ミナト自動車", bracket = "7203";
  std::string open = "2,540", high = "2,575", low = "2,530", close = "2,560", time = "10:00";
};

// The portal's quote page of a stock as one line: the name in the title, the
// price after the name, the time of the price, the cells after their labels.
std::string PortalPage(const PageQuote& q) {
  std::string p = "<html><head><meta charset=\"utf-8\"><title>" + q.name + "【" + q.bracket +
                  "】：株価・株式情報 - Quote Portal</title></head><body>";
  p += "<div id=\"ad_top\"><span class=\"market\">東証PRM</span><h1>" + q.name + "</h1><span class=\"price\">" +
       q.close + "</span><span class=\"change\">+20(+0.79%)</span><time>" + q.time + "</time></div>";
  auto cell = [](const std::string& label, const std::string& v) {
    return "<dt>" + label + "<a href=\"/help\">用語</a></dt><dd><span>" + v + "</span></dd>";
  };
  p += "<dl>" + cell("始値", q.open) + cell("高値", q.high) + cell("安値", q.low) + cell("出来高", "5,000,000") + "</dl>";
  return p + "</body></html>";
}

// The fallback site's page: CR LF lines, the quote on one of them.
std::string FallbackPage() {
  return "<html>\r\n<body>\r\n<div class=\"stock_label\">7203&nbsp;&nbsp;東証プライム</div><p class=\"name\">ミナト自動車</p>"
         "<span class=\"fsm\">(+25)</span><div class=\"stock_price\">2,561<span class=\"dec\">.0</span></div><table>"
         "<tr><th>始値</th><td>2,541円</td></tr><tr><th>高値</th><td>2,576円</td></tr><tr><th>安値</th><td>2,531円</td></tr>"
         "</table>\r\n</body></html>\r\n";
}

struct Line {
  int32_t date;
  int32_t o, h, l, c;
  int64_t vol;
  // A day file as the read takes it: the index first, the last listed stock last.
  std::vector<std::string> File() const {
    const std::string d = DateToYyyymmdd(date);
    return {d + ",1001,,日経平均,国内指数,33000,33100,32900,33050,0",
            d + ",7203,,ミナト自動車,東証PRM," + std::to_string(o) + "," + std::to_string(h) + "," + std::to_string(l) +
                "," + std::to_string(c) + "," + std::to_string(vol),
            d + ",9997,,ワカバヤ,東証STD,640,650,630,645,1000"};
  }
};

class QuoteEndToEnd : public prices_test::PriceStoreTest {
 protected:
  velmora_test::LoopbackServer server;
  velmora_test::RecordingCanvas canvas{1400, 1000};
  // Dec 1 (Fri), Dec 4 (Mon), Dec 5 (Tue) read; today Wednesday Dec 6.
  std::vector<Line> stored = {{Day(2023, 12, 1), 2500, 2520, 2490, 2510, 1000000},
                              {Day(2023, 12, 4), 2510, 2530, 2500, 2525, 1100000},
                              {Day(2023, 12, 5), 2525, 2545, 2515, 2540, 1200000}};
  Line today{Day(2023, 12, 6), 2540, 2590, 2520, 2580, 1300000};

  void SetUp() override {
    PriceStoreTest::SetUp();
    WriteList({{1001, 1, "日経平均"}, {7203, 1, "ミナト自動車"}, {9997, 1, "ワカバヤ"}});
    WriteHeader(Day(2023, 11, 30), 990, 500, 1000, 100);
    for (const Line& l : stored) WriteDayFile(l.date, l.File());
    Read(Day(2023, 12, 5));
    WebHostsParse({"QuotePortal = " + server.Url(""), "QuoteFallback = " + server.Url("/fb")});
    server.Serve("/quote/7203", {200, PortalPage({}), {}, 0, -1, "text/html"});
    platform::SetFixedClock(Day(2023, 12, 6), 10, 0);
    ChartCanvas = &canvas;
    EXPECT_TRUE(MeigaraListLoad());
    CurMeigaraIndex = 2;
    CurrentQuoteMode = 1;
  }
  void TearDown() override {
    ChartCanvas = nullptr;
    PriceStoreTest::TearDown();
  }

  // The daily read up to `day`, in the evening.
  void Read(int32_t day) {
    platform::SetFixedClock(day, 18, 0);
    EXPECT_TRUE(KabukaShutokuPrepare().Ok());
    EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
    ASSERT_EQ(HiashiLastDate, day);
  }

  // Opens the chart on the stock with bars of a kind (bars loaded afresh).
  void Open(void (*select)()) {
    PrevMeigaraCode = 0;
    select();
    ASSERT_EQ(ChartDrawDone, 1);
  }

  size_t QuoteRequests() const {
    size_t n = 0;
    for (const auto& r : server.Requests())
      if (r.target == "/quote/7203") ++n;
    return n;
  }
  bool PageFileLeft() const { return platform::FileExists(df + "株価/7203.txt"); }

  // Bar of the stored ring of a kind at a position.
  KabukaBarRecordType Stored(int32_t kind, int32_t pos) const { return Bar(kind, 7203, 1, pos); }
};

TEST_F(QuoteEndToEnd, QuoteAtTenIsShownFoldedInMemoryAndTheEveningReadStoresTheDayOnce) {
  // Weekly bars: the quote goes into this week's bar.
  Open(ShuashiSelect);
  const KabukaBarRecordType week = Stored(2, 501);  // the week of Dec 4
  ASSERT_EQ(week.Date, Day(2023, 12, 8));
  const auto& q = BarArray[1001];
  EXPECT_EQ(q.Date, Day(2023, 12, 6));
  EXPECT_EQ(q.Open, 2540);
  EXPECT_EQ(q.High, 2575);
  EXPECT_EQ(q.Low, 2530);
  EXPECT_EQ(q.Close, 2560);
  EXPECT_EQ(JikaChangeText, "10:00");
  EXPECT_EQ(CurMeigaraName, "ミナト自動車");
  EXPECT_EQ(QuoteNotice, "");
  EXPECT_EQ(QuoteFetchPending, 0);
  EXPECT_FALSE(PageFileLeft());
  auto& b = BarArray[1000];
  EXPECT_EQ(b.Date, week.Date);
  EXPECT_EQ(b.Close, 2560);
  EXPECT_EQ(b.High, std::max(week.High, 2575));
  EXPECT_EQ(b.Low, std::min(week.Low, 2530));
  EXPECT_EQ(b.Volume, week.Volume);  // the quote brings no volume
  EXPECT_EQ(ViewLastBar, 1000);
  // A repaint fetches again and folds into the stored bar, not into the folded one.
  server.Serve("/quote/7203", {200, PortalPage({.high = "2,585", .close = "2,570", .time = "10:05"}), {}, 0, -1, "text/html"});
  const size_t before = QuoteRequests();
  ChartDraw();
  EXPECT_EQ(QuoteRequests(), before + 1);
  EXPECT_EQ(b.Close, 2570);
  EXPECT_EQ(b.High, std::max(week.High, 2585));
  EXPECT_EQ(MergeSavedClose, week.Close);
  EXPECT_EQ(MergeSavedHigh, week.High);
  // Switched off, the weekly bar is the stored one again.
  CurrentQuoteMode = 0;
  ChartDraw();
  EXPECT_EQ(b.Close, week.Close);
  EXPECT_EQ(b.High, week.High);
  EXPECT_EQ(b.Low, week.Low);

  // Monthly bars: the quote goes into December's bar.
  CurrentQuoteMode = 1;
  Open(TukiashiSelect);
  const KabukaBarRecordType month = Stored(3, 1);
  ASSERT_EQ(month.Date, Day(2023, 12, 29));
  EXPECT_EQ(BarArray[1000].Date, month.Date);
  EXPECT_EQ(BarArray[1000].Close, 2570);
  EXPECT_EQ(BarArray[1000].Open, month.Open);
  EXPECT_EQ(ViewLastBar, 1000);

  // Daily bars: the quote is the newest day.
  Open(HiashiSelect);
  EXPECT_EQ(ViewLastBar, 1001);
  EXPECT_EQ(BarArray[1000].Date, Day(2023, 12, 5));
  EXPECT_EQ(BarArray[1001].Date, Day(2023, 12, 6));

  // The evening read of the same day stores it once: the files never saw the fold.
  WriteDayFile(today.date, today.File());
  Read(today.date);
  for (int32_t pos = 991; pos <= 994; ++pos) {
    const KabukaBarRecordType d = Stored(1, pos);
    const Line& l = pos == 994 ? today : stored[pos - 991];
    EXPECT_EQ(d.Date, l.date) << pos;
    EXPECT_EQ(d.Close, l.c) << pos;
    EXPECT_EQ(d.Volume, float(l.vol)) << pos;
  }
  EXPECT_EQ(Stored(1, 995).Date, 0);
  const KabukaBarRecordType weekAfter = Stored(2, 501);
  EXPECT_EQ(weekAfter.Close, today.c);
  EXPECT_EQ(weekAfter.High, 2590);
  EXPECT_EQ(weekAfter.Low, 2500);
  EXPECT_EQ(weekAfter.Volume, float(1100000 + 1200000 + 1300000));
  const KabukaBarRecordType monthAfter = Stored(3, 1);
  EXPECT_EQ(monthAfter.Volume, float(1000000 + 1100000 + 1200000 + 1300000));
  EXPECT_EQ(monthAfter.Close, today.c);

  // The chart after the read: the stored day, and no quote of it beside it.
  platform::SetFixedClock(today.date, 18, 30);
  EXPECT_TRUE(MeigaraListLoad());
  CurMeigaraIndex = MeigaraIndexSearch(7203);
  const size_t requests = QuoteRequests();
  CurrentQuoteMode = 1;
  Open(HiashiSelect);
  EXPECT_EQ(QuoteRequests(), requests);  // nothing left to fetch
  int32_t shown = 0;
  for (int32_t i = 1; i <= 1001; ++i) shown += BarArray[i].Date == today.date;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(BarArray[1000].Close, today.c);
  EXPECT_EQ(BarArray[1001].Close, 0);
  Open(ShuashiSelect);
  EXPECT_EQ(BarArray[1000].Close, weekAfter.Close);
  EXPECT_EQ(BarArray[1000].High, weekAfter.High);
  EXPECT_EQ(BarArray[1000].Volume, weekAfter.Volume);
}

TEST_F(QuoteEndToEnd, PagesThatAreNoQuoteChangeNothingAndSaySo) {
  Open(HiashiSelect);
  ASSERT_EQ(BarArray[1001].Close, 2560);
  const KabukaBarRecordType quote = BarArray[1001];
  const struct {
    const char* what;
    std::string page;
    const char* notice;
  } pages[] = {
      {"error page", "<html><title>エラー</title><body>指定されたページは表示できません。</body></html>", "ページ異常"},
      {"another stock", PortalPage({.name = "ミナモグループ", .bracket = "6758"}), "別銘柄のページ"},
      {"no trade yet", PortalPage({.close = "---"}), "未取引"},
      {"changed layout", "<html><title>ミナト自動車【7203】</title><body><p>7203</p></body></html>", "ページ異常"},
      {"a price that is no number", PortalPage({.close = "2,5x0"}), "ページ異常"},
      {"a low above the close", PortalPage({.low = "2,600"}), "ページ異常"},
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.what);
    server.Serve("/quote/7203", {200, p.page, {}, 0, -1, "text/html"});
    const size_t before = QuoteRequests();
    ChartDraw();
    EXPECT_EQ(QuoteRequests(), before + 1);  // the last fetch did not block this one
    EXPECT_EQ(std::memcmp(&BarArray[1001], &quote, sizeof quote), 0);
    EXPECT_EQ(JikaChangeText, "10:00");
    EXPECT_EQ(CurMeigaraName, "ミナト自動車");
    EXPECT_EQ(QuoteFetchPending, 0);
    EXPECT_FALSE(PageFileLeft());
    // said once, in the caption of this draw
    EXPECT_NE(ChartCaption.find(p.notice), std::string::npos) << ChartCaption;
    EXPECT_EQ(ChartCaption.find("現在値:"), ChartCaption.rfind("現在値:"));
  }
  // A page that answers again brings the caption back to normal.
  server.Serve("/quote/7203", {200, PortalPage({}), {}, 0, -1, "text/html"});
  ChartDraw();
  EXPECT_EQ(ChartCaption.find("現在値:"), std::string::npos);
}

TEST_F(QuoteEndToEnd, EmptyHostFetchesNothingAndTheCaptionSaysSo) {
  WebHostsReset();
  Open(HiashiSelect);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(BarArray[1001].Close, 0);
  EXPECT_NE(ChartCaption.find("現在値:取得先未設定"), std::string::npos) << ChartCaption;
  EXPECT_EQ(QuoteFetchPending, 0);
  // the mode off: nothing said
  CurrentQuoteMode = 0;
  ChartDraw();
  EXPECT_EQ(ChartCaption.find("現在値:"), std::string::npos);
}

// A page that came but cannot be read here (a folder, not empty, where the
// page file goes) is not taken for a missing page: the caption says it, no
// box is shown.
TEST_F(QuoteEndToEnd, APageThatCannotBeReadIsSaidInTheCaption) {
  ASSERT_TRUE(platform::ForceDirectories(df + "株価/7203.txt/中"));
  velmora_test::ScriptedDialogs dialogs;
  Open(HiashiSelect);
  EXPECT_EQ(BarArray[1001].Close, 0);
  EXPECT_NE(ChartCaption.find("現在値:ページを読み込めません"), std::string::npos) << ChartCaption;
  EXPECT_EQ(ChartCaption.find("ページ無し"), std::string::npos) << ChartCaption;
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_EQ(QuoteFetchPending, 0);
}

TEST_F(QuoteEndToEnd, UnavailablePortalPageTurnsToTheFallbackSite) {
  server.Serve("/quote/7203", {200, "<html><title>ご覧になろうとしているページは現在表示できません。</title></html>"});
  server.Serve("/fb/stock/7203", {200, FallbackPage(), {}, 0, -1, "text/html"});
  Open(HiashiSelect);
  const auto& q = BarArray[1001];
  EXPECT_EQ(q.Close, 2561);
  EXPECT_EQ(q.Open, 2541);
  EXPECT_EQ(q.High, 2576);
  EXPECT_EQ(q.Low, 2531);
  EXPECT_EQ(JikaChangeText, "+25");
  EXPECT_FALSE(PageFileLeft());
}

TEST_F(QuoteEndToEnd, StopHighTakesTheValueAfterItAndALongNameIsCutOnACharacter) {
  std::string page = PortalPage({.name = std::string(30, 'A') + std::string("株式会社日本長大名称製造工業持株会社"), .high = "x"});
  // the high cell says "ストップ高" before its value
  const std::string cell = "<dd><span>x</span></dd>";
  page.replace(page.find(cell), cell.size(), "<dd><span>ストップ高</span><span>2,610</span></dd>");
  server.Serve("/quote/7203", {200, page, {}, 0, -1, "text/html"});
  Open(HiashiSelect);
  EXPECT_EQ(BarArray[1001].High, 2610);
  // The draw's caption names the stock from the list afterwards; the page's
  // name is what the fetch itself leaves.
  KabukaJikaGet();
  EXPECT_EQ(BarArray[1001].High, 2610);
  EXPECT_LE(platform::SjisLength(CurMeigaraName), 46u);
  EXPECT_EQ(CurMeigaraName.rfind(std::string(30, 'A'), 0), 0u);
  EXPECT_EQ(platform::SjisToUtf8(platform::Utf8ToSjis(CurMeigaraName)), CurMeigaraName);  // whole characters
}

// A weekly chart on the first trading day of a new week shows the quote as a
// new bar; on the second day, with last week newest, it folds nothing.
TEST_F(QuoteEndToEnd, WeeklyQuoteOfANewWeek) {
  // the store ends on Friday Dec 1
  for (const auto& [today, viewLast, folded] :
       {std::tuple{Day(2023, 12, 4), 1001, false}, std::tuple{Day(2023, 12, 5), 1000, false}}) {
    SCOPED_TRACE(DateToYmd(today));
    HiashiLastDate = LatestDataDate = Day(2023, 12, 1);
    platform::SetFixedClock(today, 10, 0);
    Open(ShuashiSelect);
    // bars as the store held them before Monday: last week's newest
    for (int32_t i = 1000; i >= 2; --i) BarArray[i] = BarArray[i - 1];
    ASSERT_EQ(BarArray[1000].Date, Day(2023, 12, 1));
    const KabukaBarRecordType lastWeek = BarArray[1000];
    ViewLastBar = 1000;
    ChartDraw();
    EXPECT_EQ(BarArray[1001].Date, today);
    EXPECT_EQ(ViewLastBar, viewLast);
    EXPECT_EQ(std::memcmp(&BarArray[1000], &lastWeek, sizeof lastWeek) == 0, !folded);
  }
}

TEST_F(QuoteEndToEnd, CodesWithoutAQuoteFetchNothing) {
  // the dollar rate as the stock in hand
  MeigaraList[1] = MeigaraRecordType{};
  MeigaraList[1].Code = 1003;
  MeigaraList[1].Slot = 3;
  CurMeigaraIndex = 1;
  Open(HiashiSelect);
  EXPECT_EQ(CurMeigaraCode, 1003);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(BarArray[1001].Date, 0);
  EXPECT_EQ(JikaChangeText, "---");
  EXPECT_EQ(QuoteFetchPending, 0);
}

// The browser page of the stock in hand: the portal's quote path with the
// page symbol; no portal set, nothing opened and the user told where to set it.
TEST_F(QuoteEndToEnd, QuotePageOpensThePortalsPageOfTheStock) {
  velmora_test::RecordingShell shell;
  velmora_test::ScriptedDialogs dialogs;
  for (const auto& [code, path] : {std::pair{7203, "/quote/7203"}, std::pair{1001, "/quote/998407"},
                                   std::pair{1003, "/quote/USDJPY=X"}}) {
    CurMeigaraCode = code;
    QuotePageOpen();
    ASSERT_FALSE(shell.opened.empty());
    EXPECT_EQ(shell.opened.back(), server.Url(path));
  }
  WebHostsReset();
  shell.opened.clear();
  QuotePageOpen();
  EXPECT_TRUE(shell.opened.empty());
  EXPECT_TRUE(dialogs.Saw("WebHosts.txt")) << testing::PrintToString(dialogs.Texts());
  EXPECT_TRUE(server.Requests().empty());  // the page goes to the browser, not through the fetch
}

// Another window quotes a stock of its own through the same fetch (the
// book's valuation sets the current code to each held stock): the chart's
// next draw still folds the quote of the stock whose bars it shows, and its
// quote page is that stock's page.
TEST_F(QuoteEndToEnd, TheChartFoldsTheQuoteOfTheStockItShows) {
  Open(ShuashiSelect);
  const KabukaBarRecordType week = Stored(2, 501);
  server.Serve("/quote/9997", {200, PortalPage({.name = "ワカバヤ", .bracket = "9997", .open = "700", .high = "990",
                                                 .low = "600", .close = "980"}),
                               {}, 0, -1, "text/html"});
  // a held stock valued as the book does it
  CurMeigaraCode = 9997;
  ChartQuoteState.QuoteCode = 0;
  KabukaJikaGet();
  ASSERT_EQ(ChartQuoteState.QuoteCode, 9997);
  ASSERT_EQ(BarArray[1001].Close, 980);
  const size_t before = QuoteRequests();
  ChartDraw();
  EXPECT_EQ(QuoteRequests(), before + 1) << "the chart's stock was not fetched";
  const auto& b = BarArray[1000];
  EXPECT_EQ(BarArray.Owner.Code, 7203);
  EXPECT_EQ(b.Close, 2560);
  EXPECT_EQ(b.High, std::max(week.High, 2575));
  EXPECT_EQ(BarArray[1001].Close, 2560);
  EXPECT_EQ(ChartQuoteState.QuoteCode, 7203);

  velmora_test::RecordingShell shell;
  ChartQuotePageOpen();
  ASSERT_FALSE(shell.opened.empty());
  EXPECT_EQ(shell.opened.back(), server.Url("/quote/7203"));
}

}  // namespace
