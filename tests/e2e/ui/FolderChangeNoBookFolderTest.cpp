// F2Dir設定 from the chart into a data folder whose trade records are not
// there yet: Y, a copy of the demo folder X the program started on, without
// its 玉帳記録 folder or without the trade-record file in it. The change goes
// through without an error about them; the chart then shows Y's records of
// its stock, drawn after the change (the folder's trade records counted as
// none yet), or it is closed: nothing drawn from X is left on it as Y's.
// Where the folder cannot be made (a file stands in its place) the user is
// told, and the chart closes.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <string>

#include "ChartDrive.h"
#include "ScriptedDialogs.h"
#include "TwoDemoFolders.h"
#include "app/AppState.h"
#include "chart/ChartDrawState.h"
#include "chart/ChartDrawnRecord.h"
#include "chart/ChartSubject.h"
#include "chart/ui/Dremalt.h"
#include "platform/VirtualKeys.h"
#include "settings/ui/TeisuSet.h"
#include "store/BaibaiIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"

namespace {

using velmora_test::ChartKey;
using velmora_test::Flush;
using velmora_test::StockAt;
namespace fs = std::filesystem;

class FolderChangeNoBookFolder : public ::testing::Test, public velmora_test::TwoDemoFolders {
 public:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(FoldersEnter()); }
  void TearDown() override { FoldersLeave(); }
};

struct Missing {
  const char* what;
  bool folder;   // the whole 玉帳記録 folder, else its trade-record file
  bool blocked;  // a file named 玉帳記録 in the folder's place
};

TEST_F(FolderChangeNoBookFolder, TheChartShowsTheNewFoldersRecordsOrCloses) {
  const Missing cases[] = {{"no 玉帳記録 folder", true, false},
                           {"no trade-record file", false, false},
                           {"a file in the place of the 玉帳記録 folder", true, true}};
  for (const Missing& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(DataFolder == x_ || SwitchTo(x_));
    // Y as it is to be met: X's copy without them
    const std::string book = y_ + "玉帳記録";
    if (c.folder) fs::remove_all(book);
    else fs::remove(book + "/" + BaibaiFileName);
    if (c.blocked) std::ofstream(book) << "not a folder";
    // the chart on X's second stock, Ctrl+T, F2Dir設定 to Y
    AppMode = 0;
    if (!DremaltForm) {
      VelmoraForm->MenuChartDirectClick();
      Flush();
    }
    ASSERT_TRUE(DremaltForm);
    ASSERT_TRUE(MeigaraListLoad().Ok());
    CurMeigaraIndex = StockAt(2);
    PrevMeigaraCode = 0;
    ChartDisp();
    Flush();
    const int32_t code = CurMeigaraCode;
    ASSERT_EQ(code, BarArray.Owner.Code);
    ChartKey('T', platform::ssCtrl);
    ASSERT_TRUE(TeisuSetForm);
    ASSERT_TRUE(SwitchTo(y_)) << ::testing::PrintToString(dialogs_.Texts());
    if (c.blocked) {
      EXPECT_TRUE(dialogs_.Saw("玉帳記録")) << "the user was not told why the chart closed";
      EXPECT_FALSE(DremaltForm && DremaltForm->isVisible()) << "the chart stayed on the folder left's picture";
      if (TeisuSetForm) TeisuSetForm->EscClick();
      Flush();
      fs::remove(book);
      continue;
    }
    for (const std::string& t : dialogs_.Texts())
      EXPECT_EQ(t.find("玉帳記録"), std::string::npos) << "told at the change: " << t;
    for (const std::string& t : dialogs_.Texts())
      EXPECT_EQ(t.find("作成できません"), std::string::npos) << "told at the change: " << t;
    if (DremaltForm && DremaltForm->isVisible()) {
      // drawn after the change, of Y, for the stock it names
      EXPECT_EQ(1, ChartDrawDone);
      EXPECT_TRUE(ChartDrawn.Taken) << "the chart shows what it drew before the change";
      EXPECT_TRUE(ChartDrawnIsCurrent());
      EXPECT_EQ(code, CurMeigaraCode) << "the chart left its stock";
      EXPECT_EQ(CurMeigaraCode, BarArray.Owner.Code);
      EXPECT_EQ(CurMeigaraCode, MeigaraData.Code);
      EXPECT_EQ(CurMeigaraCode, BaibaiBlockCode());
      EXPECT_EQ(0, BaibaiBlock[1].Hizuke) << "trade records shown for a folder that has none";
      ASSERT_TRUE(ChartSubject.Stock.Filled());
      EXPECT_EQ(y_, ChartStock().Folder());
    }
    // and the chart's next stock is read from Y without a word about them
    if (DremaltForm) {
      dialogs_.Clear();
      ChartKey(platform::VK_DOWN);
      for (const std::string& t : dialogs_.Texts())
        EXPECT_EQ(t.find("玉帳記録"), std::string::npos) << "told at ↓: " << t;
      if (DremaltForm) {
        EXPECT_EQ(1, ChartDrawDone);
        EXPECT_EQ(CurMeigaraCode, BaibaiBlockCode());
        EXPECT_EQ(y_, ChartStock().Folder());
      }
    }
    if (TeisuSetForm) TeisuSetForm->EscClick();
    Flush();
  }
}

}  // namespace
