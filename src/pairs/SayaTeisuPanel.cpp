/*
 * Holds the table of editable spread-chart periods and the arithmetic of the visible bar window.
 * An edit goes through a table row: its getter supplies the default answer, its setter writes the
 * accepted number into the shared SayaTeisu record, which is then saved. The window functions take
 * a range by value and return the changed one, so nothing moves on the chart until SayaViewApply
 * copies the result into the shared view variables.
 */
#include "pairs/SayaTeisuPanel.h"

#include "app/AppState.h"
#include "app/Navigator.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "platform/Asker.h"
#include "platform/Journal.h"
#include "store/TeisuIO.h"
#include "util/TextAdm.h"

// Expands to three initializers of a table row: getter, setter and the largest value accepted.
#define SAYA_FIELD(f) [](const SayaTeisuRecordType& t) { return int32_t(t.f); }, [](SayaTeisuRecordType& t, int32_t v) { t.f = v; }, 99999
// For fields stored in one byte: the limit of 255 keeps the uint8_t cast in the setter from
// wrapping, as 256 would become 0.
#define SAYA_BYTE(f) [](const SayaTeisuRecordType& t) { return int32_t(t.f); }, [](SayaTeisuRecordType& t, int32_t v) { t.f = uint8_t(v); }, 255

const std::vector<SayaTeisuBoxType>& SayaTeisuBoxes() {
  static const std::vector<SayaTeisuBoxType> boxes = {
      {"EditMACDShort", "短期　　　　 (12)", "鞘ＭＡＣＤ短期期間", "鞘ＭＡＣＤ短期計算期間を記入", true, SAYA_FIELD(MacdShort)},
      {"EditMACDLong", "長期　　　　 (26)", "鞘ＭＡＣＤ長期期間", "鞘ＭＡＣＤ長期計算期間を記入", false, SAYA_FIELD(MacdLong)},
      {"EditMACDSgnl", "ｼｸﾞﾅﾙ　　    (9)", "鞘ＭＡＣＤシグナル期間", "鞘ＭＡＣＤシグナル計算期間を記入", true, SAYA_FIELD(MacdSignal)},
      {"EditQVZUltraShort", "極短期　　  　 (5)", "鞘ＱＶＺ移動平均超短期期間", "鞘ＱＶＺ移動平均超短期計算期間を記入", true, SAYA_FIELD(QvzUltraShort)},
      {"EditQVZShort", "短期　　　 　 (12)", "鞘ＱＶＺ移動平均短期期間", "鞘ＱＶＺ移動平均短期計算期間を記入", true, SAYA_FIELD(QvzShort)},
      {"EditQVZMedeum", "中期　　  　 (52)", "鞘ＱＶＺ移動平均中期期間", "鞘ＱＶＺ移動平均中期計算期間を記入", true, SAYA_FIELD(QvzMedium)},
      {"EditQVZLong", "長期　 　　　 (130)", "鞘ＱＶＺ移動平均長期期間", "鞘ＱＶＺ移動平均長期計算期間を記入", true, SAYA_FIELD(QvzLong)},
      {"EditQVZUltraLong", "超長期       (250)", "鞘ＱＶＺ移動平均超長期期間", "鞘ＱＶＺ移動平均超長期計算期間を記入", true, SAYA_FIELD(QvzUltraLong)},
      {"EditStcasShort", "短期          (7)", "ストキャス期間", "ストキャス短期を記入", true, SAYA_FIELD(StcasShort)},
      {"EditStcasLong", "長期        (65)", "ストキャス期間", "ストキャス長期を記入", true, SAYA_FIELD(StcasLong)},
      {"EditRCIShort", "短期           (26)", "ＲＣＩ期間", "ＲＣＩ短期を記入", true, SAYA_BYTE(RciShort)},
      {"EditRCILong", "長期        (104)", "ＲＣＩ期間", "ＲＣＩ長期を記入", true, SAYA_BYTE(RciLong)},
      {"EditBolingerShort", "短期           (26)", "ボリンジャー期間", "ボリンジャー短期を記入", true, SAYA_FIELD(BollingerShort)},
      {"EditBolingerLong", "長期        (104)", "ボリンジャー期間", "ボリンジャー長期を記入", true, SAYA_FIELD(BollingerLong)},
  };
  return boxes;
}

// The pointer stays valid because the table is a static const vector built once; an unknown name
// gives null, so test it before use.
const SayaTeisuBoxType* SayaTeisuBoxFind(const std::string& name) {
  for (const auto& b : SayaTeisuBoxes())
    if (name == b.Name) return &b;
  return nullptr;
}

// Changes only the record passed in and saves nothing; fields not listed, such as DispFlags, keep
// their values.
void SayaTeisuStandard(SayaTeisuRecordType& t) {
  t.MacdShort = 12;
  t.MacdLong = 26;
  t.MacdSignal = 9;
  t.QvzUltraShort = 5;
  t.QvzShort = 12;
  t.QvzMedium = 52;
  t.QvzLong = 130;
  t.QvzUltraLong = 250;
  t.StcasShort = 7;
  t.StcasLong = 52;
  t.StcasFlags = 11;
  t.RciShort = 7;
  t.RciLong = 26;
  t.BollingerShort = 26;
  t.BollingerLong = 104;
  t.ParabolicStep = 20;
  t.ParabolicLimit = 20;
  t.BollingerFactor = 1.0f;
  t.BollingerFlags = 0;
  t.ParabolicFlags = 3;
  t.MacdFlags = 3;
}

platform::Status SayaTeisuPeriodEdit(platform::Asker& ask, const SayaTeisuBoxType& box, std::string& boxText) {
  const int32_t cur = box.Get(SayaTeisu);
  const std::string def = cur != 0 ? std::to_string(cur) : DelComma(boxText);
  // The answer replaces the box text before it is checked, so a refused entry stays visible while
  // the constant keeps its old value.
  boxText = ask.Input(box.Caption, box.Prompt, def);
  const platform::Result<int64_t> v = ReadNumber(boxText, box.Caption, 0, box.Max);
  if (!v) return v.status();
  box.Set(SayaTeisu, static_cast<int32_t>(v.Value()));
  platform::Status st = SayaTeisuSave();
  if (box.Reload) nav::Call(nav::SayaChartReload);
  return st;
}

SayaViewRangeType SayaKikanChange(SayaViewRangeType v, int32_t count) {
  v.Count = count;
  // The right end is tested first and wins: a view of 1 to 1000 cut to 200 bars becomes 801 to
  // 1000, and the next test no longer matches.
  if (v.Last == 1000) v.First = 1000 - count + 1;
  if (v.First == 1) v.Last = count;
  return v;
}

SayaViewRangeType SayaScrollChange(SayaViewRangeType v, int32_t first) {
  v.First = first;
  v.Last = first + v.Count;
  // Stops at bar 1000 and keeps the width: first 950 with 100 bars would end at 1050, so the view
  // becomes 901 to 1000.
  if (v.Last > 1000) {
    v.Last = 1000;
    v.First = 1000 - v.Count + 1;
  }
  return v;
}

SayaViewRangeType SayaViewNow() { return SayaViewRangeType{ViewFirstBar, ViewLastBar, VisibleBarCount}; }

void SayaViewApply(const SayaViewRangeType& v) {
  ViewFirstBar = v.First;
  ViewLastBar = v.Last;
  VisibleBarCount = v.Count;
}

SayaViewRangeType SayaViewToday(SayaViewRangeType v) {
  v.Last = 1000;
  v.First = 1000 - v.Count + 1;
  return v;
}

SayaViewRangeType SayaViewKishu(SayaViewRangeType v) {
  v.First = 1;
  v.Last = 1 + v.Count;
  return v;
}

platform::Status SayaTeisuStore(int32_t startScreen) {
  // Any other value leaves the stored start screen as it is.
  if (startScreen == 1 || startScreen == 2) TeisuRec.StartScreen = uint8_t(startScreen);
  // Spans both saves; a failure in either returns before Commit.
  platform::Transaction tx;
  if (!TeisuFilePath.empty())
    if (platform::Status st = TeisuSave(TeisuFilePath); !st) return st;
  if (platform::Status st = SayaTeisuSave(); !st) return st;
  return tx.Commit();
}
