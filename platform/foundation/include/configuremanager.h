#pragma once

#include "foundation_export.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>

// The configuration JSON as loaded.
class FOUNDATION_EXPORT ConfigInfo
{
public:
    ConfigInfo() = default;
    explicit ConfigInfo(const QJsonObject &json) : m_json(json) {}

    QJsonObject JsonObject() const { return m_json; }
    QJsonObject config() const;          // "Config"
    QString serverDomain() const;        // "Config"/"serverDomain", empty when absent
    int environment() const;             // "Config"/"environment", 0 when absent or no number
    bool isProduction() const { return environment() == 1; }
    QString serverApiPath(const QString &key) const;  // "serverApi"/key
    QString urlPath(const QString &key) const;        // "Url"/key

private:
    QJsonObject m_json;
};

// The client's configuration, read from PATH::configFile() ("config/configure.json" in the
// application folder; the shipped default is apps/client/config/configure.json).
//
// Layout:
//   "Config":   "serverDomain" (base address ending in "/"), "environment" (1 production),
//               "env", "classroomGameDomain", "stage" (default school stage),
//               "credentials": {"production"|"other": {"appKey", "appSecret"}},
//               "uploadUrl": {"production"|"other": address},
//               "tencentUserId", "tencentUserSig",
//               "tencentIMAppId" (the IM SDK's default application id, a number),
//               "agoraAppId": {"production"|"other": the audience engine's application id}
//   "Login":    "url" (absolute, or relative to the application folder), "width", "height"
//   "serverApi": endpoint paths; "Url": theme endpoint paths.
// Secrets read here are registered with SecretMatcher so they never reach a log line.
class FOUNDATION_EXPORT ConfigureManager
{
public:
    static ConfigureManager &Instance();
    static ConfigureManager *getInstance();

    // Reads the file (PATH::configFile() when empty). On failure the previous configuration
    // stays and error says why.
    bool load(const QString &path = QString(), QString *error = nullptr);
    bool loadFromJson(const QByteArray &json, QString *error = nullptr);
    bool isLoaded() const;

    // The loaded configuration (loaded from the file on first use). The object lives as
    // long as the process; a reload changes its content.
    ConfigInfo *getConfigJson();

    QString getDoMainUrl();
    int getEnvironment();
    bool isProduction();
    QString getEnv();                 // "Config"/"env", else "prod" for 1 and "test" otherwise
    QString getClassroomGameDomain();
    QString serverApiUrl(const QString &key);  // server domain + "serverApi"/key
    QString themeUrl(const QString &key);      // server domain + "Url"/key

    QString getLoginUrl();
    int getLoginWidth();
    int getLoginHeight();

    // School stage of the signed-in student ("junior" or "senior"); the configured default
    // until setStage is called at sign-in.
    QString getStage();
    void setStage(const QString &stage);
    // The signed-in user's id (UserDataUtil::setUserId sets it).
    qint64 getTmId();

    // Credentials and hosts of the configured environment (1 production, else "other").
    QString getAppKey();
    QString getAppSecret();
    QString getUploadUrl();
    QString getTencentUserId();
    QString getTencentUserSig();
    // 0 when not configured. A secret: never logged.
    quint64 getTencentIMAppId();
    // The audience engine's application id of the configured environment (1 production,
    // else "other"); empty when not configured. A secret: never logged.
    QString getAgoraAppId();

    // Player preferences, kept in the user's settings.
    float getPlayerplayRate();
    void setPlayerplayRate(float rate);
    int getPlayerSpeakerVolume();
    void setPlayerSpeakerVolume(int volume);

    // Start-up: application properties environment (int), appKey and appSecret.
    void applyEnvironment();
    // Start-up: the endpoint URL table (each the server domain followed by its path,
    // ossUploadUrl by environment, redEnvelopeUrl by "serverApi"/"redEnvelope", empty
    // when that is not configured) and the identity values: application version, deviceId,
    // os, device, answerScene, tencentUserId, tencentUserSig. A second call writes them again.
    void applyUrlTable();

    static constexpr int kDefaultLoginWidth = 1000;
    static constexpr int kDefaultLoginHeight = 640;

private:
    ConfigureManager() = default;
    void ensureLoaded();
    QJsonObject configObject();
    QJsonObject environmentEntry(const char *group);
    void registerSecrets(const QJsonObject &json);

    QMutex m_mutex;
    ConfigInfo m_info;
    bool m_loaded = false;
    bool m_triedFile = false;
    QString m_stage;
};
