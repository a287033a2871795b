#include "threesplitscreenwidget.h"

#include "interactionlivemanager.h"

#include <QVBoxLayout>

ThreeSplitScreenWidget::ThreeSplitScreenWidget(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ThreeSplitScreenWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_teacherVideoCover = new QWidget(this);
    m_teacherVideoCover->setObjectName(QStringLiteral("widgetTeacherVideo_2"));
    layout->addWidget(m_teacherVideoCover);
    m_teacherVideo = new QWidget(this);
    m_teacherVideo->setObjectName(QStringLiteral("widgetTeacherVideo"));
    layout->addWidget(m_teacherVideo);
}

void ThreeSplitScreenWidget::changeCameraBackground(int kind)
{
    if (kind == 1)
        m_teacherVideo->setStyleSheet(QStringLiteral(
            "border-image:url(:/vureZiruroDedozoz/Resources/images/defaultCameraPrimarySchoolBackground.png);"));
    else if (kind == 2)
        m_teacherVideo->setStyleSheet(QStringLiteral(
            "border-image:url(:/vureZiruroDedozoz/Resources/images/defaultCameramiddleSchoolBackground.png);"));
}

void ThreeSplitScreenWidget::setTeacherVideoCoverImage(const QString &imagePath)
{
    m_teacherVideoCover->setStyleSheet(QStringLiteral("QWidget{border-image:url(%1)}").arg(imagePath));
}

void ThreeSplitScreenWidget::reInitUI()
{
    emit sigReInitUI();
}

ThreeSplitScreenWidget::~ThreeSplitScreenWidget() = default;

void ThreeSplitScreenWidget::showThreeSplitWidget(const QString &chatUrl, LiveMode liveMode,
                                                  const QString &lecturerCoursewareUrl,
                                                  const QString &counselorCoursewareUrl)
{
    Q_UNUSED(lecturerCoursewareUrl)
    Q_UNUSED(counselorCoursewareUrl)
    m_chatUrl = chatUrl;
    m_liveMode = liveMode;
    show();
}

void ThreeSplitScreenWidget::hideThreeSplitWidget()
{
    hide();
}

void ThreeSplitScreenWidget::leaveLive()
{
    InteractionLiveManager *manager = InteractionLiveManager::getInstance();
    manager->hideThreeSplitWidget();
    manager->showMainWidget();
    emit sigLeaveLive();
}
