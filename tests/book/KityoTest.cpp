// The entry window's rules on the working copy, without the window: the
// answers of its prompts, the stock lookup, kinds, dates, fees and taxes,
// the pair number, the store into the book, the steps and Esc.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "BookFixture.h"
#include "FileHelpers.h"
#include "ReadSweep.h"
#include "app/State.h"
#include "app/Navigator.h"
#include "book/Kityo.h"
#include "book/KityoOps.h"
#include "book/TamaPstn.h"
#include "book/TamaView.h"
#include "platform/CodePage.h"
#include "platform/FileLook.h"
#include "store/ListIO.h"
#include "util/DateCalc.h"

using namespace book_test;

namespace {

// A data folder, the main account's book on disk and a stock list.
struct Desk : DataFolderFixture {
  int gridDraws = 0;
  explicit Desk(std::initializer_list<E> entries = {}) {
    CurAccountNo = 1;
    TeisuRec.Kouza[0].KouzaFile.Set("");  // the book of this data folder
    EXPECT_TRUE(TamaLoad());
    Book(entries);
    for (int32_t k = 1; k <= TamaRecCount; ++k) TamaRec(k).LineNo = k;
    EXPECT_TRUE(BookSave());
    nav::Register(nav::TamaGridDisp, [this] { ++gridDraws; });
  }
  // A new entry as the book window's F9 hands it over (id left 0).
  static void NewEntry() {
    TamaCurLine = TamaRecCount + 1;
    TamaRecClear(TamaRecCount + 1);
    TamaRecClear(TamaRecCount + 2);
  }
  // A new entry typed: 100 shares of 7233 at 2,500.5 yen, dated between the two.
  static void NewTradeTyped() {
    NewEntry();
    TamaRecordType& w = KityoWork();
    w.Code = 7233;
    w.Name.Set("ミナト自動車");
    w.YakujoDate = EncodeDay(2024, 5, 15);
    w.Kabusu = 100;
    EXPECT_TRUE(KityoPriceAnswer("2,500.5"));
  }
  // An entry of the book opened for correction.
  static void Open(int32_t id) {
    const int32_t k = Slot(id);
    ASSERT_NE(0, k);
    TamaCurLine = k;
    KityoWork() = TamaRec(k);
  }
  // The book as a new load reads it.
  static std::vector<TamaRecordType> OnDisk() {
    const std::string bytes = ReadAll(TamaFilePath);
    TamaHeaderRecordType h;
    std::memcpy(&h, bytes.data(), sizeof h);
    std::vector<TamaRecordType> v(h.Count);
    for (size_t k = 0; k < v.size(); ++k) std::memcpy(&v[k], bytes.data() + (k + 1) * TamaRecordSize, TamaRecordSize);
    return v;
  }
};

void ListStock(int32_t i, uint16_t code, const std::string& name, uint16_t tani, uint8_t torihiki) {
  MeigaraList[i] = MeigaraRecordType{};
  MeigaraList[i].Code = code;
  MeigaraList[i].Name.Set(name);
  MeigaraList[i].Tani = tani;
  MeigaraList[i].Torihiki = torihiki;
}

int32_t Day(int y, int m, int d) { return EncodeDay(y, m, d); }

TEST(KityoAnswers, PriceAndNumberAnswers) {
  // the theoretical price prompt: yen with two places; a third place, a
  // misplaced separator or letters are refused by name and W keeps its price
  Desk d;
  Desk::NewEntry();
  KityoWork().Code = 7233;
  const struct {
    std::string raw;
    std::optional<int32_t> price;
  } cases[] = {
      {"123.45", 12345},
      {"1,200", 120000},
      {"", 0},
      {"0.5", 50},
      {"７２０", 72000},
      {"１２３．４", 12340},
      {"-12.3", -1230},
      {"123.456", std::nullopt},
      {"1,2OO", std::nullopt},
      {"1.5.0", std::nullopt},
      {"abc", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    KityoWork().RironKabuka = 777;
    const platform::Status st = KityoRironAnswer(KityoAnswer(c.raw));
    EXPECT_EQ(bool(c.price), bool(st)) << c.raw;
    EXPECT_EQ(c.price.value_or(777), KityoWork().RironKabuka) << c.raw;
    if (!c.price) { EXPECT_NE(std::string::npos, st.Text().find("理論株価は")) << c.raw << " " << st.Text(); }
  }
  EXPECT_EQ("7233", KityoAnswer("７２３３"));
  EXPECT_EQ("7233", KityoAnswer(" 72 33　"));
  EXPECT_EQ(std::optional<int32_t>(1200), KityoInt("1,200"));
  EXPECT_EQ(std::nullopt, KityoInt("1,200", false));  // read as typed
  EXPECT_EQ(std::nullopt, KityoInt("x"));
}

TEST(KityoStock, NamesAreCutToTheBookField) {
  const std::string thirty(30, 'A');
  const struct {
    std::string name, want;
  } cases[] = {
      {thirty, std::string(20, 'A')},
      {"BBBBBBBBBBBBBBBBBB(XYZ)ABCDEFG", std::string(18, 'B')},  // "(" the 19th byte
      {"BBBBBBBBBBBBBBBBB(XYZ)ABCDEFG", "BBBBBBBBBBBBBBBBB(XY"},  // 17 B
      {"A" + std::string("ミナト自動車株式会社"), "Aミナト自動車株式会"},   // 19 bytes: never half a character
      {"ミナモ,グループ", "ミナモグループ"},
      {"短い名前", "短い名前"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, KityoNameCut(c.name)) << c.name;
  EXPECT_EQ("123456789", KityoCodeDefault("123456789(ABC"));
  EXPECT_EQ("1234567890", KityoCodeDefault("1234567890(ABC"));
  EXPECT_EQ("7233", KityoCodeDefault("7,233"));
  EXPECT_EQ("", KityoCodeDefault("72"));
}

TEST(KityoStock, ACodeIsFoundInTheCurrentListAndThenInTheMasterList) {
  Desk d;
  // the master list holds 7233 and 9963; the current list only 6771
  MeigaraCount = 2;
  ListStock(1, 7233, "ミナト自動車", 100, 1 | 2);
  ListStock(2, 9963, "ハヤテネットグループ", 100, 1);
  ASSERT_TRUE(MeigaraListFileSave(MeigaraListPath()));
  MeigaraCount = 1;
  ListStock(1, 6771, "ミナモグループ", 100, 1);
  // the stock lists' hand-off file stays as a list window left it
  ASSERT_TRUE(platform::WriteFileAtomic(TempListPath(), "list hand-off"));

  Desk::NewEntry();
  std::string vol;
  ASSERT_TRUE(KityoMeigaraSet(6771, "", &vol));
  EXPECT_EQ(6771, KityoWork().Code);
  EXPECT_EQ("100", vol);
  EXPECT_EQ(100, KityoWork().Kabusu);

  ASSERT_TRUE(KityoMeigaraSet(7233, "1,000", &vol));
  EXPECT_EQ(7233, KityoWork().Code);
  EXPECT_EQ("ミナト自動車", KityoWork().Name.Get());
  EXPECT_EQ(100, KityoWork().Tani);
  EXPECT_EQ(1000, KityoWork().Kabusu);
  EXPECT_EQ(7233, CurMeigaraCode);
  // the current list is as it was, the hand-off file untouched
  EXPECT_EQ(1, MeigaraCount);
  EXPECT_EQ(6771, MeigaraList[1].Code);
  EXPECT_EQ("list hand-off", ReadAll(TempListPath()));

  // unknown: told, W unchanged
  platform::Status st = KityoMeigaraSet(1111, "");
  EXPECT_FALSE(st);
  EXPECT_EQ("この銘柄コードはありません", st.Message());
  EXPECT_EQ(7233, KityoWork().Code);

  // margin trading: 7233 may, 9963 may not
  EXPECT_TRUE(KityoShinyoCheck());
  ASSERT_TRUE(KityoMeigaraSet(9963, ""));
  EXPECT_EQ("貸借・信用銘柄ではありません", KityoShinyoCheck().Message());
  KityoWork().Code = 0;
  EXPECT_EQ("先に銘柄を指定して下さい", KityoShinyoCheck().Message());
}

TEST(KityoStock, AStockBehindTheMasterListsEndRecordIsNotListed) {
  Desk d;
  MeigaraCount = 3;
  ListStock(1, 7233, "ミナト自動車", 100, 1 | 2);
  ListStock(2, 9963, "ハヤテネットグループ", 100, 1);
  ListStock(3, 6519, "湊電", 100, 1);
  MeigaraList[4] = MeigaraRecordType{};
  MeigaraList[4].Code = 9999;
  ASSERT_TRUE(MeigaraListFileSave(MeigaraListPath()));
  // the master list shortened to one stock: the records behind its end stay in the file
  MeigaraList[2] = MeigaraRecordType{};
  MeigaraList[2].Code = 9999;
  ASSERT_TRUE(MeigaraListFileSave(MeigaraListPath()));
  ASSERT_TRUE(MeigaraListLoad());
  ASSERT_EQ(1, MeigaraCount);
  // the current list holds another stock
  ListStock(1, 6771, "ミナモグループ", 100, 1);
  for (const int32_t code : {7233, 9963, 6519}) {
    const auto found = KityoMeigaraLookup(code);
    ASSERT_TRUE(found) << found.status().Text();
    EXPECT_EQ(found.Value().has_value(), code == 7233) << code;
  }
  Desk::NewEntry();
  EXPECT_FALSE(KityoMeigaraSet(6519, ""));
  EXPECT_EQ(0, KityoWork().Code);
}

// A stock looked up in the master list file when the list in hand does not
// hold it: a list that cannot be read is no list without the code. The entry
// is refused naming the file, W unchanged; read again, the stock is found.
TEST(KityoStock, AMasterListThatCannotBeReadIsNoCodeNotListed) {
  Desk d;
  MeigaraCount = 2;
  ListStock(1, 7233, "ミナト自動車", 100, 1 | 2);
  ListStock(2, 9963, "ハヤテネットグループ", 100, 1);
  MeigaraList[3] = MeigaraRecordType{};
  MeigaraList[3].Code = 9999;
  ASSERT_TRUE(MeigaraListFileSave(MeigaraListPath()));
  ListStock(1, 6771, "ミナモグループ", 100, 1);
  MeigaraCount = 1;
  Desk::NewEntry();
  KityoWork().Code = 9963;  // typed, not yet filled from the list
  const struct {
    const char* what;
    std::function<platform::Status()> ask;
  } roads[] = {{"the code answered", [] { return KityoMeigaraSet(9963, ""); }},
               {"the margin check", [] { return KityoShinyoCheck(); }}};
  for (const auto& road : roads) {
    SCOPED_TRACE(road.what);
    const TamaRecordType before = KityoWork();
    platform::FailReadsFrom(MeigaraListPath(), 0);
    const platform::Status st = road.ask();
    platform::FailReadsFrom("", -1);
    EXPECT_FALSE(st);
    EXPECT_NE(st.Text().find(MeigaraListFileName), std::string::npos) << st.Text();
    EXPECT_EQ(std::string(st.Text()).find("ありません"), std::string::npos) << st.Text();
    EXPECT_EQ(0, std::memcmp(&before, &KityoWork(), sizeof before));
  }
  ASSERT_TRUE(KityoMeigaraSet(9963, ""));
  EXPECT_EQ("ハヤテネットグループ", KityoWork().Name.Get());
}

TEST(KityoKinds, WordsGroupsAndMoneyNames) {
  const struct {
    std::string group, word;
    uint8_t kind;
    std::string groupAfter;
  } cases[] = {
      {"現物", "買仕掛", 0, "現物"},   {"現物", "売決裁", 2, "現物"},   {"現物", "分割増資", 132, "現物"},
      {"現物", "空売仕掛", 0, "信用"}, {"信用", "現引", 33, "信用"},    {"信用", "現渡", 5, "信用"},
      {"信用", "配当調整", 133, "信用"}, {"信用", "買仕掛", 0, "現物"}, {"信用", "何か", 3, "信用"},
      {"現物", "何か", 0, "現物"},     {"", "買仕掛", 0, ""},
  };
  for (const auto& c : cases) {
    const KityoKindChoice k = KityoBaiBaiChoose(c.group, c.word);
    EXPECT_EQ(c.kind, k.Kind) << c.group << c.word;
    EXPECT_EQ(c.groupAfter, k.Group) << c.group << c.word;
  }
  EXPECT_EQ("信用品受", KityoBaiBaiWord(33));
  EXPECT_EQ(12u, KityoMoneyList().size());
  EXPECT_EQ(420, KityoMoneyCode("ＭＭＦ預入"));
  EXPECT_EQ(0, KityoMoneyCode("ミナト"));

  Desk d;
  Desk::NewEntry();
  std::string code;
  EXPECT_TRUE(KityoNameChange("ＭＭＦ預入", code));
  EXPECT_EQ("420", code);
  EXPECT_EQ(420, KityoWork().Code);
  code = "7233";
  EXPECT_FALSE(KityoNameChange("新しい名前", code));  // a stock renamed
  EXPECT_EQ("新しい名前", KityoWork().Name.Get());
  EXPECT_EQ("信用保証差入", KityoNameToggle(""));
  EXPECT_EQ("信用保証差戻", KityoNameToggle("信用保証差入"));
  EXPECT_EQ("経費", KityoNameToggle("経費"));
}

TEST(KityoLayout, ButtonsAndBoxesByKind) {
  Desk d;
  const struct {
    uint8_t kind;
    bool full;  // linked in full
    std::string kesai, genbiki;
    bool hyoji, kaijo, quick, fees;
  } cases[] = {
      {0, false, "現売", "", true, false, true, true},   {0, true, "", "", true, false, true, true},
      {1, false, "売埋", "現引", true, false, true, true}, {1, true, "", "", true, false, true, true},
      {3, false, "買埋", "現渡", true, false, true, true}, {2, false, "", "", true, false, true, true},
      {33, false, "現売", "", true, false, true, true},  {128, false, "現売", "", true, false, false, true},
      {130, true, "", "", false, true, false, true},     {132, true, "", "", false, true, false, true},
      {129, false, "", "", false, false, false, false},
  };
  for (const auto& c : cases) {
    Desk::NewEntry();
    TamaRecordType& w = KityoWork();
    w.Code = 7233;
    w.Kubun = c.kind;
    w.Kabusu = 100;
    w.YakujoDate = Day(2020, 1, 6);
    if (c.full) {
      w.KesaiNo[0] = 9;
      w.KesaiVol[0] = 100;
    }
    const KityoLayoutType l = KityoLayoutOf();
    EXPECT_EQ(c.kesai, l.Kesai) << int(c.kind);
    EXPECT_EQ(c.genbiki, l.Genbiki) << int(c.kind);
    EXPECT_EQ(c.hyoji, l.AitaiHyoji) << int(c.kind);
    EXPECT_EQ(c.kaijo, l.AitaiKaijo) << int(c.kind);
    EXPECT_EQ(c.quick, l.QuickRow) << int(c.kind);
    EXPECT_EQ(c.fees, l.FeePanels) << int(c.kind);
  }
  // the own kind's quick button goes
  KityoWork().Kubun = 3;
  EXPECT_TRUE(KityoLayoutOf().HideSinUri);
  EXPECT_FALSE(KityoLayoutOf().HideGenKai);
  // an old kind 17 is 信用買 with the mark in KubunFlag
  KityoWork().Kubun = 17;
  EXPECT_EQ("空買仕掛", KityoLayoutOf().Word);
  EXPECT_EQ(1, KityoWork().Kubun);
  EXPECT_EQ(1, KityoWork().KubunFlag & 1);
  // two origin marks at once are cleared
  KityoWork().Origin = 3;
  KityoLayoutOf();
  EXPECT_EQ(0, KityoWork().Origin);
  // the transaction tax ended on 1999-04-01
  KityoWork().YakujoDate = Day(1999, 3, 31);
  EXPECT_TRUE(KityoLayoutOf().TorihikiTax);
  KityoWork().YakujoDate = Day(1999, 4, 1);
  EXPECT_FALSE(KityoLayoutOf().TorihikiTax);
  // money
  KityoWork().Code = 400;
  KityoWork().Kabuka = 1234567;
  const KityoLayoutType m = KityoLayoutOf();
  EXPECT_TRUE(m.Money);
  EXPECT_EQ("金額", m.PriceLabel);
  EXPECT_NE(std::string::npos, m.PriceText.find("1,234,567"));
}

TEST(KityoDates, DefaultDates) {
  const int32_t today = 45300;  // the fixture's clock
  {
    Desk d;  // an empty book, nothing stored yet: today
    Desk::NewEntry();
    KityoWork().Code = 7233;
    KityoDatesDefault(today);
    EXPECT_EQ(today, KityoWork().YakujoDate);
    EXPECT_EQ(Day(2024, 1, 11), KityoWork().UkewatashiDate);  // Tuesday 2024-01-09: two trading days on
  }
  {
    Desk d({{.pstn = 1, .date = Day(2024, 5, 7)}});  // the book's last entry
    Desk::NewEntry();
    KityoWork().Code = 7233;
    KityoDatesDefault(today);
    EXPECT_EQ(Day(2024, 5, 7), KityoWork().YakujoDate);
    // stored: the next new entry takes the stored date
    KityoTradeDateSet(Day(2024, 6, 3));  // as the date box sets it, settlement in step
    KityoWork().Kabuka = 250000;
    KityoWork().Kabusu = 100;
    ASSERT_TRUE(KityoToTama(EntryShown()));
    Desk::NewEntry();
    KityoDatesDefault(today);
    EXPECT_EQ(Day(2024, 6, 3), KityoWork().YakujoDate);
    // Esc on a new entry: the date shown then
    KityoTradeDateSet(Day(2024, 7, 1));
    ASSERT_TRUE(KityoEscape());
    Desk::NewEntry();
    KityoDatesDefault(today);
    EXPECT_EQ(Day(2024, 7, 1), KityoWork().YakujoDate);
  }
  // settlement: 2 trading days on for a stock, the same day for money and
  // kinds from 128; 2050-01-01 is rebuilt, a date in range stays
  Desk d;
  const int32_t fri = Day(2024, 5, 10);
  const struct {
    uint16_t code;
    uint8_t kind;
    int32_t settle, want;
  } cases[] = {
      {7233, 0, 0, Day(2024, 5, 14)},      {7233, 3, Day(2050, 1, 1), Day(2024, 5, 14)},
      {400, 0, 0, fri},                    {7233, 128, 0, fri},
      {7233, 129, Day(2050, 1, 1), fri},   {1001, 0, 0, fri},
      {7233, 0, Day(2024, 5, 13), Day(2024, 5, 13)},
  };
  for (const auto& c : cases) {
    Desk::NewEntry();
    KityoWork().Code = c.code;
    KityoWork().Kubun = c.kind;
    KityoWork().YakujoDate = fri;
    KityoWork().UkewatashiDate = c.settle;
    KityoDatesDefault(today);
    EXPECT_EQ(c.want, KityoWork().UkewatashiDate) << c.code << " " << int(c.kind);
  }
}

// Listed stocks settle on the second trading day after the trade from
// 2019-07-16 on, on the third before; money entries, the index and the
// kinds from 127 on the trade date itself.
TEST(KityoDates, TheSettlementRuleOfTheTradeDate) {
  const struct {
    const char* what;
    uint16_t code;
    uint8_t kind;
    int32_t trade, settle;
  } cases[] = {
      {"last trade of the three-day rule; 07-15 海の日", 7233, 0, Day(2019, 7, 12), Day(2019, 7, 18)},
      {"three days over the holiday", 7233, 2, Day(2019, 7, 11), Day(2019, 7, 17)},
      {"first trade of the two-day rule", 7233, 0, Day(2019, 7, 16), Day(2019, 7, 18)},
      {"two days", 7233, 3, Day(2019, 7, 17), Day(2019, 7, 19)},
      {"year end, the same year", 7233, 2, Day(2026, 12, 28), Day(2026, 12, 30)},
      {"year end over the new-year closure", 7233, 2, Day(2026, 12, 29), Day(2027, 1, 4)},
      {"last trading day of the year", 7233, 0, Day(2026, 12, 30), Day(2027, 1, 5)},
      {"year end under the three-day rule", 7233, 2, Day(2018, 12, 26), Day(2019, 1, 4)},
      {"over 文化の日", 7233, 0, Day(2026, 11, 2), Day(2026, 11, 5)},
      {"over 勤労感謝の日", 7233, 2, Day(2026, 11, 20), Day(2026, 11, 25)},
      {"over golden week", 7233, 1, Day(2025, 5, 2), Day(2025, 5, 8)},
      {"a margin closing", 7233, 11, Day(2024, 5, 10), Day(2024, 5, 14)},
      {"a money entry", 100, 0, Day(2026, 12, 29), Day(2026, 12, 29)},
      {"the index", 1001, 0, Day(2026, 12, 29), Day(2026, 12, 29)},
      {"a dividend", 7233, 129, Day(2026, 12, 29), Day(2026, 12, 29)},
      {"a stock split", 7233, 132, Day(2026, 12, 29), Day(2026, 12, 29)},
  };
  for (const auto& c : cases) {
    TamaRecordType r{};
    r.Code = c.code;
    r.Kubun = c.kind;
    EXPECT_EQ(DateToIso(c.settle), DateToIso(KityoSettleDateOf(r, c.trade))) << c.what;
  }
}

TEST(KityoFees, FeesAndTheirConsumptionTax) {
  Desk d;
  Desk::NewEntry();
  TamaRecordType& w = KityoWork();
  w.Code = 7233;
  w.Kubun = 0;
  w.YakujoDate = Day(2015, 6, 1);
  ASSERT_TRUE(KityoFeeAnswer(KityoFee::Fee, "360"));
  EXPECT_EQ(360, w.Tesuryo);
  EXPECT_EQ(28, w.Shohizei);
  ASSERT_TRUE(KityoFeeAnswer(KityoFee::Fee, "1,000"));
  EXPECT_EQ(80, w.Shohizei);
  ASSERT_TRUE(KityoFeeAnswer(KityoFee::Fee, ""));
  EXPECT_EQ(0, w.Tesuryo);
  EXPECT_EQ(0, w.Shohizei);
  // a text that is no number: refused, W unchanged
  w.Tesuryo = 5;
  EXPECT_FALSE(KityoFeeAnswer(KityoFee::Fee, "abc"));
  EXPECT_EQ(5, w.Tesuryo);
  // the settlement fee is not a purchase's
  ASSERT_TRUE(KityoFeeAnswer(KityoFee::SettleFee, "999"));
  EXPECT_EQ(5, w.Tesuryo);
  // before 1989-04-01 no tax is taken
  w.YakujoDate = Day(1989, 3, 31);
  ASSERT_TRUE(KityoFeeAnswer(KityoFee::Syohi, "30"));
  EXPECT_EQ(0, w.Shohizei);

  // a margin close-out in 2020: fee 500, management fee 300 -> tax 80
  w.Kubun = 9;
  w.YakujoDate = Day(2020, 1, 10);
  ASSERT_TRUE(KityoFeeAnswer(KityoFee::SettleFee, "500"));
  EXPECT_EQ(50, w.Shohizei);
  ASSERT_TRUE(KityoFeeAnswer(KityoFee::Adm, "300"));
  EXPECT_EQ(300, w.Kanrihi);
  EXPECT_EQ(80, w.Shohizei);
  // the settlement tax prompt proposes the fee's own tax: cancelled (the
  // default comes back) or answered unchanged, the tax stays 80
  const std::string proposed = KityoFeeDefault(KityoFee::SettleSyohi);
  EXPECT_EQ("50", proposed);
  ASSERT_TRUE(KityoFeeAnswer(KityoFee::SettleSyohi, proposed));
  EXPECT_EQ(80, w.Shohizei);
  ASSERT_TRUE(KityoFeeAnswer(KityoFee::SettleSyohi, "40"));
  EXPECT_EQ(70, w.Shohizei);
  ASSERT_TRUE(KityoFeeAnswer(KityoFee::Kinri, "1,234"));
  EXPECT_EQ(1234, w.Kinri);
}

TEST(KityoLinks, ASharesAnswerAndAQuickKindLeaveNoOneSidedLink) {
  for (const bool byButton : {false, true}) {
    // 10 sells 300 against the purchases 1 and 2; 2 also settles 11
    Desk d({{.pstn = 1, .kind = 0, .kabusu = 100, .kesai = {10}, .kesaiVol = {100}},
            {.pstn = 2, .kind = 0, .kabusu = 300, .kesai = {11, 10}, .kesaiVol = {100, 200}},
            {.pstn = 10, .kind = 2, .kabusu = 300, .kesai = {1, 2}, .kesaiVol = {100, 200}},
            {.pstn = 11, .kind = 2, .kabusu = 100, .kesai = {2}, .kesaiVol = {100}}});
    Desk::Open(10);
    std::vector<std::string> told;
    if (byButton) {
      ASSERT_TRUE(KityoKindButton(3, [&](const std::string& s) { told.push_back(s); }));
      EXPECT_EQ(3, TamaRec(Slot(10)).Kubun);  // W put into its line in memory
    } else {
      ASSERT_TRUE(KityoVolAnswer("250"));
      EXPECT_EQ(250, KityoWork().Kabusu);
    }
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(0, KityoWork().KesaiNo[0]);
    EXPECT_EQ(0, TamaRec(Slot(1)).KesaiNo[0]);
    EXPECT_EQ(11, TamaRec(Slot(2)).KesaiNo[0]);  // the other partner's link stays
    EXPECT_EQ(0, TamaRec(Slot(2)).KesaiNo[1]);
    EXPECT_EQ(0, TamaRec(Slot(2)).KesaiVol[1]);
  }
}

TEST(KityoPair, PairNumbers) {
  // entry 2 is stored again at the end: a purchase with its price
  Desk d({{.pstn = 1}, {.pstn = 2, .kabuka = 50000, .kabusu = 100}, {.pstn = 3}});
  TamaRec(1).SayaNo = 0;
  TamaRec(2).SayaNo = 24001;
  // no number before: only W gets one, however many entries hold 0
  Desk::Open(1);
  KityoSayaNoApply(0, 24005, true);
  EXPECT_EQ(24005, KityoWork().SayaNo);
  EXPECT_EQ(0, TamaRec(3).SayaNo);
  // a number changed for all that held it
  Desk::Open(2);
  KityoSayaNoApply(24001, 24002, true);
  EXPECT_EQ(24002, KityoWork().SayaNo);
  EXPECT_EQ(24002, TamaRec(2).SayaNo);
  // the book's field is unsigned: 2065's numbers fit up to 65535, beyond is refused
  const struct {
    std::string year, no;
    int32_t want;  // -1 refused
  } cases[] = {{"24", "5", 24005}, {"33", "1", 33001}, {"65", "535", 65535}, {"65", "536", -1},
               {"66", "1", -1},    {"24", "1000", -1}, {"x", "1", -1},      {"00", "7", 7}};
  for (const auto& c : cases) {
    auto r = KityoSayaNoCompose(c.year, c.no);
    if (c.want < 0) { EXPECT_FALSE(r) << c.year << "-" << c.no; }
    else EXPECT_EQ(c.want, r ? int32_t(r.Value()) : -1) << c.year << "-" << c.no;
  }
  // stored and read back unsigned
  KityoWork().SayaNo = 40001;
  ASSERT_TRUE(KityoToTama(EntryShown()));
  EXPECT_EQ(40001, Desk::OnDisk()[Slot(2) - 1].SayaNo);
}

TEST(KityoStore, ANewEntryIsStoredSavedAndKeptAsItsOwnTarget) {
  Desk d({{.pstn = 1, .code = 9963, .date = Day(2024, 5, 1), .kabusu = 100},
          {.pstn = 2, .code = 6771, .date = Day(2024, 6, 1), .kabusu = 100}});
  // a new entry with id 0 dated between the two: the date order moves it
  Desk::NewTradeTyped();
  ASSERT_TRUE(KityoToTama(EntryShown()));
  EXPECT_EQ(1, d.gridDraws);
  ASSERT_EQ(3, TamaRecCount);
  const int32_t id = KityoWork().Pstn;
  EXPECT_EQ(3, id);  // every stored entry has an id
  EXPECT_EQ(2, TamaCurLine);  // followed to where the order put it
  EXPECT_EQ(id, TamaFocusKey);
  EXPECT_FALSE(platform::FileExists(DataFolder + "Temp.Dat"));

  // the book as a new load reads it
  ASSERT_TRUE(TamaLoad());
  ASSERT_EQ(3, TamaRecCount);
  const TamaRecordType& r = TamaRec(Slot(id));
  EXPECT_EQ(7233, r.Code);
  EXPECT_EQ(250050, r.Kabuka);
  EXPECT_EQ("ミナト自動車", r.Name.Get());
  EXPECT_EQ(2, r.LineNo);

  // a further store edits the same entry, not whatever holds line 3 now
  Desk::Open(id);
  TamaCurLine = 3;  // the line it had before the order moved it
  KityoWork().Kabusu = 500;
  ASSERT_TRUE(KityoToTama(EntryShown()));
  ASSERT_EQ(3, TamaRecCount);
  EXPECT_EQ(500, TamaRec(Slot(id)).Kabusu);
  EXPECT_EQ(100, TamaRec(Slot(2)).Kabusu);
  // a dividend is stored without shares
  KityoWork().Kubun = 129;
  ASSERT_TRUE(KityoToTama(EntryShown()));
  EXPECT_EQ(0, TamaRec(Slot(id)).Kabusu);
}

// The entry's store (記帳) with each read it makes failing in turn (every
// record of the book, the master list and the settings; the start of any
// other file): the store is told done with exactly the book a store without
// a failure writes, or it is told naming a file and every file stays as it
// was (but the backup copy of the book in memory it writes first, apart).
TEST(KityoStore, EveryReadOfAStoreFailingInTurnIsToldAndWritesNothing) {
  std::unique_ptr<Desk> d;
  velmora_test::SweepRoad sweep;
  sweep.start = [&] {
    d.reset();
    app::ResetAllState();
    d = std::make_unique<Desk>(std::initializer_list<E>{{.pstn = 1, .code = 9963, .date = Day(2024, 5, 1), .kabusu = 100},
                                                          {.pstn = 2, .code = 6771, .date = Day(2024, 6, 1), .kabusu = 100}});
    Desk::NewTradeTyped();
    return d->dir.path();
  };
  sweep.run = []() -> velmora_test::RoadOutcome {
    const platform::Status st = KityoToTama(EntryShown());
    return {st.Ok(), st.Text()};
  };
  sweep.points = [](const std::string& folder) {
    std::vector<velmora_test::ReadPoint> points;
    for (const std::string& rel : velmora_test::FilesUnder(folder)) {
      const bool book = rel.rfind("玉帳記録/", 0) == 0;
      const int64_t size = book ? sizeof(TamaRecordType) : rel == MeigaraListFileName ? sizeof(MeigaraRecordType) : 0;
      if (size == 0) {
        points.push_back({rel, 0});
        continue;
      }
      for (const auto& p : velmora_test::EveryRecord(folder, rel, size)) points.push_back(p);
    }
    return points;
  };
  // the copy of the book in memory the store writes before it stores (a plain write of its own)
  sweep.apart = {"玉帳Backup.Dat"};
  velmora_test::SweepReads(sweep);
  d.reset();
}

TEST(KityoStore, RefusalsWriteNothing) {
  Desk d({{.pstn = 1}, {.pstn = 2}});
  const std::string before = ReadAll(TamaFilePath);
  // the entry to correct is no longer in the book
  Desk::Open(2);
  KityoWork().Pstn = 77;
  EXPECT_FALSE(KityoToTama(EntryShown()));
  // a full book takes no new entry
  for (int32_t k = 3; k <= TamaRecMax; ++k) TamaRec(k) = Make({.pstn = k});
  TamaRecCount = TamaRecMax;
  Desk::NewEntry();
  KityoWork().Code = 7233;
  platform::Status st = KityoToTama(EntryShown());
  EXPECT_FALSE(st);
  EXPECT_NE(std::string::npos, st.Message().find("7997"));
  EXPECT_EQ(TamaRecMax, TamaRecCount);
  EXPECT_EQ(before, ReadAll(TamaFilePath));
  EXPECT_EQ(0, d.gridDraws);
}

// A trade at price 0 (an emptied price box) would book its whole amount as
// profit or loss: the store refuses it, as does a split, which stores both
// parts, and nothing is written. A stock split, a deposit of shares and a
// dividend adjustment may go without one; a money entry goes with its
// amount, and without one it is refused the same way.
TEST(KityoStore, ATradeAtPriceZeroIsRefusedAndNothingIsWritten) {
  Desk d({{.pstn = 1, .code = 7233, .kind = 0, .date = Day(2024, 5, 1), .kabuka = 50000, .kabusu = 100}});
  const std::string before = ReadAll(TamaFilePath);
  auto unchanged = [&](const platform::Status& st, const std::string& what) {
    EXPECT_FALSE(st) << what;
    EXPECT_NE(std::string::npos, st.Message().find("株価が 0 です")) << what << ": " << st.Text();
    EXPECT_NE(std::string::npos, st.Message().find("記帳しませんでした")) << what;
    EXPECT_EQ(1, TamaRecCount) << what;
    EXPECT_EQ(before, ReadAll(TamaFilePath)) << what;
  };
  for (const uint8_t kind : {0, 1, 2, 3, 4, 5, 6, 9, 11, 33}) {
    Desk::NewEntry();
    TamaRecordType& w = KityoWork();
    w.Code = 7233;
    w.Kubun = kind;
    w.YakujoDate = Day(2024, 5, 2);
    w.Kabusu = 100;
    unchanged(KityoToTama(EntryShown()), "kind " + std::to_string(kind));
  }
  // a stored trade whose price box is emptied on correction
  Desk::Open(1);
  ASSERT_TRUE(KityoPriceAnswer(""));
  unchanged(KityoToTama(EntryShown()), "emptied on correction");
  // a new trade split before it is stored
  Desk::NewEntry();
  KityoWork().Code = 7233;
  KityoWork().YakujoDate = Day(2024, 5, 2);
  KityoWork().Kabusu = 100;
  unchanged(KityoSplit(40, EntryShown()), "split");
  EXPECT_EQ(0, d.gridDraws);
  // a new money entry whose amount was not typed
  for (const uint16_t code : {100, 101, 300}) {
    Desk::NewEntry();
    KityoWork().Code = code;
    KityoWork().YakujoDate = Day(2024, 5, 2);
    const platform::Status st = KityoToTama(EntryShown());
    EXPECT_FALSE(st) << code;
    EXPECT_NE(std::string::npos, st.Message().find("金額が 0 です")) << code << ": " << st.Text();
    EXPECT_EQ(1, TamaRecCount) << code;
    EXPECT_EQ(before, ReadAll(TamaFilePath)) << code;
  }

  // entries that may have no price are stored
  const struct {
    uint16_t code;
    uint8_t kind;
    int32_t kabuka;
  } free[] = {{7233, 132, 0}, {7233, 128, 0}, {7233, 133, 0}, {100, 0, 5000}};
  for (const auto& c : free) {
    Desk::NewEntry();
    KityoWork().Code = c.code;
    KityoWork().Kubun = c.kind;
    KityoWork().Kabuka = c.kabuka;
    KityoWork().YakujoDate = Day(2024, 5, 2);
    KityoWork().Kabusu = c.code > 1000 ? 100 : 0;
    const platform::Status st = KityoToTama(EntryShown());
    EXPECT_TRUE(st) << c.code << " " << int(c.kind) << " " << st.Text();
  }
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(5, TamaRecCount);
}

TEST(KityoStep, NextAndPreviousFollowTheGridAndDropUnstoredChanges) {
  Desk d({{.pstn = 5, .date = 45001}, {.pstn = 6, .date = 45002}, {.pstn = 7, .date = 45003}});
  // the book grid: a heading, the entries and a subtotal row between them
  TamaGrid.SetSize(tamacol::Count, 6);
  TamaGrid.Set(tamacol::Pstn, 1, "5");
  TamaGrid.Set(tamacol::Pstn, 2, "");
  TamaGrid.Set(tamacol::Pstn, 3, "6");
  TamaGrid.Set(tamacol::Pstn, 4, "7");
  Desk::Open(5);
  TamaRec(Slot(6)).Kabusu = 12345;  // a change in memory that was not stored
  bool moved = false;
  ASSERT_TRUE(KityoStep(+1, &moved));
  EXPECT_TRUE(moved);
  EXPECT_EQ(6, KityoWork().Pstn);
  EXPECT_EQ(0, KityoWork().Kabusu);
  EXPECT_EQ(Slot(6), TamaCurLine);
  ASSERT_TRUE(KityoStep(+1, &moved));
  EXPECT_EQ(7, KityoWork().Pstn);
  ASSERT_TRUE(KityoStep(+1, &moved));
  EXPECT_FALSE(moved);  // the last row
  EXPECT_EQ(7, KityoWork().Pstn);
  ASSERT_TRUE(KityoStep(-1, &moved));
  ASSERT_TRUE(KityoStep(-1, &moved));
  EXPECT_EQ(5, KityoWork().Pstn);
  ASSERT_TRUE(KityoStep(-1, &moved));
  EXPECT_FALSE(moved);
}

TEST(KityoEsc, EscOnANewEntryDropsItAndRedrawsTheGrid) {
  Desk d({{.pstn = 1}});
  Desk::NewEntry();
  KityoWork().Code = 7233;
  KityoTradeDateSet(Day(2024, 2, 2));
  ASSERT_TRUE(KityoEscape());
  EXPECT_EQ(1, TamaRecCount);
  EXPECT_EQ(0, TamaCurLine);
  EXPECT_EQ(1, d.gridDraws);
  EXPECT_EQ(Day(2024, 2, 2), KityoLastDate);
  // an existing entry: the grid is left alone
  Desk::Open(1);
  KityoWork().Kabusu = 777;
  ASSERT_TRUE(KityoEscape());
  EXPECT_EQ(1, d.gridDraws);
  EXPECT_EQ(0, TamaRec(1).Kabusu);
}

}  // namespace
