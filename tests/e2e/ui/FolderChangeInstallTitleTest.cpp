// A change of data folder into a folder never started: its first-install
// question answered はい, the install runs as at a first start, and the
// title afterwards is the title of a first start: composed afresh, with no
// text of the install left on it (nor over the font notice).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <string>

#include "FileHelpers.h"
#include "TwoDemoFolders.h"
#include "app/AppState.h"
#include "frame/ui/Velmora.h"
#include "platform/Files.h"
#include "settings/ui/TeisuSet.h"

namespace {

class FolderChangeInstallTitle : public ::testing::Test, public velmora_test::TwoDemoFolders {
 public:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(FoldersEnter()); }
  void TearDown() override { FoldersLeave(); }

  // The title's canvas as the window shows it (the labels over it left out).
  static QImage InstallTitleCanvas() {
    QApplication::processEvents();
    TitleCanvasWidget* canvas = VelmoraForm->Canvas();
    QImage shown(canvas->size(), QImage::Format_RGB32);
    canvas->render(&shown, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return shown;
  }
};

TEST_F(FolderChangeInstallTitle, TheTitleAfterTheInstallIsComposedAsAtAFirstStart) {
  const std::string z = dir_.path() + "/Z/";
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderMake(z));
  ASSERT_TRUE(platform::FileExists(z + "銘柄New.dat")) << "the folder was started before";
  ASSERT_TRUE(VelmoraForm);
  // F2Dir設定 to a file of Z, the first-install question answered はい
  dialogs_.Clear();
  if (!TeisuSetForm) nav::Call(nav::TeisuSetForm);
  ASSERT_TRUE(TeisuSetForm);
  dialogs_.File(z + "銘柄Data.dat").Yes();
  TeisuSetForm->DirSettei->trigger();
  velmora_test::Flush();
  ASSERT_EQ(z, DataFolder) << velmora_test::Told(dialogs_);
  EXPECT_TRUE(dialogs_.Saw("株式データーの格納領域を作成します"));
  EXPECT_TRUE(platform::FileExists(z + "低位_1.Day")) << "not installed";
  // Esc back to the title
  if (TeisuSetForm) TeisuSetForm->EscClick();
  velmora_test::Flush();
  ASSERT_TRUE(VelmoraForm);
  const QImage after = InstallTitleCanvas();
  TitleCompose(VelmoraForm);
  const QImage composed = InstallTitleCanvas();
  after.save(QString::fromStdString(velmora_test::OutputDir() + "/title-after-folder-change-install.png"));
  EXPECT_TRUE(after == composed) << "the title keeps what the install drew (see title-after-folder-change-install.png)";
}

}  // namespace
