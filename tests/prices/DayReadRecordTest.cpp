// The record of the files each day's commit read (beside the price files),
// met by the next read when it keeps a stored day's file left in the prices
// folder (the 13th's, its keeping folder in the way at the first read): the
// record whole, missing, torn, unreadable, written by another data folder
// (the other folder's file of the day put in with it), or written before the
// record said whose it is. A file not known as read stays where it is and
// the kept copy of the file read stays as it was; a record that cannot be
// read is told (the next read tries again), never taken for one that knows
// nothing; one that another folder wrote is never taken for this folder's:
// the file of a day read stays, named as left for that reason, and no read
// moves it later (nothing promises it).
#include <gtest/gtest.h>

#include <filesystem>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "PriceFixture.h"

using namespace prices_test;

namespace day_read_record {

std::string RecordLine(int32_t date, int32_t code, const std::string& prices) {
  return DateToYyyymmdd(date) + "," + std::to_string(code) + ",,銘柄,東証PRM," + prices;
}

std::vector<std::string> RecordDay(int32_t d, const std::string& close1301 = "205") {
  return {RecordLine(d, 1001, "100,110,90,105,5"), RecordLine(d, 1301, "200,210,190," + close1301 + ",6"),
          RecordLine(d, 9997, "1,1,1,1,1")};
}

struct DayRecordCase {
  const char* what;
  enum { Whole, Missing, Torn, Unreadable, OtherFolders, OtherFoldersThenADay, Unsaid } record;
  bool kept;  // the file left in the prices folder goes to its keeping folder
  bool told;  // told as not kept (the next read keeps it)
  bool left;  // the files of the days read named as left by another folder's record
};

class DayReadRecordTest : public PriceStoreTest, public ::testing::WithParamInterface<DayRecordCase> {
 protected:
  const int32_t d13 = Day(2023, 12, 13), d14 = Day(2023, 12, 14), d15 = Day(2023, 12, 15);
  void SetUp() override {
    PriceStoreTest::SetUp();
    Stocks();
  }
  void TearDown() override {
    platform::FailReadsFrom("", -1);
    PriceStoreTest::TearDown();
  }
  void Stocks() {
    WriteList({{1001, 1, "日経平均"}, {1301, 2, "潮見"}, {9997, 1, "ワカバヤ"}});
    WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
    platform::SetFixedClock(d14, 18, 0);
  }
  std::string Kept(int32_t d) const { return df + "株価解凍/Ｙ23/Y" + DateToYymmdd(d) + ".csv"; }
  std::string Record() const { return df + "株価読込記録.dat"; }
  // One read (F2 on the price window); what it told of the files not kept,
  // and the files it named as left by another folder's record.
  struct Told {
    std::string notKept, left;
  };
  Told Read() {
    KabukaReadReport = {};
    EXPECT_TRUE(KabukaShutokuPrepare().Ok());
    EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
    Told told;
    for (const std::string& s : KabukaReadReport.NotKept) told.notKept += s + "\n";
    for (const std::string& s : KabukaReadReport.LeftByOtherRecord) told.left += s + "\n";
    return told;
  }
  // The names of the two days' files, as a read names them left.
  std::string BothLeft() const { return "Y" + DateToYymmdd(d13) + ".csv\nY" + DateToYymmdd(d14) + ".csv\n"; }
  // The 13th and 14th read, the 13th's file left in the prices folder.
  void ReadLeavingThe13th(const std::string& close1301) {
    for (int32_t d : {d13, d14}) WriteDayFile(d, RecordDay(d, close1301));
    ASSERT_TRUE(platform::ForceDirectories(df + "株価解凍"));
    ASSERT_TRUE(platform::WriteWholeFile(df + "株価解凍/Ｙ23", "in the way"));
    Read();
    ASSERT_EQ(Header(1).LastDate, d14);
    ASSERT_TRUE(platform::DeleteFile(df + "株価解凍/Ｙ23"));
  }
};

TEST_P(DayReadRecordTest, AFileNotKnownAsReadStaysAndARecordNotKnownAsThisFoldersIsTold) {
  const DayRecordCase c = GetParam();
  // another data folder that read a corrected 13th: its record, and its file
  std::string otherRecord, otherFile;
  if (c.record == DayRecordCase::OtherFolders || c.record == DayRecordCase::OtherFoldersThenADay) {
    velmora_test::TempDir other;
    PriceStoreTest::TearDown();
    app::ResetAllState();
    SetDataFolder(other.path());
    ASSERT_TRUE(platform::ForceDirectories(DataFolder + "株価"));
    TeisuRec.KabukaSource = 1;
    TeisuRec.KabukaGetFlags = 8;
    const std::string here = df;
    df = DataFolder;
    Stocks();
    ASSERT_NO_FATAL_FAILURE(ReadLeavingThe13th("207"));
    otherRecord = velmora_test::DiskBytes(Record());
    otherFile = velmora_test::DiskBytes(DayFile(d13));
    PriceStoreTest::TearDown();
    df = here;
    SetUp();
  }
  ASSERT_NO_FATAL_FAILURE(ReadLeavingThe13th("205"));
  const std::string readBytes = velmora_test::DiskBytes(DayFile(d13));
  // the user's own kept copy of the file read, where the read keeps it
  ASSERT_TRUE(platform::ForceDirectories(df + "株価解凍/Ｙ23"));
  ASSERT_TRUE(platform::CopyFile(DayFile(d13), Kept(d13)));
  ASSERT_GE(velmora_test::DiskBytes(Record()).size(), 80u);

  switch (c.record) {
    case DayRecordCase::Whole: break;
    case DayRecordCase::Missing: ASSERT_TRUE(platform::DeleteFile(Record())); break;
    case DayRecordCase::Torn:
      // cut in the middle of the 13th's record (40 bytes each, the day's number modulo 2048 from 1)
      std::filesystem::resize_file(Record(), uintmax_t((d13 % 2048 + 1) * 40 + 20));
      break;
    case DayRecordCase::Unreadable: platform::FailReadsFrom(Record(), 0); break;
    case DayRecordCase::OtherFolders:
    case DayRecordCase::OtherFoldersThenADay:
      velmora_test::Spit(Record(), otherRecord);
      velmora_test::Spit(DayFile(d13), otherFile);
      break;
    case DayRecordCase::Unsaid: {
      // as a record written before it said whose it is: nothing in its first 40 bytes
      std::string bytes = velmora_test::DiskBytes(Record());
      bytes.replace(0, 40, std::string(40, '\0'));
      velmora_test::Spit(Record(), bytes);
      break;
    }
  }
  const std::string putIn = velmora_test::DiskBytes(DayFile(d13));
  if (c.record == DayRecordCase::OtherFoldersThenADay) {
    // a new day read over the other folder's record, the 13th's file named
    // as left (not as one the next read keeps); then the next read
    platform::SetFixedClock(d15, 18, 0);
    WriteDayFile(d15, RecordDay(d15));
    const Told told = Read();
    EXPECT_EQ("", told.notKept);
    EXPECT_EQ(BothLeft(), told.left);
    ASSERT_EQ(Header(1).LastDate, d15);
    EXPECT_TRUE(platform::FileExists(df + "株価解凍/Ｙ23/Y" + DateToYymmdd(d15) + ".csv")) << "the day read is kept";
  }
  const Told told = Read();
  platform::FailReadsFrom("", -1);
  const std::string left = velmora_test::DiskBytes(DayFile(d13)), kept = velmora_test::DiskBytes(Kept(d13));
  EXPECT_TRUE(kept == readBytes) << "the kept copy of the file this folder read";
  if (c.kept) {
    EXPECT_TRUE(left == "<missing>") << "the file read is kept";
  } else {
    EXPECT_TRUE(left == putIn) << "a file not known as read stays in the prices folder";
  }
  EXPECT_EQ(c.told, told.notKept.find(Record()) != std::string::npos) << told.notKept;
  EXPECT_EQ(c.left ? BothLeft() : "", told.left);
}

INSTANTIATE_TEST_SUITE_P(
    Records, DayReadRecordTest,
    ::testing::Values(DayRecordCase{"Whole", DayRecordCase::Whole, true, false, false},
                      DayRecordCase{"Missing", DayRecordCase::Missing, false, false, false},
                      DayRecordCase{"Torn", DayRecordCase::Torn, false, false, false},
                      DayRecordCase{"Unreadable", DayRecordCase::Unreadable, false, true, false},
                      DayRecordCase{"AnotherFolders", DayRecordCase::OtherFolders, false, false, true},
                      DayRecordCase{"AnotherFoldersThenADayRead", DayRecordCase::OtherFoldersThenADay, false, false,
                                    false},
                      DayRecordCase{"WrittenBeforeItSaidWhose", DayRecordCase::Unsaid, true, false, false}),
    [](const ::testing::TestParamInfo<DayRecordCase>& i) { return std::string(i.param.what); });

}  // namespace day_read_record

namespace day_read_record {

// A data folder copied whole (or moved: the copy is another folder, known by
// what it is) holds the record of the folder it came from. Its next daily
// read, every file of the prices folder a day not read yet, reads and keeps
// them and tells nothing of the record: a record of another folder matters
// only for files of days already read. With one such file there, it is
// named as left, and stays there read after read, nothing promising more.
class CopiedFolderReadTest : public PriceStoreTest {};

TEST_F(CopiedFolderReadTest, TheNextReadTellsOfTheRecordOnlyForFilesOfDaysRead) {
  const int32_t d13 = Day(2023, 12, 13), d14 = Day(2023, 12, 14), d15 = Day(2023, 12, 15);
  WriteList({{1001, 1, "日経平均"}, {1301, 2, "潮見"}, {9997, 1, "ワカバヤ"}});
  WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
  platform::SetFixedClock(d14, 18, 0);
  for (int32_t d : {d13, d14}) WriteDayFile(d, RecordDay(d));
  const auto read = [] {
    KabukaReadReport = {};
    EXPECT_TRUE(KabukaShutokuPrepare().Ok());
    EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
  };
  read();
  ASSERT_EQ(Header(1).LastDate, d14);
  ASSERT_FALSE(platform::FileExists(DayFile(d14))) << "kept";
  ASSERT_TRUE(platform::FileExists(df + "株価読込記録.dat"));
  KabukaFileSetClose();
  const std::string original = df;

  for (const bool withARead : {false, true}) {
    SCOPED_TRACE(withARead ? "a file of a day read left in the copy" : "only days not read yet");
    velmora_test::TempDir other;
    std::filesystem::copy(original, other.path() + "/copy", std::filesystem::copy_options::recursive);
    app::ResetAllState();
    SetDataFolder(other.path() + "/copy");
    df = DataFolder;
    TeisuRec.KabukaSource = 1;
    TeisuRec.KabukaGetFlags = 8;
    platform::SetFixedClock(d15, 18, 0);
    WriteDayFile(d15, RecordDay(d15));
    const std::string left13 = DayFile(d13);
    if (withARead) velmora_test::Spit(left13, velmora_test::DiskBytes(df + "株価解凍/Ｙ23/Y" + DateToYymmdd(d13) + ".csv"));
    read();
    EXPECT_EQ(KabukaReadReport.DaysRead, 1);
    EXPECT_TRUE(KabukaReadReport.NotKept.empty()) << KabukaReadReport.NotKept.front();
    EXPECT_EQ(withARead ? std::vector<std::string>{"Y" + DateToYymmdd(d13) + ".csv"} : std::vector<std::string>{},
              KabukaReadReport.LeftByOtherRecord);
    EXPECT_FALSE(platform::FileExists(DayFile(d15))) << "the day read is kept";
    EXPECT_EQ(withARead, platform::FileExists(left13));
    // the next read: the record is the copy's own now, and tells nothing
    read();
    EXPECT_TRUE(KabukaReadReport.NotKept.empty());
    EXPECT_TRUE(KabukaReadReport.LeftByOtherRecord.empty());
    EXPECT_EQ(withARead, platform::FileExists(left13)) << "what was said holds";
    KabukaFileSetClose();
  }
  df = original;
  SetDataFolder(df);
}

}  // namespace day_read_record
