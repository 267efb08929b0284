// The stock list window's cell commands: the cycles, the dispatch by layout
// and edit lock, the corrections with their range checks (nothing saved when
// refused), the Fai cells, exclusion and list-bit clearing.
#include "MeigaraCmdFixture.h"
#include "platform/Clock.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace lists_test {
namespace {

using Outcome = ListClickOutcome;

TEST(ListCycleTest, EachCycleStepsThroughItsWords) {
  // Nine clicks on a segment of 0 run through all eight and back to プライム.
  std::vector<std::string> words;
  uint8_t shijo = 0;
  for (int i = 0; i < 9; ++i) {
    const ListCycleStep s = ShijoCycle(shijo);
    shijo = s.value;
    words.push_back(*s.word);
  }
  EXPECT_EQ(words, (std::vector<std::string>{"プライム", "スタンダード", "グロース", "ＥＴＦ", "REIT", "国内指数", "外国",
                                             "外国為替", "プライム"}));
  EXPECT_EQ(ShijoCycle(128).value, 1);
  EXPECT_EQ(ShijoCycle(3).value, 3);  // more than one bit: bit 0 added
  EXPECT_EQ(*ShijoCycle(3).word, "プライム");

  struct Case {
    const char* what;
    ListCycleStep (*cycle)(uint8_t);
    uint8_t before, after;
    std::optional<std::string> word;
  } cases[] = {
      {"margin basic 0", [](uint8_t v) { return TorihikiCycle(v, true); }, 0x80, 0x81, "現物"},
      {"margin basic 1", [](uint8_t v) { return TorihikiCycle(v, true); }, 1, 2, "貸借"},
      {"margin basic 2", [](uint8_t v) { return TorihikiCycle(v, true); }, 2, 4, "信用"},
      {"margin basic 4", [](uint8_t v) { return TorihikiCycle(v, true); }, 4 | 8, 1 | 8, "現物"},
      {"margin basic 3", [](uint8_t v) { return TorihikiCycle(v, true); }, 3 | 0x40, 1 | 0x40, "現物"},
      {"margin detailed 3", [](uint8_t v) { return TorihikiCycle(v, false); }, 3, 3, std::nullopt},
      {"margin detailed 7", [](uint8_t v) { return TorihikiCycle(v, false); }, 7, 7, std::nullopt},
      {"holding 0", HoyuCycle, 0x20, 0x21, "保有"},
      {"holding 1", HoyuCycle, 1, 2, "信売"},
      {"holding 2", HoyuCycle, 2, 3, "両立"},
      {"holding 3", HoyuCycle, 3, 4, "信買"},
      {"holding 4", HoyuCycle, 4 | 8, 8, ""},
      {"holding 5", HoyuCycle, 5, 5, std::nullopt},
      {"status none", JyotaiCycle, 1, 1 | 64, "表示保留"},
      {"status 6", JyotaiCycle, 64, 16, "銘柄除外"},
      {"status 4", JyotaiCycle, 16, 8, "上場停止"},
      {"status 3", JyotaiCycle, 8 | 1, 1, ""},
      {"status 6 before 4", JyotaiCycle, 64 | 16, 16, "銘柄除外"},
      {"index none", IndexCycle, 3, 0x83, "日経225"},
      {"index 225", IndexCycle, 0x80, 0xC0, "日経・Topix"},
      {"index both", IndexCycle, 0xC0, 0x40, "Topix100"},
      {"index topix", IndexCycle, 0x41, 1, ""},
      {"Fai 75 none", Flags75Cycle, 0, 8, "◎"},
      {"Fai 75 bit 3", Flags75Cycle, 8 | 4, 16 | 4, "○"},
      {"Fai 75 bit 4", Flags75Cycle, 16, 0, ""},
      {"Fai 75 both", Flags75Cycle, 24, 24, "◎"},
      {"count none", FaiCountCycle, 0x80, 0x82, "３"},
      {"count 3", FaiCountCycle, 2, 4, "５"},
      {"count 5", FaiCountCycle, 4, 8, "６"},
      {"count 6", FaiCountCycle, 8 | 1, 1, ""},
      {"Fai1 none", FaiFlags1Cycle, 0x10, 0x11, "○"},
      {"Fai1 bit 0", FaiFlags1Cycle, 1, 2, "３"},
      {"Fai1 bit 1", FaiFlags1Cycle, 2 | 4, 4, ""},
  };
  for (const auto& c : cases) {
    const ListCycleStep s = c.cycle(c.before);
    EXPECT_EQ(s.value, c.after) << c.what;
    EXPECT_EQ(s.word, c.word) << c.what;
  }
}

TEST_F(MeigaraCmdTest, DispatchByLayoutLockAndColumn) {
  struct Case {
    uint8_t mode;
    bool open;
    int col;
    const char* name;
  } cases[] = {
      {ListModeBasic, false, 0, "OpenChart"},  {ListModeBasic, true, 0, ""},
      {ListModeBasic, false, 1, "OpenChart"},  {ListModeBasic, true, 1, "CodeFix"},
      {ListModeBasic, false, 2, "OpenChart"},  {ListModeBasic, true, 2, "SayaNoFix"},
      {ListModeBasic, false, 3, "OpenChart"},  {ListModeBasic, true, 3, "NameFix"},
      {ListModeBasic, false, 5, ""},           {ListModeBasic, true, 5, "ShijoCycle"},
      {ListModeBasic, true, 6, "TorihikiCycleBasic"}, {ListModeBasic, true, 7, "HoyuCycle"},
      {ListModeBasic, true, 9, "BasicTaniFix"}, {ListModeBasic, true, 10, "JyotaiCycle"},
      {ListModeBasic, true, 11, ""},           {ListModeBasic, true, 4, ""},
      {ListModeShosai, false, 0, "OpenChart"}, {ListModeShosai, true, 1, "CodeFix"},
      {ListModeShosai, true, 2, "NameFix"},    {ListModeShosai, false, 4, ""},
      {ListModeShosai, true, 4, "ShijoCycle"}, {ListModeShosai, true, 5, "TorihikiCycleShosai"},
      {ListModeShosai, true, 6, "HoyuCycle"},  {ListModeShosai, true, 9, "HoryuToggle"},
      {ListModeShosai, true, 10, "TeishiToggle"}, {ListModeShosai, true, 11, "JyogaiToggle"},
      {ListModeShosai, true, 20, "GyosyuFix"}, {ListModeShosai, true, 21, "ShosaiTaniFix"},
      {ListModeShosai, true, 22, "GakumenFix"}, {ListModeShosai, false, 23, "IndexCycle"},
      {ListModeShosai, true, 23, "IndexCycle"}, {ListModeShosai, true, 24, "JuniFix"},
      {ListModeShosai, false, 24, ""},         {ListModeShosai, true, 25, ""},
      {ListModeFai, false, 0, "OpenChartFai"}, {ListModeFai, true, 1, "OpenChartFai"},
      {ListModeFai, false, 2, ""},             {ListModeFai, true, 2, "NameFix"},
      {ListModeFai, false, 12, "Flags75Cycle"}, {ListModeFai, false, 17, "Fai1Bit4"},
      {ListModeFai, false, 20, "Fai1Bit7"},    {ListModeFai, false, 21, "Fai2Bit0"},
      {ListModeFai, false, 26, "Fai2Bit5"},    {ListModeFai, false, 27, "Fai3Bit0"},
      {ListModeFai, false, 28, "FaiCountCycle"}, {ListModeFai, false, 29, "Fai3Bit4"},
      {ListModeFai, false, 30, "FaiFlags1Cycle"}, {ListModeFai, false, 31, "Fai1Bit2"},
      {ListModeFai, false, 32, "Fai1Bit3"},    {ListModeFai, false, 33, "GoRenMuhai"},
      {ListModeFai, false, 34, "Fai3Bit7"},    {ListModeFai, false, 35, "FaiDateClear"},
      {ListModeFai, true, 13, ""},             {ListModeSaya, true, 1, ""},
  };
  MeigaraGrid.SetSize(12, 2);
  MeigaraGrid.Set(9, 0, "単位");
  for (const auto& c : cases) {
    MeigaraListMode = c.mode;
    MeigaraEditEnabled = c.open ? 1 : 0;
    EXPECT_EQ(StockCellCommandName(c.col), c.name) << int(c.mode) << " " << c.open << " " << c.col;
  }
  // The unit cell only under its "単位" header; the date cell only with the
  // simulation columns; the index cell not under two of the detailed orders.
  MeigaraListMode = ListModeBasic;
  MeigaraEditEnabled = 1;
  MeigaraGrid.Set(9, 0, "　時価");
  EXPECT_EQ(StockCellCommandName(9), "");
  TeisuRec.SimDispFlags = 1;
  EXPECT_EQ(StockCellCommandName(11), "SimDateEdit");
  MeigaraListMode = ListModeShosai;
  for (const char* order : {"ＰＯＩＮＴ順", "自己資本比順"}) {
    MeigaraSortName = order;
    EXPECT_EQ(StockCellCommandName(23), "") << order;
  }
}

TEST_F(MeigaraCmdTest, LockedRowClicksOpenTheChartAndOpenOnesAsk) {
  ASSERT_TRUE(MeigaraListBuild());
  for (int col : {0, 1, 2, 3}) {
    auto r = Click(col, 3);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.Value(), Outcome::OpenChart) << col;
    EXPECT_EQ(CurMeigaraIndex, 3);
  }
  EXPECT_TRUE(dialogs_.Shown().empty());
  // Lock open: column 1 asks for the code; a cancel (the default back) changes nothing.
  MeigaraEditEnabled = 1;
  dialogs_.InputCancel();
  auto r = Click(1, 3);
  ASSERT_TRUE(r);
  EXPECT_EQ(dialogs_.Shown().back().caption, "Ｃｏｄｅ訂正：2001");
  EXPECT_EQ(MasterRec(2001).Code, 2001);
}

TEST_F(MeigaraCmdTest, CodeCorrectionRewritesTheStocksOwnRecord) {
  ASSERT_TRUE(MeigaraListBuild());
  MeigaraEditEnabled = 1;
  const std::vector<MeigaraRecordType> before = ReadMaster();
  dialogs_.Input("１３０５");  // typed full-width
  auto r = Click(1, 2);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(Cell(1, 2), "1305");
  const std::vector<MeigaraRecordType> after = ReadMaster();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[1].Code, 1305);
  EXPECT_EQ(after[1].Name.Get(), "銘柄1301");
  for (size_t i = 0; i < after.size(); ++i)
    if (i != 1) { EXPECT_EQ(0, std::memcmp(&after[i], &before[i], sizeof after[i])) << i; }
}

// The index keeps its code: changed away, it would be registered again at
// the next read and lose its place.
TEST_F(MeigaraCmdTest, TheIndexCodeIsNotCorrected) {
  ASSERT_TRUE(MeigaraListBuild());
  MeigaraEditEnabled = 1;
  std::string before;
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraListPath(), before));
  ASSERT_EQ(MeigaraList[1].Code, 1002);
  dialogs_.Input("1302");
  auto r = Click(1, 1);
  ASSERT_FALSE(r);
  EXPECT_NE(r.status().Text().find("1002 は指数・為替のコード（1001～1008）です。"), std::string::npos) << r.status().Text();
  EXPECT_EQ(MeigaraList[1].Code, 1002);
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraListPath(), after));
  EXPECT_EQ(after, before);
}

TEST_F(MeigaraCmdTest, OutOfRangeAnswersAreRefusedAndNothingIsSaved) {
  WriteStockData({DataRec(2001, [](auto& d) { d.Gyosyu = 7; })});
  struct Case {
    uint8_t mode;
    int col;
    const char* answer;
    const char* message;
  } cases[] = {
      {ListModeBasic, 1, "0", "1,001～9,998"},  // ended the list at the next load
      {ListModeBasic, 1, "9999", "1,001～9,998"},
      {ListModeBasic, 1, "65536", "1,001～9,998"},
      {ListModeBasic, 1, "1301", "既に登録"},                   // another stock's code
      {ListModeBasic, 1, "1001", "1001 は指数・為替のコード"},  // a stock taken for the index
      {ListModeBasic, 1, "abc", "「abc」"},
      {ListModeBasic, 2, "65536", "鞘番号"},
      {ListModeBasic, 2, "-1", "鞘番号"},
      {ListModeShosai, 20, "256", "業種"},
      {ListModeShosai, 21, "70000", "売買単位"},
      {ListModeShosai, 21, "99999999999", "売買単位は 0～65,535 の範囲"},  // a number, too large
      {ListModeBasic, 9, "99999999999", "売買単位は 0～65,535 の範囲"},
      {ListModeBasic, 9, "abc", "売買単位は 0～65,535 の範囲"},
      {ListModeShosai, 22, "5O", "「5O」"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.mode == ListModeBasic ? MeigaraListBuild().Ok() : ShosaiMeigaraListBuild().Ok());
    std::string masterBefore, dataBefore;
    ASSERT_TRUE(platform::ReadWholeFile(MeigaraListPath(), masterBefore));
    ASSERT_TRUE(platform::ReadWholeFile(MeigaraDataPath(), dataBefore));
    MeigaraEditEnabled = 1;
    const std::string cell = Cell(c.col, 3);
    const MeigaraRecordType rec = MeigaraList[3];
    dialogs_.Input(c.answer);
    auto r = Click(c.col, 3);
    ASSERT_FALSE(r) << c.answer;
    EXPECT_NE(r.status().Text().find(c.message), std::string::npos) << c.answer << ": " << r.status().Text();
    EXPECT_EQ(Cell(c.col, 3), cell) << c.answer;
    EXPECT_EQ(0, std::memcmp(&MeigaraList[3], &rec, sizeof rec)) << c.answer;
    std::string master, data;
    ASSERT_TRUE(platform::ReadWholeFile(MeigaraListPath(), master));
    ASSERT_TRUE(platform::ReadWholeFile(MeigaraDataPath(), data));
    EXPECT_EQ(master, masterBefore) << c.answer;
    EXPECT_EQ(data, dataBefore) << c.answer;
  }
}

// A correction typed into a cell is read by the one reader: full-width with
// its separators it is that figure; a separator where none belongs ("1,5",
// which a reading without separators took for 15) is refused, naming the box
// and the answer, and nothing is saved.
TEST_F(MeigaraCmdTest, CorrectionsTakeFullWidthAndRefuseAMisplacedSeparator) {
  using Get = int64_t (*)();
  const struct {
    uint8_t mode;
    int col;
    const char* wide;
    int64_t value;
    const char* name;
    Get get;
  } cases[] = {
      {ListModeBasic, 2, "１，２３４", 1234, "鞘番号", [] { return int64_t(MeigaraList[3].SayaNo); }},
      {ListModeShosai, 20, "１２", 12, "業種Ｃｏｄｅ",
       [] {
         EXPECT_TRUE(MeigaraDataLoad(MeigaraList[3].Code));
         return int64_t(MeigaraData.Gyosyu);
       }},
      {ListModeShosai, 22, "１，０００", 1000, "額面",
       [] {
         EXPECT_TRUE(MeigaraDataLoad(MeigaraList[3].Code));
         return int64_t(MeigaraData.Gakumen);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.mode == ListModeBasic ? MeigaraListBuild().Ok() : ShosaiMeigaraListBuild().Ok());
    MeigaraEditEnabled = 1;
    dialogs_.Input(c.wide);
    ASSERT_TRUE(Click(c.col, 3));
    EXPECT_EQ(c.value, c.get());
    dialogs_.Input("1,5");
    auto r = Click(c.col, 3);
    EXPECT_FALSE(r);
    EXPECT_EQ(c.value, c.get());
    const std::string told = r.status().Text();
    EXPECT_NE(std::string::npos, told.find("「1,5」")) << told;
    EXPECT_NE(std::string::npos, told.find(std::string(c.name) + "は")) << told;
  }
}

TEST_F(MeigaraCmdTest, CorrectionsAndCyclesAreSavedAtOnce) {
  WriteStockData({DataRec(2001)});
  ASSERT_TRUE(MeigaraListBuild());
  MeigaraEditEnabled = 1;
  dialogs_.Input("77");
  ASSERT_TRUE(Click(2, 3));
  dialogs_.Input("新しい名前");
  ASSERT_TRUE(Click(3, 3));
  ASSERT_TRUE(Click(5, 3));  // プライム -> スタンダード
  ASSERT_TRUE(Click(7, 3));  // nothing -> 保有
  dialogs_.Input("500");
  ASSERT_TRUE(Click(9, 3));
  EXPECT_EQ(dialogs_.Shown().back().caption, "売買単位の訂正：2001 新しい名前");  // the stock, not its pair number
  MeigaraRecordType m = MasterRec(2001);
  EXPECT_EQ(m.SayaNo, 77);
  EXPECT_EQ(m.Name.Get(), "新しい名前");
  EXPECT_EQ(m.Shijo, 2);
  EXPECT_EQ(m.Hoyu & 7, 1);
  EXPECT_EQ(m.Tani, 500);
  EXPECT_EQ(Cell(5, 3), "スタンダード");
  EXPECT_EQ(Cell(7, 3), "保有");
  EXPECT_EQ(Trim(Cell(9, 3)), "500");

  ASSERT_TRUE(ShosaiMeigaraListBuild());
  dialogs_.Input("12");
  ASSERT_TRUE(Click(20, 3));
  dialogs_.Input("50");
  ASSERT_TRUE(Click(22, 3));
  ASSERT_TRUE(Click(10, 3));  // 上場停止 on
  ASSERT_TRUE(Click(5, 3));   // margin 2|4 (6) left as it is, still saved
  ASSERT_TRUE(MeigaraDataLoad(2001));
  EXPECT_EQ(MeigaraData.Gyosyu, 12);
  EXPECT_EQ(MeigaraData.Gakumen, 50);
  m = MasterRec(2001);
  EXPECT_TRUE(m.Jyotai & 8);
  EXPECT_EQ(m.Torihiki & 7, 6);
  EXPECT_EQ(Cell(10, 3), "上場停止");
  // The index cell cycles with the lock closed too.
  MeigaraEditEnabled = 0;
  ASSERT_TRUE(Click(23, 3));  // 225 only -> both
  EXPECT_EQ(Cell(23, 3), "日経・Topix");
  EXPECT_EQ(MasterRec(2001).Torihiki & 0xC0, 0xC0);
}

TEST_F(MeigaraCmdTest, FaiRowsActOnTheEntryAboveAndTheResultsCellKeepsOtherClasses) {
  WriteStockData({DataRec(1301), DataRec(2001), DataRec(3001, [](auto& d) { d.FaiKinyuDate = 44000; })});
  ASSERT_TRUE(FaiListBuild());
  // Row 3 shows entry 2 (1301); the current stock stays what it was.
  const int32_t current = CurMeigaraIndex;
  auto r = Click(17, 3);
  ASSERT_TRUE(r);
  EXPECT_EQ(CurMeigaraIndex, current);
  EXPECT_TRUE(MasterRec(1301).FaiFlags1 & 0x10);
  EXPECT_EQ(Cell(17, 3), "○");
  EXPECT_EQ(Cell(35, 3), FaiDateText(45000));

  // 2001 holds results class 9 (増益): the 5連無配 cell makes it 1, then 0; never 8.
  std::vector<int> classes;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(Click(33, 4));
    classes.push_back(MasterRec(2001).GyosekiKubun);
  }
  EXPECT_EQ(classes, (std::vector<int>{1, 0}));
  // Class 8 (3001) becomes 1 too, never 9.
  ASSERT_TRUE(Click(33, 5));
  EXPECT_EQ(MasterRec(3001).GyosekiKubun, 1);

  ASSERT_TRUE(Click(35, 5));
  ASSERT_TRUE(MeigaraDataLoad(3001));
  EXPECT_EQ(MeigaraData.FaiKinyuDate, 0);
  EXPECT_EQ(Cell(35, 5), "");

  ASSERT_TRUE(Click(28, 3));
  ASSERT_TRUE(Click(28, 3));
  EXPECT_EQ(Cell(28, 3), "５");
  EXPECT_EQ(MasterRec(1301).FaiFlags3 & 0x0E, 4);

  r = Click(1, 6);
  ASSERT_TRUE(r);
  EXPECT_EQ(r.Value(), Outcome::OpenChartFai);
  EXPECT_EQ(CurMeigaraIndex, 5);
}

TEST_F(MeigaraCmdTest, ExclusionAsksByCodeAndRebuildsTheListShown) {
  // Closed lock: nothing at all.
  auto r = MeigaraJyogai(ask_);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r.Value());
  EXPECT_TRUE(dialogs_.Shown().empty());

  MeigaraEditEnabled = 1;
  CurMeigaraCode = 2001;
  dialogs_.Input("2001").No();
  ASSERT_TRUE(MeigaraJyogai(ask_));
  EXPECT_FALSE(MasterRec(2001).Jyotai & 16);
  EXPECT_EQ(dialogs_.Shown()[0].text, "ＣＯＤＥを記入");
  EXPECT_EQ(dialogs_.Shown()[0].caption, "銘柄除外");
  EXPECT_TRUE(dialogs_.Saw("2001:銘柄2001銘柄除外します。"));

  dialogs_.Input("2001").Yes();
  ASSERT_TRUE(MeigaraJyogai(ask_));
  EXPECT_TRUE(MasterRec(2001).Jyotai & 16);
  ASSERT_FALSE(captions_.empty());
  EXPECT_EQ(captions_.back(), "2001:銘柄2001銘柄除外します。　　　");
  EXPECT_EQ(ListTitle, "総銘柄");

  // An excluded stock is offered the release.
  dialogs_.Input("2001").Yes();
  ASSERT_TRUE(MeigaraJyogai(ask_));
  EXPECT_TRUE(dialogs_.Saw("銘柄除外を解除します。"));
  EXPECT_FALSE(MasterRec(2001).Jyotai & 16);

  // A code not in the list changes nothing; a word is refused.
  std::string before;
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraListPath(), before));
  dialogs_.Input("7777");
  ASSERT_TRUE(MeigaraJyogai(ask_));
  dialogs_.Input("なし");
  EXPECT_FALSE(MeigaraJyogai(ask_));
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraListPath(), after));
  EXPECT_EQ(after, before);
}

TEST_F(MeigaraCmdTest, ListBitClearingClearsOnlyTheListsBit) {
  ASSERT_TRUE(MeigaraListLoad());
  for (int32_t i = 1; i <= MeigaraCount; ++i) MeigaraList[i].SinyoListFlags |= 0x80;
  ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  const std::vector<MeigaraRecordType> before = ReadMaster();
  // The list: 2001 and 9501 (both with other margin-list bits).
  MeigaraList[1] = MeigaraList[3];
  MeigaraList[2] = MeigaraList[9];
  ListEndAt(2);
  ListTitle = "信用買銘柄";
  MeigaraListShownTake();  // the window drew this list
  MeigaraEditEnabled = 1;
  dialogs_.No();
  ASSERT_TRUE(RegistAllKaijyo(ask_));
  EXPECT_TRUE(dialogs_.Saw("銘柄リストの信用買銘柄指定を一括解除します。"));
  EXPECT_TRUE(MasterRec(2001).SinyoListFlags & 0x80);
  dialogs_.Yes();
  auto r = RegistAllKaijyo(ask_);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r.Value());
  const std::vector<MeigaraRecordType> after = ReadMaster();
  for (size_t i = 0; i < after.size(); ++i) {
    MeigaraRecordType want = before[i];
    if (want.Code == 2001 || want.Code == 9501) want.SinyoListFlags &= 0x7F;
    EXPECT_EQ(0, std::memcmp(&after[i], &want, sizeof want)) << after[i].Code;
  }
  EXPECT_EQ(MasterRec(2001).SinyoListFlags, 16);
  EXPECT_EQ(MasterRec(9501).SinyoListFlags, 32);
}

TEST(ListBitTest, TitlesNameTheirBit) {
  TeisuDefaultSet();
  TeisuRec.MeigaraGroupName[1].Set("Ｂ群");
  TeisuRec.MeigaraGroupName[10].Set("最後");
  struct Case {
    const char* title;
    size_t offset;
    uint8_t mask;
  } cases[] = {{"保有候補", offsetof(MeigaraRecordType, Hoyu), 1},
               {"過去保有候補", offsetof(MeigaraRecordType, Hoyu), 16},
               {"下降候補", offsetof(MeigaraRecordType, Trend), 2},
               {"発注銘柄", offsetof(MeigaraRecordType, Jyotai), 1},
               {"注目銘柄", offsetof(MeigaraRecordType, Kouho), 64},
               {"信用売銘柄", offsetof(MeigaraRecordType, SinyoListFlags), 64},
               {"Ｂ群", offsetof(MeigaraRecordType, Hoyu), 64},
               {"最後", offsetof(MeigaraRecordType, UserList), 128}};
  for (const auto& c : cases) {
    const auto bit = ListBitOf(c.title);
    ASSERT_TRUE(bit) << c.title;
    EXPECT_EQ(bit->offset, c.offset) << c.title;
    EXPECT_EQ(bit->mask, c.mask) << c.title;
  }
  EXPECT_FALSE(ListBitOf("活動銘柄"));
  EXPECT_FALSE(ListBitOf(""));
}

}  // namespace
}  // namespace lists_test

namespace lists_test {
namespace {

// A click acts on the stock drawn in its row. When another window has put
// another list in hand since the window drew (the portfolio's held list), or
// the same stocks in another order, or the data folder was changed, neither
// a correction nor the chart's opening acts on what the position names now:
// the click does nothing and says why, and no record changes. Drawn again,
// the window's clicks act on the list in hand.
TEST_F(MeigaraCmdTest, AClickOnAListNoLongerInHandActsOnNothing) {
  const std::string folder = DataFolder;
  struct Case {
    const char* what;
    std::function<void()> move;
  };
  const std::vector<Case> cases = {
      {"another list in hand",
       [] {
         MeigaraList[1] = MeigaraList[3];
         MeigaraList[2] = MeigaraList[9];
         ListEndAt(2);
         ListTitle = "保有銘柄";
       }},
      {"the same stocks in another order", [] { std::swap(MeigaraList[2], MeigaraList[3]); }},
      {"the data folder changed",
       [&folder] {
         ASSERT_TRUE(platform::ForceDirectories(folder + "他/"));
         SetDataFolder(folder + "他/");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetDataFolder(folder);
    ASSERT_TRUE(MeigaraListLoad());
    ListTitle = "総銘柄";
    ASSERT_TRUE(MeigaraListBuild());
    const std::vector<MeigaraRecordType> before = ReadMaster();
    CurMeigaraIndex = 1;
    c.move();
    // 市場 of row 2 with the lock open, then its code with the lock closed
    MeigaraEditEnabled = 1;
    auto market = Click(5, 2);
    EXPECT_FALSE(market);
    EXPECT_NE(market.status().Text().find("表示し直します"), std::string::npos) << market.status().Text();
    MeigaraEditEnabled = 0;
    auto chart = Click(1, 2);
    EXPECT_FALSE(chart);
    EXPECT_EQ(CurMeigaraIndex, 1);
    SetDataFolder(folder);
    const std::vector<MeigaraRecordType> after = ReadMaster();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(0, std::memcmp(&after[i], &before[i], sizeof after[i])) << i;
  }
  // Drawn again on the list in hand: row 2 is its second stock.
  ASSERT_TRUE(MeigaraListLoad());
  MeigaraList[1] = MeigaraList[3];
  MeigaraList[2] = MeigaraList[9];
  ListEndAt(2);
  ListTitle = "保有銘柄";
  ASSERT_TRUE(MeigaraListBuild());
  auto chart = Click(1, 2);
  ASSERT_TRUE(chart) << chart.status().Text();
  EXPECT_EQ(chart.Value(), Outcome::OpenChart);
  EXPECT_EQ(MeigaraList[CurMeigaraIndex].Code, MeigaraList[2].Code);
}

// "F3登録一括解除" clears the mark of the list the window shows: after another
// list came into hand under another title, even with the same stocks, it
// clears nothing.
TEST_F(MeigaraCmdTest, ListBitClearingActsOnTheListDrawnOnly) {
  ASSERT_TRUE(MeigaraListLoad());
  for (int32_t i = 1; i <= MeigaraCount; ++i) MeigaraList[i].Kouho |= 8;  // every stock a buy candidate
  ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  MeigaraList[1] = MeigaraList[3];
  MeigaraList[2] = MeigaraList[9];
  ListEndAt(2);
  ListTitle = "信用買銘柄";
  MeigaraListShownTake();  // the window drew the margin-buy list
  const std::vector<MeigaraRecordType> before = ReadMaster();
  ListTitle = "買候補";  // the same stocks in hand as another list
  MeigaraEditEnabled = 1;
  bool asked = false;
  ListAsk yes = ask_;  // the user would say yes
  yes.YesNo = [&asked](const std::string&) { return asked = true; };
  auto r = RegistAllKaijyo(yes);
  EXPECT_FALSE(r);
  EXPECT_FALSE(asked) << "refused only after asking";
  const std::vector<MeigaraRecordType> after = ReadMaster();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(0, std::memcmp(&after[i], &before[i], sizeof after[i])) << i;
}

// A code corrected in its row stays the row's stock for the next click.
TEST_F(MeigaraCmdTest, ARowWhoseCodeWasCorrectedTakesTheNextClick) {
  ASSERT_TRUE(MeigaraListBuild());
  MeigaraEditEnabled = 1;
  dialogs_.Input("1305");
  ASSERT_TRUE(Click(1, 2));
  auto r = Click(5, 2);  // 市場
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(MasterRec(1305).Shijo, MeigaraList[2].Shijo);
}

}  // namespace
}  // namespace lists_test
