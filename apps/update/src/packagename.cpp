/*
 * Takes a file name out of a package address and decides from its extension how the package is
 * handled. isAcceptable() builds on kind(), and kind() on extension(), so a new package type needs
 * adding in kind() alone.
 */
#include "packagename.h"

#include <QRegularExpression>
#include <QUrl>

namespace updater {

QString PackageName::fromAddress(const QString &address)
{
    // The path is decoded before it is cut, so an encoded slash separates too: "/a%2Fb.zip" gives
    // "b.zip".
    const QString path = QUrl(address, QUrl::TolerantMode).path(QUrl::FullyDecoded);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString PackageName::extension(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

PackageKind PackageName::kind(const QString &name)
{
    // The comparison is case-sensitive: "a.zip" is an archive, "a.ZIP" is Unknown.
    const QString kind = extension(name);
    if (kind == QLatin1String("rar") || kind == QLatin1String("zip") || kind == QLatin1String("7z"))
        return PackageKind::Archive;
    if (kind == QLatin1String("run"))
        return PackageKind::Installer;
    return PackageKind::Unknown;
}

bool PackageName::isAcceptable(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]{1,200}$"));
    if (name == QLatin1String(".") || name == QLatin1String("..") || !plain.match(name).hasMatch())
        return false;
    // A name that is only its extension (".zip") hides itself; refuse it too.
    return kind(name) != PackageKind::Unknown && !name.startsWith(QLatin1Char('.'));
}

} // namespace updater
