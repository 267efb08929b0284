#pragma once
// Installs the Qt dialog service, event pump and browser opening; the program calls it once,
// after creating the QApplication.
namespace platform {

void InstallQtPlatform();
void UninstallQtPlatform();  // back to the silent stand-ins

}  // namespace platform
