// The entry form's 鞘玉記帳A and 鞘玉記帳B post into the book the investor
// sees. With the book window not on the screen (opened and closed once, the
// book it read stays loaded), a press opens the book window, warns that the
// account is to be checked and writes nothing; pressed again with the book
// window there, the leg is posted into that book.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <cstddef>
#include <cstdio>
#include <cstring>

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

namespace shikake_demo {
namespace {

// The bytes of the book's entry `k` (1 on) field at `offset` of the entry.
int64_t BookEntryAt(int k, size_t offset) { return int64_t(k) * int64_t(sizeof(TamaRecordType)) + int64_t(offset); }

}  // namespace

// A leg posted into the book the window shows; then another program changes
// the book's file where it stands (the first entry's price); then the other
// leg's 鞘玉記帳B. The posting is refused, naming the book's file, nothing is
// written, and the user is asked whether to read the book again: いいえ keeps
// the book in memory and the form as they were; はい reads the book and
// shows it (the other program's price in it), writing nothing; the press
// after that posts the leg and keeps the other program's change.
TEST_F(ShikakeDemo, APairPostingOverABookAnotherProgramChangedIsRefusedAndOffersToReadItAgain) {
  RegisterBookWindows();
  if (!SayaShikakeForm) ChartKey(platform::VK_F3, platform::ssShift);  // Shift+F3 鞘仕掛設定
  ASSERT_TRUE(SayaShikakeForm);
  TSayaShikakeForm& form = *SayaShikakeForm;
  ASSERT_EQ(1, form.TabControlSikake->currentIndex());
  form.Buttons["ButtonKabukaSairoku"]->click();
  QApplication::processEvents();
  form.A.KubunButton->click();
  form.B.KubunButton->click();
  // the first press opens the book window for the account to be checked, the second posts
  for (int press = 0; press < 2; ++press) {
    dialogs_.Clear();
    form.Buttons["ButtonSayaTamaA"]->click();
    QApplication::processEvents();
  }
  ASSERT_TRUE(TamaForm && TamaForm->isVisible());
  const std::string path = TamaFilePath;
  std::string bytes = BookBytes();
  ASSERT_EQ(1, TamaRecCount) << "leg A was not posted";
  ASSERT_GE(int64_t(bytes.size()), BookEntryAt(2, 0));

  // the other program's price for the first entry, written where the file stands
  TamaRecordType first{};
  std::memcpy(&first, bytes.data() + BookEntryAt(1, 0), sizeof first);
  const int32_t otherPrice = first.Kabuka + 100;
  std::memcpy(bytes.data() + BookEntryAt(1, offsetof(TamaRecordType, Kabuka)), &otherPrice, sizeof otherPrice);
  {
    std::FILE* out = std::fopen(path.c_str(), "r+b");
    ASSERT_TRUE(out);
    ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), out));
    ASSERT_EQ(0, std::fclose(out));
  }
  const int32_t number = SayaListTable[1].TamaNo;

  // いいえ: nothing written, the book and the form as they were
  dialogs_.Clear();
  dialogs_.No();
  form.Buttons["ButtonSayaTamaB"]->click();
  QApplication::processEvents();
  EXPECT_TRUE(dialogs_.Saw(path + " は、読み込んだ後で変わったため、書き込みませんでした。"))
      << testing::PrintToString(dialogs_.Texts());
  EXPECT_TRUE(dialogs_.Saw("今のファイルを読み込み直しますか？")) << testing::PrintToString(dialogs_.Texts());
  EXPECT_TRUE(bytes == BookBytes()) << "the book the other program left was written over";
  EXPECT_EQ(1, TamaRecCount);
  EXPECT_EQ(first.Kabuka, TamaRec(1).Kabuka) << "いいえ read the book";
  EXPECT_EQ(number, SayaListTable[1].TamaNo);
  EXPECT_EQ("信用売", form.B.Kubun->text().toStdString());

  // はい: the book read and shown, nothing written
  dialogs_.Clear();
  dialogs_.Yes();
  form.Buttons["ButtonSayaTamaB"]->click();
  QApplication::processEvents();
  EXPECT_TRUE(bytes == BookBytes()) << "the book was written over";
  ASSERT_EQ(1, TamaRecCount);
  EXPECT_EQ(otherPrice, TamaRec(1).Kabuka) << "はい did not read the book again";

  // the next press posts the leg over the book as it is now
  dialogs_.Clear();
  form.Buttons["ButtonSayaTamaB"]->click();
  QApplication::processEvents();
  const std::string now = BookBytes();
  ASSERT_GE(int64_t(now.size()), BookEntryAt(3, 0)) << "the press after reading again posted nothing: "
                                                    << testing::PrintToString(dialogs_.Texts());
  TamaRecordType kept{};
  std::memcpy(&kept, now.data() + BookEntryAt(1, 0), sizeof kept);
  EXPECT_EQ(otherPrice, kept.Kabuka) << "the other program's change was lost";
  EXPECT_EQ(2, TamaRecCount);
}

}  // namespace shikake_demo
