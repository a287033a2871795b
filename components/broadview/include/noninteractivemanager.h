#pragma once

#include "broadview_export.h"

#include "classmodes.h"
#include "datapointreport.h"
#include "playbackhost.h"
#include "playbackscreenshots.h"
#include "dualpaneliveplayer.h"
#include "dualpaneplaybackplayer.h"
#include "threesplitscreenplaybackwidget.h"
#include "wholebodyscreenplaybackwidget.h"

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QVariantMap>

class QDialog;
class VlcEventManager;

// The road into recorded playback: the web-view core opens a three-split or
// whole-body lesson here, and the facade shows the loading dialog, opens the
// video into the window in the process's one player, starts progress
// reporting and the join data point, and ends it all again. During a
// playback it replays the stream's questions, turns screenshots into bound
// marks, shows sign-in awards and credit tips over the playing window and
// answers a forced sign-out. It also hands out the second-screen windows.
// It is the host of the playback windows (PlaybackHost). GUI thread only.
class BROADVIEW_EXPORT NoninteractiveManager : public QObject, public PlaybackHost
{
    Q_OBJECT
public:
    static NoninteractiveManager *getInstance();
    static void freeSingleton();

    // What the student is told when a lesson's video cannot be played.
    static const char kCannotPlayText[]; // "无法正确加载视频,请尝试关闭播放器重新打开！"

    // Creates the relay and connects the engine and the reporter; the constructor calls it.
    void init();

    // Starts a lesson from the application property recordVideoPath.
    void showThreeSplitScreenPlaybackWidget(bool marked);
    void hideThreeSplitScreenPlaybackWidget();
    void showWholeBodyScreenPlaybackWidget(bool marked);
    void hideWholeBodyScreenPlaybackWidget();

    // Null until the first lesson of that layout.
    ThreeSplitScreenPlaybackWidget *getThreeSplitScreenPlaybackWidget() const
    {
        return m_threeSplitScreenPlaybackWidget;
    }
    // Replaces the pointer; the old window is not deleted.
    void setThreeSplitScreenPlaybackWidget(ThreeSplitScreenPlaybackWidget *widget);
    WholeBodyScreenPlaybackWidget *getWholeBodyScreenPlaybackWidget() const
    {
        return m_wholeBodyScreenPlaybackWidget;
    }
    void setWholeBodyScreenPlaybackWidget(WholeBodyScreenPlaybackWidget *widget);

    // The second-screen windows, made on the first call (PlayerManager), never null.
    DualpaneLivePlayer *getDualpaneLivePlayer();
    DualpanePlayBackPlayer *getDualpaneLivePlayerPlayback();

    // The loading dialog of the lesson that opens, null when none shows.
    QDialog *progressDialog() const { return m_progressDlg; }
    void hideProgressDlg() override;
    // Brings the main window back (shown, raised, active).
    void showMainWidget() override;
    void hideMainWidget();

    void startProgressReport(StudyType studyType);
    void endProgressReport();

    // The answer clock of a replayed question: the one the question cards post.
    void begainAnswer();
    int endAnswer();
    // Replays the question of a stream's PROBLEM_START (the compact JSON of its data).
    void startAnswerProblem(const QString &json);
    void endAnswerProblem();

    // One behaviour data point to the application property liveActionReport.
    void startDataPointRepointThread(DataPointReport::ReportType type);

    // Between a start and the video's first length.
    bool isOpeningVideo() const { return m_openingVideo; }

    // ---- What the playback windows ask (PlaybackHost) ----
    // The window's hide road: the three-split or whole-body hide.
    void hidePlaybackWindow(QWidget *window) override;
    // The lesson's video cannot play: the loading dialog goes, the student
    // is told (kCannotPlayText), no window stays, the player's status is 0,
    // the quit data point goes out and the main window comes back.
    void videoCannotPlay(QWidget *window) override;
    // Grabs the playing window (types 3 and 5 only) at the player's time and
    // uploads it; the mark follows once the service has bound the picture.
    void takeScreenShot(int playerType, QWidget *window) override;
    void beginReport(StudyType studyType) override;
    void endPlaybackProgress() override;
    void endPlaybackProgressAt(quint64 endMs) override;
    quint64 getLastDuration() const override;
    void setLastDuration(quint64 startMs) override;
    void appendSection(quint64 startMs, quint64 endMs) override;
    qint64 lessonId() const override;
    qint64 resumePositionMs() const override;
    int rightAnswerCoins(const QDialog *card) const override;

    bool getInClassroom() const { return m_inClassroom; }
    void setInClassroom(bool inClassroom) { m_inClassroom = inClassroom; }
    bool getDetection() const { return m_detection; }
    void setDetection(bool detection) { m_detection = detection; }
    bool getIsHaveRedEnvelope() const { return m_haveRedEnvelope; }
    void setIsHaveRedEnvelope(bool haveRedEnvelope) { m_haveRedEnvelope = haveRedEnvelope; }

    // Kept for their callers; they do nothing. No login-status timer runs:
    // the service's answer to any login-status request is enough.
    void showLoginWidget() {}
    void hideLoginWidget() {}
    void startLoginStatusTimer() {}
    void stopLoginStatusTimer() {}
    void setLessonName(const QString &) {}
    void setBackButtonVisiable(bool) {}
    void initLianmaiMsgType() {}
    int getLianmaiMsgType(const QString &) { return -1; }
    void testThreeSplitScreenWidget() {}
    void testThreeSplitScreenPlaybackWidget() {}

signals:
    void mouseMove(QPoint &p);

private slots:
    void onLoginStatus(const QByteArray *bytes);
    void onSignIn(const QByteArray *bytes);
    void onUploadFile(const QByteArray *bytes, int playType);
    void sltRecordVideoWidgetClose();
    void onScreenShot(int playerType, const QString &strMark);
    void screenCB(int result, const char *path);
    void onFinishStudyReport(QVariantMap &vm);
    void onVideoError();
    void onVideoLength(qint64 lengthMs);

private:
    explicit NoninteractiveManager(QObject *parent = nullptr);
    ~NoninteractiveManager() override;

    enum class Layout { ThreeSplit, WholeBody };
    void showLoadingDialog(QWidget *parent);
    // The lesson cannot play: everything it started ends, the student is
    // told, and the main window comes back. Once per failure.
    void failPlayback(Layout layout, const char *why);
    // The window of that layout and its bars hidden; the three-split one leaves its chat page.
    void hideLayoutWindow(Layout layout);
    QWidget *playingWindow() const;

    QPointer<ThreeSplitScreenPlaybackWidget> m_threeSplitScreenPlaybackWidget;
    QPointer<WholeBodyScreenPlaybackWidget> m_wholeBodyScreenPlaybackWidget;
    QPointer<QDialog> m_progressDlg;
    bool m_inClassroom = false;
    bool m_detection = false;
    bool m_haveRedEnvelope = false;
    VlcEventManager *m_vlcEventManager = nullptr;
    int m_screenShotPlayerType = -1;
    PlaybackScreenshots m_screenshots;
    bool m_openingVideo = false;
    // The failure road ran and nothing played since: a second report of the same failure is dropped.
    bool m_failureShown = false;
    Layout m_openingLayout = Layout::ThreeSplit;

    static NoninteractiveManager *m_sNoninteractiveManager;
};
