// The book assistant's work without its window: the line-print arithmetic,
// the report period buttons, the range picked on the grid and its marks, the
// fixed balance, and the range delete with its backup.
#include <gtest/gtest.h>

#include "BookFixture.h"
#include "FileHelpers.h"
#include "book/TamaAssist.h"
#include "book/TamaBookFile.h"
#include "book/TamaView.h"
#include "platform/Files.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace book_test;
using namespace tamacol;

namespace {

// The book's lines from..to as the assistant's range fields name them when filled.
store::WriteSubject LinesShown(int32_t from, int32_t to) {
  store::SubjectHolder shown;
  TamaSubjectFill(shown, from, to);
  return shown.Subject();
}

class BookAssist : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    f_ = std::make_unique<DataFolderFixture>();
    CurAccountNo = 1;
    ASSERT_TRUE(TamaLoad());
    TamaGrid.FixedRows = 1;
  }
  void TearDown() override {
    platform::SetClock(nullptr);
    app::ResetAllState();
  }
  // A book of n cash buys of one stock (ids 1..n, line k dated 45000 + k), saved.
  void Lines(int n) {
    TamaRecCount = n;
    for (int k = 1; k <= n; ++k) {
      TamaRec(k) = Make({.pstn = k, .code = 1301, .kind = 0, .date = 45000 + k, .kabuka = 10000, .kabusu = 100});
    }
    TamaDispMode = 1;
  }
  void Save() {
    platform::Status st = BookSave();
    ASSERT_TRUE(st) << st.Text();
  }
  // The grid as the plain ledger shows it.
  void Disp() {
    platform::Status st = TamaGridDispCore();
    ASSERT_TRUE(st) << st.Text();
  }
  std::unique_ptr<DataFolderFixture> f_;
};

// ---- line print ----------------------------------------------------------------------------

TEST(BookAssistPrint, FieldArithmetic) {
  app::ResetAllState();
  TamaState.Assist.TamaLinesPerPage = 50;
  struct Case {
    const char* what;
    void (*set)(TamaAssistFields&, int64_t, int32_t);
    int64_t value;
    TamaAssistFields before;
    TamaAssistFields after;  // the four print fields
  };
  auto F = [](const char* sl, const char* el, const char* sp, const char* ep) {
    TamaAssistFields f;
    f.PrintStartLine = sl;
    f.PrintEndLine = el;
    f.PrintStartPage = sp;
    f.PrintEndPage = ep;
    return f;
  };
  const int32_t R = 260;
  const Case cases[] = {
      {"start page 3 gives line 101", TamaPrintStartPageSet, 3, F("", "", "", ""), F("101", "", "3", "")},
      {"start page past the book: the last row", TamaPrintStartPageSet, 9, F("", "", "", ""), F("260", "", "6", "")},
      {"a negative start page is page 1", TamaPrintStartPageSet, -2, F("", "", "", ""), F("1", "", "1", "")},
      {"end page 2 ends on line 100", TamaPrintEndPageSet, 2, F("1", "", "1", ""), F("1", "100", "1", "2")},
      {"end page past the book: the last row", TamaPrintEndPageSet, 8, F("1", "", "1", ""), F("1", "260", "1", "6")},
      {"start line into an empty end", TamaPrintStartLineSet, 120, F("", "", "", ""), F("120", "120", "3", "3")},
      {"start line above the end moves the end", TamaPrintStartLineSet, 150, F("1", "100", "1", "3"),
       F("150", "150", "4", "4")},
      {"start line below the end keeps it", TamaPrintStartLineSet, 20, F("1", "199", "1", "4"), F("20", "199", "1", "4")},
      {"start line beyond the book is the last row", TamaPrintStartLineSet, 999, F("", "", "", ""),
       F("260", "260", "6", "6")},
      {"a negative start line is 1", TamaPrintStartLineSet, -5, F("", "", "", ""), F("1", "1", "1", "1")},
      {"end line below the start is the start", TamaPrintEndLineSet, 10, F("40", "40", "1", "1"), F("40", "40", "1", "1")},
      {"end line beyond the book is the last row", TamaPrintEndLineSet, 500, F("40", "40", "1", "1"),
       F("40", "260", "1", "6")},
  };
  for (const Case& c : cases) {
    TamaAssistFields f = c.before;
    c.set(f, c.value, R);
    EXPECT_EQ(c.after.PrintStartLine, f.PrintStartLine) << c.what;
    EXPECT_EQ(c.after.PrintEndLine, f.PrintEndLine) << c.what;
    EXPECT_EQ(c.after.PrintStartPage, f.PrintStartPage) << c.what;
    EXPECT_EQ(c.after.PrintEndPage, f.PrintEndPage) << c.what;
  }
}

TEST(BookAssistPrint, NumberPromptsTakeFullWidthDigitsAndCommas) {
  EXPECT_EQ(1234, TamaAssistNumber(" 1,234 ", "印刷開始行").Value());
  EXPECT_EQ(17, TamaAssistNumber("１７", "印刷開始行").Value());
  EXPECT_EQ(1200, TamaAssistNumber("１，２００", "印刷開始行").Value());
  // letters, a misplaced separator ("1,5" is no 15) and a fraction are refused by name
  for (const char* typed : {"abc", "1,5", "12,00", "1.5", "1,2OO"}) {
    const auto r = TamaAssistNumber(typed, "印刷開始行");
    EXPECT_FALSE(r) << typed;
    EXPECT_NE(r.status().Text().find(std::string("「") + typed + "」"), std::string::npos) << r.status().Text();
    EXPECT_NE(r.status().Text().find("印刷開始行は"), std::string::npos) << r.status().Text();
  }
}

// ---- report period ---------------------------------------------------------------------------

TEST(BookAssistTax, DateButtons) {
  app::ResetAllState();
  const int32_t today = EncodeDay(2024, 8, 20);
  struct Case {
    TamaZeimuButton b;
    int32_t start, end;          // before
    int32_t wantStart, wantEnd;  // after
  };
  const int32_t s = EncodeDay(2023, 6, 15), e = EncodeDay(2023, 12, 31);
  const Case cases[] = {
      {TamaZeimuButton::StartNextYear, s, e, EncodeDay(2024, 1, 1), e},
      {TamaZeimuButton::StartPrevYear, s, e, EncodeDay(2022, 6, 1), e},
      {TamaZeimuButton::StartPrevMonth, EncodeDay(2023, 1, 15), e, EncodeDay(2022, 12, 1), e},
      {TamaZeimuButton::StartNextMonth, EncodeDay(2023, 12, 15), e, EncodeDay(2024, 1, 1), e},
      {TamaZeimuButton::StartToday, s, e, EncodeDay(2024, 8, 1), e},
      {TamaZeimuButton::EndPrevMonth, s, EncodeDay(2023, 3, 31), s, EncodeDay(2023, 2, 28)},
      {TamaZeimuButton::EndNextMonth, s, EncodeDay(2023, 1, 31), s, EncodeDay(2023, 2, 28)},
      {TamaZeimuButton::EndNextMonth, s, EncodeDay(2023, 12, 31), s, EncodeDay(2024, 1, 31)},
      {TamaZeimuButton::EndSameMonth, s, e, s, EncodeDay(2023, 6, 30)},
      {TamaZeimuButton::EndDecember, s, EncodeDay(2023, 7, 31), s, EncodeDay(2023, 12, 31)},
  };
  for (const Case& c : cases) {
    TamaZeimuPeriod p{c.start, c.end};
    TamaState.Assist.TamaZeimuFrom = TamaState.Assist.TamaZeimuTo = 0;
    TamaZeimuStep(p, c.b, today);
    EXPECT_EQ(c.wantStart, p.Start) << static_cast<int>(c.b);
    EXPECT_EQ(c.wantEnd, p.End) << static_cast<int>(c.b);
    // a start button sets the period's start, an end button its end
    const bool start = c.b <= TamaZeimuButton::StartToday;
    EXPECT_EQ(start ? p.Start : 0, TamaState.Assist.TamaZeimuFrom);
    EXPECT_EQ(start ? 0 : p.End, TamaState.Assist.TamaZeimuTo);
  }
  // the pickers by hand: the end follows the start's year; the period ends on its month's last day
  TamaZeimuPeriod p{EncodeDay(2022, 3, 10), 0};
  TamaZeimuStartChanged(p);
  EXPECT_EQ(YearLastTradingDay(p.Start), p.End);
  EXPECT_EQ(EncodeDay(2022, 3, 10), TamaState.Assist.TamaZeimuFrom);
  p.End = EncodeDay(2022, 9, 5);
  TamaZeimuEndChanged(p);
  EXPECT_EQ(EncodeDay(2022, 9, 30), TamaState.Assist.TamaZeimuTo);
  // the panel opens on the year of today
  for (const int32_t today : {EncodeDay(2026, 12, 14), EncodeDay(2027, 1, 1), EncodeDay(2024, 2, 29)}) {
    platform::SetFixedClock(today);
    int y = 0, m = 0, d = 0;
    DecodeDay(today, y, m, d);
    EXPECT_EQ(EncodeDay(y, 1, 1), TamaZeimuPeriodInitial().Start) << y;
    EXPECT_EQ(EncodeDay(y, 12, 31), TamaZeimuPeriodInitial().End) << y;
  }
  platform::SetClock(nullptr);
}

TEST(BookAssistTax, ReportButtonsSetTheDisplayFlags) {
  app::ResetAllState();
  const std::pair<TamaReportKind, int32_t> cases[] = {
      {TamaReportKind::Sinkoku, 1 | 0x20},
      {TamaReportKind::SinkokuDocument, 1 | 0x20 | 0x40},
      {TamaReportKind::Haitou, 1 | 0x100},
      {TamaReportKind::HaitouDocument, 1 | 0x40 | 0x100},
      {TamaReportKind::HaitouCsv, 1 | 0x100},
  };
  for (const auto& [kind, want] : cases) {
    TamaDispMode = 2 | 4 | 8 | 0x20 | 0x40 | 0x100 | 0x80;
    TamaReportFlagsSet(kind);
    EXPECT_EQ(want | 0x80, TamaDispMode) << static_cast<int>(kind);
  }
  const int32_t kinds[] = {15, 1, 2, 4, 8};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(kinds[i], TamaKesaiKubunOf(i));
}

// ---- range picks ---------------------------------------------------------------------------

TEST_F(BookAssist, ColumnZeroPicksTheRangeAndTheMarksGoBack) {
  Lines(200);
  Disp();
  TamaAssistFields f;
  // range delete: start, an earlier line (ignored), the end
  ASSERT_TRUE(TamaRangePick(TamaPickFor::Delete, 5, f));
  EXPECT_EQ("5", f.DelStartLine);
  EXPECT_EQ("5", f.DelEndLine);
  EXPECT_EQ("開始", TamaGrid.Cell(Line, 5));
  EXPECT_FALSE(TamaRangePick(TamaPickFor::Delete, 3, f));
  EXPECT_EQ("3", Trim(TamaGrid.Cell(Line, 3)));
  ASSERT_TRUE(TamaRangePick(TamaPickFor::Delete, 7, f));
  EXPECT_EQ("7", f.DelEndLine);
  EXPECT_EQ("終了", TamaGrid.Cell(Line, 7));
  TamaMarksRestore();
  EXPECT_EQ("5", Trim(TamaGrid.Cell(Line, 5)));
  EXPECT_EQ("7", Trim(TamaGrid.Cell(Line, 7)));
  // a row without a line number takes nothing
  int blank = 0;
  for (int r = 1; r < TamaGrid.RowCount() && blank == 0; ++r)
    if (Trim(TamaGrid.Cell(Line, r)).empty()) blank = r;
  ASSERT_GT(blank, 0);
  EXPECT_FALSE(TamaRangePick(TamaPickFor::Delete, blank, f));

  // line print: a start of "1" is taken again; the pages follow
  TamaAssistFields p;
  TamaPrintPanelOpen(p, 200);
  EXPECT_EQ(50, TamaState.Assist.TamaLinesPerPage);
  EXPECT_EQ("1", p.PrintStartLine);
  ASSERT_TRUE(TamaRangePick(TamaPickFor::Print, 150, p));
  EXPECT_EQ("150", p.PrintStartLine);
  EXPECT_EQ("4", p.PrintStartPage);
  ASSERT_TRUE(TamaRangePick(TamaPickFor::Print, 180, p));
  EXPECT_EQ("180", p.PrintEndLine);
  EXPECT_EQ("4", p.PrintEndPage);
  // a rebuilt grid keeps its own numbers when the marks are put back
  Disp();
  TamaGrid.Set(Line, 150, "x");
  TamaMarksRestore();
  EXPECT_EQ("x", TamaGrid.Cell(Line, 150));
}

// ---- fixed balance ----------------------------------------------------------------------------

TEST_F(BookAssist, FixedBalanceIsKeptAndReleased) {
  Book({{.pstn = 1, .code = 100, .kind = 0, .date = 45001, .kabuka = 500000, .name = "元金元入"},
        {.pstn = 2, .code = 1301, .kind = 0, .date = 45002, .kabuka = 100000, .kabusu = 100}});
  Save();
  Disp();
  TamaAssistFields f;
  TamaZandakaPanelFill(f, 2);
  EXPECT_EQ(DateToYymmdd(45002) + "現在", f.KouzaKijitu);
  EXPECT_EQ("400,000", f.KozaZandaka);
  ASSERT_TRUE(TamaZandakaKotei(f));
  EXPECT_EQ(400000, TamaRec(2).KozaZandakaKotei);
  EXPECT_EQ("400,000", Trim(TamaGrid.Cell(FixedBalance, 2)));
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(400000, TamaRec(2).KozaZandakaKotei);
  Disp();
  // a balance typed into its cell in full width is the same figure; a text
  // that is none is refused by name and the fixed balance stays
  TamaGrid.Set(CashBalance, 2, "３９０，０００");
  ASSERT_TRUE(TamaZandakaKotei(f));
  EXPECT_EQ(390000, TamaRec(2).KozaZandakaKotei);
  Disp();
  TamaGrid.Set(CashBalance, 2, "39O,000");
  const platform::Status refused = TamaZandakaKotei(f);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.Text().find("「39O,000」"), std::string::npos) << refused.Text();
  EXPECT_EQ(390000, TamaRec(2).KozaZandakaKotei);
  Disp();
  ASSERT_TRUE(TamaZandakaKaijo(f));
  EXPECT_EQ("", f.KozaZandaka);
  EXPECT_EQ("", TamaGrid.Cell(FixedBalance, 2));
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(0, TamaRec(2).KozaZandakaKotei);
}

// ---- range delete -------------------------------------------------------------------------------

TEST_F(BookAssist, RangeDeleteRemovesTheLinesAndTheLinksToThem) {
  Lines(20);
  // line 10 sells what lines 6 and 12 bought (links 1 and 2): line 6 goes
  TamaRec(10).Kubun = tama::GenbutsuUri;
  TamaRec(10).Kabusu = 200;
  TamaRec(10).KesaiNo[0] = 6;
  TamaRec(10).KesaiVol[0] = 100;
  TamaRec(10).KesaiNo[1] = 12;
  TamaRec(10).KesaiVol[1] = 100;
  TamaRec(6).KesaiNo[0] = 10;
  TamaRec(6).KesaiVol[0] = 100;
  TamaRec(12).KesaiNo[0] = 10;
  TamaRec(12).KesaiVol[0] = 100;
  Save();
  std::string backup;
  platform::Status st = TamaRangeDelete(LinesShown(5, 7), 5, 7, backup);
  ASSERT_TRUE(st) << st.Text();
  EXPECT_EQ(17, TamaRecCount);
  for (int k = 5; k <= 17; ++k) EXPECT_EQ(k + 3, TamaRec(k).Pstn) << k;
  const TamaRecordType& sale = TamaRec(7);  // the former line 10
  EXPECT_EQ(10, sale.Pstn);
  EXPECT_EQ(12, sale.KesaiNo[0]);
  EXPECT_EQ(100, sale.KesaiVol[0]);
  EXPECT_EQ(0, sale.KesaiNo[1]);
  // saved, and backed up before
  const std::string dated = TamaFilePath.substr(0, TamaFilePath.size() - 4) + DateToYyyymmdd(platform::Today());
  EXPECT_EQ(dated + ".TAM", backup);
  ASSERT_TRUE(platform::FileExists(backup));
  EXPECT_EQ(20, reinterpret_cast<const TamaHeaderRecordType*>(ReadAll(backup).data())->Count);
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(17, TamaRecCount);
  EXPECT_EQ(12, TamaRec(7).KesaiNo[0]);
  // a second delete on the same day keeps the first backup
  ASSERT_TRUE(TamaRangeDelete(LinesShown(1, 1), 1, 1, backup));
  EXPECT_EQ(dated + "-1.TAM", backup);
  EXPECT_EQ(17, reinterpret_cast<const TamaHeaderRecordType*>(ReadAll(backup).data())->Count);
  EXPECT_EQ(16, TamaRecCount);
}

TEST_F(BookAssist, RangeDeleteRefusals) {
  Lines(10);
  TamaRec(4).Kotei = 1;
  Save();
  const std::string before = ReadAll(TamaFilePath);
  std::string backup;
  struct Case {
    int32_t from, to;
    const char* says;
  };
  const Case cases[] = {
      {3, 5, "4行"},                             // a fixed entry
      {8, 11, "消去範囲の指定が正しくないです。"},  // beyond the book
      {0, 2, "消去範囲の指定が正しくないです。"},
  };
  for (const Case& c : cases) {
    platform::Status st = TamaRangeDelete(LinesShown(c.from, c.to), c.from, c.to, backup);
    ASSERT_FALSE(st);
    EXPECT_NE(std::string::npos, st.Text().find(c.says)) << st.Text();
    EXPECT_EQ(10, TamaRecCount);
    EXPECT_TRUE(backup.empty());
  }
  EXPECT_TRUE(platform::FindFiles(platform::FolderOfPath(TamaFilePath), "*" + DateToYyyymmdd(platform::Today()) + "*").empty());
  // stopped on its way: the book stays as it was
  int asked = 0;
  platform::Status st = TamaRangeDelete(LinesShown(5, 9), 5, 9, backup, [&] { return ++asked < 3; });
  ASSERT_FALSE(st);
  EXPECT_EQ(10, TamaRecCount);
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(k, TamaRec(k).Pstn);
  EXPECT_EQ(before, ReadAll(TamaFilePath));
  // a failed save leaves it too
  platform::FailNextCommitApplyAfter(10);
  st = TamaRangeDelete(LinesShown(5, 6), 5, 6, backup);
  EXPECT_FALSE(st);
  EXPECT_EQ(10, TamaRecCount);
  EXPECT_EQ(6, TamaRec(6).Pstn);
  EXPECT_EQ(before, ReadAll(TamaFilePath));
  // neither the stop nor the failed save leaves a backup of a book that did not change
  EXPECT_TRUE(platform::FindFiles(platform::FolderOfPath(TamaFilePath), "*" + DateToYyyymmdd(platform::Today()) + "*").empty());
  // nor does a backup whose copy fails: the lines stay
  platform::FailNextAtomicWriteAfter(100);
  st = TamaRangeDelete(LinesShown(5, 6), 5, 6, backup);
  EXPECT_FALSE(st);
  EXPECT_EQ(10, TamaRecCount);
  EXPECT_EQ(before, ReadAll(TamaFilePath));
  EXPECT_TRUE(platform::FindFiles(platform::FolderOfPath(TamaFilePath), "*" + DateToYyyymmdd(platform::Today()) + "*").empty());
}

// A backup is made before the save and keeps its name only once the save is
// in place. One that the end of the process left half way is settled by the
// book's next load: before the save it goes; after the save it takes its name.
TEST_F(BookAssist, ABackupLeftByASaveCutShortIsSettledAtTheNextLoad) {
  Lines(4);
  Save();
  const std::string book = TamaFilePath, old = ReadAll(book);
  const std::string dated = book.substr(0, book.size() - 4) + DateToYyyymmdd(platform::Today()) + ".TAM";
  struct Case {
    const char* what;
    bool saved;  // the book was saved before the end came
  };
  for (const Case c : {Case{"ended before the save", false}, Case{"ended after the save", true}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(TamaSaveCopyMake(book, dated));
    if (c.saved) {
      TamaRecCount = 3;
      Save();
    }
    app::ResetAllState();  // the process ends
    SetDataFolder(f_->dir.path());
    CurAccountNo = 1;
    ASSERT_TRUE(TamaLoad());
    EXPECT_TRUE(platform::FindFiles(platform::FolderOfPath(book), "*.copy~").empty());
    EXPECT_EQ(c.saved, platform::FileExists(dated));
    if (c.saved) {
      EXPECT_EQ(old, ReadAll(dated));
    }
    EXPECT_EQ(c.saved ? 3 : 4, TamaRecCount);
  }
}

// A book that cannot be read settles nothing, and says so: its pending copy
// stays as it is for a load that can read the book.
TEST_F(BookAssist, ABackupLeftIsNotSettledWhileTheBookCannotBeRead) {
  Lines(4);
  Save();
  const std::string book = TamaFilePath;
  const std::string dated = book.substr(0, book.size() - 4) + DateToYyyymmdd(platform::Today()) + ".TAM";
  ASSERT_TRUE(TamaSaveCopyMake(book, dated));
  const std::string pending = ReadAll(TamaSaveCopyPending(dated));
  platform::FailReadsFrom(book, 0);
  const platform::Status st = TamaSaveCopiesSettle(book);
  platform::FailReadsFrom("", -1);
  ASSERT_FALSE(st) << "settled, though the book could not be read";
  EXPECT_NE(st.Text().find(book), std::string::npos) << st.Text();
  EXPECT_EQ(pending, ReadAll(TamaSaveCopyPending(dated)));
  EXPECT_FALSE(platform::FileExists(dated));
  // the book read again, the copy of a save that never happened goes
  EXPECT_TRUE(TamaSaveCopiesSettle(book));
  EXPECT_FALSE(platform::FileExists(TamaSaveCopyPending(dated)));
  EXPECT_FALSE(platform::FileExists(dated));
}

TEST_F(BookAssist, DeleteFieldsAndViewChecks) {
  TamaAssistFields f;
  TamaDelStartSet(f, "1,2");
  EXPECT_EQ("12", f.DelStartLine);
  EXPECT_EQ("12", f.DelEndLine);
  TamaDelEndSet(f, 9, "9");
  EXPECT_EQ("12", f.DelEndLine);  // not below the start
  TamaDelEndSet(f, 15, "15");
  EXPECT_EQ("15", f.DelEndLine);
  int32_t a = 0, b = 0;
  ASSERT_TRUE(TamaRangeDeleteFields(f, a, b));
  EXPECT_EQ(12, a);
  EXPECT_EQ(15, b);
  f.DelEndLine.clear();
  EXPECT_FALSE(TamaRangeDeleteFields(f, a, b));

  TamaDispMode = 1 | 4;
  EXPECT_EQ(TamaDelView::Standard, TamaRangeDeleteViewCheck(false));
  TamaDispMode = 1;
  EXPECT_EQ(TamaDelView::KurikosiOff, TamaRangeDeleteViewCheck(true));
  TamaUkewatashiMode = 1;
  EXPECT_EQ(TamaDelView::Yakujo, TamaRangeDeleteViewCheck(false));
  TamaUkewatashiMode = 0;
  EXPECT_EQ(TamaDelView::Ok, TamaRangeDeleteViewCheck(false));
}

TEST(BookAssistMail, MonthStepsCarryIntoTheYear) {
  TamaAssistFields f;
  f.MailYear = "2023";
  f.MailMonth = "12";
  TamaMailMonthStep(f, 1);
  EXPECT_EQ("2024", f.MailYear);
  EXPECT_EQ("1", f.MailMonth);
  TamaMailMonthStep(f, -1);
  EXPECT_EQ("2023", f.MailYear);
  EXPECT_EQ("12", f.MailMonth);
}

}  // namespace
