// A file of the price side that cannot be looked at (a stat that fails with
// EIO) is neither missing nor empty: the write that would have made it anew,
// emptied it or written a fresh record over it refuses, names the file, and
// leaves it as it was.
#include <gtest/gtest.h>

#include <functional>

#include "FileHelpers.h"
#include "PriceFixture.h"
#include "StockSubject.h"
#include "prices/KabukaGtCommands.h"
#include "prices/KabukaImport.h"
#include "prices/NewMeigara.h"

using namespace prices_test;

namespace {

class PriceLookRefusal : public PriceStoreTest {
 protected:
  void TearDown() override {
    platform::ResetLookFailures();
    PriceStoreTest::TearDown();
  }
};

TEST_F(PriceLookRefusal, AWriteOverAFileThatCannotBeLookedAtRefusesAndLeavesIt) {
  const struct {
    const char* what;
    std::function<std::string()> prepare;  // makes the file, gives its path
    std::function<platform::Status()> write;
  } cases[] = {
      {"the past year's daily file the read fills at a year's end (made anew when missing)",
       [&] {
         const std::string folder = df + "日足23/";
         EXPECT_TRUE(platform::ForceDirectories(folder));
         // Another stock's block the file already holds.
         EXPECT_TRUE(platform::WriteWholeFile(folder + "株日_1.DAY", std::string(24 * 2004, '\x5a')));
         EXPECT_TRUE(KabukaFileSetOpen());
         return folder + "株日_1.DAY";
       },
       [&] {
         CurAshi = AshiType::Day;
         const platform::Status st =
             KabukaKakoArchive(HiashiRingPos, ShuashiRingPos, Day(2020, 1, 1), df + "日足23/", 1, Day(2023, 12, 29));
         KabukaFileSetClose();
         return st;
       }},
      {"the settings the automatic read is switched off in (saved from memory when missing)",
       [&] {
         TeisuRec.KabukaAutoGet = 1;
         TeisuRec.DayAsiCount = 321;
         EXPECT_TRUE(TeisuSave(TeisuFilePath));
         TeisuRec.DayAsiCount = 100;  // in memory only, never saved
         return TeisuFilePath;
       },
       [] { return KabukaAutoGetOff(); }},
      {"the stock data of an index registered again (a fresh record written when none is found)",
       [&] {
         MeigaraDataClear();
         std::memset(static_cast<void*>(&MeigaraData), 0, sizeof MeigaraData);
         MeigaraData.Code = 1002;
         MeigaraData.Name.Set("ＴＯＰＩＸ");
         MeigaraData.Shihonkin = 4321;
         EXPECT_TRUE(MeigaraDataSave(velmora_test::StockSubject(1002, 2)));
         EXPECT_TRUE(KabukaFileSetOpen());
         return MeigaraDataPath();
       },
       [] {
         const platform::Status st = NewMeigaraRegister(1002, "ＴＯＰＩＸ");
         KabukaFileSetClose();
         return st;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteList({{1001, 1, "日経平均"}, {1301, 3, "潮見"}, {9997, 1, "ワカバヤ"}});  // slot 2 is 1002's own
    WriteHeader(Day(2023, 12, 28), 500, 300, 200, 50);
    const std::string path = c.prepare();
    const std::string before = velmora_test::DiskBytes(path);
    ASSERT_NE(before, "<missing>");
    platform::FailLooksAt(path, 1, EIO);
    const platform::Status st = c.write();
    platform::ResetLookFailures();
    EXPECT_FALSE(st.Ok());
    EXPECT_NE(st.Text().find(platform::PathLeaf(path)), std::string::npos) << st.Text();
    EXPECT_TRUE(velmora_test::DiskBytes(path) == before);
  }
}

}  // namespace
