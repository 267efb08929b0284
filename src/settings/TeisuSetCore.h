#pragma once
// The settings window's logic, free of widgets: which settings field each
// control edits (by page, bar-kind tab or display preset), what a control
// shows, what a user's edit stores, the standard-settings resets, the page
// fills that are more than one field, and the ways into and out of the window.
//
// Pages are numbered as TeisuSetPage numbers them. A control's "index" is the
// tab of its page: 0 日足, 1 週足, 2 月足, 3 年足 on 指標１ and 指標２, the
// preset 0..7 (表示１..表示８) on 表示設定, 0 elsewhere.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/State.h"
#include "platform/Asker.h"
#include "platform/Status.h"

enum TeisuPage : uint8_t {
  PageShihyo1 = 1,  // 指標１
  PageShihyo2 = 2,  // 指標２
  PageHyoji = 3,    // 表示設定
  PageGamen = 4,    // 画面設定
  PageKouza = 5,    // 口座管理
  PageBaibai = 6,   // 売買指標
  PageMeigara = 7,  // 銘柄リスト
};

// ---- state of the window (memory only) -----------------------------------------------------
struct TeisuSetStateType {
  uint8_t TeisuSetPage = 0;  // page shown when the window is created; other values: 表示設定
  // position left by Esc (0 = none yet); the window always opens at its fixed size
  int32_t TeisuFormTop = 0, TeisuFormLeft = 0;
  uint8_t SavedNakanukiFlags = 0;  // candle fill before "平均足" was last chosen
  std::string TeisuDialogFolder;   // start folder of the window's file dialog ("" = none yet)
};
inline TeisuSetStateType TeisuSetState;
inline const app::StateReset TeisuSetStateReset{"settings/TeisuSetCore", [] { app::Renew(TeisuSetState); }, app::AtFolderChange::KeepAll("the settings window's page and place: the window stays over a change, and its file dialog starts from the data folder each time")};
inline uint8_t& TeisuSetPage = TeisuSetState.TeisuSetPage;
inline int32_t& TeisuFormTop = TeisuSetState.TeisuFormTop;
inline int32_t& TeisuFormLeft = TeisuSetState.TeisuFormLeft;
inline uint8_t& SavedNakanukiFlags = TeisuSetState.SavedNakanukiFlags;
inline std::string& TeisuDialogFolder = TeisuSetState.TeisuDialogFolder;

// ---- field tables -------------------------------------------------------------------------
enum class TeisuCtlKind : uint8_t {
  Period,     // number box: a period or count, stored when numeric
  Percent,    // pane height 0..100; an empty box is 0
  Margin,     // margin boxes of 指標１ (linked in pairs)
  Check,      // one bit
  Colour,     // line colour box: a stored 0 shows the button face
  Swatch,     // screen colour box: shows the stored colour as it is
  Bold,       // 0 <-> 1 with 太線 / 細線
  Toggle,     // one bit with two captions
  Basis,      // closes -> highs -> lows -> closes on two bits
  Parabolic,  // none -> thin -> thick -> none on two bits
};

enum TeisuCtlFlag : uint8_t {
  CtlZeroShowsBlue = 1,   // a colour of 0 shows pure blue (the Bollinger lines)
  CtlBoldExact = 2,       // fill: 0 細線, 1 太線, other values leave the caption
  CtlBoldNonZero = 4,     // fill: any non-zero value is 太線
  CtlSeiryokuShort = 8,   // the 勢力線 short line (its own switch, see SeiryokuShortShown)
  CtlKairiSuper = 16,     // the deviation super-long line (keeps the 勢力線 short line as it is)
};

struct TeisuField {
  int16_t off[4];   // byte offset of the field on tab 0..3 (preset fields: of preset 1); -1 = none
  uint8_t size;     // 1 or 4 bytes
  uint32_t bit[4];  // bits of check boxes and switches, per tab; with byPreset and 0: the preset's bit
  bool byPreset;    // the field is an array over the eight presets
};

struct TeisuControlDef {
  const char* name;
  TeisuCtlKind kind;
  uint8_t page;
  TeisuField field;
  const char* on = nullptr;    // Toggle: set; Basis: highs; Parabolic: thin; Check: caption when ticked
  const char* off = nullptr;   // Toggle: clear; Basis: lows; Parabolic: thick; Check: when unticked
  const char* rest = nullptr;  // Basis: closes; Parabolic: none
  uint8_t flags = 0;
};

const std::vector<TeisuControlDef>& TeisuControls();
const TeisuControlDef* TeisuControlFind(std::string_view name);

// Offset and bit of a control on a tab or preset; -1 / 0 when it has none there.
int TeisuFieldOffset(const TeisuControlDef& c, int index);
uint32_t TeisuFieldBit(const TeisuControlDef& c, int index);
// Raw field access on TeisuRec.
uint32_t TeisuFieldGet(int offset, int size);
void TeisuFieldPut(int offset, int size, uint32_t value);

// What a control shows on a tab.
bool TeisuCheckShown(const TeisuControlDef& c, int index);
std::string TeisuEditShown(const TeisuControlDef& c, int index);
uint32_t TeisuColourShown(const TeisuControlDef& c);  // colour value to paint (system colours unresolved)
std::optional<std::string> TeisuCaptionShown(const TeisuControlDef& c, int index);  // nullopt: keep

// A user's action on a control.
void TeisuCheckClick(const TeisuControlDef& c, int index, bool checked);

struct TeisuEditOutcome {
  bool stored = false;
  std::string message;              // shown to the user (a refused value)
  std::optional<std::string> text;  // text the box shows instead of what was typed
  bool leave = false;               // leave the window as by Esc
  std::vector<std::pair<std::string, std::string>> partners;  // other boxes' new texts
};
TeisuEditOutcome TeisuEditChange(const TeisuControlDef& c, int index, const std::string& text);
// The typing in a box has ended (Enter or leaving the box): what it shows then.
// `typed` is the box's text then: a number below the box's range is refused.
TeisuEditOutcome TeisuEditFinish(const TeisuControlDef& c, int index, const std::string& typed = {});
// The values a number box takes: what its indicator can draw with (a period
// within the bars the chart holds, the rank correlation within its table, a
// percentage of a price). nullopt for boxes without a range of their own.
struct TeisuRange {
  int32_t lo, hi;
};
std::optional<TeisuRange> TeisuFieldRange(std::string_view name);
void TeisuColourChosen(const TeisuControlDef& c, uint32_t colour);
std::optional<std::string> TeisuButtonClick(const TeisuControlDef& c, int index);  // new caption

// Reference label of a period box for the tab ("(標準20日)", "( 13週)", ...); nullptr for unknown names.
const char* TeisuTabLabel(std::string_view label, int tab);
// Names of the reference labels of a page.
const std::vector<const char*>& TeisuTabLabelNames(int page);

// ---- 表示設定 -------------------------------------------------------------------------------
// Selecting a preset tab: the chart's live preset becomes that preset.
void TeisuPresetSelect(int preset);
// The pane check boxes with their height boxes, in bit order (PanelFlagsA 1..128, PanelFlagsB 1..128).
struct TeisuPane { const char* check; const char* edit; };
const std::vector<TeisuPane>& TeisuPanes();
// Total of the heights of the ticked panes whose box holds a whole number.
int TeisuPaneTotal(const std::vector<std::pair<bool, std::string>>& panes);
// The price-area height of a preset (scroll bar and box); also the chart's PriceAreaPercent.
void TeisuPriceAreaSet(int preset, int percent);
// The price-area box was edited (`finished`: its typing ended): the position
// the scroll bar takes, or a refusal.
struct TeisuPriceAreaOutcome { std::optional<int> position; std::string text; std::string message; };
TeisuPriceAreaOutcome TeisuPriceAreaEdit(const std::string& text, bool finished = false);

// ---- 画面設定 -------------------------------------------------------------------------------
// Item shown by each radio group; -1 = leave the group as it is.
struct TeisuScreenItems {
  int touhi = -1, zenGamen = -1, rosoku = -1, nakanuki = -1, rosokuDisp = -1, volLine = -1, volDisp = -1,
      santen = -1, hyojiJun = -1, sayaShitei = -1;
};
// The screen page's radio groups from the record; candles with no style get four-price candles.
TeisuScreenItems TeisuScreenFill();
// A radio group's item chosen by the user (group by component name).
void TeisuRadioClick(std::string_view group, int item);
// Texts of the log multipliers ("%5.1n") and the bars per screen.
std::string TeisuMultiplierText(float value);
// The multiplier and bars-per-screen boxes; message set when the text is refused.
TeisuEditOutcome TeisuMultiplierChange(int kind, const std::string& text);  // kind 0 Day, 1 Week, 2 Month
TeisuEditOutcome TeisuBarCountChange(int kind, const std::string& text);    // kind 0 Day, 1 Week
// "設定画面適用" ticked or cleared by the user: the chart's first screen follows; saves.
// True when applied; `saved` fails when the settings file could not be written
// (the choice holds for this run all the same).
bool TeisuSyokiGamenClick(bool ticked, platform::Status& saved);
std::string TeisuSyokiGamenCaption(bool ticked);

// ---- 売買指標 -------------------------------------------------------------------------------
// The prompt a click on a number box opens: caption, prompt line and the text
// used when the box is empty; nullptr for boxes without one.
struct TeisuPromptDef { const char* name; const char* caption; const char* line; const char* fallback; };
const TeisuPromptDef* TeisuPromptFind(std::string_view name);
// The safety-zone multiplier box (tenths): text shown and the answer of its prompt.
std::string TeisuSafetyZoneText();
TeisuEditOutcome TeisuSafetyZoneAnswer(const std::string& answer);

// ---- standard settings ----------------------------------------------------------------------
void TeisuHyojiStandard(int preset);   // preset 0..7
void TeisuShihyo1Standard(int tab);    // tab 0..3
void TeisuShihyo2Standard(int tab);    // tab 0..2
void TeisuBaibaiStandard();
// The screen page's standard values; `syokiTicked` is the "設定画面適用" box
// before the button. Saves the record.
platform::Status TeisuGamenStandard(bool syokiTicked);

// ---- opening and leaving ---------------------------------------------------------------------
// The four ways in: sets the opener tag and the page as each opener does.
enum class TeisuOpenerKind { MainMenu, Chart, ListMaker, TamaCho };
void TeisuSetOpenerApply(TeisuOpenerKind opener);
// The chart's draw-done flag while the window is created (true) and after
// its pages are filled (false): the "設定画面適用" box acts only afterwards.
void TeisuChartDrawHold(bool hold);
// Tab of the bar-kind tab controls for CurAshi (-1 = leave); tabs 3 or 4.
int TeisuAshiTab(int tabs);
// Tab of the preset tab control for DisplayPreset (-1 = leave).
int TeisuPresetTab();
// Bounds of a window created at screen size (FormCreate and FormShow).
struct TeisuBounds { int top, left, width, height; };
TeisuBounds TeisuFormBounds(int screenWidth, int screenHeight);

// What leaving asks of the window.
struct TeisuSetView {
  virtual ~TeisuSetView() = default;
  virtual int ActivePage() = 0;
  virtual std::string TotalText() = 0;           // EditTTL
  virtual bool AshiBoxTicked(int kind) = 0;      // 表示適用: 0 日足, 1 週足, 2 月足
  virtual int SayaShiteiItem() = 0;              // 立上げ画面指定, -1 none
  virtual bool SyokiGamenTicked() = 0;           // 設定画面適用
  virtual TeisuBounds Bounds() = 0;
  virtual void Release() = 0;                    // the window goes
};
// F1登録. Fails when the preset check refused (its message says which box to
// tick) or the save failed: the window then stays and shows why.
platform::Status TeisuTouroku(TeisuSetView& view);
// Esc終了, the keys Esc and T, the close box. Fails when the save failed
// (the window then stays); `save` false leaves without saving.
platform::Status TeisuEscape(TeisuSetView& view, bool save = true);
// Whether the settings file in use is one the start could not read and the
// user kept: nothing is written into it, so leaving does not save.
bool TeisuSaveSkipped();
// F2Dir設定: the window's file dialog (caption, folder, filter below); the
// chosen file's folder becomes the data folder as at a start on it
// (nav::DataFolderChange): the windows of the folder left save what they
// hold into it and close, every store is read again, and every path is built
// from the new folder, the settings file's included (nothing chosen: no
// change). Fails, the data folder unchanged and no window closed, when
// another program uses the folder chosen, or a window or the settings cannot
// be saved into the folder left. The start screen chosen on the window
// (`startScreenItem`, as SayaShiteiItem; -1 none) and not registered yet is
// saved with the settings into the folder left.
extern const char* const TeisuDirCaption;  // "データフォルダーの指定"
extern const char* const TeisuDirFilter;   // "すべてのファイル (*.*)|*.*"
platform::Status TeisuDirSettei(const std::optional<std::string>& chosen, int startScreenItem = -1);
// The start screen chosen on the window (item 0 標準画面, 1 鞘取画面; another: none)
// into the record in hand.
void TeisuStartScreenTake(int item);
// F12Help: the settings page of the manual in the browser (without a help
// host, `ask` says so).
void TeisuHelp(platform::Asker& ask);
// The key handler: Pause clears RunFlag; true when the key leaves the window
// (Esc always; T only when `typing` is false, so a T typed into a box stays a letter).
bool TeisuKeyLeaves(int vk, bool typing);
