/*
 * Reads, writes and deletes text files and single ini entries, reporting failures through an error
 * string. Each operation first rejects a blank path, then resolves a relative one against the
 * application folder. The writing operations also create the missing parent folders before they
 * open anything. No state is kept between calls, so every call opens and closes its own file.
 */
#include "filemanager.h"

#include "path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

namespace {

bool makeParent(const QString &path, QString &error)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (QDir().mkpath(parent))
        return true;
    error = QStringLiteral("cannot create folder %1").arg(parent);
    return false;
}

bool checkPath(const QString &path, QString &error)
{
    // Blank means empty or only whitespace. The path itself is not trimmed, so spaces around a
    // real name stay part of it.
    if (path.trimmed().isEmpty()) {
        error = QStringLiteral("no file given");
        return false;
    }
    return true;
}

} // namespace

FileManager &FileManager::Instance()
{
    static FileManager instance;
    return instance;
}

FileManager *FileManager::getInstance()
{
    return &Instance();
}

QString FileManager::resolve(const QString &path)
{
    // An absolute path is only tidied. A relative one such as "logs/../a.txt" becomes
    // "<appDir>/a.txt", whatever the working directory is. An empty path stays empty instead of
    // turning into the application folder.
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    return QDir::cleanPath(PATH::Instance().appDir() + QLatin1Char('/') + path);
}

bool FileManager::openFile(const QString &path, QString &error)
{
    if (!checkPath(path, error))
        return false;
    const QString file = resolve(path);
    if (!QFileInfo::exists(file) && !makeParent(file, error))
        return false;
    QFile f(file);
    // ReadWrite creates a missing file and leaves the content of an existing one alone, so success
    // means that the file exists and can be both read and written.
    if (!f.open(QIODevice::ReadWrite)) {
        error = f.errorString();
        return false;
    }
    return true;
}

bool FileManager::readFile(const QString &path, QString &content, QString &error)
{
    if (!checkPath(path, error))
        return false;
    QFile f(resolve(path));
    // Checked ahead of open() to give a missing file its own message, with the path as the caller
    // wrote it.
    if (!f.exists()) {
        error = QStringLiteral("file not found: %1").arg(path);
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return false;
    }
    content = QString::fromUtf8(f.readAll());
    return true;
}

long FileManager::writeFile(const QString &path, const QString &content, QString &error)
{
    if (!checkPath(path, error))
        return 0;
    const QString file = resolve(path);
    if (!makeParent(file, error))
        return 0;
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a write that fails
    // halfway leaves the old content whole.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
        error = f.errorString();
        return 0;
    }
    const QByteArray bytes = content.toUtf8();
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        error = f.errorString();
        return 0;
    }
    // Zero is the failure value, so writing empty content reports 1. Otherwise the count is in
    // UTF-8 bytes, not characters: "é" reports 2.
    return qMax<long>(1, static_cast<long>(bytes.size()));
}

long FileManager::appendFile(const QString &path, const QString &content, QString &error)
{
    if (!checkPath(path, error))
        return 0;
    const QString file = resolve(path);
    if (!makeParent(file, error))
        return 0;
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error = f.errorString();
        return 0;
    }
    const QByteArray bytes = content.toUtf8();
    // QFile buffers its writes; flush() makes an error such as a full disk show up here, while it
    // can still be reported.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        error = f.errorString();
        return 0;
    }
    return qMax<long>(1, static_cast<long>(bytes.size()));
}

bool FileManager::deleteFile(const QString &path, QString &error)
{
    if (!checkPath(path, error))
        return false;
    const QString file = resolve(path);
    const QFileInfo info(file);
    // exists() follows links, so a link whose target is gone looks missing; the isSymLink() test
    // lets such a link be deleted too.
    if (!info.exists() && !info.isSymLink()) {
        error = QStringLiteral("file not found: %1").arg(path);
        return false;
    }
    // A real folder is refused, but a link to a folder passes, and remove() then takes away the
    // link and not the folder.
    if (info.isDir() && !info.isSymLink()) {
        error = QStringLiteral("not a file: %1").arg(path);
        return false;
    }
    QFile f(file);
    if (!f.remove()) {
        error = f.errorString();
        return false;
    }
    return true;
}

bool FileManager::existFile(const QString &path)
{
    // True for regular files and links to them; a folder gives false.
    return !path.trimmed().isEmpty() && QFileInfo(resolve(path)).isFile();
}

bool FileManager::readINI(const QString &iniPath, const QString &key, QString &value, QString &error)
{
    if (!checkPath(iniPath, error))
        return false;
    const QString file = resolve(iniPath);
    // QSettings treats a missing file as an empty one, so without this test the caller would be
    // told that the key is missing.
    if (!QFileInfo(file).isFile()) {
        error = QStringLiteral("file not found: %1").arg(iniPath);
        return false;
    }
    QSettings ini(file, QSettings::IniFormat);
    // Has to come before the first access to a value, or non-ASCII text would be decoded with the
    // default codec.
    ini.setIniCodec("UTF-8");
    if (ini.status() != QSettings::NoError) {
        error = QStringLiteral("cannot read %1").arg(iniPath);
        return false;
    }
    // Tells a missing key from one whose value is empty: the latter succeeds with an empty string.
    // A key inside a section is written "Section/name".
    if (key.isEmpty() || !ini.contains(key)) {
        error = QStringLiteral("key not found: %1").arg(key);
        return false;
    }
    value = ini.value(key).toString();
    return true;
}

bool FileManager::writeINI(const QString &iniPath, const QString &key, const QString &value,
                           QString &error)
{
    if (!checkPath(iniPath, error))
        return false;
    if (key.isEmpty()) {
        error = QStringLiteral("no key given");
        return false;
    }
    const QString file = resolve(iniPath);
    if (!makeParent(file, error))
        return false;
    QSettings ini(file, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.setValue(key, value);
    // Writes to disk now instead of in the destructor, so that status() below covers the write as
    // well.
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        error = QStringLiteral("cannot write %1").arg(iniPath);
        return false;
    }
    return true;
}
