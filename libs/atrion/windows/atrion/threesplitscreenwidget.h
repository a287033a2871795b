#pragma once

#include "atrion_export.h"

#include "atrion/standinclassroom.h"
#include "classmodes.h"
#include "roomstatus.h"
#include "rtctypes.h"

#include <QString>
#include <QWidget>

class CefView;
class QHBoxLayout;
class InteractionWidget;
class QPushButton;
class RtcManager;
class VideoInteractionLayout;

namespace atrion {

// The frame's three-split live classroom, as the controller and the class's
// controllers address it (the kit's ClassroomWindow). This form records what
// it is asked and shows two native video areas, the teacher's and the
// courseware's, where the engines draw; its close button leaves the class.
// GUI thread only.
class ATRION_EXPORT ThreeSplitScreenWidget : public QWidget, public StandInClassroom
{
    Q_OBJECT
public:
    ThreeSplitScreenWidget(QWidget *parent, const QString &chatUrl, LiveMode mode,
                           const QString &lecturerCoursewareUrl, const QString &counselorCoursewareUrl,
                           const QString &pushStreamStatus);
    ~ThreeSplitScreenWidget() override;

    // Lays the classroom out over the main window's screen, enables both video
    // areas and shows it.
    void showThreeSplitWidget(const QString &chatUrl, LiveMode mode, QString lecturerCoursewareUrl,
                              const QString &counselorCoursewareUrl);
    void loadChatUrl(const QString &url);
    void reloadChatWebView();
    void setLessonName(const QString &name);
    void changeCameraBackground(int kind);
    void changePptVideoBackground(RoomStatus status);
    void setCameraWidgetUpdateEnable(bool enable);
    void setPptWidgetUpdateEnable(bool enable);
    void hideWidgets();
    // The chat page told that chatting is off / on again.
    void banned();
    void removeBanned();
    // Before a line switch: cells, monitor and link-mic pop-ups go.
    void reInitUI();
    // The native window of the link-mic cell of that id; 0 when none.
    quintptr getCurrentWId(const QString &unifiedId) const;
    QWidget *getWidgetTeacherVideo() const { return m_teacherVideo; }
    QWidget *getWidgetPptVideo() const { return m_pptVideo; }

    InteractionWidget *getInteractionWidget() const { return m_interactionWidget; }
    void setInteractionWidget(InteractionWidget *widget) { m_interactionWidget = widget; }
    RtcManager *getRtcManager() const { return m_rtcManager; }
    void setRtcManager(RtcManager *rtcManager) { m_rtcManager = rtcManager; }
    VideoInteractionLayout *getVideoInteractionLayout() const { return m_videoInteractionLayout; }
    void setVideoInteractionLayout(VideoInteractionLayout *layout) { m_videoInteractionLayout = layout; }

    QString chatUrl() const { return m_chatUrl; }
    QString lessonName() const { return m_lessonName; }

    // ---- ClassroomWindow: what differs from the shared form ----
    QWidget *classroomWidget() override { return this; }
    void loadClassChat(const QString &url) override { loadChatUrl(url); }
    void showRoomBackground(RoomStatus status) override { changePptVideoBackground(status); }
    QWidget *teacherVideoArea() const override { return m_teacherVideo; }
    QWidget *coursewareVideoArea() const override { return m_pptVideo; }
    QWidget *secondStreamArea() const override { return m_pptVideo; }
    bool showYesNoCard(QStringList &answers) override;
    void showNetworkQuality(int tx, int rx, bool poor) override;
    // The counselor's leaving after class ends the class in the strip layout (4).
    bool counselorEndsClass() const override { return m_liveMode == LiveModeThreeSplitStrip; }

    // The chat page's view: made with the first http(s) address, its queries
    // going the browser layer's road to the host's commands. Null before.
    CefView *chatView() const { return m_chatView; }

protected:
    void closeEvent(QCloseEvent *event) override;
    LiveMode cellLayout() const override { return m_liveMode; }

private:
    QWidget *m_teacherVideo = nullptr;
    QWidget *m_pptVideo = nullptr;
    QPushButton *m_closeButton = nullptr;
    CefView *m_chatView = nullptr;
    QHBoxLayout *m_areas = nullptr;
    InteractionWidget *m_interactionWidget = nullptr;
    RtcManager *m_rtcManager = nullptr;
    VideoInteractionLayout *m_videoInteractionLayout = nullptr;
    QString m_chatUrl;
    QString m_lessonName;
    LiveMode m_liveMode;
};

} // namespace atrion
