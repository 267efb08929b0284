// The demo generator of `make run` (tools/velmora_demo.cpp), built into the
// test so that it writes the demo data of a fixed day: the tool takes "today"
// from the clock, which the test sets.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

#define main GoldenDemoToolMain
#include "../../tools/velmora_demo.cpp"
#undef main

namespace golden {

int DemoMake(const std::string& folder) {
  std::string arg0 = "velmora_demo", arg1 = folder;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  return GoldenDemoToolMain(2, argv);
}

}  // namespace golden
