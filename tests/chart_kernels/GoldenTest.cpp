// Every kernel over fixed series (plain, with empty bars, with splits, high
// prices, view ranges, other periods) against recorded checksums of the
// tables: any change in a single bit of a table cell shows here.
// VELMORA_GOLDEN_PRINT=1 prints the values in the form used below.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KernelFixture.h"
#include "TempDir.h"
#include "platform/Files.h"
#include "store/ListIO.h"

using namespace kernels_test;

namespace {

// Folds bytes one at a time into a running 64-bit value, xor first and multiply second. Since each
// step works on the result of the last, the order of bytes counts as well as their values. The
// recorded checksums rest on the start value, the multiplier and this order, so a change to one of
// them means recording again.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  // Hashes the object as it lies in memory, so 0.0f and -0.0f give different results, and so does
  // a value widened from float to double. An array passed in keeps its type through the reference,
  // so sizeof covers all of it and not just a pointer.
  template <class T>
  void Add(const T& v) {
    Bytes(&v, sizeof v);
  }
};

// One hash runs through the six tables in this order. Reordering them would change the checksums
// even if no cell differed.
uint64_t TablesHash() {
  Hasher h;
  h.Add(IndicatorTable);
  h.Add(AverageTable);
  h.Add(MacdTable);
  h.Add(RciTable);
  h.Add(IchimokuTable);
  h.Add(RatiocatorTable);
  return h.h;
}

struct Periods {
  int32_t seiS, seiL, srocN, srocK;
  int32_t ma[5];  // lines 1, 2, 3, 4, 7
  int32_t macdS, macdL, momN, momA, dmi, stS, stL, hlS, hlL, ichA, ichB, ichC, enS, enL, vr, rsi;
  // Entry k - 1 is the period of RCI column k.
  int32_t rci[4];
  int32_t ad, mfi, boll;
};

// The fourth RCI period is 0, which leaves the tables as they were. That is why steps 24 and 25
// have equal checksums in the scenarios that use this set.
constexpr Periods kDefault{2,  13, 13, 21, {5, 5, 20, 60, 26}, 12, 26, 7, 7, 13, 13, 50, 20, 50,
                           9,  26, 52, 20, 130, 25, 14, {9, 35, 40, 0}, 10, 20, 20};
// Extremes on purpose: periods of 1 and 2 beside ones of 200, 300 and 400, the last three longer
// than the 140-bar early view.
constexpr Periods kOther{1,  30, 4, 3, {3, 1, 77, 200, 13}, 3, 50, 1, 3, 2, 1, 120, 1, 300,
                         1,  5, 200, 3, 400, 2, 1, {2, 150, 17, 150}, 1, 2, 60};

enum BarsKind { kPlain, kEmpty, kWithSplits, kHigh };

// Bars 1..1000 (and the live bar 1001) of a random walk of the given kind.
void MakeBars(BarsKind kind, uint32_t seed) {
  // Empties the whole array first, so bars outside 1..1001 and leftovers of the previous scenario
  // cannot reach a checksum.
  BarArray = BarArrayType{};
  uint32_t x = seed;
  auto next = [&x]() {
    x = x * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short cycles, so they are dropped. Results
    // stay below 2^24.
    return x >> 8;
  };
  // At 9000 the walk starts near 18,000,000, above 2^24, where a float no longer holds every whole
  // number. It still fits int32: a close rises by at most 40 a bar, so a high reaches at most 2000
  // + 1001 * 40 + 14 = 42054, times 9000 = 378,486,000.
  const int32_t scale = kind == kHigh ? 9000 : 1;
  int32_t prev = 2000;
  // The draws form one stream, so adding, removing or reordering a next() call changes the bars
  // after it and with them the recorded values.
  for (int32_t i = 1; i <= 1001; ++i) {
    // The floor of 100 on open and close keeps lows positive, since a low lies at most 14 below
    // them.
    const int32_t open = std::max(100, prev + static_cast<int32_t>(next() % 21) - 10);
    int32_t close = std::max(100, open + static_cast<int32_t>(next() % 61) - 30);
    // Done before high and low are derived, so the range still encloses the repeated close.
    if (next() % 7 == 0) close = prev;
    int32_t high = std::max(open, close) + static_cast<int32_t>(next() % 15);
    int32_t low = std::min(open, close) - static_cast<int32_t>(next() % 15);
    float volume = static_cast<float>(1000 + next() % 500000);
    // High minus low becomes 0 here, the case where a bar's range cannot serve as a divisor.
    if (next() % 30 == 0) high = low = close;
    if (next() % 50 == 0) volume = 0.0f;
    // Keeps the unscaled close, so the scale is not applied again on the next bar. The walk also
    // carries on from this close when the bar itself is blanked below.
    prev = close;
    // Dates skip two days after each group of five: bar 4 gets 40004 and bar 5 gets 40007. The
    // last, bar 1001, gets 41401, which fits in 16 bits.
    SetBar(i, static_cast<uint16_t>(40000 + i + i / 5 * 2), open * scale, high * scale, low * scale,
           close * scale, volume);
    KabukaBarRecordType& b = BarArray[i];
    if (kind == kEmpty) {
      // Drawn before the test for the fixed gap at bars 400 to 411, so that gap uses the same
      // number of draws as the other bars.
      const uint32_t e = next() % 23;
      if (e == 0 || (i >= 400 && i < 412)) b = KabukaBarRecordType{};  // no bar
      else if (e == 1) b.Close = 0;
      else if (e == 2) b.Low = 0;
    }
    // The kind is tested first, so the other kinds take no draw here and their streams do not
    // shift. The factor itself is drawn only on a hit.
    if (kind == kWithSplits && next() % 37 == 0) {
      // 1000 and -30001 are here as factors that rescale nothing, going by RciSplitActive in
      // OldFormTest.cpp. The rest do rescale earlier closes.
      static constexpr int16_t kFactors[] = {2000, 500, 1000, -2, -3, 1500, -30001, 1000};
      b.SplitFactor = kFactors[next() % 8];
    }
  }
  // Cleared after the loop, so the series opens with a gap while the draws and later bars stay the
  // same.
  if (kind == kEmpty) {
    for (int32_t i = 1; i <= 5; ++i) BarArray[i] = KabukaBarRecordType{};
  }
}

// An index (code 1001) in the daily group-1 price file, dated like the bars.
void WriteIndex(const std::string& folder) {
  // A failed ASSERT returns from this function only. The test is then marked as failed, but its
  // caller goes on.
  platform::RecordFile f(KabukaRecordSize);
  ASSERT_TRUE(f.OpenOrCreate(folder + "/株日_1.DAY"));
  KabukaHeaderRecordType h{};
  h.DayRingPos = 1000;
  ASSERT_TRUE(f.Write(1, &h));
  // The header sits in record 1 and bar i in record 2 + i, so the bars fill records 3 to 1002.
  for (int i = 1; i <= 1000; ++i) {
    KabukaBarRecordType b{};
    // An undated bar falls back to the date formula of MakeBars, so the file has no date of 0.
    b.Date = BarArray[i].Date ? BarArray[i].Date : static_cast<uint16_t>(40000 + i + i / 5 * 2);
    // Flat bars between 20000 and 23000 that climb by 37 and wrap: bar 81 is 22997 and bar 82 is
    // 20033.
    b.Open = b.High = b.Low = b.Close = 20000 + (i * 37) % 3001;
    b.Volume = 1;
    KabukaDiskRecordType r{};
    KabukaRecEncode(b, r);
    ASSERT_TRUE(f.Write(2 + i, &r));
  }
  f.Close();
}

// A scenario's position in the list is also its row in kGolden and the number in Cell::scenario.
// Add new ones at the end, since inserting one would shift the others away from their recorded
// values.
struct Scenario {
  const char* name;
  BarsKind kind;
  uint32_t seed;
  bool whole;
  // MakeBars fills bars up to 1001 whatever loaded says, so with 700 the array still holds prices
  // past the loaded count.
  int32_t viewFirst, viewLast, loaded;
  const Periods* p;
  bool index;
};

const Scenario kScenarios[] = {
    {"plain whole", kPlain, 11, true, 1, 1000, 1000, &kDefault, true},
    {"empty bars whole", kEmpty, 22, true, 1, 1000, 1000, &kDefault, false},
    {"splits whole", kWithSplits, 33, true, 1, 1000, 1000, &kDefault, false},
    {"high prices whole", kHigh, 44, true, 1, 1000, 1000, &kDefault, false},
    {"plain view other periods", kPlain, 55, false, 601, 1001, 1000, &kOther, true},
    {"empty bars view", kEmpty, 66, false, 350, 980, 1000, &kDefault, false},
    {"splits early view other periods", kWithSplits, 77, false, 1, 140, 1000, &kOther, false},
    {"splits whole other periods short load", kWithSplits, 88, true, 1, 1000, 700, &kOther, false},
    {"empty bars other periods whole", kEmpty, 99, true, 1, 1000, 1000, &kOther, false},
};
constexpr int kScenarioCount = sizeof kScenarios / sizeof kScenarios[0];

// Runs every kernel; after each step the checksum of the tables (and of the
// step's own outputs) is appended to out.
void RunAll(const Periods& p, std::vector<uint64_t>& out) {
  // The tables are hashed whole after each step, so a wrong cell also changes later steps until
  // something overwrites it. The first failing step is the one to look at. Steps without outputs
  // of their own mix in the start value of an empty Hasher.
  auto mark = [&out](Hasher extra = Hasher{}) {
    Hasher h;
    h.Add(TablesHash());
    h.Add(extra.h);
    out.push_back(h.h);
  };
  SeiryokuLineCalc(p.seiS, p.seiL);
  mark();
  SRocCalc(p.srocN, p.srocK);
  mark();
  QvzLineCalc(1, p.ma[0], 0, 0);
  QvzLineCalc(2, p.ma[1], 1, 1);
  mark();
  QvzLineCalc(3, p.ma[2], 2, 0);
  QvzLineCalc(4, p.ma[3], 0, 1);
  QvzLineCalc(5, p.ma[3], 1, 0);
  QvzLineCalc(6, p.ma[2], 2, 1);
  mark();
  QvzLineCalc(7, p.ma[4], 1, 0);
  mark();
  QvzLineCalc(7, p.ma[4], 0, 1);
  mark();
  // SetUp sets this too, but the test resets all state after SetUp for each scenario, so it is set
  // again before QvzLinesCalc.
  CurAshi = AshiType::Day;
  // QvzLinesCalc takes no arguments and works from these globals. Entries count from 1: with the
  // default periods they are 5, 6, 20, 60, 0 and 100, so one line has a period of 0.
  QvzLinePeriods[1] = p.ma[0];
  QvzLinePeriods[2] = p.ma[1] + 1;
  QvzLinePeriods[3] = p.ma[2];
  QvzLinePeriods[4] = p.ma[3];
  QvzLinePeriods[5] = 0;
  QvzLinePeriods[6] = 100;
  // Bit 4 is clear here and is the only one set in DeviationLineFlags below, so the two masks
  // share no bit.
  QvzLineFlags = 0x2F;
  DeviationLineFlags = 0x10;
  QvzLineKindFlags = 0x24;
  QvzLineUltraKindFlags = 0x08;
  TeisuRec.MvaEmaFlags = 0x05;
  QvzLinesCalc();
  mark();
  {
    // MacdRangeGet receives only its two outputs, so its periods go in through these 8-bit
    // settings. A period above 255 would be cut by the cast.
    MacdShortPeriod = static_cast<uint8_t>(p.macdS);
    MacdLongPeriod = static_cast<uint8_t>(p.macdL);
    // Outputs start at -1, so one that a kernel leaves unwritten enters the checksum as -1 and not
    // as a chance value.
    float mx = -1, mn = -1;
    MacdRangeGet(mx, mn);
    Hasher e;
    e.Add(mx);
    e.Add(mn);
    mark(e);
  }
  MomentumRocCalc(p.momN, p.momA, 1);
  mark();
  MomentumRocCalc(p.momN, p.momA, 2);
  mark();
  {
    int32_t t = -1, pt = -1;
    ParabolicCalc(t, pt);
    Hasher e;
    e.Add(t);
    e.Add(pt);
    mark(e);
  }
  DmiCalc(p.dmi);
  mark();
  // In OldFormTest.cpp, 16 selects the short stochastics columns and 18 the long ones.
  StochasticsCalc(16, p.stS);
  mark();
  StochasticsCalc(18, p.stL);
  mark();
  // The former version in OldFormTest.cpp writes the same two columns for any period, hence a mark
  // after each call. In the early-view scenario a period of 300 leaves rows 1 to 140 empty, so
  // step 15 returns to the checksum of step 13.
  HighLowCloseCalc(p.hlS);
  mark();
  HighLowCloseCalc(p.hlL);
  mark();
  IchimokuCalc(p.ichA, p.ichB, p.ichC);
  mark();
  {
    float avg = -1;
    RatiocatorCalc(avg);
    Hasher e;
    e.Add(avg);
    mark(e);
  }
  EnergyCalc(1, p.enS);
  mark();
  EnergyCalc(2, p.enL);
  mark();
  VrCalc(p.vr);
  mark();
  RsiCalc(p.rsi);
  mark();
  for (int32_t k = 1; k <= 4; ++k) {
    RciCalc(k, p.rci[k - 1]);
    mark();
  }
  // A period of 0 behaves differently: it returns before the column is cleared.
  RciCalc(1, 1);  // a period of 1 empties the column
  mark();
  {
    Hasher e;
    // These three return values instead of filling tables, so their results go into the extra
    // hash. The 1013 window ends run past both ends of the series.
    for (int32_t a = -6; a <= 1006; ++a) {
      float mean = -1;
      const double ad = AdPercentCalc(a, p.ad);
      const double mfi = MfiCalc(a, p.mfi);
      const double sigma = BollingerSigmaCalc(a, p.boll, mean);
      e.Add(ad);
      e.Add(mfi);
      e.Add(sigma);
      e.Add(mean);
    }
    mark(e);
  }
}

// Recorded from the kernels before their speed-up; from the stochastics step
// on, the scenarios with undated bars and with prices above a million yen
// were recorded again when the stochastics took only complete windows and the
// lowest-price searches started above every price.
constexpr size_t kSteps = 28;
// Rows follow kScenarios and columns follow the marks in RunAll. A new mark needs a new kSteps and
// a new column in each row.
const uint64_t kGolden[kScenarioCount][kSteps] = {
    {0xac65158a22f0e685ull, 0xb382f43e4681cb59ull, 0x3f4f832c5374e318ull, 0x01eb00722ead91d2ull,
     0x26acfe63e4198cf0ull, 0x136f7e133b0d498eull, 0xe2dcd5baafce93b2ull, 0xbdf5e553b6ee6661ull,
     0xdebd52d001671804ull, 0xafc81241adc2c455ull, 0xe8a2e402ade6e360ull, 0x6452d7a78fdd78a8ull,
     0x0e1a607322bae856ull, 0x0c028bf1d88bfcdcull, 0xa7f393f9d201bb4cull, 0xd42f58df1ef2b4d1ull,
     0x58da83e67e1cd35dull, 0x6ac48027773c1999ull, 0x45fe58039bc1a4f2ull, 0xd5780ede2ce67dfdull,
     0x7fabec4b537ded13ull, 0xa0c9ac890778aee1ull, 0x5859a7a0b2b3c8a2ull, 0x4e818f0167762207ull,
     0x47171c7962de931dull, 0x47171c7962de931dull, 0xc58ba31d5c2e543aull, 0xbc97083e1fd13733ull},
    {0xb50f26dc63017b72ull, 0x9ea933098a887b37ull, 0x43aae6310d05cebeull, 0x6582eb74be5e534full,
     0x43e23d8d7c638471ull, 0xb66d3b81ea5836b4ull, 0x925d135ba5826256ull, 0x881c7e4f9399a4caull,
     0x1d3fc3976944fcc3ull, 0xce1539bf28d351a8ull, 0x6e1490eeb12e4771ull, 0xf9f77fb1b8275e83ull,
     0x3980a92e423f96c3ull, 0x5bdfce1618b40d42ull, 0xfd5cb0e8f0ee8aafull, 0x1a92458a5addd02eull,
     0xc1957063ce02f5a5ull, 0x00095b03e165b1b9ull, 0x400f4b0eb4e63e22ull, 0x3c41e37da8f58961ull,
     0xf14367bcc8dcfa7eull, 0x6992555f30c5e5aaull, 0x4c5182a86d0e0284ull, 0x3132a614648f28dcull,
     0x37c8bf6101d75ac7ull, 0x37c8bf6101d75ac7ull, 0x9e52d462040c7548ull, 0xd8b9a8868f45b1eeull},
    {0x98b2a33ec101c7daull, 0xcffacbb7eea6cb19ull, 0x46aecc716b9c28d1ull, 0xd20bc3f2864410d5ull,
     0xd5884ef76a61b5a9ull, 0xae5b3002b356b173ull, 0x10ba54407d64f937ull, 0x3b5a8798b9526625ull,
     0x9a3edca1c04f0bc7ull, 0xa6cea9f82eb23910ull, 0x299837d478ba3ffeull, 0x9b908f2cbd699708ull,
     0xc2cf4bac4a090b96ull, 0xeeacfbe58b7e8babull, 0x86ba72308eac462cull, 0xe50d9c7c42458b43ull,
     0xf4ed74efa2c84f40ull, 0x0a0c89333d2728d7ull, 0x4076501c3cbe93feull, 0x49bace7696cfccafull,
     0x1fa26f317f757fddull, 0xf32bac9a55358a6eull, 0xe6bd93cb76b49287ull, 0xbe6506a799a9a766ull,
     0xc085791884ac223dull, 0xc085791884ac223dull, 0xc3d9f11cec48bff2ull, 0xf0d1172388282b3cull},
    {0x9cf83275925351c9ull, 0xf3f56e59337a6984ull, 0x70eed0cb0f788af2ull, 0xd4e2e80f59e9d35full,
     0x964933f8aa8c6ed8ull, 0xc25a38c486cc3cceull, 0xa1480492f69da771ull, 0xebdb977bac430db6ull,
     0x928adb9ba718d924ull, 0x54747b80032ce07aull, 0x0eba4d0704092cd0ull, 0x1258b076984f9344ull,
     0x2e6f736c1eb64ee5ull, 0x2c755669c456af45ull, 0x54058cf8c665e6b4ull, 0x4314449226f9440dull,
     0x4d0cb0cb82c3b8d9ull, 0x324a470db084d450ull, 0xdbae5e6dafe6492full, 0xc2bf0f14d5c2eea6ull,
     0xff28d1e0019cb5daull, 0x82b2ccbe20632e7dull, 0x34a2e73b42c8c224ull, 0xaad8b7a6db8ffa78ull,
     0xbba7236ec76dfb64ull, 0xbba7236ec76dfb64ull, 0xf60edc8feea2a5f3ull, 0xb4964dbce17133feull},
    {0xd5c153b6575535bdull, 0x3485807fe1ff5a8aull, 0xee1c63b155c380a0ull, 0x190905666e0ba5dfull,
     0x25373b5664046ea8ull, 0xaf4c7c4343803913ull, 0xcc5e9df3aa80f27eull, 0x8b7c02ea330d84b3ull,
     0xc70788c97f9646c9ull, 0xc70788c97f9646c9ull, 0x8ec17fdada4ce904ull, 0x913ff0901790b8a4ull,
     0xeca5834ad14e51baull, 0xd3a57b7d4c883567ull, 0x929b6efa42afb675ull, 0xe1b842bafb6976ecull,
     0x12656b7080ebb03eull, 0x84e26d887f5f2f52ull, 0xf3e9d8152e029093ull, 0x6ffd99de3d875bc0ull,
     0xfe14aba888479bf6ull, 0x32cf1e46b4edf143ull, 0xa0c9692f482f9949ull, 0xf2b0b83da08653caull,
     0x7111c14bfc914891ull, 0x30409b1e171efddaull, 0xa0c1d5928e93e4deull, 0xdc194f14158c1698ull},
    {0xc65fec2484ab0e0dull, 0x54442b0a24a53a3dull, 0xba9fa2ce35d3b06bull, 0xd20a046c080d5961ull,
     0x2369adacbfcbcc3aull, 0x6c267e24e39094f3ull, 0xf303325eccfc933bull, 0x380f17531128e8efull,
     0x8854ba8cfd7f5725ull, 0x28d5e71311d1bab5ull, 0xfedcbce1a4d4dfe6ull, 0xa1eb8ae3b38dfc3dull,
     0x0b5eb52cbfb074c8ull, 0xd179581855e29168ull, 0x131f76c590656dceull, 0x9ff1cfa2c9b955dcull,
     0x3befb36608ed592cull, 0xfbcc07459de84d85ull, 0xea9a44d54a69fa82ull, 0x708ac1fb16f2fe68ull,
     0xa7613ce4c21caabdull, 0xb11192ab884a6be0ull, 0x69f969c8e023d782ull, 0x3cb0b3eca51d1ddeull,
     0xafea6b2d82f30553ull, 0xafea6b2d82f30553ull, 0x1b821299a28b0750ull, 0xeed9adcaf1c55b67ull},
    {0x15ccfeeb4ae827f5ull, 0x626ac21c5a980785ull, 0x71eadbfab2d7769full, 0x12976863e670807dull,
     0x0fcbfbb2550cded4ull, 0x6140bb188de35021ull, 0x386fd54e0788fcb1ull, 0xb91703d49663c20full,
     0x40955bfeba25fa21ull, 0x40955bfeba25fa21ull, 0xdfb6fbf06d706773ull, 0xbb7845efa4022c27ull,
     0x25c91cd367bfa9c9ull, 0xa8f425bf9caf10aeull, 0x2132b478a1e4fe14ull, 0xa8f425bf9caf10aeull,
     0x3ed23e2f139b19c9ull, 0x0f3dc2d67d7fd34aull, 0xa2a4c1498c992e08ull, 0xa2a4c1498c992e08ull,
     0xf25ca17a5d4d3329ull, 0x1ee2fcb8ed8e1949ull, 0xc9f7d5e80b986537ull, 0xc9f7d5e80b986537ull,
     0x8026c584b84843bcull, 0x8026c584b84843bcull, 0x409e5f5cb4475b01ull, 0x9fcddb140cbafa70ull},
    {0xdc90158fa37255a6ull, 0xb07ef9781d3175ffull, 0x8017f7f3e63bf592ull, 0xfff8f300f4ca8283ull,
     0x286ddd57c16d9443ull, 0xf894da77541cf303ull, 0x401cd8fad450dd7bull, 0x97b971cef22d4776ull,
     0xc1b06b4710869811ull, 0xc1b06b4710869811ull, 0x261f04c8bac88cacull, 0x68a6a009f8c7488bull,
     0x4dcccdc9bc4a3d96ull, 0xfe9f6394b0e4a039ull, 0x5c5c1a16bba52a74ull, 0xd572bdaec47389a7ull,
     0x555a3bda5f85bc24ull, 0x7801f3f8fffea282ull, 0x60529aaa8f033685ull, 0x130d9fc7c923d785ull,
     0x0d23a68eab27d9eaull, 0x128aba57b8e73c6aull, 0x8d1e6c82bad18aebull, 0x0a75eca6c15b1defull,
     0x42b9977dd5732490ull, 0xe8f74e6e065ab696ull, 0xb093f44bce56a2d2ull, 0x90d4b0c4647acf96ull},
    {0xf98165e0fcf0dbeaull, 0x6a97605c55ce52bdull, 0x07a5ba74e52f20c2ull, 0x77d149918e31a0e2ull,
     0xa170f31bf20ae452ull, 0x666ff9783b813965ull, 0x3de600266bd539c4ull, 0x9d396cf72df2b8d4ull,
     0x9643f2817bf3f484ull, 0x9643f2817bf3f484ull, 0x546e8ee68f8f3243ull, 0x8145f901f5838148ull,
     0x874e498d339bdc58ull, 0x874e498d339bdc58ull, 0x85ebc5ca10878d39ull, 0xfe22c41812391b65ull,
     0xfef260edc631f2e4ull, 0xe49878d92b0ad414ull, 0x375bc9247bb69554ull, 0x2ff1111eff3bc1a7ull,
     0xf70f90a20c7d0d27ull, 0x39387ae645b89c9cull, 0x26bdf983dd35a298ull, 0x26bdf983dd35a298ull,
     0x2ae5c85c48e05640ull, 0x2ae5c85c48e05640ull, 0x4d949eec6679a1e4ull, 0x105c7c456600c89cull},
};

// A few cells by value, for a readable failure.
struct Cell {
  int scenario;
  const char* what;
  int32_t row;
  float value;
};

// An unknown name fails the test without stopping it, and the 0 returned only lets the caller go
// on.
float CellOf(const char* what, int32_t r) {
  const std::string w = what;
  if (w == "RciMiddle") return RciTable[r].RciLineMiddle;
  if (w == "RciLong") return RciTable[r].RciLineLong;
  if (w == "StcasShortSlow") return IndicatorTable[r].StcasShortSlow;
  if (w == "Average2") return AverageTable[r].Average2;
  if (w == "Deviation3") return AverageTable[r].Deviation3;
  if (w == "MacdSignalLine") return MacdTable[r].MacdSignalLine;
  if (w == "IchimokuSpanB") return IchimokuTable[r].IchimokuSpanB;
  if (w == "Adxr") return IndicatorTable[r].Adxr;
  if (w == "SRoc") return IndicatorTable[r].SRoc;
  if (w == "RelativeRatio") return RatiocatorTable[r].RelativeRatio;
  ADD_FAILURE() << "unknown cell " << w;
  return 0;
}

const char* const kCellNames[] = {"RciMiddle", "RciLong",       "StcasShortSlow", "Average2",
                                  "Deviation3", "MacdSignalLine", "IchimokuSpanB", "Adxr",
                                  "SRoc",       "RelativeRatio"};
// Paired with kCellNames by index, so both lists must keep the same length and order.
const int32_t kCellRows[] = {1000, 977, 640, 999, 812, 1000, 720, 1000, 860, 1000};

// Hexadecimal floats state the exact bits without decimal rounding: 0x1.2fcp+10 is 1215. Not each
// scenario has each cell, and scenario 6 has none.
const Cell kCells[] = {
    {0, "RciMiddle", 1000, -0x1.592044p+6},
    {0, "RciLong", 977, -0x1.ec4ec4p+0},
    {0, "StcasShortSlow", 640, 0x1.5bd578p+6},
    {0, "Average2", 999, 0x1.2fcp+10},
    {0, "Deviation3", 812, 0x1.799124p+1},
    {0, "MacdSignalLine", 1000, -0x1.1af9p+3},
    {0, "IchimokuSpanB", 720, 0x1.40ap+10},
    {0, "Adxr", 1000, 0x1.6071d6p+5},
    {0, "SRoc", 860, 0x1.0e9802p+3},
    {0, "RelativeRatio", 1000, 0x1.5daa2ap-1},
    {1, "RciLong", 977, 0x1.3cff86p+3},
    {1, "StcasShortSlow", 640, 0x0p+0},
    {1, "Average2", 999, 0x1.decaaap+10},
    {1, "MacdSignalLine", 1000, 0x1.cbb356p+3},
    {1, "IchimokuSpanB", 720, 0x1.328p+11},
    {1, "Adxr", 1000, 0x1.02367cp+4},
    {1, "SRoc", 860, -0x1.f5eb78p+3},
    {2, "RciMiddle", 1000, -0x1.c4368p+2},
    {2, "RciLong", 977, 0x1.fb7798p+5},
    {2, "StcasShortSlow", 640, 0x1.41d92p+6},
    {2, "Average2", 999, 0x1.c866aap+10},
    {2, "Deviation3", 812, 0x1.3f2d64p+4},
    {2, "MacdSignalLine", 1000, 0x1.c2b2aap+0},
    {2, "IchimokuSpanB", 720, 0x1.a8cp+10},
    {2, "Adxr", 1000, 0x1.43c9acp+4},
    {2, "SRoc", 860, 0x1.5e157ep+3},
    {3, "RciMiddle", 1000, -0x1.3d2492p+6},
    {3, "RciLong", 977, -0x1.4c0b86p+5},
    {3, "StcasShortSlow", 640, 0x1.8647e2p+5},
    {3, "Average2", 999, 0x1.4aaa4p+24},
    {3, "Deviation3", 812, -0x1.d2730ep-1},
    {3, "MacdSignalLine", 1000, -0x1.4dbd38p+17},
    {3, "IchimokuSpanB", 720, 0x1.3d0634p+24},
    {3, "Adxr", 1000, 0x1.684042p+4},
    {3, "SRoc", 860, -0x1.1150b6p+0},
    {4, "RciMiddle", 1000, 0x1.ffc44ap+5},
    {4, "RciLong", 977, 0x1.de6e6ep+3},
    {4, "StcasShortSlow", 640, 0x1.fb183ep+5},
    {4, "Average2", 999, 0x1.362p+11},
    {4, "Deviation3", 812, 0x1.889816p+1},
    {4, "MacdSignalLine", 1000, 0x1.6ce6p+4},
    {4, "IchimokuSpanB", 720, 0x1.0d5p+11},
    {4, "Adxr", 1000, 0x1.cb1018p+5},
    {4, "SRoc", 860, 0x1.86203p-1},
    {4, "RelativeRatio", 1000, 0x1.2f7dbep+0},
    {5, "StcasShortSlow", 640, 0x1.79334cp+4},
    {5, "IchimokuSpanB", 720, 0x1.1bfp+11},
    {5, "SRoc", 860, 0x1.0546bep+2},
    {7, "StcasShortSlow", 640, 0x1.df391p+5},
    {7, "MacdSignalLine", 1000, -0x1.042f38p+5},
    {8, "RciLong", 977, 0x1.32dcdcp+4},
    {8, "StcasShortSlow", 640, 0x0p+0},
    {8, "Average2", 999, 0x1.758p+8},
    {8, "MacdSignalLine", 1000, -0x1.e2db08p+8},
    {8, "IchimokuSpanB", 720, 0x1.fc8p+9},
    {8, "Adxr", 1000, 0x1.57b236p+5},
    {8, "SRoc", 860, -0x1.728648p+2},
};

class GoldenTest : public KernelTest {};

TEST_F(GoldenTest, EveryKernelMatchesTheRecordedTables) {
  // Being set is enough, even to an empty value. In this mode checksums and cells are printed and
  // not compared.
  const bool print = std::getenv("VELMORA_GOLDEN_PRINT") != nullptr;
  std::string values, cells;
  for (int s = 0; s < kScenarioCount; ++s) {
    const Scenario& sc = kScenarios[s];
    SCOPED_TRACE(sc.name);
    // SetUp runs once per test, not per scenario. Without this reset, tables left by one scenario
    // would enter the next one's checksums. It also makes it necessary to repeat the settings
    // below.
    app::ResetAllState();
    TeisuRec.ParabolicStep = 20;
    TeisuRec.ParabolicLimit = 20;
    TeisuRec.MacdSignal = 9;
    TeisuRec.MacdHistSignal = 9;
    velmora_test::TempDir dir;
    // Must come before WriteIndex, which copies its dates from BarArray.
    MakeBars(sc.kind, sc.seed);
    if (sc.index) WriteIndex(dir.path());
    // Nothing here creates the "none" folder, so scenarios without an index find no price file.
    SetDataFolder(sc.index ? dir.path() : dir.path() + "/none");
    CurMeigaraCode = 1300;
    CalcWholeRange = sc.whole ? 1 : 0;
    ViewFirstBar = sc.viewFirst;
    ViewLastBar = sc.viewLast;
    LoadedBarCount = sc.loaded;
    // Taken after the set-up and before the kernels, so the comparison below shows whether a
    // kernel wrote to its input.
    const BarArrayType before = BarArray;
    std::vector<uint64_t> got;
    RunAll(*sc.p, got);
    // Has to stop the test: the loop below runs to got.size(), and extra steps would read past the
    // end of a kGolden row.
    ASSERT_EQ(got.size(), kSteps);
    EXPECT_EQ(std::memcmp(&before, &BarArray, sizeof before), 0) << "the bars changed";
    if (print) {
      char buf[64];
      values += "    {";
      for (size_t i = 0; i < got.size(); ++i) {
        std::snprintf(buf, sizeof buf, "0x%016" PRIx64 "ull%s", got[i], i + 1 < got.size() ? ", " : "");
        values += buf;
      }
      values += "},\n";
      for (size_t c = 0; c < sizeof kCellRows / sizeof kCellRows[0]; ++c) {
        // %a prints a float exactly, so the line can be pasted into kCells. The longest line now
        // takes about 50 characters; a much longer cell name would be cut at the size of buf.
        std::snprintf(buf, sizeof buf, "    {%d, \"%s\", %d, %a},\n", s, kCellNames[c], kCellRows[c],
                      CellOf(kCellNames[c], kCellRows[c]));
        cells += buf;
      }
      continue;
    }
    // EXPECT lets the loop go on, so the output lists all differing steps of a scenario.
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(got[i], kGolden[s][i]) << "step " << i;
    for (const Cell& c : kCells) {
      if (c.scenario != s) continue;
      // Compares by value, so 0 and -0 pass as equal here. Only the checksums tell them apart.
      EXPECT_EQ(CellOf(c.what, c.row), c.value) << c.what << " row " << c.row;
    }
  }
  // Printed after the last scenario because rows and cells go into two separate blocks.
  if (print) std::printf("---- GoldenValues.inc\n%s---- GoldenCells.inc\n%s----\n", values.c_str(), cells.c_str());
}

}  // namespace

namespace {

// The Bollinger, money-flow and AD% runs against their window kernels, bit
// for bit, over the recorded scenarios and over prices that take the exact
// shortcuts' fallbacks (tiny means, huge spreads, fractional volumes), at every
// window end including the array's edges.
TEST_F(GoldenTest, SlidingRunsMatchTheWindowKernels) {
  // Works on whatever BarArray holds at the call. A failed ASSERT leaves only this lambda, so the
  // remaining series are still checked.
  auto check = [](const char* what) {
    // 1009 and 1010 are longer than the 1001-bar series, so such windows reach beyond it.
    for (const int32_t n : {1, 2, 3, 20, 60, 1009, 1010}) {
      // Gives 1021 window ends. Results are stored from index 0, so end a is found at a - a0: -10
      // at 0 and 1010 at 1020.
      const int32_t a0 = -10, a1 = 1010;
      std::vector<double> sigma(a1 - a0 + 1), mfi(a1 - a0 + 1), ad(a1 - a0 + 1);
      std::vector<float> mean(a1 - a0 + 1);
      ChartKernels().BollingerSigmaRun(a0, a1, n, sigma.data(), mean.data());
      ChartKernels().MfiRun(a0, a1, n, mfi.data());
      ChartKernels().AdPercentRun(a0, a1, n, ad.data());
      for (int32_t a = a0; a <= a1; ++a) {
        float m = -1;
        const double s = BollingerSigmaCalc(a, n, m);
        // Compares bytes, since == would accept 0 for -0 and reject two identical NaNs.
        ASSERT_EQ(std::memcmp(&s, &sigma[a - a0], sizeof s), 0) << what << " n " << n << " a " << a;
        ASSERT_EQ(std::memcmp(&m, &mean[a - a0], sizeof m), 0) << what << " n " << n << " a " << a;
        const double f = MfiCalc(a, n);
        ASSERT_EQ(std::memcmp(&f, &mfi[a - a0], sizeof f), 0) << what << " n " << n << " a " << a;
        const double d = AdPercentCalc(a, n);
        ASSERT_EQ(std::memcmp(&d, &ad[a - a0], sizeof d), 0) << what << " n " << n << " a " << a;
      }
    }
  };
  // Only the bars of each scenario are used. Its view, loaded count and periods are not applied.
  for (const Scenario& sc : kScenarios) {
    MakeBars(sc.kind, sc.seed);
    check(sc.name);
  }
  // One stream feeds the three series below, so their values depend on the order in which they are
  // built.
  uint32_t x = 99;
  auto next = [&x]() {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  };
  BarArray = BarArrayType{};
  // Fills the array from end to end, so windows at its edges meet dated bars and not empty ones.
  for (int32_t i = BarArrayFirst; i <= BarArrayLast; ++i) {
    BarArray[i].Date = 1;
    BarArray[i].Close = 1 + static_cast<int32_t>(next() % 3);  // means with fine fractions
    BarArray[i].High = BarArray[i].Close + 1;
    BarArray[i].Low = 1;
    BarArray[i].Volume = static_cast<float>(next() % 1000) * (i % 5 ? 1.0f : 0.37f);  // some fractional
  }
  check("small");
  for (int32_t i = BarArrayFirst; i <= BarArrayLast; ++i) {
    BarArray[i].High = 2000000000;  // 3p beyond 2^34 on every other bar
    // On odd bars high, low and close add up to at least 5,000,000,000, more than 32 bits hold.
    BarArray[i].Low = i % 2 ? 1500000000 : 1000;
    BarArray[i].Volume = static_cast<float>(next() % 5000000);
  }
  // Closes jump from one side of 1,500,000,000 to the other on alternate bars. A draw is below
  // 2^24, so they stay within 16,777,215 of it and fit int32.
  for (int32_t i = BarArrayFirst; i <= BarArrayLast; ++i)
    BarArray[i].Close = 1500000000 + static_cast<int32_t>(next() % 600000000) * (i % 2 ? 1 : -1);
  check("huge");
  // Only the closes change, to -2000..2000. Highs, lows and volumes stay those of the "huge"
  // series.
  for (int32_t i = BarArrayFirst; i <= BarArrayLast; ++i)
    BarArray[i].Close = -2000 + static_cast<int32_t>(next() % 4001);  // damaged: negative and zero closes
  check("signed");
}

}  // namespace
