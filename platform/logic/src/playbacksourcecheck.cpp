/*
 * Decides whether a named video source may be played and which location stands for it. Blank text
 * and control characters are refused first; then the source is tried as a local path, and only if
 * it is none, as an http or https address. A local file must lie inside the download folder once
 * links are resolved. Refusals carry a reason and leave the other verdict fields at their
 * defaults.
 */
#include "playbacksourcecheck.h"

#include "downloaddirectorymanager.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

PlaybackSourceCheck::Verdict refused(const char *reason)
{
    PlaybackSourceCheck::Verdict verdict;
    verdict.reason = QString::fromLatin1(reason);
    return verdict;
}

// The local path a source names: an absolute path, or a file: URL.
bool localPathOf(const QString &source, QString &path)
{
    // Text containing "://" goes to the URL parser even if it starts like an absolute path.
    if (QDir::isAbsolutePath(source) && !source.contains(QLatin1String("://"))) {
        path = source;
        return true;
    }
    const QUrl url(source, QUrl::StrictMode);
    // A file URL with a host can name another machine's share, so it does not count as local.
    if (url.isValid() && url.isLocalFile() && url.host().isEmpty()) {
        path = url.toLocalFile();
        return QDir::isAbsolutePath(path);
    }
    return false;
}

} // namespace

PlaybackSourceCheck::Verdict PlaybackSourceCheck::check(const QString &source)
{
    return check(source, DownloadDirectoryManager().downloadDirectory());
}

PlaybackSourceCheck::Verdict PlaybackSourceCheck::check(const QString &source, const QString &downloadFolder)
{
    if (source.trimmed().isEmpty())
        return refused("no video named");
    for (const QChar c : source) {
        if (c.category() == QChar::Other_Control)
            return refused("a control character in the name");
    }

    QString path;
    if (localPathOf(source, path)) {
        // QDir would read an empty name as the current directory, so an empty setting stays empty
        // and is refused.
        const QString root = downloadFolder.isEmpty() ? QString() : QDir(downloadFolder).canonicalPath();
        if (root.isEmpty())
            return refused("no download folder");
        const QFileInfo file(path);
        const QString canonical = file.canonicalFilePath();
        if (canonical.isEmpty())
            return refused("no such file");
        // The closing slash stops a mere name prefix from matching: with root /data/dl, the file
        // /data/dl2/a.mp4 is outside.
        const QString inside = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        if (!canonical.startsWith(inside))
            return refused("a file outside the download folder");
        if (!QFileInfo(canonical).isFile())
            return refused("not a file");
        Verdict verdict;
        verdict.kind = Kind::LocalFile;
        // Hands on the resolved path that was checked, not the text that was given.
        verdict.location = canonical;
        return verdict;
    }

    const QUrl url(source, QUrl::StrictMode);
    if (!url.isValid())
        return refused("not an address");
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return refused(url.scheme().isEmpty() ? "a relative path" : "not an http(s) address");
    if (url.host().isEmpty())
        return refused("an address without a host");
    Verdict verdict;
    verdict.kind = Kind::Remote;
    verdict.location = source;
    return verdict;
}
