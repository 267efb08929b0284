#pragma once
// Shared set-up of the settings tests: a data folder of its own, the default
// settings, the bar kind "Day", and helpers that read raw fields of the
// settings record and check which bytes an action changed.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "TempDir.h"
#include "app/AppState.h"
#include "app/State.h"
#include "book/TamaBookFile.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "platform/Clock.h"
#include "settings/TeisuSetCore.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"

namespace settings_test {

// The record as bytes.
inline std::string RecordBytes() { return std::string(reinterpret_cast<const char*>(&TeisuRec), TeisuRecordSize); }

inline uint32_t Field(int offset, int size) {
  uint32_t v = 0;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&TeisuRec) + offset, size);
  return v;
}

inline void PutField(int offset, int size, uint32_t v) {
  std::memcpy(reinterpret_cast<uint8_t*>(&TeisuRec) + offset, &v, size);
}

// Runs `act` and checks that it changed nothing in the record outside the
// bits `mask` of the field at `offset` (`size` bytes), and that those bits
// now hold `value`. Returns a description of what went wrong ("" when fine).
inline std::string Writes(const std::function<void()>& act, int offset, int size, uint32_t mask, uint32_t value) {
  const std::string before = RecordBytes();
  const uint32_t old = Field(offset, size);
  act();
  const std::string after = RecordBytes();
  for (size_t i = 0; i < TeisuRecordSize; ++i) {
    if (static_cast<int>(i) >= offset && static_cast<int>(i) < offset + size) continue;
    if (before[i] != after[i]) return "byte " + std::to_string(i) + " changed as well";
  }
  const uint32_t now = Field(offset, size);
  if ((now & ~mask) != (old & ~mask)) return "bits outside the mask changed at " + std::to_string(offset);
  if ((now & mask) != value)
    return "field " + std::to_string(offset) + " holds " + std::to_string(now & mask) + ", expected " +
           std::to_string(value);
  return "";
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataFolder(dir_.path());
    TeisuDefaultSet();
    platform::SetFixedClock(45210, 10, 0);  // 2023-10-11
  }
  void TearDown() override {
    QApplication::processEvents();
    platform::SetClock(nullptr);
  }
  velmora_test::TempDir dir_;
};

}  // namespace settings_test
