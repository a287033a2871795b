// MYCOURSE., SWITCH_LINE, MICROPHONE_SINGLE_AGREE and COMMON.openVideo: the
// second-screen players open here; the classroom and playback entries go on
// whole to the live-room opener.

#include "appdatamanager.h"
#include "chatcefview.h"
#include "classmanager.h"
#include "commandfamilies.h"
#include "commandsupport.h"
#include "dualpaneliveplayer.h"
#include "dualpaneplaybackplayer.h"
#include "jseventmanager.h"
#include "jsonhandler.h"
#include "managerwindow.h"
#include "noninteractivemanager.h"
#include "themenotice.h"
#include "watermarktip.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace CommandSupport;

namespace {

const QString kDualpaneWeb = QStringLiteral("DualpaneWeb");

void setStudyType(StudyType type)
{
    ClassManager::getInstance()->setStudyType(type);
}

// Full screen over the main window, which keeps running behind it.
void showPlayer(QWidget *player)
{
    player->setWindowModality(Qt::NonModal);
    player->showFullScreen();
}

void showWatermark(QWidget *player)
{
    WaterMarkTip::showWaterMark(player, QString::number(AppDataManager::getInstance()->getUserInfo().tmId));
}

bool lookLiveVideo2(Call &call)
{
    // Written before the parameters are looked at, so a refused query leaves it too.
    setStudyType(StudyDualpaneLive);
    QString lessonInfo, chatUrl, liveInfo;
    if (!requireCount(call, 3) || !readText(call, 0, lessonInfo) || !readText(call, 1, chatUrl)
        || !readText(call, 2, liveInfo))
        return true;
    AppDataManager::getInstance()->setClassInfo(lessonInfo);
    DualpaneLivePlayer *player = NoninteractiveManager::getInstance()->getDualpaneLivePlayer();
    if (!player->initConfig(lessonInfo, chatUrl, liveInfo)) {
        answer(call, false);
        return true;
    }
    // Registered before it becomes the theme target, so the notice finds it.
    ManagerWindow::Instance().pushCefViewPtr(player->getCefView(), kDualpaneWeb);
    showPlayer(player);
    showWatermark(player);
    ThemeNotice::instance().setTargetName(kDualpaneWeb);
    ManagerInvoke::Instance().initTheme();
    answer(call, true);
    return true;
}

bool lookVideo(Call &call, bool marked)
{
    setStudyType(StudyDualpaneVideo);
    QString lessonInfo, video;
    if (!requireCount(call, 2) || !readText(call, 0, lessonInfo) || !readText(call, 1, video))
        return true;
    AppDataManager::getInstance()->setClassInfo(lessonInfo);
    DualpanePlayBackPlayer *player = NoninteractiveManager::getInstance()->getDualpaneLivePlayerPlayback();
    player->setPlayMarked(marked);
    if (!player->initConfig(lessonInfo, video, false)) {
        answer(call, false);
        return true;
    }
    showPlayer(player);
    if (!marked)
        player->beginReport();
    showWatermark(player);
    answer(call, true);
    return true;
}

bool openVideo(Call &call)
{
    QString lessonInfo, path;
    if (!requireCount(call, 2) || !readText(call, 0, lessonInfo) || !readText(call, 1, path))
        return true;
    QJsonObject lesson;
    QString ignored;
    JsonHandler::Instance()->stringToObject(lessonInfo, lesson, ignored);
    const QJsonArray videos = lesson.value(QStringLiteral("videoList")).toArray();
    if (!videos.isEmpty()) {
        const QJsonObject data = videos.first().toObject().value(QStringLiteral("data")).toObject();
        AppDataManager::getInstance()->setClassInfo(JsonHandler::Instance()->objectToString(data));
    }
    DualpanePlayBackPlayer *player = NoninteractiveManager::getInstance()->getDualpaneLivePlayerPlayback();
    // A downloaded lesson plays without marks, whatever the last lesson had.
    player->setPlayMarked(false);
    if (!player->initConfig(lessonInfo, path, true)) {
        answer(call, false);
        // The one command whose refusal the dispatcher reports as unhandled.
        return false;
    }
    setStudyType(StudyDualpaneVideo);
    showPlayer(player);
    showWatermark(player);
    answer(call, true);
    return true;
}

// The opener gets the query as it was read, not its text to read again.
void handToOpener(const Call &call)
{
    JsEventManager::getInstance()->processJsEvent(call.query);
}

QueryCommands::Command toOpener(const QString &themeTarget, bool pushSkin)
{
    return [themeTarget, pushSkin](Call &call) {
        handToOpener(call);
        if (!themeTarget.isEmpty())
            ThemeNotice::instance().setTargetName(themeTarget);
        if (pushSkin)
            ManagerInvoke::Instance().initTheme();
        answer(call, true);
        return true;
    };
}

bool switchLine(Call &call)
{
    // The opener reads the line from the whole request; the parameter is only required.
    QString unused;
    if (!requireCount(call, 1) || !readText(call, 0, unused))
        return true;
    handToOpener(call);
    answer(call, true);
    return true;
}

} // namespace

namespace CommandFamilies {

void registerCourse(QueryCommands &commands)
{
    const auto second = QueryCommands::Stage::Second;
    // Each enters a room or opens a player with the student's credentials:
    // the client's and the service's pages only.
    const QueryTrust trusted = servicePages();
    commands.registerCommand(second, QStringLiteral("MYCOURSE.lookLiveVideo2"), trusted, lookLiveVideo2);
    commands.registerCommand(second, QStringLiteral("MYCOURSE.lookVideo"), trusted,
                           [](Call &call) { return lookVideo(call, false); });
    commands.registerCommand(second, QStringLiteral("MYCOURSE.lookVideoMark"), trusted,
                           [](Call &call) { return lookVideo(call, true); });
    commands.registerCommand(second, QStringLiteral("COMMON.openVideo"), trusted, openVideo);

    commands.registerCommand(second, QStringLiteral("MYCOURSE.lookLiveVideo3"), trusted,
                           toOpener(QStringLiteral("m_chatCefView"), true));
    commands.registerCommand(second, QStringLiteral("MYCOURSE.lookPlayBack3"), trusted,
                           toOpener(QStringLiteral("m_cefView"), true));
    commands.registerCommand(second, QStringLiteral("MYCOURSE.lookPlayBack3Mark"), trusted,
                           toOpener(QStringLiteral("m_cefView"), true));
    commands.registerCommand(second, QStringLiteral("MYCOURSE.lookWholeBodyLive"), trusted,
                           toOpener(QStringLiteral("wholeBodyScreenWeb"), false));
    commands.registerCommand(second, QStringLiteral("MYCOURSE.lookWholeBodyPlayback"), trusted,
                           toOpener(QStringLiteral("m_cefView"), false));
    commands.registerCommand(second, QStringLiteral("MYCOURSE.lookWholeBodyPlaybackMark"), trusted,
                           toOpener(QStringLiteral("m_cefView"), false));
    commands.registerCommand(second, QStringLiteral("MICROPHONE_SINGLE_AGREE"), trusted, toOpener(QString(), false));
    commands.registerCommand(second, QStringLiteral("SWITCH_LINE"), trusted, switchLine);
}

} // namespace CommandFamilies
