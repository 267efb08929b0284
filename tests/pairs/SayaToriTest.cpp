// The launcher's core: the eligible view filled from the current list, header
// sorts that turn on the second click, the category cell marking and
// unmarking in the master list (a failed save changes nothing), F5 in both
// views, the combination view's sorts and refills, and the eligibility run
// as the panel starts it: a refused run changes no mark and no list. Its
// clicks, sorts, re-shows and runs leave the charts' stock and pair current.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "PairScreenStore.h"
#include "lists/ListMake.h"
#include "lists/MasterList.h"
#include "pairs/SayaTori.h"
#include "platform/Files.h"
#include "store/MeigaraDataIO.h"
#include "util/TextAdm.h"

namespace {

using namespace saya;
using pairscreen_test::Bytes;
using pairscreen_test::PairScreenStore;

TekikakuParams Loose() {
  TekikakuParams p;
  p.SwingMin = 1;
  p.RatioMin = 1.0;
  p.MarketMinOku = 0;
  p.VolumeMin = 0;
  p.UnitLimit = TekikakuUnitLimit(11);
  return p;
}

std::vector<int32_t> Column(int col, int first, int last) {
  std::vector<int32_t> v;
  for (int r = first; r <= last; ++r) v.push_back(std::stoi(Trim(DelComma(SayaToriState.Grid.Cell(col, r)))));
  return v;
}

TEST(SayaTori, EligibleViewSortsMarksAndShowsAgain) {
  PairScreenStore store(700);
  SayaTekikakuGridLayout();
  ASSERT_TRUE(SayaTekikakuRun(Loose()));
  SayaTekikakuGridDisp();
  const int32_t m = MeigaraCount;
  ASSERT_GT(m, 20);
  const TextGrid& g = SayaToriState.Grid;
  EXPECT_EQ(g.Cell(0, 0), "番号");
  EXPECT_EQ(g.Cell(11, 0), "単位売買額");
  // The market value in 億円 from the stock data file, as the run stored it.
  MeigaraData = {};
  ASSERT_TRUE(MeigaraDataLoad(MeigaraList[1].Code));
  EXPECT_EQ(g.Cell(10, 1), PadLeft(AddComma(std::to_string(JikaSogakuOku(MeigaraData))), 7) + "億円");
  // Codes ascend down the list: the first click sorts them descending, the next ascending.
  ASSERT_TRUE(SayaToriGridClick(1, 0));
  std::vector<int32_t> codes = Column(1, 1, m);
  EXPECT_TRUE(std::is_sorted(codes.rbegin(), codes.rend()));
  EXPECT_EQ(MeigaraList[1].Code, codes[0]);
  ASSERT_TRUE(SayaToriGridClick(1, 0));
  codes = Column(1, 1, m);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  // Columns 0, 2 and 3 of the header do nothing.
  for (int col : {0, 2, 3}) {
    ASSERT_TRUE(SayaToriGridClick(col, 0));
    EXPECT_EQ(Column(1, 1, m), codes) << col;
  }
  // The category cell: unmark, then mark again, in the master list.
  const uint16_t code = MeigaraList[3].Code;
  auto masterMark = [&] {
    std::vector<MeigaraRecordType> saved(&MeigaraList[0], &MeigaraList[0] + MeigaraCount + 2);
    const int32_t count = MeigaraCount;
    EXPECT_TRUE(MeigaraListLoad());
    bool marked = false;
    for (int32_t i = 1; i <= MeigaraCount; ++i)
      if (MeigaraList[i].Code == code) marked = MeigaraList[i].SayaFlag & 1;
    std::copy(saved.begin(), saved.end(), &MeigaraList[0]);
    MeigaraCount = count;
    return marked;
  };
  EXPECT_TRUE(masterMark());
  ASSERT_TRUE(SayaToriGridClick(3, 3));
  EXPECT_EQ(g.Cell(3, 3), "適格解除");
  EXPECT_FALSE(MeigaraList[3].SayaFlag & 1);
  EXPECT_FALSE(masterMark());
  EXPECT_EQ(SayaToriState.TopRow, 3);
  // A failed save keeps the mark and the cell.
  platform::FailNextAtomicWriteAfter(0);
  EXPECT_FALSE(SayaToriGridClick(3, 3));
  platform::FailNextAtomicWriteAfter(-1);
  EXPECT_EQ(g.Cell(3, 3), "適格解除");
  EXPECT_FALSE(MeigaraList[3].SayaFlag & 1);
  ASSERT_TRUE(SayaToriGridClick(3, 3));
  EXPECT_EQ(g.Cell(3, 3), "鞘適格");
  EXPECT_TRUE(masterMark());
  // F5: the marked stocks become the current list; the grid stays.
  ASSERT_TRUE(SayaToriGridClick(3, 5));
  const std::string before = g.Cell(1, 5);
  ASSERT_TRUE(SayaToriRedisp());
  EXPECT_EQ(MeigaraCount, m - 1);
  EXPECT_EQ(g.Cell(1, 5), before);
  EXPECT_EQ(g.Cell(3, 5), "適格解除");
}

TEST(SayaTori, CombinationViewSortsAndRefills) {
  PairScreenStore store(360);
  ASSERT_TRUE(SayaTekikakuRun(Loose()));
  KumiawaseParams p;
  p.SwingTest = p.ValueRatioTest = p.RangeTest = false;
  p.UnitLimit = KumiawaseUnitLimit(11);
  KumiawaseLists lists;
  lists.first = std::vector<MeigaraRecordType>(&MeigaraList[1], &MeigaraList[1] + 12);
  SayaKumiawaseGridLayout();
  ASSERT_TRUE(SayaKumiawaseRun(p, lists));
  const int32_t n = SayaListCount;
  ASSERT_EQ(n, 66);
  SayaKumiawaseGridDisp();
  const TextGrid& g = SayaToriState.Grid;
  EXPECT_EQ(g.Cell(3, 0), "Un");
  EXPECT_EQ(g.Cell(3, 1), "it");
  EXPECT_EQ(Trim(g.Cell(1, 2)), std::to_string(SayaListTable[1].PairCode));
  EXPECT_EQ(g.Cell(2, 2), MeigaraList[1].Name.Get());
  EXPECT_EQ(g.Cell(12, 2), "  －");
  // Pair codes ascend: descending first, then ascending.
  ASSERT_TRUE(SayaToriGridClick(1, 1));
  std::vector<int32_t> codes = Column(1, 2, n + 1);
  EXPECT_TRUE(std::is_sorted(codes.rbegin(), codes.rend()));
  // A column without a key sorts by the previous keys: the order turns again.
  ASSERT_TRUE(SayaToriGridClick(14, 0));
  codes = Column(1, 2, n + 1);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  // Columns 17 and 18 only refill.
  SayaToriState.Grid.Set(2, 2, "x");
  ASSERT_TRUE(SayaToriGridClick(17, 0));
  EXPECT_EQ(Column(1, 2, n + 1), codes);
  EXPECT_NE(g.Cell(2, 2), "x");
  // Data rows do nothing.
  ASSERT_TRUE(SayaToriGridClick(1, 5));
  EXPECT_EQ(Column(1, 2, n + 1), codes);
  // F5 reloads the file (in its own order) and refills.
  ASSERT_TRUE(SayaToriGridClick(1, 0));
  ASSERT_TRUE(SayaToriRedisp());
  EXPECT_EQ(SayaListCount, n);
  codes = Column(1, 2, n + 1);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
}

TEST(SayaTori, ARefusedEligibilityRunChangesNoMarkNoListAndNoScratchPath) {
  PairScreenStore store(120);
  MeigaraList[50].SayaFlag = 1;
  ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  const std::string master = Bytes(MeigaraListPath());
  TempDatPath = "kept";
  TekikakuParams none = Loose();
  none.Universe = 0;
  TekikakuParams rate = Loose();
  rate.SwingRate = 250;
  for (const TekikakuParams& p : {none, rate}) {
    EXPECT_FALSE(SayaTekikakuExecute(p, 0));
    EXPECT_EQ(Bytes(MeigaraListPath()), master);
    EXPECT_EQ(MeigaraCount, 120);
    EXPECT_EQ(TempDatPath, "kept");
  }
  EXPECT_EQ(SayaTekikakuExecute(none, 0).status().Message(), "上場市場の指定をして下さい");
}

// The master's own record of a code.
MeigaraRecordType MasterRecord(uint16_t code) {
  MasterListImage img;
  EXPECT_TRUE(img.Load());
  MeigaraRecordType r{};
  int64_t recNo = 0;
  EXPECT_TRUE(img.Find(code, r, recNo)) << code;
  return r;
}

TEST(SayaTori, AMarkClickChangesOnlyTheMarkBitOfTheMastersRecord) {
  PairScreenStore store(700);
  SayaTekikakuGridLayout();
  ASSERT_TRUE(SayaTekikakuRun(Loose()));
  SayaTekikakuGridDisp();
  ASSERT_GT(MeigaraCount, 5);
  const uint16_t code = MeigaraList[4].Code;
  // The list in hand carries the run's lowest volume and ratio in PBR / PnCR.
  ASSERT_NE(MeigaraList[4].PBR, 1.25f);
  const MeigaraRecordType marked = MasterRecord(code);
  ASSERT_TRUE(marked.SayaFlag & 1);
  const std::string before = Bytes(MeigaraListPath());
  ASSERT_TRUE(SayaToriGridClick(3, 4));
  MeigaraRecordType r = MasterRecord(code);
  EXPECT_FALSE(r.SayaFlag & 1);
  EXPECT_EQ(r.PBR, 1.25f);
  EXPECT_EQ(r.PnCR, 0.75f);
  r.SayaFlag = marked.SayaFlag;
  EXPECT_EQ(std::memcmp(&r, &marked, sizeof r), 0);
  ASSERT_TRUE(SayaToriGridClick(3, 4));
  r = MasterRecord(code);
  EXPECT_TRUE(r.SayaFlag & 1);
  EXPECT_EQ(r.PBR, 1.25f);
  EXPECT_EQ(r.PnCR, 0.75f);
  // Unmarked and marked again: the file is as it was, byte for byte.
  EXPECT_EQ(Bytes(MeigaraListPath()), before);
  // The list in hand keeps its screening figures and follows the mark.
  EXPECT_NE(MeigaraList[4].PBR, 1.25f);
  EXPECT_TRUE(MeigaraList[4].SayaFlag & 1);
}

// A row that shows no stock, or another one than it was filled for, and a
// click during a run change nothing. A row whose place in the list in hand
// another stock took since the grid was filled (another window sorted the
// list) marks the stock the row shows, the one it was filled for: never the
// stock the list holds at that place now.
TEST(SayaTori, ClicksOnRowsThatShowNoStockOrAnotherOneAndClicksDuringARunChangeNothing) {
  PairScreenStore store(700);
  SayaTekikakuGridLayout();
  ASSERT_TRUE(SayaTekikakuRun(Loose()));
  SayaTekikakuGridDisp();
  ASSERT_GT(MeigaraCount, 8);
  const std::string master = Bytes(MeigaraListPath());
  const std::vector<MeigaraRecordType> list(&MeigaraList[1], &MeigaraList[1] + MeigaraCount);
  TextGrid& g = SayaToriState.Grid;
  auto unchanged = [&](const char* what) {
    EXPECT_EQ(Bytes(MeigaraListPath()), master) << what;
    ASSERT_EQ(MeigaraCount, int32_t(list.size())) << what;
    for (int32_t i = 1; i <= MeigaraCount; ++i)
      ASSERT_EQ(std::memcmp(&MeigaraList[i], &list[size_t(i - 1)], sizeof(MeigaraRecordType)), 0) << what << " " << i;
  };
  // A row the grid shows empty.
  g.ClearRow(6);
  ASSERT_TRUE(SayaToriGridClick(3, 6));
  unchanged("empty row");
  EXPECT_EQ(g.Cell(3, 6), "");
  // A row that shows another stock than it was filled for.
  const std::string shown5 = g.Cell(1, 5);
  g.Set(1, 5, g.Cell(1, 7));
  ASSERT_TRUE(SayaToriGridClick(3, 5));
  unchanged("another stock");
  g.Set(1, 5, shown5);
  // Another stock at the row's place in the list in hand now.
  std::swap(MeigaraList[5], MeigaraList[7]);
  const MeigaraRecordType there = MasterRecord(MeigaraList[5].Code);
  ASSERT_TRUE(SayaToriGridClick(3, 5));
  EXPECT_NE(MasterRecord(list[4].Code).SayaFlag & 1, list[4].SayaFlag & 1) << "the stock the row shows";
  EXPECT_NE(MeigaraList[7].SayaFlag & 1, list[4].SayaFlag & 1);  // its entry in hand follows
  const MeigaraRecordType now = MasterRecord(MeigaraList[5].Code);
  EXPECT_EQ(std::memcmp(&now, &there, sizeof now), 0) << "the stock at that place now";
  ASSERT_TRUE(SayaToriGridClick(3, 5));  // and back
  std::swap(MeigaraList[5], MeigaraList[7]);
  unchanged("marked and back");
  // While a screening runs: no mark, no sort, no F5.
  SayaToriState.Running = true;
  ASSERT_TRUE(SayaToriGridClick(3, 3));
  ASSERT_TRUE(SayaToriGridClick(1, 0));
  ASSERT_TRUE(SayaToriGridClick(6, 0));
  ASSERT_TRUE(SayaToriRedisp());
  SayaToriState.Running = false;
  unchanged("running");
  EXPECT_EQ(g.Cell(3, 3), "");
  // After the run the same click marks again.
  ASSERT_TRUE(SayaToriGridClick(3, 3));
  EXPECT_EQ(g.Cell(3, 3), "適格解除");
  EXPECT_FALSE(MasterRecord(list[2].Code).SayaFlag & 1);
}

// A stock chart shows a stock of the current list; the launcher's clicks,
// sorts, F5 and eligibility run move the list's stocks or give another list,
// never the chart's stock: it stays current at its new place.
TEST(SayaTori, TheChartsStockStaysCurrent) {
  PairScreenStore store(700);
  SayaTekikakuGridLayout();
  ASSERT_TRUE(SayaTekikakuRun(Loose()));
  SayaTekikakuGridDisp();
  ASSERT_GT(MeigaraCount, 8);
  const struct {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"a click on another row", [] { ASSERT_TRUE(SayaToriGridClick(2, 7)); }},
      {"a click on another row's category cell", [] { ASSERT_TRUE(SayaToriGridClick(3, 7)); }},
      {"the code sort", [] { ASSERT_TRUE(SayaToriGridClick(1, 0)); }},
      {"the volume sort", [] { ASSERT_TRUE(SayaToriGridClick(9, 0)); }},
      {"F5 抽出再表示", [] { ASSERT_TRUE(SayaToriRedisp()); }},
      {"the eligibility run", [] { ASSERT_TRUE(SayaTekikakuExecute(Loose(), 0)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SayaTekikakuGridDisp();
    CurMeigaraIndex = 3;
    CurMeigaraCode = MeigaraList[3].Code;
    CurMeigaraSlot = MeigaraList[3].Slot;
    const int32_t code = CurMeigaraCode, slot = CurMeigaraSlot;
    ASSERT_NE(code, MeigaraList[7].Code);
    c.run();
    // at its place in the list, or none when the list no longer holds it
    // (the chart shows it by its code)
    if (CurMeigaraIndex != MeigaraNotFound) {
      ASSERT_GE(CurMeigaraIndex, 1);
      ASSERT_LE(CurMeigaraIndex, MeigaraCount);
      EXPECT_EQ(code, MeigaraList[CurMeigaraIndex].Code);
    }
    EXPECT_EQ(code, CurMeigaraCode);
    EXPECT_EQ(slot, CurMeigaraSlot);
  }
}

// The spread chart shows a pair of the loaded list; the combination view's
// sorts move the pairs, and the chart's pair stays current at its new row.
// A click on a pair's row leaves the current stock alone.
TEST(SayaTori, TheCombinationSortsKeepTheChartsPair) {
  PairScreenStore store(360);
  ASSERT_TRUE(SayaTekikakuRun(Loose()));
  KumiawaseParams p;
  p.SwingTest = p.ValueRatioTest = p.RangeTest = false;
  p.UnitLimit = KumiawaseUnitLimit(11);
  KumiawaseLists lists;
  lists.first = std::vector<MeigaraRecordType>(&MeigaraList[1], &MeigaraList[1] + 12);
  SayaKumiawaseGridLayout();
  ASSERT_TRUE(SayaKumiawaseRun(p, lists));
  SayaKumiawaseGridDisp();
  CurSayaIndex = 5;
  const int32_t pair = SayaListTable[5].PairCode;
  for (int col : {1, 3, 19, 14}) {
    ASSERT_TRUE(SayaToriGridClick(col, 0));
    EXPECT_EQ(pair, SayaListTable[CurSayaIndex].PairCode) << col;
  }
  EXPECT_NE(5, CurSayaIndex);
  CurMeigaraIndex = 2;
  ASSERT_TRUE(SayaToriGridClick(1, 9));
  EXPECT_EQ(2, CurMeigaraIndex);
}

}  // namespace
