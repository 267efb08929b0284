// Preloaded into the test programs by ctest (LD_PRELOAD): a flush to the disk
// returns at once, as if the disk had taken the bytes. No test depends on
// what a power cut would leave (the journal's tests cut a save short through
// its own hooks), while the waits for the disk took most of the time of the
// tests that make and read a data folder, and grew with every other program
// writing to the same disk. The program itself is never run with it.
// (No system header: its declarations of these differ in what they may throw.)
extern "C" {
int fsync(int) { return 0; }
int fdatasync(int) { return 0; }
void sync() {}
int syncfs(int) { return 0; }
}
