// The results book's commands: record kind, capital, shares, stop loss,
// calculation options, recording switches, date steps, list sort, deletion.
#include "trade/SimRecordCmd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/AppState.h"
#include "chart/ChartDraw.h"
#include "platform/Files.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

bool Saya() { return SimRecordState.Mode == SimBookMode::Saya; }

// A prompt's number: blanks gone, half-width, separators removed.
std::string NumberAnswer(const std::string& answer) { return DelComma(NumberInputText(DelBlank(answer))); }

// With no settings path it reports success and writes nothing, so a caller's change then lives in
// memory alone.
platform::Status SaveTeisu() {
  if (TeisuFilePath.empty()) return {};
  return TeisuSave(TeisuFilePath);
}

// Reruns the engine of the book's mode. An empty book is left alone, and a stopped stock run
// becomes a notice because the callers return no status.
void Recalc() {
  if (SimRecordCount <= 0) return;
  if (Saya()) {
    SayaSimCalc();
    return;
  }
  const platform::Status s = KabukaSimCalc();
  if (!s) SimRecordState.Notices.push_back(s.Message());
}

// Row 0 is kept as it is. The cells are cleared before the resize because rows 1 to 4 survive it;
// five rows is the n + 5 of the stock engine with no trades.
void EmptyTradeRows() {
  TextGrid& g = SimRecordState.Grid;
  for (int r = 1; r < g.RowCount(); ++r) g.ClearRow(r);
  g.SetRowCount(5);
  SimRecordCount = 0;
}

}  // namespace

// ---- record kind --------------------------------------------------------------------------

uint8_t SimKindStep(uint8_t kind, bool forward) {
  static const uint8_t order[] = {1, 2, 4, 8, 16};
  // Adding 4 modulo 5 is one step back: from kind 1 (index 0) it lands on index 4, kind 16. A
  // value outside the ring, such as two bits set together, restarts at 1.
  for (int i = 0; i < 5; ++i)
    if (order[i] == kind) return order[(i + (forward ? 1 : 4)) % 5];
  return 1;
}

std::string SimKindCaption(uint8_t kind) {
  switch (kind) {
    case 1: return "Ｇ";
    case 2: return "Ｗ";
    case 4: return "Ｂ";
    case 8: return "Ｄ";
    default: return " □";
  }
}

// Bits are tested from the lowest up and the first one set wins, so kind 6 gives memo 2.
// SimKindCaption compares the whole value instead and would show 6 as its default.
std::string SimKindMemo(uint8_t kind) {
  if (kind & 1) return TeisuRec.RebtaraMemo1.Get();
  if (kind & 2) return TeisuRec.RebtaraMemo2.Get();
  if (kind & 4) return "売買実績記録";
  if (kind & 8) return TeisuRec.RebtaraMemo8.Get();
  return TeisuRec.RebtaraMemo16.Get();
}

platform::Status SimRecordKindSet(uint8_t kind, const std::string& caption) {
  auto& st = SimRecordState;
  // the book moves to the kind's file: what was typed goes into the file it was typed for first
  platform::Status saved;
  const platform::Status filled = SimBookFill([&] {
    // The new kind is stored before the load. A failed save does not stop the switch; its status
    // is held and handed back at the end.
    SayaTeisu.RecordKind = kind;
    saved = SayaTeisuSave();
    if (st.Mode == SimBookMode::Kabuka) {
      const SimLoadOutcome o = KabukaSimSeisekiReload();
      if (!o.message.empty()) st.Notices.push_back(o.message);
    } else if (st.Mode == SimBookMode::Saya) {
      // the file of the pair the book was opened for, whatever pair is current now
      const store::WriteSubject& pair = st.Subject.Subject();
      if (pair.Kind() == store::SubjectKind::Pair && pair.Code() != 0) {
        st.FilePath = SimSeisekiPathOf(true, SimPairFileNumber(pair.Code()));
        st.Folder = DataFolder;
      }
      st.FileName = st.FilePath;
      const SimLoadOutcome o = SimSeisekiLoad();
      if (!o.message.empty()) st.Notices.push_back(o.message);
      // With no file loaded, the rows and count of the former kind must not stand under the new
      // one.
      if (!o.loaded) EmptyTradeRows();
    }
    st.BaseButton = caption.empty() ? SimKindCaption(kind) : caption;
  });
  // A failure of SimBookFill outranks the save status, which means something only if the lambda
  // ran. Load troubles travel through Notices, not through this result.
  return filled ? saved : filled;
}

platform::Status SimRecordKindCycle(bool forward) {
  return SimRecordKindSet(SimKindStep(SayaTeisu.RecordKind, forward));
}

// Kind 4 has a set title and no memo of its own. The test on bits 1 and 2 follows the precedence
// in SimKindMemo; on false, FileName is untouched.
bool SimKindMemoFixed() {
  if (!(SayaTeisu.RecordKind & 4) || (SayaTeisu.RecordKind & 3)) return false;
  SimRecordState.FileName = "売買実績記録";
  return true;
}

platform::Status SimKindMemoAnswer(const std::string& answer) {
  auto& st = SimRecordState;
  st.FileName = answer;
  // For a pair book SimRecordKindSet puts the path into FileName, so an answer equal to the path
  // is not a memo and is not stored.
  if (answer == st.FilePath) return {};
  // The stored memo is limited to 20 Shift-JIS bytes, which is ten full-width characters. FileName
  // keeps the whole answer.
  const std::string memo = platform::CutToSjisBytes(answer, 20);
  const uint8_t k = SayaTeisu.RecordKind;
  if (k & 1) TeisuRec.RebtaraMemo1.Set(memo);
  else if (k & 2) TeisuRec.RebtaraMemo2.Set(memo);
  else if (k & 8) TeisuRec.RebtaraMemo8.Set(memo);
  else TeisuRec.RebtaraMemo16.Set(memo);
  return SaveTeisu();
}

void SimKindMemoShow() { SimRecordState.FileName = SimKindMemo(SayaTeisu.RecordKind); }

// ---- capital, shares, stop loss ---------------------------------------------------------------

int32_t SimShikinNext(int32_t capital) {
  // The ring is 0, 300,000, 500,000 and back to 0. Any other capital, say 450,000, also goes to 0.
  if (capital == 0) return 300000;
  if (capital == 300000) return 500000;
  return 0;
}

void SimShikinStep() {
  int32_t now = 0;
  // Text that is no number counts as 0, so the step then gives 300,000.
  if (!TryStrToInt(Trim(DelComma(SimSeisekiState.SimBookCapitalText)), now)) now = 0;
  SimShikin = SimShikinNext(now);
  SimSeisekiState.SimBookCapitalText = FormatNum2(SimShikin, 6);
}

platform::Status SimShikinAnswer(const std::string& answer) {
  // an answer that is no capital (empty, letters, out of range) changes
  // nothing, without a word
  const platform::Result<int64_t> typed = ReadNumber(answer, "資金", 0, INT32_MAX);
  if (!typed) return {};
  // ReadNumber was given INT32_MAX as its upper limit, so the narrowing loses nothing.
  const int32_t v = static_cast<int32_t>(typed.Value());
  SimShikin = v;
  SimSeisekiState.SimBookCapitalText = FormatNum2(v, 6);
  SimRecordState.Typed = true;
  return {};
}

std::string SimSharesDefault() {
  const std::string t = Trim(DelComma(SimSeisekiState.SimBookSharesText));
  // Shares already in the field win over the trading unit. A book without a stock, or a stock with
  // no list entry, yields an empty default.
  if (!t.empty()) return t;
  // the trading unit of the book's own stock, wherever the list position is now
  const store::WriteSubject& stock = SimRecordState.Subject.Subject();
  if (stock.Kind() != store::SubjectKind::Stock) return "";
  if (const MeigaraRecordType* e = MeigaraEntryOf(stock)) return std::to_string(e->Tani);
  return "";
}

platform::Status SimSharesAnswer(const std::string& answer) {
  // A blank answer clears the field, which differs from typing 0: that is stored as a figure.
  // Unlike the capital, a bad number here is returned as an error.
  if (NumberAnswer(answer).empty()) {
    SimSeisekiState.SimBookSharesText.clear();
    SimRecordState.Typed = true;
    return {};
  }
  const platform::Result<int64_t> v = ReadNumber(answer, "株数", 0, 999999999);
  if (!v) return v.status();
  SimSeisekiState.SimBookSharesText = PadLeft(AddComma(std::to_string(v.Value())), 5);
  SimRecordState.Typed = true;
  return {};
}

std::string SimSonGiriText() {
  char buf[16];
  // The rate is kept in tenths of a percent: 55 prints as 5.5.
  std::snprintf(buf, sizeof buf, "%2.1f", TeisuRec.SimSonGiri * 0.1);
  return buf;
}

// Copies the switch into bit 16 of the display flags in memory; no save happens here.
void SimSonGiriSwitch() {
  if (SimRecordState.SonGiri) TeisuRec.SimDispFlags |= 16;
  else TeisuRec.SimDispFlags &= uint8_t(~16);
}

platform::Status SimSonGiriAnswer(const std::string& answer) {
  const std::string a = NumberAnswer(answer);
  // A blank answer skips the reading and is saved as a rate of 0.
  int32_t tenths = 0;
  if (!a.empty()) {
    // no number (letters, a misplaced separator, a sign): refused by name, the old rate stays
    const platform::Result<double> typed = ReadDecimal(answer, "損切率", 0, 999999999);
    if (!typed) return typed.status();
    const double v = typed.Value();
    // The range is checked on the figure itself, before it becomes tenths.
    const double t = std::trunc(v * 10 + 1e-9);
    // 25.59 still passes as 255, while 25.6 gives 256 and is refused, since the rate is stored in
    // one byte. The negated comparison also refuses NaN.
    if (!(t >= 0) || t > 255)
      return platform::Status::Error("損切率は 0.0 から 25.5 ％までです。", a + " ％は記録できません。");
    tenths = int32_t(t);
  }
  TeisuRec.SimSonGiri = uint8_t(tenths);
  return SaveTeisu();
}

// ---- calculation options ----------------------------------------------------------------------

std::string SimSekisanCaption() { return (TeisuRec.SimDispFlags & 8) ? "累積算出" : "資金固定"; }

std::string SimKabusuFixCaption() {
  // A pair book reads its share mode from bit 8, the same bit as the cumulative mode; a stock book
  // has bit 64 for it.
  if (Saya()) return (TeisuRec.SimDispFlags & 8) ? "株数可変" : "株数固定";
  return (TeisuRec.SimDispFlags & 64) ? "株数可変" : "株数固定";
}

void SimDataFixToggle() {
  SimRecordFlags ^= 1;
  // A fixed book keeps the shares of its rows, so both sizing modes are dropped. Releasing it does
  // not bring them back, and neither way recalculates.
  if (SimRecordFlags & 1) TeisuRec.SimDispFlags &= uint8_t(~(8 | 64));
}

namespace {
void CountFromFirstCell() {
  // A blank first cell means the table holds no trades; the count of 0 then makes Recalc return at
  // once.
  if (Trim(SimRecordState.Grid.RowCount() > 1 ? SimRecordState.Grid.Cell(1, 1) : "").empty()) SimRecordCount = 0;
}
}  // namespace

void SimSekisanSet(bool ticked) {
  // While the book is fixed the tick has no effect: both sizing bits are held clear and nothing is
  // recalculated.
  if (SimRecordFlags & 1) {
    TeisuRec.SimDispFlags &= uint8_t(~(8 | 64));
    return;
  }
  CountFromFirstCell();
  if (ticked) TeisuRec.SimDispFlags |= 8;
  else TeisuRec.SimDispFlags &= uint8_t(~8);
  Recalc();
}

void SimKabusuFixSet(bool ticked) {
  if (SimRecordFlags & 1) {
    TeisuRec.SimDispFlags &= uint8_t(~(8 | 64));
    return;
  }
  if (Saya()) return;
  // The cumulative bit goes whichever way the box is ticked, because KabukaSimRun::Shares tests it
  // first and bit 64 would otherwise have no effect.
  TeisuRec.SimDispFlags &= uint8_t(~8);
  if (ticked) TeisuRec.SimDispFlags |= 64;
  else TeisuRec.SimDispFlags &= uint8_t(~64);
  Recalc();
}

void SimRuisekiToggle() {
  if (SimRecordFlags & 1) {
    TeisuRec.SimDispFlags &= uint8_t(~(8 | 64));
    return;
  }
  CountFromFirstCell();
  // Bit 8 alone decides the direction, and both bits then move together, so a lone bit 64 turns
  // cumulative on.
  if (TeisuRec.SimDispFlags & 8) TeisuRec.SimDispFlags &= uint8_t(~(8 | 64));
  else TeisuRec.SimDispFlags |= 8 | 64;
  Recalc();
  if (Saya()) {
    // Sized after the recalculation, from the count it leaves: 10 trades give 17 row heights plus
    // 125.
    SimRecordState.WindowHeight = (SimRecordCount + 7) * SimGridRowHeight + 125;
    SimRecordState.GridTopRow = 1;
  }
}

// ---- step and automatic recording -------------------------------------------------------------

bool SimStepArm() {
  // The first call only arms stepping and returns false; later calls return true until
  // SimAutoRecordToggle resets the option.
  if (SayaTeisu.RecordOptions == 0) {
    SayaTeisu.RecordOptions = 1;
    return false;
  }
  return true;
}

std::string SimStepCaption() { return SayaTeisu.RecordOptions ? "Step更新" : "ｽﾃｯﾌﾟ実行"; }

// Returns 0 when there is nothing to ask about. A filled first cell counts as at least one trade
// even if the record count is 0.
int32_t SimPrimeClearsRows() {
  const auto& st = SimRecordState;
  if (st.Mode != SimBookMode::Saya || st.SummaryShown) return 0;
  if (st.Grid.RowCount() < 2 || Trim(st.Grid.Cell(1, 1)).empty()) return 0;
  return std::max<int32_t>(1, SimRecordCount);
}

std::string SimPrimeAsk(int32_t rows) {
  return "表の売買 " + std::to_string(rows) + " 件を消して、記録を始めからやり直しますか？\n"
         "保存していない売買は戻せません。";
}

platform::Status SimAutoRecordToggle() {
  // Either direction of the switch also disarms stepping, and both changes are saved together.
  SayaTeisu.OutputFlags ^= 16;
  SayaTeisu.RecordOptions = 0;
  return SayaTeisuSave();
}

std::string SimAutoRecordCaption() { return (SayaTeisu.OutputFlags & 16) ? "自動記録" : "記録解除"; }

// ---- dates, sort, deletion --------------------------------------------------------------------

bool SimDateStep(int months) {
  std::string& text = SimSeisekiState.SimBookDateText;
  const int32_t d = StrToDay(Trim(text));
  // Day numbers of 1 or less are taken as no date. Here and after the month step, a refusal leaves
  // the text as it was.
  if (d <= 1) return false;
  const int32_t moved = AddMonths(months, d);
  if (moved <= 0) return false;
  text = DateToYmdPad(moved);
  return true;
}

platform::Status SimYearRateSort() {
  // a sort of the whole pair list in hand, in the data folder in use
  const store::WriteSubject list = store::WholeListSubject(SayaListPath);
  // The check comes before the keys are touched, so a refused list keeps its order and its keys.
  if (platform::Status st = SayaListWholeCheck(list); !st) return st;
  // The keys are thousandths rounded to whole numbers: 1.2346 becomes 1234.6, plus 0.5 and
  // truncated is 1235.
  for (int32_t i = 1; i <= SayaListCount; ++i)
    SayaListTable[i].SortKey = int32_t(std::trunc(SayaListTable[i].TanriBairitsu * 1000 + 0.5));
  SayaListKeySort(1, SayaListCount, 0);
  return SayaListSave(list);
}

platform::Result<bool> SimFileExists() {
  const std::string& p = SimRecordState.FilePath;
  // No path simply means no file, but a failed look is passed on as an error so that SimFileErase
  // does not take it for absence.
  if (p.empty()) return false;
  const platform::Result<platform::FileLook> there = platform::LookAt(p);
  if (!there) return there.status();
  return there.Value().IsFile();
}

platform::Status SimFileErase() {
  const platform::Result<bool> there = SimFileExists();
  if (!there) return there.status();
  if (!there.Value()) return {};
  // the book's own file, never one its load left unread
  const SimRecordStateType& st = SimRecordState;
  // The file is overwritten with empty text through the book writer, not removed. The form closes
  // only after that succeeds, so a failed write leaves the book open.
  if (platform::Status s = SimSeisekiWrite(st.Subject.Subject(), st.FilePath, {""}); !s) return s;
  SimRecordFormCloseCore();
  return {};
}

std::string SimMethodName(uint8_t f) {
  std::string name;
  // Later tests overwrite earlier ones, so the order is the precedence: flags 8 and 2 together
  // give the name for 2, and 128 beats them all.
  if (f & 8) name = "古典手法";
  if (f & 16) name = "パラボリック法";
  if (f & 2) name = "ＳＴＣＡＳ黒点法";
  if (f & 4) name = "ＳＴＣＡＳ緑点法";
  if (f & 128) name = "ＭＡＣＤ正順法";
  return name;
}

platform::Status SimMethodNameTake() {
  const std::string name = SimMethodName(SayaTeisu.ShikakeFlags);
  // No method flag, or a name already in place, avoids a needless save.
  if (name.empty() || name == SayaTeisu.Preset1Name.Get()) return {};
  SayaTeisu.Preset1Name.Set(name);
  return SayaTeisuSave();
}

void SimRecordLastDirectionSet(int32_t direction) {
  if (SimRecordState.Mode != SimBookMode::Kabuka || SimRecordCount < 1 || direction == 0) return;
  // The row is chosen before Recalc, whose stock run sorts by entry date and may move this trade
  // away from the last place.
  SimRecordRows[SimRecordCount].Baibai = direction > 0 ? 1 : -1;
  Recalc();
}

// ---- code checks --------------------------------------------------------------------------------

std::string SimCodeCheck(bool legB, const std::string& codeText, const std::string& nameA) {
  if (SimRecordState.Mode != SimBookMode::Kabuka) return "";
  const std::string fault = legB ? "Ｂエラー" : "Ａエラー";
  // a code typed into the box, read by the one reader (full width taken)
  const platform::Result<int64_t> typed = ReadNumber(codeText, "銘柄コード", 0, 9999);
  // An empty result means the code is good. An unreadable code gets the same fault word as an
  // unknown one, and the first list entry with the code settles the name comparison.
  if (!typed) return fault;
  const int32_t code = static_cast<int32_t>(typed.Value());
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == code) return Trim(MeigaraList[i].Name.Get()) == Trim(nameA) ? "" : fault;
  return fault;
}

std::string SimCodeCheck(bool legB) {
  const auto& st = SimRecordState;
  return SimCodeCheck(legB, legB ? st.CodeB : st.CodeA, st.NameA);
}
