/*
 * Lets a test press one chart key and see what came of it. Spies puts recording handlers under the
 * navigator's keys, and each handler appends a line to calls, so a call to another part shows up
 * as text. KeyTest starts from a three-stock list with 7203 in the middle and a drawn daily chart,
 * and Press sends the key through ChartKeyCommand. Register the handlers a test needs before
 * Press, so that the command can reach them.
 */
#pragma once
// The chart of ChartFixture with its master list on disk and stand-ins for
// the windows and commands of other parts: each records that it was called,
// so that a key's effect can be seen whether it lands in the chart or in a
// part the chart calls by name.
#include <cstring>
#include <string>
#include <vector>

#include "ChartFixture.h"
#include "chart/ChartSubject.h"
#include "chart/ChartKey.h"
#include "app/Navigator.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"

namespace chart_test {

class Spies {
 public:
  std::vector<std::string> calls;
  // Read when the key runs, not when All registers the handler, so a test may change it in
  // between.
  bool prefixHandles = true;

  void Void(nav::Key<void()> key) {
    const std::string n = key.name;
    nav::Register(key, [this, n] { calls.push_back(n); });
  }
  void Maker(nav::Key<bool()> key, bool found = true) {
    const std::string n = key.name;
    // Here the answer is copied at registering; true reports a list as made although the handler
    // leaves MeigaraList as it was.
    nav::Register(key, [this, n, found] {
      calls.push_back(n);
      return found;
    });
  }
  void All() {
    for (nav::Key<void()> n : {nav::GyosekiHyojiOpen, nav::SayaChartADisp, nav::SayaChartBDisp, nav::SayaChartABDisp, nav::KabukaGrillDisp,
                          nav::KeyRefWindowToggle, nav::HoldingCycle, nav::SayaChartListOpen, nav::SayaPrevDisp,
                          nav::SayaNextDisp, nav::SayaHoukouToggle, nav::SayaChartReload, nav::SayaChartDraw, nav::SayaPairDel,
                          nav::SayaShikakeOpen, nav::SayaListDisp, nav::SayaKariDel, nav::SayaMemoOpen, nav::SayaChartEscReturn,
                          nav::OrderDisp, nav::TeisuSetForm, nav::ChartLineFormRelease, nav::MeigaraTextoutIn,
                          nav::SayaLegSimRecordOpen, nav::GamenInsatu, nav::ChartPrintSetteiOpen, nav::SayaChartPrint})
      Void(n);
    for (nav::Key<bool()> n : {nav::UpMeigaraListMake, nav::DownMeigaraListMake, nav::KaiSantenChargeListMake, nav::GoukakuListMake,
                          nav::ZouekiListMake, nav::YukouListMake, nav::KakoSyoyuListMake, nav::OrderMeigaraListMake,
                          nav::KariokiListMake, nav::QvzSignalListFilter, nav::KatsudouListMake, nav::TaisyakuListMake})
      Maker(n);
    nav::Register(nav::KeyPrefixKey, [this](int key, uint8_t shift) {
      calls.push_back("KeyPrefixKey " + std::to_string(key) + " " + std::to_string(shift));
      return prefixHandles;
    });
    nav::Register(nav::NumberKeyCommand, [this](int key, uint8_t shift, int32_t code) {
      calls.push_back("NumberKeyCommand " + std::to_string(key) + " " + std::to_string(shift) + " " + std::to_string(code));
    });
    nav::Register(nav::SikakeFormDisp,
                  [this](const std::string& c) { calls.push_back("SikakeFormDisp " + c); });
    nav::Register(nav::SayaABHanten,
                  [this](int32_t n) { calls.push_back("SayaABHanten " + std::to_string(n)); });
    nav::Register(nav::SayaListMove,
                  [this](const std::string& p) { calls.push_back("SayaListMove " + p); });
    nav::Register(nav::MemoFormOpen,
                  [this](const std::string& file, const std::string&) { calls.push_back("MemoFormOpen " + file); });
  }
  // Compares the whole entry, arguments included: after key 46 without modifiers "KeyPrefixKey 46
  // 0" is found, but "KeyPrefixKey" is not.
  bool Called(const std::string& name) const {
    for (const auto& c : calls)
      if (c == name) return true;
    return false;
  }
};

class KeyTest : public ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    MeigaraCount = 3;
    // Entry 1 is the pattern for the others, so the base SetUp has to run first; the codes become
    // 7202, 7203 and 7204.
    for (int32_t i = 1; i <= 3; ++i) {
      MeigaraList[i] = MeigaraList[1];
      MeigaraList[i].Code = static_cast<uint16_t>(7201 + i);
      MeigaraList[i].Slot = static_cast<uint16_t>(i);
      MeigaraList[i].RecNo = static_cast<uint16_t>(i);
    }
    MeigaraList[4] = MeigaraRecordType{};
    MeigaraList[4].Code = 9999;
    EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
    EXPECT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
    // Index, codes and the chart's subject must name the same stock: entry 2 is 7203.
    CurMeigaraIndex = 2;
    CurMeigaraCode = 7203;
    PrevMeigaraCode = 7203;
    ChartSubject.Stock.FillStock(7203, 2);  // the chart's records are 7203's, as its load leaves them
    TeisuRec.GraphType = 1;
    TeisuRec.RosokuFlags = 1;
    ValidBarCount = 1000;
    // No real waiting: the milliseconds add up in waited, which SetUp does not set back to zero.
    ChartKeyState.KeyWait = [this](int ms) { waited += ms; };
    // Drawn last, so that the drawing sees the list, stock and flags set above.
    DrawDaily(242);
  }
  void Press(int key, uint8_t shift = 0) { ChartKeyCommand(key, shift); }
  void Stock7203() {
    MakeStock();
    PrevMeigaraCode = 7203;
    CurMeigaraIndex = 2;
    ChartSubject.Stock.FillStock(7203, 2);
  }

  Spies spies;
  int waited = 0;
};

}  // namespace chart_test
