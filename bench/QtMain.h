#pragma once
// The main of a benchmark that draws with Qt: an offscreen application object
// (unless a platform is chosen), then the benchmarks.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "platform/Memory.h"

#define VELMORA_QT_BENCHMARK_MAIN()                 \
  int main(int argc, char** argv) {                 \
    platform::AllocatorSetUp();                     \
    setenv("QT_QPA_PLATFORM", "offscreen", 0);      \
    QApplication app(argc, argv);                   \
    benchmark::Initialize(&argc, argv);             \
    benchmark::RunSpecifiedBenchmarks();            \
    benchmark::Shutdown();                          \
    return 0;                                       \
  }
