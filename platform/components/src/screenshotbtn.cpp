#include "screenshotbtn.h"

#include "componentslogging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

namespace {

bool hasMethod(const QObject *object, const char *signature)
{
    return object->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature)) >= 0;
}

} // namespace

ScreenShotBtn::ScreenShotBtn(QObject *player, QObject *receiver, int kind, QWidget *parent)
    : m_player(player)
    , m_receiver(receiver)
    , m_kind(kind)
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
    if (!m_receiver) {
        qCWarning(lcComponents) << "ScreenShotBtn: no receiver";
        return;
    }
    if (auto *player = qobject_cast<QWidget *>(m_player.data())) {
        captureFromPlayer(player);
        return;
    }
    // The receiver knows which window to grab; either form of its slot will do.
    if (hasMethod(m_receiver, "onScreenShot(int,QString&)")) {
        QMetaObject::invokeMethod(m_receiver, "onScreenShot", Qt::DirectConnection, Q_ARG(int, m_kind),
                                  Q_ARG(QString &, m_mark));
    } else if (hasMethod(m_receiver, "onScreenShot(int,QString)")) {
        QMetaObject::invokeMethod(m_receiver, "onScreenShot", Qt::DirectConnection, Q_ARG(int, m_kind),
                                  Q_ARG(QString, m_mark));
    } else {
        qCWarning(lcComponents) << "ScreenShotBtn: the receiver has no onScreenShot slot";
    }
}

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
    const bool saved = !path.isEmpty() && player->grab().save(path, "PNG");
    if (!hasMethod(m_receiver, "screenCB(int,const char*)")) {
        qCWarning(lcComponents) << "ScreenShotBtn: the receiver has no screenCB slot";
        return;
    }
    const QByteArray localPath = QFile::encodeName(path);
    QMetaObject::invokeMethod(m_receiver, "screenCB", Qt::DirectConnection,
                              Q_ARG(int, saved ? kCapturedOk : kCaptureFailed),
                              Q_ARG(const char *, localPath.constData()));
}
