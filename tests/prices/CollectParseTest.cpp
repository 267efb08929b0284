// The collectors' page parsers: page -> fields, as tables over the pages.
#include <gtest/gtest.h>

#include "HangGuard.h"
#include "PriceFixture.h"
#include "QuotePages.h"
#include "prices/KabukaPage.h"
#include "prices/KakoKabuka.h"
#include "prices/NewsKabuka.h"
#include "prices/SaishinKabuka.h"
#include "store/MeigaraDataIO.h"

using namespace prices_test;
using namespace quote_pages;

namespace {

// The prices carry thousands commas as a quote page shows them, and the day-file lines expected
// below have them taken out: "52,300" ends as 52300.
const Stock kKyokuyo{1301, "潮見(株)", "東証PRM", "4,100", "4,150", "4,080", "4,125", "52,300"};
// Fractions here show how an index is rounded to whole numbers: 32,800.55 gives 32801 and
// 33,000.50 gives 33001. The blank market is written as 国内指数 and the blank volume as 0.
const Stock kNikkei{1001, "日経平均株価", "", "32,900.10", "33,100.00", "32,800.55", "33,000.50", ""};
// Only the close is filled in. The day line uses it for open, high and low too, and keeps a rate
// in hundredths, so 148.52 appears four times as 14852.
const Stock kDollar{1003, "米ドル/円", "", "", "", "", "148.52", ""};

TEST(CollectPages, LinesEndAtCrLfOrCrLf) {
  // CR LF counts as one line end, while "\n\n" and "\r\r\n" each hold an empty line between two
  // ends. The line end after "f" closes that line and does not add an empty one.
  EXPECT_EQ(PageLines("a\r\nb\rc\nd\n\ne\r\r\nf\n"), (std::vector<std::string>{"a", "b", "c", "d", "", "e", "", "f"}));
  EXPECT_EQ(PageLines("one line"), (std::vector<std::string>{"one line"}));
  // An empty page has no lines at all, so front() must not be called on it. That is why the loop
  // below leaves it out and PageFirstLine("") has its own check.
  EXPECT_TRUE(PageLines("").empty());
  // The first line ends where PageLines ends it: a page of line feeds is not one long line.
  for (const char* page : {"x\ny\r\nz", "x\r\ny", "x\ry\nz", "x", "\nx", "x\n"}) {
    SCOPED_TRACE(page);
    // The two functions find the line end separately as far as a caller can tell, so they are held
    // against each other. "\nx" covers a page whose first line is empty: the answer is "" and not
    // "x".
    EXPECT_EQ(PageFirstLine(page), PageLines(page).front());
  }
  EXPECT_EQ(PageFirstLine("x\ny\r\nz"), "x");
  EXPECT_EQ(PageFirstLine(""), "");
  // The literal is split because "\xffc" would be read as one longer hex escape. Each bad byte
  // becomes its own question mark: one for 0xff, two for the three-byte character that is cut
  // after its second byte.
  EXPECT_EQ(Utf8Clean("ab\xff" "c\xe3\x81"), "ab?c??");
}

// No page (the site gave nothing) and a page that is there but cannot be
// read (the disk failed here) are told apart: only the second is a failure.
TEST_F(PriceStoreTest, PageLoadTellsAMissingPageFromAnUnreadableOne) {
  ASSERT_TRUE(platform::WriteWholeFile(df + "株価/1301.txt", "<html>\r\n潮見"));
  ASSERT_TRUE(platform::ForceDirectories(df + "株価/1332.txt"));  // a folder where the page goes
  const auto read = PageLoad(df + "株価/1301.txt");
  // Two levels are checked in order: the Result says whether the read worked, and the optional
  // inside says whether there was a page. Value() has a meaning here only once Ok() holds.
  ASSERT_TRUE(read.Ok());
  ASSERT_TRUE(read.Value().has_value());
  // The text comes back byte for byte, with its CR LF still in place; cutting it into lines is
  // left to PageLines.
  EXPECT_EQ(*read.Value(), "<html>\r\n潮見");
  // Nothing was written for 7203, so the load succeeds with an empty optional.
  const auto none = PageLoad(df + "株価/7203.txt");
  ASSERT_TRUE(none.Ok());
  EXPECT_FALSE(none.Value().has_value());
  const auto bad = PageLoad(df + "株価/1332.txt");
  ASSERT_FALSE(bad.Ok());
  // The message is a fixed sentence, and the path that failed is found in the detail, so a log
  // needs both to show which page it was.
  EXPECT_EQ(bad.status().Message(), "ファイルを読み込めません。");
  EXPECT_NE(bad.status().Detail().find("1332.txt"), std::string::npos) << bad.status().Detail();
}

// Each row goes through both steps the latest-price collector needs: PortalQuoteParse fills a
// QuotePage and gives a verdict, then SaishinDayLine turns the fields into a day-file line. In the
// "stop high" row the high cell holds a label and tags before its figure, and 4800 must still come
// out.
TEST(CollectPages, PortalQuotePages) {
  struct Case {
    const char* what;
    int32_t code;
    std::string page;
    QuoteVerdict verdict;
    std::string line;  // the day-file line, "" = none
  } cases[] = {
      {"stock", 1301, PortalQuote(kKyokuyo, "12/14"), QuoteVerdict::Ok,
       "20231215,1301,,潮見(株),東証PRM,4100,4150,4080,4125,52300"},
      {"index", 1001, PortalQuote(kNikkei, "12/14"), QuoteVerdict::Ok,
       "20231215,1001,,日経平均株価,国内指数,32900,33100,32801,33001,0"},
      {"exchange rate", 1003, PortalQuote(kDollar, "12/14"), QuoteVerdict::Ok,
       "20231215,1003,,米ドル/円,外国為替,14852,14852,14852,14852,0"},
      {"close ---", 1301, PortalQuote({1301, "潮見(株)", "東証PRM", "---", "---", "---", "---", "0"}, "12/14"),
       QuoteVerdict::NoPrice, ""},
      {"error page", 1301, "<html><body>指定されたページまたは銘柄は存在しません 1301</body></html>",
       QuoteVerdict::ErrorPage, ""},
      {"empty page", 1301, "", QuoteVerdict::ErrorPage, ""},
      {"page of another code", 1301, PortalQuote({1332, "シラハマ", "東証PRM", "1", "1", "1", "1", "1"}, "12/14"),
       QuoteVerdict::OtherCode, ""},
      {"stop high", 1301,
       PortalQuote({1301, "潮見(株)", "東証PRM", "4,100", "ストップ高</a><span>4,800", "4,080", "4,800", "9"}, "12/14"),
       QuoteVerdict::Ok, "20231215,1301,,潮見(株),東証PRM,4100,4800,4080,4800,9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuotePage q;
    // The parser is handed the first line alone, so the pages built for this table must carry the
    // whole quote there. An empty page arrives as "" and counts as an error page.
    EXPECT_EQ(PortalQuoteParse(c.code, PageFirstLine(c.page), q), c.verdict);
    std::string line;
    // The line is built only where the table expects Ok; && keeps SaishinDayLine from running on
    // fields that a refused page may have left half filled.
    const bool wrote = c.verdict == QuoteVerdict::Ok && SaishinDayLine(Day(2023, 12, 15), c.code, q, line);
    EXPECT_EQ(wrote ? line : "", c.line);
  }
}

// Index pages other than 1001, 1002, 1003 and 1008: no price for the
// collectors, while the chart's live quote reads them as a stock's page.
TEST(CollectPages, OtherIndexPagesHaveAPriceOnlyForTheLiveQuote) {
  for (int32_t code : {1007, 1009, 1100, 1300}) {
    SCOPED_TRACE(code);
    const std::string page = PortalQuote({code, "業種別指数", "", "1,230", "1,240", "1,220", "1,234.5", "0"}, "12/14");
    QuotePage q;
    // Called without a reader argument, the parser follows the collectors' rule. The next call
    // gives it the same page and differs only in QuoteReader::LiveQuote, so the change of verdict
    // can come from nothing else.
    EXPECT_EQ(PortalQuoteParse(code, PageFirstLine(page), q), QuoteVerdict::NoPrice);
    ASSERT_EQ(PortalQuoteParse(code, PageFirstLine(page), q, QuoteReader::LiveQuote), QuoteVerdict::Ok);
    // The fields stay text: the comma is gone but the fraction remains. Rounding belongs to the
    // day-line step, which would write 1235 for this close.
    EXPECT_EQ(q.close, "1234.5");
    EXPECT_EQ(q.open, "1230");
    EXPECT_EQ(q.high, "1240");
    EXPECT_EQ(q.low, "1220");
  }
}

// A quote page dates the previous close, not the quote itself, and gives only month and day.
// QuoteDateOf works out the quote's day from these and the day of reading, which also settles the
// year: 12/14 read on 2023/12/15 means prices of the 15th.
TEST(CollectPages, QuoteDateFromThePreviousClose) {
  int m = 0, d = 0;
  ASSERT_TRUE(PortalPrevCloseDate(PortalQuote(kKyokuyo, "12/14"), m, d));
  EXPECT_EQ(QuoteDateOf(m, d, Day(2023, 12, 15)), Day(2023, 12, 15));
  EXPECT_EQ(QuoteDateOf(12, 29, Day(2024, 1, 4)), Day(2024, 1, 4));  // across the year end
  EXPECT_EQ(QuoteDateOf(12, 14, Day(2023, 12, 16)), Day(2023, 12, 15));  // Saturday: Friday's prices
  EXPECT_FALSE(PortalPrevCloseDate(PortalQuote(kKyokuyo, "--/14"), m, d));  // no date: settles nothing
  // The right words and a date in plain text are not enough; without the markup of a quote page no
  // date is taken.
  EXPECT_FALSE(PortalPrevCloseDate("<html><body>前日終値 12/14</body></html>", m, d));
  EXPECT_TRUE(FallbackPrevCloseDate(PageLines(FallbackQuote(kKyokuyo, "12/14", "東証プライム")), m, d));
  // Month and day are joined into one number, so a single check covers both: 12 * 100 + 14 = 1214.
  EXPECT_EQ(m * 100 + d, 1214);
  EXPECT_FALSE(FallbackPrevCloseDate(PageLines(FallbackQuote(kKyokuyo, "---", "東証プライム")), m, d));
}

// The second site names the market in full, and the parser shortens it to the form the day file
// uses. A Tokyo market it has no short form for becomes plain 東証, while a Nagoya listing is
// answered with NotFound.
TEST(CollectPages, FallbackQuotePages) {
  struct Case {
    const char* what;
    std::string market;
    QuoteVerdict verdict;
    std::string written;
  } cases[] = {{"prime", "東証プライム", QuoteVerdict::Ok, "東証PRM"},
               {"standard", "東証スタンダード", QuoteVerdict::Ok, "東証STD"},
               {"growth", "東証グロース", QuoteVerdict::Ok, "東証GRT"},
               {"other Tokyo", "東証ETF", QuoteVerdict::Ok, "東証"},
               {"Nagoya", "名証メイン", QuoteVerdict::NotFound, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuotePage q;
    EXPECT_EQ(FallbackQuoteParse(1301, PageLines(FallbackQuote(kKyokuyo, "12/14", c.market)), q), c.verdict);
    // Only an accepted page has fields worth checking; the Nagoya row ends here.
    if (c.verdict != QuoteVerdict::Ok) continue;
    EXPECT_EQ(q.market, c.written);
    EXPECT_TRUE(q.changeFound);
    // The change keeps its sign as text, and changeFound tells a change that was read from one the
    // page did not give.
    EXPECT_EQ(q.change, "+25");
    std::string line;
    ASSERT_TRUE(SaishinDayLine(Day(2023, 12, 15), 1301, q, line));
    EXPECT_EQ(line, "20231215,1301,,潮見(株)," + c.written + ",4100,4150,4080,4125,52300");
  }
  QuotePage q;
  EXPECT_EQ(FallbackQuoteParse(1301, PageLines(FallbackQuote({1332, "シラハマ", "", "1", "1", "1", "1", "1"}, "12/14",
                                                              "東証プライム")),
                               q),
            QuoteVerdict::OtherCode);
  EXPECT_EQ(FallbackQuoteParse(1301, PageLines("<p>ページが見つかりませんでした。</p>"), q), QuoteVerdict::NotFound);
  // No lines at all gives NoPrice here, whereas PortalQuoteParse calls an empty page an ErrorPage.
  // Code that handles both sites has to expect either verdict.
  EXPECT_EQ(FallbackQuoteParse(1301, {}, q), QuoteVerdict::NoPrice);
}

// For a rate, the decimal point decides the scaling: "150.123" is written as 15012, but "150" has
// no point and stays 150. A stock's close is rounded instead, 1,234.5 to 1235. A volume of "" or
// "---" is written as 0, while a close that is empty or not a number stops the line.
TEST(CollectPages, DayLineValues) {
  struct Case {
    int32_t code;
    std::string close, volume, line;
  } cases[] = {
      {1301, "1,234.5", "12,300", "20231215,1301,,n,m,1,1,1,1235,12300"},
      {1003, "150.123", "", "20231215,1003,,n,m,1,1,1,15012,0"},
      {1003, "150", "---", "20231215,1003,,n,m,1,1,1,150,0"},
      {1301, "100", "1.5", "20231215,1301,,n,m,1,1,1,100,150,"},
      {1301, "abc", "1", ""},  // a price that is no number: no line
      {1301, "", "1", ""},
  };
  for (const Case& c : cases) {
    QuotePage q;
    // Open, high and low stay at a plain "1" so that a row differs only in its close and volume.
    // Having no decimal point, they come out as 1 for the rate rows as well.
    q.name = "n", q.market = "m", q.open = q.high = q.low = "1";
    q.close = c.close, q.volume = c.volume;
    std::string line;
    EXPECT_EQ(SaishinDayLine(Day(2023, 12, 15), c.code, q, line) ? line : "", c.line) << c.close;
  }
}

// What a page gives goes into the day file only as its fields hold it: a
// figure beyond them gives no line (never an overflowed one), and a name or
// market loses the control characters that would break the line.
TEST(CollectPages, DayLinesTakeOnlyWhatTheirFieldsHold) {
  // The limits are those of a signed 32-bit price: 2147483648 is one more than it holds, and the
  // rate 99999999.5 passes as it stands but not as hundredths, 9999999950. In the name, line ends
  // and the tab go while the two leading spaces stay.
  struct Case {
    const char* what;
    int32_t code;
    std::string name, close, volume;
    std::string line;  // "" = no line
  } cases[] = {
      {"plain", 1301, "潮見(株)", "4,125", "52,300", "20231215,CODE,,潮見(株),東証PRM,1,1,1,4125,52300"},
      {"line feeds in the name", 1301, "\n  潮見\r\n(株)\t", "4,125", "1", "20231215,CODE,,  潮見(株),東証PRM,1,1,1,4125,1"},
      {"close beyond the field", 1301, "n", "1e300", "1", ""},
      {"rate beyond the field", 1003, "n", "99999999.5", "", ""},
      {"close just beyond", 1301, "n", "2147483648", "1", ""},
      {"volume beyond", 1301, "n", "1", "99999999999999999999", ""},
      {"volume negative", 1301, "n", "1", "-5", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string want = c.line;
    // CODE in the expected line stands for the row's code. A row that expects no line has no CODE
    // in it, so its empty text is left as it is.
    if (const size_t p = want.find("CODE"); p != std::string::npos) want.replace(p, 4, std::to_string(c.code));
    std::string line;
    QuotePage q;
    // The market has a line feed inside it in every row, so each line that is written also proves
    // that 東証PRM comes out joined.
    q.name = c.name, q.market = "東証\nPRM", q.open = q.high = q.low = "1", q.close = c.close, q.volume = c.volume;
    EXPECT_EQ(SaishinDayLine(Day(2023, 12, 15), c.code, q, line) ? line : "", want) << "latest";
    HistoryRow r;
    r.name = c.name, r.market = "東証\nPRM", r.open = r.high = r.low = "1", r.close = c.close, r.volume = c.volume;
    // The same string serves all three writers and is emptied between them, so that nothing from
    // the writer before can be taken for this one's result.
    line.clear();
    // A past-price line has one more field at its end, the split ratio. It is empty here, which
    // leaves just the extra comma; a refused row must still give nothing, not a lone comma.
    EXPECT_EQ(KakoDayLine(Day(2023, 12, 15), c.code, r, line) ? line : "", want.empty() ? "" : want + ",") << "past";
    NewsPage n;
    n.name = c.name, n.market = "東証\nPRM", n.open = n.high = n.low = "1", n.close = c.close, n.volume = c.volume;
    line.clear();
    EXPECT_EQ(NewsDayLine(Day(2023, 12, 15), c.code, n, line) ? line : "", want) << "news";
  }
}

TEST(CollectPages, StockDetails) {
  // This test does not use the PriceStoreTest fixture, so it calls the suite's setup itself and
  // then resets the global state before filling the stock list.
  PriceStoreTest::SetUpTestSuite();
  app::ResetAllState();
  MeigaraCount = 1;
  MeigaraList[1] = MeigaraRecordType{};
  MeigaraList[1].Code = 1301;
  // A yield the page does not have, so that 2.5 further down can only come from the parse.
  MeigaraList[1].HaitouRimawari = 9.0f;
  MeigaraData = MeigaraDataRecordType{};
  QuotePage q;
  // The quote parse has to come first: it fills q.industry and q.rest, and the detail parse then
  // reads its items from q.rest.
  ASSERT_EQ(PortalQuoteParse(1301, PortalQuote(kKyokuyo, "12/14"), q), QuoteVerdict::Ok);
  EXPECT_EQ(GyosyuNumberOf(q.industry), 21);
  // The 1 is the stock's place in MeigaraList and 21 its industry number, the one just checked.
  // Results are split over two globals: yield, PER, PBR and unit go to MeigaraList[1], the other
  // figures to MeigaraData.
  MeigaraDetailParse(q.rest, 1, 21);
  EXPECT_EQ(MeigaraData.JikaSogakuBase, 45000);  // 4,500,000 millions: 45,000 億円
  EXPECT_EQ(MeigaraData.HakkoKabusu, 12345);
  EXPECT_FLOAT_EQ(MeigaraList[1].HaitouRimawari, 2.5f);
  EXPECT_FLOAT_EQ(MeigaraData.Haitou, 60.0f);
  EXPECT_FLOAT_EQ(MeigaraList[1].PER, 12.3f);
  EXPECT_FLOAT_EQ(MeigaraList[1].PBR, 1.05f);
  EXPECT_FLOAT_EQ(MeigaraData.Eps, 150.2f);
  EXPECT_EQ(MeigaraData.Bps, 2345);
  EXPECT_EQ(MeigaraList[1].Tani, 100);
  // "---": PER 0, yield kept, unit 1.
  MeigaraDetailParse("<dt>時価総額</dt><dd><span>---</span></dd><dt>発行済株式数</dt><dd><span>---</span></dd>"
                     "<dt>配当利回り</dt><dd><span>---</span></dd><dt>1株配当</dt><dd><span>---</span></dd>"
                     "<dt>PER</dt><dd><span>---</span></dd><dt>PBR</dt><dd><span>---</span></dd>"
                     "<dt>EPS</dt><dd><span>---</span></dd><dt>BPS</dt><dd><span>---</span></dd>"
                     "<dt>最低購入代金</dt><dd><span>---</span></dd><dt>単元株数</dt><dd><span>---</span></dd>",
                     1, 21);
  // Nothing was cleared between the two parses, so the 0 shows that "---" overwrites the earlier
  // 45000. The yield is the exception and still holds 2.5 from the first page.
  EXPECT_EQ(MeigaraData.JikaSogakuBase, 0);
  EXPECT_FLOAT_EQ(MeigaraList[1].HaitouRimawari, 2.5f);
  EXPECT_FLOAT_EQ(MeigaraList[1].PER, 0.0f);
  EXPECT_EQ(MeigaraList[1].Tani, 1);
  // A fund page reads its own items.
  MeigaraDetailParse("<dt>純資産総額</dt><dd><span>1,200</span></dd><dt>分配金利回り</dt><dd><span>3.1</span></dd>"
                     "<dt>1口分配金</dt><dd><span>40</span></dd><dt>売買単位</dt><dd><span>10</span></dd>",
                     1, GyosyuNumberOf("ETF"));
  // The industry number for ETF makes the parser look for the fund's labels: net assets take the
  // place of market value, in the same unit, so 1,200 millions become 12. The trading unit comes
  // from 売買単位 instead of 単元株数.
  EXPECT_EQ(MeigaraData.JikaSogakuBase, 12);
  EXPECT_FLOAT_EQ(MeigaraList[1].HaitouRimawari, 3.1f);
  EXPECT_EQ(MeigaraList[1].Tani, 10);
  // The list and the record are globals, so they are put back for the tests that run after this
  // one in the same process.
  app::ResetAllState();
}

// The page gives the market value in millions of yen; the record keeps whole
// 億円 for a small and a large company alike, and the file gives them back so.
TEST_F(PriceStoreTest, MarketValueFromTheQuotePageIsStoredIn100Millions) {
  MeigaraCount = 1;
  MeigaraList[1] = MeigaraRecordType{};
  MeigaraList[1].Code = 1301;
  // The division by 100 drops the remainder and does not round: 8,765 gives 87, and 312,345,678
  // gives 3123456.
  const struct {
    const char* page;
    int64_t oku;
  } cases[] = {
      {"8,765", 87},              // a small company: 87.65 億円
      {"99", 0},                  // below 1 億円
      {"4,500,000", 45000},       // 4.5 trillion yen
      {"312,345,678", 3123456},   // beyond the old boundary of 3,000,000 millions
      {"---", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    MeigaraData = MeigaraDataRecordType{};
    MeigaraData.Code = 1301;
    // A starting value that no row expects: if the parse left the field alone for "---" or "99",
    // 777 would show up in place of 0.
    MeigaraData.JikaSogakuBase = 777;
    MeigaraDetailParse(std::string("<dt>時価総額</dt><dd><span>") + c.page + "</span></dd>", 1, 21);
    store::SubjectHolder written;
    written.FillStock(1301);
    ASSERT_TRUE(MeigaraDataSave(written.Subject()));
    // The record is wiped between save and load, so the figure checked below must have come from
    // the file and not from memory.
    MeigaraData = MeigaraDataRecordType{};
    ASSERT_TRUE(MeigaraDataLoad(1301));
    EXPECT_EQ(JikaSogakuOku(MeigaraData), c.oku);
    // Newly stored values must not be negative, because JikaSogakuOku reads a negative one as the
    // older form and turns its sign round.
    EXPECT_GE(MeigaraData.JikaSogakuBase, 0);
  }
  // A value an older file holds negative counts 億円 of its negation.
  MeigaraData.JikaSogakuBase = -45000;
  EXPECT_EQ(JikaSogakuOku(MeigaraData), 45000);
}

TEST(CollectPages, HistoryPages) {
  struct Case {
    const char* what;
    int32_t code;
    std::string page;
    HistoryVerdict verdict;
    std::string line;
  } cases[] = {
      {"stock", 1301, PortalHistory(kKyokuyo, 2023, 12, 15), HistoryVerdict::Ok,
       "20231215,1301,,潮見(株),東証PRM,4100,4150,4080,4125,52300,"},
      {"split notice", 1301, PortalHistory({1301, "潮見(株)", "東証PRM", "2,050", "2,075", "2,040", "2,062", "104,600"}, 2023, 12, 15, "2"),
       HistoryVerdict::Ok, "20231215,1301,,潮見(株),東証PRM,2050,2075,2040,2062,104600,2000"},
      {"rate", 1003, PortalHistory({1003, "米ドル", "", "150.123", "150.5", "149.9", "150", ""}, 2023, 12, 15),
       HistoryVerdict::Ok, "20231215,1003,,米ドル,外国為替,15012,15050,14990,150,0,"},
      {"date missing", 1301, PortalHistory(kKyokuyo, 2023, 12, 14), HistoryVerdict::NoDate, ""},
      {"no name", 1301, "<html><head><title>：時系列</title></head><body></body></html>", HistoryVerdict::NoName, ""},
      {"empty page", 1301, "", HistoryVerdict::NoName, ""},
      {"suspended", 1301, PortalHistory({1301, "潮見(株)", "上場停止", "", "", "", "", ""}, 2023, 12, 15),
       HistoryVerdict::Suspended, ""},
      {"another code", 1301, PortalHistory({1332, "シラハマ", "東証PRM", "1", "1", "1", "1", "1"}, 2023, 12, 15),
       HistoryVerdict::OtherCode, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HistoryRow r;
    // The date asked for is the same in every row; the "date missing" page holds only the 14th, so
    // it gives NoDate although its name and prices are fine.
    EXPECT_EQ(PortalHistoryParse(c.code, Day(2023, 12, 15), PageFirstLine(c.page), r), c.verdict);
    std::string line;
    const bool wrote = c.verdict == HistoryVerdict::Ok && KakoDayLine(Day(2023, 12, 15), c.code, r, line);
    EXPECT_EQ(wrote ? line : "", c.line);
  }
  HistoryRow r;
  ASSERT_EQ(FallbackHistoryParse(1301, Day(2023, 12, 15), PageLines(FallbackHistory(kKyokuyo, "2023/12/15", "東証スタンダード")), r),
            HistoryVerdict::Ok);
  std::string line;
  ASSERT_TRUE(KakoDayLine(Day(2023, 12, 15), 1301, r, line));
  EXPECT_EQ(line, "20231215,1301,,潮見(株),東証STD,4100,4150,4080,4125,52300,");
  // The same kind of page as above, asked for the day before the one it lists. The market is
  // acceptable here, so the date alone decides the verdict.
  EXPECT_EQ(FallbackHistoryParse(1301, Day(2023, 12, 14), PageLines(FallbackHistory(kKyokuyo, "2023/12/15", "東証")), r),
            HistoryVerdict::NoDate);
  EXPECT_EQ(FallbackHistoryParse(1301, Day(2023, 12, 15), PageLines(FallbackHistory(kKyokuyo, "2023/12/15", "名証")), r),
            HistoryVerdict::Skipped);
}

// Volumes are cut down to thousands with rounding: 1,234,567,890 gives 1234568 and 2,000,400 gives
// 2000. The flag marks page 1, where the volume is taken from the block with the day's quote; with
// false the table of past days is searched.
TEST(CollectPages, IndexVolume) {
  const std::string today = "23/12/15";
  std::string v;
  EXPECT_TRUE(IndexPageVolume(PageLines(IndexPage(&today, "1,234,567,890", {})), Day(2023, 12, 15), true, v));
  EXPECT_EQ(v, "1234568");
  const auto page = PageLines(IndexPage(nullptr, "", {{"23/12/14", "2,000,400"}, {"23/12/13", "－"}}));
  EXPECT_TRUE(IndexPageVolume(page, Day(2023, 12, 14), false, v));
  EXPECT_EQ(v, "2000");
  EXPECT_TRUE(IndexPageVolume(page, Day(2023, 12, 13), false, v));
  // A day listed with "－" is found and has volume 0. A day that is not in the table returns false,
  // so the return value must be looked at before the text.
  EXPECT_EQ(v, "0");
  EXPECT_FALSE(IndexPageVolume(page, Day(2023, 12, 12), false, v));
  // Page 1 without the day's quote block has its table skipped.
  EXPECT_FALSE(IndexPageVolume(page, Day(2023, 12, 14), true, v));
}

TEST(CollectPages, MarketNewsPages) {
  // The open has a fraction on purpose: this path writes 2345 for 2,345.5, dropping the half,
  // where the portal's day line rounds 1,234.5 up to 1235. The market name is also written in
  // full, not shortened to 東証PRM.
  const Stock s{1301, "潮見", "東証プライム", "2,345.5", "2,400", "2,300", "2,350", "1,234,500"};
  struct Case {
    const char* what;
    std::string page;
    NewsVerdict verdict;
    std::string line;
  } cases[] = {
      {"stock", NewsCompany(s, "2023年12月15日"), NewsVerdict::Ok,
       "20231215,1301,,潮見,東証プライム,2345,2400,2300,2350,1234500"},
      {"Nagoya", NewsCompany({1301, "潮見", "名証メイン", "1", "1", "1", "1", "1"}, "2023年12月15日"), NewsVerdict::Skipped, ""},
      {"another code", NewsCompany(s, "2023年12月15日", "1332"), NewsVerdict::OtherCode, ""},
      {"no volume block", NewsCompany(s, "2023年12月15日").substr(0, NewsCompany(s, "2023年12月15日").find("<dt>売買高")),
       NewsVerdict::NoPrices, ""},
      {"empty page", "", NewsVerdict::NoPrices, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewsPage p;
    EXPECT_EQ(NewsPageParse(1301, PageLines(c.page), true, p), c.verdict);
    std::string line;
    // The condition groups as (verdict is Ok and the line was written) ? line : "". It is
    // evaluated in full before line is read, so the text compared is the finished one.
    EXPECT_EQ(c.verdict == NewsVerdict::Ok && NewsDayLine(Day(2023, 12, 15), 1301, p, line) ? line : "", c.line);
    if (c.verdict == NewsVerdict::Ok) {
      // The date comes out of the page itself, from 2023年12月15日; the parse is not told which day
      // to expect.
      EXPECT_EQ(p.date, Day(2023, 12, 15));
    }
  }
}

// The site may end its lines with CR LF, CR or LF: each page gives the same
// day-file line, and the parse always comes to an end.
TEST(CollectPages, MarketNewsPagesOfEveryLineEnd) {
  const Stock s{1301, "潮見", "東証プライム", "2,345.5", "2,400", "2,300", "2,350", "1,234,500"};
  const std::string crlf = NewsCompany(s, "2023年12月15日");
  // Takes the page apart and joins it again with the wanted line end, so the three pages differ in
  // nothing else.
  auto withEnds = [&](const std::string& end) {
    std::string page;
    for (const std::string& l : PageLines(crlf)) page += l + end;
    return page;
  };
  for (const char* end : {"\r\n", "\r", "\n"}) {
    // PrintToString shows the line end as visible escapes; the raw characters would break up the
    // trace message.
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    // Declared before the parse so that the parse runs within its lifetime, with ten seconds as
    // the limit. The loop makes a new guard for each line end.
    HangGuard guard("the market-news page parse", std::chrono::seconds(10));
    NewsPage p;
    ASSERT_EQ(NewsPageParse(1301, PageLines(withEnds(end)), true, p), NewsVerdict::Ok);
    std::string line;
    ASSERT_TRUE(NewsDayLine(Day(2023, 12, 15), 1301, p, line));
    EXPECT_EQ(line, "20231215,1301,,潮見,東証プライム,2345,2400,2300,2350,1234500");
  }
}

// The other readers of page lines: the second quote site's quote and history
// pages and the index volume table read the same with each line end.
TEST(CollectPages, LinePagesOfEveryLineEnd) {
  const std::string today = "23/12/15";
  for (const char* end : {"\r\n", "\r", "\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    // Rebuilds the page with this round's line end and splits it again, since the parsers below
    // take lines and not a whole page.
    auto lines = [&](const std::string& crlfPage) {
      std::string page;
      for (const std::string& l : PageLines(crlfPage)) page += l + end;
      return PageLines(page);
    };
    QuotePage q;
    ASSERT_EQ(FallbackQuoteParse(1301, lines(FallbackQuote(kKyokuyo, "12/14", "東証プライム")), q), QuoteVerdict::Ok);
    // The second site's close keeps its decimal place as text. It disappears only in the day line,
    // where the same stock is written as 4125.
    EXPECT_EQ(q.close, "4125.0");
    int m = 0, d = 0;
    ASSERT_TRUE(FallbackPrevCloseDate(lines(FallbackQuote(kKyokuyo, "12/14", "東証プライム")), m, d));
    EXPECT_EQ(m * 100 + d, 1214);
    HistoryRow r;
    ASSERT_EQ(FallbackHistoryParse(1301, Day(2023, 12, 15), lines(FallbackHistory(kKyokuyo, "2023/12/15", "東証")), r),
              HistoryVerdict::Ok);
    std::string v;
    EXPECT_TRUE(IndexPageVolume(lines(IndexPage(&today, "1,234,567,890", {})), Day(2023, 12, 15), true, v));
    EXPECT_EQ(v, "1234568");
    EXPECT_TRUE(IndexPageVolume(lines(IndexPage(nullptr, "", {{"23/12/14", "2,000,400"}})), Day(2023, 12, 14), false, v));
    EXPECT_EQ(v, "2000");
  }
}

// A page that ends right after a marker whose value is on the next line has
// no prices; the scan ends there instead of reading the last line again.
TEST(CollectPages, MarketNewsPageEndingAfterAMarker) {
  const Stock s{1301, "潮見", "東証プライム", "2,345", "2,400", "2,300", "2,350", "1,234,500"};
  const std::string page = NewsCompany(s, "2023年12月15日");
  for (const char* marker : {"<span class=\"m-companyCategory_text", "<dt>現在値", "<dt>始値</dt>\r\n<div",
                             "<dt>売買高</dt>\r\n<div"}) {
    SCOPED_TRACE(marker);
    const size_t at = page.find(marker);
    // Must stop the test if the marker is absent: npos plus the marker's length would wrap round,
    // and the page would be cut at some unrelated place.
    ASSERT_NE(at, std::string::npos);
    // The search for CR LF starts behind the marker, so a line end inside the marker is passed
    // over. The page then stops at the end of the marker's last line, and the line that would hold
    // the value is gone.
    const std::string cut = page.substr(0, page.find("\r\n", at + std::string(marker).size()));
    HangGuard guard("the market-news page parse", std::chrono::seconds(10));
    NewsPage p;
    // The guard above matters most here: a scan that waits for a next line must notice that there
    // is none and give NoPrices.
    EXPECT_EQ(NewsPageParse(1301, PageLines(cut), true, p), NewsVerdict::NoPrices);
  }
}

// An outage notice makes an error page, and so does a stock page that never mentions its code. The
// symbol functions return "" where a site has no page for the code: the second site has none for
// the rate 1003, so an empty symbol must be checked before it is used.
TEST(CollectPages, ErrorPagesAndSymbols) {
  EXPECT_TRUE(ErrorPageCheck(1001, "障害が発生しているため", ""));
  EXPECT_TRUE(ErrorPageCheck(1301, "<html>株価</html>", ""));  // no code on the page
  EXPECT_FALSE(ErrorPageCheck(1301, "<html>1301 株価</html>", ""));
  EXPECT_EQ(PortalSymbol(1005), "");
  EXPECT_EQ(PortalSymbol(1008), "EURJPY=X");
  EXPECT_EQ(PortalSymbol(7203), "7203.T");
  EXPECT_EQ(FallbackSymbol(1002), "KSISU1000");
  EXPECT_EQ(FallbackSymbol(1003), "");
  EXPECT_TRUE(TitleNamesOtherCode("1332", 1301, "1301.T"));
  EXPECT_FALSE(TitleNamesOtherCode("1301", 1301, "1301.T"));
  // A title without a code in it is not taken as another code's, so the pages of rates, titled by
  // name, are let through.
  EXPECT_FALSE(TitleNamesOtherCode("米ドル/円", 1003, "USDJPY=X"));
}

}  // namespace
