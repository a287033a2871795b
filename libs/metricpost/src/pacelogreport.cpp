/*
 * Reports how a lesson is being watched, live or as a recording. beginReport starts a timer; each
 * live tick posts a sign of presence, while each playback tick adds the range played since
 * m_lastDuration and posts the ranges still waiting. The closing methods stop the timer, send a
 * last post and clear the state. Positions are kept in milliseconds and turned into whole seconds
 * only when posted. Both kinds of post share progressBody for the identity and handleReply for the
 * token and the reward.
 */
#include "pacelogreport.h"

#include "appdatamanager.h"
#include "httputil.h"
#include "jsonutil.h"
#include "metricpostlogging.h"
#include "appproperties.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimerEvent>

#include <limits>

namespace {

// Shared by all instances and read when beginReport starts a timer, so a change does not affect a
// timer already running.
int s_liveIntervalMs = PacelogReport::kLiveReportIntervalMs;
int s_playbackIntervalMs = PacelogReport::kPlaybackReportIntervalMs;

constexpr int kLastStudyType = StudyThreeSplitPlayback;

// Study types outside this range may be begun and ended, but get no timer and no periodic posts.
bool reportable(int studyType)
{
    return studyType >= 0 && studyType <= kLastStudyType;
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

PacelogReport *PacelogReport::m_sPacelogReport = nullptr;

QJsonArray PacelogReport::reportableRanges(const ProgressReportSections &sections)
{
    return reportableRanges(sections, RangeReading());
}

// Judges each range alone and keeps the order; overlapping ranges are not merged. The reading
// decides the two edge cases, empty ranges and ranges exactly at the limit, and whether drops are
// logged.
QJsonArray PacelogReport::reportableRanges(const ProgressReportSections &sections, const RangeReading &reading)
{
    QJsonArray ranges;
    for (const ProgressReportSection &section : sections) {
        // Milliseconds are cut off before the comparison: 1200 to 1900 becomes 1 to 1, which is
        // dropped as empty unless keepsEmpty is set.
        const qint64 start = section.startTime / 1000;
        const qint64 end = section.endTime / 1000;
        const bool forward = reading.keepsEmpty ? start <= end : start < end;
        // The two forms differ only for a length of exactly kMaxSectionSeconds, which keepsLimit
        // lets through.
        const bool jump = reading.keepsLimit ? end - start > kMaxSectionSeconds : end - start >= kMaxSectionSeconds;
        if (!forward) {
            // Only a range running backwards is logged; an empty one is dropped silently.
            if (reading.logsDropped && end < start)
                qCWarning(lcMetricpost).noquote() << "进度上报开始和结束时间出错" << start << end;
            continue;
        }
        if (jump) {
            if (reading.logsDropped)
                qCWarning(lcMetricpost).noquote() << "进度上报区间大于90s" << start << end;
            continue;
        }
        ranges.append(QJsonObject{{QStringLiteral("playRangeStart"), start}, {QStringLiteral("playRangeEnd"), end}});
    }
    return ranges;
}

// An empty text switches its log line off, so callers can silence or reword each message
// separately.
PacelogReport::Options::Options()
    : beginText(QStringLiteral("开始观看上报进度 studyType:"))
    , endText(QStringLiteral("结束观看进度上报"))
    , appendText(QStringLiteral("追加观看回放区间"))
    , livePostText(QStringLiteral("观看直播进度上报"))
    , liveFailedText(QStringLiteral("观看直播进度上报出错 code:"))
    , playbackFailedText(QStringLiteral("观看回放进度上报请求出错 code:"))
{
}

// Zero or a negative value brings back the normal interval.
void PacelogReport::setReportIntervalsForTest(int liveMs, int playbackMs)
{
    s_liveIntervalMs = liveMs > 0 ? liveMs : kLiveReportIntervalMs;
    s_playbackIntervalMs = playbackMs > 0 ? playbackMs : kPlaybackReportIntervalMs;
}

// Created at first use and without a lock, so the first call must not race with another thread.
PacelogReport *PacelogReport::getInstance()
{
    if (!m_sPacelogReport)
        m_sPacelogReport = new PacelogReport();
    return m_sPacelogReport;
}

void PacelogReport::freeSingleton()
{
    delete m_sPacelogReport;
    m_sPacelogReport = nullptr;
}

PacelogReport::PacelogReport(QObject *parent)
    : PacelogReport(Options(), parent)
{
}

PacelogReport::PacelogReport(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

PacelogReport::~PacelogReport()
{
    // Covers a delete that does not go through freeSingleton: the next getInstance makes a new
    // object instead of returning a dead one.
    if (m_sPacelogReport == this)
        m_sPacelogReport = nullptr;
}

// The identity both posts carry. The stored report token is not sent.
QJsonObject PacelogReport::progressBody() const
{
    // Looked up for each post, so a change of class shows in the next one. The ids function, when
    // set, takes the place of the class info.
    Ids ids;
    if (m_options.ids) {
        ids = m_options.ids();
    } else {
        const ClassInfo &classInfo = AppDataManager::getInstance()->getClassInfo();
        ids = {classInfo.lessonId, classInfo.productId, classInfo.classId};
    }
    return QJsonObject{
        {QStringLiteral("lessonId"), ids.lessonId},
        {QStringLiteral("goodsId"), ids.goodsId},
        {QStringLiteral("classId"), ids.classId},
        {QStringLiteral("playSerialNum"), 0},
        {QStringLiteral("reportToken"), QString()},
    };
}

// Waiting ranges and m_lastDuration are not touched, so a start position set beforehand with
// setLastDuration holds for the first range.
void PacelogReport::beginReport(StudyType studyType)
{
    if (!m_options.beginText.isEmpty())
        qCDebug(lcMetricpost).noquote() << m_options.beginText << int(studyType);
    m_studyType = studyType;
    m_reporting = true;
    // The second-screen window begins again each time its stream plays: one timer, restarted.
    stopTimer();
    // The report still counts as open without a timer, so appendSection and the closing range work
    // for these types too.
    if (!reportable(studyType))
        return;
    const int intervalMs = isLiveStudyType(studyType) ? s_liveIntervalMs : s_playbackIntervalMs;
    m_timerId = startTimer(intervalMs, Qt::CoarseTimer);
}

void PacelogReport::endReport()
{
    m_reporting = false;
    if (!m_options.endText.isEmpty())
        qCDebug(lcMetricpost).noquote() << m_options.endText;
    // The closing methods post after this, and a successful reply can set the token again.
    AppProperties::reportToken.set(QString());
    stopTimer();
}

void PacelogReport::endLiveProgress()
{
    endReport();
    liveProgress(int(QDateTime::currentSecsSinceEpoch()));
    reset();
}

void PacelogReport::endPlaybackProgress()
{
    closePlayback(currentPlayTimeMs());
}

void PacelogReport::endPlaybackProgressAt(quint64 endMs)
{
    // Capped before the cast, since a value above the signed maximum would turn negative.
    closePlayback(qint64(qMin<quint64>(endMs, quint64(std::numeric_limits<qint64>::max()))));
}

// Sends the waiting ranges even if no report was open, but adds the closing range only if one was.
// With m_lastDuration at 60000 and an end of 75000, that range is posted as 60 to 75.
void PacelogReport::closePlayback(qint64 endMs)
{
    // Read first, because endReport clears the flag.
    const bool open = m_reporting;
    endReport();
    if (open)
        addSection({qint64(m_lastDuration), endMs});
    playbackProgress();
    // Clears the ranges whatever came of the post: unlike a timer tick, closing keeps nothing for
    // a retry.
    reset();
}

// While no report is open, the section only moves the point from which the next range starts; it
// is not stored.
void PacelogReport::appendSection(const ProgressReportSection &section)
{
    if (m_reporting)
        addSection(section);
    else
        m_lastDuration = quint64(qMax<qint64>(section.endTime, 0));
}

void PacelogReport::addSection(const ProgressReportSection &section)
{
    // A negative end is raised to 0, as the unsigned member would otherwise hold a huge number.
    m_lastDuration = quint64(qMax<qint64>(section.endTime, 0));
    m_progressSections.append(section);
    if (!m_options.appendText.isEmpty()) {
        qCDebug(lcMetricpost).noquote().nospace()
            << m_options.appendText << "<<[" << section.startTime << "," << section.endTime << "]";
    }
}

// Replaces the waiting ranges and leaves m_lastDuration alone.
void PacelogReport::setProgressSectionVec(const ProgressReportSections &sections)
{
    m_progressSections = sections;
}

void PacelogReport::reset()
{
    m_progressSections.clear();
    m_lastDuration = 0;
}

void PacelogReport::setLastDuration(quint64 lastDurationMs)
{
    m_lastDuration = lastDurationMs;
}

quint64 PacelogReport::getLastDuration() const
{
    return m_lastDuration;
}

// Carries no ranges, so a failed live post needs no retry: the next tick sends a complete one.
void PacelogReport::liveProgress(int nowSeconds)
{
    Q_UNUSED(nowSeconds)
    if (!m_options.livePostText.isEmpty())
        qCDebug(lcMetricpost).noquote() << m_options.livePostText;
    QJsonObject body = progressBody();
    body.insert(QStringLiteral("liveRoomId"), AppProperties::liveRoomId.get());

    QByteArray reply;
    const int result = HttpUtil::getInstance()->liveProgress(AppProperties::liveProgressUrl.get(), compact(body),
                                                             false, reply);
    if (result != HttpUtil::Ok) {
        if (!m_options.liveFailedText.isEmpty())
            qCCritical(lcMetricpost).noquote() << m_options.liveFailedText << result;
        return;
    }
    if (!m_options.liveReplyText.isEmpty())
        qCDebug(lcMetricpost).noquote() << m_options.liveReplyText << QString::fromUtf8(reply);
    handleReply(reply, true);
}

void PacelogReport::playbackProgress()
{
    postPlaybackProgress();
}

// Leaves the ranges in place unless the post went through; timerEvent decides by the result
// whether to keep or drop them.
PacelogReport::PostResult PacelogReport::postPlaybackProgress()
{
    const QJsonArray ranges = reportableRanges(m_progressSections);
    if (ranges.isEmpty() && !m_options.postEmptyRanges)
        return PostResult::NothingToPost;

    QJsonObject body = progressBody();
    body.insert(QStringLiteral("learnRangeSet"), ranges);
    QByteArray reply;
    const int result = HttpUtil::getInstance()->playbackProgress(AppProperties::pacelogUrl.get(), compact(body),
                                                                 false, reply);
    if (result != HttpUtil::Ok) {
        if (!m_options.playbackFailedText.isEmpty())
            qCCritical(lcMetricpost).noquote() << m_options.playbackFailedText << result;
        return PostResult::Failed;
    }
    if (!m_options.playbackReplyText.isEmpty())
        qCDebug(lcMetricpost).noquote() << m_options.playbackReplyText << QString::fromUtf8(reply);
    handleReply(reply, false);
    // Also sets m_lastDuration to 0, which is why timerEvent stores the position after the post
    // and not before.
    reset();
    return PostResult::Posted;
}

void PacelogReport::handleReply(const QByteArray &reply, bool live)
{
    QVariantMap map;
    if (live)
        JsonUtil::liveProgress(reply, &map);
    else
        JsonUtil::playbackProgress(reply, &map);
    // A reply without a token clears the stored one.
    AppProperties::reportToken.set(map.value(QStringLiteral("token")).toString());

    const int credit = map.value(QStringLiteral("rewardCreditPoint")).toInt();
    const QString title = map.value(QStringLiteral("rewardPromptTitle")).toString();
    // Needs both points and a title: 5 points with an empty title emit nothing.
    if (credit > 0 && !title.isEmpty()) {
        QVariantMap report{{QStringLiteral("msg"), title}, {QStringLiteral("creditPoint"), credit}};
        emit finishStudyReport(report);
    }
}

void PacelogReport::timerEvent(QTimerEvent *event)
{
    Q_UNUSED(event)
    if (!m_reporting || !reportable(m_studyType))
        return;
    if (isLiveStudyType(m_studyType)) {
        liveProgress(int(QDateTime::currentSecsSinceEpoch()));
        return;
    }

    // With m_lastDuration at 30000 and the player at 60000, this adds the range posted as 30 to
    // 60. After a jump back the range runs backwards and is filtered out when posting.
    m_progressSections.append({qint64(m_lastDuration), currentPlayTimeMs()});
    switch (postPlaybackProgress()) {
    case PostResult::Posted:
        break;
    case PostResult::NothingToPost:
        // Ranges that were filtered out once would be filtered out again, so keeping them would
        // only make the list grow.
        m_progressSections.clear();
        break;
    case PostResult::Failed:
        // Kept for the next post; a long outage loses the oldest first.
        if (m_progressSections.size() > kMaxPendingSections)
            m_progressSections.remove(0, m_progressSections.size() - kMaxPendingSections);
        break;
    }
    // Done after a failed post too: the kept range ends about here, and the next one must not
    // repeat it.
    m_lastDuration = quint64(currentPlayTimeMs());
}

void PacelogReport::stopTimer()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

// Without a player the position is 0.
qint64 PacelogReport::currentPlayTimeMs()
{
    VLCPlayer *player = VideoEngineManager::getInstance()->getVlcPlayer();
    const long long playTimeMs = player ? player->GetPlayTime() : 0;
    // libvlc answers -1 without media.
    return playTimeMs > 0 ? playTimeMs : 0;
}
