#include "themedownloadtask.h"

#include "configuremanager.h"
#include "httputil.h"
#include "path.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace {
// The service's envelope: {"code": 0, "data": ...}; "code" must be the number 0.
bool readEnvelope(const QByteArray &body, QJsonObject &envelope)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    envelope = document.object();
    const QJsonValue code = envelope.value(QStringLiteral("code"));
    return code.isDouble() && code.toDouble() == 0 && envelope.contains(QStringLiteral("data"));
}

bool downloadFile(const QString &url, const QString &path)
{
    HttpUtil::Request request;
    request.url = url;
    request.expect = HttpUtil::ReplyFormat::Any;
    request.credentials = HttpUtil::Credentials::Omit;
    const HttpUtil::Response response = HttpUtil::getInstance()->execute(request);
    if (!response.ok())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(response.body);
    return file.commit();
}
} // namespace

ThemeDownloadTask::ThemeDownloadTask(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<ThemeDownloadTask::State>("ThemeDownloadTask::State");
}

ThemeDownloadTask::~ThemeDownloadTask() = default;

QString ThemeDownloadTask::coverImagePath(const QString &skinCode)
{
    // The code comes from the service and names a file: it must not reach
    // outside the image folder.
    if (skinCode.isEmpty() || skinCode == QLatin1String(".") || skinCode == QLatin1String("..")
        || skinCode.contains(QLatin1Char('/')) || skinCode.contains(QLatin1Char('\\')))
        return QString();
    return PATH::Instance().chatThemePath() + QLatin1Char('/') + skinCode
           + QStringLiteral("_playerCameraCoverImage.png");
}

bool ThemeDownloadTask::dowloadUserTheme(const QJsonObject &userTheme)
{
    const QString path = coverImagePath(userTheme.value(QStringLiteral("skinCode")).toString());
    if (path.isEmpty())
        return false;
    if (QFile::exists(path))
        return true;
    return downloadFile(userTheme.value(QStringLiteral("playerCameraCoverImage")).toString(), path);
}

void ThemeDownloadTask::getUserTheme()
{
    QByteArray body;
    const QString url = ConfigureManager::Instance().themeUrl(QStringLiteral("userChatPrivilegeInfo"));
    QJsonObject envelope;
    if (HttpUtil::getInstance()->get(url, body, HttpUtil::ReplyFormat::Any) == HttpUtil::Ok
        && readEnvelope(body, envelope)) {
        const QJsonObject userTheme = envelope.value(QStringLiteral("data")).toObject()
                                          .value(QStringLiteral("userSkin")).toObject();
        if (dowloadUserTheme(userTheme)) {
            emit getUserThemeFinished(AllFetched, userTheme);
            return;
        }
    }
    emit getUserThemeFinished(Failed, QJsonObject());
}
