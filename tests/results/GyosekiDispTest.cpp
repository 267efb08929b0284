// The results window's row models and its commands over a small data folder.
#include <cstring>
#include <filesystem>
#include <set>

#include "ResultsFixture.h"
#include "results/GyosekiCalc.h"
#include "results/KihoImport.h"
#include "util/TextAdm.h"

namespace results_test {
namespace {

std::string T(const TextGrid& g, int c, int r) { return Trim(g.Cell(c, r)); }

TEST_F(ResultsTest, SummaryTexts) {
  // Shares are counted in thousands: 250000 thousand is 25,000 times ten thousand (万) and 1500000
  // thousand is 15 times a hundred million (億), so the unit grows with the count.
  const struct {
    int32_t shares;
    const char* text;
  } shares[] = {{9800, "9,800千株"}, {250000, "25,000万株"}, {1500000, "15億株"}};
  for (const auto& c : shares) EXPECT_EQ(Trim(SharesText(c.shares)), c.text);

  MeigaraData.CfCur[0] = -5000;  // operating: one decimal (signed value under 1000)
  MeigaraData.CfCur[1] = -5000;  // investing: the magnitude decides
  // A negative amount is already in 億, so -120 here and -500 in Shihonkin are shown as 120億 and
  // 500億.
  MeigaraData.JikaSogakuBase = -120;
  MeigaraData.WariyasuPoint = 12;
  MeigaraData.Shihonkin = -500;
  KihoGridFill(v_);
  EXPECT_EQ(T(v_.Kiho, 6, 3), "-50.0億");
  EXPECT_EQ(T(v_.Kiho, 6, 4), "-50億");
  EXPECT_EQ(T(v_.Kiho, 1, 9), "120億");
  EXPECT_EQ(T(v_.Kiho, 13, 2), "50");
  EXPECT_EQ(T(v_.Kiho, 3, 5), "500億");
  MeigaraData.JikaSogakuBase = 12000;  // 1.2兆 as the import stores it
  KihoGridFill(v_);
  EXPECT_EQ(T(v_.Kiho, 1, 9), "12,000億円");
}

TEST_F(ResultsTest, SummaryTakesTheNewestEpsAndSavesIt) {
  WriteRows({Row(2024, 3, 4, 1000, 100, 50, 30, 5)}, {Row(2024, 3, 4, 2000, 200, 100, 40, 6)});
  uint8_t flags = 0;
  ASSERT_TRUE(GyosekiRead(CurMeigaraCode, CurMeigaraSlot, flags));
  // EPS and PER are emptied and the two halves hold 30 and 40, so the 25.0 below has to come from
  // the consolidated row's 40.
  MeigaraData.Eps = 0;
  MeigaraList[1].PER = 0;
  ASSERT_TRUE(KihoGridShosaiDisp(v_, kScreenWidth));
  EXPECT_EQ(T(v_.Kiho, 6, 1), "25.0倍");  // 1000 / 40
  // The memory copy is blanked before loading, so the 40 checked next comes from the file that the
  // display wrote.
  MeigaraData = MeigaraDataRecordType{};
  ASSERT_TRUE(MeigaraDataLoad(1301));
  EXPECT_FLOAT_EQ(MeigaraData.Eps, 40);
  EXPECT_NE(v_.Caption.find("業績表示： 総銘柄   1301  銘柄1301"), std::string::npos);
}

TEST_F(ResultsTest, GridPercentagesAndHiddenForecasts) {
  GyosekiClear(0, 200);
  GyosekiBuf[97] = Row(2022, 3, 2, 1000, -100, -100, 10, 5);
  GyosekiBuf[97].Renpi = -100;
  GyosekiBuf[98] = Row(2023, 3, 4, 1100, -50, 50, 0, 5);
  GyosekiBuf[98].Renpi = -50;
  GyosekiBuf[99] = Row(2024, 3, D16(2024, 5, 10), 1200, 80, 60, 12, 5);
  GyosekiBuf[100] = Row(2025, 3, D16(2024, 5, 10), 1300, 90, 70, 13, 5);
  for (int i = 97; i <= 100; ++i) GyosekiBuf[i + 100] = GyosekiBuf[i];
  GyosekiGridDisp(v_, kWindowHeight);
  RenketuGridDisp(v_);
  const TextGrid& g = v_.Gyoseki;
  EXPECT_EQ(T(g, 6, 98), "-50");  // ordinary profit -100 -> -50
  // The grid keeps the sign of the current figure over the size of the base: 50 / 100 is shown as
  // 50. GyosekiZouekirituCalc gives -0.5 for the same step from -100 to 50.
  EXPECT_EQ(T(g, 8, 98), "50");  // net profit -100 -> 50
  EXPECT_EQ(T(g, 14, 98), "50");  // 連益 -100 -> -50
  EXPECT_EQ(T(g, 4, 98), "10");
  EXPECT_EQ(T(g, 1, 98), "23/3/31");
  EXPECT_EQ(T(g, 2, 98), "4");
  // Forecasts after the latest settled period: hidden here, shown in the consolidated grid.
  EXPECT_EQ(T(g, 1, 99), "");
  EXPECT_EQ(T(g, 0, 99), "");
  EXPECT_EQ(T(v_.Renketu, 1, 99), "24/3/31");
  EXPECT_EQ(T(v_.Renketu, 2, 99), "24/5/10");
  EXPECT_EQ(T(v_.Renketu, 1, 100), "25/3/31");
  EXPECT_EQ(T(v_.Renketu, 16, 98), "赤字");
  EXPECT_EQ(g.Cell(16, 0), "成績");
  // Column 15 stays in the grid with no width, so the column numbers after it do not shift.
  EXPECT_EQ(v_.Renketu.ColWidth(15), 0);
}

// Row 100 has neither EPS nor BPS, and the grid shows row 99's 30 and 700 in their place. The
// buffer must keep the zeros, or a later save would store last year's figures as this year's.
TEST_F(ResultsTest, CarriedEpsAndBpsAreOnlyShown) {
  GyosekiClear(0, 200);
  GyosekiBuf[99] = Row(2023, 3, 2, 1000, 100, 50, 30, 5, 700);
  GyosekiBuf[100] = Row(2024, 3, 4, 1100, 110, 60, 0, 5, 0);
  GyosekiGridDisp(v_, kWindowHeight);
  EXPECT_EQ(T(v_.Gyoseki, 9, 100), "30.0");
  EXPECT_EQ(T(v_.Gyoseki, 15, 100), "700");
  EXPECT_EQ(GyosekiBuf[100].Eps, 0);
  EXPECT_EQ(GyosekiBuf[100].Bps, 0);
}

// RowEntryPeriod derives the new row's period end and kind from the newest row, row 100: a year
// later with today as kind, the same period, or a year earlier with kind 4.
TEST_F(ResultsTest, NewRowPeriods) {
  GyosekiClear(0, 200);
  GyosekiBuf[100] = Row(2024, 3, 4, 1, 1, 1, 1, 1);
  auto f5 = RowEntryPeriod(RowEntryKind::Jiki);
  auto f6 = RowEntryPeriod(RowEntryKind::Touki);
  auto f7 = RowEntryPeriod(RowEntryKind::Zenki);
  ASSERT_TRUE(f5 && f6 && f7);
  EXPECT_EQ(DateToYmd(f5.Value().first), "25/3/31");
  EXPECT_EQ(f5.Value().second, Day(2024, 6, 1));
  EXPECT_EQ(DateToYmd(f6.Value().first), "24/3/31");
  EXPECT_EQ(DateToYmd(f7.Value().first), "23/3/31");
  EXPECT_EQ(f7.Value().second, 4);
  // From a leap day the neighbouring years have no 29 February, so the period end falls back to
  // the 28th instead of running into March.
  GyosekiBuf[100].Kessanki = D16(2024, 2, 29);
  EXPECT_EQ(DateToYmd(RowEntryPeriod(RowEntryKind::Jiki).Value().first), "25/2/28");
  EXPECT_EQ(DateToYmd(RowEntryPeriod(RowEntryKind::Zenki).Value().first), "23/2/28");
  GyosekiBuf[100].Kessanki = 0;
  EXPECT_FALSE(RowEntryPeriod(RowEntryKind::Jiki));
  // Without a period no row moves.
  GyosekiBuf[99] = Row(2023, 3, 4, 1, 1, 1, 1, 1);
  ScriptPrompt none;
  // With no period in row 100 the entry has to fail before it shifts rows to make room, so 2023 is
  // still in row 99.
  EXPECT_FALSE(GyosekiRowEntry(v_, RowEntryKind::Jiki, none.fn(), kScreenWidth, kWindowHeight));
  EXPECT_EQ(DateToYmd(GyosekiBuf[99].Kessanki), "23/3/31");
}

TEST_F(ResultsTest, PreviousTermEntryDemotesLastYearsSettledRow) {
  WriteRows({Row(2022, 3, 4, 900, 90, 40, 20, 4, 500), Row(2024, 3, 4, 1100, 110, 60, 30, 6, 700)}, {});
  ASSERT_TRUE(GyosekiShowCurrent(v_, kScreenWidth, kWindowHeight));
  ScriptPrompt p;
  // The prompts run in the order sales, ordinary profit, net profit, EPS, dividend, BPS. A
  // thousands separator in its right place is accepted, so 1,000 is stored as 1000.
  p.Ok("1,000").Ok("100").Ok("50").Ok("25.5").Ok("5").Ok("600");
  auto r = GyosekiRowEntry(v_, RowEntryKind::Zenki, p.fn(), kScreenWidth, kWindowHeight);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(r.Value(), EntryOutcome::Saved);
  EXPECT_EQ(p.captions[0], "売上げの入力： 1301 銘柄1301");
  uint8_t flags = 0;
  GyosekiClear(0, 200);
  ASSERT_TRUE(GyosekiRead(1301, 301, flags));
  EXPECT_EQ(DateToYmd(GyosekiBuf[100].Kessanki), "24/3/31");
  EXPECT_EQ(GyosekiBuf[100].Kubun, 4);
  EXPECT_EQ(DateToYmd(GyosekiBuf[99].Kessanki), "23/3/31");
  EXPECT_EQ(GyosekiBuf[99].Kubun, 2);
  EXPECT_EQ(GyosekiBuf[99].Uriage, 1000);
  EXPECT_FLOAT_EQ(GyosekiBuf[99].Eps, 25.5f);
  EXPECT_EQ(GyosekiBuf[99].Bps, 600);
  EXPECT_EQ(DateToYmd(GyosekiBuf[98].Kessanki), "22/3/31");
  // Just the newest settled period keeps kind 4. The new 2023 row is entered with kind 4 and saved
  // as 2 because 2024 follows it, and 2022 drops from 4 to 2 as well.
  EXPECT_EQ(GyosekiBuf[98].Kubun, 2);
  ASSERT_TRUE(MeigaraDataLoad(1301));
  EXPECT_EQ(MeigaraData.GyosekiNyuryokubi, Day(2024, 6, 1));
}

TEST_F(ResultsTest, CancelledOrRefusedEntryChangesNothing) {
  WriteRows({Row(2023, 3, 2, 900, 90, 40, 20, 4, 500), Row(2024, 3, 4, 1100, 110, 60, 30, 6, 700)}, {});
  ASSERT_TRUE(GyosekiShowCurrent(v_, kScreenWidth, kWindowHeight));
  const std::string fileBefore = ResultsFileBytes();
  const std::string dataBefore = DataFileBytes();
  GyosekiRecordType bufBefore[201];
  std::memcpy(bufBefore, GyosekiBuf, sizeof bufBefore);

  ScriptPrompt cancel;
  cancel.Ok("1000").Ok("100").Cancel();
  auto r = GyosekiRowEntry(v_, RowEntryKind::Jiki, cancel.fn(), kScreenWidth, kWindowHeight);
  ASSERT_TRUE(r);
  // Cancelling is a successful call with its own outcome; a refused answer, further down, is a
  // failed status.
  EXPECT_EQ(r.Value(), EntryOutcome::Cancelled);
  EXPECT_EQ(std::memcmp(bufBefore, GyosekiBuf, sizeof bufBefore), 0);
  EXPECT_EQ(ResultsFileBytes(), fileBefore);

  ScriptPrompt refused;
  refused.Ok("1000").Ok("100").Ok("50").Ok("1,23.5");  // a misplaced separator is no number
  auto bad = GyosekiRowEntry(v_, RowEntryKind::Touki, refused.fn(), kScreenWidth, kWindowHeight);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.status().Message().find("「1,23.5」は受け付けられません。"), std::string::npos);
  EXPECT_NE(bad.status().Message().find("一株益は"), std::string::npos);
  EXPECT_EQ(std::memcmp(bufBefore, GyosekiBuf, sizeof bufBefore), 0);
  EXPECT_EQ(ResultsFileBytes(), fileBefore);
  EXPECT_EQ(DataFileBytes(), dataBefore);

  // A word for an integer figure (sales, profits, BPS) is refused as well.
  const struct {
    RowEntryKind kind;
    std::vector<const char*> answers;
  } words[] = {{RowEntryKind::Jiki, {"千"}},
               {RowEntryKind::Touki, {"1000", "abc"}},
               {RowEntryKind::Zenki, {"1000", "100", "1O0"}},
               {RowEntryKind::Jiki, {"1000", "100", "50", "25", "5", "六百"}}};
  // The refused answer is the last of its list and falls on the first, second, third and sixth
  // prompt in turn. 1O0 has a letter O in the middle.
  for (const auto& w : words) {
    ScriptPrompt p;
    for (const char* a : w.answers) p.Ok(a);
    auto r = GyosekiRowEntry(v_, w.kind, p.fn(), kScreenWidth, kWindowHeight);
    ASSERT_FALSE(r) << w.answers.back();
    EXPECT_NE(r.status().Message().find(std::string("「") + w.answers.back() + "」は受け付けられません。"),
              std::string::npos);
    EXPECT_EQ(std::memcmp(bufBefore, GyosekiBuf, sizeof bufBefore), 0) << w.answers.back();
    EXPECT_EQ(ResultsFileBytes(), fileBefore);
    EXPECT_EQ(DataFileBytes(), dataBefore);
  }
}

TEST_F(ResultsTest, CapitalAndRatioEntry) {
  SaveData();
  KihoGridFill(v_);
  ScriptPrompt p;
  // Cancelling the fourth prompt skips that figure alone; the fifth answer, 30, is still taken and
  // saved.
  p.Ok("50000").Ok("12000").Ok("45.5").Cancel().Ok("30");
  ASSERT_TRUE(ShihonInput(v_, p.fn()));
  EXPECT_EQ(p.captions[0].rfind("資本金の訂正：", 0), 0u);
  ASSERT_TRUE(MeigaraDataLoad(1301));
  // 50000 is entered in millions of yen. The record holds it in hundreds of millions as a negative
  // number: 50000 / 100 = 500, so -500.
  EXPECT_EQ(MeigaraData.Shihonkin, -500);
  EXPECT_EQ(MeigaraData.HakkoKabusu, 12000);
  EXPECT_FLOAT_EQ(MeigaraData.JikoShihonHi, 45.5f);
  EXPECT_FLOAT_EQ(MeigaraData.FudoKabuHi, 30);
  // The cell carries the text of the entry until KihoGridFill builds it again from the stored
  // -500.
  EXPECT_EQ(T(v_.Kiho, 3, 5), "50000百万円");
  KihoGridFill(v_);
  EXPECT_EQ(T(v_.Kiho, 3, 5), "500億");

  // A word for a number saves nothing.
  ScriptPrompt bad;
  // 60000 is valid and would be stored as -600, but the second answer fails, so the old -500 shows
  // that the first was not saved on its own.
  bad.Ok("60000").Ok("abc");
  EXPECT_FALSE(ShihonInput(v_, bad.fn()));
  ASSERT_TRUE(MeigaraDataLoad(1301));
  EXPECT_EQ(MeigaraData.Shihonkin, -500);
}

TEST_F(ResultsTest, SummaryClicksAndCancel) {
  MeigaraData.Gakumen = 500;
  SaveData();
  KihoGridFill(v_);
  ScriptPrompt cancel;
  cancel.Cancel().Cancel();
  ASSERT_TRUE(KihoCellEdit(v_, 1, 2, cancel.fn(), kScreenWidth, kWindowHeight));
  ASSERT_TRUE(KihoCellEdit(v_, 1, 3, cancel.fn(), kScreenWidth, kWindowHeight));
  ASSERT_TRUE(MeigaraDataLoad(1301));
  EXPECT_EQ(MeigaraData.Gakumen, 500);
  EXPECT_EQ(MeigaraList[1].Tani, 100);

  ScriptPrompt p;
  p.Ok("50000").Ok("1000");
  ASSERT_TRUE(KihoCellEdit(v_, 3, 5, p.fn(), kScreenWidth, kWindowHeight));
  ASSERT_TRUE(KihoCellEdit(v_, 1, 3, p.fn(), kScreenWidth, kWindowHeight));
  ASSERT_TRUE(MeigaraDataLoad(1301));
  EXPECT_EQ(MeigaraData.Shihonkin, -500);
  // Tani belongs to the list record, not to the stock data, so the list file is read back to see
  // it saved.
  ASSERT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[1].Tani, 1000);
  ScriptPrompt none;
  EXPECT_TRUE(KihoCellEdit(v_, 5, 5, none.fn(), kScreenWidth, kWindowHeight));  // no prompt
}

TEST_F(ResultsTest, ConsolidatedCellEdits) {
  WriteRows({}, {Row(2024, 3, 4, 900, 90, 40, 20, 4, 500), Row(2025, 3, D16(2024, 5, 10), 1100, 110, 60, 30, 6, 700)});
  ASSERT_TRUE(GyosekiShowCurrent(v_, kScreenWidth, kWindowHeight));
  ScriptPrompt p;
  // One answer for each of the three edits below. The first two show that the kind cell takes
  // either a date, making the row a forecast, or a small code.
  p.Ok("24/5/15").Ok("4").Ok("800");
  ASSERT_TRUE(RenketuCellEdit(v_, 2, 99, p.fn(), kScreenWidth, kWindowHeight));
  // Grid row 99 is buffer row 199: the consolidated half lies 100 rows further on.
  EXPECT_EQ(GyosekiBuf[199].Kubun, D16(2024, 5, 15));
  ASSERT_TRUE(RenketuCellEdit(v_, 2, 99, p.fn(), kScreenWidth, kWindowHeight));
  EXPECT_EQ(GyosekiBuf[199].Kubun, 4);
  // The BPS of the newest consolidated row also goes into the stock data and the summary, so the
  // results file, MeigaraData and the 800円 cell must agree.
  ASSERT_TRUE(RenketuCellEdit(v_, 13, 100, p.fn(), kScreenWidth, kWindowHeight));
  ASSERT_TRUE(MeigaraDataLoad(1301));
  EXPECT_EQ(MeigaraData.Bps, 800);
  EXPECT_EQ(T(v_.Kiho, 9, 7), "800円");
  uint8_t flags = 0;
  ASSERT_TRUE(GyosekiRead(1301, 301, flags));
  EXPECT_EQ(GyosekiBuf[200].Bps, 800);

  // Cancel and a decimal that is no number change nothing.
  const std::string before = ResultsFileBytes();
  ScriptPrompt q;
  q.Cancel().Ok("x1");
  ASSERT_TRUE(RenketuCellEdit(v_, 9, 100, q.fn(), kScreenWidth, kWindowHeight));
  EXPECT_FALSE(RenketuCellEdit(v_, 9, 100, q.fn(), kScreenWidth, kWindowHeight));
  EXPECT_EQ(ResultsFileBytes(), before);
  EXPECT_FLOAT_EQ(GyosekiBuf[200].Eps, 30);
  // Nor does a word for sales, profit or BPS.
  for (int col : {3, 5, 7, 13}) {
    ScriptPrompt w;
    w.Ok("abc");
    EXPECT_FALSE(RenketuCellEdit(v_, col, 100, w.fn(), kScreenWidth, kWindowHeight)) << col;
    EXPECT_EQ(ResultsFileBytes(), before) << col;
  }
  EXPECT_EQ(GyosekiBuf[200].Uriage, 1100);
  EXPECT_EQ(GyosekiBuf[200].Bps, 800);
}

TEST_F(ResultsTest, ContinuousBrowsing) {
  RunFlag = 1;
  // A base date of 0 stops at no stock, so the walk runs to the end of the list.
  GyosekiKijunDate = 0;
  int pumps = 0;
  EXPECT_EQ(GyosekiRenzokuWalk([&] { ++pumps; }), WalkEnd::PastEnd);
  EXPECT_EQ(CurMeigaraIndex, 3);
  EXPECT_EQ(pumps, 2);

  Select(1);
  RunFlag = 0;  // Pause
  // With RunFlag at 0 the walk stays on its stock and sets the flag to 1, so the next call runs.
  // The empty callback is allowed: a walk without one still moves, as the last case shows.
  EXPECT_EQ(GyosekiRenzokuWalk({}), WalkEnd::Rearmed);
  EXPECT_EQ(CurMeigaraIndex, 1);
  EXPECT_EQ(RunFlag, 1);

  // A stock whose results are older than the base date stops the walk.
  Select(2);
  // Stock 2 is dated after the base date of 1 April and is passed; stock 3, dated 1 January, is
  // older and the walk stops on it.
  MeigaraData.GyosekiNyuryokubi = D16(2024, 5, 1);
  SaveData();
  Select(3);
  MeigaraData.GyosekiNyuryokubi = D16(2024, 1, 1);
  SaveData();
  Select(1);
  GyosekiKijunDate = D16(2024, 4, 1);
  EXPECT_EQ(GyosekiRenzokuWalk({}), WalkEnd::StoppedOn);
  EXPECT_EQ(CurMeigaraCode, 3001);
}

TEST_F(ResultsTest, OtherCodeKeepsTheStockWhenUnknown) {
  Select(2);
  // An unknown code is a successful answer with show false and a message, while text that is no
  // number, at the end, is a failed status.
  auto r = TaMeigaraSelect("7777");
  ASSERT_TRUE(r);
  EXPECT_FALSE(r.Value().show);
  EXPECT_EQ(r.Value().message, "7777はありません  ");
  EXPECT_EQ(CurMeigaraCode, 2001);
  EXPECT_EQ(CurMeigaraIndex, 2);
  auto ok = TaMeigaraSelect("3001");
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok.Value().show);
  EXPECT_EQ(CurMeigaraIndex, 3);
  EXPECT_FALSE(TaMeigaraSelect("abc"));
}

// The code prompt and the import's start code box read a typed code by the
// one reader: full-width with separators it is that code; a separator where
// none belongs is refused, naming the box and the answer, and nothing moves.
TEST_F(ResultsTest, TypedCodesTakeFullWidthAndRefuseAMisplacedSeparator) {
  Select(2);
  auto wide = TaMeigaraSelect("３，００１");
  ASSERT_TRUE(wide) << wide.status().Text();
  EXPECT_TRUE(wide.Value().show);
  EXPECT_EQ(CurMeigaraIndex, 3);
  Select(2);
  // Stripped of its comma this would be 3001, a stock in the list, so staying on index 2 proves
  // that the answer was refused, not corrected.
  auto misplaced = TaMeigaraSelect("30,01");
  ASSERT_FALSE(misplaced);
  EXPECT_EQ(CurMeigaraIndex, 2);
  EXPECT_NE(misplaced.status().Text().find("「30,01」"), std::string::npos) << misplaced.status().Text();
  EXPECT_NE(misplaced.status().Text().find("ＣＯＤＥは"), std::string::npos) << misplaced.status().Text();

  auto start = KihoStartCode("２，００１");
  ASSERT_TRUE(start && start.Value()) << start.status().Text();
  EXPECT_EQ(*start.Value(), 2001);
  auto refused = KihoStartCode("20,01");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.status().Text().find("「20,01」"), std::string::npos) << refused.status().Text();
  EXPECT_NE(refused.status().Text().find("開始銘柄は"), std::string::npos) << refused.status().Text();
}

}  // namespace
}  // namespace results_test

namespace results_test {
namespace {

// Each saving command of the results window, after something moved what the
// program holds as current under the window filled for 1301: the command
// writes 1301's records, or refuses before it asks anything; no record of
// another stock changes, nor anything in a folder the window was not filled
// from.
TEST_F(ResultsTest, SavingCommandsWriteTheStockShownOrRefuse) {
  struct Command {
    const char* what;
    std::vector<std::string> answers;
    std::function<platform::Status(GyosekiViewModel&, const Prompt&)> run;
  };
  const std::vector<Command> commands = {
      {"F6 当期",
       {"1000", "100", "50", "25", "5", "600"},
       [](GyosekiViewModel& v, const Prompt& ask) {
         return GyosekiRowEntry(v, RowEntryKind::Touki, ask, kScreenWidth, kWindowHeight).status();
       }},
      {"F1 資本金/率", {"100", "2000", "40", "10", "20"}, [](GyosekiViewModel& v, const Prompt& ask) { return ShihonInput(v, ask); }},
      {"a click on 発行株数",
       {"3000"},
       [](GyosekiViewModel& v, const Prompt& ask) { return KihoCellEdit(v, 1, 1, ask, kScreenWidth, kWindowHeight); }},
      {"a click on a consolidated sales cell",
       {"1500"},
       [](GyosekiViewModel& v, const Prompt& ask) { return RenketuCellEdit(v, 3, 100, ask, kScreenWidth, kWindowHeight); }},
  };
  struct Mover {
    const char* what;
    std::function<void()> move;
    // Marks the change after which saving must be refused, since the window's stock was filled
    // from another folder.
    bool folderLeft;
  };
  const std::vector<Mover> movers = {
      {"nothing moved", [] {}, false},
      {"the list position on another stock (the portfolio, a book row's chart)",
       [] {
         CurMeigaraIndex = 2;
         CurMeigaraCode = 2001;
         CurMeigaraSlot = MeigaraList[2].Slot;
       },
       false},
      {"another stock's rows and data read into memory (another window's read)",
       [] {
         uint8_t flags = 0;
         // This overwrites the shared GyosekiBuf and MeigaraData while index, code and slot stay
         // on 1301, so a command that saved the memory as it stands would put 2001's rows into
         // 1301's block.
         ASSERT_TRUE(GyosekiRead(2001, MeigaraList[2].Slot, flags));
         ASSERT_TRUE(MeigaraDataLoad(2001));
       },
       false},
      {"the data folder changed",
       [] {
         const std::string other = DataFolder + "他/";
         ASSERT_TRUE(platform::ForceDirectories(other));
         SetDataFolder(other);
       },
       true},
  };
  const std::string folder = DataFolder;
  // The bytes of 1301's own records (its result rows, stock data and list
  // record), and of everything else in the folder's files.
  auto split = [&folder](std::string& mine, std::string& others) {
    mine.clear();
    others.clear();
    // 1301 has slot 301. Its block starts at record 300 x 201 + 3 = 60303, and the 200 rows run on
    // from there.
    const size_t rowsAt = size_t((301 - 1) * 201 + 3) * sizeof(GyosekiRecordType), rowsLen = 200 * sizeof(GyosekiRecordType);
    // Stock data is placed by code less 1000, the list by index, so 1301 is record 301 in one and
    // record 1 in the other. A length of 0 counts the whole file as other stocks'.
    const struct {
      const char* name;
      size_t at, len;
    } files[] = {{"業績_1.DAT", rowsAt, rowsLen},
                 {"業績_2.DAT", 0, 0},
                 {"業績_3.DAT", 0, 0},
                 {"銘柄Data.dat", size_t(1301 - 1000) * sizeof(MeigaraDataRecordType), sizeof(MeigaraDataRecordType)},
                 {"銘柄List070615.dat", sizeof(MeigaraRecordType), sizeof(MeigaraRecordType)}};
    for (const auto& f : files) {
      std::string b;
      (void)platform::ReadWholeFile(folder + f.name, b);
      // substr and erase throw when the start lies past the end, so a file too short to reach
      // 1301's record counts as having none.
      const std::string own = f.at < b.size() ? b.substr(f.at, f.len) : std::string();
      mine += own;
      if (f.at < b.size()) b.erase(f.at, own.size());
      // Name and size go in front of the bytes so that a change of length in one file cannot be
      // hidden by the next.
      others += std::string(f.name) + std::to_string(b.size()) + ":" + b;
    }
  };
  for (const Command& c : commands)
    for (const Mover& m : movers) {
      SCOPED_TRACE(std::string(c.what) + " / " + m.what);
      // The former mover may have left another folder, position or buffer behind, so each round
      // starts afresh. 1301 is written last and stays the current stock, and the sales figures
      // tell the two stocks apart.
      SetDataFolder(folder);
      ASSERT_TRUE(MeigaraListLoad());
      Select(2);
      WriteRows({Row(2024, 3, 4, 2000, 200, 100, 20, 2, 900)}, {Row(2024, 3, 4, 2100, 210, 110, 21, 2, 910)});
      Select(1);
      WriteRows({Row(2024, 3, 4, 1100, 110, 60, 30, 6, 700)}, {Row(2024, 3, 4, 1200, 120, 70, 31, 6, 710)});
      ASSERT_TRUE(GyosekiShowCurrent(v_, kScreenWidth, kWindowHeight));
      m.move();
      std::string mineBefore, othersBefore, mineAfter, othersAfter;
      // Taken after the move, so that a difference is the command's doing.
      split(mineBefore, othersBefore);
      ScriptPrompt ask;
      for (const std::string& a : c.answers) ask.Ok(a);
      const platform::Status st = c.run(v_, ask.fn());
      split(mineAfter, othersAfter);
      EXPECT_EQ(othersAfter, othersBefore) << "another stock's record was written";
      if (!st) { EXPECT_TRUE(ask.captions.empty()) << "refused after asking " << ask.captions.front(); }
      // 1301's block holds 1301's rows, never those of the stock read last
      const std::string rows = mineAfter.substr(0, 200 * sizeof(GyosekiRecordType));
      std::set<int32_t> sales;
      for (size_t k = 0; k + sizeof(GyosekiRecordType) <= rows.size(); k += sizeof(GyosekiRecordType)) {
        GyosekiRecordType r;
        std::memcpy(&r, rows.data() + k, sizeof r);
        if (r.Kessanki != 0) sales.insert(r.Uriage);
      }
      // 1100 is in the non-consolidated half and has to survive each command. 1200 is not asked
      // for, since the consolidated edit turns it into 1500.
      EXPECT_TRUE(sales.count(1100)) << "1301's settled row is gone";
      EXPECT_FALSE(sales.count(2000) || sales.count(2100)) << "2001's rows were written as 1301's";
      if (m.folderLeft) {
        EXPECT_FALSE(st);
        EXPECT_EQ(mineAfter, mineBefore);
        EXPECT_TRUE(std::filesystem::is_empty(folder + "他/"));
      } else if (std::string(m.what) == "nothing moved") {
        EXPECT_TRUE(st) << st.Text();
        // Without a move the command must really save; otherwise refusing everything would pass
        // this test.
        EXPECT_NE(mineAfter, mineBefore);
      }
    }
  SetDataFolder(folder);
  // The list position on another stock chooses nothing: F1 writes the data
  // record of the stock shown, read from its own record.
  Select(1);
  ASSERT_TRUE(GyosekiShowCurrent(v_, kScreenWidth, kWindowHeight));
  CurMeigaraIndex = 3;
  CurMeigaraCode = 3001;
  // MeigaraData now holds 3001's record, so F1 has to read 1301's from the file before it changes
  // anything.
  ASSERT_TRUE(MeigaraDataLoad(3001));
  const auto dataOf = [&folder](int32_t code) {
    std::string b;
    (void)platform::ReadWholeFile(folder + "銘柄Data.dat", b);
    MeigaraDataRecordType d{};
    const size_t at = size_t(code - 1000) * sizeof d;
    if (at + sizeof d <= b.size()) std::memcpy(static_cast<void*>(&d), b.data() + at, sizeof d);
    return d;
  };
  const MeigaraDataRecordType other = dataOf(3001);
  ScriptPrompt ask;
  for (const char* a : {"100", "2000", "40", "10", "20"}) ask.Ok(a);
  const platform::Status written = ShihonInput(v_, ask.fn());
  ASSERT_TRUE(written) << written.Text();
  // The Code field shows that the record was not built from 3001's copy in memory; 2000 is the
  // second answer.
  EXPECT_EQ(dataOf(1301).Code, 1301);
  EXPECT_EQ(dataOf(1301).HakkoKabusu, 2000);
  const MeigaraDataRecordType otherAfter = dataOf(3001);
  EXPECT_EQ(0, std::memcmp(&other, &otherAfter, sizeof other)) << "3001's record was written";
  // A list in hand without the stock shown: refused naming it, nothing asked.
  MeigaraList[1] = MeigaraList[2];
  MeigaraList[2] = MeigaraList[3];
  MeigaraCount = 2;
  ScriptPrompt none;
  const platform::Status st = ShihonInput(v_, none.fn());
  EXPECT_FALSE(st);
  EXPECT_NE(st.Text().find("1301"), std::string::npos) << st.Text();
  EXPECT_TRUE(none.captions.empty());
}

}  // namespace
}  // namespace results_test
