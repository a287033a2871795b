#pragma once

#include "broadview_export.h"

#include <QJsonObject>
#include <QVariant>
#include <QWidget>

class FrameTitle;

// The second-screen playback window. Its title bar's close button runs the
// window's close road, which the control lock may refuse.
class BROADVIEW_EXPORT DualpanePlayBackPlayer : public QWidget
{
    Q_OBJECT
public:
    explicit DualpanePlayBackPlayer(QWidget *parent = nullptr);
    ~DualpanePlayBackPlayer() override;

    FrameTitle *getTitleBar() const { return m_titleBar; }
    void setPlayMarked(bool marked) { m_playMarked = marked; }
    bool playMarked() const { return m_playMarked; }
    void setLessonId(int lessonId) { m_lessonId = lessonId; }

    // Loads a lesson (body in dualpaneplaybackplayer_config.cpp): false at
    // once while the process's video player is open, false with
    // "[DualpanePlayBackPlayer::initConfig] lessonInfo error:" in the log when
    // the lesson info is no JSON object. A local file is taken with native
    // separators and adds "productId" (its "goodsId") and "classId" (of the
    // first "videoList" entry) to the lesson info.
    bool initConfig(const QString &lessonInfo, const QString &video, bool isLocal);
    // Starts progress reporting from the class's stored progress.
    void beginReport();
    QString videoSource() const { return m_videoSource; }
    bool isLocalVideo() const { return m_isLocal; }
    QJsonObject lessonInfo() const { return m_lessonInfo; }
    int reportBeginCount() const { return m_reportBeginCount; }

signals:
    // 0 minimised, 2 closed (parameter: the lesson id).
    void sigWindowState(int state, const QVariant &parameter);

private:
    void onCloseClicked();

    FrameTitle *m_titleBar = nullptr;
    bool m_playMarked = false;
    int m_lessonId = 0;
    QString m_videoSource;
    bool m_isLocal = false;
    QJsonObject m_lessonInfo;
    int m_reportBeginCount = 0;
};
