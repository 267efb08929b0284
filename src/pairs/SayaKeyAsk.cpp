/*
 * Picks the asker for the key in hand, tells failures through it, and writes status text on the
 * spread chart with a refresh after it.
 */
#include "pairs/SayaKeyAsk.h"

#include "chart/ChartCommand.h"
#include "pairs/SayaDraw.h"
#include "store/TeisuIO.h"

// ---- the asker -----------------------------------------------------------------------------------

platform::Asker& SayaAsk() {
  // Static, so the reference handed back outlives the call.
  static platform::DecliningAsker quiet;
  if (SayaKeyState.AskInHand) return *SayaKeyState.AskInHand;
  if (SayaKeyLink.Ask) return *SayaKeyLink.Ask;
  return quiet;
}

bool SayaTell(const platform::Status& status) {
  if (!status) SayaAsk().Warn(status.Text());
  return bool(status);
}

// ---- texts ---------------------------------------------------------------------------------------

void SayaKeyStatus(int32_t x, int32_t y, const std::string& text, platform::Color colour) {
  // Declared first so that text and refresh both run within its lifetime.
  SayaCanvasUse use;
  ChartStatusText(x, y, text, colour);
  if (SayaChartLink.Refresh) SayaChartLink.Refresh();
}

void SayaKeyStatus(int32_t x, int32_t y, const std::string& text) { SayaKeyStatus(x, y, text, TeisuRec.MojiColor); }
