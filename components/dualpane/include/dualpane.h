#pragma once

#include "dualpane_export.h"

#include "datapointreport.h"
#include "qcefquery.h"

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>

class ChatCefView;
class CreditTipUi;
class FrameTitle;
class LivePlayerControl;
class LivePlayerControlUi;
class LiveProgress;
class LiveRoom;
class PlayerShortcutKey;
class QCefView;
class QGridLayout;
class QLabel;
class QThread;
class QTimer;
class SafetyLock;
class ScreenShotBtn;
class SecondScreenFrame;
class VLCPlayer;

// The standalone second-screen live window: one live lesson for a host
// program that makes the window, hands it the lesson, the chat page and the
// live room (initConfig), shows it, answers the chat page's queries and
// listens to sigWindowState. The stream of one of the room's pull lines plays
// in a player of the window's own beside the class's chat page; the student
// picks the line in the bar. When a stream starts the student is signed in
// (a gold award shows the coins), a join data point is recorded and the live
// progress goes to the service every kReportIntervalMs from a poster on a
// thread of its own, once more at the close; at the stream's end the window
// asks whether the class is over ("已下课"). Screenshots are bound to the
// lesson.
//
// The window and its handlers live on the GUI thread; the poster's thread
// ends with the window: the destructor stops it and waits for it, and frees
// the player and the control.
class DUALPANE_EXPORT Dualpane : public QDialog
{
    Q_OBJECT
public:
    // What sigWindowState tells; 1 is never sent.
    enum ShowState { Minimized = 0, Closed = 2 };
    Q_ENUM(ShowState)
    using QuestionOrderFunc = std::function<void(const QString &, QWidget *, const QSize &)>;

    explicit Dualpane(QWidget *parent = nullptr);
    ~Dualpane() override;

    // The construction steps, in this order, run once by the constructor.
    void initUi();
    void init();
    void initSigSlots();
    void initTitleSigSlots();

    // Takes the lesson and starts its stream: lessonInfo {"lessonId",
    // "liveRoomName", "productId", "classId"}, the chat page's address,
    // liveInfo {"liveRoomId", "subClassId", "userJoinLiveRoomId", "pullConfs":
    // {"conf": [{"rtmpUrl"}]}}. Sets the application properties lessonId,
    // liveRoomId, subClassId and userJoinLiveRoomId, plays the lesson's first
    // line and signs the student in. False ("lessonInfo error:" in the log)
    // when a text is no JSON object, false with "没有可用的视频连接" without a
    // line, false with the start-failure box when the line cannot play.
    bool initConfig(const QString &lessonInfo, const QString &chatUrl, const QString &liveInfo);

    // Plays the line now chosen; false (logged and told) when it cannot play.
    bool startPlay();
    bool stopPlay();
    bool liveRoomSignIn();
    // True when the service reports the lesson's class over.
    bool getLiveRoomState();

    // The chat page's view: null until the first stream started.
    QCefView *getCefView() const;
    ChatCefView *chatView() const;

    void showVideoControl();
    void hideVideoControl();
    bool controlShown() const;

    // Binds an uploaded screenshot ({"imageUrl", "thumbnailUrl", "playType",
    // "shotTime"}) to the lesson; the int is the upload's answer (0 uploaded).
    void grabScreenCB(int code, const QJsonObject &shot);
    // One data point of the lesson ("classId", "lessonId", "productId").
    void startDataPointRepointThread(DataPointReport::ReportType type);
    // Kept for the host; the window never calls it.
    void setQuestionOrderFuncPtr(QuestionOrderFunc questionOrder) { m_questionOrder = std::move(questionOrder); }

    // What the window reads back and its tests look at.
    QJsonObject lessonInfo() const { return m_lessonInfo; }
    QJsonArray streamLines() const { return m_pullConfs; }
    int currentLine() const { return m_lineIndex; }
    VLCPlayer *player() const { return m_player; }
    LivePlayerControl *getPlayerControl() const { return m_playerControl; }
    LivePlayerControlUi *controlBar() const { return m_controlUi; }
    FrameTitle *getTitleBar() const { return m_titleBar; }
    QWidget *videoContainer() const { return m_videoWidget; }
    QWidget *videoSurface() const { return m_renderWidget; }
    QLabel *courseNameLabel() const { return m_courseName; }
    QLabel *onlinePeopleLabel() const { return m_onlinePeople; }
    ScreenShotBtn *screenShotButton() const { return m_screenShotBtn; }
    QTimer *reportTimer() const { return m_reportTimer; }
    QThread *posterThread() const { return m_posterThread; }
    LiveProgress *poster() const { return m_poster; }
    CreditTipUi *creditTip() const;

    // The video's cell of the window's grid, below the title and the lesson's name.
    static constexpr int kVideoRow = 2;
    static constexpr int kVideoColumn = 0;
    // How the control bar slides in, and where the pointer calls it.
    static constexpr int kSlideInMs = 250;
    static constexpr int kBarZonePx = 60;
    // The live progress goes this often while a stream plays.
    static constexpr int kReportIntervalMs = 60000;
    // When the window goes, the posts it handed over get this long to go out;
    // one the service leaves unanswered is cut there.
    static constexpr int kPosterDrainMs = 3000;
    // Test hook: the report interval of windows made afterwards (below 1: the default).
    static void setReportIntervalForTest(int ms);

signals:
    // One live-progress post, for the poster on its thread.
    void sigStartReport();
    void sigWindowState(Dualpane::ShowState state, const QVariant &param = QVariant(0));
    // A query of the chat page that its view's query policy let through, passed on unchanged.
    void sigQCefQueryRequest(const QCefQuery &query);

public slots:
    void slotMaxOrMinScreenBtnClicked();
    void slotReportTimeout();
    // An upload announced by the base library; the window's own come through
    // its button's answer, so one announced there is another window's.
    void onUploadFile(const QByteArray *reply, int type);
    // Kept for the host; they do nothing.
    void slotStartOrPauseBtnClicked(bool checked);
    void slotRefrreshBtnClicked();
    void slotPopScreenBtnClicked(bool checked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    static int reportIntervalMs();
    void readConfiguration();
    bool openLine(int index);
    void onStreamLineChange(const QString &label);
    void onStreamFailed();
    void onEndClass();
    // The player and the timer stopped, the play button off, and the quit
    // data point of a join not yet left.
    void stopStream();
    void setVolume(int volume);
    void onMinimize();
    void onMaximize();
    void onCloseClicked();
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
    SecondScreenFrame *m_frame = nullptr;
    VLCPlayer *m_player = nullptr;
    LivePlayerControl *m_playerControl = nullptr;
    LiveProgress *m_poster = nullptr;
    QThread *m_posterThread = nullptr;
    QTimer *m_reportTimer = nullptr;
    std::unique_ptr<LiveRoom> m_liveRoom;
    QString m_progressUrl;
    QString m_tokenUrl;
    QString m_roomStatusUrl;
    QString m_signInUrl;
    QString m_chatUrl;
    QJsonObject m_lessonInfo;
    QJsonObject m_liveInfo;
    QJsonArray m_pullConfs;
    int m_lineIndex = 0;
    SafetyLock *m_safetyLock = nullptr;
    ScreenShotBtn *m_screenShotBtn = nullptr;
    PlayerShortcutKey *m_shortcutKey = nullptr;
    QuestionOrderFunc m_questionOrder;
    // A join went out and its quit not yet: one quit per join.
    bool m_joined = false;
    // A stream of this lesson started: the close posts its last progress once.
    bool m_lastPostDue = false;
};
