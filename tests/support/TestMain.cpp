// Main of the core test programs (no application object, no Qt).
#include "TestMain.h"

int main(int argc, char** argv) { return velmora_test::RunAllTests(argc, argv); }
