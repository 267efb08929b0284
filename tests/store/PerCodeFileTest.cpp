// The run that builds a per-code file, seen through its two users.
#include <functional>
#include <string>
#include <vector>

#include "StoreFixture.h"
#include "platform/QtCanvas.h"

namespace {
struct Shown {
  int x, y;
  std::string text;
  bool operator==(const Shown&) const = default;
};

struct RecordingCanvas : platform::QtCanvas {
  std::vector<Shown> shown;
  RecordingCanvas() : platform::QtCanvas(1201, 901) {}
  void TextOut(int x, int y, const std::string& s) override {
    shown.push_back({x, y, s});
    platform::QtCanvas::TextOut(x, y, s);
  }
};
}  // namespace

TEST_F(StoreTest, NewPerCodeFilesShowTheirLabelAndCountTheCodes) {
  struct Case {
    const char* name;
    std::function<void(platform::Canvas*)> build;
    std::string label;
  } cases[] = {
      {"free lines", FreeLineFileCreate, "任意線データーＦｉｌｅの作成。　　　　　　"},
      {"trades", BaibaiFileMake, "売買データーＦｉｌｅの作成。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingCanvas canvas;
    StopAfter pump(3);
    platform::SetEventPump(&pump);
    c.build(&canvas);
    platform::SetEventPump(nullptr);
    // 1201 x 901: x = 550.5 -> 550 and 600.5 -> 600 (to even), y = 135.15 -> 135
    const std::vector<Shown> expected = {
        {550, 135, "ファイル構造を作成しています"},
        {550, 155, c.label},
        {600, 185, "1001"},
        {600, 185, "1002"},
        {600, 185, "1003"},
        {600, 185, "1004"},
    };
    EXPECT_EQ(canvas.shown, expected);
    EXPECT_EQ(RunFlag, 0);
  }
}
