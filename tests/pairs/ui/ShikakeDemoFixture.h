#pragma once
// The spread chart on the demo data's 鞘基本, every pair with an entry of its
// own (pair 1, 1301/1338, also a position number), and the entry form opened
// beside it with N, as a user opens it. A case starts again from there with
// Restart: the list file written back, the list opened, the form opened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "DemoStart.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "WindowsRelease.h"
#include "PairListFile.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsShikakeState.h"
#include "app/PairsState.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Memo.h"
#include "frame/ui/Velmora.h"
#include "lists/ui/MeigaraListForm.h"
#include "pairs/SayaSeries.h"
#include "pairs/ui/SayaChartForm.h"
#include "pairs/ui/SayaShikakeForm.h"
#include "pairs/ui/SayaSimCndtnForm.h"
#include "pairs/ui/SayaToriForm.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "trade/ui/OrderForm.h"

namespace shikake_demo {

constexpr int32_t kFirst = 13011338;  // pair 1 of 鞘基本
constexpr int32_t kFirstNo = 24005;   // its position number

// 鞘保有: the pairs of 鞘基本 the other way round, with entries of their own.
inline std::vector<SayaPairRecordType> HeldPairs(const std::vector<SayaPairRecordType>& kihon) {
  std::vector<SayaPairRecordType> held(kihon.rbegin(), kihon.rend());
  for (size_t i = 0; i < held.size(); ++i) {
    held[i].ShikakeKabukaA += 7;
    held[i].TamaNo = i == 0 ? 25003 : 0;
  }
  return held;
}

inline bool SameRecord(const SayaPairRecordType& a, const SayaPairRecordType& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
inline bool SameRecords(const std::vector<SayaPairRecordType>& a, const std::vector<SayaPairRecordType>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameRecord(a[i], b[i])) return false;
  return true;
}

// The data folder a case moved away from, taken again when the case ends.
struct FolderBack {
  explicit FolderBack(std::string folder) : folder_(std::move(folder)) {}
  ~FolderBack() { SetDataFolder(folder_); }
  FolderBack(const FolderBack&) = delete;
  FolderBack& operator=(const FolderBack&) = delete;
  std::string folder_;
};

class ShikakeDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderEnter(dir_.path() + "/", &oldDir_));
    RegisterFrameWindows();
    RegisterChartWindows();
    RegisterListsWindows();
    RegisterPricesWindows();
    RegisterTradeWindows();
    RegisterPairsWindows();
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoTitleRead(dialogs_));
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
    ASSERT_EQ("鞘基本", SayaListName);
    ASSERT_EQ(5, SayaListCount);
    ASSERT_EQ(kFirst, SayaListTable[1].PairCode);
    for (int32_t i = 1; i <= SayaListCount; ++i) {
      SayaPairRecordType& p = SayaListTable[i];
      p.ShikakeDate = SayaBarTable[994 + i].Date;
      ASSERT_NE(0, p.ShikakeDate);
      p.ShikakeKabukaA = 100000 * i;
      p.ShikakeKabukaB = 50000 * i;
      p.Flags = 0;
      p.TamaNo = i == 1 ? kFirstNo : 0;
      kihon_.push_back(p);
    }
    ASSERT_NO_FATAL_FAILURE(Restart());
    dialogs_.AllowUnexpected(false);
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    QDir::setCurrent(oldDir_);
  }

  static std::string ListPath(const std::string& list) { return SayaFolder + list + ".TRY"; }

  // 鞘基本 written back as the case starts from, the other lists given, the
  // list opened on the chart at pair 1 and the entry form opened with N.
  void Restart(const std::map<std::string, std::vector<SayaPairRecordType>>& others = {}) {
    if (SayaShikakeForm) SayaShikakeForm->Release();
    if (MeigaraListForm) delete MeigaraListForm.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    // the typing a case left on its pairs goes with it: the files start afresh
    SayaPairsTyped.clear();
    ASSERT_TRUE(ListWrite("鞘基本", kihon_));
    for (const auto& [name, pairs] : others) ASSERT_TRUE(ListWrite(name, pairs));
    SayaListPath = ListPath("鞘基本");
    nav::Call(nav::SayaListOpen, uint8_t(1));
    QApplication::processEvents();
    ASSERT_EQ(1, CurSayaIndex);
    ASSERT_EQ(1301, SayaSeries.Legs.CodeA);
    ChartKey('N');
    ASSERT_TRUE(SayaShikakeForm);
    ASSERT_EQ("1301", FormText(SayaShikakeForm->A.Code));
  }
  static bool ListWrite(const std::string& list, const std::vector<SayaPairRecordType>& pairs) {
    const std::string kept = SayaListPath;
    const int32_t keptCount = SayaListCount;
    const auto table = std::make_unique<std::remove_reference_t<decltype(SayaListTable)>>(SayaListTable);
    SayaListPath = ListPath(list);
    for (size_t i = 0; i < pairs.size(); ++i) SayaListTable[int32_t(i) + 1] = pairs[i];
    SayaListCount = int32_t(pairs.size());
    const bool ok = SayaListSave(store::WholeListSubject(SayaListPath)).Ok();
    SayaListTable = *table;
    SayaListPath = kept;
    SayaListCount = keptCount;
    return ok;
  }

  // The pairs of a list as its file holds them.
  static std::vector<SayaPairRecordType> OnDisk(const std::string& list) { return OnDiskAt(ListPath(list)); }
  static std::vector<SayaPairRecordType> OnDiskAt(const std::string& path) {
    return velmora_test::PairListOnDisk(path);
  }
  static std::string FileBytes(const std::string& path) {
    std::string bytes;
    (void)platform::ReadWholeFile(path, bytes);
    return bytes;
  }
  // The stock list record of a code as the master file holds it.
  static MeigaraRecordType StockOnDisk(int32_t code) {
    EXPECT_TRUE(MeigaraListLoad());
    const int32_t i = MeigaraIndexFind(code);
    EXPECT_NE(MeigaraNotFound, i) << code;
    return i == MeigaraNotFound ? MeigaraRecordType{} : MeigaraList[i];
  }

  static std::string FormText(const QWidget* w) {
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->text().toStdString();
    return {};
  }
  void ChartKey(int vk, uint8_t shift = 0) {
    ASSERT_TRUE(SayaChartForm);
    auto down = platform::VkToQKeyEvent(vk, shift, QEvent::KeyPress);
    QApplication::sendEvent(SayaChartForm->Surface(), down.get());
    if (SayaChartForm) {
      auto up = platform::VkToQKeyEvent(vk, shift, QEvent::KeyRelease);
      QApplication::sendEvent(SayaChartForm->Surface(), up.get());
    }
    QApplication::processEvents();
  }
  // The control of the entry form that has the keyboard (null when the form
  // does not have it): where a display sends the keys typed on the form.
  static QWidget* KeyboardControl() {
    QWidget* w = QApplication::focusWidget();
    return SayaShikakeForm && w && w->window() == SayaShikakeForm.data() ? w : nullptr;
  }
  // A key typed on the entry form, as a display delivers it: pressed and let
  // go on the control that has the focus (the tab bar after N). When another
  // window has the keyboard, the form is given it first, as a click on its
  // frame does: the focus goes back to its control that had it.
  void FormKey(int vk, uint8_t shift = 0) {
    ASSERT_TRUE(SayaShikakeForm);
    if (!KeyboardControl()) {
      SayaShikakeForm->activateWindow();
      QApplication::processEvents();
    }
    QWidget* to = KeyboardControl();
    ASSERT_TRUE(to) << "the entry form does not have the keyboard";
    auto down = platform::VkToQKeyEvent(vk, shift, QEvent::KeyPress);
    QApplication::sendEvent(to, down.get());
    if (QWidget* still = KeyboardControl()) {
      auto up = platform::VkToQKeyEvent(vk, shift, QEvent::KeyRelease);
      QApplication::sendEvent(still, up.get());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  // A click on a control of the form, at `at` (default its left top corner),
  // which gives it the focus as a user's click does.
  static void ClickOn(QWidget* w, QPoint at = QPoint(4, 4)) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  // A click on one of the form's boxes (the mouse let go over it).
  static void FormClick(QWidget* w) {
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  // "LL" on the chart: the pair list window on the open list.
  void ListWindow() {
    ChartKey('L');
    ChartKey('L');
    ASSERT_TRUE(MeigaraListForm);
  }
  void ListClick(int col, int row) {
    ASSERT_TRUE(MeigaraListForm);
    MeigaraListForm->MeigaraGridMouseUp(col, row, 0);
    QApplication::processEvents();
  }
  // Another list opened from outside the chart (the title, a launcher): the
  // chart opens it and draws its first pair.
  void OpenList(const std::string& list) {
    SayaListPath = ListPath(list);
    nav::Call(nav::SayaListOpen, uint8_t(1));
    QApplication::processEvents();
  }
  void ListMenu(const char* item) {
    ASSERT_TRUE(MeigaraListForm);
    MeigaraListForm->Item(item)->trigger();
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }

  velmora_test::TempDir dir_;
  velmora_test::ScriptedDialogs dialogs_;
  QString oldDir_;
  std::vector<SayaPairRecordType> kihon_;  // 鞘基本 as each case starts
};

}  // namespace shikake_demo
