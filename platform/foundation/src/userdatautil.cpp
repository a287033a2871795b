/*
 * Keeps each user's settings in an INI file in a folder of their own, behind one shared instance.
 * The typed getters and setters go through getValue and setValue, which lock the mutex and get the
 * open file from settingsLocked. That method opens the file on first use and again when the user
 * or the data folder has changed. Changes are synced to the file at once.
 */
#include "userdatautil.h"

#include "path.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace {
const char kDefaultUser[] = "default";
const char kFileName[] = "userdata.ini";
}

UserDataUtil::UserDataUtil() = default;
UserDataUtil::~UserDataUtil() = default;

UserDataUtil *UserDataUtil::getInstance()
{
    static UserDataUtil instance;
    return &instance;
}

UserDataUtil &UserDataUtil::Instance()
{
    return *getInstance();
}

// The id "user_1" is used as it is. One with other characters, such as "a/b", or with more than
// 64, becomes the first 32 hex digits of its SHA-256, so it stays a single folder name and the
// same id finds the same folder again.
QString UserDataUtil::folderNameFor(const QString &userId)
{
    if (userId.isEmpty())
        return QLatin1String(kDefaultUser);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    if (plain.match(userId).hasMatch())
        return userId;
    return QString::fromLatin1(
        QCryptographicHash::hash(userId.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

void UserDataUtil::setUserId(const QString &userId)
{
    QMutexLocker lock(&m_mutex);
    // Setting the same user again keeps the open settings.
    if (userId == m_userId && m_settings)
        return;
    m_userId = userId;
    // Only closes the old user's file; the next access opens the new one.
    m_settings.reset();
}

void UserDataUtil::setUserId(qint64 userId)
{
    // The number 42 and the text "42" name the same user. The lock is taken in the text overload.
    setUserId(QString::number(userId));
}

QString UserDataUtil::userId() const
{
    QMutexLocker lock(&m_mutex);
    return m_userId;
}

QString UserDataUtil::settingsFile() const
{
    // Only builds the path; neither the folder nor the file is created here.
    QMutexLocker lock(&m_mutex);
    return PATH::Instance().usersDir() + QLatin1Char('/') + folderNameFor(m_userId)
        + QLatin1Char('/') + QLatin1String(kFileName);
}

// The file follows the current user and the current data folder (tests switch it).
QSettings &UserDataUtil::settingsLocked() const
{
    const QString path = PATH::Instance().usersDir() + QLatin1Char('/') + folderNameFor(m_userId)
        + QLatin1Char('/') + QLatin1String(kFileName);
    // The path is compared on each access, since the data folder can change without a call to
    // setUserId.
    if (!m_settings || m_settingsPath != path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        m_settingsPath = path;
    }
    return *m_settings;
}

QVariant UserDataUtil::getValue(const QString &key, const QVariant &defaultValue) const
{
    QMutexLocker lock(&m_mutex);
    return settingsLocked().value(key, defaultValue);
}

void UserDataUtil::setValue(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&m_mutex);
    QSettings &settings = settingsLocked();
    settings.setValue(key, value);
    // Writes now instead of leaving it to QSettings' later automatic sync, so a sudden end of the
    // process does not lose the value.
    settings.sync();
}

void UserDataUtil::remove(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    QSettings &settings = settingsLocked();
    settings.remove(key);
    settings.sync();
}

bool UserDataUtil::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return settingsLocked().contains(key);
}

// The device ids are empty text while none has been saved.
QString UserDataUtil::getMicrophoneId() const { return getValue(QStringLiteral("microphoneId")).toString(); }
void UserDataUtil::setMicrophoneId(const QString &id) { setValue(QStringLiteral("microphoneId"), id); }
QString UserDataUtil::getLoudspeakerId() const { return getValue(QStringLiteral("loudspeakerId")).toString(); }
void UserDataUtil::setLoudspeakerId(const QString &id) { setValue(QStringLiteral("loudspeakerId"), id); }
QString UserDataUtil::getCameraId() const { return getValue(QStringLiteral("cameraId")).toString(); }
void UserDataUtil::setCameraId(const QString &id) { setValue(QStringLiteral("cameraId"), id); }

int UserDataUtil::getSystemMicrophoneVolumValue() const
{
    return getValue(QStringLiteral("systemMicrophoneVolumValue"), kDefaultSystemVolume).toInt();
}
void UserDataUtil::setSystemMicrophoneVolumValue(int value)
{
    // The limits apply when saving: 300 is stored as 255 and -5 as 0. The getter returns what is
    // stored.
    setValue(QStringLiteral("systemMicrophoneVolumValue"), qBound(0, value, 255));
}
int UserDataUtil::getSystemLoudspeakerVolumValue() const
{
    return getValue(QStringLiteral("systemLoudspeakerVolumValue"), kDefaultSystemVolume).toInt();
}
void UserDataUtil::setSystemLoudspeakerVolumValue(int value)
{
    setValue(QStringLiteral("systemLoudspeakerVolumValue"), qBound(0, value, 255));
}

// These two volumes run from 0 to 100, unlike the system volumes with their 0 to 255.
int UserDataUtil::getVlcVolum() const { return getValue(QStringLiteral("vlcVolumValue"), kDefaultVolume).toInt(); }
void UserDataUtil::setVlcVolum(int value) { setValue(QStringLiteral("vlcVolumValue"), qBound(0, value, 100)); }
// The key is "volumValue", without the prefix its mute key has; renaming it would lose the saved
// volumes.
int UserDataUtil::getAgoraVolum() const { return getValue(QStringLiteral("volumValue"), kDefaultVolume).toInt(); }
void UserDataUtil::setAgoraVolum(int value) { setValue(QStringLiteral("volumValue"), qBound(0, value, 100)); }

// The mute states are stored as given, with 0 when nothing was saved.
int UserDataUtil::getVlcVolumMute() const { return getValue(QStringLiteral("vlcVolumMute"), 0).toInt(); }
void UserDataUtil::setVlcVolumMute(int state) { setValue(QStringLiteral("vlcVolumMute"), state); }
int UserDataUtil::getAgoraVolumMute() const { return getValue(QStringLiteral("agoraVolumMute"), 0).toInt(); }
void UserDataUtil::setAgoraVolumMute(int state) { setValue(QStringLiteral("agoraVolumMute"), state); }
