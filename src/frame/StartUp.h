#pragma once
// Start-up and main-window logic that needs no widgets: window bounds, the
// installed-prices guard, the V-E-R key sequence, the newsletter check and
// the take-over of a delivered distribution.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/State.h"
#include "platform/Asker.h"
#include "platform/FolderLock.h"
#include "platform/Status.h"

namespace platform { class Canvas; }

struct FormBounds {
  int top = 0, left = 0, width = 0, height = 0;
  bool operator==(const FormBounds&) const = default;
};

// Fetches a URL into a file; ok only when the server answered with success
// and the file was written. Replaced by tests.
using FetchFn = std::function<platform::Status(const std::string& url, const std::string& path)>;
// The shared fetch leaves no file unless the server answered with success.
platform::Status NewsletterFetchDefault(const std::string& url, const std::string& path);

struct StartUpStateType {
  // Main-window bounds remembered in memory while it is hidden (0 = none).
  int32_t MainFormHeight = 0, MainFormWidth = 0, MainFormTop = 0, MainFormLeft = 0;
  std::string MenuCheckPath;  // the file the installed-prices guard tested last
  uint8_t PrevDayWarned = 0;  // the missing-prices message was shown this run
  FetchFn NewsletterFetch = NewsletterFetchDefault;
  std::string FolderChangeNext;  // the folder a change of data folder has taken and not entered yet
  // What the start of the data folder in use could not finish (the first
  // line the title shows: UnfinishedTakeOverText or UnfinishedInstallText);
  // "" when nothing. Until a start finishes it the folder is read, never
  // written (platform::FolderLockWithholdWrites).
  std::string Unfinished;
};
inline StartUpStateType StartUpState;
inline const app::StateReset StartUpStateReset{
    "frame/StartUp",
    [] {
      app::Renew(StartUpState);
      platform::FolderLockWithholdWrites({}, "");
    },
    app::AtFolderChange::LetGoAllBut("the main window's bounds in memory, the once-a-run price warning, the "
                                     "newsletter source and the folder the change has taken; the price file the "
                                     "menu's guard tested and what the start left unfinished go",
                                     [] {
                                       StartUpState.MenuCheckPath.clear();
                                       StartUpState.Unfinished.clear();
                                       platform::FolderLockWithholdWrites({}, "");
                                     })};
inline int32_t& MainFormHeight = StartUpState.MainFormHeight;
inline int32_t& MainFormWidth = StartUpState.MainFormWidth;
inline int32_t& MainFormTop = StartUpState.MainFormTop;
inline int32_t& MainFormLeft = StartUpState.MainFormLeft;
inline std::string& MenuCheckPath = StartUpState.MenuCheckPath;
inline uint8_t& PrevDayWarned = StartUpState.PrevDayWarned;
inline FetchFn& NewsletterFetch = StartUpState.NewsletterFetch;

// Bounds of the main window at every creation: remembered values where not 0,
// else the defaults for the screen.
FormBounds MainFormStartBounds(int screenWidth, int screenHeight);
// What HideMainForm remembers for a window at `current`; returns false when
// nothing is remembered (height, width or left is 0).
bool MainFormRemember(const FormBounds& current, int screenWidth, int screenHeight);
// Bounds the main window gets back at MainFormRestore.
FormBounds MainFormRestoreBounds(int screenWidth, int screenHeight);

// Installed-prices guard: true when "株日_9.DAY" exists in the data folder and
// is not empty (not when it cannot be looked at: the guard only chooses what
// the menu offers).
bool InstalledPricesReady(const std::string& dataFolder);
// The two refusal texts of the guard where no installation was made.
extern const char* const GuardText1;  // "「Velmora」を一旦終了し、"
extern const char* const GuardText2;  // "株価蓄積ファイルをインストールしてください。"
// The two refusal texts where the installation was made and the prices were
// not read yet.
extern const char* const GuardReadText1;  // "株価データーが未だ読み込まれていません。"
extern const char* const GuardReadText2;  // "「F1株価読込」で株価データーを読み込んでください。"
// The refusal of the guards, by what is missing: the installation (its last
// file "低位_1.Day" absent), else the price read.
std::vector<std::string> PriceGuardLines(const std::string& dataFolder);

// Feeds one key (virtual-key code) to the V-E-R sequence kept in `scratch`;
// true when "Ver" was completed (the text is then cleared).
bool VerKeyFeed(std::string& scratch, int vk);
// The three lines shown for the version.
std::vector<std::string> VersionLines(uint8_t appMode, const std::string& versionText, int32_t buildDateNo);

// "Ver" + VersionNo (with "-" + sub number when above 0).
std::string MakeVersionText(int32_t versionNo, int32_t subNo);

// Text of a newsletter file as the program shows it: each line preceded by CR.
std::string NewsletterText(const std::vector<std::string>& lines);
// Trimmed texts differ (blanks and line breaks at either end do not count).
bool NewsletterChanged(const std::string& text, const std::string& previous);

// The newsletter URL, "" when its host is not configured.
std::string NewsletterUrl();
// Fetches the newsletter into `path`. A failure (no host configured, an old
// copy that cannot be removed, no answer) leaves no file there and says why.
platform::Status NewsletterFetchInto(const std::string& path);
// Start-up newsletter check. Returns the text to show ("" when nothing is shown:
// a fetch that fails at start-up is not worth a message). Only a successful
// fetch replaces the previous issue.
std::string NewsletterCheck(const std::string& dataFolder);
// The newsletter button: the fresh issue's text, or the failure to show.
platform::Result<std::string> NewsletterFetchText(const std::string& dataFolder);
// NewsletterFetchText as the button shows it: the text, or the failure's message.
std::string NewsletterButtonText(const std::string& dataFolder);

// Whether the chart shows today's live quote: sets CurrentQuoteMode. Warns
// once per run, through `ask`, when the previous trading day's prices are
// not read yet.
bool QuoteModeCheck(platform::Asker& ask);
// The same decision for a day, a time of day (minutes) and the newest stored day.
// warn: set when the missing-prices message is due.
bool QuoteModeDecide(int32_t today, int minutes, int32_t latestDataDate, bool& warn);

// Sub-folders created when a delivered distribution is taken over.
const std::vector<std::string>& InstallSubFolders();

// The questions and messages of the start-up, put to the user by the main
// window: the start-up itself shows nothing.
struct StartUpAsker {
  virtual ~StartUpAsker() = default;
  virtual bool StartAsk(const std::string& question, const std::string& caption) = 0;  // Yes: true
  virtual void StartInform(const std::string& text, const std::string& caption) = 0;
  // A failure the start-up tells of and goes on after.
  virtual void StartWarn(const std::string& text, const std::string& caption) = 0;
};

// What start-up needs of the main window.
struct StartUpView : StartUpAsker {
  virtual int FormWidth() = 0;
  virtual int FormHeight() = 0;
  virtual int CanvasFontSize() = 0;
  virtual void SetCanvasFontSize(int size) = 0;
  virtual std::string CanvasFontName() = 0;
  virtual void SetCanvasFontName(const std::string& name) = 0;
  virtual void CanvasTextOut(int x, int y, const std::string& text) = 0;
  // The canvas the store creation draws its progress on (may be null).
  virtual platform::Canvas* MainCanvas() = 0;
  // LabelFont / LabelSeikaishotai of a first installation.
  virtual void ShowFontHint(const std::string& fontName) = 0;
  // The newsletter in a message box.
  virtual void ShowNewsletter(const std::string& text) = 0;
};

// The once-per-run block of the main window's creation. `currentDir` is the
// data folder.
platform::Status StartUpOnce(const std::string& currentDir, StartUpView& view);
// What a start does on the data folder (DataFolder set): journals and
// left-over temporary files of a run cut short, the settings, a delivered
// distribution or a first installation, the start values and the web hosts.
// `firstStart` false: a change of data folder, which keeps the bar kind.
// A take-over or an installation that stops (or a take-over whose due
// cannot be told) leaves the folder to be read only (StartUpState.
// Unfinished): the rest of the start goes on, and the failure is returned,
// saying so; the next start takes it up again.
platform::Status DataFolderStart(StartUpView& view, bool firstStart);
// What a start that could not finish the take-over of a delivered
// distribution (or whether one is due could not be told), or an
// installation, says in the title, and what it advises: the folder is not
// written until a start finishes it.
extern const char* const UnfinishedTakeOverText;  // "配布されたデーターの引き継ぎが終わっていません。"
extern const char* const UnfinishedInstallText;   // "株式データーの格納領域の作成が終わっていません。"
extern const char* const UnfinishedAdvice;        // its lines parted by "\r"
// A refusal of a write into the data folder while its start left something
// unfinished (StartUpState.Unfinished: the start told it once) passes;
// anything else is returned as it is. For the start's own steps after it.
platform::Status UnlessUnfinished(const platform::Status& st);
// Take-over of a delivered distribution (runs when "銘柄New.dat" lies in the
// data folder). The delivered list becomes the master list last: a take-over
// stopped before is taken up again by the next start.
platform::Status DeliveredTakeOver(StartUpView& view);
// The first installation's question and, when answered Yes, the data files.
// With No nothing is created and a mark file asks again at the next start
// (a failure when the mark cannot be made). True when the files were made,
// false when the user declined.
platform::Result<bool> FirstInstall(StartUpView& view);
// A first installation was declined and is still due; a failure naming the
// file when the mark or the installed files cannot be looked at.
platform::Result<bool> InstallPending(const std::string& dataFolder);
extern const char* const InstallPendingFileName;  // "インストール保留.txt"
extern const char* const InstallPendingText;      // what the title screen says meanwhile
// The installation's files (below) each whole: made where nothing stands
// (unless not `absentToo`: then one not there stays so), its bytes made
// under a name of its own and put at its name whole (the end of the process
// leaves it there whole or not at all); finished where it is shorter than
// made, the bytes past its end written in one save (what it holds stays);
// left as it is at its full size. The names of the files made or finished
// are added to `made` (when given). The first file that cannot be made
// whole stops it, told.
// First-install side files: "低位_1.Wek", "騰落.day" and last "低位_1.Day",
// whose presence marks a finished installation: it is made only once every
// other file of the installation is whole.
platform::Status InstallFilesMake(std::vector<std::string>* made = nullptr, bool absentToo = true);
// The whole installation: the trade records and the free lines
// (FirstInstallStores), then the side files, "低位_1.Day" last.
platform::Status InstallFilesFinish(const std::string& dataFolder, platform::Canvas* canvas,
                                    std::vector<std::string>* made = nullptr, bool absentToo = true);
// An installation made ("低位_1.Day" there) whose files are not all whole
// (the end of a run cut an earlier installation short, leaving the files
// it had made short or empty, the mark among them): finished, and what was
// made told. A file of it not there at all stays so: the installation
// finished and the file went since (its folder removed, say), and what
// uses it makes it. Nothing when no installation was made; a failure
// naming the file when one cannot be looked at or made.
platform::Status InstalledFilesFinish(StartUpView& view);

// Steps that go through the stores (StartUpStores.cpp).
void SettingsLoadAtStart(StartUpAsker& ask);  // the settings file when it exists
// Delivered settings and pair settings; forced values, saved (the settings
// in hand stay as they were when it stops). The master list is taken over
// after it (DeliveredTakeOver).
platform::Status TakeOverStores(const std::string& dataFolder, StartUpAsker& ask);
// False when the delivered list holds no stock while the master list holds some:
// taking it over would leave the user with an empty list. A failure naming the
// list when either cannot be looked at or read.
platform::Result<bool> DeliveredListTakeable(const std::string& dataFolder);
// The trade-record and free-line files, each whole (InstallFilesMake); the
// makers draw their progress on `canvas` (may be null).
platform::Status FirstInstallStores(const std::string& dataFolder, platform::Canvas* canvas,
                                    std::vector<std::string>* made = nullptr, bool absentToo = true);
platform::Status StartValuesSet();                 // chart-state defaults, forced settings, ring upkeep
platform::Status EveryRunStores();                 // bars of code 1001
platform::Status PairSettingsEveryRun();           // pair settings loaded, display flags 7, saved
platform::Status StartScreenSave(int screen);      // the settings' start screen (1 stock, 2 pairs), saved
