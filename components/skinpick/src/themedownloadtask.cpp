#include "themedownloadtask.h"

#include "configuremanager.h"
#include "httputil.h"
#include "jsonutil.h"
#include "path.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

const QString kThumbSuffix = QStringLiteral(".png");
const QString kCoverSuffix = QStringLiteral("_playerCameraCoverImage.png");

bool fetch(const QString &key, QByteArray &body)
{
    const QString url = ConfigureManager::Instance().themeUrl(key);
    return HttpUtil::getInstance()->get(url, body, HttpUtil::ReplyFormat::Any) == HttpUtil::Ok;
}

// Images live on other hosts: they go without the service's credentials.
// Written beside the final name and renamed when complete, so a broken
// download never counts as cached and two tasks never leave half a file.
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

// The one path rule of both images. The code comes from the service and
// names a file, so it must be a plain name, and a file already there must not
// be a link leading out of the folder (it would be read, or written through).
QString imagePath(const QString &skinCode, const QString &suffix)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (skinCode.isEmpty() || skinCode.size() > ThemeDownloadTask::kMaxSkinCodeLength
        || !plainName.match(skinCode).hasMatch())
        return QString();
    const QString folder = PATH::Instance().chatThemePath();
    QString realFolder = QFileInfo(folder).canonicalFilePath();
    if (realFolder.isEmpty() && QDir().mkpath(folder))
        realFolder = QFileInfo(folder).canonicalFilePath();
    if (realFolder.isEmpty())
        return QString();
    const QString path = folder + QLatin1Char('/') + skinCode + suffix;
    const QFileInfo file(path);
    if (file.isSymLink() || file.exists()) {
        const QString real = file.canonicalFilePath();  // empty for a dangling link
        if (real.isEmpty() || QFileInfo(real).absolutePath() != realFolder)
            return QString();
    }
    return path;
}

// Whether the image is in the folder now: there already, or downloaded.
bool ensureImage(const QJsonObject &entry, const char *urlKey, const QString &suffix)
{
    const QString path = imagePath(entry.value(QStringLiteral("skinCode")).toString(), suffix);
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path))
        return true;
    return downloadFile(entry.value(QLatin1String(urlKey)).toString(), path);
}

} // namespace

ThemeDownloadTask::ThemeDownloadTask(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<ThemeDownloadTask::State>("ThemeDownloadTask::State");
}

ThemeDownloadTask::~ThemeDownloadTask() = default;

QString ThemeDownloadTask::thumbImagePath(const QString &skinCode)
{
    return imagePath(skinCode, kThumbSuffix);
}

QString ThemeDownloadTask::coverImagePath(const QString &skinCode)
{
    return imagePath(skinCode, kCoverSuffix);
}

bool ThemeDownloadTask::dowloadUserTheme(const QJsonObject &userTheme)
{
    return ensureImage(userTheme, "playerCameraCoverImage", kCoverSuffix);
}

void ThemeDownloadTask::getThemeList()
{
    QByteArray body;
    QJsonArray list;
    if (!fetch(QStringLiteral("playerSkin"), body) || !JsonUtil::themeList(body, &list)) {
        emit getThemeListFinished(Failed, QJsonArray(), QStringList());
        return;
    }
    State state = AllFetched;
    QStringList failed;
    for (const QJsonValue &value : qAsConst(list)) {
        const QJsonObject entry = value.toObject();
        const QString skinCode = entry.value(QStringLiteral("skinCode")).toString();
        struct Image { const char *urlKey; const QString &suffix; };
        for (const Image &image : {Image{"thumbImage", kThumbSuffix}, Image{"playerCameraCoverImage", kCoverSuffix}}) {
            if (!ensureImage(entry, image.urlKey, image.suffix)) {
                state = PartlyFetched;
                failed.append(skinCode);
            }
        }
    }
    emit getThemeListFinished(state, list, failed);
}

void ThemeDownloadTask::getUserTheme()
{
    QByteArray body;
    QJsonObject userTheme;
    if (fetch(QStringLiteral("userChatPrivilegeInfo"), body) && JsonUtil::userTheme(body, &userTheme)
        && dowloadUserTheme(userTheme)) {
        emit getUserThemeFinished(AllFetched, userTheme);
        return;
    }
    emit getUserThemeFinished(Failed, QJsonObject());
}
