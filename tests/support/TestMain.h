#pragma once
// What every test program's main runs: Google Test with every area's state
// reset before each test (app::ResetAllState, the system clock, the starting
// folder) and the dialog guard.
namespace velmora_test {

// `beforeEach` (may be null) runs at each test's start before the reset: the
// UI programs give back there what a test left the application object holding.
int RunAllTests(int argc, char** argv, void (*beforeEach)() = nullptr);

}  // namespace velmora_test
