#pragma once
// The spread chart window: its menu SayaChartMenuWide and a back-buffer
// canvas the spread chart's redraw paints (pairs/SayaDraw.h). Opened by
// SayaChartListOpen through the window link, released by SayaChartClose.
#include <QMainWindow>
#include <QPointer>
#include <map>
#include <optional>
#include <string>

#include "platform/Status.h"
#include "platform/ui/CanvasWidget.h"

class QAction;
class QMenu;
class QMenuBar;

class TSayaChartForm : public QMainWindow {
  Q_OBJECT
 public:
  TSayaChartForm();
  ~TSayaChartForm() override;

  platform::CanvasWidget* Surface() { return canvas_; }
  QMenuBar* SayaChartMenuWide = nullptr;
  // Menu item by component name (nullptr when there is none).
  QAction* MenuItem(const std::string& name) const;

  void FormPaint();
  void FormResize();
  void FormKeyDown(int& key, uint8_t shift);
  void FormKeyUp(int& key, uint8_t shift);
  // A change of data folder: the typing the pairs hold in the lists in
  // memory saved into their list files (SayaPairsTypedSave); the check
  // validates that without writing.
  platform::Status FolderSave();
  platform::Status FolderSaveCheck() const;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void MenuBuild();
  platform::CanvasWidget* canvas_ = nullptr;
  std::map<std::string, QAction*> items_;
  bool escDown_ = false;  // the Esc now held was pressed on this window
};

// The window instance (null when there is none).
extern QPointer<TSayaChartForm> SayaChartForm;

// Where a window of the client size `size` first opens beside the spread
// chart (its frame's corner): at the chart's top against its right edge.
// Where the screen has no room for it there, as far right as the screen
// allows and below the chart's menu bar: over the chart's right end, clear of
// its menu and of the labels and messages at its left. Empty when the chart
// is not on the screen.
std::optional<QPoint> SayaChartSideCorner(const QWidget* window, const QSize& size);

// Installs the window link of the core and binds the navigator keys of the
// spread chart (called by RegisterPairsWindows; tests call it themselves).
void RegisterSayaChartWindows();
