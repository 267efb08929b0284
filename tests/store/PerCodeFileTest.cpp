// The run that builds a per-code file, seen through its two users.
#include <functional>
#include <string>
#include <vector>

#include "StoreFixture.h"
#include "RecordingCanvas.h"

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
    velmora_test::RecordingCanvas canvas(1201, 901);
    StopAfter pump(3);
    platform::SetEventPump(&pump);
    c.build(&canvas);
    platform::SetEventPump(nullptr);
    // 1201 x 901: x = 550.5 -> 550 and 600.5 -> 600 (to even), y = 135.15 -> 135
    const std::vector<velmora_test::RecordingCanvas::Text> expected = {
        {550, 135, "ファイル構造を作成しています"},
        {550, 155, c.label},
        {600, 185, "1001"},
        {600, 185, "1002"},
        {600, 185, "1003"},
        {600, 185, "1004"},
    };
    EXPECT_EQ(canvas.texts, expected);
    EXPECT_EQ(RunFlag, 0);
  }
}
