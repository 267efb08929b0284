// The trade record window's rows and commands on the block: the figures of a
// row against the close, the totals, the edits of a row, the mark captions,
// the own channel and multiplier boxes, booking and the delete.
#include <functional>

#include "BaibaiFixture.h"
#include "DialogsAsker.h"
#include "ScriptedDialogs.h"
#include "book/TamaCho.h"
#include "trade/BaibaiView.h"
#include "util/TextAdm.h"

namespace baibai_test {
namespace {

class BaibaiViewTest : public BaibaiTest {
 protected:
  BaibaiInputs In(int32_t close) {
    Close(close);
    return BaibaiInputsOf(Shown());
  }
};

TEST_F(BaibaiViewTest, RowFiguresAgainstTheClose) {
  struct Case {
    const char* name;
    int k;
    int32_t price, close;
    uint16_t shares;
    int daysBack;  // trade date: trading... calendar days before the newest bar
    std::string cost, profit, pct, annual;
  };
  const Case cases[] = {
      {"buy 100 at 1,000, close 1,100, 73 days", 1, 1000, 1100, 100, 73, "100,000", "10,000", "10.0", "50"},
      {"sell 100 at 1,000, close 900", 6, 1000, 900, 100, 73, "100,000", "10,000", "10.0", "50"},
      {"buy at 10 yen, close 1,000: a multiple", 1, 10, 1000, 100, 73, "1,000", "99,000", "99倍", "495倍"},
      {"0 shares: one unit's profit, no cost", 1, 1000, 1100, 0, 73, "", "10,000", "10.0", ""},
      {"entry on the newest bar: no annual figure", 1, 1000, 1100, 100, 0, "100,000", "10,000", "10.0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BaibaiClear(1, 10);
    Entry(c.k, c.price, c.shares, newest_ - c.daysBack);
    const BaibaiView v = BaibaiDispBuild(In(c.close));
    const BaibaiRowView& r = v.Rows[c.k];
    EXPECT_EQ(Trim(r.Cost), c.cost);
    EXPECT_EQ(Trim(r.Rieki), c.profit);
    EXPECT_EQ(Trim(r.Percent), c.pct);
    EXPECT_EQ(Trim(r.Nenritsu), c.annual);
    EXPECT_EQ(Trim(r.Nissu), std::to_string(c.daysBack));  // today is the newest bar's date
    EXPECT_EQ(r.Shinyo, c.shares ? "現" : "");
  }
}

TEST_F(BaibaiViewTest, TotalsCountOnlyCheckedRowsWithShares) {
  Entry(1, 1000, 100, newest_ - 10);
  Entry(2, 1200, 300, newest_ - 20);
  Entry(6, 1300, 200, newest_ - 5);
  BaibaiView v = BaibaiDispBuild(In(1100));
  EXPECT_EQ(Trim(v.Buy.Avg), "1,150");
  EXPECT_EQ(Trim(v.Buy.Kabusu), "400");
  EXPECT_EQ(Trim(v.Buy.Cost), "460,000");
  EXPECT_EQ(Trim(v.Buy.Rieki), "-20,000");
  EXPECT_EQ(Trim(v.Sell.Rieki), "40,000");
  EXPECT_EQ(Trim(v.GrandTotal), "20,000");

  // Unchecking a row takes it out of its side's totals.
  BaibaiSyukeiSet(2, false);
  EXPECT_EQ(BaibaiBlock[2].Syukei, 0);
  v = BaibaiDispBuild(In(1100));
  EXPECT_EQ(Trim(v.Buy.Kabusu), "100");
  EXPECT_EQ(Trim(v.Buy.Rieki), "10,000");
  EXPECT_FALSE(v.Rows[2].Syukei);

  // Both sides without profit: the grand total is empty.
  BaibaiClear(6, 6);
  BaibaiSyukeiSet(1, false);
  v = BaibaiDispBuild(In(1100));
  EXPECT_EQ(v.GrandTotal, "");
  EXPECT_EQ(v.Buy.Avg, "");
}

TEST_F(BaibaiViewTest, LargePositionsSumWithoutOverflow) {
  // 60,000 shares at 50,000 yen: 3,000,000,000 yen, beyond 32 bits in hundredths and in yen.
  Entry(1, 50000, 60000, newest_ - 10);
  Entry(2, 50000, 60000, newest_ - 11);
  const BaibaiView v = BaibaiDispBuild(In(50000));
  EXPECT_EQ(v.Buy.CostSum, int64_t(2) * 60000 * 5000000);
  EXPECT_EQ(Trim(v.Buy.Cost), "6,000,000,000");
}

TEST_F(BaibaiViewTest, PriceEntryFillsANewRow) {
  BaibaiEntryDate = newest_;
  const BaibaiInputs in = In(1000);
  ASSERT_TRUE(BaibaiPriceSet(1, "１，２３４", in));  // full-width digits and a comma
  EXPECT_EQ(BaibaiBlock[1].Kabuka, 123400);
  EXPECT_EQ(BaibaiBlock[1].Hizuke, newest_);
  EXPECT_EQ(BaibaiBlock[1].Kabusu, 100);  // the trading unit
  EXPECT_EQ(BaibaiBlock[1].Koza, 1);

  // Row 5 (and 10): a price line without shares, counted and drawn partly dotted.
  ASSERT_TRUE(BaibaiPriceSet(5, "900", in));
  EXPECT_EQ(BaibaiBlock[5].Kabusu, 0);
  EXPECT_EQ(BaibaiBlock[5].Syukei, 1);
  EXPECT_EQ(BaibaiBlock[5].Senbiki & 2, 2);

  // An answer that is no number changes nothing and says why.
  const platform::Status st = BaibaiPriceSet(1, "abc", in);
  EXPECT_FALSE(st);
  EXPECT_NE(st.Text().find("abc"), std::string::npos);
  EXPECT_EQ(BaibaiBlock[1].Kabuka, 123400);

  // 0 clears the entry at the next refill.
  ASSERT_TRUE(BaibaiPriceSet(1, "0", in));
  BaibaiDispBuild(in);
  for (int k = 1; k <= 5; ++k) EXPECT_NE(BaibaiBlock[k].Kabuka, 123400);
}

TEST_F(BaibaiViewTest, SharesDatesAndAccounts) {
  velmora_test::ScriptedDialogs dlg;
  Entry(1, 1000, 100, newest_, 0);
  // Shares beyond the 16-bit field are refused and the row keeps its count.
  auto r = BaibaiKabusuAnswer(1, "70000", velmora_test::TestAsker());
  ASSERT_TRUE(r.Ok());
  EXPECT_FALSE(r.Value());
  EXPECT_EQ(BaibaiBlock[1].Kabusu, 100);
  ASSERT_EQ(dlg.Shown().size(), 1u);  // told once, under the trade records' caption
  EXPECT_EQ(dlg.Shown()[0].caption, "売買データー");
  EXPECT_TRUE(dlg.Saw("65535"));
  EXPECT_FALSE(BaibaiKabusuAnswer(1, "１０Ｘ", velmora_test::TestAsker()).Ok());
  EXPECT_EQ(BaibaiBlock[1].Kabusu, 100);
  // A count gives the row the current account when it has none; no count, no account.
  CurAccountNo = 3;
  ASSERT_TRUE(BaibaiKabusuAnswer(1, "1,500", velmora_test::TestAsker()).Value());
  EXPECT_EQ(BaibaiBlock[1].Kabusu, 1500);
  EXPECT_EQ(BaibaiBlock[1].Koza, 3);
  ASSERT_TRUE(BaibaiKabusuAnswer(1, "", velmora_test::TestAsker()).Value());
  EXPECT_EQ(BaibaiBlock[1].Koza, 0);

  ASSERT_TRUE(BaibaiDateSet(1, "19/09/02"));
  EXPECT_EQ(BaibaiBlock[1].Hizuke, EncodeDay(2019, 9, 2));
  EXPECT_FALSE(BaibaiDateSet(1, "日付"));
  EXPECT_EQ(BaibaiBlock[1].Hizuke, EncodeDay(2019, 9, 2));

  // Seven clicks on the account bring it back.
  BaibaiBlock[1].Koza = 4;
  for (int i = 0; i < 7; ++i) BaibaiKozaCycle(1);
  EXPECT_EQ(BaibaiBlock[1].Koza, 4);
  BaibaiBlock[1].Koza = 9;
  BaibaiKozaCycle(1);
  EXPECT_EQ(BaibaiBlock[1].Koza, 1);

  BaibaiShinyoToggle(1);
  EXPECT_EQ(BaibaiBlock[1].Kubun & 1, 1);
  BaibaiShinyoToggle(1);
  EXPECT_EQ(BaibaiBlock[1].Kubun & 1, 0);
}

TEST_F(BaibaiViewTest, MarkCaptions) {
  TeisuRec.MeigaraGroupName[0].Set("注目");
  struct Case {
    int item;
    uint8_t hoyu;
    std::string item_, moto, chartMoto;
  };
  const Case cases[] = {
      {0, 8, "F4保有解除", "F7元保有", "元保有解除"},  // F4 released: formerly held on
      {0, 1, "F4保有銘柄", "F7否元保有", ""},
      {1, 0, "F5売建解除", "F7元保有", "元保有解除"},
      {2, 4, "F6信用買建", "F7否元保有", ""},
      {3, 0, "F7元保有解除", "", ""},
      {4, 32, "F8注目", "", ""},
      {4, 0, "F8否注目", "", ""},
  };
  for (const Case& c : cases) {
    const BaibaiMarkCaptions m = BaibaiMarkCommandCaptions(c.item, c.hoyu);
    EXPECT_EQ(m.Item, c.item_) << c.item << "/" << int(c.hoyu);
    EXPECT_EQ(m.Moto, c.moto);
    EXPECT_EQ(m.ChartMoto, c.chartMoto);
  }
  EXPECT_EQ(BaibaiMarkCaption(6, 128), "F10" + TeisuRec.MeigaraGroupName[2].Get());
  EXPECT_EQ(BaibaiMarkCaption(1, 0), "F5否信用売建");
}

TEST_F(BaibaiViewTest, OwnChannelAndMultiplier) {
  MeigaraList[1].Val98 = 15;
  EXPECT_TRUE(BaibaiChannelOpen(Shown()).Checked);
  BaibaiOwnBox b = BaibaiChannelCheck(Shown(), false);
  EXPECT_EQ(b.Caption, "共通幅");
  EXPECT_EQ(MeigaraList[1].Val98, -15);
  b = BaibaiChannelCheck(Shown(), true);
  EXPECT_EQ(b.Text, "15");
  EXPECT_EQ(MeigaraList[1].Val98, 15);
  // Outside 1..100 % is refused with the range; the entry keeps its width.
  const platform::Status wide = BaibaiChannelAnswer(Shown(), "150");
  EXPECT_FALSE(wide);
  EXPECT_NE(wide.Text().find("１％～１００％"), std::string::npos);
  EXPECT_EQ(MeigaraList[1].Val98, 15);
  ASSERT_TRUE(BaibaiChannelAnswer(Shown(), "20"));

  ASSERT_TRUE(BaibaiSafetyAnswer(Shown(), "2.5"));
  EXPECT_EQ(MeigaraList[1].SafetyBairitu, 25);
  for (const char* bad : {"20", "0.05", "x"}) {
    const platform::Status st = BaibaiSafetyAnswer(Shown(), bad);
    EXPECT_FALSE(st) << bad;
    EXPECT_NE(st.Text().find("0.1～10.0"), std::string::npos);
  }
  EXPECT_EQ(MeigaraList[1].SafetyBairitu, 25);
  // Saved in the master list at the stock's record.
  ASSERT_TRUE(MeigaraRecLoad(1));
  EXPECT_EQ(MeigaraList[1].Val98, 20);
  EXPECT_EQ(MeigaraList[1].SafetyBairitu, 25);
}

TEST_F(BaibaiViewTest, BookingFillsTheWorkingCopyAndMarksOnlyAStoredEntry) {
  ASSERT_TRUE(TamaLoad());
  Entry(6, 1000, 100, newest_ - 3, 1, true);
  Entry(7, 1100, 200, newest_ - 2, 1, false);
  Entry(8, 1200, 300, newest_ - 1, 1, false);
  ASSERT_TRUE(BaibaiWrite(Shown()));
  BaibaiDispBuild(In(1000));  // sorted: 8 the newest first

  EXPECT_FALSE(BaibaiBookingPrepare(3, 1301, "銘柄1301"));  // an empty row: nothing
  ASSERT_TRUE(BaibaiBookingPrepare(8, 1301, "銘柄1301"));
  const TamaRecordType& w = TamaRec(TamaRecCount + 2);
  EXPECT_EQ(w.Code, 1301);
  EXPECT_EQ(w.Kubun, 3);  // a margin sell (the oldest of the three sorts last)
  EXPECT_EQ(w.Kabusu, 100);
  EXPECT_EQ(w.Kabuka, 100000);
  EXPECT_EQ(TamaCurLine, TamaRecCount + 1);

  // Esc in the entry window: nothing stored, the mark stays as it was.
  auto settled = BaibaiBookingSettle(Shown());
  ASSERT_TRUE(settled.Ok());
  EXPECT_FALSE(settled.Value());
  EXPECT_EQ(BaibaiBlock[8].Kityo, 0);

  // The entry stored in the book: the row reads 玉帳済 and the file holds it.
  TamaRecordType stored = w;
  TamaRec(TamaRecCount + 1) = stored;
  ++TamaRecCount;
  settled = BaibaiBookingSettle(Shown());
  ASSERT_TRUE(settled.Ok());
  EXPECT_TRUE(settled.Value());
  ASSERT_TRUE(BaibaiRead(1301).Ok());
  EXPECT_EQ(BaibaiBlock[8].Kityo, 1);
  EXPECT_TRUE(BaibaiDispBuild(In(1000)).Rows[8].Booked);
}

TEST_F(BaibaiViewTest, DeleteAllNeedsTheWindowsCode) {
  Entry(1, 1000, 100, newest_);
  ASSERT_TRUE(BaibaiWrite(Shown()));
  const platform::Status other = BaibaiDeleteAll(Shown(), 1302);
  EXPECT_FALSE(other);
  EXPECT_NE(other.Text().find("Codeが一致しません。1301"), std::string::npos);
  ASSERT_TRUE(BaibaiRead(1301).Ok());
  EXPECT_EQ(BaibaiBlock[1].Kabuka, 100000);  // the file kept the entry
  ASSERT_TRUE(BaibaiDeleteAll(Shown(), 1301));
  EXPECT_EQ(BaibaiBlock[1].Kabuka, 0);
  EXPECT_EQ(BaibaiBlock[14].Hizuke, 1301);
}

TEST_F(BaibaiViewTest, EntryDateFollowsTheButton) {
  ViewLastBar = 1000;
  BaibaiEntryDate = 0;
  BaibaiEntryDateInit(Shown());
  EXPECT_EQ(BaibaiEntryDate, NextTradingDay(newest_));
  BaibaiNextDayToggle(Shown());
  EXPECT_EQ(BaibaiEntryDate, newest_);
  EXPECT_EQ(BaibaiViewState.NextDayCaption, "当日");
  BaibaiNextDayToggle(Shown());
  EXPECT_EQ(BaibaiEntryDate, NextTradingDay(newest_));
}

}  // namespace
}  // namespace baibai_test
