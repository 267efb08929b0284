// The entry form's keys typed with the focus on each kind of its controls,
// as a display delivers them (to the control that has the focus): the tab
// bar (the focus after N), a button after its click, the trade date picker
// after a click on its year, a box that only shows and the units box that is
// typed into. The form's key table takes each key before the control; only
// the units box keeps its typing. Pair 1 of 鞘基本 (with an entry) is in hand
// on the entry tab; the list file is read back after each key.
#include "ShikakeDemoFixture.h"

#include <QDateEdit>
#include <QTabBar>

#include <functional>

#include "pairs/SayaChartCmd.h"

using namespace shikake_demo;

namespace {

enum class Effect : uint8_t {
  MonthlyBars,  // ←: the chart on monthly bars, the form still on its tab
  NextPair,     // ↓: pair 2 drawn and shown on the form, nothing written
  EntryLet,     // Space on the entry tab: pair 1's entry released on disk, nothing else of it
  CodeTyped,    // 1: the chart's code entry holds the digit, the boxes unchanged
  FormGone,     // Esc: the form released, the chart open, nothing written
  CaretMoved,   // ← in the units box: its caret, the chart left alone
  DigitTyped,   // 1 in the units box: typed there, the code entry left alone
};

struct KeyCase {
  int vk;
  Effect form;   // with the focus on any other control
  Effect typed;  // with the focus in the units box
};

const KeyCase kKeys[] = {
    {platform::VK_LEFT, Effect::MonthlyBars, Effect::CaretMoved},
    {platform::VK_DOWN, Effect::NextPair, Effect::NextPair},
    {platform::VK_SPACE, Effect::EntryLet, Effect::EntryLet},
    {'1', Effect::CodeTyped, Effect::DigitTyped},
    {platform::VK_ESCAPE, Effect::FormGone, Effect::FormGone},
};

}  // namespace

TEST_F(ShikakeDemo, EveryControlHandsTheTableKeysToTheFormFirst) {
  const std::string pair2A = std::to_string(kihon_[1].PairCode / 10000);
  const struct {
    const char* what;
    std::function<QWidget*()> focus;  // gives the focus as a user does; the control
    bool typing;
  } controls[] = {
      {"the tab bar after N", [] { return static_cast<QWidget*>(SayaShikakeForm->TabControlSikake); }, false},
      {"銘柄入替 after its click",
       [&] {
         ClickOn(SayaShikakeForm->Buttons["ButtonMeigaraIrekae"]);
         return static_cast<QWidget*>(SayaShikakeForm->Buttons["ButtonMeigaraIrekae"]);
       },
       false},
      {"本日 after its click",
       [&] {
         ClickOn(SayaShikakeForm->Buttons["ButtonHonjitu"]);
         return static_cast<QWidget*>(SayaShikakeForm->Buttons["ButtonHonjitu"]);
       },
       false},
      {"the trade date picker after a click on its year",
       [&] {
         QDateEdit* picker = SayaShikakeForm->DateTimePicker;
         ClickOn(picker, QPoint(6, picker->height() / 2));
         return static_cast<QWidget*>(picker);
       },
       false},
      {"leg A's name box after its click",
       [&] {
         ClickOn(SayaShikakeForm->A.Coname);
         return static_cast<QWidget*>(SayaShikakeForm->A.Coname);
       },
       false},
      {"leg A's units box after its click",
       [&] {
         ClickOn(SayaShikakeForm->A.Unit);
         SayaShikakeForm->A.Unit->end(false);
         return static_cast<QWidget*>(SayaShikakeForm->A.Unit);
       },
       true},
  };
  for (const auto& c : controls) {
    for (const KeyCase& k : kKeys) {
      SCOPED_TRACE(std::string(c.what) + ", key " + std::to_string(k.vk));
      ASSERT_NO_FATAL_FAILURE(Restart());
      ASSERT_EQ(1, SayaShikakeForm->TabControlSikake->currentIndex());
      QWidget* control = c.focus();
      ASSERT_TRUE(SayaShikakeForm);
      ASSERT_EQ(control, KeyboardControl()) << "the control does not have the focus";
      const std::string listBefore = FileBytes(ListPath("鞘基本"));
      const SayaPairRecordType pairBefore = OnDisk("鞘基本").at(0);
      const std::string unitBefore = FormText(SayaShikakeForm->A.Unit);
      const std::string codeA = FormText(SayaShikakeForm->A.Code);
      const int32_t pickerBefore = ShikakeFace.Picker;
      SayaKeyInValue = 0;
      ASSERT_EQ(AshiType::Day, CurAshi);

      FormKey(k.vk);

      switch (c.typing ? k.typed : k.form) {
        case Effect::MonthlyBars:
          EXPECT_EQ(AshiType::Month, CurAshi);
          ASSERT_TRUE(SayaShikakeForm);
          EXPECT_EQ(1, SayaShikakeForm->TabControlSikake->currentIndex());
          EXPECT_EQ(1, ShikakeFace.Tab);
          EXPECT_EQ(listBefore, FileBytes(ListPath("鞘基本")));
          break;
        case Effect::NextPair:
          EXPECT_EQ(2, CurSayaIndex);
          ASSERT_TRUE(SayaShikakeForm);
          EXPECT_EQ(pair2A, FormText(SayaShikakeForm->A.Code));
          // the picker did not step a date into the pair left, nor anything else
          EXPECT_EQ(listBefore, FileBytes(ListPath("鞘基本")));
          break;
        case Effect::EntryLet: {
          const SayaPairRecordType after = OnDisk("鞘基本").at(0);
          EXPECT_EQ(0, after.ShikakeDate);
          EXPECT_EQ(0, after.ShikakeKabukaA);
          EXPECT_EQ(0, after.ShikakeKabukaB);
          // a button's own command did not run again: the legs as before the key
          EXPECT_EQ(pairBefore.Flags, after.Flags);
          EXPECT_EQ(pairBefore.TamaNo, after.TamaNo);
          EXPECT_EQ(1, CurSayaIndex);
          break;
        }
        case Effect::CodeTyped:
          EXPECT_EQ(1, SayaKeyInValue);
          ASSERT_TRUE(SayaShikakeForm);
          EXPECT_EQ(unitBefore, FormText(SayaShikakeForm->A.Unit));
          EXPECT_EQ(codeA, FormText(SayaShikakeForm->A.Code));
          EXPECT_EQ(pickerBefore, ShikakeFace.Picker);
          EXPECT_EQ(listBefore, FileBytes(ListPath("鞘基本")));
          break;
        case Effect::FormGone:
          EXPECT_FALSE(SayaShikakeForm);
          EXPECT_TRUE(SayaChartForm);
          EXPECT_EQ(listBefore, FileBytes(ListPath("鞘基本")));
          break;
        case Effect::CaretMoved:
          EXPECT_EQ(AshiType::Day, CurAshi);
          ASSERT_TRUE(SayaShikakeForm);
          EXPECT_EQ(int(unitBefore.size()) - 1, SayaShikakeForm->A.Unit->cursorPosition());
          break;
        case Effect::DigitTyped:
          ASSERT_TRUE(SayaShikakeForm);
          EXPECT_EQ(unitBefore + "1", FormText(SayaShikakeForm->A.Unit));
          EXPECT_EQ(0, SayaKeyInValue);
          EXPECT_EQ(listBefore, FileBytes(ListPath("鞘基本")));
          break;
      }
      if (CurAshi != AshiType::Day) SayaChartCommandDo("SayaAshiRightSet");  // month -> day
      SayaKeyInValue = 0;
    }
  }
}
