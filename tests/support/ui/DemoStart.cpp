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

void DemoClockSet() {
  const std::string m = kDemoMoment;
  platform::SetFixedClock(EncodeDay(std::stoi(m.substr(0, 4)), std::stoi(m.substr(4, 2)), std::stoi(m.substr(6, 2))),
                          std::stoi(m.substr(8, 2)), std::stoi(m.substr(10, 2)));
}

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
