#pragma once
// Installs the Qt dialog service and event pump; the program calls it once,
// after creating the QApplication.
namespace platform {

void InstallQtPlatform();
void UninstallQtPlatform();  // back to the silent stand-ins

}  // namespace platform
