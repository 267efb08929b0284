#pragma once
// The price-loading settings window "株価読込設定" (re-read face "株価データ再読込",
// initial face for creating an empty store), with the account for uploads
// to the price-sharing service.
#include <QMainWindow>
#include <QPoint>
#include <functional>
#include <vector>

#include "platform/ui/CanvasWidget.h"
#include "prices/KabukaSettei.h"
#include "prices/KabukaUpload.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// A group of radio buttons with an item index; setting the index from code
// runs the click handler when the index changes, as a user's click does.
struct SetteiRadioGroup {
  QGroupBox* Box = nullptr;
  QButtonGroup* Buttons = nullptr;
  std::function<void()> OnClick;
  int ItemIndex() const;
  void SetItemIndex(int i);
};

class TKabukaSyutokuSetteiForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TKabukaSyutokuSetteiForm(QWidget* parent = nullptr);
  ~TKabukaSyutokuSetteiForm() override;

  platform::CanvasWidget* Canvas() { return canvas_; }

  QAction* Esc = nullptr;
  QAction* ShokiSettei = nullptr;
  QAction* F12Help1 = nullptr;
  SetteiRadioGroup RadioGroupKabukSource, RadioGroupAutoActn, RadioGroupSimultn, RadioGroupAsiSakusei;
  QWidget* Panel1 = nullptr;
  SetteiRadioGroup RadioGroupDay, RadioGroupWeek, RadioGroupMonth, RadioGroup3TenChrg, RadioGroupQVZHIstDay,
      RadioGroupQVZHIstWeek, RadioGroupPBR;
  QCheckBox* CheckBoxNewMeigara = nullptr;
  QCheckBox* CheckBoxMeigaraData = nullptr;
  QCheckBox* CheckBoxNoDL = nullptr;
  QGroupBox* GroupBoxKabukaAutoDL = nullptr;
  QLineEdit* EditKabukaGetStrtHr = nullptr;
  QLineEdit* EditKabukaGetStrtMin = nullptr;
  QRadioButton* RadioButtonKabukaGetStrt = nullptr;
  QRadioButton* RadioButtonKabukaGetStrtX = nullptr;
  QGroupBox* GroupBoxKijituSitei = nullptr;
  QLabel* Label1 = nullptr;
  QDateEdit* DateTimePickeStart = nullptr;
  QDateEdit* DateTimePickerEnd = nullptr;
  QPushButton* ButtonToday = nullptr;
  QPushButton* ButtonStartYearMinus = nullptr;
  QPushButton* ButtonStartYearPlus = nullptr;
  QPushButton* ButtonDouNenGetu = nullptr;
  QPushButton* ButtonEndYearMinus = nullptr;
  QPushButton* ButtonEndYearPlus = nullptr;
  QPushButton* ButtonKabukaSaiYomikomi = nullptr;
  QPushButton* GamenSetteiHyujunnSettei = nullptr;
  QPushButton* ButtonOriginFileStrctureMake = nullptr;
  // The account with the price-sharing service.
  QGroupBox* GroupBoxCorvalle = nullptr;
  QLineEdit* EditFtpServer = nullptr;
  QLineEdit* EditFtpUser = nullptr;
  QLineEdit* EditFtpPassword = nullptr;
  QLineEdit* EditUserName = nullptr;
  QLineEdit* EditMail = nullptr;
  QCheckBox* CheckBoxPublish = nullptr;
  QPushButton* ButtonAccountSave = nullptr;
  QLabel* LabelAccountState = nullptr;

  void FormCreate();
  void Open(int mode);  // 1 re-read, otherwise settings
  void EscClick();
  // A change of data folder: the settings typed, saved as Esc saves them.
  // Every choice of the window (ticks and choices) can be saved as it is.
  platform::Status FolderSaveCheck() const { return {}; }
  platform::Status FolderSave();
  void ShokiSetteiClick();
  void GamenSetteiHyujunnSetteiClick();
  void ButtonKabukaSaiYomikomiClick();
  void EditKabukaGetStrtHrMouseDown();
  void EditKabukaGetStrtMinMouseDown();
  void RadioButtonKabukaGetStrtClick();
  void RadioButtonKabukaGetStrtXClick();
  void DateTimePickerEndClick();
  void ButtonAccountSaveClick();
  SetteiControls Controls() const;
  int32_t StartDate() const;
  int32_t EndDate() const;
  void SetStartDate(int32_t d);
  void SetEndDate(int32_t d);

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  // The window's controls, built in these steps.
  void BuildMenu();
  void BuildRadioGroups();
  void BuildCheckBoxes();
  void BuildScheduleBox();
  void BuildDateBox();
  void BuildButtons();
  void BuildAccountBox();
  // A titled group of radio buttons (items top to bottom) at (x, y), w wide;
  // a click runs `click` as a command.
  void AddRadioGroup(SetteiRadioGroup& g, QWidget* owner, const char* title, std::vector<const char*> items, int x,
                     int y, int w, std::function<void()> click);
  void DrawExplanation();
  // The account's fields filled from the account file (what it read held).
  void AccountFill();
  // Places the controls by the room their texts need (fonts differ from
  // machine to machine) and keeps where the faces put them back.
  void LayOut();
  void SetSchedule(bool on);
  void ScheduleOff();
  platform::CanvasWidget* canvas_ = nullptr;
  bool closing_ = false;
  ShareAccountHeld account_;  // the account file as the fields were filled from it
  struct Places {
    QPoint autoActn, simultn, asiSakusei, hyojun, saiYomikomi;
    int settingsWidth = 900, reReadWidth = 610;     // the two faces
    int settingsHeight = 680, reReadHeight = 250;
    int explainTop = 250;                           // the explanation's first line on the canvas
  } places_;
};

// The window instance; nullptr when it does not exist.
extern TKabukaSyutokuSetteiForm* KabukaSyutokuSetteiForm;
// Opens the window: mode 1 the re-read face, any other value the settings.
void KabukaSyutokuSetteiDisp(int mode);
