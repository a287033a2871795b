#pragma once

#include <QJsonObject>
#include <QString>

// Where a course download goes: cache root, "视频" or "讲义", the product's
// name and, for multi-lesson goods, the lesson group, each cleaned of the
// characters Windows forbids in file names. The place always lies inside the
// cache root: a name of one or two dots is refused.
struct CourseCachePlace
{
    QString folder;
    QString filePath;

    // The course cache root, ending with "/": the folder the student chose
    // (setting "documentCacheDirectory"), else the local data folder, which
    // then becomes the setting.
    static QString root();

    // Texts the page sees on failure.
    static QString pathFailure(const QString &folder);

    static QString cleanName(const QString &name);
    // root ends with "/". False when a name would lead out of the root;
    // folder is set in both cases.
    bool build(const QString &root, int fileType, const QJsonObject &taskData,
               const QString &suggestedName);
};
