#pragma once
// The check window "データー確認": shows the trade being posted from a broker
// report beside the fee question (fee view) or the duplicate question
// (duplicate view). Not modal; the questions themselves are message boxes
// placed under it. Created when a view is first needed, released after each
// question.
#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "book/BrokerReport.h"
#include "platform/Dialogs.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TDataKakuninForm : public QWidget {
  Q_OBJECT
 public:
  TDataKakuninForm();

  QLabel* LabelDataKubun = nullptr;
  QLabel* LabelCode = nullptr;
  QLabel* LabelConame = nullptr;
  QLabel* LabelTamakubun = nullptr;
  QLabel* LabelYakujyoDate = nullptr;
  QLabel* LabelKabuka = nullptr;
  QLabel* LabelKabusu = nullptr;
  QLabel* LabelLineNbr = nullptr;
  QLabel* LabelLineNbrTiTle = nullptr;
  QLabel* LabelSayaNbr = nullptr;
  QLabel* LabelSayaNbrTiTle = nullptr;
  QLabel* LabelHandlngFee = nullptr;
  QWidget* PanelDupeKiroku = nullptr;
  QGroupBox* GroupBoxAitaiTorihiki = nullptr;
  QLabel* LabelAitaiDate = nullptr;
  QLabel* LabelAitaiKubun = nullptr;
  QLabel* LabelAitaiKabuka = nullptr;
  QGroupBox* GroupBoxSikakeFee = nullptr;
  QGroupBox* GroupBoxKesaiFee = nullptr;
  QLineEdit* EditSikakeTesuryo = nullptr;
  QLineEdit* EditSikakeSyohiZei = nullptr;
  QLineEdit* EditKesaiTesuryo = nullptr;
  QLineEdit* EditKesaiSyohiZei = nullptr;
  QWidget* PanelFees = nullptr;
  QLabel* LabelKanrihi = nullptr;
  QLabel* LabelKinri = nullptr;
  QLabel* LabelGyakuHibuTiTle = nullptr;
  QLabel* LabelGyakuHibu = nullptr;
  QLabel* LabelKenriSyoriFee = nullptr;
  QLabel* LabelKasikabuRyo = nullptr;
  QPushButton* Button2 = nullptr;  // 中止
  QPushButton* Button3 = nullptr;  // 差替

  // The fee view of a closing with one commission row.
  void FeeView(const BaibaiReportState& s);
  // The duplicate view of book line `line`; placed beside the book grid.
  void DupeView(const BaibaiReportState& s, int32_t line, int gridTop, int bookLeft);
  // Where a question box goes: under the window.
  platform::DialogPos QuestionPos() const;

  // The four fee boxes of the fee view into s, after each answer to the fee
  // question; false (told, the box in focus, s unchanged) when a box holds
  // no whole yen. An emptied box is no fee.
  bool FeesRead(BaibaiReportState& s);

  // The hidden buttons.
  void Button3Click();
  void Button2Click();
};

extern QPointer<TDataKakuninForm> DataKakuninForm;
// The window, created when absent.
TDataKakuninForm* DataKakuninGet();
// Releases the window when it exists.
void DataKakuninRelease();
