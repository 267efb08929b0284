#pragma once
// Pair combination screening: candidate pairs formed from stock lists (as a
// rule the stocks marked eligible), each leg given as many trading units as
// fit within the money limit, the pair's spread built over the 260 trading
// days up to the search date and tested (value ratio, spread range, swings,
// correlation). The passing pairs, at most 2000, go to "鞘基本.TRY", written
// whole in one step.
//
// Every stock's bars are read once, in list order, into the run's own
// buffers; the candidates are gathered and tested on every core and applied
// in list order, as one core would.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Status.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"

namespace saya {

constexpr int32_t kKumiawaseWindow = 260;
constexpr int32_t kKumiawaseMaxPairs = 2000;
constexpr int32_t kSoukanRows = 65;

extern const char* const KumiawaseMethodCaptions[5];
extern const char* const KumiawaseUnitCaptions[11];
// The money limit of class 1..11 (the amount of the next larger class); 0 outside.
int64_t KumiawaseUnitLimit(int32_t cls);

struct KumiawaseParams {
  int32_t SearchDate = 0;     // 0 or later than the newest stored day: the newest
  int32_t Method = 0;         // 0 選出鞘銘柄, 1 日経*選出鞘, 2 同業種組合, 3 レシオケター, 4 買*売 銘柄
  int64_t UnitLimit = 750000; // yen
  bool SwingTest = true;
  int32_t SwingMin = 5;
  int32_t SwingRate = 10;     // percent, 1..199
  bool ValueRatioTest = true;
  double ValueRatioMax = 1.2;
  bool RangeTest = true;
  int32_t RangeMinPercent = 15;
  bool SoukanTest = false;
  int32_t SoukanLower = 70, SoukanUpper = 90;  // percent, inclusive
  bool Append = false;
};

// Legs: first legs are entries 0..size-2 of `first`; their candidates are the
// entries after them (methods 0, 2, 3) or every entry of `second` (1, 4).
struct KumiawaseLists {
  std::vector<MeigaraRecordType> first;
  std::vector<MeigaraRecordType> second;
};

// A leg's units within the limit for a close and a trading unit; 0: too dear or no price.
int32_t KumiawaseUnits(int64_t close, int32_t tani, int64_t limit);

// The spread rows of a pair under test, kKumiawaseWindow of each: the first
// leg's dates and both legs' values (unit x close x units / 1000, thousands
// of yen); the spread is valueA - valueB.
struct KumiawaseRows {
  const int32_t* date;
  const int32_t* valueA;
  const int32_t* valueB;
};
// The number of spread swings over the rows with a turn of r percent of the
// position's gross value.
int32_t SayaYamaTaniCount(const KumiawaseRows& rows, int32_t r);
// The correlation of the legs' values over rows from..to (0-based, inclusive).
float SayaSoukanCalc(const KumiawaseRows& rows, int32_t from, int32_t to);

// The correlation test: c x 100 within lower..upper, both bounds included.
bool SoukanWithin(float c, int32_t lower, int32_t upper);

// What the tests found for one pair.
struct KumiawaseVerdict {
  bool pass = false;
  int64_t avgA = 0, avgB = 0, diff = 0;
  int32_t maxAbs = 0, high = 0, low = 0;
  double rangeRatio = 0;
  int32_t swings = 0;
  float soukan = 0;
};
KumiawaseVerdict KumiawaseTest(const KumiawaseRows& rows, const KumiawaseParams& p);

struct KumiawasePair {
  SayaPairRecordType rec{};
  std::vector<std::string> cells;  // the launcher grid's 23 columns
};

struct KumiawaseOutcome {
  int32_t searchDate = 0;
  int32_t firstDone = 0, firstTotal = 0;
  int64_t candidates = 0;       // pairs tested
  bool stopped = false, capped = false;
  int32_t kept = 0;             // pairs kept from the file ("既存に追加")
  bool declined = false;        // the user kept the pair list: nothing ran
  std::vector<KumiawasePair> pairs;  // the run's pairs in order
};

using KumiawaseBetween = std::function<bool(const KumiawaseOutcome& soFar)>;

// Refusals that leave everything as it was (a swing rate outside 1..199, a
// method outside 0..4).
platform::Status SayaKumiawaseCheck(const KumiawaseParams& p);

// The run: "鞘基本.TRY" written whole (the file's pairs first in append
// mode), the pair list loaded from it (sorted by correlation when that test
// is on), the search date kept in the pair settings.
platform::Result<KumiawaseOutcome> SayaKumiawaseRun(const KumiawaseParams& p, const KumiawaseLists& lists,
                                                    const KumiawaseBetween& between = {});

std::string KumiawaseFilePath();
// The pairs "鞘基本.TRY" holds now (0: no file, or no pair list in it); a
// failure, naming the file, when it cannot be looked at or read.
platform::Result<int32_t> KumiawaseFilePairCount();

}  // namespace saya
