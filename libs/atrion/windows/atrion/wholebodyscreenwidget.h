#pragma once

#include "atrion_export.h"

#include "atrion/standinclassroom.h"

#include <QString>
#include <QWidget>

class InteractionWidget;
class QPushButton;

namespace atrion {

// The frame's whole-body live classroom, as the controller and the class's
// controllers address it (the kit's ClassroomWindow). This form records what
// it is asked and shows the teacher's native video area; its close button
// leaves the class. GUI thread only.
class ATRION_EXPORT WholeBodyScreenWidget : public QWidget, public StandInClassroom
{
    Q_OBJECT
public:
    WholeBodyScreenWidget(QWidget *parent, const QString &chatUrl);
    ~WholeBodyScreenWidget() override;

    // Sizes the classroom to the main window's screen and shows it.
    void showWholeBodyScreenWidget();
    // Does nothing: the controller hides the class's window through its close road.
    void hideWholeBodyScreenWidget();
    void loadChatUrl(const QString &url);
    void setLessonName(const QString &name);
    void setCameraWidgetUpdateEnable(bool enable);
    void reLayoutTwoSplitWidget(bool twoSplit);
    void hideWidgets();
    quintptr getCurrentWId(const QString &unifiedId) const;
    QWidget *getCameraWidget() const { return m_cameraVideo; }
    InteractionWidget *getInteractionWidget() const { return m_interactionWidget; }

    QString chatUrl() const { return m_chatUrl; }

    // ---- ClassroomWindow: what differs from the shared form ----
    QWidget *classroomWidget() override { return this; }
    void loadClassChat(const QString &url) override { loadChatUrl(url); }
    void showRoomBackground(RoomStatus status) override;
    QWidget *teacherVideoArea() const override { return m_cameraVideo; }
    QWidget *secondStreamArea() const override { return m_cameraVideo; }

protected:
    void closeEvent(QCloseEvent *event) override;
    LiveMode cellLayout() const override { return LiveModeWholeBody; }

private:
    QWidget *m_cameraVideo = nullptr;
    QPushButton *m_closeButton = nullptr;
    InteractionWidget *m_interactionWidget = nullptr;
    QString m_chatUrl;
};

} // namespace atrion
