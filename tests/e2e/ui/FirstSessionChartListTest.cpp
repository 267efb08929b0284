// The first session on a new demo folder: the first read registers the new
// listing of the day files (9091), and the chart opened afterwards in the
// same session (stock title, F7) pages through a list that holds it, from
// the first key on, with the same count all the way.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ChartDrive.h"
#include "app/AppState.h"
#include "chart/ChartDrawState.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "store/ListIO.h"

namespace {

using velmora_test::ChartKey;
using velmora_test::Flush;

constexpr int32_t kNewListing = 9091;

class FirstSessionChartList : public velmora_test::DemoChartTest<::testing::Test> {
 protected:
  static bool Listed(int32_t code) {
    for (int32_t i = 1; i <= MeigaraCount; ++i)
      if (MeigaraList[i].Code == code) return true;
    return false;
  }
};

TEST_F(FirstSessionChartList, TheStockTheReadRegisteredIsPagedToFromTheFirstKey) {
  // the read registered it in the master list on the disk
  {
    const int32_t count = MeigaraCount;
    ASSERT_TRUE(MeigaraListLoad().Ok());
    ASSERT_TRUE(Listed(kNewListing)) << "the read did not register " << kNewListing;
    MeigaraCount = count;
  }
  AppMode = 0;
  VelmoraForm->MenuChartDirectClick();
  Flush();
  ASSERT_TRUE(DremaltForm);
  const int32_t count = MeigaraCount;
  EXPECT_TRUE(Listed(kNewListing)) << "the chart's first list leaves out " << kNewListing;
  // ↓ through the whole list and once round: every stock of it is reached,
  // the new listing among them, and the count stays
  std::set<int32_t> reached{CurMeigaraCode};
  for (int32_t k = 0; k < count + 1 && DremaltForm; ++k) {
    ChartKey(platform::VK_DOWN);
    ASSERT_EQ(count, MeigaraCount) << "the count changed at ↓ number " << k + 1;
    reached.insert(CurMeigaraCode);
  }
  EXPECT_TRUE(reached.count(kNewListing)) << kNewListing << " cannot be reached with ↓";
  EXPECT_EQ(size_t(count), reached.size());
  // and ↑ back the other way
  reached.clear();
  for (int32_t k = 0; k < count && DremaltForm; ++k) {
    ChartKey(platform::VK_UP);
    ASSERT_EQ(count, MeigaraCount) << "the count changed at ↑ number " << k + 1;
    reached.insert(CurMeigaraCode);
  }
  EXPECT_TRUE(reached.count(kNewListing)) << kNewListing << " cannot be reached with ↑";
}

}  // namespace
