#pragma once
// The stock chart window: its menu ChartMenu and a back-buffer canvas that
// the draw pipeline paints. Opened by ChartDisp, closed by CloseChart.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <string>

#include "platform/Status.h"
#include "platform/ui/CanvasWidget.h"

class QAction;
class QMenu;
class QMenuBar;

class TDremaltForm : public QMainWindow {
  Q_OBJECT
 public:
  TDremaltForm();
  ~TDremaltForm() override;

  platform::CanvasWidget* Surface() { return canvas_; }
  QMenuBar* ChartMenu = nullptr;
  // Menu item by component name (nullptr when there is none).
  QAction* MenuItem(const std::string& name) const;
  // Makes an item added from outside findable by its name.
  void RegisterItem(const std::string& name, QAction* item) { items_[name] = item; }

  // handlers
  void FormPaint();
  void FormResize();
  void PreviousCodeClick();
  void NextCodeClick();
  void NenAshiClick();
  void HidariYaClick();
  void MigiYaClick();
  void OwariClick();
  void MenuNilClick();
  // keys and mouse
  void FormKeyDown(int& key, uint8_t shift);
  void FormKeyUp(int& key, uint8_t shift);
  void FormMouseDown(int button, uint8_t shift, int x, int y);
  void FormMouseUp(int button, uint8_t shift, int x, int y);
  void FormMouseMove(uint8_t shift, int x, int y);
  void FormDblClick();
  void tei1Click();
  // At a change of data folder: false while the chart shows a pair's leg
  // for the spread chart (its way out goes back there).
  bool StaysOverFolderChange() const;

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QAction* Item(QMenu* menu, const char* name, const char* caption, void (TDremaltForm::*handler)() = nullptr);
  // An item whose command runs as a command of the chart (ChartCommandDo).
  QAction* Command(QMenu* menu, const char* name, const char* caption, std::function<platform::Status()> command);
  QMenu* TopMenu(const char* name, const char* caption);
  void CommandMenusBuild();

  platform::CanvasWidget* canvas_ = nullptr;
  std::map<std::string, QAction*> items_;
  bool leftPressed_ = false;  // a left press that a release turns into a click
  bool pressRefused_ = false;  // the last press was refused: its release does nothing
};

// The chart window instance (null when there is none).
extern QPointer<TDremaltForm> DremaltForm;

// Shows the current list entry CurMeigaraIndex on the chart, creating the window.
void ChartDisp();
// The chart opened from the main window: first-use preparation, the held
// stocks, daily bars (ChartFirstUseSetup with the window's link installed).
void ChartFirstOpen();
// Closes the chart: saves the settings and the window bounds, releases the
// window and gives the screen back to the window named by ChartReturnTo.
void CloseChart();
// The window's link for the core, installed by ChartDisp (tests may call it).
void DremaltLinkInstall();
