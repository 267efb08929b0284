// The entry form's key table: which row answers a key in which shift state,
// face and tab, and the cycles of its band and layout keys.
#include <gtest/gtest.h>

#include <string>

#include "pairs/SayaShikakeKey.h"
#include "platform/VirtualKeys.h"

namespace {

using platform::ssAlt;
using platform::ssCtrl;
using platform::ssShift;

std::string RowOf(int key, uint8_t shift, int32_t face = 0, int32_t tab = 1) {
  const ShikakeKeyRow* row = ShikakeKeyFind(key, ShikakeKeyAt{shift, face, tab});
  if (!row) return "(none)";
  return row->Name.empty() ? "(nothing)" : row->Name;
}

TEST(ShikakeKeys, EachKeyFindsTheRowOfItsStateFaceAndTab) {
  const struct {
    int key;
    uint8_t shift;
    int32_t face, tab;
    const char* row;
  } cases[] = {
      {platform::VK_CONVERT, ssCtrl, 0, 1, "SayaBunkatsuToggle"},
      {platform::VK_CONVERT, ssShift, 0, 1, "(nothing)"},
      {platform::VK_CONVERT, ssAlt, 0, 1, "(nothing)"},
      {platform::VK_CONVERT, ssShift | ssCtrl, 0, 1, "(nothing)"},
      {platform::VK_CONVERT, 0, 0, 1, "SayaHoukouToggle"},
      {platform::VK_PROCESSKEY, 0, 0, 1, "SayaHoukouToggle"},
      {platform::VK_SPACE, 0, 0, 0, "ShikakeLastRelease"},
      {platform::VK_UP, ssShift, 0, 1, "(none)"},
      {platform::VK_DOWN, ssCtrl, 0, 1, "(none)"},
      {platform::VK_DOWN, ssAlt, 0, 1, "SayaNextDisp"},
      {platform::VK_DELETE, 0, 0, 0, "SayaPairDel"},
      {platform::VK_DELETE, 0, 0, 1, "(none)"},
      {platform::VK_DELETE, ssShift, 0, 0, "(none)"},
      {'7', 0, 0, 1, "SayaCodeKeyIn"},
      {platform::VK_NUMPAD0 + 3, 0, 0, 1, "SayaCodeKeyIn"},
      {'7', ssShift, 0, 1, "(none)"},
      {'A', 0, 0, 1, "SayaABHanten"},
      {'A', ssShift, 0, 1, "(none)"},
      {'B', ssShift, 0, 1, "ShikakeBollingerKikan"},
      {'B', ssCtrl, 0, 1, "SayaChartReload"},
      {'B', ssAlt, 0, 1, "ShikakeBollingerSigma"},
      {'D', 0, 1, 1, "(none)"},
      {'E', ssShift, 0, 1, "ShikakeExitDateClear"},
      {'E', ssCtrl, 0, 1, "ShikakeReverseAsked"},
      {'K', 0, 1, 1, "(none)"},
      {'N', 0, 0, 1, "ShikakeRelease"},
      {'N', 0, 1, 1, "SayaShikakeTabDisp"},
      {'N', ssShift, 0, 1, "(none)"},
      {'T', 0, 0, 1, "SayaTeisuDisp"},
      {'T', 0, 1, 1, "ShikakeRelease"},
      {platform::VK_OEM_3, 0, 0, 1, "ShikakeHeldSave"},
      {platform::VK_OEM_3, 0, 1, 1, "SayaShikakeTabDisp"},
      {'Z', 0, 0, 1, "(nothing)"},
      {platform::VK_F3, 0, 0, 1, "(none)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.row, RowOf(c.key, c.shift, c.face, c.tab))
        << "key " << c.key << " shift " << int(c.shift) << " face " << c.face << " tab " << c.tab;
}

// Each key that changes or posts the pair runs only on the form's own pair;
// the keys that choose what is shown do not wait for it.
TEST(ShikakeKeys, OnlyThePairKeysWaitForTheFormsPair) {
  for (int key : {int(platform::VK_SPACE), int('A'), int('D'), int('E'), int('F'), int('G'), int('H'),
                  int(platform::VK_OEM_MINUS)}) {
    const ShikakeKeyRow* row = ShikakeKeyFind(key, ShikakeKeyAt{0, 0, 0});
    ASSERT_TRUE(row) << key;
    EXPECT_TRUE(row->ChangesPair) << key;
  }
  for (int key : {int(platform::VK_UP), int(platform::VK_DOWN), int(platform::VK_LEFT), int('1'), int('O'), int('I'),
                  int('Q')}) {
    const ShikakeKeyRow* row = ShikakeKeyFind(key, ShikakeKeyAt{0, 0, 0});
    ASSERT_TRUE(row) << key;
    EXPECT_FALSE(row->ChangesPair) << key;
  }
}

TEST(ShikakeKeys, TheBandAndLayoutCycles) {
  // σ lines: none -> 1σ -> 1σ2σ -> 2σ -> none, the periods kept
  const uint8_t sigma[][2] = {{0x04, 0x14}, {0x14, 0x34}, {0x34, 0x24}, {0x24, 0x04}};
  for (const auto& s : sigma) EXPECT_EQ(s[1], ShikakeBollingerSigmaStep(s[0]).next) << int(s[0]);
  EXPECT_STREQ("ボリンジャー線非表示", ShikakeBollingerSigmaStep(0x20).text);
  // periods: a σ line put on first; none -> short -> both -> long -> short
  const uint8_t kikan[][2] = {{0x00, 0x14}, {0x14, 0x1C}, {0x1C, 0x18}, {0x18, 0x14}, {0x24, 0x2C}};
  for (const auto& k : kikan) EXPECT_EQ(k[1], ShikakeBollingerKikanStep(k[0]).next) << int(k[0]);
  EXPECT_STREQ("ボリンジャー短期・長期線", ShikakeBollingerKikanStep(0x14).text);
  // layout: 0 -> 1 -> 3 -> 7 -> 1; other combinations and the higher bits stay
  const uint8_t layout[][2] = {{0, 1}, {1, 3}, {3, 7}, {7, 1}, {5, 5}, {2, 2}, {0x41, 0x43}};
  for (const auto& l : layout) EXPECT_EQ(l[1], ShikakeLayoutStep(l[0])) << int(l[0]);
}

}  // namespace
