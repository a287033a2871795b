// The live window's lesson: its texts read, its lines played and switched,
// the sign-in, the room state at the end of the stream and the screenshots.
#include "dualpaneliveplayer.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "broadviewlogging.h"
#include "chatcefview.h"
#include "httputil.h"
#include "liveplayercontrol.h"
#include "liveplayercontrolui.h"
#include "liveroom.h"
#include "modalbox.h"
#include "screenshotbtn.h"
#include "secondscreenframe.h"
#include "secondscreenlesson.h"
#include "secondscreenshot.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QLabel>
#include <QPushButton>

// Lets callers of this window ask about an address without knowing LiveRoom; the rule for what
// counts as a playable line stays in one place.
bool DualpaneLivePlayer::liveLineLocation(const QString &url, QString *location)
{
    return LiveRoom::liveLineLocation(url, location);
}

qint64 DualpaneLivePlayer::lessonIdOf() const
{
    return SecondScreenLesson::wholeOf(m_lessonInfo, "lessonId");
}

// Reads the two texts in turn and returns false at the first that cannot be used. What was stored
// up to then stays, so an unreadable liveInfo still leaves m_lessonInfo and the lesson id set.
// Sign-in comes last, so it is not sent when no line opens, and its own result does not change the
// true returned here.
bool DualpaneLivePlayer::initConfig(const QString &lessonInfo, const QString &chatUrl, const QString &liveInfo)
{
    m_controlUi->timeCurrent->setText(QStringLiteral("--:--:--"));
    m_chatUrl = chatUrl;

    QJsonObject lesson;
    QString error;
    qint64 lessonId = 0;
    if (!SecondScreenLesson::readLive(lessonInfo, true, &lesson, &lessonId, &error)) {
        qCWarning(lcBroadview) << "lessonInfo error:" << error;
        return false;
    }
    m_lessonInfo = lesson;
    AppProperties::lessonId.set(QString::number(lessonId));

    QJsonObject live;
    QJsonArray lines;
    if (!SecondScreenLesson::readLiveInfo(liveInfo, SecondScreenLesson::LinesForm::ConfPullConfs, &live, &lines, &error)) {
        qCWarning(lcBroadview) << "lessonInfo error:" << error;
        return false;
    }
    m_liveInfo = live;
    AppProperties::liveRoomId.set(SecondScreenLesson::textOf(live, "liveRoomId"));
    AppProperties::subClassId.set(SecondScreenLesson::textOf(live, "subClassId"));
    AppProperties::userJoinLiveRoomId.set(SecondScreenLesson::textOf(live, "userJoinLiveRoomId"));

    // Every lesson starts on its first line.
    m_currentLine = 0;
    m_pullConfs = lines;
    if (m_pullConfs.isEmpty()) {
        ModalBox::information(this, QStringLiteral("提示"), QString::fromUtf8(kNoLineText));
        qCWarning(lcBroadview) << "在线视频流url为空";
        return false;
    }
    if (!startPlay())
        return false;
    liveRoomSignIn();
    return true;
}

// The line has to open before the chat page loads and the join is reported. When it fails,
// openLine has already told the user and m_joined keeps its value.
bool DualpaneLivePlayer::startPlay()
{
    m_controlUi->setStreamLines(m_pullConfs, m_currentLine);
    m_courseName->setText(SecondScreenLesson::textOf(m_lessonInfo, "liveRoomName"));
    if (!openLine(m_currentLine))
        return false;
    if (m_chatView) {
        m_chatView->navigateToUrl(m_chatUrl);
    } else {
        getCefView()->navigateToUrl(m_chatUrl);
    }
    // setChecked does not emit clicked, so the button shows the playing state without asking the
    // engine to play a second time.
    m_controlUi->startOrPauseBtn->setChecked(true);
    m_joined = true;
    startDataPointRepointThread(DataPointReport::JoinLiveRoom);
    return true;
}

bool DualpaneLivePlayer::openLine(int index)
{
    // An index outside the list, or an entry whose address is not text, gives an empty string,
    // which LiveRoom::openLine refuses because it has no host.
    const QString url = LiveRoom::lineUrl(m_pullConfs, index);
    if (!LiveRoom::openLine(player(), url, m_renderWidget, m_playerControl)) {
        lineCannotPlay(url);
        return false;
    }
    return true;
}

void DualpaneLivePlayer::lineCannotPlay(const QString &url)
{
    LiveRoom::tellCannotPlay(this, player(), m_controlUi->startOrPauseBtn, url);
}

// With three lines, the label 线路2 sets m_currentLine to 1 and opens that line; a label without a
// readable number changes nothing. Chat, sign-in and the join report are not repeated.
void DualpaneLivePlayer::onStreamLineChange(const QString &label)
{
    if (!LiveRoom::lineIndexOf(label, m_pullConfs.size(), &m_currentLine))
        return;
    if (openLine(m_currentLine))
        m_controlUi->startOrPauseBtn->setChecked(true);
}

// Playback stops whatever the room state says. The box appears only when the server's answer says
// the class is over, as the end of a stream does not prove that.
void DualpaneLivePlayer::onEndClass()
{
    stopPlay();
    if (getLiveRoomState())
        ModalBox::information(this, QStringLiteral("提示"), QString::fromUtf8(kClassOverText));
}

bool DualpaneLivePlayer::getLiveRoomState()
{
    return m_liveRoom->classOver(m_roomStatusUrl, AppDataManager::getInstance()->getClassInfo().lessonId);
}

bool DualpaneLivePlayer::liveRoomSignIn()
{
    return m_liveRoom->signIn(m_signInUrl, SecondScreenLesson::textOf(m_liveInfo, "liveRoomId"),
                              SecondScreenLesson::textOf(m_liveInfo, "userJoinLiveRoomId"), this);
}

void DualpaneLivePlayer::onUploadFile(const QByteArray *bytes, int playType)
{
    QJsonObject info;
    if (!SecondScreenShot::fromUploadReply(bytes, playType, &info)) {
        SecondScreenShot::tell(false);
        return;
    }
    grabScreenCB(ScreenShotBtn::kUploaded, info);
}

void DualpaneLivePlayer::grabScreenCB(int code, const QJsonObject &info)
{
    // Without a player the screenshot is still bound, at time 0.
    VLCPlayer *vlc = player();
    SecondScreenShot::bindAnswer(code, info, SecondScreenShot::classInfoLesson(QString::number(lessonIdOf())),
                                 vlc ? vlc->GetPlayTime() : 0);
}
