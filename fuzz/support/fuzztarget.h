#pragma once

// The two entry points every fuzz target defines (libFuzzer's names). In the
// fuzz build libFuzzer calls them; in the normal build the replay driver does,
// once per kept input.

#include <cstddef>
#include <cstdint>

extern "C" {
// Once, before the first input. Optional: a target without set-up leaves it out.
int LLVMFuzzerInitialize(int *argc, char ***argv);
// One input. Returns 0; a fault crashes or trips a sanitizer.
int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
}

// Stops the run with a message when an invariant of the code under test does
// not hold: libFuzzer keeps the input like any other crash.
#define FUZZ_CHECK(condition, message)                                                  \
    do {                                                                                \
        if (!(condition))                                                               \
            FuzzCheck::fail(__FILE__, __LINE__, #condition, message);                   \
    } while (0)

namespace FuzzCheck {
[[noreturn]] void fail(const char *file, int line, const char *condition, const char *message);
}
