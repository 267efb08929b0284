#pragma once
// The comb sort shared by the stores and lists. The gap starts at the length
// of the range and shrinks by 3/4 before each pass (9 and 10 become 11, 0
// becomes 1); passes repeat until a pass with gap 1 swaps nothing. Elements
// move as a whole through the caller's swap slot.
namespace store {

// Sorts items[a..b]; outOfOrder(earlier, later) is true when the two must swap.
template <class Array, class T, class OutOfOrder>
void CombSort(Array& items, int a, int b, T& swapSlot, OutOfOrder outOfOrder) {
  if (b <= a) return;
  int gap = b - a + 1;
  bool swapped;
  do {
    gap = gap * 3 / 4;
    if (gap == 9 || gap == 10) gap = 11;
    if (gap == 0) gap = 1;
    swapped = false;
    for (int j = a; j + gap <= b; ++j) {
      if (outOfOrder(items[j], items[j + gap])) {
        swapSlot = items[j];
        items[j] = items[j + gap];
        items[j + gap] = swapSlot;
        swapped = true;
      }
    }
  } while (gap > 1 || swapped);
}

}  // namespace store
