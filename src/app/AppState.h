#pragma once
// Values every area shares: mode and version, the data folder and its paths,
// today and the shared scratch values, the run flag, what windows hand each
// other (bar kind, current stock; the list position is in app/ListPosition.h)
// and the opener tags. Each keeps its own name
// (`DataFolder`, `CurAshi`, `RunFlag`, ...), bound to its member of AppState.
#include <cstdint>
#include <string>

#include "app/Kinds.h"
#include "app/State.h"

// The list position (app/ListPosition.h) is out of the stores' reach: in
// their sources (built with VELMORA_STORE_UNIT, see CMakeLists.txt) its names
// are poisoned, so a store that reads it does not build.
#ifdef VELMORA_STORE_UNIT
#pragma GCC poison CurMeigaraIndex ReturnMeigaraIndex ListPositionState
#else
#include "app/ListPosition.h"
#endif

struct AppStateType {
  // mode and version, fixed at start
  uint8_t AppMode = 1;  // 1 pair-trading mode, 0 stock mode
  int32_t VersionNo = 231001;
  int32_t VersionSubNo = 0;
  int32_t BuildDateNo = 1001;
  std::string EditionCaption;
  std::string VersionText;
  uint8_t StartupDone = 0;
  // the data folder and the paths derived from it (SetDataFolder)
  std::string DataFolder;               // ends with "/"
  std::string AppDrive;
  std::string AppFolderName = "Velmora";  // "Velmora" or "VelmoraＥＸ"
  std::string SayaFolder;               // DataFolder + "鞘/"
  std::string TamaKirokuFolder;         // DataFolder + "玉帳記録/"
  std::string SayaTeisuPath;            // DataFolder + "鞘定数180101.Dat"
  std::string TeisuFilePath;            // DataFolder + "定数List141129.Dat"
  std::string WorkFileName;
  std::string MemoTargetFile;
  float PrintScale = 1.0f;
  // today and the shared scratch values (set just before the routine that reads them)
  int32_t TodayDate = 0;
  int32_t WorkDate = 0;
  std::string ScratchText;
  // set when a long run starts, cleared by Esc / Pause and by exits
  uint8_t RunFlag = 0;
  // what the windows hand each other
  AshiType CurAshi = AshiType::Day;
  int32_t CurMeigaraCode = 0;
  int32_t CurMeigaraSlot = 0;
  std::string CurMeigaraName;  // as the page in hand gave it (price collection, live quote)
  std::string JikaChangeText = "---";  // shown with the live price; "---" when none was read
  uint8_t CurrentQuoteMode = 0;    // 1 while the chart shows today's live quote
  // opener tags
  ChartKindType ChartKind = ChartKindType::None;
  OpenerTag TeisuOpener = OpenerTag::None;     // where the settings window returns
  OpenerTag ChartReturnTo = OpenerTag::None;   // where the chart returns
  OpenerTag ListMakeCaller = OpenerTag::None;  // the list maker's part that opened the chart
  OpenerTag TamaCallerName = OpenerTag::None;       // where the position book returns
  OpenerTag PortFolioCallerName = OpenerTag::None;  // where the portfolio returns
  // what the main menu hands the position book and the spread chart
  int32_t CurAccountNo = 0;  // the book's account, 1..7
  uint8_t SayaTamaMode = 0;  // 1: the book as the pair book
  std::string SayaListPathPrev;  // the pair list to go back to when one opened empty
  std::string SayaListTitle;     // shown before the list name in the spread chart's caption
  uint8_t SayaBlindMode = 0;     // 1: the spread chart hides the bars right of the cursor
  uint8_t SayaTouhiMode = 0;     // 1: the spread chart's ratio scale
};

inline AppStateType AppState;
// At a change of data folder what the windows handed each other of the
// folder left goes: the paths (the change sets the data folder and its paths,
// and the current stock, anew; the current stock's place in its list goes
// with app/ListPosition.h).
inline const app::StateReset AppStateReset{
    "app", [] { app::Renew(AppState); },
    app::AtFolderChange::LetGoAllBut(
        "the mode and version, the data folder and its paths (the change sets them for the new folder), "
        "the bar kind, the current stock's code (the chart follows it) and the opener tags",
        [] {
          AppState.WorkFileName.clear();
          AppState.MemoTargetFile.clear();
          AppState.CurMeigaraName.clear();
          AppState.JikaChangeText = "---";
          AppState.CurAccountNo = 0;
          AppState.SayaTamaMode = 0;
          AppState.SayaListPathPrev.clear();
          AppState.SayaListTitle.clear();
        })};

inline uint8_t& AppMode = AppState.AppMode;
inline int32_t& VersionNo = AppState.VersionNo;
inline int32_t& VersionSubNo = AppState.VersionSubNo;
inline int32_t& BuildDateNo = AppState.BuildDateNo;
inline std::string& EditionCaption = AppState.EditionCaption;
inline std::string& VersionText = AppState.VersionText;
inline uint8_t& StartupDone = AppState.StartupDone;
inline std::string& DataFolder = AppState.DataFolder;
inline std::string& AppDrive = AppState.AppDrive;
inline std::string& AppFolderName = AppState.AppFolderName;
inline std::string& SayaFolder = AppState.SayaFolder;
inline std::string& TamaKirokuFolder = AppState.TamaKirokuFolder;
inline std::string& SayaTeisuPath = AppState.SayaTeisuPath;
inline std::string& TeisuFilePath = AppState.TeisuFilePath;
inline std::string& WorkFileName = AppState.WorkFileName;
inline std::string& MemoTargetFile = AppState.MemoTargetFile;
inline float& PrintScale = AppState.PrintScale;
inline int32_t& TodayDate = AppState.TodayDate;
inline int32_t& WorkDate = AppState.WorkDate;
inline std::string& ScratchText = AppState.ScratchText;
inline uint8_t& RunFlag = AppState.RunFlag;
inline AshiType& CurAshi = AppState.CurAshi;
inline int32_t& CurMeigaraCode = AppState.CurMeigaraCode;
inline int32_t& CurMeigaraSlot = AppState.CurMeigaraSlot;
inline std::string& CurMeigaraName = AppState.CurMeigaraName;
inline std::string& JikaChangeText = AppState.JikaChangeText;
inline uint8_t& CurrentQuoteMode = AppState.CurrentQuoteMode;
inline ChartKindType& ChartKind = AppState.ChartKind;
inline OpenerTag& TeisuOpener = AppState.TeisuOpener;
inline OpenerTag& ChartReturnTo = AppState.ChartReturnTo;
inline OpenerTag& ListMakeCaller = AppState.ListMakeCaller;
inline OpenerTag& TamaCallerName = AppState.TamaCallerName;
inline OpenerTag& PortFolioCallerName = AppState.PortFolioCallerName;
inline int32_t& CurAccountNo = AppState.CurAccountNo;
inline uint8_t& SayaTamaMode = AppState.SayaTamaMode;
inline std::string& SayaListPathPrev = AppState.SayaListPathPrev;
inline std::string& SayaListTitle = AppState.SayaListTitle;
inline uint8_t& SayaBlindMode = AppState.SayaBlindMode;
inline uint8_t& SayaTouhiMode = AppState.SayaTouhiMode;

// Sets DataFolder (a trailing "/" is added) and the paths derived from it.
void SetDataFolder(const std::string& folder);
