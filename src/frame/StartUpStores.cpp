// Start-up steps that read and write the data stores.
#include <string>

#include "frame/AppGlobals.h"
#include "frame/StartUp.h"

std::string ListTitle;

void SettingsLoadAtStart() {}
void TakeOverStores(const std::string&) {}
void FirstInstallStores(const std::string&) {}
void StartValuesSet() {}
void EveryRunStores() {}
void StartScreenSave(int) {}
