#pragma once

#include <utility>

// Counts the heap allocations of the whole test process (every thread) between a start and a
// stop, so a window of calls can be checked for allocating nothing. operator new ends in
// malloc, so C++ allocations are counted as well. Calling StartCountingAllocations is what
// links the counter into a test executable.

// Sets the count to 0 and counts from now on.
void StartCountingAllocations();
// Stops counting; the allocations since the last start.
long StopCountingAllocations();

template <typename Action> long AllocationsOf(Action &&action)
{
    StartCountingAllocations();
    std::forward<Action>(action)();
    return StopCountingAllocations();
}
