#pragma once
// What every test program's main runs: Google Test with the dialog guard.
namespace velmora_test {

int RunAllTests(int argc, char** argv);

}  // namespace velmora_test
