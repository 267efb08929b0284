#pragma once
// The screening face of the pair entry form "鞘仕掛設定" (panel
// PanelMeigaraSentaku): the eligibility layout "鞘銘柄選択" with its run
// "適格実行" and the combination layout "鞘組合" with its run "組合実行".
// The face lives in the entry form and hides the form's tabs while it shows;
// the launcher (SayaToriForm.h) beside it shows what the runs find.
#include <QWidget>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QAction;

class TSayaSentakuPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TSayaSentakuPanel(QWidget* form);

  QMenuBar* MainMenu1 = nullptr;
  std::map<std::string, QAction*> Menu;  // by caption
  QGroupBox *GroupBoxMarket = nullptr, *GroupBoxKensakuDate = nullptr, *GroupBoxSentakuJyoken = nullptr;
  QGroupBox *RadioGroupMeigarList2 = nullptr, *RadioGroupBaibaiUnit = nullptr, *RadioGroupMeigaraOutPut = nullptr;
  QGroupBox *RadioGroupSayaKikan = nullptr, *RadioGroupSayaKumiawaseHou = nullptr;
  QGroupBox *GroupBoxSoukan = nullptr, *GroupBoxRironKabuka = nullptr, *GroupBoxSayaSaHi = nullptr;
  QButtonGroup *MeigaraList2 = nullptr, *BaibaiUnit = nullptr, *MeigaraOutPut = nullptr, *KumiawaseHou = nullptr;
  QCheckBox *CheckBoxTyo1bu = nullptr, *CheckBoxNikkei225 = nullptr, *CheckBoxTOPIX100 = nullptr,
            *CheckBoxMeigaraList = nullptr;
  QCheckBox *CheckBoxYamaTani = nullptr, *CheckBoxTakaYasyHi = nullptr, *CheckBoxSoukanKeisu = nullptr,
            *CheckBoxRironKabukaHi = nullptr, *CheckBoxSayaSaHi = nullptr;
  QDateEdit* DateTimePickerSayasakusei = nullptr;
  QPushButton *ButtonSaisinKijitu = nullptr, *ButtonCapodano = nullptr, *ButtonSayaMeigaraSelctDo = nullptr,
              *ButtonSayaKumiawase = nullptr, *ButtonEsc = nullptr;
  std::map<std::string, QLineEdit*> Edits;  // by name
  std::map<std::string, QWidget*> Labels;   // the criteria's labels by name

  // The layouts of the two screenings.
  void TekikakuLayout();
  void KumiawaseLayout();
  void SayaSentakuPanelLayout();
  // The runs.
  void TekikakuRun();
  void KumiawaseRun();
  // A click on a control by name (edits prompt; buttons run).
  bool Click(const std::string& name);
  bool KeyDown(int vk, uint8_t shift);
  bool Kumiawase() const { return kumiawase_; }
  // The search date shown (a day number).
  int32_t SearchDate() const;
  void SetSearchDate(int32_t d);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The steps that build the face, in the order they run.
  QGroupBox* MakeGroup(const char* name, const char* title);
  QCheckBox* MakeCheck(QWidget* parent, const char* name, const char* text, int x, int y, int w);
  QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* text, int x, int y, int w);
  QWidget* MakeLabel(QWidget* parent, const char* name, const char* text, int x, int y, int w);
  void MakeRadios(QGroupBox* g, QButtonGroup*& bg, const std::vector<const char*>& items, int colWidth, int perCol);
  void BuildMenu();
  void BuildUniverse();
  void BuildSearchDate();
  void BuildMethods();
  void BuildCriteria();
  void BuildCombinationTests();
  void BuildRuns();
  void UniverseClick(int bit);
  void Prompt(const std::string& name);
  bool kumiawase_ = false;
  bool filling_ = false;
};

// The panel set-ups (the navigator's SayaTekikakuSet and SayaKumiawaseSet).
void SayaTekikakuSetUi();
void SayaKumiawaseSetUi();
// Hook of the entry form: keys while the face shows (true: handled).
bool SayaSentakuFormKeyDown(QWidget* form, int vk, uint8_t shift);
// Hook of the entry form: its own faces take the form back.
void SayaSentakuFaceHide(QWidget* form);
// Registers the face's navigator keys (its two set-ups).
void RegisterSayaSentakuWindows();
