#pragma once

// The last chance of a process that faults: a filter the program installs
// runs on the crashing thread when a fatal signal arrives (the stand-in of the
// unhandled-exception filter), and the process ends at once.

#include "system_export.h"

#include <csignal>

// What the filter learns of the fault.
struct ExceptionPointers
{
    int signalNumber = 0;
    const siginfo_t *signalInfo = nullptr;
    // The crashing thread's registers as the signal found them (a ucontext_t).
    const void *context = nullptr;
    // The kernel's id of the crashing thread.
    long threadId = 0;
};

// Runs inside the signal handler: only async-signal-safe calls.
using UnhandledExceptionFilter = long (*)(ExceptionPointers *exception);

class SYSTEM_EXPORT CrashHandling
{
public:
    // Makes filter the handler of the fatal signals (SIGSEGV, SIGBUS, SIGFPE,
    // SIGILL, SIGABRT, SIGTRAP, SIGSYS) and returns the one before; null puts
    // back the handlers there were before the first filter. The installing thread
    // gets a signal stack of its own unless it has one, so an overflow of its
    // stack is caught too. One filter runs per crash: a fault on another thread
    // meanwhile waits for the process to end, a fault inside the filter ends it
    // at once. A filter that returns hands the signal to the handler before it.
    static UnhandledExceptionFilter setUnhandledExceptionFilter(UnhandledExceptionFilter filter);

    // Async-signal-safe: ends the process with this status now, without
    // unwinding, exit handlers or any other signal handler.
    [[noreturn]] static void exitProcess(int status);
};
