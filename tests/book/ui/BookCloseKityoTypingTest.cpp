// The book window closed while its entry window holds typing not stored: the
// book asks first, as the program's end asks of such typing. いいえ keeps both
// windows as they were, the typing still in the entry window; はい closes both
// and lets the typing go. The book file is never written by the close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <functional>

#include "../BookFixture.h"
#include "ScriptedDialogs.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaForm.h"
#include "frame/ui/Velmora.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "store/ListIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace book_test;

namespace {

class BookCloseKityoTyping : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    oldDir_ = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir_.path()));
    SetDataFolder(dir_.path());
    platform::SetFixedClock(EncodeDay(2024, 6, 20), 20, 0);
    RegisterFrameWindows();
    RegisterBookWindows();
    RegisterKityoWindows();
    ASSERT_NO_FATAL_FAILURE(StockListWrite({{1301, "浜風水産"}}, 100));
    WriteBook(BookPath(), Header(1, TamaBookFormatDate, 45000, "玉帳List"),
              {Make({.pstn = 1, .code = 100, .date = EncodeDay(2024, 1, 5), .kabuka = 2000000, .name = "元金元入"})});
    CurAccountNo = 1;
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    QDir::setCurrent(oldDir_);
    platform::SetClock(nullptr);
    app::ResetAllState();
  }
  static std::string BookPath() { return TamaKirokuFolder + TamaDefaultFileName(1); }
  static std::string Bytes() {
    std::string b;
    EXPECT_TRUE(platform::ReadWholeFile(BookPath(), b));
    return b;
  }
  velmora_test::TempDir dir_;
  QString oldDir_;
};

// F3's book, F9, 元金元入 with 5,000,000 typed and not stored, then the book
// closed by its 終了Esc or by its window's close.
TEST_F(BookCloseKityoTyping, ClosingTheBookAsksAboutTheEntrysTypingFirst) {
  const struct {
    const char* what;
    bool typed;
    bool yes;
  } answers[] = {{"typed, いいえ", true, false}, {"typed, はい", true, true}, {"nothing typed", false, true}};
  const struct {
    const char* what;
    std::function<void()> close;
  } closes[] = {
      {"終了Esc", [] { EXPECT_TRUE(TamaForm->FormKeyDown(platform::VK_ESCAPE, 0)); }},
      {"the window's close", [] { TamaForm->close(); }},
  };
  for (const auto& a : answers)
    for (const auto& r : closes) {
      SCOPED_TRACE(std::string(a.what) + ", " + r.what);
      velmora_test::ScriptedDialogs d;
      TamaChoOpen();
      ASSERT_TRUE(TamaForm);
      const std::string before = Bytes();
      ASSERT_TRUE(TamaForm->FormKeyDown(platform::VK_F9, 0));
      QApplication::processEvents();
      ASSERT_TRUE(KityoForm);
      if (a.typed) {
        const int at = KityoForm->ConameEdit->findText(QString::fromUtf8("元金元入"));
        ASSERT_GE(at, 0);
        KityoForm->ConameEdit->setCurrentIndex(at);
        emit KityoForm->ConameEdit->textActivated(QString::fromUtf8("元金元入"));
        d.Input("5000000");
        QTest::mouseClick(KityoForm->KabukaEdit, Qt::LeftButton);
        ASSERT_TRUE(KityoForm->Holds());
        d.Answer(a.yes ? platform::DialogResult::Yes : platform::DialogResult::No);
      }
      r.close();
      QApplication::processEvents();
      EXPECT_EQ(a.typed, d.Saw("「記帳」の入力は保存されていません。")) << testing::PrintToString(d.Texts());
      if (a.yes) {
        EXPECT_FALSE(TamaForm);
        EXPECT_FALSE(KityoForm);
      } else {
        ASSERT_TRUE(TamaForm) << "the book closed after いいえ";
        ASSERT_TRUE(KityoForm) << "the entry window closed after いいえ";
        EXPECT_TRUE(TamaForm->isVisible());
        EXPECT_TRUE(KityoForm->isVisible());
        EXPECT_TRUE(KityoForm->Holds()) << "the typing went";
        EXPECT_EQ("5000000", DelComma(KityoForm->KabukaEdit->text().trimmed().toStdString()));
      }
      EXPECT_EQ(before, Bytes()) << "the book file was written";
      velmora_test::WindowsRelease();
      QApplication::processEvents();
    }
}

}  // namespace
