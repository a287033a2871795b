#pragma once

// What every fuzz target shares: the process set-up (its own folder with
// writes confined to it, the headless environment of the tests, Qt's
// application object, no network beyond this machine) and the end of one
// input (what it queued runs before the next input starts).

class QCoreApplication;

namespace FuzzApp {

enum class Kind {
    Core,      // QCoreApplication
    Widgets,   // QApplication
    WebViews,  // QApplication with what the embedded browser needs first
};

// Once, from LLVMFuzzerInitialize. Log lines of the product go nowhere (a
// fatal one still aborts), so a run prints only libFuzzer's own lines.
void start(const char *target, Kind kind);

// Delivers what the input posted: queued calls, deferred deletions and timers
// that are due. Nothing waits.
void settle();

} // namespace FuzzApp
