// The pair entry form's core: leg figures, shown order, dates, kinds, the
// minus key, code edits and the update save, the stash.
#include <gtest/gtest.h>

#include "DialogsAsker.h"
#include "ScriptedDialogs.h"
#include "ShikakeFixture.h"
#include "app/Navigator.h"
#include "pairs/SayaShikake.h"
#include "store/KabukaIO.h"
#include "store/WebHosts.h"
#include "trade/Order.h"
#include "util/TextAdm.h"

using namespace shikake_test;
using velmora_test::ScriptedDialogs;

namespace {
velmora_test::DialogsAsker shikakeAsk;
}  // namespace

TEST(SayaLegFigures, ValuesAndTexts) {
  struct Case {
    int64_t price, tani, units, value, unitAmount;
    const char* valueText;
    const char* amountText;
  };
  const Case cases[] = {
      // 2,500 yen x 100 shares x 2 units: 500,000 yen; value in the spread unit 50,000
      {250000, 100, 2, 50000, 250000, "500", "50.0万円"},
      {123456, 100, 3, 37036, 123456, "370.36", "37.0万円"},
      // a negative price gives negative figures
      {-100000, 100, 1, -10000, -100000, "-100", "-10.0万円"},
  };
  for (const Case& c : cases) {
    const SayaLegFiguresType v = SayaLegFigures(c.price, c.tani, c.units);
    EXPECT_EQ(c.tani * c.units, v.Shares);
    EXPECT_EQ(c.value, v.Value) << c.price;
    EXPECT_EQ(c.unitAmount, v.UnitAmount);
    EXPECT_EQ(c.valueText, SayaValueText(v.Value));
    EXPECT_EQ(c.amountText, SayaAmountText(v.Amount));
  }
}

TEST(SayaLegFigures, MarketText) {
  struct Case {
    uint8_t torihiki, shijo;
    const char* text;
  };
  const Case cases[] = {{8 | 2, 1, "東証PRIM貸借"}, {16 | 4, 4, "GRTH信用"}, {8 | 1, 64, "東証外国現物"}, {0, 3, ""}};
  for (const Case& c : cases) {
    MeigaraRecordType r{};
    r.Torihiki = c.torihiki;
    r.Shijo = c.shijo;
    EXPECT_EQ(c.text, MeigaraShijoText(r));
  }
}

TEST(SayaShikakeForm, FillShowsThePairInShownOrder) {
  // 7233/9963 with the swap bit: leg A is 9963
  auto p = Pair(7233, 9963, sayaflag::Swapped | sayaflag::Fall);
  p.ShikakeDate = EncodeDay(2024, 4, 1);
  p.ShikakeKabukaA = 300000;  // 7233
  p.ShikakeKabukaB = 800000;  // 9963
  p.UnitA = 2;
  p.UnitB = 1;
  ShikakeFixture f({p});
  SayaShikakeTabSet(1);
  SayaShikakeFill();
  EXPECT_EQ("9963", ShikakeFace.A.Code);
  EXPECT_EQ("8,000", ShikakeFace.A.Kabuka);
  EXPECT_EQ("1", ShikakeFace.A.Unit);
  EXPECT_EQ("7233", ShikakeFace.B.Code);
  EXPECT_EQ("3,000", ShikakeFace.B.Kabuka);
  EXPECT_EQ("2", ShikakeFace.B.Unit);
  EXPECT_EQ("東証PRIM貸借", ShikakeFace.A.Market);
  EXPECT_EQ("下降狙い", ShikakeFace.Condition);
  // falling aim: leg B is the long leg
  EXPECT_EQ("買保有", ShikakeFace.B.Kubun);
  EXPECT_EQ("信用売", ShikakeFace.A.Kubun);
  // value A 8,000 x 100 x 1 = 800,000 yen; B 3,000 x 100 x 2 = 600,000 yen
  EXPECT_EQ("800", ShikakeFace.A.Riron);
  EXPECT_EQ("600", ShikakeFace.B.Riron);
  EXPECT_EQ("200", ShikakeFace.Saya);
  // tab 2 without an exit: prices empty; tab 2 on a pair without an entry falls back to tab 1
  SayaShikakeTabSet(2);
  SayaShikakeFill();
  EXPECT_EQ(2, ShikakeFace.Tab);
  EXPECT_EQ("", ShikakeFace.A.Kabuka);
  SayaListTable[1].ShikakeDate = 0;
  SayaShikakeTabSet(2);
  EXPECT_EQ(1, ShikakeFace.Tab);
}

TEST(SayaShikakeForm, APriceForShownLegAOfASwappedPairLandsInTheBField) {
  ShikakeFixture f({Pair(7233, 9963, sayaflag::Swapped)});
  ScriptedDialogs d;
  SayaShikakeTabSet(1);
  SayaShikakeFill();
  ShikakeFace.Picker = EncodeDay(2024, 5, 9);
  d.Input("８，１２０");  // full-width answer
  ShikakePriceEdit(shikakeAsk, true);
  const SayaPairRecordType& p = SayaListTable[1];
  EXPECT_EQ(812000, p.ShikakeKabukaB);
  EXPECT_EQ(0, p.ShikakeKabukaA);
  EXPECT_EQ(EncodeDay(2024, 5, 9), p.ShikakeDate);  // the picker's date taken for an empty entry date
  // shown again in leg A's box after a fill
  SayaShikakeFill();
  EXPECT_EQ("8,120", ShikakeFace.A.Kabuka);
}

// A price box given letters, a price too large or a negative price says so
// with its range, as 記帳 does; the box, the pair's price and the entry
// spread keep what they had.
TEST(SayaShikakeForm, APriceThatIsNoNumberInRangeIsRefusedAndChangesNothing) {
  ShikakeFixture f({Pair(7233, 9963, 0)});
  ScriptedDialogs d;
  SayaShikakeTabSet(1);
  SayaShikakeFill();
  ShikakeFace.Picker = EncodeDay(2024, 5, 9);
  d.Input("7,304");
  ShikakePriceEdit(shikakeAsk, true);
  ASSERT_EQ(730400, SayaListTable[1].ShikakeKabukaA);
  const auto face = ShikakeFace;
  for (const char* typed : {"abc", "99999999", "-500", "－５００"}) {
    d.Input(typed);
    ShikakePriceEdit(shikakeAsk, true);
    EXPECT_TRUE(d.Saw("株価は 0～9,999,999 の範囲")) << typed;
    EXPECT_EQ(face.A.Kabuka, ShikakeFace.A.Kabuka) << typed;
    EXPECT_EQ(face.A.UnitKingaku, ShikakeFace.A.UnitKingaku) << typed;
    EXPECT_EQ(face.Saya, ShikakeFace.Saya) << typed;
    EXPECT_EQ(730400, SayaListTable[1].ShikakeKabukaA) << typed;
  }
}

TEST(SayaShikakeForm, TheDateRule) {
  ShikakeFixture f;
  // newest stored day Friday 2024-05-10: the next trading day is Monday 05-13
  LatestDataDate = EncodeDay(2024, 5, 10);
  EXPECT_EQ(EncodeDay(2024, 5, 13), ShikakeDateClamp(EncodeDay(2024, 5, 13)));
  EXPECT_EQ(EncodeDay(2024, 5, 10), ShikakeDateClamp(EncodeDay(2024, 5, 14)));
  EXPECT_EQ(EncodeDay(2024, 5, 1), ShikakeDateClamp(EncodeDay(2024, 5, 1)));
  // stored on the tab's date field and the list written
  SayaShikakeTabSet(0);
  ASSERT_TRUE(ShikakeDateChange(shikakeAsk, EncodeDay(2024, 5, 20)));
  EXPECT_EQ(EncodeDay(2024, 5, 10), SayaListTable[1].KariShikakeDate);
  EXPECT_EQ(EncodeDay(2024, 5, 10), ShikakeFixture::ReadList(SayaListPath)[0].KariShikakeDate);
  // the exit tab without an entry stores nothing
  ShikakeFace.Tab = 2;
  ASSERT_TRUE(ShikakeDateChange(shikakeAsk, EncodeDay(2024, 5, 8)));
  EXPECT_EQ(0, SayaListTable[1].KessaiDate);
}

TEST(SayaShikakeForm, KindCycles) {
  ShikakeFixture f;
  struct Case {
    int tab;
    bool armed, legA;
    const char* before;
    const char* after;
  };
  // rising aim: leg A long
  const Case cases[] = {
      {1, false, true, "現物買", "信用買"},     {1, false, true, "信用買", "信買品受"},
      {1, false, true, "信買品受", "現物買"},   {1, false, true, "買保有", "現物買"},  // a status word starts the cycle
      {1, false, false, "現物買", "信用売"},    {2, false, true, "現物売", "信売品渡"},
      {2, false, true, "信売品渡", "信用売埋"}, {2, false, true, "信用売埋", "現物売"},
      {2, false, false, "保有売却", "信用買埋"}, {2, true, true, "現物売", "信売品渡"},
      {2, true, false, "現買品渡", "信買受渡"}, {2, true, false, "信買受渡", "現買品渡"},
      {2, true, false, "信用買埋", "現買品渡"}, {1, false, true, "何か", "何か"},
  };
  for (const Case& c : cases) {
    ShikakeFace.Tab = c.tab;
    ShikakeFace.DotenCaption = c.armed ? "ドテン実行" : "仕掛ドテン";
    (c.legA ? ShikakeFace.A : ShikakeFace.B).Kubun = c.before;
    ShikakeKubunCycle(shikakeAsk, c.legA);
    EXPECT_EQ(c.after, (c.legA ? ShikakeFace.A : ShikakeFace.B).Kubun) << c.tab << c.armed << c.before;
  }
}

TEST(SayaShikakeForm, AFixedPairAsksBeforeAnEditAndNoChangesNothing) {
  auto p = Pair(7233, 9963, sayaflag::Fixed);
  p.ShikakeDate = EncodeDay(2024, 4, 1);
  p.ShikakeKabukaA = 300000;
  ShikakeFixture f({p});
  ScriptedDialogs d;
  SayaShikakeTabSet(1);
  SayaShikakeFill();
  const auto face = ShikakeFace.A.Kabuka;
  d.No();
  ShikakePriceEdit(shikakeAsk, true);
  EXPECT_TRUE(d.Saw("鞘データーが固定されています。\r\r実行しますか？"));
  EXPECT_EQ(face, ShikakeFace.A.Kabuka);
  EXPECT_EQ(300000, SayaListTable[1].ShikakeKabukaA);
  // price capture is refused outright
  ASSERT_TRUE(ShikakeKabukaSairoku(shikakeAsk));
  EXPECT_TRUE(d.Saw("鞘データーが固定されています。"));
}

TEST(SayaShikakeForm, MinusKeyStampsNeverTouchANumber) {
  struct Case {
    int32_t before, after;
    bool released;
  };
  const Case cases[] = {
      {23105, 23105, false},  // a position number of 2023 stays
      {23005, 23005, false},
      {0, 20240510, true},    // the house's full-date stamp of today
      {510, 0, true},         // a month/day stamp is cleared
      {20240510, 0, true},    // so is a full-date stamp
  };
  for (const Case& c : cases) {
    ShikakeFixture f({Pair(7233, 9963, 0, c.before)});
    ShikakeFace.Released = false;
    ASSERT_TRUE(ShikakeMinusKey());
    EXPECT_EQ(c.after, SayaListTable[1].TamaNo) << c.before;
    EXPECT_EQ(c.released, ShikakeFace.Released) << c.before;
    EXPECT_EQ(c.after, ShikakeFixture::ReadList(SayaListPath)[0].TamaNo);
  }
}

// A leg's code and trading-unit prompts read their answer by the one reader:
// full-width with separators it is that figure; a separator where none belongs
// ("67,58", which a reading without separators took for 6771) is refused,
// naming the box and the answer, and the leg keeps what it had.
TEST(SayaShikakeForm, CodeAndUnitPromptsTakeFullWidthAndRefuseAMisplacedSeparator) {
  ShikakeFixture f({Pair(6771, 8317)});
  ScriptedDialogs d;
  d.AllowUnexpected(true);
  SayaShikakeTabSet(0);
  SayaShikakeFill();
  const struct {
    const char* what;
    platform::Status (*edit)(platform::Asker&);
    const char *wide, *misplaced, *name;
    std::string SayaLegBoxesType::*box;
    const char* shown;
  } cases[] = {
      {"code", [](platform::Asker& a) { return ShikakeCodeEdit(a, true, false); }, "９，９６３", "67,71",
       "銘柄Ｃｏｄｅ", &SayaLegBoxesType::Code, "9963"},
      {"unit", [](platform::Asker& a) { return ShikakeTaniEdit(a, true); }, "１，０００", "1,5", "単位株数",
       &SayaLegBoxesType::Tani, "1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    d.Input(c.wide);
    ASSERT_TRUE(c.edit(shikakeAsk));
    EXPECT_EQ(c.shown, Trim(ShikakeFace.A.*c.box));
    d.Clear();
    d.Input(c.misplaced);
    const platform::Status st = c.edit(shikakeAsk);
    EXPECT_EQ(c.shown, Trim(ShikakeFace.A.*c.box));
    const std::string told = st.Text() + testing::PrintToString(d.Texts());
    EXPECT_NE(std::string::npos, told.find(std::string("「") + c.misplaced + "」")) << told;
    EXPECT_NE(std::string::npos, told.find(std::string(c.name) + "は")) << told;
  }
}

TEST(SayaShikakeForm, CodeEditMakesANewPairSavedInCodeOrderWithUnitsExchanged) {
  ShikakeFixture f({Pair(6771, 8317)});
  ScriptedDialogs d;
  SayaShikakeTabSet(0);
  SayaShikakeFill();
  // leg A 9963, leg B 7233
  d.Input("9963");
  ASSERT_TRUE(ShikakeCodeEdit(shikakeAsk, true, false));
  EXPECT_EQ(2, CurSayaIndex);
  EXPECT_EQ(1, ShikakeNewFlag);
  EXPECT_EQ("新規保存", ShikakeFace.SaveCaption);
  d.Input("7233");
  ASSERT_TRUE(ShikakeCodeEdit(shikakeAsk, false, false));
  ShikakeFace.A.Unit = "3";
  ShikakeFace.B.Unit = "2";
  // No to the add question: nothing counted, nothing written
  d.No();
  ASSERT_TRUE(ShikakeKousinSave(shikakeAsk));
  EXPECT_EQ(1, SayaListCount);
  EXPECT_EQ(1u, ShikakeFixture::ReadList(SayaListPath).size());
  d.Yes();
  ASSERT_TRUE(ShikakeKousinSave(shikakeAsk));
  EXPECT_TRUE(ShikakeFace.Released);
  EXPECT_EQ("更新保存", ShikakeFace.SaveCaption);
  const auto pairs = ShikakeFixture::ReadList(SayaListPath);
  ASSERT_EQ(2u, pairs.size());
  EXPECT_EQ(72339963, pairs[1].PairCode);
  EXPECT_EQ(sayaflag::Swapped, pairs[1].Flags & sayaflag::Swapped);
  EXPECT_EQ(2, pairs[1].UnitA);  // 7233's units
  EXPECT_EQ(3, pairs[1].UnitB);  // 9963's units
  EXPECT_EQ(0, pairs[1].TamaNo);
  // the same code again is refused without leaving the state
  ShikakeFixture g;
  SayaShikakeTabSet(0);
  SayaShikakeFill();
  d.Input("7233");
  ASSERT_TRUE(ShikakeCodeEdit(shikakeAsk, true, false));
  EXPECT_TRUE(d.Saw("銘柄Ａと同じです"));
  EXPECT_EQ(0, ShikakeNewFlag);
  EXPECT_EQ(1, CurSayaIndex);
  d.Input("1234");
  ASSERT_TRUE(ShikakeCodeEdit(shikakeAsk, true, false));
  EXPECT_TRUE(d.Saw("銘柄Ｃｏｄｅ1234は銘柄リストにありません。"));
}

// 更新保存 reads the legs' codes and units as typed: full-width digits are the
// same numbers; a text that is no whole number is refused naming the box and
// the text, and nothing is written. A full-width code used to be saved as 0.
TEST(SayaShikakeForm, TheSaveReadsTheLegsNumberBoxesStrictly) {
  struct Case {
    const char* codeB;
    const char* unitB;
    bool taken;
    const char* named;  // the box the refusal names, and its text
    const char* typed;
  };
  const Case cases[] = {{"７２３３", "２", true, "", ""},
                        {"72O3", "2", false, "銘柄ＢのＣｏｄｅ", "72O3"},
                        {"7233", "1.5", false, "銘柄Ｂの仕掛数", "1.5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codeB) + " " + c.unitB);
    ShikakeFixture f;
    ScriptedDialogs d;
    SayaShikakeTabSet(0);
    SayaShikakeFill();
    d.Input("9963");
    ASSERT_TRUE(ShikakeCodeEdit(shikakeAsk, true, false));
    ShikakeFace.B.Code = c.codeB;
    ShikakeFace.B.Unit = c.unitB;
    if (c.taken) d.Yes();
    const platform::Status st = ShikakeKousinSave(shikakeAsk);
    const auto pairs = ShikakeFixture::ReadList(SayaListPath);
    if (c.taken) {
      ASSERT_TRUE(st) << st.Text();
      ASSERT_EQ(2u, pairs.size());
      EXPECT_EQ(72339963, pairs[1].PairCode);
      EXPECT_EQ(2, pairs[1].UnitA);  // 7233's units
    } else {
      ASSERT_FALSE(st);
      EXPECT_NE(st.Text().find(std::string("「") + c.typed + "」"), std::string::npos) << st.Text();
      EXPECT_NE(st.Text().find(c.named), std::string::npos) << st.Text();
      EXPECT_EQ(1u, pairs.size());
      EXPECT_EQ(1, SayaListCount);
    }
  }
}

TEST(SayaShikakeForm, ANewPairStartsFromACleanSlot) {
  ShikakeFixture f({Pair(6771, 8317)});
  ScriptedDialogs d;
  // leftovers in the spare slot after the list
  SayaListTable[2].SimDate = 999;
  SayaListTable[2].Soukan = 0.5f;
  SayaShikakeTabSet(0);
  SayaShikakeFill();
  d.Input("9963");
  ASSERT_TRUE(ShikakeCodeEdit(shikakeAsk, true, false));
  d.Yes();
  ASSERT_TRUE(ShikakeKousinSave(shikakeAsk));
  const auto pairs = ShikakeFixture::ReadList(SayaListPath);
  ASSERT_EQ(2u, pairs.size());
  EXPECT_EQ(83179963, pairs[1].PairCode);
  EXPECT_EQ(0, pairs[1].SimDate);
  EXPECT_EQ(0.0f, pairs[1].Soukan);
}

TEST(SayaShikakeForm, PriceCaptureFromTheSeriesRow) {
  ShikakeFixture f({Pair(7233, 9963, sayaflag::Swapped)});
  PairsShikakeState.SayaRowLink = [](int32_t row, SayaRowType& r) {
    r.Date = EncodeDay(2024, 5, 9);
    r.OpenA = row == 1000 ? 810000 : 0;  // shown leg A: 9963
    r.OpenB = row == 1000 ? 290000 : 0;
    return true;
  };
  KabukaState.SayaBarDateLink = [](int32_t row) { return row == 1000 ? EncodeDay(2024, 5, 9) : 0; };
  SayaShikakeTabSet(1);
  SayaShikakeFill();
  ShikakeFace.Picker = EncodeDay(2024, 5, 9);
  ASSERT_TRUE(ShikakeKabukaSairoku(shikakeAsk));
  const SayaPairRecordType& p = SayaListTable[1];
  EXPECT_EQ(EncodeDay(2024, 5, 9), p.ShikakeDate);
  EXPECT_EQ(290000, p.ShikakeKabukaA);  // 7233, the first code
  EXPECT_EQ(810000, p.ShikakeKabukaB);
  EXPECT_EQ("8,100", ShikakeFace.A.Kabuka);
  EXPECT_EQ("520.0", ShikakeFace.Saya);  // 810,000 - 290,000 yen in thousands
}

TEST(SayaShikakeForm, StashAndRestore) {
  auto p = Pair(7233, 9963, sayaflag::Fall | sayaflag::Swapped);
  p.ShikakeDate = EncodeDay(2024, 4, 1);
  p.ShikakeKabukaA = 300000;
  p.KessaiDate = EncodeDay(2024, 4, 20);
  ShikakeFixture f({p});
  ASSERT_TRUE(ShikakeTaihi());
  EXPECT_EQ(0, SayaListTable[1].Flags);
  EXPECT_EQ(0, SayaListTable[1].ShikakeDate);
  EXPECT_EQ("退避復活", ShikakeFace.TaihiCaption);
  ASSERT_TRUE(ShikakeTaihi());
  EXPECT_EQ(p.Flags, SayaListTable[1].Flags);
  EXPECT_EQ(p.ShikakeKabukaA, SayaListTable[1].ShikakeKabukaA);
  EXPECT_EQ(p.KessaiDate, SayaListTable[1].KessaiDate);
  EXPECT_EQ(0, SayaListTable[3].PairCode == p.PairCode);  // the stash slot is cleared
}

TEST(SayaShikakeForm, CodeSearchTakesFourDigitsAndAWebHostOnly) {
  ShikakeFixture f;
  std::string why;
  WebHostsParse({"QuotePortal = https://quote.example/q?s="});
  ShikakeFace.A.Code = "7233";
  EXPECT_EQ("https://quote.example/q?s=7233&d=t", ShikakeCodeKensakuUrl(why));
  for (const char* bad : {"72331", "72;3", "7 03", "abcd"}) {
    ShikakeFace.A.Code = bad;
    EXPECT_EQ("", ShikakeCodeKensakuUrl(why)) << bad;
  }
  WebHostsParse({"QuotePortal = file:///etc/"});
  ShikakeFace.A.Code = "7233";
  EXPECT_EQ("", ShikakeCodeKensakuUrl(why));
}

TEST(SayaShikakeForm, TheNumberPanelsBoxes) {
  // today 2024-05-10; the open list's highest number 24003
  struct Case {
    const char* box;  // "year" or "nbr"
    int32_t tamaNo;   // the pair's number before
    const char* answer;
    const char* year;
    const char* nbr;
    int32_t after;
    const char* told;
  };
  const Case cases[] = {
      {"nbr", 0, "7", "24", "07", 24007, nullptr},
      {"nbr", 0, "", "", "", 0, nullptr},
      {"nbr", 0, "0", "", "", 0, nullptr},
      {"nbr", 0, "1232", "24", "", 0, "「1232」は受け付けられません。"},
      {"nbr", 0, "-3", "24", "", 0, "「-3」は受け付けられません。"},
      {"nbr", 24007, "1O", "24", "", 24007, "鞘番号は 1～1,231 の範囲"},
      {"nbr", 0, "１２", "24", "12", 24012, nullptr},
      {"year", 24007, "23", "23", "07", 23007, nullptr},
      {"year", 24007, "２０２３", "23", "07", 23007, nullptr},
      {"year", 24007, "0", "00", "07", 7, nullptr},
      {"year", 24007, "", "", "07", 0, nullptr},
      {"year", 24007, "2O23", "24", "07", 24007, "「2O23」は受け付けられません。"},
      // the book keeps 16 bits: year 66 on does not fit
      {"year", 24007, "66", "24", "07", 24007, "65535"},
  };
  for (const Case& c : cases) {
    ShikakeFixture f({Pair(7233, 9963, 0, c.tamaNo), Pair(6771, 8317, 0, 24003)});
    ScriptedDialogs d;
    SayaListTable[1].ShikakeDate = EncodeDay(2024, 4, 1);
    SayaShikakeTabSet(1);
    SayaShikakeFill();
    d.Input(c.answer);
    if (std::string(c.box) == "nbr")
      ShikakeNbrEdit(shikakeAsk);
    else
      ShikakeYearEdit(shikakeAsk);
    EXPECT_EQ(c.year, ShikakeFace.SayaYear) << c.box << " " << c.answer;
    EXPECT_EQ(c.nbr, ShikakeFace.SayaNbr) << c.box << " " << c.answer;
    EXPECT_EQ(c.after, SayaListTable[1].TamaNo) << c.box << " " << c.answer;
    if (c.told) {
      EXPECT_TRUE(d.Saw(c.told)) << c.answer;
    }
    // nothing is saved by the boxes
    EXPECT_EQ(c.tamaNo, ShikakeFixture::ReadList(SayaListPath)[0].TamaNo);
  }
  // the number box's default: the list's highest number of this year + 1
  ShikakeFixture f({Pair(7233, 9963), Pair(6771, 8317, 0, 24003)});
  ScriptedDialogs d;
  SayaShikakeTabSet(1);
  SayaShikakeFill();
  d.InputCancel();
  ShikakeNbrEdit(shikakeAsk);
  EXPECT_EQ("04", ShikakeFace.SayaNbr);
  // a fixed pair refuses the number box
  SayaListTable[1].Flags |= sayaflag::Fixed;
  ShikakeNbrEdit(shikakeAsk);
  EXPECT_TRUE(d.Saw("鞘データーが固定されています。"));
}

TEST(SayaShikakeForm, AFailedNewPairSaveChangesNothing) {
  ShikakeFixture f({Pair(6771, 8317)});
  ScriptedDialogs d;
  SayaShikakeTabSet(0);
  SayaShikakeFill();
  d.Input("9963");
  ASSERT_TRUE(ShikakeCodeEdit(shikakeAsk, true, false));
  d.Input("7233");
  ASSERT_TRUE(ShikakeCodeEdit(shikakeAsk, false, false));
  ShikakeFace.SayaYear = "24";
  ShikakeFace.SayaNbr = "05";
  const std::string list = [] {
    std::string b;
    EXPECT_TRUE(platform::ReadWholeFile(SayaListPath, b));
    return b;
  }();
  d.Yes();
  platform::FailNextCommitApplyAfter(0);
  EXPECT_FALSE(ShikakeKousinSave(shikakeAsk));
  platform::FailNextCommitApplyAfter(-1);
  EXPECT_EQ(1, SayaListCount);
  EXPECT_EQ(2, CurSayaIndex);
  EXPECT_EQ(1, ShikakeNewFlag);
  EXPECT_EQ(0, SayaListTable[2].PairCode);
  EXPECT_EQ(0, MeigaraList[2].SayaNo);  // 7233
  EXPECT_EQ(0, MeigaraList[4].SayaNo);  // 9963
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(SayaListPath, after));
  EXPECT_EQ(list, after);
  ASSERT_TRUE(MeigaraListLoad());
  EXPECT_EQ(0, MeigaraList[2].SayaNo);
  // the same save again adds the pair once
  d.Yes();
  ASSERT_TRUE(ShikakeKousinSave(shikakeAsk));
  const auto pairs = ShikakeFixture::ReadList(SayaListPath);
  ASSERT_EQ(2u, pairs.size());
  EXPECT_EQ(72339963, pairs[1].PairCode);
  EXPECT_EQ(24005, pairs[1].TamaNo);
  EXPECT_EQ(2, SayaListCount);
}

TEST(SayaShikakeForm, AnOrderCommandsLinesAreSavedTogether) {
  ShikakeFixture f({Pair(7233, 9963, 0, 24001)});
  ScriptedDialogs d;
  nav::Register(nav::OrderFormExists, [] { return true; });
  struct Unreg {
    ~Unreg() { nav::Unregister(nav::OrderFormExists); }
  } unreg;
  OrderGridInit();
  ASSERT_TRUE(OrderLoad());
  const std::string before = [] {
    std::string b;
    EXPECT_TRUE(platform::ReadWholeFile(OrderFilePath(), b));
    return b;
  }();
  SayaShikakeTabSet(1);
  SayaShikakeFill();
  ShikakeFace.A.Kubun = "信買品受";  // a margin buy and its receipt: two lines
  platform::FailNextCommitApplyAfter(0);
  EXPECT_FALSE(ShikakeOrder(shikakeAsk, true));
  platform::FailNextCommitApplyAfter(-1);
  EXPECT_EQ(0, OrderLineCount);
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(OrderFilePath(), after));
  EXPECT_EQ(before, after);
  ASSERT_TRUE(ShikakeOrder(shikakeAsk, true));
  EXPECT_EQ(2, OrderLineCount);
  ASSERT_TRUE(OrderLoad());
  EXPECT_EQ(2, OrderLineCount);
}

// 他リスト保存 of the pair typed on the chart (not in the list) into the open
// list itself: the file gets the pair, and the list in hand holds it too, so
// that the next save of the list keeps it; the typed pair stays in hand.
TEST(SayaShikakeForm, OtherListSaveIntoTheOpenListKeepsThePairInHand) {
  ShikakeFixture fx({Pair(7233, 9963), Pair(8317, 9963)});
  SayaListTable[-1] = Pair(6771, 7233);
  saya_test::ShowPair(-1);
  ShikakeFixture::LegsFromPair();
  ShikakeSubjectTake();
  SayaShikakeFill();
  std::string told;
  ASSERT_TRUE(ShikakeOtherListSave(shikakeAsk, SayaListPath, told));
  EXPECT_NE(std::string::npos, told.find("鞘任意に記録しました。")) << told;
  EXPECT_EQ(-1, CurSayaIndex);
  EXPECT_EQ(67717233, SayaListTable[-1].PairCode);
  std::vector<int32_t> codes;
  for (const auto& p : ShikakeFixture::ReadList(SayaListPath)) codes.push_back(p.PairCode);
  const std::vector<int32_t> want = {67717233, 72339963, 83179963};
  EXPECT_EQ(want, codes);
  // a later save of the list in hand (any command of the chart) keeps it
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  codes.clear();
  for (const auto& p : ShikakeFixture::ReadList(SayaListPath)) codes.push_back(p.PairCode);
  EXPECT_EQ(want, codes);
}
