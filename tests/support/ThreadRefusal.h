#pragma once
// Threads refused by the system, as when a process is at its limit: while
// refusing, every thread a test program (or a library in it) starts fails
// with EAGAIN. Linked into a test program only where a test uses it.
namespace velmora_test {

void RefuseThreads(bool refuse);
// Refuses only the nth thread start counted from this call (1: the next),
// as when the system reaches its limit at that moment; 0 turns it off.
void RefuseThreadNumber(int n);
// Threads refused since the program started.
int RefusedThreads();

}  // namespace velmora_test
