#pragma once
// The simulation window "Simultn": the simulations draw their rows and counts
// on its canvas, which keeps what is drawn until the next run draws over it.
#include <QMainWindow>
#include <cstdint>
#include <functional>

#include "platform/ui/CanvasWidget.h"

class QAction;
class QMenu;
struct SimView;

class TSimultnForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TSimultnForm(QWidget* parent = nullptr);
  ~TSimultnForm() override;

  platform::CanvasWidget* Canvas() { return canvas_; }
  SimView View();

  QAction* Exit1 = nullptr;
  QAction* SimExcute = nullptr;
  QMenu* SimRenzoku = nullptr;
  QAction* SimRebnzoku = nullptr;
  QAction* SimKobetu = nullptr;

  void FormCreate();
  void FormKeyDown(int vk, uint8_t shift);
  void Exit1Click();
  void SimRebnzokuClick();
  void SimultnHelpDisp();

  // A run is under way in this window: the window is not released before it
  // ends; Esc and closing only stop it, and the release and a requested end
  // of the program follow once it has finished.
  void RunStarted() { running_ = true; }
  void RunEnded();
  bool Running() const { return running_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void Release();
  platform::CanvasWidget* canvas_ = nullptr;
  bool running_ = false;
  bool releasePending_ = false;
  bool quitPending_ = false;
};

extern TSimultnForm* SimultnForm;
// How the program is asked to end (Pause); tests replace it.
extern std::function<void()> SimultnQuitRequest;

// Registers the simulation window, the date prompt, the runs and the chain
// after a daily price read under their navigator keys.
void RegisterSimultnWindows();

// The runs as the main menu and the price read start them.
TSimultnForm* SimultnFormShow();
int32_t SimKijituInput(int32_t preset);
void AshiBunsekiSimRun(uint8_t chained);
void SantenChrgSimRun(uint8_t chained);
void QVZSihyoSimRun(uint8_t chained);
void PointFigureSimRun(int32_t lastBar);
// The TK method on the simulation date asked for.
void TKhouSimRun();
// The weekly energy item: there is no such screen; says so and gives the
// title screen back.
void WeekEnergySimRun();
inline constexpr const char* WeekEnergyNoneText = "週足エネルギーの画面はありません。";
// The simulations chosen in AfterLoadRunFlags, one after another, on the
// newest daily bar of the first list stock.
void SimAfterRead();
