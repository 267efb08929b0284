#pragma once
// The settings record: one 3628-byte record, kept in memory as TeisuRec and
// stored as record 1 of the settings file "定数List141129.Dat".
//
// Index conventions (all arrays are 0-based in C++):
//   [Day, Week, Month] arrays: TeisuDay (0), TeisuWeek (1), TeisuMonth (2)
//   [1..8] preset arrays:      preset p at [p - 1]
//   Kouza [1..7]:              account k at [k - 1] (0 = 本口座, 1..6 = Ａ..Ｆ口座)
//   [A..H] broker arrays:      A at [0] .. H at [7]
//   two-element arrays:        [Buy,Sell], [Up,Down], [Start,Count], [Max,Min], [Ue,Shita],
//                              [Short,Long] in that order
// Colours are 0x00BBGGRR or a system colour (0x80000000 | index).
// Short strings keep the raw length byte and Shift-JIS bytes so a file
// round-trips exactly; Get()/Set() convert to and from UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "app/State.h"
#include "platform/CodePage.h"
#include "platform/Status.h"

constexpr int TeisuDay = 0, TeisuWeek = 1, TeisuMonth = 2;
constexpr size_t TeisuRecordSize = 3628;
constexpr uint32_t TeisuBtnFaceColor = 0x80000004u;  // system colour 4, the default background

#pragma pack(push, 1)

// Short string of at most N Shift-JIS bytes: a length byte, then N bytes.
template <int N>
struct TeisuStr {
  uint8_t Len;
  char Bytes[N];

  std::string Sjis() const { return std::string(Bytes, Len <= N ? Len : N); }
  std::string Get() const { return platform::SjisToUtf8(Sjis()); }
  // Stores a UTF-8 text, cut on a character boundary to fit N bytes.
  void Set(std::string_view utf8) { SetSjis(platform::Utf8ToSjis(utf8)); }
  void SetSjis(std::string_view sjis) {
    std::string s = platform::CutSjisBytes(sjis, N);
    Len = static_cast<uint8_t>(s.size());
    std::memset(Bytes, 0, N);
    std::memcpy(Bytes, s.data(), s.size());
  }
  // Stores a UTF-8 text whole, or nothing: false, the field as it was, when
  // it takes more than N bytes in Shift-JIS or holds a character Shift-JIS
  // has not. For what names a place (a path, a web address), which cut or
  // changed would name another.
  bool SetWhole(std::string_view utf8) {
    const std::string sjis = platform::Utf8ToSjis(utf8);
    if (sjis.size() > static_cast<size_t>(N) || platform::SjisToUtf8(sjis) != utf8) return false;
    SetSjis(sjis);
    return true;
  }
  bool Empty() const { return Len == 0; }
};

// An array of N elements that lie Step bytes apart, other fields between them.
// Only the first element is a member here; the others are reached by address
// (they are declared as the *_Step_ members of TeisuRecordType).
template <typename T, int N, int Step>
struct TeisuStepArray {
  T First;
  T& operator[](int i) { return *reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(this) + i * Step); }
  const T& operator[](int i) const {
    return *reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(this) + i * Step);
  }
  static constexpr int size() { return N; }
};

// One position-book account (136 bytes).
struct KouzaRecordType {
  TeisuStr<20> KouzaName;    // 0
  TeisuStr<100> KouzaFile;   // 21: book file path; empty = default name
  uint8_t Gap122[2];         // 122
  int32_t KouzaGenkin;       // 124: cash, yen
  int32_t KouzaMMF;          // 128: money-market fund, yen
  int32_t KouzaSoneki;       // 132: realised profit or loss, yen
};
static_assert(sizeof(KouzaRecordType) == 136);

// Indicator periods of one bar kind (60 bytes). A period of 0 = not computed.
struct AshiTeisuRecordType {
  int32_t MvaShort;     // 0
  int32_t MvaMiddle;    // 4
  int32_t MvaLong;      // 8
  int32_t MvaSuper;     // 12
  int32_t RciShort;     // 16
  int32_t RciMiddle;    // 20
  int32_t RciLong;      // 24
  int32_t RciSuper;     // 28
  int32_t VrPeriod;     // 32
  int32_t RsiPeriod;    // 36
  int32_t EnergyShort;  // 40
  int32_t EnergyLong;   // 44
  int32_t StcasShort;   // 48
  int32_t StcasLong;    // 52
  uint8_t Spare56;      // 56
  uint8_t KairiFlags;   // 57: deviation 2 short, 4 middle, 8 long, 16 super; 勢力線 16 short, 32 long
  uint8_t OscFlags;     // 58: 1 VR, 2 RSI, 4 energy short, 8 energy long; 64 (Month) yearly 5-year average
  uint8_t Gap59;        // 59
};
static_assert(sizeof(AshiTeisuRecordType) == 60);

struct TeisuRecordType {
  uint8_t Reserved0[21];                  // 0
  uint8_t Reserved21[21];                 // 21
  uint8_t Reserved42[21];                 // 42
  uint8_t Reserved63;                     // 63
  uint8_t Reserved64[21];                 // 64
  uint8_t Reserved85[21];                 // 85
  uint8_t Gap106[2];                      // 106
  uint8_t Reserved108[4];                 // 108
  uint8_t StartScreen;                    // 112: 1 stock screen, 2 spread screen, 0 not chosen
  TeisuStr<50> TamaBookTitle;             // 113
  KouzaRecordType Kouza[7];               // 164
  TeisuStr<20> SyokenName[8];             // 1116: broker or bank names A..H
  TeisuStr<50> SyokenUrl[8];              // 1284: broker web addresses A..H
  TeisuStr<20> MeigaraGroupName[11];      // 1692: stock-list group names 0..10
  TeisuStr<20> RebtaraMemo8;              // 1923
  TeisuStr<20> RebtaraMemo2;              // 1944
  uint8_t Gap1965[7];                     // 1965
  uint8_t KabukaSource;                   // 1972: 1 or 8
  uint8_t KabukaSourceSpare;              // 1973
  uint8_t KabukaGetFlags;                 // 1974
  uint8_t ZenGamenFlags;                  // 1975
  uint8_t RosokuFlags;                    // 1976
  uint8_t LineBoldFlags;                  // 1977
  uint8_t VolDispFlags;                   // 1978
  uint8_t Gap1979;                        // 1979
  float TouhiBairitu[3];                  // 1980: [Day, Week, Month]
  float TouhiBairituYear;                 // 1992
  uint8_t ChartToolFlags;                 // 1996
  uint8_t Gap1997[3];                     // 1997
  uint32_t GamenColor;                    // 2000
  uint32_t MojiColor;                     // 2004
  uint8_t NakanukiFlags;                  // 2008
  uint8_t Gap2009[3];                     // 2009
  uint32_t RosokuColor;                   // 2012
  uint8_t Spare2016;                      // 2016
  uint8_t Gap2017;                        // 2017
  uint8_t HiHyojiFlags;                   // 2018
  uint8_t MvaFlagsDay;                    // 2019
  uint8_t RciFlagsDay;                    // 2020
  uint8_t Gap2021[3];                     // 2021
  uint32_t ClrMvaUltraShortUp;            // 2024
  uint8_t MvaFlagsWeek;                   // 2028
  uint8_t RciFlagsWeek;                   // 2029
  uint8_t Gap2030[2];                     // 2030
  uint32_t ClrMvaUltraShortDown;          // 2032
  TeisuStepArray<int32_t, 3, 8> MvaUltraShort;  // 2036: [Day, Week, Month] at 2036, 2044, 2052
  TeisuStepArray<int32_t, 3, 8> MvaUltraLong;   // 2040: [Day, Week, Month] at 2040, 2048, 2056
  int32_t MvaUltra_Step_[4];              // 2044: Week and Month elements of the two above
  int32_t Day5QvzFlags;                   // 2060
  uint8_t Gap2064;                        // 2064
  uint8_t ActivePreset[3];                // 2065: [Day, Week, Month], one bit per preset
  uint8_t ChanelPercent;                  // 2068
  uint8_t PresetAshiMask[3];              // 2069: [Day, Week, Month]
  AshiTeisuRecordType Ashi[3];            // 2072: [Day, Week, Month]
  int32_t MvaYear;                        // 2252
  uint8_t MvaBasis[3];                    // 2256: [Day, Week, Month]
  uint8_t Gap2259;                        // 2259
  TeisuStepArray<int32_t, 3, 8> HighLowShort;  // 2260: at 2260, 2268, 2276
  TeisuStepArray<int32_t, 3, 8> HighLowLong;   // 2264: at 2264, 2272, 2280
  int32_t HighLow_Step_[4];               // 2268: Week and Month elements of the two above
  uint8_t Spare2284;                      // 2284
  uint8_t HighLowFlags;                   // 2285
  uint8_t Gap2286[2];                     // 2286
  int32_t BaiBaiLineFlags;                // 2288
  int32_t FiveMonthHigh;                  // 2292
  int32_t FiveMonthLow;                   // 2296
  uint32_t ClrBaiBaiLineBuy;              // 2300
  uint32_t ClrBaiBaiLineSell;             // 2304
  uint8_t PrintPaper;                     // 2308
  uint8_t Gap2309[3];                     // 2309
  int32_t PrintChartStartDay;             // 2312
  uint8_t MvaUltraBasis[2];               // 2316: [Day, Week]
  uint8_t Gap2318[2];                     // 2318
  int32_t PrintRange[2];                  // 2320: [Start, Count]
  uint8_t MvaUltraBasisMonth;             // 2328
  uint8_t MvaFlagsMonth;                  // 2329
  uint8_t Gap2330[2];                     // 2330
  uint32_t ClrMvaUltraLongUp;             // 2332
  uint8_t RciFlagsMonth;                  // 2336
  uint8_t MvaBoldDay;                     // 2337
  uint8_t Gap2338[2];                     // 2338
  uint32_t ClrMvaUltraLongDown;           // 2340
  uint8_t MvaBold[2];                     // 2344: [Week, Month]
  uint8_t Gap2346[6];                     // 2346
  int32_t PrintRangeMonth[2];             // 2352: [Start, Count]
  int32_t PrintFlags;                     // 2360
  float PrintXAdjust;                     // 2364
  float PrintYAdjust;                     // 2368
  float PrintHeightAdjust;                // 2372
  float PrintWidthAdjust;                 // 2376
  uint8_t PrintKeisenHaba;                // 2380
  uint8_t Gap2381[11];                    // 2381
  uint8_t Spare2392[4];                   // 2392
  uint8_t Spare2396;                      // 2396
  uint8_t AfterLoadRunFlags;              // 2397
  uint8_t Gap2398[2];                     // 2398
  int32_t Spare2400;                      // 2400
  int32_t Spare2404[2];                   // 2404
  uint8_t SantenSignDisp;                 // 2412
  uint8_t Gap2413[3];                     // 2413
  int32_t SantenMaPeriod;                 // 2416
  int32_t SantenRsiPeriod;                // 2420
  int32_t SantenBuyKairi1;                // 2424
  int32_t SantenBuyKairi2;                // 2428
  int32_t SantenBuyRsi;                   // 2432
  int32_t SantenBuyVr;                    // 2436
  int32_t SantenSellKairi1;               // 2440
  int32_t SantenSellKairi2;               // 2444
  int32_t SantenSellRsi;                  // 2448
  int32_t SantenSellVr;                   // 2452
  uint8_t FiveMonthBold;                  // 2456
  uint8_t OwarineChart;                   // 2457
  uint8_t DekidakaChart;                  // 2458
  uint8_t HitomeKinko;                    // 2459
  uint8_t KabukaHyojiJun;                 // 2460
  uint8_t StopLossFlags;                  // 2461
  uint8_t SystemLineFlags;                // 2462
  uint8_t StopLossPercent;                // 2463
  uint8_t YamataniPercent;                // 2464
  uint8_t PnFSimParam;                    // 2465
  uint8_t PnFBold;                        // 2466
  uint8_t PnFLiniaBold;                   // 2467
  uint8_t WakuFlag;                       // 2468
  uint8_t Gap2469[3];                     // 2469
  uint32_t ClrFiveDayQvz[2];              // 2472: [Buy, Sell]
  int32_t Spare2480[2];                   // 2480
  float Spare2488;                        // 2488
  uint8_t SimDispFlags;                   // 2492
  uint8_t SimSonGiri;                     // 2493
  uint8_t Gap2494[6];                     // 2494
  uint8_t GraphType;                      // 2500: 1 linear, 2 log auto, 4 log fixed
  uint8_t MvaEmaFlags;                    // 2501
  uint8_t Gap2502[2];                     // 2502
  int32_t DayAsiCount;                    // 2504
  int32_t WeekAsiCount;                   // 2508
  uint8_t Spare2512;                      // 2512
  uint8_t BollingerFlags;                 // 2513
  uint8_t BollingerPeriod[3];             // 2514: [Day, Week, Month]
  uint8_t Gap2517[3];                     // 2517
  uint32_t ClrBollinger[5];               // 2520: base, 0.5σ, 1σ, 2σ, 3σ
  uint8_t BollingerAuxPct[8];             // 2540
  uint32_t ClrBollingerHojyo[4];          // 2548: %b, band width, MFI, AD%
  uint8_t RsiBollingerPct[8];             // 2564
  uint32_t ClrRsiBollinger;               // 2572
  uint32_t ClrRsiPercentB;                // 2576
  uint8_t QvzLineParam;                   // 2580
  uint8_t MvaBasisYear;                   // 2581
  uint8_t Gap2582[2];                     // 2582
  uint32_t ClrMvaUp[4];                   // 2584: [Short, Middle, Long, Super]
  uint32_t ClrMvaDown[4];                 // 2600: [Short, Middle, Long, Super]
  uint8_t KairiPct[8];                    // 2616
  uint32_t ClrKairi[4];                   // 2624: [Short, Middle, Long, Super]
  uint32_t ClrKairiMrgn[4];               // 2640: [Top, Ue, Shita, Btm]
  uint8_t KairiTopMrgn;                   // 2656
  uint8_t KairiUeMrgn;                    // 2657
  uint8_t VrPct[8];                       // 2658
  uint8_t Gap2666[2];                     // 2666
  uint32_t ClrVr;                         // 2668
  uint32_t ClrVrMrgn[2];                  // 2672: [Ue, Shita]
  int32_t VrUeMrgn;                       // 2680
  int32_t VrShitaMrgn;                    // 2684
  uint8_t EnergyPct[8];                   // 2688
  uint32_t ClrEnergy[2];                  // 2696: [Short, Long]
  uint32_t ClrEnergyMrgn[2];              // 2704: [Ue, Shita]
  int32_t EnergyMrgn;                     // 2712
  uint8_t RciPct[8];                      // 2716
  uint32_t ClrRci[4];                     // 2724: [Short, Middle, Long, Super]
  uint32_t ClrRciMrgn[2];                 // 2740: [Ue, Shita]
  int32_t RciMrgn;                        // 2748
  uint8_t StcasPct[8];                    // 2752
  uint8_t StcasFlags[3];                  // 2760: [Day, Week, Month]
  uint8_t Gap2763;                        // 2763
  uint32_t ClrStcas[4];                   // 2764: [ShortFast, ShortSlow, LongFast, LongSlow]
  uint32_t ClrStcasMrgn[2];               // 2780: [Ue, Shita]
  int32_t StcasMrgn;                      // 2788
  uint8_t RsiPct[8];                      // 2792
  uint32_t ClrRsi;                        // 2800
  uint32_t ClrRsiMrgn[2];                 // 2804: [Ue, Shita]
  int32_t RsiUeMrgn;                      // 2812
  int32_t RsiShitaMrgn;                   // 2816
  uint8_t MomentumPct[8];                 // 2820
  uint8_t MomentumPeriod[3];              // 2828: [Day, Week, Month]
  uint8_t MomentumEma[3];                 // 2831: [Day, Week, Month]
  uint8_t Gap2834[2];                     // 2834
  uint32_t ClrMomentumEma;                // 2836
  uint32_t ClrRocEma;                     // 2840
  uint8_t MacdHistBold;                   // 2844
  uint8_t Gap2845[3];                     // 2845
  uint32_t ClrMomentum[2];                // 2848: [Up, Down]
  uint8_t RocPct[8];                      // 2856
  uint32_t ClrRocAux;                     // 2864
  uint32_t ClrRoc[2];                     // 2868: [Up, Down]
  uint8_t SrocPct[8];                     // 2876
  uint8_t SrocPeriod[3];                  // 2884: [Day, Week, Month]
  uint8_t SrocEma[3];                     // 2887: [Day, Week, Month]
  uint8_t Gap2890[2];                     // 2890
  uint32_t ClrSrocAux;                    // 2892
  uint32_t ClrSroc[2];                    // 2896: [Up, Down]
  uint8_t MacdPct[8];                     // 2904
  uint8_t MacdShort[3];                   // 2912: [Day, Week, Month]
  uint8_t MacdLong[3];                    // 2915: [Day, Week, Month]
  uint8_t MacdSignal;                     // 2918
  uint8_t MacdHistSignal;                 // 2919
  uint8_t Gap2920[4];                     // 2920
  uint32_t ClrMacdSignal;                 // 2924
  uint32_t ClrMacdHist[2];                // 2928: [Up, Down]
  uint32_t ClrMacd[2];                    // 2936: [Up, Down]
  uint8_t MacdHistPct[8];                 // 2944
  uint8_t Gap2952[4];                     // 2952
  uint8_t DmiPct[8];                      // 2956
  uint8_t DmiPeriod[3];                   // 2964: [Day, Week, Month]
  uint8_t Gap2967;                        // 2967
  int32_t DmiFlags;                       // 2968
  uint32_t ClrDmi[4];                     // 2972: [DIPlus, DIMinus, ADX, ADXR]
  uint8_t ElderPct[8];                    // 2988
  uint8_t ElderPeriod[3];                 // 2996: [Day, Week, Month]
  uint8_t Gap2999;                        // 2999
  uint32_t ClrElder[4];                   // 3000: [BullUp, BullDown, BearUp, BearDown]
  uint8_t ElderBold;                      // 3016
  uint8_t ParabolicStyle;                 // 3017
  uint8_t Gap3018[2];                     // 3018
  uint32_t ClrParabolic;                  // 3020
  int32_t ParabolicStep;                  // 3024: 1/1000
  int32_t ParabolicLimit;                 // 3028: 1/100
  uint8_t SeiryokuPct[8];                 // 3032
  uint8_t SeiryokuShort[3];               // 3040: [Day, Week, Month]
  uint8_t SeiryokuLong[3];                // 3043: [Day, Week, Month]
  uint8_t VolAvFlags;                     // 3046
  uint8_t VolAvPeriod[3];                 // 3047: [Day, Week, Month]
  uint8_t Gap3050[2];                     // 3050
  uint32_t ClrVolAv;                      // 3052
  uint32_t ClrYamatani[2];                // 3056: [Buy, Sell]
  uint32_t ClrSafetyZone[2];              // 3064: [Buy, Sell]
  uint32_t ClrChandelier[2];              // 3072: [Buy, Sell]
  int32_t SafetyZonePeriod;               // 3080
  int32_t SafetyZoneBairitu;              // 3084: tenths
  int32_t ChandelierPeriod;               // 3088
  int32_t ChandelierBairitu;              // 3092
  uint8_t KabukaAreaPct[8];               // 3096
  uint8_t PanelFlagsA[8];                 // 3104
  uint8_t PanelFlagsB[8];                 // 3112
  uint8_t OverlayFlags[8];                // 3120
  uint8_t TenSokoHanten[8];               // 3128
  int32_t PbrScreenFlags;                 // 3136
  int32_t PbrScreenJikoShihon[2];         // 3140: [Max, Min]
  int32_t PbrScreenHitoKabuShisan[2];     // 3148: [Max, Min]
  int32_t PbrScreenSafetyPoint[2];        // 3156: [Max, Min]
  int32_t PbrScreenPbr[2];                // 3164: [Max, Min]
  int32_t PbrScreenPcr[2];                // 3172: [Max, Min]
  uint8_t Gap3180[8];                     // 3180
  uint8_t SayaChartFlags;                 // 3188
  uint8_t Gap3189[3];                     // 3189
  float PrintRightAdjust;                 // 3192
  float Spare3196[3];                     // 3196
  uint8_t Reserved3208;                   // 3208
  uint8_t KabukaAutoGet;                  // 3209
  uint8_t Gap3210[2];                     // 3210
  float KabukaAutoGetTime;                // 3212: fraction of a day
  TeisuStr<100> YakujoMailDir;            // 3216
  TeisuStr<20> RebtaraMemo1;              // 3317
  uint8_t Gap3338[2];                     // 3338
  uint32_t NiniLineColor;                 // 3340
  uint8_t NiniLineWidth;                  // 3344
  TeisuStr<20> RebtaraMemo16;             // 3345
  uint8_t Gap3366[262];                   // 3366
};

#pragma pack(pop)

static_assert(sizeof(TeisuRecordType) == TeisuRecordSize);
static_assert(offsetof(TeisuRecordType, StartScreen) == 112);
static_assert(offsetof(TeisuRecordType, TamaBookTitle) == 113);
static_assert(offsetof(TeisuRecordType, Kouza) == 164);
static_assert(offsetof(TeisuRecordType, SyokenName) == 1116);
static_assert(offsetof(TeisuRecordType, SyokenUrl) == 1284);
static_assert(offsetof(TeisuRecordType, MeigaraGroupName) == 1692);
static_assert(offsetof(TeisuRecordType, RebtaraMemo8) == 1923);
static_assert(offsetof(TeisuRecordType, RebtaraMemo2) == 1944);
static_assert(offsetof(TeisuRecordType, KabukaSource) == 1972);
static_assert(offsetof(TeisuRecordType, VolDispFlags) == 1978);
static_assert(offsetof(TeisuRecordType, TouhiBairitu) == 1980);
static_assert(offsetof(TeisuRecordType, ChartToolFlags) == 1996);
static_assert(offsetof(TeisuRecordType, GamenColor) == 2000);
static_assert(offsetof(TeisuRecordType, RosokuColor) == 2012);
static_assert(offsetof(TeisuRecordType, HiHyojiFlags) == 2018);
static_assert(offsetof(TeisuRecordType, ClrMvaUltraShortUp) == 2024);
static_assert(offsetof(TeisuRecordType, ClrMvaUltraShortDown) == 2032);
static_assert(offsetof(TeisuRecordType, MvaUltraShort) == 2036);
static_assert(offsetof(TeisuRecordType, MvaUltraLong) == 2040);
static_assert(offsetof(TeisuRecordType, Day5QvzFlags) == 2060);
static_assert(offsetof(TeisuRecordType, ActivePreset) == 2065);
static_assert(offsetof(TeisuRecordType, ChanelPercent) == 2068);
static_assert(offsetof(TeisuRecordType, PresetAshiMask) == 2069);
static_assert(offsetof(TeisuRecordType, Ashi) == 2072);
static_assert(offsetof(TeisuRecordType, MvaYear) == 2252);
static_assert(offsetof(TeisuRecordType, MvaBasis) == 2256);
static_assert(offsetof(TeisuRecordType, HighLowShort) == 2260);
static_assert(offsetof(TeisuRecordType, HighLowLong) == 2264);
static_assert(offsetof(TeisuRecordType, Spare2284) == 2284);
static_assert(offsetof(TeisuRecordType, BaiBaiLineFlags) == 2288);
static_assert(offsetof(TeisuRecordType, ClrBaiBaiLineSell) == 2304);
static_assert(offsetof(TeisuRecordType, PrintChartStartDay) == 2312);
static_assert(offsetof(TeisuRecordType, MvaUltraBasis) == 2316);
static_assert(offsetof(TeisuRecordType, PrintRange) == 2320);
static_assert(offsetof(TeisuRecordType, ClrMvaUltraLongUp) == 2332);
static_assert(offsetof(TeisuRecordType, ClrMvaUltraLongDown) == 2340);
static_assert(offsetof(TeisuRecordType, MvaBold) == 2344);
static_assert(offsetof(TeisuRecordType, PrintRangeMonth) == 2352);
static_assert(offsetof(TeisuRecordType, PrintKeisenHaba) == 2380);
static_assert(offsetof(TeisuRecordType, Spare2392) == 2392);
static_assert(offsetof(TeisuRecordType, AfterLoadRunFlags) == 2397);
static_assert(offsetof(TeisuRecordType, SantenSignDisp) == 2412);
static_assert(offsetof(TeisuRecordType, SantenSellVr) == 2452);
static_assert(offsetof(TeisuRecordType, WakuFlag) == 2468);
static_assert(offsetof(TeisuRecordType, ClrFiveDayQvz) == 2472);
static_assert(offsetof(TeisuRecordType, SimDispFlags) == 2492);
static_assert(offsetof(TeisuRecordType, GraphType) == 2500);
static_assert(offsetof(TeisuRecordType, DayAsiCount) == 2504);
static_assert(offsetof(TeisuRecordType, WeekAsiCount) == 2508);
static_assert(offsetof(TeisuRecordType, BollingerFlags) == 2513);
static_assert(offsetof(TeisuRecordType, ClrBollinger) == 2520);
static_assert(offsetof(TeisuRecordType, BollingerAuxPct) == 2540);
static_assert(offsetof(TeisuRecordType, RsiBollingerPct) == 2564);
static_assert(offsetof(TeisuRecordType, QvzLineParam) == 2580);
static_assert(offsetof(TeisuRecordType, ClrMvaUp) == 2584);
static_assert(offsetof(TeisuRecordType, KairiPct) == 2616);
static_assert(offsetof(TeisuRecordType, VrPct) == 2658);
static_assert(offsetof(TeisuRecordType, ClrVr) == 2668);
static_assert(offsetof(TeisuRecordType, EnergyPct) == 2688);
static_assert(offsetof(TeisuRecordType, RciPct) == 2716);
static_assert(offsetof(TeisuRecordType, StcasPct) == 2752);
static_assert(offsetof(TeisuRecordType, StcasFlags) == 2760);
static_assert(offsetof(TeisuRecordType, StcasMrgn) == 2788);
static_assert(offsetof(TeisuRecordType, RsiPct) == 2792);
static_assert(offsetof(TeisuRecordType, MomentumPct) == 2820);
static_assert(offsetof(TeisuRecordType, MomentumEma) == 2831);
static_assert(offsetof(TeisuRecordType, MacdHistBold) == 2844);
static_assert(offsetof(TeisuRecordType, RocPct) == 2856);
static_assert(offsetof(TeisuRecordType, SrocPct) == 2876);
static_assert(offsetof(TeisuRecordType, SrocEma) == 2887);
static_assert(offsetof(TeisuRecordType, MacdPct) == 2904);
static_assert(offsetof(TeisuRecordType, MacdSignal) == 2918);
static_assert(offsetof(TeisuRecordType, ClrMacdSignal) == 2924);
static_assert(offsetof(TeisuRecordType, MacdHistPct) == 2944);
static_assert(offsetof(TeisuRecordType, DmiPct) == 2956);
static_assert(offsetof(TeisuRecordType, DmiFlags) == 2968);
static_assert(offsetof(TeisuRecordType, ElderPct) == 2988);
static_assert(offsetof(TeisuRecordType, ClrElder) == 3000);
static_assert(offsetof(TeisuRecordType, ParabolicStyle) == 3017);
static_assert(offsetof(TeisuRecordType, SeiryokuPct) == 3032);
static_assert(offsetof(TeisuRecordType, VolAvFlags) == 3046);
static_assert(offsetof(TeisuRecordType, ClrVolAv) == 3052);
static_assert(offsetof(TeisuRecordType, SafetyZonePeriod) == 3080);
static_assert(offsetof(TeisuRecordType, KabukaAreaPct) == 3096);
static_assert(offsetof(TeisuRecordType, PanelFlagsA) == 3104);
static_assert(offsetof(TeisuRecordType, PanelFlagsB) == 3112);
static_assert(offsetof(TeisuRecordType, OverlayFlags) == 3120);
static_assert(offsetof(TeisuRecordType, TenSokoHanten) == 3128);
static_assert(offsetof(TeisuRecordType, PbrScreenFlags) == 3136);
static_assert(offsetof(TeisuRecordType, PbrScreenPcr) == 3172);
static_assert(offsetof(TeisuRecordType, SayaChartFlags) == 3188);
static_assert(offsetof(TeisuRecordType, PrintRightAdjust) == 3192);
static_assert(offsetof(TeisuRecordType, KabukaAutoGet) == 3209);
static_assert(offsetof(TeisuRecordType, KabukaAutoGetTime) == 3212);
static_assert(offsetof(TeisuRecordType, YakujoMailDir) == 3216);
static_assert(offsetof(TeisuRecordType, RebtaraMemo1) == 3317);
static_assert(offsetof(TeisuRecordType, NiniLineColor) == 3340);
static_assert(offsetof(TeisuRecordType, NiniLineWidth) == 3344);
static_assert(offsetof(TeisuRecordType, RebtaraMemo16) == 3345);
static_assert(offsetof(KouzaRecordType, KouzaGenkin) == 124);
static_assert(offsetof(AshiTeisuRecordType, KairiFlags) == 57);

// Bit 16 of a bar kind's AshiTeisuRecordType.KairiFlags shows the deviation
// super-long line; the 勢力線 short line is shown when bit 16 and bit 64
// differ. Files written before bit 64 was taken keep both lines on one switch.
inline bool SeiryokuShortShown(uint8_t kairiFlags) { return (((kairiFlags >> 4) ^ (kairiFlags >> 6)) & 1) != 0; }

struct TeisuStateType {
  // The live settings record of the process.
  TeisuRecordType TeisuRec{};
  // A settings file that exists but could not be read is never written over:
  // TeisuSave refuses this path (set by the start-up after a failed load).
  std::string TeisuSaveBlockedPath;
};
inline TeisuStateType TeisuState;
inline const app::StateReset TeisuStateReset{"store/TeisuIO", [] { app::Renew(TeisuState); }, app::AtFolderChange::LetGoAllBut(
    "the settings record: the start on the new folder reads its file over it, and a folder without one goes on with the settings in hand; the block on the file of the folder left goes",
    [] { TeisuState.TeisuSaveBlockedPath.clear(); })};
inline TeisuRecordType& TeisuRec = TeisuState.TeisuRec;
inline std::string& TeisuSaveBlockedPath = TeisuState.TeisuSaveBlockedPath;

// Loads record 1 of the file at path into TeisuRec. A missing file is replaced
// by the defaults, saved at once. A record that cannot be read leaves TeisuRec
// as it was; so does a file that cannot be opened or looked at (it is no
// missing file: nothing is saved over it).
// A background colour of 0 becomes system colour 4 and is saved.
// Fails when an existing file could not be opened or its record 1 not read,
// or when the defaults or the colour could not be saved (they stay in memory).
platform::Status TeisuLoad(const std::string& path);

// Writes TeisuRec as record 1 of the file at path (record 0 and anything after
// record 1 are kept; a new file gets a zero record 0). The file is replaced
// whole, so a failed write leaves the previous file intact. A file that
// cannot be looked at is not written.
platform::Status TeisuSave(const std::string& path);
// The caption a failed save of the settings is told under (by the command
// that saved them; it goes on either way).
inline constexpr const char* kTeisuSaveCaption = "Velmora";

// Fills TeisuRec with the defaults. Does not save.
void TeisuDefaultSet();

// Group resets: each sets one group of fields to its defaults.
void HyojiGamenDefaultSet(int preset);  // preset 1..8
void Shihyo1ColorDefaultSet();
void Shihyo1HiashiDefaultSet();
void Shihyo1ShuashiDefaultSet();
void Shihyo1TukiashiDefaultSet();
void Shihyo1NenashiDefaultSet();
void Shihyo2ColorDefaultSet();
void Shihyo2HiashiDefaultSet();
void Shihyo2ShuashiDefaultSet();
void Shihyo2TukiashiDefaultSet();
void GamenSetteiDefaultSet();
void BaibaiDefaultSet();
