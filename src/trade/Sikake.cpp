#include "trade/Sikake.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/AppState.h"
#include "chart/ChartDraw.h"
#include "platform/Journal.h"
#include "chart/ChartPlan.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "trade/StockBars.h"
#include "util/TextAdm.h"

namespace {

SikakePlan& P(int n) { return SikakeState.Plans[std::clamp(n, 1, 3) - 1]; }
// A plan edited by a button, a prompt or a command: the mark its save clears.
SikakePlan& Edit(int n) {
  SikakeState.Typed = true;
  return P(n);
}
std::string PriceText(int64_t price100) { return FormatNum2(std::llabs(price100) / 100.0, 8); }
std::string SharesText(int64_t n) { return FormatNum0(double(n), 8); }
int32_t Direction(int32_t stored) { return stored >= 1 ? 1 : stored < 0 ? -1 : 0; }

const MeigaraRecordType* Entry() {
  return (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount) ? &MeigaraList[CurMeigaraIndex] : nullptr;
}

int32_t* DateField(int n) {
  return n == 1 ? &MeigaraData.Shikake1Date : &MeigaraData.Shikake2Date;
}
int32_t& Baibai(int n) { return n == 1 ? MeigaraData.Shikake1Baibai : n == 2 ? MeigaraData.Shikake2Baibai : MeigaraData.ShinanBaibai; }
int32_t& Kabuka(int n) { return n == 1 ? MeigaraData.Shikake1Kabuka : n == 2 ? MeigaraData.Shikake2Kabuka : MeigaraData.ShinanKabuka; }
int32_t& Kabusu(int n) { return n == 1 ? MeigaraData.Shikake1Kabusu : n == 2 ? MeigaraData.Shikake2Kabusu : MeigaraData.ShinanKabusu; }
int32_t StoredDate(int n) { return n == 3 ? MeigaraData.ShinanDate : *DateField(n); }

int32_t SharesOf(const std::string& text) {
  auto v = TextToIntRound(DelComma(Trim(text)));
  return v ? v.Value() : 0;
}

}  // namespace

bool SikakeSubjectInHand() {
  const store::WriteSubject& s = SikakeState.Subject.Subject();
  return s.Code() != 0 && MeigaraData.Code == s.Code();
}

int32_t SikakeCurrentCode() {
  // the list entry; a leg chart may show a stock the list does not hold
  const MeigaraRecordType* e = Entry();
  const int32_t code = e ? e->Code : CurMeigaraCode;
  return code >= 1000 && code <= 9998 ? code : 0;
}

platform::Status SikakeFill() {
  const MeigaraRecordType* e = Entry();
  const int32_t code = SikakeCurrentCode();
  if (code == 0) return platform::Status::Error("銘柄が選ばれていません。");
  if (MeigaraData.Code != code) {
    if (platform::Status st = MeigaraDataLoad(code); !st) return st;
    MeigaraData.Code = static_cast<uint16_t>(code);
    if (e) MeigaraData.Name.Set(FirstChars(e->Name.Get(), 46));
  }
  SikakeState.Code = code;
  SikakeState.Name = e ? e->Name.Get() : MeigaraData.Name.Get();
  SikakeState.Subject.FillStock(code, e ? e->Slot : CurMeigaraSlot);
  SikakeState.Tani = e ? e->Tani : 0;
  for (int n = 1; n <= 3; ++n) {
    SikakePlan& p = P(n);
    p = SikakePlan{};
    int32_t d = StoredDate(n);
    if (d > 50000) d = 0;
    p.Date = d;
    p.Kabuka = PriceText(Kabuka(n));
    p.Kabusu = SharesText(Kabusu(n));
    p.JikaSet = Kabuka(n) != 0;
    if (Kabusu(n) >= 1) {
      p.FixShown = true;
      p.UnitStepping = true;
    }
    p.Direction = Direction(Baibai(n));
    SikakeState.Stored[n - 1] = Baibai(n);
    SikakeState.Filled[n - 1] = p;
  }
  SikakeState.Typed = false;
  return {};
}

bool SikakeEdited() {
  for (int n = 1; n <= 3; ++n) {
    const SikakePlan &p = P(n), &f = SikakeState.Filled[n - 1];
    if (p.Date != f.Date || p.Kabuka != f.Kabuka || p.Kabusu != f.Kabusu || p.Direction != f.Direction) return true;
  }
  return false;
}

bool SikakeUnsaved() { return SikakeState.Typed || SikakeEdited(); }

void SikakeDateButton(int n, int32_t today) {
  SikakePlan& p = Edit(n);
  if (p.Date == 0 || !p.DateStepping) {
    p.Date = today;
    p.DateStepping = true;
  } else {
    p.Date -= 1;
  }
}

void SikakeDateAdvance(int n) {
  SikakePlan& p = Edit(n);
  if (p.Date != 0) p.Date += 1;
}

platform::Status SikakeJikaButton(int n, int32_t today) {
  SikakePlan& p = Edit(n);
  if (p.JikaSet) {
    p.Kabuka = PriceText(0);
    p.JikaSet = false;
    return {};
  }
  // the close of the window's own stock, whatever stock's bars are in memory now
  StockBars bars;
  if (platform::Status st = bars.Take(SikakeState.Subject.Subject()); !st) return st;
  if (p.Date == 0) p.Date = today;
  int32_t i = DateToBarIndex(bars.Bars(), p.Date);
  if (i < 1 || i > 1001 || (i > 1000 && bars[i].Close == 0)) {
    i = 1000;
    p.Date = bars[1000].Date;
  }
  p.Kabuka = FormatNum2(bars[i].Close, 8);
  p.JikaSet = true;
  return {};
}

void SikakeVolDown(int n, int32_t tani) {
  SikakePlan& p = Edit(n);
  if (!p.UnitStepping) {
    p.Kabusu = SharesText(tani);
  } else {
    int32_t v = SharesOf(p.Kabusu) - tani;
    if (v <= 0) v = tani;
    p.Kabusu = SharesText(v);
  }
  p.UnitStepping = true;
  p.FixShown = true;
}

void SikakeVolUp(int n, int32_t tani) {
  SikakePlan& p = Edit(n);
  if (p.Kabusu == "　") return;
  p.Kabusu = SharesText(int64_t(SharesOf(p.Kabusu)) + tani);
}

void SikakeFix(int n) {
  SikakePlan& p = Edit(n);
  p.FixShown = false;
  p.Kabusu = SharesText(0);
  p.UnitStepping = false;
}

platform::Status SikakePriceAnswer(int n, const std::string& answer) {
  const platform::Result<int64_t> v = ReadNumber(answer, "株価", 0, 99999999);
  if (!v) return v.status();
  Edit(n).Kabuka = FormatNum2(static_cast<int32_t>(v.Value()), 8);
  return {};
}

platform::Status SikakeSharesAnswer(int n, const std::string& answer) {
  SikakePlan& p = P(n);
  if (Trim(NumberInputText(answer)).empty()) {
    SikakeState.Typed = true;
    p.Kabusu.clear();
  } else {
    const platform::Result<int64_t> v = ReadNumber(answer, "株数", 0, 999999999);
    if (!v) return v.status();
    Edit(n).Kabusu = SharesText(static_cast<int32_t>(v.Value()));
  }
  p.FixShown = true;
  return {};
}

platform::Status SikakeCopy(int n) {
  // the marker is the chart's, set on the stock the chart showed then (a
  // marker that names none is nobody else's)
  const int32_t markCode = SikakeMarkCode;
  if (markCode != 0 && markCode != SikakeState.Subject.Subject().Code())
    return platform::Status::Error("チャートの仕掛マーカーは銘柄コード " + std::to_string(markCode) +
                                   " のものです。\n銘柄コード " + std::to_string(SikakeState.Subject.Subject().Code()) +
                                   " の計画には採録しませんでした。");
  SikakePlan& p = Edit(n);
  p.Date = SikakeMark.ShikakeDay;
  p.Kabuka = PriceText(SikakeMark.ShikakePrice);
  p.Kabusu = SharesText(SikakeMark.Kabusu);
  if (SikakeMark.Direction >= 1) p.Direction = 1;
  else if (SikakeMark.Direction < 0) p.Direction = -1;
  else if (SikakeState.Stored[std::clamp(n, 1, 3) - 1] == 0) p.Direction = 0;
  p.DateStepping = true;
  p.JikaSet = true;
  p.UnitStepping = true;
  return {};
}

void SikakeErase(int n) {
  SikakePlan& p = Edit(n);
  p = SikakePlan{};
  p.Kabuka.clear();
  p.Kabusu.clear();
}

void SikakeEraseAll() {
  for (int n = 1; n <= 3; ++n) SikakeErase(n);
  // another stock's record in hand keeps its plans: 保存終了 writes the
  // emptied plans into the subject's own record
  if (!SikakeSubjectInHand()) return;
  for (int n = 1; n <= 3; ++n) Baibai(n) = Kabuka(n) = Kabusu(n) = 0;
  MeigaraData.Shikake1Date = MeigaraData.Shikake2Date = 0;
  MeigaraData.ShinanDate = 0;
}

void SikakeTenki() {
  SikakeState.Typed = true;
  std::swap(SikakeState.Plans[0], SikakeState.Plans[1]);
}

namespace {
// What 保存終了 checks before it writes: the subject still its to write, and
// the share boxes, read all or nothing (the 指南 box is typed into directly,
// the others show what their prompts and buttons put there).
platform::Status SaveChecked(int32_t (&shares)[4]) {
  const store::WriteSubject& subject = SikakeState.Subject.Subject();
  if (platform::Status st = store::StockRecordCheck(subject, subject.Code()); !st)
    return platform::Status::Error(st.Text() + "\n保存しませんでした。");
  for (int n = 1; n <= 3; ++n) {
    shares[n] = 0;
    if (NumberInputText(P(n).Kabusu).empty()) continue;
    const platform::Result<int64_t> v =
        ReadNumber(P(n).Kabusu, n == 3 ? "指南の株数" : n == 1 ? "仕掛１の株数" : "仕掛２の株数", 0, 999999999);
    if (!v) return platform::Status::Error(v.status().Text() + "\n保存しませんでした。");
    shares[n] = static_cast<int32_t>(v.Value());
  }
  return {};
}
}  // namespace

platform::Status SikakeSaveCheck() {
  int32_t shares[4] = {};
  return SaveChecked(shares);
}

platform::Status SikakeSave() {
  const store::WriteSubject& subject = SikakeState.Subject.Subject();
  int32_t shares[4] = {};
  if (platform::Status st = SaveChecked(shares); !st) return st;
  // The record in hand may be another stock's now (the chart stepped on, a
  // list or another window moved the current stock): the subject's own record
  // is read for the save, and the one in hand is left as it was.
  const MeigaraDataRecordType kept = MeigaraData;
  const bool inHand = SikakeSubjectInHand();
  if (!inHand) {
    if (platform::Status st = MeigaraDataLoad(subject.Code()); !st) {
      MeigaraData = kept;
      return st;
    }
    MeigaraData.Code = static_cast<uint16_t>(subject.Code());
    if (MeigaraData.Name.Get().empty()) MeigaraData.Name.Set(FirstChars(SikakeState.Name, 46));
  }
  for (int n = 1; n <= 3; ++n) {
    const SikakePlan& p = P(n);
    if (n == 3) MeigaraData.ShinanDate = static_cast<uint16_t>(p.Date);
    else *DateField(n) = p.Date;
    const std::string price = DelComma(Trim(p.Kabuka));
    auto k = PriceTextToInt100(price.empty() ? "0" : price);
    Kabuka(n) = k ? k.Value() : 0;
    Kabusu(n) = shares[n];
    if (p.Direction != SikakeNoChoice) Baibai(n) = p.Direction;
  }
  const platform::Status st = MeigaraDataSave(subject);
  if (!inHand || !st) MeigaraData = kept;
  if (st) {
    // nothing unsaved once the plans are on disk: a larger save this one took
    // part in (a change of data folder) that is undone leaves the mark
    SikakePlan saved[3];
    for (int n = 1; n <= 3; ++n) saved[n - 1] = P(n);
    platform::WhenWritten([code = SikakeState.Code, saved] {
      if (SikakeState.Code != code) return;
      SikakeState.Typed = false;
      for (int n = 0; n < 3; ++n) SikakeState.Filled[n] = saved[n];
    });
  }
  return st;
}
