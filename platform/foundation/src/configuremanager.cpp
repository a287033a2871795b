#include "configuremanager.h"

#include "deviceinfo.h"
#include "didutil.h"
#include "path.h"
#include "systemlog.h"
#include "userdatautil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>
#include <QVariant>

namespace {

struct UrlEntry
{
    const char *property;
    const char *path;
};

// The endpoint table after ossUploadUrl, in the order it is set. Readers look these
// names up as application properties when they send a request.
const UrlEntry kUrlTable[] = {
    {"liveActionReport", "edulearn/learning/center/watch/report/liveActionReport"},
    {"getTagsUrl", "wrong_topic/v1/tags"},
    {"getLocationUrl", "wrong_topic/v1/location"},
    {"addScreenShotUrl", "wrong_topic/v2"},
    {"obtainVerificationUrl", "student/user/user/getCheckCode"},
    {"versionUrl", "version/v1/fetch"},
    {"versionUrlPlus", "version/upgrade/executeVersionUpgrade"},
    {"loginFastUrl", "student/user/user/fastLoginForPC"},
    {"loginUrl", "student/user/user/login"},
    {"logoutUrl", "student/user/user/logout"},
    {"loginStatusUrl", "student/user/user/getLoginStatus"},
    {"obtainRoomStatusUrl", "edulearn/live/room/roomStatusByLessonId"},
    {"classStatusUrl", "edulearn/live/room/classStatus"},
    {"enterLiveUrl", "edulearn/live/room/student/join"},
    {"leaveLiveUrl", "live/room/student/leave"},
    {"answerUrl", "edulearn/interactive/answer/problem"},
    {"userInfoUrl", "edulearn/live/room/app/user/listStudentByUid"},
    {"recordInfoUrl", "student/app-live/record/info"},
    {"signInUrl", "edulearn/live/room/gold/coin/signIn"},
    {"redPacketUrl", "edulearn/live/room/gold/coin/v2/grantRedGoldCoin"},
    {"canAssessmentUrl", "vcomment/v1/min_comment"},
    {"curriculumAssessmentUrl", "vcomment/v1/review"},
    {"obtainRoomIdUrl", "live/room/infoByLessonId"},
    {"videoTokenUrl", "edulearn/learning/center/watch/report/getToken"},
    {"liveProgressUrl", "edulearn/learning/center/watch/report/liveProgressReport"},
    {"pacelogUrl", "edulearn/learning/center/watch/report/vodProgressReport"},
    {"handUpUrl", "edulearn/live/room/app/responder/join"},
    {"begainMultiMicrophoneUrl", "edulearn/live/room/app/responder/call"},
    {"endMultiMicrophoneUrl", "edulearn/live/room/app/responder/end/call"},
    {"begainSingleMicrophoneUrl", "edulearn/live/room/app/user/interaction/responder/call"},
    {"endSingleMicrophoneUrl", "edulearn/live/room/app/user/interaction/responder/finish"},
    {"playbackMarksUrl", "edulearn/learning/center/course/mark/topic/lesson/baseInfo"},
};

const char kRedEnvelopeApiKey[] = "redEnvelope";
const char kDefaultTencentUserId[] = "student";
const char kDefaultLoginPage[] = "WebResources/login.html";

QString stringOf(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

} // namespace

QJsonObject ConfigInfo::config() const
{
    return m_json.value(QStringLiteral("Config")).toObject();
}

QString ConfigInfo::serverDomain() const
{
    return config().value(QStringLiteral("serverDomain")).toString();
}

int ConfigInfo::environment() const
{
    const QJsonValue value = config().value(QStringLiteral("environment"));
    return value.isDouble() ? value.toInt() : 0;
}

QString ConfigInfo::serverApiPath(const QString &key) const
{
    return m_json.value(QStringLiteral("serverApi")).toObject().value(key).toString();
}

QString ConfigInfo::urlPath(const QString &key) const
{
    return m_json.value(QStringLiteral("Url")).toObject().value(key).toString();
}

ConfigureManager &ConfigureManager::Instance()
{
    static ConfigureManager instance;
    return instance;
}

ConfigureManager *ConfigureManager::getInstance()
{
    return &Instance();
}

bool ConfigureManager::load(const QString &path, QString *error)
{
    const QString file = path.isEmpty() ? PATH::Instance().configFile() : path;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(file, f.errorString());
        return false;
    }
    return loadFromJson(f.readAll(), error);
}

bool ConfigureManager::loadFromJson(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError
                ? parseError.errorString()
                : QStringLiteral("the configuration is not a JSON object");
        return false;
    }
    registerSecrets(doc.object());
    QMutexLocker lock(&m_mutex);
    m_info = ConfigInfo(doc.object());
    m_loaded = true;
    m_triedFile = true;
    return true;
}

bool ConfigureManager::isLoaded() const
{
    return m_loaded;
}

void ConfigureManager::ensureLoaded()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_triedFile)
            return;
        m_triedFile = true;
    }
    QString error;
    if (!load(QString(), &error))
        qWarning("configuration not loaded: %s", qPrintable(error));
}

ConfigInfo *ConfigureManager::getConfigJson()
{
    ensureLoaded();
    return &m_info;
}

QJsonObject ConfigureManager::configObject()
{
    return getConfigJson()->config();
}

// Secrets of every environment, so whichever is in use is masked in the log.
void ConfigureManager::registerSecrets(const QJsonObject &json)
{
    const QJsonObject config = json.value(QStringLiteral("Config")).toObject();
    const QJsonObject credentials = config.value(QStringLiteral("credentials")).toObject();
    for (const QString &name : credentials.keys())
        SystemLog::registerSecret(
            credentials.value(name).toObject().value(QStringLiteral("appSecret")).toString());
    SystemLog::registerSecret(stringOf(config, "tencentUserSig"));
}

QString ConfigureManager::getDoMainUrl()
{
    return getConfigJson()->serverDomain();
}

int ConfigureManager::getEnvironment()
{
    return getConfigJson()->environment();
}

bool ConfigureManager::isProduction()
{
    return getEnvironment() == 1;
}

QString ConfigureManager::getEnv()
{
    const QString configured = stringOf(configObject(), "env");
    if (!configured.isEmpty())
        return configured;
    return isProduction() ? QStringLiteral("prod") : QStringLiteral("test");
}

QString ConfigureManager::getClassroomGameDomain()
{
    return stringOf(configObject(), "classroomGameDomain");
}

QString ConfigureManager::serverApiUrl(const QString &key)
{
    ConfigInfo *info = getConfigJson();
    return info->serverDomain() + info->serverApiPath(key);
}

QString ConfigureManager::themeUrl(const QString &key)
{
    ConfigInfo *info = getConfigJson();
    return info->serverDomain() + info->urlPath(key);
}

QString ConfigureManager::getLoginUrl()
{
    QString url = getConfigJson()->JsonObject().value(QStringLiteral("Login")).toObject()
                      .value(QStringLiteral("url")).toString();
    if (url.isEmpty())
        url = QLatin1String(kDefaultLoginPage);
    const QUrl parsed(url);
    if (parsed.isValid() && !parsed.scheme().isEmpty() && parsed.scheme().size() > 1)
        return url;
    const QString file = QDir::isAbsolutePath(url) ? url : PATH::Instance().appDir() + QLatin1Char('/') + url;
    return QUrl::fromLocalFile(QDir::cleanPath(file)).toString();
}

int ConfigureManager::getLoginWidth()
{
    const int width = getConfigJson()->JsonObject().value(QStringLiteral("Login")).toObject()
                          .value(QStringLiteral("width")).toInt(0);
    return width > 0 ? width : kDefaultLoginWidth;
}

int ConfigureManager::getLoginHeight()
{
    const int height = getConfigJson()->JsonObject().value(QStringLiteral("Login")).toObject()
                           .value(QStringLiteral("height")).toInt(0);
    return height > 0 ? height : kDefaultLoginHeight;
}

QString ConfigureManager::getStage()
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_stage.isEmpty())
            return m_stage;
    }
    return stringOf(configObject(), "stage");
}

void ConfigureManager::setStage(const QString &stage)
{
    QMutexLocker lock(&m_mutex);
    m_stage = stage;
}

qint64 ConfigureManager::getTmId()
{
    return UserDataUtil::getInstance()->userId().toLongLong();
}

QJsonObject ConfigureManager::environmentEntry(const char *group)
{
    const QJsonValue entry = configObject().value(QLatin1String(group))
        .toObject().value(isProduction() ? QStringLiteral("production") : QStringLiteral("other"));
    return entry.toObject();
}

QString ConfigureManager::getAppKey()
{
    return stringOf(environmentEntry("credentials"), "appKey");
}

QString ConfigureManager::getAppSecret()
{
    return stringOf(environmentEntry("credentials"), "appSecret");
}

QString ConfigureManager::getUploadUrl()
{
    return configObject().value(QStringLiteral("uploadUrl")).toObject()
        .value(isProduction() ? QStringLiteral("production") : QStringLiteral("other")).toString();
}

QString ConfigureManager::getTencentUserId()
{
    const QString id = stringOf(configObject(), "tencentUserId");
    return id.isEmpty() ? QLatin1String(kDefaultTencentUserId) : id;
}

QString ConfigureManager::getTencentUserSig()
{
    return stringOf(configObject(), "tencentUserSig");
}

float ConfigureManager::getPlayerplayRate()
{
    bool ok = false;
    const float rate = UserDataUtil::getInstance()->getValue(QStringLiteral("playerPlayRate")).toFloat(&ok);
    return ok && rate > 0 ? rate : 1.0f;
}

void ConfigureManager::setPlayerplayRate(float rate)
{
    if (rate > 0)
        UserDataUtil::getInstance()->setValue(QStringLiteral("playerPlayRate"), rate);
}

int ConfigureManager::getPlayerSpeakerVolume()
{
    return UserDataUtil::getInstance()
        ->getValue(QStringLiteral("playerSpeakerVolume"), UserDataUtil::kDefaultVolume).toInt();
}

void ConfigureManager::setPlayerSpeakerVolume(int volume)
{
    UserDataUtil::getInstance()->setValue(QStringLiteral("playerSpeakerVolume"), qBound(0, volume, 100));
}

void ConfigureManager::applyEnvironment()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    SystemLog::registerSecret(getAppSecret());
    app->setProperty("environment", getEnvironment());
    app->setProperty("appKey", getAppKey());
    app->setProperty("appSecret", getAppSecret());
}

void ConfigureManager::applyUrlTable()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    const QString domain = getDoMainUrl();
    app->setProperty("ossUploadUrl", getUploadUrl());
    for (const UrlEntry &entry : kUrlTable)
        app->setProperty(entry.property, QString(domain + QLatin1String(entry.path)));
    // The red-envelope draw's path is the configuration's; without one the
    // address stays empty, so no draw goes to the bare domain.
    const QString redEnvelopePath = getConfigJson()->serverApiPath(QLatin1String(kRedEnvelopeApiKey));
    app->setProperty("redEnvelopeUrl", redEnvelopePath.isEmpty() ? QString() : domain + redEnvelopePath);

    QCoreApplication::setApplicationVersion(DeviceInfo::Instance().getAppValue(QStringLiteral("version")));
    app->setProperty("deviceId", DiDUtil::createDid());
    app->setProperty("os", QStringLiteral("pc"));
    app->setProperty("device", QStringLiteral("3"));
    app->setProperty("answerScene", QStringLiteral("0"));
    app->setProperty("tencentUserId", getTencentUserId());
    SystemLog::registerSecret(getTencentUserSig());
    app->setProperty("tencentUserSig", getTencentUserSig());
}
