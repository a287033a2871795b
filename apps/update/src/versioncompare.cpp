/*
 * Orders dotted versions by the numeric value of their parts, and accepts an update only if both
 * versions are well formed.
 */
#include "versioncompare.h"

#include <QRegularExpression>
#include <QStringList>

namespace updater {

int compareVersions(const QString &left, const QString &right)
{
    const QStringList leftParts = left.split(QLatin1Char('.'));
    const QStringList rightParts = right.split(QLatin1Char('.'));
    const int count = qMax(leftParts.size(), rightParts.size());
    for (int i = 0; i < count; ++i) {
        // toLongLong gives 0 for a missing or non-numeric part.
        const qlonglong a = leftParts.value(i).toLongLong();
        const qlonglong b = rightParts.value(i).toLongLong();
        // The first difference decides: 1.10 against 1.9 gives 1, as 10 is above 9.
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

bool isDottedVersion(const QString &version)
{
    // One to eight parts; nine digits at most keep toLongLong from overflowing to 0.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,7}$"));
    return pattern.match(version).hasMatch();
}

bool isNewerVersion(const QString &offered, const QString &installed)
{
    return isDottedVersion(offered) && isDottedVersion(installed) && compareVersions(offered, installed) > 0;
}

} // namespace updater
