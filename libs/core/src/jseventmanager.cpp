/*
 * Handles the page's requests to enter a live class, open a recording or switch the video line.
 * Both entry points reduce a request to a type and a parsed query, and one dispatcher picks the
 * road. The roads write their state into shared managers and properties before they show a window,
 * because the classroom reads it from there. A live class also has to ask the service first; a
 * failed request or a refused reply shows a notice and returns false.
 */
#include "jseventmanager.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "classmanager.h"
#include "classroomnotice.h"
#include "corelogging.h"
#include "enterlivegamedata.h"
#include "httputil.h"
#include "interactionlivemanager.h"
#include "jsonutil.h"
#include "noninteractivemanager.h"
#include "rtcmanager.h"
#include "threesplitscreenwidget.h"
#include "webquery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

const QString kSwitchLine = QStringLiteral("SWITCH_LINE");
const QString kLookLiveVideo3 = QStringLiteral("MYCOURSE.lookLiveVideo3");
const QString kLookWholeBodyLive = QStringLiteral("MYCOURSE.lookWholeBodyLive");
const QString kLookPlayBack3 = QStringLiteral("MYCOURSE.lookPlayBack3");
const QString kLookPlayBack3Mark = QStringLiteral("MYCOURSE.lookPlayBack3Mark");
const QString kLookWholeBodyPlayback = QStringLiteral("MYCOURSE.lookWholeBodyPlayback");
const QString kLookWholeBodyPlaybackMark = QStringLiteral("MYCOURSE.lookWholeBodyPlaybackMark");

// Anything that is not a JSON object reads as an empty object.
QJsonObject parseObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// A missing element, or one that is not a string, reads as the empty text.
QString paramText(const QJsonArray &params, int index)
{
    const QJsonValue value = params.at(index);
    return value.isString() ? value.toString() : QString();
}

// The notice over the main window; its answer does not matter.
void showFailureBox(const QString &text)
{
    ClassroomNotice::show(text);
}

// The request carries the signed-in user's login token.
void useSignedInUsersToken()
{
    const QString token = AppDataManager::getInstance()->getUserInfo().lgtk;
    // An empty token is not passed on, so a token set earlier is kept.
    if (!token.isEmpty())
        HttpUtil::getInstance()->setLoginToken(token);
}

} // namespace

JsEventManager *JsEventManager::m_sJsEventManager = nullptr;

JsEventManager *JsEventManager::getInstance()
{
    if (!m_sJsEventManager)
        m_sJsEventManager = new JsEventManager();
    return m_sJsEventManager;
}

void JsEventManager::freeSingleton()
{
    // Pointers from getInstance are invalid after this. Clearing the member lets a later
    // getInstance build a new object instead of returning the deleted one.
    delete m_sJsEventManager;
    m_sJsEventManager = nullptr;
}

JsEventManager::JsEventManager(QObject *parent) : QObject(parent) {}

JsEventManager::~JsEventManager() = default;

bool JsEventManager::processJsEvent(QMap<QString, QVariant> *params)
{
    // Ours from here on, whichever road returns.
    const std::unique_ptr<QMap<QString, QVariant>> event(params);
    // A null event counts as handled, with nothing to do.
    if (!event)
        return true;
    const QString type = event->value(QStringLiteral("type")).toString();
    // The query travels as JSON text inside the event, while the type comes from its own entry and
    // not from the query's function name.
    const WebQuery query = WebQuery::parse(event->value(QStringLiteral("jsonBytes")).toString());
    return open(type, query);
}

bool JsEventManager::processJsEvent(const WebQuery &query)
{
    return open(query.funcName(), query);
}

// Compares the type with the known names in turn. A type that matches none is ignored and still
// returns true, so true does not prove that anything was opened.
bool JsEventManager::open(const QString &type, const WebQuery &query)
{
    if (type == kSwitchLine)
        return switchLine(query);
    if (type == kLookLiveVideo3)
        return enterLive(query, LiveRoad::ThreeSplit);
    if (type == kLookWholeBodyLive)
        return enterLive(query, LiveRoad::WholeBody);
    if (type == kLookPlayBack3 || type == kLookPlayBack3Mark || type == kLookWholeBodyPlayback
        || type == kLookWholeBodyPlaybackMark)
        return openPlayback(type, query);
    return true;
}

bool JsEventManager::switchLine(const WebQuery &query)
{
    if (!query.hasParams())
        return true;
    const QString line = paramText(query.params(), 0);

    // The window may not exist, as when no class is open; the switch below goes ahead regardless.
    // An existing window is reset before the manufacturer changes, and also when the line name is
    // neither "tencent" nor "agora".
    if (ThreeSplitScreenWidget *window = InteractionLiveManager::getInstance()->getThreeSplitScreenWidget())
        window->reInitUI();

    if (line == QLatin1String("tencent"))
        RtcManager::getInstance()->switchRtcManufacturer(RtcManufacturerTencent);
    else if (line == QLatin1String("agora"))
        RtcManager::getInstance()->switchRtcManufacturer(RtcManufacturerAgora);
    return true;
}

bool JsEventManager::enterLive(const WebQuery &query, LiveRoad road)
{
    const bool threeSplit = road == LiveRoad::ThreeSplit;
    // Set before the parameters are checked, so a request without any still changes the study
    // type.
    ClassManager::getInstance()->setStudyType(threeSplit ? StudyThreeSplitLive : StudyWholeBodyLive);

    if (!query.hasParams())
        return true;
    const QJsonArray &params = query.params();

    AppDataManager *appData = AppDataManager::getInstance();
    appData->setClassInfo(paramText(params, 0));
    // "0" marks a live class; openPlayback writes "1" for a recording.
    AppProperties::answerScene.set(QStringLiteral("0"));
    appData->setClassChatUrl(paramText(params, 1));

    const QJsonObject room = parseObject(paramText(params, 2));
    AppProperties::liveRoomId.set(JsonUtil::toText(room.value(QLatin1String("liveRoomId"))));

    qCDebug(lcCore) << "Before enterLive ";
    useSignedInUsersToken();
    QByteArray replyBytes;
    // The result code and the reply's own "rpco" are separate checks: 0 here only lets the reply
    // be read, and refused() judges its content later.
    const int code = HttpUtil::getInstance()->enterLive(AppProperties::enterLiveUrl.get(), replyBytes);
    // The reply carries tokens and signatures: only its result is logged.
    if (threeSplit) {
        qCDebug(lcCore) << "请求进入直播间结果:" << code;
    } else {
        qCDebug(lcCore) << "Behind enterLive ";
    }

    if (code != 0) {
        // The two roads differ only in the log line and the notice; both stop before any reply
        // data is spread.
        if (threeSplit) {
            qCCritical(lcCore).noquote() << QStringLiteral("进入服务进入直播间失败,错误代码code为(%1)").arg(code);
            showFailureBox(QStringLiteral("网络异常，进入直播间失败"));
        } else {
            qCCritical(lcCore).noquote() << QStringLiteral("进入直播间失败,code为:%1").arg(code);
            showFailureBox(QStringLiteral("进入直播间失败"));
        }
        return false;
    }
    if (!threeSplit)
        qCDebug(lcCore) << "请求进入直播间结果:" << code;

    // The reply owns the lists the parser puts in its map, so each return below frees those not
    // taken.
    EnterLiveReply reply;
    JsonUtil::enterLive(replyBytes, reply.map());

    // Comes before the refusal check on purpose: even a refused three-split reply replaces the
    // room text and game settings. The whole-body road leaves them alone.
    if (threeSplit)
        spreadEnterLiveGameData(reply);

    if (reply.refused()) {
        qCWarning(lcCore) << "进入直播间失败,参数异常";
        showFailureBox(threeSplit ? QStringLiteral("请求服务结果异常，进入直播间失败")
                                  : QStringLiteral("进入直播间失败"));
        qCDebug(lcCore) << "进入直播间失败";
        return false;
    }

    // Must precede the windows below, which belong to the class this sets up. From here on the
    // user, tokens and channels are those of the new reply.
    spreadEnterLiveRoomData(reply, road);

    InteractionLiveManager *driver = InteractionLiveManager::getInstance();
    qCDebug(lcCore) << "Before changeCameraBackground ";
    // defaultTheme can still be read because the spread removes only the lists it takes from the
    // reply.
    driver->changeCameraBackground(reply.number(QStringLiteral("defaultTheme")));
    qCDebug(lcCore) << "behind changeCameraBackground ";
    qCDebug(lcCore) << "Before showDeviceDetectionWidget ";
    driver->showDeviceDetectionWidget();
    qCDebug(lcCore) << "behind showDeviceDetectionWidget ";
    return true;
}

bool JsEventManager::openPlayback(const QString &type, const WebQuery &query)
{
    // Two separate choices come from the type: the road here and the mark below.
    // "MYCOURSE.lookPlayBack3Mark" is three-split and marked, "MYCOURSE.lookWholeBodyPlayback" is
    // neither.
    const bool threeSplit = type == kLookPlayBack3 || type == kLookPlayBack3Mark;
    ClassManager *classManager = ClassManager::getInstance();
    classManager->setStudyType(threeSplit ? StudyThreeSplitPlayback : StudyWholeBodyPlayback);

    if (!query.hasParams())
        return true;
    const QJsonArray &params = query.params();

    AppDataManager *appData = AppDataManager::getInstance();
    appData->setClassInfo(paramText(params, 0));
    appData->setClassChatUrl(paramText(params, 1));
    AppProperties::answerScene.set(QStringLiteral("1"));
    if (type == kLookPlayBack3Mark || type == kLookWholeBodyPlayback)
        AppProperties::liveMode.set(int(LiveModeThreeSplitStrip));
    // The third parameter is the recording's path here, whereas enterLive reads the third as a
    // JSON object with the room id. The path is set before the playback window is shown.
    AppProperties::recordVideoPath.set(paramText(params, 2));

    const bool marked = type.endsWith(QLatin1String("Mark"));
    NoninteractiveManager *playback = NoninteractiveManager::getInstance();
    if (threeSplit) {
        classManager->setStudyType(StudyThreeSplitPlayback);
        playback->showThreeSplitScreenPlaybackWidget(marked);
    } else {
        playback->showWholeBodyScreenPlaybackWidget(marked);
    }
    return true;
}
