// The entry form's 鞘玉記帳A and 鞘玉記帳B post into the book the investor
// sees. With the book window not on the screen (opened and closed once, the
// book it read stays loaded), a press opens the book window, warns that the
// account is to be checked and writes nothing; pressed again with the book
// window there, the leg is posted into that book.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "ShikakeDemoFixture.h"
#include "book/TamaCho.h"
#include "book/ui/TamaForm.h"
#include "platform/FileLook.h"

namespace shikake_demo {
namespace {

const char* const kCheckAccount = "鞘玉帳の口座を確認・指定して下さい。";

std::string BookBytes() {
  std::string bytes;
  const platform::Result<platform::FileLook> there = platform::LookAt(TamaFilePath);
  if (there && there.Value().IsFile()) {
    EXPECT_TRUE(platform::ReadWholeFile(TamaFilePath, bytes));
  }
  return bytes;
}

// Esc on the book window, as the user leaves it.
void BookEsc() {
  ASSERT_TRUE(TamaForm);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(TamaForm.data(), &down);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

}  // namespace

TEST_F(ShikakeDemo, APairPostingWithNoBookWindowOpensTheBookAndWritesNothing) {
  RegisterBookWindows();
  // the book opened from the spread chart (F3 鞘玉帳) and left with its Esc:
  // the book it read stays loaded, its window is gone
  SayaShikakeForm->Release();
  QApplication::processEvents();
  ChartKey(platform::VK_F3);
  ASSERT_TRUE(TamaForm && TamaForm->isVisible()) << "F3 did not open the book";
  ASSERT_NO_FATAL_FAILURE(BookEsc());
  ASSERT_FALSE(TamaForm);
  ASSERT_FALSE(TamaFilePath.empty());

  // Shift+F3 鞘仕掛設定, 株価採録, each leg's kind, then each posting button
  ChartKey(platform::VK_F3, platform::ssShift);
  ASSERT_TRUE(SayaShikakeForm);
  TSayaShikakeForm& form = *SayaShikakeForm;
  ASSERT_EQ(1, form.TabControlSikake->currentIndex());
  form.Buttons["ButtonKabukaSairoku"]->click();
  QApplication::processEvents();
  ASSERT_FALSE(form.A.Kabuka->text().isEmpty());
  form.A.KubunButton->click();
  form.B.KubunButton->click();
  ASSERT_EQ("現物買", form.A.Kubun->text().toStdString());
  ASSERT_EQ("信用売", form.B.Kubun->text().toStdString());

  const struct {
    const char* button;
    int32_t code;
  } legs[] = {{"ButtonSayaTamaA", 1301}, {"ButtonSayaTamaB", 1338}};
  for (const auto& leg : legs) {
    SCOPED_TRACE(leg.button);
    if (TamaForm) {
      ASSERT_NO_FATAL_FAILURE(BookEsc());
    }
    ASSERT_FALSE(TamaForm);
    const std::string before = BookBytes();
    const int32_t number = SayaListTable[1].TamaNo;
    dialogs_.Clear();
    ASSERT_TRUE(SayaShikakeForm);
    SayaShikakeForm->Buttons[leg.button]->click();
    QApplication::processEvents();
    EXPECT_TRUE(dialogs_.Saw(kCheckAccount)) << testing::PrintToString(dialogs_.Texts());
    EXPECT_TRUE(before == BookBytes()) << "the leg was written into a book no window shows";
    EXPECT_EQ(number, SayaListTable[1].TamaNo);
    ASSERT_TRUE(TamaForm && TamaForm->isVisible()) << "the book was not opened for the account to be checked";

    // the account checked: the press again posts into the book shown
    dialogs_.Clear();
    SayaShikakeForm->Buttons[leg.button]->click();
    QApplication::processEvents();
    EXPECT_FALSE(dialogs_.Saw(kCheckAccount));
    EXPECT_FALSE(before == BookBytes()) << "the second press posted nothing";
    ASSERT_GE(TamaRecCount, 1);
    EXPECT_EQ(leg.code, TamaRec(TamaRecCount).Code);
  }
}

}  // namespace shikake_demo
