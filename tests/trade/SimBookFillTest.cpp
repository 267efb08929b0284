// The results book filled again (opened again, another record kind, a leg's
// or a pair's book laid over it, read again by its own save-and-close) while
// it holds a capital typed and not saved: the typing goes into the file of
// the book it was typed for first, and only then is the book filled. When
// that write cannot be made, the filling is refused with the reason, and the
// book, its file and its typed mark stay as they were. Files are read back
// from disk.
#include <filesystem>
#include <functional>

#include "FileHelpers.h"
#include "SimBookFixture.h"
#include "chart/ChartDraw.h"
#include "platform/CodePage.h"
#include "platform/Journal.h"
#include "trade/SimRecordCmd.h"
#include "trade/SimRecordSaya.h"

namespace simbook_test {
namespace {

std::string Digits(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// The first line of a results file as text ("<missing>" when there is none).
std::string Heading(const std::string& path) {
  const std::string bytes = velmora_test::DiskBytes(path);
  if (bytes == "<missing>") return bytes;
  const std::string text = platform::SjisToUtf8(bytes);
  return text.substr(0, text.find_first_of("\r\n"));
}

enum class Held { Stock, Pair };
struct FillRow {
  const char* name;
  Held book;  // the book the capital is typed into
  std::function<platform::Status()> fill;
};

platform::Status SaveQuitOf(int left) {
  const SimSaveQuitOutcome o = SimRecordSaveQuit(left);
  return o.message.empty() ? platform::Status() : platform::Status::Error(o.message);
}

const FillRow kFills[] = {
    {"stock book opened again", Held::Stock, [] { return KabukaSimRecordOpenCore(); }},
    {"stock book, another record kind", Held::Stock, [] { return SimRecordKindSet(2); }},
    {"stock book, the leg's book laid over it", Held::Stock,
     [] {
       ChartKind = ChartKindType::SayaChartA;
       return SayaLegSimRecordOpenCore();
     }},
    {"stock book, a pair's book primed over it", Held::Stock, [] { return SayaSimRecordPrime(1); }},
    {"stock book, its own F2 on a book without trades", Held::Stock, [] { return SaveQuitOf(400); }},
    {"pair book primed again", Held::Pair, [] { return SayaSimRecordPrime(1); }},
    {"pair book, another record kind", Held::Pair, [] { return SimRecordKindSet(2); }},
    {"pair book, the leg's book laid over it", Held::Pair,
     [] {
       ChartKind = ChartKindType::SayaChartA;
       return SayaLegSimRecordOpenCore();
     }},
    {"pair book, its own F2 on a book without trades", Held::Pair, [] { return SaveQuitOf(400); }},
};

class SimBookFilledAgain : public SimBookTest, public testing::WithParamInterface<std::tuple<FillRow, bool>> {
 protected:
  // The book of the row with 500000 typed into its capital; gives its file.
  std::string Typed(Held book) {
    PairList();
    if (book == Held::Stock) {
      StockBook({});
    } else {
      EXPECT_TRUE(SayaSimRecordPrime(1).Ok());
    }
    EXPECT_TRUE(SimShikinAnswer("500000").Ok());
    EXPECT_TRUE(SimRecordState.Typed);
    return SimRecordState.FilePath;
  }
};

TEST_P(SimBookFilledAgain, TheCapitalTypedGoesIntoItsOwnFileBeforeTheBookIsFilledOrNothingChanges) {
  const auto& [row, refuses] = GetParam();
  const std::string file = Typed(row.book);
  ASSERT_FALSE(file.empty());
  const SimBookMode mode = SimRecordState.Mode;
  const uint8_t kind = SayaTeisu.RecordKind;
  if (refuses) std::filesystem::create_directories(file + "/in-the-way");

  const platform::Status s = row.fill();
  ChartKind = ChartKindType::None;

  if (refuses) {
    EXPECT_FALSE(s.Ok()) << row.name << ": filled over the typing";
    EXPECT_NE(std::string::npos, s.Text().find("保存できない")) << s.Text();
    EXPECT_TRUE(SimRecordState.Typed) << row.name << ": the mark was cleared with nothing written";
    EXPECT_EQ("500000", Digits(SimSeisekiState.SimBookCapitalText)) << row.name;
    EXPECT_EQ(file, SimRecordState.FilePath) << row.name;
    EXPECT_EQ(mode, SimRecordState.Mode) << row.name;
    EXPECT_EQ(kind, SayaTeisu.RecordKind) << row.name;
    // once the file can be written, the typing still goes there
    std::filesystem::remove_all(file);
    EXPECT_TRUE(SimTypedSave().Ok());
  } else {
    EXPECT_TRUE(s.Ok()) << row.name << ": " << s.Text();
  }
  EXPECT_NE(std::string::npos, Heading(file).find("500000")) << row.name << ": '" << Heading(file) << "'";
}

std::string FillName(const testing::TestParamInfo<std::tuple<FillRow, bool>>& i) {
  static const char* const names[] = {"StockOpenedAgain", "StockOtherKind", "StockLegOver",
                                      "StockPairOver",    "StockOwnF2",     "PairPrimedAgain",
                                      "PairOtherKind",    "PairLegOver",    "PairOwnF2"};
  static_assert(sizeof(names) / sizeof(names[0]) == sizeof(kFills) / sizeof(kFills[0]));
  return std::string(names[i.index / 2]) + (std::get<1>(i.param) ? "_FileRefuses" : "");
}

INSTANTIATE_TEST_SUITE_P(Movers, SimBookFilledAgain, testing::Combine(testing::ValuesIn(kFills), testing::Bool()),
                         FillName);

// A save the typing takes part in that a larger save still holds: the book is
// not filled, and the mark goes only when that larger save is on disk.
TEST_F(SimBookTest, AFillingWhileALargerSaveHoldsTheTypingWaitsForItsCommit) {
  PairList();
  StockBook({});
  ASSERT_TRUE(SimShikinAnswer("500000").Ok());
  const std::string file = SimRecordState.FilePath;
  {
    platform::Transaction undone;
    const platform::Status s = KabukaSimRecordOpenCore();
    EXPECT_FALSE(s.Ok());
    EXPECT_TRUE(SimRecordState.Typed);
    EXPECT_EQ("500000", Digits(SimSeisekiState.SimBookCapitalText));
  }  // not committed: the write is dropped
  EXPECT_TRUE(SimRecordState.Typed) << "the mark went with the write undone";
  EXPECT_EQ("<missing>", Heading(file));
  {
    platform::Transaction done;
    EXPECT_FALSE(KabukaSimRecordOpenCore().Ok());
    ASSERT_TRUE(done.Commit());
  }
  EXPECT_FALSE(SimRecordState.Typed);
  EXPECT_NE(std::string::npos, Heading(file).find("500000"));
  EXPECT_TRUE(KabukaSimRecordOpenCore().Ok()) << "nothing typed is left: the book fills at once";
}

}  // namespace
}  // namespace simbook_test
