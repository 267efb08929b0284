// The broker's transaction-history CSV: fields and prices, fills merged,
// costs split, the settlement linking, and the whole import into a book on
// disk with its backup, cut, plans, pair holdings, one transaction and the
// move of the CSV.
#include <gtest/gtest.h>

#include <algorithm>

#include "BookFixture.h"
#include "FileHelpers.h"
#include "book/BrokerCsv.h"
#include "platform/CodePage.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"
#include "store/KabukaIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace book_test;

namespace {

std::vector<BrokerCsvRecordType> Rows(const std::vector<std::string>& lines) {
  platform::Result<std::vector<BrokerCsvRecordType>> r = BrokerCsvRead(lines);
  EXPECT_TRUE(r) << r.status().Text();
  return r ? r.Value() : std::vector<BrokerCsvRecordType>(1);
}

// Rows read, kinds set, sorted, costed and merged as the import does.
std::vector<BrokerCsvRecordType> Prepared(const std::vector<std::string>& lines) {
  std::vector<BrokerCsvRecordType> rows = Rows(lines);
  BrokerCsvKubunSet(rows);
  BrokerCsvRowSort(rows);
  BrokerCsvCosts(rows);
  BrokerCsvRowSort(rows);
  BrokerCsvMerge(rows);
  BrokerCsvRowSort(rows);
  return rows;
}

// Answers the import's question (Yes unless told) and keeps what it was asked.
struct AnsweringAsker : platform::DecliningAsker {
  bool answer = true;
  std::vector<std::string> asked;
  bool YesNo(const std::string& q, const std::string& = "") override {
    asked.push_back(q);
    return answer;
  }
};

std::vector<const BrokerCsvRecordType*> Posted(const std::vector<BrokerCsvRecordType>& rows) {
  std::vector<const BrokerCsvRecordType*> out;
  for (size_t i = 1; i < rows.size() && rows[i].YakujoDate != BrokerCsvMerged; ++i) out.push_back(&rows[i]);
  return out;
}

TEST(BrokerCsvFields, Prices) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"2500", true, 250000}, {"2,500", true, 250000}, {"2500.5", true, 250050}, {"2500.25", true, 250025},
      {"2500.125", true, 0},  {"---", true, 0},        {"abc", false, 0},       {"25x.5", false, 0},
      // hundredths within 32 bits, on either side of 0
      {"21474836", true, 2147483600}, {"21474837", false, 0}, {"-21474836", true, -2147483600},
      {"-30000000", false, 0},        {"-30000000.5", false, 0}, {"99999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    platform::Result<int32_t> v = BrokerCsvPrice(c.text);
    EXPECT_EQ(c.ok, v.Ok()) << c.text;
    if (v.Ok()) {
      EXPECT_EQ(c.value, v.Value()) << c.text;
    }
  }
}

TEST(BrokerCsvFields, QuotedFieldsRemarksAndJoinedRows) {
  const std::vector<BrokerCsvRecordType> rows = Rows({
      "受渡日,約定日,商品,取引,銘柄名,銘柄コード,口座,数量,単価,支払金額,受取金額,残高,摘要",
      "2024/04/12,2024/04/10,信用,返済買い,\"極洋,水産\",1301,特定,\"1,000\",\"2,600.5\",\"12,345\",---,---,"
      "建日:24/03/01 建値:2,700\n2024/04/01,---,入出金,入金,,-,,---,---,---,\"5,000\",---,中央第一銀行より振込",
      "",
      "2024/04/02,2024/04/02,国内株式,配当金*,北海水産,1332,,---,---,---,900,---,",
      ",,,,,,,,,,,,",
      "2024/05/01,2024/05/01,国内株式,買付,読まれない,1301,特定,1,1,1,---,---,",
  });
  ASSERT_EQ(4u, rows.size());
  const BrokerCsvRecordType& a = rows[1];
  EXPECT_EQ("極洋,水産", a.Meigara);
  EXPECT_EQ(1000, a.Suryo);
  EXPECT_EQ(260050, a.Tanka);
  EXPECT_EQ(12345, a.Shiharai);
  EXPECT_EQ(EncodeDay(2024, 3, 1), a.Tatebi);
  EXPECT_EQ(270000, a.Tatene);
  EXPECT_EQ(EncodeDay(2024, 4, 10), a.YakujoDate);
  const BrokerCsvRecordType& b = rows[2];  // the row after the line feed
  EXPECT_EQ(b.UkewatashiDate, b.YakujoDate);  // "---": the settlement date
  EXPECT_EQ(0, b.Code);
  EXPECT_EQ("中央第一銀行", b.Meigara);
  EXPECT_EQ(5000, b.Uketori);
  EXPECT_EQ("特定", rows[3].Koza);  // "配当金*" without an account

  EXPECT_FALSE(BrokerCsvRead({"2024/04/02,2024/04/02,国内株式,買付,x,13O1,特定,1,1,1,---,---,"}));
  std::vector<std::string> many(BrokerCsvRowMax + 1, "2024/04/02,2024/04/02,国内株式,買付,x,1301,特定,1,1,1,---,---,");
  platform::Result<std::vector<BrokerCsvRecordType>> tooMany = BrokerCsvRead(many);
  ASSERT_FALSE(tooMany);
  EXPECT_NE(std::string::npos, tooMany.status().Message().find("1,500"));
}

TEST(BrokerCsvMerging, FillsOfOneOrderBecomeOneRow) {
  const auto rows = Prepared({
      "2024/04/03,2024/04/01,信用,新規買い,極洋水産,1301,特定,500,2500,---,---,---,",
      "2024/04/03,2024/04/01,信用,新規買い,極洋水産,1301,一般,100,2500,---,---,---,",
      "2024/04/03,2024/04/01,信用,新規買い,極洋水産,1301,特定,300,2500,---,---,---,",
      "2024/04/03,2024/04/01,信用,新規買い,極洋水産,1301,特定,200,2500,---,---,---,",
      // two closings at one price and date, opened at different prices: two rows
      "2024/04/12,2024/04/10,信用,返済売り,極洋水産,1301,特定,100,2600,---,9000,---,建日:24/04/01 建値:2500",
      "2024/04/12,2024/04/10,信用,返済売り,極洋水産,1301,特定,100,2600,---,4000,---,建日:24/04/01 建値:2550",
      // cash purchases are summed as deliveries are; costs 330 split 300 + 30
      "2024/04/04,2024/04/02,国内株式,買付,東和水産,1302,特定,100,1500,150330,---,---,",
      "2024/04/04,2024/04/02,国内株式,買付,東和水産,1302,特定,100,1500,150000,---,---,",
      // a row type without a sum stays a row of its own
      "2024/04/04,2024/04/02,国内株式,出庫,東和水産,1302,特定,100,1500,---,---,---,",
      "2024/04/04,2024/04/02,国内株式,出庫,東和水産,1302,特定,100,1500,---,---,---,",
  });
  const auto posted = Posted(rows);
  ASSERT_EQ(7u, posted.size());
  int opens = 0, closes = 0, buys = 0, outs = 0;
  for (const BrokerCsvRecordType* r : posted) {
    if (r->Torihiki == "新規買い") {
      ++opens;
      EXPECT_EQ(r->Koza == "特定" ? 1000 : 100, r->Suryo);
    }
    if (r->Torihiki == "返済売り") ++closes;
    if (r->Torihiki == "買付") {
      ++buys;
      EXPECT_EQ(200, r->Suryo);
      EXPECT_EQ(300330, r->Shiharai);
      EXPECT_EQ(330, r->Hiyo);
    }
    if (r->Torihiki == "出庫") ++outs;
  }
  EXPECT_EQ(2, opens);
  EXPECT_EQ(2, closes);
  EXPECT_EQ(1, buys);
  EXPECT_EQ(2, outs);
}

TEST(BrokerCsvMerging, TradeValuesBeyond32BitsCostRight) {
  // 30,000 shares at 9,000.5 yen: a trade value above 21 million yen
  const auto rows = Prepared({"2024/04/04,2024/04/02,国内株式,買付,東和水産,1302,特定,30000,9000.5,270015500,---,---,"});
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(270015500 - 270015000, rows[1].Hiyo);
}

// ---- settlement linking on hand-built books ---------------------------------------

void ExpectLinksSound() {
  for (int32_t k = 1; k <= TamaRecCount; ++k) {
    const TamaRecordType& r = TamaRec(k);
    for (int pass = 0; pass < 2; ++pass) {
      const int32_t* ids = pass ? r.Ref : r.KesaiNo;
      const int32_t* vols = pass ? r.RefVol : r.KesaiVol;
      bool gap = false;
      for (int n = 0; n < 4; ++n) {
        if (ids[n] == 0) {
          gap = true;
          continue;
        }
        EXPECT_FALSE(gap) << "line " << k;
        const int32_t p = Slot(ids[n]);
        ASSERT_GT(p, 0) << "line " << k;
        int found = 0;
        for (int m = 0; m < 4; ++m) {
          if (TamaRec(p).KesaiNo[m] == r.Pstn && TamaRec(p).KesaiVol[m] == vols[n]) ++found;
          if (TamaRec(p).Ref[m] == r.Pstn && TamaRec(p).RefVol[m] == vols[n]) ++found;
        }
        EXPECT_EQ(1, found) << "line " << k << " link " << n + 1;
      }
    }
  }
}

E Closing(int32_t pstn, uint8_t kind, int32_t date, int32_t shares) {
  return {.pstn = pstn, .code = 1301, .kind = kind, .date = date, .kabuka = 26000, .kabusu = shares};
}
void Remarks(int32_t pstn, int32_t openDate, int32_t openPrice) {
  TamaRec(Slot(pstn)).Yobiint8 = openDate;
  TamaRec(Slot(pstn)).Yobiint9 = openPrice;
}

TEST(BrokerCsvLinking, AClosingTakesItsSharesFromTheOpeningsOldestFirst) {
  app::ResetAllState();
  // 300 against 500: link 300, 200 left; then 400 against what is left and a second opening of that day
  Book({{.pstn = 1, .code = 1301, .kind = 1, .date = 45000, .kabuka = 25000, .kabusu = 500},
        {.pstn = 2, .code = 1301, .kind = 1, .date = 45000, .kabuka = 25000, .kabusu = 300},
        {.pstn = 3, .code = 1301, .kind = 1, .date = 45000, .kabuka = 24000, .kabusu = 100},  // another price
        Closing(4, 11, 45010, 300), Closing(5, 11, 45011, 400), Closing(6, 11, 45012, 50)});
  Remarks(4, 45000, 25000);
  Remarks(5, 45000, 25000);
  // 6: entered by hand, no remarks
  BrokerCsvLink();
  EXPECT_EQ(1, TamaRec(4).KesaiNo[0]);
  EXPECT_EQ(300, TamaRec(4).KesaiVol[0]);
  EXPECT_EQ(1, TamaRec(5).KesaiNo[0]);
  EXPECT_EQ(200, TamaRec(5).KesaiVol[0]);
  EXPECT_EQ(2, TamaRec(5).KesaiNo[1]);
  EXPECT_EQ(200, TamaRec(5).KesaiVol[1]);
  EXPECT_EQ(0, TamaRec(3).KesaiNo[0]);
  EXPECT_EQ(0, TamaRec(6).KesaiNo[0]);
  EXPECT_EQ(100, TamaRec(2).Kabusu - TamaRec(2).KesaiVol[0]);
  ExpectLinksSound();
}

TEST(BrokerCsvLinking, CashSalesFirstInFirstOutAndNoFifthPartner) {
  app::ResetAllState();
  Book({{.pstn = 1, .code = 1302, .kind = 0, .date = 45000, .kabuka = 150000, .kabusu = 100},
        {.pstn = 2, .code = 1302, .kind = 0, .date = 45001, .kabuka = 150000, .kabusu = 100},
        {.pstn = 3, .code = 1302, .kind = 0, .date = 45002, .kabuka = 150000, .kabusu = 300},
        {.pstn = 4, .code = 1302, .kind = 2, .date = 45003, .kabuka = 160000, .kabusu = 300}});
  BrokerCsvLink();
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(n + 1, TamaRec(4).KesaiNo[n]);
    EXPECT_EQ(100, TamaRec(4).KesaiVol[n]);
  }
  EXPECT_EQ(200, TamaRec(3).Kabusu - TamaRec(3).KesaiVol[0]);
  ExpectLinksSound();

  // five buys of 100, a sale of 500: four links, the fifth buy stays free
  Book({{.pstn = 1, .code = 1302, .kind = 0, .date = 45000, .kabusu = 100},
        {.pstn = 2, .code = 1302, .kind = 0, .date = 45000, .kabusu = 100},
        {.pstn = 3, .code = 1302, .kind = 0, .date = 45000, .kabusu = 100},
        {.pstn = 4, .code = 1302, .kind = 0, .date = 45000, .kabusu = 100},
        {.pstn = 5, .code = 1302, .kind = 0, .date = 45000, .kabusu = 100},
        {.pstn = 6, .code = 1302, .kind = 2, .date = 45001, .kabusu = 500}});
  BrokerCsvLink();
  EXPECT_EQ(4, TamaRec(6).KesaiNo[3]);
  EXPECT_EQ(0, TamaRec(5).KesaiNo[0]);
  ExpectLinksSound();
}

TEST(BrokerCsvLinking, LinesBeforeTheStartStayAndAFullPartnerGetsNoOneSidedLink) {
  app::ResetAllState();
  // line 1 and 2 settled by hand; line 3 (a buy whose four links are all taken) cannot take a fifth
  Book({{.pstn = 1, .code = 1302, .kind = 0, .date = 45000, .kabusu = 100, .kesai = {2}, .kesaiVol = {100}},
        {.pstn = 2, .code = 1302, .kind = 2, .date = 45001, .kabusu = 100, .kesai = {1}, .kesaiVol = {100}},
        {.pstn = 3, .code = 1302, .kind = 0, .date = 45002, .kabusu = 500,
         .kesai = {10, 11, 12, 13}, .kesaiVol = {10, 10, 10, 10}},
        {.pstn = 10, .code = 1302, .kind = 2, .date = 45003, .kabusu = 10, .kesai = {3}, .kesaiVol = {10}},
        {.pstn = 11, .code = 1302, .kind = 2, .date = 45003, .kabusu = 10, .kesai = {3}, .kesaiVol = {10}},
        {.pstn = 12, .code = 1302, .kind = 2, .date = 45003, .kabusu = 10, .kesai = {3}, .kesaiVol = {10}},
        {.pstn = 13, .code = 1302, .kind = 2, .date = 45003, .kabusu = 10, .kesai = {3}, .kesaiVol = {10}},
        {.pstn = 14, .code = 1302, .kind = 2, .date = 45004, .kabusu = 100}});
  BrokerCsvLink();
  EXPECT_EQ(2, TamaRec(1).KesaiNo[0]);
  EXPECT_EQ(0, TamaRec(1).KesaiNo[1]);
  EXPECT_EQ(0, TamaRec(Slot(14)).KesaiNo[0]);  // no free slot on the buy: no link at all
  ExpectLinksSound();
}

TEST(BrokerCsvLinking, DeliveriesTakeHeldSharesWhateverTheOrder) {
  app::ResetAllState();
  Book({{.pstn = 1, .code = 1301, .kind = 0, .date = 45000, .kabuka = 25000, .kabusu = 100},
        {.pstn = 2, .code = 1301, .kind = 3, .date = 45001, .kabuka = 26000, .kabusu = 100},
        Closing(3, 5, 45005, 100)});
  Remarks(3, 45001, 26000);
  BrokerCsvLink();
  EXPECT_EQ(1, TamaRec(3).Ref[0]);  // the held shares
  EXPECT_EQ(100, TamaRec(3).RefVol[0]);
  EXPECT_EQ(2, TamaRec(3).KesaiNo[0]);  // the short it closes
  ExpectLinksSound();
}

// ---- the whole import ------------------------------------------------------------------

class BrokerCsvImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    f_ = std::make_unique<DataFolderFixture>();
    platform::SetFixedClock(EncodeDay(2024, 7, 1));
    CurAccountNo = 1;
    ASSERT_TRUE(TamaLoad());
    // an older entry that stays, and one dated after the file's first trade that goes
    Book({{.pstn = 1, .code = 1305, .kind = 0, .date = EncodeDay(2024, 3, 1), .kabuka = 10000, .kabusu = 100},
          {.pstn = 2, .code = 1305, .kind = 2, .date = EncodeDay(2024, 4, 5), .kabuka = 11000, .kabusu = 100,
           .kesai = {1}, .kesaiVol = {100}}});
    TamaRec(1).KesaiNo[0] = 2;
    TamaRec(1).KesaiVol[0] = 100;
    ASSERT_TRUE(BookSave());
    csv_ = f_->dir.path() + "/broker_trades.csv";
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(velmora_test::FixturePath("book/broker_trades.csv"), bytes));
    ASSERT_TRUE(platform::WriteWholeFile(csv_, bytes));
    // the stocks' data records
    for (uint16_t code : {1301, 1302}) {
      MeigaraData = MeigaraDataRecordType{};
      MeigaraData.Code = code;
      store::SubjectHolder stock;
      stock.FillStock(code);
      ASSERT_TRUE(MeigaraDataSave(stock.Subject()));
    }
  }
  int32_t Find(uint16_t code, uint8_t kind) {
    for (int32_t k = 1; k <= TamaRecCount; ++k)
      if (TamaRec(k).Code == code && TamaRec(k).Kubun == kind) return k;
    return 0;
  }
  std::unique_ptr<DataFolderFixture> f_;
  std::string csv_;
  AnsweringAsker ask_;
};

TEST_F(BrokerCsvImportTest, BacksUpCutsPostsLinksSavesAndMovesTheCsv) {
  const std::string before = ReadAll(TamaFilePath);
  platform::Result<BrokerCsvOutcome> r = BrokerCsvImport(BookShown(), csv_, ask_, nullptr);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(1, r.Value().Removed);
  EXPECT_EQ(8, r.Value().Posted);
  EXPECT_EQ(before, ReadAll(r.Value().BackupPath));
  EXPECT_EQ(platform::FolderPrefixOf(TamaFilePath) + "退避/" + BareFileName(TamaFilePath) + "20240701.TAM",
            r.Value().BackupPath);

  ASSERT_TRUE(TamaLoad());  // what was saved
  ASSERT_EQ(9, TamaRecCount);
  EXPECT_EQ(0, TamaRec(Slot(1)).KesaiNo[0]);  // lost its link to the removed sale
  // the fills of one account merged; the other account's fill apart
  std::vector<int32_t> opens;
  for (int32_t k = 1; k <= TamaRecCount; ++k)
    if (TamaRec(k).Code == 1301 && TamaRec(k).Kubun == 1) opens.push_back(TamaRec(k).Kabusu);
  std::sort(opens.begin(), opens.end());
  EXPECT_EQ((std::vector<int32_t>{100, 1000}), opens);
  const int32_t buy = Find(1302, 0);
  ASSERT_GT(buy, 0);
  EXPECT_EQ(200, TamaRec(buy).Kabusu);
  EXPECT_EQ(300, TamaRec(buy).Tesuryo);
  EXPECT_EQ(30, TamaRec(buy).Shohizei);
  const int32_t close = Find(1301, 11);
  ASSERT_GT(close, 0);
  EXPECT_EQ(150, TamaRec(close).Kinri);
  EXPECT_EQ(250050, TamaRec(close).Yobiint9);
  EXPECT_EQ(300, TamaRec(close).KesaiVol[0] + TamaRec(close).KesaiVol[1]);
  const int32_t sale = Find(1302, 2);
  EXPECT_EQ(300, TamaRec(sale).Tesuryo);
  EXPECT_EQ(30, TamaRec(sale).Shohizei);
  EXPECT_EQ(300, TamaRec(sale).KesaiVol[0] + TamaRec(sale).KesaiVol[1]);
  const int32_t deposit = Find(100, 0);
  ASSERT_GT(deposit, 0);
  EXPECT_EQ(1000000, TamaRec(deposit).Kabuka);
  EXPECT_EQ("元金入金", TamaRec(deposit).Name.Get());
  EXPECT_EQ(2000000, TamaRec(Find(800, 0)).Kabuka);
  ExpectLinksSound();

  // the stock's planned entry
  ASSERT_TRUE(MeigaraDataLoad(1302));
  EXPECT_EQ(-1, MeigaraData.Shikake1Baibai);
  EXPECT_EQ(160000, MeigaraData.Shikake1Kabuka);
  // no holdings file: none written
  EXPECT_FALSE(platform::FileExists(SayaFolder + "鞘保有.TRY"));
  // the CSV in its report folder
  EXPECT_EQ(KabukaFolderGet() + "玉帳原稿/証券会社CSV/broker_trades.csv", r.Value().MovedTo);
  EXPECT_FALSE(platform::FileExists(csv_));
}

TEST_F(BrokerCsvImportTest, TheUserIsAskedBeforeEntriesGoAndToldWhatHappened) {
  const std::string before = ReadAll(TamaFilePath);
  ask_.answer = false;
  platform::Result<BrokerCsvOutcome> no = BrokerCsvImport(BookShown(), csv_, ask_, nullptr);
  ASSERT_TRUE(no) << no.status().Text();
  EXPECT_TRUE(no.Value().Declined);
  ASSERT_EQ(1u, ask_.asked.size());
  EXPECT_NE(std::string::npos, ask_.asked[0].find("24/04/01 以降の記帳 1 件を削除し、CSVの取引 8 件を記帳します"))
      << ask_.asked[0];
  // No: nothing at all changed
  EXPECT_EQ(before, ReadAll(TamaFilePath));
  EXPECT_EQ(2, TamaRecCount);
  EXPECT_TRUE(platform::FileExists(csv_));
  EXPECT_TRUE(platform::FindFiles(platform::FolderPrefixOf(TamaFilePath) + "退避", "*").empty());

  ask_.answer = true;
  platform::Result<BrokerCsvOutcome> yes = BrokerCsvImport(BookShown(), csv_, ask_, nullptr);
  ASSERT_TRUE(yes) << yes.status().Text();
  const std::string told = BrokerCsvReport(yes.Value());
  EXPECT_NE(std::string::npos, told.find("削除した記帳：24/04/01 以降の 1 件")) << told;
  EXPECT_NE(std::string::npos, told.find("記帳した取引：8 件")) << told;
  EXPECT_NE(std::string::npos, told.find("読込前の玉帳の退避先：" + yes.Value().BackupPath)) << told;
  EXPECT_NE(std::string::npos, yes.Value().BackupPath.find("玉帳記録/退避/"));
  EXPECT_NE(std::string::npos, told.find("CSVの移動先：" + yes.Value().MovedTo)) << told;
}

TEST_F(BrokerCsvImportTest, ARowThatCannotBeReadRefusesTheFileByItsLineAndText) {
  const std::string header = "受渡日,約定日,商品,取引,銘柄名,銘柄コード,口座,数量,単価,支払金額,受取金額,残高,摘要";
  const std::string good = "2024/04/01,---,入出金,入金,,-,,---,---,---,\"1,000\",\"1,000\",振込";
  const struct {
    std::string row, named;
  } cases[] = {
      // an impossible trade date is not the month's last day
      {"2025/03/04,2025/02/30,国内株式,買付,青葉水産,1301,特定,100,500,50055,---,---,", "2025/02/30"},
      {"xx/yy/zz,2025/02/28,国内株式,買付,青葉水産,1301,特定,100,500,50055,---,---,", "xx/yy/zz"},
      {"2024/04/31,---,入出金,入金,,-,,---,---,---,1000,1000,振込", "2024/04/31"},
      {"2024/04/05,2024/04/03,国内株式,買付,青葉水産,1301,特定,abc,500,50055,---,---,", "abc"},
      {"2024/04/05,2024/04/03,国内株式,買付,青葉水産,1301,特定,100,5x0,50055,---,---,", "5x0"},
      {"2024/04/12,2024/04/10,信用,返済売り,極洋水産,1301,特定,300,2600,---,29700,---,建日:24/02/30 建値:2500",
       "24/02/30"},
      {"\x01\x7f garbage, with ; no shape", "garbage"},
  };
  const std::string book = ReadAll(TamaFilePath);
  for (const auto& c : cases) {
    ASSERT_TRUE(platform::WriteWholeFile(csv_, platform::Utf8ToSjis(header + "\r\n" + good + "\r\n" + c.row + "\r\n")));
    ask_.asked.clear();
    platform::Result<BrokerCsvOutcome> r = BrokerCsvImport(BookShown(), csv_, ask_, nullptr);
    ASSERT_FALSE(r) << c.row;
    const std::string m = r.status().Text();
    EXPECT_NE(std::string::npos, m.find("CSVの3行目を読めません。")) << m;
    EXPECT_NE(std::string::npos, m.find(c.named)) << m;
    EXPECT_TRUE(ask_.asked.empty());
    EXPECT_EQ(2, TamaRecCount);
    EXPECT_EQ(book, ReadAll(TamaFilePath));
    EXPECT_TRUE(platform::FileExists(csv_));
    EXPECT_TRUE(platform::FindFiles(platform::FolderPrefixOf(TamaFilePath) + "退避", "*").empty());
  }
}

// The edges of the kinds the import knows: a row it does not know refuses the
// whole file by its line and kind, the rows it knows beside it included.
TEST_F(BrokerCsvImportTest, ARowOfAKindTheImportDoesNotKnowIsNeverPosted) {
  const std::string header = "受渡日,約定日,商品,取引,銘柄名,銘柄コード,口座,数量,単価,支払金額,受取金額,残高,摘要";
  const std::string good = "2024/04/04,2024/04/02,国内株式,買付,東和水産,1302,特定,100,\"1,500\",\"150,330\",---,---,";
  const struct {
    std::string row, named;
  } unknown[] = {
      {"2024/04/05,2024/04/03,国内株式,売却（単元未満株）,東和水産,1302,特定,50,1600,---,79900,---,",
       "3行目：国内株式／売却（単元未満株）　1302 東和水産"},
      {"2024/04/05,---,国内株式,入庫,東和水産,1302,特定,100,---,---,---,---,", "3行目：国内株式／入庫　1302 東和水産"},
      {"2024/04/05,2024/04/03,信用,品受,東和水産,1302,特定,100,1500,150000,---,---,", "3行目：信用／品受　1302 東和水産"},
      {"2024/04/05,2024/04/03,投資信託,解約,世界株式,2001,特定,10000,12000,---,12000000,---,",
       "3行目：投資信託／解約　2001 世界株式"},
      // a margin dividend without an amount, a transfer the remarks do not name, a fund move with units
      {"2024/04/05,2024/04/03,信用,配当金,東和水産,1302,特定,100,---,---,---,---,", "3行目：信用／配当金　1302 東和水産"},
      {"2024/04/05,---,入出金,振替,,-,,---,---,10000,---,---,MRFへ", "3行目：入出金／振替"},
      {"2024/04/05,2024/04/05,MRF・MMFなど,一般から特定へ,MRF,-,特定,300,---,---,---,---,",
       "3行目：MRF・MMFなど／一般から特定へ"},
      {"2024/04/05,2024/04/03,,,,-,,---,---,---,---,---,", "3行目：（空欄）／（空欄）"},
  };
  const std::string book = ReadAll(TamaFilePath);
  for (const auto& c : unknown) {
    ASSERT_TRUE(platform::WriteWholeFile(csv_, platform::Utf8ToSjis(header + "\r\n" + good + "\r\n" + c.row + "\r\n")));
    ask_.asked.clear();
    platform::Result<BrokerCsvOutcome> r = BrokerCsvImport(BookShown(), csv_, ask_, nullptr);
    ASSERT_FALSE(r) << c.row;
    const std::string m = r.status().Text();
    EXPECT_NE(std::string::npos, m.find(c.named)) << m;
    EXPECT_EQ(std::string::npos, m.find("2行目")) << m;
    EXPECT_TRUE(ask_.asked.empty());
    EXPECT_EQ(2, TamaRecCount);
    EXPECT_EQ(book, ReadAll(TamaFilePath));
    EXPECT_TRUE(platform::FileExists(csv_));
  }
  // a fund move without units is known and posts nothing; the buy beside it is posted
  ASSERT_TRUE(platform::WriteWholeFile(
      csv_, platform::Utf8ToSjis(header + "\r\n" + good +
                                 "\r\n2024/04/05,2024/04/05,MRF・MMFなど,一般から特定へ,MRF,-,特定,0,---,---,---,---,\r\n")));
  platform::Result<BrokerCsvOutcome> r = BrokerCsvImport(BookShown(), csv_, ask_, nullptr);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(1, r.Value().Posted);
}

TEST_F(BrokerCsvImportTest, AFileWithoutTradesChangesNothing) {
  const std::string book = ReadAll(TamaFilePath);
  for (const std::string& text :
       {std::string(), std::string("受渡日,約定日,商品,取引,銘柄名,銘柄コード,口座,数量,単価,支払金額,受取金額,残高,摘要\r\n"),
        std::string("\r\n,,,,\r\n,,,,,,,,,,,,\r\n"),
        std::string("2024/04/01,2024/04/01,MRF・MMFなど,一般から特定へ,MRF,-,特定,0,---,---,---,---,\r\n")}) {
    ASSERT_TRUE(platform::WriteWholeFile(csv_, platform::Utf8ToSjis(text)));
    platform::Result<BrokerCsvOutcome> r = BrokerCsvImport(BookShown(), csv_, ask_, nullptr);
    ASSERT_TRUE(r) << r.status().Text();
    EXPECT_TRUE(r.Value().NoTrades) << text;
    EXPECT_EQ(0, r.Value().Posted);
    EXPECT_TRUE(ask_.asked.empty());
    EXPECT_EQ(book, ReadAll(TamaFilePath));
    EXPECT_TRUE(platform::FileExists(csv_));
    EXPECT_TRUE(platform::FindFiles(platform::FolderPrefixOf(TamaFilePath) + "退避", "*").empty());
  }
}

TEST_F(BrokerCsvImportTest, SecondAndThirdImportOfADayKeepEveryFile) {
  const std::string folder = KabukaFolderGet() + "玉帳原稿/証券会社CSV/";
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(csv_, bytes));
  std::vector<std::string> backups, moved;
  for (int n = 0; n < 3; ++n) {
    ASSERT_TRUE(platform::WriteWholeFile(csv_, bytes));
    platform::Result<BrokerCsvOutcome> r = BrokerCsvImport(BookShown(), csv_, ask_, nullptr);
    ASSERT_TRUE(r) << r.status().Text();
    backups.push_back(platform::PathLeaf(r.Value().BackupPath));
    moved.push_back(platform::PathLeaf(r.Value().MovedTo));
    EXPECT_EQ(9, TamaRecCount);  // the cut makes a re-import post nothing twice
  }
  const std::string stem = BareFileName(TamaFilePath) + "20240701";
  EXPECT_EQ((std::vector<std::string>{stem + ".TAM", stem + "-1.TAM", stem + "-2.TAM"}), backups);
  EXPECT_EQ((std::vector<std::string>{"broker_trades.csv", "broker_trades-1.csv", "broker_trades-2.csv"}), moved);
}

TEST_F(BrokerCsvImportTest, PairHoldingsAreMatchedByLegCode) {
  ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
  SayaListPath = SayaFolder + "鞘保有.TRY";
  SayaListCount = 2;
  SayaListTable[1] = SayaPairRecordType{};
  SayaListTable[1].PairCode = 21301300;  // legs 2130 and 1300: "1301" only inside the digits
  SayaListTable[2] = SayaPairRecordType{};
  SayaListTable[2].PairCode = 13021301;  // legs 1302 (A) and 1301 (B)
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  SayaListPath = "前のリスト";
  SayaListCount = 0;

  platform::Result<BrokerCsvOutcome> r = BrokerCsvImport(BookShown(), csv_, ask_, nullptr);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ("前のリスト", SayaListPath);  // the list open before stays the current one
  SayaListPath = SayaFolder + "鞘保有.TRY";
  ASSERT_TRUE(SayaListLoad());
  ASSERT_EQ(2, SayaListCount);
  EXPECT_EQ(0, SayaListTable[1].ShikakeKabukaA);
  EXPECT_EQ(0, SayaListTable[1].ShikakeKabukaB);
  EXPECT_EQ(0, SayaListTable[1].ShikakeDate);
  // pair 2: the last cash buy of 1302 as leg A (bit 1 clear), the margin buy of 1301 as leg B (bit 1 set)
  EXPECT_EQ(152000, SayaListTable[2].ShikakeKabukaA);
  EXPECT_EQ(250050, SayaListTable[2].ShikakeKabukaB);
  EXPECT_EQ(EncodeDay(2024, 4, 2), SayaListTable[2].ShikakeDate);
}

TEST_F(BrokerCsvImportTest, AFailureOrEscAfterTheCutLeavesBookPlansAndHoldingsAsTheyWere) {
  const std::string book = ReadAll(TamaFilePath);
  const int32_t count = TamaRecCount;
  // Esc while posting
  int tests = 0;
  // stopped at the fifth row, after the plan of 1302 was written
  platform::Result<BrokerCsvOutcome> r = BrokerCsvImport(BookShown(), csv_, ask_, [&] { return ++tests < 8; });
  ASSERT_TRUE(r);
  EXPECT_TRUE(r.Value().Stopped);
  EXPECT_EQ(count, TamaRecCount);
  EXPECT_EQ(2, TamaRec(1).KesaiNo[0]);
  EXPECT_EQ(book, ReadAll(TamaFilePath));
  EXPECT_TRUE(platform::FileExists(csv_));
  ASSERT_TRUE(MeigaraDataLoad(1302));
  EXPECT_EQ(0, MeigaraData.Shikake1Date);

  // the commit fails: nothing written, the book in memory as before
  platform::FailNextCommitApplyAfter(10);
  r = BrokerCsvImport(BookShown(), csv_, ask_, nullptr);
  EXPECT_FALSE(r);
  EXPECT_EQ(count, TamaRecCount);
  EXPECT_EQ(2, TamaRec(1).KesaiNo[0]);
  EXPECT_EQ(book, ReadAll(TamaFilePath));
  EXPECT_TRUE(platform::FileExists(csv_));
  platform::ResetJournalState();
}

TEST_F(BrokerCsvImportTest, ABookThatWouldPassItsCapacityIsRefusedUntouched) {
  for (int32_t k = 1; k <= TamaRecMax - 3; ++k) {
    TamaRec(k) = Make({.pstn = k, .code = 1305, .kind = 0, .date = EncodeDay(2024, 1, 5), .kabusu = 100});
  }
  TamaRecCount = TamaRecMax - 3;
  platform::Result<BrokerCsvOutcome> r = BrokerCsvImport(BookShown(), csv_, ask_, nullptr);
  ASSERT_FALSE(r);
  EXPECT_NE(std::string::npos, r.status().Message().find("7,997"));
  EXPECT_EQ(TamaRecMax - 3, TamaRecCount);
  EXPECT_TRUE(platform::FileExists(csv_));
  EXPECT_TRUE(platform::FindFiles(platform::FolderPrefixOf(TamaFilePath) + "退避", "*").empty());
}

TEST_F(BrokerCsvImportTest, AfterwardsTheOpenHoldingsListAndTheCurrentStockShowWhatWasWritten) {
  // the holdings file is the pair list open in memory
  ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
  SayaListPath = SayaFolder + "鞘保有.TRY";
  SayaListCount = 1;
  SayaListTable[1] = SayaPairRecordType{};
  SayaListTable[1].PairCode = 13021301;
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  // the current stock's record read before its plans change
  CurMeigaraCode = 1302;
  ASSERT_TRUE(MeigaraDataLoad(1302));
  ASSERT_EQ(0, MeigaraData.Shikake1Kabuka);
  TamaFocusKey = 0;

  platform::Result<BrokerCsvOutcome> r = BrokerCsvImport(BookShown(), csv_, ask_, nullptr);
  ASSERT_TRUE(r) << r.status().Text();
  // the list in memory is the table as written, so saving it back changes nothing
  EXPECT_EQ(SayaFolder + "鞘保有.TRY", SayaListPath);
  ASSERT_EQ(1, SayaListCount);
  EXPECT_EQ(152000, SayaListTable[1].ShikakeKabukaA);
  EXPECT_EQ(250050, SayaListTable[1].ShikakeKabukaB);
  const std::string written = ReadAll(SayaListPath);
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  EXPECT_EQ(written, ReadAll(SayaListPath));
  // the current stock and its record agree, the record as now stored
  EXPECT_EQ(1302, CurMeigaraCode);
  EXPECT_EQ(1302, MeigaraData.Code);
  EXPECT_EQ(160000, MeigaraData.Shikake1Kabuka);
  EXPECT_EQ(-1, MeigaraData.Shikake1Baibai);
}

// The backup of the book is written before the import's save and takes its
// name only with the save. A copy that fails leaves nothing (before, an empty
// or partial backup stayed); the end of the process between the copy and the
// save's journal leaves a pending copy that the book's next load removes
// (before, a backup of a book the import never changed stayed in 退避/).
TEST_F(BrokerCsvImportTest, ABackupOfAnImportThatNeverSavedDoesNotStay) {
  const std::string taihi = platform::FolderPrefixOf(TamaFilePath) + "退避";
  const std::string book = ReadAll(TamaFilePath);
  platform::FailNextAtomicWriteAfter(100);
  platform::Result<BrokerCsvOutcome> r = BrokerCsvImport(BookShown(), csv_, ask_, nullptr);
  ASSERT_FALSE(r);
  EXPECT_EQ(book, ReadAll(TamaFilePath));
  EXPECT_TRUE(platform::FileExists(csv_));
  EXPECT_FALSE(platform::DirectoryExists(taihi));

  // the copy the import makes first, then the process ends
  platform::Result<std::string> copy = BrokerCsvBackup(TamaFilePath);
  ASSERT_TRUE(copy) << copy.status().Text();
  EXPECT_FALSE(platform::FileExists(copy.Value())) << "named before the save";
  app::ResetAllState();
  SetDataFolder(f_->dir.path());
  CurAccountNo = 1;
  ASSERT_TRUE(TamaLoad());
  EXPECT_TRUE(platform::FindFiles(taihi, "*").empty());
  EXPECT_EQ(book, ReadAll(TamaFilePath));
}

// The end of the process inside the write of the backup leaves the backup's
// temporary file two folders down (玉帳記録/退避/), or beside a book kept
// outside the data folder: the next start, and the book's next load, leave
// none of it.
TEST_F(BrokerCsvImportTest, ABackupCutShortByTheEndOfTheProcessLeavesNothingAfterTheNextStart) {
  velmora_test::TempDir elsewhere;
  for (const bool outside : {false, true}) {
    SCOPED_TRACE(outside ? "the book outside the data folder" : "the book in the data folder");
    if (outside) {
      const std::string book = elsewhere / "外の口座.TAM";
      ASSERT_TRUE(platform::CopyFile(TamaFilePath, book));
      TeisuRec.Kouza[0].KouzaFile.Set(book);
      ASSERT_TRUE(TamaLoad());
      ASSERT_EQ(book, TamaFilePath);
    }
    const std::string taihi = platform::FolderPrefixOf(TamaFilePath) + "退避";
    const std::string book = ReadAll(TamaFilePath);
    platform::FailNextAtomicWriteAfter(100, true);  // as if the process died there
    ASSERT_FALSE(BrokerCsvImport(BookShown(), csv_, ask_, nullptr));
    ASSERT_EQ(1u, platform::FindFiles(taihi, "*.tmp~").size());
    // the next start, then the book's load
    platform::ResetJournalState();
    app::ResetAllState();
    SetDataFolder(f_->dir.path());
    ASSERT_TRUE(platform::JournalRecoverWithSubfolders(f_->dir.path()));
    ASSERT_TRUE(platform::RemoveAtomicSaveLeftovers(f_->dir.path()));
    if (outside) TeisuRec.Kouza[0].KouzaFile.Set(elsewhere / "外の口座.TAM");
    CurAccountNo = 1;
    ASSERT_TRUE(TamaLoad());
    EXPECT_EQ(std::vector<std::string>{}, platform::FindFiles(taihi, "*"));
    EXPECT_EQ(book, ReadAll(TamaFilePath));
  }
}

// The book kept outside the data folder, the import cut short at every point
// of its save (the book outside, the stocks' data records inside: the
// journal stands in the data folder and names the book). The next start
// takes the book's folder and undoes the save whole: the book loads as it
// was, not torn, and no backup stays.
TEST_F(BrokerCsvImportTest, AnImportCutShortWithTheBookOutsideIsUndoneAtTheNextStart) {
  velmora_test::TempDir elsewhere;
  const std::string data = f_->dir.path(), book = elsewhere / "外の口座.TAM";
  ASSERT_TRUE(platform::CopyFile(TamaFilePath, book));
  ASSERT_TRUE(platform::FolderLockTake(data));
  platform::JournalHomeSet(data);  // as the start sets it
  TeisuRec.Kouza[0].KouzaFile.Set(book);
  ASSERT_TRUE(TamaLoad());
  const std::string before = ReadAll(book), stocks = ReadAll(f_->dir / "銘柄Data.dat");
  const int32_t count = TamaRecCount;
  int points = 0;
  for (int64_t after = 1;; after *= 2) {
    SCOPED_TRACE(after);
    platform::FailNextCommitApplyAfter(after, true);  // as if the process died there
    if (BrokerCsvImport(BookShown(), csv_, ask_, nullptr)) break;  // the save ran to its end
    ++points;
    // the next start: nothing of the process is left but its files
    platform::ResetJournalState();
    app::ResetAllState();
    platform::FolderLockRelease();
    SetDataFolder(data);
    ASSERT_TRUE(platform::FolderLockTake(data));
    platform::JournalHomeSet(data);
    const platform::Status start = platform::JournalRecoverWithSubfolders(data);
    ASSERT_TRUE(start) << start.Text();
    ASSERT_TRUE(platform::RemoveAtomicSaveLeftovers(data));
    ASSERT_TRUE(before == ReadAll(book)) << "the book torn";
    ASSERT_TRUE(stocks == ReadAll(f_->dir / "銘柄Data.dat")) << "the stocks' data torn";
    TeisuRec.Kouza[0].KouzaFile.Set(book);
    CurAccountNo = 1;
    const platform::Status load = TamaLoad();
    ASSERT_TRUE(load) << load.Text();
    ASSERT_EQ(count, TamaRecCount);
    ASSERT_EQ(std::vector<std::string>{}, platform::FindFiles(elsewhere / "退避", "*"));
  }
  EXPECT_GE(points, 4);
  platform::JournalHomeSet("");
}

TEST_F(BrokerCsvImportTest, AMissingFileFailsAndAFailedMoveStillReportsTheSavedBook) {
  platform::Result<BrokerCsvOutcome> gone =
      BrokerCsvImport(BookShown(), f_->dir.path() + "/nowhere.csv", ask_, nullptr);
  ASSERT_FALSE(gone);
  EXPECT_TRUE(platform::FindFiles(platform::FolderPrefixOf(TamaFilePath) + "退避", "*").empty());

  // the report folder cannot be made: a file stands in its place
  ASSERT_TRUE(platform::ForceDirectories(KabukaFolderGet() + "玉帳原稿/"));
  ASSERT_TRUE(platform::WriteWholeFile(KabukaFolderGet() + "玉帳原稿/証券会社CSV", "x"));
  const std::string before = ReadAll(TamaFilePath);
  platform::Result<BrokerCsvOutcome> r = BrokerCsvImport(BookShown(), csv_, ask_, nullptr);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_FALSE(r.Value().MoveError.empty());
  EXPECT_TRUE(r.Value().MovedTo.empty());
  EXPECT_TRUE(platform::FileExists(csv_));
  EXPECT_NE(before, ReadAll(TamaFilePath));  // the book was saved
  EXPECT_GT(r.Value().Posted, 0);
}

// Without a Shift-JIS converter the file's names cannot be read, nor the
// book's be written: the import is refused, and the book, its backup folder,
// the plans and the file stay as they were (no UTF-8 name reaches the book).
TEST_F(BrokerCsvImportTest, AConverterThatCannotBeOpenedRefusesTheImportAndWritesNothing) {
  const std::string book = ReadAll(TamaFilePath);
  const int32_t count = TamaRecCount;
  platform::FailCodePageConverters(true);
  platform::Result<BrokerCsvOutcome> r = BrokerCsvImport(BookShown(), csv_, ask_, nullptr);
  platform::FailCodePageConverters(false);
  ASSERT_FALSE(r);
  EXPECT_NE(std::string::npos, r.status().Text().find("Shift-JIS")) << r.status().Text();
  EXPECT_EQ(book, ReadAll(TamaFilePath));
  EXPECT_EQ(count, TamaRecCount);
  EXPECT_TRUE(platform::FindFiles(platform::FolderPrefixOf(TamaFilePath) + "退避", "*").empty());
  EXPECT_TRUE(platform::FileExists(csv_));
  ASSERT_TRUE(MeigaraDataLoad(1302));
  EXPECT_EQ(0, MeigaraData.Shikake1Date);
}

// An amount the book cannot hold, or a trade without its price or its
// shares, is refused by its row before anything changes.
TEST_F(BrokerCsvImportTest, AnAmountBeyondTheBookFieldIsRefusedByItsRowBeforeAnythingChanges) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      // a deposit of 30 billion yen
      {"2024/04/02,---,入出金,入金,,-,,---,---,---,\"30,000,000,000\",\"30,000,000,000\",振込", "3行目"},
      // a margin dividend of 30 million yen (booked × 100)
      {"2024/04/02,2024/04/02,信用,配当金,極洋水産,1301,特定,---,---,---,\"30,000,000\",---,", "3行目"},
      // trades without a price: their whole amount would be booked as profit or loss
      {"2024/04/04,2024/04/02,国内株式,買付,極洋水産,1301,特定,100,---,\"50,500\",---,---,", "単価のない取引"},
      {"2024/04/04,2024/04/02,国内株式,売却,極洋水産,1301,特定,100,0,---,\"49,500\",---,", "単価のない取引"},
      {"2024/04/04,2024/04/02,信用,返済売り,極洋水産,1301,特定,100,---,---,\"49,500\",---,", "単価のない取引"},
      // trades without shares: their amount would be booked against no shares
      {"2024/04/04,2024/04/02,国内株式,買付,極洋水産,1301,特定,---,505,\"50,500\",---,---,", "株数のない取引"},
      {"2024/04/04,2024/04/02,信用,新規売り,極洋水産,1301,特定,0,505,---,---,---,", "株数のない取引"},
  };
  const std::string book = ReadAll(TamaFilePath);
  const int32_t count = TamaRecCount;
  for (const auto& [row, where] : cases) {
    const std::string text = "受渡日,約定日,商品,取引,銘柄名,銘柄コード,口座,数量,単価,支払金額,受取金額,残高,摘要\r\n"
                             "2024/04/01,---,入出金,入金,,-,,---,---,---,\"1,000\",\"1,000\",振込\r\n" +
                             row + "\r\n";
    ASSERT_TRUE(platform::WriteWholeFile(csv_, platform::Utf8ToSjis(text)));
    platform::Result<BrokerCsvOutcome> r = BrokerCsvImport(BookShown(), csv_, ask_, nullptr);
    ASSERT_FALSE(r) << row;
    EXPECT_NE(std::string::npos, r.status().Message().find(where)) << r.status().Message();
    EXPECT_EQ(count, TamaRecCount);
    EXPECT_EQ(book, ReadAll(TamaFilePath));
    EXPECT_TRUE(platform::FileExists(csv_));
    EXPECT_TRUE(platform::FindFiles(platform::FolderPrefixOf(TamaFilePath) + "退避", "*").empty());
  }
}

// Rows the book cannot hold (a code beyond the stocks, a settlement before
// the trade) refuse the whole file, each named by its line, before anything
// changes.
TEST_F(BrokerCsvImportTest, EachRowTheBookCannotHoldIsNamedAndNothingChanges) {
  const std::string text =
      "受渡日,約定日,商品,取引,銘柄名,銘柄コード,口座,数量,単価,支払金額,受取金額,残高,摘要\r\n"
      "2024/04/01,---,入出金,入金,,-,,---,---,---,\"1,000\",\"1,000\",振込\r\n"
      "2024/04/04,2024/04/02,国内株式,買付,極洋水産,12000,特定,100,505,\"50,500\",---,---,\r\n"
      "2024/04/01,2024/04/02,国内株式,買付,極洋水産,1301,特定,100,505,\"50,500\",---,---,\r\n";
  ASSERT_TRUE(platform::WriteWholeFile(csv_, platform::Utf8ToSjis(text)));
  const std::string book = ReadAll(TamaFilePath);
  const int32_t count = TamaRecCount;
  platform::Result<BrokerCsvOutcome> r = BrokerCsvImport(BookShown(), csv_, ask_, nullptr);
  ASSERT_FALSE(r);
  const std::string said = r.status().Message();
  EXPECT_NE(std::string::npos, said.find("3行目")) << said;
  EXPECT_NE(std::string::npos, said.find("12000")) << said;
  EXPECT_NE(std::string::npos, said.find("4行目")) << said;
  EXPECT_NE(std::string::npos, said.find("受渡日")) << said;
  EXPECT_EQ(count, TamaRecCount);
  EXPECT_EQ(book, ReadAll(TamaFilePath));
  EXPECT_TRUE(platform::FileExists(csv_));
  EXPECT_TRUE(platform::FindFiles(platform::FolderPrefixOf(TamaFilePath) + "退避", "*").empty());
}

TEST_F(BrokerCsvImportTest, ARolledBackImportPutsTheFocusAndFileSizeBack) {
  TamaFocusKey = 1;
  const int32_t size = TamaFileSize;
  platform::FailNextCommitApplyAfter(10);
  ASSERT_FALSE(BrokerCsvImport(BookShown(), csv_, ask_, nullptr));
  platform::ResetJournalState();
  EXPECT_EQ(1, TamaFocusKey);
  EXPECT_EQ(size, TamaFileSize);
  int tests = 0;
  platform::Result<BrokerCsvOutcome> r = BrokerCsvImport(BookShown(), csv_, ask_, [&] { return ++tests < 8; });
  ASSERT_TRUE(r);
  ASSERT_TRUE(r.Value().Stopped);
  EXPECT_EQ(1, TamaFocusKey);
  EXPECT_EQ(size, TamaFileSize);
}

}  // namespace

// A look that cannot tell, at the CSV, at the backup folder or at the pair
// holdings list the import matches: the import stops before it writes and
// says so naming the file; the book, the holdings and the CSV stay, and no
// backup is left. The holdings list is never passed over as missing while
// the book is saved.
TEST_F(BrokerCsvImportTest, ALookThatCannotTellStopsTheImportBeforeItWrites) {
  struct LookFailuresOffAtEnd {
    ~LookFailuresOffAtEnd() { platform::ResetLookFailures(); }
  } off;
  ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
  const std::string holdings = SayaFolder + "鞘保有.TRY";
  SayaListPath = holdings;
  SayaListCount = 1;
  SayaListTable[1] = SayaPairRecordType{};
  SayaListTable[1].PairCode = 13021301;  // legs 1302 (A) and 1301 (B)
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  SayaListPath = "前のリスト";
  SayaListCount = 0;
  const std::string book = ReadAll(TamaFilePath), held = ReadAll(holdings), csv = ReadAll(csv_);
  const std::string taihi = platform::FolderPrefixOf(TamaFilePath) + "退避";
  for (const std::string& faulty : {csv_, taihi, holdings}) {
    SCOPED_TRACE(faulty);
    platform::FailLooksAt(faulty, 100, EIO);
    const platform::Result<BrokerCsvOutcome> r = BrokerCsvImport(BookShown(), csv_, ask_, nullptr);
    platform::ResetLookFailures();
    ASSERT_FALSE(r) << "imported with " << faulty << " not looked at";
    EXPECT_NE(std::string::npos, r.status().Text().find(platform::PathLeaf(faulty))) << r.status().Text();
    EXPECT_TRUE(book == ReadAll(TamaFilePath));
    EXPECT_TRUE(held == ReadAll(holdings));
    EXPECT_TRUE(csv == ReadAll(csv_));
    EXPECT_TRUE(platform::FindFiles(taihi, "*").empty());
  }
}
