/*
 * Loads the JSON configuration, answers lookups on it, and publishes the chosen values as
 * application properties. Most getters go through getConfigJson, which loads the default file on
 * first use, and read the "Config" object; missing values come back empty, 0 or as a default.
 * Environment 1 selects the "production" entries and any other number the "other" ones. Stage and
 * login data are set at run time and share the mutex with the loading state, while playback rate
 * and volume live in the current user's settings. applyEnvironment and applyUrlTable need an
 * existing application object and publish the values current at the call, so a later load needs
 * them called again.
 */
#include "configuremanager.h"

#include "appproperties.h"
#include "deviceinfo.h"
#include "foundationlogging.h"
#include "path.h"
#include "secretmatcher.h"
#include "userdatautil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>
#include <QVariant>

namespace {

// Pairs a property with a path that is appended to the server domain as it stands. The table's
// paths have no leading slash, so the configured domain must end with one: "D/" and
// "version/v1/fetch" give "D/version/v1/fetch".
struct UrlEntry
{
    const AppProperty<QString> *property;
    const char *path;
};

// The endpoint table after ossUploadUrl, in the order it is set. Readers look these
// names up as application properties when they send a request.
const UrlEntry kUrlTable[] = {
    {&AppProperties::liveActionReport, "edulearn/learning/center/watch/report/liveActionReport"},
    {&AppProperties::getTagsUrl, "wrong_topic/v1/tags"},
    {&AppProperties::getLocationUrl, "wrong_topic/v1/location"},
    {&AppProperties::addScreenShotUrl, "wrong_topic/v2"},
    {&AppProperties::obtainVerificationUrl, "student/user/user/getCheckCode"},
    {&AppProperties::versionUrl, "version/v1/fetch"},
    {&AppProperties::versionUrlPlus, "version/upgrade/executeVersionUpgrade"},
    {&AppProperties::loginFastUrl, "student/user/user/fastLoginForPC"},
    {&AppProperties::loginUrl, "student/user/user/login"},
    {&AppProperties::logoutUrl, "student/user/user/logout"},
    {&AppProperties::loginStatusUrl, "student/user/user/getLoginStatus"},
    {&AppProperties::obtainRoomStatusUrl, "edulearn/live/room/roomStatusByLessonId"},
    {&AppProperties::classStatusUrl, "edulearn/live/room/classStatus"},
    {&AppProperties::enterLiveUrl, "edulearn/live/room/student/join"},
    {&AppProperties::leaveLiveUrl, "live/room/student/leave"},
    {&AppProperties::answerUrl, "edulearn/interactive/answer/problem"},
    {&AppProperties::userInfoUrl, "edulearn/live/room/app/user/listStudentByUid"},
    {&AppProperties::recordInfoUrl, "student/app-live/record/info"},
    {&AppProperties::signInUrl, "edulearn/live/room/gold/coin/signIn"},
    {&AppProperties::redPacketUrl, "edulearn/live/room/gold/coin/v2/grantRedGoldCoin"},
    {&AppProperties::canAssessmentUrl, "vcomment/v1/min_comment"},
    {&AppProperties::curriculumAssessmentUrl, "vcomment/v1/review"},
    {&AppProperties::obtainRoomIdUrl, "live/room/infoByLessonId"},
    {&AppProperties::videoTokenUrl, "edulearn/learning/center/watch/report/getToken"},
    {&AppProperties::liveProgressUrl, "edulearn/learning/center/watch/report/liveProgressReport"},
    {&AppProperties::pacelogUrl, "edulearn/learning/center/watch/report/vodProgressReport"},
    {&AppProperties::handUpUrl, "edulearn/live/room/app/responder/join"},
    {&AppProperties::begainMultiMicrophoneUrl, "edulearn/live/room/app/responder/call"},
    {&AppProperties::endMultiMicrophoneUrl, "edulearn/live/room/app/responder/end/call"},
    {&AppProperties::begainSingleMicrophoneUrl, "edulearn/live/room/app/user/interaction/responder/call"},
    {&AppProperties::endSingleMicrophoneUrl, "edulearn/live/room/app/user/interaction/responder/finish"},
    {&AppProperties::playbackMarksUrl, "edulearn/learning/center/course/mark/topic/lesson/baseInfo"},
};

// Endpoints whose path only the configuration names ("serverApi"/key).
const struct {
    // Same pairing, but apiKey is looked up in "serverApi" when the table is applied, so a missing
    // entry can be told apart from a configured one.
    const AppProperty<QString> *property;
    const char *apiKey;
} kConfiguredPaths[] = {
    {&AppProperties::redEnvelopeUrl, "redEnvelope"},
    {&AppProperties::userInfoUrl2, "userInfo2"},
    {&AppProperties::playbackMarkListUrl, "playbackMarkList"},
    {&AppProperties::playbackBarrageUrl, "playbackBarrage"},
};
const char kDefaultTencentUserId[] = "student";
// Relative to the application folder; getLoginUrl turns it into a file URL.
const char kDefaultLoginPage[] = "WebResources/login.html";

// Gives an empty string for an absent key and also for a value that is not text, such as a number.
QString stringOf(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// "tencentIMAppId" as a number or a text of digits; 0 otherwise.
quint64 imAppIdOf(const QJsonObject &config)
{
    // JSON numbers arrive as doubles. The upper bound 1e19 lies below 2^64 (about 1.8e19), since
    // converting a double outside the range of quint64 is undefined. So -5 and 2e19 give 0, and
    // 12.7 is cut to 12.
    const QJsonValue value = config.value(QStringLiteral("tencentIMAppId"));
    if (value.isDouble())
        return value.toDouble() > 0 && value.toDouble() < 1e19 ? quint64(value.toDouble()) : 0;
    // toULongLong gives 0 unless the whole text is a number, so "12ab" counts as no id.
    return value.toString().toULongLong();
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
    // A number in quotes, "1", is not a double in JSON and reads as 0, which selects the
    // non-production entries.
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

// A function-local static, built on the first call; C++11 makes that first construction
// thread-safe.
ConfigureManager &ConfigureManager::Instance()
{
    static ConfigureManager instance;
    return instance;
}

ConfigureManager *ConfigureManager::getInstance()
{
    return &Instance();
}

// An empty path means the default configuration file. When the file cannot be opened, the
// configuration held before stays in place; error may be null.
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
    // Valid JSON with an array at the top parses without an error, so the object test is separate
    // and has its own message. Either failure returns before anything stored is touched.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError
                ? parseError.errorString()
                : QStringLiteral("the configuration is not a JSON object");
        return false;
    }
    // Registered before the new configuration is stored, so its secrets are already masked in the
    // log when a getter can first hand them out.
    registerSecrets(doc.object());
    QMutexLocker lock(&m_mutex);
    m_info = ConfigInfo(doc.object());
    m_loaded = true;
    // Counts as the attempt at the file too: after an explicit load, ensureLoaded will not replace
    // this configuration with the default file.
    m_triedFile = true;
    return true;
}

bool ConfigureManager::isLoaded() const
{
    return m_loaded;
}

// Tries the default file at most once. A failed attempt is logged and the getters then work on
// what m_info already holds, instead of reading the disk and warning again at each lookup.
void ConfigureManager::ensureLoaded()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_triedFile)
            return;
        // Set before the load so that a failure also counts as tried. The lock's scope ends here
        // because loadFromJson takes the same mutex.
        m_triedFile = true;
    }
    QString error;
    if (!load(QString(), &error))
        qCWarning(lcFoundation, "configuration not loaded: %s", qPrintable(error));
}

// The pointer refers to the manager's own member: the caller must not delete it, and a later
// successful load changes what it shows.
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
    // The names under "credentials" are walked rather than looked up, so an environment added to
    // the configuration is covered without a change here.
    for (const QString &name : credentials.keys())
        SecretMatcher::registerSecret(
            credentials.value(name).toObject().value(QStringLiteral("appSecret")).toString());
    SecretMatcher::registerSecret(stringOf(config, "tencentUserSig"));
    const QJsonObject agoraAppIds = config.value(QStringLiteral("agoraAppId")).toObject();
    for (const QString &name : agoraAppIds.keys())
        SecretMatcher::registerSecret(agoraAppIds.value(name).toString());
    const quint64 imAppId = imAppIdOf(config);
    // The id may stand in the configuration as a number, while masking works on text, so its
    // decimal digits are registered. 0 means no id and is skipped.
    if (imAppId != 0)
        SecretMatcher::registerSecret(QString::number(imAppId));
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

// A configured "env" text overrides this label only; isProduction, and with it the choice of keys
// and ids, still follows the environment number.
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

QString ConfigureManager::getClassroomTestPage()
{
    return stringOf(configObject(), "classroomTestPage");
}

// Plain joining of domain and path: for an unknown key the result is the domain alone.
// applyUrlTable treats its configured paths differently and leaves those addresses empty.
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
    // A scheme of one letter is a Windows drive: "C:/pages/login.html" parses with scheme "c" and
    // must go on as a file path. Longer schemes mark a real URL, which is returned unchanged.
    if (parsed.isValid() && !parsed.scheme().isEmpty() && parsed.scheme().size() > 1)
        return url;
    // A relative path is resolved against the application folder, not the working directory, which
    // depends on how the program was started.
    const QString file = QDir::isAbsolutePath(url) ? url : PATH::Instance().appDir() + QLatin1Char('/') + url;
    return QUrl::fromLocalFile(QDir::cleanPath(file)).toString();
}

int ConfigureManager::getLoginWidth()
{
    // Zero, a negative number and a number in quotes all end in the default width; the height
    // below follows the same rule.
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

// A stage set at run time wins over the configured one. The lock is released before the fallback,
// since configObject may load the file and that path takes the same mutex.
QString ConfigureManager::getStage()
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_stage.isEmpty())
            return m_stage;
    }
    return stringOf(configObject(), "stage");
}

// Setting an empty stage brings the configured one back, because getStage reads empty as not set.
void ConfigureManager::setStage(const QString &stage)
{
    QMutexLocker lock(&m_mutex);
    m_stage = stage;
}

void ConfigureManager::setUserLoginData(const QJsonObject &loginData)
{
    const QString stage = loginData.value(QStringLiteral("stage")).toString();
    QMutexLocker lock(&m_mutex);
    m_userLoginData = loginData;
    // Login data without a stage leaves the earlier one in force; the data itself is replaced as a
    // whole, not merged.
    if (!stage.isEmpty())
        m_stage = stage;
}

QJsonObject ConfigureManager::getUserLoginData()
{
    QMutexLocker lock(&m_mutex);
    return m_userLoginData;
}

// Gives 0 when the current user id is not a number, as with the text "default".
qint64 ConfigureManager::getTmId()
{
    return UserDataUtil::getInstance()->userId().toLongLong();
}

// Picks the current environment's object inside the named group of "Config". A missing group or
// entry gives an empty object, so the app key and secret then read as empty strings.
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

quint64 ConfigureManager::getTencentIMAppId()
{
    return imAppIdOf(configObject());
}

QString ConfigureManager::getAgoraAppId()
{
    return configObject().value(QStringLiteral("agoraAppId")).toObject()
        .value(isProduction() ? QStringLiteral("production") : QStringLiteral("other")).toString();
}

float ConfigureManager::getPlayerplayRate()
{
    bool ok = false;
    const float rate = UserDataUtil::getInstance()->getValue(QStringLiteral("playerPlayRate")).toFloat(&ok);
    // A rate that was never stored is an invalid QVariant, which makes ok false; that case, and a
    // stored value that is zero, negative or not a number, plays at normal speed.
    return ok && rate > 0 ? rate : 1.0f;
}

void ConfigureManager::setPlayerplayRate(float rate)
{
    // Zero and negative rates are ignored, and the rate stored before stays.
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
    // Clamped on writing: 130 is stored as 100 and -5 as 0.
    UserDataUtil::getInstance()->setValue(QStringLiteral("playerSpeakerVolume"), qBound(0, volume, 100));
}

void ConfigureManager::applyEnvironment()
{
    if (!QCoreApplication::instance())
        return;
    // The secret is registered before it becomes a property, where other code can read it and
    // might log it.
    SecretMatcher::registerSecret(getAppSecret());
    AppProperties::environment.set(getEnvironment());
    AppProperties::appKey.set(getAppKey());
    AppProperties::appSecret.set(getAppSecret());
}

void ConfigureManager::applyUrlTable()
{
    if (!QCoreApplication::instance())
        return;
    const QString domain = getDoMainUrl();
    // The upload address is set as configured, without the domain in front, unlike the table
    // entries that follow.
    AppProperties::ossUploadUrl.set(getUploadUrl());
    for (const UrlEntry &entry : kUrlTable)
        entry.property->set(domain + QLatin1String(entry.path));
    // Without a configured path the address stays empty, so no request goes to the bare domain.
    for (const auto &entry : kConfiguredPaths) {
        const QString path = getConfigJson()->serverApiPath(QLatin1String(entry.apiKey));
        entry.property->set(path.isEmpty() ? QString() : domain + path);
    }

    // The rest does not depend on the domain. The device and answerScene codes are published as
    // text, "3" and "0", so readers must not expect numbers.
    QCoreApplication::setApplicationVersion(DeviceInfo::Instance().getAppValue(QStringLiteral("version")));
    AppProperties::deviceId.set(DeviceInfo::Instance().getDeviceValue(QStringLiteral("did")));
    AppProperties::os.set(QStringLiteral("pc"));
    AppProperties::device.set(QStringLiteral("3"));
    AppProperties::answerScene.set(QStringLiteral("0"));
    AppProperties::tencentUserId.set(getTencentUserId());
    SecretMatcher::registerSecret(getTencentUserSig());
    AppProperties::tencentUserSig.set(getTencentUserSig());
}
