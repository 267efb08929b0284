/*
 * Manages the trading conditions of the spread simulation and detection. Tables tie each checkbox
 * and number box to a field of the shared record SayaTeisu; a click handler changes the field with
 * its side effects and saves the record through SayaTeisuSave. Bulk functions switch whole groups
 * of conditions on or off, while the period functions only work out dates and leave the record
 * alone. Presets carry part of the record as one CSV line in a file of their own.
 */
#include "pairs/SayaJoken.h"

#include <algorithm>
#include <climits>

#include "app/AppState.h"
#include "app/PairsShikakeState.h"
#include "app/PairsState.h"
#include "platform/CodePage.h"
#include "platform/Asker.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using T = SayaTeisuRecordType;

// The table is built once, so the pointers SayaJokenBoxFind hands out stay valid. A row marked
// Both has one stored bit for both layouts: changing it for the simulation changes it for the
// detection too. ShikakeFlags and KensyutuShikakeFlags use the same bit for the same method but
// are stored apart.
const std::vector<SayaJokenBoxType>& SayaJokenBoxes() {
  using namespace sayajoken;
  static const std::vector<SayaJokenBoxType> boxes = {
      {"CheckBoxSikakeDo", "仕掛実行", Sim, &T::ShikakeFlags, 0x01},
      {"CheckBoxKakoShuhou", "古典手法", Sim, &T::ShikakeFlags, 0x08},
      {"CheckBoxParaBolic", "ＱＶＺ＠法", Sim, &T::ShikakeFlags, 0x10},
      {"CheckBoxStcasBlack", "ＳＴＣＡＳ黒点法", Sim, &T::ShikakeFlags, 0x02},
      {"CheckBoxStcasGreen", "ＳＴＣＡＳ緑点法", Sim, &T::ShikakeFlags, 0x04},
      {"CheckBoxMACDSeiJunHo", "ＭＡＣＤ正順法", Sim, &T::ShikakeFlags, 0x80},
      {"CheckBoxSikakeDo2", "仕掛実行", Det, &T::KensyutuShikakeFlags, 0x01},
      {"CheckBoxKakoShuhou2", "古典手法", Det, &T::KensyutuShikakeFlags, 0x08},
      {"CheckBoxParaBolic2", "ＱＶＺ＠法", Det, &T::KensyutuShikakeFlags, 0x10},
      {"CheckBoxStcasBlack2", "ＳＴＣＡＳ黒点法", Det, &T::KensyutuShikakeFlags, 0x02},
      {"CheckBoxStcasGreen2", "ＳＴＣＡＳ緑点法", Det, &T::KensyutuShikakeFlags, 0x04},
      {"CheckBoxMACDSeiJunHo2", "ＭＡＣＤ正順法", Det, &T::KensyutuShikakeFlags, 0x80},
      {"CheckBoxKesaiDo", "決裁実行", Both, &T::KessaiFlags, 0x01},
      {"CheckBoxMokhyoTasei", "目標達成", Both, &T::KessaiFlags, 0x04},
      {"CheckBoxKikanEndGoContinue", "期間後決裁有り", Sim, &T::KessaiFlags, 0x08},
      {"CheckBoxLowProfitYearProfit1", "薄利年利1", Both, &T::KessaiFlags, 0x20},
      {"CheckBoxLowProfitYearProfit2", "薄利年利2", Both, &T::KessaiFlags, 0x40},
      {"CheckBoxMasidamaDo", "増玉実行", Sim, &T::MasiDamaFlags, 0x01},
      {"CheckBoxMakeDo", "撤退実行", Both, &T::TettaiFlags, 0x01},
      {"CheckBoxMakeTorikumiDaysKeika", "期間経過", Both, &T::TettaiFlags, 0x02},
      {"CheckBoxSonGiri", "損切", Both, &T::TettaiFlags, 0x04},
      {"CheckBoxLossRecover", "損失回復", Both, &T::TettaiFlags, 0x20},
      {"CheckBoxSayaSeisekiHyoRecord", "鞘成績表自動記入", Sim, &T::OutputFlags, 0x10},
      {"CheckBoxSayaSeisekiHyoPrint", "鞘成績表自動印刷", Sim, &T::OutputFlags, 0x20},
      {"CheckBoxSayaSymAllSyukei", "リスト内鞘成績自動集計", Sim, &T::OutputFlags, 0x40},
      {"CheckBoxSayaChartAutoPrint", "鞘チャート自動印刷", Sim, &T::OutputFlags, 0x80},
      {"CheckBoxTenpaiAuto", "株価読込時自動実行", Det, &T::OutputFlags, 0x01},
      {"CheckBoxTenpaiYusenHyoji", "抽出銘柄優先表示", Det, &T::OutputFlags, 0x02},
      {"CheckBoxTenpaiSelctChartHyouji", "実行時鞘チャート表示", Det, &T::OutputFlags, 0x04},
      {"CheckBoxHoyu", "保有銘柄", Det, &T::KensyutuLists, 0x01},
      {"CheckBoxShikake", "仕掛銘柄", Det, &T::KensyutuLists, 0x02},
      {"CheckBoxCyumoku", "注目銘柄", Det, &T::KensyutuLists, 0x04},
      {"CheckBoxNini", "任意銘柄", Det, &T::KensyutuLists, 0x08},
      {"CheckBoxKaiKouho", "買候補銘柄", Det, &T::KensyutuLists, 0x10},
      {"CheckBoxDouGyousyu", "同業種銘柄", Det, &T::KensyutuLists, 0x20},
      {"CheckBoxSoukan", "相関銘柄", Det, &T::KensyutuLists, 0x40},
      {"CheckBoxKihon", "基本鞘銘柄", Det, &T::KensyutuLists, 0x80},
  };
  return boxes;
}

const SayaJokenBoxType* SayaJokenBoxFind(const std::string& name) {
  for (const auto& b : SayaJokenBoxes())
    if (name == b.Name) return &b;
  return nullptr;
}

bool SayaJokenChecked(const SayaJokenBoxType& box) { return (SayaTeisu.*box.Field & box.Bit) != 0; }

namespace {
void Bit(uint8_t& f, uint8_t bit, bool on) { f = on ? uint8_t(f | bit) : uint8_t(f & ~bit); }
void MasiDamaOff() {
  SayaTeisu.MasiDamaFlags &= uint8_t(~1);
  SayaTeisu.MasiDamaCount = 0;
}
// Only the simulation's method boxes have a number, the one used in SayaShikakeMethodReset. The
// detection's names end in 2 and give 0, so they skip the reset and several detection methods can
// be on together.
int MethodOf(const std::string& name) {
  if (name == "CheckBoxKakoShuhou") return 1;
  if (name == "CheckBoxParaBolic") return 2;
  if (name == "CheckBoxStcasBlack") return 3;
  if (name == "CheckBoxStcasGreen") return 4;
  if (name == "CheckBoxMACDSeiJunHo") return 6;
  return 0;
}
}  // namespace

// Makes the simulation's methods exclusive: it turns on the execute bit 0x01 and removes the bit
// of every method in the table but the given one. That method's own bit is left as it was, so the
// caller still has to set it.
void SayaShikakeMethodReset(int method) {
  SayaPreset1Name.clear();
  SayaTeisu.ParabolicFlags = 0;
  SayaTeisu.HeikinSelect = 0;
  SayaTeisu.BollingerFlags = 0;
  SayaTeisu.ShikakeFlags |= 0x01;
  static const std::pair<int, uint8_t> bits[] = {{1, 0x08}, {2, 0x10}, {3, 0x02}, {4, 0x04}, {6, 0x80}};
  for (auto [m, b] : bits)
    if (m != method) SayaTeisu.ShikakeFlags &= uint8_t(~b);
}

// The reset has to run before the bit is set and the follow-ups are done, since it clears
// SayaPreset1Name and ParabolicFlags, which the branches below fill again. With ShikakeFlags at
// 0x09, a tick on CheckBoxParaBolic leaves 0x01 after the reset, then 0x11, and ParabolicFlags
// becomes 3. Unticking a simulation method runs the reset too.
platform::Status SayaJokenCheck(const std::string& name, bool ticked) {
  const SayaJokenBoxType* box = SayaJokenBoxFind(name);
  if (!box) return platform::Status::Error("内部エラー: 不明な項目です。", name);
  const int method = MethodOf(name);
  if (method != 0) SayaShikakeMethodReset(method);
  Bit(SayaTeisu.*box->Field, box->Bit, ticked);
  const std::string n = name;
  const bool det = box->Layout == sayajoken::Det;
  if (ticked) {
    if (n == "CheckBoxKakoShuhou" || n == "CheckBoxKakoShuhou2") SayaPreset1Name = "古典手法";
    if (n == "CheckBoxParaBolic" || n == "CheckBoxParaBolic2") {
      SayaPreset1Name = "ＱＶＺ＠法";
      SayaTeisu.ParabolicFlags = 3;
      MasiDamaOff();
    }
    if (n.rfind("CheckBoxStcasBlack", 0) == 0 || n.rfind("CheckBoxStcasGreen", 0) == 0) {
      SayaPreset1Name = box->Caption;
      SayaTeisu.StcasFlags |= 0x01;
    }
    if (n.rfind("CheckBoxMACDSeiJunHo", 0) == 0) {
      SayaPreset1Name = "ＭＡＣＤ正順法";
      SayaTeisu.MacdFlags |= 0x03;
      MasiDamaOff();
    }
    if (n == "CheckBoxMokhyoTasei" || n == "CheckBoxKikanEndGoContinue") SayaTeisu.KessaiFlags |= 0x01;
    // Printing and totalling go with the record bit 0x10: ticking either sets it, and unticking
    // the record box below clears both, 0x20 and 0x40.
    if (n == "CheckBoxSayaSeisekiHyoPrint" || n == "CheckBoxSayaSymAllSyukei") SayaTeisu.OutputFlags |= 0x10;
  } else if (n == "CheckBoxSayaSeisekiHyoRecord") {
    SayaTeisu.OutputFlags &= uint8_t(~0x60);
  }
  (void)det;
  return SayaTeisuSave();
}

platform::Status SayaMasiDamaRadio(int n, bool ticked) {
  SayaTeisu.MasiDamaCount = ticked ? uint8_t(n) : 0;
  return SayaTeisuSave();
}

// Default 0 means the box has no standard value. The two KotenKikan rows are one field under two
// box names, so a figure entered in one is also the other's.
const std::vector<SayaJokenEditType>& SayaJokenEdits() {
  static const std::vector<SayaJokenEditType> edits = {
      {"EditMokuhyoRatio", "鞘決裁目標", "鞘決裁目標％を記入", &T::MokuhyoRatio, 10},
      {"EditTeiri1", "鞘決裁目標薄利１", "鞘決裁目標薄利％を記入", &T::Teiri1, 5},
      {"EditNenri1", "鞘決裁目標年利１", "鞘決裁目標年利％を記入", &T::Nenri1, 300},
      {"EditTeiri2", "鞘決裁目標薄利２", "鞘決裁目標薄利％を記入", &T::Teiri2, 8},
      {"EditNenri2", "鞘決裁目標年利２", "鞘決裁目標年利％を記入", &T::Nenri2, 100},
      {"EditMasiDamaRatio", "増玉逆行", "鞘増玉逆行％を記入", &T::MasiDamaRatio, 10},
      {"EditSongiriRatio", "鞘撤退", "鞘撤退％を記入", &T::SongiriRatio, 5},
      {"EditStopLossOrderRatio", "鞘撤退", "鞘撤退％を記入", &T::StopLossOrderRatio, 0},
      {"EditTorikumiKikan", "鞘取組期間", "鞘取組期間(日数)を記入", &T::TorikumiDays, 45},
      {"EditLossRcvrKikan", "損失回復撤退期間", "損失回復撤退期間(日数)を記入", &T::LossRecoverDays, 30},
      {"EditKotenKikan", "古典手法計算期間", "計算期間を日数で記入", &T::KotenKikan, 0},
      {"EditKotenKikan2", "古典手法計算期間", "計算期間を日数で記入", &T::KotenKikan, 0},
  };
  return edits;
}

const SayaJokenEditType* SayaJokenEditFind(const std::string& name) {
  for (const auto& e : SayaJokenEdits())
    if (name == e.Name) return &e;
  return nullptr;
}

// A stored 0 means not set, so the default is shown in its place without being stored: Teiri1 at 0
// shows 5. Without a default the box is blank, except for StopLossOrderRatio, which shows its 0.
std::string SayaJokenEditText(const SayaJokenEditType& e) {
  const int32_t v = SayaTeisu.*e.Field;
  if (v == 0 && e.Default == 0) return e.Field == &T::StopLossOrderRatio ? "0" : std::string();
  return std::to_string(v == 0 ? e.Default : v);
}

// The largest figure a condition box takes (percentages and day counts).
constexpr int64_t SayaJokenMax = 99999;

// The prompt opens with the stored value, or with the box's own text when that is 0. A refused
// entry puts that text back and leaves the record alone. An entered 0 is accepted but counts as
// unset, so SayaJokenEditText falls back to the default.
platform::Status SayaJokenEditClick(platform::Asker& ask, const SayaJokenEditType& e, std::string& text) {
  const int32_t v = SayaTeisu.*e.Field;
  const std::string def = v != 0 ? std::to_string(v) : DelComma(text);
  text = ask.Input(e.Caption, e.Prompt, def);
  const platform::Result<int64_t> n = ReadNumber(text, e.Caption, 0, SayaJokenMax);
  if (!n) {
    text = def;
    return n.status();
  }
  SayaTeisu.*e.Field = static_cast<int32_t>(n.Value());
  return SayaTeisuSave();
}

// Stores the defaults that SayaJokenEditText only shows, so code reading the record gets the same
// figures. The change stays in memory until a later SayaTeisuSave.
void SayaJokenFillDefaults() {
  for (const auto& e : SayaJokenEdits())
    if (e.Default != 0 && SayaTeisu.*e.Field == 0) SayaTeisu.*e.Field = e.Default;
  SayaTeisu.KessaiFlags |= 0x04;
}

// Flags are merged in, but a figure is replaced only when it is 0, so the user's own figures
// survive.
platform::Status SayaSimHyojun(int32_t first, int32_t last) {
  T& t = SayaTeisu;
  SayaPreset1Name.clear();
  t.SimStartDate = first;
  t.SimEndDate = last;
  t.ShikakeFlags |= 0x01;
  t.KessaiFlags |= 0x01 | 0x04 | 0x20 | 0x40 | 0x08;
  t.TettaiFlags |= 0x01 | 0x04 | 0x02 | 0x20;
  // The low four bits belong to the detection and stay: 0xA1 becomes 0xF1 with the bits added,
  // then 0x51.
  t.OutputFlags = uint8_t((t.OutputFlags | 0x10 | 0x40) & ~(0x20 | 0x80));
  t.MasiDamaFlags &= uint8_t(~1);
  if (t.QvzUltraShort == 0) t.QvzUltraShort = 5;
  if (t.MokuhyoRatio == 0) t.MokuhyoRatio = 10;
  if (t.Teiri1 == 0) t.Teiri1 = 5;
  if (t.Nenri1 == 0) t.Nenri1 = 300;
  if (t.Teiri2 == 0) t.Teiri2 = 8;
  if (t.Nenri2 == 0) t.Nenri2 = 100;
  if (t.MasiDamaRatio == 0) t.MasiDamaRatio = 10;
  // Has to follow the MokuhyoRatio default it is derived from: 10 gives 15, and 5 gives 7, the
  // half being cut off.
  if (t.SongiriRatio == 0) t.SongiriRatio = int32_t(t.MokuhyoRatio * 1.5);
  if (t.TorikumiDays == 0) t.TorikumiDays = 45;
  if (t.LossRecoverDays == 0) t.LossRecoverDays = 30;
  return SayaTeisuSave();
}

// Switches conditions off but keeps the percentages and day counts, so switching on again finds
// the same figures. KessaiFlags and TettaiFlags are shared, so the detection's boxes on those bits
// go off too.
platform::Status SayaSimIkkatuKaijyo(int32_t first, int32_t last) {
  T& t = SayaTeisu;
  SayaPreset1Name.clear();
  t.SimStartDate = first;
  t.SimEndDate = last;
  t.ShikakeFlags &= uint8_t(~(0x01 | 0x08));
  t.KessaiFlags &= uint8_t(~(0x01 | 0x04 | 0x20 | 0x40 | 0x08));
  t.MasiDamaFlags &= uint8_t(~1);
  t.MasiDamaCount = 0;
  t.TettaiFlags &= uint8_t(~(0x01 | 0x04 | 0x02 | 0x20));
  t.OutputFlags &= uint8_t(~(0x10 | 0x20 | 0x40 | 0x80));
  return SayaTeisuSave();
}

platform::Status SayaTenpaiHyojun(int32_t newest) {
  if (platform::Status st = SayaTeisuLoad(); !st) return st;
  T& t = SayaTeisu;
  t.KensyutuShikakeFlags |= 0x01 | 0x02 | 0x04 | 0x08 | 0x80;
  t.TenpaiDate = newest;
  t.KessaiFlags |= 0x01 | 0x04 | 0x20;
  if (t.MokuhyoRatio == 0) t.MokuhyoRatio = 10;
  if (t.Teiri1 == 0) t.Teiri1 = 5;
  if (t.Nenri1 == 0) t.Nenri1 = 300;
  if (t.Teiri2 == 0) t.Teiri2 = 8;
  if (t.Nenri2 == 0) t.Nenri2 = 100;
  t.TettaiFlags = uint8_t((t.TettaiFlags | 0x01 | 0x02 | 0x04) & ~(0x08 | 0x10));
  if (t.TorikumiDays == 0) t.TorikumiDays = 45;
  if (t.SongiriRatio == 0) t.SongiriRatio = 5;
  t.TenpaiOptions |= 0x01 | 0x02;
  t.KensyutuLists = 0xFF;
  // Only the detection's bits change here; the simulation's, 0x10 to 0x80 in the same byte, stay.
  t.OutputFlags = uint8_t((t.OutputFlags | 0x01 | 0x02) & ~0x04);
  return SayaTeisuSave();
}

// Zeroes whole bytes, so the simulation's switches in KessaiFlags, TettaiFlags, MasiDamaFlags and
// OutputFlags go off as well. ShikakeFlags, the figures and the dates stay.
platform::Status SayaTenpaiIkatuKaijyo() {
  T& t = SayaTeisu;
  t.KessaiFlags = t.KensyutuShikakeFlags = t.MasiDamaFlags = t.TettaiFlags = 0;
  t.TenpaiOptions = t.KensyutuLists = t.OutputFlags = 0;
  return SayaTeisuSave();
}

// Clears first and then sets, so earlier ticks do not matter: KessaiFlags ends at 0x05,
// TettaiFlags at 0x07 and KensyutuShikakeFlags at 0x01. ShikakeFlags only gains 0x01 and keeps its
// method bits.
platform::Status SayaSasiteSinan() {
  if (platform::Status st = SayaTeisuLoad(); !st) return st;
  T& t = SayaTeisu;
  t.KessaiFlags = t.TettaiFlags = t.KensyutuShikakeFlags = t.MasiDamaFlags = 0;
  t.TenpaiOptions = t.KensyutuLists = t.OutputFlags = 0;
  t.KensyutuShikakeFlags |= 0x01;
  t.ShikakeFlags |= 0x01;
  t.KessaiFlags |= 0x01 | 0x04;
  t.TettaiFlags |= 0x01 | 0x04 | 0x02;
  return SayaTeisuSave();
}

// --- dates ---------------------------------------------------------------------------

int32_t SayaAddMonths(int32_t d, int32_t months) {
  int y = 0, m = 0, day = 0;
  DecodeDay(d, y, m, day);
  // Counting months with January as 0 turns the carry over a year's end into plain division. 31
  // January 2024 plus 1 month is 2024 * 12 + 0 + 1 = 24289, so year 2024, remainder 1, February;
  // the day is then cut from 31 to 29.
  int idx = y * 12 + (m - 1) + months;
  y = idx / 12;
  m = idx % 12 + 1;
  const int32_t last = MonthLastDay(EncodeDay(y, m, 1));
  int ly = 0, lm = 0, ld = 0;
  DecodeDay(last, ly, lm, ld);
  return EncodeDay(y, m, std::min(day, ld));
}

// If Start plus the months does not pass newest, End moves; otherwise Start is counted back from
// newest and End stays. With 12 months, Start 1 January 2023 and newest 1 June 2024, End becomes
// 31 December 2023: the day taken off makes a full year with both ends included. For 36 months no
// day is taken off.
SayaPeriodType SayaPeriodButton(SayaPeriodType p, int32_t months, int32_t newest) {
  const int32_t less = months == 36 ? 0 : 1;
  if (SayaAddMonths(p.Start, months) <= newest)
    p.End = SayaAddMonths(p.Start, months) - less;
  else
    p.Start = SayaAddMonths(newest, -months) - less;
  return p;
}

// The first press goes to 1 January of Start's year; when Start is already there, the next goes to
// 1 January of the year before, which is what the new caption offers.
SayaPeriodType SayaPeriodYearTop(SayaPeriodType p) {
  int y = 0, m = 0, d = 0;
  DecodeDay(p.Start, y, m, d);
  p.Start = (m == 1 && d == 1) ? EncodeDay(y - 1, 1, 1) : EncodeDay(y, 1, 1);
  p.YearTopCaption = "前年";
  return p;
}

SayaPeriodType SayaPeriodNextYear(SayaPeriodType p) {
  p.Start = SayaAddMonths(p.Start, 12);
  return p;
}

SayaPeriodType SayaPeriodToday(SayaPeriodType p, int32_t newest) {
  p.Start = p.End = newest;
  p.YearTopCaption = (MonthOf(newest) == 1 && DayOf(newest) == 1) ? "前年" : "年初";
  return p;
}

// Undated rows are skipped from both ends, so the period spans the first to the last dated bar in
// view. The limit of 1000 leaves out the daily live-quote row 1001. Without a dated bar, p comes
// back unchanged.
SayaPeriodType SayaPeriodOfChart(SayaPeriodType p, int32_t firstBar, int32_t lastBar) {
  firstBar = std::max(firstBar, int32_t(1));
  lastBar = std::min(lastBar, int32_t(1000));
  int32_t start = 0, end = 0;
  for (int32_t i = firstBar; i <= lastBar && start == 0; ++i) start = SayaBarTable[i].Date;
  for (int32_t i = lastBar; i >= firstBar && end == 0; --i) end = SayaBarTable[i].Date;
  if (start > 0 && end > 0) {
    p.Start = start;
    p.End = end;
  }
  return p;
}

// The caption is the button's state: the first press goes to 1 January of d's year and changes it,
// and later ones go back 12 months each.
int32_t SayaTenpaiYearTop(int32_t d, std::string& caption) {
  if (caption == "年初") {
    caption = "前年";
    return EncodeDay(YearOf(d), 1, 1);
  }
  return SayaAddMonths(d, -12);
}

// --- presets -------------------------------------------------------------------------

namespace {
// The numeric fields of a preset line after the name, in file order, with the
// range each field's place in the record takes.
struct PresetField {
  int64_t lo, hi;
  int32_t (*get)(const T&);
  void (*set)(T&, int32_t);
};
#define PF8(f) {0, 255, [](const T& t) { return int32_t(t.f); }, [](T& t, int32_t v) { t.f = uint8_t(v); }}
#define PF32(f) {INT32_MIN, INT32_MAX, [](const T& t) { return int32_t(t.f); }, [](T& t, int32_t v) { t.f = v; }}
// This order is the file format: SayaPresetLine writes and SayaPresetParse reads by position, so
// moving an entry changes the meaning of existing preset files.
const PresetField kPreset[] = {
    PF8(OutputFlags),  PF8(ShikakeFlags), PF8(MasiDamaFlags), PF8(KessaiFlags), PF8(TettaiFlags),
    PF32(QvzUltraShort), PF32(MokuhyoRatio), PF32(Teiri1),   PF32(Teiri2),     PF32(Nenri1),
    PF32(Nenri2),      PF32(MasiDamaRatio), PF32(SongiriRatio), PF8(MasiDamaCount), PF32(SimStartDate),
    PF32(SimEndDate),  PF32(TorikumiDays),
};
static_assert(std::size(kPreset) == 17);

// Fields of one CSV line; a quoted field may hold "," and doubled quotes.
std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  // While quoted is set a comma is plain text. inField is set once a field has begun, so a quote
  // mark opens a quoted field only at its very start.
  bool quoted = false, inField = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          cur += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cur += c;
      }
    } else if (c == '"' && !inField) {
      quoted = true;
      inField = true;
    } else if (c == ',') {
      out.push_back(cur);
      cur.clear();
      inField = false;
    } else {
      cur += c;
      inField = true;
    }
  }
  out.push_back(cur);
  return out;
}
}  // namespace

std::string SayaPresetPath(int n) { return SayaFolder + (n == 1 ? "SayaSymSetl.Dat" : "SayaSymSet2.Dat"); }

std::string SayaPresetLine(const std::string& name, const T& t) {
  std::string line = CsvField(name);
  for (const auto& f : kPreset) line += "," + std::to_string(f.get(t));
  return line;
}

// Works on a copy, so a bad line leaves both t and name untouched. The line needs 18 fields, the
// name and 17 numbers; further ones are ignored.
bool SayaPresetParse(const std::string& line, T& t, std::string& name, std::string& why) {
  const std::vector<std::string> fields = SplitCsv(line);
  if (fields.size() < 18) {
    why = "項目が足りません。";
    return false;
  }
  T next = t;
  for (size_t i = 0; i < std::size(kPreset); ++i) {
    const std::string s = Trim(fields[i + 1]);
    int64_t v = 0;
    size_t used = 0;
    try {
      v = std::stoll(s, &used);
    } catch (...) {
      used = 0;
    }
    // Comparing used with the length refuses text such as 12x, which stoll would read as 12. The
    // range test keeps the narrowing in set from changing the value.
    if (s.empty() || used != s.size() || v < kPreset[i].lo || v > kPreset[i].hi) {
      why = "項目" + std::to_string(i + 2) + "が正しくありません: " + s;
      return false;
    }
    kPreset[i].set(next, int32_t(v));
  }
  t = next;
  name = Trim(fields[0]);
  return true;
}

std::string SayaPresetCaption(int n) {
  const std::string name = (n == 1 ? SayaTeisu.Preset1Name : SayaTeisu.Preset2Name).Get();
  if (!name.empty()) return name;
  return n == 1 ? "Pre設定１呼出" : "Pre設定２呼出";
}

// The flags and figures come from the current record and the dates from the caller. The name is
// cut to 50 characters for the settings but goes into the preset file whole.
platform::Status SayaPresetStore(int n, const std::string& name, int32_t start, int32_t end) {
  // the settings as they will be, written with the preset in one save; the
  // settings in memory change only when both are written
  T next = SayaTeisu;
  (n == 1 ? next.Preset1Name : next.Preset2Name).Set(FirstChars(name, 50));
  next.SimStartDate = start;
  next.SimEndDate = end;
  if (platform::Status st = platform::ForceDirectories(SayaFolder); !st) return st;
  const std::string path = SayaPresetPath(n);
  // a file that cannot be looked at is neither made anew nor removed on a failed save
  const platform::Result<platform::FileLook> preset = platform::LookAt(path);
  if (!preset) return preset.status();
  const bool existed = !preset.Value().Absent();
  // a settings file made now is made with the old settings: the save holds
  // the write of the new ones
  const platform::Result<platform::FileLook> settings = platform::LookAt(SayaTeisuPath);
  if (!settings) return settings.status();
  if (settings.Value().Absent())
    if (platform::Status st = SayaTeisuSave(); !st) return st;
  const std::string bytes = platform::Utf8ToSjis(SayaPresetLine(name, next)) + "\r\n";
  // SayaTeisuSave takes no record and works on the shared one, so the new settings are put there
  // for the save and the old ones kept for the way back.
  const T kept = SayaTeisu;
  SayaTeisu = next;
  platform::Status st;
  {
    platform::Transaction tx;
    st = SayaTeisuSave();
    // a new preset file is written at once: last
    if (st) st = platform::WriteFileAtomic(path, bytes);
    if (st) st = tx.Commit();
  }
  if (!st) {
    SayaTeisu = kept;
    if (!existed) (void)platform::DeleteFile(path);
  }
  return st;
}

// Only the first line of the file is read, and fields outside kPreset keep their current values.
// Without a preset file the user gets a message and nothing changes.
platform::Status SayaPresetCall(platform::Asker& ask, int n, std::string& caption) {
  const std::string path = SayaPresetPath(n);
  const platform::Result<platform::FileLook> there = platform::LookAt(path);
  if (!there) return there.status();
  if (!there.Value().IsFile()) {
    ask.Inform(n == 1 ? "仕掛設定１は未設定です" : "仕掛設定２は未設定です");
    return {};
  }
  std::string bytes;
  if (platform::Status st = platform::ReadWholeFile(path, bytes); !st) return st;
  std::string line = platform::SjisToUtf8(bytes);
  const size_t eol = line.find_first_of("\r\n");
  if (eol != std::string::npos) line.resize(eol);
  std::string name, why;
  if (!SayaPresetParse(line, SayaTeisu, name, why))
    return platform::Status::Error("仕掛設定" + std::to_string(n) + "を読み込めません。", why);
  SayaPreset1Name = name;
  caption = name.empty() ? (n == 1 ? "Pre設定１呼出" : "Pre設定２呼出") : name;
  (n == 1 ? SayaTeisu.Preset1Name : SayaTeisu.Preset2Name).Set(FirstChars(caption, 50));
  return SayaTeisuSave();
}
