// Windows that keep their place, on a real X display with a window manager:
// the offscreen platform draws no frame, so a place taken and given back by
// the wrong corner (client or frame), or given before the window manager has
// framed the window and lost to a resize after showing, only shows where a
// window manager frames the windows. Every window that keeps its place is
// opened, moved by the window manager (as the user drags it), closed and
// opened again three times: each opening stands where it was moved to. Then
// the program starts again, and each window that keeps its place in the
// window-position file opens there once more.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "OnDisplay.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaForm.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Memo.h"
#include "frame/ui/Velmora.h"
#include "lists/ui/KeyBdAlfForm.h"
#include "lists/ui/MeigaraListForm.h"
#include "pairs/ui/SayaChartForm.h"
#include "pairs/ui/SayaShikakeForm.h"
#include "pairs/ui/SayaSimCndtnForm.h"
#include "platform/ui/WindowPlace.h"
#include "prices/ui/KabukaGtForm.h"
#include "print/ui/ChartPrintForm.h"
#include "settings/ui/TeisuSet.h"
#include "trade/ui/BaibaiForm.h"
#include "trade/ui/OrderForm.h"

namespace {

using velmora_test::Framed;
using velmora_test::Settle;

// What the parent hands its child: the data folder, the file the child
// writes each window's place into ("name phase x y" at each opening) and the
// start (1: open, move, reopen; 2: the restart's one opening).
constexpr const char* kFolderVar = "VELMORA_KEPT_PLACE_FOLDER";
constexpr const char* kPlacesVar = "VELMORA_KEPT_PLACE_OUT";
constexpr const char* kStartVar = "VELMORA_KEPT_PLACE_START";

// A window that keeps its place: how it opens and closes, and the windows it
// opens from (opened before and closed after its row).
struct KeptWindow {
  const char* name;
  bool inFile;  // kept in the window-position file (else for the run)
  const char* samePlace;  // the earlier row whose place this window shares (its other layout), or null
  std::function<void()> enter, leave;
  std::function<QWidget*()> open;
  std::function<void()> close;
};

void Nothing() {}

template <class T>
QWidget* W(const QPointer<T>& w) {
  return w.data();
}
QWidget* W(QWidget* w) { return w; }

void MenuChartOpen() {
  AppMode = 0;
  if (!DremaltForm) VelmoraForm->MenuChartDirectClick();
  Settle();
}
void ChartClose() {
  if (DremaltForm) DremaltForm->OwariClick();
  Settle();
}
void SpreadOpen() {
  AppMode = 1;
  if (!SayaChartForm) VelmoraForm->MenuSayaChartDirectClick();
  Settle();
}
void SpreadClose() {
  if (SayaChartForm) nav::Call(nav::SayaChartClose);
  Settle();
}
// The stock list window keeps its place when closed by its close box (its
// Esc leaves without storing it), then goes with its exit.
void ListClose() {
  MeigaraListForm->close();
  Settle();
  if (MeigaraListForm) MeigaraListForm->ExitMeigaraClick();
}
void BookOpen() {
  AppMode = 0;
  VelmoraForm->TamaDispClick();
  Settle();
}
void BookClose() {
  if (TamaForm) TamaForm->close();
  Settle();
}

// The two charts are not here: each is laid out anew at its opening by its
// own rules (the chart made the screen's size when it is narrower, and put
// below the first-use notice in a folder without held stocks; the spread
// chart centred at its width of the screen's height × 1.3), so neither
// opens where the user left it.
std::vector<KeptWindow> KeptWindows() {
  return {
      {"株価取得", true, nullptr, Nothing, Nothing,
       [] {
         VelmoraForm->KabukaShutokuClick();
         return W(KabuGetForm);
       },
       [] { KabuGetForm->EscKabukaGetClick(); }},
      {"玉帳", true, nullptr, Nothing, Nothing,
       [] {
         BookOpen();
         return W(TamaForm);
       },
       BookClose},
      {"記帳", true, nullptr, BookOpen, BookClose,
       [] {
         TamaForm->AddLineClick();
         return W(KityoForm);
       },
       [] { KityoForm->Esc1Click(); }},
      {"定数設定", false, nullptr, Nothing, Nothing,
       [] {
         AppMode = 0;
         VelmoraForm->TeisuSetClick();
         return W(TeisuSetForm);
       },
       [] { TeisuSetForm->EscClick(); }},
      {"売買フォーム", true, nullptr, MenuChartOpen, ChartClose,
       [] {
         nav::Call(nav::BaibaiFormOpen);
         return W(BaibaiForm);
       },
       [] { BaibaiForm->BaiBaiEscClick(); }},
      {"ＯＲＤＥＲフオーム", true, nullptr, MenuChartOpen, ChartClose,
       [] {
         DremaltForm->MenuItem("OrderHyouji")->trigger();
         return W(OrderForm);
       },
       [] { OrderForm->OwariClick(); }},
      {"銘柄リスト", true, nullptr, MenuChartOpen, ChartClose,
       [] {
         nav::Call(nav::MeigaraListDisp);
         return W(MeigaraListForm);
       },
       ListClose},
      {"詳細銘柄リスト", true, nullptr, MenuChartOpen, ChartClose,
       [] {
         nav::Call(nav::ShosaiMeigaraListDisp);
         return W(MeigaraListForm);
       },
       ListClose},
      {"Fai銘柄リスト", true, nullptr, MenuChartOpen, ChartClose,
       [] {
         nav::Call(nav::FaiListDisp);
         return W(MeigaraListForm);
       },
       ListClose},
      {"印刷設定", false, nullptr, MenuChartOpen, ChartClose,
       [] {
         nav::Call(nav::ChartPrintSetteiOpen);
         return W(ChartPrintFormInstance());
       },
       [] { ChartPrintFormInstance()->EscClick(); }},
      {"ＫｅｙＲｅｆｅｒ", false, nullptr, MenuChartOpen, ChartClose,
       [] {
         nav::Call(nav::KeyRefWindowToggle);
         return W(KeyRefAlfabt);
       },
       [] { nav::Call(nav::KeyRefAlfabtRelease); }},
      {"メモ", false, nullptr, Nothing, Nothing,
       [] {
         nav::Call(nav::MemoFormOpen, DataFolder + "メモ/place.txt", std::string("メモ"));
         return W(MemoForm);
       },
       [] { MemoForm->ExitmemoClick(); }},
      {"鞘リスト", true, nullptr, SpreadOpen, SpreadClose,
       [] {
         nav::Call(nav::SayaListDisp);
         return W(MeigaraListForm);
       },
       ListClose},
      {"鞘仕掛設定", true, nullptr, SpreadOpen, SpreadClose,
       [] {
         nav::Call(nav::SayaShikakeOpen);
         return W(SayaShikakeForm);
       },
       [] { nav::Call(nav::SayaShikakeFormRelease); }},
      {"仕掛決裁検出設定", true, nullptr, SpreadOpen, SpreadClose,
       [] {
         nav::Call(nav::SayaKensyutuJokenOpen);
         return W(SayaSimCndtnForm);
       },
       [] { SayaSimCndtnForm->Release(); }},
      {"鞘シミュレーション設定", true, "仕掛決裁検出設定", SpreadOpen, SpreadClose,
       [] {
         nav::Call(nav::SayaSimJokenOpen);
         return W(SayaSimCndtnForm);
       },
       [] { SayaSimCndtnForm->Release(); }},
      // the title screen keeps its place while another window has the screen
      {"表紙", false, nullptr, Nothing, Nothing,
       [] {
         if (KabuGetForm) KabuGetForm->EscKabukaGetClick();
         Settle();
         return W(VelmoraForm);
       },
       [] { VelmoraForm->KabukaShutokuClick(); }},
  };
}

// Where a moved window goes: a place of the screen it has not stood at,
// that holds it whole (its frame inside the available area).
QPoint MoveTarget(const QWidget* w, int row) {
  const QRect area = platform::AvailableArea();
  const QSize outer = w->frameGeometry().size();
  const QPoint from = w->pos();
  QPoint to(area.left() + 40 + 23 * row, area.top() + 30 + 17 * row);
  to.setX(std::max(area.left(), std::min(to.x(), area.right() + 1 - outer.width())));
  to.setY(std::max(area.top(), std::min(to.y(), area.bottom() + 1 - outer.height())));
  if (to == from) to += QPoint(to.x() > area.left() ? -7 : 7, 0);
  return to;
}

// Moves the window's frame corner to `to` as the window manager moves a
// window the user drags, and waits until the program sees it there.
bool UserMove(QWidget* w, const QPoint& to) {
  const QPoint before = w->pos();
  // xdotool asks the window manager for the place of the window's client area
  const QPoint client = to + (w->geometry().topLeft() - w->frameGeometry().topLeft());
  if (!velmora_test::Xdotool({"windowmove", QString::number(w->winId()), QString::number(client.x()),
                              QString::number(client.y())}))
    return false;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 5000 && w->pos() == before) QTest::qWait(20);
  return w->pos() != before && Framed(w);
}

// The child: the program on the virtual display, in the folder the parent
// made. Run only by the test below (a disabled test is not run otherwise).
TEST(KeptPlaceOnDisplay, DISABLED_OpenMoveAndReopenTheKeptWindows) {
  const char* folder = std::getenv(kFolderVar);
  const char* places = std::getenv(kPlacesVar);
  const char* start = std::getenv(kStartVar);
  ASSERT_TRUE(folder && places && start) << "run by KeptWindowsOpenWhereTheyWereLeft";
  const bool first = std::string(start) == "1";
  velmora_test::DemoClockSet();
  QDir::setCurrent(QString::fromUtf8(folder));
  RegisterAllWindows();
  velmora_test::ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  new TVelmoraForm;
  ASSERT_TRUE(VelmoraForm);
  ASSERT_TRUE(Framed(VelmoraForm)) << "the title screen was not framed";
  std::ofstream out(places, std::ios::app);
  auto note = [&](const char* name, const char* phase, QWidget* w) {
    ASSERT_TRUE(w) << name << " did not open";
    ASSERT_TRUE(Framed(w)) << name << " was not framed by the window manager";
    out << name << ' ' << phase << ' ' << w->x() << ' ' << w->y() << std::endl;
  };
  const std::vector<KeptWindow> rows = KeptWindows();
  for (size_t k = 0; k < rows.size(); ++k) {
    const KeptWindow& r = rows[k];
    SCOPED_TRACE(r.name);
    if (!first && !r.inFile) continue;
    r.enter();
    QWidget* w = r.open();
    ASSERT_NO_FATAL_FAILURE(note(r.name, "opened", w));
    if (first) {
      ASSERT_TRUE(UserMove(w, MoveTarget(w, int(k)))) << r.name << " was not moved";
      ASSERT_NO_FATAL_FAILURE(note(r.name, "moved", w));
      for (int again = 0; again < 3; ++again) {
        r.close();
        Settle();
        w = r.open();
        ASSERT_NO_FATAL_FAILURE(note(r.name, "reopened", w));
      }
    }
    r.close();
    Settle();
    r.leave();
  }
  velmora_test::WindowsRelease();
}

TEST(KeptPlaceOnDisplay, KeptWindowsOpenWhereTheyWereLeft) {
  velmora_test::TempDir dir;
  velmora_test::VirtualDisplay display;
  if (const std::string why = display.Start(dir.path() + "/wm-ready"); !why.empty())
    VELMORA_SKIP_WITHOUT_DISPLAY(why);
  if (const std::string why = velmora_test::XdotoolMissing(); !why.empty())
    GTEST_SKIP() << why << ": the windows are moved as the window manager moves them when the user drags them";
  const std::string folder = dir.path() + "/data/";
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderRead(folder));
  const std::string places = dir.path() + "/places.txt";
  for (const char* start : {"1", "2"}) {
    SCOPED_TRACE(std::string("start ") + start);
    ASSERT_NO_FATAL_FAILURE(velmora_test::RunOnDisplay(
        display, "KeptPlaceOnDisplay.DISABLED_*", {{kFolderVar, folder}, {kPlacesVar, places}, {kStartVar, start}},
        300));
  }

  // name → the places of its openings, in order: opened, moved, reopened
  // three times; after the restart, opened once more
  std::map<std::string, std::vector<std::pair<std::string, QPoint>>> seen;
  std::ifstream in(places);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string name, phase;
    int x = 0, y = 0;
    if (f >> name >> phase >> x >> y) seen[name].emplace_back(phase, QPoint(x, y));
  }
  auto text = [](const QPoint& p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); };
  std::map<std::string, std::string> sharedBy;  // a row → the later row sharing its place
  for (const KeptWindow& r : KeptWindows())
    if (r.samePlace) sharedBy[r.samePlace] = r.name;
  for (const KeptWindow& r : KeptWindows()) {
    SCOPED_TRACE(r.name);
    const auto& at = seen[r.name];
    ASSERT_EQ(at.size(), r.inFile ? 6u : 5u);
    ASSERT_EQ(at[1].first, "moved");
    const QPoint moved = at[1].second;
    EXPECT_NE(moved, at[0].second) << "the window did not move";
    for (size_t k = 2; k < 5; ++k)
      EXPECT_EQ(text(at[k].second), text(moved)) << at[k].first << " (opening " << k << ")";
    // the restart: where it was left, or where the window sharing its place was
    if (r.inFile) {
      const auto other = sharedBy.find(r.name);
      const QPoint left = other == sharedBy.end() ? moved : seen[other->second].at(1).second;
      EXPECT_EQ(text(at[5].second), text(left)) << "after the restart";
    }
    if (r.samePlace) { EXPECT_EQ(text(at[0].second), text(seen[r.samePlace].at(1).second)) << "its first opening"; }
  }
}

}  // namespace
