// The program: fixes the mode and version values, lets every area register
// its windows with the navigator, creates the main window and runs the
// message loop. The data folder is the current directory.
#include <QDir>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "frame/ui/Velmora.h"
#include "platform/Dialogs.h"
#include "platform/FolderLock.h"
#include "platform/Memory.h"
#include "platform/ui/QtApplication.h"
#include "platform/ui/QtPlatform.h"

int main(int argc, char** argv) {
  platform::AllocatorSetUp();
  platform::VelmoraApplication app(argc, argv);
  platform::InstallQtPlatform();
  platform::LoadQtJapanese(app);  // without the catalogue Qt's dialogs stay English
  AppMode = 1;
  VersionNo = 231001;
  VersionSubNo = 0;
  BuildDateNo = 1001;
  EditionCaption = "個人投資家版";
  QApplication::setApplicationName("Velmora");
  QApplication::setQuitOnLastWindowClosed(false);
  // One program per data folder: a second start on it says so and ends
  // before it reads or writes anything there.
  if (platform::Status held = platform::FolderLockTake(QDir::currentPath().toStdString()); !held) {
    platform::ShowWarning(held.Text(), "Velmora");
    return 1;
  }
  RegisterAllWindows();
  new TVelmoraForm;
  int rc = app.exec();
  delete VelmoraForm.data();
  return rc;
}
