// The entry form's keys, pressed on the form beside the spread chart (demo
// data, pair 1 of 鞘基本 with an entry), with what each leaves in the list
// file, the settings or the chart; 他リスト保存 into 鞘保有 and the pair
// list window's row deletion, read back from disk.
#include "ShikakeDemoFixture.h"

#include <functional>

#include "chart/ChartCal.h"
#include "pairs/SayaShikakeKey.h"
#include "store/KabukaIO.h"

using namespace shikake_demo;

namespace {
SayaTeisuRecordType SettingsOnDisk() {
  SayaTeisuRecordType t{};
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(SayaTeisuPath, bytes));
  if (bytes.size() >= 2 * sizeof t) std::memcpy(&t, bytes.data() + sizeof t, sizeof t);
  return t;
}
}  // namespace

// One row of the key table each: the key pressed on the form, and what the
// files and the chart hold afterwards. The pair keys act on pair 1 alone.
TEST_F(ShikakeDemo, EveryKeyOfTheFormActs) {
  using platform::ssCtrl;
  using platform::ssShift;
  const SayaPairRecordType one = kihon_[0];
  const int32_t kari = SayaBarTable[990].Date;
  auto withKari = [&] {
    SayaListTable[1].KariShikakeDate = kari;
    SayaListTable[1].KariShikakeKabukaA = 123400;
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  };
  auto fixed = [&] {
    SayaListTable[1].Flags |= 0x40;
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  };
  auto first = [] { return OnDisk("鞘基本").at(0); };
  struct Case {
    const char* what;
    std::function<void()> setup;
    std::vector<std::pair<int, uint8_t>> keys;
    std::function<void()> answers;
    std::function<void()> check;
  } cases[] = {
      {"Space on the entry tab: the entry released", nullptr, {{platform::VK_SPACE, 0}}, nullptr,
       [&] {
         EXPECT_EQ(0, first().ShikakeDate);
         EXPECT_EQ(0, first().ShikakeKabukaA);
       }},
      {"Space on tab 0: the provisional entry released, the entry kept", withKari, {{'I', 0}, {platform::VK_SPACE, 0}},
       nullptr,
       [&] {
         EXPECT_EQ(0, first().KariShikakeDate);
         EXPECT_EQ(one.ShikakeDate, first().ShikakeDate);
       }},
      {"← and →: monthly bars, then daily again", nullptr, {{platform::VK_LEFT, 0}}, nullptr,
       [&] {
         EXPECT_EQ(AshiType::Month, CurAshi);
         FormKey(platform::VK_RIGHT);
         EXPECT_EQ(AshiType::Day, CurAshi);
       }},
      {"Delete on tab 0: the pair deleted after both questions", nullptr, {{'I', 0}, {platform::VK_DELETE, 0}},
       [&] { dialogs_.Yes().Yes(); },
       [&] {
         const auto pairs = OnDisk("鞘基本");
         ASSERT_EQ(4u, pairs.size());
         for (const auto& p : pairs) EXPECT_NE(kFirst, p.PairCode);
       }},
      {"Delete on the entry tab does nothing", nullptr, {{platform::VK_DELETE, 0}}, nullptr,
       [&] { EXPECT_EQ(5u, OnDisk("鞘基本").size()); }},
      {"digits: the code entry", [] { SayaKeyInValue = 0; }, {{'1', 0}, {'3', 0}, {'5', ssShift}}, nullptr,
       [&] { EXPECT_EQ(13, SayaKeyInValue); }},
      {"A: the legs swapped with both aims", nullptr, {{'A', 0}}, nullptr,
       [&] {
         EXPECT_EQ(7, first().Flags & 7);
         ASSERT_TRUE(SayaShikakeForm);
         EXPECT_EQ("1338", FormText(SayaShikakeForm->A.Code));
       }},
      {"E on fixed data answered No: nothing", fixed, {{'E', 0}}, [&] { dialogs_.No(); },
       [&] { EXPECT_EQ(0x40, first().Flags); }},
      {"E on fixed data answered Yes: swapped", fixed, {{'E', 0}}, [&] { dialogs_.Yes(); },
       [&] { EXPECT_EQ(0x47, first().Flags); }},
      {"Shift+E: the provisional entry's date let go", [&] {
         withKari();
         SayaKessaiDate = 0;
       },
       {{'E', ssShift}}, nullptr,
       [&] {
         EXPECT_EQ(0, SayaListTable[1].KariShikakeDate);
         EXPECT_EQ(one.ShikakeDate, SayaListTable[1].ShikakeDate);
       }},
      {"変換: the aim reversed", nullptr, {{platform::VK_CONVERT, 0}}, nullptr,
       [&] { EXPECT_EQ(2, first().Flags & 2); }},
      {"Shift+変換: nothing", nullptr, {{platform::VK_CONVERT, ssShift}}, nullptr,
       [&] { EXPECT_EQ(0, first().Flags); }},
      {"Ctrl+変換: the split adjustment switched", [] { SplitAdjustOff = 0; }, {{platform::VK_CONVERT, ssCtrl}},
       nullptr,
       [&] {
         EXPECT_EQ(1, SplitAdjustOff);
         EXPECT_EQ(0, first().Flags);
         SplitAdjustOff = 0;
       }},
      {"↓ with leg A's stock chart in front: the spread chart of the same pair",
       [&] {
         ChartKey('A', ssShift);
         ASSERT_TRUE(DremaltForm);
       },
       {{platform::VK_DOWN, 0}}, nullptr,
       [&] {
         QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         EXPECT_FALSE(DremaltForm);
         EXPECT_EQ(1, CurSayaIndex);
         EXPECT_EQ(1301, SayaSeries.Legs.CodeA);
         FormKey(platform::VK_DOWN);  // and the next ↓ steps on
         EXPECT_EQ(2, CurSayaIndex);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Restart());
    if (c.setup) c.setup();
    if (SayaShikakeForm) SayaShikakeForm->Disp();
    dialogs_.Clear();
    if (c.answers) c.answers();
    for (auto [vk, shift] : c.keys) {
      ASSERT_TRUE(SayaShikakeForm) << vk;
      FormKey(vk, shift);
    }
    c.check();
  }
}

// B, Shift+B and O step the band lines and the chart's layout by the
// form's own cycles; O keeps its step in the pair settings file.
TEST_F(ShikakeDemo, TheBandAndLayoutKeysStepTheirCycles) {
  SayaTeisu.BollingerFlags = 0;
  const uint8_t sigma[] = {0x10, 0x30, 0x20, 0x00};
  for (uint8_t want : sigma) {
    FormKey('B');
    EXPECT_EQ(want, SayaTeisu.BollingerFlags & 0x30);
  }
  SayaTeisu.BollingerFlags = 0;
  const uint8_t kikan[] = {0x14, 0x1C, 0x18, 0x14};
  for (uint8_t want : kikan) {
    FormKey('B', platform::ssShift);
    EXPECT_EQ(want, SayaTeisu.BollingerFlags);
  }
  FormKey('B', platform::ssCtrl);
  EXPECT_EQ(0x14, SayaTeisu.BollingerFlags);
  SayaTeisu.DispFlags = uint8_t(SayaTeisu.DispFlags & ~7);
  for (uint8_t want : {1, 3, 7, 1}) {
    FormKey('O');
    EXPECT_EQ(want, SayaTeisu.DispFlags & 7);
    EXPECT_EQ(want, SettingsOnDisk().DispFlags & 7);
  }
  ASSERT_TRUE(SayaShikakeForm);  // none of them closes the form
}

// 他リスト保存 into 鞘保有: the pair is added there and both legs are marked
// as legs of a held pair in the stock list on disk; the open list in hand
// (an edit not saved yet included) is as it was, the form released. Into the
// open list itself it is refused, into an empty list the pair is its first.
TEST_F(ShikakeDemo, OtherListSaveIntoTheHeldListMarksBothLegs) {
  ASSERT_NO_FATAL_FAILURE(Restart({{"鞘保有", {kihon_[3]}}, {"鞘注目", {}}}));
  for (int32_t code : {1301, 1338}) EXPECT_EQ(0, StockOnDisk(code).SayaFlag & 2) << code;
  SayaListTable[2].KariKessaiDate = 12345;  // in memory only
  dialogs_.File(ListPath("鞘保有"));
  ASSERT_TRUE(SayaShikakeForm->Click("ButtonOtherListSave"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(SayaShikakeForm);
  EXPECT_TRUE(dialogs_.Saw("鞘保有に記録しました。"));
  const auto held = OnDisk("鞘保有");
  ASSERT_EQ(2u, held.size());
  EXPECT_EQ(kFirst, held[0].PairCode);
  EXPECT_EQ(kFirstNo, held[0].TamaNo);
  EXPECT_EQ(kihon_[0].ShikakeKabukaA, held[0].ShikakeKabukaA);
  for (int32_t code : {1301, 1338}) EXPECT_EQ(2, StockOnDisk(code).SayaFlag & 2) << code;
  EXPECT_EQ(SayaFolder + "鞘基本.TRY", SayaListPath);
  EXPECT_EQ(5, SayaListCount);
  EXPECT_EQ(1, CurSayaIndex);
  EXPECT_EQ(12345, SayaListTable[2].KariKessaiDate);

  // into the open list: refused, nothing written
  ASSERT_NO_FATAL_FAILURE(Restart({{"鞘保有", {kihon_[3]}}, {"鞘注目", {}}}));
  const std::string kihonBytes = FileBytes(ListPath("鞘基本"));
  dialogs_.Clear();
  dialogs_.File(ListPath("鞘基本"));
  ASSERT_TRUE(SayaShikakeForm->Click("ButtonOtherListSave"));
  EXPECT_TRUE(dialogs_.Saw("登録先が同じリストです。"));
  EXPECT_EQ(kihonBytes, FileBytes(ListPath("鞘基本")));

  // into a list without pairs: told, and the pair is its only one
  if (!SayaShikakeForm) {
    ASSERT_NO_FATAL_FAILURE(Restart({{"鞘保有", {kihon_[3]}}, {"鞘注目", {}}}));
  }
  dialogs_.Clear();
  dialogs_.File(ListPath("鞘注目"));
  ASSERT_TRUE(SayaShikakeForm->Click("ButtonOtherListSave"));
  EXPECT_TRUE(dialogs_.Saw("鞘注目リストには銘柄が有りません。"));
  const auto watched = OnDisk("鞘注目");
  ASSERT_EQ(1u, watched.size());
  EXPECT_EQ(kFirst, watched[0].PairCode);
}

// The pair list window's row deletion asks with はい, ＯＫ and 中止: はい
// deletes the row clicked, ＯＫ deletes it and asks for the next one, 中止
// deletes nothing. The question names the row, the pair and the list and
// says what ＯＫ does.
TEST_F(ShikakeDemo, TheRowDeleteBoxAnswersYesOkAndAbort) {
  const struct {
    const char* what;
    std::function<void(velmora_test::ScriptedDialogs&)> answers;
    std::vector<int32_t> left;  // the rows of 鞘基本 left, by their place before
  } cases[] = {
      {"はい: row 2 alone", [](auto& d) { d.Yes(); }, {1, 3, 4, 5}},
      {"ＯＫ, yes, はい: rows 2 and 3", [](auto& d) { d.Ok().Yes().Yes(); }, {1, 4, 5}},
      {"ＯＫ, no: row 2 alone", [](auto& d) { d.Ok().No(); }, {1, 3, 4, 5}},
      {"中止: nothing", [](auto& d) { d.Abort(); }, {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Restart());
    ListWindow();
    MeigaraListForm->CrrctnAuthClick();  // F2: corrections allowed
    ListClick(10, 2);
    dialogs_.Clear();
    c.answers(dialogs_);
    ListMenu("MenuSakujyoRow");
    ASSERT_FALSE(dialogs_.Shown().empty());
    const velmora_test::ShownDialog& box = dialogs_.Shown().front();
    EXPECT_EQ("choose", box.kind);
    EXPECT_NE(std::string::npos, box.text.find("2行] 銘柄" + std::to_string(kihon_[1].PairCode))) << box.text;
    EXPECT_NE(std::string::npos, box.text.find("次行も継続実行する時は「ＯＫ」を押して下さい")) << box.text;
    std::vector<int32_t> codes, want;
    for (const auto& p : OnDisk("鞘基本")) codes.push_back(p.PairCode);
    for (int32_t r : c.left) want.push_back(kihon_[r - 1].PairCode);
    EXPECT_EQ(want, codes);
  }
}
