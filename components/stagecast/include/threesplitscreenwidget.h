#pragma once

#include "stagecast_export.h"
#include "classmodes.h"

#include <QString>
#include <QWidget>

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
    // The teacher-camera area, "widgetTeacherVideo": its placeholder shows
    // while no video is painted over it.
    QWidget *getWidgetTeacherVideo() const { return m_teacherVideo; }
    // Placeholder by school stage: 1 primary, 2 middle school; others keep it.
    void changeCameraBackground(int kind);

    // Clears the link-mic list and hides the in-class pop-ups, ready for
    // another vendor line or class.
    void reInitUI();
    QString chatUrl() const { return m_chatUrl; }

signals:
    void sigLeaveLive();
    void sigReInitUI();

private:
    QWidget *m_teacherVideoCover = nullptr;
    QWidget *m_teacherVideo = nullptr;
    QString m_chatUrl;
    LiveMode m_liveMode = LiveModeNone;
};
