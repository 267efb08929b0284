/*
 * Publishes the list area's functions under navigator keys, so other areas can run them by key
 * without including the list headers. The plain makers go through one table and loop, and the
 * remaining functions are registered one by one. Nothing is run here; the calls only tie keys to
 * functions.
 */
#include "lists/ListCommands.h"

#include "app/Navigator.h"
#include "lists/KeyBdNb.h"
#include "lists/KeyPrefix.h"
#include "lists/ListMake.h"
#include "lists/ListMenu.h"
#include "lists/ListMenuTable.h"
#include "lists/MeigaraMark.h"
#include "lists/MeigaraSort.h"

void RegisterListsCommands() {
  // All keys and makers in this table have the same two types, so a key paired with the wrong
  // maker still compiles; check both names when adding a row.
  const struct {
    nav::Key<bool()> key;
    bool (*make)();
  } makers[] = {
      {nav::DownMeigaraListMake, DownMeigaraListMake},
      {nav::GoukakuListMake, GoukakuListMake},
      {nav::KaiSantenChargeListMake, KaiSantenChargeListMake},
      {nav::KaiSemiChargeListMake, KaiSemiChargeListMake},
      {nav::KakoSyoyuListMake, KakoSyoyuListMake},
      {nav::KariokiListMake, KariokiListMake},
      {nav::KatsudouListMake, KatsudouListMake},
      {nav::KisoGoukakuListMake, KisoGoukakuListMake},
      {nav::KurojikaListMake, KurojikaListMake},
      {nav::OrderMeigaraListMake, OrderMeigaraListMake},
      {nav::QvzSignalListFilter, QvzSignalListFilter},
      {nav::SyoyuListMake, SyoyuListMake},
      {nav::TaisyakuListMake, TaisyakuListMake},
      {nav::UpMeigaraListMake, UpMeigaraListMake},
      {nav::UriFeverListMake, UriFeverListMake},
      {nav::UriSemiFeverListMake, UriSemiFeverListMake},
      {nav::YukouListMake, YukouListMake},
      {nav::ZouekiListMake, ZouekiListMake},
  };
  for (const auto& m : makers) nav::Register(m.key, m.make);
  nav::Register(nav::MeigaraJyotaiSort, MeigaraJyotaiSort);
  nav::Register(nav::ChymokuListShow, [] { ChymokuListClick(); });
  nav::Register(nav::KeyPrefixKey, KeyPrefixKey);
  nav::Register(nav::NumberKeyCommand, NumberKeyCommand);
  nav::Register(nav::HoldingCycle, HoldingCycle);
  nav::Register(nav::CodeInputBufferClear, [] {
    // 0 means no digits are pending. The answer tells the caller whether there was a typed number
    // to drop.
    if (CodeInputBuffer == 0) return false;
    CodeInputBuffer = 0;
    return true;
  });
  nav::Register(nav::KeyRefWindowToggle, KeyRefWindowToggle);
  nav::Register(nav::KeyRefAlfabtRelease, KeyRefAlfabtRelease);
  nav::Register(nav::ListTopMenus, ListTopMenus);
  nav::Register(nav::ListMenuItems, ListMenuItems);
  nav::Register(nav::ListMenuGroupCaptions, ListMenuGroupCaptions);
}
