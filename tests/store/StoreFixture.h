#pragma once
#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"
#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "store/FormPosIO.h"
#include "store/FreeLineIO.h"
#include "store/GyosekIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"
#include "store/BaibaiIO.h"

// Clears RunFlag after a number of pump calls.
struct StopAfter : platform::EventPump {
  int left;
  explicit StopAfter(int n) : left(n) {}
  void ProcessMessages() override {
    if (--left <= 0) RunFlag = 0;
  }
  bool EscapePressed() override { return false; }
};

// A fresh data folder and reset store state for every test.
class StoreTest : public testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    SetDataFolder(dir.path());
    EXPECT_TRUE(platform::ForceDirectories(SayaFolder));
    EXPECT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
    platform::SetFixedClock(45000);
  }
  void TearDown() override {
    platform::SetClock(nullptr);
    platform::SetEventPump(nullptr);
    platform::FailNextAtomicWriteAfter(-1);
    platform::ResetLookFailures();
    app::ResetAllState();  // closes the files a test left open
  }
  static std::string Bytes(const std::string& path) {
    std::string b;
    EXPECT_TRUE(platform::ReadWholeFile(path, b));
    return b;
  }
  velmora_test::TempDir dir;
};
