// The spread chart and the pair list window write only what they show. The
// chart draws pair 1 of 鞘基本 (1301/1338) and the entry form stands beside
// it; something moves the pair in hand or the list underneath (the chart's
// ↓ and ↑ and its ring, a pair deleted, a click in the pair list window, a
// sort, another list opened, another data folder), and then one of the
// windows writes. The write goes to the pair or the list the window shows,
// or it is refused naming it; the pair-list files, read back from disk, hold
// nothing else.
#include "ShikakeDemoFixture.h"

#include <algorithm>
#include <functional>

#include "lists/ListClick.h"
#include "lists/MeigaraList.h"
#include "pairs/SayaChartCmd.h"

using namespace shikake_demo;

namespace {

std::string PairText(int32_t code) { return std::to_string(code / 10000) + "-" + std::to_string(code % 10000); }

std::vector<int32_t> Codes(const std::vector<SayaPairRecordType>& pairs) {
  std::vector<int32_t> out;
  for (const auto& p : pairs) out.push_back(p.PairCode);
  return out;
}

}  // namespace

// The chart's pair writes (G: the aim of the entry turned, A: the legs
// swapped) go to the pair it draws: the pair it drew after the mover, or pair
// 1 at the row the sort moved it to. Another folder in use refuses them.
TEST_F(ShikakeDemo, TheSpreadChartWritesOnlyThePairItDraws) {
  const std::string home = DataFolder;
  velmora_test::TempDir other;
  const struct {
    const char* what;
    std::function<void()> move;
    std::string named;    // what a refusal names ("" the write goes through)
    bool writes = false;  // the mover writes the list itself
  } movers[] = {
      {"nothing", [] {}, ""},
      {"↓ on the spread chart", [&] { ChartKey(platform::VK_DOWN); }, ""},
      {"↑ on the spread chart", [&] { ChartKey(platform::VK_UP); }, ""},
      {"Del on the spread chart: pair 1 deleted",
       [&] {
         dialogs_.Yes().Yes();
         ChartKey(platform::VK_DELETE);
       },
       "", true},
      {"Shift+↓ through the ring to 鞘保有", [&] { ChartKey(platform::VK_DOWN, platform::ssShift); }, ""},
      {"a click on row 4 of the pair list window",
       [&] {
         ListWindow();
         ListClick(0, 4);
       },
       ""},
      {"銘柄A順 in the pair list window",
       [&] {
         ListWindow();
         ListMenu("SortA");
       },
       "", true},
      {"鞘保有 opened from outside the chart", [&] { OpenList("鞘保有"); }, ""},
      {"another data folder in use", [&] { SetDataFolder(other.path()); }, home},
  };
  const struct {
    const char* what;
    int key;
    uint8_t flags;  // the bits of the pair's Flags the write turns
  } writes[] = {{"G 仕掛逆転", 'G', 2}, {"A 銘柄入替", 'A', 1 | 2 | 4}};

  for (const auto& m : movers)
    for (const auto& w : writes) {
      SCOPED_TRACE(std::string(m.what) + " / " + w.what);
      const FolderBack back(home);
      ASSERT_NO_FATAL_FAILURE(Restart({{"鞘保有", HeldPairs(kihon_)}}));
      const std::string paths[] = {ListPath("鞘基本"), ListPath("鞘保有")};
      const std::vector<SayaPairRecordType> atStart[] = {OnDiskAt(paths[0]), OnDiskAt(paths[1])};
      m.move();
      ASSERT_TRUE(SayaChartForm);
      const int l = SayaListName == "鞘保有" ? 1 : 0;
      const int32_t row = CurSayaIndex;
      const SayaPairRecordType drawn = SayaListTable[row];
      const std::vector<SayaPairRecordType> before[] = {OnDiskAt(paths[0]), OnDiskAt(paths[1])};
      if (!m.writes) {
        for (int k = 0; k < 2; ++k) EXPECT_TRUE(SameRecords(atStart[k], before[k])) << "the mover wrote list " << k;
      }
      dialogs_.Clear();
      ChartKey(w.key);
      const std::vector<SayaPairRecordType> after[] = {OnDiskAt(paths[0]), OnDiskAt(paths[1])};
      if (!m.named.empty()) {
        EXPECT_TRUE(dialogs_.Saw(m.named)) << testing::PrintToString(dialogs_.Texts());
        EXPECT_TRUE(dialogs_.Saw("書き込みませんでした")) << testing::PrintToString(dialogs_.Texts());
        for (int k = 0; k < 2; ++k) EXPECT_TRUE(SameRecords(before[k], after[k])) << k;
        continue;
      }
      // the pair drawn, wherever the mover left it: pair 1 when only the rows moved
      if (std::string(m.what) == "銘柄A順 in the pair list window") {
        EXPECT_EQ(kFirst, drawn.PairCode);
      }
      ASSERT_LE(size_t(row), after[l].size());
      const SayaPairRecordType saved = after[l][size_t(row) - 1];
      EXPECT_EQ(drawn.PairCode, saved.PairCode);
      EXPECT_EQ(uint8_t(drawn.Flags ^ w.flags), saved.Flags);
      EXPECT_EQ(drawn.ShikakeDate, saved.ShikakeDate);
      for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(before[k].size(), after[k].size());
        for (size_t i = 0; i < before[k].size(); ++i)
          if (!(k == l && int32_t(i) + 1 == row)) {
            EXPECT_TRUE(SameRecord(before[k][i], after[k][i])) << k << " " << i;
          }
      }
    }
}

// The pair list window (LL on the chart, on 鞘基本) writes the list it shows:
// its sort writes that list whole, its cell commands the pair its row shows.
// Another list in hand or another folder refuses both, naming the list; rows
// reordered or closed up under the window by the chart's own sort or a pair
// deleted on the chart refuse a cell, naming the pair the row shows, while a
// sort of the whole list still goes.
TEST_F(ShikakeDemo, ThePairListWindowWritesOnlyTheListItShows) {
  const std::string home = DataFolder;
  velmora_test::TempDir other;
  const struct {
    const char* what;
    std::function<void()> move;
    std::string listNamed;  // what a refusal of the sort names ("" it goes through)
    std::string rowNamed;   // what a refusal of the cell names
    bool asks = true;       // the cell asks for the number before the write is refused
    bool writes = false;    // the mover writes the list itself
  } movers[] = {
      {"nothing", [] {}, "", ""},
      {"↓ on the spread chart", [&] { ChartKey(platform::VK_DOWN); }, "", ""},
      {"鞘削除 in the spread chart's menu: pair 1 deleted",
       [&] {
         dialogs_.Yes().Yes();
         EXPECT_TRUE(SayaChartCommandDo("SayaPairDel"));
       },
       "", "the row", false, true},
      {"鞘番号順 on the spread chart", [] { EXPECT_TRUE(SayaChartCommandDo("SortBySayaNbrClick")); }, "", "the row",
       false},
      {"Shift+↓ through the ring to 鞘保有", [&] { ChartKey(platform::VK_DOWN, platform::ssShift); }, "鞘基本",
       "鞘基本", false},
      {"鞘保有 opened from outside the chart", [&] { OpenList("鞘保有"); }, "鞘基本", "鞘基本", false},
      {"another data folder in use", [&] { SetDataFolder(other.path()); }, home, home},
  };
  enum class Write { Sort, Cell };
  const struct {
    const char* what;
    Write write;
  } writes[] = {{"銘柄A順", Write::Sort}, {"a position number typed into row 4", Write::Cell}};

  for (const auto& m : movers)
    for (const auto& w : writes) {
      SCOPED_TRACE(std::string(m.what) + " / " + w.what);
      const FolderBack back(home);
      ASSERT_NO_FATAL_FAILURE(Restart({{"鞘保有", HeldPairs(kihon_)}}));
      ListWindow();
      const std::string paths[] = {ListPath("鞘基本"), ListPath("鞘保有")};
      const std::vector<SayaPairRecordType> atStart[] = {OnDiskAt(paths[0]), OnDiskAt(paths[1])};
      const int32_t rowShown = std::stoi(MeigaraGrid.Cell(2, 4));  // the pair row 4 shows
      ASSERT_EQ(kihon_[3].PairCode, rowShown);
      m.move();
      const std::vector<SayaPairRecordType> before[] = {OnDiskAt(paths[0]), OnDiskAt(paths[1])};
      if (!m.writes) {
        for (int k = 0; k < 2; ++k) EXPECT_TRUE(SameRecords(atStart[k], before[k])) << "the mover wrote list " << k;
      }
      const std::string named = w.write == Write::Sort    ? m.listNamed
                                : m.rowNamed == "the row" ? PairText(rowShown)
                                                          : m.rowNamed;
      dialogs_.Clear();
      if (w.write == Write::Sort) {
        ListMenu("SortA");
      } else {
        if (m.asks) dialogs_.Input("24007");
        ASSERT_TRUE(MeigaraListForm);
        MeigaraListForm->MeigaraGridMouseUp(1, 4, ClickCtrl);
        QApplication::processEvents();
      }
      const std::vector<SayaPairRecordType> after[] = {OnDiskAt(paths[0]), OnDiskAt(paths[1])};
      EXPECT_TRUE(SameRecords(before[1], after[1])) << "鞘保有 written";
      if (!named.empty()) {
        EXPECT_TRUE(dialogs_.Saw(named)) << testing::PrintToString(dialogs_.Texts());
        EXPECT_TRUE(SameRecords(before[0], after[0]));
        continue;
      }
      if (w.write == Write::Sort) {
        // the same pairs, in the order the list in hand now has
        std::vector<int32_t> was = Codes(before[0]), now = Codes(after[0]);
        std::sort(was.begin(), was.end());
        std::sort(now.begin(), now.end());
        EXPECT_EQ(was, now);
        for (int32_t i = 1; i <= SayaListCount; ++i)
          EXPECT_EQ(SayaListTable[i].PairCode, after[0][size_t(i) - 1].PairCode);
        continue;
      }
      // the pair row 4 shows takes the number; every other pair as it was
      ASSERT_EQ(before[0].size(), after[0].size());
      for (size_t i = 0; i < after[0].size(); ++i) {
        if (after[0][i].PairCode == rowShown) {
          EXPECT_EQ(24007, after[0][i].TamaNo);
          continue;
        }
        EXPECT_TRUE(SameRecord(before[0][i], after[0][i])) << i;
      }
    }
}
