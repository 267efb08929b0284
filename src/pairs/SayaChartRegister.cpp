/*
 * Gathers the registration calls of the chart's command families in one function; a family added
 * later needs its call here, or inside one of these functions, before its commands can run by
 * name.
 */
#include "pairs/SayaChartRegister.h"

#include "pairs/SayaChartCmd.h"
#include "pairs/SayaChartKey.h"
#include "pairs/SayaKensyutu.h"
#include "pairs/SayaKeyMap.h"
#include "pairs/SayaListFile.h"
#include "pairs/SayaMenu.h"
#include "pairs/SayaMouse.h"
#include "pairs/SayaPrintLink.h"

void RegisterSayaChartCommands() {
  RegisterSayaPrintCommands();
  RegisterSayaListFileCommands();
  RegisterSayaKeyCommands();  // the keys' families: keys, switches, code entry, ranking
  RegisterSayaMouseCommands();
  RegisterSayaMenuCommands();
  RegisterSayaKeyMapCommands();
  RegisterSayaKensyutuCommands();
  RegisterSayaChartNavigatorKeys();
}
