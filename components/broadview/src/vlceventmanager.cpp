/*
 * Passes player events to the window that is showing the current lesson. Time, length and position
 * events go through toPlayingWindow, which picks the receiver by study type and drops the event
 * when that window does not exist. Errors take a path of their own, for the dual-pane types.
 * Messages carried in the stream are parsed by readSei into a kind with its content, and
 * onVlcSeiData replays them as questions, tests and red envelopes in three-split playback.
 */
#include "vlceventmanager.h"

#include "appproperties.h"
#include "broadviewlogging.h"
#include "classmanager.h"
#include "dualpaneliveplayer.h"
#include "dualpaneplaybackplayer.h"
#include "liveplayercontrol.h"
#include "interactionmanager.h"
#include "noninteractivemanager.h"
#include "playercontrol.h"
#include "playermanager.h"
#include "rtcmanager.h"
#include "threesplitscreenplaybackwidget.h"
#include "wholebodyscreenplaybackwidget.h"

#include <QJsonDocument>
#include <QPointer>

namespace {

// The log shows what the stream carried, not all of a text of any size.
constexpr int kLoggedSeiChars = 512;

// Study type 7 is three-split playback as well; nothing sets it today.
constexpr int kStudyThreeSplitPlaybackAlt = 7;

bool isThreeSplitPlayback(int studyType)
{
    return studyType == StudyThreeSplitPlayback || studyType == kStudyThreeSplitPlaybackAlt;
}

// An id is a text or a whole number; anything else names no envelope.
QString idText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        const qint64 whole = qint64(number);
        // Converting there and back finds fractions: 42 gives "42", while 42.5 comes back as 42,
        // does not match, and yields an empty id.
        if (double(whole) == number)
            return QString::number(whole);
    }
    return QString();
}

} // namespace

// A parent of another type leaves the manager null; the dual-pane windows still get their events
// then, but the other playback windows and the stream messages do not.
VlcEventManager::VlcEventManager(QObject *parent)
    : QObject(parent)
    , m_noninteractiveManager(qobject_cast<NoninteractiveManager *>(parent))
{
}

VlcEventManager::~VlcEventManager() = default;

// Every rejected text comes back as the message's initial kind, which the caller skips like an
// unknown type.
VlcEventManager::SeiMessage VlcEventManager::readSei(const QString &text)
{
    SeiMessage message;
    // The length is tested before the text is converted and parsed, so an oversized message costs
    // neither.
    if (text.size() > kMaxSeiTextLength)
        return message;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return message;
    const QJsonObject object = document.object();
    // Both keys must be present even for types that use no data; a data value that is not an
    // object is read as an empty one.
    if (!object.contains(QLatin1String("data")) || !object.contains(QLatin1String("type")))
        return message;
    const QJsonObject data = object.value(QLatin1String("data")).toObject();
    const QString type = object.value(QLatin1String("type")).toString();

    if (type == QLatin1String("PROBLEM_START")) {
        message.kind = SeiMessage::ProblemStart;
        // The data object is written out again as compact JSON, so the receiver gets that part
        // alone, without the envelope around it.
        message.payload = QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
    } else if (type == QLatin1String("PROBLEM_END")) {
        message.kind = SeiMessage::ProblemEnd;
    } else if (type == QLatin1String("START_TEST_PAPER")) {
        message.kind = SeiMessage::TestStart;
        message.payload = QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
    } else if (type == QLatin1String("END_TEST_PAPER") || type == QLatin1String("EMPTY_SEI")) {
        // EMPTY_SEI counts as the end of a test, so a test still showing is taken down when the
        // stream carries nothing.
        message.kind = SeiMessage::TestEnd;
    } else if (type == QLatin1String("START_SEND_COIN")) {
        message.kind = SeiMessage::EnvelopeStart;
        message.envelopeId = idText(data.value(QLatin1String("id")));
    } else if (type == QLatin1String("END_SEND_COIN")) {
        message.kind = SeiMessage::EnvelopeEnd;
    }
    return message;
}

// The callers pass generic lambdas, which are compiled for all four receiver types; a method
// called through here must therefore exist in both controls and both playback windows.
template <typename Deliver>
void VlcEventManager::toPlayingWindow(const Deliver &deliver)
{
    const int studyType = ClassManager::getInstance()->getStudyType();
    // A second-screen window that was never made receives nothing: no signal makes one.
    if (studyType == StudyDualpaneLive) {
        if (DualpaneLivePlayer *window = PlayerManager::Instance().livePlayerIfMade()) {
            if (LivePlayerControl *control = window->getPlayerControl())
                deliver(control);
        }
        return;
    }
    if (studyType == StudyDualpaneVideo) {
        if (DualpanePlayBackPlayer *window = PlayerManager::Instance().playbackPlayerIfMade()) {
            if (PlayerControl *control = window->getPlayerControl())
                deliver(control);
        }
        return;
    }
    // From here on the windows belong to the noninteractive manager, so without it there is nobody
    // to deliver to.
    if (!m_noninteractiveManager)
        return;
    if (studyType == StudyWholeBodyPlayback) {
        if (WholeBodyScreenPlaybackWidget *window = m_noninteractiveManager->getWholeBodyScreenPlaybackWidget())
            deliver(window);
    } else if (isThreeSplitPlayback(studyType)) {
        if (ThreeSplitScreenPlaybackWidget *window = m_noninteractiveManager->getThreeSplitScreenPlaybackWidget())
            deliver(window);
    }
}

// Does not use toPlayingWindow because the receivers differ: live errors go to the player control,
// but playback errors go to the window itself. Other study types ignore the error here.
void VlcEventManager::onErrorEncountered()
{
    const int studyType = ClassManager::getInstance()->getStudyType();
    if (studyType == StudyDualpaneLive) {
        DualpaneLivePlayer *window = PlayerManager::Instance().livePlayerIfMade();
        if (window && window->getPlayerControl())
            window->getPlayerControl()->onErrorEncountered();
    } else if (studyType == StudyDualpaneVideo) {
        if (DualpanePlayBackPlayer *window = PlayerManager::Instance().playbackPlayerIfMade())
            window->onVideoError();
    }
}

void VlcEventManager::onLoadingVideoFinish(qint64 total)
{
    qCInfo(lcBroadview) << "void VlcEventManager::onLoadingVideoFinish(qint64 total):" << total;
    toPlayingWindow([total](auto *window) { window->onLoadingVideoFinish(total); });
}

void VlcEventManager::onCurrentTime(qint64 currentTime)
{
    toPlayingWindow([currentTime](auto *window) { window->onCurrentTime(currentTime); });
}

void VlcEventManager::onPositionChanged(float pos)
{
    toPlayingWindow([pos](auto *window) { window->onPositionChanged(pos); });
}

// Checks run from cheap to specific: manager, readable message, then study type. The text is
// logged before them, so ignored messages can be found in the log too.
void VlcEventManager::onVlcSeiData(QString data)
{
    qCInfo(lcBroadview).noquote() << "===========回放答题消息:==============" << data.left(kLoggedSeiChars);
    if (!m_noninteractiveManager)
        return;
    const SeiMessage message = readSei(data);
    if (message.kind == SeiMessage::None)
        return;
    // Whole-body playback and every other study type replay nothing.
    if (!isThreeSplitPlayback(ClassManager::getInstance()->getStudyType()))
        return;

    // A question runs modally: the window may go meanwhile, so it is asked for each step.
    const QPointer<NoninteractiveManager> facade = m_noninteractiveManager;
    // Captures the guarded pointer rather than this, and gives null once the manager is gone; the
    // branches test the result before using it.
    const auto window = [facade]() -> ThreeSplitScreenPlaybackWidget * {
        return facade ? facade->getThreeSplitScreenPlaybackWidget() : nullptr;
    };

    switch (message.kind) {
    case SeiMessage::ProblemStart:
        // A test still open is hidden before the question starts, since startAnswerProblem does
        // not return until the question is over.
        if (ThreeSplitScreenPlaybackWidget *w = window())
            w->hideClassroomTest();
        facade->startAnswerProblem(message.payload);
        break;
    case SeiMessage::ProblemEnd:
        facade->endAnswerProblem();
        break;
    case SeiMessage::TestStart:
        if (ThreeSplitScreenPlaybackWidget *w = window())
            w->showClassroomTest(message.payload);
        break;
    case SeiMessage::TestEnd:
        if (ThreeSplitScreenPlaybackWidget *w = window())
            w->hideClassroomTest();
        break;
    case SeiMessage::EnvelopeStart:
        // Only an envelope the student may still open (the mark list's) is shown again.
        if (!message.envelopeId.isEmpty()
            && RtcManager::getInstance()->getInteractionManager()->getRedEnvelopeList().contains(message.envelopeId)) {
            if (ThreeSplitScreenPlaybackWidget *w = window()) {
                // The id is stored before the envelope is shown, so that it already names this
                // envelope when the widget appears; with no window the stored id stays as it was.
                AppProperties::redEnvelopeId.set(message.envelopeId);
                w->showRedEnvelopeWidget(kReplayedEnvelopeSeconds);
            }
        }
        break;
    case SeiMessage::EnvelopeEnd:
        if (ThreeSplitScreenPlaybackWidget *w = window())
            w->hideRedEnvelopeWidget();
        break;
    case SeiMessage::None:
        break;
    }
}
