#pragma once
// The spread launcher "鞘取" beside the pair entry form: the screenings'
// grid (pairs/SayaTori.h keeps its model) with the run's texts drawn on the
// window's canvas above and below it, and its menu: Esc終了, F2鞘適格銘柄,
// F3鞘組合, F4基本鞘, F5 抽出再表示.
#include <QMainWindow>
#include <QPointer>
#include <functional>

namespace platform {
class TextGridView;
}

class TSayaToriForm : public QMainWindow {
  Q_OBJECT
 public:
  TSayaToriForm();
  ~TSayaToriForm() override;

  platform::TextGridView* StringGridSayaMeigaraMake = nullptr;
  QWidget* Surface = nullptr;  // the canvas

  // The model changed: refill the view, redraw the canvas, resize the grid.
  void Redraw();
  // Lays the window out for the view the last set-up chose.
  void LayOut();
  bool FormKeyDown(int vk, uint8_t shift);
  // Menu commands by caption ("Esc終了", "F2鞘適格銘柄", ...).
  bool Command(const std::string& caption);
  // Releases the launcher and the entry form; a running screening is
  // stopped first and the release happens when it has returned.
  void EscEnd();
  void Release();
  // While a screening runs, the given step waits for its end.
  static void AfterRun(std::function<void()> step);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  bool released_ = false;
};

extern QPointer<TSayaToriForm> SayaToriForm;

// Hides the launcher without releasing it (Home, the key map's return).
void SayaToriHide();
// The launcher, made when missing.
TSayaToriForm& SayaToriFormMade();
// Runs `run` as a screening: the launcher stays until it returns; steps
// asked for meanwhile (Esc終了, close, F4基本鞘) follow it.
void SayaToriRunGuard(const std::function<void()>& run);

// Registers the launcher's navigator keys (the screening face registers its
// own: RegisterSayaSentakuWindows).
void RegisterSayaToriWindows();
