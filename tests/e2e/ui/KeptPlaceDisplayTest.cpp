// Windows that keep their place, on a real X display with a window manager:
// the offscreen platform draws no frame, so a place taken and given back by
// the wrong corner (client or frame) only shows where a window manager frames
// the windows. The test starts its own virtual display (Xvfb) and window
// manager (openbox) and runs the program's windows in a child process of
// this test program on it: 株価取得, 玉帳 and 記帳 opened and closed twice,
// then again after a restart. Each opens where it was left.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DemoStart.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "VirtualDisplay.h"
#include "WindowsRelease.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaForm.h"
#include "frame/ui/Velmora.h"
#include "prices/ui/KabukaGtForm.h"

namespace {

using velmora_test::Framed;
using velmora_test::VirtualDisplay;

// What the parent hands its child: the data folder and the file the child
// writes each window's place into, a line "name x y" at each opening.
constexpr const char* kFolderVar = "VELMORA_KEPT_PLACE_FOLDER";
constexpr const char* kPlacesVar = "VELMORA_KEPT_PLACE_OUT";

void Settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QTest::qWait(50);
}

// The child: the program on the virtual display, in the folder the parent
// made. Run only by the test below (a disabled test is not run otherwise).
TEST(KeptPlaceOnDisplay, DISABLED_OpenAndCloseTheKeptWindows) {
  const char* folder = std::getenv(kFolderVar);
  const char* places = std::getenv(kPlacesVar);
  ASSERT_TRUE(folder && places) << "run by KeptWindowsOpenWhereTheyWereLeft";
  velmora_test::DemoClockSet();
  QDir::setCurrent(QString::fromUtf8(folder));
  RegisterAllWindows();
  velmora_test::ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  new TVelmoraForm;
  ASSERT_TRUE(VelmoraForm);
  std::ofstream out(places, std::ios::app);
  auto note = [&](const char* name, QWidget* w) {
    ASSERT_TRUE(w) << name << " did not open";
    ASSERT_TRUE(Framed(w)) << name << " was not framed by the window manager";
    out << name << ' ' << w->x() << ' ' << w->y() << std::endl;
  };
  for (int opening = 0; opening < 2; ++opening) {
    VelmoraForm->KabukaShutokuClick();
    ASSERT_NO_FATAL_FAILURE(note("株価取得", KabuGetForm));
    KabuGetForm->EscKabukaGetClick();
    Settle();
    AppMode = 0;
    VelmoraForm->TamaDispClick();
    ASSERT_NO_FATAL_FAILURE(note("玉帳", TamaForm));
    TamaForm->AddLineClick();
    ASSERT_NO_FATAL_FAILURE(note("記帳", KityoForm));
    KityoForm->Esc1Click();
    Settle();
    TamaForm->close();
    Settle();
  }
  velmora_test::WindowsRelease();
}

TEST(KeptPlaceOnDisplay, KeptWindowsOpenWhereTheyWereLeft) {
  velmora_test::TempDir dir;
  VirtualDisplay display;
  if (const std::string why = display.Start(dir.path() + "/wm-ready"); !why.empty())
    GTEST_SKIP() << "no virtual display with a window manager (" << why
                 << "): window frames need a real display; scripts/install-deps.sh installs Xvfb and openbox";
  // the demo folder taken over at a first start and its prices read
  // (offscreen, in this process): the book opens only on read prices
  const std::string folder = dir.path() + "/data/";
  QString oldDir;
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderEnter(folder, &oldDir));
  {
    RegisterAllWindows();
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoTitleRead(dialogs));
    velmora_test::WindowsRelease();
  }
  QDir::setCurrent(oldDir);

  // two starts of the program on the display
  const std::string places = dir.path() + "/places.txt";
  for (int start = 1; start <= 2; ++start)
    ASSERT_NO_FATAL_FAILURE(display.RunChild("KeptPlaceOnDisplay.DISABLED_*", {{kFolderVar, folder}, {kPlacesVar, places}},
                                             "start " + std::to_string(start)));

  // every opening of a window where its first opening was: 4 openings each
  std::map<std::string, std::vector<std::pair<int, int>>> seen;
  std::ifstream in(places);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string name;
    int x = 0, y = 0;
    if (f >> name >> x >> y) seen[name].emplace_back(x, y);
  }
  for (const char* name : {"株価取得", "玉帳", "記帳"}) {
    SCOPED_TRACE(name);
    const auto& at = seen[name];
    ASSERT_EQ(at.size(), 4u);
    for (size_t k = 1; k < at.size(); ++k)
      EXPECT_EQ(at[k], at[0]) << "opening " << k + 1 << " at " << at[k].first << "," << at[k].second << ", first at "
                              << at[0].first << "," << at[0].second;
  }
}

}  // namespace
