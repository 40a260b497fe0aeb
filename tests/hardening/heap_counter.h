#pragma once

#include <cstddef>

namespace vellumar::testing {

// Bytes held through operator new by the whole program, counted by the
// replacement operators in heap_counter.cpp (linked only into the program that
// measures).
struct HeapUse {
    std::size_t live;
    std::size_t peak;
};

HeapUse CurrentHeapUse();
// Starts a new peak from what is live now.
void ResetHeapPeak();
// From now on an allocation that would take the live bytes above limit fails
// with std::bad_alloc, as when the system runs out; 0 lifts the limit.
void LimitHeap(std::size_t limit);

}  // namespace vellumar::testing
