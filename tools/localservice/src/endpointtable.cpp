/*
 * Binds the service's URL paths to a method, an access level, a handler and a body rule.
 * HttpFront::mountEndpoints walks the list while binding and registers the routes;
 * HttpFront::serve then reads the same entry for a request on that route. The access level goes to
 * RequestGuard and decides whether a known student is required, the body rule decides whether the
 * bytes must parse as a JSON object, and the handler runs after both checks have passed. Adding an
 * endpoint therefore takes a handler declared in handlers.h and one line here, with no change to
 * the routing code.
 */
#include "handlers.h"

#include <QList>

namespace localservice {

// One line per endpoint. Names are the client's URL-table properties (ConfigureManager),
// its "serverApi" and "Url" configuration keys, or the service's own page and console API.
// Paths the client names twice ("signIn" and signInUrl, ...) have one line.
const QList<Endpoint> &serviceEndpoints()
{
    using namespace handlers;
    // Built on the first call, which C++ makes thread-safe, and const from then on. The route
    // lambdas in HttpFront keep references to these elements, so the list has to stay in place for
    // as long as the server runs. Paths carry no leading slash because mountEndpoints adds it:
    // "sa" is served as "/sa". Method::Any registers both a GET and a POST route. A line without a
    // last field gets Body::Json, so its handler finds a parsed object in request.json, empty when
    // the body was blank; Body::Any passes the bytes on unparsed and leaves request.json empty.
    static const QList<Endpoint> table{
        // Accounts and start-up
        {"loginUrl", Method::Post, "student/user/user/login", Access::Open, login},
        {"loginFastUrl", Method::Post, "student/user/user/fastLoginForPC", Access::Open, login},
        {"logoutUrl", Method::Any, "student/user/user/logout", Access::Page, logout},
        {"loginStatusUrl", Method::Get, "student/user/user/getLoginStatus", Access::Student, loginStatus},
        {"obtainVerificationUrl", Method::Any, "student/user/user/getCheckCode", Access::Open, checkCode},
        {"versionUrl", Method::Get, "version/v1/fetch", Access::Signed, version},
        {"versionUrlPlus", Method::Get, "version/upgrade/executeVersionUpgrade", Access::Signed, version},
        {"userInfoUrl", Method::Any, "edulearn/live/room/app/user/listStudentByUid", Access::Student, userInfo},
        {"userInfoUrl2 userInfo2", Method::Post, "edulearn/live/room/app/user/listStudentByRtcUid", Access::Student,
         userInfo2},
        // The live class
        {"enterLiveUrl", Method::Post, "edulearn/live/room/student/join", Access::Student, enterLive},
        {"leaveLiveUrl", Method::Any, "live/room/student/leave", Access::Student, leaveLive},
        {"obtainRoomStatusUrl roomStatusByLessonId", Method::Get, "edulearn/live/room/roomStatusByLessonId",
         Access::Student, roomStatus},
        {"classStatusUrl", Method::Get, "edulearn/live/room/classStatus", Access::Student, classStatus},
        {"obtainRoomIdUrl", Method::Get, "live/room/infoByLessonId", Access::Student, roomOfLesson},
        {"signInUrl signIn", Method::Any, "edulearn/live/room/gold/coin/signIn", Access::Student, signIn},
        {"answerUrl", Method::Post, "edulearn/interactive/answer/problem", Access::Student, answer},
        {"redPacketUrl", Method::Post, "edulearn/live/room/gold/coin/v2/grantRedGoldCoin", Access::Student,
         drawRedEnvelope},
        {"redEnvelopeUrl redEnvelope", Method::Post, "edulearn/live/room/gold/coin/v2/drawRedEnvelope",
         Access::Student, drawRedEnvelope},
        {"handUpUrl multi/responder/join", Method::Post, "edulearn/live/room/app/responder/join", Access::Student,
         handUp},
        {"begainMultiMicrophoneUrl multi/responder/call", Method::Any, "edulearn/live/room/app/responder/call",
         Access::Student, microphone},
        {"endMultiMicrophoneUrl multi/responder/end/call", Method::Any, "edulearn/live/room/app/responder/end/call",
         Access::Student, microphone},
        {"begainSingleMicrophoneUrl signal/responder/call", Method::Any,
         "edulearn/live/room/app/user/interaction/responder/call", Access::Student, microphone},
        {"endSingleMicrophoneUrl signal/responder/finish", Method::Any,
         "edulearn/live/room/app/user/interaction/responder/finish", Access::Student, microphone},
        {"canAssessmentUrl", Method::Get, "vcomment/v1/min_comment", Access::Student, canAssessment},
        {"curriculumAssessmentUrl", Method::Post, "vcomment/v1/review", Access::Student, curriculumAssessment},
        // Study reporting and credits
        {"liveActionReport", Method::Post, "edulearn/learning/center/watch/report/liveActionReport", Access::Student,
         dataPoint},
        {"videoTokenUrl getTokenUrl", Method::Any, "edulearn/learning/center/watch/report/getToken", Access::Student,
         reportToken},
        {"liveProgressUrl liveProgress", Method::Post, "edulearn/learning/center/watch/report/liveProgressReport",
         Access::Student, liveProgress},
        {"pacelogUrl pacelog", Method::Post, "edulearn/learning/center/watch/report/vodProgressReport",
         Access::Student, playbackProgress},
        {"finishLessonCreditAddTip", Method::Get, "edulearn/credit/point/finishLessonCreditAddTip", Access::Student,
         finishLessonCredit},
        {"report/data", Method::Post, "edulearn/credit/point/report/data", Access::Student, reportData},
        {"continue_login/credit_point", Method::Get, "edulearn/credit/point/continue_login/credit_point",
         Access::Student, loginCreditPoint},
        // Recorded lessons, marks and uploads
        {"recordInfoUrl", Method::Any, "student/app-live/record/info", Access::Student, recordInfo},
        {"playbackMarksUrl", Method::Get, "edulearn/learning/center/course/mark/topic/lesson/baseInfo",
         Access::Student, playbackMarks},
        {"playbackMarkListUrl playbackMarkList", Method::Get, "edulearn/learning/center/course/mark/topic/lesson/markList",
         Access::Student, playbackMarkList},
        {"playbackBarrageUrl playbackBarrage", Method::Get, "edulearn/learning/center/course/barrage/lesson/list",
         Access::Student, playbackBarrage},
        {"getTagsUrl", Method::Get, "wrong_topic/v1/tags", Access::Student, screenshotTags},
        {"getLocationUrl", Method::Get, "wrong_topic/v1/location", Access::Student, screenshotLocations},
        {"addScreenShotUrl", Method::Post, "wrong_topic/v2", Access::Student, addScreenshot},
        {"ossUploadUrl uploadUrl", Method::Post, "fs/v1/upload", Access::Student, uploadFile, Body::Any},
        // The log sender runs apart from the client and carries no credentials.
        {"logUploadUrl", Method::Post, "edulearn/client/log/upload", Access::Open, uploadLog, Body::Any},
        {"crashReportServer", Method::Post, "crashfix/index.php/crashReport/uploadExternal", Access::Open,
         crashReport, Body::Any},
        {"analyticsServer", Method::Post, "sa", Access::Open, analytics, Body::Any},
        // Themes
        {"playerSkin", Method::Get, "edulearn/theme/v1/playerSkin", Access::Student, themeList},
        {"userChatPrivilegeInfo", Method::Get, "edulearn/theme/v1/userChatPrivilegeInfo", Access::Student, userTheme},
        {"setUserSkin", Method::Get, "edulearn/theme/v1/setUserSkin", Access::Student, setUserTheme},
        // The service's own pages
        {"page accounts", Method::Get, "page/api/accounts", Access::Open, demoAccounts},
        {"page courses", Method::Get, "page/api/courses", Access::Page, courses},
        {"page chat poll", Method::Get, "page/api/chat/poll", Access::Page, chatPoll},
        {"page chat send", Method::Post, "page/api/chat/send", Access::Page, chatSend},
        {"page recorded chat", Method::Get, "page/api/chat/recorded", Access::Page, recordedChat},
        // The teacher console
        {"console state", Method::Get, "console/api/state", Access::Console, consoleState},
        {"console action", Method::Post, "console/api/action", Access::Console, consoleAction},
        {"console version", Method::Post, "console/api/version", Access::Console, consoleVersion},
    };
    // The caller gets a reference to the one shared list, not a copy. Some handlers serve several
    // lines, such as microphone with four paths and login with two; request.path tells such a
    // handler which one was asked for. Handlers on Access::Student and Access::Page lines can rely
    // on request.student, since serve() refuses the request when it is null, while on the other
    // lines it may be null. Signed and Student lines also refuse multipart bodies, so fs/v1/upload
    // receives the file as the raw body, whereas the Open upload lines can receive it as a part.
    return table;
}

} // namespace localservice
