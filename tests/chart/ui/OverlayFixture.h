#pragma once
// The overlay tests' set-up: the generated stock (7203) and the market index
// (1001) in price files of every bar kind, so that the five-month line and
// the ratiocator read them; settings with every overlay on, each drawn in a
// colour of its own; and probes that a line's pixels lie where its values map.
#include <string>
#include <vector>

#include "ChartFixture.h"
#include "chart/ChartOverlay.h"
#include "chart/ChartStops.h"
#include "platform/Files.h"

namespace chart_test {

// Colours no other part of the chart uses.
namespace ink {
constexpr platform::Color Mva[7] = {0, 0x0050A0, 0x00A050, 0x5000A0, 0xA05000, 0x50A000, 0xA00050};
constexpr platform::Color Boll[5] = {0x206080, 0x208060, 0x602080, 0x806020, 0x608020};
constexpr platform::Color Aux[4] = {0x404080, 0x408040, 0x804040, 0x408080};
constexpr platform::Color VolAv = 0x808040, Parabolic = 0x804080;
constexpr platform::Color ChandelierBuy = 0x2080C0, ChandelierSell = 0xC08020;
constexpr platform::Color SafeBuy = 0x20C080, SafeSell = 0xC02080;
}  // namespace ink

struct Probe {
  int32_t x, y;
};

class OverlayTest : public ChartTest {
 protected:
  static constexpr int32_t kCode = 7203, kIndex = 1001;

  void SetUp() override {
    ChartTest::SetUp();
    for (AshiType k : {AshiType::Day, AshiType::Week, AshiType::Month, AshiType::Year}) {
      const int32_t m = k == AshiType::Year ? 100 : 1000;
      MakeStock(m, 900, 5, k);
      WriteRing(k, kIndex, 1);
      MakeStock(m, 2500, 7, k);
      WriteRing(k, kCode, 1);
    }
    Load(AshiType::Day);
  }

  // The bars of the array as stock `code`'s ring of `kind` (bar i at ring position i).
  void WriteRing(AshiType kind, int32_t code, int32_t slot) {
    const int32_t m = kind == AshiType::Year ? 100 : 1000;
    platform::RecordFile f(KabukaRecordSize);
    ASSERT_TRUE(f.OpenOrCreate(DataFolder + KabukaFileName(kind, code / 1000)));
    const int64_t base = int64_t(slot - 1) * (m + 1) + 2;
    std::vector<KabukaDiskRecordType> recs(m);
    for (int32_t i = 1; i <= m; ++i) KabukaRecEncode(BarArray[i], recs[i - 1]);
    ASSERT_TRUE(f.WriteMany(base + 1, recs.data(), m));  // one write: one commit
  }

  // The stock's bars of a kind, loaded as the chart loads them.
  void Load(AshiType kind) {
    CurAshi = kind;
    PrevAshi = kind;
    EXPECT_TRUE(KabukaLoad(kCode, 1, 1000, 1000));
  }

  // Every overlay of the price area on, thin lines, own colours.
  void AllOverlaysOn() {
    auto& t = TeisuRec;
    for (auto& f : t.OverlayFlags) f = 2 | 4 | 8 | 0x10 | 0x20 | 0x40;
    for (auto& f : t.TenSokoHanten) f = 1;
    for (auto& f : t.PanelFlagsA) f |= 0x40;  // the %b / MFI pane
    for (auto& p : t.BollingerAuxPct) p = 20;
    t.ZenGamenFlags |= 1;
    t.MvaFlagsDay = t.MvaFlagsWeek = t.MvaFlagsMonth = 0x3F;
    // six lines of their own periods; the bands apart from every average
    for (int k = 0; k < 3; ++k) {
      t.MvaUltraShort[k] = 3;
      t.MvaUltraLong[k] = 150;
      if (t.Ashi[k].MvaSuper == 0) t.Ashi[k].MvaSuper = 100;
      t.BollingerPeriod[k] = 45;
    }
    t.Ashi[TeisuMonth].OscFlags |= 0x40;  // the yearly line
    t.RosokuFlags = 1 | 0x10;
    t.HighLowFlags = 1 | 2;
    t.BaiBaiLineFlags |= 0x20;
    t.BollingerFlags = 31;
    MeigaraList[1].Val98 = 2;  // the stock's own channel width, 2 %
    t.SystemLineFlags |= 16 | 32 | 64;
    t.VolAvFlags = 7;
    t.SantenSignDisp = 1;
    // signs at the deviations a random walk makes
    t.SantenBuyKairi1 = -2;
    t.SantenBuyKairi2 = -4;
    t.SantenSellKairi1 = 2;
    t.SantenSellKairi2 = 4;
    t.LineBoldFlags = 0;
    t.GraphType = 1;  // a linear scale spreads the lines over the price area
    t.FiveMonthBold = 0;
    t.ClrMvaUltraShortUp = t.ClrMvaUltraShortDown = ink::Mva[1];
    for (int k = 0; k < 4; ++k) t.ClrMvaUp[k] = t.ClrMvaDown[k] = ink::Mva[k + 2];
    t.ClrMvaUltraLongUp = t.ClrMvaUltraLongDown = ink::Mva[6];
    for (int k = 0; k < 5; ++k) t.ClrBollinger[k] = ink::Boll[k];
    for (int k = 0; k < 4; ++k) t.ClrBollingerHojyo[k] = ink::Aux[k];
    t.ClrVolAv = ink::VolAv;
    t.ClrParabolic = ink::Parabolic;
    t.ClrChandelier[0] = ink::ChandelierBuy;
    t.ClrChandelier[1] = ink::ChandelierSell;
    t.ClrSafetyZone[0] = ink::SafeBuy;
    t.ClrSafetyZone[1] = ink::SafeSell;
  }

  // Draws the chart of the loaded kind with `bars` bars ending at the newest.
  void Draw(int32_t bars) {
    DisplayPreset = 0;
    DisplayPresetApply();
    VisibleBarCount = bars;
    ViewLastBar = CurAshi == AshiType::Year ? 100 : 1000;
    ChartOpen();
    ASSERT_EQ(ChartDrawDone, 1);
  }

  // Pixels of colour c on row y across the chart area, right of the labels.
  int RowShare(int32_t y, platform::Color c) const {
    return Count(ChartLeft + 110, y, ChartRight, y + 1, c) * 100 / (ChartRight - ChartLeft - 110);
  }
  // Whether colour c is within r pixels of (x, y).
  bool Near(int32_t x, int32_t y, platform::Color c, int32_t r = 1) const {
    return Count(x - r, y - r, x + r + 1, y + r + 1, c) > 0;
  }
  bool OnCanvas(const Probe& p) const { return p.x >= ChartLeft && p.x < ChartRight && p.y >= 0 && p.y < 1000; }

  // A polyline through points (one per bar, in x order): nearly every point
  // has the colour within a pixel; with `own` set, no pixel of the colour in a
  // point's column lies beyond the two segments that meet there.
  void ExpectPolyline(const std::string& what, const std::vector<Probe>& pts, platform::Color c, bool own,
                      size_t atLeast = 10) {
    ExpectPolylineHits(what, pts, c, own, atLeast, hitPercent);
  }
  // Share of points that must show the colour: lines drawn later cover some
  // points of the earlier ones when every overlay is on.
  int hitPercent = 90;
  void ExpectPolylineHits(const std::string& what, const std::vector<Probe>& pts, platform::Color c, bool own,
                          size_t atLeast, int percent) {
    SCOPED_TRACE(what);
    size_t n = 0, hits = 0, strays = 0;
    for (size_t k = 1; k + 1 < pts.size(); ++k) {
      const Probe& p = pts[k];
      if (!OnCanvas(p) || !OnCanvas(pts[k - 1]) || !OnCanvas(pts[k + 1])) continue;
      ++n;
      if (Near(p.x, p.y, c)) ++hits;
      // the columns left of the panes' labels
      if (own && p.x >= ChartLeft + 110) {
        const int32_t lo = std::min({pts[k - 1].y, p.y, pts[k + 1].y}) - 2;
        const int32_t hi = std::max({pts[k - 1].y, p.y, pts[k + 1].y}) + 2;
        strays += Count(p.x, 0, p.x + 1, lo, c) + Count(p.x, hi + 1, p.x + 1, 1000, c);
      }
    }
    EXPECT_GE(n, atLeast);
    EXPECT_GE(hits * 100, n * percent) << hits << " of " << n;
    EXPECT_EQ(strays, 0u);
  }
};

}  // namespace chart_test
