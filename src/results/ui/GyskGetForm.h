#pragma once
// The results import window "業績取得": a menu of imports, the broker panel
// of the handbook download and a surface on which a running import shows
// what it reads.
#include <QMainWindow>
#include <QPointer>
#include <optional>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "results/GyosekiDisp.h"
#include "results/KihoImport.h"
#include "results/ResultsImports.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace platform {
class CanvasWidget;
}

class TGyskGetForm : public QMainWindow {
  Q_OBJECT
 public:
  TGyskGetForm();
  ~TGyskGetForm() override;

  platform::CanvasWidget* Surface = nullptr;
  QGroupBox* GroupBoxBroker = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* EditBrokerKihoURL1 = nullptr;
  QLineEdit* EditKaisiMeigara = nullptr;
  QPushButton* ButtonBrokerKihoExit = nullptr;
  QPushButton* ButtonBrokerKiho = nullptr;
  QPushButton* ButtonBrokerSaiYomikomi = nullptr;
  QPushButton* ButtonBrokerUrl = nullptr;
  QPushButton* ButtonUrlSakujyo = nullptr;
  QPushButton* ButtonGyosekiFileFreez = nullptr;
  // The second and third brokers' panels: their addresses, no command.
  QGroupBox* GroupBoxBroker2 = nullptr;
  QLineEdit *EditBroker2KihoURL1 = nullptr, *EditBroker2KihoURL2 = nullptr, *EditBroker2KihoURL3 = nullptr;
  QGroupBox* GroupBoxBroker3 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit *EditBroker3KihoURL1 = nullptr, *EditBroker3KihoURL2 = nullptr;

  QAction* Action(const char* name) const;
  const std::vector<OverlayText>& Texts() const { return texts_; }
  // The frame drawn around a notice (empty when none).
  const platform::Rect& Frame() const { return frame_; }
  bool Releasing() const { return releasing_; }

  void Esc1Click();
  void FreeDataClick();
  void BrokerKihoPanelClick();
  void Broker2KihoPanelClick();
  void Broker3KihoPanelClick();
  void BrokerKihoExitClick();
  void BrokerKihoClick();
  void BrokerSaiYomikomiClick();
  void BrokerUrlClick();
  void HelpClick();
  void GyoSekiOldReadClick();       // F4
  void Broker2KihoReadClick();      // F6
  void PublisherExportReadClick();
  void Exchange1LendingClick();     // F7
  void Exchange2LendingClick();     // F8
  void JikohiReadClick();           // F9

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  KihoUi Ui();
  void Draw(int x, int y, const std::string& text, bool white = false);
  void Release();
  void RunImport(const std::function<platform::Result<KihoBatchOutcome>(const KihoUi&)>& run);
  // Runs a file import; the outcome when it ran to its end (not stopped,
  // no failure, which it has told the user), else nothing. `more` (when
  // given) is what the run leaves for the user to know however it ended: it
  // follows the failure's message, and is shown alone after a stop or Esc.
  std::optional<ImportOutcome> RunFileImport(const std::function<platform::Result<ImportOutcome>(const KihoUi&)>& run,
                                             const std::function<std::string()>& more = {});
  // The start-code prompt and its confirmation; nothing when refused.
  std::optional<int32_t> AskStartCode(int32_t proposed, bool confirmUnlisted);
  std::vector<OverlayText> texts_;
  platform::Rect frame_{};  // right/bottom exclusive; empty: no frame
  void ClearSurface();      // texts and frame gone
  bool releasing_ = false;
  bool running_ = false;
};

extern QPointer<TGyskGetForm> GyskGetForm;
