#pragma once
// The 5-day QVZ band method's trade table: a plain window the chart writes
// its trades on (date, price, profit, cumulative profit, rate, capital).
#include <QPointer>
#include <QWidget>

#include "platform/ui/CanvasWidget.h"

class TChartLineForm : public QWidget {
  Q_OBJECT
 public:
  TChartLineForm();
  ~TChartLineForm() override;

  platform::CanvasWidget* Surface() { return canvas_; }

  void FormCreate();
  // Releases the window; the table's bit of the settings goes off.
  void SyuryoClick();
  void FormKeyDown(int& vk, uint8_t shift);

 protected:
  // The close box hides the window and turns the table off.
  void closeEvent(QCloseEvent* e) override;

 private:
  platform::CanvasWidget* canvas_ = nullptr;
};

extern QPointer<TChartLineForm> ChartLineForm;

// Registers the window's opener and its release with the navigator.
void RegisterChartLineWindow();
