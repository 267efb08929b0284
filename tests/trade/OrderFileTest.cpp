// The order file and the line operations: byte-for-byte round trips, lines
// past the 29th, the marks and moves of duplicate removal, the mends of an
// emptied list, a text holding a comma and a stock only in the master list.
#include <filesystem>
#include <system_error>

#include "FileHelpers.h"
#include "OrderFixture.h"
#include "util/TextAdm.h"

namespace order_test {
namespace {

using namespace ordercol;

// A number as the program writes it: right-aligned in its width as shown, separators removed.
std::string N(const std::string& v, int width) { return DelComma(PadLeft(AddComma(v), width)); }

std::string StockLine(int code, const std::string& name, const std::string& mark = "",
                      const std::string& kubun = "現物") {
  return Line({{Name, name},
               {Code, std::to_string(code)},
               {Kabusu, N("100", 5)},
               {Torihiki, "仕掛"},
               {Kubun, kubun},
               {Baibai, "買"},
               {Jika, N("1250", 6)},
               {JikaSogaku, N("125000", 10)},
               {Syoken, "証券A"},
               {Tesuryo, "1080"},
               {HattyuDate, "19/09/27"},
               {ordercol::Status, mark}});
}

TEST_F(OrderTest, FileRoundTripsByteForByteWithACommaInAName) {
  std::vector<std::string> lines;
  lines.push_back(StockLine(1301, "白浜水産,本社"));
  lines.push_back(StockLine(2001, "\"引用\"社"));
  lines.push_back(Line({{SayaNo, "24-007"}, {Name, "銘柄5001"}, {Code, "5001"}, {Kabusu, N("1000", 5)},
                        {ShikakeKabuka, N("500", 6)}, {Rieki, N("1200", 6)}, {RiekiRitsu, N("2.5", 6)},
                        {13, N("x", 6)}, {14, N("y", 6)}, {Gensen, N("100", 6)}, {Zeiritsu, N("20", 6)},
                        {17, N("z", 6)}, {18, N("w", 6)}, {HattyuKubun, "指値"}, {HattyuKabuka, N("490", 8)},
                        {StopKabuka, N("470", 8)},
                        {StopHoukou, "以下　"}, {26, " ○"}}));
  WriteOrderFile(lines);
  const std::string before = velmora_test::Slurp(OrderFilePath());
  // The comma's field is quoted, a text starting with a quote too.
  EXPECT_NE(before.find(platform::Utf8ToSjis("\"白浜水産,本社\"")), std::string::npos);

  ASSERT_TRUE(OrderLoad());
  ASSERT_EQ(OrderLineCount, 3);
  EXPECT_EQ(Cell(Name, 1), "白浜水産,本社");
  EXPECT_EQ(Cell(Code, 1), "1301");
  EXPECT_EQ(Cell(Name, 2), "\"引用\"社");
  EXPECT_EQ(Cell(Kabusu, 3), " 1,000");
  EXPECT_EQ(Cell(ordercol::Status, 3), " ○");
  ASSERT_TRUE(OrderSave());
  EXPECT_EQ(velmora_test::Slurp(OrderFilePath()), before);
  EXPECT_NE(before.find("\r\n"), std::string::npos);
}

TEST_F(OrderTest, FilesWithoutQuotesReadAsBefore) {
  // 27 fields: the text after the 26th comma is ignored; a short line reads empty fields.
  std::string full = "1,名前,1301";
  for (int k = 4; k <= 26; ++k) full += "," + std::to_string(k);
  full += ",余り";
  WriteOrderFile({full, ",銘柄,2001", "\"半端,9001"});
  ASSERT_TRUE(OrderLoad());
  ASSERT_EQ(OrderLineCount, 3);
  EXPECT_EQ(Cell(1, 1), "1");
  EXPECT_EQ(Cell(26, 1), "26");
  EXPECT_EQ(Cell(Code, 2), "2001");
  EXPECT_EQ(Cell(26, 2), "");
  // An unclosed quote is plain text.
  EXPECT_EQ(Cell(SayaNo, 3), "\"半端");
  EXPECT_EQ(Cell(Name, 3), "9001");
}

TEST_F(OrderTest, ThirtyFiveLinesAllLoadedSavedAndReached) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 35; ++i) lines.push_back(StockLine(1300 + i, "銘柄" + std::to_string(i)));
  WriteOrderFile(lines);
  const std::string before = velmora_test::Slurp(OrderFilePath());
  ASSERT_TRUE(OrderLoad());
  EXPECT_EQ(OrderLineCount, 35);
  EXPECT_EQ(Cell(Code, 35), "1335");
  ASSERT_TRUE(OrderSave());
  EXPECT_EQ(velmora_test::Slurp(OrderFilePath()), before);

  // The operations reach the lines past the 29th.
  ASSERT_TRUE(OrderLineDelete(33));
  EXPECT_EQ(OrderLineCount, 34);
  EXPECT_EQ(Cell(Code, 33), "1334");
  EXPECT_EQ(Cell(No, 34), "34");
  ASSERT_TRUE(OrderLineCopy(34));
  EXPECT_EQ(OrderLineCount, 35);
  EXPECT_EQ(Cell(Code, 35), "1335");
  EXPECT_EQ(Cell(No, 35), "35");
  const auto saved = OrderFileLines();
  ASSERT_EQ(saved.size(), 35u);
  EXPECT_EQ(OrderFileFields(saved[34])[Code - 1], "1335");
}

TEST_F(OrderTest, MarkedAndCodelessLinesAreNotWritten) {
  WriteOrderFile({StockLine(1301, "a"), StockLine(2001, "b", " ×"), Line({{Name, "鞘"}})});
  ASSERT_TRUE(OrderLoad());
  EXPECT_EQ(OrderLineCount, 3);
  ASSERT_TRUE(OrderSave());
  ASSERT_TRUE(OrderLoad());
  EXPECT_EQ(OrderLineCount, 1);
  EXPECT_EQ(Cell(Code, 1), "1301");
}

// An emptied list is saved empty; a list that never came from the file does not touch it.
TEST_F(OrderTest, EmptiedListsLeaveAnEmptyFile) {
  WriteOrderFile({StockLine(1301, "a")});
  ASSERT_TRUE(OrderLoad());
  ASSERT_TRUE(OrderLineDelete(1));
  EXPECT_EQ(OrderLineCount, 0);
  EXPECT_EQ(velmora_test::Slurp(OrderFilePath()), "");

  WriteOrderFile({StockLine(1301, "a"), StockLine(2001, "b")});
  ASSERT_TRUE(OrderLoad());
  ASSERT_TRUE(OrderAllLineErase());
  EXPECT_EQ(velmora_test::Slurp(OrderFilePath()), "");
  ASSERT_TRUE(OrderLoad());
  EXPECT_EQ(OrderLineCount, 0);

  WriteOrderFile({StockLine(1301, "a")});
  const std::string kept = velmora_test::Slurp(OrderFilePath());
  OrderLoaded = 0;
  OrderGridInit();
  ASSERT_TRUE(OrderSave());
  EXPECT_EQ(velmora_test::Slurp(OrderFilePath()), kept);
}

TEST(OrderDuplicateMark, MarksOfEveryPair) {
  struct Case {
    const char *i, *j, *newI, *newJ;
  } cases[] = {
      {"", "", "×", ""},     {"", "○", "×", "○"},   {"", "△", "×", "△"},   {"", "×", "", "×"},
      {"○", "", "×", "○"},   {"○", "○", "×", "○"},  {"○", "△", "○", "△"},  {"○", "×", "○", "×"},
      {"△", "", "×", "△"},   {"△", "○", "×", "△"},  {"△", "×", "×", "△"},  {"△", "△", "", "△"},
      {"×", "", "×", ""},    {"×", "○", "×", "○"},  {"×", "△", "×", "△"},  {"×", "×", "×", "×"},
  };
  for (const auto& c : cases) {
    std::string a = c.i, b = c.j;
    OrderDuplicateMark(a, b);
    EXPECT_EQ(a, c.newI) << "[" << c.i << "][" << c.j << "]";
    EXPECT_EQ(b, c.newJ) << "[" << c.i << "][" << c.j << "]";
  }
}

TEST_F(OrderTest, DuplicateRemovalKeepsTheLaterAndMovesMarkedLinesToTheEnd) {
  WriteOrderFile({
      StockLine(1301, "first"),               // duplicate of line 3: removed
      StockLine(2001, "ring", " ○"),          // alone: moves to the end
      StockLine(1301, "second"),              // kept
      StockLine(5001, "tri", " △"),           // alone: moves before the ○ lines
      StockLine(1301, "margin", "", "信用"),  // another class: no duplicate
  });
  ASSERT_TRUE(OrderLoad());
  ASSERT_TRUE(OrderDuplicateRemove());
  std::vector<std::string> names;
  for (int r = 1; r <= OrderLineCount; ++r) names.push_back(Cell(Name, r));
  EXPECT_EQ(names, (std::vector<std::string>{"second", "margin", "tri", "ring"}));
  for (int r = 1; r <= OrderLineCount; ++r) EXPECT_EQ(Cell(No, r), std::to_string(r));
  EXPECT_EQ(Cell(ordercol::Status, 3), " △");
  EXPECT_EQ(Cell(ordercol::Status, 4), " ○");
  EXPECT_EQ(OrderFileLines().size(), 4u);
}

TEST_F(OrderTest, CodeOnlyInTheMasterListIsFoundAndItsCloseStoredThere) {
  MeigaraRecordType rec{};
  int32_t idx = -1;
  const platform::Result<bool> found = OrderStockFind(9001, rec, idx);
  ASSERT_TRUE(found && found.Value());
  EXPECT_EQ(idx, 0);
  EXPECT_EQ(rec.Name.Get(), "銘柄9001");
  ASSERT_TRUE(OrderJikaStore(9001, 777));
  EXPECT_EQ(MasterRec(9001).Jika, 777);
  // No entry of the list in hand was written in its stead.
  for (int i = 1; i <= MeigaraCount; ++i) EXPECT_EQ(MeigaraList[i].Jika, 0);
  for (uint16_t c : {1301, 2001, 5001}) EXPECT_EQ(MasterRec(c).Jika, 0);

  // A stock of the list in hand is written at its own master record.
  ASSERT_TRUE(OrderJikaStore(5001, 555));
  EXPECT_EQ(MasterRec(5001).Jika, 555);
  EXPECT_EQ(MasterRec(1301).Jika, 0);
  EXPECT_EQ(MeigaraList[1].Jika, 555);

  // The current code on no list entry: the line still gets the stock's own record.
  CurMeigaraIndex = 9999;
  CurMeigaraCode = 9001;
  Add(OrderAction::SinyoSell);
  EXPECT_EQ(Cell(Name, 1), "銘柄9001");
  EXPECT_EQ(Trim(Cell(Kabusu, 1)), "1,000");

  // The chart of a line: a code only the master list has is found there.
  const platform::Result<bool> selected = OrderChartStockSelect(9001);
  ASSERT_TRUE(selected && selected.Value());
  EXPECT_EQ(MeigaraList[CurMeigaraIndex].Code, 9001);
  const platform::Result<bool> missing = OrderChartStockSelect(7777);
  ASSERT_TRUE(missing) << missing.status().Text();
  EXPECT_FALSE(missing.Value());
}

// A master list that cannot be read is that failure, not a stock that is not
// there: the chart of a line and a new line for a stock only the master list
// has say so, and no line is added.
TEST_F(OrderTest, AnUnreadableMasterListIsAFailureNotAMissingStock) {
  // A file that is there and cannot be read, whoever runs the test: the
  // process's own memory, whose first page is never mapped.
  ASSERT_TRUE(platform::DeleteFile(MeigaraListPath()));
  std::error_code ec;
  std::filesystem::create_symlink("/proc/self/mem", MeigaraListPath(), ec);
  ASSERT_FALSE(ec) << ec.message();
  const platform::Result<bool> selected = OrderChartStockSelect(9001);
  ASSERT_FALSE(selected);
  EXPECT_NE(selected.status().Text().find(MeigaraListPath()), std::string::npos) << selected.status().Text();

  CurMeigaraIndex = 9999;
  CurMeigaraCode = 9001;
  ChartShows(9001);  // the chart shows a stock only the master list holds
  std::optional<OrderRefusal> refused;
  const platform::Status st = OrderActionRun(OrderAction::SinyoSell, refused);
  EXPECT_FALSE(st);
  EXPECT_EQ(st.Message(), selected.status().Message());
  EXPECT_EQ(OrderLineCount, 0);
}

// A master list that is not there at all is no failure: the stock is just
// not found, as before. The chart of a line selects nothing, a new line for
// the stock is refused naming it and none is added, and no master list is
// made on the way.
TEST_F(OrderTest, AMissingMasterListIsAStockNotFound) {
  ASSERT_TRUE(platform::DeleteFile(MeigaraListPath()));
  MeigaraRecordType rec{};
  int32_t idx = -1;
  const platform::Result<bool> found = OrderStockFind(9001, rec, idx);
  ASSERT_TRUE(found) << found.status().Text();
  EXPECT_FALSE(found.Value());
  EXPECT_EQ(idx, 0);

  const int32_t index = CurMeigaraIndex;
  const platform::Result<bool> selected = OrderChartStockSelect(9001);
  ASSERT_TRUE(selected) << selected.status().Text();
  EXPECT_FALSE(selected.Value());
  EXPECT_EQ(CurMeigaraIndex, index);

  CurMeigaraIndex = 9999;
  CurMeigaraCode = 9001;
  ChartShows(9001);
  std::optional<OrderRefusal> refused;
  const platform::Status st = OrderActionRun(OrderAction::SinyoSell, refused);
  ASSERT_FALSE(st);
  EXPECT_NE(st.Message().find("9001"), std::string::npos) << st.Message();
  EXPECT_FALSE(refused);
  EXPECT_EQ(OrderLineCount, 0);
  EXPECT_FALSE(platform::FileExists(MeigaraListPath()));
}

// The order file looked at while the orders load, and the look cannot tell:
// the orders are not taken for missing, no empty file is made over them, and
// the load says so naming the file; the list holds nothing of the file then,
// and no save writes over it until a load reads it.
TEST_F(OrderTest, AnOrderFileThatCannotBeLookedAtIsNeverMadeAnew) {
  struct LookFailuresOffAtEnd {
    ~LookFailuresOffAtEnd() { platform::ResetLookFailures(); }
  } off;
  WriteOrderFile({StockLine(1301, "銘柄1301"), StockLine(2001, "銘柄2001")});
  ASSERT_TRUE(OrderLoad());
  const std::string before = velmora_test::Slurp(OrderFilePath());
  for (const int err : {EIO, EACCES, ENOSPC}) {
    platform::FailLooksAt(OrderFilePath(), 100, err);
    const platform::Status st = OrderLoad();
    platform::ResetLookFailures();
    EXPECT_EQ(velmora_test::Slurp(OrderFilePath()), before) << err;
    ASSERT_FALSE(st) << err;
    EXPECT_NE(st.Text().find(OrderFilePath()), std::string::npos) << st.Text();
    EXPECT_EQ(OrderLoaded, 0);
    EXPECT_TRUE(OrderSave());  // nothing of the file in hand: nothing written
    EXPECT_EQ(velmora_test::Slurp(OrderFilePath()), before) << err;
  }
  ASSERT_TRUE(OrderLoad());
  EXPECT_EQ(OrderLineCount, 2);
}

}  // namespace
}  // namespace order_test
