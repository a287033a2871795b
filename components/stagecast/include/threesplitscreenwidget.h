#pragma once

#include "stagecast_export.h"
#include "classmodes.h"
#include "qcefevent.h"
#include "roomstatus.h"
#include "qcefview.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

class InteractionWidget;
class VideoInteractionLayout;

// The three-split classroom window. Its teacher-video area keeps the cover
// widget "widgetTeacherVideo_2", which the player skin restyles.
class STAGECAST_EXPORT ThreeSplitScreenWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ThreeSplitScreenWidget(QWidget *parent = nullptr);
    ~ThreeSplitScreenWidget() override;

    void showThreeSplitWidget(const QString &chatUrl, LiveMode liveMode,
                              const QString &lecturerCoursewareUrl,
                              const QString &counselorCoursewareUrl);
    void hideThreeSplitWidget();

    // Leaves the class: closes the classroom through the driver and shows
    // the main window again.
    void leaveLive();

    QWidget *teacherVideoCover() const { return m_teacherVideoCover; }
    // The player skin's camera cover: the image drawn over the teacher-video cover.
    void setTeacherVideoCoverImage(const QString &imagePath);
    // The teacher-camera area, "widgetTeacherVideo": its placeholder shows
    // while no video is painted over it.
    QWidget *getWidgetTeacherVideo() const { return m_teacherVideo; }
    // Placeholder by school stage: 1 primary, 2 middle school; others keep it.
    void changeCameraBackground(int kind);

    // Clears the link-mic list and hides the in-class pop-ups, ready for
    // another vendor line or class.
    void reInitUI();
    QString chatUrl() const { return m_chatUrl; }

    // In-class commands of the chat page (their bodies live in
    // threesplitscreenwidget_classroom.cpp).
    // The chat page's event "sendMessage" with {"type":"UPDATE_TOTAL_RANK"}.
    void refreshGoldList();
    void showClassroomTest(const QString &test);
    void hideClassroomTest();
    bool isClassroomTestShown() const { return m_classroomTestShown; }
    QString classroomTest() const { return m_classroomTest; }
    void showInteractiveGame(const QString &game);
    void hideInteractiveGame();
    bool isInteractiveGameShown() const { return m_interactiveGameShown; }
    QString interactiveGame() const { return m_interactiveGame; }
    // Game video windows by position: the user id shown in each.
    void openPushStreamWnd(int position);
    void closePushStreamWnd();
    void openPullStreamWnd(int position, const QString &userId);
    void closeAllVideoWnd();
    QMap<int, QString> gameVideoWindows() const { return m_gameVideoWindows; }
    bool isPublishing() const { return m_publishing; }
    // The chat page gets an event named by the type, with "code" 200 and
    // "body" {"type": type, "data": text}.
    void sendMsgToChat(const QString &type, const QString &text);
    // "STUDENT_COCOS_MESSAGE" and "STUDENT_COCOS_NATIVE_MESSAGE" reach the
    // game page as "COCOS_MESSAGE" / "COCOS_NATIVE_MESSAGE" in the same form,
    // broadcast as "receiveMessage"; other kinds send nothing.
    void sendMsgToGame(const QString &kind, const QString &text);
    // The pages the events go to; either may be missing.
    void setChatCefView(QCefView *view) { m_chatCefView = view; }
    QCefView *getChatCefView() const { return m_chatCefView; }
    void setGameCefView(QCefView *view) { m_gameCefView = view; }
    QCefView *getGameCefView() const { return m_gameCefView; }

    // After the main window's state changed: the title bar and toolbar are
    // marked as mapped so they take input again, and the window repaints.
    void setEventMap();

    // Operations the live-class driver hands on to this window
    // (bodies in threesplitscreenwidget_driver.cpp).
    void loadChatUrl(const QString &url);
    void reloadChatWebView();
    void setLessonName(const QString &name);
    void changePptVideoBackground(RoomStatus status);
    void hideWidgets();
    // The chat ban on and off.
    void banned();
    void removeBanned();
    void setCameraWidgetUpdateEnable(bool enable);
    void setPptWidgetUpdateEnable(bool enable);
    void showRedEnvelopeWidget(int seconds);
    void showPraiseWidget();
    // The link-mic cells: the panel of layout 4, the video layout of layout 5.
    InteractionWidget *getInteractionWidget();
    VideoInteractionLayout *getVideoInteractionLayout();

signals:
    void sigLeaveLive();
    void sigEventMapped();
    void sigReInitUI();
    // Each event as it leaves for the chat or the game page.
    void sigChatEvent(const QString &name, const QCefEvent &event);
    void sigGameEvent(const QString &name, const QCefEvent &event);

private:
    bool m_classroomTestShown = false;
    QString m_classroomTest;
    bool m_interactiveGameShown = false;
    QString m_interactiveGame;
    QMap<int, QString> m_gameVideoWindows;
    bool m_publishing = false;
    QPointer<QCefView> m_chatCefView;
    QPointer<QCefView> m_gameCefView;
    QWidget *m_teacherVideoCover = nullptr;
    QWidget *m_teacherVideo = nullptr;
    QString m_chatUrl;
    LiveMode m_liveMode = LiveModeNone;
    InteractionWidget *m_interactionWidget = nullptr;
    VideoInteractionLayout *m_videoInteractionLayout = nullptr;
};
