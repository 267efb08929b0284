#pragma once
// The list maker window "銘柄ＬＩＳＴ作成": a menu of screens over the whole
// stock list, each showing one panel (the effective-stock selection with its
// execution date, the stock category registry) or a report drawn on the
// window's kept canvas, and the result grid. Opened by the main menu
// (nav::ListMakeForm) and by the chart's "銘柄区分" (nav::MeigaraTextoutIn);
// it returns to the title screen or the chart by TeisuOpener.
#include <QDateEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lists/ListMaker.h"
#include "lists/PbrScreen.h"
#include "platform/TextGrid.h"
#include "store/WriteSubject.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QProgressBar;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
namespace platform {
class CanvasWidget;
class TextGridView;
class Canvas;
}  // namespace platform

class TListMakeForm : public QWidget {
  Q_OBJECT
 public:
  TListMakeForm();
  ~TListMakeForm() override;

  // ---- menu and keys
  void OwariClick();
  void YukouMeigaraSelctClick();
  void KisoCalClick();
  void SeisekiClick();
  void TukiashiHyokaClick();
  void Nenashi10YearClick();
  void MeigaraTextoutInClick();
  void HelpClick();
  void ListReadMakeClick();
  // ---- effective-stock panel
  void ButtonYuukoDoClick();
  void ButtonExitClick();
  void ButtonSaiSinTachiaiDateClick();
  void ButtonPrevMonthClick();
  void ButtonNextMonthClick();
  // ---- category registry
  void MeigaraKubunGridDisp();
  void MeigaraGridMouseUp(int col, int row);
  void ListSelctClick();
  void ButtonIkkatuTourkuClick();
  void ButtonIkkatuReleaseClick();
  void ButtonZenKaijyoClick();
  void ButtonAllSiteiClick();
  void ButtonAllKaijoClick();
  void TextoutPutClick();
  void TextReadInClick();
  void ButtonLlistCallClick();
  void Button4Click();
  // ---- PBR method and linear correlation (ListMakeValueForm.cpp)
  void PBRSelectClick();
  void PBRHouDisp();
  void PBRGetClick();
  // unattended: the run after a daily price read (keeps the user's own marks)
  void PBRHouCalc(bool unattended = false);
  void ButtonTYOPBRGetClick();
  void EditTosho1PBRChange();
  // "ＰＢＲ" of the conditions: the PBR price lines (BaiBaiLineFlags 8) on or
  // off in memory; the settings file is written at the window's exit.
  void CheckBoxPBRClick();
  void ButtonHyojunSetteiClick();
  void ButtonKakudaiSetteiClick();
  void ButtonEndClick();
  void ButtonMeigaraKiDataGetClick();
  void ButtonSortPBRDoClick();
  void LinerHouDoClick();
  void LinerDoClick();
  void ButtonSortLinerDoClick();
  void RadioGroupAsiClick();
  void GroupBoxClick(int group);  // rename group Ａ, Ｂ or Ｃ
  void UniverseBoxClick(const std::string& name);
  void Button5Click();            // the effective-stock sort
  // ---- ratiocator
  void RcioctorCalClick();
  void ButtonRecioctrDoClick();
  void ButtonRecioctrSortDoClick();
  void ButtonRecioctrFinishClick();
  void ButtonYearTopClick();
  void ButtonYearStartClick();
  void ButtonPrevYearClick();
  void ButtonNextYearClick();
  void ButtonPrevMonthRecioctrClick();
  void ButtonNextMonthRecioctrClick();
  void ButtonNewestDateClick();
  // The basic-data fetch (the latest-price collection with the stock details);
  // tests replace it.
  std::function<void()> KisoDataFetch;

  // Components by name (tests, the chart's return).
  QAction* MenuItem(const std::string& name) const;
  QCheckBox* CheckBox(const std::string& name) const;
  QLineEdit* Edit(const std::string& name) const;
  QPushButton* Button(const std::string& name) const;
  QGroupBox* Panel(const std::string& name) const;
  QLabel* Label(const std::string& name) const;
  int RadioIndex(const std::string& name) const;
  void SetRadio(const std::string& name, int index);  // as a click does
  QDateEdit* RecioPicker() const { return recioPicker_; }
  QProgressBar* RecioProgress() const { return recioProgress_; }
  QLabel* KubunLabel() const { return kubunLabel_; }
  platform::TextGridView* Grid() const { return gridView_; }
  const TextGrid& GridModel() const { return grid_; }
  platform::Canvas& Canvas();
  int32_t PickerDay() const;
  void SetPickerDay(int32_t day);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void BuildMenu();
  void BuildYukouPanel();
  void BuildDatePanel();
  void BuildKubunPanel();
  void BuildSakuseiPanel();
  void BuildRecioPanel();
  QGroupBox* AddRadioGroup(QWidget* parent, const char* name, const char* caption,
                           const std::vector<const char*>& items, int chosen, int x, int y, int w, int h,
                           void (TListMakeForm::*handler)() = nullptr);
  QLabel* AddLabel(QWidget* parent, const char* name, const std::string& text, int x, int y, int w);
  void SakuseiPanelShow(bool pbr);
  void GroupLabelsShow(QGroupBox* listOut);
  void BaseDateSet();
  void PbrConditionsShow(const PbrConditions& c);
  PbrConditions PbrConditionsRead() const;
  UniverseChoice UniverseRead() const;
  void GenListCaption();
  void ProgressText(const std::string& text);
  int GridTop() const;
  QCheckBox* AddCheck(QWidget* parent, const char* name, const char* caption, bool on, int x, int y, int w = 150);
  QLineEdit* AddEdit(QWidget* parent, const char* name, const char* text, int x, int y, int w = 40);
  QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, int x, int y, int w,
                         void (TListMakeForm::*handler)());
  void HideAll();
  void ShowGrid(int left, int top, int width, int height);
  void GridRefresh();
  std::set<int> CheckedCategories() const;
  void Bulk(int kind);
  bool KeyCommand(int vk);

  QMenuBar* menu_ = nullptr;
  platform::CanvasWidget* surface_ = nullptr;
  platform::TextGridView* gridView_ = nullptr;
  TextGrid grid_;
  // The master list the category grid was filled from: what a click on its
  // rows writes (the stock whose code the row shows, in that list).
  store::SubjectHolder kubunList_;
  QDateEdit* datePicker_ = nullptr;
  QLabel* kubunLabel_ = nullptr;
  std::map<std::string, QAction*> actions_;
  std::map<std::string, QCheckBox*> checks_;
  std::map<std::string, QLineEdit*> edits_;
  std::map<std::string, QPushButton*> buttons_;
  std::map<std::string, QGroupBox*> panels_;
  std::map<std::string, QGroupBox*> boxes_;  // group boxes inside the panels (HideAll leaves them)
  std::map<std::string, QLabel*> labels_;
  std::map<std::string, QButtonGroup*> radios_;
  QDateEdit* recioPicker_ = nullptr;
  QProgressBar* recioProgress_ = nullptr;
  bool universeGuard_ = false;
  bool closing_ = false;
};

extern QPointer<TListMakeForm> ListMakeForm;
// Creates the window when absent and shows it; when the chart comes back after
// "表示銘柄リスト選択", the category grid shows the list chosen there.
void ListMakeFormOpen();
// The chart's "銘柄区分": the window (created when absent) on its category registry.
void ListMakeKubunOpen();
// Registers the list maker's navigator keys.
void RegisterListMakeWindows();
// The PBR method after a daily price read: the window (created when absent,
// released again then) runs the standard preset over all stocks.
void PbrScreenAutoRun();
void RegisterValueScreenWindows();
