#pragma once

#include "components_export.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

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
// The object goes with its button, which the title bar owns once it holds it.
class COMPONENTS_EXPORT ScreenShotBtn : public QObject
{
    Q_OBJECT
public:
    ScreenShotBtn(QObject *player, QObject *receiver, int kind, QWidget *parent = nullptr);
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

private:
    void captureFromPlayer(QWidget *player);

    QPushButton *m_button = nullptr;
    QPointer<QObject> m_player;
    QPointer<QObject> m_receiver;
    int m_kind = 0;
    QString m_mark;
};
