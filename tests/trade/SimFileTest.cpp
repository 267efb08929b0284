// The results files of the book window: paths by base for both modes, what a
// stock-mode and a spread-mode reader take from a file, the B base's daily
// copy, saving and reloading byte for byte, and files that are not loaded.
#include <filesystem>

#include "FileHelpers.h"
#include "SimBookFixture.h"
#include "platform/DiskChange.h"
#include "trade/SimRecordSaya.h"

namespace simbook_test {
namespace {

// The tests write results files as text lines, load them through the stock open or SimSeisekiLoad,
// and compare the book, the message and the file's bytes. The global SayaTeisu.RecordKind chooses
// folder and suffix, so it has to be set before a path is asked for. A stock file needs this
// heading as its second line or it is refused, and a refused file must stay byte for byte as it
// was. The save tests go the other way, from book to disk and back.
const char* const StockHeading =
    "行,仕掛日,株価,株数,資金,区分,決裁日,株価,損益,期間,損益率,年率,累計年率,損益累計,達成資金,達成率,DrawDwn,";

class SimFileTest : public SimBookTest {
 protected:
  // The path is worked out at each call, so it follows a record kind set earlier in the test: kind
  // 4 gives the file 7203B.CSV.
  std::string StockPath() { return SimSeisekiPathOf(false, 7203); }
  // Gives the file undecoded, so line ends and encoding count in the comparisons. A failed read
  // marks the test as failed but lets it go on.
  std::string Bytes(const std::string& path) {
    std::string b;
    EXPECT_TRUE(platform::ReadWholeFile(path, b));
    return b;
  }
};

TEST_F(SimFileTest, PairFilesByBaseAndBothOrientationsShareOneFile) {
  // 72036758 is 7203 followed by 6758. Either order comes to the number with 6758 in front, so a
  // pair entered the other way round finds the same results.
  EXPECT_EQ(SimPairFileNumber(72036758), 67587203);
  EXPECT_EQ(SimPairFileNumber(67587203), 67587203);
  // Kinds 1, 2, 4 and 8 have their own folders and letters, while 0 and 16 share the plain files.
  // A plain pair file lies directly in the data folder, a plain stock file in a folder of its own.
  const struct {
    uint8_t kind;
    const char* pair;
    const char* stock;
  } cases[] = {{1, "鞘成績Ｇ/67587203G.CSV", "ＳＩＭ成績Ｇ/7203G.CSV"}, {2, "鞘成績Ｗ/67587203W.CSV", "ＳＩＭ成績Ｗ/7203W.CSV"},
               {4, "鞘成績Ｂ/67587203B.CSV", "ＳＩＭ成績Ｂ/7203B.CSV"}, {8, "鞘成績Ｄ/67587203D.CSV", "ＳＩＭ成績Ｄ/7203D.CSV"},
               {0, "67587203.CSV", "ＳＩＭ成績/7203.CSV"},           {16, "67587203.CSV", "ＳＩＭ成績/7203.CSV"}};
  for (const auto& c : cases) {
    SayaTeisu.RecordKind = c.kind;
    EXPECT_EQ(SimSeisekiPathOf(true, SimPairFileNumber(72036758)), DataFolder + c.pair) << int(c.kind);
    EXPECT_EQ(SimSeisekiPathOf(false, 7203), DataFolder + c.stock) << int(c.kind);
  }
  // The loop leaves kind 16 in the global, so it is set back before the button's text for no base
  // is checked.
  SayaTeisu.RecordKind = 0;
  EXPECT_EQ(SimBaseButtonText(), " □");
}

TEST_F(SimFileTest, StockReaderTakesTradesUpToTheSummary) {
  // The trade numbered 9 stands after the summary line and is there to be ignored: reading must
  // end at the first summary line, not at the end of the file.
  WriteLines(StockPath(), {"ＳＩＭ,7203,テスト自動車,200,246800,24/3/1,累積算出,損切無し,1.2倍,1.5倍", StockHeading,
                           "1,23/04/03,1234,200,246800,↑買,23/04/13,(1300),,,,,,,,,,",
                           "2,23/05/01,1200,200,240000,↓信売,23/05/09,,,,,,,,,,,",
                           "3,23/06/01,1100,200,220000,売,23/06/05,1000,,,,,,,,,,", ",,回数,平均,,,,,,,,,,,,,,",
                           "9,23/07/01,1100,200,220000,↑買,23/07/05,1000,,,,,,,,,,"});
  SimStockFileType f;
  ASSERT_EQ(SimStockFileRead(StockPath(), "7203", f), SimLoadResult::Ok);
  // The first line begins with the plain mark, without the two characters for a fixed book.
  EXPECT_FALSE(f.Fixed);
  // The mode and the two multiples are taken by position from the first line: its seventh, ninth
  // and tenth fields.
  EXPECT_EQ(f.Sekisan, "累積算出");
  EXPECT_EQ(f.Simple, "1.2倍");
  EXPECT_EQ(f.Compound, "1.5倍");
  ASSERT_EQ(f.Rows.size(), 3u);
  // File prices are whole yen and the store holds hundredths, so 1300 becomes 130000.
  EXPECT_EQ(f.Rows[0].KessaiKabuka, 130000);  // parentheses dropped
  EXPECT_EQ(f.Rows[0].Kabusu, 200);
  EXPECT_EQ(f.Rows[1].Baibai, -1);
  EXPECT_EQ(f.Rows[1].KessaiDate, 0);  // an empty exit price makes an open trade
  EXPECT_EQ(f.Rows[1].KessaiKabuka, 0);
  EXPECT_EQ(f.Rows[2].Baibai, -1);  // no arrow: the direction before
}

TEST_F(SimFileTest, BookExportOfThreeFieldsLoadsAsAFixedBook) {
  // The first line ends after the name, and the share number carries its unit. The reader must
  // accept both, take 300 from the text and leave the absent multiple empty.
  WriteLines(StockPath(), {"ＳＩＭ固定,7203,テスト自動車", StockHeading, "1,23/04/03,1234,300株,,↑現買,23/04/13,1300,"});
  EXPECT_TRUE(KabukaSimRecordOpenCore().Ok());
  EXPECT_TRUE(SimRecordFlags & 1);
  EXPECT_EQ(SimRecordCount, 1);
  EXPECT_EQ(SimRecordRows[1].Kabusu, 300);
  EXPECT_EQ(Cell(simcol::Kabusu, 1), "300");
  EXPECT_EQ(SimRecordState.CompoundMultiple, "");
}

TEST_F(SimFileTest, FilesThatAreNotThisStocksBookAreLeftInPlace) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
  } cases[] = {{"another stock", {"ＳＩＭ,6758,テスト電機", StockHeading, "1,23/04/03,1234,100,,↑買,,,"}},
               {"no heading line", {"ＳＩＭ,7203,テスト自動車", "1,23/04/03,1234,100,,↑買,,,"}},
               {"no results mark", {"メモ,7203", StockHeading, "1,23/04/03,1234,100,,↑買,,,"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteLines(StockPath(), c.lines);
    const std::string before = Bytes(StockPath());
    // A refused file does not make the open fail; the window still comes up, with an empty book.
    EXPECT_TRUE(KabukaSimRecordOpenCore().Ok());
    SimRecordState.FilePath = StockPath();
    // The open gives back only a status, so the load is run once more by itself to get its outcome
    // and message.
    const SimLoadOutcome o = SimSeisekiLoad();
    EXPECT_FALSE(o.loaded);
    EXPECT_NE(o.message.find("読み込まずにそのまま残します"), std::string::npos);
    EXPECT_EQ(Bytes(StockPath()), before);
    EXPECT_EQ(SimRecordCount, 0);
  }
}

// A trade line whose entry or exit date names no day (23/02/30) leaves the
// book unread, told with the file, the line and the date, and the file as it
// was: read as no date, the row would go at the next save.
TEST_F(SimFileTest, ADateThatNamesNoDayLeavesTheBookUnread) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    const char* told;
  } cases[] = {{"entry", {"ＳＩＭ固定,7203,テスト自動車", StockHeading, "1,23/04/03,1234,100,,↑買,23/04/13,1300,",
                          "2,23/02/30,1200,100,,↑買,,,"}, " 4行目：日付「23/02/30」は正しくありません。"},
               {"exit", {"ＳＩＭ固定,7203,テスト自動車", StockHeading, "1,23/04/03,1234,100,,↑買,23/13/01,1300,"},
                " 3行目：日付「23/13/01」は正しくありません。"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteLines(StockPath(), c.lines);
    const std::string before = Bytes(StockPath());
    EXPECT_TRUE(KabukaSimRecordOpenCore().Ok());
    SimRecordState.FilePath = StockPath();
    const SimLoadOutcome o = SimSeisekiLoad();
    EXPECT_FALSE(o.loaded);
    EXPECT_NE(o.message.find(StockPath() + c.told), std::string::npos) << o.message;
    EXPECT_NE(o.message.find("読み込まずにそのまま残します"), std::string::npos);
    // In the entry case the first trade is good, yet it is not kept either: a book is taken whole
    // or not at all.
    EXPECT_EQ(SimRecordCount, 0);
    EXPECT_EQ(Bytes(StockPath()), before);
  }

  PairList();
  const std::string path = SimSeisekiPathOf(true, 67587203);
  // 2023 is not a leap year, so 23/02/29 names no day, and the spread reader must refuse it just
  // as the stock reader does.
  WriteLines(path, {"24/02/01,7203,テスト自動車,1000,6758,テスト電機,2000,500000,24/2/1,,1.2,1.3", "行,仕掛日,...",
                    "1,23/01/10,500,1000,500000,-250,2000,500000,0,↑,,,,23/02/10,-550,240,,,,,,,,,,",
                    "2,23/02/29,500,1000,500000,-250,2000,500000,0,↑,,,,23/03/10,-550,240,,,,,,,,,,"});
  const std::string before = Bytes(path);
  // The load follows the book's mode, so the spread layout has to be set before it.
  SimRecordLayout(SimBookMode::Saya);
  SimRecordState.FilePath = path;
  const SimLoadOutcome o = SimSeisekiLoad();
  EXPECT_NE(o.message.find(path + " 4行目：日付「23/02/29」は正しくありません。"), std::string::npos) << o.message;
  EXPECT_EQ(Bytes(path), before);
}

TEST_F(SimFileTest, RowsPastTheStoreAreNotReadAndTheWindowIsTold) {
  std::vector<std::string> lines = {"ＳＩＭ固定,7203,テスト自動車", StockHeading};
  // 260 trades, seven days apart, give ten more than the store holds, each with a valid date, so
  // that only the row limit can stop the reading.
  for (int i = 0; i < 260; ++i)
    lines.push_back(std::to_string(i + 1) + "," + DateToYmdPad(D(2000, 1, 1) + i * 7) + ",1000,100,,↑買,,,");
  WriteLines(StockPath(), lines);
  EXPECT_TRUE(KabukaSimRecordOpenCore().Ok());
  SimRecordState.FilePath = StockPath();
  const SimLoadOutcome o = SimSeisekiLoad();
  // Too many rows is not a refusal: the first 250 are loaded and the message comes along with the
  // success.
  EXPECT_TRUE(o.loaded);
  EXPECT_EQ(SimRecordCount, 250);
  EXPECT_NE(o.message.find("250行目より後の売買は読み込んでいません"), std::string::npos);
}

TEST_F(SimFileTest, BaseBKeepsOneDatedCopyADay) {
  SayaTeisu.RecordKind = 4;
  WriteLines(StockPath(), {"ＳＩＭ固定,7203,テスト自動車", StockHeading, "1,23/04/03,1234,100,,↑買,,,"});
  const std::string copies = DataFolder + "ＳＩＭ成績Ｂ/退避/";
  EXPECT_TRUE(KabukaSimRecordOpenCore().Ok());
  // The second open on the same day finds the copy already there and must not add another.
  EXPECT_TRUE(KabukaSimRecordOpenCore().Ok());
  EXPECT_EQ(platform::FindFiles(copies, "*").size(), 1u);
  EXPECT_TRUE(platform::FileExists(copies + "7203B240301.CSV"));
  // A new day gives a new name, from 240301 to 240304, and the earlier copy stays.
  platform::SetFixedClock(EncodeDay(2024, 3, 4));
  EXPECT_TRUE(KabukaSimRecordOpenCore().Ok());
  EXPECT_TRUE(platform::FileExists(copies + "7203B240304.CSV"));
  EXPECT_EQ(platform::FindFiles(copies, "*").size(), 2u);
  EXPECT_TRUE(SimRecordFlags & 1);  // the B base is the record of trades made
}

// The day's copy is made beside its place and put there whole: a read of
// the file that fails while it is copied (each read of it in turn, once or
// from there on) leaves no copy, or the file's bytes, never an empty or a
// cut one; the next open that day makes it.
TEST_F(SimFileTest, BaseBDayCopyIsTheFileOrNoneWhenAReadFails) {
  SayaTeisu.RecordKind = 4;
  std::vector<std::string> lines = {"ＳＩＭ固定,7203,テスト自動車", StockHeading};
  for (int i = 0; i < 40; ++i)
    lines.push_back(std::to_string(i + 1) + "," + DateToYmdPad(D(2020, 1, 6) + i * 7) + ",1234,100,,↑買,,,");
  WriteLines(StockPath(), lines);
  const std::string file = velmora_test::DiskBytes(StockPath());
  const std::string copies = DataFolder + "ＳＩＭ成績Ｂ/退避", copy = copies + "/7203B240301.CSV";
  int reached = 0;
  for (const bool onward : {false, true}) {
    // The number of reads is not fixed here. Each round lets k reads through and fails the next,
    // until a round in which no failure was made.
    for (int k = 0;; ++k) {
      SCOPED_TRACE("read " + std::to_string(k + 1) + " of the file failing" + (onward ? " from there on" : " once"));
      // Without this a copy made in the round before would be found, and the copying would not be
      // tried.
      std::filesystem::remove_all(copies);
      SimRecordState.Notices.clear();
      const int64_t failures = platform::disk::ReadCallFailuresMade();
      platform::disk::FailReadCall(k, EIO, onward, StockPath());
      const auto first = KabukaSimRecordOpenCore();
      // The failure is switched off before the results are looked at, so the test's own reads and
      // the second open are not hit.
      platform::disk::FailReadCall(-1);
      if (platform::disk::ReadCallFailuresMade() == failures) break;  // every read of it failed in turn
      ++reached;
      // Read straight from disk, where a copy that was never made differs from an empty one.
      const std::string after = velmora_test::DiskBytes(copy);
      EXPECT_TRUE(after == "<missing>" || after == file) << after.size() << " bytes kept as the day's copy";
      if (after != file) {
        // not made: told so
        std::string told = first.Ok() ? "" : first.Text();
        for (const std::string& n : SimRecordState.Notices) told += n;
        EXPECT_NE(told.find(platform::SystemReason(EIO)), std::string::npos) << told;
      }
      // The whole folder is listed, so a half-made file left beside the copy's place would show up
      // too.
      EXPECT_EQ(velmora_test::FilesUnder(DataFolder + "ＳＩＭ成績Ｂ"),
                after == file ? (std::vector<std::string>{"7203B.CSV", "退避/7203B240301.CSV"})
                              : std::vector<std::string>{"7203B.CSV"});
      SimRecordState.Notices.clear();
      EXPECT_TRUE(KabukaSimRecordOpenCore().Ok());  // the same day again
      EXPECT_EQ(velmora_test::DiskBytes(copy), file);
    }
  }
  // Guards against a test that passes because no read was ever made to fail.
  EXPECT_GE(reached, 4) << "the reads of the book and of its copy";
}

TEST_F(SimFileTest, StockBookSavedAndReloadedByteForByte) {
  SimSeisekiState.SimBookCapitalText = "300,000";
  // The trades come without share numbers and the last is still open, so what the calculation
  // fills in and the empty exit must both survive the reload.
  StockBook({{D(2023, 4, 3), 123400, 0, 1, D(2023, 4, 13), 130000},
             {D(2023, 5, 1), 120000, 0, -1, D(2023, 5, 9), 125000},
             {D(2023, 6, 1), 110000, 0, 1, 0, 0}});
  ASSERT_TRUE(KabukaSimCalc());
  ASSERT_TRUE(SimSeisekiSave());
  const std::string first = Bytes(StockPath());
  EXPECT_NE(first.find("\r\n"), std::string::npos);
  EXPECT_TRUE(KabukaSimRecordOpenCore().Ok());
  EXPECT_EQ(SimRecordCount, 3);
  ASSERT_TRUE(SimSeisekiSave());
  // Saving what was just loaded must give the same text; a value rounded or formatted differently
  // on the way in would show here.
  EXPECT_EQ(Bytes(StockPath()), first);
}

TEST_F(SimFileTest, SavingSkipsRowsWithoutEntryAndAFailedSaveKeepsTheOldBook) {
  SimRecordFlags = 1;
  // The second row has shares and a direction but no entry date, and such a row is left out of the
  // file.
  StockBook({{D(2023, 4, 3), 123400, 100, 1, 0, 0}, {0, 0, 100, 1, 0, 0}});
  ASSERT_TRUE(KabukaSimCalc());
  ASSERT_TRUE(SimSeisekiSave());
  const std::string old = Bytes(StockPath());
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(StockPath(), lines));
  EXPECT_EQ(lines.size(), 2u + 1 + 3);  // first line, heading, one trade, three summary rows

  // Closing the trade changes the results, so the failed save had new contents to lose and the
  // file must still show the open trade.
  SimRecordRows[1].KessaiDate = D(2023, 4, 20);
  SimRecordRows[1].KessaiKabuka = 130000;
  ASSERT_TRUE(KabukaSimCalc());
  SimSeisekiState.SimBookCapitalText = "  500000";  // the book differs from its file: the save writes
  platform::FailNextCommitApplyAfter(10);  // the book's file written over in its save's commit
  EXPECT_FALSE(SimSeisekiSave());
  EXPECT_EQ(Bytes(StockPath()), old);
}

TEST_F(SimFileTest, SpreadFileReadUpToItsSummaryAndTheOlderLayout) {
  PairList();
  const std::string path = SimSeisekiPathOf(true, 67587203);
  WriteLines(path, {"24/02/01,7203,テスト自動車,1000,6758,テスト電機,2000,500000,24/2/1,,1.2,1.3",
                    "行,仕掛日,...",
                    "1,23/01/10,500,1000,500000,-250,2000,500000,0,↑,,,,23/02/10,-550,240,,,,,,,,,,",
                    ",,,,,,,,回数,平均,,,,,,,,,,,,,,,,",
                    "2,23/03/10,500,1000,500000,-250,2000,500000,0,↑,,,,23/04/10,-550,240,,,,,,,,,,"});
  SimRecordLayout(SimBookMode::Saya);
  SimRecordState.FilePath = path;
  SimLoadOutcome o = SimSeisekiLoad();
  EXPECT_TRUE(o.loaded);
  // The second trade line comes after the summary and is not read.
  EXPECT_EQ(SimRecordCount, 1);
  EXPECT_EQ(SimRecordState.CodeB, "6758");
  EXPECT_EQ(SimRecordState.SharesB, "2,000株");  // the engine's text
  // Prices are signed by side, so a leg gains minus the sum of entry and exit: -(500 - 550) x
  // 1,000 = 50,000 and -(-250 + 240) x 2,000 = 20,000, together 70,000.
  EXPECT_EQ(Cell(sayacol::SonekiKei, 1), "70,000");

  // In the older layout the exit date is the twelfth field instead of the fourteenth. The 99999
  // before it must not come through as the total, which is worked out again from the prices.
  WriteLines(path, {"鞘取ＳＩＭ,7203,テスト自動車,1000,6758,テスト電機,2000,500000,24/2/1,,1.2,1.3", "行",
                    "1,23/01/10,500,1000,500000,-250,2000,500000,0,↑,99999,23/02/10,-550,240,,,,,,,,,,"});
  o = SimSeisekiLoad();
  EXPECT_EQ(Cell(sayacol::KessaiDate, 1), "23/02/10");
  EXPECT_EQ(Cell(sayacol::KessaiKabukaA, 1), "-550");
  EXPECT_EQ(Cell(sayacol::SonekiKei, 1), "70,000");  // recomputed
}

TEST_F(SimFileTest, SpreadBookSavedAndReloadedByteForByte) {
  PairList();
  PairBook({{"23/01/10", "500", "1000", "-250", "2000", "", "23/02/10", "-550", "240"},
            {"23/03/01", "-500", "1000", "250", "2000", "", "23/04/01", "520", "-240"}});
  SayaSimCalc();
  ASSERT_TRUE(SimSeisekiSave());
  const std::string path = SimSeisekiPathOf(true, 67587203);
  const std::string first = Bytes(path);
  // the book primed again for the pair is empty; F2 on an empty book reads its file
  EXPECT_TRUE(SayaSimRecordPrime(CurSayaIndex).Ok());
  EXPECT_EQ(SimRecordCount, 0);
  // The window stands at 0 and needs no move, and since the book is empty the call loads it and
  // leaves the window open.
  EXPECT_FALSE(SimRecordSaveQuit(0).close);
  EXPECT_EQ(SimRecordCount, 2);
  ASSERT_TRUE(SimSeisekiSave());
  EXPECT_EQ(Bytes(path), first);
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(path, lines));
  // A spread file begins with the clock's day, so the two saves can match byte for byte only
  // because the clock is fixed.
  EXPECT_EQ(lines[0].substr(0, 9), "24/03/01,");
}

}  // namespace
}  // namespace simbook_test
