#pragma once
// The pair entry form "鞘仕掛設定": the tab face (pair set-up, entry, exit)
// and the spread constants face. The form draws ShikakeFace (pairs/
// SayaShikake.h) and sends clicks and keys to the core's commands.
#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/Status.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabBar;
class QWidget;

class TSayaShikakeForm : public QDialog {
  Q_OBJECT
 public:
  TSayaShikakeForm();
  ~TSayaShikakeForm() override;

  struct LegControls {
    QLineEdit *Code, *Coname, *Market, *Kabuka, *Tani, *Unit, *KabuSu, *UnitKingaku, *Riron, *ShikakeGaku, *Kubun;
    QLabel* LabelKabuka;
    QPushButton *KubunButton, *Tama, *Order, *Fukkatu;
  };
  QTabBar* TabControlSikake = nullptr;
  QWidget *PanelSayaNbr = nullptr, *PanelA = nullptr, *PanelB = nullptr, *PanelData = nullptr, *PanelTeisu = nullptr;
  LegControls A{}, B{};
  QLineEdit *EditSayaYear = nullptr, *EditSayaNbr = nullptr, *EditSaya = nullptr, *EditSayaCondition = nullptr;
  QLabel *LabeKotei = nullptr, *LabelKijitu = nullptr, *LabelSaya = nullptr;
  QDateEdit* DateTimePicker = nullptr;
  // every button by its name
  std::map<std::string, QPushButton*> Buttons;
  // the constants face
  std::map<std::string, QLineEdit*> TeisuEdits;
  QCheckBox* StcasChecks[4] = {};
  QScrollBar *ScrollBar1 = nullptr, *ScrollBar2 = nullptr, *ScrollBarKikan = nullptr, *ScrollBarStart = nullptr;
  QLineEdit *EditParabolicStep = nullptr, *EditParabolicLimit = nullptr, *EditHyojiKikan = nullptr;
  QRadioButton *RadioStandard = nullptr, *RadioSaya = nullptr;

  // The faces.
  void TabDisp();    // SayaShikakeTabDisp
  void Disp();       // SayaShikakeDisp: the boxes from ShikakeFace
  void TeisuDisp();  // SayaTeisuDisp
  // A click on the named control (button, box or label).
  bool Click(const std::string& name);
  // A key through the form's key table (pairs/SayaShikakeKey.h): true when
  // a row took it. Every key typed on the form comes here before the control
  // that has the focus sees it (platform::KeyPreview); the units boxes and the
  // constants face's typed boxes keep their typing.
  bool FormKeyDown(int vk, uint8_t shift);
  void Release();
  // A change of data folder: the pair edited and not saved, saved as
  // 更新保存 saves it, and the typing left on the other pairs saved into
  // their list files (the form stays; the change closes it). The check
  // validates what the save would write, writing nothing.
  platform::Status FolderSave();
  platform::Status FolderSaveCheck() const;
  // Whether the form's pair, a new pair or another pair's typing is not on disk yet.
  bool Unsaved() const;
  // Moved back onto the screen when its corner left it (at 100, 100).
  void OnScreen();
  // The face laid over the form (the screening face sets these when it makes
  // itself there): the keys while it shows (true: taken), and its hiding when
  // the form's own faces come back.
  std::function<bool(int vk, uint8_t shift)> OverlayKeyDown;
  std::function<void()> OverlayHide;
  // Shift, Ctrl and Alt as held at the click being handled.
  uint8_t ClickShift() const { return clickShift_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  // The steps that build the form, in the order they run.
  QLineEdit* MakeEdit(QWidget* parent, const std::string& name, int x, int y, int w, bool readOnly = true);
  QPushButton* MakeButton(QWidget* parent, const std::string& name, const char* text, int x, int y, int w);
  QLabel* MakeLabel(QWidget* parent, const std::string& name, const char* text, int x, int y, int w);
  void BuildTabs();
  void BuildNumberPanel();
  QWidget* BuildLegPanel(LegControls& c, const char* leg, int top);
  void BuildLegPanels();
  void BuildCommandPanel();
  int BuildTeisuBoxes();  // returns the top of the controls below the boxes
  void BuildTeisuScrolls(int y);
  void BuildTeisuFoot();
  // Whether a moved scroll bar acts now; when not, it shows `set` again.
  bool ScrollReady(QScrollBar* bar, int set);
  void Run(const std::function<void()>& command);
  // The trade date picker shows the date the form holds again.
  void PickerBack();
  QPointer<QWidget> calendarPopup_;  // the trade date picker's calendar window
  bool released_ = false;
  bool filling_ = false;
  uint8_t clickShift_ = 0;
};

extern QPointer<TSayaShikakeForm> SayaShikakeForm;

// Registers the form's navigator keys.
void RegisterSayaShikakeWindows();
