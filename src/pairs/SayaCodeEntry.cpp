#include "pairs/SayaCodeEntry.h"

#include <string>

#include "app/AppState.h"
#include "app/ListState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaKeyAsk.h"
#include "pairs/SayaSeries.h"
#include "platform/Files.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

namespace {

void Line(const std::string& text) { SayaKeyStatus(11, 30, "銘柄：" + text); }

bool EntryFormOpen() { return nav::Ask(nav::SayaShikakeFormExists).value_or(false); }

// The stock record of a code in the current list or the master list (nullptr: none).
const MeigaraRecordType* StockOf(int32_t code) {
  const int32_t i = MeigaraIndexFind(code);
  if (i < 1 || i > MeigaraCount || i == 9999) return nullptr;
  if (MeigaraList[i].Code != code) return nullptr;
  return &MeigaraList[i];
}

// The code's index in the current stock list alone (0: not there).
int32_t InCurrentList(int32_t code) {
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == code) return i;
  return 0;
}

void ValidListMake() { (void)nav::Ask(nav::YukouListMake); }

}  // namespace

// ---- digits --------------------------------------------------------------------------------------

void SayaCodeKeyIn(int key, platform::Asker& ask) {
  if (key >= 96 && key <= 105) key -= 48;
  if (key >= 48 && key <= 57) {
    const int32_t d = key - 48;
    int32_t& v = SayaKeyInValue;
    const bool running = v >= 1 && v <= 9999999;
    if (!EntryFormOpen()) {
      v = running ? v * 10 + d : d;
    } else if (d == 0) {
      if (running) {
        v *= 10;
        SayaLegCodeEntry(ask);
      } else {
        v = 0;
      }
    } else if (v >= 0 && v <= 999) {
      v = v * 10 + d;
      SayaLegCodeEntry(ask);
    } else {
      v = d;  // a new code starts
    }
  }
  SayaPairCodeEntry(ask);
}

void SayaPairCodeEntry(platform::Asker& ask) {
  int32_t& v = SayaKeyInValue;
  Line(std::to_string(v) + "   ");
  if (v >= 1001 && v <= 9999) {
    ValidListMake();
    const MeigaraRecordType* s = StockOf(v);
    if (!s) {
      ask.Inform(std::to_string(v) + " はありません  ");
      v = 0;
      Line(std::string(24, ' '));
    } else {
      SayaKeyInCodeA = v;
      Line(std::to_string(v) + " : " + s->Name.Get());
      // a stashed entry (一時退避) stays held: it goes back at the next step
      SayaMeigaraNameA = s->Name.Get();
      SayaTaniKabusuA = s->Tani;
    }
  }
  if (v != 0 && v == SayaKeyInCodeA * 10) {
    ask.Inform("銘柄ＣＯＤＥ８桁入力の最初に " + std::to_string(v) + " は使えません。\r１～９を入力して下さい");
    v = SayaKeyInCodeA;
  }
  if (v > 10001001) {
    SayaKeyInCodeB = v - SayaKeyInCodeA * 10000;
    const MeigaraRecordType* s = SayaKeyInCodeB == SayaKeyInCodeA ? nullptr : StockOf(SayaKeyInCodeB);
    if (SayaKeyInCodeB == SayaKeyInCodeA || !s) {
      const bool same = SayaKeyInCodeB == SayaKeyInCodeA;
      ask.Inform(std::to_string(SayaKeyInCodeB) +
                 (same ? " は同じ銘柄です。                   " : " はありません                       "));
      v = SayaKeyInCodeA;
      SayaKeyInCodeB = 0;
      Line(std::to_string(v) + std::string(same ? 27 : 28, ' '));
      return;
    }
    Line(std::to_string(v) + " : " + s->Name.Get());
    // The typed pair starts clean: slot -1 is also the work slot of the list
    // commands and may still hold another pair's entry and exit.
    SayaPairRecordType typed{};
    typed.PairCode = v;
    typed.UnitA = typed.UnitB = 1;
    SayaListTable[-1] = typed;
    SayaMeigaraNameB = s->Name.Get();
    SayaTaniKabusuB = s->Tani;
    v = 0;
    SavedSayaIndex = CurSayaIndex;
    CurSayaIndex = -1;
    SayaChartReload();
  }
}

void SayaLegCodeEntry(platform::Asker& ask) {
  int32_t& v = SayaKeyInValue;
  if (v >= 10000) v = 0;
  if (v < 1000 || v > 9999) return;
  if (InCurrentList(v) != 0) {
    v = 0;
  } else {
    TeisuRec.HiHyojiFlags &= uint8_t(~(2 | 4));
    ValidListMake();
    if (InCurrentList(v) == 0) {
      ask.Inform(std::to_string(v) + " はありません  ");
      if (!TempDatPath.empty()) {
        const platform::Result<platform::FileLook> kept = platform::LookAt(TempDatPath);
        if (!kept)
          SayaTell(kept.status());
        else if (kept.Value().IsFile())
          SayaTell(MeigaraListFileLoad(TempDatPath));
      }
    }
  }
  // the scratch list goes; one that cannot be looked at is left (it is never read unasked)
  if (!TempDatPath.empty()) {
    const platform::Result<platform::FileLook> kept = platform::LookAt(TempDatPath);
    if (kept && kept.Value().IsFile()) (void)platform::DeleteFile(TempDatPath);
  }
}

// ---- generations -----------------------------------------------------------------------------------

int32_t SayaGenerationYear(int32_t g) { return g >= 50 ? 1900 + g : 2000 + g; }

namespace {

bool Week() { return CurAshi == AshiType::Week; }
int32_t& Generation() { return Week() ? ShuashiGeneration : HiashiGeneration; }

// True when the current stock has bars in the generation now in force.
bool BarsHere() {
  const std::string file = KabukaFolderGet() + KabukaFileName(CurAshi, CurMeigaraCode / 1000);
  // which generation is shown: a file that cannot be looked at shows no bars
  const platform::Result<platform::FileLook> there = platform::LookAt(file);
  if (!there || !there.Value().IsFile()) return false;
  ValidBarCount = 0;
  if (!KabukaLoad(CurMeigaraCode, CurMeigaraSlot, LoadedBarCount, LoadedBarCount)) return false;
  return ValidBarCount > 0;
}

// Steps the generation until one holds bars of the stock; a stock without
// bars anywhere ends after one round, back on the live files.
bool Step(bool newer) {
  const int32_t latest = YearOf(LatestDataDate);
  const int32_t start = Generation();
  const int32_t period = Week() ? 18 : 3, rest = Week() ? 10 : 1;
  const int32_t low = Week() ? 1990 : (CurMeigaraCode == 1001 ? 1952 : 1984);
  int32_t g = start;
  for (int guard = 0; guard < 200; ++guard) {
    int32_t b = 0;
    if (newer) {
      b = g == -1 ? (Week() ? 1989 : (CurMeigaraCode == 1001 ? 1950 : 1983)) : SayaGenerationYear(g);
      ++b;
      while (((b % period) + period) % period != rest) ++b;
      g = (Week() ? b > latest : b >= latest) ? -1 : b % 100;
    } else {
      b = g == -1 ? latest - 1 : SayaGenerationYear(g) - 1;
      while (((b % period) + period) % period != rest) --b;
      g = (b < low || b >= latest) ? -1 : b % 100;
    }
    Generation() = g;
    if (BarsHere()) return true;
    if (g == start) break;  // a whole round without bars
  }
  Generation() = -1;
  return false;
}

bool LegCurrent(int32_t code) {
  const int32_t i = MeigaraIndexFind(code);
  if (i < 1 || i > MeigaraCount || MeigaraList[i].Code != code) return false;
  CurMeigaraCode = code;
  CurMeigaraSlot = MeigaraList[i].Slot;
  return true;
}

void KakoAshi(bool newer) {
  if (CurAshi != AshiType::Day && CurAshi != AshiType::Week) return;
  if (CurSayaIndex < SayaListTable.Low || CurSayaIndex > SayaListTable.High || CurSayaIndex == 0) return;
  const int32_t pair = SayaListTable[CurSayaIndex].PairCode;
  if (pair <= 0 || pair >= SayaDeletedCode) return;
  if (ListTitle != "総銘柄") SayaTell(MeigaraListLoad());
  if (!LegCurrent(pair / 10000)) return;
  if (newer) SayaKakoAshiNewer();
  else SayaKakoAshiOlder();
  if (!LegCurrent(pair % 10000)) return;
  const std::string file = KabukaFolderGet() + KabukaFileName(CurAshi, CurMeigaraCode / 1000);
  // which generation is shown: a file that cannot be looked at is stepped over like a missing one
  const platform::Result<platform::FileLook> there = platform::LookAt(file);
  if (there && there.Value().IsFile()) {
    if (newer) ValidBarCount = 0;
    if (!BarsHere()) Step(newer);
  }
  PriceAxisBase = 0;
  // the pair's series from the generation now in force (the live files: the list's own window)
  if (Generation() == -1) {
    SayaTell(SayaKabukaKikanCalc(LatestDataDate, YearOf(LatestDataDate)));
  } else {
    SayaLoadWindow = SayaLoadWindowType{};
    SayaLoadWindow.DataGeneration = 0;
  }
  SayaChartReload();
}

}  // namespace

bool SayaKakoAshiNewer() { return Step(true); }
bool SayaKakoAshiOlder() { return Step(false); }
void SayaKakoAshiSet() { KakoAshi(true); }
void SayaKakoAshiRevSet() { KakoAshi(false); }

void RegisterSayaCodeEntryCommands() {
  SayaChartCommandsAdd({
      {"SayaKakoAshiSet", SayaKakoAshiSet},
      {"SayaKakoAshiRevSet", SayaKakoAshiRevSet},
  });
}
