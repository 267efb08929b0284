// The number-key window's screen with a target group, when the master list
// cannot be saved: the window tells the user why, and the master list file,
// the list in hand and the group stay as they were.
#include <QApplication>
#include <QPushButton>

#include "../ListFixture.h"
#include "lists/KeyBdNb.h"
#include "lists/Shiborikomi.h"
#include "lists/ui/KeyBdAlfForm.h"
#include "lists/ui/KeyBdNbForm.h"
#include "platform/Files.h"
#include "store/ListIO.h"

namespace lists_test {
namespace {

class ScreenSaveFailureTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    KeyRefWindowsInstall();
  }
  void TearDown() override {
    platform::FailNextAtomicWriteAfter(-1);
    KeyRefNumeroRelease();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ListTest::TearDown();
  }
};

TEST_F(ScreenSaveFailureTest, AFailedGroupSaveIsToldAndKeepsTheFileAndTheList) {
  ASSERT_TRUE(MeigaraListLoad());
  const int32_t before = MeigaraCount;
  std::string fileBefore;
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraListPath(), fileBefore));
  KeyRefNumeroOpenWindow();
  ASSERT_TRUE(KeyRefNumero);
  // Every stock passes (nothing chosen); the stocks found go to group Ａ.
  KeyRefNumero->SetItemIndex("RadioGroupKakunouList", 1);
  ASSERT_EQ(KeyRefNumero->Choice().Target, 1);

  platform::FailNextAtomicWriteAfter(0);
  KeyRefNumero->Button("ButtonListTyushutu")->click();

  ASSERT_EQ(dialogs_.Shown().size(), 1u);
  EXPECT_EQ(dialogs_.Shown()[0].kind, "warning");
  EXPECT_EQ(dialogs_.Shown()[0].caption, "銘柄リスト");
  EXPECT_EQ(dialogs_.Shown()[0].text.rfind("銘柄リストを保存できませんでした。変更は記録されていません。", 0), 0u)
      << dialogs_.Shown()[0].text;
  std::string fileAfter;
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraListPath(), fileAfter));
  EXPECT_TRUE(fileAfter == fileBefore);
  EXPECT_EQ(MeigaraCount, before);
  for (int32_t i = 1; i <= MeigaraCount; ++i) EXPECT_EQ(MeigaraList[i].Hoyu & 0x20, MasterRec(MeigaraList[i].Code).Hoyu & 0x20);
  EXPECT_TRUE(shown_.empty());  // the chart was not moved to a list that was not made
}

}  // namespace
}  // namespace lists_test
