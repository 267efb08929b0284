// Every area's openers and services, registered with the navigator in the
// order the program has always used. The program entry runs this once at
// start; the house test runs it too and then asks for every key.
#include "app/Navigator.h"

void RegisterAllWindows() {
  RegisterFrameWindows();
  RegisterChartWindows();
  RegisterPricesWindows();
  RegisterSettingsWindows();
  RegisterListsWindows();
  RegisterKityoWindows();
  RegisterPrintWindows();
  RegisterBookWindows();
  RegisterResultsWindows();
  RegisterTradeWindows();
  RegisterPairsWindows();
}
