// The entry form writes only the pair it shows. It is opened with N on pair
// 1 of 鞘基本 (1301/1338, position number 24-005); then something moves the
// pair in hand underneath it, and the form saves (H) or takes a price typed
// into leg A's box and saves. Where the chart draws another pair, the form
// follows it and writes that pair with that pair's own figures; where the
// rows moved under it without a new drawing, it refuses, naming its pair.
// Every other pair of both lists, and the legs' stock records, stay as the
// files had them.
#include "ShikakeDemoFixture.h"

#include <QDateEdit>

#include <functional>

#include "store/WriteSubject.h"

using namespace shikake_demo;

namespace {

// 鞘保有: the pairs of 鞘基本 the other way round, with entries of their own.
std::vector<SayaPairRecordType> HeldPairs(const std::vector<SayaPairRecordType>& kihon) {
  std::vector<SayaPairRecordType> held(kihon.rbegin(), kihon.rend());
  for (size_t i = 0; i < held.size(); ++i) {
    held[i].ShikakeKabukaA += 7;
    held[i].TamaNo = i == 0 ? 25003 : 0;
  }
  return held;
}

bool SameRecord(const SayaPairRecordType& a, const SayaPairRecordType& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST_F(ShikakeDemo, TheEntryFormWritesOnlyThePairItShows) {
  const struct {
    const char* what;
    std::function<void()> move;
    bool follows;  // the chart draws another pair and the form shows it
  } movers[] = {
      {"↓ on the spread chart", [&] { ChartKey(platform::VK_DOWN); }, true},
      {"↓ on the form", [&] { FormKey(platform::VK_DOWN); }, true},
      {"a click on row 4 of the pair list window",
       [&] {
         ListWindow();
         ListClick(0, 4);
       },
       true},
      {"Shift+↓ through the ring to 鞘保有", [&] { ChartKey(platform::VK_DOWN, platform::ssShift); }, true},
      {"銘柄A順 in the pair list window",
       [&] {
         ListWindow();
         ListMenu("SortA");
       },
       false},
  };
  const struct {
    const char* what;
    bool price;
  } writes[] = {{"H 更新保存", false}, {"a price typed into leg A, then H", true}};

  for (const auto& m : movers)
    for (const auto& w : writes) {
      SCOPED_TRACE(std::string(m.what) + " / " + w.what);
      ASSERT_NO_FATAL_FAILURE(Restart({{"鞘保有", HeldPairs(kihon_)}}));
      ASSERT_EQ("24", FormText(SayaShikakeForm->EditSayaYear));
      ASSERT_EQ("05", FormText(SayaShikakeForm->EditSayaNbr));
      m.move();
      ASSERT_TRUE(SayaShikakeForm);
      const std::string list = SayaListName;
      const int32_t row = CurSayaIndex;
      const std::vector<SayaPairRecordType> before[] = {OnDisk("鞘基本"), OnDisk("鞘保有")};
      const std::string masterBefore = FileBytes(MeigaraListPath());
      const SayaPairRecordType shown = SayaListTable[row];
      if (m.follows) {
        ASSERT_NE(kFirst, shown.PairCode);
        EXPECT_EQ(std::to_string(SayaSeries.Legs.CodeA), FormText(SayaShikakeForm->A.Code));
        EXPECT_EQ(std::to_string(SayaSeries.Legs.CodeB), FormText(SayaShikakeForm->B.Code));
        EXPECT_EQ(shown.TamaNo == 0 ? "" : std::to_string(shown.TamaNo / 1000), FormText(SayaShikakeForm->EditSayaYear));
      }
      dialogs_.Clear();
      if (w.price) {
        if (m.follows) dialogs_.Input("999");
        FormClick(SayaShikakeForm->A.Kabuka);
      }
      if (SayaShikakeForm) FormKey('H');

      const std::vector<SayaPairRecordType> after[] = {OnDisk("鞘基本"), OnDisk("鞘保有")};
      if (!m.follows) {
        EXPECT_TRUE(dialogs_.Saw("1301-1338")) << testing::PrintToString(dialogs_.Texts());
        EXPECT_TRUE(dialogs_.Saw("書き込みませんでした")) << testing::PrintToString(dialogs_.Texts());
        for (int l = 0; l < 2; ++l) {
          ASSERT_EQ(before[l].size(), after[l].size());
          for (size_t i = 0; i < before[l].size(); ++i) EXPECT_TRUE(SameRecord(before[l][i], after[l][i])) << l << " " << i;
        }
        EXPECT_EQ(masterBefore, FileBytes(MeigaraListPath()));
        continue;
      }
      // the pair shown: its own number, the typed price at its shown leg A
      const int l = list == "鞘保有" ? 1 : 0;
      ASSERT_LE(size_t(row), after[l].size());
      const SayaPairRecordType saved = after[l][row - 1];
      EXPECT_EQ(shown.PairCode, saved.PairCode);
      EXPECT_EQ(shown.TamaNo, saved.TamaNo);
      const bool swapped = (saved.Flags & 1) != 0;
      const int32_t legA = swapped ? saved.ShikakeKabukaB : saved.ShikakeKabukaA;
      const int32_t legAWas = swapped ? shown.ShikakeKabukaB : shown.ShikakeKabukaA;
      EXPECT_EQ(w.price ? 99900 : legAWas, legA);
      EXPECT_EQ(shown.ShikakeDate, saved.ShikakeDate);
      // every other pair of both lists as it was
      for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(before[k].size(), after[k].size());
        for (size_t i = 0; i < before[k].size(); ++i)
          if (!(k == l && int32_t(i) + 1 == row)) EXPECT_TRUE(SameRecord(before[k][i], after[k][i])) << k << " " << i;
      }
      // pair 1's legs keep its number; the shown pair's legs get the shown one
      EXPECT_EQ(0, StockOnDisk(1301).SayaNo);
      EXPECT_EQ(shown.TamaNo, StockOnDisk(saved.PairCode / 10000).SayaNo);
      EXPECT_EQ(shown.TamaNo, StockOnDisk(saved.PairCode % 10000).SayaNo);
    }
}

// The spread conditions window writes the pair settings of the data folder it
// was filled from: once another folder is in use its boxes write nothing and
// say why; filled again, it writes the folder in use.
TEST_F(ShikakeDemo, TheConditionsWindowWritesOnlyItsOwnFoldersSettings) {
  ChartKey('Q');
  ASSERT_TRUE(SayaSimCndtnForm);
  const std::string kept = DataFolder, settings = SayaTeisuPath;
  const std::string bytes = FileBytes(settings);
  velmora_test::TempDir other;
  SetDataFolder(other.path());
  dialogs_.Clear();
  SayaSimCndtnForm->Boxes["CheckBoxHoyu"]->click();
  SayaSimCndtnForm->Buttons["ButtonToday"]->click();
  EXPECT_TRUE(dialogs_.Saw(kept)) << testing::PrintToString(dialogs_.Texts());
  EXPECT_EQ(bytes, FileBytes(settings));
  EXPECT_FALSE(platform::FileExists(SayaTeisuPath));
  SetDataFolder(kept);
  const uint8_t lists = SayaTeisu.KensyutuLists;
  SayaSimCndtnForm->Boxes["CheckBoxHoyu"]->click();
  SayaTeisuRecordType onDisk{};
  const std::string now = FileBytes(settings);
  ASSERT_GE(now.size(), 2 * sizeof onDisk);  // the record is the file's second
  std::memcpy(&onDisk, now.data() + sizeof onDisk, sizeof onDisk);
  EXPECT_EQ(uint8_t(lists ^ 1), onDisk.KensyutuLists);
}

// The rows of 鞘基本 reordered in the pair list window under the form (the
// chart not drawn again, the form not filled again): every command of the form that writes, whether a
// key, a button, a box or the date picker, is refused naming the form's pair
// before it asks anything, and no list file nor the stock list changes.
TEST_F(ShikakeDemo, EveryWriteOfAFormLeftOnAMovedRowIsRefused) {
  using platform::ssShift;
  const struct {
    const char* what;
    std::function<void()> write;
    std::function<void()> before = nullptr;  // on the form before the rows move
  } writes[] = {
      {"F データ固定", [&] { FormKey('F'); }},
      {"K データ固定", [&] { FormKey('K'); }},
      {"- position number", [&] { FormKey(platform::VK_OEM_MINUS); }},
      {"A swap", [&] { FormKey('A'); }},
      {"E swap asked", [&] { FormKey('E'); }},
      {"Shift+E", [&] { FormKey('E', ssShift); }},
      {"Space", [&] { FormKey(platform::VK_SPACE); }},
      {"G aim", [&] { FormKey('G'); }},
      {"変換 aim", [&] { FormKey(platform::VK_CONVERT); }},
      {"D position number by date", [&] { FormKey('D'); }},
      {"Delete on tab 0", [&] { FormKey(platform::VK_DELETE); }, [&] { FormKey('I'); }},
      {"更新保存", [&] { SayaShikakeForm->Click("ButtonKousinSave"); }},
      {"仕掛解除", [&] { SayaShikakeForm->Click("ButtonSikakeKaijo"); }},
      {"一括解除", [&] { SayaShikakeForm->Click("ButtonIkatsuKaijo"); }},
      {"銘柄入替", [&] { SayaShikakeForm->Click("ButtonMeigaraIrekae"); }},
      {"仕掛逆転", [&] { SayaShikakeForm->Click("ButtonSikakeGyakuten"); }},
      {"銘柄削除", [&] { SayaShikakeForm->Click("ButtonSayaMeigaraSakujyo"); }},
      {"株価採録", [&] { SayaShikakeForm->Click("ButtonKabukaSairoku"); }},
      {"他リスト保存", [&] { SayaShikakeForm->Click("ButtonOtherListSave"); }},
      {"鞘玉記帳 A", [&] { SayaShikakeForm->Click("ButtonSayaTamaA"); }},
      {"leg A's price", [&] { FormClick(SayaShikakeForm->A.Kabuka); }},
      {"leg A's price label", [&] { SayaShikakeForm->Click("LabelKabukaA"); }},
      {"leg A's unit shares", [&] { SayaShikakeForm->Click("EditTaniKabusuA"); }},
      {"the date picker",
       [&] { SayaShikakeForm->DateTimePicker->setDate(SayaShikakeForm->DateTimePicker->date().addDays(-7)); }},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.what);
    ASSERT_NO_FATAL_FAILURE(Restart({{"鞘保有", HeldPairs(kihon_)}}));
    if (w.before) w.before();
    ListWindow();
    ListMenu("SortA");
    ASSERT_NE(kFirst, SayaListTable[1].PairCode) << "the sort left row 1 in place";
    const std::string kihon = FileBytes(ListPath("鞘基本")), held = FileBytes(ListPath("鞘保有"));
    const std::string master = FileBytes(MeigaraListPath());
    dialogs_.Clear();
    ASSERT_TRUE(SayaShikakeForm);
    // the form in front, as when the user goes back to it (the list window's
    // own keys are its window's)
    SayaShikakeForm->activateWindow();
    QApplication::processEvents();
    w.write();
    EXPECT_TRUE(dialogs_.Saw("1301-1338")) << testing::PrintToString(dialogs_.Texts());
    EXPECT_TRUE(dialogs_.Saw("書き込みませんでした")) << testing::PrintToString(dialogs_.Texts());
    EXPECT_EQ(kihon, FileBytes(ListPath("鞘基本")));
    EXPECT_EQ(held, FileBytes(ListPath("鞘保有")));
    EXPECT_EQ(master, FileBytes(MeigaraListPath()));
  }
}
