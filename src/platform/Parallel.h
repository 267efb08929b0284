#pragma once
// The runs on oneTBB's worker threads. oneTBB ends the process (it cannot
// report it) when the system refuses it a worker thread. So, before a run
// hands work to oneTBB, the threads it may start are asked of the system
// first; when they are not given, oneTBB is kept to the calling thread for
// the rest of the process: every run then goes on there, stock after stock,
// with the same results, only slower.
//
// Every function that calls into oneTBB calls ParallelReady() first.
namespace platform {

void ParallelReady();
// True once oneTBB has been kept to the calling thread.
bool ParallelSerial();

}  // namespace platform
