#pragma once

// Small file helpers of the updater's tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace UpdateTestFiles {

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folders on the way.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// What the probe wrote: its working folder, then its arguments.
inline QStringList probeLines(const QString &output)
{
    return QString::fromUtf8(fileBytes(output)).split(QLatin1Char('\n'));
}

} // namespace UpdateTestFiles
