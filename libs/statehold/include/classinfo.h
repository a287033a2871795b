#pragma once

#include <QString>
#include <QtGlobal>

// The class that is open (or was opened last).
struct ClassInfo
{
    qint64 productId = 0;
    qint64 lessonId = 0;
    qint64 classId = 0;
    qint64 progress = 0;
    qint32 subjectId = 0;
    QString lessonName;
    QString chatUrl;
};
