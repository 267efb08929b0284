/*
 * Checks that window positions are stored in a file of 68-byte records, found again by window
 * name, and fitted to the screen on loading. Saving and loading both use the ScreenWidth and
 * ScreenHeight globals, so a test about fitting sets them before each call they matter to. Results
 * come back through Load as Bounds, compared whole.
 */
#include <vector>

#include "FileHelpers.h"
#include "StoreFixture.h"

namespace {
struct Bounds { int32_t h, w, left, top; };
bool operator==(const Bounds& a, const Bounds& b) { return a.h == b.h && a.w == b.w && a.left == b.left && a.top == b.top; }
std::ostream& operator<<(std::ostream& o, const Bounds& b) {
  return o << "{h " << b.h << " w " << b.w << " left " << b.left << " top " << b.top << "}";
}
// The given h and w are the default size, replaced by what the load returns. Left and top start at
// -1, so a load that leaves them unset fails the comparison.
Bounds Load(const std::string& key, int32_t h, int32_t w, bool* found = nullptr) {
  Bounds b{h, w, -1, -1};
  const platform::Result<bool> f = FormPositionLoad(key, b.h, b.w, b.left, b.top);
  EXPECT_TRUE(f) << f.status().Text();
  if (found) *found = f && f.Value();
  return b;
}
}  // namespace

TEST_F(StoreTest, FirstChartLoadGivesFixedBoundsAndStoresThem) {
  struct Case { int sw, sh; Bounds reloaded; };
  // The stored size is 1100 high and 1400 wide. On 800 by 600 both exceed the screen and become 80
  // percent of it, 480 and 640; on 1920 by 1080 only the height does, giving 864.
  for (auto c : std::vector<Case>{{800, 600, {480, 640, 300, 5}}, {1920, 1080, {864, 1400, 300, 5}}}) {
    if (platform::FileExists(FormPositionPath())) {
      EXPECT_TRUE(platform::DeleteFile(FormPositionPath()));
    }
    ScreenWidth = c.sw;
    ScreenHeight = c.sh;
    bool found = true;
    EXPECT_EQ(Load("チャート", 500, 700, &found), (Bounds{1100, 1400, 300, 0}));
    EXPECT_FALSE(found);
    EXPECT_EQ(platform::FileSize(FormPositionPath()), 68 * 2);
    // Stored as given; the next load fits them to the screen.
    EXPECT_EQ(Load("チャート", 500, 700, &found), c.reloaded);
    EXPECT_TRUE(found);
  }
}

TEST_F(StoreTest, WindowBoundsAreFittedToTheScreen) {
  ScreenWidth = 1920;
  ScreenHeight = 1080;
  struct Case { const char* what; Bounds saved; int sw, sh; Bounds want; };
  // A negative left is centred: (1920 - 800) / 2 = 560. A left past the right edge moves to 1280 *
  // 0.85 = 1088. A top past the bottom moves to 800 * 0.9 = 720, and the height shrinks to the
  // remaining 80. Oversize dimensions become 80 percent, rounded down: 1024 gives 819.
  std::vector<Case> cases = {
      {"inside the screen", {600, 800, 100, 50}, 1920, 1080, {600, 800, 100, 50}},
      {"top above the screen", {600, 800, 100, -20}, 1920, 1080, {600, 800, 100, 5}},
      {"left of the screen", {600, 800, -30, 50}, 1920, 1080, {600, 800, 560, 50}},
      // saved on a wider screen, loaded on a narrower one
      {"beyond the right edge", {600, 800, 1700, 50}, 1280, 1024, {600, 800, 1088, 50}},
      {"below the bottom", {600, 800, 100, 1000}, 1280, 800, {80, 800, 100, 720}},
      {"too tall and too wide", {1200, 1600, 0, 0}, 1280, 1024, {819, 1024, 0, 5}},
  };
  for (const auto& c : cases) {
    // The previous case left its loading screen set, and saving clamps against the current one.
    ScreenWidth = 1920;
    ScreenHeight = 1080;
    EXPECT_TRUE(FormPositionSave("玉帳", c.saved.h, c.saved.w, c.saved.left, c.saved.top));
    // Saving clamps only negative or off-screen edges; load the raw values back.
    FormPositionRecordType rec{};
    platform::RecordFile f(68);
    ASSERT_TRUE(f.Open(FormPositionPath()));
    // The key never changes, so its record stays number 1. Reading it whole keeps the key when
    // only the edges are replaced.
    ASSERT_TRUE(velmora_test::ReadRecord(f, 1, &rec));
    f.Close();
    rec.Top = c.saved.top;
    rec.Left = c.saved.left;
    ASSERT_TRUE(f.Open(FormPositionPath()));
    ASSERT_TRUE(f.Write(1, &rec));
    f.Close();
    ScreenWidth = c.sw;
    ScreenHeight = c.sh;
    bool found = false;
    Bounds got = Load("玉帳", 10, 10, &found);
    EXPECT_TRUE(found) << c.what;
    EXPECT_EQ(got, c.want) << c.what;
  }
}

TEST_F(StoreTest, UnknownKeyIsCentredAndTakesTheFirstFreeRecord) {
  ScreenWidth = 1600;
  ScreenHeight = 1000;
  EXPECT_TRUE(FormPositionSave("株価", 400, 500, 10, 20));
  EXPECT_TRUE(FormPositionSave("玉帳", 300, 300, 30, 40));
  EXPECT_TRUE(FormPositionSave("株価", 410, 510, 11, 21));  // overwrites its own record
  EXPECT_EQ(platform::FileSize(FormPositionPath()), 68 * 3);
  EXPECT_EQ(Load("株価", 1, 1), (Bounds{410, 510, 11, 21}));
  EXPECT_EQ(Load("玉帳", 1, 1), (Bounds{300, 300, 30, 40}));

  // A free record in the middle: a new key is centred and stored there.
  FormPositionRecordType rec{};
  platform::RecordFile f(68);
  ASSERT_TRUE(f.Open(FormPositionPath()));
  // Zeroing record 1 frees the place of 株価; 玉帳 stays in record 2.
  ASSERT_TRUE(f.Write(1, &rec));
  f.Close();
  bool found = true;
  // Centred: (1600 - 400) / 2 = 600 and (1000 - 200) / 2 = 400.
  EXPECT_EQ(Load("記帳", 200, 400, &found), (Bounds{200, 400, 600, 400}));
  EXPECT_FALSE(found);
  EXPECT_EQ(platform::FileSize(FormPositionPath()), 68 * 3);
  EXPECT_EQ(Load("記帳", 1, 1, &found), (Bounds{200, 400, 600, 400}));
  EXPECT_TRUE(found);
  // At the end of the file the given size is kept and the record appended.
  Bounds got = Load("ＯＲＤＥＲフオーム", 300, 200, &found);
  EXPECT_FALSE(found);
  EXPECT_EQ(got.h, 300);
  EXPECT_EQ(got.w, 200);
  EXPECT_EQ(platform::FileSize(FormPositionPath()), 68 * 4);
}

TEST_F(StoreTest, SaveClampsEdgesOffTheScreen) {
  ScreenWidth = 1000;
  ScreenHeight = 800;
  EXPECT_TRUE(FormPositionSave("鞘リスト", 300, 400, -5, -9));
  EXPECT_EQ(Load("鞘リスト", 1, 1), (Bounds{300, 400, 0, 5}));
  EXPECT_TRUE(FormPositionSave("鞘リスト", 300, 400, 1200, 900));
  // Pulled in until the whole window fits: 1000 - 400 = 600 and 800 - 300 = 500.
  EXPECT_EQ(Load("鞘リスト", 1, 1), (Bounds{300, 400, 600, 500}));
}

TEST_F(StoreTest, FailedWindowPositionSaveKeepsTheOldFile) {
  EXPECT_TRUE(FormPositionSave("株価", 400, 500, 10, 20));
  std::string before = Bytes(FormPositionPath());
  // Set only after the first save, because it makes the next atomic write fail.
  platform::FailNextAtomicWriteAfter(70);
  EXPECT_FALSE(FormPositionSave("玉帳", 300, 300, 30, 40));
  EXPECT_EQ(Bytes(FormPositionPath()), before);
  EXPECT_EQ(Load("株価", 1, 1), (Bounds{400, 500, 10, 20}));
}
