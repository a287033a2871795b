/*
 * Works out the folder and file path of a course download below the cache root. Names from the
 * task data are cleaned of forbidden characters, then the finished path is checked against the
 * root.
 */
#include "coursecacheplace.h"

#include "downloaddirectorymanager.h"

#include <QDir>

namespace {
bool isDotName(const QString &name)
{
    return name == QLatin1String(".") || name == QLatin1String("..");
}

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !isDotName(name) && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\'));
}
} // namespace

QString CourseCachePlace::root()
{
    QString root = DownloadDirectoryManager::settledDirectory();
    // build appends folder names straight to the root, so the slash must be there.
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root;
}

QString CourseCachePlace::pathFailure(const QString &folder)
{
    return QStringLiteral("缓存路径生成失败!") + folder;
}

QString CourseCachePlace::cleanName(const QString &name)
{
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : name) {
        // Forbidden characters are dropped, not replaced: "A/B: C?" becomes "AB C".
        if (!forbidden.contains(c))
            cleaned.append(c);
    }
    return cleaned;
}

bool CourseCachePlace::build(const QString &root, int fileType, const QJsonObject &taskData,
                             const QString &suggestedName)
{
    const QString product = cleanName(taskData.value(QStringLiteral("prnme")).toString());
    const QString goodsType = taskData.value(QStringLiteral("goodsType")).toString();
    const bool grouped = goodsType == QLatin1String("multi_lesson")
                         || goodsType == QLatin1String("course_lesson");
    const QString group = grouped ? cleanName(taskData.value(QStringLiteral("cstt")).toString()) : QString();

    folder = root + (fileType == 1 ? QStringLiteral("视频") : QStringLiteral("讲义")) + QLatin1Char('/')
             + product;
    if (grouped)
        folder += QLatin1Char('/') + group;

    // A video keeps the suggested name as it came, so the check below must look for separators in
    // it; a handout's name is cleaned and given ".pdf".
    const QString fileName = fileType == 1
        ? suggestedName
        : cleanName(taskData.value(QStringLiteral("resourceName")).toString()) + QStringLiteral(".pdf");
    filePath = folder + QLatin1Char('/') + fileName;

    // Cleaning removes slashes but leaves dots, so a product named ".." would still climb a
    // folder.
    if (isDotName(product) || (grouped && isDotName(group)) || !isPlainFileName(fileName))
        return false;
    QString cleanRoot = QDir::cleanPath(root);
    // cleanPath drops the closing slash; without it /cache2/x would pass as inside /cache.
    if (!cleanRoot.endsWith(QLatin1Char('/')))
        cleanRoot += QLatin1Char('/');
    return QDir::cleanPath(filePath).startsWith(cleanRoot);
}
