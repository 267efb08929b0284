// The results book following the spread chart: primed for a pair, then given
// one row per closed provisional trade with the share counts of the capital
// rule in force, the prices signed by the aim and the first code in the A
// columns.
#include "SimBookFixture.h"
#include "app/PairsState.h"
#include "chart/ChartDraw.h"
#include "pairs/SayaNearai.h"
#include "trade/SimRecordSaya.h"

namespace simbook_test {
namespace {

class SayaNearaiKirokuTest : public SimBookTest {
 protected:
  void SetUp() override {
    SimBookTest::SetUp();
    app::Renew(SayaSimLinkState);
    SayaSeries.Legs = SayaLegsType{};
    TeisuRec.SimDispFlags = 0;
    SimRecordPending = 1;
    SimRecordLinked = 0;
  }
  // Pair 7203 (unit 100) / 6758 (unit 1,000) with `units` of each, primed.
  SayaPairRecordType& Primed(int32_t units = 1, uint8_t flags = 0) {
    PairList(flags);
    SayaListTable[1].UnitA = SayaListTable[1].UnitB = units;
    SimRecordState.SimFirstShikin = 0;
    EXPECT_TRUE(SayaSimRecordPrime(1).Ok());
    return SayaListTable[1];
  }
  // A provisional trade in first-code order, prices in yen x 100.
  static void Kari(SayaPairRecordType& p, int32_t entry, int32_t pa, int32_t pb, int32_t exit, int32_t xa, int32_t xb,
                   bool falling) {
    p.KariShikakeDate = entry, p.KariShikakeKabukaA = pa, p.KariShikakeKabukaB = pb;
    p.KariKessaiDate = exit, p.KariKessaiKabukaA = xa, p.KariKessaiKabukaB = xb;
    p.Flags = uint8_t(falling ? (p.Flags | 4) : (p.Flags & ~4));
  }
};

TEST_F(SayaNearaiKirokuTest, PrimingTakesThePairAndStartsAFreshRun) {
  // rows of another pair's run are in the grid
  PairBook({{"23/01/10", "500", "1000", "-250", "2000", "  ↑", "23/02/10", "-550", "240"}});
  SimRecordCount = 1;
  PairList(1);  // swapped: the book still shows the first code as leg A
  SimRecordState.SimFirstShikin = 246800;
  EXPECT_TRUE(SayaSimRecordPrime(1).Ok());
  EXPECT_EQ(SimRecordState.Mode, SimBookMode::Saya);
  EXPECT_EQ(SimRecordState.Caption, "鞘取りシミュレーション");
  EXPECT_EQ(SimRecordState.SayaSimNo, "1/1");
  EXPECT_EQ(SimRecordState.CodeA, "7203");
  EXPECT_EQ(SimRecordState.NameA, "テスト自動車");
  EXPECT_EQ(SimRecordState.CodeB, "6758");
  EXPECT_EQ(SayaSimLinkState.SayaSimTaniA, 100);
  EXPECT_EQ(SayaSimLinkState.SayaSimTaniB, 1000);
  EXPECT_EQ(SimRecordState.FilePath, SimSeisekiPathOf(true, SimPairFileNumber(72036758)));
  EXPECT_EQ(Trim(SimSeisekiState.SimBookCapitalText), "246800");
  EXPECT_EQ(SimRecordCount, 0);
  EXPECT_EQ(SimRecordPending, 0);
  EXPECT_EQ(SimRecordLinked, 1);
  for (int c = 0; c < sayacol::Count; ++c) EXPECT_EQ(Cell(c, 1), "") << c;
}

TEST_F(SayaNearaiKirokuTest, FirstRowBuysWhatTheCapitalPaysForAndSignsByTheAim) {
  SayaPairRecordType& p = Primed();
  // rising aim: leg A 1,234 yen bought, leg B 500 yen sold short
  Kari(p, D(2023, 4, 3), 123400, 50000, D(2023, 5, 8), 130000, 48000, false);
  SayaNearaiKiroku(p, p.KariKessaiDate);
  ASSERT_EQ(SimRecordCount, 1);
  EXPECT_EQ(SimShikin, 300000);  // an empty capital field takes 300,000
  EXPECT_EQ(SayaSimLinkState.SayaSimSharesA, 200);   // trunc(300,000 / 123,400) x 100
  EXPECT_EQ(SayaSimLinkState.SayaSimSharesB, 1000);  // below one unit's cost: one unit
  EXPECT_EQ(SimRecordState.SimFirstShikin, 246800);
  EXPECT_EQ(SayaSimLinkState.SayaSimModeText, "資金量指定");
  using namespace sayacol;
  EXPECT_EQ(Cell(Gyo, 1), "1");
  EXPECT_EQ(Cell(ShikakeDate, 1), "23/04/03");
  EXPECT_EQ(Cell(KabukaA, 1), "1,234");
  EXPECT_EQ(Cell(KabusuA, 1), "200");
  EXPECT_EQ(Cell(KabukaB, 1), "-500");
  EXPECT_EQ(Cell(KabusuB, 1), "1,000");
  EXPECT_EQ(Cell(Kubun, 1), "↑");
  EXPECT_EQ(Cell(KessaiDate, 1), "23/05/08");
  EXPECT_EQ(Cell(KessaiKabukaA, 1), "-1,300");
  EXPECT_EQ(Cell(KessaiKabukaB, 1), "480");
  EXPECT_EQ(SimRecordRows[1].ShikakeDate, D(2023, 4, 3));
  EXPECT_EQ(SimRecordPending, 0);
  // the engine valued it: leg A +13,200, leg B +20,000
  EXPECT_EQ(Cell(SonekiKei, 1), "33,200");
}

TEST_F(SayaNearaiKirokuTest, FallingAimAndSwappedLegsKeepTheFirstCodeInColumnA) {
  SayaPairRecordType& p = Primed(1, 1);
  Kari(p, D(2023, 4, 3), 123400, 50000, D(2023, 5, 8), 130000, 48000, true);
  SayaNearaiKiroku(p, p.KariKessaiDate);
  using namespace sayacol;
  EXPECT_EQ(SimRecordState.CodeA, "7203");
  EXPECT_EQ(Cell(KabukaA, 1), "-1,234");
  EXPECT_EQ(Cell(KabukaB, 1), "500");
  EXPECT_EQ(Cell(Kubun, 1), "↓");
  EXPECT_EQ(Cell(KessaiKabukaA, 1), "1,300");
  EXPECT_EQ(Cell(KessaiKabukaB, 1), "-480");
  // a falling aim's first capital is leg B's
  EXPECT_EQ(SimRecordState.SimFirstShikin, 500000);
}

TEST_F(SayaNearaiKirokuTest, CompoundingLowersTheBoughtLegsUnitsThenRefusesAtOne) {
  TeisuRec.SimDispFlags = 8;
  SayaPairRecordType& p = Primed(3);
  Kari(p, D(2023, 4, 3), 123400, 50000, D(2023, 5, 8), 130000, 48000, false);
  SayaNearaiKiroku(p, p.KariKessaiDate);
  ASSERT_EQ(SimRecordCount, 1);
  // the running capital below 1,234 x 100 x 3: the units drop to 2, the row is written
  SimRecordState.SimRuisekiShikin = 300000;
  Kari(p, D(2023, 6, 1), 123400, 50000, D(2023, 6, 20), 125000, 49000, false);
  SimRecordPending = 1;
  SayaNearaiKiroku(p, p.KariKessaiDate);
  EXPECT_EQ(SimRecordCount, 2);
  EXPECT_EQ(SayaSimLinkState.SayaSimUnitA, 2);
  EXPECT_EQ(SayaSimLinkState.SayaSimModeText, "積算複利/株数可変");
  // one unit left and the capital too small: refused with the message
  SayaSimLinkState.SayaSimUnitA = 1;
  SimRecordState.SimRuisekiShikin = 1000;
  SimShikin = 1000;
  SimRecordState.Notices.clear();
  Kari(p, D(2023, 7, 3), 123400, 50000, D(2023, 7, 20), 125000, 49000, false);
  SimRecordPending = 1;
  SayaNearaiKiroku(p, p.KariKessaiDate);
  EXPECT_EQ(SimRecordCount, 2);
  EXPECT_EQ(SimRecordPending, 0);
  ASSERT_EQ(SimRecordState.Notices.size(), 1u);
  EXPECT_EQ(SimRecordState.Notices[0], "3: テスト自動車の資金が足りません");
}

TEST_F(SayaNearaiKirokuTest, LaterRowsRepeatRowOnesSharesWithoutCompounding) {
  SayaPairRecordType& p = Primed();
  Kari(p, D(2023, 4, 3), 123400, 50000, D(2023, 5, 8), 130000, 48000, false);
  SayaNearaiKiroku(p, p.KariKessaiDate);
  Kari(p, D(2023, 6, 1), 60000, 20000, D(2023, 6, 20), 61000, 19000, false);
  SimRecordPending = 1;
  SayaNearaiKiroku(p, p.KariKessaiDate);
  ASSERT_EQ(SimRecordCount, 2);
  EXPECT_EQ(Cell(sayacol::KabusuA, 2), "200");
  EXPECT_EQ(Cell(sayacol::KabusuB, 2), "1,000");
  EXPECT_EQ(SimSeisekiState.SimBookSharesText, "200株");
  EXPECT_EQ(SimRecordState.SharesB, "1,000株");
}

TEST_F(SayaNearaiKirokuTest, NothingWithoutAnExitOrInAStockBook) {
  SayaPairRecordType& p = Primed();
  SimRecordPending = 1;
  Kari(p, D(2023, 4, 3), 123400, 50000, D(2023, 5, 8), 130000, 48000, false);
  SayaNearaiKiroku(p, 0);
  EXPECT_EQ(SimRecordCount, 0);
  SimRecordLayout(SimBookMode::Kabuka);
  SayaNearaiKiroku(p, p.KariKessaiDate);
  EXPECT_EQ(SimRecordCount, 0);
  EXPECT_EQ(SimRecordPending, 1);
}

// A second pair in the list, 6758 / 7203, with a closed provisional trade; saved.
SayaPairRecordType& SecondPair() {
  SayaListCount = 2;
  SayaListTable[2] = SayaPairRecordType{};
  SayaListTable[2].Number = 2;
  SayaListTable[2].PairCode = 67587203;
  SayaListTable[2].UnitA = SayaListTable[2].UnitB = 1;
  SayaPairRecordType& q = SayaListTable[2];
  q.KariShikakeDate = D(2023, 8, 1), q.KariShikakeKabukaA = 50000, q.KariShikakeKabukaB = 123400;
  q.KariKessaiDate = D(2023, 8, 20), q.KariKessaiKabukaA = 52000, q.KariKessaiKabukaB = 120000;
  EXPECT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  return q;
}

TEST_F(SayaNearaiKirokuTest, AClosedTradeOfAnotherPairGoesIntoABookPrimedForIt) {
  SayaPairRecordType& p = Primed();
  Kari(p, D(2023, 4, 3), 123400, 50000, D(2023, 5, 8), 130000, 48000, false);
  SayaNearaiKiroku(p, p.KariKessaiDate);
  ASSERT_EQ(SimRecordCount, 1);
  // the list opened on the second pair without a step key: the book is still the first pair's
  SayaPairRecordType& q = SecondPair();
  CurSayaIndex = 2;
  SimRecordLinked = 1;
  SimRecordPending = 1;
  SayaKessaiDate = q.KariKessaiDate;
  SayaNearaiRecord();
  EXPECT_EQ(SimRecordState.CodeA, "6758");
  EXPECT_EQ(SimRecordState.FilePath, SimSeisekiPathOf(true, SimPairFileNumber(67587203)));
  ASSERT_EQ(SimRecordCount, 1);  // the first pair's row is gone, this pair's is row 1
  EXPECT_EQ(Cell(sayacol::ShikakeDate, 1), "23/08/01");
  EXPECT_EQ(Cell(sayacol::KabukaA, 1), "500");
  EXPECT_EQ(SayaSimLinkState.SayaSimPairCode, 67587203);
  // the same pair again: its rows stay and the next one follows
  Kari(q, D(2023, 9, 1), 50000, 123400, D(2023, 9, 20), 51000, 121000, false);
  SimRecordPending = 1;
  SayaKessaiDate = q.KariKessaiDate;
  SayaNearaiRecord();
  EXPECT_EQ(SimRecordCount, 2);
}

TEST_F(SayaNearaiKirokuTest, TheReloadNeverMovesTheBookPathUnderAnotherPairsRows) {
  SayaPairRecordType& p = Primed();
  Kari(p, D(2023, 4, 3), 123400, 50000, D(2023, 5, 8), 130000, 48000, false);
  SayaNearaiKiroku(p, p.KariKessaiDate);
  ASSERT_EQ(SimRecordCount, 1);
  // the reload of the same pair keeps the rows under its own path
  EXPECT_TRUE(SayaSimPathFollow(1).Ok());
  EXPECT_EQ(SimRecordCount, 1);
  EXPECT_EQ(SimRecordState.FilePath, SimSeisekiPathOf(true, SimPairFileNumber(72036758)));
  // the reload of another pair: a fresh book for it, the link to the chart as it was
  SecondPair();
  SimRecordLinked = 0;
  EXPECT_TRUE(SayaSimPathFollow(2).Ok());
  EXPECT_EQ(SimRecordState.FilePath, SimSeisekiPathOf(true, SimPairFileNumber(67587203)));
  EXPECT_EQ(SimRecordState.CodeA, "6758");
  EXPECT_EQ(SimRecordCount, 0);
  EXPECT_EQ(Cell(sayacol::ShikakeDate, 1), "");
  EXPECT_EQ(SimRecordLinked, 0);
}

TEST_F(SayaNearaiKirokuTest, ALegOnlyInTheMasterListTakesItsUnitFromTheDrawnSeries) {
  MeigaraCount = 1;  // 6758 is not in the current list
  for (const bool swapped : {false, true}) {
    SCOPED_TRACE(swapped);
    // the drawn series in shown order
    SayaLegsType& legs = SayaSeries.Legs;
    legs.CodeA = swapped ? 6758 : 7203, legs.CodeB = swapped ? 7203 : 6758;
    legs.TaniKabusuA = swapped ? 1000 : 100, legs.TaniKabusuB = swapped ? 100 : 1000;
    legs.MeigaraNameA = swapped ? "テスト電機" : "テスト自動車";
    legs.MeigaraNameB = swapped ? "テスト自動車" : "テスト電機";
    SimRecordCount = 0;
    SayaPairRecordType& p = Primed(1, swapped ? 1 : 0);
    EXPECT_EQ(SayaSimLinkState.SayaSimTaniA, 100);
    EXPECT_EQ(SayaSimLinkState.SayaSimTaniB, 1000);
    EXPECT_EQ(SimRecordState.NameB, "テスト電機");
    Kari(p, D(2023, 4, 3), 123400, 50000, D(2023, 5, 8), 130000, 48000, false);
    SimRecordPending = 1;
    SayaNearaiKiroku(p, p.KariKessaiDate);
    EXPECT_EQ(Cell(sayacol::KabusuA, 1), "200");
    EXPECT_EQ(Cell(sayacol::KabusuB, 1), "1,000");  // not 0 shares
  }
}

TEST_F(SayaNearaiKirokuTest, CompoundingSizesEachColumnWithItsOwnLegsUnitOnSwappedLegs) {
  TeisuRec.SimDispFlags = 8;
  SayaPairRecordType& p = Primed(1, 1);
  // the chart shows 6758 (unit 1,000) as leg A, 7203 (unit 100) as leg B
  SayaTaniKabusuA = 1000, SayaTaniKabusuB = 100;
  Kari(p, D(2023, 4, 3), 123400, 50000, D(2023, 5, 8), 130000, 48000, false);
  SayaNearaiKiroku(p, p.KariKessaiDate);
  ASSERT_EQ(SimRecordCount, 1);
  // capital max(300,000, 246,800, 500,000): 7203 at 1,234 in hundreds, 6758 at 500 in thousands
  EXPECT_EQ(Cell(sayacol::KabusuA, 1), "400");
  EXPECT_EQ(Cell(sayacol::KabusuB, 1), "1,000");
  // a book not primed by the chart (read from its file) sizes the same
  SayaSimLinkState.SayaSimPairCode = 0;
  SayaSimCalc();
  EXPECT_EQ(Cell(sayacol::KabusuA, 1), "400");
  EXPECT_EQ(Cell(sayacol::KabusuB, 1), "1,000");
}

}  // namespace
}  // namespace simbook_test
