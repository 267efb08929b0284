#include "DemoStart.h"

#include <QApplication>
#include <QDir>

#include <cstdlib>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "util/DateCalc.h"
#include "frame/ui/Velmora.h"
#include "pairs/ui/SayaChartForm.h"
#include "prices/ui/KabukaGtForm.h"

namespace velmora_test {

void DemoClockSet() { platform::SetFixedClock(EncodeDay(2026, 12, 15), 10, 0); }

std::string DemoToolCommand(const std::string& folder) {
  return std::string(VELMORA_BUILD_DIR) + "/velmora_demo '" + folder + "' " + kDemoMoment + " > /dev/null";
}

void DemoFolderEnter(const std::string& folder, QString* oldDir) {
  DemoClockSet();
  ASSERT_EQ(0, std::system(DemoToolCommand(folder).c_str()));
  if (oldDir) *oldDir = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(folder));
}

void DemoTitleRead(ScriptedDialogs& dialogs) {
  dialogs.AllowUnexpected(true);
  dialogs.Yes();  // the first-install confirmation
  new TVelmoraForm;
  ASSERT_TRUE(VelmoraForm);
  VelmoraForm->KabukaShutokuClick();
  ASSERT_TRUE(KabuGetForm);
  KabuGetForm->HiasiKabukaLoadClick();
  KabuGetForm->EscKabukaGetClick();
  QApplication::processEvents();
}

void DemoSpreadChartOpen() {
  AppMode = 1;
  ASSERT_TRUE(VelmoraForm);
  VelmoraForm->MenuSayaChartDirectClick();
  QApplication::processEvents();
  ASSERT_TRUE(SayaChartForm);
}

}  // namespace velmora_test
