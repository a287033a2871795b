/*
 * Reads the launcher's three values from the INI file in one pass: the lines of one section go
 * into a hash under lower-case keys, and each value is then looked up and cut to its buffer size.
 * An unreadable file gives an empty hash, so all three values fall back to the missing value.
 */
#include "launcherconfig.h"

#include <QFile>
#include <QHash>

namespace {

// The values of one INI section, read the way Windows' private-profile
// functions read them: names without regard to case, blanks around values
// dropped, one pair of enclosing quotes removed, the first key wins.
QHash<QString, QString> readSection(const QString &iniPath, const QString &section)
{
    QHash<QString, QString> values;
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xef\xbb\xbf"))
        bytes.remove(0, 3);
    bool inSection = false;
    for (const QString &raw : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const int end = line.indexOf(QLatin1Char(']'));
            // Without a closing bracket the rest of the line is the name, so "[version" still
            // opens the section.
            const QString name = line.mid(1, end < 0 ? -1 : end - 1).trimmed();
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" or with nothing before it. Later "=" signs stay in the value.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toLower();
        QString value = line.mid(equals + 1).trimmed();
        // The size check keeps a lone quote from counting as a pair.
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\'')))
            && value.endsWith(value.at(0)))
            value = value.mid(1, value.size() - 2);
        // Also holds across repeated sections of the same name.
        if (!values.contains(key))
            values.insert(key, value);
    }
    return values;
}

QString valueOf(const QHash<QString, QString> &values, const char *key, int chars)
{
    // The key must be given in lower case. A key present with an empty value stays empty.
    return values.value(QString::fromLatin1(key), LauncherConfigFile::missingValue()).left(chars - 1);
}

} // namespace

LauncherConfig LauncherConfigFile::read(const QString &iniPath)
{
    const QHash<QString, QString> values = readSection(iniPath, QStringLiteral("version"));
    LauncherConfig config;
    config.path = valueOf(values, "path", kPathChars);
    config.version = valueOf(values, "version", kVersionChars);
    config.name = valueOf(values, "name", kNameChars);
    return config;
}
