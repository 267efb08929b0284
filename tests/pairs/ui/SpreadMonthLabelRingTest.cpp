// The month labels of the spread chart's date axis on the screen: each keeps
// a ring of the chart's ground round its letters, as the printed pages keep
// one of white, so that no indicator line of the pane under the axis (RCI,
// the averages) touches a digit. Every demo pair, looked at in the image the
// window shows: every pixel within the ring of a label's letters that is
// not one of its letters is ground.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QRect>

#include <map>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "DemoStart.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "TextProbe.h"
#include "WindowsRelease.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "chart/ChartLin.h"
#include "pairs/SayaDraw.h"
#include "pairs/SayaGeometry.h"
#include "pairs/ui/SayaChartForm.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtCanvas.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

namespace {

using velmora_test::TextProbe;

// The probe, noting the font each text was written in.
class FontProbe : public TextProbe {
 public:
  using TextProbe::TextProbe;
  struct Font {
    std::string name;
    int points = 0, ppi = 0;
  };
  std::map<std::tuple<int, int, std::string>, Font> fonts;
  void TextOut(int x, int y, const std::string& utf8) override {
    fonts[{x, y, utf8}] = {FontName(), FontSize(), PixelsPerInch()};
    TextProbe::TextOut(x, y, utf8);
  }
};

bool AxisMonthLabel(const TextProbe::Box& b) {
  static const std::regex month(R"(^\d{1,2}(/\d{1,2})?$)");
  return std::regex_match(b.text, month) && (b.top == SayaPaneBottom || b.top == ChartBottom);
}

// A line for each pixel run within `ring` of the letters of `b` that is
// neither a letter nor the ground (none when the ring is whole).
std::string RingFault(const QImage& shown, const TextProbe::Box& b, const FontProbe::Font& font, int ring,
                      QRgb ground) {
  const int pad = b.bottom - b.top;
  platform::QtCanvas alone(b.right - b.left + 2 * pad, b.bottom - b.top + 2 * pad, platform::clWhite);
  alone.SetPixelsPerInch(font.ppi);
  alone.SetFontName(font.name);
  alone.SetFontSize(font.points);
  alone.SetBrushStyle(platform::BrushStyle::Clear);
  alone.TextOut(pad, pad, b.text);
  const QImage& glyphs = alone.Image();
  auto letter = [&](int x, int y) {
    const int gx = x - b.left + pad, gy = y - b.top + pad;
    return glyphs.valid(gx, gy) && (glyphs.pixel(gx, gy) & 0xFFFFFFu) != 0xFFFFFFu;
  };
  QRect ink;
  for (int y = 0; y < glyphs.height(); ++y)
    for (int x = 0; x < glyphs.width(); ++x)
      if ((glyphs.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) ink |= QRect(x + b.left - pad, y + b.top - pad, 1, 1);
  const std::string what = "「" + b.text + "」 at " + std::to_string(b.left) + "," + std::to_string(b.top);
  if (ink.isEmpty()) return what + ": no letters";
  int n = 0;
  QPoint first;
  const QRect around = ink.adjusted(-ring, -ring, ring, ring) & shown.rect();
  for (int y = around.top(); y <= around.bottom(); ++y)
    for (int x = around.left(); x <= around.right(); ++x) {
      if (letter(x, y)) continue;
      // within the ring of a letter pixel
      bool near = false;
      for (int dy = -ring; dy <= ring && !near; ++dy)
        for (int dx = -ring; dx <= ring && !near; ++dx) near = letter(x + dx, y + dy);
      if (!near || (shown.pixel(x, y) & 0xFFFFFFu) == (ground & 0xFFFFFFu)) continue;
      if (n++ == 0) first = QPoint(x, y);
    }
  if (n == 0) return "";
  return what + ": " + std::to_string(n) + " pixels of something drawn within " + std::to_string(ring) +
         " of its letters (the first at " + std::to_string(first.x()) + "," + std::to_string(first.y()) + ")";
}

class SpreadMonthLabelRing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderEnter(dir_.path() + "/", &oldDir_));
    RegisterAllWindows();
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoTitleRead(dialogs_));
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    QDir::setCurrent(oldDir_);
  }
  velmora_test::TempDir dir_;
  QString oldDir_;
  velmora_test::ScriptedDialogs dialogs_;
};

TEST_F(SpreadMonthLabelRing, NoLineComesNearTheLettersOfAMonthLabel) {
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
  platform::QtCanvas& canvas = SayaChartForm->Surface()->Canvas();
  int looked = 0;
  for (int pair = 1; pair <= SayaListCount; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    FontProbe probe(canvas);
    const auto keep = SayaChartLink.Canvas;
    SayaChartLink.Canvas = [&probe]() -> platform::Canvas* { return &probe; };
    SayaChartDraw();
    SayaChartLink.Canvas = keep;
    const QImage shown = canvas.Image();
    if (pair == 1) shown.save(QString::fromStdString(velmora_test::OutputDir() + "/spread-month-label-rings.png"));
    const QRgb ground = platform::ToQColor(TeisuRec.GamenColor).rgb();
    int labels = 0;
    for (const TextProbe::Box& b : probe.texts) {
      if (!AxisMonthLabel(b)) continue;
      ++labels;
      const auto font = probe.fonts.find({b.left, b.top, b.text});
      ASSERT_NE(font, probe.fonts.end()) << b.text;
      const int ring = std::max(1, (b.bottom - b.top) / 8);
      const std::string fault = RingFault(shown, b, font->second, ring, ground);
      if (!fault.empty()) ADD_FAILURE() << fault;
    }
    EXPECT_GT(labels, 0) << "no month label drawn";
    looked += labels;
    auto down = platform::VkToQKeyEvent(platform::VK_DOWN, 0, QEvent::KeyPress);
    QApplication::sendEvent(SayaChartForm->Surface(), down.get());
    auto up = platform::VkToQKeyEvent(platform::VK_DOWN, 0, QEvent::KeyRelease);
    QApplication::sendEvent(SayaChartForm->Surface(), up.get());
    QApplication::processEvents();
  }
  EXPECT_GT(looked, 5);
}

}  // namespace
