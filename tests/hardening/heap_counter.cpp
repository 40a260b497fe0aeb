/*
 * Replaces the global new and delete operators so that the usable size of each block goes through
 * one live total, with a peak and an optional limit beside it. The counters serve the whole
 * process, so a caller measures against a baseline it took earlier.
 */
#include "tests/hardening/heap_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace vellumar::testing {

namespace {

// Counted by what the allocator really hands out, not by what was asked for.
std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};
std::atomic<std::size_t> limit_bytes{0};

void* Allocate(std::size_t size) {
    // malloc(0) may return null, which would pass for running out of memory.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    const std::size_t limit = limit_bytes.load(std::memory_order_relaxed);
    // The block is obtained first because its usable size is known only then; a refused one goes
    // back uncounted.
    if (limit != 0 && live_bytes.load() + malloc_usable_size(block) > limit) {
        std::free(block);
        throw std::bad_alloc();
    }
    const std::size_t live = live_bytes += malloc_usable_size(block);
    std::size_t peak = peak_bytes.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once another thread has stored a higher
    // one.
    while (live > peak && !peak_bytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {}
    return block;
}

void Release(void* block) noexcept {
    if (block == nullptr) return;
    // The size must be read before the block is freed.
    live_bytes -= malloc_usable_size(block);
    std::free(block);
}

}  // namespace

HeapUse CurrentHeapUse() { return {live_bytes.load(), peak_bytes.load()}; }

void ResetHeapPeak() { peak_bytes = live_bytes.load(); }

void LimitHeap(std::size_t limit) { limit_bytes = limit; }

}  // namespace vellumar::testing

void* operator new(std::size_t size) { return vellumar::testing::Allocate(size); }
void* operator new[](std::size_t size) { return vellumar::testing::Allocate(size); }
void operator delete(void* block) noexcept { vellumar::testing::Release(block); }
void operator delete[](void* block) noexcept { vellumar::testing::Release(block); }
void operator delete(void* block, std::size_t) noexcept { vellumar::testing::Release(block); }
void operator delete[](void* block, std::size_t) noexcept { vellumar::testing::Release(block); }
