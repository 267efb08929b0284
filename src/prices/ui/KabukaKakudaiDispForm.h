#pragma once
// The enlarged price view "株価拡大表示": one bar in very large type, stepped
// with the keys; F1 start date, F2 any stock, F3/F4 previous / next stock.
#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <functional>

#include "platform/ui/CanvasWidget.h"

class QAction;

class TKabukaKakudaiDispForm : public QMainWindow {
  Q_OBJECT
 public:
  TKabukaKakudaiDispForm();
  ~TKabukaKakudaiDispForm() override;

  platform::CanvasWidget* Surface() { return canvas_; }
  QAction* ExitKabuka1 = nullptr;
  QAction* TokuteiBi = nullptr;
  QAction* KobetuMeigara = nullptr;
  QAction* PrevMeigara = nullptr;
  QAction* NextMeigara = nullptr;
  QAction* Help = nullptr;

  // Draws the shown bar (and shows the window).
  void KabukaKakudaiDraw();
  void FormKeyDown(int vk, uint8_t shift);

  void ExitKabuka1Click();
  void TokuteiBiClick();
  void KobetuMeigaraClick();
  void PrevMeigaraClick();
  void NextMeigaraClick();

 private:
  platform::CanvasWidget* canvas_ = nullptr;
};

extern QPointer<TKabukaKakudaiDispForm> KabukaKakudaiDispForm;

// F5 of the grid: creates the view when absent and draws it.
void KabukaKakudaiOpen();
// The price grid the view returns to: Esc refills it, the input-method key
// closes it with the view. The grid hands these in when it is made.
void KabukaKakudaiGridLink(std::function<void()> refill, std::function<void()> release);
