// The old daily results files (F4), the publisher's exports, the lending
// lists (F7, F8) and the equity-ratio files (F9).
#include <cstring>
#include <functional>
#include <memory>

#include "FileHelpers.h"
#include "ReadSweep.h"
#include "ResultsFixture.h"
#include "app/State.h"
#include "platform/CodePage.h"
#include "platform/Journal.h"
#include "results/ImportText.h"
#include "results/ResultsImports.h"
#include "util/TextAdm.h"

namespace results_test {
namespace {

const GyosekiRecordType* FindRow(int lo, int hi, int32_t period) {
  for (int i = lo; i <= hi; ++i)
    if (GyosekiBuf[i].Kessanki == period) return &GyosekiBuf[i];
  return nullptr;
}

class FileImportTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    RunFlag = 1;
  }
  void Load(int code) {
    ASSERT_TRUE(MeigaraListLoad());
    const int32_t i = MeigaraIndexFind(code);
    ASSERT_NE(i, MeigaraNotFound);
    Select(i);
    uint8_t flags = 0;
    GyosekiClear(0, 200);
    ASSERT_TRUE(GyosekiRead(CurMeigaraCode, CurMeigaraSlot, flags));
  }
  std::string Bytes(const std::string& path) {
    std::string b;
    EXPECT_TRUE(platform::ReadWholeFile(path, b)) << path;
    return b;
  }
  KihoUi ui_;
};

// ---- F4 ---------------------------------------------------------------------------------

std::string DatLine(int code, const std::string& name, const std::string& capital, const std::string& unit,
                    const std::string& bps, const std::string& date, int latestKind = 4) {
  std::vector<std::string> f(60, "0");
  f[0] = std::to_string(code);
  f[1] = "\"" + name + "\"";
  f[2] = "12000";
  f[3] = capital;
  f[5] = "8224";
  f[7] = date;
  f[11] = unit;
  f[13] = bps;
  const std::string rows[3][8] = {{"1997/3/31", "2", "1000", "100", "50", "2000", "500", "0"},
                                  {"1998/3/31", std::to_string(latestKind), "1100", "110", "55", "2200", "500", "0"},
                                  {"1999/3/31", "6", "1200", "120", "60", "2400", "600", "0"}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 8; ++k) f[36 + 8 * r + k] = rows[r][k];
  std::string line;
  for (size_t k = 0; k < f.size(); ++k) line += (k ? "," : "") + f[k];
  return line;
}
std::string CsvLine(int code, const std::string& date) {
  std::vector<std::string> f(62, "0");
  f[0] = date;
  f[1] = std::to_string(code);
  f[2] = "\"銘柄\"";
  f[3] = "\"めいがら\"";
  f[4] = "5000";
  f[5] = "30000";
  f[8] = "2550";
  f[11] = "100";
  const std::string rows[3][8] = {{"1997/3/31", "2", "900", "90", "40", "1500", "300", "0"},
                                  {"1998/3/31", "4", "950", "95", "45", "1600", "300", "0"},
                                  {"1999/3/31", "6", "990", "99", "49", "1700", "350", "0"}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 8; ++k) f[37 + 8 * r + k] = rows[r][k];
  f[61] = "123400";
  std::string line;
  for (size_t k = 0; k < f.size(); ++k) line += (k ? "," : "") + f[k];
  return line;
}

class OldFilesTest : public FileImportTest {
 protected:
  void SetUp() override {
    FileImportTest::SetUp();
    ASSERT_TRUE(platform::ForceDirectories(DataFolder + "株価"));
  }
  void TearDown() override {
    platform::ResetLookFailures();
    FileImportTest::TearDown();
  }
  void PutDay(const std::string& name, const std::vector<std::string>& lines) {
    ASSERT_TRUE(platform::WriteTextLines(DataFolder + "株価/" + name, lines));
  }
};

// The header of the results files holds the dates of the last imports: one
// that cannot be read is a failure naming the file, never dates of 0 (the
// import would write them back over the real ones).
TEST_F(OldFilesTest, AnUnreadableHeaderIsAFailure) {
  const std::string path = GyosekiFilePath(1);
  {
    platform::RecordFile f(sizeof(GyosekiRecordType));
    ASSERT_TRUE(f.OpenOrCreate(path));
    GyosekiRecordType h{};
    const uint16_t day = 36000;
    std::memcpy(&h, &day, 2);
    ASSERT_TRUE(f.Write(1, &h));
  }
  GyosekiHeaderDates dates;
  platform::FailReadsFrom(path, int64_t(sizeof(GyosekiRecordType)));
  const platform::Status st = GyosekiHeaderRead(dates);
  platform::FailReadsFrom("", -1);
  EXPECT_FALSE(st);
  EXPECT_NE(st.Text().find("業績_1.DAT"), std::string::npos) << st.Text();
  ASSERT_TRUE(GyosekiHeaderRead(dates));
  EXPECT_EQ(dates.Gyoseki, 36000);
}

// A results file, or the day files' folder, that cannot be looked at is
// neither missing nor empty: the header is not read as dates of 0 (the
// import would write them back over the real ones), and the import refuses
// naming the folder, writes no header and moves no day file; looked at
// again, it reads the day and keeps the other dates.
TEST_F(OldFilesTest, AFileThatCannotBeLookedAtIsAFailureNotMissing) {
  const std::string results = GyosekiFilePath(1);
  {
    platform::RecordFile f(sizeof(GyosekiRecordType));
    ASSERT_TRUE(f.OpenOrCreate(results));
    GyosekiRecordType h{};
    const uint16_t gyoseki = 36000, zoushi = 36100;
    std::memcpy(&h, &gyoseki, 2);
    std::memcpy(reinterpret_cast<char*>(&h) + 2, &zoushi, 2);
    ASSERT_TRUE(f.Write(1, &h));
  }
  GyosekiHeaderDates dates;
  platform::FailLooksAt(results, 1, EIO);
  const platform::Status header = GyosekiHeaderRead(dates);
  platform::ResetLookFailures();
  EXPECT_FALSE(header);
  EXPECT_NE(header.Text().find("業績_1.DAT"), std::string::npos) << header.Text();

  PutDay("G990104.DAT", {DatLine(1301, "新しい名前", "123456", "8224", "0", "1999/1/4")});
  const std::string bytes = velmora_test::DiskBytes(results);
  platform::FailLooksAt(DataFolder + "株価", 1, EIO);
  auto r = GyosekiImportDatesDisp(ui_);
  platform::ResetLookFailures();
  ASSERT_FALSE(r);
  EXPECT_NE(r.status().Text().find("株価"), std::string::npos) << r.status().Text();
  EXPECT_TRUE(velmora_test::DiskBytes(results) == bytes);
  EXPECT_TRUE(platform::FileExists(DataFolder + "株価/G990104.DAT"));

  auto again = GyosekiImportDatesDisp(ui_);
  ASSERT_TRUE(again) << again.status().Text();
  EXPECT_EQ(again.Value().Read, 1);
  ASSERT_TRUE(GyosekiHeaderRead(dates));
  EXPECT_EQ(dates.Gyoseki, Day(1999, 1, 4));
  EXPECT_EQ(dates.Zoushi, 36100);
}

TEST_F(OldFilesTest, DaysAreReadOnceAndTheHeaderAdvances) {
  MeigaraData.Name.Set("未記入");
  SaveData();
  PutDay("G990104.DAT", {DatLine(1301, "新しい名前", "123456", "8224", "0", "1999/1/4")});
  PutDay("G990106.Csv", {CsvLine(2001, "1999/1/6")});
  PutDay("G951231.DAT", {DatLine(1301, "x", "1", "1", "1", "1995/12/31")});  // before the walk
  auto r = GyosekiImportDatesDisp(ui_);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(r.Value().Read, 2);
  GyosekiHeaderDates dates;
  ASSERT_TRUE(GyosekiHeaderRead(dates));
  EXPECT_EQ(dates.Gyoseki, Day(1999, 1, 6));
  for (const char* n : {"G990104.DAT", "G990106.Csv"}) {
    EXPECT_TRUE(platform::FileExists(DataFolder + "Ｇ旧業績/" + n)) << n;
    EXPECT_FALSE(platform::FileExists(DataFolder + "株価/" + n)) << n;
  }
  EXPECT_TRUE(platform::FileExists(DataFolder + "株価/G951231.DAT"));

  Load(1301);
  EXPECT_EQ(MeigaraData.Name.Get(), "新しい名前");  // the placeholder was replaced
  EXPECT_EQ(MeigaraList[1].Name.Get(), "銘柄1301");  // a proper name stays
  EXPECT_EQ(MeigaraList[1].Tani, 1000);             // 8224
  EXPECT_EQ(MeigaraData.Shihonkin, 12345);
  EXPECT_FLOAT_EQ(MeigaraData.FudoKabuHi, 0);       // 8224 leaves it
  const auto* forecast = FindRow(1, 100, Day(1999, 3, 31));
  ASSERT_TRUE(forecast);
  EXPECT_EQ(forecast->Kubun, Day(1999, 1, 4));
  EXPECT_EQ(forecast->Shihonkin, 12345);  // the stock data's capital
  EXPECT_EQ(forecast->Bps, 0);
  EXPECT_FLOAT_EQ(forecast->Eps, 24);
  Load(2001);
  EXPECT_EQ(MeigaraData.Bps, 1234);
  EXPECT_FLOAT_EQ(MeigaraData.FudoKabuHi, 25.5f);
  EXPECT_EQ(MeigaraData.GyosekiNyuryokubi, Day(1999, 1, 6));

  // A second run finds nothing to read.
  auto again = GyosekiImportDatesDisp(ui_);
  ASSERT_TRUE(again);
  EXPECT_EQ(again.Value().Read, 0);
}

// A day-file folder that cannot be listed (an I/O error, no descriptor left)
// is a failure saying so, never "no day files": nothing is read or moved, the
// header keeps its day, and the next run, listed, reads the day.
TEST_F(OldFilesTest, ADayFolderThatCannotBeListedIsAFailureNotNoDays) {
  PutDay("G990104.DAT", {DatLine(1301, "新しい名前", "123456", "8224", "0", "1999/1/4")});
  GyosekiHeaderDates start;
  ASSERT_TRUE(GyosekiHeaderRead(start));
  const std::string rows = velmora_test::DiskBytes(GyosekiFilePath(1));

  platform::FailListingsOf(DataFolder + "株価");
  auto r = GyosekiImportDatesDisp(ui_);
  platform::FailListingsOf("");
  ASSERT_FALSE(r);
  EXPECT_NE(r.status().Text().find("フォルダーを調べられない"), std::string::npos) << r.status().Text();
  EXPECT_NE(r.status().Text().find("株価"), std::string::npos) << r.status().Text();
  GyosekiHeaderDates dates;
  ASSERT_TRUE(GyosekiHeaderRead(dates));
  EXPECT_EQ(dates.Gyoseki, start.Gyoseki);
  EXPECT_TRUE(platform::FileExists(DataFolder + "株価/G990104.DAT"));
  EXPECT_FALSE(platform::FileExists(DataFolder + "Ｇ旧業績/G990104.DAT"));
  EXPECT_TRUE(velmora_test::DiskBytes(GyosekiFilePath(1)) == rows);

  auto again = GyosekiImportDatesDisp(ui_);
  ASSERT_TRUE(again) << again.status().Text();
  EXPECT_EQ(again.Value().Read, 1);
}

TEST_F(OldFilesTest, HeaderZeroStartsAfterNewYear96AndBadNumbersStop) {
  PutDay("G960101.DAT", {DatLine(1301, "a", "1000", "100", "0", "1996/1/1")});
  PutDay("G960102.DAT", {DatLine(1301, "a", "1000", "100", "0", "1996/1/2", 2)});  // no latest row
  PutDay("G960103.DAT", {DatLine(1301, "a", "1x00", "100", "0", "1996/1/3")});
  auto r = GyosekiImportDatesDisp(ui_);
  ASSERT_FALSE(r);
  EXPECT_NE(r.status().Text().find("G960103.DAT"), std::string::npos);
  EXPECT_NE(r.status().Text().find("1x00"), std::string::npos);
  GyosekiHeaderDates dates;
  ASSERT_TRUE(GyosekiHeaderRead(dates));
  EXPECT_EQ(dates.Gyoseki, Day(1996, 1, 2));
  EXPECT_TRUE(platform::FileExists(DataFolder + "株価/G960101.DAT"));
  EXPECT_TRUE(platform::FileExists(DataFolder + "株価/G960103.DAT"));
  EXPECT_FALSE(platform::FileExists(DataFolder + "株価/G960102.DAT"));
}

// A year's figure that is no whole number ("11OO" once read as 11, full-width
// digits and letters once dropping the year's row) ends the run naming the
// file, the line and the year: the day is not counted read, the header keeps
// its day, the file stays and the stock's rows are as they were.
TEST_F(OldFilesTest, AYearsFigureThatIsNoNumberIsRefusedByLineAndYear) {
  Load(1301);
  std::vector<GyosekiRecordType> before(GyosekiBuf + 1, GyosekiBuf + 201);
  GyosekiHeaderDates start;
  ASSERT_TRUE(GyosekiHeaderRead(start));
  for (const std::string bad : {"11OO", "１１００", "abc"}) {
    SCOPED_TRACE(bad);
    std::string line = DatLine(1301, "a", "1000", "100", "0", "1999/1/4");
    const size_t at = line.find(",1100,");
    ASSERT_NE(at, std::string::npos);
    line.replace(at, 6, "," + bad + ",");
    PutDay("G990104.DAT", {DatLine(2001, "b", "1000", "100", "0", "1999/1/4"), line});
    auto r = GyosekiImportDatesDisp(ui_);
    ASSERT_FALSE(r);
    const std::string text = r.status().Text();
    EXPECT_NE(text.find("G990104.DAT 2行目"), std::string::npos) << text;
    EXPECT_NE(text.find("1998/3/31"), std::string::npos) << text;
    EXPECT_NE(text.find("「" + bad + "」"), std::string::npos) << text;
    GyosekiHeaderDates dates;
    ASSERT_TRUE(GyosekiHeaderRead(dates));
    EXPECT_EQ(dates.Gyoseki, start.Gyoseki);
    EXPECT_TRUE(platform::FileExists(DataFolder + "株価/G990104.DAT"));
    Load(1301);
    EXPECT_EQ(std::memcmp(before.data(), GyosekiBuf + 1, sizeof(GyosekiRecordType) * 200), 0);
  }
}

// A stock whose rows cannot be read leaves its list entry in memory as it
// was, the name the line would have given it included.
TEST_F(OldFilesTest, AFailedRowReadLeavesTheListEntryAsItWas) {
  ASSERT_TRUE(MeigaraListLoad());
  MeigaraList[1].Name.Set("未記入");
  const MeigaraRecordType before = MeigaraList[1];
  if (platform::FileExists(GyosekiFilePath(1))) { ASSERT_TRUE(platform::DeleteFile(GyosekiFilePath(1))); }
  ASSERT_TRUE(platform::ForceDirectories(GyosekiFilePath(1) + "/x"));  // no file where the rows are
  const platform::Status s =
      GyosekiOldLineRead(DatLine(1301, "新しい名前", "123456", "8224", "0", "1999/1/4"), false, "G990104.DAT", &ui_);
  ASSERT_FALSE(s);
  EXPECT_EQ(std::memcmp(&MeigaraList[1], &before, sizeof before), 0);
  EXPECT_EQ(MeigaraList[1].Name.Get(), "未記入");
}

TEST_F(OldFilesTest, AFileThatCannotMoveStaysInPlace) {
  PutDay("G990104.DAT", {DatLine(1301, "a", "1000", "100", "0", "1999/1/4")});
  PutDay("G990105.DAT", {DatLine(1301, "b", "1000", "100", "0", "1999/1/5")});
  PutDay("G990106.DAT", {DatLine(1301, "c", "1000", "100", "0", "1999/1/6")});
  // Something that is no file holds the second day's name in the old-results folder.
  ASSERT_TRUE(platform::ForceDirectories(DataFolder + "Ｇ旧業績/G990105.DAT/x"));
  auto r = GyosekiImportDatesDisp(ui_);
  ASSERT_FALSE(r);
  EXPECT_NE(r.status().Message().find("G990105.DAT"), std::string::npos) << r.status().Text();
  // The run ends there: the day before moved, the blocked day and the next stay.
  EXPECT_TRUE(platform::FileExists(DataFolder + "Ｇ旧業績/G990104.DAT"));
  EXPECT_TRUE(platform::FileExists(DataFolder + "株価/G990105.DAT"));
  EXPECT_TRUE(platform::FileExists(DataFolder + "株価/G990106.DAT"));
  EXPECT_FALSE(platform::FileExists(DataFolder + "Ｇ旧業績/G990106.DAT"));
  GyosekiHeaderDates dates;
  ASSERT_TRUE(GyosekiHeaderRead(dates));
  EXPECT_EQ(dates.Gyoseki, Day(1999, 1, 4));
}

// ---- the publisher's exports -----------------------------------------------------------

std::vector<std::string> Export(const std::string& codeLine, const std::string& market, const std::string& shares,
                                const std::string& capital, const std::string& equity = "200,000") {
  return {"会社四季報 東洋経済 2024年第2集",
          "",
          codeLine,
          "【業種コード】\t0050",
          "【業種名】\t水産・農林業",
          "【証券】\t" + market,
          "【株式】 " + shares,
          "【外国人持株比率】\t12.5%【浮動株比率】\t30.0%",
          "【投資信託持株比率】\t5.0%【特定株比率】\t0.4",
          "【業績】",
          "\t売上\t営業\t経常\t純益\t1株益\t配当",
          "連07.3\t800\t80\t85\t40\t20.0\t8",
          "単09.3\t900\t90\t95\t50\t25.0\t10～12",
          "連08.3\t1,000\t100\t110\t60\t30.5\t0～12",
          "【連結本決算業績】",
          "連08.3\t1,000\t100\t110\t60\t30.5\t12記\t配当利回\t1,400",
          "連09.3\t1,200\t120\t130\t70\t35.0\t5特\t\t",
          "連10.3予\t1,300\t130\t140\t80\t40.0\t1万\t\t",
          "【配当】",
          "BPS\t連中09.9>1,550(1,500)",
          "【財務】",
          "\t内容\t<連09.3>百万円",
          "総資産\t500,000\tROE\t8.5%\t予連―\t営業CF\t10,000\t(9,000)",
          "株主資本\t" + equity + "\tROA\t3.0%\t予連3.5%\t投資CF\t-5,000\t(-4,000)",
          "株主資本比率\t40.0%\t調整１株益\t100.0\t財務CF\t-1,000\t(-2,000)",
          "資本金\t" + capital + "\t最高純益\t0\t現金等\t24,000\t(18,000)",
          "この情報は東洋経済新報社から提供",
          "【ご注意】"};
}

class PublisherTest : public FileImportTest {
 protected:
  void SetUp() override {
    FileImportTest::SetUp();
    folder_ = ResultsFetchFolder();
    ASSERT_TRUE(platform::ForceDirectories(folder_));
  }
  void Put(int code, const std::vector<std::string>& lines) {
    ASSERT_TRUE(platform::WriteTextLines(folder_ + PublisherExportName(code), lines));
  }
  std::string folder_;
};

TEST_F(PublisherTest, TablesDividendsAndTheFinancialSection) {
  Put(1301, Export("1301 (株)潮見（しおみ）", "[上]東京", "12,000千株 単位100株 [貸借] 時価総額 85億円", "32,701"));
  auto r = PublisherExportRead(folder_, 1301, ui_);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(r.Value().Read, 1);
  EXPECT_TRUE(platform::FileExists(folder_ + "業績誌読込済/1301G.txt"));
  Load(1301);
  const int32_t issue = Day(2024, 4, 1);
  const auto* c08 = FindRow(101, 200, Day(2008, 3, 31));
  const auto* c09 = FindRow(101, 200, Day(2009, 3, 31));
  const auto* c10 = FindRow(101, 200, Day(2010, 3, 31));
  ASSERT_TRUE(c08 && c09 && c10);
  EXPECT_EQ(c08->Kubun, 2);
  EXPECT_EQ(c09->Kubun, 4);
  EXPECT_EQ(c10->Kubun, issue);
  EXPECT_FLOAT_EQ(c08->Haitou, 12);     // 12記
  EXPECT_FLOAT_EQ(c09->Haitou, 5);      // 5特
  EXPECT_FLOAT_EQ(c10->Haitou, 10000);  // 1万
  EXPECT_EQ(c08->Bps, 0);               // a note in cell 7: no BPS of its own
  EXPECT_EQ(c09->Bps, 1500);            // the interim line's year-end a year earlier
  EXPECT_EQ(c10->Bps, 1550);            // the interim line's year-end
  const auto* t09 = FindRow(1, 100, Day(2009, 3, 31));
  ASSERT_TRUE(t09);                      // the 単 row between 連 rows went to the first half
  EXPECT_FLOAT_EQ(t09->Haitou, 11);      // 10～12
  const MeigaraDataRecordType& d = MeigaraData;
  EXPECT_EQ(d.Shihonkin, -327);          // 32,701
  EXPECT_EQ(JikaSogakuOku(d), 85);
  EXPECT_EQ(d.Gyosyu, 21);
  EXPECT_FLOAT_EQ(d.GaikokuHi, 12.5f);
  EXPECT_FLOAT_EQ(d.FudoKabuHi, 30);
  EXPECT_FLOAT_EQ(d.TokuteiKabuHi, 40);  // a fraction
  EXPECT_FLOAT_EQ(d.RoeCur, 8.5f);
  EXPECT_FLOAT_EQ(d.RoeNext, 0);         // ―
  EXPECT_FLOAT_EQ(d.RoaNext, 3.5f);
  EXPECT_FLOAT_EQ(d.JikoShihonHi, 40);
  EXPECT_EQ(d.CfNext[1], -4000);
  EXPECT_EQ(d.GenkinCur, 24000);
  EXPECT_EQ(d.Name.Get(), "潮見");
  EXPECT_EQ(d.GyosekiNyuryokubi, issue);
  EXPECT_EQ(Bytes(folder_ + "業績誌読込レポート/自己比欠落.txt"),
            platform::Utf8ToSjis("1301,潮見,しおみ,潮見,50,水産・農林業,,2009,2,0,100,貸借,貸借,40.00\r\n"));
  EXPECT_FALSE(platform::FileExists(folder_ + "業績誌読込レポート/貸借変更.txt"));
}

TEST_F(PublisherTest, OtherExchangesMarginChangesAndCapitalLimit) {
  Put(1301, Export("1301 潮見", "[上]東京", "1,000千株 単位100株 [信用] 時価総額 1,234億円", "32,700", "-100"));
  Put(2001, Export("2001 札幌の会社", "[上]札幌", "1,000千株 単位100株 [貸借] 時価総額 10億円", "100"));
  Put(3001, Export("3001 福岡の会社", "[上]福岡", "1,000千株 単位100株 [貸借] 時価総額 10億円", "100"));
  auto r = PublisherExportRead(folder_, 1000, ui_);
  ASSERT_TRUE(r) << r.status().Text();
  for (int code : {2001, 3001}) {
    EXPECT_TRUE(platform::FileExists(folder_ + "他市場銘柄/" + PublisherExportName(code))) << code;
    EXPECT_FALSE(platform::FileExists(folder_ + PublisherExportName(code))) << code;
  }
  Load(1301);
  EXPECT_EQ(MeigaraData.Shihonkin, 32700);
  EXPECT_FLOAT_EQ(MeigaraData.JikoShihonHi, 0);  // no positive equity
  EXPECT_EQ(JikaSogakuOku(MeigaraData), 1234);
  EXPECT_EQ(MeigaraList[1].Torihiki & 7, 4);
  EXPECT_EQ(Bytes(folder_ + "業績誌読込レポート/貸借変更.txt"),
            platform::Utf8ToSjis("銘柄コード,銘柄,信用,旧信用\r\n1301,潮見,貸借,=>,信用\r\n"));
}

TEST_F(PublisherTest, NumberErrorEndsTheRunAndKeepsWhatWasCommitted) {
  Put(1301, Export("1301 潮見", "[上]東京", "12,000千株 単位100株 [貸借] 時価総額 85億円", "500"));
  Put(2001, Export("2001 次", "[上]東京", "12,000千株 単位1O0株 [貸借] 時価総額 85億円", "500"));
  auto r = PublisherExportRead(folder_, 1301, ui_);
  ASSERT_FALSE(r);
  EXPECT_NE(r.status().Text().find("2001G.txt"), std::string::npos);
  EXPECT_NE(r.status().Text().find("1O0"), std::string::npos);
  EXPECT_TRUE(platform::FileExists(folder_ + "業績誌読込済/1301G.txt"));
  EXPECT_TRUE(platform::FileExists(folder_ + "2001G.txt"));
  Load(1301);
  EXPECT_EQ(MeigaraData.Shihonkin, 500);
}

TEST_F(PublisherTest, AStockOutsideTheListReportsNothingOfTheStockBefore) {
  Put(1301, Export("1301 潮見", "[上]東京", "12,000千株 単位100株 [貸借] 時価総額 85億円", "500"));
  Put(5001, Export("5001", "[上]東京", "1,000千株 単位100株 [貸借] 時価総額 10億円", "100"));  // no name
  auto r = PublisherExportRead(folder_, 1301, ui_);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(r.Value().Read, 2);
  EXPECT_TRUE(platform::FileExists(folder_ + "業績誌読込済/5001G.txt"));
  EXPECT_EQ(Bytes(folder_ + "業績誌読込レポート/自己比欠落.txt"),
            platform::Utf8ToSjis("1301,潮見,,潮見,50,水産・農林業,,2009,2,0,100,貸借,貸借,40.00\r\n"
                                 "5001,,,,50,水産・農林業,,2009,2,0,100,貸借,？ ,40.00\r\n"));
}

TEST_F(PublisherTest, AFailedSaveClaimsNoStockOfItsBatch) {
  Put(1301, Export("1301 潮見", "[上]東京", "12,000千株 単位100株 [信用] 時価総額 85億円", "500"));
  Put(2001, Export("2001 次", "[上]東京", "12,000千株 単位100株 [信用] 時価総額 85億円", "500"));
  auto bytes = [](const std::string& path) {
    std::string b;
    (void)platform::ReadWholeFile(path, b);  // "" when there is none yet
    return b;
  };
  const std::string results = bytes(GyosekiFilePath(1)), data = bytes(MeigaraDataPath());
  platform::FailNextJournalWriteAfter(0);
  auto r = PublisherExportRead(folder_, 1301, ui_);
  ASSERT_FALSE(r);
  // Nothing was written, so nothing is reported, moved or kept in memory.
  EXPECT_FALSE(platform::FileExists(folder_ + "業績誌読込レポート/自己比欠落.txt"));
  EXPECT_FALSE(platform::FileExists(folder_ + "業績誌読込レポート/貸借変更.txt"));
  EXPECT_TRUE(platform::FileExists(folder_ + "1301G.txt"));
  EXPECT_TRUE(platform::FileExists(folder_ + "2001G.txt"));
  EXPECT_EQ(bytes(GyosekiFilePath(1)), results);
  EXPECT_EQ(bytes(MeigaraDataPath()), data);
  EXPECT_EQ(MeigaraList[1].Torihiki & 7, 2);
  EXPECT_EQ(MeigaraList[2].Name.Get(), "銘柄2001");
}

// The window handles its events while a batch of the run is open too; a save
// another window makes there is its own, on the disk when the pump returns.
TEST_F(PublisherTest, TheWindowHandlesItsEventsWhileABatchIsOpen) {
  Put(1301, Export("1301 潮見", "[上]東京", "12,000千株 単位100株 [信用] 時価総額 85億円", "500"));
  Put(2001, Export("2001 次", "[上]東京", "12,000千株 単位100株 [信用] 時価総額 85億円", "500"));
  ImportPumpProbe probe;
  ui_.Pump = probe.Pump();
  auto r = PublisherExportRead(folder_, 1301, ui_);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(r.Value().Read, 2);
  EXPECT_GT(probe.inBatch, 0) << "the window waits for the run's batch";
  EXPECT_TRUE(probe.ownSaveOnDisk);
  EXPECT_EQ(probe.OwnFileBytes(), "WWWWWWWW");
  EXPECT_FALSE(platform::Transaction::Active());
}

TEST(PublisherRules, StartCodeAndCapitalEncoding) {
  EXPECT_EQ(PublisherStartCodeOf("/a/7203G.txt").Value(), 7203);
  EXPECT_FALSE(PublisherStartCodeOf("/a/G.txt"));
  EXPECT_EQ(resimport::Hundreds32700(32700), 32700);
  EXPECT_EQ(resimport::Hundreds32700(32701), -327);
}

// ---- F7, F8, F9 ------------------------------------------------------------------------

class LendingTest : public FileImportTest {
 protected:
  void SetUp() override {
    FileImportTest::SetUp();
    MeigaraRecordType a = Rec(1301), b = Rec(2001), c = Rec(3001), e = Rec(4001);
    b.Torihiki = 1 | 32;
    c.Torihiki = 1 | 16;
    e.Torihiki = 1 | 8;
    WriteMaster({a, b, c, e});
    ASSERT_TRUE(MeigaraListLoad());
    ASSERT_TRUE(platform::ForceDirectories(ResultsListFolder()));
    ASSERT_TRUE(platform::ForceDirectories(EquityRatioFolder()));
  }
};

TEST_F(LendingTest, Exchange1List) {
  ASSERT_TRUE(platform::WriteTextLines(Exchange1ListPath(), {"一覧", "コード,名称,市場,単位,区分", "13010,潮見,マザーズ,100,",
                                                            "", "20010,x,市場第二部,1000,制度信用銘柄",
                                                            "30010,y,市場第一部,100,貸借銘柄", "99990,z,市場第一部,1,貸借銘柄"}));
  auto r = Exchange1LendingRead(ui_);
  ASSERT_TRUE(r) << r.status().Text();
  ASSERT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[1].Shijo, 4);  // the growth segment
  EXPECT_EQ(MeigaraList[1].Torihiki & 7, 1);  // empty fifth field: 現物
  EXPECT_EQ(MeigaraList[2].Shijo, 1);  // bit 32: market and exchange bits stay
  EXPECT_EQ(MeigaraList[2].Torihiki & (8 | 16 | 32), 32);
  EXPECT_EQ(MeigaraList[2].Tani, 1000);
  EXPECT_EQ(MeigaraList[2].Torihiki & 7, 4);
  EXPECT_EQ(MeigaraList[3].Shijo, 1);
  EXPECT_EQ(MeigaraList[3].Torihiki & (8 | 16), 8);
  EXPECT_EQ(MeigaraList[3].Torihiki & 7, 2);
}

TEST_F(LendingTest, Exchange2ListAndMissingList) {
  auto none = Exchange2LendingRead(ui_);
  ASSERT_TRUE(none);
  EXPECT_EQ(none.Value().Read, 0);
  ASSERT_TRUE(platform::WriteTextLines(Exchange2ListPath(), {"a", "b", "c", "1,x,30010", "1,x,40010", "1,x,20010"}));
  ASSERT_TRUE(Exchange2LendingRead(ui_));
  ASSERT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[3].Torihiki & 7, 2);  // other exchange only
  EXPECT_EQ(MeigaraList[4].Torihiki & 7, 1);  // Tokyo: unchanged
  EXPECT_EQ(MeigaraList[2].Torihiki & 7, 2);
  // A code that is no number ends the run naming the file and the text.
  ASSERT_TRUE(platform::WriteTextLines(Exchange2ListPath(), {"a", "b", "c", "1,x,ABCD0"}));
  auto bad = Exchange2LendingRead(ui_);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.status().Text().find("ABCD"), std::string::npos);
}

// A list read that is stopped or fails puts the list in memory back as it
// was, so that a later save of the list writes no half of the file.
TEST_F(LendingTest, AStoppedOrFailedListLeavesTheListInMemoryAsItWas) {
  ASSERT_TRUE(MeigaraListLoad());
  std::vector<MeigaraRecordType> before;
  for (int i = 1; i <= MeigaraCount; ++i) before.push_back(MeigaraList[i]);
  auto same = [&] {
    for (int i = 1; i <= MeigaraCount; ++i)
      EXPECT_EQ(std::memcmp(&MeigaraList[i], &before[i - 1], sizeof(MeigaraRecordType)), 0) << i;
  };
  // F8: the first line changes 3001, the second is no number.
  ASSERT_TRUE(platform::WriteTextLines(Exchange2ListPath(), {"a", "b", "c", "1,x,30010", "1,x,ABCD0"}));
  ASSERT_FALSE(Exchange2LendingRead(ui_));
  same();
  // F7: stopped after the first line (1301 changed in memory).
  ASSERT_TRUE(platform::WriteTextLines(Exchange1ListPath(), {"一覧", "コード,名称,市場,単位,区分", "13010,潮見,マザーズ,100,",
                                                            "30010,y,市場第一部,100,貸借銘柄"}));
  int pumps = 0;
  ui_.Pump = [&] {
    if (++pumps == 3) RunFlag = 0;
  };
  auto r = Exchange1LendingRead(ui_);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_TRUE(r.Value().Stopped);
  same();
}

TEST_F(LendingTest, EquityRatioFiles) {
  auto put = [](int code, const std::vector<std::string>& lines) {
    ASSERT_TRUE(platform::WriteTextLines(EquityRatioPath(code), lines));
  };
  // 1301: BPS 0 first (excluded, ratio 0), then a second source line stores the ratio again.
  put(1301, {"1301 潮見（しおみ）", ",,,,,,,,,", "決算年月, 23.3,22.3,21.3", "株主資本比率, 45.5,40.0,38.0",
             "1株当たり株主資本, 0,0,0", "東洋経済新報社,", "株主資本比率, 46.5,1,1", "東洋経済新報社,"});
  // 2001: ratio 0 at the second source line, 30.0 at the third; quoted BPS.
  put(2001, {"2001 次", "株主資本比率, 0,0,0", "1株当たり株主資本, \"1,234.5\",1,1", "東洋経済新報社,", "東洋経済新報社,",
             "株主資本比率, 30.0,0,0", "東洋経済新報社,"});
  // 3001: one source line only.
  put(3001, {"3001 三", "株主資本比率, 50.0,0,0", "東洋経済新報社,"});
  Select(2);
  MeigaraData.JikoShihonHi = 12;
  SaveData();
  Select(3);
  WriteRows({}, {Row(2024, 3, 4, 1000, 100, 50, 20, 5, 800)});
  MeigaraData.JikoShihonHi = 7;
  SaveData();
  auto r = EquityRatioRead(1301, 9998, ui_);
  ASSERT_TRUE(r) << r.status().Text();
  Load(1301);
  EXPECT_FLOAT_EQ(MeigaraData.JikoShihonHi, 46.5f);
  EXPECT_EQ(MeigaraList[1].Jyotai & 16, 16);
  Load(2001);
  EXPECT_FLOAT_EQ(MeigaraData.JikoShihonHi, 30);
  EXPECT_EQ(MeigaraData.Bps, 1234);
  Load(3001);
  EXPECT_FLOAT_EQ(MeigaraData.JikoShihonHi, 7);  // fewer than two source lines
  EXPECT_TRUE(FindRow(101, 200, Day(2024, 3, 31)));
}

TEST_F(LendingTest, ATextThatIsNoNumberEndsWithItsText) {
  const MeigaraRecordType before = MeigaraList[1];
  const struct {
    const char* what;
    std::function<platform::Status()> run;
    const char* text;
  } cases[] = {
      {"a code that is none", [] { return Exchange1LendingLine("1x010,潮見,市場第一部,100,貸借銘柄", "一.csv"); }, "「1x01」"},
      {"a unit that is none", [] { return Exchange1LendingLine("13010,潮見,市場第一部,1O0,貸借銘柄", "一.csv"); }, "「1O0」"},
      {"a unit the entry cannot hold", [] { return Exchange1LendingLine("13010,潮見,市場第一部,70000,貸借銘柄", "一.csv"); },
       "「70000」"},
      {"a code of the second list", [] { return Exchange2LendingLine("a,b,13x0,c", "二.csv"); }, "「13x0」"},
      {"an equity ratio",
       [] {
         return EquityRatioApply({"1301 潮見", "株主資本比率, 4x.5,0,0", "東洋経済新報社,"}, "1301JikoHi.CSV", 1, nullptr)
             .status();
       },
       "4x.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::Status s = c.run();
    ASSERT_FALSE(s);
    EXPECT_NE(s.Text().find("数値でない"), std::string::npos) << s.Text();
    EXPECT_NE(s.Text().find(c.text), std::string::npos) << s.Text();
    EXPECT_EQ(std::memcmp(&MeigaraList[1], &before, sizeof before), 0);
  }
}

TEST_F(LendingTest, EquityRatioRangeAndHaltedStock) {
  ASSERT_TRUE(platform::WriteTextLines(EquityRatioPath(1301), {"1301 a", "株主資本比率, 45.5,0,0", "東洋経済新報社,", "東洋経済新報社,"}));
  auto empty = EquityRatioRead(2000, 1000, ui_);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty.Value().Read, 0);
  ASSERT_TRUE(MeigaraListLoad());
  MeigaraList[1].Jyotai |= 8;
  {
    platform::Transaction tx;
    ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
    ASSERT_TRUE(tx.Commit());
  }
  const std::string before = DataFileBytes();
  auto r = EquityRatioRead(1301, 1301, ui_);
  ASSERT_TRUE(r);
  EXPECT_EQ(r.Value().Read, 0);
  EXPECT_EQ(DataFileBytes(), before);
}

// ---- each import swept read by read ----------------------------------------------------------

// An import's run as its window tells it: done when it read everything it
// was given; else the failure, or the files it left with their reasons.
velmora_test::RoadOutcome ImportSweepOutcome(const platform::Result<ImportOutcome>& r) {
  if (!r) return {false, r.status().Text()};
  if (r.Value().Stopped) return {false, "stopped"};
  std::string left;
  for (const std::string& n : r.Value().NotRead) left += n + "\n";
  return {left.empty(), left};
}

// A text file read whole: from its start, and cut short half way.
std::vector<velmora_test::ReadPoint> ImportTextPoints(const std::string& folder, const std::string& rel) {
  const int64_t size = platform::FileSize(folder + "/" + rel);
  EXPECT_GT(size, 0) << rel;
  return {{rel, 0}, {rel, size / 2}};
}

// The stores every import reads: the master list, the stocks' data records
// and the edges of their results rows (1301 in slot 301, 2001 and 3001 in slot 1).
std::vector<velmora_test::ReadPoint> ImportStorePoints(const std::string& folder) {
  std::vector<velmora_test::ReadPoint> points =
      velmora_test::EveryRecord(folder, MeigaraListFileName, sizeof(MeigaraRecordType));
  for (const auto& p : velmora_test::RecordPoints(MeigaraDataFileName, sizeof(MeigaraDataRecordType), {0, 301, 1001, 2001}))
    points.push_back(p);
  const std::pair<const char*, int64_t> results[] = {{"業績_1.DAT", 301}, {"業績_2.DAT", 1}, {"業績_3.DAT", 1}};
  for (const auto& [file, slot] : results) {
    if (platform::FileSize(folder + "/" + file) <= 0) continue;
    const int64_t base = (slot - 1) * 201 + 2;
    for (const auto& p : velmora_test::RecordPoints(file, sizeof(GyosekiRecordType), {1, base + 1, base + 101, base + 200}))
      points.push_back(p);
  }
  return points;
}

struct ImportRoad {
  const char* name;
  std::function<void()> inputs;  // the files the import reads, in the data folder made
  std::function<velmora_test::RoadOutcome()> run;
  std::function<std::vector<velmora_test::ReadPoint>(const std::string& folder)> points;
};

std::string ImportRel(const std::string& path) { return path.substr(DataFolder.size()); }

const ImportRoad kImportRoads[] = {
    {"Exchange1Lending",
     [] {
       ASSERT_TRUE(platform::ForceDirectories(ResultsListFolder()));
       ASSERT_TRUE(platform::WriteTextLines(Exchange1ListPath(), {"一覧", "コード,名称,市場,単位,区分", "13010,潮見,マザーズ,100,",
                                                                 "20010,x,市場第二部,1000,制度信用銘柄"}));
     },
     [] { return ImportSweepOutcome(Exchange1LendingRead(KihoUi{})); },
     [](const std::string& folder) {
       auto points = ImportStorePoints(folder);
       for (const auto& p : ImportTextPoints(folder, ImportRel(Exchange1ListPath()))) points.push_back(p);
       return points;
     }},
    {"Exchange2Lending",
     [] {
       ASSERT_TRUE(platform::ForceDirectories(ResultsListFolder()));
       ASSERT_TRUE(platform::WriteTextLines(Exchange2ListPath(), {"a", "b", "c", "1,x,30010", "1,x,20010"}));
       // 3001 listed on the other exchange only: the list makes it a lending stock there
       MeigaraList[3].Torihiki = 1 | 16;
       ASSERT_TRUE(MeigaraListFileSave(MeigaraListPath()));
     },
     [] { return ImportSweepOutcome(Exchange2LendingRead(KihoUi{})); },
     [](const std::string& folder) {
       auto points = ImportStorePoints(folder);
       for (const auto& p : ImportTextPoints(folder, ImportRel(Exchange2ListPath()))) points.push_back(p);
       return points;
     }},
    {"EquityRatio",
     [] {
       ASSERT_TRUE(platform::ForceDirectories(EquityRatioFolder()));
       ASSERT_TRUE(platform::WriteTextLines(EquityRatioPath(2001), {"2001 次", "株主資本比率, 30.0,0,0",
                                                                   "1株当たり株主資本, \"1,234.5\",1,1", "東洋経済新報社,",
                                                                   "株主資本比率, 31.0,0,0", "東洋経済新報社,"}));
     },
     [] { return ImportSweepOutcome(EquityRatioRead(1301, 9998, KihoUi{})); },
     [](const std::string& folder) {
       auto points = ImportStorePoints(folder);
       for (const auto& p : ImportTextPoints(folder, ImportRel(EquityRatioPath(2001)))) points.push_back(p);
       return points;
     }},
    {"PublisherExport",
     [] {
       ASSERT_TRUE(platform::ForceDirectories(ResultsFetchFolder()));
       ASSERT_TRUE(platform::WriteTextLines(ResultsFetchFolder() + PublisherExportName(1301),
                                            Export("1301 (株)潮見（しおみ）", "[上]東京",
                                                   "12,000千株 単位100株 [貸借] 時価総額 85億円", "32,701")));
     },
     [] { return ImportSweepOutcome(PublisherExportRead(ResultsFetchFolder(), 1301, KihoUi{})); },
     [](const std::string& folder) {
       auto points = ImportStorePoints(folder);
       for (const auto& p : ImportTextPoints(folder, ImportRel(ResultsFetchFolder() + PublisherExportName(1301))))
         points.push_back(p);
       return points;
     }},
    {"OldResultsFiles",
     [] {
       // the derived values as the import's first pass leaves them: a run
       // before, with no day file to read
       const auto before = GyosekiImportDatesDisp(KihoUi{});
       ASSERT_TRUE(before) << before.status().Text();
       ASSERT_TRUE(platform::ForceDirectories(DataFolder + "株価"));
       ASSERT_TRUE(platform::WriteTextLines(DataFolder + "株価/G990104.DAT",
                                            {DatLine(1301, "新しい名前", "123456", "8224", "0", "1999/1/4")}));
     },
     [] { return ImportSweepOutcome(GyosekiImportDatesDisp(KihoUi{})); },
     [](const std::string& folder) {
       auto points = ImportStorePoints(folder);
       for (const auto& p : ImportTextPoints(folder, "株価/G990104.DAT")) points.push_back(p);
       return points;
     }},
};

class ImportReadSweep : public testing::TestWithParam<const ImportRoad*> {
 protected:
  void TearDown() override {
    platform::FailReadsFrom("", -1);
    platform::SetClock(nullptr);
  }
};

// Every read of an import failing in turn (the master list, the stock data,
// the results rows, the file imported): the import is told done with exactly
// the bytes of a run without a failure, or tells, naming the file, and every
// file stays as it was (a file imported stays where it is).
TEST_P(ImportReadSweep, EveryReadThatFailsIsToldAndWritesNothing) {
  const ImportRoad& road = *GetParam();
  std::unique_ptr<velmora_test::TempDir> dir;
  velmora_test::SweepRoad sweep;
  sweep.start = [&] {
    dir = std::make_unique<velmora_test::TempDir>();
    app::ResetAllState();
    SetDataFolder(dir->path());
    platform::SetFixedClock(Day(2024, 6, 1));
    WriteMaster({Rec(1301), Rec(2001), Rec(3001)});
    EXPECT_TRUE(MeigaraListLoad());
    ListState.ListTitle = "総銘柄";
    // each stock's data record and results rows, as earlier imports left them
    platform::Transaction tx;
    for (int32_t i = 1; i <= MeigaraCount; ++i) {
      const MeigaraRecordType& r = MeigaraList[i];
      MeigaraData = MeigaraDataRecordType{};
      MeigaraData.Code = r.Code;
      MeigaraData.Name.Set("銘柄" + std::to_string(r.Code));
      MeigaraData.JikoShihonHi = 10;
      store::SubjectHolder stock;
      stock.FillStock(r.Code, r.Slot);
      EXPECT_TRUE(MeigaraDataSave(stock.Subject()));
      uint8_t flags = 0;
      EXPECT_TRUE(GyosekiRead(r.Code, r.Slot, flags));
      GyosekiClear(1, 100);
    GyosekiClear(101, 200);
      GyosekiBuf[200] = Row(2023, 3, 4, 1000, 100, 50, 20, 5, 800);
      EXPECT_TRUE(GyosekiWrite(stock.Subject()));
    }
    EXPECT_TRUE(tx.Commit());
    road.inputs();
    RunFlag = 1;
    return dir->path();
  };
  sweep.run = road.run;
  sweep.points = road.points;
  velmora_test::SweepReads(sweep);
}

INSTANTIATE_TEST_SUITE_P(Imports, ImportReadSweep, testing::ValuesIn([] {
                           std::vector<const ImportRoad*> out;
                           for (const ImportRoad& r : kImportRoads) out.push_back(&r);
                           return out;
                         }()),
                         [](const testing::TestParamInfo<const ImportRoad*>& i) { return std::string(i.param->name); });

}  // namespace
}  // namespace results_test
