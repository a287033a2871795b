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
    QString chatUrl() const { return m_chatUrl; }

signals:
    void sigLeaveLive();

private:
    QWidget *m_teacherVideoCover = nullptr;
    QString m_chatUrl;
    LiveMode m_liveMode = LiveModeNone;
};
