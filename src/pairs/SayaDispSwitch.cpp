/*
 * Steps the spread chart's display switches and edits the direction and entry data of the pair in
 * hand. The Next functions are pure: they take a flag byte and return the following state, leaving
 * the bits of other switches alone except where a fallback clears the byte. The toggle commands
 * store that result in SayaTeisu, and some also save the settings before they redraw or reload.
 * Status texts come after the redraw. The pair commands first check that a pair is in hand, then
 * change its record in place.
 */
#include "pairs/SayaDispSwitch.h"

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsShikakeState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "chart/ChartQuote.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaKeyAsk.h"
#include "pairs/SayaDraw.h"
#include "pairs/SayaSeries.h"
#include "platform/Status.h"
#include "store/KabukaIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

namespace {

// A failed save is only reported: the callers carry on, so the new setting still holds in memory
// and on the chart.
void Save() { SayaTell(SayaTeisuSave()); }

// The status text of a switch, written after the redraw.
void After(const char* text) {
  if (*text) SayaKeyStatus(10, 30, text);
}

// Index 0 is no pair, but negative indexes are allowed because a typed pair sits in slot -1. The
// bounds are tested before the table is read.
bool PairInHand() {
  if (CurSayaIndex == 0 || CurSayaIndex < SayaListTable.Low || CurSayaIndex > SayaListTable.High) return false;
  const int32_t code = SayaListTable[CurSayaIndex].PairCode;
  return code > 0 && code < SayaDeletedCode;
}

// No answer from the navigator counts as a closed form.
bool EntryFormOpen() { return nav::Ask(nav::SayaShikakeFormExists).value_or(false); }

constexpr const char* kFixed = "鞘データーが固定されています。";

}  // namespace

// ---- the steps ---------------------------------------------------------------------------------

uint8_t SayaHeikinNext(uint8_t h) {
  // The ring is 0, 8, 1, 2, 4, 16 and back to 0. Higher bits ride along, so the bold bit 0x20
  // survives: 0x28 becomes 0x21.
  const uint8_t keep = h & uint8_t(~0x1F);
  switch (h & 0x1F) {
    case 0: return keep | 8;
    case 8: return keep | 1;
    case 1: return keep | 2;
    case 2: return keep | 4;
    case 4: return keep | 16;
    case 16: return keep;
    default: return 0;  // several periods at once: the whole byte goes
  }
}

uint8_t SayaBollingerKikanNext(uint8_t f) {
  // With the bands off, this turns them on and still advances the period, so 0x00 becomes 0x14,
  // then 0x18, then 0x10.
  if ((f & 0x30) == 0) f |= 0x10;
  const uint8_t keep = f & uint8_t(~0x0C);
  switch (f & 0x0C) {
    case 0: return keep | 4;
    case 4: return keep | 8;
    default: return keep;
  }
}

// The period bits 0x0C outlast switching off. Starting from 0x00 the steps are 0x18, 0x38, 0x08,
// and the next one returns to 0x18; the default 8 is set only when no period bit is there.
uint8_t SayaBollingerNext(uint8_t f) {
  switch (f & 0x30) {
    case 0:
      f |= 0x10;
      if ((f & 0x0C) == 0) f |= 8;
      return f;
    case 0x10: return f | 0x20;
    default: return f & uint8_t(~0x30);
  }
}

uint8_t SayaBollingerBoldNext(uint8_t f) {
  const uint8_t keep = f & uint8_t(~3);
  switch (f & 3) {
    case 0: return keep | 1;
    case 1: return keep | 2;
    case 2: return keep | 1;
    default: return keep;
  }
}

// Runs 3, 1, 0 from the off state. Bit 2 is the one SayaAllBoldToggle sets, so the bold form comes
// first. Bits above the low two are dropped.
uint8_t SayaParabolicNext(uint8_t f) {
  switch (f & 3) {
    case 0: return 3;
    case 3: return 1;
    default: return 0;
  }
}

uint8_t SayaMacdNext(uint8_t f) {
  const uint8_t keep = f & uint8_t(~7);
  switch (f & 7) {
    case 0: return keep | 1;
    case 1: return keep | 2;
    case 2: return keep | 3;
    case 3: return keep;
    case 7: return keep | 3;
    // Values 4, 5 and 6 are outside the ring and clear the whole byte, including bit 8 that
    // SayaAllBoldToggle sets.
    default: return 0;
  }
}

// From 0 the layout goes to 1, then circles through 3, 7 and 1 again; the ring itself does not
// pass through 0.
SayaSwitchStep SayaChartLayoutNext(uint8_t f) {
  const uint8_t keep = f & uint8_t(~7);
  switch (f & 7) {
    case 0: return {uint8_t(keep | 1), "鞘チャート表示"};
    case 1: return {uint8_t(keep | 3), "銘柄Ａ・Ｂチャート表示"};
    case 3: return {uint8_t(keep | 7), "鞘チャート拡大表示"};
    case 5: return {uint8_t(keep | 1), "鞘チャート縮小表示"};
    case 7: return {uint8_t(keep | 1), "鞘チャートのみ表示"};
    default: return {0, "鞘チャート非表示"};  // 2, 4, 6: the whole byte, correlation pass included
  }
}

// Two bits step 0, 1, 3, 2, 0, so one thickness changes at a time. The style bits 0x1C share this
// byte and are kept.
SayaSwitchStep SayaLineBoldNext(uint8_t f) {
  const uint8_t keep = f & uint8_t(~3);
  switch (f & 3) {
    case 0: return {uint8_t(keep | 1), "鞘チャート太線表示"};
    case 1: return {uint8_t(keep | 3), "銘柄チャート太線表示"};
    case 3: return {uint8_t(keep | 2), "鞘チャート細線表示"};
    default: return {keep, "銘柄チャート細線表示"};
  }
}

// The ring is 0x04, 0x14, 0x08, 0x18. The other four values lead into it: 0x0C, 0x10 and 0x1C in
// one step, 0x00 in two by way of 0x10. The low line-thickness bits stay.
SayaSwitchStep SayaChartStyleNext(uint8_t f) {
  const uint8_t keep = f & uint8_t(~0x1C);
  switch (f & 0x1C) {
    case 0x04: return {uint8_t(keep | 0x14), "鞘始値終値線チャート"};
    case 0x14: return {uint8_t(keep | 0x08), "鞘棒グラフ"};
    case 0x08: return {uint8_t(keep | 0x18), "鞘始値終値線棒グラフ"};
    case 0x18: return {uint8_t(keep | 0x04), "鞘終値線チャート"};
    case 0x00: return {uint8_t(keep | 0x10), "鞘始値終値線チャート"};
    case 0x0C: return {uint8_t(keep | 0x18), "鞘始値終値線棒グラフ"};
    case 0x10: return {uint8_t(keep | 0x04), "鞘終値線チャート"};
    default: return {uint8_t(keep | 0x08), "鞘チャート表示"};  // 0x1C
  }
}

// ---- the commands ------------------------------------------------------------------------------

void SayaHeikinToggle() {
  SayaTeisu.HeikinSelect = SayaHeikinNext(SayaTeisu.HeikinSelect);
  Save();
  SayaChartReload();
}

void SayaQvzBoldToggle() {
  SayaTeisu.HeikinSelect ^= 0x20;
  Save();
  SayaChartDraw();
}

// These three change only the byte in memory; the registered commands add the redraw, and a direct
// caller has to do its own.
void SayaBollingerKikanToggle() { SayaTeisu.BollingerFlags = SayaBollingerKikanNext(SayaTeisu.BollingerFlags); }
void SayaBollingerToggle() { SayaTeisu.BollingerFlags = SayaBollingerNext(SayaTeisu.BollingerFlags); }
void SayaBollingerBoldToggle() { SayaTeisu.BollingerFlags = SayaBollingerBoldNext(SayaTeisu.BollingerFlags); }

void SayaParabolicToggle() {
  SayaTeisu.ParabolicFlags = SayaParabolicNext(SayaTeisu.ParabolicFlags);
  SayaChartDraw();
}

void SayaMacdToggle() {
  SayaTeisu.MacdFlags = SayaMacdNext(SayaTeisu.MacdFlags);
  SayaChartDraw();
}

void SayaChartLayoutToggle() {
  const SayaSwitchStep s = SayaChartLayoutNext(SayaTeisu.DispFlags);
  SayaTeisu.DispFlags = s.next;
  Save();
  SayaChartDraw();
  After(s.text);
}

void SayaLineBoldToggle() {
  const SayaSwitchStep s = SayaLineBoldNext(SayaTeisu.ChartKindFlags);
  SayaTeisu.ChartKindFlags = s.next;
  Save();
  SayaChartDraw();
  After(s.text);
}

void SayaChartStyleToggle() {
  const SayaSwitchStep s = SayaChartStyleNext(SayaTeisu.ChartKindFlags);
  SayaTeisu.ChartKindFlags = s.next;
  Save();
  SayaChartDraw();
  After(s.text);
}

void SayaTenpaiToggle(platform::Asker& ask) {
  SayaTeisu.KensyutuShikakeFlags ^= 1;
  Save();
  ask.Inform((SayaTeisu.KensyutuShikakeFlags & 1) ? "聴牌仕掛設定" : "聴牌仕掛解除");
}

// Bit 0x80 of TeisuRec decides the direction, not the single bold bits. Lines made bold one by one
// are therefore overwritten, and switching off does not bring back an earlier mix.
void SayaAllBoldToggle() {
  if (TeisuRec.LineBoldFlags & 0x80) {
    TeisuRec.LineBoldFlags &= uint8_t(~0x80);
    SayaTeisu.ParabolicFlags &= uint8_t(~2);
    SayaTeisu.ChartKindFlags &= uint8_t(~3);
    SayaTeisu.HeikinSelect &= uint8_t(~0x20);
    SayaTeisu.BollingerFlags &= uint8_t(~1);
    SayaTeisu.MacdFlags &= uint8_t(~8);
  } else {
    TeisuRec.LineBoldFlags |= 0x80;
    SayaTeisu.ParabolicFlags |= 2;
    SayaTeisu.ChartKindFlags |= 3;
    SayaTeisu.HeikinSelect |= 0x20;
    SayaTeisu.BollingerFlags |= 1;
    SayaTeisu.MacdFlags |= 8;
  }
  SayaChartDraw();
}

void SayaWatariToggle() {
  const int32_t x = ChartTrunc(SayaWindowWidth() * 0.8 * 0.54);
  if (WatariMode != 0) {
    WatariMode = 0;
    MarkerVisible = 0;
    SayaKeyStatus(x, 0, "渡解除");
    SayaKeyStatus(x, 13, "チャートは現在日に戻ります");
    ViewLastBar = KabukaRingCapacity();
    ViewFirstBar = ViewLastBar - VisibleBarCount + 1;
    // Back to the live daily files; this has to be set before the reload below.
    HiashiGeneration = -1;
  } else {
    WatariMode = 1;
    MarkerVisible = 1;
    SayaKeyStatus(x, 0, "渡り    ");
    // Forty blanks wipe the second status line that a release leaves behind.
    SayaKeyStatus(x, 13, std::string(40, ' '));
  }
  SayaChartReload();
}

void SayaJikaRelease() {
  CurrentQuoteMode = 0;
  // Must run before the last bar is pulled back, or a full view would no longer match. With 1001
  // bars shown up to bar 1001, the count becomes 500, the last bar 1000 and the first bar 501.
  if (VisibleBarCount == ViewLastBar) VisibleBarCount = 500;
  if (ViewLastBar == 1001) ViewLastBar = 1000;
  ViewFirstBar = ViewLastBar - VisibleBarCount + 1;
  SayaViewWithinRows();
  SayaChartReload();
}

void SayaHoukouToggle(platform::Asker& ask) {
  if (!PairInHand()) return;
  if (platform::Status st = SayaChartPairCheck(); !st) return ask.Warn(st.Text());
  SayaPairRecordType& p = SayaChartPair();
  // A copy of the whole record, put back if the save fails.
  const SayaPairRecordType before = p;
  int32_t tab = 0;  // the entry form's tab of the direction reversed
  // A provisional entry date takes precedence: its direction is bit 4, shown on tab 0. Otherwise
  // bit 2 is flipped and tab 1 is used. The fixed flag 0x40 blocks only the second case, and only
  // when an entry date is set.
  if (p.KariShikakeDate != 0) {
    p.Flags ^= 4;
  } else {
    if (p.ShikakeDate != 0 && (p.Flags & 0x40)) {
      std::string told = kFixed;
      told.append("\r\r「＠」Ｋｅｙで「株仕掛」画面を開き固定を解除してください。");
      ask.Inform(told);
      return;
    }
    p.Flags ^= 2;
    tab = 1;
  }
  const bool form = EntryFormOpen();
  if (platform::Status st = SayaChartPairSave(); !st) {
    // the file keeps the old direction: so does memory
    p = before;
    ask.Warn(st.Text());
    SayaChartDraw();
    return;
  }
  if (form) {
    // The tab is set before the form is told to show it; the form's contents are refreshed after
    // the chart is redrawn.
    ShikakeFace.Tab = tab;
    nav::Call(nav::SayaShikakeTabDisp);
  }
  SayaChartDraw();
  if (form) nav::Call(nav::SayaShikakeDisp);
}

void SayaShikakeIkkatsuDel(platform::Asker& ask) {
  if (!PairInHand()) return;
  if (platform::Status st = SayaChartPairCheck(); !st) return ask.Warn(st.Text());
  SayaPairRecordType& p = SayaChartPair();
  std::string question = kFixed;
  question.append("\r\r固定を解除して本データー・仮データーを一括削除しますか？");
  // Only a fixed pair asks first, and a refusal leaves the record untouched; other pairs are
  // cleared without a question.
  if ((p.Flags & 0x40) && !ask.YesNo(question)) return;
  p.ShikakeDate = p.ShikakeKabukaA = p.ShikakeKabukaB = 0;
  p.KessaiDate = p.KessaiKabukaA = p.KessaiKabukaB = 0;
  p.KariShikakeDate = p.KariShikakeKabukaA = p.KariShikakeKabukaB = 0;
  p.KariKessaiDate = p.KariKessaiKabukaA = p.KariKessaiKabukaB = 0;
  // Drops the fixed flag and both direction bits together.
  p.Flags = 0;
  SayaPairTyped(SayaChartSubject.Subject());  // in memory until the pair is saved
}

// Commands that ask something fetch the asker when they run, not at registration. Those whose
// function does not draw get the redraw added here.
void RegisterSayaDispSwitchCommands() {
  SayaChartCommandsAdd({
      {"SayaHeikinToggle", SayaHeikinToggle},
      {"SayaQvzBoldToggle", SayaQvzBoldToggle},
      {"SayaBollingerKikanToggle", [] { SayaBollingerKikanToggle(); SayaChartDraw(); }},
      {"SayaBollingerToggle", [] { SayaBollingerToggle(); SayaChartDraw(); }},
      {"SayaBollingerBoldToggle", [] { SayaBollingerBoldToggle(); SayaChartDraw(); }},
      {"SayaParabolicToggle", SayaParabolicToggle},
      {"SayaMacdToggle", SayaMacdToggle},
      {"SayaChartLayoutToggle", SayaChartLayoutToggle},
      {"SayaLineBoldToggle", SayaLineBoldToggle},
      {"SayaChartStyleToggle", SayaChartStyleToggle},
      {"SayaTenpaiToggle", [] { SayaTenpaiToggle(SayaAsk()); }},
      {"SayaAllBoldToggle", SayaAllBoldToggle},
      {"SayaWatariToggle", SayaWatariToggle},
      {"SayaJikaRelease", SayaJikaRelease},
      {"SayaHoukouToggle", [] { SayaHoukouToggle(SayaAsk()); }},
      {"SayaShikakeIkkatsuDel", [] { SayaShikakeIkkatsuDel(SayaAsk()); SayaChartDraw(); }},
  });
  // The direction switch is also offered through the navigator, so callers there run the same
  // function as the chart command.
  nav::Register(nav::SayaHoukouToggle, [] { SayaHoukouToggle(SayaAsk()); });
}
