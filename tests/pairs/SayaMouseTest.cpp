// Click entries on the spread chart: which bar's prices and date a click
// takes, the swap of shown prices into first-code fields, the aim rule, the
// provisional trade cycle, the entry form's entry and exit, the fixed-data
// question and the release commands stepping back one setting at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PairListFile.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/PairsShikakeState.h"
#include "app/PairsState.h"
#include "app/State.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "pairs/SayaMouse.h"
#include "pairs/SayaSeries.h"
#include "pairs/SayaShikake.h"
#include "platform/Files.h"
#include "platform/Asker.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

namespace {

// Answers Yes or No as told and keeps the questions.
struct TestAsker : platform::Asker {
  bool yes = false;
  std::vector<std::string> asked, warned;
  bool YesNo(const std::string& q, const std::string&) override {
    asked.push_back(q);
    return yes;
  }
  std::string Input(const std::string&, const std::string&, const std::string& def) override { return def; }
  std::optional<std::string> InputQuery(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> OpenFileName(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void Inform(const std::string&, const std::string&) override {}
  void Warn(const std::string& t, const std::string&) override { warned.push_back(t); }
};

int32_t D(int y, int m, int d) { return EncodeDay(y, m, d); }

class SayaMouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    SetDataFolder(dir_.path());
    SayaListPath = dir_.path() + "/鞘テスト.TRY";
    SayaListCount = 1;
    SayaListTable[1] = SayaPairRecordType{};
    SayaListTable[1].Number = 1;
    SayaListTable[1].PairCode = 13011338;
    SayaListTable[1].UnitA = SayaListTable[1].UnitB = 1;
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    CurSayaIndex = 1;
    Drawn();
    // rows 990..1001: day k of the run, opens 100k + k, closes 200k + k (leg B x 10)
    for (int32_t row = 990; row <= 1001; ++row) {
      SayaBarRecordType& r = SayaBarTable[row];
      r.Date = D(2024, 5, 1) + (row - 990);
      r.OpenA = 100000 + row, r.CloseA = 200000 + row;
      r.OpenB = 1000000 + row, r.CloseB = 2000000 + row;
      r.SayaClose = 1000;
    }
    SayaValidBarCount = 12;
    ViewFirstBar = 901, ViewLastBar = 1000, VisibleBarCount = 100;
    SayaTeisu.ListFlags = 0x40;  // aim from the short stochastics
  }
  SayaPairRecordType& P() { return SayaListTable[1]; }
  // The chart's series drawn for the current pair as it stands (its legs in
  // shown order), from the open list.
  void Drawn() {
    SayaDrawnPairTake(CurSayaIndex);
    const SayaPairRecordType& p = SayaListTable[CurSayaIndex];
    const int32_t first = p.PairCode / 10000, second = p.PairCode % 10000;
    SayaSeries.Legs.CodeA = (p.Flags & 1) ? second : first;
    SayaSeries.Legs.CodeB = (p.Flags & 1) ? first : second;
  }
  // The pair as the list file holds it.
  // Pair 1 as the list file's bytes hold it (the loader would show the
  // typing the pair holds in memory again).
  SayaPairRecordType Saved() {
    const std::vector<SayaPairRecordType> disk = velmora_test::PairListOnDisk(SayaListPath);
    EXPECT_FALSE(disk.empty());
    return disk.empty() ? SayaPairRecordType{} : disk[0];
  }
  void Aim(int32_t bar, float stochastics) { SayaOscTable[bar].StcasShortFast = stochastics; }
  velmora_test::TempDir dir_;
};

TEST_F(SayaMouseTest, AClickTakesTheDateAndPricesOfOneBar) {
  struct Case {
    int32_t bar, tradeBar;
    bool closes;
  };
  // 999: bar 1000's opens; 1000: its own opens; the live bar 1001: its closes
  for (const Case c : {Case{995, 996, false}, Case{999, 1000, false}, Case{1000, 1000, false}, Case{1001, 1001, true}}) {
    SCOPED_TRACE(c.bar);
    int32_t pa = 0, pb = 0;
    ASSERT_TRUE(SayaClickPrices(c.bar, pa, pb));
    const SayaBarRecordType& t = SayaBarTable[c.tradeBar];
    EXPECT_EQ(pa, c.closes ? t.CloseA : t.OpenA);
    EXPECT_EQ(pb, c.closes ? t.CloseB : t.OpenB);
    SayaListTable[1].KariShikakeDate = 0;
    SayaKariClosed = 0;
    ASSERT_TRUE(SayaKariClickSet(c.bar, pa, pb));
    // the provisional entry takes the date of the bar whose prices it takes
    EXPECT_EQ(P().KariShikakeDate, t.Date);
    EXPECT_EQ(P().KariShikakeKabukaA, pa);
    EXPECT_EQ(P().KariShikakeKabukaB, pb);
  }
  // an empty bar to take prices from: nothing
  SayaBarTable[996] = SayaBarRecordType{};
  int32_t pa = 1, pb = 1;
  EXPECT_FALSE(SayaClickPrices(995, pa, pb));
}

TEST_F(SayaMouseTest, SwappedLegsStoreShownPricesInFirstCodeOrder) {
  P().Flags = 1;
  Drawn();
  ShikakeFace.Tab = 1;
  TestAsker asker;
  ASSERT_TRUE(SayaShikakeClickSet(999, 111, 222, asker));
  EXPECT_EQ(P().ShikakeDate, SayaBarTable[1000].Date);
  EXPECT_EQ(P().ShikakeKabukaA, 222);
  EXPECT_EQ(P().ShikakeKabukaB, 111);
  EXPECT_EQ(Saved().ShikakeKabukaA, 222);  // the entry is saved at once
}

TEST_F(SayaMouseTest, TheAimRule) {
  // parabolic shown: close against the parabolic at a, a-1, a-2, a-3
  SayaTeisu.ParabolicFlags = 1;
  struct Case {
    std::vector<float> sar;  // at a-3, a-2, a-1, a (close 1000 everywhere)
    int32_t aim;
  };
  const Case cases[] = {
      {{2000, 2000, 2000, 2000}, 1},   // below for four bars
      {{500, 2000, 2000, 2000}, -1},   // crossed below within three bars
      {{500, 500, 500, 500}, -1},      // above for four bars
      {{500, 500, 2000, 500}, 1},      // crossed above within three bars
      {{2000, 2000, 2000, 1000}, 0},   // on the parabolic
  };
  for (const Case& c : cases) {
    for (int k = 0; k < 4; ++k) SayaOscTable[997 + k].Parabolic = c.sar[size_t(k)];
    EXPECT_EQ(SayaHoukouJudge(1000), c.aim) << c.sar[0] << " " << c.sar[3];
  }
  // no parabolic, no rule chosen: the stochastics rule is taken
  SayaTeisu.ParabolicFlags = 0;
  SayaTeisu.ListFlags = 0;
  Aim(1000, 60);
  EXPECT_EQ(SayaHoukouJudge(1000), -1);
  EXPECT_EQ(SayaTeisu.ListFlags, 0x40);
  Aim(1000, 50);
  EXPECT_EQ(SayaHoukouJudge(1000), 1);
  // the band rule: above the band mean falls
  SayaTeisu.ListFlags = 0x20;
  SayaIndicatorArray[1000].BollingerMean = 900;
  EXPECT_EQ(SayaHoukouJudge(1000), -1);
  SayaIndicatorArray[1000].BollingerMean = 1100;
  EXPECT_EQ(SayaHoukouJudge(1000), 1);
}

TEST_F(SayaMouseTest, TheProvisionalTradeCycle) {
  Aim(995, 80);  // falling aim at the first click
  int32_t pa = 0, pb = 0;
  ASSERT_TRUE(SayaClickPrices(995, pa, pb));
  ASSERT_TRUE(SayaKariClickSet(995, pa, pb));
  EXPECT_EQ(P().KariShikakeDate, SayaBarTable[996].Date);
  EXPECT_TRUE(P().Flags & 4);
  EXPECT_EQ(Saved().KariShikakeDate, 0);  // in memory only
  // a click on the entry's own bar or before it changes nothing
  ASSERT_TRUE(SayaKariClickSet(995, pa, pb));
  ASSERT_TRUE(SayaKariClickSet(994, pa, pb));
  EXPECT_EQ(P().KariKessaiDate, 0);
  EXPECT_EQ(SimRecordPending, 0);
  // the exit: the record is pending for the results book
  ASSERT_TRUE(SayaClickPrices(998, pa, pb));
  ASSERT_TRUE(SayaKariClickSet(998, pa, pb));
  EXPECT_EQ(P().KariKessaiDate, SayaBarTable[999].Date);
  EXPECT_EQ(P().KariKessaiKabukaA, SayaBarTable[999].OpenA);
  EXPECT_EQ(SimRecordPending, 1);
  // the panel showed the closed trade: the next click starts the opposite trade
  SayaKariClosed = 1;
  ASSERT_TRUE(SayaKariClickSet(999, pa, pb));
  EXPECT_EQ(P().KariShikakeDate, SayaBarTable[1000].Date);
  EXPECT_FALSE(P().Flags & 4);
  EXPECT_EQ(P().KariKessaiDate, 0);
  EXPECT_EQ(SayaKariClosed, 0);
}

TEST_F(SayaMouseTest, AClosedTradeNotYetShownStartsTheNextAtItsExit) {
  P().KariShikakeDate = SayaBarTable[992].Date;
  P().KariKessaiDate = SayaBarTable[996].Date;
  P().Flags = 0;  // rising
  Aim(995, 10);   // the rule alone would say rising again
  int32_t pa = 0, pb = 0;
  ASSERT_TRUE(SayaClickPrices(995, pa, pb));
  ASSERT_TRUE(SayaKariClickSet(995, pa, pb));
  EXPECT_EQ(SayaKariPrevExit, SayaBarTable[996].Date);
  EXPECT_EQ(SayaKariPrevDir, 1);
  EXPECT_EQ(P().KariShikakeDate, SayaBarTable[996].Date);
  EXPECT_TRUE(P().Flags & 4);  // on the previous exit: the opposite aim
  EXPECT_EQ(P().KariKessaiDate, 0);
  EXPECT_EQ(Saved().KariShikakeDate, 0);  // the release saved before the new entry
}

TEST_F(SayaMouseTest, TheEntryFormsTabsCorrectThemselves) {
  ShikakeSubjectTake();  // the entry form open on the pair drawn
  TestAsker asker;
  int32_t pa = 0, pb = 0;
  // the exit tab without an entry sets the entry
  ShikakeFace.Tab = 2;
  ASSERT_TRUE(SayaClickPrices(990, pa, pb));
  ASSERT_TRUE(SayaShikakeClickSet(990, pa, pb, asker));
  EXPECT_EQ(ShikakeFace.Tab, 1);
  EXPECT_EQ(P().ShikakeDate, SayaBarTable[991].Date);
  // the entry tab with an entry sets the exit; one before the entry nothing
  ASSERT_TRUE(SayaShikakeClickSet(990, pa, pb, asker));
  EXPECT_EQ(ShikakeFace.Tab, 2);
  EXPECT_EQ(P().KessaiDate, 0);
  ASSERT_TRUE(SayaClickPrices(994, pa, pb));
  ASSERT_TRUE(SayaShikakeClickSet(994, pa, pb, asker));
  EXPECT_EQ(P().KessaiDate, SayaBarTable[995].Date);
  EXPECT_EQ(Saved().KessaiDate, SayaBarTable[995].Date);
  // a click after the exit takes the exit back
  ASSERT_TRUE(SayaShikakeClickSet(998, pa, pb, asker));
  EXPECT_EQ(P().KessaiDate, 0);
  EXPECT_TRUE(asker.asked.empty());
}

TEST_F(SayaMouseTest, FixedDataAsksAndNoChangesNothing) {
  P().Flags = 0x40;
  ShikakeFace.Tab = 1;
  TestAsker asker;
  int32_t pa = 0, pb = 0;
  ASSERT_TRUE(SayaClickPrices(995, pa, pb));
  ASSERT_TRUE(SayaShikakeClickSet(995, pa, pb, asker));
  ASSERT_EQ(asker.asked.size(), 1u);
  EXPECT_EQ(asker.asked[0], "鞘データーが固定されています。\r\r実行しますか？");
  EXPECT_EQ(P().ShikakeDate, 0);
  asker.yes = true;
  ASSERT_TRUE(SayaShikakeClickSet(995, pa, pb, asker));
  EXPECT_EQ(P().ShikakeDate, SayaBarTable[996].Date);
  EXPECT_EQ(P().Flags & 0x40, 0x40);
}

TEST_F(SayaMouseTest, ReleasingTheLatestStepGoesBackOneAtATime) {
  SayaPairRecordType& p = P();
  p.ShikakeDate = 1, p.ShikakeKabukaA = 11, p.ShikakeKabukaB = 12;
  p.KessaiDate = 2, p.KessaiKabukaA = 21, p.KessaiKabukaB = 22;
  p.KariShikakeDate = 3, p.KariShikakeKabukaA = 31, p.KariShikakeKabukaB = 32;
  p.KariKessaiDate = 4, p.KariKessaiKabukaA = 41, p.KariKessaiKabukaB = 42;
  TestAsker asker;
  auto dates = [](const SayaPairRecordType& r) {
    return std::vector<int32_t>{r.ShikakeDate, r.KessaiDate, r.KariShikakeDate, r.KariKessaiDate};
  };
  const std::vector<std::vector<int32_t>> after = {{1, 2, 3, 0}, {1, 2, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  for (const auto& want : after) {
    ASSERT_TRUE(SayaShikakeLastDel(asker));
    EXPECT_EQ(dates(P()), want);
    EXPECT_EQ(dates(Saved()), want);  // each step saved
  }
  EXPECT_EQ(P().ShikakeKabukaA, 0);
  // the provisional keys: the latest first, then both at once
  p.KariShikakeDate = 3, p.KariKessaiDate = 4;
  SayaKariClosed = 1;
  ASSERT_TRUE(SayaKariLastDel());
  EXPECT_EQ(dates(P()), (std::vector<int32_t>{0, 0, 3, 0}));
  EXPECT_EQ(SayaKariClosed, 0);
  p.KariKessaiDate = 4;
  ASSERT_TRUE(SayaKariDel());
  EXPECT_EQ(dates(Saved()), (std::vector<int32_t>{0, 0, 0, 0}));
  // all at once only while the entry form is open
  p.ShikakeDate = 1;
  ASSERT_TRUE(SayaShikakeAllDel(asker));
  EXPECT_EQ(P().ShikakeDate, 1);
}

// Every command of the chart that changes the pair, run once.
struct PairCommand {
  const char* name;
  std::function<platform::Status(TestAsker&)> run;
};
std::vector<PairCommand> PairCommands() {
  return {
      {"entry click", [](TestAsker& a) { ShikakeFace.Tab = 1; return SayaShikakeClickSet(995, 111, 222, a); }},
      {"exit click", [](TestAsker& a) { ShikakeFace.Tab = 2; return SayaShikakeClickSet(999, 111, 222, a); }},
      {"provisional click", [](TestAsker&) { return SayaKariClickSet(999, 111, 222); }},
      {"provisional release", [](TestAsker&) { return SayaKariDel(); }},
      {"provisional last release", [](TestAsker&) { return SayaKariLastDel(); }},
      {"last release", [](TestAsker& a) { return SayaShikakeLastDel(a); }},
  };
}

// A pair with an entry and a provisional trade open (so every command has something to change).
void Settled(SayaPairRecordType& p) {
  p.ShikakeDate = D(2024, 5, 2), p.ShikakeKabukaA = 11, p.ShikakeKabukaB = 12;
  p.KariShikakeDate = D(2024, 5, 3), p.KariShikakeKabukaA = 31, p.KariShikakeKabukaB = 32;
}

bool Same(const SayaPairRecordType& a, const SayaPairRecordType& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(SayaMouseTest, NothingChangesAPairOtherThanTheDrawnOne) {
  // a second pair; a sort without a redraw put it in the current slot while the chart shows 1301/1338
  SayaListCount = 2;
  SayaListTable[2] = SayaPairRecordType{};
  SayaListTable[2].Number = 2;
  SayaListTable[2].PairCode = 13321605;
  Settled(SayaListTable[2]);
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  CurSayaIndex = 2;
  const SayaPairRecordType before = SayaListTable[2];
  for (const PairCommand& c : PairCommands()) {
    SCOPED_TRACE(c.name);
    TestAsker asker;
    const platform::Status st = c.run(asker);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.Text(), "表示中の鞘と選択中の鞘が違います。再表示してから実行してください。");
    EXPECT_TRUE(Same(SayaListTable[2], before));
  }
  SayaListClear(0, SayaListCount);
  ASSERT_TRUE(SayaListLoad());
  EXPECT_TRUE(Same(SayaListTable[2], before));  // nothing was saved over it

  // the same codes with the swap bit set are another drawing: refused until drawn swapped
  CurSayaIndex = 1;
  P().Flags = 1;
  TestAsker asker;
  EXPECT_FALSE(SayaKariClickSet(999, 111, 222));
  Drawn();
  ASSERT_TRUE(SayaKariClickSet(999, 111, 222));
  EXPECT_EQ(P().KariShikakeKabukaA, 222);
}

TEST_F(SayaMouseTest, NothingChangesWhileTheEntryIsStashed) {
  Settled(P());
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  // the stash clears the entry and keeps it aside
  SayaTaihiFlag = 1;
  SayaTaihiPair = P();
  SayaTaihiListPath = SayaListPath;
  P().ShikakeDate = P().ShikakeKabukaA = P().ShikakeKabukaB = 0;
  const SayaPairRecordType before = P();
  for (const PairCommand& c : PairCommands()) {
    SCOPED_TRACE(c.name);
    TestAsker asker;
    const platform::Status st = c.run(asker);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.Text(), "一時退避中は仕掛・決済を変更できません。退避復活してから実行してください。");
    EXPECT_TRUE(Same(P(), before));
    EXPECT_EQ(Saved().ShikakeDate, D(2024, 5, 2));  // the file keeps the stashed entry
  }
}

TEST_F(SayaMouseTest, AFailedSaveLeavesThePairAsTheFileHasIt) {
  std::vector<PairCommand> commands = PairCommands();
  // a provisional trade closed but not yet shown as closed: the next click releases it (a save) first
  commands.push_back({"click after a closed provisional trade", [](TestAsker&) {
                        SayaListTable[1].KariKessaiDate = D(2024, 5, 6);
                        SayaListTable[1].KariKessaiKabukaA = 41;
                        SayaListTable[1].KariKessaiKabukaB = 42;
                        return SayaKariClickSet(999, 111, 222);
                      }});
  for (const PairCommand& c : commands) {
    SCOPED_TRACE(c.name);
    P() = SayaPairRecordType{};
    P().Number = 1, P().PairCode = 13011338, P().UnitA = P().UnitB = 1;
    // the entry clicks need an empty entry or an open one; the rest an entry and a provisional trade
    if (std::string(c.name) != "entry click") Settled(P());
    SayaKariClosed = 0;
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    if (std::string(c.name) == "provisional click") continue;  // only in memory: no save to fail
    const SayaPairRecordType onFile = Saved();
    TestAsker asker;
    platform::FailNextAtomicWriteAfter(0);
    const platform::Status st = c.run(asker);
    platform::FailNextAtomicWriteAfter(-1);
    EXPECT_FALSE(st);
    if (std::string(c.name) == "click after a closed provisional trade") {
      // the closed trade stays as it was before the failed release
      EXPECT_EQ(P().KariKessaiDate, D(2024, 5, 6));
      EXPECT_EQ(P().KariShikakeDate, D(2024, 5, 3));
      EXPECT_EQ(P().KariShikakeKabukaA, 31);
    } else {
      EXPECT_TRUE(Same(P(), onFile));
    }
    EXPECT_EQ(SayaKariClosed, 0);
  }
}

}  // namespace
