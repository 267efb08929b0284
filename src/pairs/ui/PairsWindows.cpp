// Pair trading at start: each window of the pair mode registers its openers
// and services here, one line per window family.
#include "app/Navigator.h"
#include "pairs/SayaListFile.h"
#include "pairs/ui/SayaChartForm.h"
#include "pairs/ui/SayaKBRForm.h"
#include "pairs/ui/SayaSentakuFace.h"
#include "pairs/ui/SayaShikakeForm.h"
#include "platform/ui/DialogAsker.h"
#include "pairs/ui/SayaToriForm.h"

void RegisterPairsWindows() {
  RegisterSayaChartWindows();
  RegisterSayaShikakeWindows();
  static platform::DialogAsker listAsker;  // the pair-list commands ask in the program's dialogs
  SayaListAskerSet(&listAsker);
  RegisterSayaToriWindows();
  RegisterSayaSentakuWindows();
  RegisterSayaKBRWindows();
}
