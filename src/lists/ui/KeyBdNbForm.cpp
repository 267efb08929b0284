/*
 * Builds the number-key window in code and turns its marks into an IndicatorScreenChoice for
 * RunIndicatorScreen. AddRadioGroup and AddButton file their widgets in maps under a component
 * name, and Choice and the handlers look them up by the same literals, so those names tie the code
 * together. The deviation modes sit in two members, while the new-or-append choice lives in the
 * title of the target group. KeyRefNumero points at the open window: the constructor sets it, and
 * KeyRefNumeroRelease clears it before closing. Keys the window has no use for itself go on to
 * KeyWindowKey.
 */
#include "lists/ui/KeyBdNbForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "chart/ChartDraw.h"
#include "lists/KeyBdAlf.h"
#include "lists/KeyBdNb.h"
#include "lists/ListMake.h"
#include "lists/MasterList.h"
#include "lists/Shiborikomi.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/Keys.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/VirtualKeys.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "platform/ui/WindowPlace.h"

// Becomes null by itself when the widget is destroyed, so the next opening builds a new window.
QPointer<TKeyRefNumero> KeyRefNumero;

namespace {
// At a change of data folder. A key window: nothing of a folder.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TKeyRefNumero>()};
}  // namespace

namespace {
const char* const kCaption = "Key Board Reference Numero";
// An item's position is its index in Choice. Position 0 is the release item, which
// ButtonAllKaijyoClick relies on.
const std::vector<const char*> kQvzItems = {"解除", "上昇（赤）", "下降（青）", "底打（凹）", "天井（凸）"};

int ScreenWidth() { return platform::WorkArea().width(); }
}  // namespace

TKeyRefNumero::TKeyRefNumero() {
  setObjectName("KeyRefNumero");
  // Closing deletes the object, so marks and modes do not outlive the window.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowTitle(QString::fromUtf8(kCaption));
  QFont f = font();
  f.setPixelSize(10);
  setFont(f);
  // Sixteen choice groups side by side: small marks, tight spacing.
  setStyleSheet(
      "QRadioButton { spacing: 1px; } QRadioButton::indicator { width: 8px; height: 8px; }"
      "QGroupBox { margin-top: 10px; } QGroupBox::title { subcontrol-origin: margin; left: 1px; padding: 0; }"
      "QPushButton { padding: 1px 2px; }");

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 2, 4, 2);
  outer->setSizeConstraint(QLayout::SetNoConstraint);  // the window keeps the size it is given
  auto* screen = new QGroupBox(this);
  screen->setObjectName("GroupBox2");
  screen->setMinimumWidth(996);
  outer->addWidget(screen);
  auto* row = new QHBoxLayout(screen);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(2);
  // The name given here is the key for later lookups. Renamed here alone, a group would read as -1
  // in Choice, and code that uses RadioGroupBox without a check would get null.
  AddRadioGroup(screen, "RadioGroupQVZShort", "ＱＶＺ短期線", kQvzItems);
  AddRadioGroup(screen, "RadioGroupQVZMidle", "ＱＶＺ中期線", kQvzItems);
  AddRadioGroup(screen, "RadioGroupQVZLong", "ＱＶＺ長期線", kQvzItems);
  AddRadioGroup(screen, "RadioGroupQVZSuper", "ＱＶＺ超期線", kQvzItems);
  AddRadioGroup(screen, "RadioGroupShortKairiMinus", "短期-乖離率", {"解除", "-20%以下", "-10%以下"});
  AddRadioGroup(screen, "RadioGroupShortKairiPlus", "短期+乖離率", {"解除", "+20%以下", "+10%以下"});
  AddRadioGroup(screen, "RadioGroupMidleKairiMinus", "中期-乖離率",
                {"解除", "-30%以下", "-25%以下", "-20%以下", "-10%以下"});
  AddRadioGroup(screen, "RadioGroupMidleKairiPlus", "中期+乖離率",
                {"解除", "+30%以下", "+25%以下", "+20%以下", "+10%以下"});
  AddRadioGroup(screen, "RadioGroupRCI", "R C I", {"解除", "+80以上", "プラス", "マイナス", "-80以下"});
  AddRadioGroup(screen, "RadioGroupStcas", "ストキャス", {"解除", "８０以上", "５０以上", "５０未満", "２０以下"});
  AddRadioGroup(screen, "RadioGroupShortEnergy", "短期ｴﾈﾙｷﾞｰ", {"解除", "+60以上", "-60以下"});
  AddRadioGroup(screen, "RadioGroupLongEnergy", "長期ｴﾈﾙｷﾞｰ", {"解除", "+60以上", "-60以下"});
  AddRadioGroup(screen, "RadioGroupShortMidleCrox", "短期中期", {"解除", "G/Ｃｒｘ", "D/Cｒｘ"});
  AddRadioGroup(screen, "RadioGroupMidleLongCrox", "中期長期", {"解除", "G/Ｃｒｘ", "D/Cｒｘ"});
  AddRadioGroup(screen, "RadioGroupParablic", "Parablic", {"解除", "買い", "売り"});
  // Item 0 means no target. Items 1 to 11 stand for the entries 0 to 10 of MeigaraGroupName, so
  // their order here must follow that array.
  AddRadioGroup(screen, "RadioGroupKakunouList", "新規格納先",
                {"無", "Ａ", "Ｂ", "Ｃ", "に", "ら", "せ", "の", "れ", "ね", "る", "め"});
  auto* buttons = new QWidget(screen);
  auto* grid = new QGridLayout(buttons);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(1);
  const struct {
    const char* name;
    const char* caption;
    void (TKeyRefNumero::*handler)();
  } commands[] = {
      {"ButtonListTyushutu", "抽出実行", &TKeyRefNumero::ButtonListTyushutuClick},
      {"ButtonAllKaijyo", "全解除", &TKeyRefNumero::ButtonAllKaijyoClick},
      {"ButtonKairiSeiFu", "正負", &TKeyRefNumero::ButtonKairiSeiFuClick},
      {"ButtonKairiRuikei", "累計", &TKeyRefNumero::ButtonKairiRuikeiClick},
      {"ButtonNewAdd", "追加･新規", &TKeyRefNumero::ButtonNewAddClick},
      {"ButtonListKariOki", "リスト仮置", &TKeyRefNumero::KariokiClick},
      {"ButtonListCall", "リスト呼出", &TKeyRefNumero::ListReCallClick},
      {"Button5", "Help", &TKeyRefNumero::Button5Click},
      {"Button7", "終了", &TKeyRefNumero::Button7Click},
  };
  int k = 0;
  for (const auto& c : commands) {
    QPushButton* b = AddButton(buttons, c.name, c.caption);
    // The handler is copied into the lambda because the commands table ends with the constructor.
    connect(b, &QPushButton::clicked, this, [this, h = c.handler] { (this->*h)(); });
    // Filled column by column, five to a column: k = 4 lands in row 4 of column 0, k = 5 in row 0
    // of column 1.
    grid->addWidget(b, k % 5, k / 5);
    b->setMinimumWidth(62);
    ++k;
  }
  row->addWidget(buttons);
  // idClicked comes from a user's click, not from setChecked, so SetItemIndex moves the mark
  // without running this handler.
  connect(groups_["RadioGroupKakunouList"], &QButtonGroup::idClicked, this,
          [this](int) { RadioGroupKakunouListClick(); });

  // The narrowing commands as buttons, in a group box that is never shown.
  auto* keys = new QGroupBox(this);
  keys->setObjectName("GroupBox1");
  keys->setVisible(false);
  auto* keyGrid = new QGridLayout(keys);
  const struct {
    const char* name;
    const char* caption;
    bool (*command)();
  } narrowing[] = {
      {"AllMinus", "全項目－", ShiborikomiAllMinus},      {"AllPlus", "全項目＋", ShiborikomiAllPlus},
      {"AnyOneMinus", "何れかー", ShiborikomiAnyOneMinus}, {"AnyOnePlus", "何れか＋", ShiborikomiAnyOnePlus},
      {"EnergyMinus", "ｴﾈﾙｷﾞｰ<-60", nullptr},            {"EnergyPlus", "ｴﾈﾙｷﾞｰ>+60", nullptr},
      {"StcasMinus", "ｽﾄｷｬｽ<20", ShiborikomiStcasMinus},  {"StcasPlus", "ｽﾄｷｬｽ>80", ShiborikomiStcasPlus},
      {"KairiMinus", "乖離率<-20", ShiborikomiKairiMinus}, {"KairiPlus", "乖離率>+20", ShiborikomiKairiPlus},
      {"RciMinus", "RCＩ<-80", ShiborikomiRciMinus},       {"RciPlus", "RCＩ>+80", ShiborikomiRciPlus},
      {"LongRed", "長期赤線", ShiborikomiLongRed},         {"LongBlue", "長期青線", ShiborikomiLongBlue},
      {"MiddleRed", "中期赤線", ShiborikomiMiddleRed},     {"MiddleBlue", "中期青線", ShiborikomiMiddleBlue},
      {"ShortBtmHit", "短期底打", ShiborikomiShortBtmHit}, {"ShortHeadHit", "短期頭打", ShiborikomiShortHeadHit},
      {"GoldenCross", "ｺﾞｰﾙﾃﾞﾝｸﾛｽ", ShiborikomiGoldenCross}, {"DeadCross", "デッドクロス", ShiborikomiDeadCross},
  };
  k = 0;
  for (const auto& n : narrowing) {
    QPushButton* b = AddButton(keys, n.name, n.caption);
    // An entry with a null command gets its button but no connection.
    if (n.command) connect(b, &QPushButton::clicked, this, [c = n.command] { c(); });
    // Pairs stand one above the other: k = 6 and 7 share column 3. The twenty entries fill columns
    // 0 to 9, which leaves k / 2 = 10 as the column for the two buttons added after the loop.
    keyGrid->addWidget(b, k % 2, k / 2);
    ++k;
  }
  QPushButton* recall = AddButton(keys, "ListReCall", "リスト再呼出");
  connect(recall, &QPushButton::clicked, this, [this] { ListReCallClick(); });
  keyGrid->addWidget(recall, 0, k / 2);
  QPushButton* park = AddButton(keys, "Karioki", "抽出仮置");
  connect(park, &QPushButton::clicked, this, [this] { KariokiClick(); });
  keyGrid->addWidget(park, 1, k / 2);
  for (const char* b : {"Button1", "Button2", "Button3", "Button4"}) keyGrid->addWidget(AddButton(keys, b, ""), 2, 0);

  // The deviation modes start afresh: negative groups shown, cumulative.
  RadioGroupBox("RadioGroupShortKairiPlus")->setVisible(false);
  RadioGroupBox("RadioGroupMidleKairiPlus")->setVisible(false);
  // Placement: the stored place of the last key window, else the default.
  // Larger than that when the shown groups' texts need it and the screen has the room.
  layout()->activate();
  // Hidden widgets take no room in a layout, so the groups must be hidden before this measurement
  // or the window would come out too wide.
  const QSize need = layout()->totalMinimumSize().expandedTo(layout()->totalSizeHint());
  KeyWindowBounds bounds = KeyRefNumeroBounds(ScreenWidth());
  // The wider of stored and needed width, capped at the screen: stored 900 and needed 1010 give
  // 1010, but 1000 on a screen 1000 wide. The height has no such cap.
  bounds.Width = std::min(std::max(bounds.Width, need.width()), ScreenWidth());
  bounds.Height = std::max(bounds.Height, need.height());
  platform::PlaceKept(this, QRect(bounds.Left, bounds.Top, bounds.Width, bounds.Height));
  // Set here, so KeyRefNumeroOpenWindow can use the pointer right after a bare new.
  KeyRefNumero = this;
}

// Also covers a window that is deleted without a close event.
TKeyRefNumero::~TKeyRefNumero() { StoreBounds(); }

// Makes two objects for one name: the box that is seen and the button group that holds the choice.
// The parent must already have a layout, since the box is added to it. Nothing is checked at
// first, so a new group reads as -1.
QGroupBox* TKeyRefNumero::AddRadioGroup(QWidget* parent, const char* name, const char* caption,
                                        const std::vector<const char*>& items) {
  auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
  box->setObjectName(name);
  box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(1, 0, 1, 0);
  grid->setSpacing(0);
  auto* group = new QButtonGroup(box);
  group->setObjectName(name);
  // Up to five items stand in one column. The twelve targets take four rows and three columns, so
  // item 7 lands in row 3, column 1.
  const int rows = items.size() > 5 ? 4 : int(items.size());
  for (int i = 0; i < int(items.size()); ++i) {
    auto* r = new QRadioButton(QString::fromUtf8(items[i]), box);
    // The id is given explicitly so that checkedId returns the item's position; Qt would otherwise
    // hand out negative ids.
    group->addButton(r, i);
    grid->addWidget(r, i % rows, i / rows);
  }
  parent->layout()->addWidget(box);
  groups_[name] = group;
  groupBoxes_[name] = box;
  return box;
}

QPushButton* TKeyRefNumero::AddButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  // A click on a button leaves the keyboard focus where it was, so key presses keep reaching the
  // window.
  b->setFocusPolicy(Qt::NoFocus);
  buttons_[name] = b;
  return b;
}

// An unknown name gives null, as in the two lookups below.
QButtonGroup* TKeyRefNumero::RadioGroup(const std::string& name) const {
  auto it = groups_.find(name);
  return it == groups_.end() ? nullptr : it->second;
}
QGroupBox* TKeyRefNumero::RadioGroupBox(const std::string& name) const {
  auto it = groupBoxes_.find(name);
  return it == groupBoxes_.end() ? nullptr : it->second;
}
QPushButton* TKeyRefNumero::Button(const std::string& name) const {
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : it->second;
}

// Gives -1 both for an unknown group and for a group with nothing checked.
int TKeyRefNumero::ItemIndex(const std::string& group) const {
  QButtonGroup* g = RadioGroup(group);
  return g ? g->checkedId() : -1;
}

// A negative index clears the group. An index beyond the last item finds no button and leaves the
// choice as it is.
void TKeyRefNumero::SetItemIndex(const std::string& group, int index) {
  QButtonGroup* g = RadioGroup(group);
  if (!g) return;
  if (index < 0) {
    // No choice at all: the group lets go of its button for the moment.
    g->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, hence the switch around this loop.
    for (auto* b : g->buttons()) b->setChecked(false);
    g->setExclusive(true);
  } else if (auto* b = g->button(index)) {
    b->setChecked(true);
  }
}

// Takes a snapshot of the marks, those of hidden groups included. That is why
// ButtonKairiSeiFuClick clears the pair it hides.
IndicatorScreenChoice TKeyRefNumero::Choice() const {
  IndicatorScreenChoice c;
  const char* qvz[] = {"RadioGroupQVZShort", "RadioGroupQVZMidle", "RadioGroupQVZLong", "RadioGroupQVZSuper"};
  for (int i = 0; i < 4; ++i) c.Qvz[i] = ItemIndex(qvz[i]);
  c.ShortKairiMinus = ItemIndex("RadioGroupShortKairiMinus");
  c.MidleKairiMinus = ItemIndex("RadioGroupMidleKairiMinus");
  c.ShortKairiPlus = ItemIndex("RadioGroupShortKairiPlus");
  c.MidleKairiPlus = ItemIndex("RadioGroupMidleKairiPlus");
  c.Rci = ItemIndex("RadioGroupRCI");
  c.Stcas = ItemIndex("RadioGroupStcas");
  c.ShortEnergy = ItemIndex("RadioGroupShortEnergy");
  c.LongEnergy = ItemIndex("RadioGroupLongEnergy");
  c.ShortMidleCrox = ItemIndex("RadioGroupShortMidleCrox");
  c.MidleLongCrox = ItemIndex("RadioGroupMidleLongCrox");
  c.Parablic = ItemIndex("RadioGroupParablic");
  c.Target = ItemIndex("RadioGroupKakunouList");
  // The title itself is the state, so this literal must stay equal to those in the constructor and
  // in ButtonNewAddClick.
  c.Replace = RadioGroupBox("RadioGroupKakunouList")->title() == QString::fromUtf8("新規格納先");
  c.KairiSingleMode = kairiSingleMode_;
  return c;
}

// ---- handlers ----------------------------------------------------------------------------------

void TKeyRefNumero::ButtonListTyushutuClick() {
  platform::RunCommand([this] { return RunIndicatorScreen(Choice()); }, kListCaption);
}

void TKeyRefNumero::ButtonAllKaijyoClick() {
  // Hidden groups are set to 0 as well, and the target group goes to its "無" item.
  for (const auto& g : groups_) SetItemIndex(g.first, 0);
}

// Swaps the negative and positive deviation groups and clears both pairs. Without that, a "-20%以下"
// marked earlier would still reach Choice as index 1 while its group is out of sight.
void TKeyRefNumero::ButtonKairiSeiFuClick() {
  kairiSignMode_ = kairiSignMode_ == 0 ? 1 : 0;
  const bool plus = kairiSignMode_ == 1;
  RadioGroupBox("RadioGroupShortKairiMinus")->setVisible(!plus);
  RadioGroupBox("RadioGroupMidleKairiMinus")->setVisible(!plus);
  RadioGroupBox("RadioGroupShortKairiPlus")->setVisible(plus);
  RadioGroupBox("RadioGroupMidleKairiPlus")->setVisible(plus);
  for (const char* g : {"RadioGroupShortKairiMinus", "RadioGroupMidleKairiMinus", "RadioGroupShortKairiPlus",
                        "RadioGroupMidleKairiPlus"})
    SetItemIndex(g, -1);
}

void TKeyRefNumero::ButtonKairiRuikeiClick() {
  kairiSingleMode_ = kairiSingleMode_ == 0 ? 1 : 0;
  // The caption names the mode now in force, not the one a click would bring.
  Button("ButtonKairiRuikei")->setText(QString::fromUtf8(kairiSingleMode_ == 1 ? "単独" : "累計"));
}

void TKeyRefNumero::ButtonNewAddClick() {
  QGroupBox* box = RadioGroupBox("RadioGroupKakunouList");
  const bool replace = box->title() == QString::fromUtf8("新規格納先");
  box->setTitle(QString::fromUtf8(replace ? "追加格納先" : "新規格納先"));
  Button("ButtonNewAdd")->setText(QString::fromUtf8(replace ? "追加" : "新規"));
}

// Writes the shared ListTitle, so the choice is seen outside this window too. Target 1 takes entry
// 0 and target 11 entry 10; no choice or item 0 empties the title.
void TKeyRefNumero::RadioGroupKakunouListClick() {
  const int k = ItemIndex("RadioGroupKakunouList");
  if (k <= 0) ListTitle.clear();
  else if (k <= 11) ListTitle = TeisuRec.MeigaraGroupName[k - 1].Get();
  // Built from kCaption each time, so earlier list names do not pile up in the title.
  setWindowTitle(QString::fromUtf8(kCaption) + QString::fromUtf8("：") + QString::fromStdString(ListTitle));
}

void TKeyRefNumero::ListReCallClick() {
  ListTitle = "仮置銘柄";
  MeigaraListRerun();
  // Goes through the global opener rather than this object, so a window is there afterwards even
  // if the rerun closed this one.
  KeyRefNumeroOpenWindow();
}

void TKeyRefNumero::KariokiClick() { MeigaraListTempSave(); }

// Deletion on close is deferred to the event loop, so the object still exists while this click
// returns.
void TKeyRefNumero::Button7Click() { KeyRefNumeroRelease(); }

void TKeyRefNumero::Button5Click() {
  const std::string url = WebUrl(webhost::Help, "index.php?" + EucPercentEncode("数字キー操作"));
  // With an empty address no page is opened.
  if (!url.empty()) platform::OpenWebPage(url);
}

// Return runs the screen and Escape closes the window. The left and right arrows and keys without
// a virtual code are swallowed; the rest go to KeyWindowKey with the shift state. The event is
// accepted in each case, so it does not travel on to a parent.
void TKeyRefNumero::keyPressEvent(QKeyEvent* e) {
  int vk = platform::QtKeyToVk(*e);
  const uint8_t shift = platform::ShiftStateOf(e->modifiers());
  if (vk == platform::VK_RETURN) {
    ButtonListTyushutuClick();
  } else if (vk == platform::VK_ESCAPE) {
    KeyRefNumeroRelease();
  } else if (vk != platform::VK_LEFT && vk != platform::VK_RIGHT && vk != 0) {
    KeyWindowKey(vk, shift);
  }
  e->accept();
}

// Stores the position but not the size; the constructor works out the size again.
void TKeyRefNumero::StoreBounds() {
  const QRect kept = platform::KeptBounds(this);
  KeyRefWindowStorePlace(kept.x(), kept.y());
}

void TKeyRefNumero::closeEvent(QCloseEvent* e) {
  StoreBounds();
  e->accept();  // closing releases the window (WA_DeleteOnClose)
}

void KeyRefNumeroOpenWindow() {
  if (!KeyRefNumero) new TKeyRefNumero;
  KeyRefNumero->show();
  KeyRefNumero->raise();
}

// The pointer is cleared before close, so a second call returns at once and an opening during the
// close builds a new window instead of reviving this one.
void KeyRefNumeroRelease() {
  if (!KeyRefNumero) return;
  TKeyRefNumero* w = KeyRefNumero;
  KeyRefNumero = nullptr;
  w->close();
}
