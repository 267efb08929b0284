/*
 * Creates one dialog service and one event pump, registers them and the other Qt services, and
 * undoes this on uninstall.
 */
#include <QApplication>

#include "platform/Dialogs.h"
#include "platform/PacedPump.h"
#include "platform/Pump.h"
#include "platform/ui/QtDialogs.h"
#include "platform/ui/QtPlatform.h"
#include "platform/ui/QtPrinter.h"
#include "platform/ui/QtPump.h"
#include "platform/Secrets.h"
#include "platform/Shell.h"

namespace platform {
namespace {
QtDialogs* dialogs = nullptr;
QtPump* pump = nullptr;
}  // namespace

void InstallQtPlatform() {
  // A repeated call keeps the existing objects but runs the registrations below again.
  if (!dialogs) dialogs = new QtDialogs;
  if (!pump) pump = new QtPump;
  pump->InstallFilter();
  SetDialogService(dialogs);
  SetEventPump(pump);
  // A loop over thousands of items turns the loop about 20 times a second.
  SetPumpPace(std::chrono::milliseconds(50));
  InstallQtShell();
  InstallQtSecrets();
  InstallQtPrinter();
}

void UninstallQtPlatform() {
  // Unregister first, so that no deleted object stays registered.
  SetDialogService(nullptr);
  SetEventPump(nullptr);
  SetPumpPace(std::chrono::milliseconds(0));
  SetShellService(nullptr);
  SetSecretStore(nullptr);
  SetPrinterService(nullptr);
  delete pump;
  // Null lets a later install create a new pump and makes a second uninstall's delete harmless.
  pump = nullptr;
  delete dialogs;
  dialogs = nullptr;
}

}  // namespace platform
