#pragma once
// The number-key window: the indicator-condition screen over the current
// list (its visible group box) and, in a group box never shown, the narrowing
// commands as buttons in the order of the digit keys.
#include <QPointer>
#include <QWidget>
#include <map>
#include <string>

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QPushButton;
struct IndicatorScreenChoice;

class TKeyRefNumero : public QWidget {
  Q_OBJECT
 public:
  TKeyRefNumero();
  ~TKeyRefNumero() override;

  // A radio group by component name (the button group of its items; index -1: none).
  QButtonGroup* RadioGroup(const std::string& name) const;
  QGroupBox* RadioGroupBox(const std::string& name) const;
  QPushButton* Button(const std::string& name) const;
  int ItemIndex(const std::string& group) const;
  void SetItemIndex(const std::string& group, int index);
  IndicatorScreenChoice Choice() const;

  // handlers
  void ButtonListTyushutuClick();
  void ButtonAllKaijyoClick();
  void ButtonKairiSeiFuClick();
  void ButtonKairiRuikeiClick();
  void ButtonNewAddClick();
  void RadioGroupKakunouListClick();
  void ListReCallClick();
  void KariokiClick();
  void Button7Click();
  void Button5Click();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QGroupBox* AddRadioGroup(QWidget* parent, const char* name, const char* caption,
                           const std::vector<const char*>& items);
  QPushButton* AddButton(QWidget* parent, const char* name, const char* caption);
  void StoreBounds();

  std::map<std::string, QButtonGroup*> groups_;
  std::map<std::string, QGroupBox*> groupBoxes_;
  std::map<std::string, QPushButton*> buttons_;
  uint8_t kairiSignMode_ = 0;    // 0 the negative deviation groups shown, 1 the positive
  uint8_t kairiSingleMode_ = 0;  // 0 cumulative, 1 single band
};

extern QPointer<TKeyRefNumero> KeyRefNumero;
// Creates and shows the window when absent; releases it.
void KeyRefNumeroOpenWindow();
void KeyRefNumeroRelease();
