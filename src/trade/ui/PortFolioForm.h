#pragma once
// The portfolio window "Ｐｏｒｔ Ｆｏｌｉｏ": the grid of trade/Portfolio.h,
// the account's balances and the 2 % and 6 % rules, and its commands.
#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
namespace platform {
class TextGridView;
}

class TPortFolioForm : public QMainWindow {
  Q_OBJECT
 public:
  TPortFolioForm();
  ~TPortFolioForm() override;

  platform::TextGridView* PortFolioGridView = nullptr;
  QLabel* Kouzamei = nullptr;
  QLabel* HoyuNotice = nullptr;  // under the grid: where positions come from, when there are none
  QLineEdit *KijyunDate = nullptr, *Koza_Genkin = nullptr, *Koza_MMF = nullptr, *Koza_Shikin = nullptr,
            *Koza_Soneki = nullptr, *Percnt2Edit = nullptr, *Percnt6Edit = nullptr, *RiskTTL = nullptr,
            *ShikinYoyuu = nullptr;

  // Builds and shows (PortFolioMake); a failure is told.
  void Make();
  // The controls from the state of the last build.
  void Redisplay();
  bool Command(const std::string& name);
  bool FormKeyDown(int vk, uint8_t shift);
  void ExitPortFoliClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Balance(int kind);
  void GridClick(int col, int row);
  void Release();
  bool released_ = false;
};

extern QPointer<TPortFolioForm> PortFolioForm;

// F8: the font of the grid and the print (the desktop's font dialog; tests replace it).
struct PortFolioFontChoice {
  std::string Name;
  int Points = 10;
};
extern std::function<std::optional<PortFolioFontChoice>(const PortFolioFontChoice&)> PortFolioFontAsk;

// Narrows the list to the held stocks unless a holding list is current, then builds.
void PortFolioDisp();
