/*
 * Builds a clickable keyboard map with three pages of keys, one for plain keys and one each for
 * Shift and Ctrl. The constructor lays the buttons out from KeyMapButtons() and connects each
 * click to a chart action, a page change or the closing of the window. Typed keys arrive in
 * keyPressEvent, which flips pages itself or passes them to KeyWindowKey. The open window is
 * tracked in KeyRefAlfabt, which the open and release functions test, and its bounds are stored as
 * it closes. KeyRefWindowsInstall puts these functions into KeyRefWindowLink for callers
 * elsewhere.
 */
#include "lists/ui/KeyBdAlfForm.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "chart/ChartDraw.h"
#include "chart/ChartKey.h"
#include "lists/KeyBdAlf.h"
#include "lists/KeyBdNb.h"
#include "lists/KeyPrefix.h"
#include "lists/ui/KeyBdNbForm.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/Keys.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/WindowPlace.h"

// The constructor sets this pointer, and QPointer turns null by itself when the window is
// destroyed, so a null test tells whether one is open.
QPointer<TKeyRefAlfabt> KeyRefAlfabt;

namespace {
// At a change of data folder. A key window: nothing of a folder.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TKeyRefAlfabt>()};
}  // namespace

namespace {
int ScreenWidth() {
  if (auto* s = QGuiApplication::primaryScreen()) return s->size().width();
  return 1920;
}
// The names serve both as object names and as the keys of pages_, so the literals passed to Page()
// must match them.
const char* PageName(KeyMapPage p) {
  switch (p) {
    case KeyMapPage::Normal: return "GroupBoxNrmal";
    case KeyMapPage::Shift: return "GroupBoxShift";
    case KeyMapPage::Ctrl: return "GroupBoxCntrl";
  }
  return "";
}
// Buttons that keep a pressed state (speed buttons).
bool Checkable(const std::string& name) { return name.find("SpdBtn") != std::string::npos; }
bool Arrow(const std::string& key) { return key == "↑" || key == "↓" || key == "←" || key == "→"; }
}  // namespace

TKeyRefAlfabt::TKeyRefAlfabt() {
  setObjectName("KeyRefAlfabt");
  // close() also deletes the window, so nobody has to own the object made in
  // KeyRefAlfabtOpenWindow.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowTitle("xxxxxxxxxxx");
  QFont f(QString::fromUtf8("ＭＳ Ｐゴシック"));
  f.setPixelSize(12);
  setFont(f);

  // One column width for every key: the widest caption or key name of all
  // three pages (60 px or more); the pages and the window follow from it.
  const QFontMetrics fm(font());
  int cw = 60;
  for (const auto& b : KeyMapButtons()) {
    cw = std::max(cw, fm.horizontalAdvance(QString::fromStdString(b.caption)) + 10);
    cw = std::max(cw, fm.horizontalAdvance(QString::fromStdString(b.key)) + 4);
  }
  for (const char* caption : {"ＳＨＩＦＴ", "ＣNＴＲＬ"}) cw = std::max(cw, fm.horizontalAdvance(QString::fromUtf8(caption)) + 10);
  const int col = cw + 2;
  const int arrowWidth = std::max(70, cw + 10);
  // The page buttons reach column 7, which ends before 30 + 8 * col. With cw = 60, col is 62,
  // arrowWidth 70 and arrowLeft 532; the arrows then need 826 px against 784 for twelve columns,
  // so pageWidth is 826.
  const int arrowLeft = 30 + 8 * col + 6;  // right of the last row's page buttons
  const int pageWidth = std::max(30 + 12 * col + 10, arrowLeft + 4 * (arrowWidth + 2) + 6);

  const struct {
    KeyMapPage page;
    const char* caption;
  } pages[] = {{KeyMapPage::Normal, "ノーマルＫＥＹ"},
               {KeyMapPage::Shift, "ＳＨＩＦＴ＋ＫＥＹ"},
               {KeyMapPage::Ctrl, "ＣＮＴＲＬ+ＫＥＹ"}};
  for (const auto& p : pages) {
    auto* box = new QGroupBox(QString::fromUtf8(p.caption), this);
    box->setObjectName(PageName(p.page));
    // The three pages lie on the same spot; ShowPage decides which one is seen.
    box->setGeometry(5, 5, pageWidth, 200);
    pages_[PageName(p.page)] = box;
    // The arrow keys in their four small boxes at the lower right.
    const char* arrowBoxes[] = {"↑矢印", "←矢印", "↓矢印", "→矢印"};
    std::map<std::string, QGroupBox*> arrows;
    for (int i = 0; i < 4; ++i) {
      auto* a = new QGroupBox(QString::fromUtf8(arrowBoxes[i]), box);
      a->setGeometry(arrowLeft + (arrowWidth + 2) * i, 150, arrowWidth, 48);
      // An arrow takes three bytes in UTF-8, so the first three bytes of the title equal the key
      // text looked up below.
      arrows[std::string(arrowBoxes[i]).substr(0, 3)] = a;
    }
    // Counts only this page's keys outside the arrow boxes, so the arrows leave no gap in the
    // grid.
    int k = 0;
    for (const auto& b : KeyMapButtons()) {
      if (b.page != p.page) continue;
      QWidget* parent = box;
      int x = 0, y = 0;
      if (Arrow(b.key)) {
        parent = arrows[b.key];
        x = 5;
        y = 22;
      } else {
        // Twelve keys to a row: k = 13 gives column 1 of the second row, x = 30 + col and y = 60.
        x = 30 + col * (k % 12);
        y = 26 + 34 * (k / 12);
        ++k;
      }
      if (!b.key.empty() && !Arrow(b.key)) {
        auto* label = new QLabel(QString::fromStdString(b.key), parent);
        label->setGeometry(x, y - 13, cw, 13);
      }
      auto* button = new QPushButton(QString::fromStdString(b.caption), parent);
      button->setObjectName(QString::fromStdString(b.name));
      button->setGeometry(x, y, cw, 20);
      // Without focus on the buttons, typed keys keep going to the window's keyPressEvent, even
      // after a click.
      button->setFocusPolicy(Qt::NoFocus);
      button->setCheckable(Checkable(b.name));
      buttons_[b.name] = button;
      if (b.name == "Button1" || b.name == "ButtonShiftEnd" || b.name == "ButtonCtrlEnd") {
        connect(button, &QPushButton::clicked, this, [] { KeyRefAlfabtReleaseWindow(); });
      } else if (b.name == "ButtonNiniLineColor") {
        connect(button, &QPushButton::clicked, this, [this] {
          const platform::Color c = NiniLineColorStep();
          // The colour holds red in its lowest byte while the style wants red first: 0xFF8000
          // becomes #0080ff.
          const QString style = QString("color: #%1%2%3")
                                    .arg(c & 0xFF, 2, 16, QChar('0'))
                                    .arg((c >> 8) & 0xFF, 2, 16, QChar('0'))
                                    .arg((c >> 16) & 0xFF, 2, 16, QChar('0'));
          for (const char* n : {"ButtonNiniLineColor", "FreeLineSpdBtn"})
            if (auto* w = Button(n)) w->setStyleSheet(style);
        });
      } else if (b.action) {
        // a key of the chart: run as the chart runs its keys, on the stock it shows
        connect(button, &QPushButton::clicked, this, [action = b.action] {
          ChartCommandDo([action] {
            action();
            return platform::Status();
          });
        });
      }
    }
    // The page buttons, in the last row.
    // x: the column of the key row the button stands in
    auto pageButton = [&](const char* name, const char* caption, int column, std::function<void()> go) {
      auto* button = new QPushButton(QString::fromUtf8(caption), box);
      button->setObjectName(name);
      // y = 162 is the fifth key row (26 + 34 * 4), so a key with k = 48 would land on the button
      // in column 0.
      button->setGeometry(30 + col * column, 162, cw, 20);
      button->setFocusPolicy(Qt::NoFocus);
      buttons_[name] = button;
      connect(button, &QPushButton::clicked, this, go);
    };
    // The page is looked up at the click, not here, because later pages don't exist yet while this
    // one is being built.
    auto toShift = [this] {
      ShiftHeld = 1;
      ShowPage(Page("GroupBoxShift"));
    };
    auto toCtrl = [this] {
      CtrlHeld = 1;
      ShowPage(Page("GroupBoxCntrl"));
    };
    auto shiftToNormal = [this] {
      ShiftHeld = 1;
      ShowPage(Page("GroupBoxNrmal"));
    };
    auto ctrlToNormal = [this] {
      CtrlHeld = 1;
      ShowPage(Page("GroupBoxNrmal"));
    };
    if (p.page == KeyMapPage::Normal) {
      pageButton("ButtonNrmlToShift", "ＳＨＩＦＴ", 0, toShift);
      pageButton("ButtonNrmlToShift2", "ＳＨＩＦＴ", 6, toShift);
      pageButton("ButtonNrmlToCntrl", "ＣNＴＲＬ", 1, toCtrl);
      pageButton("ButtonNrmlToCntrl2", "ＣNＴＲＬ", 7, toCtrl);
    } else if (p.page == KeyMapPage::Shift) {
      pageButton("ButtonShiftToNormal", "ＳＨＩＦＴ", 0, shiftToNormal);
      pageButton("ButtonShiftToNormal2", "ＳＨＩＦＴ", 6, shiftToNormal);
      pageButton("ButtonShiftToCntrl", "ＣNＴＲＬ", 1, toCtrl);
      pageButton("ButtonShiftToCntrl2", "ＣNＴＲＬ", 7, toCtrl);
    } else {
      pageButton("ButtonCntrlToShift", "ＳＨＩＦＴ", 0, toShift);
      pageButton("ButtonCntrlToShift2", "ＳＨＩＦＴ", 6, toShift);
      pageButton("ButtonCntrlToNrmal", "ＣNＴＲＬ", 1, ctrlToNormal);
      pageButton("ButtonCntrlToNrmal2", "ＣNＴＲＬ", 7, ctrlToNormal);
    }
  }
  ShowPage(Page("GroupBoxNrmal"));
  const KeyWindowBounds b = KeyRefAlfabtBounds(ScreenWidth());
  // The stored width gives way when the measured page needs more: a page of 826 px asks for at
  // least 841, which leaves the 5 px at the left and 10 at the right.
  platform::PlaceKept(this, QRect(b.Left, b.Top, std::max<int>(b.Width, pageWidth + 15), b.Height));
  KeyRefAlfabt = this;
}

// Also covers a window destroyed without a close event; after a normal close the bounds are simply
// stored again.
TKeyRefAlfabt::~TKeyRefAlfabt() { StoreBounds(); }

QGroupBox* TKeyRefAlfabt::Page(const std::string& name) const {
  auto it = pages_.find(name);
  return it == pages_.end() ? nullptr : it->second;
}

QPushButton* TKeyRefAlfabt::Button(const std::string& name) const {
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : it->second;
}

// Shows the given page and hides the others; a null page hides them all.
void TKeyRefAlfabt::ShowPage(QGroupBox* page) {
  for (const auto& p : pages_) p.second->setVisible(p.second == page);
}

// Brings captions and pressed states up to date from KeyMapLookNow(). Names without a button are
// passed over, and setChecked emits no clicked signal, so no key action runs.
void TKeyRefAlfabt::FormShow() {
  const KeyMapLook look = KeyMapLookNow();
  for (const auto& c : look.captions)
    if (auto* b = Button(c.first)) b->setText(QString::fromStdString(c.second));
  for (const auto& p : look.pressed)
    if (auto* b = Button(p.first); b && b->isCheckable()) b->setChecked(p.second);
}

// Runs when the window appears; show() on a window already visible sends no event and so refreshes
// nothing.
void TKeyRefAlfabt::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  FormShow();
}

// Shift and Ctrl flip between their page and the plain one, going by what is visible; unlike the
// page buttons, they leave ShiftHeld and CtrlHeld alone here. Escape closes, and a key that maps
// to 0 does nothing.
void TKeyRefAlfabt::keyPressEvent(QKeyEvent* e) {
  int vk = platform::QtKeyToVk(*e);
  const uint8_t shift = platform::ShiftStateOf(e->modifiers());
  QGroupBox* plain = Page("GroupBoxNrmal");
  QGroupBox* shiftPage = Page("GroupBoxShift");
  QGroupBox* ctrlPage = Page("GroupBoxCntrl");
  if (vk == platform::VK_SHIFT) {
    ShowPage(shiftPage->isVisible() ? plain : shiftPage);
  } else if (vk == platform::VK_CONTROL) {
    ShowPage(ctrlPage->isVisible() ? plain : ctrlPage);
  } else if (vk == platform::VK_ESCAPE) {
    KeyRefAlfabtReleaseWindow();
  } else if (vk == platform::VK_LEFT || vk == platform::VK_RIGHT) {
    NenashiSelect();
  } else if (vk != 0) {
    KeyWindowKey(vk, shift);
  }
  // Accepted in every case, so no key travels on to a parent widget.
  e->accept();
}

void TKeyRefAlfabt::StoreBounds() {
  const QRect kept = platform::KeptBounds(this);
  KeyRefWindowStore(kept.x(), kept.y(), kept.width(), kept.height());
}

void TKeyRefAlfabt::closeEvent(QCloseEvent* e) {
  StoreBounds();
  e->accept();
}

// At most one window is tracked: an existing one is shown and raised, otherwise the constructor
// registers the new one in KeyRefAlfabt.
void KeyRefAlfabtOpenWindow() {
  if (!KeyRefAlfabt) new TKeyRefAlfabt;
  KeyRefAlfabt->show();
  KeyRefAlfabt->raise();
}

void KeyRefAlfabtReleaseWindow() {
  if (!KeyRefAlfabt) return;
  TKeyRefAlfabt* w = KeyRefAlfabt;
  // Cleared before close(), because Qt deletes the window only later; meanwhile AlfabtExists
  // already answers false and a second release returns at once.
  KeyRefAlfabt = nullptr;
  w->close();
}

// Must run before anything calls through KeyRefWindowLink. The two Exists entries read the
// pointers at each call, so they follow windows opened or closed afterwards.
void KeyRefWindowsInstall() {
  auto& l = KeyRefWindowLink;
  l.AlfabtExists = [] { return !KeyRefAlfabt.isNull(); };
  l.NumeroExists = [] { return !KeyRefNumero.isNull(); };
  l.AlfabtOpen = KeyRefAlfabtOpenWindow;
  l.NumeroOpen = KeyRefNumeroOpenWindow;
  l.AlfabtRelease = KeyRefAlfabtReleaseWindow;
  l.NumeroRelease = KeyRefNumeroRelease;
}
