#pragma once

#include "broadview_export.h"
#include "chatcefview.h"
#include "datapointreport.h"

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>

class FrameTitle;
class LivePlayerControl;
class LivePlayerControlUi;
class LiveRoom;
class SecondScreenFrame;
class PlayerShortcutKey;
class QCefQuery;
class QGridLayout;
class QLabel;
class SafetyLock;
class ScreenShotBtn;
class VLCPlayer;

// The second-screen live window: a broadcast lesson's stream from one of its
// pull lines in the process's one video player, its chat page beside it, the
// sign-in with its award, line switches, screenshots bound to the lesson and
// the join and quit data points. Made once by PlayerManager and shown again
// for later lessons. GUI thread only.
class BROADVIEW_EXPORT DualpaneLivePlayer : public QDialog
{
    Q_OBJECT
public:
    // What sigWindowState tells; no other value is emitted.
    enum ShowState { Minimized = 0, Closed = 2 };
    Q_ENUM(ShowState)
    using QuestionOrderFunc = std::function<void(const QString &, QWidget *, const QSize &)>;

    explicit DualpaneLivePlayer(QWidget *parent = nullptr);
    ~DualpaneLivePlayer() override;

    // Loads a lesson and starts it: lesson info {"lessonId", "liveRoomName"},
    // the chat page's address, live info {"liveRoomId", "subClassId",
    // "userJoinLiveRoomId", "conf": {"pullConfs": [{"rtmpUrl"}]}}. Sets the
    // application properties lessonId, liveRoomId, subClassId and
    // userJoinLiveRoomId, plays the first line, opens the chat page and signs
    // the student in. False ("lessonInfo error:" in the log) when a text is no
    // JSON object of those types, false with "没有可用的视频连接" without a
    // line, false with the start-failure box when the first line cannot play.
    bool initConfig(const QString &lessonInfo, const QString &chatUrl, const QString &liveInfo);

    // The chat page's view; made on first use (a successful start makes it).
    ChatCefView *getCefView();
    // The chat view, null until made.
    ChatCefView *chatView() const { return m_chatView; }

    bool startPlay();
    bool stopPlay();
    // True when the service reports the lesson's class as over.
    bool getLiveRoomState();
    bool liveRoomSignIn();
    // Binds an uploaded screenshot ({"imageUrl", "thumbnailUrl", "playType",
    // "shotTime"}) to the lesson; code is the upload's (0 uploaded).
    void grabScreenCB(int code, const QJsonObject &info);
    void startDataPointRepointThread(DataPointReport::ReportType type);
    void setQuestionOrderFuncPtr(QuestionOrderFunc questionOrder) { m_questionOrder = std::move(questionOrder); }

    LivePlayerControl *getPlayerControl() const { return m_playerControl; }
    void setPlayerControl(LivePlayerControl *control) { m_playerControl = control; }
    LivePlayerControlUi *controlBar() const { return m_controlUi; }
    FrameTitle *getTitleBar() const { return m_titleBar; }
    QWidget *videoContainer() const { return m_videoWidget; }
    QWidget *renderSurface() const { return m_renderWidget; }
    ScreenShotBtn *screenShotButton() const { return m_screenShotBtn; }
    QLabel *courseNameLabel() const { return m_courseName; }
    QLabel *onlinePeopleLabel() const { return m_onlinePeople; }

    // The line playing now (0 based) and the lesson's lines.
    int currentLine() const { return m_currentLine; }
    QJsonArray streamLines() const { return m_pullConfs; }
    // Whether an address may be played as a live line: rtmp, or an http(s)
    // address the play check admits; location is what the player opens.
    static bool liveLineLocation(const QString &url, QString *location);

    // The text the student is told when a line cannot play.
    static const char *const kCannotPlayText; // LiveRoom's
    static const char *const kNoLineText;
    static const char *const kClassOverText;
    // How the control bar slides in, and where the pointer calls it.
    static constexpr int kSlideInMs = 250;
    static constexpr int kBarZonePx = 60;

    void showVideoControl();
    void hideVideoControl();
    bool controlShown() const;
    void init();
    void initUi();
    void initSigSlots();
    void initTitleSigSlots();

signals:
    void sigWindowState(DualpaneLivePlayer::ShowState state, const QVariant &param = QVariant());
    void sigQCefQueryRequest(const QCefQuery &query);

public slots:
    void slotStartOrPauseBtnClicked(bool checked);
    void slotRefrreshBtnClicked();
    void slotPopScreenBtnClicked(bool checked);
    void slotMaxOrMinScreenBtnClicked();
    void onUploadFile(const QByteArray *bytes, int playType);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The video's cell of the window's grid, below the title and the lesson's name.
    static constexpr int kVideoRow = 2;
    static constexpr int kVideoColumn = 0;

    VLCPlayer *player() const;
    // Opens the line at index and plays it; false (logged and told) when it cannot play.
    bool openLine(int index);
    void lineCannotPlay(const QString &url);
    void onStreamLineChange(const QString &label);
    void onEndClass();
    void onFinishStudyReport(QVariantMap &report);
    void onMinimize();
    void onMaximize();
    void onCloseClicked();
    void stepVolume(int direction);
    qint64 lessonIdOf() const;

    QGridLayout *m_gridLayout = nullptr;
    FrameTitle *m_titleBar = nullptr;
    QWidget *m_infoWidget = nullptr;
    QLabel *m_courseName = nullptr;
    QLabel *m_onlinePeople = nullptr;
    QWidget *m_videoWidget = nullptr;
    QWidget *m_renderWidget = nullptr;
    LivePlayerControlUi *m_controlUi = nullptr;
    QPointer<ChatCefView> m_chatView;
    LivePlayerControl *m_playerControl = nullptr;
    SecondScreenFrame *m_frame = nullptr;
    QString m_chatUrl;
    QJsonObject m_lessonInfo;
    QJsonObject m_liveInfo;
    QJsonArray m_pullConfs;
    int m_currentLine = 0;
    QString m_roomStatusUrl;
    QString m_signInUrl;
    std::unique_ptr<LiveRoom> m_liveRoom;
    SafetyLock *m_safetyLock = nullptr;
    ScreenShotBtn *m_screenShotBtn = nullptr;
    PlayerShortcutKey *m_shortcutKey = nullptr;
    QuestionOrderFunc m_questionOrder;
    // A join data point was posted and its quit not yet: one quit per join.
    bool m_joined = false;
};

