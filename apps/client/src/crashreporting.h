#pragma once

#include <QUrl>

// The client's crash reporter: installed once the main window is shown, with
// the run's log file and the user's mobile number; reports of an earlier crash
// go to the configured crash-report server on installation.

// The configured server ("Config"/"crashReportServer") followed by the fixed upload path.
QUrl crashReportUploadUrl();
void installCrashReporter();
void uninstallCrashReporter();
