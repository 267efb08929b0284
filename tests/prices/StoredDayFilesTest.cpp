// Day files of days the store already holds, left in the prices folder when a
// read ended between a day's commit and the keeping of its files: the next
// read keeps them where a read keeps them, without reading them again, and
// leaves every file of a day it has not stored whole where it is.
#include <gtest/gtest.h>

#include <functional>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "PriceFixture.h"

using namespace prices_test;

namespace {

std::string StoredDayLine(int32_t date, int32_t code, const std::string& prices) {
  return DateToYyyymmdd(date) + "," + std::to_string(code) + ",,銘柄,東証PRM," + prices;
}

std::vector<std::string> WholeDayLines(int32_t d) {
  return {StoredDayLine(d, 1001, "100,110,90,105,5"), StoredDayLine(d, 1301, "200,210,190,205,6"),
          StoredDayLine(d, 9997, "1,1,1,1,1")};
}

class StoredDayFilesTest : public PriceStoreTest {
 protected:
  const int32_t d13 = Day(2023, 12, 13), d14 = Day(2023, 12, 14);

  void SetUp() override {
    PriceStoreTest::SetUp();
    WriteList({{1001, 1, "日経平均"}, {1301, 2, "潮見"}, {9997, 1, "ワカバヤ"}});
    WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
    platform::SetFixedClock(d14, 18, 0);
  }
  std::string Kept(int32_t d) const { return df + "株価解凍/Ｙ23/Y" + DateToYymmdd(d) + ".csv"; }
  std::string Archive(int32_t d) const { return df + "株価/Y" + DateToYymmdd(d) + ".lzh"; }
  std::string KeptArchive(int32_t d) const { return df + "株価待避/ＬＺＨＹ23/Y" + DateToYymmdd(d) + ".lzh"; }
  std::string DailyStore() const {
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(df + "株日_1.DAY", bytes));
    return bytes;
  }
  // One ordinary read (F2 on the price window): whatever it reads and keeps.
  void Read(uint8_t mode = 0, int32_t start = 0) {
    EXPECT_TRUE(KabukaShutokuPrepare().Ok());
    EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), mode, start, 0).Ok());
  }
};

// The keeping of the two days cut short (their keeping folders cannot be
// made): both days are stored, and their files, the 13th's archive with its
// day file, stay in the prices folder as a read killed after the commit
// leaves them. The next read keeps them and reads nothing.
TEST_F(StoredDayFilesTest, TheNextReadKeepsTheFilesOfStoredDaysWithoutReadingThemAgain) {
  for (int32_t d : {d13, d14}) WriteDayFile(d, WholeDayLines(d));
  ASSERT_TRUE(platform::WriteWholeFile(Archive(d13), "lzh"));  // the day's archive, beside its file
  ASSERT_TRUE(platform::ForceDirectories(df + "株価解凍"));
  ASSERT_TRUE(platform::WriteWholeFile(df + "株価解凍/Ｙ23", "in the way"));
  ASSERT_TRUE(platform::ForceDirectories(df + "株価待避"));
  ASSERT_TRUE(platform::WriteWholeFile(df + "株価待避/ＬＺＨＹ23", "in the way"));
  Read();
  ASSERT_EQ(Header(1).LastDate, d14);
  ASSERT_TRUE(platform::FileExists(DayFile(d13)));
  ASSERT_TRUE(platform::FileExists(DayFile(d14)));
  ASSERT_TRUE(platform::FileExists(Archive(d13)));
  ASSERT_TRUE(platform::DeleteFile(df + "株価解凍/Ｙ23"));
  ASSERT_TRUE(platform::DeleteFile(df + "株価待避/ＬＺＨＹ23"));

  const std::string stored = DailyStore();
  Read();
  EXPECT_EQ(KabukaReadReport.DaysRead, 0);
  EXPECT_EQ(KabukaReadDone, 0);
  EXPECT_EQ(DailyStore(), stored);
  for (int32_t d : {d13, d14}) {
    EXPECT_FALSE(platform::FileExists(DayFile(d))) << DateToYymmdd(d);
    EXPECT_TRUE(platform::FileExists(Kept(d))) << DateToYymmdd(d);
  }
  EXPECT_TRUE(platform::FileExists(KeptArchive(d13)));
  EXPECT_FALSE(platform::FileExists(Archive(d13)));
}

// A day file of a stored day that no read took in (a corrected or re-issued
// file put into the prices folder under the read file's name, a file put
// there after the read ended before keeping it), and an archive no read saw:
// each stays in the prices folder for the user's re-read, unread; the kept
// copies of the files read stay as they are, and no bar changes.
struct UnreadFileCase {
  const char* what;
  bool keepingCut;  // the first read ended before keeping the 13th's files
  enum { None, Corrected, Reissued } file;  // the 13th's file put in afterwards (None: the one read stays)
  bool archive;                             // an archive of the 13th put in afterwards
};

class StoredDayUnreadFileTest : public StoredDayFilesTest, public ::testing::WithParamInterface<UnreadFileCase> {};

TEST_P(StoredDayUnreadFileTest, StaysUnreadAndTheKeptCopyOfTheFileReadStays) {
  const UnreadFileCase& c = GetParam();
  for (int32_t d : {d13, d14}) WriteDayFile(d, WholeDayLines(d));
  ASSERT_TRUE(platform::WriteWholeFile(Archive(d13), "lzh read"));
  if (c.keepingCut) {
    ASSERT_TRUE(platform::ForceDirectories(df + "株価解凍"));
    ASSERT_TRUE(platform::WriteWholeFile(df + "株価解凍/Ｙ23", "in the way"));
    ASSERT_TRUE(platform::ForceDirectories(df + "株価待避"));
    ASSERT_TRUE(platform::WriteWholeFile(df + "株価待避/ＬＺＨＹ23", "in the way"));
  }
  Read();
  ASSERT_EQ(Header(1).LastDate, d14);
  std::string readBytes;
  if (c.keepingCut) {
    ASSERT_TRUE(platform::ReadWholeFile(DayFile(d13), readBytes));
    ASSERT_TRUE(platform::DeleteFile(df + "株価解凍/Ｙ23"));
    ASSERT_TRUE(platform::DeleteFile(df + "株価待避/ＬＺＨＹ23"));
    // copies the user kept by hand where the read keeps them
    ASSERT_TRUE(platform::ForceDirectories(df + "株価解凍/Ｙ23"));
    ASSERT_TRUE(platform::CopyFile(DayFile(d13), Kept(d13)));
    ASSERT_TRUE(platform::ForceDirectories(df + "株価待避/ＬＺＨＹ23"));
    ASSERT_TRUE(platform::CopyFile(Archive(d13), KeptArchive(d13)));
  } else {
    ASSERT_FALSE(platform::FileExists(DayFile(d13)));
    ASSERT_TRUE(platform::ReadWholeFile(Kept(d13), readBytes));
  }
  if (c.file == UnreadFileCase::Corrected) {
    WriteDayFile(d13, {StoredDayLine(d13, 1001, "100,110,90,105,5"), StoredDayLine(d13, 1301, "200,210,190,207,6"),
                       StoredDayLine(d13, 9997, "1,1,1,1,1")});
  } else if (c.file == UnreadFileCase::Reissued) {
    std::vector<std::string> lines = WholeDayLines(d13);
    lines.push_back("");
    WriteDayFile(d13, lines);
  }
  if (c.archive) {
    ASSERT_TRUE(platform::WriteWholeFile(Archive(d13), "lzh re-issued"));
  }
  std::string putIn, archivePutIn;
  ASSERT_TRUE(platform::ReadWholeFile(DayFile(d13), putIn));
  const bool archiveThere = platform::FileExists(Archive(d13));
  if (archiveThere) {
    ASSERT_TRUE(platform::ReadWholeFile(Archive(d13), archivePutIn));
  }

  const std::string stored = DailyStore();
  Read();
  EXPECT_EQ(KabukaReadReport.DaysRead, 0);
  EXPECT_EQ(DailyStore(), stored);
  std::string kept, keptArchive, left, archiveLeft;
  EXPECT_TRUE(platform::ReadWholeFile(Kept(d13), kept));
  EXPECT_EQ(kept, readBytes) << "the kept copy of the file read";
  EXPECT_TRUE(platform::ReadWholeFile(KeptArchive(d13), keptArchive));
  EXPECT_EQ(keptArchive, "lzh read") << "the kept copy of the archive read";
  if (c.file == UnreadFileCase::None) {
    EXPECT_FALSE(platform::FileExists(DayFile(d13))) << "the file read is kept";
  } else {
    EXPECT_TRUE(platform::ReadWholeFile(DayFile(d13), left));
    EXPECT_EQ(left, putIn) << "the file put in stays";
  }
  if (c.archive) {
    EXPECT_TRUE(platform::ReadWholeFile(Archive(d13), archiveLeft));
    EXPECT_EQ(archiveLeft, archivePutIn) << "the archive no read saw stays";
  } else if (archiveThere) {
    EXPECT_FALSE(platform::FileExists(Archive(d13))) << "the archive read is kept with its file";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, StoredDayUnreadFileTest,
    ::testing::Values(UnreadFileCase{"CorrectedOverTheKeptName", false, UnreadFileCase::Corrected, false},
                      UnreadFileCase{"ReissuedOneLineMore", false, UnreadFileCase::Reissued, false},
                      UnreadFileCase{"CorrectedWhereTheReadOneWasLeft", true, UnreadFileCase::Corrected, false},
                      UnreadFileCase{"ArchiveNoReadSawBesideTheFileRead", true, UnreadFileCase::None, true}),
    [](const ::testing::TestParamInfo<UnreadFileCase>& i) { return std::string(i.param.what); });

// What the store does not hold whole keeps its file in the prices folder,
// for the read that reads that day.
TEST_F(StoredDayFilesTest, FilesOfDaysNotStoredWholeStayForTheirRead) {
  for (int32_t d : {d13, d14}) WriteDayFile(d, WholeDayLines(d));
  Read();
  ASSERT_EQ(Header(1).LastDate, d14);
  ASSERT_FALSE(platform::FileExists(DayFile(d13)));
  const int32_t d11 = Day(2023, 12, 11);
  // The end stock's record of the 11th (the day before the first stored,
  // its ring position 499) as the date alone, as a day a stock missed is filled.
  const auto dateAlone = [&] {
    platform::RecordFile f(24);
    ASSERT_TRUE(f.Open(df + "株日_9.DAY"));
    KabukaDiskRecordType r{};
    r.Date = static_cast<uint16_t>(d11);
    ASSERT_TRUE(f.Write(2 + 499, &r));
  };
  const struct {
    const char* what;
    int32_t day;
    std::vector<std::string> lines;
    std::function<void()> before;
  } cases[] = {
      {"a day after the newest stored one (not read yet)", Day(2023, 12, 15), WholeDayLines(Day(2023, 12, 15)), {}},
      {"a day before the first stored one", d11, WholeDayLines(d11), {}},
      {"a day the store holds by its date alone", d11, WholeDayLines(d11), dateAlone},
      {"a stored day's file that is not whole (no end code)", d13,
       {StoredDayLine(d13, 1001, "100,110,90,105,5"), StoredDayLine(d13, 1301, "200,210,190,205,6")}, {}},
      {"a stored day's file ending with a stock the store holds no bar of", d13,
       {StoredDayLine(d13, 1001, "100,110,90,105,5"), StoredDayLine(d13, 9998, "1,1,1,1,1")}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.before) {
      ASSERT_NO_FATAL_FAILURE(c.before());
    }
    WriteDayFile(c.day, c.lines);
    const std::string stored = DailyStore();
    Read();
    EXPECT_EQ(KabukaReadReport.DaysRead, 0);
    EXPECT_EQ(DailyStore(), stored);
    EXPECT_TRUE(platform::FileExists(DayFile(c.day)));
    ASSERT_TRUE(platform::DeleteFile(DayFile(c.day)));
  }
}

// A re-read reads its own days again from the files in the prices folder;
// a stored day before its first is kept, not read.
TEST_F(StoredDayFilesTest, AReReadKeepsTheStoredDaysBeforeItsFirstAndReadsItsOwn) {
  for (int32_t d : {d13, d14}) WriteDayFile(d, WholeDayLines(d));
  Read();
  ASSERT_EQ(Header(1).LastDate, d14);
  for (int32_t d : {d13, d14}) {
    ASSERT_TRUE(platform::CopyFile(Kept(d), DayFile(d)));
    ASSERT_TRUE(platform::DeleteFile(Kept(d)));
  }
  Read(1, d14);
  EXPECT_EQ(KabukaReadReport.DaysRead, 1);
  for (int32_t d : {d13, d14}) {
    EXPECT_FALSE(platform::FileExists(DayFile(d))) << DateToYymmdd(d);
    EXPECT_TRUE(platform::FileExists(Kept(d))) << DateToYymmdd(d);
  }
}

}  // namespace
