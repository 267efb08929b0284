/*
 * Brings a window test to a running program on demo data, with the clock held at the moment the
 * data was made for. DemoFolderEnter comes first, then DemoTitleRead opens the title in that
 * folder, and DemoSpreadChartOpen needs the title already open. The moment is read from the
 * environment on each use, so clock, tool command and folder cache agree only while the variable
 * stays unchanged.
 */
#include "DemoStart.h"

#include <QApplication>
#include <QDir>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "util/DateCalc.h"
#include "frame/ui/Velmora.h"
#include "pairs/ui/SayaChartForm.h"
#include "prices/ui/KabukaGtForm.h"

namespace velmora_test {

std::string DemoMoment() {
  const char* asked = std::getenv("VELMORA_DEMO_MOMENT");
  // An empty variable counts as unset.
  if (asked == nullptr || *asked == 0) return kDemoMoment;
  // it goes into the demo tool's command line and the test's clock: twelve
  // digits of a real day and time, nothing else
  const std::string m = asked;
  // Checked before any std::stoi, which throws on text that is not a number.
  const bool digits = m.size() == 12 && m.find_first_not_of("0123456789") == std::string::npos;
  if (digits) {
    const int y = std::stoi(m.substr(0, 4)), mo = std::stoi(m.substr(4, 2)), d = std::stoi(m.substr(6, 2));
    const int h = std::stoi(m.substr(8, 2)), mi = std::stoi(m.substr(10, 2));
    int32_t day = 0;
    // "202612151000" splits into 2026, 12, 15, 10 and 00 and passes; "202612152400" fails on hour
    // 24.
    if (y >= 2000 && y <= 2099 && TryEncodeDay(y, mo, d, day) && h < 24 && mi < 60) return m;
  }
  ADD_FAILURE() << "VELMORA_DEMO_MOMENT is not a moment YYYYMMDDHHMM: " << m;
  return kDemoMoment;
}

// Slices by fixed position, which holds because DemoMoment returns twelve digits on every path.
void DemoClockSet() {
  const std::string m = DemoMoment();
  platform::SetFixedClock(EncodeDay(std::stoi(m.substr(0, 4)), std::stoi(m.substr(4, 2)), std::stoi(m.substr(6, 2))),
                          std::stoi(m.substr(8, 2)), std::stoi(m.substr(10, 2)));
}

std::string DemoToolCommand(const std::string& folder) {
  std::string command = VELMORA_BUILD_DIR;
  // The quotes keep a folder name with spaces one argument; only standard output is dropped, so
  // the tool's errors still show.
  command.append("/velmora_demo '").append(folder).append("' ").append(DemoMoment()).append(" > /dev/null");
  return command;
}

namespace {
// The demo folders this process made, one a moment, removed when it ends.
struct MadeDemos {
  std::map<std::string, std::string> byMoment;
  ~MadeDemos() {
    for (const auto& [moment, folder] : byMoment) {
      std::error_code ec;
      // The stored path ends in /demo, so its parent is the mkdtemp folder, which goes as a whole.
      std::filesystem::remove_all(std::filesystem::path(folder).parent_path(), ec);
    }
  }
};

// The demo folder of the moment, made by the demo tool the first time it is
// asked for in this process ("" when the tool failed).
std::string MadeDemo(const std::string& moment) {
  // Being static, it lives until the process exits, and its destructor cleans up then.
  static MadeDemos made;
  auto at = made.byMoment.find(moment);
  if (at != made.byMoment.end()) return at->second;
  std::string base = std::filesystem::temp_directory_path().string() + "/velmora-demo-XXXXXX";
  if (::mkdtemp(base.data()) == nullptr) return "";
  const std::string folder = base + "/demo";
  // A failed run is not remembered, so the next request tries the tool again.
  if (std::system(DemoToolCommand(folder).c_str()) != 0) {
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    return "";
  }
  made.byMoment[moment] = folder;
  return folder;
}
}  // namespace

void DemoFolderMake(const std::string& folder) {
  const std::string made = MadeDemo(DemoMoment());
  ASSERT_FALSE(made.empty()) << "the demo tool failed: " << DemoToolCommand(folder);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::filesystem::copy(made, folder,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        ec);
  ASSERT_FALSE(ec) << "copying the demo folder into " << folder << ": " << ec.message();
}

void DemoFolderEnter(const std::string& folder, QString* oldDir) {
  DemoClockSet();
  DemoFolderMake(folder);
  // Must be read before the change of folder below.
  if (oldDir) *oldDir = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(folder));
}

void DemoTitleRead(ScriptedDialogs& dialogs) {
  dialogs.AllowUnexpected(true);
  // Queued before the form is created, so that the first question gets Yes; AllowUnexpected only
  // serves questions met with an empty queue.
  dialogs.Yes();  // the first-install confirmation
  new TVelmoraForm;
  // The form is reached through this global, so the test stops here if it is not set.
  ASSERT_TRUE(VelmoraForm);
  VelmoraForm->KabukaShutokuClick();
  ASSERT_TRUE(KabuGetForm);
  KabuGetForm->HiasiKabukaLoadClick();
  KabuGetForm->EscKabukaGetClick();
  QApplication::processEvents();
}

void DemoSpreadChartOpen() {
  // Set before the click, so that the menu handler already runs in this mode.
  AppMode = 1;
  ASSERT_TRUE(VelmoraForm);
  VelmoraForm->MenuSayaChartDirectClick();
  QApplication::processEvents();
  ASSERT_TRUE(SayaChartForm);
}

}  // namespace velmora_test
