#pragma once

#include "foundation_export.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// Exported for every library that reads or writes an application property.
//
// Every application property of the product: process-wide values held as dynamic
// properties of the application object, under these names. Code reads and writes them
// through the typed accessors below; whatever reads one by name (qApp->property("liveRoomId"))
// sees the same value. A property the code starts to use is added here first: a test
// compares this list with every name the sources use.
//
// Without an application object a read gives the type's empty value and a write is dropped.

FOUNDATION_EXPORT QVariant readAppProperty(const char *name);
FOUNDATION_EXPORT void writeAppProperty(const char *name, const QVariant &value);

template <typename T>
class AppProperty
{
public:
    constexpr explicit AppProperty(const char *name) : m_name(name) {}

    const char *name() const { return m_name; }
    // A value stored under another type is converted, as QVariant converts it.
    T get() const { return readAppProperty(m_name).template value<T>(); }
    // Stored as a QVariant of T itself (QString, int, bool, ...).
    void set(const T &value) const { writeAppProperty(m_name, QVariant::fromValue(value)); }
    // Stored as given, whatever its type (a JSON value as it converts: a number stays a
    // number); an invalid value removes the property.
    void setValue(const QVariant &value) const { writeAppProperty(m_name, value); }
    void clear() const { writeAppProperty(m_name, QVariant()); }

private:
    const char *m_name;
};

namespace AppProperties {

// Start-up: the configured environment (1 production) and the service credentials.
inline constexpr AppProperty<int> environment{"environment"};
inline constexpr AppProperty<QString> appKey{"appKey"};
inline constexpr AppProperty<QString> appSecret{"appSecret"};

// Start-up: the endpoint URL table, each the server domain followed by a fixed path
// (ossUploadUrl by environment).
inline constexpr AppProperty<QString> ossUploadUrl{"ossUploadUrl"};
inline constexpr AppProperty<QString> liveActionReport{"liveActionReport"};
inline constexpr AppProperty<QString> getTagsUrl{"getTagsUrl"};
inline constexpr AppProperty<QString> getLocationUrl{"getLocationUrl"};
inline constexpr AppProperty<QString> addScreenShotUrl{"addScreenShotUrl"};
// The mark's tag, sent with a classroom screenshot when tagName is set.
inline constexpr AppProperty<QString> tagName{"tagName"};
inline constexpr AppProperty<QString> tagId{"tagId"};
inline constexpr AppProperty<QString> keyPoint{"keyPoint"};
inline constexpr AppProperty<QString> obtainVerificationUrl{"obtainVerificationUrl"};
inline constexpr AppProperty<QString> versionUrl{"versionUrl"};
inline constexpr AppProperty<QString> versionUrlPlus{"versionUrlPlus"};
inline constexpr AppProperty<QString> loginFastUrl{"loginFastUrl"};
inline constexpr AppProperty<QString> loginUrl{"loginUrl"};
inline constexpr AppProperty<QString> logoutUrl{"logoutUrl"};
inline constexpr AppProperty<QString> loginStatusUrl{"loginStatusUrl"};
inline constexpr AppProperty<QString> obtainRoomStatusUrl{"obtainRoomStatusUrl"};
inline constexpr AppProperty<QString> classStatusUrl{"classStatusUrl"};
inline constexpr AppProperty<QString> enterLiveUrl{"enterLiveUrl"};
inline constexpr AppProperty<QString> leaveLiveUrl{"leaveLiveUrl"};
inline constexpr AppProperty<QString> answerUrl{"answerUrl"};
// Set from the configuration's own path, empty without one.
inline constexpr AppProperty<QString> redEnvelopeUrl{"redEnvelopeUrl"};
inline constexpr AppProperty<QString> userInfoUrl{"userInfoUrl"};
// The user-information request of a Tencent class; the configuration's own path, empty without one.
inline constexpr AppProperty<QString> userInfoUrl2{"userInfoUrl2"};
inline constexpr AppProperty<QString> recordInfoUrl{"recordInfoUrl"};
inline constexpr AppProperty<QString> signInUrl{"signInUrl"};
inline constexpr AppProperty<QString> redPacketUrl{"redPacketUrl"};
inline constexpr AppProperty<QString> canAssessmentUrl{"canAssessmentUrl"};
inline constexpr AppProperty<QString> curriculumAssessmentUrl{"curriculumAssessmentUrl"};
inline constexpr AppProperty<QString> obtainRoomIdUrl{"obtainRoomIdUrl"};
inline constexpr AppProperty<QString> videoTokenUrl{"videoTokenUrl"};
inline constexpr AppProperty<QString> liveProgressUrl{"liveProgressUrl"};
inline constexpr AppProperty<QString> pacelogUrl{"pacelogUrl"};
inline constexpr AppProperty<QString> handUpUrl{"handUpUrl"};
inline constexpr AppProperty<QString> begainMultiMicrophoneUrl{"begainMultiMicrophoneUrl"};
inline constexpr AppProperty<QString> endMultiMicrophoneUrl{"endMultiMicrophoneUrl"};
inline constexpr AppProperty<QString> begainSingleMicrophoneUrl{"begainSingleMicrophoneUrl"};
inline constexpr AppProperty<QString> endSingleMicrophoneUrl{"endSingleMicrophoneUrl"};
inline constexpr AppProperty<QString> playbackMarksUrl{"playbackMarksUrl"};
// A recorded lesson's question cards and red envelopes; the configuration's own path, empty without one.
inline constexpr AppProperty<QString> playbackMarkListUrl{"playbackMarkListUrl"};
// A recorded lesson's barrage (its chat as it ran); the configuration's own path, empty without one.
inline constexpr AppProperty<QString> playbackBarrageUrl{"playbackBarrageUrl"};

// Start-up: the program's identity.
inline constexpr AppProperty<QString> deviceId{"deviceId"};
inline constexpr AppProperty<QString> os{"os"};
inline constexpr AppProperty<QString> device{"device"};
inline constexpr AppProperty<QString> tencentUserId{"tencentUserId"};
inline constexpr AppProperty<QString> tencentUserSig{"tencentUserSig"};
// The run's log file (both names carry the same path).
inline constexpr AppProperty<QString> logFileNamePath{"logFileNamePath"};
inline constexpr AppProperty<QString> logFile{"logFile"};
// The device facts of INFO.deviceInfo as one text.
inline constexpr AppProperty<QString> deviceInfo{"deviceInfo"};

// The signed-in user, as the analytics start reads it.
inline constexpr AppProperty<QString> userId{"userId"};
inline constexpr AppProperty<QDateTime> startTime{"startTime"};

// The current class: written at class entry (the enter-live reply and the page's query).
inline constexpr AppProperty<QString> lessonId{"lessonId"};
inline constexpr AppProperty<QString> liveRoomId{"liveRoomId"};
inline constexpr AppProperty<int> liveMode{"liveMode"};
inline constexpr AppProperty<QString> recordVideoPath{"recordVideoPath"};
inline constexpr AppProperty<QString> interactionType{"interactionType"};
inline constexpr AppProperty<bool> havePublishGame{"havePublishGame"};
inline constexpr AppProperty<QString> publishGameId{"publishGameId"};
inline constexpr AppProperty<QString> gameUrl{"gameUrl"};
inline constexpr AppProperty<QString> gameTheme{"gameTheme"};
inline constexpr AppProperty<QString> lessonCategory{"lessonCategory"};
inline constexpr AppProperty<QString> pushStreamStatus{"pushStreamStatus"};
inline constexpr AppProperty<QString> subClassId{"subClassId"};
inline constexpr AppProperty<QString> subClassName{"subClassName"};
inline constexpr AppProperty<QString> userJoinLiveRoomId{"userJoinLiveRoomId"};
// The student's head photo as the teacher's side shows it.
inline constexpr AppProperty<QString> avatar{"avatar"};
inline constexpr AppProperty<QString> unifiedId{"unifiedId"};
inline constexpr AppProperty<int> defaultTheme{"defaultTheme"};
inline constexpr AppProperty<QString> liveCameraSwitch{"liveCameraSwitch"};
inline constexpr AppProperty<QString> subclassLiveCameraSwitch{"subclassLiveCameraSwitch"};
inline constexpr AppProperty<QString> extTolvikLecturerUrl{"extTolvikLecturerUrl"};
inline constexpr AppProperty<QString> extTolvikTutorUrl{"extTolvikTutorUrl"};
inline constexpr AppProperty<int> tolvikLecturerId{"tolvikLecturerId"};
inline constexpr AppProperty<int> tolvikTutorId{"tolvikTutorId"};

// The all-in-one frame's course entry: the class as the course page names it ("productId",
// "lessonId" and "subjectId" keep the JSON value's type, setValue), the stored login's
// copy ("lgtk" is the login token: never logged) and the student as the enter-live reply
// names him. Read by the frame's windows, reports and requests.
inline constexpr AppProperty<int> classId{"classId"};
inline constexpr AppProperty<qint64> progress{"progress"};
inline constexpr AppProperty<QString> productId{"productId"};
inline constexpr AppProperty<QString> subjectId{"subjectId"};
inline constexpr AppProperty<QString> lessonName{"lessonName"};
inline constexpr AppProperty<QString> liveChatUrl{"liveChatUrl"};
inline constexpr AppProperty<QString> lgtk{"lgtk"};
inline constexpr AppProperty<QString> tmid{"tmid"};
inline constexpr AppProperty<QString> stage{"stage"};
inline constexpr AppProperty<int> grad{"grad"};
inline constexpr AppProperty<QString> tmId{"tmId"};
inline constexpr AppProperty<QString> studentName{"studentName"};
inline constexpr AppProperty<QString> portrait{"portrait"};
inline constexpr AppProperty<QString> mobile{"mobile"};
// The address the whole-body recorded lesson's chat replay is built on.
inline constexpr AppProperty<QString> korrinH5Url{"korrinH5Url"};
// False while no link-mic invitation waits for the frame's student.
inline constexpr AppProperty<bool> waitCommunication{"waitCommunication"};
// The frame's link-mic state as its windows keep it: the hand raised, on the
// microphone. Every title bar of the frame clears both as it is built.
inline constexpr AppProperty<bool> handsUp{"handsUp"};
inline constexpr AppProperty<bool> communication{"communication"};

// Study reporting: the live progress report's token, handed back by the service.
inline constexpr AppProperty<QString> reportToken{"reportToken"};

// The current class's rooms, tokens and channels on the real-time vendors; the names
// ending in "Sec" are the assistant's room.
inline constexpr AppProperty<QString> rtmToken{"rtmToken"};
inline constexpr AppProperty<QString> rtmTokenSec{"rtmTokenSec"};
inline constexpr AppProperty<QString> rtcToken{"rtcToken"};
inline constexpr AppProperty<QString> rtcTokenSec{"rtcTokenSec"};
inline constexpr AppProperty<QString> rtcChannel{"rtcChannel"};
inline constexpr AppProperty<QString> rtcChannelSec{"rtcChannelSec"};
inline constexpr AppProperty<QString> rtmChannel{"rtmChannel"};
inline constexpr AppProperty<QString> rtmChannelSec{"rtmChannelSec"};
inline constexpr AppProperty<QString> rtmUserId{"rtmUserId"};
inline constexpr AppProperty<QString> rtmUserIdSec{"rtmUserIdSec"};
inline constexpr AppProperty<int> rtcUserId{"rtcUserId"};
inline constexpr AppProperty<int> rtcUserIdSec{"rtcUserIdSec"};
inline constexpr AppProperty<QString> hostUserId{"hostUserId"};
inline constexpr AppProperty<QString> hostUserIdSec{"hostUserIdSec"};
inline constexpr AppProperty<QString> windowUserId{"windowUserId"};
inline constexpr AppProperty<QString> windowUserIdSec{"windowUserIdSec"};
inline constexpr AppProperty<QString> videoUserId{"videoUserId"};
inline constexpr AppProperty<QString> videoUserIdSec{"videoUserIdSec"};
inline constexpr AppProperty<int> teacherRtmUserId{"teacherRtmUserId"};
inline constexpr AppProperty<int> assistantRtmUserId{"assistantRtmUserId"};

// Interaction state of the running class: "0" live, "1" playback.
inline constexpr AppProperty<QString> answerScene{"answerScene"};
inline constexpr AppProperty<bool> isInteractiveGaming{"isInteractiveGaming"};
inline constexpr AppProperty<QString> redEnvelopeId{"redEnvelopeId"};
// The question on show and its answer, written by the question starter and the
// answer dialogs.
inline constexpr AppProperty<QString> problemId{"problemId"};
inline constexpr AppProperty<bool> respondence{"respondence"};
inline constexpr AppProperty<bool> PROBLEM_START{"PROBLEM_START"};
inline constexpr AppProperty<int> duration{"duration"};
inline constexpr AppProperty<QString> select{"select"};
// The question's type ("2" true/false) and right answers, for the stop-answer pop-up.
inline constexpr AppProperty<QString> problemType{"problemType"};
inline constexpr AppProperty<QStringList> correct{"correct"};
// The hand-up reply's responder id, sent back when the multi-user link ends.
inline constexpr AppProperty<QString> userResponderId{"userResponderId"};
// False while a multi-user link-mic invitation is open.
inline constexpr AppProperty<bool> talked{"talked"};

// Layout sizes in pixels, written by the classroom windows when they are built and
// read by their pop-ups and overlays (the last window built wins).
inline constexpr AppProperty<int> widgetPptVideoWidth{"widgetPptVideoWidth"};
inline constexpr AppProperty<int> widgetPptVideoHeight{"widgetPptVideoHeight"};
inline constexpr AppProperty<int> widgetTeacherVideoWidth{"widgetTeacherVideoWidth"};
inline constexpr AppProperty<int> linkVideoAvailableWidth{"linkVideoAvailableWidth"};
inline constexpr AppProperty<int> linkVideoAvailableHeight{"linkVideoAvailableHeight"};

// The whole-body window's split layout.
inline constexpr AppProperty<int> videoWidgetWidth{"videoWidgetWidth"};
inline constexpr AppProperty<int> videoWidgetHeight{"videoWidgetHeight"};
inline constexpr AppProperty<int> webEngineViewWidth{"webEngineViewWidth"};

} // namespace AppProperties
