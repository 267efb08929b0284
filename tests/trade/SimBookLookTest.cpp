// The results book's file looked at before a write the book has not read it
// for, and the look cannot tell: the file is neither missing nor free to be
// written over.
#include <cerrno>

#include "FileHelpers.h"
#include "SimBookFixture.h"
#include "platform/FileLook.h"
#include "trade/SimRecordCmd.h"
#include "trade/SimRecordSaya.h"

namespace simbook_test {
namespace {

struct SimLookFaultsOff {
  ~SimLookFaultsOff() { platform::ResetLookFailures(); }
};

// A pair book primed for a run has not read its file: the capital typed into
// it goes into no file it could not look at, and the erase of the book's file
// stops too; each says why, naming the file, and the file's trades stay.
TEST_F(SimBookTest, ATypedCapitalAndTheEraseStopAtAFileThatCannotBeLookedAt) {
  SimLookFaultsOff off;
  PairList();
  ASSERT_TRUE(SayaSimRecordPrime(1).Ok());
  const std::string path = SimRecordState.FilePath;
  ASSERT_FALSE(path.empty());
  ASSERT_TRUE(platform::ForceDirectories(platform::FolderOfPath(path)));
  ASSERT_TRUE(platform::WriteTextLines(path, {"26/02/27,7233,テスト自動車,100,6771,テスト電機,1000,300000,26/02/27,,,",
                                              "1,26/02/02,500,100,50000,1000,100,100000,0.50,買,0,0,0,"}));
  const std::string before = velmora_test::DiskBytes(path);
  ASSERT_TRUE(SimShikinAnswer("500000").Ok());
  ASSERT_TRUE(SimRecordState.Typed);
  for (const int err : {EIO, EACCES}) {
    platform::FailLooksAt(path, 100, err);
    const platform::Status typed = SimTypedSave();
    const platform::Status erased = SimFileErase();
    platform::ResetLookFailures();
    EXPECT_FALSE(typed.Ok()) << "the typing written over a file that could not be looked at";
    EXPECT_NE(typed.Text().find(path), std::string::npos) << typed.Text();
    EXPECT_FALSE(erased.Ok()) << "the erase said done with the file not looked at";
    EXPECT_NE(erased.Text().find(path), std::string::npos) << erased.Text();
    EXPECT_EQ(before, velmora_test::DiskBytes(path));
    EXPECT_TRUE(SimRecordState.Typed);
  }
}

}  // namespace
}  // namespace simbook_test
