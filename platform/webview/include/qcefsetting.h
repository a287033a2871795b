#pragma once

#include "webview_export.h"

#include <QString>

#include <functional>

// Process-wide browser settings. Set them before the first QCefView is built:
// the shared browser profile reads them once, when it is first used.
class WEBVIEW_EXPORT QCefSetting
{
public:
    // User agent of every page; empty keeps the engine's own.
    static void setUserAgent(const QString &userAgent);
    static QString userAgent();

    // Folder for the HTTP cache and persistent storage (cookies, local
    // storage); empty keeps everything in memory for the run.
    static void setCachePath(const QString &path);
    static QString cachePath();

    // File that receives the browser's log lines (load results, refused
    // queries, downloads, page console messages above info level), with
    // addresses cut before their query and secrets masked as the run's log
    // masks them; empty writes none. It may change at any time: the lines
    // logged before are in the previous file when this returns. From 10 MiB
    // on the file is moved aside to "<name>.1.log" and begun anew.
    static void setLogfile(const QString &path);
    static QString logfile();

    // Folder where downloads are written until their handler gives the final
    // path; empty uses a private temporary folder, removed at exit and, when
    // its process was killed, by the next process's first download.
    static void setDownloadStagingPath(const QString &path);
    static QString downloadStagingPath();
    // Test hook: called on the GUI thread as a finished download moves into its
    // place, its bytes on the disk: "moving" before the move, and "copied" when
    // the place is on another file system and the copy is written but not yet
    // under its name. Empty (the default) calls nothing.
    static void setDownloadMoveHookForTest(std::function<void(const char *step)> hook);

    // The engine reports only success or failure of a load. To give the HTTP
    // status of an http(s) page, and the network error of a failed one, the
    // layer asks the server once more after the load (HEAD, then a GET cut
    // after its headers for servers that refuse HEAD), with the page's
    // cookies and user agent; the end notification waits for that answer
    // (at most 10 s). Switched off, a successful load reports 200 and a
    // failed http(s) load -2.
    static void setHttpStatusProbeEnabled(bool enabled);
    static bool httpStatusProbeEnabled();
};
