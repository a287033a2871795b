#pragma once

#include "foundation_export.h"

#include <QMutex>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// Settings of the signed-in user, one INI file per user under PATH::usersDir():
// "users/<id>/userdata.ini". Until setUserId is called the user "default" is used.
// Values are written through at once. A user id that is not a plain name
// (letters, digits, '_' and '-', at most 64) is hashed into one, so it never shapes a path.
class FOUNDATION_EXPORT UserDataUtil
{
public:
    static UserDataUtil *getInstance();
    static UserDataUtil &Instance();

    // Chooses the user whose settings the getters and setters below read and write.
    void setUserId(const QString &userId);
    void setUserId(qint64 userId);
    QString userId() const;
    // The file of the current user (PATH::userConfig returns it too).
    QString settingsFile() const;

    // A missing key reads as defaultValue (invalid by default: 0, false, empty).
    QVariant getValue(const QString &key, const QVariant &defaultValue = QVariant()) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    bool contains(const QString &key) const;

    // Chosen devices: "microphoneId", "loudspeakerId", "cameraId".
    QString getMicrophoneId() const;
    void setMicrophoneId(const QString &id);
    QString getLoudspeakerId() const;
    void setLoudspeakerId(const QString &id);
    QString getCameraId() const;
    void setCameraId(const QString &id);

    // System device volumes, 0 to 255 (clamped).
    int getSystemMicrophoneVolumValue() const;
    void setSystemMicrophoneVolumValue(int value);
    int getSystemLoudspeakerVolumValue() const;
    void setSystemLoudspeakerVolumValue(int value);

    // Player ("vlcVolumValue") and room ("volumValue") volumes, 0 to 100 (clamped).
    int getVlcVolum() const;
    void setVlcVolum(int value);
    int getAgoraVolum() const;
    void setAgoraVolum(int value);

    // Mute states: 0 never stored, 1 sound on at the stored volume, 2 muted.
    int getVlcVolumMute() const;
    void setVlcVolumMute(int state);
    int getAgoraVolumMute() const;
    void setAgoraVolumMute(int state);

    static constexpr int kDefaultVolume = 50;
    static constexpr int kDefaultSystemVolume = 128;

private:
    UserDataUtil();
    ~UserDataUtil();
    QSettings &settingsLocked() const;
    static QString folderNameFor(const QString &userId);

    mutable QMutex m_mutex;
    QString m_userId;
    mutable std::unique_ptr<QSettings> m_settings;
    mutable QString m_settingsPath;
};
