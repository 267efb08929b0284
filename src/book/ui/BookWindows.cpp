// The book area's windows and commands, each registering its navigator keys;
// the book window's menu reaches its commands through those keys.
#include "app/Navigator.h"
#include "book/ui/BrokerImportCmd.h"
#include "book/ui/TamaAssistForm.h"
#include "book/ui/TamaForm.h"
#include "book/ui/TamaMaintCmd.h"
#include "book/ui/TamaPrintCmd.h"
#include "book/ui/TamaRereadAsk.h"

namespace {

// In this order: a key registered twice keeps its last function.
void (*const kBookRegistrations[])() = {
    RegisterTamaPrintCommands,    RegisterTamaWindow,        RegisterTamaAssistWindows,
    RegisterBrokerImportCommands, RegisterTamaMaintCommands, RegisterTamaRereadAsk,
};

}  // namespace

void RegisterBookWindows() {
  for (void (*registerKeys)() : kBookRegistrations) registerKeys();
}
