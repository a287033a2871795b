#pragma once

#include "broadview_export.h"

#include <QVariant>
#include <QWidget>

class ChatCefView;
class FrameTitle;
class QCefQuery;

// The second-screen live window. Its title bar's close button runs the
// window's close road, which the control lock may refuse.
class BROADVIEW_EXPORT DualpaneLivePlayer : public QWidget
{
    Q_OBJECT
public:
    explicit DualpaneLivePlayer(QWidget *parent = nullptr);
    ~DualpaneLivePlayer() override;

    FrameTitle *getTitleBar() const { return m_titleBar; }
    // The chat page's view, created on first use.
    ChatCefView *getCefView();

    // Loads a lesson (body in dualpaneliveplayer_config.cpp): lesson info
    // {"lessonId", "liveRoomName"}, the chat page's address, live info
    // {"liveRoomId", "subClassId", "userJoinLiveRoomId", "conf": {"pullConfs":
    // [{"rtmpUrl"}]}}. Sets the application properties lessonId, liveRoomId,
    // subClassId and userJoinLiveRoomId, opens the chat page and takes the
    // first pull line. False, with "lessonInfo error:" in the log, when either
    // text is no JSON object, and false when there is no line to play.
    bool initConfig(const QString &lessonInfo, const QString &chatUrl, const QString &liveInfo);
    QString streamUrl() const { return m_streamUrl; }

signals:
    // 0 minimised, 2 closed.
    void sigWindowState(int state, const QVariant &parameter);
    void sigQCefQueryRequest(const QCefQuery &query);

private:
    void onCloseClicked();

    FrameTitle *m_titleBar = nullptr;
    ChatCefView *m_chatView = nullptr;
    QString m_streamUrl;
};
