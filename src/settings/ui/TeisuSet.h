#pragma once
// The settings window "定数設定（指標パラメーター設定）": seven pages that edit
// the settings record. Every control writes its field at once; F1登録 and
// Esc both save. The logic lives in settings/TeisuSetCore and settings/KouzaSet.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <map>
#include <string>

#include "settings/TeisuSetCore.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QMenuBar;
class QPushButton;
class QScrollBar;
class QTabBar;
class QTabWidget;

// A colour box: a framed text whose background shows a colour; a click opens the colour dialog.
class TeisuColorBox : public QLabel {
  Q_OBJECT
 public:
  explicit TeisuColorBox(QWidget* parent);
  void SetColour(uint32_t colour);  // 0x00BBGGRR or a system colour
  uint32_t Colour() const { return colour_; }
 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  uint32_t colour_ = 0;
};

// An edit box whose click opens a prompt (names, addresses, trading-line numbers).
class TeisuClickEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TeisuClickEdit(QWidget* parent) : QLineEdit(parent) {}
 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
};

class TTeisuSetForm : public QWidget, public TeisuSetView {
  Q_OBJECT
 public:
  TTeisuSetForm();
  ~TTeisuSetForm() override;

  QMenuBar* MainMenu1 = nullptr;
  QAction *Esc = nullptr, *TeisuTouroku = nullptr, *DirSettei = nullptr, *Help = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QTabBar *TabControl1 = nullptr, *TabControl2 = nullptr, *TabControl3 = nullptr;

  // A component by its name (nullptr when there is none).
  QWidget* Component(const std::string& name) const;
  template <typename T>
  T* C(const std::string& name) const {
    return qobject_cast<T*>(Component(name));
  }
  // The page widgets in tab order and the page number of each (TeisuSetPage numbering).
  QWidget* Page(int pageNo) const;
  void ShowPage(int pageNo);

  // Handlers (the form's own names).
  void FormCreate();
  // Every page filled from the settings record (at creation, and after a change of data folder).
  void FillAll();
  void FormShow();
  void PageControl1Change();
  void TeisuTourokuClick();
  void EscClick();
  void DirSetteiClick();
  void HelpClick();
  void TabControl1Change();
  void TabControl2Change();
  void TabControl3Change();
  void HyojiSetteiDisp();
  void GamenSetteiDisp();
  void BaibaiShihyoDisp();
  void KouzaNameLoadAll();
  void HyojiHabaGoukeiDisp();
  void ScrollBar1Change();
  void FormKeyDown(int vk, bool typing);

  // TeisuSetView
  int ActivePage() override;
  std::string TotalText() override;
  bool AshiBoxTicked(int kind) override;
  int SayaShiteiItem() override;
  bool SyokiGamenTicked() override;
  TeisuBounds Bounds() override;
  void Release() override;

  bool Released() const { return released_; }

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  // building
  void BuildMenu();
  void BuildPages();
  void BuildShihyo1(QWidget* page);
  void BuildShihyo2(QWidget* page);
  void BuildHyoji(QWidget* page);
  void BuildGamen(QWidget* page);
  void BuildKouza(QWidget* page);
  void BuildBaibai(QWidget* page);
  void BuildMeigara(QWidget* page);
  void Bind();
  void BindControl(const TeisuControlDef& def);
  template <typename T>
  T* Add(T* w, const char* name);

  // filling
  int IndexOf(int page) const;
  void FillControl(const TeisuControlDef& def, int index);
  void FillPage(int page);
  void Shihyo1Layout(int tab);
  void FillLabels(int page, int tab);
  void SetRadio(const char* group, int item);
  void ScreenRadiosShow(bool withStartScreen);
  int Radio(const char* group) const;
  void ApplyOutcome(QLineEdit* box, const TeisuEditOutcome& out);
  void ChooseColour(const TeisuControlDef& def);
  void PromptEdit(const std::string& name);
  void SyokenUrlMark(QLineEdit* box);

  std::map<std::string, QWidget*> components_;
  std::map<std::string, QButtonGroup*> radios_;
  QWidget* pages_[8] = {};
  uint32_t lastColour_ = 0;
  bool released_ = false;
  bool leaving_ = false;
  const QEvent* lastKey_ = nullptr;
};

// The window instance (null when there is none).
extern QPointer<TTeisuSetForm> TeisuSetForm;

// Creates the window when there is none, else brings it up again (the
// navigator's TeisuSetForm; the caller has set the opener tag).
void TeisuSetFormShow();
