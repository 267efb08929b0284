/*
 * Checks the settings record TeisuRec and its file: default values at fixed byte offsets, loading,
 * saving, recovery from a missing or short file, and the resets of single groups. The two tables
 * of expected defaults drive one test that also accounts for the bytes no field claims; the other
 * tests set fields by name and compare memory or file bytes. All share the in-memory record, which
 * the fixture resets before each test, and app::Renew(TeisuState) clears it within a test so that
 * the next load has to bring the values from disk. The file holds two records of 3628 bytes, and
 * the live settings are record 1, so a field at offset n sits at file byte 3628 + n.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "store/TeisuIO.h"

using velmora_test::TempDir;

namespace {

// Tells ReadValue how to decode the bytes at an offset. Clr is kept apart from I32 because colours
// are unsigned: 0x80000004 reads as 2147483652 here, but would come out negative as an I32.
enum Kind { U8, I32, F32, Clr, Raw };

// Element e of a row sits at offset + e * stride. A stride wider than the element describes
// interleaved arrays: MvaUltraShort starts at 2036 with stride 8, so its elements are at 2036,
// 2044 and 2052, with those of MvaUltraLong at 2040, 2048 and 2056 between them.
struct DefaultRow {
  const char* name;
  int offset;
  Kind kind;
  int stride;  // bytes from one element to the next
  // For a Raw row this is the length in bytes of one run, not a number of separately listed
  // values.
  int count;
  std::vector<double> values;  // one per element (Raw: all bytes zero)
};

// Every field of the record and its default value, element by element.
const std::vector<DefaultRow> kDefaults = {
  {"reserved0", 0, Raw, 1, 21, {0}},
  {"reserved21", 21, Raw, 1, 21, {0}},
  {"reserved42", 42, Raw, 1, 21, {0}},
  {"reserved63", 63, Raw, 1, 1, {0}},
  {"reserved64", 64, Raw, 1, 21, {0}},
  {"reserved85", 85, Raw, 1, 21, {0}},
  {"reserved108", 108, Raw, 1, 4, {0}},
  {"StartScreen", 112, U8, 1, 1, {0}},
  {"KabukaSource", 1972, U8, 1, 1, {1}},
  {"KabukaSourceSpare", 1973, U8, 1, 1, {0}},
  {"KabukaGetFlags", 1974, U8, 1, 1, {192}},
  {"ZenGamenFlags", 1975, U8, 1, 1, {3}},
  {"RosokuFlags", 1976, U8, 1, 1, {1}},
  {"LineBoldFlags", 1977, U8, 1, 1, {6}},
  {"VolDispFlags", 1978, U8, 1, 1, {13}},
  {"TouhiBairitu", 1980, F32, 4, 3, {25.0, 20.0, 10.0}},
  {"TouhiBairituYear", 1992, F32, 4, 1, {100.0}},
  {"ChartToolFlags", 1996, U8, 1, 1, {1}},
  {"GamenColor", 2000, Clr, 4, 1, {0x80000004}},
  {"MojiColor", 2004, Clr, 4, 1, {0x0}},
  {"NakanukiFlags", 2008, U8, 1, 1, {3}},
  {"RosokuColor", 2012, Clr, 4, 1, {0xFF}},
  {"Spare2016", 2016, U8, 1, 1, {0}},
  {"HiHyojiFlags", 2018, U8, 1, 1, {8}},
  {"MvaFlagsDay", 2019, U8, 1, 1, {14}},
  {"RciFlagsDay", 2020, U8, 1, 1, {7}},
  {"ClrMvaUltraShortUp", 2024, Clr, 4, 1, {0x80}},
  {"MvaFlagsWeek", 2028, U8, 1, 1, {7}},
  {"RciFlagsWeek", 2029, U8, 1, 1, {6}},
  {"ClrMvaUltraShortDown", 2032, Clr, 4, 1, {0xFF00}},
  {"MvaUltraShort", 2036, I32, 8, 3, {0, 5, 2}},
  {"MvaUltraLong", 2040, I32, 8, 3, {0, 0, 72}},
  {"Day5QvzFlags", 2060, I32, 4, 1, {0}},
  {"ActivePreset", 2065, U8, 1, 3, {1, 1, 1}},
  {"ChanelPercent", 2068, U8, 1, 1, {10}},
  {"PresetAshiMask", 2069, U8, 1, 3, {31, 31, 31}},
  {"MvaYear", 2252, I32, 4, 1, {5}},
  {"MvaBasis", 2256, U8, 1, 3, {0, 0, 0}},
  {"HighLowShort", 2260, I32, 8, 3, {20, 4, 3}},
  {"HighLowLong", 2264, I32, 8, 3, {50, 26, 6}},
  {"Spare2284", 2284, U8, 1, 1, {0}},
  {"HighLowFlags", 2285, U8, 1, 1, {23}},
  {"BaiBaiLineFlags", 2288, I32, 4, 1, {0}},
  {"FiveMonthHigh", 2292, I32, 4, 1, {5}},
  {"FiveMonthLow", 2296, I32, 4, 1, {5}},
  {"ClrBaiBaiLineBuy", 2300, Clr, 4, 1, {0xFF0000}},
  {"ClrBaiBaiLineSell", 2304, Clr, 4, 1, {0x8000}},
  {"PrintPaper", 2308, U8, 1, 1, {0}},
  {"PrintChartStartDay", 2312, I32, 4, 1, {851}},
  {"MvaUltraBasis", 2316, U8, 1, 2, {0, 0}},
  {"PrintRange", 2320, I32, 4, 2, {851, 150}},
  {"MvaUltraBasisMonth", 2328, U8, 1, 1, {0}},
  {"MvaFlagsMonth", 2329, U8, 1, 1, {14}},
  {"ClrMvaUltraLongUp", 2332, Clr, 4, 1, {0xFF00FF}},
  {"RciFlagsMonth", 2336, U8, 1, 1, {1}},
  {"MvaBoldDay", 2337, U8, 1, 1, {0}},
  {"ClrMvaUltraLongDown", 2340, Clr, 4, 1, {0x8000}},
  {"MvaBold", 2344, U8, 1, 2, {0, 0}},
  {"PrintRangeMonth", 2352, I32, 4, 2, {851, 150}},
  {"PrintFlags", 2360, I32, 4, 1, {140}},
  {"PrintXAdjust", 2364, F32, 4, 1, {0.0}},
  {"PrintYAdjust", 2368, F32, 4, 1, {0.0}},
  {"PrintHeightAdjust", 2372, F32, 4, 1, {0.0}},
  {"PrintWidthAdjust", 2376, F32, 4, 1, {0.0}},
  {"PrintKeisenHaba", 2380, U8, 1, 1, {9}},
  {"Spare2392", 2392, U8, 1, 4, {8, 8, 8, 8}},
  {"Spare2396", 2396, U8, 1, 1, {1}},
  {"AfterLoadRunFlags", 2397, U8, 1, 1, {126}},
  {"Spare2400", 2400, I32, 4, 1, {91}},
  {"Spare2404", 2404, I32, 4, 2, {37622, 37622}},
  {"SantenSignDisp", 2412, U8, 1, 1, {1}},
  {"SantenMaPeriod", 2416, I32, 4, 1, {26}},
  {"SantenRsiPeriod", 2420, I32, 4, 1, {14}},
  {"SantenBuyKairi1", 2424, I32, 4, 1, {-12}},
  {"SantenBuyKairi2", 2428, I32, 4, 1, {-15}},
  {"SantenBuyRsi", 2432, I32, 4, 1, {25}},
  {"SantenBuyVr", 2436, I32, 4, 1, {70}},
  {"SantenSellKairi1", 2440, I32, 4, 1, {12}},
  {"SantenSellKairi2", 2444, I32, 4, 1, {15}},
  {"SantenSellRsi", 2448, I32, 4, 1, {70}},
  {"SantenSellVr", 2452, I32, 4, 1, {250}},
  {"FiveMonthBold", 2456, U8, 1, 1, {0}},
  {"OwarineChart", 2457, U8, 1, 1, {0}},
  {"DekidakaChart", 2458, U8, 1, 1, {0}},
  {"HitomeKinko", 2459, U8, 1, 1, {0}},
  {"KabukaHyojiJun", 2460, U8, 1, 1, {0}},
  {"StopLossFlags", 2461, U8, 1, 1, {0}},
  {"SystemLineFlags", 2462, U8, 1, 1, {0}},
  {"StopLossPercent", 2463, U8, 1, 1, {3}},
  {"YamataniPercent", 2464, U8, 1, 1, {5}},
  {"PnFSimParam", 2465, U8, 1, 1, {254}},
  {"PnFBold", 2466, U8, 1, 1, {1}},
  {"PnFLiniaBold", 2467, U8, 1, 1, {1}},
  {"WakuFlag", 2468, U8, 1, 1, {0}},
  {"ClrFiveDayQvz", 2472, Clr, 4, 2, {0xFF, 0x8000}},
  {"Spare2480", 2480, I32, 4, 2, {9, 9}},
  {"Spare2488", 2488, F32, 4, 1, {2.0}},
  {"SimDispFlags", 2492, U8, 1, 1, {0}},
  {"SimSonGiri", 2493, U8, 1, 1, {5}},
  {"GraphType", 2500, U8, 1, 1, {4}},
  {"MvaEmaFlags", 2501, U8, 1, 1, {0}},
  {"DayAsiCount", 2504, I32, 4, 1, {0}},
  {"WeekAsiCount", 2508, I32, 4, 1, {0}},
  {"Spare2512", 2512, U8, 1, 1, {30}},
  {"BollingerFlags", 2513, U8, 1, 1, {11}},
  {"BollingerPeriod", 2514, U8, 1, 3, {20, 20, 20}},
  {"ClrBollinger", 2520, Clr, 4, 5, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000}},
  {"BollingerAuxPct", 2540, U8, 1, 8, {0, 0, 0, 50, 25, 0, 0, 0}},
  {"ClrBollingerHojyo", 2548, Clr, 4, 4, {0xFF0000, 0xFF0000, 0xFF, 0xFF}},
  {"RsiBollingerPct", 2564, U8, 1, 8, {0, 0, 0, 0, 25, 0, 0, 0}},
  {"ClrRsiBollinger", 2572, Clr, 4, 1, {0xFF0000}},
  {"ClrRsiPercentB", 2576, Clr, 4, 1, {0xFF}},
  {"QvzLineParam", 2580, U8, 1, 1, {15}},
  {"MvaBasisYear", 2581, U8, 1, 1, {0}},
  {"ClrMvaUp", 2584, Clr, 4, 4, {0x80, 0xFF, 0xFF00FF, 0x8080}},
  {"ClrMvaDown", 2600, Clr, 4, 4, {0xFF00, 0xFF0000, 0x8000, 0xFFFF00}},
  {"KairiPct", 2616, U8, 1, 8, {0, 20, 0, 25, 0, 0, 0, 0}},
  {"ClrKairi", 2624, Clr, 4, 4, {0xFF00, 0xFF0000, 0x8000, 0x0}},
  {"ClrKairiMrgn", 2640, Clr, 4, 4, {0xFFFF, 0x800080, 0x80, 0xFF}},
  {"KairiTopMrgn", 2656, U8, 1, 1, {20}},
  {"KairiUeMrgn", 2657, U8, 1, 1, {15}},
  {"VrPct", 2658, U8, 1, 8, {0, 5, 0, 10, 0, 0, 0, 0}},
  {"ClrVr", 2668, Clr, 4, 1, {0xFF0000}},
  {"ClrVrMrgn", 2672, Clr, 4, 2, {0xFFFF, 0xFF}},
  {"VrUeMrgn", 2680, I32, 4, 1, {250}},
  {"VrShitaMrgn", 2684, I32, 4, 1, {70}},
  {"EnergyPct", 2688, U8, 1, 8, {0, 0, 0, 0, 0, 0, 0, 0}},
  {"ClrEnergy", 2696, Clr, 4, 2, {0x8000, 0xFF0000}},
  {"ClrEnergyMrgn", 2704, Clr, 4, 2, {0xFF, 0xFF}},
  {"EnergyMrgn", 2712, I32, 4, 1, {60}},
  {"RciPct", 2716, U8, 1, 8, {25, 20, 0, 25, 0, 0, 0, 0}},
  {"ClrRci", 2724, Clr, 4, 4, {0xFF00, 0xFF0000, 0x0, 0x8000}},
  {"ClrRciMrgn", 2740, Clr, 4, 2, {0xFF, 0xFF}},
  {"RciMrgn", 2748, I32, 4, 1, {80}},
  {"StcasPct", 2752, U8, 1, 8, {25, 20, 0, 25, 0, 0, 0, 0}},
  {"StcasFlags", 2760, U8, 1, 3, {7, 7, 7}},
  {"ClrStcas", 2764, Clr, 4, 4, {0xFF0000, 0x8000, 0xFF0000, 0xFFFF00}},
  {"ClrStcasMrgn", 2780, Clr, 4, 2, {0xFF, 0xFF}},
  {"StcasMrgn", 2788, I32, 4, 1, {88}},
  {"RsiPct", 2792, U8, 1, 8, {0, 0, 0, 25, 0, 0, 0, 0}},
  {"ClrRsi", 2800, Clr, 4, 1, {0x8000}},
  {"ClrRsiMrgn", 2804, Clr, 4, 2, {0xFF, 0xFF}},
  {"RsiUeMrgn", 2812, I32, 4, 1, {70}},
  {"RsiShitaMrgn", 2816, I32, 4, 1, {30}},
  {"MomentumPct", 2820, U8, 1, 8, {0, 0, 0, 0, 0, 0, 0, 0}},
  {"MomentumPeriod", 2828, U8, 1, 3, {7, 7, 7}},
  {"MomentumEma", 2831, U8, 1, 3, {7, 7, 7}},
  {"ClrMomentumEma", 2836, Clr, 4, 1, {0x8000}},
  {"ClrRocEma", 2840, Clr, 4, 1, {0x8000}},
  {"MacdHistBold", 2844, U8, 1, 1, {1}},
  {"ClrMomentum", 2848, Clr, 4, 2, {0xFF, 0xFF0000}},
  {"RocPct", 2856, U8, 1, 8, {0, 0, 0, 0, 0, 0, 0, 0}},
  {"ClrRocAux", 2864, Clr, 4, 1, {0x0}},
  {"ClrRoc", 2868, Clr, 4, 2, {0xFF, 0xFF0000}},
  {"SrocPct", 2876, U8, 1, 8, {0, 0, 0, 0, 0, 0, 0, 0}},
  {"SrocPeriod", 2884, U8, 1, 3, {13, 13, 13}},
  {"SrocEma", 2887, U8, 1, 3, {21, 21, 21}},
  {"ClrSrocAux", 2892, Clr, 4, 1, {0x0}},
  {"ClrSroc", 2896, Clr, 4, 2, {0xFF, 0xFF0000}},
  {"MacdPct", 2904, U8, 1, 8, {25, 15, 20, 0, 0, 0, 0, 0}},
  {"MacdShort", 2912, U8, 1, 3, {12, 12, 12}},
  {"MacdLong", 2915, U8, 1, 3, {26, 26, 26}},
  {"MacdSignal", 2918, U8, 1, 1, {9}},
  {"MacdHistSignal", 2919, U8, 1, 1, {9}},
  {"ClrMacdSignal", 2924, Clr, 4, 1, {0xFFFF00}},
  {"ClrMacdHist", 2928, Clr, 4, 2, {0xFF, 0xFF0000}},
  {"ClrMacd", 2936, Clr, 4, 2, {0xFF, 0xFF0000}},
  {"MacdHistPct", 2944, U8, 1, 8, {25, 20, 20, 0, 0, 0, 0, 0}},
  {"DmiPct", 2956, U8, 1, 8, {0, 0, 20, 0, 25, 0, 0, 0}},
  {"DmiPeriod", 2964, U8, 1, 3, {13, 13, 13}},
  {"DmiFlags", 2968, I32, 4, 1, {15}},
  {"ClrDmi", 2972, Clr, 4, 4, {0xFF, 0xFF0000, 0x8000, 0xFFFF}},
  {"ElderPct", 2988, U8, 1, 8, {0, 0, 40, 0, 0, 0, 0, 0}},
  {"ElderPeriod", 2996, U8, 1, 3, {13, 13, 13}},
  {"ClrElder", 3000, Clr, 4, 4, {0xFF, 0xFF0000, 0xFF, 0xFF0000}},
  {"ElderBold", 3016, U8, 1, 1, {1}},
  {"ParabolicStyle", 3017, U8, 1, 1, {6}},
  {"ClrParabolic", 3020, Clr, 4, 1, {0xFFFF00}},
  {"ParabolicStep", 3024, I32, 4, 1, {20}},
  {"ParabolicLimit", 3028, I32, 4, 1, {20}},
  {"SeiryokuPct", 3032, U8, 1, 8, {0, 0, 0, 0, 25, 0, 0, 0}},
  {"SeiryokuShort", 3040, U8, 1, 3, {2, 2, 2}},
  {"SeiryokuLong", 3043, U8, 1, 3, {13, 13, 13}},
  {"VolAvFlags", 3046, U8, 1, 1, {7}},
  {"VolAvPeriod", 3047, U8, 1, 3, {26, 26, 12}},
  {"ClrVolAv", 3052, Clr, 4, 1, {0x0}},
  {"ClrYamatani", 3056, Clr, 4, 2, {0xFF, 0x8000}},
  {"ClrSafetyZone", 3064, Clr, 4, 2, {0x800080, 0xFF00}},
  {"ClrChandelier", 3072, Clr, 4, 2, {0xFF, 0x8000}},
  {"SafetyZonePeriod", 3080, I32, 4, 1, {10}},
  {"SafetyZoneBairitu", 3084, I32, 4, 1, {30}},
  {"ChandelierPeriod", 3088, I32, 4, 1, {22}},
  {"ChandelierBairitu", 3092, I32, 4, 1, {3}},
  {"KabukaAreaPct", 3096, U8, 1, 8, {60, 60, 60, 60, 60, 60, 60, 60}},
  {"PanelFlagsA", 3104, U8, 1, 8, {3, 39, 0, 23, 192, 0, 0, 0}},
  {"PanelFlagsB", 3112, U8, 1, 8, {12, 12, 15, 0, 130, 0, 0, 0}},
  {"OverlayFlags", 3120, U8, 1, 8, {32, 34, 40, 48, 96, 0, 0, 96}},
  {"TenSokoHanten", 3128, U8, 1, 8, {0, 0, 0, 0, 0, 0, 0, 0}},
  {"PbrScreenFlags", 3136, I32, 4, 1, {11}},
  {"PbrScreenJikoShihon", 3140, I32, 4, 2, {100, 75}},
  {"PbrScreenHitoKabuShisan", 3148, I32, 4, 2, {0, 1500}},
  {"PbrScreenSafetyPoint", 3156, I32, 4, 2, {0, 1125}},
  {"PbrScreenPbr", 3164, I32, 4, 2, {500, 0}},
  {"PbrScreenPcr", 3172, I32, 4, 2, {240, 0}},
  {"SayaChartFlags", 3188, U8, 1, 1, {0}},
  {"PrintRightAdjust", 3192, F32, 4, 1, {0.0}},
  {"Spare3196", 3196, F32, 4, 3, {30.0, 30.0, 30.0}},
  {"reserved3208", 3208, Raw, 1, 1, {0}},
  {"KabukaAutoGet", 3209, U8, 1, 1, {0}},
  {"KabukaAutoGetTime", 3212, F32, 4, 1, {0.0}},
  {"NiniLineColor", 3340, Clr, 4, 1, {0xFF}},
  {"NiniLineWidth", 3344, U8, 1, 1, {2}},
  // Per bar kind blocks (Day, Week, Month), 60 bytes apart.
  {"Ashi.MvaShort", 2072, I32, 60, 3, {5, 13, 5}},
  {"Ashi.MvaMiddle", 2076, I32, 60, 3, {20, 26, 12}},
  {"Ashi.MvaLong", 2080, I32, 60, 3, {60, 52, 24}},
  {"Ashi.MvaSuper", 2084, I32, 60, 3, {0, 0, 36}},
  {"Ashi.RciShort", 2088, I32, 60, 3, {9, 0, 3}},
  {"Ashi.RciMiddle", 2092, I32, 60, 3, {35, 7, 6}},
  {"Ashi.RciLong", 2096, I32, 60, 3, {40, 8, 12}},
  {"Ashi.RciSuper", 2100, I32, 60, 3, {0, 0, 24}},
  {"Ashi.VrPeriod", 2104, I32, 60, 3, {25, 25, 25}},
  {"Ashi.RsiPeriod", 2108, I32, 60, 3, {14, 14, 14}},
  {"Ashi.EnergyShort", 2112, I32, 60, 3, {20, 6, 6}},
  {"Ashi.EnergyLong", 2116, I32, 60, 3, {130, 26, 12}},
  {"Ashi.StcasShort", 2120, I32, 60, 3, {13, 3, 3}},
  {"Ashi.StcasLong", 2124, I32, 60, 3, {50, 10, 10}},
  {"Ashi.Spare56", 2128, U8, 60, 3, {0, 0, 0}},
  {"Ashi.KairiFlags", 2129, U8, 60, 3, {50, 50, 51}},
  {"Ashi.OscFlags", 2130, U8, 60, 3, {7, 15, 71}},
  // Accounts 1..7, 136 bytes apart.
  {"Kouza.KouzaGenkin", 164 + 124, I32, 136, 7, {0, 0, 0, 0, 0, 0, 0}},
  {"Kouza.KouzaMMF", 164 + 128, I32, 136, 7, {0, 0, 0, 0, 0, 0, 0}},
  {"Kouza.KouzaSoneki", 164 + 132, I32, 136, 7, {0, 0, 0, 0, 0, 0, 0}},
};

// A row of length-prefixed Shift_JIS strings: one length byte followed by maxLen bytes of text.
// There is no count field; the number of elements checked is the size of values, so an element
// left out of that list is not compared as text.
struct StrRow {
  const char* name;
  // Position of the length byte of the first element; its text starts one byte later.
  int offset;
  // Capacity in Shift_JIS bytes without the length byte, so a packed array has a stride of maxLen
  // + 1, such as 50 and 51.
  int maxLen;
  int stride;
  std::vector<std::string> values;  // UTF-8
};

// The blocks adjoin, which helps when checking an offset: seven accounts of 136 bytes from 164 end
// at 1116, where SyokenName begins, and its eight names of 21 bytes end at 1284, where the web
// addresses begin.
const std::vector<StrRow> kStrDefaults = {
    {"TamaBookTitle", 113, 50, 51, {"玉帳記録"}},
    {"Kouza.KouzaName", 164, 20, 136, {"本口座", "", "", "", "", "", ""}},
    {"Kouza.KouzaFile", 164 + 21, 100, 136, {"", "", "", "", "", "", ""}},
    {"SyokenName", 1116, 20, 21, {"ＳＭＢＣ日興証券", "ＳＢＩ証券", "カブコム証券", "三菱ＵＦＪ銀行", "", "", "", ""}},
    {"MeigaraGroupName", 1692, 20, 21,
     {"銘柄ＬＡ", "銘柄ＬＢ", "銘柄ＬＣ", "銘柄Ｌに", "銘柄Ｌら", "銘柄Ｌせ", "銘柄Ｌの", "銘柄Ｌれ", "銘柄Ｌね",
      "銘柄Ｌる", "銘柄Ｌめ"}},
    {"RebtaraMemo8", 1923, 20, 21, {""}},
    {"RebtaraMemo2", 1944, 20, 21, {""}},
    {"YakujoMailDir", 3216, 100, 101, {""}},
    {"RebtaraMemo1", 3317, 20, 21, {""}},
    {"RebtaraMemo16", 3345, 20, 21, {""}},
};

// Views the live record as raw bytes, so that offsets are tested without going through the C++
// field names.
const uint8_t* RecBytes() { return reinterpret_cast<const uint8_t*>(&TeisuRec); }

// Returns a double for all kinds because it holds each 32-bit integer and each float exactly, so
// the tables can keep one value type and compare with plain equality. The memcpy calls avoid
// reading through a wrongly typed or misaligned pointer.
double ReadValue(const uint8_t* p, Kind k) {
  switch (k) {
    case U8: return *p;
    case I32: { int32_t v; std::memcpy(&v, p, 4); return v; }
    case Clr: { uint32_t v; std::memcpy(&v, p, 4); return v; }
    case F32: { float v; std::memcpy(&v, p, 4); return v; }
    case Raw: return *p;
  }
  return 0;
}

int KindSize(Kind k) { return k == U8 || k == Raw ? 1 : 4; }

// Uses EXPECT_TRUE because the ASSERT macros need a function returning void. When the read fails
// the test is marked failed but goes on with whatever b holds.
std::string FileBytes(const std::string& path) {
  std::string b;
  EXPECT_TRUE(platform::ReadWholeFile(path, b));
  return b;
}

// GoogleTest builds a new fixture for each test, so every test gets its own folder and starts from
// reset program state.
class TeisuTest : public ::testing::Test {
 protected:
  void SetUp() override { app::ResetAllState(); }
  // Passing -1 disarms the simulated write failure. The setting lives outside the fixture, so one
  // left armed by a test that ended early would hit a save in a later test.
  void TearDown() override { platform::FailNextAtomicWriteAfter(-1); }
  TempDir dir;
  // Must stay declared after dir, since members are initialised in declaration order and this one
  // is built from it.
  std::string path = dir / "定数List141129.Dat";
};

// A record with every byte set, so that a lost or moved byte shows.
std::string PatternRecord(uint8_t seed) {
  std::string r(TeisuRecordSize, '\0');
  // The remainder is 0..250, so adding 1 gives 1..251 and no byte is zero. With seed 3 the record
  // starts 4, 11, 18; neighbouring bytes differ, and two records with seeds 3 and 5 differ at each
  // position, so swapped records show too.
  for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<char>((i * 7 + seed) % 251 + 1);
  return r;
}

}  // namespace

// Works in two passes: each table row checks its values and marks its bytes as covered, then
// whatever stayed unmarked must be zero. A field with a nonzero default that is missing from the
// tables is therefore reported as a gap byte.
TEST_F(TeisuTest, DefaultsMatchTheFieldTableAndLeaveGapsZero) {
  TeisuDefaultSet();
  std::vector<bool> covered(TeisuRecordSize, false);
  for (const DefaultRow& row : kDefaults) {
    for (int e = 0; e < row.count; ++e) {
      int off = row.offset + e * row.stride;
      int len = row.kind == Raw ? row.count : KindSize(row.kind);
      // A Raw row is checked as one run at e = 0. Going on to e = 1 would check the same length
      // again one byte further and run past the end of the field.
      if (row.kind == Raw && e > 0) break;
      for (int b = 0; b < len; ++b) covered[off + b] = true;
      if (row.kind == Raw) {
        for (int b = 0; b < len; ++b) EXPECT_EQ(RecBytes()[off + b], 0) << row.name << " byte " << b;
      } else {
        EXPECT_EQ(ReadValue(RecBytes() + off, row.kind), row.values.at(e))
            << row.name << "[" << e << "] at offset " << off;
      }
    }
  }
  for (const StrRow& row : kStrDefaults) {
    for (size_t e = 0; e < row.values.size(); ++e) {
      int off = row.offset + static_cast<int>(e) * row.stride;
      int len = RecBytes()[off];
      // This has to stop the test, because the next line reads len bytes and a wrong length byte
      // could lead beyond the field.
      ASSERT_LE(len, row.maxLen) << row.name;
      std::string sjis(reinterpret_cast<const char*>(RecBytes()) + off + 1, len);
      EXPECT_EQ(platform::SjisToUtf8(sjis), row.values[e]) << row.name << "[" << e << "]";
      // The <= takes in the length byte as well as the text area. Bytes behind the current text
      // count as covered, so their content is not checked.
      for (int b = 0; b <= row.maxLen; ++b) covered[off + b] = true;
    }
  }
  // Broker web addresses: none of the program's own (the names stay, the
  // addresses are the user's to write).
  for (int e = 0; e < 8; ++e) {
    // Each address takes 51 bytes, one for the length and 50 for text, so entry 7 starts at 1641
    // and the block ends at 1692, where MeigaraGroupName starts.
    int off = 1284 + e * 51;
    std::string url(reinterpret_cast<const char*>(RecBytes()) + off + 1, RecBytes()[off]);
    EXPECT_EQ(url, "") << "SyokenUrl[" << e << "]";
    // Reading the same entry through its C++ name ties the raw offset used above to the SyokenUrl
    // field.
    EXPECT_EQ(url, TeisuRec.SyokenUrl[e].Get());
    for (int b = 0; b < 51; ++b) covered[off + b] = true;
  }
  for (size_t i = 0; i < TeisuRecordSize; ++i)
    if (!covered[i]) {
      EXPECT_EQ(RecBytes()[i], 0) << "gap byte " << i;
    }
}

TEST_F(TeisuTest, NamedFieldsSitAtTheirFileOffsets) {
  // Fields reached through the C++ names land on the file offsets.
  TeisuRec.MvaUltraShort[TeisuWeek] = 0x01020304;
  TeisuRec.MvaUltraLong[TeisuMonth] = 77;
  TeisuRec.HighLowLong[TeisuWeek] = 99;
  TeisuRec.Ashi[TeisuMonth].OscFlags = 71;
  TeisuRec.Kouza[6].KouzaSoneki = -5;
  // The week is element 1 of an interleaved array, so 2036 + 8 = 2044, and the month is element 2,
  // so 2040 + 16 = 2056.
  EXPECT_EQ(ReadValue(RecBytes() + 2044, I32), 0x01020304);
  EXPECT_EQ(ReadValue(RecBytes() + 2056, I32), 77);
  EXPECT_EQ(ReadValue(RecBytes() + 2272, I32), 99);
  // The month block starts at 2072 + 2 * 60 = 2192, and OscFlags lies 58 bytes into a block, the
  // same distance as from 2072 to 2130 in the table.
  EXPECT_EQ(RecBytes()[2192 + 58], 71);
  EXPECT_EQ(ReadValue(RecBytes() + 164 + 6 * 136 + 132, I32), -5);
}

// Lengths are counted in Shift_JIS bytes, not in characters or UTF-8 bytes: the three full-width
// characters of the first name give Len 6.
TEST_F(TeisuTest, ShortStringsConvertAndCutOnCharacterBoundary) {
  KouzaRecordType& k = TeisuRec.Kouza[1];
  k.KouzaName.Set("Ａ口座");
  EXPECT_EQ(k.KouzaName.Len, 6);
  EXPECT_EQ(k.KouzaName.Sjis(), platform::Utf8ToSjis("Ａ口座"));
  EXPECT_EQ(k.KouzaName.Get(), "Ａ口座");
  // 21 bytes do not fit a 20-byte field: the last double-byte character goes whole.
  k.KouzaName.Set("a株株株株株株株株株株");
  // One single-byte letter and ten double-byte characters make 21 bytes. Cutting at byte 20 would
  // leave half a character, so the result is 1 + 9 * 2 = 19.
  EXPECT_EQ(k.KouzaName.Len, 19);
  EXPECT_EQ(k.KouzaName.Get(), "a株株株株株株株株株");
  // A damaged length byte never reads past the field.
  k.KouzaName.Len = 250;
  // The length byte claims 250, but the text handed out is limited to the 20 bytes the field can
  // hold.
  EXPECT_EQ(k.KouzaName.Sjis().size(), 20u);
  EXPECT_EQ(k.KouzaGenkin, 0);
}

// In a newly created file record 0 is filled with zeros and the settings follow as record 1,
// giving 2 * 3628 = 7256 bytes. Record 1 is the memory image of TeisuRec, so a change to the
// struct layout changes the file format.
TEST_F(TeisuTest, SaveWritesRecordOneOfATwoRecordFile) {
  TeisuDefaultSet();
  ASSERT_TRUE(TeisuSave(path));
  std::string bytes = FileBytes(path);
  ASSERT_EQ(bytes.size(), 7256u);
  EXPECT_EQ(bytes.substr(0, TeisuRecordSize), std::string(TeisuRecordSize, '\0'));
  EXPECT_EQ(bytes.substr(TeisuRecordSize), std::string(reinterpret_cast<const char*>(&TeisuRec), TeisuRecordSize));
}

TEST_F(TeisuTest, LoadSaveCycleKeepsTheFileByteForByte) {
  // Every byte set, gaps and record 0 included, and a trailing partial record.
  std::string original = PatternRecord(3) + PatternRecord(5) + "tail";
  ASSERT_TRUE(platform::WriteWholeFile(path, original));
  EXPECT_TRUE(TeisuLoad(path));
  // Record 1 was written with seed 5 and record 0 with seed 3, so loading the wrong one would fail
  // here.
  EXPECT_EQ(std::memcmp(&TeisuRec, original.data() + TeisuRecordSize, TeisuRecordSize), 0);
  ASSERT_TRUE(TeisuSave(path));
  // The file is 7260 bytes long with its tail. A save may replace only record 1; record 0 and the
  // four extra bytes have to survive although TeisuRec has no place for them.
  EXPECT_EQ(FileBytes(path), original);
  // A second cycle through memory changes nothing either.
  app::Renew(TeisuState);
  EXPECT_TRUE(TeisuLoad(path));
  ASSERT_TRUE(TeisuSave(path));
  EXPECT_EQ(FileBytes(path), original);
}

// A file that does not exist is no failure for TeisuLoad: it returns success, leaves the defaults
// in memory and has already written them to disk.
TEST_F(TeisuTest, MissingFileIsCreatedWithTheDefaults) {
  EXPECT_TRUE(TeisuLoad(path));
  std::string bytes = FileBytes(path);
  ASSERT_EQ(bytes.size(), 7256u);
  // The copy is needed because Renew and TeisuDefaultSet overwrite TeisuRec, which then serves as
  // the reference to compare with.
  TeisuRecordType loaded = TeisuRec;
  app::Renew(TeisuState);
  TeisuDefaultSet();
  EXPECT_EQ(std::memcmp(&loaded, &TeisuRec, TeisuRecordSize), 0);
  EXPECT_EQ(bytes.substr(TeisuRecordSize), std::string(reinterpret_cast<const char*>(&TeisuRec), TeisuRecordSize));
  EXPECT_EQ(TeisuRec.GamenColor, 0x80000004u);
}

// A background colour of 0 is repaired by the load itself, in memory and in the file, with no save
// by the caller. StartScreen keeps its 2, which shows that only the colour is replaced and not the
// whole record.
TEST_F(TeisuTest, ZeroBackgroundColourIsReplacedAndSaved) {
  TeisuDefaultSet();
  TeisuRec.GamenColor = 0;
  TeisuRec.StartScreen = 2;
  ASSERT_TRUE(TeisuSave(path));
  app::Renew(TeisuState);
  EXPECT_TRUE(TeisuLoad(path));
  EXPECT_EQ(TeisuRec.GamenColor, 0x80000004u);
  EXPECT_EQ(TeisuRec.StartScreen, 2);
  // The colour is at file byte 3628 + 2000 = 5628. The temporary string from FileBytes lives until
  // the whole expression is evaluated, so the pointer into it is still valid inside ReadValue.
  EXPECT_EQ(ReadValue(reinterpret_cast<const uint8_t*>(FileBytes(path).data()) + TeisuRecordSize + 2000, Clr),
            double(0x80000004u));
}

TEST_F(TeisuTest, UnreadableRecordLeavesMemoryAsItWas) {
  // Only record 0 in the file: the read of record 1 fails and says so.
  ASSERT_TRUE(platform::WriteWholeFile(path, PatternRecord(1)));
  TeisuDefaultSet();
  // Makes memory differ from the defaults, so a load that fell back to them after the failed read
  // would be caught by the comparison below.
  TeisuRec.StartScreen = 1;
  TeisuRecordType before = TeisuRec;
  // The file ends at byte 3628, exactly where record 1 would begin. Unlike a missing file, a short
  // one is reported as a failure, and neither memory nor file is filled with defaults.
  EXPECT_FALSE(TeisuLoad(path));
  EXPECT_EQ(std::memcmp(&before, &TeisuRec, TeisuRecordSize), 0);
  EXPECT_EQ(FileBytes(path), PatternRecord(1));  // nothing to repair, nothing written
}

TEST_F(TeisuTest, FileIsFoundWhateverTheCaseOfItsName) {
  TeisuDefaultSet();
  // Differs from the default of 1, so a load that missed the file and created a new one would not
  // return 8.
  TeisuRec.KabukaSource = 8;
  ASSERT_TRUE(TeisuSave(path));
  app::Renew(TeisuState);
  std::string other = dir / "定数LIST141129.DAT";
  EXPECT_TRUE(TeisuLoad(other));
  EXPECT_EQ(TeisuRec.KabukaSource, 8);
  TeisuRec.KabukaSource = 1;
  ASSERT_TRUE(TeisuSave(other));
  // Saving under the other spelling has to write into the existing file. A second file differing
  // only in case would make the count 2 and leave the old value under the first name.
  EXPECT_EQ(platform::FindFiles(dir.path(), "*").size(), 1u);
  EXPECT_EQ(static_cast<uint8_t>(FileBytes(path)[TeisuRecordSize + 1972]), 1);
}

TEST_F(TeisuTest, FailedSaveLeavesThePreviousFileReadable) {
  TeisuDefaultSet();
  TeisuRec.MeigaraGroupName[0].Set("旧名");
  ASSERT_TRUE(TeisuSave(path));
  std::string before = FileBytes(path);

  // The cuts stop the write before the first byte, inside record 0, 50 bytes into record 1, and
  // one byte short of the full 7256.
  for (int64_t cut : {0, 100, 3628 + 50, 7255}) {
    TeisuRec.MeigaraGroupName[0].Set("新名");
    // Armed again on each pass, since it applies to the next atomic write only.
    platform::FailNextAtomicWriteAfter(cut);
    const platform::Status st = TeisuSave(path);
    EXPECT_FALSE(st) << cut;
    // The message is the general text, while the detail names the file and the cause, here a full
    // disk.
    EXPECT_EQ(st.Message(), "設定ファイルを保存できませんでした。");
    EXPECT_NE(st.Detail().find("定数List141129.Dat"), std::string::npos) << st.Detail();
    EXPECT_NE(st.Detail().find("ディスクの空きがありません"), std::string::npos) << st.Detail();
    EXPECT_EQ(FileBytes(path), before) << cut;
  }
  // The failed attempts must not leave temporary files beside the settings file.
  EXPECT_TRUE(platform::FindFiles(dir.path(), "*tmp*").empty());

  app::Renew(TeisuState);
  EXPECT_TRUE(TeisuLoad(path));
  EXPECT_EQ(TeisuRec.MeigaraGroupName[0].Get(), "旧名");
  EXPECT_EQ(TeisuRec.GamenColor, 0x80000004u);
}

TEST_F(TeisuTest, GroupResetsTouchOnlyTheirGroup) {
  TeisuDefaultSet();
  EXPECT_EQ(TeisuRec.BaiBaiLineFlags, 0);
  // The indicator-2 reset alone sets bit 1 of the trade-line flags.
  Shihyo2ColorDefaultSet();
  // The default is 0 and the indicator-2 colour reset turns it into 1, while BaibaiDefaultSet puts
  // it back to 0. Whichever of the two runs last decides the value, so their order matters.
  EXPECT_EQ(TeisuRec.BaiBaiLineFlags, 1);
  BaibaiDefaultSet();
  EXPECT_EQ(TeisuRec.BaiBaiLineFlags, 0);

  // Presets 6..8 leave the bar-kind masks alone; preset 2 resets only itself.
  for (uint8_t& m : TeisuRec.PresetAshiMask) m = 0;
  TeisuRec.KabukaAreaPct[0] = 33;
  TeisuRec.KabukaAreaPct[1] = 33;
  TeisuRec.PanelFlagsA[6] = 255;
  // Preset numbers start at 1 and array indexes at 0, so preset 7 is the one that clears
  // PanelFlagsA[6].
  for (int p = 6; p <= 8; ++p) HyojiGamenDefaultSet(p);
  EXPECT_EQ(TeisuRec.PresetAshiMask[0] | TeisuRec.PresetAshiMask[1] | TeisuRec.PresetAshiMask[2], 0);
  EXPECT_EQ(TeisuRec.PanelFlagsA[6], 0);
  HyojiGamenDefaultSet(2);
  EXPECT_EQ(TeisuRec.KabukaAreaPct[1], 60);
  EXPECT_EQ(TeisuRec.KabukaAreaPct[0], 33);
  // Each bar kind has one mask with a bit per preset, bit value 1 << (p - 1). Preset 2 sets 2 in
  // all three masks, and presets 1 to 5 together give the table default of 31.
  for (uint8_t m : TeisuRec.PresetAshiMask) EXPECT_EQ(m, 2);

  // The monthly reset writes OscFlags whole, dropping the yearly average; the yearly reset restores it.
  TeisuRec.Ashi[TeisuDay].MvaShort = 6;
  TeisuRec.Ashi[TeisuWeek].MvaShort = 6;
  TeisuRec.HighLowFlags = 0;
  Shihyo1ShuashiDefaultSet();
  Shihyo2ShuashiDefaultSet();
  EXPECT_EQ(TeisuRec.Ashi[TeisuWeek].MvaShort, 13);
  EXPECT_EQ(TeisuRec.Ashi[TeisuDay].MvaShort, 6);
  // Starting from 0, the weekly resets switch on only the bit of value 4; the full default of 23
  // also contains 16, 2 and 1, which they leave alone.
  EXPECT_EQ(TeisuRec.HighLowFlags, 4);
  Shihyo1TukiashiDefaultSet();
  EXPECT_EQ(TeisuRec.Ashi[TeisuMonth].OscFlags, 7);
  TeisuRec.MvaYear = 9;
  TeisuRec.MvaBasisYear = 2;
  Shihyo1NenashiDefaultSet();
  // 71 is 7 + 64, where 64 is the yearly average bit. Running the monthly reset after the yearly
  // one would lose that bit again.
  EXPECT_EQ(TeisuRec.Ashi[TeisuMonth].OscFlags, 71);
  EXPECT_EQ(TeisuRec.MvaYear, 5);
  EXPECT_EQ(TeisuRec.MvaBasisYear, 0);

  // The screen reset keeps candle bit 128 and sets its own bits.
  TeisuRec.RosokuFlags = 2 | 16 | 128;
  TeisuRec.LineBoldFlags = 1 | 8;
  GamenSetteiDefaultSet();
  // The start value is 2 + 16 + 128 = 146. The reset clears 2 and 16, sets 1 and keeps 128, which
  // gives 129.
  EXPECT_EQ(TeisuRec.RosokuFlags, 1 | 128);
  // From 1 + 8 = 9 the reset clears 1, sets 2 and 4 and keeps 8, which gives 14. The defaults
  // table shows 6 because there the bit of value 8 was not set beforehand.
  EXPECT_EQ(TeisuRec.LineBoldFlags, 2 | 4 | 8);
}

// TeisuDefaultSet does not write these two counts. The zeros listed for them in the defaults table
// come from the reset state the test starts with, so a caller that needs zero must set it
// separately.
TEST_F(TeisuTest, DefaultsLeaveBarsPerScreenAlone) {
  TeisuRec.DayAsiCount = 242;
  TeisuRec.WeekAsiCount = 105;
  TeisuDefaultSet();
  EXPECT_EQ(TeisuRec.DayAsiCount, 242);
  EXPECT_EQ(TeisuRec.WeekAsiCount, 105);
}
