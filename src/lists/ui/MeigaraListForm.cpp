#include "lists/ui/MeigaraListForm.h"

#include <algorithm>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include "app/AppState.h"
#include "app/ListState.h"
#include "app/Navigator.h"
#include "chart/ChartDraw.h"
#include "lists/MeigaraSort.h"
#include "platform/Dialogs.h"
#include "platform/ui/TextGridView.h"
#include "platform/ui/WindowPlace.h"
#include "store/FormPosIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

QPointer<TMeigaraListForm> MeigaraListForm;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

void NotYet() { platform::ShowMessage(nav::NotAvailableText); }

// The titles of the named lists whose bit "F3登録一括解除" clears.
bool ListBitTitle(const std::string& title) {
  static const char* const titles[] = {"買候補",   "売候補",   "保有候補",   "元保有候補", "過去保有候補",
                                       "上昇候補", "下降候補", "注目銘柄",   "表示銘柄",   "発注銘柄",
                                       "信用売銘柄", "信用買銘柄"};
  for (const char* t : titles)
    if (title == t) return true;
  for (const auto& name : TeisuRec.MeigaraGroupName)
    if (!name.Get().empty() && name.Get() == title) return true;
  return false;
}

}  // namespace

TMeigaraListForm::TMeigaraListForm() {
  setObjectName("MeigaraListForm");
  setWindowTitle(Q("銘柄リスト"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowFlag(Qt::WindowStaysOnTopHint);

  QMenuBar* bar = menuBar();
  Add(nullptr, "ExitMeigara", "Esc/F1終了", Qt::Key_F1);
  Add(nullptr, "CrrctnAuth", "F2登録修正不可", Qt::Key_F2);
  Add(nullptr, "RegistAllKaijyo", "F3登録一括解除", Qt::Key_F3);
  Add(nullptr, "MeigaraJyogai", "Ｆ4銘柄除外", Qt::Key_F4);
  Add(nullptr, "MeigaraToroku", "F6銘柄登録", Qt::Key_F6);
  Add(nullptr, "MenuSakujyo", "Del:銘柄削除", Qt::Key_Delete);
  adm_ = bar->addMenu(Q("管理"));
  adm_->setObjectName("MenuMeigaraAdm");
  Add(adm_, "YamaTaniYearRatio", "山谷年換算利益率");
  Add(adm_, "SayaListCSVMake", "鞘リストCSV作成");
  Add(adm_, "SayaListCSVMakeDo", "鞘リストCSV作成実行");
  Add(adm_, "MenuSortSeisekiJun", "成績順SORT");
  Add(adm_, "MenuHeikouSelct", "平行ＳＯＲＴ");
  Add(adm_, "SayaNoClear", "鞘番号クリア");
  Add(adm_, "MenuAllSakujyo", "鞘ＰＡＩＲ全削除");
  Add(adm_, "DupeSakujyo", "重複削除");
  Add(adm_, "MenuKoteiKaijyo", "固定解除");
  Add(adm_, "GyakuHibu", "逆日歩表示");
  Add(nullptr, "CSVMeigaraRead", "鞘銘柄CSV File読込");
  Add(nullptr, "ListPrint", "F11銘柄印刷", Qt::Key_F11);
  Add(nullptr, "ListPrint2", "銘柄印刷");
  Add(nullptr, "CSVMeigaraMake", "銘柄CSV File作成", Qt::Key_F9);
  Add(nullptr, "PrintSet", "印刷設定", Qt::Key_F10);
  QAction* help = Add(nullptr, "Help", "F12Help");
  connect(help, &QAction::triggered, this, [this] { HelpClick(); });
  // The help item is hidden; its key still answers.
  auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F12), this);
  connect(helpKey, &QShortcut::activated, this, [this] { HelpClick(); });
  connect(items_["ExitMeigara"], &QAction::triggered, this, [this] { ExitMeigaraClick(); });
  for (auto& [name, a] : items_)
    if (name != "ExitMeigara" && name != "Help") connect(a, &QAction::triggered, this, [] { NotYet(); });

  body_ = new QWidget(this);
  setCentralWidget(body_);
  grid_ = new platform::TextGridView(body_);
  grid_->setObjectName("MeigaraGrid");
  grid_->SetDefaultRowHeight(MeigaraRowHeight);
  grid_->SetCellFont("ＭＳ ゴシック", -13);
  grid_->SetGrid(&MeigaraGrid);
  grid_->installEventFilter(this);
  grid_->viewport()->installEventFilter(this);
  grid_->setFocus();
  // The list is shown again only after the click is over: the grid is never
  // rebuilt under its own mouse event.
  connect(grid_, &platform::TextGridView::HeaderClicked, this, [this](int col) { HeaderClick(col); },
          Qt::QueuedConnection);
  FormCreate();
}

TMeigaraListForm::~TMeigaraListForm() {
  if (MeigaraListForm == this) MeigaraListForm = nullptr;
}

QAction* TMeigaraListForm::Add(QMenu* menu, const char* name, const char* text, int key) {
  QAction* a = menu ? menu->addAction(Q(text)) : menuBar()->addAction(Q(text));
  a->setObjectName(name);
  if (key) a->setShortcut(QKeySequence(key));
  items_[name] = a;
  return a;
}

QAction* TMeigaraListForm::Item(const std::string& name) const {
  auto it = items_.find(name);
  return it == items_.end() ? nullptr : it->second;
}

void TMeigaraListForm::FormCreate() {
  auto show = [this](const char* name, bool visible, bool enabled = true) {
    if (QAction* a = Item(name)) {
      a->setVisible(visible);
      a->setEnabled(enabled);
    }
  };
  show("MeigaraJyogai", false);
  for (const char* n : {"ListPrint2", "CSVMeigaraMake", "PrintSet", "ListPrint"}) show(n, false, false);
  show("CSVMeigaraRead", false);
  show("RegistAllKaijyo", ListBitTitle(ListTitle));
  show("MeigaraToroku", false);
  show("MenuSakujyo", false);
  show("Help", false);
  adm_->menuAction()->setVisible(true);
  show("CrrctnAuth", true);
  show("CSVMeigaraRead", true);
  if (IsSayaKind(ChartKind)) {
    setWindowTitle(Q("鞘銘柄リスト" + SayaListPath));
    const MeigaraListShape s = SayaGridSetup(MeigaraListMode, SayaListCount);
    grid_->Refresh();
    resize(s.ClientWidth, s.ClientHeight + menuBar()->sizeHint().height());
    FitGrid();
  }
}

void TMeigaraListForm::Apply(const MeigaraListShape& s) {
  const MeigaraListMenus& m = s.Menus;
  adm_->menuAction()->setVisible(m.Adm);
  for (const char* n : {"SayaListCSVMake", "SayaListCSVMakeDo", "MenuSortSeisekiJun", "SayaNoClear", "MenuSakujyo",
                        "MenuAllSakujyo", "DupeSakujyo", "MenuKoteiKaijyo", "MenuHeikouSelct"})
    Item(n)->setVisible(m.SayaItems);
  Item("YamaTaniYearRatio")->setVisible(m.YamaTani);
  Item("CSVMeigaraRead")->setVisible(m.CsvRead);
  for (const char* n : {"ListPrint2", "CSVMeigaraMake", "PrintSet"}) {
    Item(n)->setVisible(m.Output);
    Item(n)->setEnabled(m.Output);
  }
  setWindowTitle(Q(s.Caption));
  grid_->SetGrid(&MeigaraGrid);
  grid_->Refresh();

  const int menuH = menuBar()->sizeHint().height();
  const int32_t cw = s.ClientWidth, ch = s.ClientHeight + menuH;
  int32_t h = ch, w = cw, l = x(), t = y();
  const platform::Result<bool> stored = FormPositionLoad(s.PosKey, h, w, l, t);
  if (!stored || !stored.Value()) {
    // First time in this layout: the computed size, centred.
    const QRect area = platform::WorkArea();
    w = cw;
    h = ch;
    l = area.x() + static_cast<int32_t>((area.width() - w) * 0.5);
    t = area.y() + static_cast<int32_t>((area.height() - h) * 0.5);
  } else if (s.Bounds == ListBoundsUse::PlaceOnly) {
    w = cw;
    h = ch;
  }
  platform::PlaceWindowFrameAt(this, QPoint(l, t), QSize(w, h));
  FitGrid();
}

void TMeigaraListForm::ShowRows(const MeigaraListShape& s) {
  grid_->Refresh();
  grid_->SetCurrent(MeigaraGrid.FixedCols, s.SelRow);
  grid_->SetTopRow(s.TopRow);
}

void TMeigaraListForm::FitGrid() {
  if (!body_) return;
  const int w = std::max(0, body_->width() - 2 * MeigaraGridLeft);
  const int h = std::max(0, body_->height() - 2 * MeigaraGridLeft);
  grid_->setGeometry(MeigaraGridLeft, MeigaraGridLeft, w, h);
}

void TMeigaraListForm::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  FitGrid();
}

void TMeigaraListForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  raise();
}

void TMeigaraListForm::closeEvent(QCloseEvent* e) {
  // The close box only hides the window; its bounds are kept for the layout.
  e->accept();
  const platform::Status st = FormPositionSave(MeigaraListPosKey(MeigaraListMode), height(), width(), x(), y());
  if (!IsSayaKind(ChartKind)) ChartDrawDone = 1;
  if (!st) platform::ShowWarning(st.Text());
}

void TMeigaraListForm::ExitMeigaraClick() {
  if (IsSayaKind(ChartKind)) {
    const uint8_t m = MeigaraListMode;
    if (m == ListModeSayaBoli || m == ListModeSayaPara || m == ListModeSayaStoch || m == ListModeSayaKessai)
      MeigaraListMode = 0;
  }
  if (MeigaraListForm == this) MeigaraListForm = nullptr;
  hide();
  deleteLater();
}

void TMeigaraListForm::HelpClick() {
  MemoTargetFile = "Meigara.Hlp";
  nav::Open(nav::MemoFormOpen, [](const std::string& line) { platform::ShowMessage(line); },
            DataFolder + MemoTargetFile, std::string("ＨＥＬＰ：Velmora[銘柄Ｌｉｓｔ]の使い方"));
}

bool TMeigaraListForm::WindowKey(int key) {
  switch (key) {
    case Qt::Key_Pause:
      RunFlag = 0;
      return false;
    case Qt::Key_Escape:
    case Qt::Key_L:
      ExitMeigaraClick();
      return true;
    case Qt::Key_Control:
      CtrlHeld = 1;
      return false;
    default: return false;
  }
}

bool TMeigaraListForm::eventFilter(QObject* obj, QEvent* e) {
  if (e->type() == QEvent::KeyPress && (obj == grid_ || obj == grid_->viewport())) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->modifiers() & (Qt::AltModifier | Qt::ShiftModifier) && k->key() == Qt::Key_L) return false;
    if (WindowKey(k->key())) return true;
  }
  return QMainWindow::eventFilter(obj, e);
}

void TMeigaraListForm::HeaderClick(int col) {
  if (IsSayaKind(ChartKind)) return;  // the pair lists' headers are theirs
  platform::RunCommand([&] {
    const HeaderSortOutcome out = MeigaraHeaderSort(col, MeigaraGrid);
    if (!out.Reshow) return;
    MeigaraListDisp();
    if (out.RewriteSimDates && MeigaraListForm) {
      SimDateColumnRewrite(MeigaraGrid);
      MeigaraListForm->Grid()->Refresh();
    }
  });
}

// ---- the builders --------------------------------------------------------------

namespace {

template <class Build>
void Disp(Build build, bool fresh) {
  if (MeigaraCount <= 0) {
    platform::ShowMessage(NoStockText);
    return;
  }
  if (!MeigaraListForm) MeigaraListForm = new TMeigaraListForm;
  else if (fresh) MeigaraListForm->FormCreate();  // as a new window would start
  platform::Result<MeigaraListShape> shape = build();
  if (!platform::ReportStatus(shape.status())) return;
  TMeigaraListForm* f = MeigaraListForm;
  f->Apply(shape.Value());
  f->show();
  f->ShowRows(shape.Value());
  f->raise();
  f->activateWindow();
}

}  // namespace

void MeigaraListDisp() { Disp(MeigaraListBuild, true); }
void ShosaiMeigaraListDisp() { Disp(ShosaiMeigaraListBuild, false); }
void FaiListDisp() { Disp(FaiListBuild, false); }

void MeigaraListSayaSetup() {
  if (!MeigaraListForm) MeigaraListForm = new TMeigaraListForm;
  else MeigaraListForm->FormCreate();
}

void RegisterMeigaraListWindows() {
  nav::Register(nav::MeigaraListDisp, [] { MeigaraListDisp(); });
  nav::Register(nav::ShosaiMeigaraListDisp, [] { ShosaiMeigaraListDisp(); });
  nav::Register(nav::FaiListDisp, [] { FaiListDisp(); });
}
