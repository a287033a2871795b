#pragma once

#include "broadview_export.h"
#include "datapointreport.h"
#include "playercontrol.h"

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

class FrameTitle;
class PlayerControlUi;
class PlayerShortcutKey;
class QGridLayout;
class QLabel;
class QTimer;
class SafetyLock;
class SecondScreenFrame;
class ScreenShotBtn;
class VLCPlayer;

// The second-screen playback window: one recorded or downloaded lesson video
// in the process's one video player, from the lesson's stored progress, with
// its control bar, replay, screenshots bound to the lesson (marked on the
// slider in marked playback), the mark list, the watched ranges reported
// under study type 3 and the join and quit data points. Made once by
// PlayerManager and reused for every lesson. GUI thread only.
class BROADVIEW_EXPORT DualpanePlayBackPlayer : public QDialog
{
    Q_OBJECT
public:
    enum ShowState { Minimized = 0, Closed = 2 };
    Q_ENUM(ShowState)

    explicit DualpanePlayBackPlayer(QWidget *parent = nullptr);
    ~DualpanePlayBackPlayer() override;

    // Loads a lesson and plays it: false at once while the player holds an
    // open video; false with "[DualpanePlayBackPlayer::initConfig] lessonInfo
    // error:" when the lesson info is no JSON object of the expected types;
    // false with the start-failure box when the play check refuses the video
    // or the player cannot open it. A local file is taken with native
    // separators and adds "productId" (its "goodsId") and "classId" (of the
    // first "videoList" entry) to the lesson info. It starts at the lesson's
    // "progress" (seconds; missing or negative: 0).
    bool initConfig(const QString &lessonInfo, const QString &video, bool isLocal);
    void setPlayMarked(bool marked);
    bool playMarked() const { return m_playMarked; }
    // Starts reporting the watched ranges from where the video started, unless it runs already.
    void beginReport();
    // Binds an uploaded screenshot ({"imageUrl", "thumbnailUrl", "playType",
    // "shotTime"}) to the lesson and, in marked playback, marks it once bound.
    void grabScreenCB(int code, const QJsonObject &info);
    void startDataPointRepointThread(DataPointReport::ReportType type);

    PlayerControl *getPlayerControl() const { return m_playerControl; }
    void setPlayerControl(PlayerControl *control) { m_playerControl = control; }
    PlayerControlUi *controlBar() const { return m_controlUi; }
    FrameTitle *getTitleBar() const { return m_titleBar; }
    QWidget *videoContainer() const { return m_videoWidget; }
    QWidget *renderSurface() const { return m_renderWidget; }
    ScreenShotBtn *screenShotButton() const { return m_screenShotBtn; }
    QLabel *courseNameLabel() const { return m_courseName; }
    QString videoSource() const { return m_videoSource; }
    bool isLocalVideo() const { return m_isLocal; }
    QJsonObject lessonInfo() const { return m_lessonInfo; }
    // Where the mark list stands over a window of that size.
    static QRect markListRect(const QSize &window);

    // The engine's error before the video opened: it cannot play.
    void onVideoError();

    static const char kCannotPlayText[]; // "无法正确加载视频,请尝试关闭播放器重新打开！"
    static constexpr int kSlideInMs = 200;
    static constexpr int kBarZonePx = 60;
    static constexpr int kFocusDelayMs = 500;
    static constexpr int kMarkListWidth = 323;
    // The gap after each of the window's title-bar buttons.
    static constexpr int kTitleSpacingPx = 25;

    void showVideoControl();
    void hideVideoControl();
    bool controlShown() const;
    void init();
    void initUi();
    void initSigSlots();
    void initTitleSigSlots();

signals:
    // Declared for its users; never emitted.
    void sigStartReport(const QJsonArray &sections);
    void sigWindowState(DualpanePlayBackPlayer::ShowState state, const QVariant &param = QVariant());

public slots:
    void slotMaxOrMinScreenBtnClicked();
    void slotPlayerStateChanged(PlayerControl::PlayerState state);
    void onUploadFile(const QByteArray *bytes, int playType);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The video's cell of the window's grid, below the title and the lesson's name.
    static constexpr int kVideoRow = 2;
    static constexpr int kVideoColumn = 0;

    VLCPlayer *player() const;
    void videoCannotPlay();
    void onRestart();
    void onMarkList();
    void onFinishStudyReport(QVariantMap &report);
    void onMinimize();
    void onMaximize();
    void onCloseClicked();

    QGridLayout *m_gridLayout = nullptr;
    FrameTitle *m_titleBar = nullptr;
    QWidget *m_infoWidget = nullptr;
    QLabel *m_courseName = nullptr;
    PlayerControlUi *m_controlUi = nullptr;
    QWidget *m_videoWidget = nullptr;
    QWidget *m_renderWidget = nullptr;
    SecondScreenFrame *m_frame = nullptr;
    PlayerControl *m_playerControl = nullptr;
    QString m_videoSource;
    QJsonObject m_lessonInfo;
    bool m_isLocal = false;
    SafetyLock *m_safetyLock = nullptr;
    ScreenShotBtn *m_screenShotBtn = nullptr;
    PlayerShortcutKey *m_shortcutKey = nullptr;
    bool m_playMarked = false;
    QTimer *m_focusTimer = nullptr;
    // Where the lesson's video started, in ms: the first watched range begins there.
    qint64 m_startMs = 0;
};
