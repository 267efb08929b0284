// A file of the lists that cannot be looked at (a stat that fails with EIO)
// is neither missing nor empty: the write that would have followed from
// taking it for missing refuses, names the file, and leaves every file as it
// was.
#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "ListFixture.h"
#include "lists/CategoryRegistry.h"
#include "lists/MeigaraSakujyo.h"

namespace lists_test {
namespace {

class ListLookRefusal : public ListTest {
 protected:
  void TearDown() override {
    platform::ResetLookFailures();
    ListTest::TearDown();
  }
  velmora_test::DialogsAsker asker_;
};

TEST_F(ListLookRefusal, AWriteAfterALookThatCannotTellRefusesAndLeavesTheFiles) {
  const std::string parked = DataFolder + TempListFileName;
  const struct {
    const char* what;
    std::string path;  // the file whose look fails
    std::function<void()> prepare;
    std::function<platform::Status()> write;
  } cases[] = {
      {"a stock deleted while a list is parked (the parked list would keep it, with the old numbers)", parked,
       [&] {
         Current(3001);
         ASSERT_TRUE(MeigaraListFileSave(parked));
         dialogs_.Yes().Yes();
       },
       [&]() -> platform::Status {
         const platform::Result<bool> deleted = MeigaraSakujyo(asker_);
         return deleted ? platform::Status() : deleted.status();
       }},
      {"the market segments' list (made anew, empty, when missing)", SegmentListPath(),
       [&] {
         ASSERT_TRUE(platform::ForceDirectories(DataFolder + "株価"));
         ASSERT_TRUE(platform::WriteTextLines(SegmentListPath(), {"h1", "h2", "h3", "1301,a,b,プライム市場"}));
       },
       [] { return SegmentImport(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(c.prepare());
    const std::string master = velmora_test::DiskBytes(MeigaraListPath());
    const std::string before = velmora_test::DiskBytes(c.path);
    ASSERT_NE(before, "<missing>");
    platform::FailLooksAt(c.path, 1, EIO);
    const platform::Status st = c.write();
    platform::ResetLookFailures();
    EXPECT_FALSE(st.Ok());
    EXPECT_NE(st.Text().find(platform::PathLeaf(c.path)), std::string::npos) << st.Text();
    EXPECT_TRUE(velmora_test::DiskBytes(c.path) == before);
    EXPECT_TRUE(velmora_test::DiskBytes(MeigaraListPath()) == master);
    dialogs_.Clear();
  }
}

}  // namespace
}  // namespace lists_test
