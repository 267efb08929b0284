// The trade record, planned-entry and portfolio windows at start.
#include "app/Navigator.h"
#include "trade/ui/BaibaiForm.h"
#include "trade/ui/PortFolioForm.h"
#include "trade/ui/SikakeForm.h"

// Fills the navigator's slots with handlers for the three windows. BaibaiForm and DateKansuForm
// are looked up when a handler runs, not at registration, so a close, release or caption call that
// finds no window open does nothing.
void RegisterBaibaiWindows() {
  nav::Register(nav::BaibaiFormOpen, [] { BaibaiFormOpen(); });
  nav::Register(nav::BaibaiFormExists, [] { return !BaibaiForm.isNull(); });
  nav::Register(nav::BaibaiFormClose, [] {
    if (BaibaiForm) BaibaiForm->BaibaiFormClose();
  });
  nav::Register(nav::BaibaiGroupItemCaption, [](const std::string& item, const std::string& caption) {
    if (BaibaiForm) BaibaiForm->SetItemCaption(item, caption);
  });
  nav::Register(nav::SikakeFormDisp, [](const std::string& caption) { SikakeFormDisp(caption); });
  nav::Register(nav::SikakeFormRelease, [] {
    if (DateKansuForm) DateKansuForm->Release();
  });
  nav::Register(nav::PortFolioDisp, [] { PortFolioDisp(); });
}
