#pragma once
// The main window: title screen of the current mode and launcher.
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <vector>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <map>
#include <string>

#include "app/Navigator.h"
#include "frame/StartUp.h"
#include "platform/ui/CanvasWidget.h"
#include "frame/TitleDeco.h"

class QAction;
class QMenu;
class TitleTextLayer;

// The client area under the menu: its canvas keeps what is drawn on the window.
class TitleCanvasWidget : public platform::CanvasWidget {
 public:
  explicit TitleCanvasWidget(QWidget* parent);
  // Puts the layer that shows TextOut texts above the pictures and labels.
  void RaiseTextLayer();
  void TextOut(int x, int y, const QString& text);
  void SetFontSize(int size) { Canvas().SetFontSize(size); }
  int FontSize() const { return const_cast<TitleCanvasWidget*>(this)->Canvas().FontSize(); }
  void SetFontName(const QString& name) { Canvas().SetFontName(name.toStdString()); }
  QString FontName() const { return QString::fromStdString(const_cast<TitleCanvasWidget*>(this)->Canvas().FontName()); }
  // The family the canvas font really resolves to.
  QString ResolvedFontName() const;
  // Paints the canvas white (what was drawn on it goes).
  void ClearCanvas();
  // Writes lines 20 px apart at `preferred`, or at the nearest place where
  // they cover no visible label, picture, button or text written before;
  // lines written before since the last clearing are written again over
  // themselves. Returns the box they take.
  QRect WriteLines(QPoint preferred, const QStringList& lines);
  // Boxes of the texts WriteLines wrote since the last clearing, and their lines.
  const std::vector<QRect>& WrittenBoxes() const { return written_; }
  const std::vector<QStringList>& WrittenLines() const { return writtenLines_; }

 protected:
  void CanvasResize(int w, int h) override;

 private:
  TitleTextLayer* layer_ = nullptr;
  std::vector<QRect> written_;
  std::vector<QStringList> writtenLines_;  // the lines of each box of written_
};

// A main menu that wraps its items onto more rows when the window is narrow.
// Its actions are the menu's items in order (submenus by their menu action).
class MainMenuBar : public QWidget {
 public:
  explicit MainMenuBar(QWidget* parent);
  // Creates the item buttons (after all items were added).
  void Rebuild();
  // Places the buttons for the width; returns the height used.
  int Arrange(int width);

 private:
  std::vector<QWidget*> buttons_;
};

class TVelmoraForm : public QWidget, public StartUpView, public DecoTarget {
  Q_OBJECT
 public:
  explicit TVelmoraForm(QWidget* parent = nullptr);
  ~TVelmoraForm() override;

  // menus
  MainMenuBar* MainMenuKabu = nullptr;
  MainMenuBar* MainMenuSaya = nullptr;
  // stock-mode items
  QAction *ExitFinal, *ChartDisplay, *MenuSayaChartDirect, *KabukaShutoku, *Gyoseki, *TamaDisp, *PortFolioShow,
      *MeigaraSakusei, *SayaChartSlct, *TeisuSet, *KabukaSettei, *Help, *VelmoraBuckUp1;
  QMenu* MenuSimltion;
  QAction *HiAsiBunseki, *ShuAsiBunseki, *TukiAsiBunseki, *SantenChrg, *WeekEnergy, *DayQVZSihyoSim,
      *WeekQVZSihyoSim, *TKhouSim, *TukiasiLinerHou, *AshibunsekiRenzoku, *PointFigureSim;
  QAction *BackTestMeigaraKensaku, *BachoDispPrint, *MeigaraSentaku, *QVZSimltn, *Energy, *Install,
      *GyosekiRenewal, *MenuMeigaraListTenki;
  QMenu *StcasMeigaraSelect, *F81;
  // pair-mode items
  QAction *ExitSaya, *MenuChartDirect, *ChatSayaDisply, *MenuItem1, *SayaTekikakuMeigara, *SayaKumiawase,
      *SayaTamaDisp, *SayaKihonKumiawase, *NiniMeigaraSaya, *MenuSayaTyumoku, *SayaKaikouhoList, *SayaShikake,
      *SyoyuSaya, *Velmora, *MotoSyoyuSaya, *Dougyoshu, *SoukanKeisuuMeigara, *SayaSimltn, *SayaSet,
      *SayatoriHelp, *VelmoraBuckUp;
  QMenu* N1;

  // labels and buttons
  QLabel *LabelTiTle, *LabelTiTleSub, *LabelSayaHyuji, *LabelQVZ, *LabelVer, *LabelEdition, *LabelFont,
      *LabelSeikaishotai, *LabelGreetng1, *LabelGreetng2, *LabelGreetng3, *LabelGreetng4, *LabelSeasonMarkSub;
  QPushButton *ButtonQVZTsusin, *ButtonYoboIken, *ButtonChartShow;

  TitleCanvasWidget* Canvas() const { return canvas_; }
  QWidget* Component(const std::string& name) const;
  MainMenuBar* AppModeMenu() const;

  // Shows the menu of the current mode.
  void AttachMenu();
  // Installed-prices guard; draws the refusal texts when the prices are missing.
  bool PriceGuard();
  bool PriceGuardB();

  // StartUpView
  int FormWidth() override { return width(); }
  int FormHeight() override { return height(); }
  int CanvasFontSize() override;
  void SetCanvasFontSize(int size) override;
  std::string CanvasFontName() override;
  void SetCanvasFontName(const std::string& name) override;
  void CanvasTextOut(int x, int y, const std::string& text) override;
  void ShowFontHint(const std::string& fontName) override;
  // The first start's font hint placed clear of the season's greetings.
  void FontHintPlace();
  platform::Canvas* MainCanvas() override;
  void ShowNewsletter(const std::string& text) override;
  bool StartAsk(const std::string& question, const std::string& caption) override;
  void StartInform(const std::string& text, const std::string& caption) override;
  void StartWarn(const std::string& text, const std::string& caption) override;

  // DecoTarget
  int ScreenHeight() override;
  int Width(const std::string& name) override;
  int Height(const std::string& name) override;
  int Left(const std::string& name) override;
  int Top(const std::string& name) override;
  bool Shown(const std::string& name) override;
  void Show(const std::string& name, bool autoSize) override;
  void Hide(const std::string& name) override;
  void SetPos(const std::string& name, int left, int top) override;
  void SetSize(const std::string& name, int width, int height) override;
  void SetText(const std::string& name, const std::string& text) override;

 public slots:
  void FormCreate();
  void ExitFinalClick();
  void ExitSayaClick();
  void MenuChartDirectClick();
  void MenuSayaChartDirectClick();
  void KabukaShutokuClick();
  void GyosekiClick();
  void TamaDispClick();
  void PortFolioShowClick();
  void MeigaraSakuseiClick();
  void SayaChartSlctClick();
  void TeisuSetClick();
  void KabukaSetteiClick();
  void HelpClick();
  void SayatoriHelpClick();
  void VelmoraBuckUpClick();
  void HiAsiBunsekiClick();
  void ShuAsiBunsekiClick();
  void TukiAsiBunsekiClick();
  void SantenChrgClick();
  void WeekEnergyClick();
  void DayQVZSihyoSimClick();
  void WeekQVZSihyoSimClick();
  void TKhouSimClick();
  void AshibunsekiRenzokuClick();
  void PointFigureSimClick();
  void SayaTekikakuMeigaraClick();
  void SayaKumiawaseClick();
  void SayaTamaDispClick();
  void SayaKihonKumiawaseClick();
  void NiniMeigaraSayaClick();
  void MenuSayaTyumokuClick();
  void SayaKaikouhoListClick();
  void SayaShikakeClick();
  void SyoyuSayaClick();
  void VelmoraClick();
  void MotoSyoyuSayaClick();
  void DougyoshuClick();
  void SoukanKeisuuMeigaraClick();
  void ButtonQVZTsusinClick();
  void ButtonYoboIkenClick();
  void ButtonChartShowClick();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 public:
  void LayoutClient();
  // Virtual-key handling of the window (tests call it with a code).
  void FormKeyDown(int vk);
  // One line on the canvas, below the guard texts: a command that is not available.
  void Notice(const std::string& line);

 private:
  // The guards' refusal, written once in its place.
  void PriceGuardTell(QPoint preferred);
  void BuildMenus();
  void BuildComponents();
  void EveryRunBlock();
  void PairListItem(const char* fileName, bool releaseShikake, bool hideMain);
  void SimulationItem(uint8_t bit, AshiType ashi, bool preset, const nav::Key<void(uint8_t)>& run);
  void PlainSimulationItem(const std::function<void()>& run);
  // Notice on this window while it exists.
  nav::Tell Tell();
  QAction* Item(MainMenuBar* bar, QMenu* menu, const char* name, const char* caption, const char* shortcut,
                const char* hint, void (TVelmoraForm::*handler)());
  QLabel* MakeLabel(const char* name);

  TitleCanvasWidget* canvas_ = nullptr;
  std::map<std::string, QWidget*> components_;
  std::map<std::string, QPixmap> pictures_;
};

// The main window instance (null when released).
extern QPointer<TVelmoraForm> VelmoraForm;

// Remembers the main window's bounds and hides it.
void HideMainForm();
// Brings the main window back, creating it again when it was released.
// Returns false when it had to be created (its creation shows the title screen).
bool MainFormRestore();
// The orderly end of the program.
void AppShutDown();
// Lays the title screen of the current mode out on the window.
void TitleCompose(TVelmoraForm* f);
// Title screen of the current mode, and of the pair mode.
void TitleDisp();
void SayaTitleDisp();
// The spread chart on the first pair list that holds pairs (the stock menu's
// "F8鞘チャート"); the title screen again when there is none.
void SayaChartOpenFirstList();
