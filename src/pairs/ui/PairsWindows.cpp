// Pair trading at start: each window of the pair mode registers its openers
// and services here, one line per window family.
#include "app/Navigator.h"
#include "pairs/ui/SayaChartForm.h"
#include "pairs/ui/SayaKBRForm.h"
#include "pairs/ui/SayaShikakeForm.h"

void RegisterPairsWindows() {
  RegisterSayaChartWindows();
  RegisterSayaShikakeWindows();
  RegisterSayaKBRWindows();
}
