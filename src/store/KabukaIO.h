#pragma once
// Price store: the 24-byte price record and its codec, the per-group price
// files with one ring of bars per stock, the bar array of the current stock,
// the margin-balance rings, the side files beside the price files, store
// creation and the start-up ring upkeep, and the bar index <-> date mapping.
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Kinds.h"
#include "app/State.h"
#include "platform/Files.h"
#include "store/Shown.h"
#include "store/WriteSubject.h"

namespace platform { class Canvas; }

#pragma pack(push, 1)

// One bar as stored in the price files (also the layout of the file header
// record and of a stock's block header).
struct KabukaDiskRecordType {
  uint16_t Date;         // day number; 0 = empty slot
  int16_t OpenDelta;     // open above the low, encoded
  int16_t HighDelta;     // high above the low, encoded
  uint8_t Reserved6[2];
  int32_t Low;           // low price, plain
  int16_t CloseDelta;    // close above the low, encoded
  uint8_t Reserved14[2];
  float Volume;          // bit for bit
  int16_t SplitFactor;   // 0 none, >0 per mille, <0 plain ratio
  uint8_t Flag;          // written 0
  uint8_t Reserved23;
};
static_assert(sizeof(KabukaDiskRecordType) == 24);

// Record 1 of the group-1 price files ("株日_1.DAY", "株月_1.MON", "株年_1.NEN").
struct KabukaHeaderRecordType {
  uint16_t LastDate;     // +0 daily file: newest stored day
  int16_t DayRingPos;    // +2 daily file: daily ring position
  int16_t RingPos;       // +4 daily file: weekly ring position; monthly/yearly file: its ring position
  uint8_t Reserved6[2];
  int32_t PeriodDate;    // +8 date of the newest week / month / year
  uint8_t Reserved12[12];
};
static_assert(sizeof(KabukaHeaderRecordType) == 24);

// One bar in memory.
struct KabukaBarRecordType {
  uint16_t Date;
  uint8_t Flag1;
  uint8_t Flag2;
  int32_t Open;
  int32_t High;
  int32_t Low;
  int32_t Close;
  float Volume;
  int16_t SplitFactor;
  uint8_t Reserved26[2];
};
static_assert(sizeof(KabukaBarRecordType) == 28);

// A split met by the last load.
struct SplitEventRecordType {
  uint16_t Date;
  int16_t Factor;
};
static_assert(sizeof(SplitEventRecordType) == 4);

// Weekly margin balances ("信週_N.WEK").
struct SinyouZanRecordType {
  int32_t Date;   // week date; 0 = empty
  float KaiZan;   // buy-side balance
  float UriZan;   // sell-side balance
};
static_assert(sizeof(SinyouZanRecordType) == 12);

#pragma pack(pop)

constexpr int32_t KabukaRecordSize = 24;
constexpr int32_t SinyouZanRecordSize = 12;
constexpr int32_t GyosekiRecordSize = 52;
constexpr int32_t BaibaiRecordSize = 48;
constexpr int32_t FreeLineRecordSize = 28;

// Bars -4..1004 of the current stock: newest stored bar at 1000 (years 100),
// live quote at 1001, bar 0 a decode scratch, 1004 a work bar.
constexpr int32_t BarArrayFirst = -4;
constexpr int32_t BarArrayLast = 1004;
// The stock whose ring a bar array was read from, with the bar kind and the
// generation of the files: where a bar written back belongs. It travels with
// the bars, so that an array kept aside and put back names its own stock.
// Plain data like the bars (an array cleared with zeros names no stock).
struct BarArrayOwnerType {
  int32_t Code;  // 0: no stock's bars
  int32_t Slot;
  AshiType Ashi;
  int32_t Generation;  // daily or weekly generation of the files; -1 the live ones
};
// An owner set field by field over zeros, so that its padding bytes are
// zero too and two bar arrays of one stock compare equal byte for byte.
inline BarArrayOwnerType BarArrayOwnerOf(int32_t code, int32_t slot, AshiType ashi, int32_t generation) {
  BarArrayOwnerType o;
  std::memset(&o, 0, sizeof o);
  o.Code = code;
  o.Slot = slot;
  o.Ashi = ashi;
  o.Generation = generation;
  return o;
}
struct BarArrayType {
  KabukaBarRecordType Bars[BarArrayLast - BarArrayFirst + 1];
  BarArrayOwnerType Owner;
  KabukaBarRecordType& operator[](int32_t i) { return Bars[i - BarArrayFirst]; }
  const KabukaBarRecordType& operator[](int32_t i) const { return Bars[i - BarArrayFirst]; }
};

// ---- process-wide state ----------------------------------------------------
constexpr int32_t SplitEventMax = 1000;

struct KabukaStateType {
  BarArrayType BarArray{};
  int32_t LoadedBarCount = 1000;  // the ring capacity after every load and save
  int32_t ValidBarCount = 0;      // bars with a date met by the last load
  uint8_t SplitAdjustOff = 1;     // 0: loads adjust for splits (and saves are refused)
  // 1: the bars in the bar array were loaded split-adjusted. SplitAdjustOff
  // says how the next load reads; this says what the array holds now.
  uint8_t BarArrayAdjusted = 0;
  // 1: bars were moved off the ring positions they were loaded from (a sort by
  // date), so bar b is no longer the record of bar b.
  uint8_t BarArrayMoved = 0;
  SplitEventRecordType SplitEventTable[SplitEventMax + 1]{};  // 1..SplitEventCount
  int32_t SplitEventCount = 0;
  int32_t CurBarIndex = 1000;     // the chart's reference bar; a save sets 1000

  int32_t HiashiGeneration = -1;  // -1 live files, else a past daily generation
  int32_t ShuashiGeneration = -1;  // -1 live files, else a past weekly generation

  // Store header in memory.
  int32_t HiashiLastDate = 0;
  int32_t HiashiRingPos = 0;
  int32_t ShuashiLastDate = 0;
  int32_t ShuashiRingPos = 0;
  int32_t TukiashiLastDate = 0;
  int32_t TukiashiRingPos = 0;
  int32_t NenashiLastDate = 0;
  int32_t NenashiRingPos = 0;
  int32_t LatestDataDate = 0;

  KabukaDiskRecordType KabukaDiskRec[2]{};  // record buffer (the codec uses entry 0)
  platform::RecordFile KabukaFile{KabukaRecordSize};  // the one price file open at a time

  // The price-file set: [kind 1 Day, 2 Week, 3 Month, 4 Year][group 1..9],
  // with the margin-balance files of each group (the results files of the set
  // are GyosekiFiles[1..9] of the results store).
  platform::RecordFile KabukaFileSet[5][10];
  platform::RecordFile SinyouZanFileSet[10];

  SinyouZanRecordType SinyouZanTable[1001]{};  // row 0 the record buffer
  BarArrayOwnerType SinyouZanOwner{};           // the stock whose balances the table holds
  platform::RecordFile SinyouZanFile{SinyouZanRecordSize};

  // Spread series dates for SayaDateToBarIndex: row 1..1000 of SayaBarTable
  // (the spread chart installs it).
  std::function<int32_t(int32_t row)> SayaBarDateLink;
};
inline KabukaStateType KabukaState;
inline const app::StateReset KabukaStateReset{"store/KabukaIO", [] { app::Renew(KabukaState); }, app::AtFolderChange::LetGoAllBut(
    "the spread chart's bar-date link; the bars, the header values and the open price files go",
    [] {
      auto spreadDates = std::move(KabukaState.SayaBarDateLink);  // installed by the spread chart
      app::Renew(KabukaState);
      KabukaState.SayaBarDateLink = std::move(spreadDates);
    })};
inline BarArrayType& BarArray = KabukaState.BarArray;
inline int32_t& LoadedBarCount = KabukaState.LoadedBarCount;
inline int32_t& ValidBarCount = KabukaState.ValidBarCount;
inline uint8_t& SplitAdjustOff = KabukaState.SplitAdjustOff;
inline uint8_t& BarArrayAdjusted = KabukaState.BarArrayAdjusted;
inline uint8_t& BarArrayMoved = KabukaState.BarArrayMoved;
inline auto& SplitEventTable = KabukaState.SplitEventTable;
inline int32_t& SplitEventCount = KabukaState.SplitEventCount;
inline int32_t& CurBarIndex = KabukaState.CurBarIndex;
inline int32_t& HiashiGeneration = KabukaState.HiashiGeneration;
inline int32_t& ShuashiGeneration = KabukaState.ShuashiGeneration;
inline int32_t& HiashiLastDate = KabukaState.HiashiLastDate;
inline int32_t& HiashiRingPos = KabukaState.HiashiRingPos;
inline int32_t& ShuashiLastDate = KabukaState.ShuashiLastDate;
inline int32_t& ShuashiRingPos = KabukaState.ShuashiRingPos;
inline int32_t& TukiashiLastDate = KabukaState.TukiashiLastDate;
inline int32_t& TukiashiRingPos = KabukaState.TukiashiRingPos;
inline int32_t& NenashiLastDate = KabukaState.NenashiLastDate;
inline int32_t& NenashiRingPos = KabukaState.NenashiRingPos;
inline int32_t& LatestDataDate = KabukaState.LatestDataDate;
inline auto& KabukaDiskRec = KabukaState.KabukaDiskRec;
inline platform::RecordFile& KabukaFile = KabukaState.KabukaFile;
inline auto& KabukaFileSet = KabukaState.KabukaFileSet;
inline auto& SinyouZanFileSet = KabukaState.SinyouZanFileSet;
inline auto& SinyouZanTable = KabukaState.SinyouZanTable;
inline BarArrayOwnerType& SinyouZanOwner = KabukaState.SinyouZanOwner;
inline platform::RecordFile& SinyouZanFile = KabukaState.SinyouZanFile;
inline std::function<int32_t(int32_t row)>& SayaBarDateLink = KabukaState.SayaBarDateLink;
// ---- record codec ------------------------------------------------------------
// bar i of the stock `code` (the stock whose bars are written) ->
// KabukaDiskRec[0]; fails only when a capped field cannot be logged.
platform::Status KabukaRecPack(int32_t i, int32_t code);
void KabukaRecUnpack(int32_t i);   // KabukaDiskRec[0] -> bar i
// Pure forms of the codec (no log, no shared buffer). Pack returns the number of capped fields.
int32_t KabukaRecEncode(const KabukaBarRecordType& bar, KabukaDiskRecordType& rec);
void KabukaRecDecode(const KabukaDiskRecordType& rec, KabukaBarRecordType& bar);
// True when the record holds the bar's prices as they are: no price above the
// low by more than the cap of its band.
bool KabukaRecHolds(const KabukaBarRecordType& bar);
// Encodes a bar of the stock `code` for a writer of the price files. A bar
// with a difference above the cap is stored with the marker and gets one line
// in the anomaly log, naming that stock (its name as the list in hand gives
// it) under the given bar kind, however many of its fields were capped; fails
// when that line could not be written.
platform::Status KabukaRecEncodeLogged(const KabukaBarRecordType& bar, KabukaDiskRecordType& rec, int32_t code,
                                       const std::string& ashi);

// ---- the price-anomaly file ----------------------------------------------------
// Today's price-anomaly file: the data folder + "株価ＩＲＥＧ/異常株価YYMMDD.csv".
std::string IjouKabukaLogPath();
// One line of today's price-anomaly file, its heading written first when the
// file is new: code, name, bar kind, reason, the date ("YYYY/MM/DD", empty for
// none) and the prices as given ("open,high,low,close"). Every writer of the
// file goes through here, so its lines keep one form.
platform::Status IjouKabukaLogWrite(int32_t code, const std::string& name, const std::string& ashi,
                                    const std::string& reason, int32_t date, const std::string& prices);

// ---- layout, load and save ---------------------------------------------------
int32_t KabukaRingCapacity();
int32_t AshiCapacity();
std::string KabukaFolderGet();                       // ends with "/"
std::string KabukaFileName(AshiType ashi, int32_t group);  // "株日_1.DAY", ...
// The price file of the code's group as KabukaFile: true opened, false
// missing; an error when the file is there but cannot be opened. Read-only
// unless forWriting.
platform::Result<bool> KabukaFileOpen(int32_t code, bool forWriting = true);
// The ring position of the current bar kind (1000 in a past generation's
// folder): 0 when the header is not there (no file, a file too short to hold
// it) or the price folder is missing. A header that cannot be read (an I/O
// error), or a price folder that cannot be looked at, is a failure naming it.
// With `create` 1 a missing price folder is made (the position is then the
// ring's capacity); one that cannot be made is the failure.
platform::Result<int32_t> KabukaRingPosRead(int32_t create);
// Loads open the price file read-only; a missing file loads no bars. The
// bar array's owner becomes the stock loaded (its rows cleared or read).
// Slot 0 takes the slot of the code's entry in the list in hand; a code the
// list does not hold loads no bars. Every save checks the owner against its
// own subject.
platform::Status KabukaLoad(int32_t code, int32_t slot, int32_t n, int32_t end);
// The generation of the current kind's files (-1 the live files; months and
// years have none), as a load would read them now.
int32_t KabukaGenerationNow();
// Whether the bar array holds the stock's bars of the current kind and
// generation, as a load of them now would have left it.
bool BarArrayHolds(int32_t code, int32_t slot);
// The bar array written as the subject's stock's bars (its code and slot):
// refused, naming both, when the array holds another stock's bars or the
// subject fails its folder check, and while loads adjust for splits
// (SplitAdjustOff 0).
platform::Status KabukaSave(const store::WriteSubject& subject);
// The reads of one bar of a stock's ring of the current bar kind (k: the
// k-th bar, oldest first; 0 the newest) apart from the bars in memory. Each
// answers the bar's value; nothing where no bar is stored there (no price
// file, a record past the end of the file, an empty record); or a failure
// naming the file and the reason where the ring position or the record
// cannot be read (never taken for "no bar").
// The bar's date: 0 where no bar is stored.
platform::Result<int32_t> KabukaRingDateRead(int32_t code, int32_t slot, int32_t k);
// The bar's close (k 1001: the live quote's, in memory).
platform::Result<std::optional<int32_t>> KabukaRingCloseRead(int32_t code, int32_t slot, int32_t k);
// The close of the stock's daily bar on `date`, from the live daily ring or
// the past generations that hold the date; nothing where no bar of that day
// is stored. The bars in memory are put back as they were.
platform::Result<std::optional<int32_t>> KabukaDateCloseRead(int32_t code, int32_t slot, int32_t date);
// The same for what is shown only (Shown.h): a blank saying why where the
// read failed. Never for a write.
store::Shown<int32_t> KabukaRingDateForShow(int32_t code, int32_t slot, int32_t k);
store::Shown<int32_t> KabukaRingCloseForShow(int32_t code, int32_t slot, int32_t k);
store::Shown<int32_t> KabukaDateCloseForShow(int32_t code, int32_t slot, int32_t date);
// The bar of the bars in memory on or after `date` (dateText, when given,
// sets it): found 1 when a bar has that date's place.
int32_t KabukaBarFind(const std::string& dateText, int32_t& date, int32_t& found);
void BarArrayClear(int32_t start, int32_t end);
void KabukaRecClear(int32_t a, int32_t b);
void BarArraySort(int32_t a, int32_t b, int32_t ascending);
void SinyouZanTableClear(int32_t start, int32_t end);

// ---- creation, side files and ring upkeep --------------------------------------
// (The block writes of the store's creation are the stores' own: RecordWrites.h.)
// Opens SinyouZanFile on the margin-balance file of the code's group: true
// opened, false when there is no such file, a failure when it cannot be
// looked at or opened (never taken for a missing file).
platform::Result<bool> SinyouZanFileFind(int32_t code, bool forWriting = true);
// The stock's weekly margin balances into SinyouZanTable; SinyouZanOwner
// names the stock afterwards (its rows cleared when it has no margin file).
platform::Status SinyouZanLoad(int32_t code, int32_t slot, int32_t n, int32_t end);
platform::Status KabukaRingPosRebuild();
// The day an empty store counts as read up to (the upkeep writes it into the
// header), by the year of today; 0 for a year without one.
int32_t KabukaStoreStartDate(int32_t today);

// What the store creation needs of its window (all optional).
struct KabukaCreateView {
  platform::Canvas* canvas = nullptr;       // the price-acquisition window's canvas
  std::function<void()> HideWindows;        // hide the read panel and the settings window
  std::function<void()> ReopenPriceRead;    // when the price-acquisition window exists
  // The window's yes/no question (none: every question is answered No).
  std::function<bool(const std::string& question)> Ask;
  // The window's closing message: the creation ended or was stopped.
  std::function<void(const std::string& message)> Tell;
};
// The data-store creation (the button "初期ファイル構造設定"). True when it ran
// to the end, false when the user declined or stopped it.
platform::Result<bool> KabukaStoreCreate(const KabukaCreateView& view);

// ---- price-file set ------------------------------------------------------------
platform::Status AshiFileOpen(int32_t kind, int32_t group);
platform::Status SinyouZanFileForceOpen(int32_t group);
platform::Status KabukaFileSetOpen();  // on failure none of the set stays open
void KabukaFileSetClose();

// ---- statistics over the loaded bars -------------------------------------------
float DekidakaYearAvg();

// ---- bar index and date --------------------------------------------------------
int32_t BarIndexToDate(int32_t i);
int32_t DateToBarIndex(int32_t d);
// The same in bars read apart from the bars in memory.
int32_t DateToBarIndex(const BarArrayType& bars, int32_t d);
int32_t SayaDateToBarIndex(int32_t d);
