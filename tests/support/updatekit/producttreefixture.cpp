/*
 * Builds a product folder on disk and reads it back, so a test can compare the tree before and
 * after an update. create() writes the launcher's files and the configuration, then ends with
 * addVersion(), which a test may call again for further versions. Both work from m_version and
 * m_product, so create() goes first. A step that fails gives false and leaves what was written so
 * far.
 */
#include "producttreefixture.h"

#include "updatetestfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using UpdateTestFiles::writeFile;

namespace {

bool copyProgram(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite, so an older copy has to go first.
    QFile::remove(to);
    return QFile::copy(from, to)
           && QFile::setPermissions(to, QFile::permissions(to) | QFile::ExeOwner | QFile::ReadOwner);
}

} // namespace

bool ProductTreeFixture::create(const QString &version, const Programs &programs, const QString &publicKey,
                                const QString &caFile)
{
    if (!m_dir.isValid())
        return false;
    // updaterDir() and configuration() build their paths from m_version, so it is set before
    // either is used.
    m_version = version;
    m_product = programs.product;
    // mkpath makes the product and version folders on the way to temp/.
    if (!QDir().mkpath(updaterDir()))
        return false;
    for (int i = 0; i < programs.launcherFiles.size(); ++i) {
        const QString from = programs.launcherFiles.at(i);
        const QString name = i == 0 ? QStringLiteral("Launcher") : QFileInfo(from).fileName();
        if (!copyProgram(from, root() + QLatin1Char('/') + name))
            return false;
    }
    if (!writeFile(root() + QStringLiteral("/config.ini"),
                   QStringLiteral("[version]\npath=%1/\nversion=%2\nname=Tamsodesk\n").arg(root(), version).toUtf8()))
        return false;
    QJsonObject config{{QStringLiteral("serverDomain"), QStringLiteral("https://127.0.0.1/")}};
    if (!publicKey.isEmpty())
        config.insert(QStringLiteral("updatePublicKey"), publicKey);
    if (!caFile.isEmpty())
        config.insert(QStringLiteral("updateCaFile"), caFile);
    if (!writeFile(configuration(), QJsonDocument(QJsonObject{{QStringLiteral("Config"), config}}).toJson()))
        return false;
    return addVersion(version);
}

// Without a product program the version folder still gets its config.ini.
bool ProductTreeFixture::addVersion(const QString &version)
{
    const QString program = versionDir(version) + QStringLiteral("/Tamsodesk");
    return QDir().mkpath(versionDir(version)) && (m_product.isEmpty() || copyProgram(m_product, program))
           && writeFile(versionDir(version) + QStringLiteral("/config/config.ini"),
                        QStringLiteral("[AppInfo]\nversion=%1\n").arg(version).toUtf8());
}

QString ProductTreeFixture::launcherVersion() const
{
    QFile file(root() + QStringLiteral("/config.ini"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The first such line counts: "version=1.2.0" loses its 8 leading characters and gives
        // "1.2.0".
        if (line.startsWith("version="))
            return QString::fromUtf8(line.mid(8).trimmed());
    }
    return QString();
}

QMap<QString, QByteArray> ProductTreeFixture::snapshot() const
{
    QMap<QString, QByteArray> entries;
    const QDir base(root());
    QDirIterator it(root(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The slash keeps a neighbour such as "temp2" in the snapshot.
        if (path == updaterDir() || path.startsWith(updaterDir() + QLatin1Char('/')))
            continue;
        const QFileInfo info = it.fileInfo();
        QByteArray value;
        // Links are looked at first, because isDir() follows a link and would report one to a
        // folder as a folder.
        if (info.isSymLink()) {
            value = "link:" + QFile::encodeName(info.symLinkTarget());
        } else if (info.isDir()) {
            value = "folder";
        } else {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            // The permissions are part of the value, so a lost execute bit shows up as a
            // difference.
            value = "file:" + QByteArray::number(int(info.permissions()), 16) + ':' + file.readAll();
        }
        entries.insert(base.relativeFilePath(path), value);
    }
    return entries;
}
