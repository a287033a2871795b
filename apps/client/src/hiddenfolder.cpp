/*
 * Adds a folder's name to the ".hidden" list beside it and keeps the entries already there. The
 * list is read whole, searched for the name and rewritten through QSaveFile, so a failed write
 * leaves the old list as it was.
 */
#include "hiddenfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool hideFolder(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        return false;
    const QString name = info.fileName();
    const QString listPath = info.absoluteDir().filePath(QStringLiteral(".hidden"));

    QByteArray list;
    QFile existing(listPath);
    if (existing.exists()) {
        // Going on without the old contents would replace the list and lose its other entries.
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        list = existing.readAll();
        existing.close();
        const QList<QByteArray> names = list.split('\n');
        for (const QByteArray &line : names) {
            if (QString::fromUtf8(line.trimmed()) == name)
                return true;
        }
    }
    // Without a closing line break the last entry would run into the new one: "a" and "b" would
    // become "ab".
    if (!list.isEmpty() && !list.endsWith('\n'))
        list.append('\n');
    list.append(name.toUtf8()).append('\n');

    QSaveFile out(listPath);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(list);
    return out.commit();
}
