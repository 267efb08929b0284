#pragma once
// Process-wide values fixed at start-up: mode, version, data folder and paths.
#include <cstdint>
#include <string>

extern uint8_t AppMode;          // 1 pair-trading mode, 0 stock mode
extern int32_t VersionNo;
extern int32_t VersionSubNo;
extern int32_t BuildDateNo;
extern std::string EditionCaption;
extern std::string DataFolder;   // ends with "/"
extern std::string AppDrive;
extern std::string AppFolderName;  // "Velmora" or "VelmoraＥＸ"
extern std::string SayaFolder;     // DataFolder + "鞘/"
extern std::string TamaKirokuFolder;  // DataFolder + "玉帳記録/"
extern std::string SayaTeisuPath;  // DataFolder + "鞘定数180101.Dat"
extern std::string TeisuFilePath;  // DataFolder + "定数List141129.Dat"
extern std::string WorkFileName;
extern std::string VersionText;
extern int32_t TodayDate;
extern std::string CurAshi;        // "Day", "Week", "Month", "Year"
extern float PrintScale;
extern std::string MemoTargetFile;
extern uint8_t StartupDone;

// Sets DataFolder (a trailing "/" is added) and the paths derived from it.
void SetDataFolder(const std::string& folder);
// Back to the values before start-up (tests).
void ResetAppGlobals();
