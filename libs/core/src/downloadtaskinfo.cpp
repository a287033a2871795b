/*
 * Turns a download task's facts into a JSON object, or into that object as compact one-line text.
 */
#include "downloadtaskinfo.h"

#include <QJsonDocument>

QJsonObject DownloadTaskInfo::toJson() const
{
    // The size is cast to double, JSON's number type here; whole byte counts stay exact up to
    // 2^53.
    return QJsonObject{
        {QStringLiteral("fileName"), fileName},
        {QStringLiteral("fileSize"), static_cast<double>(fileSize)},
        {QStringLiteral("originalUrl"), originalUrl},
        {QStringLiteral("url"), url},
        {QStringLiteral("downloadDir"), downloadDir},
        {QStringLiteral("downloadPath"), downloadPath},
        {QStringLiteral("resourceId"), resourceId},
        {QStringLiteral("percentComplete"), percentComplete},
    };
}

QString DownloadTaskInfo::toJsonText() const
{
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}
