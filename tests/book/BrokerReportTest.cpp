// The broker's trade-report text: full-width numbers, dates and fee rows,
// the reader on saved report texts, and the posting into a book on disk
// with its questions, links, check log and the move into the report folder.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>

#include "BookFixture.h"
#include "FileHelpers.h"
#include "book/BrokerReport.h"
#include "book/BrokerReportPost.h"
#include "platform/CodePage.h"
#include "util/DateCalc.h"

using namespace book_test;

namespace {

// A failed read is recorded with EXPECT and not ASSERT, because ASSERT can only stand in a
// function returning void. The test is then marked failed but goes on with whatever lines came
// back.
std::vector<std::string> FixtureLines(const std::string& name) {
  std::vector<std::string> lines;
  platform::Status st = platform::ReadTextLines(velmora_test::FixturePath("book/" + name), lines);
  EXPECT_TRUE(st) << st.Text();
  return lines;
}

// ---- numbers, dates, fee rows ---------------------------------------------------

TEST(BrokerReportText, FullWidthNumbers) {
  // One ok flag serves both readers, so a text must be taken or refused by both. For "２５０．５" the
  // first gives 250, dropping the fraction, and the second 25050, the value in hundredths; 1.235
  // makes 123.5 hundredths and so 124.
  struct Case {
    const char* text;
    bool ok;
    int32_t value, value100;
  } cases[] = {
      {"１，２３４", true, 1234, 123400},
      {"－５００", true, -500, -50000},
      {"２５０．５", true, 250, 25050},
      {"２５０．００", true, 250, 25000},
      {"１．２３５", true, 1, 124},  // the third decimal rounds
      {"　　３０円", true, 30, 3000},
      {"ＡＢＣ", false, 0, 0},
      {"", false, 0, 0},
      {"123", false, 0, 0},  // half-width digits are not the report's numbers
  };
  for (const Case& c : cases) {
    platform::Result<int32_t> v = ZenkakuToInt(c.text);
    platform::Result<int32_t> v100 = ZenkakuToInt100(c.text);
    EXPECT_EQ(c.ok, v.Ok()) << c.text;
    EXPECT_EQ(c.ok, v100.Ok()) << c.text;
    // Value() is read only when both results hold one, so a wrong refusal shows up as a failed Ok
    // check above and nothing more.
    if (c.ok && v.Ok() && v100.Ok()) {
      EXPECT_EQ(c.value, v.Value()) << c.text;
      EXPECT_EQ(c.value100, v100.Value()) << c.text;
    }
  }
}

TEST(BrokerReportText, KanjiDates) {
  // Blanks before a one-digit month and half-width digits are both accepted. The refused texts are
  // a day that is not in the calendar, a date without its day, and date characters without
  // numbers.
  struct Case {
    const char* text;
    int32_t day;  // 0: refused
  } cases[] = {
      {"２０２４年　３月１５日", EncodeDay(2024, 3, 15)},
      {"2024年12月1日", EncodeDay(2024, 12, 1)},
      {"２０２４年　２月３０日", 0},
      {"２０２４年　３月", 0},
      {"令和年月日", 0},
  };
  for (const Case& c : cases) {
    platform::Result<int32_t> d = KanjiDateToDay(c.text);
    // The expected day doubles as the flag: 0 demands a refusal, any other value a success.
    EXPECT_EQ(c.day != 0, d.Ok()) << c.text;
    if (d.Ok()) {
      EXPECT_EQ(c.day, d.Value()) << c.text;
    }
  }
  // The cut works with text directly on both sides of the date and keeps the full-width blank
  // inside it, so the result can go to KanjiDateToDay as it is. Without a date the result is
  // empty.
  EXPECT_EQ("２０２４年　３月１５日", KanjiDateCut("売　決済２０２４年　３月１５日　東証"));
  EXPECT_EQ("", KanjiDateCut("日付なし"));
}

// A fee row of right-aligned amounts ending at the given cells.
std::string Row(std::initializer_list<std::pair<int, std::string>> cells) {
  std::string s;
  // Each end is counted from the end of the cell before it, not from the start of the row. {10,
  // "５００"} and {10, "５０"} give 7 blanks and 3 characters, then 8 blanks and 2 characters: 20 in
  // all.
  for (const auto& [end, text] : cells) {
    // Shift-JIS length is in bytes and a full-width character takes two, so half of it is the
    // number of cells. The texts must therefore be wholly full-width. A text wider than its end
    // gets no blanks.
    const int width = static_cast<int>(platform::SjisLength(text) / 2);
    for (int k = 0; k < end - width; ++k) s += "　";
    s += text;
  }
  return s;
}

TEST(BrokerReportText, FeeRowEndCells) {
  // The expected row lists the end cells E, the amounts A and the field count. An end is measured
  // from the previous field, as Row builds it, so two amounts in 10-wide columns give 10 and 10.
  // Words without a number still make a field: the six characters of "最終弁済期日" give E1 6 and amount
  // 0.
  struct Case {
    std::string line;
    int fields;
    FeeRowType want;
  } cases[] = {
      {Row({{10, "５００"}, {10, "５０"}}), 2, {{10, 10, 0, 0}, {500, 50, 0, 0}, 2}},
      {Row({{10, "１，２００"}, {4, "０"}}), 2, {{10, 4, 0, 0}, {1200, 0, 0, 0}, 2}},
      {Row({{9, "３００"}, {10, "２０"}, {4, "０"}, {7, "４０"}}), 4, {{9, 10, 4, 7}, {300, 20, 0, 40}, 4}},
      {Row({{4, "１０"}, {10, "２５"}}), 2, {{4, 10, 0, 0}, {10, 25, 0, 0}, 2}},
      {"　　　　　　　５００", 1, {{10, 0, 0, 0}, {500, 0, 0, 0}, 1}},
      {"最終弁済期日", 1, {{6, 0, 0, 0}, {0, 0, 0, 0}, 1}},
      {"", 0, {}},
  };
  for (const Case& c : cases) {
    const FeeRowType r = BaibaiReportFeeRowSplit(c.line);
    EXPECT_EQ(c.fields, r.Fields) << c.line;
    // All four places are compared, not just the filled ones, so the places past the last field
    // have to stay 0.
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(c.want.E[k], r.E[k]) << c.line << " E" << k + 1;
      EXPECT_EQ(c.want.A[k], r.A[k]) << c.line << " A" << k + 1;
    }
  }
}

TEST(BrokerReportText, SafeNames) {
  // Each dot, slash, backslash, colon and control character in these cases turns into one
  // underscore, so "../../" becomes six of them. Kanji and letters pass unchanged.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"本口座", "本口座"},
      {"../../etc", "______etc"},
      {"a/b\\c:d", "a_b_c_d"},
      {"tab\there", "tab_here"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, BrokerSafeName(c.in)) << c.in;
}

// ---- the reader -------------------------------------------------------------------

struct CapturedReport {
  // Trades are kept in the order the reader posts them, and the tests below pick them by that
  // position.
  std::vector<BaibaiReportState> trades;
  std::vector<BaibaiCashEntry> cash;
  std::vector<std::string> asked;
};

// Runs the reader with a sink that records instead of booking. Every question gets the same
// answer, and Post and Cash report success, so nothing on the sink's side stops the reading early.
CapturedReport ReadReport(const std::string& name, bool answer = true) {
  CapturedReport c;
  BaibaiReportSink sink;
  sink.Confirm = [&](const std::string& t) {
    c.asked.push_back(t);
    return answer;
  };
  sink.Post = [&](BaibaiReportState& s) {
    // The reader hands over its state by reference; the copy taken here keeps the trade as it was
    // at this moment, whatever the reader does with the state afterwards.
    c.trades.push_back(s);
    return platform::Status();
  };
  sink.Cash = [&](const BaibaiCashEntry& e, const BaibaiReportState&) {
    c.cash.push_back(e);
    return platform::Status();
  };
  BaibaiReportState s;
  platform::Status st = BaibaiReportRead(FixtureLines(name), sink, s);
  EXPECT_TRUE(st) << st.Text();
  return c;
}

// The four blocks differ in where their fees belong. An opening's commission goes into the Kesai
// fields, a closing with two commission rows fills both the Sikake and the Kesai fields, and a
// closing with one row fills only the Sikake fields.
TEST(BrokerReportReader, MarginTradesAndTheirFeeTables) {
  const CapturedReport c = ReadReport("report_margin.txt");
  ASSERT_EQ(4u, c.trades.size());
  EXPECT_EQ("「銘柄：１３０１ 極洋水産」の取引報告書データーを読込みます。", c.asked[0]);
  EXPECT_EQ("「銘柄：１３０２ 東和水産」の取引報告書データーを読込みます。", c.asked[1]);  // code at the name's end

  const BaibaiReportState& open = c.trades[0];  // a new long position: its own fees, no question
  EXPECT_EQ(1301, open.Code);
  EXPECT_EQ(tama::ShinyoKai, open.Kind);
  EXPECT_EQ("買　新規", open.LineKind);
  EXPECT_EQ(EncodeDay(2024, 3, 15), open.OpenDate);
  EXPECT_EQ(1000, open.OpenShares);
  // Prices are held in hundredths of a yen, so 25050 is 250.50 yen; share counts and fees are
  // plain numbers.
  EXPECT_EQ(25050, open.OpenPrice);
  EXPECT_EQ(3, open.FeeRows);
  EXPECT_EQ(500, open.KesaiTesuryo);
  EXPECT_EQ(50, open.KesaiSyohiZei);
  EXPECT_EQ("信用新規分", open.DataLabel);

  const BaibaiReportState& shortOpen = c.trades[1];
  EXPECT_EQ(tama::ShinyoUri, shortOpen.Kind);
  EXPECT_EQ("東和水産", shortOpen.Name);
  EXPECT_EQ(120000, shortOpen.OpenPrice);

  const BaibaiReportState& sell = c.trades[2];  // two commission rows: the opening's and its own
  EXPECT_EQ(tama::KaraKaiUriUme, sell.Kind);
  EXPECT_EQ("売　決済", sell.SettleWord);
  EXPECT_EQ(EncodeDay(2024, 4, 10), sell.TradeDate);
  EXPECT_EQ(1000, sell.Shares);
  EXPECT_EQ(26000, sell.Price);
  EXPECT_EQ(3, sell.FeeRows);
  // This is the same 500 and 50 that the first trade carries as its own fee. The posting relies on
  // such a match to find the opening a closing belongs to.
  EXPECT_EQ(500, sell.SikakeTesuryo);
  EXPECT_EQ(50, sell.SikakeSyohiZei);
  EXPECT_EQ(600, sell.KesaiTesuryo);
  EXPECT_EQ(60, sell.KesaiSyohiZei);
  EXPECT_EQ(1200, sell.Kinri);  // the interest row (E1 10, E2 4)
  EXPECT_EQ("申告分離", sell.TaxClass);

  const BaibaiReportState& cover = c.trades[3];  // one commission row: the fee question's case
  EXPECT_EQ(tama::KaraUriKaiUme, cover.Kind);
  EXPECT_EQ(1, cover.FeeRows);
  EXPECT_EQ(700, cover.SikakeTesuryo);
  // The single row was taken as the opening's commission, which leaves the closing's own at 0.
  // Whether that is right is what the fee question asks at the posting.
  EXPECT_EQ(0, cover.KesaiTesuryo);
  EXPECT_EQ(30, cover.GyakuHibu);
  EXPECT_EQ(25, cover.Kasikabu);
  EXPECT_EQ("特定口座", cover.TaxClass);
}

TEST(BrokerReportReader, TakingDeliveryTakesTheOpeningPriceAndNoTaxClass) {
  const CapturedReport c = ReadReport("report_genbiki.txt");
  ASSERT_EQ(2u, c.trades.size());
  // The delivery is the second trade of the text; the count asserted above keeps this index in
  // range.
  const BaibaiReportState& g = c.trades[1];
  EXPECT_EQ(tama::GenbikiShinaUke, g.Kind);
  EXPECT_EQ(60000, g.Price);
  EXPECT_EQ(200, g.Shares);
  EXPECT_EQ(300, g.Kinri);
  EXPECT_EQ("", g.TaxClass);
}

// One text carries all the kinds that are not margin trades. The trades, the dividend and the
// adjustments come through Post, while the statement's money entries come through Cash and are
// counted apart: 5 and 4.
TEST(BrokerReportReader, CashTradesDividendsAdjustmentsAndTheStatement) {
  const CapturedReport c = ReadReport("report_cash.txt");
  ASSERT_EQ(5u, c.trades.size());
  const BaibaiReportState& buy = c.trades[0];  // one fee number: tax 0
  EXPECT_EQ(tama::GenbutsuKai, buy.Kind);
  EXPECT_EQ(1302, buy.Code);
  EXPECT_EQ("東和水産", buy.Name);
  EXPECT_EQ(EncodeDay(2024, 5, 1), buy.TradeDate);
  EXPECT_EQ(100, buy.Shares);
  EXPECT_EQ(150000, buy.Price);
  EXPECT_EQ(500, buy.KesaiTesuryo);
  EXPECT_EQ(0, buy.KesaiSyohiZei);
  EXPECT_EQ("特定", buy.TaxClass);
  const BaibaiReportState& sale = c.trades[1];  // the name after the tax-class line
  EXPECT_EQ(tama::GenbutsuUri, sale.Kind);
  EXPECT_EQ("南洋食品", sale.Name);
  EXPECT_EQ(80050, sale.Price);
  EXPECT_EQ(400, sale.KesaiTesuryo);
  EXPECT_EQ(40, sale.KesaiSyohiZei);

  const BaibaiReportState& div = c.trades[2];  // a dividend as a hand entry books it
  EXPECT_EQ(tama::Haitou, div.Kind);
  EXPECT_EQ(1332, div.Code);
  EXPECT_EQ(EncodeDay(2024, 6, 20), div.TradeDate);
  // A dividend has no shares; its whole amount stands in the price, in hundredths: 300000 is 3,000
  // yen.
  EXPECT_EQ(300000, div.Price);
  EXPECT_EQ(0, div.Shares);

  const BaibaiReportState& paid = c.trades[3];  // adjustments: paid positive, received negative
  EXPECT_EQ(tama::HaitouChosei, paid.Kind);
  EXPECT_EQ("配当調整支払", paid.LineKind);
  EXPECT_EQ(1301, paid.Code);
  // The sign carries the direction, since both adjustments have the same Kind: 1000000 is 10,000
  // yen paid, and -500000 is 5,000 yen received.
  EXPECT_EQ(1000000, paid.Price);
  EXPECT_EQ(EncodeDay(2024, 3, 28), paid.TradeDate);
  EXPECT_EQ(tama::HaitouChosei, c.trades[4].Kind);
  EXPECT_EQ(-500000, c.trades[4].Price);

  // the statement; "【信用取引】" ends the import: the cash report after it is not read
  ASSERT_EQ(4u, c.cash.size());
  struct Want {
    int32_t date, code, amount;
    const char* name;
  } want[] = {{EncodeDay(2024, 6, 3), 600, 100000, "信用保証差入"},
              {EncodeDay(2024, 6, 10), 400, 50000, "ＦＵＮＤ預入"},
              {EncodeDay(2024, 6, 12), 100, 200000, "元金元入"},
              {EncodeDay(2024, 6, 15), 101, 30000, "元金引出"}};
  // The entries must arrive in the order of the statement, because each is compared with the
  // expected one at the same place.
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(want[k].date, c.cash[k].Date) << k;
    EXPECT_EQ(want[k].code, c.cash[k].Code) << k;
    EXPECT_EQ(want[k].amount, c.cash[k].Amount) << k;
    EXPECT_EQ(want[k].name, c.cash[k].Name) << k;
  }
}

TEST(BrokerReportReader, NoSkipsTheBlockAndABadNumberEndsTheReading) {
  const CapturedReport c = ReadReport("report_margin.txt", false);
  // A No skips only its own block: all four questions are still asked, though none of the trades
  // is posted.
  EXPECT_TRUE(c.trades.empty());
  EXPECT_EQ(4u, c.asked.size());

  BaibaiReportSink sink;
  sink.Confirm = [](const std::string&) { return true; };
  int posted = 0;
  sink.Post = [&](BaibaiReportState&) {
    ++posted;
    return platform::Status();
  };
  BaibaiReportState s;
  // The lines are given directly, without a file. The trade line has month 13 and day 40, which is
  // no date, so the reader must return a failure and not post a half-read trade.
  const std::vector<std::string> bad = {"信用取引　取引報告書　データ・ジ作成日：２０２４年　３月１５日", "山田　様",
                                        "２０２４年　３月１５日", "極洋水産　１３０１ 東証",
                                        "買　新規２０２４年１３月４０日　東証　１００　２５０　２５，０００"};
  EXPECT_FALSE(BaibaiReportRead(bad, sink, s));
  EXPECT_EQ(0, posted);
}

// ---- posting into a book on disk ---------------------------------------------------

// A scripted user: Yes/No answers in order, every text recorded.
struct User {
  // Answers are used up from the front, so a script has to follow the exact order of the
  // questions, the import's own confirmation first.
  std::deque<bool> answers;
  std::vector<std::string> asked, told;
  int feeViews = 0, dupeViews = 0;
  // The callbacks hold a pointer to this User, so it has to outlive the import or the poster that
  // was given the result.
  BaibaiPostUi Ui() {
    BaibaiPostUi ui;
    ui.Confirm = [this](const std::string& t) {
      asked.push_back(t);
      // A question beyond the script fails the test but is still answered, with No. Taking the
      // front of an empty deque would be undefined.
      EXPECT_FALSE(answers.empty()) << "unexpected question: " << t;
      if (answers.empty()) return false;
      const bool a = answers.front();
      answers.pop_front();
      return a;
    };
    ui.Inform = [this](const std::string& t) { told.push_back(t); };
    ui.FeeView = [this](const BaibaiReportState&) { ++feeViews; };
    ui.DupeView = [this](const BaibaiReportState&, int32_t) { ++dupeViews; };
    return ui;
  }
};

// Both sides of every link name each other with the same count; no gaps.
void ExpectReportLinksSound() {
  // Slots count from 1. Each record is checked twice, first its KesaiNo links with KesaiVol, then
  // its Ref links with RefVol.
  for (int32_t k = 1; k <= TamaRecCount; ++k) {
    const TamaRecordType& r = TamaRec(k);
    for (int pass = 0; pass < 2; ++pass) {
      const int32_t* ids = pass ? r.Ref : r.KesaiNo;
      const int32_t* vols = pass ? r.RefVol : r.KesaiVol;
      bool gap = false;
      for (int n = 0; n < 4; ++n) {
        // Id 0 marks a free place, which must have count 0. Links fill from the front, so once a
        // free place was seen, a later id is a hole.
        if (ids[n] == 0) {
          gap = true;
          EXPECT_EQ(0, vols[n]) << "line " << k;
          continue;
        }
        EXPECT_FALSE(gap) << "line " << k << " has a hole before link " << n + 1;
        // Links hold entry numbers, not positions, so each goes through Slot before the record is
        // read. The ASSERT below leaves this helper, not the test that called it.
        const int32_t p = Slot(ids[n]);
        ASSERT_GT(p, 0) << "line " << k << " names a missing entry " << ids[n];
        const TamaRecordType& o = TamaRec(p);
        int found = 0;
        // The partner may name this entry in either table, so both are searched. Exactly one place
        // must match in number and count: 0 means a one-sided link, 2 a doubled one.
        for (int m = 0; m < 4; ++m) {
          if (o.KesaiNo[m] == r.Pstn && o.KesaiVol[m] == vols[n]) ++found;
          if (o.Ref[m] == r.Pstn && o.RefVol[m] == vols[n]) ++found;
        }
        EXPECT_EQ(1, found) << "line " << k << " link " << n + 1 << " to " << ids[n];
      }
    }
  }
}

class BrokerReportPosting : public ::testing::Test {
 protected:
  // The book lives in globals, so each test starts by resetting them. The data folder, clock and
  // account are in place before the load, and the inbox is made inside the temporary folder.
  void SetUp() override {
    app::ResetAllState();
    f_ = std::make_unique<DataFolderFixture>();
    // The check log's path is built from a day, and the tests ask for the log of 2024-07-01, so
    // the clock has to stand on that date.
    platform::SetFixedClock(EncodeDay(2024, 7, 1));
    CurAccountNo = 1;
    ASSERT_TRUE(TamaLoad());
    // The closing slash is needed, because file names are appended to inbox_ directly.
    inbox_ = f_->dir.path() + "/inbox/";
    ASSERT_TRUE(platform::ForceDirectories(inbox_));
  }
  // An import may move its text away, so each test works on a copy and the fixture stays in place.
  // The bytes are copied unread, which keeps their encoding; the new name is the one the report
  // folder should later show.
  std::string Copy(const std::string& fixture, const std::string& as) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(velmora_test::FixturePath("book/" + fixture), bytes));
    EXPECT_TRUE(platform::WriteWholeFile(inbox_ + as, bytes));
    return inbox_ + as;
  }
  platform::Result<BaibaiImportOutcome> Import(const std::string& path, User& u) {
    return BaibaiReportImport(path, BookShown(), "本口座", u.Ui());
  }
  // Held by pointer so that a test can change to a fresh data folder halfway through.
  std::unique_ptr<DataFolderFixture> f_;
  std::string inbox_;
};

TEST_F(BrokerReportPosting, MarginReportPostsLinksSavesAndMovesTheFiles) {
  const std::string path = Copy("report_margin.txt", "信用取引報告書0410.txt");
  // The PDF has the same name as the text apart from its ending; that is how the import finds it
  // and moves it along.
  ASSERT_TRUE(platform::WriteWholeFile(inbox_ + "信用取引報告書0410.pdf", "%PDF"));
  User u;
  // confirm, four blocks, the fee question of the short cover: No (as read)
  u.answers = {true, true, true, true, true, false};
  platform::Result<BaibaiImportOutcome> r = Import(path, u);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(4, r.Value().Posted);
  EXPECT_EQ(1, u.feeViews);
  EXPECT_EQ("手数料データーを入れ替えますか？（ＹＥＳ：入換え、ＮＯ：そのまま）", u.asked[5]);

  // what was saved is what the book holds
  const std::string book = TamaFilePath;
  // Loading again replaces the records in memory with those on disk, so all checks below are on
  // what was really saved.
  ASSERT_TRUE(TamaLoad());
  ASSERT_EQ(4, TamaRecCount);
  const TamaRecordType& open = TamaRec(Slot(1));
  EXPECT_EQ(1301, open.Code);
  EXPECT_EQ(1, open.Kubun);
  EXPECT_EQ(500, open.Tesuryo);
  // Only this one bit is checked; the other bits of Origin are left open.
  EXPECT_EQ(0x80, open.Origin & 0x80);
  EXPECT_EQ(1, open.Kotei);
  ASSERT_GE(open.YakujoDate, EncodeDay(2019, 7, 16));
  EXPECT_EQ(AddTradingDays(open.YakujoDate, 2), open.UkewatashiDate);  // two trading days since 2019-07-16
  // The closings are looked up by kind, as their position in the book is not taken for granted.
  // Each of the two kinds occurs once in this report.
  int32_t sellSlot = 0, coverSlot = 0;
  for (int32_t k = 1; k <= TamaRecCount; ++k) {
    if (TamaRec(k).Kubun == tama::KaraKaiUriUme) sellSlot = k;
    if (TamaRec(k).Kubun == tama::KaraUriKaiUme) coverSlot = k;
  }
  ASSERT_GT(sellSlot, 0);
  ASSERT_GT(coverSlot, 0);
  const TamaRecordType& sell = TamaRec(sellSlot);
  EXPECT_EQ(600, sell.Tesuryo);
  EXPECT_EQ(60, sell.Shohizei);
  EXPECT_EQ(1200, sell.Kinri);
  EXPECT_EQ(1, sell.KubunFlag);  // 申告分離
  EXPECT_EQ(open.Pstn, sell.KesaiNo[0]);
  EXPECT_EQ(1000, sell.KesaiVol[0]);
  const TamaRecordType& cover = TamaRec(coverSlot);
  // The text gave 30 and 25 for the two charges and no interest, so the one booked field holds 0 +
  // 30 + 25 = 55.
  EXPECT_EQ(55, cover.Kinri);  // interest + lending fee + premium
  EXPECT_EQ(0, cover.KubunFlag);
  EXPECT_NE(0, cover.KesaiNo[0]);  // fees left as read: the opening's fees found it
  EXPECT_EQ(500, cover.KesaiVol[0]);
  ExpectReportLinksSound();

  // the check log: the fee question's record, byte for byte
  std::string log;
  ASSERT_TRUE(platform::ReadWholeFile(BaibaiCheckLogPath("本口座", EncodeDay(2024, 7, 1)), log));
  // The whole file is compared, so this also shows that the three trades without a fee question
  // wrote nothing to the log. The log is Shift-JIS with CRLF line ends.
  EXPECT_EQ(platform::Utf8ToSjis("信用決済分\r\n"
                                 "1302 : 東和水産 : 2024年4月11日\r\n"
                                 "建玉（売）　: ,　仕掛手数料 700,　仕掛消費税 70\r\n"
                                 "買　決済 : ,　約定手数料 0,　約定消費税 0\r\n"
                                 " \r\n"),
            log);

  // the text and its PDF in the account's report folder, the inbox empty
  const std::string folder = BaibaiReportFolder("本口座");
  EXPECT_TRUE(r.Value().TextMoved);
  EXPECT_TRUE(r.Value().PdfMoved);
  EXPECT_TRUE(platform::FileExists(folder + "信用取引報告書0410.txt"));
  EXPECT_TRUE(platform::FileExists(folder + "信用取引報告書0410.pdf"));
  EXPECT_FALSE(platform::FileExists(path));
  EXPECT_EQ(book, TamaFilePath);
}

TEST_F(BrokerReportPosting, AReimportFindsEveryEntryAndAddsNoSecondLink) {
  User first;
  first.answers = {true, true, true, true, true, false};
  ASSERT_TRUE(Import(Copy("report_margin.txt", "a.txt"), first));
  // The records are copied out before the second import, which writes into the same book. Slot k
  // is found at before[k - 1].
  std::vector<TamaRecordType> before(&TamaRec(1), &TamaRec(1) + TamaRecCount);

  // Ten answers are needed: 1 for the import, 2 for each of the first three blocks and 3 for the
  // short cover.
  User again;
  // confirm; each block: read it, then Yes to overwrite (the short cover asks its fee question first)
  again.answers = {true, true, true, true, true, true, true, true, false, true};
  platform::Result<BaibaiImportOutcome> r = Import(Copy("report_margin.txt", "a.txt"), again);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(4, again.dupeViews);
  EXPECT_EQ(4, TamaRecCount);
  for (int32_t k = 1; k <= TamaRecCount; ++k) {
    EXPECT_EQ(before[k - 1].Pstn, TamaRec(k).Pstn);
    for (int n = 0; n < 4; ++n) {
      // Overwriting an entry must neither lose its link nor add the same one again, so numbers and
      // counts are compared place by place.
      EXPECT_EQ(before[k - 1].KesaiNo[n], TamaRec(k).KesaiNo[n]) << k;
      EXPECT_EQ(before[k - 1].KesaiVol[n], TamaRec(k).KesaiVol[n]) << k;
    }
  }
  ExpectReportLinksSound();
  // the second text is not moved over the first
  EXPECT_FALSE(r.Value().TextMoved);
  EXPECT_TRUE(platform::FileExists(inbox_ + "a.txt"));
  // Question 0 is the import and 1 the first block, so 2 is the first block's duplicate question.
  const std::string q = again.asked[2];
  EXPECT_NE(std::string::npos, q.find("鞘番号:未設定 の同じ記帳が既にあります。")) << q;
  EXPECT_NE(std::string::npos, q.find("データーを上書きしますか？（ＹＥＳ：上書き更新、ＮＯ：新規記帳）"));
}

TEST_F(BrokerReportPosting, TwoIdenticalTradesWarnThenAskAndNoPostsASecondEntry) {
  User u;
  // Cash trades are read without a question. The first of the twins is posted silently, and the
  // second then finds it in the book, which is why two answers are enough.
  u.answers = {true, false};  // confirm; the duplicate question: No (a new entry)
  platform::Result<BaibaiImportOutcome> r = Import(Copy("report_twice.txt", "twice.txt"), u);
  ASSERT_TRUE(r) << r.status().Text();
  ASSERT_EQ(1u, u.told.size());
  EXPECT_EQ("1302, 東和水産, 1500円, 100株,  買, \r\r同じ銘柄・株価・株数・売買区分の売買が複数あります。\r\r"
            "売買報告書を確認してください。",
            u.told[0]);
  EXPECT_EQ(2, TamaRecCount);
  // A No makes a real second entry, so the two must have different entry numbers.
  EXPECT_NE(TamaRec(1).Pstn, TamaRec(2).Pstn);
  std::string log;
  ASSERT_TRUE(platform::ReadWholeFile(BaibaiCheckLogPath("本口座", EncodeDay(2024, 7, 1)), log));
  EXPECT_EQ(platform::Utf8ToSjis("現物分1302 : 東和水産 : 2024年5月1日既存重複データー有り\r\n \r\n"), log);
}

TEST_F(BrokerReportPosting, EachYesSwapsTheFeesAgainAndTheLogKeepsTheLast) {
  User u;
  // confirm, four blocks, then Yes, Yes, No: swapped twice, back as read
  u.answers = {true, true, true, true, true, true, true, false};
  ASSERT_TRUE(Import(Copy("report_margin.txt", "b.txt"), u));
  // The fees are shown before each of the three questions, so the user sees the result of every
  // swap.
  EXPECT_EQ(3, u.feeViews);
  EXPECT_EQ("データーを入れ替えますか？（ＹＥＳ：入換え、ＮＯ：そのまま）", u.asked[6]);
  std::string log;
  ASSERT_TRUE(platform::ReadWholeFile(BaibaiCheckLogPath("本口座", EncodeDay(2024, 7, 1)), log));
  // Two swaps cancel each other, so the 700 is back on the opening's side, as it was read.
  EXPECT_NE(std::string::npos, log.find(platform::Utf8ToSjis("仕掛手数料 700")));

  User once;
  once.answers = {true, true, true, true, true, true, false};  // one Yes: swapped
  // The second half needs an empty book, or the trades of the first import would bring up
  // duplicate questions that the script has no answers for. It therefore repeats the steps of
  // SetUp.
  app::ResetAllState();
  f_ = std::make_unique<DataFolderFixture>();
  platform::SetFixedClock(EncodeDay(2024, 7, 1));
  CurAccountNo = 1;
  ASSERT_TRUE(TamaLoad());
  inbox_ = f_->dir.path() + "/inbox/";
  ASSERT_TRUE(platform::ForceDirectories(inbox_));
  ASSERT_TRUE(Import(Copy("report_margin.txt", "c.txt"), once));
  ASSERT_TRUE(platform::ReadWholeFile(BaibaiCheckLogPath("本口座", EncodeDay(2024, 7, 1)), log));
  // One swap moves the 700 and its tax of 70 from the opening's side to the closing's own, leaving
  // 0 and 0 behind.
  EXPECT_NE(std::string::npos, log.find(platform::Utf8ToSjis("仕掛手数料 0,　仕掛消費税 0")));
  EXPECT_NE(std::string::npos, log.find(platform::Utf8ToSjis("約定手数料 700,　約定消費税 70")));
  // swapped fees no longer match the opening's: posted without a link, nothing one-sided
  ExpectReportLinksSound();
}

TEST_F(BrokerReportPosting, DividendsAdjustmentsAndCashReachTheLedgerWithTheirSigns) {
  User u;
  u.answers = {true, true, true, true};  // confirm; the dividend; two adjustments (cash trades ask nothing)
  platform::Result<BaibaiImportOutcome> r = Import(Copy("report_cash.txt", "株式取引報告書.txt"), u);
  ASSERT_TRUE(r) << r.status().Text();
  // Nine entries: the 5 trades and the 4 money entries of the statement.
  EXPECT_EQ(9, TamaRecCount);
  int32_t div = 0, paid = 0, recv = 0;
  for (int32_t k = 1; k <= TamaRecCount; ++k) {
    const TamaRecordType& e = TamaRec(k);
    if (e.Kubun == tama::Haitou) div = k;
    // Paid and received adjustments share one kind, and only the sign of the price tells them
    // apart.
    if (e.Kubun == tama::HaitouChosei && e.Kabuka > 0) paid = k;
    if (e.Kubun == tama::HaitouChosei && e.Kabuka < 0) recv = k;
  }
  ASSERT_GT(div, 0);
  ASSERT_GT(paid, 0);
  ASSERT_GT(recv, 0);
  // A dividend settles on its own day, while the paid adjustment below settles two trading days
  // later, like a trade.
  EXPECT_EQ(TamaRec(div).YakujoDate, TamaRec(div).UkewatashiDate);
  ASSERT_GE(TamaRec(paid).YakujoDate, EncodeDay(2019, 7, 16));
  EXPECT_EQ(AddTradingDays(TamaRec(paid).YakujoDate, 2), TamaRec(paid).UkewatashiDate);
  // the cash report after "【信用取引】" was not read: nothing of 2024-07-01
  for (int32_t k = 1; k <= TamaRecCount; ++k) EXPECT_NE(EncodeDay(2024, 7, 1), TamaRec(k).YakujoDate);
  // "株式" names the moved file from its kind on
  EXPECT_TRUE(platform::FileExists(BaibaiReportFolder("本口座") + "株式取引報告書.txt"));

  // a second import finds the money entries too: all answered No -> doubled, Yes -> kept
  User again;
  // confirm; two cash trades' duplicates; the dividend and two adjustments, each read and a duplicate;
  // the four money entries' duplicates: every duplicate overwritten
  again.answers = std::deque<bool>(13, true);
  // The 13 answers are 1 for the import, 2 for the cash trades, 6 for the dividend and adjustments
  // at two each, and 4 for the money entries.
  ASSERT_TRUE(Import(Copy("report_cash.txt", "x.txt"), again));
  EXPECT_EQ(9, TamaRecCount);
  EXPECT_EQ(9, again.dupeViews);
}

TEST_F(BrokerReportPosting, AReceivedAdjustmentRaisesCashAndAPaidOneLowersIt) {
  User u;
  // The poster is used directly, without a report text, so only the booking and the sums are under
  // test.
  BaibaiReportPoster poster(u.Ui(), "本口座", BookShown());
  struct Item {
    const char* kind;
    uint8_t book;
    int32_t price;
  } items[] = {{"株式等配当金", tama::Haitou, 300000},        // a dividend of 3,000 yen
               {"配当落調整", tama::HaitouChosei, 1000000},   // an adjustment paid, 10,000 yen
               {"配当落調整", tama::HaitouChosei, -500000}};  // one received, 5,000 yen
  // Each item gets a day of its own, 28 to 30 March. The user has no answers scripted, so any
  // question at the posting would fail the test.
  int32_t day = EncodeDay(2024, 3, 28);
  for (const Item& it : items) {
    BaibaiReportState s;
    s.ReportKind = it.kind;
    s.Kind = it.book;
    s.Code = 1301;
    s.Name = "極洋水産";
    s.TradeDate = day++;
    s.Price = it.price;
    ASSERT_TRUE(poster.Post(s));
  }
  ASSERT_EQ(3, TamaRecCount);
  TamaGrid.FixedRows = 1;
  // The totals are cleared first because the line calculation adds each entry to them.
  TamaTotalsClear();
  int row = 0;
  for (int32_t k = 1; k <= TamaRecCount; ++k) TamaLineCalc(1, k, row);
  // The prices are in hundredths and the cash total in yen, so the sum comes to -2,000.
  EXPECT_EQ(3000 - 10000 + 5000, TamaTotals.TamaGenkin);
}

// A reported trade the book cannot hold (a code beyond the stocks, no date,
// a negative fee) is refused at its posting, the book file unchanged.
TEST_F(BrokerReportPosting, ATradeTheBookCannotHoldIsNotPosted) {
  User u;
  BaibaiReportPoster poster(u.Ui(), "本口座", BookShown());
  // The empty book is saved first, so that there is a file whose bytes can be compared after each
  // refusal.
  ASSERT_TRUE(BookSave());
  const std::string before = book_test::ReadAll(TamaFilePath);
  // Each case spoils one field and leaves the others valid, so the message must name that very
  // field; says is the part of the message to look for.
  const struct {
    const char* what;
    int32_t code, date, fee;
    const char* says;
  } cases[] = {
      {"code 12000", 12000, EncodeDay(2024, 3, 28), 500, "12000"},
      {"no date", 1301, 0, 500, "約定日がありません"},
      {"a negative fee", 1301, EncodeDay(2024, 3, 28), -500, "手数料"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BaibaiReportState s;
    s.ReportKind = "現物取引";
    s.Kind = tama::GenbutsuKai;
    s.Code = c.code;
    s.Name = "極洋水産";
    s.TradeDate = c.date;
    s.Price = 50000;
    s.Shares = 100;
    s.KesaiTesuryo = c.fee;
    const platform::Status st = poster.Post(s);
    ASSERT_FALSE(st);
    EXPECT_NE(st.Text().find(c.says), std::string::npos) << st.Text();
    // The refused trade must not stay in memory either, where a later save would write it out.
    EXPECT_EQ(0, TamaRecCount);
    EXPECT_EQ(before, book_test::ReadAll(TamaFilePath));
  }
}

TEST_F(BrokerReportPosting, NotATextFileOrNoReadsNothing) {
  User u;
  // This file is never created. The ending alone leads to the message, before any question is
  // asked, and the import still returns success.
  platform::Result<BaibaiImportOutcome> r = Import(inbox_ + "report.pdf", u);
  ASSERT_TRUE(r);
  ASSERT_EQ(1u, u.told.size());
  EXPECT_EQ("読み込むＦＩＬＥはＴＥＸＴ ＦＩＬＥです。", u.told[0]);
  u.answers = {false};
  ASSERT_TRUE(Import(Copy("report_margin.txt", "n.txt"), u));
  EXPECT_EQ(0, TamaRecCount);
  // After a No to the import the text stays in the inbox.
  EXPECT_TRUE(platform::FileExists(inbox_ + "n.txt"));
}

TEST_F(BrokerReportPosting, AnAccountNameCannotLeaveTheReportFolder) {
  User u;
  u.answers = {true, true, true, true, true, false};
  // The account name goes into the folder's path. Its leading "../../" turns into six underscores,
  // so the folder stays one level below the report folder.
  platform::Result<BaibaiImportOutcome> r =
      BaibaiReportImport(Copy("report_margin.txt", "m.txt"), BookShown(), "../../外", u.Ui());
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_TRUE(platform::FileExists(DataFolder + "玉帳原稿/______外/m.txt"));
  EXPECT_FALSE(platform::FileExists(f_->dir.path() + "/外/m.txt"));
}

// A trade whose shares read 0 (a margin opening, a cash trade) is not posted
// as a trade of no shares: it is told with the blocks that cannot be posted,
// and the text stays where it is.
TEST_F(BrokerReportPosting, ATradeOfZeroSharesIsToldAndNotPosted) {
  // The margin case needs a second answer because its block is asked about before reading; the
  // cash trade is read without a question.
  const struct {
    const char* what;
    std::string text;
    std::deque<bool> answers;
    const char* code;
  } cases[] = {
      {"margin opening",
       "信用取引　取引報告書　データ・ジ信用新規分作成日：２０２４年　３月１５日\r\n"
       "山田　太郎　様\r\n"
       "２０２４年　３月１５日\r\n"
       "極洋水産　１３０１ 東証\r\n"
       "買　新規２０２４年　３月１５日　東証　０　２５０．５　０\r\n"
       "約定金額等\r\n",
       {true, true},
       "1301"},
      {"cash trade",
       "株式　取引報告書　データ・ジ現物分作成日：２０２４年　５月　１日\r\n"
       "山田　太郎　様\r\n"
       "２０２４年　５月　１日\r\n"
       "東和水産\r\n"
       "０　１，５００　０\r\n"
       "（１３０２）\r\n"
       "買\r\n"
       "５００　\r\n"
       "益税区分：特定\r\n"
       "以下余白\r\n",
       {true},
       "1302"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = inbox_ + "報告書.txt";
    // The literals are converted so that the file holds Shift-JIS bytes like a saved report.
    ASSERT_TRUE(platform::WriteWholeFile(path, platform::Utf8ToSjis(c.text)));
    User u;
    u.answers = c.answers;
    platform::Result<BaibaiImportOutcome> r = Import(path, u);
    ASSERT_TRUE(r) << r.status().Text();
    EXPECT_EQ(0, r.Value().Posted);
    // A trade that cannot be posted is counted in the outcome and told to the user; the import as
    // a whole still succeeds.
    EXPECT_EQ(1, r.Value().Skipped);
    EXPECT_EQ(0, TamaRecCount);
    EXPECT_TRUE(platform::FileExists(path));
    ASSERT_EQ(1u, u.told.size());
    EXPECT_EQ(std::string("読み込めなかった取引があります。（1件　銘柄コード：") + c.code +
                  "）\nテキストファイルは移動しません。",
              u.told[0]);
  }
}

TEST_F(BrokerReportPosting, ABlockThatCannotBePostedIsToldAndKeepsTheText) {
  // The first block is complete. The second ends at its "貸株" line, with no line for the opening or
  // the settlement, so there is no trade to book from it.
  const std::string text =
      "信用取引　取引報告書　データ・ジ信用新規分作成日：２０２４年　３月１５日\r\n"
      "山田　太郎　様\r\n"
      "２０２４年　３月１５日\r\n"
      "極洋水産　１３０１ 東証\r\n"
      "買　新規２０２４年　３月１５日　東証　１，０００　２５０．５　２５０，５００\r\n"
      "約定金額等\r\n"
      "金利（お支払い） 逆日歩（お受取り）\r\n"
      "　　　　　　　５００　　　　　　　　５０\r\n"
      "信用取引　取引報告書　データ・ジ信用決済分作成日：２０２４年　４月１０日\r\n"
      "山田　太郎　様\r\n"
      "２０２４年　４月１０日\r\n"
      "東和水産１３０２　東証\r\n"
      "貸株　２０２４年　４月１０日　東証　５００\r\n";
  const std::string path = inbox_ + "信用取引報告書0410.txt";
  ASSERT_TRUE(platform::WriteWholeFile(path, platform::Utf8ToSjis(text)));
  User u;
  u.answers = {true, true, true};  // the import, each block
  platform::Result<BaibaiImportOutcome> r = Import(path, u);
  ASSERT_TRUE(r) << r.status().Text();
  // The good block stays posted although the other one failed. A single skipped block is enough to
  // keep the text in the inbox.
  EXPECT_EQ(1, r.Value().Posted);
  EXPECT_EQ(1, r.Value().Skipped);
  EXPECT_FALSE(r.Value().TextMoved);
  EXPECT_TRUE(platform::FileExists(path));
  ASSERT_EQ(1u, u.told.size());
  EXPECT_EQ("読み込めなかった取引があります。（1件　銘柄コード：1302）\nテキストファイルは移動しません。", u.told[0]);

  // a text with no report in it: nothing read, said so, not moved
  const std::string empty = inbox_ + "空.txt";
  ASSERT_TRUE(platform::WriteWholeFile(empty, "\r\n\r\n"));
  User v;
  // Only the import's confirmation is asked, since there is no block to ask about.
  v.answers = {true};
  r = Import(empty, v);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_TRUE(r.Value().Empty);
  EXPECT_FALSE(r.Value().TextMoved);
  EXPECT_TRUE(platform::FileExists(empty));
  ASSERT_EQ(1u, v.told.size());
  EXPECT_EQ("取引報告書のデーターがありません。何も読み込みませんでした。", v.told[0]);
}

}  // namespace
