#pragma once

#include "atrion_export.h"

#include <QObject>

struct ExceptionPointers;

// The frame's last-chance crash handler for its host. At a fatal fault the
// filter logs the dump's path ("unhandledExceptionFunction:" in the run's log,
// every line queued before it written first), writes a minimal dump of the
// crashing thread into the application folder as
// "<application name>_<seconds since the epoch>.dmp" (owner-only; a later
// crash in the same second replaces it) and ends the process at once with
// kExitStatusBase plus the signal's number, never as a normal end. The frame
// installs nothing itself: a host calls install() once its log is open.
class ATRION_EXPORT ExceptionHandler : public QObject
{
    Q_OBJECT
public:
    // The process ends with this plus the signal, as a shell reports a signal's end.
    static constexpr int kExitStatusBase = 128;

    explicit ExceptionHandler(QObject *parent = nullptr);
    ~ExceptionHandler() override;

    // Takes the dump's place ahead (the filter asks nothing at the crash) and
    // installs the filter through the system layer. GUI thread; again after a
    // change of the application folder or name.
    static void install();
    // The filter. Runs on the crashing thread inside the signal handler (only
    // async-signal-safe calls) and never returns.
    static long unhandledExceptionFunction(ExceptionPointers *info);
};
