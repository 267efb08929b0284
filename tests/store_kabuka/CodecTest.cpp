/*
 * Checks how a price bar is packed into its 24-byte disk record and unpacked again. The low is
 * stored whole, and open, high and close are stored as 16-bit differences from it, in a unit
 * chosen by the size of the low. A positive difference counts fine units and a negative one counts
 * units ten times as large, up to a cap. The tests cover single values at the band edges, the byte
 * layout, the log line for capped bars, and a sweep that bounds the rounding loss.
 */
#include <cstring>

#include "KabukaTestUtil.h"
#include "store/ListIO.h"

using namespace kabuka_test;

namespace {

// One close price at a given low, with the difference expected on disk and the price expected
// back. The two prices differ where the unit drops digits.
struct CodecCase {
  const char* what;
  int32_t low, price;
  int16_t stored;
  int32_t readBack;
};

// Worked examples and band edges: one field each, encoded from low + D.
const CodecCase kCases[] = {
    {"band 1 fine", 850, 870, 20, 870},
    {"band 1 fine high", 850, 905, 55, 905},
    {"band 1 coarse", 1000, 41234, -4023, 41230},
    {"band 1 switch point stays fine", 1000, 31000, 30000, 31000},
    {"band 1 just above switch", 1000, 31001, -3000, 31000},
    {"band 1 exactly at cap", 100, 100 + 327670, -32767, 100 + 327670},
    {"band 2 fine", 45000, 45678, 67, 45670},
    {"band 2 coarse", 45000, 360000, -3150, 360000},
    {"low 29,999 is band 1", 29999, 29999 + 7, 7, 29999 + 7},
    {"low 30,000 is band 2", 30000, 30000 + 17, 1, 30010},
    {"band 3 fine", 300000, 300000 + 12345, 123, 312300},
    {"band 4 unit multiple", 3000000, 3001000, 1, 3001000},
    {"band 4 coarse", 3000000, 3000000 + 30010000, -3001, 3000000 + 30010000},
    {"band 5 fine", 30000000, 30000000 + 50000, 5, 30050000},
    {"band 5 coarse", 30000000, 30000000 + 300100000, -3001, 330100000},
    {"zero difference", 1234, 1234, 0, 1234},
};

}  // namespace

TEST(KabukaCodec, BandsSwitchPointsAndCapsFollowTheTable) {
  for (const CodecCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // Open and high equal the low, so their differences are 0 and the close alone exercises the
    // band. The close may exceed the high here because each field is encoded by itself.
    KabukaBarRecordType bar = Bar(45000, c.low, c.low, c.low, c.price, 1.5f, 0);
    KabukaDiskRecordType rec{};
    EXPECT_EQ(KabukaRecEncode(bar, rec), 0);
    EXPECT_EQ(rec.CloseDelta, c.stored);
    EXPECT_EQ(rec.OpenDelta, 0);
    KabukaBarRecordType back{};
    KabukaRecDecode(rec, back);
    EXPECT_EQ(back.Close, c.readBack);
    EXPECT_EQ(back.Low, c.low);
  }
}

TEST(KabukaCodec, RecordLayoutIsLittleEndianAtTheFixedOffsets) {
  // The date has two different bytes, which makes the byte order visible. Against the low of 850,
  // the open, high and close differences are 20, 55 and 30.
  KabukaBarRecordType bar = Bar(0x1234, 870, 905, 850, 880, 2500.0f, -10);
  KabukaDiskRecordType rec;
  std::memset(&rec, 0xAB, sizeof rec);  // reserved bytes must be left alone
  KabukaRecEncode(bar, rec);
  const auto* b = reinterpret_cast<const uint8_t*>(&rec);
  EXPECT_EQ(b[0], 0x34);
  EXPECT_EQ(b[1], 0x12);
  EXPECT_EQ(b[2], 20);   // open
  EXPECT_EQ(b[4], 55);   // high
  EXPECT_EQ(b[6], 0xAB);
  EXPECT_EQ(b[7], 0xAB);
  int32_t low;
  std::memcpy(&low, b + 8, 4);
  EXPECT_EQ(low, 850);
  EXPECT_EQ(b[12], 30);  // close
  EXPECT_EQ(b[14], 0xAB);
  float vol;
  std::memcpy(&vol, b + 16, 4);
  EXPECT_EQ(vol, 2500.0f);
  int16_t split;
  std::memcpy(&split, b + 20, 2);
  EXPECT_EQ(split, -10);
  EXPECT_EQ(b[22], 0);     // flag
  EXPECT_EQ(b[23], 0xAB);  // reserved
}

// The line names the stock whose bar is packed, whatever the list position
// stands on (here another stock), by the name the list in hand gives it.
TEST(KabukaCodec, CappedFieldsAreMarkedAndTheBarLoggedOnceUnderTheStockPacked) {
  velmora_test::TempDir dir;
  SetDataFolder(dir.path());
  // The fixed date ends up in the log's file name as 240617.
  platform::SetFixedClock(kabuka_test::Day(2024, 6, 17));
  MeigaraCount = 3;
  MeigaraList[1].Code = 1301;
  MeigaraList[1].Name.Set("潮見");
  MeigaraList[3].Code = 7203;
  MeigaraList[3].Name.Set("ミナト");
  CurMeigaraIndex = 1;  // the list position: another stock
  // Open and high above the cap, close exactly at the cap.
  BarArray[5] = Bar(kabuka_test::Day(2024, 6, 14), 400000, 327771, 100, 100 + 327670, 10);
  EXPECT_TRUE(KabukaRecPack(5, 7203));
  const KabukaDiskRecordType& rec = KabukaDiskRec[0];
  // As a signed number 0x8001 is -32767, the same value a close exactly at the cap gets. The
  // record cannot tell the two apart; the log line can, as it keeps the prices from before
  // capping.
  EXPECT_EQ(uint16_t(rec.OpenDelta), 0x8001);
  EXPECT_EQ(uint16_t(rec.HighDelta), 0x8001);
  EXPECT_EQ(rec.CloseDelta, -32767);
  // Unpacking takes the record just packed from bar 5 and puts it into bar 6, so the original
  // stays available for the second pack below.
  KabukaRecUnpack(6);
  EXPECT_EQ(BarArray[6].Open, 327770);
  EXPECT_EQ(BarArray[6].High, 327770);
  EXPECT_EQ(BarArray[6].Close, 327770);
  // a stock the list in hand does not hold: its code, no name
  EXPECT_TRUE(KabukaRecPack(5, 9432));

  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(DataFolder + "株価ＩＲＥＧ/異常株価240617.csv", lines));
  ASSERT_EQ(lines.size(), 3u);  // two fields capped, one line a bar
  EXPECT_EQ(lines[0], "銘柄コード,銘柄,足,区分,期日,始値,高値,安値,終値");
  EXPECT_EQ(lines[1], "7203,ミナト,Day,上限超過,2024/06/14,400000,327771,100,327770");
  EXPECT_EQ(lines[2], "9432,,Day,上限超過,2024/06/14,400000,327771,100,327770");
  // There is no fixture here to undo the fixed clock, so the test must do it for the ones that
  // follow.
  platform::SetClock(nullptr);
}

TEST(KabukaCodec, RoundTripKeepsExactFieldsAndLosesLessThanTheUnit) {
  const int32_t lows[] = {1, 850, 29999, 30000, 123456, 2999999, 3000000, 29999999, 30000000, 120000000};
  for (int32_t low : lows) {
    for (int32_t d : {0, 1, 9, 11, 999, 30000, 30001, 299999, 300001, 2999999, 3000001, 30000001}) {
      SCOPED_TRACE(std::to_string(low) + "+" + std::to_string(d));
      KabukaBarRecordType bar = Bar(45000, low + d, low + d, low, low + d, 123456.75f, 2000);
      KabukaDiskRecordType rec{};
      const int32_t capped = KabukaRecEncode(bar, rec);
      KabukaBarRecordType back{};
      // Preset to 9 so that the zeros checked below must come from the decoder.
      back.Flag1 = back.Flag2 = 9;
      KabukaRecDecode(rec, back);
      EXPECT_EQ(back.Date, bar.Date);
      EXPECT_EQ(back.Low, low);
      EXPECT_EQ(back.Volume, bar.Volume);
      EXPECT_EQ(back.SplitFactor, 2000);
      EXPECT_EQ(back.Flag1, 0);
      EXPECT_EQ(back.Flag2, 0);
      int64_t fine = low < 30000 ? 1 : low < 300000 ? 10 : low < 3000000 ? 100 : low < 30000000 ? 1000 : 10000;
      if (capped) {
        EXPECT_EQ(back.Close, int64_t(low) + (fine == 10000 ? 327670000 : 327670 * fine));
      } else {
        EXPECT_LE(back.Close, bar.Close);
        // Rounding goes down and loses less than one coarse unit. At low 850 a difference of 30001
        // reads back as 30000, while multiples of the coarse unit come back exact.
        EXPECT_LT(bar.Close - back.Close, 10 * fine);
        if (d % (10 * fine) == 0) {
          EXPECT_EQ(back.Close, bar.Close);
        }
      }
    }
  }
}
