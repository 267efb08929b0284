// The lists at start: their commands for the chart and the two key windows.
#include "app/Navigator.h"
#include "lists/ListCommands.h"
#include "lists/ui/KeyBdAlfForm.h"
#include "lists/ui/MeigaraListForm.h"
#include "lists/ui/SimultnForm.h"
#include "lists/ui/ListMakeForm.h"

void RegisterListsWindows() {
  RegisterListsCommands();
  KeyRefWindowsInstall();
  RegisterMeigaraListWindows();
  RegisterSimultnWindows();
  RegisterListMakeWindows();
  RegisterValueScreenWindows();
}
