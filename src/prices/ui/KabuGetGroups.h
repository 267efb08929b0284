#pragma once
// Control groups of the price-acquisition window: the corporate-action
// download "株式分割読込", the specific-day panel "株価特定日取得" and the
// hidden margin-balance fields.
#include <QGroupBox>
#include <cstdint>

#include "prices/ui/FormParts.h"

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Six period buttons over a start and a finish picker: "本日", "前年",
// "次年" for the start and "同年月", "前年", "次年" for the finish.
struct PeriodButtons {
  QDateEdit* Start = nullptr;
  QDateEdit* Finish = nullptr;
  QPushButton *Today = nullptr, *StartYearMinus = nullptr, *StartYearPlus = nullptr;
  QPushButton *DouNenGetu = nullptr, *EndYearMinus = nullptr, *EndYearPlus = nullptr;
  void Build(QWidget* parent, int x, int y);
};

class KabuBunkatsuGroup : public QGroupBox {
  Q_OBJECT
 public:
  explicit KabuBunkatsuGroup(QWidget* parent);

  QLineEdit* EditOrbelinBunkatuYear = nullptr;
  QPushButton *ButtonThisYear = nullptr, *ButtonFormerYear = nullptr, *ButtonNextYear = nullptr;
  QRadioButton* KubunItems[5] = {};
  QPushButton *ButtonOrbelinBunkatuDo = nullptr, *ButtonSightshow = nullptr, *ButtonOrbelinBunkatuEnd = nullptr;
  QLineEdit *EditCodeStart = nullptr, *EditCoNameStart = nullptr, *EditCodeEnd = nullptr, *EditCoNameEnd = nullptr;
  QCheckBox* CheckBoxKabuBunkatuUnique = nullptr;
  PeriodButtons Period;
  QPushButton* ButtonYahoZoshiGet = nullptr;

  int32_t Kubun() const;
  // The menu item "株式分割読込": shows and fills the group.
  void Open(int left, int top);

  void RadioGroupKabuBunkatsuKubunClick();
  void ButtonOrbelinBunkatuDoClick();
  void ButtonSightShowClick();
  void EditCodeStartMouseUp();
  void EditCodeEndMouseUp();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QButtonGroup* kubun_ = nullptr;
};

class MeigarOudanPanel : public QGroupBox {
  Q_OBJECT
 public:
  explicit MeigarOudanPanel(QWidget* parent);

  QRadioButton *ItemMujinzo = nullptr, *ItemMinkabu = nullptr;
  PeriodButtons Period;  // DateTimePickerMujinzoKabukaStart / DateTimePickerMujinZoKabukaEnd
  QPushButton *ButtonYahoKabukaOudanSyutoku = nullptr, *ButtonYahooKabukaSyutokuEnd = nullptr;
  QLineEdit* EditYahooSaisinDate = nullptr;

  // The menu item "F3特定日株価読込": shows the panel with the suggested dates.
  void Open();
};

// Fields of the margin-balance command; the panel stays hidden.
class SinyouZanFields : public QGroupBox {
  Q_OBJECT
 public:
  explicit SinyouZanFields(QWidget* parent);
  QLineEdit *EditDate = nullptr, *EditCodeStart = nullptr, *EditNameStart = nullptr, *EditCodeEnd = nullptr,
            *EditNameEnd = nullptr;
  void Preset();
};
