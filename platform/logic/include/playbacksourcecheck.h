#pragma once

#include "logic_export.h"

#include <QString>

// The one check every player asks before it opens a video: an http(s)
// address with a host, or a local file inside the course download folder
// (DownloadDirectoryManager), links resolved. Anything else (other schemes,
// relative paths, files elsewhere or missing, the folder itself) is refused,
// so no page or stored path can make the player read an arbitrary file or
// reach a device or listener through the engine's other inputs.
class LOGIC_EXPORT PlaybackSourceCheck
{
public:
    enum class Kind {
        Refused,   // not to be played
        Remote,    // an http(s) address
        LocalFile, // a file inside the download folder
    };

    struct Verdict
    {
        Kind kind = Kind::Refused; // refused until proven playable
        // What the player opens: the address as given, or the file's
        // canonical path (links resolved).
        QString location;
        // Why it was refused, for the log: never the address or its query.
        QString reason;

        bool playable() const { return kind != Kind::Refused; }
        bool isLocal() const { return kind == Kind::LocalFile; }
    };

    // Against the download folder the user setting names now.
    static Verdict check(const QString &source);
    // Against the given download folder.
    static Verdict check(const QString &source, const QString &downloadFolder);
};
