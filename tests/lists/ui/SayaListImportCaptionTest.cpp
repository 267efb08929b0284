// The pair list window after a pair file it refused: the caption names the
// list still loaded, not a text of the refused file.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include "MeigaraCmdFixture.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "lists/MeigaraSayaList.h"
#include "lists/ui/MeigaraListForm.h"
#include "platform/ui/WindowPlace.h"

namespace lists_test {
namespace {

class SayaListImportCaptionTest : public MeigaraCmdTest {
 protected:
  void SetUp() override {
    MeigaraCmdTest::SetUp();
    platform::SetAvailableAreaForTest({0, 0, 1920, 1080});
    RegisterMeigaraListWindows();
    ChartKind = ChartKindType::Saya;
    MeigaraListMode = ListModeSaya;
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    platform::SetAvailableAreaForTest({});
    MeigaraCmdTest::TearDown();
  }
};

TEST_F(SayaListImportCaptionTest, ARefusedFileLeavesTheCaptionOfTheLoadedList) {
  WritePairs({13012001, 20012002});
  nav::Call(nav::SayaListDisp);
  ASSERT_TRUE(MeigaraListForm);
  const std::string caption = MeigaraListForm->windowTitle().toStdString();
  ASSERT_EQ(caption, "鞘銘柄リスト" + SayaListPath);
  std::string before;
  ASSERT_TRUE(platform::ReadWholeFile(SayaListPath, before));
  // line 2 names "abc" where a code stands, and its entry date does not read
  const std::string file = DataFolder + "pairs-bad.csv";
  ASSERT_TRUE(platform::WriteTextLines(file, {"仕掛日,コードA,銘柄A,コードB,銘柄B,決裁日", "日付なし,abc,a,2001,b,"}));
  struct Case {
    platform::DialogResult where;  // Yes: a new list; No: added to the open one
  } cases[] = {{platform::DialogResult::Yes}, {platform::DialogResult::No}};
  for (const Case& c : cases) {
    dialogs_.Clear();
    dialogs_.File(file).Answer(c.where);
    MeigaraListForm->Item("CSVMeigaraRead")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(dialogs_.Saw("2行目の仕掛日が読めません。")) << int(c.where);
    ASSERT_TRUE(MeigaraListForm);
    EXPECT_EQ(MeigaraListForm->windowTitle().toStdString(), caption) << int(c.where);
    EXPECT_EQ(SayaListCount, 2);
    std::string after;
    ASSERT_TRUE(platform::ReadWholeFile(SayaListPath, after));
    EXPECT_EQ(before, after);
  }
}

}  // namespace
}  // namespace lists_test
