/*
 * Resets shared opener tags that match a closed window.
 */
#include "app/Openers.h"

#include "app/AppState.h"

// No early exit, since several tags may match.
void OpenerGone(OpenerTag who) {
  for (OpenerTag* tag : {&TeisuOpener, &ChartReturnTo, &TamaCallerName, &PortFolioCallerName})
    if (*tag == who) *tag = OpenerTag::None;
}
