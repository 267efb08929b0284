/*
 * Shows the key map as three pages of buttons stacked in one place, sized from the font and the
 * screen. The constructor measures the captions, builds each page from the core's tables, and last
 * calls FormCreate, which places the window and shows the current page. Presses and keys go to the
 * core, which acts on the window through the functions set in RegisterSayaKBRWindows. Those
 * functions look at the shared handle SayaKBRForm to see whether there is a window.
 */
#include "pairs/ui/SayaKBRForm.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "app/AppState.h"
#include "pairs/SayaKeyMap.h"
#include "pairs/ui/SayaChartForm.h"
#include "platform/ui/FolderWindows.h"
#include "platform/ui/Keys.h"
#include "platform/ui/WindowPlace.h"
#include "platform/ui/WindowShow.h"

QPointer<TSayaKBRForm> SayaKBRForm;

namespace {
// At a change of data folder. A key map: nothing of a folder.
const platform::FolderWindowRule kFolderRule{platform::FolderWindowCloses<TSayaKBRForm>()};
}  // namespace

namespace {

constexpr int kCellHeight = 26, kWrapTop = 64;

// A cell of a page's grid: the key top, then its button, each as wide as
// its widest text; the page buttons at the ends of the bottom row the same.
struct CellSize {
  // Smallest widths in pixels; Measure can raise them but not lower them.
  int top = 28, button = 52, page = 58;
  int columns = 10, rows = 6;  // as many columns as the screen holds, at most ten
  int Width() const { return top + button + 2; }
  int PageWidth() const { return 12 + columns * Width(); }
  // 16 above the grid for the group's title and 28 below for the page buttons: six rows give 16 +
  // 156 + 28 = 200.
  int PageHeight() const { return 16 + rows * kCellHeight + 28; }
};

CellSize Measure(const QFont& font) {
  const QFontMetrics fm(font);
  auto w = [&](const char* t) { return fm.horizontalAdvance(QString::fromUtf8(t)); };
  CellSize s;
  // a key top wider than kWrapTop takes two lines
  for (const SayaKBRButton& b : SayaKBRButtons()) {
    const int top = w(b.keyTop);
    // A key top 100 wide is taken as two lines: (100 + 1) / 2 + 14 = 64, plus 4 is 68. The 14
    // allows for lines that break unevenly.
    s.top = std::max(s.top, (top > kWrapTop ? (top + 1) / 2 + 14 : top) + 4);
    s.button = std::max(s.button, w(b.caption) + 10);
  }
  // FormCreate sets the left and right ashi captions by CurAshi, so those of all four kinds are
  // measured here.
  for (AshiType k : {AshiType::Day, AshiType::Week, AshiType::Month, AshiType::Year}) {
    const auto [left, right] = SayaKBRAshiCaptions(k);
    s.button = std::max({s.button, w(left) + 10, w(right) + 10});
  }
  for (const SayaKBRPageButton& b : SayaKBRPageButtons()) s.page = std::max(s.page, w(b.caption) + 10);
  // With cells 82 wide, a work area of 800 gives 760 / 82 = 9 columns; a narrow screen still gets
  // six.
  s.columns = std::clamp((platform::WorkArea().width() - 40) / s.Width(), 6, 10);
  int most = 0;
  for (SayaKBRPage page : {SayaKBRPage::Normal, SayaKBRPage::Shift, SayaKBRPage::Cntrl}) {
    int n = 0;
    for (const SayaKBRButton& b : SayaKBRButtons()) n += b.page == page;
    most = std::max(most, n);
  }
  // Rounded up from the fullest page, so that the three pages share one size: 47 buttons in 10
  // columns take 56 / 10 = 5 rows.
  s.rows = (most + s.columns - 1) / s.columns;
  return s;
}

// A key top and its button in the cell of a page's grid.
QPushButton* Cell(QGroupBox* page, const CellSize& size, int index, const char* name, const char* caption,
                  const char* keyTop) {
  const int col = index % size.columns, row = index / size.columns;
  const int x = 6 + col * size.Width(), y = 16 + row * kCellHeight;
  auto* top = new QLabel(QString::fromUtf8(keyTop), page);
  top->setGeometry(x, y, size.top, kCellHeight - 2);
  // The hint is read before wrapping is on, so it is the width of the text on one line.
  top->setWordWrap(top->sizeHint().width() > size.top);
  auto* b = new QPushButton(QString::fromUtf8(caption), page);
  b->setObjectName(QString::fromUtf8(name));
  b->setGeometry(x + size.top, y, size.button, kCellHeight - 2);
  // Without focus of its own a clicked button leaves the keys to the window's keyPressEvent.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

TSayaKBRForm::TSayaKBRForm() {
  setObjectName("SayaKBRForm");
  setWindowFlag(Qt::Tool);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("鞘ＫｅｙＢｏａｒｄＲｅｆｅｒｅｎｃｅ");
  QFont f("ＭＳ Ｐゴシック");
  f.setPixelSize(12);
  setFont(f);
  setFocusPolicy(Qt::StrongFocus);
  const CellSize size = Measure(f);
  const struct {
    QGroupBox** box;
    const char* name;
    const char* caption;
    SayaKBRPage page;
  } pages[] = {
      {&GroupBoxSayaNrmal, "GroupBoxSayaNrmal", "ノーマルＫＥＹ", SayaKBRPage::Normal},
      {&GroupBoxShiftSaya, "GroupBoxShiftSaya", "ＳＨＩＦＴ＋ＫＥＹ", SayaKBRPage::Shift},
      {&GroupBoxCntSaya, "GroupBoxCntSaya", "ＣＮＴＬ＋ＫＥＹ", SayaKBRPage::Cntrl},
  };
  for (const auto& p : pages) {
    QGroupBox* box = new QGroupBox(QString::fromUtf8(p.caption), this);
    box->setObjectName(p.name);
    box->resize(size.PageWidth(), size.PageHeight());
    *p.box = box;
    int index = 0;
    for (const SayaKBRButton& b : SayaKBRButtons()) {
      if (b.page != p.page) continue;
      QPushButton* button = Cell(box, size, index++, b.name, b.caption, b.keyTop);
      buttons_[b.name] = button;
      const std::string name = b.name;
      connect(button, &QPushButton::clicked, this, [name] { SayaKBRButtonPress(name); });
    }
    // the page buttons at the two ends of the bottom row
    int end = 0;
    for (const SayaKBRPageButton& b : SayaKBRPageButtons()) {
      if (b.page != p.page) continue;
      auto* button = new QPushButton(QString::fromUtf8(b.caption), box);
      button->setObjectName(QString::fromUtf8(b.name));
      button->setFocusPolicy(Qt::NoFocus);
      const int step = size.page + 2;
      // Two from the left edge, two up to the right one: on a page 832 wide with a step of 60, the
      // third starts at 832 - 6 - 120 = 706 and the fourth at 766.
      const int x = end < 2 ? 6 + end * step : size.PageWidth() - 6 - (4 - end) * step;
      button->setGeometry(x, size.PageHeight() - 26, size.page, 22);
      buttons_[b.name] = button;
      const std::string name = b.name;
      connect(button, &QPushButton::clicked, this, [name] { SayaKBRButtonPress(name); });
      ++end;
    }
  }
  // Needs the three group boxes and the button map filled above.
  FormCreate();
  SayaKBRForm = this;
}

TSayaKBRForm::~TSayaKBRForm() {
  // After Release the handle may already belong to a newer window, which must keep it.
  if (SayaKBRForm == this) SayaKBRForm = nullptr;
}

void TSayaKBRForm::FormCreate() {
  const QRect area = platform::WorkArea();
  const int designed = GroupBoxSayaNrmal->width() + 25;
  // A quarter of the spare width is left of the window: (1280 - 857) * 0.25 gives x = 105.
  platform::PlaceWindow(this, QRect(int((area.width() - designed) * 0.25), 70, designed,
                                    GroupBoxSayaNrmal->height() + 45));
  for (QGroupBox* box : {GroupBoxSayaNrmal, GroupBoxShiftSaya, GroupBoxCntSaya}) box->move(5, 5);
  const auto [left, right] = SayaKBRAshiCaptions(CurAshi);
  for (const char* n : {"ButtonLeftAshi", "ButtonLeftAshiCntrl"})
    if (QPushButton* b = Button(n)) b->setText(QString::fromUtf8(left));
  for (const char* n : {"ButtonRightAshi", "ButtonRightAshiCntrl"})
    if (QPushButton* b = Button(n)) b->setText(QString::fromUtf8(right));
  PageShow(int(SayaKBRPageShown()));
}

QPushButton* TSayaKBRForm::Button(const std::string& name) const {
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : it->second;
}

void TSayaKBRForm::PageShow(int page) {
  GroupBoxSayaNrmal->setVisible(page == int(SayaKBRPage::Normal));
  GroupBoxShiftSaya->setVisible(page == int(SayaKBRPage::Shift));
  GroupBoxCntSaya->setVisible(page == int(SayaKBRPage::Cntrl));
}

void TSayaKBRForm::Release() {
  // The handle is dropped at once while the deletion waits for the event loop. Create can then
  // make a new window straight away, and a button's own click can release the window it sits on.
  if (SayaKBRForm == this) SayaKBRForm = nullptr;
  hide();
  deleteLater();
}

void TSayaKBRForm::FormKeyDown(int key) { SayaKBRKeyDown(key); }

void TSayaKBRForm::keyPressEvent(QKeyEvent* e) {
  const int vk = platform::QtKeyToVk(*e);
  if (vk != 0) FormKeyDown(vk);
}

void RegisterSayaKBRWindows() {
  SayaKBRLink.Exists = [] { return !SayaKBRForm.isNull(); };
  SayaKBRLink.Create = [] {
    // The constructor stores the new window in SayaKBRForm; closing it or Release deletes it.
    if (!SayaKBRForm) new TSayaKBRForm;
  };
  SayaKBRLink.Show = [] {
    if (!SayaKBRForm) return;
    platform::ShowActive(SayaKBRForm);
  };
  SayaKBRLink.Release = [] {
    if (SayaKBRForm) SayaKBRForm->Release();
  };
  SayaKBRLink.PageShow = [](SayaKBRPage page) {
    if (SayaKBRForm) SayaKBRForm->PageShow(int(page));
  };
  SayaKBRLink.ChartCursorMove = [](int32_t x, int32_t y) {
    if (!SayaChartForm) return;
    QCursor::setPos(SayaChartForm->Surface()->mapToGlobal(QPoint(x, y)));
  };
}
