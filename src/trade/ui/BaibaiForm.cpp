/*
 * Shows one stock's trade records and order targets in a window, and turns clicks and keys into
 * edits of them. The fields are read-only: a click on a cell goes through eventFilter to
 * EditClick, while buttons, menu items, keys and the other fields reach Command by their object
 * name. The records sit in a block shared with other windows, so Follow first brings the subject's
 * own block back in hand; then the edit is made, Save writes it and BaibaiDisp draws the rows
 * anew. Text in the widgets is output of the records and target state, rebuilt after an edit.
 */
#include "platform/ui/FolderWindows.h"
#include "platform/ui/DialogAsker.h"
#include "trade/ui/BaibaiForm.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/TamaCho.h"
#include "chart/ChartDraw.h"
#include "lists/MeigaraMark.h"
#include "platform/Dialogs.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/KeyGate.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtCanvas.h"
#include "platform/ui/WindowPlace.h"
#include "platform/ui/WindowShow.h"
#include "store/FormPosIO.h"
#include "store/ui/FormPlace.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "trade/BaibaiTarget.h"
#include "trade/BaibaiView.h"
#include "trade/ui/OrderForm.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

// Goes null by itself when the window is destroyed. Closing sets it null earlier, so that
// BaibaiFormOpen builds a new window instead of showing one that is only waiting for its deletion.
QPointer<TBaibaiForm> BaibaiForm;

namespace {
// At a change of data folder. Each edit is in the file at once (its way out writes the block again).
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TBaibaiForm>()};
}  // namespace

namespace {

// Used both to load the window's place in the constructor and to save it at closing, so the two
// must keep the same key.
constexpr const char* kPosKey = "売買フォーム";
constexpr const char* kCaption = "売買記録";
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Menu items in order: name, caption.
const std::pair<const char*, const char*> kMenu[] = {
    {"BaiBaiEsc", "EscF1/終了"},     {"F2", "F2"},                {"SyoyuMeigara", "F4所有銘柄"},
    {"SinyouUriMeigara", "F5信用売り"}, {"SinyouKaiMeigara", "F6信用買い"}, {"MotoSyoyuMeigara", "F7元所有"},
    {"AMeigara", "F8Ａ銘柄"},        {"BMeigara", "F9Ｂ銘柄"},     {"CMeigara", "F10C銘柄"},
    {"Delete", "F11 記録消去"},      {"BaiBaiHelp", "F12Ｈｅｌｐ"},
};
// The position in this list is the item number given to BaibaiMarkCaption, MarkCommand and
// HoldingMarkToggle. Reordering it would put a mark under the wrong menu item.
const char* const kMarkItems[7] = {"SyoyuMeigara", "SinyouUriMeigara", "SinyouKaiMeigara", "MotoSyoyuMeigara",
                                   "AMeigara",     "BMeigara",         "CMeigara"};
struct Key {
  int vk;
  const char* command;
};
// FormKeyDown takes the first entry whose key matches, and only when no modifier is held. The
// command text must be a name that Command knows, or the key is passed on as unhandled.
const Key kKeys[] = {{platform::VK_ESCAPE, "BaiBaiEsc"}, {platform::VK_F1, "BaiBaiEsc"},
                     {platform::VK_F2, "F2"},            {platform::VK_F4, "SyoyuMeigara"},
                     {platform::VK_F5, "SinyouUriMeigara"}, {platform::VK_F6, "SinyouKaiMeigara"},
                     {platform::VK_F7, "MotoSyoyuMeigara"}, {platform::VK_F8, "AMeigara"},
                     {platform::VK_F9, "BMeigara"},      {platform::VK_F10, "CMeigara"},
                     {platform::VK_F11, "Delete"},       {platform::VK_F12, "BaiBaiHelp"},
                     {platform::VK_PAUSE, "Pause"}};

// Gives back whether the status was good, so a caller can report a refusal and stop in one
// condition.
bool Tell(const platform::Status& st) { return platform::ReportStatus(st, kCaption); }

// The answer of a prompt; nothing when cancelled.
std::optional<std::string> Ask(const std::string& caption, const std::string& prompt, const std::string& def) {
  return platform::Dialogs().InputQuery(caption, prompt, def);
}

// A chart window that gives no answer counts as absent, and then nothing is drawn. The drawing
// comes first, the refresh puts it on the screen.
void ChartRedraw() {
  if (!nav::Ask(nav::ChartWindowExists).value_or(false)) return;
  ChartDraw();
  nav::Call(nav::ChartRefresh);
}

}  // namespace

// Build must come before anything that touches a widget, and the global is set here, so whoever
// creates the window need not keep the pointer. The fields stay empty until Open() is called.
TBaibaiForm::TBaibaiForm() {
  setObjectName("BaibaiForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::Tool);
  setWindowTitle(Q(kCaption));
  setFont(platform::MakeQFont("ＭＳ Ｐゴシック", -12));
  Build();
  BaibaiForm = this;
  // creation: the stock whose records are in hand, its entry date, the
  // account, its list entry read again
  Fill();
  BaibaiEntryDateInit(subject_.Subject());
  if (MeigaraEntryOf(subject_.Subject())) (void)MeigaraRecLoad(MeigaraIndexSearch(subject_.Subject().Code()));
  // Only the place is taken from what was kept: the size loaded into h and w is passed over for
  // the size Build gave. When nothing was found, or the load failed, l and t are set back to 40,
  // whatever the load left in them.
  int32_t h = height(), w = width(), l = 40, t = 40;
  if (auto found = FormPositionLoad(kPosKey, h, w, l, t); !found || !found.Value()) {
    l = 40;
    t = 40;
  }
  platform::PlaceKept(this, QRect(l, t, width(), height()));
}

TBaibaiForm::~TBaibaiForm() {
  // Deletion comes some time after closing, and a new window may have been opened in between. Its
  // pointer must not be wiped by the old one.
  if (BaibaiForm == this) BaibaiForm = nullptr;
}

QLabel* TBaibaiForm::MakeLabel(const char* text, int x, int y, int w, const char* name) {
  auto* l = new QLabel(QString::fromUtf8(text), body_);
  l->setObjectName(name);
  l->setGeometry(x, y, w, 20);
  return l;
}

// The field can't be typed into. The event filter is what makes it clickable and lets the function
// keys work while it has the focus, so a field made without this helper would have neither.
QLineEdit* TBaibaiForm::MakeEdit(const char* name, int x, int y, int w, QWidget* parent) {
  auto* e = new QLineEdit(parent ? parent : body_);
  e->setObjectName(name);
  e->setGeometry(x, y, w, 20);
  e->setReadOnly(true);
  e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  e->installEventFilter(this);
  return e;
}

QPushButton* TBaibaiForm::MakeButton(const char* name, const char* text, int x, int y, int w, QWidget* parent) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent ? parent : body_);
  b->setObjectName(name);
  b->setGeometry(x, y, w, 22);
  // Without focus the button leaves the keys where they were, so a click doesn't move them away
  // from the field in use.
  b->setFocusPolicy(Qt::NoFocus);
  // Copied into a string because the name may come from a temporary, as the booking buttons' names
  // do; the click runs long after that text is gone.
  const std::string n = name;
  connect(b, &QPushButton::clicked, this, [this, n] { Command(n); });
  return b;
}

// The header: the stock, its price and the three buttons.
void TBaibaiForm::BuildHeader() {
  MakeLabel("Ｃｏｄｅ", 4, 4, 44);
  CodeEdit = MakeEdit("CodeEdit", 50, 4, 44);
  MakeLabel("銘柄", 100, 4, 30);
  CoNameEdit = MakeEdit("CoNameEdit", 132, 4, 170);
  CoNameEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  MakeLabel("時価", 308, 4, 30);
  JikaEdit = MakeEdit("JikaEdit", 340, 4, 76);
  NextDayButton = MakeButton("NextDayButton", "翌立会日", 424, 3, 76);
  OrderGamenCAll = MakeButton("OrderGamenCAll", "発注画面", 506, 3, 76);
  ButtonChartCall = MakeButton("ButtonChartCall", "チャート", 588, 3, 76);
}

// The column headings.
void TBaibaiForm::BuildHeadings() {
  const int hy = 30;
  ButtonLineErase = MakeButton("ButtonLineErase", "消線", 0, hy - 1, 40);
  QLabel* l35 = MakeLabel("描線", 44, hy, 32, "Label35");
  // A label has no click signal, so its mouse release is caught in eventFilter, which knows it by
  // the name "Label35".
  l35->installEventFilter(this);
  const struct {
    const char* t;
    int x, w;
  } heads[] = {{"株価", 80, 64},     {"売買期日", 146, 60}, {"日数", 208, 34},   {"株数", 244, 50},
               {"集計加算", 296, 50}, {"取得価格", 348, 72}, {"利益", 422, 72},   {"利益％", 496, 46},
               {"年％", 544, 40},     {"口座", 586, 70}};
  for (const auto& h : heads) MakeLabel(h.t, h.x, hy, h.w);
}

// The five buy and five sell rows.
void TBaibaiForm::BuildRows() {
  static const char* const names[11] = {"", "買①", "買②", "買③", "買④", "買⑤", "売①", "売②", "売③", "売④", "売⑤"};
  // Rows 1 to 5 start at 52 and rows 6 to 10 at 190, 22 apart. Row 5 lies at 52 + 4 * 22 = 140 and
  // row 6 at 190, which leaves room between them for the buy totals at 164. The sell totals follow
  // at 302, below row 10 at 278.
  auto rowY = [](int k) { return k <= 5 ? 52 + (k - 1) * 22 : 190 + (k - 6) * 22; };
  for (int k = 1; k <= 10; ++k) {
    const int y = rowY(k);
    MakeLabel(names[k], 4, y, 36);
    auto* solid = new QCheckBox(body_);
    solid->setObjectName(Q("CheckBox" + std::to_string(10 + k)));
    solid->setGeometry(52, y, 20, 20);
    checks_[10 + k] = solid;
    // Qt sends clicked for the user's click, not for setChecked, so drawing the rows doesn't come
    // back here. BaibaiDisp also runs when Follow refuses: the click has already changed the tick,
    // and the redraw sets it back to what the records say.
    connect(solid, &QCheckBox::clicked, this, [this, k](bool on) {
      if (Follow()) {
        BaibaiSolidSet(k, on);
        Save();
      }
      BaibaiDisp();
    });
    // A cell's number is its column times ten plus the row, so edits_[34] is column 3, row 4. The
    // ten columns fill 1 to 100 without a gap; EditClick takes the number apart again, and
    // BaibaiDisp fills the cells by the same scheme.
    auto mk = [&](int n, int x, int w) {
      edits_[n] = MakeEdit(("Edit" + std::to_string(n)).c_str(), x, y, w);
    };
    mk(k, 80, 64);
    mk(10 + k, 146, 60);
    mk(20 + k, 208, 34);
    mk(30 + k, 244, 50);
    mk(50 + k, 296, 24);
    auto* counted = new QCheckBox(body_);
    counted->setObjectName(Q("CheckBox" + std::to_string(k)));
    counted->setGeometry(324, y, 20, 20);
    checks_[k] = counted;
    connect(counted, &QCheckBox::clicked, this, [this, k](bool on) {
      if (Follow()) {
        BaibaiSyukeiSet(k, on);
        Save();
      }
      BaibaiDisp();
    });
    mk(90 + k, 348, 72);
    mk(40 + k, 422, 72);
    mk(60 + k, 496, 46);
    mk(70 + k, 544, 40);
    mk(80 + k, 586, 70);
    edits_[80 + k]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Only the first three rows of each side get a booking button: rows 1 to 3 have slots 1 to 3,
    // rows 6 to 8 have slots 4 to 6, and 0 means none. BaibaiDisp repeats this rule and Command
    // reverses it, so all three must change together.
    const int slot = k <= 3 ? k : (k >= 6 && k <= 8) ? k - 2 : 0;
    if (slot) booking_[slot] = MakeButton(("ButtonTamakityo" + std::to_string(slot)).c_str(), "玉記帳", 660, y - 1, 60);
  }
}

// The totals of both sides and the grand total.
void TBaibaiForm::BuildTotals() {
  // The pointers are taken by reference because the call is what sets the window's members; passed
  // by value, they would stay unset and BaibaiDisp would write through them.
  auto totals = [&](int y, QLineEdit*& avg, QLineEdit*& su, QLineEdit*& cost, QLineEdit*& profit, const char* a,
                    const char* s, const char* c, const char* p) {
    MakeLabel("平均", 40, y, 36);
    avg = MakeEdit(a, 80, y, 64);
    MakeLabel("合計", 208, y, 34);
    su = MakeEdit(s, 244, y, 50);
    cost = MakeEdit(c, 348, y, 72);
    profit = MakeEdit(p, 422, y, 72);
  };
  totals(164, BuyAvgEdit, BuyTTlSu, ShikinKaiTTl, BuyRiekiTTlEdit, "BuyAvgEdit", "BuyTTlSu", "ShikinKaiTTl",
         "BuyRiekiTTlEdit");
  totals(302, SellAvgEdit, SellTTlSu, ShikinUriTTl, SellRiekiTTlEdit, "SellAvgEdit", "SellTTlSu", "ShikinUriTTl",
         "SellRiekiTTlEdit");
  MakeLabel("損益総計", 348, 326, 70);
  RiekiGrandTTiEdit = MakeEdit("RiekiGrandTTiEdit", 422, 326, 72);
  MakeLabel("売買線表示：チャートｔ画面で「Ｕ（売り買いのＵ）」ＫＥＹ", 4, 350, 420);
  MakeLabel("描線にＣＨＱ：実直線、加算にＣＨＱ：部分点線", 4, 368, 420);
}

// The order targets.
void TBaibaiForm::BuildOrderTargets() {
  // Positions here are relative to the group box, not to the window. The fields that can be
  // clicked carry the name of their entry in Commands(), which is how a click on them finds its
  // action.
  auto* g = new QGroupBox(QString::fromUtf8("発注目標"), body_);
  g->setObjectName("GroupBoxHatyuMokuhyo");
  g->setGeometry(4, 392, 716, 132);
  auto glabel = [&](const char* text, int x, int y, int w) {
    auto* l = new QLabel(QString::fromUtf8(text), g);
    l->setGeometry(x, y, w, 20);
  };
  glabel("目標価格", 8, 18, 60);
  OrderSetei = MakeEdit("OrderSetei", 70, 18, 76, g);
  OrderKabukaButton = MakeButton("OrderKabukaButton", "決裁目標", 150, 17, 76, g);
  glabel("買目標", 8, 44, 60);
  OrderTringStop = MakeEdit("OrderTringStop", 70, 44, 76, g);
  glabel("売目標", 8, 70, 60);
  HantenTrngStop = MakeEdit("HantenTrngStop", 70, 70, 76, g);
  glabel("仕込価格", 236, 18, 60);
  TuikaSettei = MakeEdit("TuikaSettei", 298, 18, 76, g);
  TuikaKabukaButton = MakeButton("TuikaKabukaButton", "追加仕込", 378, 17, 84, g);
  HantenSetei = MakeEdit("HantenSetei", 298, 44, 76, g);
  HantenKabukaButton = MakeButton("HantenKabukaButton", "反転仕込", 378, 43, 84, g);
  glabel("ストップ", 472, 18, 50);
  StopDirctn = MakeEdit("StopDirctn", 524, 18, 60, g);
  StopRegistEdit = MakeEdit("StopRegistEdit", 588, 18, 120, g);
  StopSettei = MakeEdit("StopSettei", 524, 44, 76, g);
  IjyoIka = MakeEdit("IjyoIka", 604, 44, 50, g);
  glabel("StopLoss", 472, 70, 50);
  StopTringStop = MakeEdit("StopTringStop", 524, 70, 76, g);
  glabel("現在時価", 236, 70, 60);
  EditGenzauJika = MakeEdit("EditGenzauJika", 298, 70, 76, g);
  BtnOrder = MakeButton("BtnOrder", "非表示", 8, 100, 76, g);
  ButtonOrdrClealr = MakeButton("ButtonOrdrClealr", "消去", 90, 100, 76, g);
}

// The stock's own channel width and safety multiple, and the order buttons.
void TBaibaiForm::BuildOwnBoxes() {
  auto* gc = new QGroupBox(QString::fromUtf8("チャネル"), body_);
  gc->setObjectName("GroupBoxChanel");
  gc->setGeometry(4, 528, 190, 50);
  CheckChanel = new QCheckBox(QString::fromUtf8("共通幅"), gc);
  CheckChanel->setObjectName("CheckChanel");
  CheckChanel->setGeometry(8, 20, 100, 22);
  OwnChanelHaba = MakeEdit("OwnChanelHaba", 112, 20, 50, gc);
  (new QLabel("%", gc))->setGeometry(166, 20, 16, 20);
  // The tick has already changed when this runs. If the window's stock is no longer the current
  // one, OwnBoxesShow puts the box back from the stock's own setting and nothing is saved.
  // Otherwise the setting goes out with the list entry, not with the trade records.
  connect(CheckChanel, &QCheckBox::clicked, this, [this](bool on) {
    if (!ShownStockIsCurrent()) {
      OwnBoxesShow();
      return;
    }
    const BaibaiOwnBox b = BaibaiChannelCheck(subject_.Subject(), on);
    CheckChanel->setText(Q(b.Caption));
    OwnChanelHaba->setText(Q(b.Text));
    Tell(BaibaiListEntrySave(subject_.Subject()));
  });
  auto* gs = new QGroupBox(QString::fromUtf8("Safty倍率"), body_);
  gs->setObjectName("GroupBoxSafetyBairitu");
  gs->setGeometry(200, 528, 200, 50);
  CheckSafetyBairitu = new QCheckBox(QString::fromUtf8("共通倍率"), gs);
  CheckSafetyBairitu->setObjectName("CheckSafetyBairitu");
  CheckSafetyBairitu->setGeometry(8, 20, 110, 22);
  OwnSaftyBairitu = MakeEdit("OwnSaftyBairitu", 122, 20, 50, gs);
  // Works as the channel box does, with one step more: the stops are computed again after the
  // change, and the targets must be shown after that to carry the new figures.
  connect(CheckSafetyBairitu, &QCheckBox::clicked, this, [this](bool on) {
    if (!ShownStockIsCurrent()) {
      OwnBoxesShow();
      return;
    }
    const BaibaiOwnBox b = BaibaiSafetyCheck(subject_.Subject(), on);
    CheckSafetyBairitu->setText(Q(b.Caption));
    OwnSaftyBairitu->setText(Q(b.Text));
    Tell(BaibaiListEntrySave(subject_.Subject()));
    BaibaiSafetyStopsRecompute();
    TargetsShow();
  });
  // Each button is 60 wide and the next starts 62 further on, so the five run from 408 to 716,
  // inside the window's width of 724.
  int bx = 408;
  for (const auto& [name, text] : std::initializer_list<std::pair<const char*, const char*>>{
           {"GenbutuBuy", "現物買"}, {"GenbutuSell", "現物決済"}, {"SinyoSell", "信用売"}, {"SinyoBuy", "信用買"},
           {"SinyoSettle", "信用決済"}}) {
    MakeButton(name, text, bx, 546, 60);
    bx += 62;
  }
}

// body_ has to exist before the helpers run, as it is the parent they fall back on. The height
// adds the menu bar's own to the 584 of the body, so a change of the rows' layout must be carried
// into that figure.
void TBaibaiForm::Build() {
  menuBar()->setFont(font());
  for (const auto& [name, caption] : kMenu) {
    QAction* a = menuBar()->addAction(QString::fromUtf8(caption));
    a->setObjectName(name);
    const std::string n = name;
    connect(a, &QAction::triggered, this, [this, n] { Command(n); });
  }
  body_ = new QWidget(this);
  setCentralWidget(body_);
  BuildHeader();
  BuildHeadings();
  BuildRows();
  BuildTotals();
  BuildOrderTargets();
  BuildOwnBoxes();
  resize(724, 584 + menuBar()->sizeHint().height());
}

// ---- filling ----------------------------------------------------------------------------------

void TBaibaiForm::Fill() { BaibaiShownFill(subject_); }

// Fills the window for the stock now in hand, and is called again on an open window when it is
// asked for once more. The subject is taken first, because everything after it reads from that
// subject and no longer from whatever stock is current.
void TBaibaiForm::Open() {
  filling_ = true;
  Fill();
  const MeigaraRecordType* e = MeigaraEntryOf(subject_.Subject());
  const int32_t code = subject_.Subject().Code();
  MarkCaptionsShow();
  // Codes from 1001 to 9998 are shown; 1000 and 9999 leave the field empty, and WindowCode() then
  // gives 0.
  CodeEdit->setText(code > 1000 && code < 9999 ? QString::number(code) : QString());
  CoNameEdit->setText(e ? Q(e->Name.Get()) : QString());
  const int32_t close = BaibaiInputsOf(subject_.Subject()).Close;  // none without bars: empty, not 0
  // Kept in the view state as well as in the field, because TargetsShow writes the field from
  // there after a command and would otherwise bring back the text of the stock before.
  BaibaiViewState.JikaText = close > 0 ? FormatNum2(close, 8) : std::string();
  JikaEdit->setText(Q(BaibaiViewState.JikaText));
  NextDayButton->setText(Q(BaibaiViewState.NextDayCaption));
  OwnBoxesShow();
  // The target texts must be prepared before TargetsShow, which only copies them into the widgets.
  BaibaiTargetOpen();
  TargetsShow();
  filling_ = false;
  BaibaiDisp();
  BookingSettle();
}

// Draws the rows and totals from the records in hand; it changes no record. The flag keeps
// eventFilter from taking a mouse release as an edit while the cells are half written, and is
// cleared at the end, so a caller that set it finds it off.
void TBaibaiForm::BaibaiDisp() {
  filling_ = true;
  const BaibaiView v = BaibaiDispBuild(BaibaiInputsOf(subject_.Subject()));
  // The captions go back to the unbooked text first, since the loop below writes only the booked
  // ones. Without this a row that lost its booking would keep the old caption.
  for (int i = 1; i <= 6; ++i) booking_[i]->setText(QString::fromUtf8("玉記帳"));
  for (int k = 1; k <= 10; ++k) {
    const BaibaiRowView& r = v.Rows[k];
    // Cell numbers follow BuildRows: for row 6 the price goes to 6, the date to 16 and the account
    // to 86.
    const std::pair<int, const std::string*> cells[] = {{k, &r.Kabuka},       {10 + k, &r.Hizuke}, {20 + k, &r.Nissu},
                                                        {30 + k, &r.Kabusu},  {50 + k, &r.Shinyo}, {90 + k, &r.Cost},
                                                        {40 + k, &r.Rieki},   {60 + k, &r.Percent}, {70 + k, &r.Nenritsu},
                                                        {80 + k, &r.Koza}};
    for (const auto& [n, text] : cells) edits_[n]->setText(Q(*text));
    const QSignalBlocker b1(checks_[k]), b2(checks_[10 + k]);
    checks_[k]->setChecked(r.Syukei);
    checks_[10 + k]->setChecked(r.Solid);
    const int slot = k <= 3 ? k : (k >= 6 && k <= 8) ? k - 2 : 0;
    if (slot && r.Booked) booking_[slot]->setText(QString::fromUtf8("玉帳済"));
  }
  BuyAvgEdit->setText(Q(v.Buy.Avg));
  BuyTTlSu->setText(Q(v.Buy.Kabusu));
  ShikinKaiTTl->setText(Q(v.Buy.Cost));
  BuyRiekiTTlEdit->setText(Q(v.Buy.Rieki));
  SellAvgEdit->setText(Q(v.Sell.Avg));
  SellTTlSu->setText(Q(v.Sell.Kabusu));
  ShikinUriTTl->setText(Q(v.Sell.Cost));
  SellRiekiTTlEdit->setText(Q(v.Sell.Rieki));
  RiekiGrandTTiEdit->setText(Q(v.GrandTotal));
  filling_ = false;
}

// Copies the target state into the widgets without computing anything. Command runs it after a
// command from the table, so an action there only has to change the state.
void TBaibaiForm::TargetsShow() {
  const BaibaiTargetTexts& t = BaibaiTarget;
  OrderSetei->setText(Q(t.OrderSetei));
  OrderKabukaButton->setText(Q(t.OrderCaption));
  OrderTringStop->setText(Q(t.OrderTring));
  HantenTrngStop->setText(Q(t.HantenTrng));
  TuikaSettei->setText(Q(t.Tuika));
  TuikaKabukaButton->setText(Q(t.TuikaCaption));
  HantenSetei->setText(Q(t.Hanten));
  HantenKabukaButton->setText(Q(t.HantenCaption));
  StopDirctn->setText(Q(t.Direction));
  StopRegistEdit->setText(Q(t.StopRegist));
  StopSettei->setText(Q(t.StopSettei));
  IjyoIka->setText(Q(t.IjyoIka));
  StopTringStop->setText(Q(t.StopTring));
  EditGenzauJika->setText(Q(t.GenzaiJika));
  BtnOrder->setText(Q(t.BtnOrder));
  JikaEdit->setText(Q(BaibaiViewState.JikaText));
}

// Reads both settings afresh for the window's own stock. Besides filling the window it serves to
// undo a click on either box that was refused.
void TBaibaiForm::OwnBoxesShow() {
  const QSignalBlocker b1(CheckChanel), b2(CheckSafetyBairitu);
  BaibaiOwnBox b = BaibaiChannelOpen(subject_.Subject());
  CheckChanel->setChecked(b.Checked);
  CheckChanel->setText(Q(b.Caption));
  OwnChanelHaba->setText(Q(b.Text));
  b = BaibaiSafetyOpen(subject_.Subject());
  CheckSafetyBairitu->setChecked(b.Checked);
  CheckSafetyBairitu->setText(Q(b.Caption));
  OwnSaftyBairitu->setText(Q(b.Text));
}

void TBaibaiForm::MarkCaptionsShow() {
  const MeigaraRecordType* e = MeigaraEntryOf(subject_.Subject());
  // A stock without a list entry counts as having no marks.
  const uint8_t hoyu = e ? e->Hoyu : 0;
  for (int i = 0; i < 7; ++i) SetItemCaption(kMarkItems[i], BaibaiMarkCaption(i, hoyu));
}

void TBaibaiForm::SetItemCaption(const std::string& item, const std::string& caption) {
  if (QAction* a = menuBar()->findChild<QAction*>(Q(item))) a->setText(Q(caption));
}

std::string TBaibaiForm::ItemCaption(const std::string& item) const {
  const QAction* a = menuBar()->findChild<QAction*>(Q(item));
  return a ? S(a->text()) : "";
}

int32_t TBaibaiForm::WindowCode() const { return CodeEdit->text().toInt(); }

// ---- clicks ---------------------------------------------------------------------------------

void TBaibaiForm::EditClick(int n) {
  // Makes sure the shared block is this stock's before a default is read from it or an answer
  // written to it. A refusal has been reported by then, so nothing more is said.
  if (!Follow()) return;
  const BaibaiInputs in = BaibaiInputsOf(subject_.Subject());
  // Takes the cell number apart. For n = 34, 33 % 10 + 1 gives row 4 and 33 / 10 gives column 3.
  // Subtracting 1 first is what keeps row 10 in its column: n = 40 gives row 10, column 3, not row
  // 0 of column 4.
  const int k = ((n - 1) % 10) + 1;
  const int col = (n - 1) / 10;  // 0 price, 1 date, 3 shares, 5 margin, 8 account
  switch (col) {
    case 0: {
      // The price is the one cell that may be filled on an empty row, so it is where an entry
      // begins. The other editable columns do nothing until the row shows a price.
      auto a = Ask("株価記入", "株価を記入", BaibaiPriceDefault(k, in));
      if (!a) return;
      Tell(BaibaiPriceSet(k, *a, in));
      break;
    }
    case 1: {
      if (edits_[k]->text().isEmpty()) return;
      // An empty date offers today; otherwise the date shown is offered for correction.
      const std::string def = edits_[n]->text().isEmpty() ? DateToYmdPad(in.Today) : Trim(S(edits_[n]->text()));
      auto a = Ask("期日訂正", " YYMMDD,YY/MM/DDで記入。無年号は本年。", def);
      if (!a) return;
      Tell(BaibaiDateSet(k, *a));
      break;
    }
    case 3: {
      if (edits_[k]->text().isEmpty()) return;
      // An empty count offers one trading unit.
      const std::string def = edits_[n]->text().isEmpty() ? std::to_string(in.Tani) : Trim(S(edits_[n]->text()));
      auto a = Ask("売買株数", "売買株数を記入。", def);
      if (!a) return;
      platform::DialogAsker ask;
      Tell(BaibaiKabusuAnswer(k, *a, ask).status());
      break;
    }
    case 5:
      if (edits_[k]->text().isEmpty()) return;
      BaibaiShinyoToggle(k);
      break;
    case 8:
      if (edits_[k]->text().isEmpty()) return;
      BaibaiKozaCycle(k);
      break;
    // The remaining columns, such as days, cost and profit, are worked out from the records and
    // can't be edited. Returning here also skips the save.
    default:
      return;
  }
  Save();  // an edit is in the file at once, whatever the chart does next
  BaibaiDisp();
}

// Gives true when the records in hand may be shown or changed as this window's. The chart or
// another window may have read a different stock into the shared block since; then this stock's
// records are read back from the file. False means the refusal was reported and the caller must
// leave the block alone.
bool TBaibaiForm::Follow() {
  if (!subject_.Filled()) return true;  // not filled yet: nothing shown to keep to
  // Checked before the codes are compared, because an equal code says nothing about the data
  // folder the records belong to.
  if (!Tell(store::SubjectFolderCheck(subject_.Subject()))) return false;
  if (BaibaiBlockCode() == subject_.Subject().Code()) return true;
  return Tell(BaibaiRead(subject_.Subject().Code()).status());
}

// Writes the shared block under the window's subject. Follow must have succeeded first, or the
// code been compared as in BaibaiFormClose, so that the block is that subject's.
bool TBaibaiForm::Save() { return Tell(BaibaiSave(subject_.Subject())); }

namespace {
using FormCommand = std::function<void(TBaibaiForm&)>;
int32_t Code(TBaibaiForm& f) { return f.CodeEdit->text().toInt(); }
const store::WriteSubject& Shown(TBaibaiForm& f) { return f.Subject(); }
int32_t Close(TBaibaiForm& f) { return BaibaiInputsOf(f.Subject()).Close; }
BaibaiView View(TBaibaiForm& f) { return BaibaiDispBuild(BaibaiInputsOf(f.Subject())); }
BaibaiChartStops Stops() { return BaibaiChartStopsNow(); }

// The common end of a target action: a refusal is reported, and the rows are drawn again either
// way. The target fields themselves follow in Command.
void Target(TBaibaiForm& f, const std::function<platform::Status()>& run) {
  Tell(run());
  f.BaibaiDisp();
}

// The actions passed in capture the caller's locals by reference. That holds because run is called
// before this returns; it must not be stored for later. Cancelling the prompt runs nothing.
void Prompted(TBaibaiForm& f, const std::string& caption, const std::string& prompt, const std::string& def,
              const std::function<platform::Status(const std::string&)>& run) {
  auto a = Ask(caption, prompt, def);
  if (!a) return;
  Target(f, [&] { return run(*a); });
}

void Trail(TBaibaiForm& f, BaibaiTrailKind kind) {
  const BaibaiTrailPrompt p = BaibaiTrailPromptOf(kind);
  // Cancelling and an empty answer differ: an empty text is still an answer and is handed on to
  // BaibaiTrailSet.
  auto a = Ask(p.Title, p.Prompt, BaibaiTrailDefault(kind));
  if (!a) return;  // cancelled: nothing changes
  Tell(BaibaiTrailSet(Shown(f), kind, *a));
  f.BaibaiDisp();
}

// The order window's action for the window's own stock.
void OrderButton(TBaibaiForm& f, const char* command) {
  // The records must be in the file before another window takes over. If they can't be written,
  // the order window isn't opened.
  if (!f.Save()) return;
  // Taken by value, so the order window gets the stock of the click even if this window is filled
  // for another one while it opens.
  const store::WriteSubject stock = f.Subject();
  ReturnMeigaraIndex = CurMeigaraIndex;
  OrderDisp();
  // Opening may leave no order window, so the pointer is tested before the action is handed over.
  if (OrderForm) OrderForm->HandedAction(command, &stock);
}

// Maps an object name to its action, for the menu, buttons, fields and keys alike. A new control
// needs its name here exactly as it was given when built. The mark items and booking buttons are
// missing on purpose: Command handles them by number. Command has already done the Follow and
// current-stock checks by the time an action runs.
const std::vector<std::pair<std::string, FormCommand>>& Commands() {
  static const std::vector<std::pair<std::string, FormCommand>> table = {
      {"BaiBaiEsc", [](TBaibaiForm& f) { f.BaiBaiEscClick(); }},
      {"ButtonChartCall", [](TBaibaiForm& f) { f.BaiBaiEscClick(); }},
      {"Pause", [](TBaibaiForm&) { RunFlag = 0; }},
      {"F2",
       [](TBaibaiForm&) {
         auto tell = [](const std::string& t) { platform::ShowMessage(t, kCaption); };
         // Asked before the flag is set, so that a refusal leaves SimDispFlags as it was. The bit
         // is added with |=, which keeps the other bits.
         if (!nav::Ready(nav::KabukaSimRecordOpen, tell)) return;
         TeisuRec.SimDispFlags |= 4;
         nav::Call(nav::KabukaSimRecordOpen);
       }},
      {"Delete",
       [](TBaibaiForm& f) {
         if (!platform::AskYesNo("売買記録を全消去します。", kCaption)) return;
         // On a refusal the records in hand stay as they were.
         Tell(BaibaiDeleteAll(Shown(f), Code(f)));
         f.BaibaiDisp();
       }},
      {"BaiBaiHelp", [](TBaibaiForm&) {
         platform::DialogAsker ask;
         (void)HelpPageOpen(ask, "qvz/baibai.html");
       }},
      {"NextDayButton",
       [](TBaibaiForm& f) {
         BaibaiNextDayToggle(Shown(f));
         f.NextDayButton->setText(Q(BaibaiViewState.NextDayCaption));
       }},
      {"ButtonLineErase",
       [](TBaibaiForm& f) {
         BaibaiLineErase();
         f.Save();
         f.BaibaiDisp();
       }},
      {"OrderGamenCAll",
       [](TBaibaiForm& f) {
         auto tell = [](const std::string& t) { platform::ShowMessage(t, kCaption); };
         // Readiness comes first and the save second, so the return index and list title change
         // only when the order window will really be called.
         if (!nav::Ready(nav::OrderDisp, tell)) return;
         if (!f.Save()) return;
         ReturnMeigaraIndex = CurMeigaraIndex;
         PrevListTitle = ListTitle;
         nav::Call(nav::OrderDisp);
       }},
      {"GenbutuBuy", [](TBaibaiForm& f) { OrderButton(f, "GenbutuBuy"); }},
      {"GenbutuSell", [](TBaibaiForm& f) { OrderButton(f, "GenbutuSell"); }},
      {"SinyoSell", [](TBaibaiForm& f) { OrderButton(f, "SinyoSell"); }},
      {"SinyoBuy", [](TBaibaiForm& f) { OrderButton(f, "SinyoBuy"); }},
      {"SinyoSettle", [](TBaibaiForm& f) { OrderButton(f, "SinyoSettle"); }},
      // order targets
      {"OrderKabukaButton", [](TBaibaiForm& f) { Target(f, [&] { return BaibaiTargetRuleClick(Shown(f), View(f), Stops()); }); }},
      {"OrderSetei",
       [](TBaibaiForm& f) {
         // Read once, so the price offered in the prompt and the one used with the answer are the
         // same even if the bars change while the prompt is open.
         const int32_t c = Close(f);
         Prompted(f, "売買目標株価", "株価を記入。", BaibaiTargetDefault(c),
                  [&](const std::string& a) { return BaibaiTargetByHand(Shown(f), a, View(f), c); });
       }},
      {"TuikaKabukaButton", [](TBaibaiForm& f) { Target(f, [&] { return BaibaiAddOnRuleClick(Shown(f), Stops()); }); }},
      {"TuikaSettei",
       [](TBaibaiForm& f) {
         const int32_t c = Close(f);
         // The field's text is offered only when it is a number; otherwise the close is, formatted
         // as the prices are.
         const std::string def = IsNumeric(Trim(BaibaiTarget.Tuika)) ? BaibaiTarget.Tuika : FormatNum2(c, 8);
         Prompted(f, "追加仕込株価", "株価を記入。", def,
                  [&](const std::string& a) { return BaibaiAddOnByHand(Shown(f), a, c); });
       }},
      {"HantenKabukaButton",
       [](TBaibaiForm& f) {
         Target(f, [&] { return BaibaiReversalRuleClick(Shown(f), S(f.JikaEdit->text())); });
       }},
      {"HantenSetei",
       [](TBaibaiForm& f) {
         const int32_t c = Close(f);
         const std::string def = IsNumeric(Trim(BaibaiTarget.Hanten)) ? BaibaiTarget.Hanten : FormatNum2(c, 8);
         Prompted(f, "反転仕込株価", "株価を記入。", def,
                  [&](const std::string& a) { return BaibaiReversalByHand(Shown(f), a, c); });
       }},
      {"OrderTringStop", [](TBaibaiForm& f) { Trail(f, BaibaiTrailKind::BuyTarget); }},
      {"StopTringStop", [](TBaibaiForm& f) { Trail(f, BaibaiTrailKind::StopLoss); }},
      {"HantenTrngStop", [](TBaibaiForm& f) { Trail(f, BaibaiTrailKind::SellTarget); }},
      {"EditGenzauJika", [](TBaibaiForm& f) { Trail(f, BaibaiTrailKind::CurrentPrice); }},
      {"StopDirctn", [](TBaibaiForm& f) { Target(f, [&] { return BaibaiDirectionClick(Shown(f), View(f), Stops()); }); }},
      {"StopRegistEdit", [](TBaibaiForm& f) { Target(f, [&] { return BaibaiStopRuleClick(Shown(f), View(f), Stops()); }); }},
      {"StopSettei",
       [](TBaibaiForm& f) {
         // Taken before the prompt, so the default and the answer rest on the same chart stops.
         const BaibaiChartStops s = Stops();
         Prompted(f, "ＳＴＯＰ設定", "ＳＴＯＰ株価を記入。", BaibaiStopDefault(s),
                  [&](const std::string& a) { return BaibaiStopByHand(Shown(f), a, s); });
       }},
      {"BtnOrder", [](TBaibaiForm& f) { Target(f, [&] { return BaibaiShowToggle(Shown(f)); }); }},
      {"ButtonOrdrClealr",
       [](TBaibaiForm& f) {
         // written at once as every other edit: the block in hand goes when
         // the chart reads another stock's, and the clearing would go with it
         BaibaiTargetClear();
         f.Save();
         ChartRedraw();
         f.BaibaiDisp();
       }},
      {"JikaEdit",
       [](TBaibaiForm& f) {
         auto a = Ask("株価記入", "株価を記入", FormatNum2(Close(f), 8));
         if (!a) return;
         // The field isn't written here: TargetsShow fills it from the view state once the action
         // is done.
         Tell(BaibaiJikaSet(*a));
         f.BaibaiDisp();
       }},
      {"OwnChanelHaba",
       [](TBaibaiForm& f) {
         // The width can be changed only while the box is ticked. The field then takes the trimmed
         // answer, and only if it was accepted; a refused one leaves the old width in sight.
         if (!f.CheckChanel->isChecked()) return;
         auto a = Ask("チャネル幅設定", "チャネル幅１％～１００％で指定してください。", S(f.OwnChanelHaba->text()));
         if (!a) return;
         if (Tell(BaibaiChannelAnswer(Shown(f), *a))) f.OwnChanelHaba->setText(Q(Trim(*a)));
       }},
      {"OwnSaftyBairitu",
       [](TBaibaiForm& f) {
         if (!f.CheckSafetyBairitu->isChecked()) {
           platform::ShowMessage("共通倍率の変更は定数変更画面で行います。", kCaption);
           return;
         }
         auto a = Ask("セーフティゾーン倍率設定", "倍率を指定してください。（標準値３、少数も可）",
                      S(f.OwnSaftyBairitu->text()));
         if (!a) return;
         // A refusal ends here, before the field is changed or the stops are computed again, so
         // both keep matching the multiple in force.
         if (!Tell(BaibaiSafetyAnswer(Shown(f), *a))) return;
         f.OwnSaftyBairitu->setText(Q(Trim(*a)));
         BaibaiSafetyStopsRecompute();
       }},
  };
  return table;
}
}  // namespace

// Checks but doesn't repair, unlike Follow, which brings the records back. A refusal is already
// reported, so callers only have to stop.
bool TBaibaiForm::ShownStockIsCurrent() { return Tell(BaibaiShownCheck(subject_.Subject())); }

// Runs the command of that name. False means the name is unknown and the event should go on to Qt;
// a command that was refused still gives true, because the key or click has been dealt with. The
// name is settled first, so an unknown one causes no reading of records and no message.
bool TBaibaiForm::Command(const std::string& name) {
  // Commands that hand "the current stock" on (to the order window, the book,
  // the results book) or change its list entry or records.
  static const std::set<std::string> onCurrent = {"Delete",         "F2",          "GenbutuBuy", "GenbutuSell",
                                                  "SinyoSell",      "SinyoBuy",    "SinyoSettle", "OrderGamenCAll",
                                                  "OwnChanelHaba", "OwnSaftyBairitu"};
  const bool mark = std::find(std::begin(kMarkItems), std::end(kMarkItems), name) != std::end(kMarkItems);
  // The prefix has 15 letters, so a booking button's name is 16 long and its slot digit is at
  // index 15.
  const bool booking = name.rfind("ButtonTamakityo", 0) == 0 && name.size() == 16;
  const auto command = std::find_if(Commands().begin(), Commands().end(), [&](const auto& c) { return c.first == name; });
  if (!mark && !booking && command == Commands().end()) return false;
  // commands that leave the window or touch no record run as they are; the
  // others first take the subject's records back in hand
  static const std::set<std::string> noRecord = {"BaiBaiEsc", "ButtonChartCall", "Pause", "BaiBaiHelp", "NextDayButton"};
  if (!noRecord.count(name) && !Follow()) return true;
  // Comes after Follow: having the right records in hand doesn't yet mean the stock is the current
  // one, which these commands pass on.
  if (onCurrent.count(name) && !ShownStockIsCurrent()) return true;
  if (command != Commands().end()) {
    command->second(*this);
    // The action may have closed the window, as Esc does, and then it must not be filled. The
    // global is compared first, since that reads no member of this window.
    if (BaibaiForm == this && !closing_) TargetsShow();
    return true;
  }
  for (int i = 0; i < 7; ++i)
    if (name == kMarkItems[i]) MarkCommand(i);
  if (booking) {
    const int slot = name[15] - '0';
    // Turns the slot back into its row: slots 1 to 3 stay as they are, and slot 5 becomes row 7.
    if (slot >= 1 && slot <= 6) BookingClick(slot <= 3 ? slot : slot + 2);
  }
  return true;
}

void TBaibaiForm::MarkCommand(int item) {
  if (!ShownStockIsCurrent()) return;
  // the chart's holding and group marks, for the stock this window was filled for
  HoldingMarkToggle(subject_.Subject(), item);
  // The window may have been closed during the toggle; nothing of it is touched then.
  if (BaibaiForm != this) return;
  // Looked up after the toggle, so the caption is made from the new marks. Empty texts in the
  // result mean that the caption concerned stays as it is.
  const MeigaraRecordType* e = MeigaraEntryOf(subject_.Subject());
  const uint8_t hoyu = e ? e->Hoyu : 0;
  const BaibaiMarkCaptions c = BaibaiMarkCommandCaptions(item, hoyu);
  SetItemCaption(kMarkItems[item], c.Item);
  if (!c.Moto.empty()) SetItemCaption("MotoSyoyuMeigara", c.Moto);
  if (!c.ChartMoto.empty()) nav::Call(nav::ChartMenuCaptionSet, std::string("SyoyuMoto"), c.ChartMoto);
}

void TBaibaiForm::BookingClick(int k) {
  // A row without a price has nothing to book.
  if (BaibaiBlock[k].Kabuka == 0) return;
  if (!ShownStockIsCurrent()) return;
  auto tell = [](const std::string& t) { platform::ShowMessage(t, kCaption); };
  // Both windows are asked for before anything changes. Otherwise the account could be switched
  // and the book opened with no entry window to follow.
  if (!nav::Ready(nav::TamaChoOpen, tell) || !nav::Ready(nav::KityoDisp, tell)) return;
  ReturnMeigaraIndex = CurMeigaraIndex;
  if (!Save()) return;
  // The account in use is remembered before it is replaced by the entry's. The switch has to
  // precede the opening of the book, which is read on the current account.
  TamaPrevKoza = static_cast<uint8_t>(CurAccountNo);
  CurAccountNo = BaibaiBlock[k].Koza;
  nav::Call(nav::TamaChoOpen, 1);
  // the book read on the entry's account: the entry window on a new line
  if (!BaibaiBookingPrepare(k, WindowCode(), S(CoNameEdit->text()))) return;
  nav::Call(nav::KityoDisp);
}

// Runs at each opening and whenever the window becomes active, so it draws the rows again only
// when settling reports a change.
void TBaibaiForm::BookingSettle() {
  auto r = BaibaiBookingSettle(subject_.Subject());
  if (!r) {
    Tell(r.status());
    return;
  }
  if (r.Value()) BaibaiDisp();
}

// ---- events -----------------------------------------------------------------------------------

bool TBaibaiForm::FormKeyDown(int vk, uint8_t shift) {
  // Other state bits are dropped first, then a key with Shift, Ctrl or Alt is left alone: F4 runs
  // its command, Shift+F4 goes on to Qt.
  shift &= platform::ssShift | platform::ssCtrl | platform::ssAlt;
  if (shift != 0) return false;
  for (const Key& k : kKeys)
    if (k.vk == vk) return Command(k.command);
  return false;
}

// Sees the events of the fields and of the line label before they do. Returning true ends the
// event here; what isn't a command of this window goes on to Qt's own handling.
bool TBaibaiForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && platform::KeyForWindow(watched, event)) {
    auto* ke = static_cast<QKeyEvent*>(event);
    if (FormKeyDown(platform::QtKeyToVk(*ke), platform::ShiftStateOf(ke->modifiers()))) return true;
  }
  if (event->type() == QEvent::MouseButtonRelease && !filling_) {
    const std::string name = S(watched->objectName());
    // The row cells come first, as they are known by number and not by a command name. Numbering
    // starts at 1, so index 0 isn't looked at.
    for (int n = 1; n <= 100; ++n)
      if (edits_[n] == watched) {
        EditClick(n);
        return true;
      }
    if (name == "Label35") {
      if (!Follow()) return true;
      BaibaiLineAll();
      Save();
      BaibaiDisp();
      return true;
    }
    // Fields such as the code or the totals have no command. Command gives false for them, and the
    // click keeps its ordinary effect.
    if (dynamic_cast<QLineEdit*>(watched) && Command(name)) return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TBaibaiForm::changeEvent(QEvent* e) {
  // Coming back from the booking windows makes this one active again, which is the moment to take
  // over what was booked there.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) BookingSettle();
  QMainWindow::changeEvent(e);
}

// The flag is set before anything else, so a second call during closing does nothing. A place that
// can't be saved gives a warning but doesn't hold the window open. The global is let go before the
// deletion, which Qt carries out later.
void TBaibaiForm::BaibaiFormClose() {
  if (closing_) return;
  closing_ = true;
  if (platform::Status st = FormPlaceSave(kPosKey, this); !st)
    platform::ShowWarning(st.Text(), kCaption);
  // every edit is in the file already; the block in hand is written again
  // only when it is the subject's (another window may have read another's)
  if (subject_.Filled() && BaibaiBlockCode() == subject_.Subject().Code()) Save();
  BaibaiForm = nullptr;
  hide();
  deleteLater();
}

// The chart is drawn after the closing, when the last save has been made.
void TBaibaiForm::BaiBaiEscClick() {
  BaibaiFormClose();
  ChartRedraw();
}

void TBaibaiForm::keyPressEvent(QKeyEvent* e) {
  if (FormKeyDown(platform::QtKeyToVk(*e), platform::ShiftStateOf(e->modifiers()))) return;
  QMainWindow::keyPressEvent(e);
}

void TBaibaiForm::closeEvent(QCloseEvent* e) {
  // A close from the window's frame takes the same way out as Esc. If that way was already taken,
  // only the event is accepted.
  if (!closing_) BaiBaiEscClick();
  e->accept();
}

void BaibaiFormOpen() {
  // The constructor sets the global, which is why the result of new isn't kept here. An open
  // window is reused, and Open() fills it for the stock in hand now.
  if (!BaibaiForm) new TBaibaiForm;
  platform::ShowActive(BaibaiForm);
  BaibaiForm->Open();
}
