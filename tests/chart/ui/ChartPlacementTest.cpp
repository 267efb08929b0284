// The chart window on a small screen: its default bounds and bounds stored on
// a larger screen both open inside the free area, title bar included; the key
// map's buttons show their captions whole.
#include "ChartFixture.h"

#include <QApplication>
#include <QPushButton>

#include "LayoutProbe.h"
#include "WindowsRelease.h"
#include "chart/ui/Dremalt.h"
#include "lists/ui/KeyBdAlfForm.h"
#include "platform/Files.h"
#include "platform/ui/QtApplication.h"
#include "platform/ui/WindowPlace.h"
#include "store/FormPosIO.h"

namespace chart_test {
namespace {

// Replaces the real screen with a fixed one for each test. The tests open a window, let Qt settle
// it and compare its outer frame with kArea, so the result does not depend on the machine's
// monitor.
class ChartPlacement : public ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    ChartCanvas = nullptr;
    ChartReturnTo = OpenerTag::RtDaylyKabuka;
    TeisuFilePath = dir_ / "定数List141129.Dat";
    EXPECT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
    SetScreenSizeForTest({1366, 768});
    platform::SetAvailableAreaForTest(kArea);
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    SetScreenSizeForTest({});
    platform::SetAvailableAreaForTest({});
    ChartTest::TearDown();
  }
  std::string Where() const {
    // frameGeometry counts the window frame and title bar, which geometry() would leave out.
    const QRect g = DremaltForm->frameGeometry();
    return std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
           std::to_string(g.height());
  }
  // The missing 40 pixels of height (768 - 728) are at the bottom, as the area starts at 0,0.
  const QRect kArea{0, 0, 1366, 728};  // a 1366 x 768 screen less its task bar
};

TEST_F(ChartPlacement, FirstOpeningFitsA1366By768Screen) {
  ChartDisp();
  ASSERT_TRUE(DremaltForm);
  DremaltForm->show();
  QApplication::processEvents();
  EXPECT_TRUE(kArea.contains(DremaltForm->frameGeometry())) << Where();
  // QRect::bottom() is top + height - 1, so both sides must be 727 here.
  EXPECT_EQ(DremaltForm->frameGeometry().bottom(), kArea.bottom()) << Where();  // as high as the area allows
}

TEST_F(ChartPlacement, BoundsStoredOnALargerScreenAreFitted) {
  // The fields follow the argument order of FormPositionSave: height and width before left and
  // top. The second case would end at 900 + 1000 = 1900, 534 pixels past the screen width.
  const struct {
    const char* what;
    int32_t height, width, left, top;
  } cases[] = {{"wider and higher than the screen", 1050, 1700, 300, 10},
               {"off the right edge", 700, 1000, 900, 40},
               {"title bar above the screen", 600, 900, 100, -30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(FormPositionSave("チャート", c.height, c.width, c.left, c.top));
    ChartDisp();
    ASSERT_TRUE(DremaltForm);
    DremaltForm->show();
    QApplication::processEvents();
    EXPECT_TRUE(kArea.contains(DremaltForm->frameGeometry())) << Where();
    // The window goes before the next round, so that each case opens a new one from its own stored
    // bounds.
    delete DremaltForm.data();
    QApplication::processEvents();
  }
}

TEST_F(ChartPlacement, KeyMapButtonsShowTheirCaptionsWhole) {
  KeyRefAlfabtOpenWindow();
  ASSERT_TRUE(KeyRefAlfabt);
  KeyRefAlfabt->show();
  // Each name is the button clicked after the checks, so the window is also measured as it first
  // opens.
  for (const char* next : {"ButtonNrmlToShift", "ButtonShiftToCntrl", ""}) {
    const std::vector<std::string> faults = velmora_test::LayoutFaults(KeyRefAlfabt);
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << all;
    EXPECT_TRUE(kArea.contains(KeyRefAlfabt->frameGeometry()));
    if (*next) KeyRefAlfabt->Button(next)->click();
  }
}

}  // namespace
}  // namespace chart_test
