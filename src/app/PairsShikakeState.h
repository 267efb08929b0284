#pragma once
// Process state of the pair entry form, the posting of spread positions and
// the spread conditions window: one struct, one reset, each value keeps its
// name.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/State.h"

struct SayaPairRecordType;
namespace platform {
template <class T>
class Result;  // platform/Status.h (the platform includes the app's state: no include here)
}

// One bar of a pair's spread series in shown order (prices x 100, the close
// spread in the spread unit). Date 0: no bar.
struct SayaKBarType {
  int32_t Date = 0;
  int32_t CloseA = 0, CloseB = 0;
  int64_t SayaClose = 0;
};
// A pair's series for the detections: bars 1..1000 (index 0 unused) and the
// legs' unit shares and units in shown order.
struct SayaKSeriesType {
  std::vector<SayaKBarType> Bars = std::vector<SayaKBarType>(1001);
  int32_t TaniA = 0, TaniB = 0, UnitA = 1, UnitB = 1;
};
// Builds a pair's series; false when it has none, a failure (naming the
// file and why) when what it is built from cannot be read: never taken for a
// pair without a series. Called from several threads at once: it must not
// touch shared state.
using SayaSeriesLoader = std::function<platform::Result<bool>(const SayaPairRecordType& pair, SayaKSeriesType& out)>;

// One row of the spread series as the entry form reads it: the date and the
// legs' opening and closing prices (x 100) in shown order. 0 = none.
struct SayaRowType {
  int32_t Date = 0;
  int32_t OpenA = 0, OpenB = 0, CloseA = 0, CloseB = 0;
};

// The boxes of one leg panel of the entry form, as texts.
struct SayaLegBoxesType {
  std::string Code, Name, Market, Kabuka, Tani, Unit, KabuSu, UnitKingaku, Riron, ShikakeGaku, Kubun;
  std::string KubunButton = "売買区分";
  bool KabukaRed = false;
};

// What the entry form shows: the core fills it, the window draws it.
struct SayaShikakeFaceType {
  int32_t Tab = 0;   // 0 銘柄設定, 1 仕掛, 2 決裁
  int32_t Face = 0;  // 0 the tab face, 1 the spread constants
  SayaLegBoxesType A, B;
  std::string Saya;       // spread box
  std::string Condition;  // 上昇狙い / 下降狙い
  bool ConditionFall = false;
  std::string SayaYear, SayaNbr, NbrButton = "日付";
  std::string KoteiLabel = "否固定", KoteiButton = "データ固定";
  std::string DateLabel, KaijoCaption, SayaLabel;
  std::string SaveCaption = "更新保存", DotenCaption = "仕掛ドテン", TaihiCaption = "一時退避";
  bool IkkatsuShown = false;
  int32_t Picker = 0;    // the trade date picker (day number)
  bool Released = false; // the last command ends with the form released
};

struct PairsShikakeStateType {
  uint8_t SayaShikakeLinked = 0;
  uint8_t ShikakeNewFlag = 0;
  std::string ShikakeRestoreCode, ShikakeRestoreKabuka, ShikakeRestoreUnit, ShikakeRestoreTani;
  uint8_t SayaTabBottom = 0;
  uint8_t SayaTaihiFlag = 0;
  std::string SayaSaveListPath;
  int32_t SayaOtherListIndex = 0;
  // the reversal and the number the posting buttons use
  int32_t SayaDotenNo = 0;
  uint8_t SayaDotenLongDone = 0, SayaDotenShortDone = 0;
  // the conditions window
  std::string SayaPreset1Name;  // name of the method or preset in use
  int32_t KensyutuBarIndex = 0;
  // the list-wide run's summary: collection switch and rows written
  uint8_t SayaSimSyukeiOn = 0;
  int32_t SayaSimSyukeiCount = 0;
  SayaShikakeFaceType Face;
  // The spread series row r (1..1001) of the current pair; unset or false:
  // the row is empty. The spread chart installs it.
  std::function<bool(int32_t row, SayaRowType& out)> SayaRowLink;
  // The correlation of the current pair's legs over rows a..b; unset: 0.
  std::function<double(int32_t a, int32_t b)> SayaSoukanLink;
  // The spread series build the detection runs use (the series loader of
  // the pair mode installs it); unset: no pair has a series.
  SayaSeriesLoader SayaSeriesLoad;
};
inline PairsShikakeStateType PairsShikakeState;
inline const app::StateReset PairsShikakeStateReset{"pairs/Shikake", [] { app::Renew(PairsShikakeState); }, app::AtFolderChange::LetGoAllBut(
    "the links the spread chart installs; the entry form's working copy and list go",
    [] {
      auto row = std::move(PairsShikakeState.SayaRowLink);
      auto soukan = std::move(PairsShikakeState.SayaSoukanLink);
      auto load = std::move(PairsShikakeState.SayaSeriesLoad);
      app::Renew(PairsShikakeState);
      PairsShikakeState.SayaRowLink = std::move(row);
      PairsShikakeState.SayaSoukanLink = std::move(soukan);
      PairsShikakeState.SayaSeriesLoad = std::move(load);
    })};

inline uint8_t& SayaShikakeLinked = PairsShikakeState.SayaShikakeLinked;
inline uint8_t& ShikakeNewFlag = PairsShikakeState.ShikakeNewFlag;
inline uint8_t& SayaTabBottom = PairsShikakeState.SayaTabBottom;
inline uint8_t& SayaTaihiFlag = PairsShikakeState.SayaTaihiFlag;
inline std::string& SayaSaveListPath = PairsShikakeState.SayaSaveListPath;
inline int32_t& SayaOtherListIndex = PairsShikakeState.SayaOtherListIndex;
inline int32_t& SayaDotenNo = PairsShikakeState.SayaDotenNo;
inline uint8_t& SayaDotenLongDone = PairsShikakeState.SayaDotenLongDone;
inline uint8_t& SayaDotenShortDone = PairsShikakeState.SayaDotenShortDone;
inline std::string& SayaPreset1Name = PairsShikakeState.SayaPreset1Name;
inline int32_t& KensyutuBarIndex = PairsShikakeState.KensyutuBarIndex;
inline uint8_t& SayaSimSyukeiOn = PairsShikakeState.SayaSimSyukeiOn;
inline int32_t& SayaSimSyukeiCount = PairsShikakeState.SayaSimSyukeiCount;
inline SayaShikakeFaceType& ShikakeFace = PairsShikakeState.Face;
