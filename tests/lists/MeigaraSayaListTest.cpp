// The pair list view's rows and commands on the grid model and the list file:
// the columns of a pair row by its state and the layout, the results file's
// columns, the sorts (the same sort twice reverses), duplicates, registering,
// deleting rows and all pairs, releasing position numbers.
#include <deque>
#include <functional>

#include "MeigaraCmdFixture.h"
#include "app/PairsState.h"
#include "lists/MeigaraSayaList.h"
#include "platform/Files.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace lists_test {
namespace {

struct QueueAsker : platform::Asker {
  std::deque<bool> yes;
  std::deque<platform::DialogResult> chosen;
  std::deque<std::optional<std::string>> inputs;
  std::vector<std::string> asked, told;
  bool YesNo(const std::string& q, const std::string&) override {
    asked.push_back(q);
    if (yes.empty()) {
      ADD_FAILURE() << "unexpected question: " << q;
      return false;
    }
    const bool a = yes.front();
    yes.pop_front();
    return a;
  }
  std::string Input(const std::string&, const std::string&, const std::string& def) override { return def; }
  std::optional<std::string> InputQuery(const std::string& c, const std::string&, const std::string&) override {
    asked.push_back(c);
    if (inputs.empty()) return std::nullopt;
    auto a = inputs.front();
    inputs.pop_front();
    return a;
  }
  std::optional<std::string> OpenFileName(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void Inform(const std::string& t, const std::string&) override { told.push_back(t); }
  void Warn(const std::string& t, const std::string&) override { told.push_back(t); }
  platform::DialogResult Choose(const std::string& q, const std::string&,
                                const std::vector<platform::DialogResult>& buttons) override {
    asked.push_back(q);
    if (chosen.empty()) {
      ADD_FAILURE() << "unexpected choice: " << q;
      return buttons.back();
    }
    const platform::DialogResult a = chosen.front();
    chosen.pop_front();
    return a;
  }
};

MeigaraRecordType Stock(uint16_t code, const char* name, uint16_t tani, uint8_t hoyu = 0, int32_t jika = 0,
                        uint8_t jyotai = 0) {
  MeigaraRecordType r{};
  r.Code = code;
  r.Name.Set(name);
  r.Tani = tani;
  r.Hoyu = hoyu;
  r.Jika = jika;
  r.Jyotai = jyotai;
  return r;
}

class SayaListViewTest : public ListTest {
 protected:
  QueueAsker ask;
  void SetUp() override {
    ListTest::SetUp();
    ChartKind = ChartKindType::Saya;
    MeigaraListMode = ListModeSaya;
    SetList({Stock(1301, "潮見", 100, 1, 3000), Stock(1332, "白浜", 1000, 2, 800), Stock(2001, "日穀", 100, 4),
             Stock(2002, "日晴", 100), Stock(3001, "片倉", 100, 0, 0, 0x10), Stock(3002, "グンゼ", 100, 0, 0, 0x08)});
  }
  static std::vector<int32_t> Codes() {
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= SayaListCount; ++i) out.push_back(SayaListTable[i].PairCode);
    return out;
  }
  static std::vector<int32_t> CodesOnDisk() { return CodesOnDiskOf(SayaListPath); }
  static std::vector<int32_t> CodesOnDiskOf(const std::string& path) {
    std::vector<int32_t> out;
    SayaPairRecordType head = PairOnDisk(0, path);
    for (int32_t i = 1; i <= head.Number; ++i) {
      const int32_t c = PairOnDisk(i, path).PairCode;
      if (c != 0 && c != SayaDeletedCode) out.push_back(c);
    }
    return out;
  }
};

TEST_F(SayaListViewTest, PairRowColumns) {
  WritePairs({13011332, 20012002, 13012001});
  SayaPairRecordType& open = SayaListTable[1];  // an open position: entry, no exit
  open.TamaNo = 24005;
  open.Flags = 0x40;
  open.UnitA = 2;
  open.UnitB = 3;
  open.ShikakeDate = EncodeDay(2024, 6, 3);
  open.ShikakeKabukaA = 300050;  // 3,000.50 yen
  open.ShikakeKabukaB = 80000;
  SayaPairRecordType& closed = SayaListTable[2];  // legs swapped, exited
  closed.Flags = 0x40 | 1;
  closed.UnitA = 4;
  closed.UnitB = 5;
  closed.ShikakeDate = EncodeDay(2024, 5, 1);
  closed.KessaiDate = EncodeDay(2024, 5, 31);
  closed.ShikakeKabukaA = 10000;
  closed.ShikakeKabukaB = 20000;
  closed.KessaiKabukaA = 11000;
  closed.KessaiKabukaB = 21000;
  LatestDataDate = EncodeDay(2024, 6, 10);
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  CurSayaIndex = 3;

  platform::Result<MeigaraListShape> shape = SayaListBuild();
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape.Value().PosKey, "鞘リスト");
  EXPECT_EQ(shape.Value().SelRow, 3);
  EXPECT_EQ(MeigaraGrid.RowCount(), 5);
  struct Want {
    int col, row;
    std::string text;
  } wants[] = {
      {0, 0, IntToStrRight(3, 3)},
      {0, 1, IntToStrRight(1, 3)},
      {1, 1, "24005■"},
      {1, 2, "        ■"},
      {1, 3, "           "},
      {2, 1, "13011332"},
      {3, 1, "〇潮見"},
      {4, 1, IntToStrRight(2, 3)},
      {5, 1, "●白浜"},
      {6, 1, IntToStrRight(3, 3)},
      {9, 1, "24/06/03"},
      {10, 1, FormatNum2(3000.5, 5)},
      // 300050 x 100 shares x 2 units x 0.01 x 0.001 = 600.1 -> 600
      {11, 1, FormatNum2(600, 5) + "千円"},
      {12, 1, FormatNum2(800, 5)},
      // 80000 x 1000 x 3 x 0.01 x 0.001 = 2400
      {13, 1, FormatNum2(2400, 5) + "千円"},
      // layout 4, open: the valuation block with the legs' latest closes
      {19, 1, "　値洗"},
      {20, 1, FormatNum2(3000, 8)},
      {21, 1, FormatNum2(800, 8)},
      // swapped: leg A is the second code with the B fields
      {3, 2, "日晴"},
      {4, 2, IntToStrRight(5, 3)},
      {5, 2, "〇日穀"},
      {6, 2, IntToStrRight(4, 3)},
      {10, 2, FormatNum2(200, 5)},
      {19, 2, "24/05/31"},
      {20, 2, FormatNum2(210, 5)},
      {21, 2, FormatNum2(110, 5)},
      {22, 2, PadLeft("30日", 4)},
      // no entry
      {9, 3, ""},
      {22, 3, ""},
      {26, 3, "未仕掛"},
  };
  for (const Want& w : wants) EXPECT_EQ(MeigaraGrid.Cell(w.col, w.row), w.text) << w.col << "," << w.row;
  // the open pair shows no holding days outside the exit view (22 is the quote day count here)
  EXPECT_EQ(MeigaraGrid.Cell(22, 1), std::to_string(EncodeDay(2024, 6, 10) - EncodeDay(2024, 6, 3) + 1));

  // the exit view
  MeigaraListMode = ListModeSayaKessai;
  ASSERT_TRUE(SayaListBuild());
  EXPECT_EQ(MeigaraGrid.Cell(19, 1), "最新立会日");
  EXPECT_EQ(MeigaraGrid.Cell(22, 1), PadLeft("7日", 4));
  EXPECT_EQ(MeigaraGrid.Cell(16, 2), "24/05/31");
  EXPECT_EQ(MeigaraGrid.Cell(19, 2), "");
  EXPECT_EQ(MeigaraGrid.Cell(26, 2), "決裁済");

  // Bollinger and stochastics views: column 26 from the sort key
  SayaListTable[1].SortKey = 20150;  // 2 sigma, 1.5 -> "2σ2"
  MeigaraListMode = ListModeSayaBoli;
  ASSERT_TRUE(SayaListBuild());
  EXPECT_EQ(MeigaraGrid.Cell(26, 1), PadLeft("2σ2", 6));
  EXPECT_EQ(shape.Value().TopRow, 1);
  MeigaraListMode = ListModeSayaStoch;
  SayaListTable[1].SortKey = 1234;
  ASSERT_TRUE(SayaListBuild());
  EXPECT_EQ(MeigaraGrid.Cell(26, 1), PadLeft("12.3", 6));
}

TEST_F(SayaListViewTest, ResultsFileColumnsAreKeptInTheList) {
  WritePairs({13011332, 20012002});
  SayaListTable[2].SimDate = 77;
  SayaListTable[2].TanriBairitsu = 9;
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  const std::string path = SayaSimSeisekiPath(1);
  ASSERT_TRUE(platform::ForceDirectories(path.substr(0, path.find_last_of('/'))));
  ASSERT_TRUE(platform::WriteTextLines(path, {"ＳＩＭ,13011332,a,b,c,d,e,f,2024/06/07,x,1.25倍,2.5倍,rest"}));
  ASSERT_TRUE(SayaListBuild());
  EXPECT_EQ(MeigaraGrid.Cell(16, 1), "24/06/07");
  EXPECT_EQ(MeigaraGrid.Cell(17, 1), "1.25倍");
  EXPECT_EQ(MeigaraGrid.Cell(18, 1), "2.5倍");
  EXPECT_FLOAT_EQ(SayaListTable[1].TanriBairitsu, 1.25f);
  EXPECT_FLOAT_EQ(SayaListTable[1].FukuriBairitsu, 2.5f);
  EXPECT_EQ(SayaListTable[1].SimDate, EncodeDay(2024, 6, 7));
  // no file: the fields are cleared
  EXPECT_EQ(SayaListTable[2].SimDate, 0);
  EXPECT_EQ(MeigaraGrid.Cell(17, 2), "");
  // and saved
  EXPECT_FLOAT_EQ(PairOnDisk(1).TanriBairitsu, 1.25f);
  EXPECT_EQ(PairOnDisk(2).SimDate, 0);

  // an empty list: nothing is built
  WritePairs({});
  EXPECT_FALSE(SayaListBuild());
}

TEST_F(SayaListViewTest, SortsReverseWhenRepeated) {
  struct Case {
    SayaListSortKind kind;
    std::vector<int32_t> first, second;
  } cases[] = {
      {SayaListSortKind::PairCode, {13011332, 20012002, 30012001}, {30012001, 20012002, 13011332}},
      // by leg B (2002, 2001, 1332): ascending as the first pair's 2002 >= the last one's 1332
      {SayaListSortKind::LegB, {13011332, 30012001, 20012002}, {20012002, 30012001, 13011332}},
  };
  for (const Case& c : cases) {
    WritePairs({20012002, 30012001, 13011332});
    ASSERT_TRUE(SayaListSort(c.kind));
    EXPECT_EQ(Codes(), c.first);
    EXPECT_EQ(CodesOnDisk(), c.first);
    ASSERT_TRUE(SayaListSort(c.kind));
    EXPECT_EQ(Codes(), c.second);
  }
  // position numbers: pairs without one last when ascending, and back to 0
  WritePairs({20012002, 30012001, 13011332});
  SayaListTable[1].TamaNo = 24003;
  SayaListTable[2].TamaNo = 0;
  SayaListTable[3].TamaNo = 24001;
  ASSERT_TRUE(SayaListSort(SayaListSortKind::TamaNo));
  EXPECT_EQ(Codes(), (std::vector<int32_t>{13011332, 20012002, 30012001}));
  EXPECT_EQ(SayaListTable[3].TamaNo, 0);
  ASSERT_TRUE(SayaListSort(SayaListSortKind::TamaNo));
  EXPECT_EQ(Codes(), (std::vector<int32_t>{30012001, 20012002, 13011332}));
  // results: by the simple-interest multiple
  SayaListTable[1].TanriBairitsu = 1.5f;
  SayaListTable[2].TanriBairitsu = 0.5f;
  SayaListTable[3].TanriBairitsu = 1.0f;
  ASSERT_TRUE(SayaListSort(SayaListSortKind::Seiseki));
  EXPECT_EQ(Codes(), (std::vector<int32_t>{20012002, 13011332, 30012001}));
  ASSERT_TRUE(SayaListSort(SayaListSortKind::Seiseki));
  EXPECT_EQ(Codes(), (std::vector<int32_t>{30012001, 13011332, 20012002}));
}

TEST_F(SayaListViewTest, DuplicatesKeepTheLargerUnitA) {
  WritePairs({13011332, 20012002, 13011332, 20012002, 13012001});
  SayaListTable[1].UnitA = 3;
  SayaListTable[3].UnitA = 1;
  SayaListTable[2].UnitA = 2;  // a tie: the later one stays
  SayaListTable[4].UnitA = 2;
  SayaListTable[4].TamaNo = 4;
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  ASSERT_TRUE(SayaListDupeDelete());
  EXPECT_EQ(SayaListCount, 3);
  EXPECT_EQ(CodesOnDisk(), (std::vector<int32_t>{13011332, 13012001, 20012002}));
  EXPECT_EQ(SayaListTable[1].UnitA, 3);
  EXPECT_EQ(SayaListTable[3].TamaNo, 4);

  // three copies come down to the one with the largest UnitA
  WritePairs({13011332, 13011332, 13011332});
  SayaListTable[1].UnitA = 1;
  SayaListTable[2].UnitA = 5;
  SayaListTable[3].UnitA = 2;
  ASSERT_TRUE(SayaListDupeDelete());
  EXPECT_EQ(SayaListCount, 1);
  EXPECT_EQ(SayaListTable[1].UnitA, 5);
}

TEST_F(SayaListViewTest, RegisteringAsksForAReversedCodeAndChecksTheLegs) {
  WritePairs({13011332});
  MeigaraEditEnabled = 0;
  EXPECT_FALSE(SayaPairTouroku(ask).Value());  // the edit switch is off
  MeigaraEditEnabled = 1;
  CurSayaIndex = 1;
  // the reversed code exists: asked, No ends with the index restored
  ask.inputs = {"13321301"};
  ask.yes = {false};
  EXPECT_FALSE(SayaPairTouroku(ask).Value());
  EXPECT_EQ(ask.asked.back(), "13321301はリストに存在します。\rこの鞘ＰＡＩＲを追加登録しますか?");
  EXPECT_EQ(CurSayaIndex, 1);
  EXPECT_EQ(SayaListCount, 1);
  // not a number, a code the list cannot hold, an excluded and a delisted
  // leg: asked again each time; then added
  ask.inputs = {"abc", "12345", "13013001", "30022001", "20012002"};
  ask.yes = {true};
  platform::Result<bool> added = SayaPairTouroku(ask);
  ASSERT_TRUE(added);
  EXPECT_TRUE(added.Value());
  EXPECT_EQ(ask.told, (std::vector<std::string>{"銘柄ＣＯＤＥ (3001) 片倉 は除外銘柄です。",
                                                "銘柄ＣＯＤＥ (3002) グンゼ は上場されていません。"}));
  EXPECT_EQ(ask.asked.back(), "20012002\r\rこの鞘ＰＡＩＲを登録しますか?");
  EXPECT_EQ(CodesOnDisk(), (std::vector<int32_t>{13011332, 20012002}));
  EXPECT_EQ(CurSayaIndex, 2);
  // Cancel: nothing
  EXPECT_FALSE(SayaPairTouroku(ask).Value());
  EXPECT_EQ(SayaListCount, 2);
}

TEST_F(SayaListViewTest, RowDeleteGoesOnRowByRowUntilThePairsEnd) {
  WritePairs({13011332, 20012002, 13012001});
  MeigaraEditEnabled = 0;
  ASSERT_TRUE(SayaListRowDelete(ask));
  EXPECT_EQ(ask.told.back(), "「Ｆ２登録修正不可」を解除してください。");
  MeigaraEditEnabled = 1;
  SayaListViewRow = 2;  // the row clicked; the chart draws pair 1
  CurSayaIndex = 1;
  // ＯＫ: delete row 2 and ask for the next; yes, go on; ＯＫ on (what is now) row 2
  ask.chosen = {platform::DialogResult::Ok, platform::DialogResult::Ok};
  ask.yes = {true};
  ASSERT_TRUE(SayaListRowDelete(ask));
  EXPECT_EQ(CodesOnDisk(), (std::vector<int32_t>{13011332}));
  EXPECT_EQ(Codes(), (std::vector<int32_t>{13011332}));
  EXPECT_EQ(CurSayaIndex, 1);
  EXPECT_EQ(SayaListViewRow, 1);
  EXPECT_NE(ask.asked.front().find("2行] 銘柄20012002: 日穀vs日晴を"), std::string::npos);
  EXPECT_EQ(ask.asked[1], "次の3行の 銘柄も削除しますか？　");
  // a row past the pairs
  SayaListViewRow = 5;
  ASSERT_TRUE(SayaListRowDelete(ask));
  EXPECT_EQ(ask.told.back(), "5,  削除する行をクリックして指定して下さい。");
}

// The view's orders and deletions move the pairs, not the pair the spread
// chart draws: it stays current at its new row. The leg sorts too (they
// once made pair 1 current).
TEST_F(SayaListViewTest, OrdersAndDeletionsKeepTheChartsPairCurrent) {
  struct Case {
    const char* what;
    std::function<platform::Status()> run;
  } cases[] = {
      {"leg A", [] { return SayaListSort(SayaListSortKind::LegA); }},
      {"leg B", [] { return SayaListSort(SayaListSortKind::LegB); }},
      {"pair code", [] { return SayaListSort(SayaListSortKind::PairCode); }},
      {"position number", [] { return SayaListSort(SayaListSortKind::TamaNo); }},
      {"results", [] { return SayaListSort(SayaListSortKind::Seiseki); }},
      {"duplicates", [] { return SayaListDupeDelete(); }},
      {"row 1 deleted", [this] {
         MeigaraEditEnabled = 1;
         SayaListViewRow = 1;
         ask.chosen = {platform::DialogResult::Yes};  // that row alone
         return SayaListRowDelete(ask);
       }},
  };
  for (const Case& c : cases) {
    // the chart draws 20012002 at row 2; 13011332 twice (the later copy goes)
    WritePairs({30012001, 20012002, 13011332, 13011332, 13012001});
    const float results[] = {0, 0.5f, 0.1f, 0.9f, 0.3f, 0.2f};
    const int32_t numbers[] = {0, 24003, 24001, 24005, 24002, 24004};
    for (int32_t i = 1; i <= SayaListCount; ++i) {
      SayaListTable[i].TanriBairitsu = results[i];
      SayaListTable[i].TamaNo = numbers[i];
    }
    SayaListTable[4].UnitA = 2;
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    CurSayaIndex = 2;
    const SayaPairRecordType drawn = SayaListTable[2];
    ASSERT_TRUE(c.run()) << c.what;
    EXPECT_NE(SayaListTable[2].PairCode, drawn.PairCode) << c.what << ": the pair did not move";
    ASSERT_GE(CurSayaIndex, 1) << c.what;
    EXPECT_EQ(SayaListTable[CurSayaIndex].PairCode, drawn.PairCode) << c.what;
    EXPECT_EQ(SayaListTable[CurSayaIndex].TamaNo, drawn.TamaNo) << c.what;
  }
}

TEST_F(SayaListViewTest, AllDeleteAndNumberRelease) {
  WritePairs({13011332, 20012002});
  ask.yes = {false};
  EXPECT_FALSE(SayaListAllDelete(ask).Value());
  EXPECT_EQ(CodesOnDisk().size(), 2u);
  ask.yes = {true};
  EXPECT_TRUE(SayaListAllDelete(ask).Value());
  EXPECT_EQ(ask.asked.back(), "全鞘銘柄を削除します。");
  EXPECT_TRUE(CodesOnDisk().empty());
  EXPECT_EQ(SayaListCount, 0);

  struct Case {
    int32_t current;
    std::vector<int32_t> after, keys;
  } cases[] = {{24105, {0, 0, 0}, {7, 7, 7}}, {5, {5, 0, 0}, {0, 7, 7}}};
  for (const Case& c : cases) {
    WritePairs({13011332, 20012002, 13012001});
    SayaListTable[1].TamaNo = c.current;
    SayaListTable[2].TamaNo = 24105;
    SayaListTable[3].TamaNo = 24006;
    for (int32_t i = 1; i <= 3; ++i) SayaListTable[i].SortKey = 7;
    SayaListViewRow = 1;  // the row clicked decides; the chart's pair is another
    CurSayaIndex = 2;
    ASSERT_TRUE(SayaNoClear(ask));
    for (int32_t i = 1; i <= 3; ++i) {
      EXPECT_EQ(SayaListTable[i].TamaNo, c.after[size_t(i - 1)]) << c.current << " " << i;
      EXPECT_EQ(SayaListTable[i].SortKey, c.keys[size_t(i - 1)]) << c.current << " " << i;
    }
  }
  SayaListPath = SayaFolder + "鞘元保有.TRY";
  ASSERT_TRUE(SayaNoClear(ask));
  EXPECT_EQ(ask.told.back(), "鞘元保有リストは鞘番号の一括解除は出来ません。");
}


// A release or duplicate removal whose save fails leaves the pairs as they
// were in memory too, so the save at the window's close does not write them.
TEST_F(SayaListViewTest, FailedSaveLeavesThePairsAsTheyWere) {
  struct Case {
    const char* what;
    std::function<platform::Status()> run;
  } cases[] = {{"number release", [this] { return SayaNoClear(ask); }},
               {"duplicate removal", [] { return SayaListDupeDelete(); }},
               {"code sort", [] { return SayaListSort(SayaListSortKind::PairCode); }}};
  for (const Case& c : cases) {
    WritePairs({20011332, 13011332, 20011332});
    for (int32_t i = 1; i <= 3; ++i) SayaListTable[i].TamaNo = 24100 + i;
    SayaListTable[1].UnitA = 2;
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    CurSayaIndex = 2;
    std::string before;
    ASSERT_TRUE(platform::ReadWholeFile(SayaListPath, before));
    platform::FailNextAtomicWriteAfter(0);
    EXPECT_FALSE(c.run()) << c.what;
    platform::FailNextAtomicWriteAfter(-1);
    EXPECT_EQ(SayaListCount, 3) << c.what;
    EXPECT_EQ(Codes(), (std::vector<int32_t>{20011332, 13011332, 20011332})) << c.what;
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(SayaListTable[i].TamaNo, 24100 + i) << c.what << " " << i;
    EXPECT_EQ(SayaListTable[1].Flags, 0) << c.what;  // the duplicate removal turns the legs round
    EXPECT_EQ(CurSayaIndex, 2) << c.what;
    // the window's close saves the list: the file stays as it was
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    std::string after;
    ASSERT_TRUE(platform::ReadWholeFile(SayaListPath, after));
    EXPECT_EQ(after.substr(sizeof(SayaPairRecordType)), before.substr(sizeof(SayaPairRecordType))) << c.what;
  }
}

// The view's commands refuse while the view shows another list than the one
// in memory; the row rewrite leaves the grid alone then.
TEST_F(SayaListViewTest, CommandsRefuseWhileTheViewShowsAnotherList) {
  WritePairs({13011332, 20012002});
  ASSERT_TRUE(SayaListBuild());
  EXPECT_EQ(SayaListViewPath, SayaListPath);
  const std::string shownRow = MeigaraGrid.Cell(2, 1);
  // the chart opens another list while the view stays
  const std::string other = SayaFolder + "別.TRY";
  SayaListPath = other;
  SayaListTable[1].PairCode = 20011301;
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  SayaListLineDisp(1);
  EXPECT_EQ(MeigaraGrid.Cell(2, 1), shownRow);
  ask.yes = {};
  ask.inputs = {};
  EXPECT_FALSE(SayaListAllDelete(ask));
  EXPECT_FALSE(SayaListRowDelete(ask));
  EXPECT_FALSE(SayaPairTouroku(ask));
  EXPECT_FALSE(SayaNoClear(ask));
  EXPECT_FALSE(SayaListDupeDelete());
  EXPECT_FALSE(SayaListSort(SayaListSortKind::LegA));
  EXPECT_TRUE(ask.asked.empty());
  EXPECT_EQ(SayaListCount, 2);
  EXPECT_EQ(CodesOnDisk(), (std::vector<int32_t>{20011301, 20012002}));
  EXPECT_EQ(CodesOnDiskOf(SayaFolder + "テスト.TRY"), (std::vector<int32_t>{13011332, 20012002}));
  // the view shown again on the open list: the commands work
  ASSERT_TRUE(SayaListBuild());
  ask.yes = {true};
  EXPECT_TRUE(SayaListAllDelete(ask).Value());
  EXPECT_TRUE(CodesOnDisk().empty());
}

}  // namespace
}  // namespace lists_test
