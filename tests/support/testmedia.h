#pragma once

// Small H.264/AAC clips made with ffmpeg at test time, optionally carrying SEI
// messages inserted into the video stream at chosen frames.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

namespace TestMedia {

constexpr int FramesPerSecond = 25;
constexpr int FrameWidth = 320;
constexpr int FrameHeight = 240;

enum class SeiKind {
    Message,      // payload type 243, written the way the classroom engine writes it
    UserData,     // user data unregistered with a UUID that needs emulation prevention
};

struct SeiMark {
    int frame = 0;
    QByteArray text;
    SeiKind kind = SeiKind::Message;
    qint64 timeMs() const { return qint64(frame) * 1000 / FramesPerSecond; }
};

// An H.264/AAC MP4 of the given length (x264's own SEI banner left in place).
bool makeClip(const QString &path, int seconds, QString *error);

// A long silent clip of one still grey picture, small and of few frames: a
// lesson of minutes made in a moment, for what needs only its length.
bool makeStillClip(const QString &path, int seconds, QString *error);

// Same as makeClip, with each mark's SEI unit put in front of the first slice of its frame
// (frames are in presentation order: the clip has no B-frames).
bool makeSeiClip(const QString &path, int seconds, const QList<SeiMark> &marks, QString *error);

// One Annex-B SEI NAL unit with start code.
QByteArray messageUnit(const QByteArray &payload);  // 06 F3 <255-step size> payload 80, no escaping
QByteArray userDataUnit(const QByteArray &text);    // 06 05 <size> uuid+text 80, escaped
// Inserts emulation-prevention bytes (00 00 0x -> 00 00 03 0x for x <= 3).
QByteArray escape(const QByteArray &rbsp);

// libvlc arguments for runs without a display or sound card.
QStringList headlessLibvlcArguments();
// Stores arguments as the player's libvlc arguments in the application settings.
void setLibvlcArguments(const QStringList &arguments);

// A player's snapshot (its ScreenShot()) of the frame on show: libvlc waits
// only so long for the picture, which under load may come too late, and the
// player then reports failure. Asks again until one succeeds or the time is up.
template <typename Player>
QString screenShotWithin(Player &player, int timeoutMs)
{
    QString path;
    if (!QTest::qWaitFor([&] { return !(path = player.ScreenShot()).isEmpty(); }, timeoutMs))
        return QString();
    return path;
}

// Runs ffmpeg with arguments; false with its output in error on failure.
bool runFfmpeg(const QStringList &arguments, QString *error);

} // namespace TestMedia
