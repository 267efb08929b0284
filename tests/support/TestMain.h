#pragma once
// What every test program's main runs: Google Test with every area's state
// reset before each test (app::ResetAllState, the system clock, the starting
// folder) and the dialog guard.
namespace velmora_test {

int RunAllTests(int argc, char** argv);

}  // namespace velmora_test
