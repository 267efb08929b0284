#pragma once
// The results window "業績表示": header line, summary grid and the two
// results grids of the chart's current stock, with its keys and commands.
#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <string>

#include "results/GyosekiDisp.h"

class QAction;
class QPushButton;
namespace platform {
class TextGridView;
}

class TGyosekiDispForm : public QMainWindow {
  Q_OBJECT
 public:
  TGyosekiDispForm();
  ~TGyosekiDispForm() override;

  platform::TextGridView* KihoGrid = nullptr;
  platform::TextGridView* GyosekiGrid = nullptr;
  platform::TextGridView* RenketuGrid = nullptr;
  QPushButton* TanketuBtn = nullptr;
  QPushButton* BothBtn = nullptr;
  QPushButton* RenketuBtn = nullptr;
  QWidget* Surface = nullptr;

  GyosekiViewModel& Model() { return model_; }
  // The opening of the chart's results command: flags bit 1 / bit 2 = halves with data.
  void OpenOn(uint8_t flags);
  void ShowAll();  // grids and overlay from the model
  bool Releasing() const { return releasing_; }
  void Release();  // closed after the running handler returns

  void FormKeyDown(int vk, bool ctrlOnly);
  void ExitGyosekiClick();
  void shihoninputClick();
  void PrevCodeClick();
  void NextCodeClick();
  void TaMeigaraClick();
  void JikiGyosekiClick();
  void ToukiGyosekiClick();
  void ZenkiGyosekiClick();
  void KijunDateSetClick();
  void RenzokuJikiClick();
  void RenzokuToukiClick();
  void TanketuBtnClick();
  void RenketuBtnClick();
  void BothBtnClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void Layout();
  void RowEntry(RowEntryKind kind);
  void Report(const platform::Status& s);
  int ScreenWidth() const;
  int FreeHeight() const;
  void ScrollToEnd(platform::TextGridView* g);
  GyosekiViewModel model_;
  bool releasing_ = false;
};

extern QPointer<TGyosekiDispForm> GyosekiDispForm;
