#pragma once
// The price-acquisition window "株価取得": the daily read runs in it and draws
// its progress on its canvas.
#include <QMainWindow>
#include <functional>
#include <string>

#include "platform/ui/CanvasWidget.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class KabuBunkatsuGroup;
class MeigarOudanPanel;
class SinyouZanFields;

class TKabuGetForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TKabuGetForm(QWidget* parent = nullptr);
  ~TKabuGetForm() override;

  platform::CanvasWidget* Canvas() { return canvas_; }

  // Menu and controls, each under its item name (the name commands and tests look it up by).
  QAction* EscKabukaGet = nullptr;
  QAction* ESCKabukaGetActn = nullptr;
  QAction* HiasiKabukaLoad = nullptr;
  QAction* HiasiKabukaLoadAgain = nullptr;
  QAction* TRYKBKDL = nullptr;
  QAction* KabukaGetAdm = nullptr;
  QAction* KabukaGetHelp = nullptr;
  QAction* IndvKabukaread = nullptr;
  QMenu* YahooJikeiretu = nullptr;
  QAction* YahooJikeiretuKabuka = nullptr;
  QAction* YahooKabukaRead = nullptr;
  QAction* YahooFileTougou = nullptr;
  QAction* YahooSinyouZanndakaSyutoku = nullptr;
  QAction* YahooSinyouZannJikeiretuSyutoku = nullptr;
  QAction* GouseiAshiMake = nullptr;
  QAction* ShuashiSyusei = nullptr;
  QMenu* N1 = nullptr;
  QAction* ToyoCDRMRead = nullptr;
  QAction* PanCDRMRead = nullptr;
  QAction* OrbelinBunkatuDL = nullptr;
  QAction* PanLoad = nullptr;
  QAction* IndvMeigaraReadFrmMujinzou = nullptr;
  QAction* NikeiKabuka = nullptr;
  QAction* TachiaiKakunin = nullptr;
  QAction* MenuRealSayaKabukaGet = nullptr;
  QAction* BuckUp2 = nullptr;
  KabuBunkatsuGroup* GroupBoxOrbelinBunkatu = nullptr;
  MeigarOudanPanel* GroupBoxMeigarOudan = nullptr;
  SinyouZanFields* GroupBoxSinyouZan = nullptr;
  QPushButton* ButtonkabukaAutoGet = nullptr;
  QPushButton* ButtonAutoReadSet = nullptr;
  QLabel* LabelkabukaAutoGet = nullptr;
  QLabel* LabelkabukaAutoGet2 = nullptr;
  QCheckBox* CheckBoxMeigaraData = nullptr;
  // The upload offer: title, message (Label22) and note (Label17).
  QFrame* PanelKabukaUpLoad = nullptr;
  QLabel* Label22 = nullptr;
  QLabel* Label17 = nullptr;

  void FormCreate();
  void EscKabukaGetClick();
  void HiasiKabukaLoadClick();
  void HiasiKabukaLoadAgainClick();
  void KabukaGetAdmClick();
  void TRYKBKDLClick();
  void OrbelinBunkatuDLClick();
  void YahooJikeiretuKabukaClick();
  void YahooKabukaReadClick();
  void YahooFileTougouClick();
  void YahooSinyouZanndakaSyutokuClick();
  void YahooSinyouZannJikeiretuSyutokuClick();
  void GouseiAshiMakeClick();
  void KabukaGetHelpClick();
  void ButtonkabukaAutoGetClick();
  // Keys of the window as virtual-key codes (the form sees them before its controls).
  void FormKeyDown(int vk, uint8_t shift);
  void FormKeyUp(int vk);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  platform::CanvasWidget* canvas_ = nullptr;
};

// The window instance; nullptr when it does not exist.
extern TKabuGetForm* KabuGetForm;

// The main menu's "F1株価読込" (both modes): opens the window and starts the
// read when the settings ask for it.
void KabukaShutokuStart();
// Installs the window into the read (KabuGetWindow); KabukaShutokuStart does it too.
void KabuGetFormInstall();
