#pragma once
// The time-series window "株価更新": one group box per mode (bar synthesis,
// per-stock import, history download, margin-history download, folder
// merge), its runs drawing their progress on the window's canvas.
#include <QMainWindow>
#include <string>

#include "platform/ui/CanvasWidget.h"
#include "platform/ui/DialogAsker.h"
#include "prices/KabukaJikeiretsu.h"

class QAction;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TKabukaJikeiretuForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TKabukaJikeiretuForm(QWidget* parent = nullptr);
  ~TKabukaJikeiretuForm() override;

  platform::CanvasWidget* Canvas() { return canvas_; }
  bool Running() const { return running_; }

  // Group boxes (modes).
  QGroupBox *GroupBoxGouseAshiMake = nullptr, *GroupBoxJikeiretuKabukaRead = nullptr, *GroupBoxJikeiretu = nullptr,
            *GroupBoxJikeiretuSinyoZan = nullptr, *GroupBoxDLFileTougou = nullptr;
  // Synthesis box.
  QRadioButton* RadioGroupAshiSitei[3] = {};
  QLineEdit *EditAshiGouseiCodeStart = nullptr, *EditAshiGouseiConameStart = nullptr,
            *EditAshiGouseiCodeEnd = nullptr, *EditAshiGouseiConameEnd = nullptr;
  QCheckBox *CheckBoxAshiGouseiUnique = nullptr, *CheckBox1 = nullptr;
  QLabel *Label11 = nullptr, *Label12 = nullptr;
  QDateEdit* DateTimePickerAshiGouseiStart = nullptr;
  int32_t GouseiStartDate = 0;  // 0: whole history ("全期間")
  QPushButton *ButtonAshiGouseiFullKikan = nullptr, *ButtonAshiGouseiThisYear = nullptr, *ButtonFormerYear = nullptr,
              *ButtonNextYear = nullptr, *ButtonGouseiAshiMake = nullptr;
  // Import box.
  QPushButton* ButtonJIkeiretuFolderShitei = nullptr;
  QLineEdit *EditJikeiretuKabukaFolder = nullptr, *EditYomikomiCodeStart = nullptr, *EditYomikomiConameStart = nullptr,
            *EditYomikomiCodeEnd = nullptr, *EditYomikomiConameEnd = nullptr;
  QCheckBox *CheckBoxYomikomiUnique = nullptr, *CheckBoxFileKousin = nullptr;
  QPushButton* ButtonJikeiretsuKabukaYomikomi = nullptr;
  // History box.
  QLineEdit *EditJikeiretuCodeStart = nullptr, *EditJikeiretuConameStart = nullptr, *EditJikeiretuCodeEnd = nullptr,
            *EditJikeiretuConameEnd = nullptr;
  QDateEdit *DateTimePickerYahooJiteiretuStart = nullptr, *DateTimePickerYahooJiteiretuEnd = nullptr;
  QCheckBox *CheckBoxJikeiretuUnique = nullptr, *CheckBoxJyojyoTeishi = nullptr, *CheckBoxSinkiJyojo = nullptr;
  QPushButton *ButtonYear83 = nullptr, *ButtonThisYear = nullptr, *ButtonPrevYear = nullptr, *ButtonJikeiretuDo = nullptr;
  // Margin box.
  QLineEdit *EditSinyouZanCodeStart = nullptr, *EditSinyouZanConameStart = nullptr, *EditSinyouZanCodeEnd = nullptr,
            *EditSinyouZanConameEnd = nullptr;
  QDateEdit *DateTimePickerYahooSinyoZanStart = nullptr, *DateTimePickerYahooSinyoZanEnd = nullptr;
  QCheckBox *CheckBoxSinyouZanUnique = nullptr, *CheckBoxSinyoZanJyojyoTeishi = nullptr, *CheckBoxSiyoZanTextOut = nullptr,
            *CheckBoxSinyopZanDirectRead = nullptr;
  QPushButton* ButtonSinyouZanSyutoku = nullptr;
  // Merge box.
  QLineEdit *EditMainDir = nullptr, *EditSubDir = nullptr, *EditHozonDir = nullptr;
  QPushButton *ButtonMainDirSitei = nullptr, *ButtonSubDirSitei = nullptr, *ButtonHozonDirSitei = nullptr,
              *ButtonKabukaTougoDo = nullptr, *ButtonKabukaPurize = nullptr;
  // Menu.
  QAction *MenuItem1 = nullptr, *JIkeiretsuHelp = nullptr;

  // Shows one group box at (left, top), hiding and disabling the others.
  void ShowOnly(QGroupBox* box, int left, int top);

  // Handlers.
  void FormCreate();
  void ButtonGouseiAshiMakeClick();
  void ButtonJIkeiretuEndClick();
  void EscKabukaGet2Click();
  void JIkeiretsuHelpClick();
  void ButtonJIkeiretuFolderShiteiClick();
  void ButtonJikeiretsuKabukaYomikomiClick();
  void ButtonJikeiretuDoClick();
  void ButtonSinyouZanSyutokuClick();
  void ButtonKabukaTougoDoClick();
  void ButtonKabukaPurizeClick();
  void DirPick(QLineEdit* edit, bool main);
  void CodeEdit(CodePromptKind kind);

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The window's controls, built in these steps: the menu and one box per run.
  void BuildMenu();
  void BuildGouseiBox();
  void BuildReadBox();
  void BuildDownloadBox();
  void BuildSinyouZanBox();
  void BuildTougouBox();
  void ClickTo(QPushButton* b, void (TKabukaJikeiretuForm::*handler)());
  void EndButton(QGroupBox* box, int x, int y);
  platform::DialogAsker ask_;  // the runs' questions and messages
  template <typename F>
  void Run(F&& run);
  void Exit();
  platform::CanvasWidget* canvas_ = nullptr;
  bool running_ = false;
  bool exitPending_ = false;
};

// The window instance; nullptr when it does not exist.
extern TKabukaJikeiretuForm* KabukaJikeiretuForm;

// Entry points of the modes (from the price-acquisition window's menu).
void JikeiretuGouseiOpen();
void JikeiretuKabukaReadOpen();
void JikeiretuKabukaDLOpen();
void JikeiretuTougouOpen();
void JikeiretuSinyouZanDLOpen();
