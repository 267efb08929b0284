// The book CSV: the file written for the rows shown, read back into a new
// account with new ids and rebuilt links, and the imports that must change
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "BookFixture.h"
#include "FileHelpers.h"
#include "book/TamaCsv.h"
#include "book/TamaPstn.h"
#include "platform/CodePage.h"
#include "util/DateCalc.h"

using namespace book_test;

namespace {

// The comma inside the name is deliberate: the round trip further down compares names, so a name
// split at its comma would shift the columns after it.
const char* const kName = "極洋,水産";

// A money entry, a purchase sold in two parts and a margin purchase closed.
void ExampleBook() {
  // The ids have gaps (5, 7, 8, 9, 12, 13), so an import that numbers from 1 visibly changes them
  // and the links have to follow. Both sides of a link carry the same shares: purchase 7 lists 400
  // and 600 against 8 and 9, which add up to its 1000, and each sale lists its part against 7.
  Book({{.pstn = 5, .code = 100, .date = EncodeDay(2024, 1, 5), .kabuka = 1000000, .name = "元金入金"},
        {.pstn = 7, .code = 1301, .kind = 0, .date = EncodeDay(2024, 2, 5), .kabuka = 50000, .kabusu = 1000, .t = 500,
         .z = 50, .kesai = {8, 9}, .kesaiVol = {400, 600}, .name = kName},
        {.pstn = 8, .code = 1301, .kind = 2, .date = EncodeDay(2024, 3, 5), .kabuka = 60000, .kabusu = 400, .t = 300,
         .z = 30, .j = 2000, .kesai = {7}, .kesaiVol = {400}, .name = kName},
        {.pstn = 9, .code = 1301, .kind = 2, .date = EncodeDay(2024, 3, 6), .kabuka = 61000, .kabusu = 600,
         .kesai = {7}, .kesaiVol = {600}, .name = kName},
        {.pstn = 12, .code = 7203, .kind = 1, .date = EncodeDay(2024, 4, 1), .kabuka = 200000, .kabusu = 1000, .m = 100,
         .i = 200, .kesai = {13}, .kesaiVol = {1000}, .name = "東和自動車"},
        {.pstn = 13, .code = 7203, .kind = 11, .date = EncodeDay(2024, 4, 10), .kabuka = 210000, .kabusu = 1000,
         .kesai = {12}, .kesaiVol = {1000}, .name = "東和自動車"}});
}

// Returns copies of the records in slot order. Tests take them before an import, because the
// import puts another book into the same global records. Slots count from 1, so slot k lands at
// index k - 1.
std::vector<TamaRecordType> Current() {
  std::vector<TamaRecordType> v;
  for (int k = 1; k <= TamaRecCount; ++k) v.push_back(TamaRec(k));
  return v;
}

// The account 1 book saved and loaded, the way the window holds it.
struct CsvAccount1 : DataFolderFixture {
  // The order matters: the account is chosen and the records filled in memory, then written to the
  // account's file, then loaded back, so that memory, file and TamaFilePath agree before a test
  // starts. EXPECT is used because gtest's ASSERT macros return from the function, which a
  // constructor does not allow.
  CsvAccount1() {
    for (KouzaRecordType& k : TeisuRec.Kouza) k.KouzaFile.Set("");  // the default books of this folder
    CurAccountNo = 1;
    ExampleBook();
    std::vector<TamaRecordType> recs = Current();
    WriteBook(BookPath(1), Header(uint16_t(recs.size()), TamaBookFormatDate, 45000, "玉帳List"), recs);
    const platform::Status st = TamaLoad();
    EXPECT_TRUE(st) << st.Text();
  }
  // Writes a hand-made CSV for an import and returns its path. The literals here are UTF-8 while
  // the CSV is Shift-JIS, hence the conversion. A failed write is reported but the path is still
  // returned.
  std::string Csv(const std::string& name, const std::string& text) {
    const std::string path = dir.path() + "/" + name;
    EXPECT_TRUE(platform::WriteFileAtomic(path, platform::Utf8ToSjis(text)));
    return path;
  }
};

// Entry ids in slot order. The export is given ids and not slots, and the order of this list is
// the order of the lines in the file.
std::vector<int32_t> AllIds() {
  std::vector<int32_t> ids;
  for (int k = 1; k <= TamaRecCount; ++k) ids.push_back(TamaRec(k).Pstn);
  return ids;
}

// Compares whole files byte for byte, so a change to the heading, the quoting, the line ends or
// the encoding shows up here even when the import would still read the result.
TEST(TamaCsv, TheFileMatchesTheExpectedShiftJisBytes) {
  DataFolderFixture f;
  ExampleBook();
  const std::string path = f.dir.path() + "/out/export.csv";
  ASSERT_TRUE(TamaCsvWrite(path, AllIds()));
  EXPECT_EQ(ReadAll(velmora_test::FixturePath("book/tama_export.csv")), ReadAll(path));
}

// The ids 5, 7, 8, 9, 12, 13 become 1 to 6 in file order, so purchase 7 becomes entry 2 and its
// links to 8 and 9 must come back as links to 3 and 4.
TEST(TamaCsv, ExportThenImportGivesTheSameFieldsNewIdsAndRebuiltLinks) {
  CsvAccount1 f;
  const std::vector<TamaRecordType> before = Current();
  const std::string csv = f.dir.path() + "/export.csv";
  ASSERT_TRUE(TamaCsvWrite(csv, AllIds()));

  const platform::Status st = TamaCsvImport(csv);
  ASSERT_TRUE(st) << st.Text();
  // The new book takes its name from the CSV: export.csv gives export.TAM in the book folder.
  const std::string book = TamaKirokuFolder + "export.TAM";
  EXPECT_EQ(2, CurAccountNo);
  EXPECT_EQ(1, TamaPrevKoza);
  EXPECT_EQ(book, TamaFilePath);
  // Accounts count from 1 but this array from 0, so account 2 is found at index 1.
  EXPECT_EQ("玉帳記録/export.TAM", TeisuRec.Kouza[1].KouzaFile.Get());  // kept within the data folder
  // the new book on disk, with its links
  ASSERT_TRUE(TamaLoad());
  ASSERT_EQ(6, TamaRecCount);
  // The entries are compared by position, since the ids differ between the two books: before[k -
  // 1] and slot k are the same line of the file.
  for (int k = 1; k <= 6; ++k) {
    const TamaRecordType& a = before[size_t(k - 1)];
    const TamaRecordType& b = TamaRec(k);
    SCOPED_TRACE(k);
    EXPECT_EQ(k, b.Pstn);
    EXPECT_EQ(k, b.LineNo);
    EXPECT_EQ(a.YakujoDate, b.YakujoDate);
    EXPECT_EQ(a.Code, b.Code);
    EXPECT_EQ(a.Name.Get(), b.Name.Get());
    EXPECT_EQ(a.Kubun, b.Kubun);
    EXPECT_EQ(a.Kabuka, b.Kabuka);
    EXPECT_EQ(a.Kabusu, b.Kabusu);
    // Compares sixteen bytes at once, from Tesuryo on. It relies on the four 32-bit amounts lying
    // side by side in the record; moving a field there changes what is checked.
    EXPECT_EQ(0, std::memcmp(&a.Tesuryo, &b.Tesuryo, 4 * sizeof(int32_t)));
    EXPECT_EQ(a.JotoTax, b.JotoTax);
    EXPECT_EQ(a.TorihikiTax, b.TorihikiTax);
    // the file carries no settlement date: each entry settles by the rule of its trade date
    EXPECT_EQ(DateToIso(b.Code > 1001 ? AddTradingDays(b.YakujoDate, 2) : b.YakujoDate), DateToIso(b.UkewatashiDate));
  }
  // one count on both sides: what each sale takes from the purchase
  auto links = [](int k) {
    // Only the first two link slots are looked at, which is enough here: no entry of the example
    // has more than two partners.
    const TamaRecordType& r = TamaRec(k);
    return std::vector<int32_t>{r.KesaiNo[0], r.KesaiVol[0], r.KesaiNo[1], r.KesaiVol[1]};
  };
  EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0}), links(1));
  EXPECT_EQ((std::vector<int32_t>{3, 400, 4, 600}), links(2));
  EXPECT_EQ((std::vector<int32_t>{2, 400, 0, 0}), links(3));
  EXPECT_EQ((std::vector<int32_t>{2, 600, 0, 0}), links(4));
  EXPECT_EQ((std::vector<int32_t>{6, 1000, 0, 0}), links(5));
  EXPECT_EQ((std::vector<int32_t>{5, 1000, 0, 0}), links(6));
  // the money entry: read back as kind 0 with its code
  EXPECT_EQ(100, TamaRec(1).Code);
  EXPECT_EQ(0, TamaRec(1).Kubun);
}

// Links are rebuilt from the opening each closing names by date and price. The delivery (kind 33)
// sits in the middle: it closes the margin purchase and is itself the opening of the later sale,
// so it needs links in both directions.
TEST(TamaCsv, DeliveryPairsGetTheirDeliveryLinks) {
  DataFolderFixture f;
  // a margin purchase taken into delivery, then the delivered shares sold
  Book({{.pstn = 1, .code = 1301, .kind = 1, .date = 45000, .kabuka = 50000, .kabusu = 500},
        {.pstn = 2, .code = 1301, .kind = 33, .date = 45010, .kabuka = 50000, .kabusu = 500},
        {.pstn = 3, .code = 1301, .kind = 2, .date = 45020, .kabuka = 52000, .kabusu = 300}});
  // Yobiint8 and Yobiint9 hold the opening's date and price, the same fields the parser fills from
  // a line's memo. Entry 2 names 45000 at 50000, which is entry 1; entry 3 names 45010 at 50000,
  // which is entry 2.
  TamaRec(2).Yobiint8 = 45000;
  TamaRec(2).Yobiint9 = 50000;
  TamaRec(3).Yobiint8 = 45010;
  TamaRec(3).Yobiint9 = 50000;
  TamaCsvLinksRebuild();
  EXPECT_EQ(2, TamaRec(1).KesaiNo[0]);
  EXPECT_EQ(500, TamaRec(1).KesaiVol[0]);
  EXPECT_EQ(1, TamaRec(2).KesaiNo[0]);
  // The delivery's KesaiNo points back to the margin purchase, so the sale of its shares goes into
  // Ref. On the sale's own side the link is an ordinary KesaiNo. The sale takes 300 of the 500
  // shares, and 300 is recorded on both sides.
  EXPECT_EQ(3, TamaRec(2).Ref[0]);
  EXPECT_EQ(300, TamaRec(2).RefVol[0]);
  EXPECT_EQ(2, TamaRec(3).KesaiNo[0]);
  EXPECT_EQ(300, TamaRec(3).KesaiVol[0]);
  // rebuilding again adds nothing
  TamaCsvLinksRebuild();
  EXPECT_EQ(0, TamaRec(2).Ref[1]);
}

// Entries as the links see them: per entry, its settlement and its delivery
// links as sorted (partner's position in the list, shares) pairs.
using LinkSet = std::vector<std::pair<int32_t, int32_t>>;
// Makes the links of two books comparable although their ids differ. Ids are replaced by positions
// in the list, counted from 1, and each set is sorted because the slot a link sits in does not
// matter. A partner that is not in the list is kept as its negated id, so 77 becomes -77 and
// cannot be mistaken for a position.
std::vector<std::pair<LinkSet, LinkSet>> LinkShape(const std::vector<TamaRecordType>& recs) {
  std::map<int32_t, int32_t> at;
  for (size_t k = 0; k < recs.size(); ++k) at[recs[k].Pstn] = int32_t(k + 1);
  std::vector<std::pair<LinkSet, LinkSet>> out;
  for (const TamaRecordType& r : recs) {
    LinkSet s, d;
    for (int k = 0; k < 4; ++k) {
      // A zero id marks an empty slot and is skipped, along with whatever share count stands
      // beside it.
      if (r.KesaiNo[k]) s.emplace_back(at.count(r.KesaiNo[k]) ? at[r.KesaiNo[k]] : -r.KesaiNo[k], r.KesaiVol[k]);
      if (r.Ref[k]) d.emplace_back(at.count(r.Ref[k]) ? at[r.Ref[k]] : -r.Ref[k], r.RefVol[k]);
    }
    std::sort(s.begin(), s.end());
    std::sort(d.begin(), d.end());
    out.emplace_back(s, d);
  }
  return out;
}

// The book saved as account 1, written out in the given order of its entries
// and read back into a new account: the links of the entries before and after,
// both in the file's order.
struct RoundTrip : DataFolderFixture {
  // The entries as they were before the import, in the order of the file's lines and not of the
  // slots, so that position k here meets slot k of the imported book.
  std::vector<TamaRecordType> before;
  // Starts at -1, which no count can be, so a test expecting 0 also notices an import that did not
  // set it.
  int unlinked = -1;
  // Saves and loads the book as account 1, exports it in the chosen order, imports it and loads
  // the new book. The steps share the global records, so everything needed from the first book is
  // copied before the import.
  RoundTrip(std::initializer_list<E> entries, bool descending) {
    for (KouzaRecordType& k : TeisuRec.Kouza) k.KouzaFile.Set("");
    CurAccountNo = 1;
    Book(entries);
    std::vector<TamaRecordType> recs = Current();
    WriteBook(BookPath(1), Header(uint16_t(recs.size()), TamaBookFormatDate, 45000, "玉帳List"), recs);
    EXPECT_TRUE(TamaLoad());
    std::vector<int32_t> ids = AllIds();
    if (descending) std::reverse(ids.begin(), ids.end());
    // TamaPstnSlot turns the id back into a slot. This has to happen while the first book is still
    // loaded, as the ids mean other entries afterwards.
    for (const int32_t id : ids) before.push_back(TamaRec(TamaPstnSlot(id)));
    const std::string csv = dir.path() + "/trip.csv";
    EXPECT_TRUE(TamaCsvWrite(csv, ids));
    const platform::Status st = TamaCsvImport(csv, &unlinked);
    EXPECT_TRUE(st) << st.Text();
    // Loads the new book from disk, so the links a test then compares are those that were saved
    // and not just those left in memory.
    EXPECT_TRUE(TamaLoad());
  }
};

// The hard case is sale 13, which takes 200 from purchase 10 and 400 from purchase 11 while its
// line names just purchase 10. The other 400 must be found: purchase 11 has 1000 shares, sale 12
// names it for 600, and exactly 400 remain.
TEST(TamaCsv, ARoundTripKeepsDeliveryAndSettlementLinksInEitherOrder) {
  // a margin purchase taken into delivery, its shares handed over to close a
  // short sale; then a purchase sold in two parts, the second also closing an
  // older purchase of 200, so that the file names only its first opening
  const std::initializer_list<E> book = {
      {.pstn = 1, .code = 1301, .kind = 1, .date = 45000, .kabuka = 50000, .kabusu = 500, .kesai = {2},
       .kesaiVol = {500}},
      {.pstn = 2, .code = 1301, .kind = 33, .date = 45010, .kabuka = 50000, .kabusu = 500, .kesai = {1},
       .kesaiVol = {500}, .ref = {3}, .refVol = {500}},
      {.pstn = 3, .code = 1301, .kind = 5, .date = 45020, .kabuka = 61000, .kabusu = 500, .kesai = {4},
       .kesaiVol = {500}, .ref = {2}, .refVol = {500}},
      {.pstn = 4, .code = 1301, .kind = 3, .date = 45005, .kabuka = 61000, .kabusu = 500, .kesai = {3},
       .kesaiVol = {500}},
      {.pstn = 10, .code = 7203, .kind = 0, .date = 45001, .kabuka = 10000, .kabusu = 200, .kesai = {13},
       .kesaiVol = {200}},
      {.pstn = 11, .code = 7203, .kind = 0, .date = 45002, .kabuka = 11000, .kabusu = 1000, .kesai = {12, 13},
       .kesaiVol = {600, 400}},
      {.pstn = 12, .code = 7203, .kind = 2, .date = 45003, .kabuka = 12000, .kabusu = 600, .kesai = {11},
       .kesaiVol = {600}},
      {.pstn = 13, .code = 7203, .kind = 2, .date = 45004, .kabuka = 13000, .kabusu = 600, .kesai = {10, 11},
       .kesaiVol = {200, 400}}};
  // Descending order puts each closing of 7203 ahead of its purchases, and sale 13 ahead of sale
  // 12, so the result must not depend on openings having been read first.
  for (const bool descending : {false, true}) {
    SCOPED_TRACE(descending ? "descending" : "ascending");
    RoundTrip f(book, descending);
    // Must hold before the loop, which indexes the imported shapes by the size of the old ones.
    ASSERT_EQ(int(f.before.size()), TamaRecCount);
    const auto want = LinkShape(f.before);
    const auto got = LinkShape(Current());
    for (size_t k = 0; k < want.size(); ++k) {
      SCOPED_TRACE(k + 1);
      EXPECT_EQ(want[k].first, got[k].first);
      EXPECT_EQ(want[k].second, got[k].second);
    }
    EXPECT_EQ(0, f.unlinked);
  }
}

// The sale of 500 can be linked for 200, and 300 stay open because entry 77 does not exist. The
// count is of closings and not of shares, so it is 1 and not 300.
TEST(TamaCsv, AClosingWhoseSharesCannotAllBeLinkedIsCounted) {
  // the sale names a purchase of 200 but sells 500; no other purchase is in the file
  RoundTrip f({{.pstn = 1, .code = 7203, .kind = 0, .date = 45001, .kabuka = 10000, .kabusu = 200, .kesai = {2},
                .kesaiVol = {200}},
               {.pstn = 2, .code = 7203, .kind = 2, .date = 45004, .kabuka = 13000, .kabusu = 500, .kesai = {1, 77},
                .kesaiVol = {200, 300}}},
              false);
  EXPECT_EQ(1, f.unlinked);
  EXPECT_EQ(1, TamaRec(2).KesaiNo[0]);
  EXPECT_EQ(200, TamaRec(2).KesaiVol[0]);
  // The part without an opening leaves its slot empty; no link to a missing entry is written.
  EXPECT_EQ(0, TamaRec(2).KesaiNo[1]);
}

TEST(TamaCsv, TheImportSavesTheBookAndTheSettingsNamingIt) {
  CsvAccount1 f;
  // TeisuFilePath is global, so the settings are sent to a file in this test's data folder and the
  // old path is kept for putting back.
  const std::string keptTeisu = TeisuFilePath;
  TeisuFilePath = DataFolder + "定数List141129.Dat";
  const std::string csv = f.dir.path() + "/export.csv";
  ASSERT_TRUE(TamaCsvWrite(csv, AllIds()));
  const platform::Status st = TamaCsvImport(csv);
  const std::string teisu = ReadAll(TeisuFilePath);
  // Put back before the ASSERT below, which leaves the test on failure and would otherwise leave
  // later tests with a path into this temporary folder. The saved file has to be read first, while
  // the path still names it.
  TeisuFilePath = keptTeisu;
  ASSERT_TRUE(st) << st.Text();
  // The leading byte is the length of the saved text: four double-byte characters are 8 bytes and
  // /export.TAM is 11, together 19, which is hexadecimal 13. Renaming the CSV to a longer or
  // shorter name means changing this byte too.
  EXPECT_NE(std::string::npos, teisu.find(platform::Utf8ToSjis("\x13玉帳記録/export.TAM")));
}

// Surrounding blanks are ignored and an empty word counts as kind 0. The word must match whole, so
// 現物 alone gives -1. 資金 and 現物買 share kind 0, which is why a money entry is told from a purchase
// by its code.
TEST(TamaCsv, KindWords) {
  const struct {
    const char* word;
    int kind;
  } cases[] = {{"現物買", 0}, {" 資金 ", 0}, {"", 0},          {"信用空買", 1},  {"現物売", 2},
               {"信用売", 3}, {"品渡", 5},   {"空売買埋", 9},  {"信用売埋", 11}, {"現引品受", 33},
               {"預入", 128}, {"配当", 129}, {"株券出庫", 130}, {"分割増資", 132}, {"信用配当調整", 133},
               {"買い", -1},  {"現物", -1}};
  for (const auto& c : cases) EXPECT_EQ(c.kind, TamaCsvKindOf(c.word)) << c.word;
}

// A quote opens a quoted field only at the field's start: in ab"c it is an ordinary character.
// Inside quotes a doubled quote stands for one, and a separator at the end of the line yields a
// last empty field.
TEST(TamaCsv, QuotedFieldsKeepTheirCommasAndPlainLinesReadAsBefore) {
  const struct {
    const char* line;
    std::vector<std::string> fields;
  } cases[] = {
      {"a,\"b,c\",d", {"a", "b,c", "d"}},
      {"\"x\"\"y\",z", {"x\"y", "z"}},
      {"ab\"c,d", {"ab\"c", "d"}},
      {"1,,3,", {"1", "", "3", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.fields, TamaCsvSplit(c.line, ',')) << c.line;
  // With a tab as separator quotes have no meaning, so they stay in the field, and commas are
  // plain text.
  EXPECT_EQ((std::vector<std::string>{"a,b", "\"c\""}), TamaCsvSplit("a,b\t\"c\"", '\t'));
}

TEST(TamaCsv, ParseReadsAmountsWithCommasAndTabSeparatedFiles) {
  std::vector<TamaRecordType> out;
  // The heading and the blank line produce no entry. Because tabs separate the fields, 6,000 needs
  // no quotes and reads as 6000, and empty amounts read as 0. The memo is the thirteenth field.
  ASSERT_TRUE(TamaCsvParse({"取引日\tCode\t銘柄名", "", "24/03/05\t1301\tテスト\t現物売\t6,000\t400\t1,200\t\t\t\t\t\t建日:24/02/05　建値:5,000"}, out));
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ(EncodeDay(2024, 3, 5), out[0].YakujoDate);
  EXPECT_EQ(6000, out[0].Kabuka);
  EXPECT_EQ(400, out[0].Kabusu);
  EXPECT_EQ(1200, out[0].Tesuryo);
  EXPECT_EQ(0, out[0].Shohizei);
  EXPECT_EQ(EncodeDay(2024, 2, 5), out[0].Yobiint8);
  EXPECT_EQ(5000, out[0].Yobiint9);
  // a money entry's memo is not read
  ASSERT_TRUE(TamaCsvParse({"h,h", "24/01/05,100,入金,資金,5000,0,0,0,0,0,0,0,建日:24/01/01　建値:1"}, out));
  // The same list was passed to both calls. A 0 here, instead of the opening date the first call
  // stored, also shows that a parse replaces the list's contents.
  EXPECT_EQ(0, out[0].Yobiint8);
}

TEST(TamaCsv, ALineThatCannotBeTakenIsRefusedByItsFileLineAndText) {
  const struct {
    std::string line;
    std::string says;
  } cases[] = {
      // impossible dates are no dates: never the month's last day, never empty
      {"25/02/30,1301,A,現物買,100,100,0,0,0,0,0,0", "日付「25/02/30」は正しくありません"},
      {"26/13/45,1301,A,現物買,100,100,0,0,0,0,0,0", "日付「26/13/45」は正しくありません"},
      {"24/03/06,1301,A,現物売,100,100,0,0,0,0,0,0,建日:24/02/30　建値:100", "日付「24/02/30」は正しくありません"},
      // a stock's price and shares above 0
      {",1375,朝霧水産,現物買,-50000,-1000,0,0,0,0,0,0", "株価 「-50000」 は 0 より大きく"},
      {"24/03/06,1375,朝霧水産,現物買,50000,-1000,0,0,0,0,0,0", "株数 「-1000」 は 0 より大きく"},
      {"24/03/06,1375,朝霧水産,信用売,0,1000,0,0,0,0,0,0", "株価 「0」 は 0 より大きく"},
      {"24/03/06,1375,朝霧水産,現物売,50000,0,0,0,0,0,0,0", "株数 「0」 は 0 より大きく"},
      {"24/03/06,1375,朝霧水産,配当,-100,0,0,0,0,0,0,0", "株価 「-100」"},
      // a figure that is no whole number
      {"24/03/06,1375,朝霧水産,現物売,50000,100,x,0,0,0,0,0", "手数料 「x」 が数字ではありません"},
      {"24/03/06,1375,朝霧水産,現物売,50000,100,0,0,0,0,0,99999999999", "有価証券取引税 「99999999999」"},
      // a memo ending in the price's word, with or without its colon
      {"24/03/06,1301,A,現物売,100,100,0,0,0,0,0,0,建日:24/02/05　建値", "建値 「」 が数字ではありません"},
      {"24/03/06,1301,A,現物売,100,100,0,0,0,0,0,0,建日", "建値 「」 が数字ではありません"},
      {"24/03/06,1301,A,現物売,100,100,0,0,0,0,0,0,建日:24/02/05　建値:", "建値 「」 が数字ではありません"},
  };
  // The line under test comes fourth, after the heading, a good entry and a blank line. The
  // expected number 4 therefore checks that headings and blank lines are counted, so the number
  // matches what an editor shows.
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    for (const std::string& l : {std::string(TamaCsvHeaderLine), std::string("24/02/05,1301,A,現物買,100,100,0,0,0,0,0,0"),
                                 std::string(), c.line})
      lines.push_back(l);
    std::vector<TamaRecordType> out;
    platform::Status st;
    // Figures such as 99999999999 do not fit in 32 bits; they must come back as a refusal and not
    // as an exception.
    EXPECT_NO_THROW(st = TamaCsvParse(lines, out)) << c.line;
    ASSERT_FALSE(st) << c.line;
    // Position 0 means the message begins with the line number, not merely that it appears
    // somewhere.
    EXPECT_EQ(0u, st.Text().find("4 行：")) << st.Text();
    EXPECT_NE(std::string::npos, st.Text().find(c.says)) << st.Text();
  }
  // what the book itself writes still reads: money entries of any sign, a
  // dividend's or split's zero, an opening without a date, a received
  // dividend adjustment's negative amount on its stock
  std::vector<TamaRecordType> out;
  const platform::Status st = TamaCsvParse({TamaCsvHeaderLine, "24/01/05,101,引出,資金,-5000,0,0,0,0,0,0,0",
                                            "24/03/06,1375,朝霧水産,増資,0,100,0,0,0,0,0,0",
                                            "24/03/06,1301,A,現物売,100,100,0,0,0,0,0,0,建日:　建値:100",
                                            "24/03/07,1301,A,現物売,100,100,0,0,0,0,0,0,建日：24/02/05 建値：1,000 と",
                                            "24/03/08,1301,A,現物売,100,100,0,0,0,0,0,0,建値",
                                            "24/03/09,1301,A,信用配当調整,-1234,100,0,0,0,0,0,0"},
                                           out);
  ASSERT_TRUE(st) << st.Text();
  ASSERT_EQ(6u, out.size());
  // A negative amount is accepted for 信用配当調整, while the same sign on 配当 is refused above, so the
  // sign rule depends on the kind.
  EXPECT_EQ(-1234, out[5].Kabuka);
  EXPECT_EQ(0, out[4].Yobiint8);  // a memo without the opening's date names no opening
  EXPECT_EQ(-5000, out[0].Kabuka);
  EXPECT_EQ(0, out[2].Yobiint8);
  EXPECT_EQ(100, out[2].Yobiint9);
  EXPECT_EQ(EncodeDay(2024, 2, 5), out[3].Yobiint8);
  // This memo uses full-width colons, a plain space and a trailing word. Its 1,000 is unquoted in
  // a comma-separated line and must still be read as one figure, not cut to 1.
  EXPECT_EQ(1000, out[3].Yobiint9);
}

// Each file fails for a reason of its own, and after each one the account, the settings, the
// records and the book folder must be as they were. One fixture serves the whole loop, so a change
// left by one case would show in the next.
TEST(TamaCsv, AnImportThatStopsLeavesAccountSettingsAndBookAsTheyWere) {
  CsvAccount1 f;
  const std::vector<TamaRecordType> before = Current();
  KouzaRecordType kouza[7];
  std::memcpy(kouza, TeisuRec.Kouza, sizeof kouza);
  // A good entry stands before the faulty line, so the import has already accepted something when
  // it stops. It also makes the faulty line the third of the file, which the expected messages
  // name.
  const std::string head = std::string(TamaCsvHeaderLine) + "\n24/02/05,1301,A,現物買,100,100,0,0,0,0,0,0\n";
  const struct {
    const char* file;
    std::string body;
    const char* says;
  } cases[] = {
      {"word.csv", head + "24/02/06,1301,A,売り,100,100,0,0,0,0,0,0\n", "が特殊です"},
      {"code.csv", head + "24/02/06,13O1,A,現物売,100,100,0,0,0,0,0,0\n", "数字ではありません"},
      {"memo.csv", head + "24/02/06,1301,A,現物売,100,100,0,0,0,0,0,0,建日:24/02/05　建値:abc\n", "建値"},
      {"noSep.csv", "just one line\n24/02/06\n", "区切り"},
      {"date.csv", head + "25/02/30,1301,A,現物売,100,100,0,0,0,0,0,0\n", "3 行：取引日の日付「25/02/30」"},
      {"price.csv", head + ",1375,朝霧水産,現物買,-50000,-1000,0,0,0,0,0,0\n", "3 行：株価 「-50000」"},
      {"bare.csv", head + "24/02/06,1301,A,現物売,100,100,0,0,0,0,0,0,建日:24/02/05　建値\n", "3 行：ＣＯＤＥ1301"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const platform::Status st = TamaCsvImport(f.Csv(c.file, c.body));
    ASSERT_FALSE(st);
    EXPECT_NE(std::string::npos, st.Text().find(c.says)) << st.Text();
    EXPECT_EQ(1, CurAccountNo);
    EXPECT_EQ(f.BookPath(1), TamaFilePath);
    EXPECT_EQ(0, std::memcmp(kouza, TeisuRec.Kouza, sizeof kouza));
    ASSERT_EQ(int(before.size()), TamaRecCount);
    // Whole records are compared as bytes, so changes in links and reserve fields are caught as
    // well as those in the visible figures.
    for (int k = 1; k <= TamaRecCount; ++k) EXPECT_EQ(0, std::memcmp(&before[size_t(k - 1)], &TamaRec(k), TamaRecordSize));
    // The name up to its first dot is the book the import would have made, for example word.TAM
    // for word.csv.
    EXPECT_FALSE(platform::FileExists(TamaKirokuFolder + std::string(c.file).substr(0, std::string(c.file).find('.')) + ".TAM"));
  }
}

TEST(TamaCsv, AllSevenSlotsInUseRefusesAndChangesNothing) {
  CsvAccount1 f;
  // Account 1 already has the example book; one entry in each of the other six is enough to make
  // all seven count as in use.
  for (int a = 2; a <= 7; ++a)
    WriteBook(f.BookPath(a), Header(1, TamaBookFormatDate, 45000, "x"), {Make({.pstn = 1, .code = 1301, .kabusu = 1})});
  KouzaRecordType kouza[7];
  std::memcpy(kouza, TeisuRec.Kouza, sizeof kouza);
  const std::string csv = f.dir.path() + "/full.csv";
  ASSERT_TRUE(TamaCsvWrite(csv, AllIds()));
  const platform::Status st = TamaCsvImport(csv);
  ASSERT_FALSE(st);
  EXPECT_NE(std::string::npos, st.Text().find("玉帳口座が全て指定されています")) << st.Text();
  EXPECT_EQ(1, CurAccountNo);
  EXPECT_EQ(6, TamaRecCount);
  EXPECT_EQ(0, std::memcmp(kouza, TeisuRec.Kouza, sizeof kouza));
  EXPECT_FALSE(platform::FileExists(TamaKirokuFolder + "full.TAM"));
  // a slot whose book is empty is free again
  WriteBook(f.BookPath(5), Header(0, TamaBookFormatDate, 45000, "x"), {});
  // The other six books still have entries, so slot 5 is the only possible answer.
  EXPECT_EQ(5, TamaCsvFreeSlot(1).Value());
}

// The name is what stands before the first dot of the file name, so book.v2.csv gives book and
// ..csv gives nothing and is refused. Names with a colon, a backslash or a control character are
// refused, not altered.
TEST(TamaCsv, BookNamesStayInTheBookFolder) {
  const struct {
    const char* path;
    const char* name;  // "" refused
  } cases[] = {{"/d/export.csv", "export"}, {"/d/book.v2.csv", "book"}, {"/d/a:b.csv", ""},
               {"/d/..csv", ""},           {"/d/a\tb.csv", ""},        {"/d/a\\b.csv", ""}};
  for (const auto& c : cases) {
    const platform::Result<std::string> r = TamaCsvBookName(c.path);
    if (*c.name) {
      ASSERT_TRUE(r) << c.path;
      EXPECT_EQ(c.name, r.Value());
    } else {
      EXPECT_FALSE(r) << c.path;
    }
  }
}

TEST(TamaCsv, AnExistingBookWithEntriesIsNotReplacedByAnImport) {
  CsvAccount1 f;
  WriteBook(TamaKirokuFolder + "export.TAM", Header(1, TamaBookFormatDate, 45000, "export"),
            {Make({.pstn = 1, .code = 1301, .kabusu = 1})});
  // Read before the import and compared byte for byte afterwards, since a refusal must leave the
  // existing book's file as it was.
  const std::string before = ReadAll(TamaKirokuFolder + "export.TAM");
  const std::string csv = f.dir.path() + "/export.csv";
  ASSERT_TRUE(TamaCsvWrite(csv, AllIds()));
  EXPECT_FALSE(TamaCsvImport(csv));
  EXPECT_EQ(before, ReadAll(TamaKirokuFolder + "export.TAM"));
  EXPECT_EQ(1, CurAccountNo);
}

TEST(TamaCsv, TheExportListsTheEntriesOfTheRowsShownOnce) {
  DataFolderFixture f;
  ExampleBook();
  // Row 0 is the heading, so six rows leave rows 1 to 5 for the entries set below.
  TamaGrid.SetRowCount(6);
  auto row = [](int r, const char* code, const char* id) {
    TamaGrid.Set(tamacol::Code, r, code);
    TamaGrid.Set(tamacol::Pstn, r, id);
  };
  row(1, "1301", "9");
  row(2, "", "");       // a summary row
  row(3, "7203", "12");
  row(4, "1301", "9");  // listed again
  row(5, "1301", "77"); // no such entry
  // The order is that of first appearance in the grid. The second 9 is dropped, the summary row
  // has no id, and 77 matches no entry of the book, which leaves 9 and 12.
  EXPECT_EQ((std::vector<int32_t>{9, 12}), TamaCsvGridIds());
  const std::vector<std::string> lines = TamaCsvLines(TamaCsvGridIds());
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ(0u, lines[1].find("24/03/06,1301,"));
}

}  // namespace
