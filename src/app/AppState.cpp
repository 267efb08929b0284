/*
 * Stores the data folder with a closing "/" (an empty one becomes "/") before joining the other
 * paths straight onto it.
 */
#include "app/AppState.h"

void SetDataFolder(const std::string& folder) {
  DataFolder = folder;
  if (DataFolder.empty() || DataFolder.back() != '/') DataFolder += '/';
  AppFolderName = DataFolder.find("ＥＸ") != std::string::npos ? "VelmoraＥＸ" : "Velmora";
  SayaFolder = DataFolder + "鞘/";
  TamaKirokuFolder = DataFolder + "玉帳記録/";
  SayaTeisuPath = DataFolder + "鞘定数180101.Dat";
  TeisuFilePath = DataFolder + "定数List141129.Dat";
}
