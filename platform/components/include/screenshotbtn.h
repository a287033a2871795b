#pragma once

#include "components_export.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QPushButton;
class QWidget;

// The screenshot ("mark") control of a classroom or player title bar. A click
// reaches the receiver's slots by name:
// - without a player: onScreenShot(int kind, QString &mark), and the receiver
//   takes the picture itself;
// - with a player widget: the button grabs the player into the folder
//   "ScreenShot" of the current directory, named by the local time
//   ("yyyy-MM-dd-hh-mm-ss.png", newPicturePath), and reports
//   screenCB(int flag, const char *path), flag 0 when the picture was saved.
// - the second-screen players' form, with a render surface and a callback:
//   the button reads the player's time, grabs the surface, uploads the
//   picture to the application property ossUploadUrl and answers through the
//   callback with {"imageUrl", "thumbnailUrl", "playType", "shotTime"} (code
//   kUploaded, or kCaptureFailed / kUploadFailed with the play type alone);
//   without a callback the upload's reply goes to HttpUtil's
//   finishUploadFileV2ScreenLive (mode kLiveMode) or ...Playback (kPlaybackMode).
// The object goes with its button, which the title bar owns once it holds it.
class COMPONENTS_EXPORT ScreenShotBtn : public QObject
{
    Q_OBJECT
public:
    using PlayTimeSource = std::function<qint64()>;
    using Callback = std::function<void(int code, const QJsonObject &info)>;

    ScreenShotBtn(QObject *player, QObject *receiver, int kind, QWidget *parent = nullptr);
    // playTimeMs: the player's play time, read as the picture is taken.
    ScreenShotBtn(PlayTimeSource playTimeMs, QWidget *renderSurface, int mode, Callback callback,
                  QWidget *parent = nullptr);
    ~ScreenShotBtn() override;

    QPushButton *getBtn() const { return m_button; }
    int kind() const { return m_kind; }

    // What a click does.
    void shoot();

    // Where a screenshot taken at that moment goes: the folder "ScreenShot" of
    // the current directory (made when missing), the file named by the local
    // time "yyyy-MM-dd-hh-mm-ss.png"; a second shot in the same second gets
    // "-2", "-3", ... before the suffix instead of replacing the first.
    // Empty when the folder cannot be made. Every grab of a classroom or
    // player names its file here.
    static QString newPicturePath(const QDateTime &at = QDateTime::currentDateTime());

    static constexpr int kCapturedOk = 0;
    static constexpr int kCaptureFailed = 1;
    static constexpr int kUploaded = 0;
    static constexpr int kUploadFailed = 2;
    static constexpr int kLiveMode = 0;
    static constexpr int kPlaybackMode = 1;
    // "VIDEO" for the playback mode's play type 1, "LIVE" for any other.
    static QString playTypeText(int playType);

private:
    void setUpButton(QWidget *parent);
    void captureFromPlayer(QWidget *player);
    void captureSurface();
    // The picture of a native surface as the screen shows it (where the video
    // engine draws), else as Qt paints it.
    static bool saveSurface(QWidget *surface, const QString &path);

    QPushButton *m_button = nullptr;
    QPointer<QObject> m_player;
    QPointer<QObject> m_receiver;
    int m_kind = 0;
    QString m_mark;
    // The second-screen form.
    PlayTimeSource m_playTimeMs;
    QPointer<QWidget> m_surface;
    Callback m_callback;
    bool m_surfaceForm = false;
};
