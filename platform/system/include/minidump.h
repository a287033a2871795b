#pragma once

// A minimal dump of a process at its crash, written from the fatal-signal
// handler (the stand-in of the system's dump writer): the process's facts,
// the crashing thread's registers and the stack it was running on. Nothing
// else of its memory goes in (no heap, no environment), so what the program
// keeps there (a login token, its settings) never reaches the file.
//
// The file: the magic "TAMSODMP", then streams, each a StreamHeader and its
// bytes, in the order of the Stream values below.

#include "system_export.h"

#include <cstddef>
#include <cstdint>

struct ExceptionPointers;

class SYSTEM_EXPORT MiniDump
{
public:
    static constexpr char kMagic[9] = "TAMSODMP";
    // At most this much of the crashing thread's stack, from its stack pointer up.
    static constexpr size_t kStackBytes = 64 * 1024;

    enum Stream : uint32_t {
        // Facts: the process id, the crashing thread, the signal and where it struck.
        FactsStream = 1,
        // The crashing thread's general registers as the machine names them (RegisterLayout).
        RegistersStream = 2,
        // StackHead, then the stack's bytes from its start address up.
        StackStream = 3,
        // The system's name, release and machine, and the program's path, each ending in a zero.
        SystemStream = 4,
    };

    enum RegisterLayout : uint32_t {
        NoRegisters = 0,
        X86_64Registers = 1,  // the 23 of the signal context's gregs, in its order
        Aarch64Registers = 2, // x0 to x30, sp, pc, pstate
    };

    struct StreamHeader
    {
        uint32_t type;
        uint32_t reserved;
        uint64_t size; // bytes that follow
    };

    struct Facts
    {
        int32_t processId;
        int32_t signalNumber;
        int64_t threadId;
        int32_t signalCode;
        uint32_t registerLayout;
        uint64_t faultAddress;
        uint64_t stackPointer;
        uint64_t instructionPointer;
        int64_t timeSeconds; // since the epoch
    };

    struct StackHead
    {
        uint64_t startAddress;
    };

    // Async-signal-safe. Writes the dump into path: a new file only its owner
    // may read, in place of any file of that name. False when the file cannot
    // be made; what was written stays when the writing stops short.
    static bool writeFile(const char *path, const ExceptionPointers &exception);
    // The same into an open file.
    static bool write(int fd, const ExceptionPointers &exception);
};
