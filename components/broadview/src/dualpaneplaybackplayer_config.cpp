#include "dualpaneplaybackplayer.h"

#include "appdatamanager.h"
#include "broadviewlogging.h"
#include "jsonhandler.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QDir>
#include <QJsonArray>

bool DualpanePlayBackPlayer::initConfig(const QString &lessonInfo, const QString &video, bool isLocal)
{
    VLCPlayer *player = VideoEngineManager::getInstance()->getVlcPlayer();
    if (player && player->IsOpen())
        return false;

    QJsonObject lesson;
    QString error;
    if (!JsonHandler::Instance()->stringToObject(lessonInfo, lesson, error)) {
        qCWarning(lcBroadview) << "[DualpanePlayBackPlayer::initConfig] lessonInfo error:" << error;
        return false;
    }
    m_isLocal = isLocal;
    if (isLocal) {
        m_videoSource = QDir::toNativeSeparators(video);
        lesson.insert(QStringLiteral("productId"), lesson.value(QStringLiteral("goodsId")).toInt());
        const QJsonObject first = lesson.value(QStringLiteral("videoList")).toArray().at(0).toObject();
        lesson.insert(QStringLiteral("classId"),
                      first.value(QStringLiteral("data")).toObject().value(QStringLiteral("classId")).toInt());
    } else {
        m_videoSource = video;
    }
    m_lessonInfo = lesson;
    setWindowTitle(lesson.value(QStringLiteral("lessonName")).toString());
    beginReport();
    return true;
}

void DualpanePlayBackPlayer::beginReport()
{
    ++m_reportBeginCount;
}
