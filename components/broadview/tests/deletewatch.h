#pragma once

// Whether one object was freed: the program's operator delete (which the
// libraries' deletes reach too) notes the free of the watched address and
// stops watching it, so a later object at that address does not count (a
// second free of the same object the C library stops at once). One per test
// program (the operators are defined here).

#include <atomic>
#include <cstdlib>
#include <new>

namespace DeleteWatch {

inline std::atomic<const void *> &watched()
{
    static std::atomic<const void *> address{nullptr};
    return address;
}

inline std::atomic<int> &frees()
{
    static std::atomic<int> count{0};
    return count;
}

// Watches address from now on, none freed yet.
inline void watch(const void *address)
{
    frees() = 0;
    watched() = address;
}

inline int freed()
{
    return frees();
}

inline void note(const void *address)
{
    const void *expected = address;
    if (address && watched().compare_exchange_strong(expected, nullptr))
        ++frees();
}

} // namespace DeleteWatch

void *operator new(std::size_t size)
{
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void *memory) noexcept
{
    DeleteWatch::note(memory);
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    DeleteWatch::note(memory);
    std::free(memory);
}
