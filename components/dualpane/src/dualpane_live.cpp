// The window's lesson: its texts read, its lines played and switched, the
// sign-in, the room state at the end of the stream, the screenshots bound to
// it and its data points.
#include "dualpane.h"

#include "appproperties.h"
#include "chatcefview.h"
#include "dualpanelogging.h"
#include "liveplayercontrol.h"
#include "liveplayercontrolui.h"
#include "liveprogress.h"
#include "liveroom.h"
#include "modalbox.h"
#include "secondscreenlesson.h"
#include "secondscreenshot.h"
#include "vlcplayer.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

bool Dualpane::initConfig(const QString &lessonInfo, const QString &chatUrl, const QString &liveInfo)
{
    m_controlUi->timeCurrent->setText(QStringLiteral("--:--:--"));
    m_chatUrl = chatUrl;

    QJsonObject lesson;
    QString error;
    qint64 lessonId = 0;
    if (!SecondScreenLesson::readLive(lessonInfo, false, &lesson, &lessonId, &error)) {
        qCWarning(lcDualpane) << "lessonInfo error:" << error;
        return false;
    }
    m_lessonInfo = lesson;
    AppProperties::lessonId.set(QString::number(lessonId));

    QJsonObject live;
    QJsonArray lines;
    if (!SecondScreenLesson::readLiveInfo(liveInfo, SecondScreenLesson::LinesForm::PullConfsConf, &live, &lines, &error)) {
        qCWarning(lcDualpane) << "lessonInfo error:" << error;
        return false;
    }
    m_liveInfo = live;
    AppProperties::liveRoomId.set(SecondScreenLesson::textOf(live, "liveRoomId"));
    AppProperties::subClassId.set(SecondScreenLesson::textOf(live, "subClassId"));
    AppProperties::userJoinLiveRoomId.set(SecondScreenLesson::textOf(live, "userJoinLiveRoomId"));
    m_pullConfs = lines;
    // Every lesson starts on its first line: an index kept from another
    // lesson's list could name a line this one does not have.
    m_lineIndex = 0;
    if (m_pullConfs.isEmpty()) {
        ModalBox::information(this, QStringLiteral("提示"), QString::fromUtf8(LiveRoom::kNoLineText));
        qCWarning(lcDualpane) << "在线视频流url为空";
        return false;
    }
    if (!startPlay())
        return false;
    liveRoomSignIn();
    return true;
}

bool Dualpane::openLine(int index)
{
    const QString url = LiveRoom::lineUrl(m_pullConfs, index);
    if (!LiveRoom::openLine(m_player, url, m_renderWidget, m_playerControl)) {
        m_reportTimer->stop();
        LiveRoom::tellCannotPlay(this, m_player, m_controlUi->startOrPauseBtn, url);
        return false;
    }
    return true;
}

bool Dualpane::startPlay()
{
    m_controlUi->setStreamLines(m_pullConfs, m_lineIndex);
    m_courseName->setText(SecondScreenLesson::textOf(m_lessonInfo, "liveRoomName"));
    if (!openLine(m_lineIndex))
        return false;
    if (m_chatView) {
        m_chatView->navigateToUrl(m_chatUrl);
    } else {
        m_chatView = new ChatCefView(m_chatUrl, this);
        m_chatView->setObjectName(QStringLiteral("CefViewTalk"));
        m_gridLayout->addWidget(m_chatView, 2, 1);
        connect(m_chatView, &ChatCefView::sigQCefQueryRequest, this, &Dualpane::sigQCefQueryRequest);
    }
    m_controlUi->startOrPauseBtn->setChecked(true);
    m_lessonInfo.insert(QStringLiteral("liveRoomId"), SecondScreenLesson::textOf(m_liveInfo, "liveRoomId"));
    m_poster->setConfigure(m_lessonInfo);
    m_reportTimer->start();
    m_lastPostDue = true;
    m_joined = true;
    startDataPointRepointThread(DataPointReport::JoinLiveRoom);
    return true;
}

void Dualpane::onStreamLineChange(const QString &label)
{
    if (!LiveRoom::lineIndexOf(label, m_pullConfs.size(), &m_lineIndex))
        return;
    // A new period starts with the new line; no data point, no sign-in.
    m_reportTimer->stop();
    if (!openLine(m_lineIndex))
        return;
    m_controlUi->startOrPauseBtn->setChecked(true);
    m_reportTimer->start();
}

void Dualpane::onStreamFailed()
{
    m_reportTimer->stop();
    LiveRoom::tellCannotPlay(this, m_player, m_controlUi->startOrPauseBtn, LiveRoom::lineUrl(m_pullConfs, m_lineIndex));
}

void Dualpane::onEndClass()
{
    stopStream();
    if (getLiveRoomState())
        ModalBox::information(this, QStringLiteral("提示"), QString::fromUtf8(LiveRoom::kClassOverText));
}

bool Dualpane::liveRoomSignIn()
{
    return m_liveRoom->signIn(m_signInUrl, SecondScreenLesson::textOf(m_liveInfo, "liveRoomId"),
                              SecondScreenLesson::textOf(m_liveInfo, "userJoinLiveRoomId"), this);
}

bool Dualpane::getLiveRoomState()
{
    return m_liveRoom->classOver(m_roomStatusUrl, lessonIdOf());
}

void Dualpane::onUploadFile(const QByteArray *reply, int type)
{
    Q_UNUSED(reply)
    Q_UNUSED(type)
    // This window's screenshots answer through its own button: whatever the
    // base library announces belongs to another window, and binding it here
    // would bind it twice, or to the wrong lesson.
    qCDebug(lcDualpane) << "an upload of another window: not bound here";
}

void Dualpane::grabScreenCB(int code, const QJsonObject &shot)
{
    const SecondScreenShot::Lesson lesson{QString::number(SecondScreenLesson::wholeOf(m_lessonInfo, "productId")),
                                          AppProperties::subjectId.get(), QString::number(lessonIdOf())};
    SecondScreenShot::bindAnswer(code, shot, lesson, m_player->GetPlayTime());
}

void Dualpane::startDataPointRepointThread(DataPointReport::ReportType type)
{
    DataPointReport::startReport(this, type, SecondScreenLesson::dataPointIds(m_lessonInfo));
}
