#pragma once

#include "metricpost_export.h"
#include "progressreportsection.h"

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class QJsonObject;

#include "classmodes.h"

// Tells the service how long the student has watched, on a timer while a
// classroom, playback or second-screen window is open: live study types post
// live progress every kLiveReportIntervalMs, playback types post the watched
// ranges every kPlaybackReportIntervalMs. A reply's token is kept in the
// application property reportToken; a credit reward is announced with
// finishStudyReport. GUI thread only; the posts are synchronous.
//
// A tick whose post fails keeps its ranges for the next post (at most
// kMaxPendingSections, the oldest dropped first); the play time still moves
// on, so no range is sent twice.
//
// The one reporter of every program: what differs between its users (where
// the posts' ids come from, whether a playback post with no reportable range
// goes out, the log texts) is an Options value given as it is made.
class METRICPOST_EXPORT PacelogReport : public QObject
{
    Q_OBJECT
public:
    // The class a post reports on.
    struct Ids
    {
        qint64 lessonId = 0;
        qint64 goodsId = 0;
        qint64 classId = 0;
    };

    // The client's readings, as made.
    struct METRICPOST_EXPORT Options
    {
        Options();

        // Read at each post; empty: the current class (AppDataManager's ClassInfo).
        std::function<Ids()> ids;
        // A playback post goes out even when none of its ranges is reportable.
        bool postEmptyRanges = false;
        // Log lines (debug, failures critical). An empty text writes no line;
        // the begin line is followed by the study type, a failure by its
        // code, a reply line by the reply (none by default).
        QString beginText;
        QString endText;
        QString appendText;
        QString livePostText;
        QString liveFailedText;
        QString liveReplyText;
        QString playbackFailedText;
        QString playbackReplyText;
    };

    static constexpr int kLiveReportIntervalMs = 60000;
    static constexpr int kPlaybackReportIntervalMs = 30000;
    static constexpr int kMaxPendingSections = 120;
    // A range is reported only when it is shorter than this (a longer one is a jump).
    static constexpr qint64 kMaxSectionSeconds = 90;

    // How watched ranges are read for a post: the one reading of every
    // reporter of ranges (this one, the frame's, the standalone player's).
    struct RangeReading
    {
        // A range exactly kMaxSectionSeconds long is kept (else only shorter ones).
        bool keepsLimit = false;
        // A range of no length (start and end in the same second) is kept.
        bool keepsEmpty = false;
        // A dropped range is logged with its seconds: "进度上报开始和结束时间出错"
        // for one that ends before it starts, "进度上报区间大于90s" for a long one.
        bool logsDropped = false;
    };
    // {"playRangeStart", "playRangeEnd"} in whole seconds (the milliseconds
    // divided, the remainder dropped), in order; ranges that end before they
    // start, and jumps, are left out.
    static QJsonArray reportableRanges(const ProgressReportSections &sections, const RangeReading &reading);
    // This reporter's reading: forward ranges shorter than the limit, dropped silently.
    static QJsonArray reportableRanges(const ProgressReportSections &sections);

    // Test hook: values below 1 restore the defaults. Applies to the next beginReport.
    static void setReportIntervalsForTest(int liveMs, int playbackMs);

    static PacelogReport *getInstance();
    static void freeSingleton();

    explicit PacelogReport(QObject *parent = nullptr);
    explicit PacelogReport(Options options, QObject *parent = nullptr);
    ~PacelogReport() override;

    const Options &options() const { return m_options; }

    // Arms reporting with one timer for the type (none above 5); a running
    // timer is replaced, so there is never more than one.
    void beginReport(StudyType studyType);
    void endReport();
    void endLiveProgress();
    // Between beginReport and the end of that reporting.
    bool isReporting() const { return m_reporting; }
    // Ends reporting and posts what was watched: the open range closes at the
    // player's play time, or at endMs (the media length when the lesson has
    // played to its end, before the player is stopped and forgets its time).
    // A range closes only while reporting is open: a second end (a close after
    // a pause or after the end) adds none, and only posts ranges still waiting.
    void endPlaybackProgress();
    void endPlaybackProgressAt(quint64 endMs);

    // While reporting is open, appends the range; either way its end is where
    // the next range starts (a seek while paused records nothing watched).
    void appendSection(const ProgressReportSection &section);
    void setProgressSectionVec(const ProgressReportSections &sections);
    void reset();
    void setLastDuration(quint64 lastDurationMs);
    quint64 getLastDuration() const;

    // One live post; the argument (the time in seconds since the epoch) is not used.
    void liveProgress(int nowSeconds);
    // One post of the watched ranges; nothing when none of them is reportable
    // (unless the options post an empty set).
    void playbackProgress();

signals:
    // {"msg": prompt title, "creditPoint": credit}; valid only during the emission.
    void finishStudyReport(QVariantMap &report);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    enum class PostResult { Posted, NothingToPost, Failed };

    PostResult postPlaybackProgress();
    void closePlayback(qint64 endMs);
    void addSection(const ProgressReportSection &section);
    void handleReply(const QByteArray &reply, bool live);
    QJsonObject progressBody() const;
    void stopTimer();
    static qint64 currentPlayTimeMs();

    Options m_options;

    quint64 m_lastDuration = 0;
    int m_timerId = 0;
    StudyType m_studyType = StudyThreeSplitPlayback;
    ProgressReportSections m_progressSections;
    bool m_reporting = false;

    static PacelogReport *m_sPacelogReport;
};
