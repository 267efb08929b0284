/*
 * Builds the settings window in code, places its controls at fixed pixel positions and ties them
 * to a table of control definitions. Widgets are registered by name in components_, and the
 * binding and filling steps find them again by that name. A user's edit goes from a Qt signal,
 * with the current tab as index, to a Teisu function, and the outcome comes back as a message,
 * text or caption. Fills run the other way, from the settings record into the widgets.
 * Construction has to go menu, pages, binding, event filter, first fill. The flags released_ and
 * leaving_ decide whether the window may still act or close.
 */
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <vector>

#include "settings/ui/TeisuSet.h"

#include "book/TamaBookFile.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "platform/ui/DialogAsker.h"
#include "platform/ui/FolderWindows.h"
#include "platform/Dialogs.h"
#include "platform/FileLook.h"
#include "platform/ui/KeyGate.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtCanvas.h"
#include "settings/KouzaSet.h"
#include "store/TeisuIO.h"
#include "util/TextAdm.h"
#include "platform/ui/WindowPlace.h"
#include "platform/ui/WindowShow.h"

// The current settings window, or null when there is none. The constructor sets it, Release and
// the destructor clear it, and QPointer also turns null if the widget is deleted some other way.
QPointer<TTeisuSetForm> TeisuSetForm;

namespace {
// It makes the change, and then shows the new folder's settings.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowStays<TTeisuSetForm>()};
}  // namespace

// ---- small widgets ------------------------------------------------------------------------------

TeisuColorBox::TeisuColorBox(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  // A label does not paint its own background by default. Without this, the palette colour that
  // SetColour puts in the Window role would not show.
  setAutoFillBackground(true);
  setCursor(Qt::PointingHandCursor);
}

// Keeps the raw value in colour_ and shows it through the palette: Window is the fill and
// WindowText is the caption.
void TeisuColorBox::SetColour(uint32_t colour) {
  colour_ = colour;
  QPalette p = palette();
  // The caption turns white below a lightness of 110 on a scale of 0 to 255. Pure red (255,0,0)
  // has lightness 127 and keeps black text, while (0,0,128) has 64 and gets white.
  const QColor c = platform::ToQColor(colour);
  p.setColor(QPalette::Window, c);
  // the text stays readable on dark colours
  p.setColor(QPalette::WindowText, c.lightness() < 110 ? Qt::white : Qt::black);
  setPalette(p);
}

// Acts like a button: Qt sends the release to the widget that was pressed even when the pointer
// has moved off it, so the rect test lets the user cancel by dragging away.
void TeisuColorBox::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

// The line edit handles the release first, so caret and selection are settled before a handler
// opens a dialog. Mouse events also reach read-only boxes, which is what lets those boxes be
// changed by clicking.
void TeisuClickEdit::mouseReleaseEvent(QMouseEvent* e) {
  QLineEdit::mouseReleaseEvent(e);
  if (e->button() == Qt::LeftButton) emit clicked();
}

// ---- layout -----------------------------------------------------------------------------------

namespace {

constexpr int kH = 17;       // height of a control
constexpr int kRow = 18;     // row step
constexpr int kTitle = 19;   // first row inside a group box, below its title
constexpr int kTabBar = 21;  // first row below a page's own tab bar

// Top of row r inside a group box, counted from 0: RowY(0) is 19 and RowY(6) is 19 + 6 * 18 = 127.
int RowY(int r) { return kTitle + r * kRow; }
// Height of a group box holding this many rows. GroupH(7) is 19 + 126 + 3 = 148, while the last
// control ends at 127 + 17 = 144, so a small margin remains below it.
int GroupH(int rows) { return kTitle + rows * kRow + 3; }

const char* const kPercentHint = "％の合計を１００とすると綺麗に納まります。";

// The page numbers of PageControl1's tabs, in tab order.
const int kPageOfTab[7] = {PageHyoji, PageShihyo1, PageShihyo2, PageBaibai, PageKouza, PageGamen, PageMeigara};
// Indexed by page number, not by tab position. Page numbers start at 1, so slot 0 is a filler;
// BuildPages goes from tab position to page number through kPageOfTab before it reads this.
const char* const kPageCaption[8] = {"", "指標１", "指標２", "表示設定", "画面設定", "口座管理", "売買指標", "銘柄リスト"};

using Reg = std::function<void(QWidget*, const char*)>;

// Creates the controls of one parent at fixed places.
struct Lay {
  // Parent of the created controls. It owns them in the Qt sense, and the coordinates given to the
  // helpers are relative to it.
  QWidget* p;
  // Called for named controls to enter them in the form's name map.
  Reg reg;

  // The one place where a control gets its geometry and name; the other helpers end here. A null
  // name leaves the control unregistered, which suits fixed captions that nobody looks up later.
  template <typename T>
  T* Named(T* w, const char* name, int x, int y, int width, int height) {
    w->setGeometry(x, y, width, height);
    if (name) reg(w, name);
    return w;
  }
  // Takes the height as a number of rows, not pixels, so it has to agree with the rows placed
  // inside and with the GroupH step the caller adds to y.
  QGroupBox* Group(const char* name, const char* title, int x, int y, int w, int rows) {
    return Named(new QGroupBox(QString::fromUtf8(title), p), name, x, y, w, GroupH(rows));
  }
  QLabel* Label(const char* name, const char* text, int x, int y, int w) {
    return Named(new QLabel(QString::fromUtf8(text), p), name, x, y, w, kH);
  }
  QLineEdit* Edit(const char* name, int x, int y, int w) { return Named(new QLineEdit(p), name, x, y, w, kH); }
  // With readOnly true the text can change only from code, so such a box is edited through the
  // dialog that its click opens.
  TeisuClickEdit* ClickEdit(const char* name, int x, int y, int w, bool readOnly) {
    auto* e = Named(new TeisuClickEdit(p), name, x, y, w, kH);
    e->setReadOnly(readOnly);
    return e;
  }
  QCheckBox* Check(const char* name, const char* text, int x, int y, int w) {
    return Named(new QCheckBox(QString::fromUtf8(text), p), name, x, y, w, kH);
  }
  // The text is just the caption on the swatch. The colour itself arrives later through SetColour,
  // when the page is filled.
  TeisuColorBox* Colour(const char* name, const char* text, int x, int y, int w = 28) {
    auto* c = Named(new TeisuColorBox(p), name, x, y, w, kH);
    c->setText(QString::fromUtf8(text));
    return c;
  }
  // A line's check box with its colour box right after it.
  void CheckColour(const char* check, const char* caption, const char* colour, int x, int row, int checkW) {
    // With x = 4 and checkW = 50 the check box ends at 54 and the colour box covers 56 to 84,
    // which leaves room for a second pair starting at x = 100.
    Check(check, caption, x, RowY(row), checkW);
    Colour(colour, "線色", x + checkW + 2, RowY(row));
  }
  QPushButton* Button(const char* name, const char* text, int x, int y, int w, int h = kH) {
    return Named(new QPushButton(QString::fromUtf8(text), p), name, x, y, w, h);
  }
  // A radio group: items in rows of `perRow`, each `itemW` wide.
  QGroupBox* Radio(const char* name, const char* title, int x, int y, int w, std::initializer_list<const char*> items,
                   int perRow, int itemW, std::map<std::string, QButtonGroup*>& groups) {
    const int n = static_cast<int>(items.size());
    // Rounds up to whole rows: three items at two per row give (3 + 2 - 1) / 2 = 2 rows.
    const int rows = (n + perRow - 1) / perRow;
    auto* g = Group(name, title, x, y, w, rows);
    // The button group is a child of the group box and goes away with it; the map entry in
    // `groups` is a plain pointer to it.
    auto* bg = new QButtonGroup(g);
    bg->setObjectName(QString::fromUtf8(name));
    int i = 0;
    for (const char* text : items) {
      auto* rb = new QRadioButton(QString::fromUtf8(text), g);
      // Items run left to right, then down. With two per row, item 2 lands in column 0 of row 1.
      rb->setGeometry(4 + (i % perRow) * itemW, RowY(i / perRow), itemW - 2, kH);
      // The item's position is its button id. idClicked, checkedId and SetRadio all work with this
      // number, so reordering the captions changes what a stored number selects.
      bg->addButton(rb, i);
      ++i;
    }
    // Stored by name so that Bind can connect the group and SetRadio and Radio can find it.
    groups[name] = bg;
    return g;
  }
};

// The average rows of 指標１, top to bottom.
struct MvaRow {
  // Everything here is a widget name except `caption`, the text shown on the row's check box.
  const char *check, *caption, *edit, *label, *ema, *basis, *up, *down, *thick;
};
// The names are lookup keys, odd spellings included. BindControl silently skips a definition whose
// name matches no widget, so a spelling changed here alone would leave that control unbound. The
// row at index 1 is the one Shihyo1Layout keeps on the yearly tab, so the order matters too.
const MvaRow kMvaRows[6] = {
    {"CheckBoxMvaUltraShort", "極短期", "MVAUltraShort", "LabelMVAUltraShort", "MVAUltraShortEMA",
     "ButtonMVAUltraShort", "ClrMVAUltraShortUp", "ClrMVAUltraShortDown", "ButtonLineFutoUltraShort"},
    {"CheckMvaShort", "短期", "MVAShort", "LabelMVAShort", "MVAShortEMA", "ButonMVAShort", "ClrMVAShortUp",
     "ClrMVAShortDown", "ButtonLineFutoShort"},
    {"CheckMvaMiddle", "中期", "MVAMiddle", "LabelMVAMiddle", "MVAMiddleEMA", "ButonMVAMiddle", "ClrMVAMiddleUp",
     "ClrMVAMiddleDown", "ButtonLineFutoMiddle"},
    {"CheckMvaLong", "長期", "MVALong", "LabelMVALong", "MVALongEMA", "ButonMVALong", "ClrMVALongUp",
     "ClrMVALongDown", "ButtonLineFutoLong"},
    {"CheckMvaSuper", "超期", "MVASuper", "LabelMVASuper", "MVASuperEMA", "ButonMVASuper", "ClrMVASuperUp",
     "ClrMVASuperDown", "ButtonLineFutoSuper"},
    {"CheckBoxMvaUltraLong", "極長期", "MVAUltraLong", "LabelMVAUltraLong", "MVAUltraLongEMA",
     "ButtonMVAUltraLong", "ClrMVAUltraLongUp", "ClrMVAUltraLongDown", "ButtonLineFutoUltraLong"},
};
// The volume row of the averages box, which Shihyo1Layout hides as a unit on the yearly tab.
const char* const kVolRow[4] = {"CheckBoxVol", "EditVol", "LabelVolAvg", "ClrVolAv"};
// The account name boxes (their file boxes add "File"), the group boxes, the multiplier boxes.
const char* const kAccountBoxes[7] = {"HonKouza", "AKouza", "BKouza", "Ckouza", "Dkouza", "Ekouza", "Fkouza"};
// The position in this list is the group index: it selects TeisuRec.MeigaraGroupName when filling
// and is passed to MeigaraGroupEdit on a click. Keep the order in step with the record.
const char* const kGroupBoxes[11] = {"EditMaigaraA",  "EditMaigaraB",  "EditMaigaraC",   "EditMaigaraLI",
                                     "EditMaigaraLO", "EditMaigaraLP", "EditMaigaraLK",  "EditMaigaraLre",
                                     "EditMaigaraLne", "EditMaigaraLru", "EditMaigaraLme"};
// Day, week, month: the position is the index into TeisuRec.TouhiBairitu and the first argument of
// TeisuMultiplierChange.
const char* const kMultiplierBoxes[3] = {"EditDayBauritu", "EditWeekBauritu", "EditMonthBauritu"};
// The group boxes of 指標１ that Shihyo1Layout hides on the yearly tab. Hiding the box hides the
// controls inside it.
const char* const kOscBoxes[7] = {"KairiBox", "VRBox", "RSIBox", "EnergyBox", "SeiryokuBox", "StcasBox", "RCIBox"};

}  // namespace

// ---- the window ------------------------------------------------------------------------------

TTeisuSetForm::TTeisuSetForm() : QWidget(nullptr, Qt::Window | Qt::Tool) {
  setObjectName("TeisuSetForm");
  // Closing must not delete the window by itself, because Release does that through deleteLater.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(QString::fromUtf8("定数設定（指標パラメーター設定）"));
  setFont(platform::MakeQFont("ＭＳ Ｐゴシック", -12));
  // TeisuSetFormShow drops the pointer that `new` returns and relies on the constructor having
  // stored it here.
  TeisuSetForm = this;
  BuildMenu();
  BuildPages();
  // Bind looks widgets up by name and uses many of them without a null test, so the pages have to
  // exist first.
  Bind();
  // Key presses go to the focused child first, so the filter has to sit on the children as well as
  // on the window. findChildren sees only what exists at this moment; a control created later
  // would need its own installEventFilter.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  installEventFilter(this);
  // Last, because the fill reads the tab bars and writes to controls on the pages.
  FormCreate();
}

// A released window is destroyed later from the event loop, and by then TeisuSetForm may already
// point to a new one. The comparison keeps the old window from clearing the new window's pointer.
TTeisuSetForm::~TTeisuSetForm() {
  if (TeisuSetForm == this) TeisuSetForm = nullptr;
}

// Returns null for a name that was not registered; callers either test this or rely on names they
// have built themselves.
QWidget* TTeisuSetForm::Component(const std::string& name) const {
  auto it = components_.find(name);
  return it == components_.end() ? nullptr : it->second;
}

// Page numbers run from 1 to 7; anything else gives null instead of reading outside pages_.
QWidget* TTeisuSetForm::Page(int pageNo) const { return pageNo >= 1 && pageNo <= 7 ? pages_[pageNo] : nullptr; }

// An invalid number is ignored. A real change of tab emits currentChanged and so runs
// PageControl1Change, unless the caller has blocked signals as FormCreate does.
void TTeisuSetForm::ShowPage(int pageNo) {
  if (QWidget* w = Page(pageNo)) PageControl1->setCurrentWidget(w);
}

// Gives the widget its object name and its entry in the name map. Names have to be unique across
// the whole form, since a second widget with the same name would take over the entry.
template <typename T>
T* TTeisuSetForm::Add(T* w, const char* name) {
  w->setObjectName(QString::fromUtf8(name));
  components_[name] = w;
  return w;
}

void TTeisuSetForm::BuildMenu() {
  MainMenu1 = Add(new QMenuBar(this), "MainMenu1");
  MainMenu1->setGeometry(0, 0, 421, 18);
  // Makes one menu entry and connects it to a member function of the form. An empty key means no
  // shortcut.
  auto item = [this](const char* name, const char* caption, const char* key, void (TTeisuSetForm::*h)()) {
    QAction* a = MainMenu1->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromUtf8(name));
    // Esc passes an empty key because eventFilter handles that key itself, and there the answer
    // depends on whether the user is typing in an edit box.
    if (*key) {
      a->setShortcut(QKeySequence(QString::fromUtf8(key)));
      a->setShortcutContext(Qt::WindowShortcut);
      // Adding the action to the window as well makes its function key work whichever control has
      // the focus.
      addAction(a);
    }
    connect(a, &QAction::triggered, this, [this, h] { (this->*h)(); });
    return a;
  };
  Esc = item("Esc", "Esc終了", "", &TTeisuSetForm::EscClick);
  TeisuTouroku = item("TeisuTouroku", "F1登録", "F1", &TTeisuSetForm::TeisuTourokuClick);
  DirSettei = item("DirSettei", "F2Dir設定", "F2", &TTeisuSetForm::DirSetteiClick);
  Help = item("Help", "F12Help", "F12", &TTeisuSetForm::HelpClick);
}

void TTeisuSetForm::BuildPages() {
  PageControl1 = Add(new QTabWidget(this), "PageControl1");
  PageControl1->tabBar()->setStyleSheet("QTabBar::tab { padding: 3px 5px; }");
  const char* sheet[8] = {"", "TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4", "TabSheet5", "TabSheet6", "TabSheet7"};
  // Tabs are added in display order but stored in pages_ by page number, so the rest of the code
  // need not know the tab order.
  for (int t = 0; t < 7; ++t) {
    const int pageNo = kPageOfTab[t];
    // Created without a parent; addTab takes the page over.
    auto* page = Add(new QWidget, sheet[pageNo]);
    pages_[pageNo] = page;
    PageControl1->addTab(page, QString::fromUtf8(kPageCaption[pageNo]));
  }
  BuildShihyo1(pages_[PageShihyo1]);
  BuildShihyo2(pages_[PageShihyo2]);
  BuildHyoji(pages_[PageHyoji]);
  BuildGamen(pages_[PageGamen]);
  BuildKouza(pages_[PageKouza]);
  BuildBaibai(pages_[PageBaibai]);
  BuildMeigara(pages_[PageMeigara]);
  // Connected only now because adding the first tab already emits currentChanged, which would run
  // the page fill while the controls are still missing.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
}

namespace {
// A bare tab bar without pages of its own: switching tabs refills the same controls with another
// index. The tabs are added before the caller connects currentChanged, so building the bar
// triggers no fill.
QTabBar* MakeTabBar(QWidget* page, std::initializer_list<const char*> tabs) {
  auto* bar = new QTabBar(page);
  bar->setStyleSheet("QTabBar::tab { padding: 3px 5px; }");
  bar->setExpanding(false);
  for (const char* t : tabs) bar->addTab(QString::fromUtf8(t));
  bar->setGeometry(0, 0, 412, kTabBar - 2);
  return bar;
}
}  // namespace

// The tabs choose the bar kind in the order day, week, month, year, and that position is the index
// handed to the Teisu functions. Shihyo1Layout depends on year being number 3.
void TTeisuSetForm::BuildShihyo1(QWidget* page) {
  Reg reg = [this](QWidget* w, const char* n) { Add(w, n); };
  TabControl1 = Add(MakeTabBar(page, {"日足", "週足", "月足", "年足"}), "TabControl1");
  connect(TabControl1, &QTabBar::currentChanged, this, [this] { TabControl1Change(); });

  Lay pg{page, reg};
  // Seven rows: six averages from kMvaRows and the volume row below them.
  auto* mva = pg.Group("MVABox", "移動平均株価", 4, kTabBar, 404, 7);
  Lay m{mva, reg};
  for (int r = 0; r < 6; ++r) {
    const MvaRow& w = kMvaRows[r];
    const int y = RowY(r);
    m.Check(w.check, w.caption, 4, y, 62);
    m.Edit(w.edit, 68, y, 32);
    // Created empty; FillLabels writes the text that belongs to the selected tab.
    m.Label(w.label, "", 102, y, 46);
    m.Button(w.ema, "EMA", 150, y, 36);
    m.Button(w.basis, "終値", 188, y, 44);
    m.Colour(w.up, "昇色", 234, y);
    m.Colour(w.down, "降色", 264, y);
    m.Button(w.thick, "太線", 294, y, 32);
  }
  m.Check("CheckBoxVol", "出来高", 4, RowY(6), 62);
  m.Edit("EditVol", 68, RowY(6), 32);
  m.Label("LabelVolAvg", "", 102, RowY(6), 46);
  m.Colour("ClrVolAv", "線色", 234, RowY(6));

  // left column
  int y = kTabBar + GroupH(7) + 2;
  Lay k{pg.Group("KairiBox", "乖離率", 4, y, 200, 4), reg};
  k.CheckColour("CheckKairiShort", "短期", "ClrKairiShort", 4, 0, 50);
  k.CheckColour("CheckKairiMiddle", "中期", "ClrKairiMiddle", 100, 0, 50);
  k.CheckColour("CheckKairiLong", "長期", "ClrKairiLong", 4, 1, 50);
  k.CheckColour("CheckKairiSuper", "超期", "ClrKairiSuper", 100, 1, 50);
  // One margin entry: a mark, an edit box and a colour box. It ends 78 pixels after x (50 + 28),
  // so entries at x = 4 and x = 100 fit side by side in a box 200 wide.
  auto margin = [](Lay& l, int row, int x, const char* mark, const char* edit, const char* colour) {
    l.Label(nullptr, mark, x, RowY(row), 14);
    l.Edit(edit, x + 16, RowY(row), 32);
    l.Colour(colour, "線色", x + 50, RowY(row));
  };
  margin(k, 2, 4, "天", "KairiTopMrgn", "ClrKairiTopMrgn");
  margin(k, 2, 100, "上", "KairiUeMargn", "ClrKairiUeMrgn");
  margin(k, 3, 4, "底", "KairiBtmMrgn", "ClrKairiBtmMrgn");
  margin(k, 3, 100, "下", "KairiSitaMrgn", "ClrKairiShitaMrgn");
  // y is the running top of the column. The first box starts at 21 + 148 + 2 = 171, four rows are
  // 94 high, so the next box starts at 171 + 94 + 2 = 267. A changed row count has to be changed
  // here as well.
  y += GroupH(4) + 2;

  Lay s{pg.Group("StcasBox", "ストキャスティク", 4, y, 200, 5), reg};
  s.Check("CheckStcasShort", "短期", 4, RowY(0), 50);
  s.Edit("StcasShort", 56, RowY(0), 30);
  s.Label("Label1Short", "", 88, RowY(0), 44);
  s.CheckColour("CheckStcasShortFast", "Fast", "ClrStcasShortFast", 4, 1, 52);
  s.CheckColour("CheckStcasShortSlow", "Slow", "ClrStcasShortSlow", 100, 1, 54);
  s.Check("CheckStcasLong", "長期", 4, RowY(2), 50);
  s.Edit("StcasLong", 56, RowY(2), 30);
  s.Label("Label2Long", "", 88, RowY(2), 44);
  s.CheckColour("CheckStcasLongFast", "Fast", "ClrStcasLongFast", 4, 3, 52);
  s.CheckColour("CheckStcasLongSlow", "Slow", "ClrStcasLongSlow", 100, 3, 54);
  margin(s, 4, 4, "上", "StcasUemrgnEdt", "ClrStcasUeMrgn");
  margin(s, 4, 100, "下", "StcasShitamrgnEdt", "ClrStcasShitaMrgn");
  y += GroupH(5) + 2;

  // One period entry: check box, number, unit label and, if `colour` is not null, a colour box.
  // The two 勢力線 rows pass null and get no colour box.
  auto periodRow = [](Lay& l, int row, const char* check, const char* caption, const char* edit, const char* label,
                      const char* colour) {
    l.Check(check, caption, 4, RowY(row), 50);
    l.Edit(edit, 56, RowY(row), 30);
    l.Label(label, "", 88, RowY(row), 46);
    if (colour) l.Colour(colour, "線色", 136, RowY(row));
  };
  Lay e{pg.Group("EnergyBox", "エネルギーレイシオ", 4, y, 200, 3), reg};
  periodRow(e, 0, "CheckEnergyShort", "短期", "EnergyShort", "LabelEnergyShort", "ClrEnergyShort");
  periodRow(e, 1, "CheckEnergyLong", "長期", "EnergyLong", "LabelEnergyLong", "ClrEnergyLong");
  margin(e, 2, 4, "上", "EnergyUemrgnEdt", "ClrEnergyUeMrgn");
  margin(e, 2, 100, "下", "EnergyShitamrgnEdt", "ClrEnergyShitaMrgn");
  y += GroupH(3) + 2;

  Lay sr{pg.Group("SeiryokuBox", "勢力線", 4, y, 200, 2), reg};
  periodRow(sr, 0, "CheckSeiryokuShort", "短期", "SeiryokuShort", "Label4seiryokuShort", nullptr);
  periodRow(sr, 1, "CheckSeiryokuLong", "長期", "SeiryokuLong", "Label5seiryokuLong", nullptr);
  y += GroupH(2) + 5;
  pg.Label("Label8", "青色の項目と色の指定は各足共通です。", 4, y, 230);

  // right column
  y = kTabBar + GroupH(7) + 2;
  Lay v{pg.Group("VRBox", "ボリウムレイシオ", 208, y, 200, 2), reg};
  periodRow(v, 0, "CheckVR", "中期", "VR", "LabelVR", "ClrVR");
  margin(v, 1, 4, "上", "VRUemrgnEdt", "ClrVRUeMrgn");
  margin(v, 1, 100, "下", "VRShitamrgnEdt", "ClrVRShitaMrgn");
  y += GroupH(2) + 2;
  Lay r{pg.Group("RSIBox", "ＲＳＩ", 208, y, 200, 3), reg};
  periodRow(r, 0, "CheckRSI", "中期", "RSI", "LabelRsiMiddle", "ClrRSI");
  margin(r, 1, 4, "上", "RSIUemrgnEdt", "ClrRSIUeMrgn");
  margin(r, 1, 100, "下", "RSIShitamrgnEdt", "ClrRSIShitaMrgn");
  r.Label(nullptr, "２．１σ", 4, RowY(2), 46);
  r.Colour("ClrRSIBolinger", "線色", 52, RowY(2));
  r.Label(nullptr, "％ｂ", 100, RowY(2), 26);
  r.Colour("ClrRSIPercntB", "線色", 128, RowY(2));
  r.Label("RSOBolinger", "", 160, RowY(2), 34);
  y += GroupH(3) + 2;
  Lay c{pg.Group("RCIBox", "ＲＣＩ", 208, y, 200, 5), reg};
  periodRow(c, 0, "CheckRCIShort", "短期", "RCIShort", "LabelRCIShort", "ClrRCIShort");
  periodRow(c, 1, "CheckRCIMiddle", "中期", "RCIMiddle", "LabelRCIMiddle", "ClrRCIMiddle");
  periodRow(c, 2, "CheckRCILong", "長期", "RCILong", "LabelRCILong", "ClrRCILong");
  periodRow(c, 3, "CheckRCISuper", "超期", "RCISuper", "LabelRCISuper", "ClrRCISuper");
  margin(c, 4, 4, "上", "RCIUemrgnEdt", "ClrRCIUeMrgn");
  margin(c, 4, 100, "下", "RCIShitamrgnEdt", "ClrRCIShitaMrgn");
  y += GroupH(5) + 5;
  pg.Button("Shihyo1HyojunnSettei", "標準設定", 208, y, 80, 20);
  pg.Button("ButtonSihyosenBold", "指標線細線", 292, y, 112, 20);
  pg.Button("ButtonSignalLineBold", "シグナル線細線", 292, y + 22, 112, 20);

  C<QLineEdit>("KairiSitaMrgn")->setToolTip(QString::fromUtf8("上ﾏｰｼﾞﾝを記入して下さい"));
  C<QLineEdit>("KairiBtmMrgn")->setToolTip(QString::fromUtf8("天マージンを記入して下さい"));
  // the items common to every bar kind are shown in blue
  for (const char* n : {"MVAUltraShortEMA", "MVAShortEMA", "MVAMiddleEMA", "MVALongEMA", "MVASuperEMA",
                        "MVAUltraLongEMA", "KairiTopMrgn", "KairiUeMargn", "KairiSitaMrgn", "KairiBtmMrgn",
                        "VRUemrgnEdt", "VRShitamrgnEdt", "RSIUemrgnEdt", "RSIShitamrgnEdt", "EnergyUemrgnEdt",
                        "EnergyShitamrgnEdt", "RCIUemrgnEdt", "RCIShitamrgnEdt", "StcasUemrgnEdt",
                        "StcasShitamrgnEdt", "Label8"}) {
    // The result is used without a test, so each name in the list has to be built above.
    QWidget* w = Component(n);
    QPalette p = w->palette();
    // The list mixes buttons, edit boxes and a label, and these take their text colour from
    // ButtonText, Text and WindowText in that order. Setting the three roles covers them with one
    // loop.
    p.setColor(QPalette::ButtonText, Qt::blue);
    p.setColor(QPalette::Text, Qt::blue);
    p.setColor(QPalette::WindowText, Qt::blue);
    w->setPalette(p);
  }
}

void TTeisuSetForm::BuildShihyo2(QWidget* page) {
  Reg reg = [this](QWidget* w, const char* n) { Add(w, n); };
  // Only three tabs here, because this page has no yearly settings.
  TabControl2 = Add(MakeTabBar(page, {"日足", "週足", "月足"}), "TabControl2");
  connect(TabControl2, &QTabBar::currentChanged, this, [this] { TabControl2Change(); });
  Lay pg{page, reg};
  // A null label leaves out the text after the number, and the caption is not registered since
  // nothing looks it up.
  auto period = [](Lay& l, int row, const char* caption, const char* edit, const char* label) {
    l.Label(nullptr, caption, 4, RowY(row), 98);
    l.Edit(edit, 104, RowY(row), 28);
    if (label) l.Label(label, "", 134, RowY(row), 62);
  };
  // Lays out colour boxes after an optional caption and returns the x just behind the last one, so
  // the caller can go on in the same row. With labelW = 40 the first box is at 46, and two boxes
  // at a step of 30 return 106.
  auto colours = [](Lay& l, int row, const char* caption, int labelW, std::initializer_list<std::pair<const char*, const char*>> boxes) {
    if (caption) l.Label(nullptr, caption, 4, RowY(row), labelW);
    int x = 4 + labelW + 2;
    for (const auto& [name, text] : boxes) {
      l.Colour(name, text, x, RowY(row));
      x += 30;
    }
    return x;
  };

  int y = kTabBar;
  Lay mo{pg.Group("MomentumBox", "モメンタム", 4, y, 200, 7), reg};
  period(mo, 0, "期間", "MomentmEdit", "LabelMomentmKikan");
  period(mo, 1, "平均期間", "MomentmEMSEdit", "LabelMomentmAveKikan");
  period(mo, 2, "指数移動平均期間", "SROCEdit", "Label3sROCMED");
  period(mo, 3, "ＲＯＣ計算期間", "SROCCalEdit", "LabelRocCal");
  colours(mo, 4, "モメンタム（株価差）", 104, {{"ClrMomentmUp", "昇色"}, {"ClrMomentmDown", "降色"}, {"ClrMomentmEMS", "EMA"}});
  colours(mo, 5, "ＲＯＣ（価格変化率）", 104, {{"ClrROCUp", "昇色"}, {"ClrROCDown", "降色"}, {"ClrROCEMS", "EMA"}});
  colours(mo, 6, "Ｓ－ＲＯＣ（ｽﾑｰｽ化）", 104, {{"ClrSROCUp", "昇色"}, {"ClrSROCDown", "降色"}});
  y += GroupH(7) + 2;

  Lay ma{pg.Group("MACDBox", "MACD", 4, y, 200, 6), reg};
  period(ma, 0, "短期期間", "MACDShortEdit", "LabelMacdShort");
  period(ma, 1, "長期期間", "MACDLongEdit", "LabelMacdLong");
  period(ma, 2, "シグナル計算期間", "MACDSgnlEdit", "LabelMacdSgnl");
  // x is 106 here, so the signal caption goes to 110 and its colour box to 158, still inside the
  // 200 pixel group.
  int x = colours(ma, 3, "MACD", 40, {{"ClrMACDUp", "昇色"}, {"ClrMACDDown", "降色"}});
  ma.Label(nullptr, "シグナル", x + 4, RowY(3), 46);
  ma.Colour("ClrMACDSgnl", "線色", x + 52, RowY(3));
  x = colours(ma, 4, "MACDヒストグラム", 100, {{"ClrMACDHistUp", "昇色"}, {"ClrMACDHistDown", "降色"}});
  ma.Button("ButtonMACDHistBold", "太線", x, RowY(4), 30);
  period(ma, 5, "シグナル計算期間", "MACDhistSgnlEdit", "LabelMacdHistSgnl");
  y += GroupH(6) + 2;

  Lay dm{pg.Group("DMIBox", "DMI", 4, y, 200, 3), reg};
  period(dm, 0, "計算期間", "DMIEdit", "LabelDMI");
  dm.CheckColour("CheckDIPlus", "ＤＩ＋", "ClrDIPlus", 4, 1, 60);
  dm.CheckColour("CheckDIMins", "ＤＩ-", "ClrDIMins", 100, 1, 60);
  dm.CheckColour("CheckADX", "ADX", "ClrADX", 4, 2, 60);
  dm.CheckColour("CheckADXR", "ADXR", "ClrADXR", 100, 2, 60);
  y += GroupH(3) + 2;

  Lay el{pg.Group("GroupBoxElderLine", "エルダーライン", 4, y, 200, 2), reg};
  x = colours(el, 0, "ブルパワー", 60, {{"ClrElderBullUp", "昇色"}, {"ClrElderBullDown", "降色"}});
  el.Button("ButnElderLineBold", "太線", x + 4, RowY(0), 32);
  colours(el, 1, "ベアパワー", 60, {{"ClrElderBearUp", "昇色"}, {"ClrElderBearDown", "降色"}});
  y += GroupH(2) + 2;

  Lay ot{pg.Group("OtherBox", "その他の指標", 4, y, 200, 2), reg};
  ot.Check("CheckTenYear", "年足10年法", 4, RowY(0), 120);
  ot.Check("CheckSimDate", "シュミレーション期日", 4, RowY(1), 150);
  y += GroupH(2) + 4;
  pg.Button("Shihyo2HyojunnSettei", "標準設定", 4, y, 80, 20);

  // right column
  y = kTabBar;
  Lay pa{pg.Group("ParabolicBox", "パラボリックライン", 208, y, 200, 3), reg};
  pa.Label(nullptr, "AFｽﾃｯﾌﾟ(15-25)", 4, RowY(0), 96);
  pa.Edit("ParabolicStep", 100, RowY(0), 34);
  pa.Label(nullptr, "/1000", 136, RowY(0), 42);
  pa.Label(nullptr, "AFリミット(18-23)", 4, RowY(1), 96);
  pa.Edit("ParabolicLimit", 100, RowY(1), 34);
  pa.Label(nullptr, "/100", 136, RowY(1), 42);
  pa.Label(nullptr, "表示", 4, RowY(2), 26);
  pa.Button("ButnParabolicLine", " (点)", 32, RowY(2), 44);
  pa.Button("ButnParabolicLine2", " (線)", 78, RowY(2), 44);
  pa.Colour("ClrParabolic", "線色", 126, RowY(2));
  y += GroupH(3) + 2;

  Lay bo{pg.Group("BolingerGBox", "ボリンジャーバンド", 208, y, 200, 6), reg};
  bo.Label(nullptr, "期間", 4, RowY(0), 28);
  bo.Edit("BolingerEdit", 34, RowY(0), 30);
  bo.Label("BolingerLbl", "", 66, RowY(0), 64);
  bo.Check("CheckBolinger0", "基本線", 4, RowY(1), 62);
  bo.Colour("ClrBolinger0", "線色", 66, RowY(1));
  bo.CheckColour("CheckBolinger1", "σ１", "ClrBolinger1", 100, 1, 50);
  bo.Check("CheckBolingerHalf", "σ０．５", 4, RowY(2), 62);
  bo.Colour("ClrBolingerHalf", "線色", 66, RowY(2));
  bo.CheckColour("CheckBolinger2", "σ２", "ClrBolinger2", 100, 2, 50);
  bo.CheckColour("CheckBolinger3", "σ３", "ClrBolinger3", 100, 3, 50);
  bo.Label(nullptr, "補助線", 4, RowY(3), 50);
  bo.Label(nullptr, "％ｂ", 4, RowY(4), 46);
  bo.Colour("ClrBolingerHojyo1", "線色", 52, RowY(4));
  bo.Label(nullptr, "バンド幅", 100, RowY(4), 50);
  bo.Colour("ClrBolingerHojyo2", "線色", 152, RowY(4));
  bo.Label(nullptr, "ＭＦＩ", 4, RowY(5), 46);
  bo.Colour("ClrBolingerHojyo3", "線色", 52, RowY(5));
  bo.Label(nullptr, "ＡＤ％", 100, RowY(5), 50);
  bo.Colour("ClrBolingerHojyo4", "線色", 152, RowY(5));
  y += GroupH(6) + 2;

  Lay pf{pg.Group("PnFBox", "Ｐ＆Ｆ", 208, y, 200, 1), reg};
  pf.Label(nullptr, "Ｐ＆Ｆ", 4, RowY(0), 34);
  pf.Button("ButtonPnFBold", "太線", 40, RowY(0), 36);
  pf.Label(nullptr, "Ｐ＆Ｆﾘﾆｱ", 84, RowY(0), 60);
  pf.Button("ButtonPnFLiniaBold", "太線", 146, RowY(0), 36);
  y += GroupH(1) + 2;

  Lay rc{pg.Group("GroupBoxRecicator", "レシオケーター", 208, y, 200, 1), reg};
  rc.Check("CheckBoxRecicator", "レシオケーター", 4, RowY(0), 120);
  y += GroupH(1) + 2;

  Lay fm{pg.Group("FiveMonthBox", "５月最高値法", 208, y, 200, 2), reg};
  fm.Label(nullptr, "最高値", 4, RowY(0), 40);
  fm.Edit("FiveMonthHigh", 46, RowY(0), 30);
  fm.Label(nullptr, "最安値", 84, RowY(0), 40);
  fm.Edit("FiveMonthLow", 126, RowY(0), 30);
  fm.Button("ButnFiveMonth", "細線", 4, RowY(1), 40);
  y += GroupH(2) + 2;

  Lay hl{pg.Group("MaxHighLowBox", "最高値安値", 208, y, 200, 2), reg};
  hl.Check("CheckHighLowShort", "短期", 4, RowY(0), 50);
  hl.Edit("HighLowShort", 56, RowY(0), 34);
  hl.Label("LabelHighLowShort", "", 94, RowY(0), 64);
  hl.Check("CheckHighLowLong", "長期", 4, RowY(1), 50);
  hl.Edit("HighLowLong", 56, RowY(1), 34);
  hl.Label("LabelHighLowLong", "", 94, RowY(1), 64);
}

// The eight tabs are display presets; the tab position is the preset index used for reading and
// storing the controls on this page.
void TTeisuSetForm::BuildHyoji(QWidget* page) {
  Reg reg = [this](QWidget* w, const char* n) { Add(w, n); };
  TabControl3 = Add(MakeTabBar(page, {"表示１", "表示２", "表示３", "表示４", "表示５", "表示６", "表示７", "表示８"}),
                    "TabControl3");
  connect(TabControl3, &QTabBar::currentChanged, this, [this] { TabControl3Change(); });
  Lay pg{page, reg};
  int y = kTabBar;
  Lay ov{pg.Group("GroupBox2", "チャート表示領域", 4, y, 404, 3), reg};
  ov.Check("CheckBoxBolingr", "ボリンジャーバンド", 4, RowY(0), 130);
  ov.Check("CheckBoxPF", "Ｐ＆Ｆ", 136, RowY(0), 130);
  ov.Check("CheckBoxPFLinia", "Ｐ＆Ｆリニア", 268, RowY(0), 130);
  ov.Check("CheckBoxFiveMonth", "５月最高安値ライン", 4, RowY(1), 130);
  ov.Check("CheckBoxQVZLine", "QVZ移動平均線", 136, RowY(1), 130);
  ov.Check("CheckBoxChanel", "チャネル", 268, RowY(1), 130);
  ov.Check("CheckBoxTenSokoHantenHou", "天底反転法", 4, RowY(2), 130);
  // kept in the form but not offered
  auto* para = ov.Check("CheckBoxParaBolic", "パラボリックライン", 136, RowY(2), 130);
  // Hidden and disabled, but registered like the others, so a lookup by this name still finds a
  // check box.
  para->setVisible(false);
  para->setEnabled(false);
  auto* maxHl = ov.Check("CheckBoxMaxHighLow", "最高値安値", 268, RowY(2), 130);
  maxHl->setVisible(false);
  maxHl->setEnabled(false);
  auto* box4 = ov.Check("CheckBox4", "", 268, RowY(2), 130);
  box4->setVisible(false);
  box4->setEnabled(false);
  y += GroupH(3) + 2;

  Lay ar{pg.Group("GroupBox3", "境界線位置", 4, y, 404, 1), reg};
  ar.Label(nullptr, "上から", 4, RowY(0), 40);
  ar.Edit("EditChartRatio", 46, RowY(0), 32);
  ar.Label(nullptr, "％", 80, RowY(0), 16);
  // Lay has no helper for scroll bars, so this one goes through Named directly to get its place
  // and its registration.
  auto* bar = ar.Named(new QScrollBar(Qt::Horizontal, ar.p), "ScrollBar1", 100, RowY(0), 296, kH);
  bar->setRange(0, 100);
  bar->setPageStep(5);
  // A starting value only. valueChanged is not connected yet, so nothing is stored, and
  // HyojiSetteiDisp later sets the value of the selected preset.
  bar->setValue(100);
  y += GroupH(1) + 2;

  Lay pn{pg.Group("SihyoHyoujiBox", "指標表示・表示幅設定", 4, y, 404, 9), reg};
  // The captions run parallel to TeisuPanes(): entry i here labels pane i there. The two lists
  // must keep the same order, and the loop below needs sixteen panes.
  const char* captions[16] = {"ＲＣＩ",   "ｽﾄｷｬｽﾃｨｯｸ", "乖離率",       "ｴﾈﾙｷﾞｰﾚｼｵ", "ＲＳＩ", "ﾎﾞﾘｳﾑﾚｼｵ",
                              "ﾎﾞﾘﾝｼﾞｬｰ補助線", "RSI ﾎﾞﾘﾝｼﾞｬｰ", "エルダー線", "DMI",   "MACDﾋｽﾄｸﾞﾗﾑ", "MACD",
                              "Ｓ-ＲＯＣ", "ＲＯＣ",   "モメンタム",   "勢力線"};
  const auto& panes = TeisuPanes();
  for (int i = 0; i < 16; ++i) {
    // Fills the left column downwards, then the right one. Pane 9 gets column 1 and row 1, so its
    // check box is at x = 204 and y = 37.
    const int col = i / 8, row = i % 8;
    pn.Check(panes[i].check, captions[i], 4 + col * 200, RowY(row), 120);
    auto* e = pn.Edit(panes[i].edit, 126 + col * 200, RowY(row), 34);
    // Compared as std::string because the names are C strings, and == on those would compare
    // addresses. These two boxes get no hint about the percentages adding up to 100.
    if (std::string(panes[i].edit) != "EditRSIBolinger" && std::string(panes[i].edit) != "EditSeiryoku")
      e->setToolTip(QString::fromUtf8(kPercentHint));
    pn.Label(nullptr, "％", 162 + col * 200, RowY(row), 16);
  }
  // Placed under the percentages of the right column: 326 is 126 + 200.
  auto* ttl = pn.Edit("EditTTL", 326, RowY(8), 34);
  pn.Label(nullptr, "合計", 290, RowY(8), 30)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Output only: HyojiHabaGoukeiDisp writes the sum here after each edit on this page and after a
  // fill.
  ttl->setReadOnly(true);
  ttl->setToolTip(QString::fromUtf8(kPercentHint));
  y += GroupH(9) + 2;

  Lay ap{pg.Group("GroupBox7", "表示適用", 4, y, 404, 1), reg};
  ap.Check("CheckBoxHiAsi", "日足", 4, RowY(0), 56);
  ap.Check("CheckBoxShuAsi", "週足", 64, RowY(0), 56);
  ap.Check("CheckBoxTukiAsi", "月足", 124, RowY(0), 56);
  y += GroupH(1) + 5;
  pg.Button("ButtonHyojiHyojunnSettei", "標準設定", 4, y, 80, 20);
}

void TTeisuSetForm::BuildGamen(QWidget* page) {
  Reg reg = [this](QWidget* w, const char* n) { Add(w, n); };
  Lay pg{page, reg};
  int y = 4;
  Lay cl{pg.Group("GroupBox6", "画面色設定", 4, y, 200, 3), reg};
  const struct { const char *button, *caption, *swatch; } colours[] = {
      {"GamenColorButton", "背景色", "EditGamenColor"},
      {"MojiColorButton", "文字色", "EditMojiColor"},
      {"RosokuColorButton", "ローソク足色指定", "EditRosokuColor"}};
  for (int i = 0; i < 3; ++i) {
    cl.Button(colours[i].button, colours[i].caption, 4, RowY(i), 110);
    // The swatch has no caption and no click handler of its own in the Swatch case: the button
    // beside it opens the colour choice, and the swatch shows the result.
    cl.Colour(colours[i].swatch, "", 118, RowY(i), 40);
  }
  y += GroupH(3) + 2;
  // radios_ is handed over so that the group can be found again by this name.
  pg.Radio("RadioGroupZenGamen", "表示画面", 4, y, 200, {"指標ライン付", "全画面表示"}, 2, 96, radios_);
  y += GroupH(1) + 2;
  pg.Radio("RadioGroupTouhi", "グラフ表示形式", 4, y, 200, {"等差グラフ", "等比自動グラフ", "等比固定グラフ"}, 1, 190,
           radios_);
  y += GroupH(3) + 2;
  Lay mu{pg.Group("GroupBox12", "等比倍率指定", 4, y, 200, 1), reg};
  mu.Label(nullptr, "日足", 4, RowY(0), 26);
  mu.Edit("EditDayBauritu", 31, RowY(0), 36);
  mu.Label(nullptr, "週足", 69, RowY(0), 26);
  mu.Edit("EditWeekBauritu", 96, RowY(0), 36);
  mu.Label(nullptr, "月足", 134, RowY(0), 26);
  mu.Edit("EditMonthBauritu", 160, RowY(0), 36);
  y += GroupH(1) + 2;
  Lay bc{pg.Group("GroupBox1", "表示足数指定", 4, y, 200, 1), reg};
  bc.Label(nullptr, "日足", 4, RowY(0), 26);
  bc.Edit("EditDayAsi", 32, RowY(0), 40);
  bc.Label(nullptr, "週足", 80, RowY(0), 26);
  bc.Edit("EditWeekAsi", 108, RowY(0), 40);
  y += GroupH(1) + 2;
  pg.Radio("RadioGroupRosoku", "ローソク足", 4, y, 200, {"４本値足", "平均足", "終値折線"}, 2, 96, radios_);
  // Three candle styles at two per row make two rows, so the step has to use GroupH(2), the height
  // that Radio worked out for the box.
  y += GroupH(2) + 2;
  pg.Radio("RadioGrouprosokudisp", "ローソク足表示", 4, y, 200, {"太線", "細線"}, 2, 64, radios_);
  y += GroupH(1) + 2;
  pg.Radio("RadioGroupNakanukiSitei", "ローソク足表示指定", 4, y, 200,
           {"モノクロ", "陽線中抜・陰線中抜", "陽線中抜・陰線塗潰", "陽線塗潰・陰線塗潰"}, 1, 190, radios_);

  y = 4;
  pg.Radio("RadioGroup3TenDisp", "３点サイン", 208, y, 200, {"表示", "非表示"}, 2, 64, radios_);
  y += GroupH(1) + 2;
  pg.Radio("RadioGroupVolLine", "出来高棒グラフ", 208, y, 200, {"太線", "細線"}, 2, 64, radios_);
  y += GroupH(1) + 2;
  pg.Radio("RadioGroupVolDisp", "出来高棒グラフ", 208, y, 200, {"資本金発行株数対比", "期間最大比対比"}, 1, 190, radios_);
  y += GroupH(2) + 2;
  Lay sg{pg.Group("GroupBoxChartSyokigamen", "チャート初期画面", 208, y, 200, 1), reg};
  sg.Check("CheckBoxSyokiGamen", "設定画面非適用", 4, RowY(0), 150);
  y += GroupH(1) + 2;
  pg.Radio("KabukaHyojiJun", "株価画面株価表示順", 208, y, 200, {"株価日付順表示", "株価遡及順表示"}, 1, 190, radios_);
  y += GroupH(2) + 2;
  Lay hb{pg.Group("GroupBox8", "銘柄表示", 208, y, 200, 3), reg};
  const struct { const char *label, *box; } hide[] = {{"表示保留銘柄", "CheckBoxHyojiHoryu"},
                                                      {"除外銘柄", "CheckBoxHyoujiJyogai"},
                                                      {"非上場銘柄", "CheckBoxHyojiHijyoujyou"}};
  for (int i = 0; i < 3; ++i) {
    hb.Label(nullptr, hide[i].label, 4, RowY(i), 84);
    hb.Check(hide[i].box, "非表示", 92, RowY(i), 80);
  }
  y += GroupH(3) + 2;
  pg.Radio("RadioGroupIdouHeikin", "移動平均線表示", 208, y, 200, {"太線", "細線"}, 2, 64, radios_);
  y += GroupH(1) + 2;
  pg.Radio("RadioGroupSayaShitei", "立上げ画面指定", 208, y, 200, {"標準画面", "鞘取画面"}, 2, 80, radios_);
  y += GroupH(1) + 5;
  pg.Button("GamenSetteiHyujunnSettei", "標準設定", 208, y, 80, 20);
}

void TTeisuSetForm::BuildKouza(QWidget* page) {
  Reg reg = [this](QWidget* w, const char* n) { Add(w, n); };
  Lay pg{page, reg};
  Lay ko{pg.Group("KouzaMei", "口座名設定", 4, 4, 404, 9), reg};
  ko.Label(nullptr, "フォルダー名：", 4, RowY(0), 76);
  // Filled by FillAll with a shortened path, because a long folder name does not fit into 314
  // pixels.
  ko.Label("LabelKozaDir", "", 82, RowY(0), 314);
  ko.Label(nullptr, "口座名", 64, RowY(1), 100);
  ko.Label(nullptr, "ファイル名", 168, RowY(1), 100);
  const struct { const char *label, *name, *file; } rows[] = {
      {"本口座", "HonKouza", "HonKouzaFile"}, {"Ａ口座", "AKouza", "AKouzaFile"}, {"Ｂ口座", "BKouza", "BKouzaFile"},
      {"Ｃ口座", "Ckouza", "CkouzaFile"},     {"Ｄ口座", "Dkouza", "DkouzaFile"}, {"Ｅ口座", "Ekouza", "EkouzaFile"},
      {"Ｆ口座", "Fkouza", "FkouzaFile"}};
  for (int i = 0; i < 7; ++i) {
    // Rows 0 and 1 hold the folder and the column heads, so the seven accounts take rows 2 to 8 of
    // the nine.
    const int y = RowY(i + 2);
    ko.Label(nullptr, std::to_string(i + 1).c_str(), 4, y, 10);
    ko.Label(nullptr, rows[i].label, 16, y, 46);
    // Both boxes are read-only: name and file change through the dialogs that Bind attaches to
    // their clicks.
    ko.ClickEdit(rows[i].name, 64, y, 100, true);
    ko.ClickEdit(rows[i].file, 168, y, 176, true);
    ko.Label(nullptr, "．ＤＡＴ", 346, y, 50);
  }
  Lay sy{pg.Group("GroupBox9", "証券会社/銀行", 4, 4 + GroupH(9) + 4, 404, 9), reg};
  sy.Label(nullptr, "社名", 52, RowY(0), 100);
  sy.Label(nullptr, "ＵＲＬ （最大半角５０文字）", 158, RowY(0), 200);
  const char* letters[8] = {"Ａ証券", "Ｂ証券", "Ｃ証券", "Ｄ証券", "Ｅ証券", "Ｆ証券", "G証券", "H証券"};
  for (int i = 0; i < 8; ++i) {
    const int y = RowY(i + 1);
    // The names are put together from the row number, SyokenA and Syoken_A_URL for the first row.
    // Bind and FillAll build them the same way, so the pattern has to change in all three places.
    const std::string n = std::string("Syoken") + char('A' + i);
    const std::string u = std::string("Syoken_") + char('A' + i) + "_URL";
    sy.Label(nullptr, letters[i], 4, y, 46);
    sy.ClickEdit(n.c_str(), 52, y, 102, true);
    sy.ClickEdit(u.c_str(), 158, y, 238, true);
  }
}

void TTeisuSetForm::BuildBaibai(QWidget* page) {
  Reg reg = [this](QWidget* w, const char* n) { Add(w, n); };
  Lay pg{page, reg};
  auto buySell = [](Lay& l, int row, const char* buy, const char* sell) {
    l.Label(nullptr, "買線", 4, RowY(row), 26);
    l.Colour(buy, "線色", 32, RowY(row));
    l.Label(nullptr, "売線", 70, RowY(row), 26);
    l.Colour(sell, "線色", 98, RowY(row));
  };
  // The check box is registered but not shown, so a lookup by name still finds it. It shares its
  // row with a visible check box to its left.
  auto hiddenStop = [](Lay& l, const char* name, int row) {
    auto* c = l.Check(name, "ストップ株価表示", 96, RowY(row), 100);
    c->setVisible(false);
  };
  int y = 4;
  Lay ya{pg.Group("GroupBox18", "山谷", 4, y, 200, 5), reg};
  ya.Label(nullptr, "最高値安値を", 4, RowY(0), 72);
  // Not read-only: the value can be typed, and a click can also open a prompt when TeisuPromptFind
  // knows the name.
  ya.ClickEdit("YamataniPrcnt", 78, RowY(0), 30, false);
  ya.Label(nullptr, "％逆行", 110, RowY(0), 40);
  ya.Check("CheckYamataniLineHyoji", "ライン表示", 4, RowY(1), 100);
  ya.Check("CheckYamataniMokuhyoHyoji", "ストップ株価表示", 4, RowY(2), 130);
  ya.Check("CheckYamataniHyoji", "山谷表示", 4, RowY(3), 76);
  ya.Check("CheckYamataniCyokaHyoji", "山谷超過表示", 82, RowY(3), 100);
  buySell(ya, 4, "ClrYamatiniBuy", "ClrYamatiniSell");
  y += GroupH(5) + 2;
  Lay sl{pg.Group("GroupBox10", "ロスカットオーダー", 4, y, 200, 2), reg};
  sl.Check("CheckStopLoss", "ロスカットオーダー表示", 4, RowY(0), 150);
  sl.Label(nullptr, "仕掛株価を", 4, RowY(1), 60);
  sl.ClickEdit("StopLossPrcntEdit", 66, RowY(1), 30, false);
  sl.Label(nullptr, "% 逆行", 98, RowY(1), 44);
  y += GroupH(2) + 2;
  Lay pa{pg.Group("GroupBox19", "パラボリック", 4, y, 200, 1), reg};
  pa.Check("CheckParabolicLineHyoji", "ライン表示", 4, RowY(0), 90);
  hiddenStop(pa, "CheckParabolicMokhyoHyoji", 0);
  y += GroupH(1) + 2;
  Lay ch{pg.Group("GroupBox15", "共通チャネル", 4, y, 200, 1), reg};
  ch.Label(nullptr, "チャネル幅", 4, RowY(0), 58);
  ch.ClickEdit("ChanelPercent", 64, RowY(0), 30, false);
  ch.Label(nullptr, "％", 96, RowY(0), 16);
  y += GroupH(1) + 2;
  Lay bb{pg.Group("GroupBox14", "売買線", 4, y, 200, 3), reg};
  bb.Check("CheckBaiBaiLineHyoji", "表示", 4, RowY(0), 56);
  bb.Check("CheckBoxBaiBaiJitusen", "実線表示", 64, RowY(0), 80);
  bb.Check("CheckBoxBaiBaiTensen", "点線表示", 64, RowY(1), 80);
  buySell(bb, 2, "ClrBaibaiLineBuy", "ClrBaibaiLineSell");

  y = 4;
  // Captures y by reference, so each call places its box below the previous one and moves the
  // column on. The signal-free lambda is used only within this function, where the captured locals
  // are alive.
  auto stopBox = [&](const char* group, const char* title, const char* period, const char* mult, const char* line,
                     const char* hidden, const char* buy, const char* sell) {
    Lay g{pg.Group(group, title, 208, y, 200, 4), reg};
    g.Label(nullptr, "計算期間", 4, RowY(0), 52);
    g.ClickEdit(period, 58, RowY(0), 34, false);
    g.Label(nullptr, "拡大倍率", 4, RowY(1), 52);
    g.ClickEdit(mult, 58, RowY(1), 34, false);
    g.Check(line, "ライン表示", 4, RowY(2), 90);
    hiddenStop(g, hidden, 2);
    buySell(g, 3, buy, sell);
    y += GroupH(4) + 2;
  };
  stopBox("GroupBox20", "セーフティゾーン", "SaftyZoneKikanEdit", "SaftyZoneBairituEdit", "CheckSafetyZoneLineHyoji",
          "CheckSafetyMokhyoHyoji", "ClrSafetyZoneBuy", "ClrSafetyZoneSell");
  stopBox("GroupBox21", "シャンデリア", "ChandelierKikanEdit", "ChandelierBairituEdit", "CheckChandelierLineHyoji",
          "CheckChandelierMokhyoHyoji", "ClrChandelierBuy", "ClrChandelierSell");
  Lay fq{pg.Group("FiveDayQVZ", "5日移動平均８５％法", 208, y, 200, 3), reg};
  fq.Check("FiveDayQvzDisp", "ライン表示", 4, RowY(0), 90);
  fq.Check("FibeDayMokuhyo", "ストップ株価表示", 4, RowY(1), 130);
  buySell(fq, 2, "ClrFiveDayQVZBuy", "ClrFiveDayQVZSell");
  y += GroupH(3) + 5;
  pg.Button("BaiBaiHyojunnSettei", "標準設定", 208, y, 80, 20);
}

// These read-only boxes are changed by clicking. Their names must match kGroupBoxes, which
// supplies the index that belongs to each box.
void TTeisuSetForm::BuildMeigara(QWidget* page) {
  Reg reg = [this](QWidget* w, const char* n) { Add(w, n); };
  Lay pg{page, reg};
  Lay a{pg.Group("GroupBox5", "銘柄 「ABC」", 4, 4, 404, 3), reg};
  const struct { const char *label, *box; } abc[] = {
      {"銘柄 「ＬＡ」", "EditMaigaraA"}, {"銘柄 「ＬB」", "EditMaigaraB"}, {"銘柄 「ＬC」", "EditMaigaraC"}};
  for (int i = 0; i < 3; ++i) {
    a.Label(nullptr, abc[i].label, 4, RowY(i), 140);
    a.ClickEdit(abc[i].box, 150, RowY(i), 180, true);
  }
  Lay l{pg.Group("GroupBox11", "銘柄 「 Ｌ 」", 4, 4 + GroupH(3) + 4, 404, 8), reg};
  const struct { const char *label, *box; } ls[] = {
      {"銘柄 「Ｌ に 」（ＬＩ）", "EditMaigaraLI"}, {"銘柄 「Ｌ ら」（ＬＯ）", "EditMaigaraLO"},
      {"銘柄 「Ｌ せ」（ＬＰ）", "EditMaigaraLP"},  {"銘柄 「Ｌ の」（ＬＫ）", "EditMaigaraLK"},
      {"銘柄 「Ｌ れ」", "EditMaigaraLre"},        {"銘柄 「Ｌ ね」", "EditMaigaraLne"},
      {"銘柄 「Ｌ る」", "EditMaigaraLru"},        {"銘柄 「Ｌ め」", "EditMaigaraLme"}};
  for (int i = 0; i < 8; ++i) {
    l.Label(nullptr, ls[i].label, 4, RowY(i), 140);
    l.ClickEdit(ls[i].box, 150, RowY(i), 180, true);
  }
}

// ---- binding ------------------------------------------------------------------------------------

int TTeisuSetForm::IndexOf(int page) const {
  // Turns a page into the index its controls are stored under: the bar kind on the two indicator
  // pages, the preset on 表示設定. The other pages have one set of values and use 0.
  if (page == PageShihyo1) return TabControl1->currentIndex();
  if (page == PageShihyo2) return TabControl2->currentIndex();
  if (page == PageHyoji) return TabControl3->currentIndex();
  return 0;
}

// Connects one table entry to its widget according to its kind. The handlers react to user
// signals, which setText and setChecked do not emit, so filling a page stores nothing back.
void TTeisuSetForm::BindControl(const TeisuControlDef& def) {
  QWidget* w = Component(def.name);
  // A definition without a widget is skipped, which also means that a misspelt name shows up as a
  // dead control and not as an error.
  if (!w) return;
  // The handlers keep this address, so the definition has to stay in place for as long as the
  // window lives.
  const TeisuControlDef* d = &def;
  switch (def.kind) {
    case TeisuCtlKind::Check: {
      auto* box = qobject_cast<QCheckBox*>(w);
      connect(box, &QCheckBox::clicked, this, [this, d, box](bool on) {
        // Read at the click and not at binding time, because the same box stands for another bar
        // kind or preset after a tab change.
        const int index = IndexOf(d->page);
        // The change goes in first; the caption asked for next then reflects the new state.
        TeisuCheckClick(*d, index, on);
        if (auto cap = TeisuCaptionShown(*d, index)) box->setText(QString::fromStdString(*cap));
        // A tick on this page decides whether its pane counts in the percentage total, so the
        // total is worked out again.
        if (d->page == PageHyoji) HyojiHabaGoukeiDisp();
      });
      break;
    }
    case TeisuCtlKind::Period:
    case TeisuCtlKind::Percent:
    case TeisuCtlKind::Margin: {
      auto* e = qobject_cast<QLineEdit*>(w);
      // textEdited comes with each change the user makes by typing. These half-typed values go to
      // TeisuEditChange, while the finished text is judged separately by TeisuEditFinish.
      connect(e, &QLineEdit::textEdited, this, [this, d, e](const QString& t) {
        ApplyOutcome(e, TeisuEditChange(*d, IndexOf(d->page), t.toStdString()));
        if (d->page == PageHyoji) HyojiHabaGoukeiDisp();
      });
      // Sent on Return or when the box loses the focus, so it may come without any change in the
      // text.
      connect(e, &QLineEdit::editingFinished, this,
              [this, d, e] { ApplyOutcome(e, TeisuEditFinish(*d, IndexOf(d->page), e->text().toStdString())); });
      // Only boxes built as TeisuClickEdit and known to TeisuPromptFind open a prompt; a plain
      // edit box makes the cast give null.
      if (auto* ce = qobject_cast<TeisuClickEdit*>(w); ce && TeisuPromptFind(def.name))
        connect(ce, &TeisuClickEdit::clicked, this, [this, d] { PromptEdit(d->name); });
      break;
    }
    case TeisuCtlKind::Colour:
      connect(qobject_cast<TeisuColorBox*>(w), &TeisuColorBox::clicked, this, [this, d] { ChooseColour(*d); });
      break;
    // Here the widget is the button that opens the choice; the colour is shown in another box,
    // named by def.on.
    case TeisuCtlKind::Swatch:
      connect(qobject_cast<QPushButton*>(w), &QPushButton::clicked, this, [this, d] { ChooseColour(*d); });
      break;
    case TeisuCtlKind::Bold:
    case TeisuCtlKind::Toggle:
    case TeisuCtlKind::Basis:
    case TeisuCtlKind::Parabolic: {
      auto* b = qobject_cast<QPushButton*>(w);
      connect(b, &QPushButton::clicked, this, [this, d, b] {
        // A caption comes back when the button's text should change; with no value the button
        // keeps its text.
        if (auto cap = TeisuButtonClick(*d, IndexOf(d->page))) b->setText(QString::fromStdString(*cap));
      });
      break;
    }
  }
}

// Runs once, after the pages are built. Controls in the definition table get the common handlers,
// and those that need special treatment are connected by hand after that.
void TTeisuSetForm::Bind() {
  for (const TeisuControlDef& def : TeisuControls()) BindControl(def);

  // 表示設定: price-area height
  auto* ratio = C<QLineEdit>("EditChartRatio");
  // Shared by typing and finishing, told apart by the flag. The lambda is copied into both
  // connections, so it outlives this function; it holds only pointers to the form and to the box.
  auto ratioEdit = [this, ratio](bool finished) {
    const TeisuPriceAreaOutcome out = TeisuPriceAreaEdit(ratio->text().toStdString(), finished);
    if (!out.message.empty()) platform::ShowMessage(out.message);
    if (!out.text.empty()) ratio->setText(QString::fromStdString(out.text));
    auto* bar = C<QScrollBar>("ScrollBar1");
    // Moving the bar emits valueChanged, and ScrollBar1Change then writes the position into the
    // box and stores it. Typing that leads to position 40 thus ends with 40 in bar, box and
    // preset. The comparison skips a move that changes nothing.
    if (out.position && bar->value() != *out.position) bar->setValue(*out.position);
  };
  connect(ratio, &QLineEdit::textEdited, this, [ratioEdit] { ratioEdit(false); });
  connect(ratio, &QLineEdit::editingFinished, this, [ratioEdit] { ratioEdit(true); });
  connect(C<QScrollBar>("ScrollBar1"), &QScrollBar::valueChanged, this, [this] { ScrollBar1Change(); });

  // 画面設定
  for (const auto& [name, group] : radios_) {
    // These two groups get no click handler. The start-screen choice stays in its buttons until
    // SayaShiteiItem reads it.
    if (name == "RadioGroupIdouHeikin" || name == "RadioGroupSayaShitei") continue;
    // The handler needs a name of its own, since the loop variables are gone by the time of a
    // click.
    const std::string n = name;
    connect(group, &QButtonGroup::idClicked, this, [this, n](int id) {
      // The group name and the button id together tell TeisuRadioClick what was chosen. The groups
      // are then shown again from the stored state, so side effects on other groups become
      // visible.
      TeisuRadioClick(n, id);
      ScreenRadiosShow(false);  // a candle style also chooses fill and width
    });
  }
  for (int k = 0; k < 3; ++k) {
    auto* e = C<QLineEdit>(kMultiplierBoxes[k]);
    // k is 0 for day, 1 for week and 2 for month, the same order as kMultiplierBoxes.
    connect(e, &QLineEdit::textEdited, this,
            [this, k, e](const QString& t) { ApplyOutcome(e, TeisuMultiplierChange(k, t.toStdString())); });
  }
  const char* counts[2] = {"EditDayAsi", "EditWeekAsi"};
  for (int k = 0; k < 2; ++k) {
    auto* e = C<QLineEdit>(counts[k]);
    connect(e, &QLineEdit::textEdited, this,
            [this, k, e](const QString& t) { ApplyOutcome(e, TeisuBarCountChange(k, t.toStdString())); });
  }
  auto* syoki = C<QCheckBox>("CheckBoxSyokiGamen");
  connect(syoki, &QCheckBox::clicked, this, [syoki](bool on) {
    platform::Status saved;
    // The caption follows the tick only when the call returns true. Whether saving worked comes
    // back separately in `saved` and is reported afterwards.
    if (TeisuSyokiGamenClick(on, saved)) syoki->setText(QString::fromStdString(TeisuSyokiGamenCaption(on)));
    (void)platform::ReportStatus(saved, "Velmora");
  });
  // ScreenRadiosShow does not touch this group, so its first button is chosen here and again by
  // the standard button of this page.
  SetRadio("RadioGroupIdouHeikin", 0);

  // 売買指標: the safety-zone multiplier is edited through its prompt only
  auto* safety = qobject_cast<TeisuClickEdit*>(Component("SaftyZoneBairituEdit"));
  // Typing is blocked because PromptEdit sends the answer for this box through its own check,
  // TeisuSafetyZoneAnswer.
  safety->setReadOnly(true);
  connect(safety, &TeisuClickEdit::clicked, this, [this] { PromptEdit("SaftyZoneBairituEdit"); });

  // standard-settings buttons
  connect(C<QPushButton>("ButtonHyojiHyojunnSettei"), &QPushButton::clicked, this, [this] {
    // The standard values go into the settings first; the tab handler then refills the page from
    // them. The other standard buttons work in the same two steps.
    TeisuHyojiStandard(TabControl3->currentIndex());
    TabControl3Change();
  });
  connect(C<QPushButton>("Shihyo1HyojunnSettei"), &QPushButton::clicked, this, [this] {
    TeisuShihyo1Standard(TabControl1->currentIndex());
    TabControl1Change();
  });
  connect(C<QPushButton>("Shihyo2HyojunnSettei"), &QPushButton::clicked, this, [this] {
    TeisuShihyo2Standard(TabControl2->currentIndex());
    TabControl2Change();
  });
  connect(C<QPushButton>("BaiBaiHyojunnSettei"), &QPushButton::clicked, this, [this] {
    TeisuBaibaiStandard();
    BaibaiShihyoDisp();
  });
  connect(C<QPushButton>("GamenSetteiHyujunnSettei"), &QPushButton::clicked, this, [this, syoki] {
    // The tick is passed as the user left it, so this has to come before setChecked below. A
    // failure is shown as a warning and the display is still brought up to date.
    if (platform::Status st = TeisuGamenStandard(syoki->isChecked()); !st) platform::ShowWarning(st.Text());
    syoki->setChecked(true);
    syoki->setText(QString::fromStdString(TeisuSyokiGamenCaption(true)));
    // Writes the check box, the start screen and the five number boxes from the record. The fixed
    // values below have to follow it, otherwise this call would replace them.
    GamenSetteiDisp();
    SetRadio("RadioGroupSayaShitei", 0);
    SetRadio("RadioGroupIdouHeikin", 0);
    const char* texts[5][2] = {{"EditDayBauritu", "20"},
                               {"EditWeekBauritu", "20"},
                               {"EditMonthBauritu", "10"},
                               {"EditDayAsi", "126"},
                               {"EditWeekAsi", "105"}};
    // setText does not emit textEdited, so the change handlers of these boxes do not run here.
    for (const auto& t : texts) C<QLineEdit>(t[0])->setText(QString::fromUtf8(t[1]));
  });

  // 口座管理
  for (int k = 1; k <= 7; ++k) {
    // Accounts count from 1 while the array counts from 0, so account 1 uses entry 0, HonKouza,
    // and its file box HonKouzaFile.
    auto* nameBox = qobject_cast<TeisuClickEdit*>(Component(kAccountBoxes[k - 1]));
    auto* fileBox = qobject_cast<TeisuClickEdit*>(Component(std::string(kAccountBoxes[k - 1]) + "File"));
    connect(nameBox, &TeisuClickEdit::clicked, this, [k, nameBox, fileBox] {
      // Makes the clicked account the current one before the dialog opens.
      CurAccountNo = static_cast<uint8_t>(k);
      platform::DialogAsker ask;
      const std::string n = KouzaNameSet(ask, static_cast<uint8_t>(k), nameBox->text().toStdString());
      nameBox->setText(QString::fromStdString(n));
      // the account's book now (its default one while its field is empty)
      const std::string book =
          TeisuRec.Kouza[k - 1].KouzaFile.Empty() ? TamaKirokuFolder + TamaDefaultFileName(k) : TamaKozaFileGet(k);
      // Renaming can go along with a different book, so the file box is refreshed too. It shows
      // the last part of the path, since the folder stands above the list.
      fileBox->setText(QString::fromStdString(platform::PathLeaf(book)));
    });
    connect(fileBox, &TeisuClickEdit::clicked, this, [k, nameBox, fileBox] {
      platform::DialogAsker ask;
      // No result means nothing was chosen, and both boxes stay as they are. Otherwise name and
      // file change together, because the account takes both from the chosen book.
      if (auto r = KouzaFileChoose(ask, k)) {
        fileBox->setText(QString::fromStdString(r->file));
        nameBox->setText(QString::fromStdString(r->name));
      }
    });
  }
  for (int i = 0; i < 8; ++i) {
    auto* nameBox = qobject_cast<TeisuClickEdit*>(Component(std::string("Syoken") + char('A' + i)));
    auto* urlBox = qobject_cast<TeisuClickEdit*>(Component(std::string("Syoken_") + char('A' + i) + "_URL"));
    connect(nameBox, &TeisuClickEdit::clicked, this, [i, nameBox] {
      std::string b = nameBox->text().toStdString();
      platform::DialogAsker ask;
      // The dialog works on a copy of the text; the box changes only if the call returns true.
      if (SyokenNameEdit(ask, i, b)) nameBox->setText(QString::fromStdString(b));
    });
    connect(urlBox, &TeisuClickEdit::clicked, this, [this, i, urlBox] {
      std::string b = urlBox->text().toStdString();
      platform::DialogAsker ask;
      if (SyokenUrlEdit(ask, i, b)) urlBox->setText(QString::fromStdString(b));
      // Runs after a refused dialog as well. That does no harm, since the mark depends only on the
      // text now in the box.
      SyokenUrlMark(urlBox);
    });
  }

  // 銘柄リスト
  for (int i = 0; i < 11; ++i) {
    auto* box = qobject_cast<TeisuClickEdit*>(Component(kGroupBoxes[i]));
    connect(box, &TeisuClickEdit::clicked, this, [this, i, box] {
      std::string b = box->text().toStdString();
      platform::DialogAsker ask;
      // The text goes in and may come back changed in b, which is why the box is written before
      // the result is looked at.
      const MeigaraGroupEnd end = MeigaraGroupEdit(ask, i, b);
      box->setText(QString::fromStdString(b));
      // Front is the one result that keeps the settings window open and brings it forward again.
      if (end == MeigaraGroupEnd::Front) {
        raise();
        activateWindow();
        return;
      }
      // Release only schedules the deletion, so this handler, which belongs to the window, may
      // still run to its end.
      Release();
      if (end != MeigaraGroupEnd::ReleaseReload) return;
      // The settings file is read again after the window has been released, so no page of it can
      // show or store the earlier values in between.
      if (platform::Status st = TeisuLoad(TeisuFilePath); !st) platform::ShowWarning(st.Text());
    });
  }
}

// Carries out what an edit function decided. The box, its partners and the user are served first,
// and leaving comes last because it may release the window.
void TTeisuSetForm::ApplyOutcome(QLineEdit* box, const TeisuEditOutcome& out) {
  if (!out.message.empty()) platform::ShowMessage(out.message);
  // No value leaves the box as the user typed it, whereas an empty string clears it.
  if (out.text) box->setText(QString::fromStdString(*out.text));
  // Other boxes that have to follow this one, given by name; names without an edit box are passed
  // over.
  for (const auto& [name, text] : out.partners)
    if (auto* e = C<QLineEdit>(name)) e->setText(QString::fromStdString(text));
  if (out.leave) EscClick();
}

void TTeisuSetForm::ChooseColour(const TeisuControlDef& def) {
  // Opens on the colour chosen last in this window, whichever control it was for. Cancelling
  // changes neither that memory nor the settings.
  const auto chosen = platform::Dialogs().ChooseColor(lastColour_);
  if (!chosen) return;
  lastColour_ = *chosen;
  TeisuColourChosen(def, *chosen);
  // A Swatch definition names the button, so its colour box is found through def.on; a Colour
  // definition names the box itself.
  const char* box = def.kind == TeisuCtlKind::Swatch ? def.on : def.name;
  // Shows the colour read back through TeisuColourShown and not the raw choice, so the box agrees
  // with what was stored.
  if (auto* c = C<TeisuColorBox>(box)) c->SetColour(TeisuColourShown(def));
}

// Asks for a value in an input box and then sends the answer down the same path as typing. Names
// without a prompt or an edit box are ignored.
void TTeisuSetForm::PromptEdit(const std::string& name) {
  const TeisuPromptDef* p = TeisuPromptFind(name);
  auto* e = C<QLineEdit>(name);
  if (!p || !e) return;
  const std::string shown = e->text().toStdString();
  // An empty box offers the prompt's fallback as the starting text.
  const std::string answer = platform::Dialogs().InputBox(p->caption, p->line, shown.empty() ? p->fallback : shown);
  e->setText(QString::fromStdString(answer));
  if (name == "SaftyZoneBairituEdit") {
    ApplyOutcome(e, TeisuSafetyZoneAnswer(answer));
  } else if (const TeisuControlDef* d = TeisuControlFind(name)) {
    // setText has not run the typing handler, so both steps are called here. Index 0 fits because
    // the click boxes are built only on pages without their own tab bar.
    const TeisuEditOutcome changed = TeisuEditChange(*d, 0, answer);
    ApplyOutcome(e, changed);
    // The finishing check is skipped when the first step has already complained, which spares the
    // user a second message about the same answer.
    if (changed.message.empty()) ApplyOutcome(e, TeisuEditFinish(*d, 0, answer));
  }
}

void TTeisuSetForm::SyokenUrlMark(QLineEdit* box) {
  const bool refused = SyokenUrlRefused(box->text().toStdString());
  QPalette p = box->palette();
  // The normal colour is taken from the window's palette, because the box's own palette may still
  // hold the red of an earlier mark.
  p.setColor(QPalette::Text, refused ? Qt::red : palette().color(QPalette::Text));
  box->setPalette(p);
  // Clears the hint as well once the text is accepted; the mark can go both ways on the same box.
  box->setToolTip(refused ? QString::fromUtf8(SyokenUrlNotice) : QString());
}

// ---- fills ------------------------------------------------------------------------------------

void TTeisuSetForm::FillControl(const TeisuControlDef& def, int index) {
  QWidget* w = Component(def.name);
  if (!w) return;
  switch (def.kind) {
    case TeisuCtlKind::Check: {
      auto* box = qobject_cast<QCheckBox*>(w);
      // setChecked emits no clicked signal, so showing the stored value does not store it again.
      box->setChecked(TeisuCheckShown(def, index));
      if (auto cap = TeisuCaptionShown(def, index)) box->setText(QString::fromStdString(*cap));
      break;
    }
    case TeisuCtlKind::Period:
    case TeisuCtlKind::Percent:
    case TeisuCtlKind::Margin:
      // A negative offset means that the control has no field under this index; the box then keeps
      // its text.
      if (TeisuFieldOffset(def, index) >= 0)
        qobject_cast<QLineEdit*>(w)->setText(QString::fromStdString(TeisuEditShown(def, index)));
      break;
    case TeisuCtlKind::Colour:
      qobject_cast<TeisuColorBox*>(w)->SetColour(TeisuColourShown(def));
      break;
    case TeisuCtlKind::Swatch:
      // The definition belongs to a button, so the colour goes to the box named in def.on.
      if (auto* sw = C<TeisuColorBox>(def.on)) sw->SetColour(TeisuColourShown(def));
      break;
    // The button kinds Bold, Toggle, Basis and Parabolic, where the stored state shows only in the
    // caption.
    default:
      if (auto cap = TeisuCaptionShown(def, index)) qobject_cast<QPushButton*>(w)->setText(QString::fromStdString(*cap));
      break;
  }
}

// Refills the controls of one page from the settings under its current tab. Controls outside the
// definition table have to be filled by the caller.
void TTeisuSetForm::FillPage(int page) {
  const int index = IndexOf(page);
  for (const TeisuControlDef& def : TeisuControls())
    if (def.page == page) FillControl(def, index);
}

void TTeisuSetForm::FillLabels(int page, int tab) {
  for (const char* name : TeisuTabLabelNames(page))
    if (auto* l = C<QLabel>(name)) {
      // A label without text for this tab is emptied, otherwise it would keep the text of the tab
      // shown before.
      const char* t = TeisuTabLabel(name, tab);
      l->setText(QString::fromUtf8(t ? t : ""));
    }
}

// The yearly tab offers just the 短期 average. The function sets both states in full, so it works
// whichever tab the user comes from.
void TTeisuSetForm::Shihyo1Layout(int tab) {
  const bool year = tab == 3;
  // One row gives GroupH(1) = 19 + 18 + 3 = 40 for the yearly tab, against 148 for the seven rows
  // of the others.
  C<QGroupBox>("MVABox")->resize(404, year ? GroupH(1) : GroupH(7));
  for (int r = 0; r < 6; ++r) {
    const MvaRow& row = kMvaRows[r];
    for (const char* n : {row.check, row.edit, row.label, row.ema, row.basis, row.up, row.down, row.thick}) {
      QWidget* w = Component(n);
      w->setVisible(!year || r == 1);
      // The remaining row moves up to the top of the smaller box. On the other tabs each row goes
      // back to its own place, which undoes the move.
      w->move(w->x(), year ? RowY(0) : RowY(r));
    }
  }
  for (const char* n : kVolRow) Component(n)->setVisible(!year);
  for (const char* n : kOscBoxes) Component(n)->setVisible(!year);
}

void TTeisuSetForm::TabControl1Change() {
  // Remembers the page for the next opening. FillAll calls this function too, so the value changes
  // even when another page is in front.
  TeisuSetPage = PageShihyo1;
  const int tab = TabControl1->currentIndex();
  FillPage(PageShihyo1);
  Shihyo1Layout(tab);
  FillLabels(PageShihyo1, tab);
}

void TTeisuSetForm::TabControl2Change() {
  FillPage(PageShihyo2);
  // These check boxes sit on 売買指標 and are brought up to date here as well. The lookup result is
  // used directly, so the names have to be in the definition table.
  for (const char* n : {"CheckBaiBaiLineHyoji", "CheckBoxBaiBaiJitusen", "CheckBoxBaiBaiTensen", "FiveDayQvzDisp"})
    FillControl(*TeisuControlFind(n), 0);
  FillLabels(PageShihyo2, TabControl2->currentIndex());
}

void TTeisuSetForm::TabControl3Change() {
  // The preset has to be selected before the page is shown, so that settings and display speak of
  // the same one.
  TeisuPresetSelect(TabControl3->currentIndex());
  HyojiSetteiDisp();
}

void TTeisuSetForm::HyojiSetteiDisp() {
  FillPage(PageHyoji);
  const int p = TabControl3->currentIndex();
  // The price area's share of the height in percent, kept per preset; 60 is used when the bar has
  // no selected tab.
  const int area = p >= 0 ? TeisuRec.KabukaAreaPct[p] : 60;
  C<QLineEdit>("EditChartRatio")->setText(QString::number(area));
  {
    // Without the blocker setValue would run ScrollBar1Change, and a mere display would write the
    // value back into the preset.
    QSignalBlocker block(C<QScrollBar>("ScrollBar1"));
    C<QScrollBar>("ScrollBar1")->setValue(area);
  }
  // Has to come after FillPage, since it adds up what the boxes now contain.
  HyojiHabaGoukeiDisp();
}

// Works from the widgets and not from the record, so a number still being typed counts at once.
// Each pane contributes its tick and its text, and TeisuPaneTotal turns them into the sum.
void TTeisuSetForm::HyojiHabaGoukeiDisp() {
  std::vector<std::pair<bool, std::string>> panes;
  for (const TeisuPane& p : TeisuPanes())
    panes.push_back({C<QCheckBox>(p.check)->isChecked(), C<QLineEdit>(p.edit)->text().toStdString()});
  C<QLineEdit>("EditTTL")->setText(QString::number(TeisuPaneTotal(panes)));
}

void TTeisuSetForm::ScrollBar1Change() {
  const int pos = C<QScrollBar>("ScrollBar1")->value();
  // setText does not emit textEdited, so writing the box does not move the bar again and no loop
  // arises.
  C<QLineEdit>("EditChartRatio")->setText(QString::number(pos));
  TeisuPriceAreaSet(TabControl3->currentIndex(), pos);
}

// Does nothing for an unknown group, a negative item or an id without a button, so the present
// choice then stays. idClicked is not emitted, and the choice is shown without being stored.
void TTeisuSetForm::SetRadio(const char* group, int item) {
  auto it = radios_.find(group);
  if (it == radios_.end() || item < 0) return;
  if (QAbstractButton* b = it->second->button(item)) b->setChecked(true);
}

// Returns -1 both for an unknown group and for a group in which no button is chosen.
int TTeisuSetForm::Radio(const char* group) const {
  auto it = radios_.find(group);
  return it == radios_.end() ? -1 : it->second->checkedId();
}

// Shows the radio groups from the stored state. The radio handler passes false, because a full
// refresh would throw away a start screen the user has picked but not yet registered.
void TTeisuSetForm::ScreenRadiosShow(bool withStartScreen) {
  const TeisuScreenItems s = TeisuScreenFill();
  SetRadio("RadioGroupZenGamen", s.zenGamen);
  SetRadio("RadioGroupTouhi", s.touhi);
  SetRadio("RadioGroupRosoku", s.rosoku);
  SetRadio("RadioGrouprosokudisp", s.rosokuDisp);
  SetRadio("RadioGroupNakanukiSitei", s.nakanuki);
  SetRadio("RadioGroup3TenDisp", s.santen);
  SetRadio("RadioGroupVolLine", s.volLine);
  SetRadio("RadioGroupVolDisp", s.volDisp);
  SetRadio("KabukaHyojiJun", s.hyojiJun);
  // the start screen is stored by F1登録 only: a choice not yet stored stays
  if (withStartScreen) SetRadio("RadioGroupSayaShitei", s.sayaShitei);
}

void TTeisuSetForm::GamenSetteiDisp() {
  FillPage(PageGamen);
  // A full fill, so the start screen is taken from the stored state as well.
  ScreenRadiosShow(true);
  for (int k = 0; k < 3; ++k)
    C<QLineEdit>(kMultiplierBoxes[k])->setText(QString::fromStdString(TeisuMultiplierText(TeisuRec.TouhiBairitu[k])));
  C<QLineEdit>("EditDayAsi")->setText(QString::number(TeisuRec.DayAsiCount));
  C<QLineEdit>("EditWeekAsi")->setText(QString::number(TeisuRec.WeekAsiCount));
  // The tick is the bit of value 128 in RosokuFlags, which shares the field with other flags: 130
  // & 128 is 128 and ticks the box, while 2 & 128 is 0 and clears it.
  const bool syoki = (TeisuRec.RosokuFlags & 128) != 0;
  auto* box = C<QCheckBox>("CheckBoxSyokiGamen");
  box->setChecked(syoki);
  box->setText(QString::fromStdString(TeisuSyokiGamenCaption(syoki)));
  // Ends the hold on chart drawing that FillAll sets at its start. The standard button also gets
  // here, without a hold set beforehand.
  TeisuChartDrawHold(false);
}

void TTeisuSetForm::BaibaiShihyoDisp() {
  FillPage(PageBaibai);
  // This box is filled by hand after the table fill, matching its separate path through
  // PromptEdit.
  C<QLineEdit>("SaftyZoneBairituEdit")->setText(QString::fromStdString(TeisuSafetyZoneText()));
}

void TTeisuSetForm::KouzaNameLoadAll() {
  platform::Status st;
  const std::vector<std::string> names = KouzaNamesLoad(st);
  // Expects seven names even when loading failed; the boxes are filled first and the warning
  // follows.
  for (int k = 0; k < 7; ++k) C<QLineEdit>(kAccountBoxes[k])->setText(QString::fromStdString(names[k]));
  if (!st) platform::ShowWarning(st.Text());
}

// ---- opening and leaving ------------------------------------------------------------------------

void TTeisuSetForm::FormCreate() {
  // Holds chart drawing back while the window is set up; GamenSetteiDisp lifts the hold during the
  // fill.
  TeisuChartDrawHold(true);
  const QSize scr = platform::WorkArea().size();
  const TeisuBounds b = TeisuFormBounds(scr.width(), scr.height());
  platform::PlaceKept(this, QRect(b.left, b.top, b.width, b.height));
  // Starts right under the menu bar, which is 18 high and has the same width of 421.
  PageControl1->setGeometry(0, 18, 421, 576);
  {
    // Keeps PageControl1Change from filling a page that FillAll is about to fill anyway.
    QSignalBlocker block(PageControl1);
    // A remembered page outside 1 to 7 falls back to 表示設定. This must come before FillAll, because
    // TabControl1Change in there overwrites TeisuSetPage.
    ShowPage(TeisuSetPage >= 1 && TeisuSetPage <= 7 ? int(TeisuSetPage) : int(PageHyoji));
  }
  FillAll();
}

// Brings every page in line with the record in hand. It runs at construction and again after the
// data folder has changed, so it must not assume that the controls are empty.
void TTeisuSetForm::FillAll() {
  TeisuChartDrawHold(true);
  // Selects a tab without running its handler. The callers then call the handler themselves, so
  // the page is filled exactly once, even when the tab was already the current one. A negative tab
  // leaves the selection alone.
  auto select = [](QTabBar* bar, int tab) {
    QSignalBlocker block(bar);
    if (tab >= 0) bar->setCurrentIndex(tab);
  };
  select(TabControl1, TeisuAshiTab(4));
  TabControl1Change();
  select(TabControl2, TeisuAshiTab(3));
  TabControl2Change();
  select(TabControl3, TeisuPresetTab());
  TabControl3Change();
  GamenSetteiDisp();

  // 口座管理: the book folder and the book files' names
  auto* dir = C<QLabel>("LabelKozaDir");
  const QString folder = QString::fromStdString(TamaKirokuFolder);
  // Shortened in the middle, so the start and the end of the path stay readable; the tooltip holds
  // the full folder.
  dir->setText(dir->fontMetrics().elidedText(folder, Qt::ElideMiddle, dir->width()));
  dir->setToolTip(folder);
  // Row k belongs to account k + 1, in the order of kAccountBoxes; seven rows are needed.
  const std::vector<KouzaBoxes> rows = KouzaCreateFill();
  for (int k = 0; k < 7; ++k) {
    C<QLineEdit>(std::string(kAccountBoxes[k]) + "File")->setText(QString::fromStdString(rows[k].file));
    C<QLineEdit>(kAccountBoxes[k])->setText(QString::fromStdString(rows[k].name));
  }
  for (int i = 0; i < 8; ++i) {
    C<QLineEdit>(std::string("Syoken") + char('A' + i))->setText(QString::fromStdString(TeisuRec.SyokenName[i].Get()));
    auto* url = C<QLineEdit>(std::string("Syoken_") + char('A' + i) + "_URL");
    url->setText(QString::fromStdString(TeisuRec.SyokenUrl[i].Get()));
    // The mark depends on the text, so it has to follow setText.
    SyokenUrlMark(url);
  }
  BaibaiShihyoDisp();
  for (int i = 0; i < 11; ++i)
    C<QLineEdit>(kGroupBoxes[i])->setText(QString::fromStdString(TeisuRec.MeigaraGroupName[i].Get()));
}

// Places the window again whenever it is shown, since the work area may have changed since it was
// created.
void TTeisuSetForm::FormShow() {
  const QSize scr = platform::WorkArea().size();
  const TeisuBounds b = TeisuFormBounds(scr.width(), scr.height());
  platform::PlaceKept(this, QRect(b.left, b.top, b.width, b.height));
}

void TTeisuSetForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  FormShow();
}

void TTeisuSetForm::PageControl1Change() {
  const int t = PageControl1->currentIndex();
  // Without a current tab the index is -1, which would read outside kPageOfTab.
  if (t < 0 || t > 6) return;
  TeisuSetPage = static_cast<uint8_t>(kPageOfTab[t]);
  // Only these three pages are read again on turning to them. The others keep what FillAll or
  // their own handlers last showed.
  if (TeisuSetPage == PageShihyo1) TabControl1Change();
  else if (TeisuSetPage == PageShihyo2) TabControl2Change();
  else if (TeisuSetPage == PageKouza) KouzaNameLoadAll();
}

void TTeisuSetForm::TeisuTourokuClick() {
  // leaving_ blocks a second start while the first is still at work, for instance while a message
  // is open; released_ blocks calls after the window has been given up.
  if (released_ || leaving_) return;
  leaving_ = true;
  // The leading :: picks the free function, because the plain name means the menu action of this
  // class. After a failure the flag is taken back so the user can try again.
  if (!platform::ReportStatus(::TeisuTouroku(*this))) leaving_ = false;
}

// The window can always be left. The settings file the start could not read
// and the user kept is not written: leaving says so and saves nothing. A save
// that fails asks whether to leave without it.
void TTeisuSetForm::EscClick() {
  // Several paths end here: the menu, the Esc key, the close button and an edit outcome. The flag
  // lets one of them through, even if another arrives while a question is open.
  if (released_ || leaving_) return;
  leaving_ = true;
  if (TeisuSaveSkipped()) {
    platform::ShowMessage("設定ファイルを読めなかったため、設定は保存しません。", "定数設定");
    platform::ReportStatus(TeisuEscape(*this, false));
    return;
  }
  // Leaves with saving. Success needs nothing more here; otherwise the status text becomes part of
  // the question below.
  const platform::Status st = TeisuEscape(*this);
  if (st) return;
  if (platform::AskYesNo(st.Text() + "\r\r設定を保存せずに閉じますか？", "定数設定")) {
    platform::ReportStatus(TeisuEscape(*this, false));
    return;
  }
  // The user chose to stay, so leaving has to be possible again.
  leaving_ = false;
}

namespace {
// The windows a change of folder shows again (the title screen a spread
// chart closed at the change goes down to) reach the screen only after the
// change is done: the window system maps them then, over the settings
// window, and hands them the keyboard. While they come up, the settings
// window the user is on comes back in front of them with the keyboard each
// time one of them is put on the screen or given the keyboard; until the
// user types or clicks, or they have had the time to come up.
class FrontOverShown : public QObject {
 public:
  // The front window is the parent, so this watcher cannot outlive it. The shown windows are held
  // through QPointer, because they may be closed during the wait.
  FrontOverShown(QWidget* front, const std::vector<QWidget*>& shown) : QObject(front), front_(front) {
    for (QWidget* w : shown) watched_.emplace_back(w);
    // Installed on the application, since the events of interest go to other windows; Qt drops the
    // filter when this object is deleted.
    qApp->installEventFilter(this);
    QTimer::singleShot(kComingUpMs, this, [this] { deleteLater(); });
  }

 protected:
  // Watches without holding anything back: it returns false on each path, so the events reach
  // their targets.
  bool eventFilter(QObject* o, QEvent* e) override {
    const QEvent::Type t = e->type();
    // spontaneous() is true for events that come from the window system, so keys or clicks sent by
    // code do not end the watch.
    if (e->spontaneous() && (t == QEvent::KeyPress || t == QEvent::MouseButtonPress)) {
      deleteLater();  // the user goes on from here
      return false;
    }
    // isWindowType makes the cast to QWindow valid. The isExposed test is needed because Qt also
    // sends Expose when a window stops being visible.
    const bool exposed = t == QEvent::Expose && o->isWindowType() && static_cast<QWindow*>(o)->isExposed();
    if ((exposed || t == QEvent::WindowActivate) && Watched(o) && !pending_) {
      // Several events close together lead to one return to the front, since the flag stays set
      // until the timer has run.
      pending_ = true;
      // after the window system has done with the window shown
      QTimer::singleShot(0, this, [this] {
        // Cleared before the window is brought forward, so that an event caused by this step can
        // start another round.
        pending_ = false;
        // The keyboard is taken back only if another window has it; if the front window is already
        // active, raising it is enough.
        if (front_ && front_->isVisible() && QApplication::activeWindow() != front_) platform::GiveKeyboard(front_);
        else if (front_ && front_->isVisible()) front_->raise();
      });
    }
    return false;
  }

 private:
  bool Watched(QObject* o) const {
    // Expose goes to the QWindow and WindowActivate also to the widget, so both the widget and its
    // window handle count as a match.
    for (const QPointer<QWidget>& w : watched_)
      if (w && (o == w || o == w->windowHandle())) return true;
    return false;
  }
  // In milliseconds: after three seconds the watch ends by itself.
  static constexpr int kComingUpMs = 3000;
  QPointer<QWidget> front_;
  std::vector<QPointer<QWidget>> watched_;
  bool pending_ = false;
};

// A snapshot. DirSetteiClick takes one before the folder change and one after it, and the
// difference tells which windows the change brought up.
std::vector<QWidget*> ShownWindows() {
  std::vector<QWidget*> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (platform::IsShownWindow(w)) shown.push_back(w);
  return shown;
}
}  // namespace

void TTeisuSetForm::DirSetteiClick() {
  TeisuDialogFolder = DataFolder;
  // A copy is needed because the call below can change DataFolder, and the comparison afterwards
  // decides whether the pages are filled again.
  const std::string before = DataFolder;
  const std::vector<QWidget*> shownBefore = ShownWindows();
  const platform::Status st =
      TeisuDirSettei(platform::Dialogs().OpenFileName(TeisuDirCaption, DataFolder, TeisuDirFilter), SayaShiteiItem());
  // the record in hand is now the new folder's settings: every page shows it
  if (DataFolder != before && !released_) FillAll();
  // Reported after the refill, so a message appears over pages that already show the settings now
  // in force.
  platform::ReportStatus(st);
  // the user goes on where they were: here, with the keyboard (the windows
  // the change closed handed it to the ones below them), in front of the
  // windows the change showed
  if (!released_ && isVisible()) {
    // Skipped when the window has been released or hidden during the change, because the keyboard
    // then belongs elsewhere.
    platform::GiveKeyboard(this);
    std::vector<QWidget*> showing;
    for (QWidget* w : ShownWindows())
      if (w != this && std::find(shownBefore.begin(), shownBefore.end(), w) == shownBefore.end()) showing.push_back(w);
    // Needs no owner here: it is a child of this window and deletes itself on user input or when
    // its time is up.
    if (!showing.empty()) new FrontOverShown(this, showing);
  }
}

void TTeisuSetForm::HelpClick() {
  platform::DialogAsker ask;
  TeisuHelp(ask);
}

// The same rule as in eventFilter, for callers that already have the key code and know whether the
// user is typing.
void TTeisuSetForm::FormKeyDown(int vk, bool typing) {
  if (TeisuKeyLeaves(vk, typing)) EscClick();
}

bool TTeisuSetForm::eventFilter(QObject* obj, QEvent* e) {
  if (e->type() == QEvent::KeyPress && !released_ && platform::KeyForWindow(obj, e)) {
    // Seen once, by the widget the key was typed into (or the window when no
    // control has the focus), before that widget acts on it.
    QWidget* focus = QApplication::focusWidget();
    // A key press that a control does not use travels on to its parents, and the filter sits on
    // those too. This test accepts it at the focused widget, or at the window itself if the focus
    // is nowhere inside it, so one press is handled once.
    const bool first = obj == focus || (obj == this && (!focus || focus->window() != this));
    if (first) {
      auto* edit = qobject_cast<QLineEdit*>(obj);
      const int vk = platform::QtKeyToVk(*static_cast<QKeyEvent*>(e));
      // Only an edit box that accepts text counts as typing. A read-only box, such as those that
      // open a dialog, is treated like other controls.
      if (TeisuKeyLeaves(vk, edit && !edit->isReadOnly())) {
        EscClick();
        // Swallows the key so that the control does not act on it after the window has begun to
        // leave.
        return true;
      }
    }
  }
  return QWidget::eventFilter(obj, e);
}

// The close button goes through EscClick like the other ways out. The event is accepted only if
// that released the window, so a user who decides to stay keeps it open.
void TTeisuSetForm::closeEvent(QCloseEvent* e) {
  if (!released_) EscClick();
  if (released_) e->accept();
  else e->ignore();
}

// The page number of the current tab, or 0 when there is none.
int TTeisuSetForm::ActivePage() {
  const int t = PageControl1->currentIndex();
  return t >= 0 && t < 7 ? kPageOfTab[t] : 0;
}

std::string TTeisuSetForm::TotalText() { return C<QLineEdit>("EditTTL")->text().toStdString(); }

bool TTeisuSetForm::AshiBoxTicked(int kind) {
  const char* boxes[3] = {"CheckBoxHiAsi", "CheckBoxShuAsi", "CheckBoxTukiAsi"};
  // kind is 0 for day, 1 for week and 2 for month; other values give false before the array is
  // read.
  return kind >= 0 && kind < 3 && C<QCheckBox>(boxes[kind])->isChecked();
}

// The id of the chosen start screen, or -1 if no button is chosen. It reads the buttons, so it
// includes a choice that has not been stored.
int TTeisuSetForm::SayaShiteiItem() { return Radio("RadioGroupSayaShitei"); }

bool TTeisuSetForm::SyokiGamenTicked() { return C<QCheckBox>("CheckBoxSyokiGamen")->isChecked(); }

TeisuBounds TTeisuSetForm::Bounds() {
  const QRect kept = platform::KeptBounds(this);
  // y comes before x here, because TeisuBounds starts with the top edge, unlike the QRect built in
  // FormShow, which starts with the left.
  return TeisuBounds{kept.y(), kept.x(), kept.width(), kept.height()};
}

// Gives the window up. The flag is set first, so handlers that run from here on do nothing more.
// Deletion is left to the event loop because the callers are often this window's own handlers,
// still on the stack.
void TTeisuSetForm::Release() {
  released_ = true;
  hide();
  deleteLater();
  // Cleared at once, so that TeisuSetFormShow can create a new window while this one is waiting to
  // be deleted.
  if (TeisuSetForm == this) TeisuSetForm = nullptr;
}

// Opens the window or brings the existing one forward. The constructor stores the new object in
// TeisuSetForm, so the pointer is set when show is called. An existing window is placed again but
// its pages are not refilled here.
void TeisuSetFormShow() {
  if (!TeisuSetForm) new TTeisuSetForm;
  TeisuSetForm->show();
  TeisuSetForm->raise();
  TeisuSetForm->activateWindow();
}

// Hands the openers to the navigator, so other parts can reach the settings by identifier. It has
// to run before such a request is made.
void RegisterSettingsWindows() {
  nav::Register(nav::TeisuSetForm, TeisuSetFormShow);
  nav::Register(nav::TeisuSetTamaChoOpener, [] { TeisuSetOpenerApply(TeisuOpenerKind::TamaCho); });
  // Lets others ask for an account name with the same dialog as the boxes on 口座管理. It makes its
  // own asker and does not touch the settings window.
  nav::Register(nav::KouzaNameAsk, [](uint8_t account, const std::string& current) {
    platform::DialogAsker ask;
    return KouzaNameSet(ask, account, current);
  });
}
