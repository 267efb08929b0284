// The settings window's start screen (立上げ画面指定) at F2Dir設定. The window
// stays over the change and is filled again from the new folder's settings;
// the start screen chosen on it is the folder left's: it is saved into that
// folder's settings file with the rest of the settings in hand, registered
// with F1登録 or not, and the new folder's settings keep their own. A change
// refused (its commit cannot be written) writes nothing, and the window
// still shows the choice; the change asked again saves it.
// X is the demo folder in use, Y a copy; the settings files are read back
// from the disk.
#include <gtest/gtest.h>

#include <QRadioButton>

#include <cstring>
#include <string>

#include "ChartDrive.h"
#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "TwoDemoFolders.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "platform/Journal.h"
#include "settings/ui/TeisuSet.h"
#include "store/TeisuIO.h"

namespace {

using velmora_test::Told;

using velmora_test::DiskBytes;
using velmora_test::Flush;

// The start screen in a folder's settings file (-1: no record).
int StartScreenOnDisk(const std::string& folder) {
  const std::string bytes = DiskBytes(folder + "定数List141129.Dat");
  if (bytes.size() < 2 * TeisuRecordSize) return -1;
  TeisuRecordType r{};
  std::memcpy(static_cast<void*>(&r), bytes.data() + TeisuRecordSize, sizeof r);
  return r.StartScreen;
}

// The settings window's start-screen choice with the text.
QRadioButton* StartScreenRadio(const char* text) {
  if (!TeisuSetForm) return nullptr;
  QRadioButton* any = nullptr;
  for (QRadioButton* b : TeisuSetForm->findChildren<QRadioButton*>()) {
    if (b->text() != QString::fromUtf8(text)) continue;
    if (b->parentWidget() && b->parentWidget()->objectName() == "RadioGroupSayaShitei") return b;
    any = any ? any : b;
  }
  return any;
}

enum class Way { ChosenNotRegistered, RegisteredFirst, FirstChangeRefused };
void PrintTo(Way w, std::ostream* os) { *os << int(w); }

class SettingsStartScreenFolderChange : public ::testing::TestWithParam<Way>, public velmora_test::TwoDemoFolders {
 public:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(FoldersEnter()); }
  void TearDown() override {
    platform::FailNextJournalWriteAfter(-1);
    FoldersLeave();
  }
};

TEST_P(SettingsStartScreenFolderChange, TheStartScreenChosenIsSavedIntoTheFolderItWasChosenFor) {
  const Way way = GetParam();
  nav::Call(nav::TeisuSetForm);
  Flush();
  ASSERT_TRUE(TeisuSetForm);
  const int xBefore = StartScreenOnDisk(x_), yBefore = StartScreenOnDisk(y_);
  ASSERT_GE(xBefore, 0);
  // the other start screen than the folder's: 標準画面 (1) or 鞘取画面 (2)
  const int chosen = xBefore == 2 ? 1 : 2;
  const char* text = chosen == 2 ? "鞘取画面" : "標準画面";
  QRadioButton* radio = StartScreenRadio(text);
  ASSERT_TRUE(radio) << "no " << text << " choice";
  radio->click();
  Flush();
  ASSERT_TRUE(radio->isChecked());
  if (way == Way::RegisteredFirst) {
    TeisuSetForm->TeisuTouroku->trigger();
    Flush();
    ASSERT_EQ(chosen, StartScreenOnDisk(x_)) << "F1登録 did not register the start screen";
  }
  if (way == Way::FirstChangeRefused) {
    platform::FailNextJournalWriteAfter(0);
    const bool changed = SwitchTo(y_);
    platform::FailNextJournalWriteAfter(-1);
    ASSERT_FALSE(changed) << "the change went through though its commit failed";
    EXPECT_EQ(xBefore, StartScreenOnDisk(x_)) << "the refused change wrote the start screen";
    EXPECT_EQ(xBefore, int(TeisuRec.StartScreen)) << "the refused change registered the start screen in the settings in hand";
    ASSERT_TRUE(TeisuSetForm);
    radio = StartScreenRadio(text);
    ASSERT_TRUE(radio && radio->isChecked()) << "the window no longer shows the choice";
  }
  ASSERT_TRUE(SwitchTo(y_)) << Told(dialogs_);
  EXPECT_EQ(chosen, StartScreenOnDisk(x_)) << "the start screen chosen is not in the settings of the folder left";
  EXPECT_EQ(yBefore, StartScreenOnDisk(y_)) << "the choice went into the new folder";
  EXPECT_EQ(yBefore, int(TeisuRec.StartScreen)) << "the settings in hand are not the new folder's";
}

std::string WayName(const ::testing::TestParamInfo<Way>& i) {
  static const char* const names[] = {"ChosenNotRegistered", "RegisteredFirst", "FirstChangeRefused"};
  return names[int(i.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, SettingsStartScreenFolderChange,
                         ::testing::Values(Way::ChosenNotRegistered, Way::RegisteredFirst, Way::FirstChangeRefused),
                         WayName);

}  // namespace
