#pragma once

#include "rewindo_export.h"

#include "datapointreport.h"
#include "pacelogreport.h"
#include "playercontrol.h"

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

class CreditTipUi;
class FrameTitle;
class Pacelog;
class PlayerControlUi;
class PlayerShortcutKey;
class QGridLayout;
class QLabel;
class QThread;
class QTimer;
class SafetyLock;
class ScreenShotBtn;
class SecondScreenFrame;
class VLCPlayer;

// The standalone recorded-lesson player: one lesson's video, from a local
// file or a network address, for a host program that makes the window, hands
// it the lesson (initConfig), shows it and listens to sigWindowState. The
// video resumes at the lesson's stored progress in a player of the window's
// own, under the playback bar; the watched ranges go to the service from a
// poster on a thread of its own (every kReportIntervalMs while playing, at a
// pause, at the end and at the close); screenshots are bound to the lesson;
// a data point is recorded when a video opens and when the window closes.
//
// The window, its bar and its handlers live on the GUI thread; the poster
// lives on its thread, which ends with the window: the destructor stops it
// and waits for it, and frees the player and the control.
class REWINDO_EXPORT Rewindo : public QDialog
{
    Q_OBJECT
public:
    // What sigWindowState tells; 1 is never sent.
    enum ShowState { Minimized = 0, Closed = 2 };
    Q_ENUM(ShowState)

    explicit Rewindo(QWidget *parent = nullptr);
    ~Rewindo() override;

    // The construction steps, in this order, run once by the constructor.
    void initUi();
    void init();
    void initSigSlots();
    void initTitleSigSlots();

    // Opens and starts the lesson's video: lessonInfo is the lesson as JSON
    // text ("lessonName", "progress" seconds, "lessonId", "classId",
    // "productId"; a downloaded copy, local, gives "goodsId" and "videoList"
    // instead of the last two), video the file's path (local) or the address.
    // False, with nothing played, while a video is open, when the lesson is
    // no JSON object (logged "[Rewindo::initConfig] lessonInfo error:"), or
    // when the play check refuses the video or the player cannot open it.
    bool initConfig(const QString &lessonInfo, const QString &video, bool local);
    // Whether the lesson's marks go on the slider; before initConfig.
    void setPlayMarked(bool marked);
    bool playMarked() const { return m_playMarked; }

    void showVideoControl();
    void hideVideoControl();
    bool controlShown() const;

    // Binds an uploaded screenshot ({"imageUrl", "thumbnailUrl", "playType",
    // "shotTime"}) to the lesson and, in marked playback, marks it on the
    // slider; the int is the upload's answer (0 uploaded).
    void grabScreenCB(int code, const QJsonObject &shot);
    // One data point of the lesson ("classId", "lessonId", "productId").
    void startDataPointRepointThread(DataPointReport::ReportType type);

    // What the window reads back and its tests look at.
    QJsonObject lessonInfo() const { return m_lessonInfo; }
    QString videoPath() const { return m_videoPath; }
    bool isLocal() const { return m_local; }
    VLCPlayer *player() const { return m_player; }
    PlayerControl *getPlayerControl() const { return m_playerControl; }
    PlayerControlUi *controlBar() const { return m_controlUi; }
    FrameTitle *getTitleBar() const { return m_titleBar; }
    QWidget *videoContainer() const { return m_videoWidget; }
    QWidget *videoSurface() const { return m_renderWidget; }
    QLabel *courseNameLabel() const { return m_courseName; }
    ScreenShotBtn *screenShotButton() const { return m_screenShotBtn; }
    SafetyLock *safetyLock() const { return m_safetyLock; }
    QTimer *reportTimer() const { return m_reportTimer; }
    QThread *posterThread() const { return m_posterThread; }
    Pacelog *poster() const { return m_pacelog; }
    CreditTipUi *creditTip() const;

    // The video's cell of the window's grid, below the title and the lesson's name.
    static constexpr int kVideoRow = 2;
    static constexpr int kVideoColumn = 0;
    // How the control bar slides in, and where the pointer calls it.
    static constexpr int kSlideInMs = 200;
    static constexpr int kBarZonePx = 60;
    // The keys reach the video this long after the window shows.
    static constexpr int kFocusDelayMs = 500;
    // The watched ranges are reported this often while the video plays.
    static constexpr int kReportIntervalMs = 30000;
    // The gap after each of the window's title-bar buttons.
    static constexpr int kTitleSpacingPx = 25;
    // How the window reads its watched ranges: a range of exactly the limit
    // counts, and so does one within a single second; ranges that end before
    // they start, and longer ones, are logged and left out.
    static PacelogReport::RangeReading rangeReading();
    // When the window goes, the posts it handed over get this long to go out;
    // one the service leaves unanswered is cut there.
    static constexpr int kPosterDrainMs = 3000;
    // Test hook: the report interval of windows made afterwards (below 1: the default).
    static void setReportIntervalForTest(int ms);

signals:
    void sigWindowState(Rewindo::ShowState state, const QVariant &param = QVariant(0));
    // One report's ranges, for the poster on its thread.
    void sigStartReport(const QJsonArray &ranges);

public slots:
    void slotReportTimeout();
    void slotPlayerStateChanged(PlayerControl::PlayerState state);
    void slotMaxOrMinScreenBtnClicked();
    // An upload announced by the base library; the window's own come through
    // its button's answer, so one announced there is another window's.
    void onUploadFile(const QByteArray *reply, int type);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static int reportIntervalMs();
    void readConfiguration();
    void onRestart();
    void onCredit(const QString &title, int points);
    void onMinimize();
    void onMaximize();
    void onCloseClicked();
    void seekTo(int millionths);

    QGridLayout *m_gridLayout = nullptr;
    FrameTitle *m_titleBar = nullptr;
    QWidget *m_infoWidget = nullptr;
    QLabel *m_courseName = nullptr;
    QWidget *m_videoWidget = nullptr;
    QWidget *m_renderWidget = nullptr;
    PlayerControlUi *m_controlUi = nullptr;
    SecondScreenFrame *m_frame = nullptr;
    VLCPlayer *m_player = nullptr;
    PlayerControl *m_playerControl = nullptr;
    QTimer *m_reportTimer = nullptr;
    Pacelog *m_pacelog = nullptr;
    QThread *m_posterThread = nullptr;
    QString m_progressUrl;
    QString m_tokenUrl;
    QString m_videoPath;
    QJsonObject m_lessonInfo;
    bool m_local = false;
    SafetyLock *m_safetyLock = nullptr;
    ScreenShotBtn *m_screenShotBtn = nullptr;
    PlayerShortcutKey *m_shortcutKey = nullptr;
    QTimer *m_focusTimer = nullptr;
    bool m_playMarked = false;
    // A join data point went out and its quit not yet: one quit per close.
    bool m_joined = false;
};
