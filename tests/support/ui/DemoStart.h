#pragma once
// The road most whole-program window tests start from: the demo data folder
// made by the demo tool and entered, then the title opened in it (the
// first-install question answered はい) and README's first read: F1 株価取得,
// F2 日足株価読込, Esc. Callers register the windows their test needs first.
#include <QString>

#include <string>

#include "ScriptedDialogs.h"

namespace velmora_test {

// The demo folder is made as on 15 December 2026 at 10:00, and the test's
// clock held there: its prices and days, and so every chart drawn from them,
// are the same whatever day the tests run on.
inline constexpr const char* kDemoMoment = "202612151000";
// The moment the demo is made at: kDemoMoment, or for the day sweep
// (`make sweep`, scripts/demo-sweep.sh) the one in VELMORA_DEMO_MOMENT
// (YYYYMMDDHHMM, a real day and time; anything else fails the test).
std::string DemoMoment();
void DemoClockSet();
// The shell command that runs the demo tool into `folder` at that moment.
std::string DemoToolCommand(const std::string& folder);
// The demo folder of the moment into `folder`: the demo tool runs once a
// process (and moment), into a folder of its own, and every test gets a copy
// of what it made, as the tool would make it again.
void DemoFolderMake(const std::string& folder);
// Holds the clock at the demo's moment, puts the demo folder into `folder`
// (DemoFolderMake) and makes it the working folder; `oldDir` gets the
// working folder left, for the test's end.
void DemoFolderEnter(const std::string& folder, QString* oldDir);
// The title opened in the working folder and the day files read; `dialogs`
// answers the first-install question and lets the rest pass.
void DemoTitleRead(ScriptedDialogs& dialogs);
// Pair mode's F8鞘チャート from the title: the spread chart on the basic list.
void DemoSpreadChartOpen();

}  // namespace velmora_test
