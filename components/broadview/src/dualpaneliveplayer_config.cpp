// The live window's lesson: its texts read, its lines played and switched,
// the sign-in, the room state at the end of the stream and the screenshots.
#include "dualpaneliveplayer.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "broadviewlogging.h"
#include "chatcefview.h"
#include "goldawardwidget.h"
#include "httputil.h"
#include "jsonhandler.h"
#include "liveplayercontrol.h"
#include "liveplayercontrolui.h"
#include "modalbox.h"
#include "network.h"
#include "playbacksourcecheck.h"
#include "screenshotbtn.h"
#include "secondscreenframe.h"
#include "secondscreenshot.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <cmath>

namespace {

// 2^63: the doubles at or beyond it hold no 64-bit number.
constexpr double kInt64Bound = 9223372036854775808.0;

// A service's text or a missing key reads as empty; any other value is no text.
QString textOf(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// A lesson id is a whole number, written as a number or as decimal text.
bool readLessonId(const QJsonValue &value, qint64 *id)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Only numbers a 64-bit id can hold are converted at all.
        if (!(number >= -kInt64Bound && number < kInt64Bound) || number != std::trunc(number))
            return false;
        *id = qint64(number);
        return true;
    }
    if (value.isString()) {
        bool ok = false;
        *id = value.toString().toLongLong(&ok);
        return ok;
    }
    return false;
}

// An address for the log: no query (a stream's key) and no user part.
QString loggable(const QString &url)
{
    return QUrl(url).toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

// The object a reply is, or none.
bool replyObject(const QByteArray &reply, QJsonObject *object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *object = document.object();
    return true;
}

} // namespace

bool DualpaneLivePlayer::liveLineLocation(const QString &url, QString *location)
{
    for (const QChar c : url) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty())
        return false;
    if (address.scheme().compare(QLatin1String("rtmp"), Qt::CaseInsensitive) == 0) {
        *location = url;
        return true;
    }
    const PlaybackSourceCheck::Verdict verdict = PlaybackSourceCheck::check(url);
    if (verdict.kind != PlaybackSourceCheck::Kind::Remote)
        return false;
    *location = verdict.location;
    return true;
}

qint64 DualpaneLivePlayer::lessonIdOf() const
{
    qint64 id = 0;
    readLessonId(m_lessonInfo.value(QStringLiteral("lessonId")), &id);
    return id;
}

bool DualpaneLivePlayer::initConfig(const QString &lessonInfo, const QString &chatUrl, const QString &liveInfo)
{
    m_controlUi->timeCurrent->setText(QStringLiteral("--:--:--"));
    m_chatUrl = chatUrl;

    QJsonObject lesson;
    QString error;
    qint64 lessonId = 0;
    if (!JsonHandler::Instance()->stringToObject(lessonInfo, lesson, error)
        || !readLessonId(lesson.value(QStringLiteral("lessonId")), &lessonId)
        || (lesson.contains(QStringLiteral("liveRoomName")) && !lesson.value(QStringLiteral("liveRoomName")).isString())) {
        qCWarning(lcBroadview) << "lessonInfo error:" << (error.isEmpty() ? QStringLiteral("wrong types") : error);
        return false;
    }
    m_lessonInfo = lesson;
    AppProperties::lessonId.set(QString::number(lessonId));

    QJsonObject live;
    if (!JsonHandler::Instance()->stringToObject(liveInfo, live, error)) {
        qCWarning(lcBroadview) << "lessonInfo error:" << error;
        return false;
    }
    m_liveInfo = live;
    AppProperties::liveRoomId.set(textOf(live, "liveRoomId"));
    AppProperties::subClassId.set(textOf(live, "subClassId"));
    AppProperties::userJoinLiveRoomId.set(textOf(live, "userJoinLiveRoomId"));

    // Every lesson starts on its first line.
    m_currentLine = 0;
    m_pullConfs = live.value(QStringLiteral("conf")).toObject().value(QStringLiteral("pullConfs")).toArray();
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

bool DualpaneLivePlayer::startPlay()
{
    m_controlUi->setStreamLines(m_pullConfs, m_currentLine);
    m_courseName->setText(textOf(m_lessonInfo, "liveRoomName"));
    if (!openLine(m_currentLine))
        return false;
    if (m_chatView) {
        m_chatView->navigateToUrl(m_chatUrl);
    } else {
        getCefView()->navigateToUrl(m_chatUrl);
    }
    m_controlUi->startOrPauseBtn->setChecked(true);
    m_joined = true;
    startDataPointRepointThread(DataPointReport::JoinLiveRoom);
    return true;
}

bool DualpaneLivePlayer::openLine(int index)
{
    const QString url = m_pullConfs.at(index).toObject().value(QStringLiteral("rtmpUrl")).toString();
    VLCPlayer *vlc = player();
    QString location;
    if (!vlc || !liveLineLocation(url, &location)) {
        lineCannotPlay(url);
        return false;
    }
    // No one replays a live stream's SEI messages: the stream is fetched once, by the player.
    vlc->setReadsSeiNextOpening(false);
    if (vlc->Init(location, false) != 0) {
        lineCannotPlay(url);
        return false;
    }
    m_playerControl->streamStarting();
    vlc->Play(static_cast<unsigned int>(m_renderWidget->winId()));
    return true;
}

void DualpaneLivePlayer::lineCannotPlay(const QString &url)
{
    qCCritical(lcBroadview).noquote() << "初始化回放视频出错" << loggable(url);
    // Nothing half open stays behind the box.
    if (VLCPlayer *vlc = player())
        vlc->Stop();
    m_controlUi->startOrPauseBtn->setChecked(false);
    SecondScreenFrame::tellCannotPlay(this, QString::fromUtf8(kCannotPlayText));
}

void DualpaneLivePlayer::onStreamLineChange(const QString &label)
{
    const QStringList pieces = label.split(QStringLiteral("线路"));
    bool ok = false;
    const int chosen = pieces.last().toInt(&ok) - 1;
    if (!ok || m_pullConfs.isEmpty())
        return;
    m_currentLine = qBound(0, chosen, m_pullConfs.size() - 1);
    if (openLine(m_currentLine))
        m_controlUi->startOrPauseBtn->setChecked(true);
}

void DualpaneLivePlayer::onEndClass()
{
    stopPlay();
    if (getLiveRoomState())
        ModalBox::information(this, QStringLiteral("提示"), QString::fromUtf8(kClassOverText));
}

NetWork *DualpaneLivePlayer::network()
{
    if (!m_network) {
        m_network = new NetWork;
        m_network->getHttpHeader();
    }
    return m_network;
}

bool DualpaneLivePlayer::getLiveRoomState()
{
    const qint64 lessonId = AppDataManager::getInstance()->getClassInfo().lessonId;
    const QString url =
        HttpUtil::appendQuery(m_roomStatusUrl, {{QStringLiteral("lesson_id"), QString::number(lessonId)}});
    QByteArray reply;
    QJsonObject object;
    if (network()->get(url, reply) && replyObject(reply, &object)
        && object.value(QStringLiteral("rpbd")).toVariant().toInt() == 2)
        return true;
    qCCritical(lcBroadview).noquote() << "getLiveRoomState error" << QString::fromUtf8(reply);
    return false;
}

bool DualpaneLivePlayer::liveRoomSignIn()
{
    const QString url = HttpUtil::appendQuery(
        m_signInUrl, {{QStringLiteral("live_room_id"), textOf(m_liveInfo, "liveRoomId")},
                      {QStringLiteral("user_join_id"), textOf(m_liveInfo, "userJoinLiveRoomId")}});
    QByteArray reply;
    if (!network()->get(url, reply)) {
        qCWarning(lcBroadview).noquote() << "liveRoomSignIn failed" << QString::fromUtf8(reply);
        return false;
    }
    qCInfo(lcBroadview).noquote() << "liveRoomSignIn ret" << QString::fromUtf8(reply);
    QJsonObject object;
    if (!replyObject(reply, &object) || !object.value(QStringLiteral("code")).isDouble()
        || object.value(QStringLiteral("code")).toInt() != 0)
        return false;
    const int coins = object.value(QStringLiteral("data")).toInt();
    if (coins > 0) {
        auto *award = new GoldAwardWidget(this, GoldAwardWidget::SignIn, coins);
        award->show();
    }
    return true;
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
    if (code != ScreenShotBtn::kUploaded || info.value(QStringLiteral("imageUrl")).toString().isEmpty()) {
        SecondScreenShot::tell(false);
        return;
    }
    VLCPlayer *vlc = player();
    const qint64 shotTimeMs = SecondScreenShot::shotTimeOf(info, vlc ? vlc->GetPlayTime() : 0);
    SecondScreenShot::tell(SecondScreenShot::bind(info, QString::number(lessonIdOf()), shotTimeMs));
}
