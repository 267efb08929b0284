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

struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  template <class T>
  void Add(const T& v) {
    Bytes(&v, sizeof v);
  }
};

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
  int32_t rci[4];
  int32_t ad, mfi, boll;
};

constexpr Periods kDefault{2,  13, 13, 21, {5, 5, 20, 60, 26}, 12, 26, 7, 7, 13, 13, 50, 20, 50,
                           9,  26, 52, 20, 130, 25, 14, {9, 35, 40, 0}, 10, 20, 20};
constexpr Periods kOther{1,  30, 4, 3, {3, 1, 77, 200, 13}, 3, 50, 1, 3, 2, 1, 120, 1, 300,
                         1,  5, 200, 3, 400, 2, 1, {2, 150, 17, 150}, 1, 2, 60};

enum Kind { kPlain, kEmpty, kSplits, kHigh };

// Bars 1..1000 (and the live bar 1001) of a random walk of the given kind.
void MakeBars(Kind kind, uint32_t seed) {
  BarArray = BarArrayType{};
  uint32_t x = seed;
  auto next = [&x]() {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  };
  const int32_t scale = kind == kHigh ? 9000 : 1;
  int32_t prev = 2000;
  for (int32_t i = 1; i <= 1001; ++i) {
    const int32_t open = std::max(100, prev + static_cast<int32_t>(next() % 21) - 10);
    int32_t close = std::max(100, open + static_cast<int32_t>(next() % 61) - 30);
    if (next() % 7 == 0) close = prev;
    int32_t high = std::max(open, close) + static_cast<int32_t>(next() % 15);
    int32_t low = std::min(open, close) - static_cast<int32_t>(next() % 15);
    float volume = static_cast<float>(1000 + next() % 500000);
    if (next() % 30 == 0) high = low = close;
    if (next() % 50 == 0) volume = 0.0f;
    prev = close;
    SetBar(i, static_cast<uint16_t>(40000 + i + i / 5 * 2), open * scale, high * scale, low * scale,
           close * scale, volume);
    KabukaBarRecordType& b = BarArray[i];
    if (kind == kEmpty) {
      const uint32_t e = next() % 23;
      if (e == 0 || (i >= 400 && i < 412)) b = KabukaBarRecordType{};  // no bar
      else if (e == 1) b.Close = 0;
      else if (e == 2) b.Low = 0;
    }
    if (kind == kSplits && next() % 37 == 0) {
      static constexpr int16_t kFactors[] = {2000, 500, 1000, -2, -3, 1500, -30001, 1000};
      b.SplitFactor = kFactors[next() % 8];
    }
  }
  if (kind == kEmpty) {
    for (int32_t i = 1; i <= 5; ++i) BarArray[i] = KabukaBarRecordType{};
  }
}

// An index (code 1001) in the daily group-1 price file, dated like the bars.
void WriteIndex(const std::string& folder) {
  platform::RecordFile f(KabukaRecordSize);
  ASSERT_TRUE(f.OpenOrCreate(folder + "/株日_1.DAY"));
  KabukaHeaderRecordType h{};
  h.DayRingPos = 1000;
  ASSERT_TRUE(f.Write(1, &h));
  for (int i = 1; i <= 1000; ++i) {
    KabukaBarRecordType b{};
    b.Date = BarArray[i].Date ? BarArray[i].Date : static_cast<uint16_t>(40000 + i + i / 5 * 2);
    b.Open = b.High = b.Low = b.Close = 20000 + (i * 37) % 3001;
    b.Volume = 1;
    KabukaDiskRecordType r{};
    KabukaRecEncode(b, r);
    ASSERT_TRUE(f.Write(2 + i, &r));
  }
  f.Close();
}

struct Scenario {
  const char* name;
  Kind kind;
  uint32_t seed;
  bool whole;
  int32_t viewFirst, viewLast, loaded;
  const Periods* p;
  bool index;
};

const Scenario kScenarios[] = {
    {"plain whole", kPlain, 11, true, 1, 1000, 1000, &kDefault, true},
    {"empty bars whole", kEmpty, 22, true, 1, 1000, 1000, &kDefault, false},
    {"splits whole", kSplits, 33, true, 1, 1000, 1000, &kDefault, false},
    {"high prices whole", kHigh, 44, true, 1, 1000, 1000, &kDefault, false},
    {"plain view other periods", kPlain, 55, false, 601, 1001, 1000, &kOther, true},
    {"empty bars view", kEmpty, 66, false, 350, 980, 1000, &kDefault, false},
    {"splits early view other periods", kSplits, 77, false, 1, 140, 1000, &kOther, false},
    {"splits whole other periods short load", kSplits, 88, true, 1, 1000, 700, &kOther, false},
    {"empty bars other periods whole", kEmpty, 99, true, 1, 1000, 1000, &kOther, false},
};
constexpr int kScenarioCount = sizeof kScenarios / sizeof kScenarios[0];

// Runs every kernel; after each step the checksum of the tables (and of the
// step's own outputs) is appended to out.
void RunAll(const Periods& p, std::vector<uint64_t>& out) {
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
  CurAshi = "Day";
  QvzLinePeriods[1] = p.ma[0];
  QvzLinePeriods[2] = p.ma[1] + 1;
  QvzLinePeriods[3] = p.ma[2];
  QvzLinePeriods[4] = p.ma[3];
  QvzLinePeriods[5] = 0;
  QvzLinePeriods[6] = 100;
  QvzLineFlags = 0x2F;
  DeviationLineFlags = 0x10;
  QvzLineKindFlags = 0x24;
  QvzLineUltraKindFlags = 0x08;
  TeisuRec.MvaEmaFlags = 0x05;
  QvzLinesCalc();
  mark();
  {
    MacdShortPeriod = static_cast<uint8_t>(p.macdS);
    MacdLongPeriod = static_cast<uint8_t>(p.macdL);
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
  StochasticsCalc(16, p.stS);
  mark();
  StochasticsCalc(18, p.stL);
  mark();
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
  RciCalc(1, 1);  // a period of 1 empties the column
  mark();
  {
    Hasher e;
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

// Recorded from the kernels before their speed-up.
constexpr size_t kSteps = 28;
const uint64_t kGolden[kScenarioCount][kSteps] = {
    {0xac65158a22f0e685ull, 0xb382f43e4681cb59ull, 0x3f4f832c5374e318ull, 0x01eb00722ead91d2ull,
     0x26acfe63e4198cf0ull, 0x136f7e133b0d498eull, 0xe2dcd5baafce93b2ull, 0xbdf5e553b6ee6661ull,
     0xdebd52d001671804ull, 0xafc81241adc2c455ull, 0xe8a2e402ade6e360ull, 0xd56aa8ba25155e83ull,
     0x828efab2a7990036ull, 0x8ff9530b000fa729ull, 0x82f82eabc0c84b8dull, 0xe1aaa4806b6f6e7bull,
     0x40b60408b68c8f62ull, 0x94474ec9b53d44faull, 0x0f0e26d459f16e8bull, 0x027441d5ce1cc30full,
     0x8b88bb7341b9f019ull, 0x1bd33dcf2caeb5b1ull, 0xc9379b6fbdc88e2dull, 0xe686a2097701c65aull,
     0xf41e12c9d07e8dc4ull, 0xf41e12c9d07e8dc4ull, 0xf91a456fec9b30bdull, 0xd686892ac9efe418ull},
    {0xb50f26dc63017b72ull, 0x9ea933098a887b37ull, 0x43aae6310d05cebeull, 0x6582eb74be5e534full,
     0x43e23d8d7c638471ull, 0xb66d3b81ea5836b4ull, 0x925d135ba5826256ull, 0x881c7e4f9399a4caull,
     0x1d3fc3976944fcc3ull, 0xce1539bf28d351a8ull, 0x6e1490eeb12e4771ull, 0x2842e3e788109d85ull,
     0x3643d9fe6aa5f153ull, 0x802322fca84931caull, 0xf467944ad61ffc76ull, 0xf082583506a29cd1ull,
     0x36bc20a861789d1cull, 0x67605ea45c8e9734ull, 0x6d0e3be53deff5f1ull, 0xca2f440e3c6aa52eull,
     0xee49059a62bb062full, 0xf1bce6361aae1f3cull, 0xa5ba64e5c13c3b99ull, 0xd483d595c9367d42ull,
     0x9c75adcc538ceb2cull, 0x9c75adcc538ceb2cull, 0xac5d8de70c412636ull, 0x8b5355289d654bd4ull},
    {0x98b2a33ec101c7daull, 0xcffacbb7eea6cb19ull, 0x46aecc716b9c28d1ull, 0xd20bc3f2864410d5ull,
     0xd5884ef76a61b5a9ull, 0xae5b3002b356b173ull, 0x10ba54407d64f937ull, 0x3b5a8798b9526625ull,
     0x9a3edca1c04f0bc7ull, 0xa6cea9f82eb23910ull, 0x299837d478ba3ffeull, 0xc50b07aa709c7a8dull,
     0x53c52a29ed5a63d2ull, 0xb873892ba5b079f0ull, 0xc7e619b638f3bccbull, 0x930092275b1d8ee5ull,
     0xbd4dfac9c712f19dull, 0x344861bc9359ce32ull, 0x60675d754050b8f9ull, 0x517779fb9656d1f8ull,
     0xcf1b9a4cf06e2d64ull, 0x60346b4b57ae5485ull, 0xd5ba18ec6ca5e197ull, 0x82f36f9fda1a27b4ull,
     0xc8cfad499dbd6f54ull, 0xc8cfad499dbd6f54ull, 0xfe3b42d20988da10ull, 0xae3535a1bcaad36eull},
    {0x9cf83275925351c9ull, 0xf3f56e59337a6984ull, 0x70eed0cb0f788af2ull, 0xd4e2e80f59e9d35full,
     0x964933f8aa8c6ed8ull, 0xc25a38c486cc3cceull, 0xa1480492f69da771ull, 0xebdb977bac430db6ull,
     0x928adb9ba718d924ull, 0x54747b80032ce07aull, 0x0eba4d0704092cd0ull, 0xa57f36fd2192c579ull,
     0x8910d2f7904f2ec0ull, 0xd5d0e7e6cb1e05ddull, 0xd365954180c8b01full, 0xa6877f5bdb79b880ull,
     0x9caf03a18378071aull, 0x7a39007d6a3d0f0eull, 0xd015a285ef7f511cull, 0x6f848d9df523bd18ull,
     0x9a752b55dd3c2818ull, 0xa8018ba04c374c8aull, 0x84dc62ed92182bf0ull, 0x4399aff188803c52ull,
     0x9cbcc807e4ce5093ull, 0x9cbcc807e4ce5093ull, 0x98def2ad75e5af70ull, 0xa366c1bbe06609f5ull},
    {0xd5c153b6575535bdull, 0x3485807fe1ff5a8aull, 0xee1c63b155c380a0ull, 0x190905666e0ba5dfull,
     0x25373b5664046ea8ull, 0xaf4c7c4343803913ull, 0xcc5e9df3aa80f27eull, 0x8b7c02ea330d84b3ull,
     0xc70788c97f9646c9ull, 0xc70788c97f9646c9ull, 0x8ec17fdada4ce904ull, 0x1d082f29c1f44065ull,
     0x2e7e461117891199ull, 0x0fb8f686bcab8affull, 0xda19eea3572af884ull, 0x1dd70af07f83dcf3ull,
     0x8296071971b797ceull, 0x44b8bb81d12b4b91ull, 0x4df04b8ac5806786ull, 0x3b95826834bf580aull,
     0x3ba44fae72c4d5d2ull, 0xa742d75e46309101ull, 0x6f11b1f46a6a6accull, 0xb8e43b49f73b5e95ull,
     0xeac9478866980fc0ull, 0x31b077fbcfa62e6eull, 0xe71d12d6340e9060ull, 0x079733d672e767faull},
    {0xc65fec2484ab0e0dull, 0x54442b0a24a53a3dull, 0xba9fa2ce35d3b06bull, 0xd20a046c080d5961ull,
     0x2369adacbfcbcc3aull, 0x6c267e24e39094f3ull, 0xf303325eccfc933bull, 0x380f17531128e8efull,
     0x8854ba8cfd7f5725ull, 0x28d5e71311d1bab5ull, 0xfedcbce1a4d4dfe6ull, 0x5f310d9d67928835ull,
     0x50965112bcaf9262ull, 0x2c52d4d885f8a14bull, 0x976dd3223a28f30cull, 0xe2caced96528b733ull,
     0x96c9b6384cbbc80cull, 0x2ac551d3b7b1edc2ull, 0x6fc746d79c9aa566ull, 0x24c5b93d47684744ull,
     0x38ef8b23b9373b26ull, 0x0dc56c06d5740829ull, 0xebf02b87298fcfdaull, 0x22bfd0a62431ad94ull,
     0x9c9125ce8141c3dfull, 0x9c9125ce8141c3dfull, 0x92efd30f8ed6afa1ull, 0x812f3253716f0b42ull},
    {0x15ccfeeb4ae827f5ull, 0x626ac21c5a980785ull, 0x71eadbfab2d7769full, 0x12976863e670807dull,
     0x0fcbfbb2550cded4ull, 0x6140bb188de35021ull, 0x386fd54e0788fcb1ull, 0xb91703d49663c20full,
     0x40955bfeba25fa21ull, 0x40955bfeba25fa21ull, 0xdfb6fbf06d706773ull, 0x9739b6e956e2a21dull,
     0xbde92d067c104314ull, 0x02e22d7268c49bf4ull, 0x08341c596d010250ull, 0x02e22d7268c49bf4ull,
     0x6bb88717182bb63full, 0xf886d58593a86f90ull, 0x982cf983ece104bcull, 0x982cf983ece104bcull,
     0x0df848bc1bc4e87dull, 0x4f1dd6bb4e0e7daeull, 0x192ac50b88780664ull, 0x192ac50b88780664ull,
     0x5ace7a2dc0fae0f0ull, 0x5ace7a2dc0fae0f0ull, 0xd6c3ab2bfa225b82ull, 0xbda562bc40ef41dfull},
    {0xdc90158fa37255a6ull, 0xb07ef9781d3175ffull, 0x8017f7f3e63bf592ull, 0xfff8f300f4ca8283ull,
     0x286ddd57c16d9443ull, 0xf894da77541cf303ull, 0x401cd8fad450dd7bull, 0x97b971cef22d4776ull,
     0xc1b06b4710869811ull, 0xc1b06b4710869811ull, 0x261f04c8bac88cacull, 0x84c4ab2dce8c9331ull,
     0x4a55fe5be20fa81dull, 0xd85483c3cbcce30bull, 0x99dd2796f13ae5d2ull, 0x9c027740adeb6711ull,
     0xe3c58e82e2af2d8full, 0x3ec7d0ca93942e57ull, 0xd86c2542d4a404e5ull, 0x43c8caba82021609ull,
     0xe21af51c72ce6fcfull, 0xfa47d8e91649f6a8ull, 0x08cb96bf5a2c4a9full, 0xed4629dc1401bdc7ull,
     0x5de7070b0abba2c8ull, 0xcdc22e37be33e3b2ull, 0x080ac0c7f8b3636full, 0xc880a8c92635241bull},
    {0xf98165e0fcf0dbeaull, 0x6a97605c55ce52bdull, 0x07a5ba74e52f20c2ull, 0x77d149918e31a0e2ull,
     0xa170f31bf20ae452ull, 0x666ff9783b813965ull, 0x3de600266bd539c4ull, 0x9d396cf72df2b8d4ull,
     0x9643f2817bf3f484ull, 0x9643f2817bf3f484ull, 0x546e8ee68f8f3243ull, 0x561784df9cd2b1a8ull,
     0x3666fb8b7a60222bull, 0x1b38b331be45b0b1ull, 0xaaf1c5314a7d27f8ull, 0x8536408abc31a5a3ull,
     0x80cd9aec2fb1f72bull, 0x949433089927c078ull, 0xc5d33a05ebc7b143ull, 0xa6a9b0cf82346306ull,
     0x7b5284685b9cf0ffull, 0xd80cd8c757756fa6ull, 0x4a70ec39669d734aull, 0x4a70ec39669d734aull,
     0x0b83b2b751a102dfull, 0x0b83b2b751a102dfull, 0xb64f8d0c3c132eeeull, 0x378b26889a735eeeull},
};

// A few cells by value, for a readable failure.
struct Cell {
  int scenario;
  const char* what;
  int32_t row;
  float value;
};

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
const int32_t kCellRows[] = {1000, 977, 640, 999, 812, 1000, 720, 1000, 860, 1000};

const Cell kCells[] = {
    {0, "RciMiddle", 1000, -0x1.592044p+6},
    {0, "RciLong", 977, -0x1.ec4ec4p+0},
    {0, "StcasShortSlow", 640, 0x1.5bd578p+6},
    {0, "Average2", 999, 0x1.2fcp+10},
    {0, "Deviation3", 812, 0x1.799124p+1},
    {0, "MacdSignalLine", 1000, -0x1.1af9p+3},
    {0, "IchimokuSpanB", 720, 0x1.40ap+10},
    {0, "Adxr", 1000, 0x1.6071c6p+5},
    {0, "SRoc", 860, 0x1.0e9802p+3},
    {0, "RelativeRatio", 1000, 0x1.5daa2ap-1},
    {1, "RciLong", 977, 0x1.3cff86p+3},
    {1, "StcasShortSlow", 640, 0x1.5c3126p+5},
    {1, "Average2", 999, 0x1.decaaap+10},
    {1, "MacdSignalLine", 1000, 0x1.cbb356p+3},
    {1, "IchimokuSpanB", 720, 0x1.328p+11},
    {1, "Adxr", 1000, 0x1.0236ap+4},
    {1, "SRoc", 860, -0x1.f5eb78p+3},
    {2, "RciMiddle", 1000, -0x1.c4368p+2},
    {2, "RciLong", 977, 0x1.fb7798p+5},
    {2, "StcasShortSlow", 640, 0x1.41d92p+6},
    {2, "Average2", 999, 0x1.c866aap+10},
    {2, "Deviation3", 812, 0x1.3f2d64p+4},
    {2, "MacdSignalLine", 1000, 0x1.c2b2aap+0},
    {2, "IchimokuSpanB", 720, 0x1.a8cp+10},
    {2, "Adxr", 1000, 0x1.43c9bp+4},
    {2, "SRoc", 860, 0x1.5e157ep+3},
    {3, "RciMiddle", 1000, -0x1.3d2492p+6},
    {3, "RciLong", 977, -0x1.4c0b86p+5},
    {3, "StcasShortSlow", 640, 0x1.89c132p+6},
    {3, "Average2", 999, 0x1.4aaa4p+24},
    {3, "Deviation3", 812, -0x1.d2730ep-1},
    {3, "MacdSignalLine", 1000, -0x1.4dbd38p+17},
    {3, "IchimokuSpanB", 720, 0x1.5c25p+23},
    {3, "Adxr", 1000, 0x1.6840dcp+4},
    {3, "SRoc", 860, -0x1.1150b6p+0},
    {4, "RciMiddle", 1000, 0x1.ffc44ap+5},
    {4, "RciLong", 977, 0x1.de6e6ep+3},
    {4, "StcasShortSlow", 640, 0x1.fb183ep+5},
    {4, "Average2", 999, 0x1.362p+11},
    {4, "Deviation3", 812, 0x1.889816p+1},
    {4, "MacdSignalLine", 1000, 0x1.6ce6p+4},
    {4, "IchimokuSpanB", 720, 0x1.0d5p+11},
    {4, "Adxr", 1000, 0x1.cb1026p+5},
    {4, "SRoc", 860, 0x1.86203p-1},
    {4, "RelativeRatio", 1000, 0x1.2f7dbep+0},
    {5, "StcasShortSlow", 640, 0x1.79334cp+4},
    {5, "IchimokuSpanB", 720, 0x1.1bfp+11},
    {5, "SRoc", 860, 0x1.0546bep+2},
    {7, "StcasShortSlow", 640, 0x1.df391p+5},
    {7, "MacdSignalLine", 1000, -0x1.042f38p+5},
    {8, "RciLong", 977, 0x1.32dcdcp+4},
    {8, "StcasShortSlow", 640, -0x1.bcfcfap+9},
    {8, "Average2", 999, 0x1.758p+8},
    {8, "MacdSignalLine", 1000, -0x1.e2db08p+8},
    {8, "IchimokuSpanB", 720, 0x1.fc8p+9},
    {8, "Adxr", 1000, 0x1.57b234p+5},
    {8, "SRoc", 860, -0x1.728648p+2},
};

class GoldenTest : public KernelTest {};

TEST_F(GoldenTest, EveryKernelMatchesTheRecordedTables) {
  const bool print = std::getenv("VELMORA_GOLDEN_PRINT") != nullptr;
  std::string values, cells;
  for (int s = 0; s < kScenarioCount; ++s) {
    const Scenario& sc = kScenarios[s];
    SCOPED_TRACE(sc.name);
    KabukaIOReset();
    ChartCalReset();
    TeisuRecReset();
    TeisuRec.ParabolicStep = 20;
    TeisuRec.ParabolicLimit = 20;
    TeisuRec.MacdSignal = 9;
    TeisuRec.MacdHistSignal = 9;
    velmora_test::TempDir dir;
    MakeBars(sc.kind, sc.seed);
    if (sc.index) WriteIndex(dir.path());
    SetDataFolder(sc.index ? dir.path() : dir.path() + "/none");
    CurMeigaraCode = 1300;
    CalcWholeRange = sc.whole ? 1 : 0;
    ViewFirstBar = sc.viewFirst;
    ViewLastBar = sc.viewLast;
    LoadedBarCount = sc.loaded;
    const BarArrayType before = BarArray;
    std::vector<uint64_t> got;
    RunAll(*sc.p, got);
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
        std::snprintf(buf, sizeof buf, "    {%d, \"%s\", %d, %a},\n", s, kCellNames[c], kCellRows[c],
                      CellOf(kCellNames[c], kCellRows[c]));
        cells += buf;
      }
      continue;
    }
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(got[i], kGolden[s][i]) << "step " << i;
    for (const Cell& c : kCells) {
      if (c.scenario != s) continue;
      EXPECT_EQ(CellOf(c.what, c.row), c.value) << c.what << " row " << c.row;
    }
  }
  if (print) std::printf("---- GoldenValues.inc\n%s---- GoldenCells.inc\n%s----\n", values.c_str(), cells.c_str());
}

}  // namespace
