// The book's trades written as fixed results books of the base B, with the
// last row as the stock's planned entries.
#include <gtest/gtest.h>

#include "BookFixture.h"
#include "FileHelpers.h"
#include "book/TamaSairoku.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/SimSeiseki.h"
#include "util/DateCalc.h"

using namespace book_test;

namespace {

// Each test writes a small book of trades, runs TamaSimSeisekiWriteCore over it and compares what
// reached the disk with hand-worked rows. A Results object comes first, since it saves the stock
// list the run works from; Book then supplies the trades, linked to each other by position number.
// The outcome is read back in two places: the stock's CSV through Lines, and the eight
// planned-entry fields of its stock record through Plans. The last test instead makes a run fail
// halfway and looks at the globals it leaves behind.
const int32_t day1 = EncodeDay(2024, 2, 1), day2 = EncodeDay(2024, 3, 1), day3 = EncodeDay(2024, 3, 4),
              day4 = EncodeDay(2024, 3, 5);

// The Hoyu values decide the held-only runs: 1301 (1) and 8001 (4) count as held, 7203 (0) does
// not. The list is filled from index 1, and stocks must be set up before the save at the end of
// the constructor.
struct Results : DataFolderFixture {
  Results() {
    const struct {
      uint16_t code;
      const char* name;
      uint8_t hoyu;
    } stocks[] = {{1301, "潮見水産", 1}, {7203, "東和自動車", 0}, {8001, "伊藤商事", 4}};
    int i = 0;
    for (auto s : stocks) {
      ++i;
      MeigaraList[i] = MeigaraRecordType{};
      MeigaraList[i].Code = s.code;
      MeigaraList[i].Name.Set(s.name);
      MeigaraList[i].Slot = static_cast<uint16_t>(i);
      MeigaraList[i].Hoyu = s.hoyu;
    }
    // The entry after the last stock gets code 9999 but stays outside MeigaraCount: three stocks
    // fill 1 to 3, and 9999 sits at 4.
    MeigaraList[i + 1] = MeigaraRecordType{};
    MeigaraList[i + 1].Code = 9999;
    MeigaraCount = i;
    EXPECT_TRUE(MeigaraListFileSave(MeigaraListPath()));
  }
  // Index 0 is the title line, 1 the column heads, so the first trade is at index 2. A failed read
  // is only reported, hence the size checks before indexing.
  std::vector<std::string> Lines(int32_t code) {
    std::vector<std::string> lines;
    EXPECT_TRUE(platform::ReadTextLines(TamaSairokuFolder() + std::to_string(code) + "B.CSV", lines));
    return lines;
  }
  // Loads the stock into the global MeigaraData, replacing the record that was there. The result
  // is date, price, shares and side of plan 1, then the same four of plan 2.
  std::vector<int32_t> Plans(int32_t code) {
    EXPECT_TRUE(MeigaraDataLoad(code));
    const MeigaraDataRecordType& d = MeigaraData;
    return {d.Shikake1Date, d.Shikake1Kabuka, d.Shikake1Kabusu, d.Shikake1Baibai,
            d.Shikake2Date, d.Shikake2Kabuka, d.Shikake2Kabusu, d.Shikake2Baibai};
  }
};

TEST(TamaSairoku, ThreeSalesOfOnePurchaseGiveThreeClosedRowsAndTheLastExitAsPlanOne) {
  Results f;
  Book({{.pstn = 1, .code = 1301, .kind = 0, .date = day1, .kabuka = 50000, .kabusu = 300, .kesai = {2, 3, 4},
         .kesaiVol = {100, 100, 100}},
        {.pstn = 2, .code = 1301, .kind = 2, .date = day2, .kabuka = 60000, .kabusu = 100, .kesai = {1}, .kesaiVol = {100}},
        {.pstn = 3, .code = 1301, .kind = 2, .date = day3, .kabuka = 61050, .kabusu = 100, .kesai = {1}, .kesaiVol = {100}},
        {.pstn = 4, .code = 1301, .kind = 2, .date = day4, .kabuka = 62000, .kabusu = 100, .kesai = {1}, .kesaiVol = {100}}});
  TamaDispMode = 4;  // a closing on show: links are found all the same
  const platform::Result<int32_t> n = TamaSimSeisekiWriteCore(1301, false);
  ASSERT_TRUE(n) << n.status().Text();
  EXPECT_EQ(1, n.Value());
  // Book prices are in hundredths and the file shows whole units, so 61050 becomes 610. The last
  // two fields are the position numbers of entry and exit: "1,3" is trade 1 closed by trade 3.
  EXPECT_EQ((std::vector<std::string>{
                "ＳＩＭ固定,1301,潮見水産",
                "行,仕掛日,株価,株数,資金,区分,決裁日,株価,損益,期間,損益率,年率,累計年率,損益累計,達成資金,達成率,DrawDwn,",
                "1,24/02/01,500,100,  ,↑現買,24/03/01,600,1,2",
                "2,24/02/01,500,100,  ,↑現買,24/03/04,610,1,3",
                "3,24/02/01,500,100,  ,↑現買,24/03/05,620,1,4"}),
            f.Lines(1301));
  // The last row is closed, so its sale (side -1) is plan 1 and its purchase plan 2, with that
  // row's 100 shares and not the 300 bought.
  EXPECT_EQ((std::vector<int32_t>{day4, 62000, 100, -1, day1, 50000, 100, 1}), f.Plans(1301));
  // the file loads as a fixed book with every row's shares
  SimStockFileType file;
  ASSERT_EQ(SimLoadResult::Ok, SimStockFileRead(TamaSairokuFolder() + "1301B.CSV", "1301", file));
  EXPECT_TRUE(file.Fixed);
  ASSERT_EQ(3u, file.Rows.size());
  for (const SimRecordRowType& r : file.Rows) {
    EXPECT_EQ(100, r.Kabusu);
    EXPECT_EQ(1, r.Baibai);
    EXPECT_NE(0, r.KessaiDate);
  }
}

TEST(TamaSairoku, ALoneMarginPurchaseIsOneOpenRowAndPlanOne) {
  Results f;
  Book({{.pstn = 1, .code = 1301, .kind = 0, .date = day1, .kabuka = 50000, .kabusu = 10},
        {.pstn = 2, .code = 7203, .kind = 1, .date = day2, .kabuka = 200099, .kabusu = 100},
        {.pstn = 3, .code = 8001, .kind = 0, .date = day2, .kabuka = 1000, .kabusu = 10}});
  // A stock asked for by code is written although its Hoyu is 0; the held switch is off here.
  ASSERT_TRUE(TamaSimSeisekiWriteCore(7203, false));
  const std::vector<std::string> lines = f.Lines(7203);
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("1,24/03/01,2000,100,  ,↑信買,,,2,", lines[2]);
  // The plan takes the price without its fraction too: 200099 gives 2000 in the file and 200000
  // here. With no closed row, plan 2 stays zero.
  EXPECT_EQ((std::vector<int32_t>{day2, 200000, 100, 1, 0, 0, 0, 0}), f.Plans(7203));
  EXPECT_FALSE(platform::FileExists(TamaSairokuFolder() + "1301B.CSV"));
  EXPECT_FALSE(platform::FileExists(TamaSairokuFolder() + "8001B.CSV"));
}

TEST(TamaSairoku, AShortClosedByDeliveringCashShares) {
  Results f;
  // 1 bought in cash, 2 sold short, 3 delivers the cash shares against the short
  Book({{.pstn = 1, .code = 1301, .kind = 0, .date = day1, .kabuka = 70000, .kabusu = 1000, .kesai = {3}, .kesaiVol = {1000}},
        {.pstn = 2, .code = 1301, .kind = 3, .date = day2, .kabuka = 80000, .kabusu = 1000, .kesai = {3}, .kesaiVol = {1000}},
        {.pstn = 3, .code = 1301, .kind = 5, .date = day4, .kabuka = 80000, .kabusu = 1000, .kesai = {2}, .kesaiVol = {1000},
         .ref = {1}, .refVol = {1000}}});
  ASSERT_TRUE(TamaSimSeisekiWriteCore(1301, false));
  const std::vector<std::string> lines = f.Lines(1301);
  ASSERT_EQ(4u, lines.size());
  // The purchase closes at the short's date and price, not on the delivery day, day4.
  EXPECT_EQ("1,24/02/01,700,1000,  ,↑現買,24/03/01,800,1,2", lines[2]);
  // The short mirrors it, so its exit date, 24/02/01, lies before its entry.
  EXPECT_EQ("2,24/03/01,800,1000,  ,↓信売,24/02/01,700,2,1", lines[3]);
}

TEST(TamaSairoku, DeliveryThenAPartialSaleGivesAClosedAndAnOpenRow) {
  Results f;
  Book({{.pstn = 1, .code = 1301, .kind = 1, .date = day1, .kabuka = 50000, .kabusu = 1000, .kesai = {2}, .kesaiVol = {1000}},
        {.pstn = 2, .code = 1301, .kind = 33, .date = day2, .kabuka = 50000, .kabusu = 1000, .kesai = {1}, .kesaiVol = {1000},
         .ref = {3}, .refVol = {600}},
        {.pstn = 3, .code = 1301, .kind = 2, .date = day4, .kabuka = 55000, .kabusu = 600, .kesai = {2}, .kesaiVol = {600}}});
  ASSERT_TRUE(TamaSimSeisekiWriteCore(1301, false));
  const std::vector<std::string> lines = f.Lines(1301);
  ASSERT_EQ(4u, lines.size());
  // The sale is linked to the delivery, trade 2, yet the row runs from the margin purchase to the
  // sale, "1,3". Of 1000 shares 600 are sold, which leaves 400 for the open row.
  EXPECT_EQ("1,24/02/01,500,600,  ,↑信買,24/03/05,550,1,3", lines[2]);
  EXPECT_EQ("2,24/02/01,500,400,  ,↑信買,,,1,", lines[3]);
  // the open row came last: plan 1 its entry, plan 2 the closed row's entry
  EXPECT_EQ((std::vector<int32_t>{day1, 50000, 400, 1, day1, 50000, 600, 1}), f.Plans(1301));
}

TEST(TamaSairoku, HeldStocksEachGetTheirFileAndTheFolderIsMade) {
  Results f;
  Book({{.pstn = 1, .code = 8001, .kind = 0, .date = day1, .kabuka = 1000, .kabusu = 10},
        {.pstn = 2, .code = 7203, .kind = 1, .date = day2, .kabuka = 200000, .kabusu = 100},
        {.pstn = 3, .code = 1301, .kind = 0, .date = day2, .kabuka = 50000, .kabusu = 10},
        {.pstn = 4, .code = 100, .date = day2, .kabuka = 5000},
        {.pstn = 5, .code = 9432, .kind = 0, .date = day2, .kabuka = 50000, .kabusu = 10}});
  ASSERT_FALSE(platform::DirectoryExists(TamaSairokuFolder()));
  // Code 0 with the held switch on covers the held stocks of the list, and the value returned
  // counts the files written.
  const platform::Result<int32_t> n = TamaSimSeisekiWriteCore(0, true);
  ASSERT_TRUE(n) << n.status().Text();
  EXPECT_EQ(2, n.Value());
  EXPECT_TRUE(platform::FileExists(TamaSairokuFolder() + "1301B.CSV"));
  EXPECT_TRUE(platform::FileExists(TamaSairokuFolder() + "8001B.CSV"));
  EXPECT_FALSE(platform::FileExists(TamaSairokuFolder() + "7203B.CSV"));  // not held
  EXPECT_FALSE(platform::FileExists(TamaSairokuFolder() + "9432B.CSV"));  // not in the list
  EXPECT_EQ("1,24/03/01,500,10,  ,↑現買,,,2,", f.Lines(1301)[2]);  // the deposit sorts first
}

}  // namespace

namespace {

TEST(TamaSairoku, AFailedRunLeavesTheCurrentStocksRecordInMemory) {
  Results f;
  Book({{.pstn = 1, .code = 1301, .kind = 0, .date = day1, .kabuka = 50000, .kabusu = 10},
        {.pstn = 2, .code = 8001, .kind = 0, .date = day2, .kabuka = 1000, .kabusu = 10}});
  CurMeigaraCode = 7203;
  ASSERT_TRUE(MeigaraDataLoad(7203));
  // 777 shares with no date is a mark the run could not produce: a leftover 1301 record would show
  // 10 shares and day1.
  MeigaraData.Shikake1Kabusu = 777;
  store::SubjectHolder stock;
  stock.FillStock(7203);
  ASSERT_TRUE(MeigaraDataSave(stock.Subject()));
  // the second stock's file cannot be written: a folder stands in its place
  ASSERT_TRUE(platform::ForceDirectories(TamaSairokuFolder() + "8001B.CSV"));
  const platform::Result<int32_t> n = TamaSimSeisekiWriteCore(0, true);
  ASSERT_FALSE(n);
  EXPECT_EQ(7203, CurMeigaraCode);
  EXPECT_EQ(777, MeigaraData.Shikake1Kabusu);
  EXPECT_EQ(0, MeigaraData.Shikake1Date);
}

}  // namespace
