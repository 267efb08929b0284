#pragma once
// The position book's records and the values its computations share: the
// 248-byte entry and the book file's header (identical in memory and on
// disk), the trade kinds, and the result types of the settlement and the
// ledger.
#include <cstddef>
#include <cstdint>

#include "store/TeisuIO.h"

constexpr size_t TamaRecordSize = 248;
constexpr int32_t TamaBookFormatDate = 41275;  // 2013-01-01: the format marker of a book header
constexpr int TamaAccountCount = 7;            // 1 本口座, 2..7 Ａ..Ｆ口座

#pragma pack(push, 1)
// Record 0 of a book file; only these fields carry meaning.
struct TamaHeaderRecordType {
  uint8_t Gap0[18];
  uint16_t Count;            // 18: number of entries
  TeisuStr<46> FileName;     // 20: the book's name (the settings window keeps the account name here)
  uint8_t Gap67[5];
  int32_t FormatDate;        // 72
  int32_t SaveDate;          // 76
  uint8_t Gap80[168];
};
#pragma pack(pop)
static_assert(sizeof(TamaHeaderRecordType) == TamaRecordSize);
static_assert(offsetof(TamaHeaderRecordType, Count) == 18);
static_assert(offsetof(TamaHeaderRecordType, FileName) == 20);
static_assert(offsetof(TamaHeaderRecordType, FormatDate) == 72);
static_assert(offsetof(TamaHeaderRecordType, SaveDate) == 76);

constexpr int TamaSlotFirst = -5;
constexpr int TamaSlotLast = 8000;
constexpr int TamaRecMax = TamaSlotLast - 3;  // 7997: the three working slots fit after the entries
constexpr uint16_t TamaEndCode = 9999;         // a record with this code ends a file's entries
constexpr int32_t TamaFormatDateMax = 50000;   // headers are accepted from TamaBookFormatDate to here
constexpr int32_t TamaMoneyAmountFixDate = 41333;  // 2013-02-28: files saved before held money amounts × 100

#pragma pack(push, 1)
// One book entry, identical in memory, in a book file and in the entry
// window's scratch files.
struct TamaRecordType {
  int32_t Pstn;            // 0: permanent id, unique within a book; links hold it
  int32_t HizukeLine;      // 4: line in date order
  uint16_t SayaNo;         // 8: pair-trade number (0 none); year × 1000 + n, read unsigned
  uint8_t Pad10[2];
  int32_t LineNo;          // 12: line 1..count, rewritten by every ordering and save
  uint8_t Kotei;           // 16: 1 = fixed
  uint8_t Pad17;
  uint16_t Code;           // 18: stock code; 1000 or below a money code
  TeisuStr<46> Name;       // 20: stock name or the money entry's text
  uint8_t Kubun;           // 67: trade kind
  uint8_t Origin;          // 68: bits 0-4 how it was made, bit 7 highlight
  uint8_t Pad69[3];
  int32_t YakujoDate;      // 72: trade date
  int32_t UkewatashiDate;  // 76: settlement date
  int32_t Kabuka;          // 80: price × 100 (stock), amount in yen (money)
  int32_t Kabusu;          // 84: shares
  int32_t KesaiNo[4];      // 88: settlement links (Pstn of the counterparts)
  int32_t KesaiVol[4];     // 104: shares of each settlement link
  int32_t Ref[4];          // 120: delivery links
  int32_t RefVol[4];       // 136: shares of each delivery link
  int32_t Tesuryo;         // 152: commission
  int32_t Shohizei;        // 156: consumption tax
  int32_t Kanrihi;         // 160: management fee
  int32_t Kinri;           // 164: interest
  uint8_t KubunFlag;       // 168: kind flag (bit 0 申告分離 / normalised kind)
  uint8_t Pad169[3];
  int32_t JotoTax;         // 172: transfer-gains tax
  int32_t TorihikiTax;     // 176: securities transaction tax
  int32_t SortKey;         // 180: key of the orderings
  int32_t RironKabuka;     // 184: theoretical price × 100 of a pair leg
  int32_t SayaUnit;        // 188: units of a posted pair leg
  int32_t Yobiint11;       // 192
  int32_t Tani;            // 196: trading unit
  int32_t KozaZandakaKotei;  // 200: fixed account balance
  int32_t KurikosiNo;      // 204: record in the year roll-over's carry-over file
  int32_t Yobiint8;        // 208: opening date of an imported closing
  int32_t Yobiint9;        // 212: opening price × 100 of an imported closing
  uint8_t Reserved216[24];
  uint8_t KozaKubun;       // 240: 0 general account, 1 specified account
  uint8_t Reserved241[4];
  uint8_t Pad245[3];
};
#pragma pack(pop)
static_assert(sizeof(TamaRecordType) == TamaRecordSize);
static_assert(offsetof(TamaRecordType, Pstn) == 0);
static_assert(offsetof(TamaRecordType, HizukeLine) == 4);
static_assert(offsetof(TamaRecordType, SayaNo) == 8);
static_assert(offsetof(TamaRecordType, LineNo) == 12);
static_assert(offsetof(TamaRecordType, Kotei) == 16);
static_assert(offsetof(TamaRecordType, Code) == 18);
static_assert(offsetof(TamaRecordType, Name) == 20);
static_assert(offsetof(TamaRecordType, Kubun) == 67);
static_assert(offsetof(TamaRecordType, Origin) == 68);
static_assert(offsetof(TamaRecordType, YakujoDate) == 72);
static_assert(offsetof(TamaRecordType, UkewatashiDate) == 76);
static_assert(offsetof(TamaRecordType, Kabuka) == 80);
static_assert(offsetof(TamaRecordType, Kabusu) == 84);
static_assert(offsetof(TamaRecordType, KesaiNo) == 88);
static_assert(offsetof(TamaRecordType, KesaiVol) == 104);
static_assert(offsetof(TamaRecordType, Ref) == 120);
static_assert(offsetof(TamaRecordType, RefVol) == 136);
static_assert(offsetof(TamaRecordType, Tesuryo) == 152);
static_assert(offsetof(TamaRecordType, Shohizei) == 156);
static_assert(offsetof(TamaRecordType, Kanrihi) == 160);
static_assert(offsetof(TamaRecordType, Kinri) == 164);
static_assert(offsetof(TamaRecordType, KubunFlag) == 168);
static_assert(offsetof(TamaRecordType, JotoTax) == 172);
static_assert(offsetof(TamaRecordType, TorihikiTax) == 176);
static_assert(offsetof(TamaRecordType, SortKey) == 180);
static_assert(offsetof(TamaRecordType, RironKabuka) == 184);
static_assert(offsetof(TamaRecordType, SayaUnit) == 188);
static_assert(offsetof(TamaRecordType, Yobiint11) == 192);
static_assert(offsetof(TamaRecordType, Tani) == 196);
static_assert(offsetof(TamaRecordType, KozaZandakaKotei) == 200);
static_assert(offsetof(TamaRecordType, KurikosiNo) == 204);
static_assert(offsetof(TamaRecordType, Yobiint8) == 208);
static_assert(offsetof(TamaRecordType, Yobiint9) == 212);
static_assert(offsetof(TamaRecordType, Reserved216) == 216);
static_assert(offsetof(TamaRecordType, KozaKubun) == 240);
static_assert(offsetof(TamaRecordType, Reserved241) == 241);

// Trade kinds (Kubun).
namespace tama {
enum Kind : uint8_t {
  GenbutsuKai = 0,      // 現物買
  ShinyoKai = 1,        // 信用買
  GenbutsuUri = 2,      // 現物売
  ShinyoUri = 3,        // 信用売
  TsunagiKesai = 4,     // 現物繋決裁
  ShinaWatashi = 5,     // 信用品渡
  TsunagiUri = 6,       // 現物繋売
  KaraUriKaiUme = 9,    // 空売買埋
  KaraKaiUriUme = 11,   // 空買売埋
  GenbikiShinaUke = 33, // 現引品受
  RiekiCharge = 64,     // charge against profit on a stock line
  KabukenNyuko = 128,   // 株券入庫
  Haitou = 129,         // 配当
  KabukenShukko = 130,  // 株券出庫
  BunkatsuZoushi = 132, // 分割増資
  HaitouChosei = 133,   // 配当調整
};
inline bool IsDeliveryKind(uint8_t k) { return k == ShinaWatashi || k == GenbikiShinaUke; }
inline bool IsMarginOpening(uint8_t k) { return k == ShinyoKai || k == ShinyoUri; }
// A trade of shares, whose price makes its realised profit: never without one.
inline bool IsStockTrade(const TamaRecordType& r) {
  if (r.Code <= 1000) return false;
  switch (r.Kubun) {
    case GenbutsuKai: case ShinyoKai: case GenbutsuUri: case ShinyoUri: case TsunagiKesai: case ShinaWatashi:
    case TsunagiUri: case KaraUriKaiUme: case KaraKaiUriUme: case GenbikiShinaUke:
      return true;
    default:
      return false;
  }
}
}  // namespace tama

// The six fees of an entry, in this order.
struct TamaFeesType {
  int64_t Tesuryo = 0, Shohizei = 0, Kanrihi = 0, Kinri = 0, JotoTax = 0, TorihikiTax = 0;
};

struct TamaSettleResultType {
  // the entry itself
  int64_t Shares = 0;
  int64_t Amount = 0;  // TamaLineAmount
  // the openings its settlement links name
  int64_t KesaiShares = 0;
  int64_t KesaiCost = 0;
  TamaFeesType Kesai;
  // the cash entries a delivery's delivery links name
  int64_t RefShares = 0;
  int64_t RefCost = 0;
  TamaFeesType RefFees;
  // the management fee and interest in RefFees that came from delivery
  // receipts (現引品受), whose own lines have booked them already
  int64_t RefReceiptKanriKinri = 0;
  // the margin opening behind a delivered entry
  TamaFeesType Sinyo;
};

// The pair view's cost record of one entry: its own fees plus those its
// links bring.
struct SayaPairCostType {
  int64_t Shares = 0;
  int64_t Tesuryo = 0;
  int64_t Shohizei = 0;
  int64_t KanriKinri = 0;  // management fee + interest
  int64_t Taxes = 0;       // transfer + transaction tax
};

// Grid columns of a ledger line.
namespace tamacol {
enum : int {
  Line = 0, SayaNo = 1, Date = 2, Code = 3, Name = 4, Kind = 5, Price = 6, Shares = 7,
  AitaiDate = 8, AitaiPrice = 9, LinkStatus = 10, Margin = 11, Holdings = 12, Fund = 13,
  Hoshokin = 14, Cash = 15, Funds = 16, Profit = 17, RealProfit = 18, Rate = 19, AnnualRate = 20,
  Principal = 21, CashBalance = 22, FixedBalance = 23, Commission = 24, ConsumptionTax = 25,
  KanriKinri = 26, Taxes = 27, Expenses = 28, Pstn = 29, KesaiLinks = 30, RefLinks = 31, LineNo = 32,
  Count = 33
};
}

struct TamaTotalsType {
  int64_t TamaGenkin = 0;          // cash (現金)
  int64_t TamaShikin = 0;          // trading funds (資金)
  int64_t TamaGankin = 0;          // principal (元金)
  int64_t TamaRieki = 0;           // realised profit (利益)
  int64_t TamaJitsuRieki = 0;      // profit after the openings' costs (実利益)
  int64_t TamaGenbutsuGaku = 0;    // cash stock held, at cost (持株)
  int64_t TamaShinyoGaku = 0;      // open margin positions at cost, long + / short -
  int64_t TamaGenbutsuKabusu = 0;  // shares held in cash
  int64_t TamaShinyoUriKabusu = 0;  // open margin short shares
  int64_t TamaShinyoKaiKabusu = 0;  // open margin long shares
  int64_t TamaGenbutsuKaiKabusu = 0;  // cash shares bought
  int64_t TamaFund = 0;            // ＦＵＮＤ
  int64_t TamaHoshokin = 0;        // margin deposit
  int64_t TamaGenkinChosei = 0;    // carried-in cash
  int64_t TamaTesuryoKei = 0;      // commission of stock trades
  int64_t TamaShohizeiKei = 0;     // consumption tax of stock trades
  int64_t TamaKanrihiKei = 0;      // management fees and interest of closings and deliveries
  int64_t TamaZeiKei = 0;          // transfer and transaction taxes
  int64_t TamaTesuryoRuikei = 0;   // commission over all stock lines
  int64_t TamaShohizeiRuikei = 0;
  int64_t TamaKanrihiRuikei = 0;   // management fee + interest
  int64_t TamaZeiRuikei = 0;       // transaction + transfer tax
};

