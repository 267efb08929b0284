#include "app/AppState.h"

uint8_t AppMode = 1;
int32_t VersionNo = 231001;
int32_t VersionSubNo = 0;
int32_t BuildDateNo = 1001;
std::string EditionCaption;
std::string DataFolder;
std::string AppDrive;
std::string AppFolderName = "Velmora";
std::string SayaFolder;
std::string TamaKirokuFolder;
std::string SayaTeisuPath;
std::string TeisuFilePath;
std::string WorkFileName;
std::string VersionText;
int32_t TodayDate = 0;
std::string CurAshi = "Day";
float PrintScale = 1.0f;
std::string MemoTargetFile;
uint8_t StartupDone = 0;

void SetDataFolder(const std::string& folder) {
  DataFolder = folder;
  if (DataFolder.empty() || DataFolder.back() != '/') DataFolder += '/';
  AppFolderName = DataFolder.find("ＥＸ") != std::string::npos ? "VelmoraＥＸ" : "Velmora";
  SayaFolder = DataFolder + "鞘/";
  TamaKirokuFolder = DataFolder + "玉帳記録/";
  SayaTeisuPath = DataFolder + "鞘定数180101.Dat";
  TeisuFilePath = DataFolder + "定数List141129.Dat";
}

void ResetAppGlobals() {
  AppMode = 1;
  VersionNo = 231001;
  VersionSubNo = 0;
  BuildDateNo = 1001;
  EditionCaption.clear();
  DataFolder.clear();
  AppDrive.clear();
  AppFolderName = "Velmora";
  SayaFolder.clear();
  TamaKirokuFolder.clear();
  SayaTeisuPath.clear();
  TeisuFilePath.clear();
  WorkFileName.clear();
  VersionText.clear();
  TodayDate = 0;
  CurAshi = "Day";
  PrintScale = 1.0f;
  MemoTargetFile.clear();
  StartupDone = 0;
}
