#pragma once
// Installs the Qt dialog service, event pump and browser opening; the program calls it once,
// after creating the QApplication.
namespace platform {

void InstallQtPlatform();
void UninstallQtPlatform();  // back to the silent stand-ins
// The browser opening alone (InstallQtPlatform installs it too).
void InstallQtShell();
// The desktop keyring (QtKeychain) alone (InstallQtPlatform installs it too).
void InstallQtSecrets();

}  // namespace platform
