#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void *, size_t), void (*freeHook)(const volatile void *));
#else
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void __libc_free(void *pointer);
}
#endif

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void noteAllocation()
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
}

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer owns malloc, and a process that replaces it fails at start-up; the
// sanitizer's allocator hook sees every allocation instead.
void sanitizerMallocHook(const volatile void *, size_t)
{
    noteAllocation();
}

void sanitizerFreeHook(const volatile void *) {}

void installCounter()
{
    // Installed once, on first use: a second install would count every allocation twice.
    [[maybe_unused]] static const int installedHooks =
        __sanitizer_install_malloc_and_free_hooks(sanitizerMallocHook, sanitizerFreeHook);
}
#else
// The replacements of malloc below are in place as soon as this file is linked.
void installCounter() {}
#endif

} // namespace

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void *malloc(size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}

void *realloc(void *pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc(pointer, size);
}

void free(void *pointer)
{
    __libc_free(pointer);
}
}
#endif

void StartCountingAllocations()
{
    installCounter();
    allocations = 0;
    counting = true;
}

long StopCountingAllocations()
{
    counting = false;
    return allocations.load();
}
