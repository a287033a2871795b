/*
 * Takes a picture of the player when its button is clicked. One constructor form works through a
 * receiver object, which is either handed the saved picture's path or asked to do the capture
 * itself. The other form grabs a render surface, uploads the file and reports through a callback.
 * Both end in setUpButton, and shoot picks the route on each click. Pictures are saved before
 * anything is reported as captured or sent for upload.
 */
#include "screenshotbtn.h"

#include "appproperties.h"
#include "componentslogging.h"
#include "httputil.h"
#include "jsonutil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace {

bool hasMethod(const QObject *object, const char *signature)
{
    // Qt stores signatures without extra spaces, so the text is normalized before the lookup; -1
    // means there is no such method.
    return object->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature)) >= 0;
}

} // namespace

ScreenShotBtn::ScreenShotBtn(QObject *player, QObject *receiver, int kind, QWidget *parent)
    : m_player(player)
    , m_receiver(receiver)
    , m_kind(kind)
{
    setUpButton(parent);
}

ScreenShotBtn::ScreenShotBtn(PlayTimeSource playTimeMs, QWidget *renderSurface, int mode, Callback callback,
                             QWidget *parent)
    : m_kind(mode)
    , m_playTimeMs(std::move(playTimeMs))
    , m_surface(renderSurface)
    , m_callback(std::move(callback))
    , m_surfaceForm(true)
{
    setUpButton(parent);
}

void ScreenShotBtn::setUpButton(QWidget *parent)
{
    m_button = new QPushButton(parent);
    m_button->setObjectName(QStringLiteral("ScreenShotBtn"));
    m_button->setFixedSize(30, 30);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolTip(QStringLiteral("标记"));
    m_button->setStyleSheet(QStringLiteral(
        "QPushButton#ScreenShotBtn{border-image:url(:/vureZiruroDedozoz/Resources/images/screenShot_normal.png);}"
        "QPushButton#ScreenShotBtn:hover{border-image:url(:/vureZiruroDedozoz/Resources/images/screenShot_hover.png);}"));
    // Lives as long as its button, wherever the title bar puts it.
    setParent(m_button);
    connect(m_button, &QPushButton::clicked, this, &ScreenShotBtn::shoot);
}

ScreenShotBtn::~ScreenShotBtn() = default;

void ScreenShotBtn::shoot()
{
    if (m_surfaceForm) {
        captureSurface();
        return;
    }
    if (!m_receiver) {
        qCWarning(lcComponents) << "ScreenShotBtn: no receiver";
        return;
    }
    // A player that is a widget is grabbed here; any other player, or none, leaves the capture to
    // the receiver.
    if (auto *player = qobject_cast<QWidget *>(m_player.data())) {
        captureFromPlayer(player);
        return;
    }
    // The receiver knows which window to grab; either form of its slot will do.
    if (hasMethod(m_receiver, "onScreenShot(int,QString&)")) {
        // The call must be direct: the slot writes into m_mark by reference and has to finish
        // before this returns.
        QMetaObject::invokeMethod(m_receiver, "onScreenShot", Qt::DirectConnection, Q_ARG(int, m_kind),
                                  Q_ARG(QString &, m_mark));
    } else if (hasMethod(m_receiver, "onScreenShot(int,QString)")) {
        QMetaObject::invokeMethod(m_receiver, "onScreenShot", Qt::DirectConnection, Q_ARG(int, m_kind),
                                  Q_ARG(QString, m_mark));
    } else {
        qCWarning(lcComponents) << "ScreenShotBtn: the receiver has no onScreenShot slot";
    }
}

// Returns an empty path when the folder under the working directory cannot be made. Names go down
// to the second, so further shots within one second get "-2", "-3" and so on instead of
// overwriting the first.
QString ScreenShotBtn::newPicturePath(const QDateTime &at)
{
    const QString folder = QDir::current().filePath(QStringLiteral("ScreenShot"));
    if (!QDir().mkpath(folder))
        return QString();
    const QString stem = folder + QLatin1Char('/') + at.toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss"));
    QString path = stem + QStringLiteral(".png");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral("-%1.png").arg(n);
    return path;
}

void ScreenShotBtn::captureFromPlayer(QWidget *player)
{
    const QString path = newPicturePath();
    // An empty path skips the grab, and the receiver is still told, with kCaptureFailed.
    const bool saved = !path.isEmpty() && player->grab().save(path, "PNG");
    if (!hasMethod(m_receiver, "screenCB(int,const char*)")) {
        qCWarning(lcComponents) << "ScreenShotBtn: the receiver has no screenCB slot";
        return;
    }
    // This array owns the bytes behind the pointer passed below, so it must outlive the call. A
    // receiver that needs the path later has to copy it.
    const QByteArray localPath = QFile::encodeName(path);
    QMetaObject::invokeMethod(m_receiver, "screenCB", Qt::DirectConnection,
                              Q_ARG(int, saved ? kCapturedOk : kCaptureFailed),
                              Q_ARG(const char *, localPath.constData()));
}

QString ScreenShotBtn::playTypeText(int playType)
{
    return playType == kPlaybackMode ? QStringLiteral("VIDEO") : QStringLiteral("LIVE");
}

// The surface must not be null; captureSurface sees to that by leaving the path empty without one.
bool ScreenShotBtn::saveSurface(QWidget *surface, const QString &path)
{
    QPixmap picture;
    // The window id is used only if the native window already exists, so taking a picture does not
    // create one. Reading from the screen also catches content drawn straight to the window, which
    // grab() may miss.
    if (surface->testAttribute(Qt::WA_WState_Created) && surface->internalWinId()) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            picture = screen->grabWindow(surface->internalWinId());
    }
    // Platforms that cannot read a window back from the screen.
    if (picture.isNull())
        picture = surface->grab();
    return !picture.isNull() && picture.save(path, "PNG");
}

void ScreenShotBtn::captureSurface()
{
    const int mode = m_kind;
    const QString playType = playTypeText(mode);
    // The moment is the player's as the picture is taken, not when the upload answers.
    const qint64 shotTimeMs = m_playTimeMs ? m_playTimeMs() : 0;
    const QString path = m_surface ? newPicturePath() : QString();
    // One test covers a missing surface, a folder that could not be made and a failed save.
    if (path.isEmpty() || !saveSurface(m_surface, path)) {
        qCWarning(lcComponents) << "ScreenShotBtn: the picture was not taken";
        if (m_callback)
            m_callback(kCaptureFailed, QJsonObject{{QStringLiteral("playType"), playType}});
        return;
    }
    const HttpUtil::SecondScreen screen =
        mode == kPlaybackMode ? HttpUtil::SecondScreen::Playback : HttpUtil::SecondScreen::Live;
    // With nobody to tell, the picture is still uploaded, but the outcome is not reported.
    if (!m_callback) {
        HttpUtil::getInstance()->uploadFileV2Screen(screen, AppProperties::ossUploadUrl.get(), path, mode);
        return;
    }
    // The reply arrives later, so the lambda holds copies of the callback, play type and time and
    // reads no member of this object.
    const Callback callback = m_callback;
    HttpUtil::getInstance()->uploadFileV2Screen(
        screen, AppProperties::ossUploadUrl.get(), path, mode, this,
        [callback, playType, shotTimeMs](const QByteArray *reply) {
            QMap<QString, QVariant> upload;
            JsonUtil::uploadFile(reply, &upload);
            const QString imageUrl = upload.value(QStringLiteral("url")).toString();
            // A reply without a url counts as a failed upload, whatever else it holds.
            if (imageUrl.isEmpty()) {
                callback(kUploadFailed, QJsonObject{{QStringLiteral("playType"), playType}});
                return;
            }
            // JSON numbers are doubles, which hold whole milliseconds exactly up to 2^53.
            callback(kUploaded, QJsonObject{{QStringLiteral("imageUrl"), imageUrl},
                                            {QStringLiteral("thumbnailUrl"), upload.value(QStringLiteral("thumbnailUrl")).toString()},
                                            {QStringLiteral("playType"), playType},
                                            {QStringLiteral("shotTime"), double(shotTimeMs)}});
        });
}
