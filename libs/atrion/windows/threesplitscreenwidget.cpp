#include "atrion/threesplitscreenwidget.h"

#include "classroomscreen.h"
#include "standinparts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace atrion {

ThreeSplitScreenWidget::ThreeSplitScreenWidget(QWidget *parent, const QString &chatUrl, LiveMode mode,
                                               const QString &lecturerCoursewareUrl,
                                               const QString &counselorCoursewareUrl,
                                               const QString &pushStreamStatus)
    : QWidget(parent), m_chatUrl(chatUrl), m_liveMode(mode)
{
    StandInParts::makeWindow(this, QStringLiteral("ThreeSplitScreenWidget"), QStringLiteral("三分屏直播"));
    record(QStringLiteral("ThreeSplitScreenWidget %1 %2 %3 %4")
               .arg(int(mode))
               .arg(lecturerCoursewareUrl, counselorCoursewareUrl, pushStreamStatus));
    m_teacherVideo = StandInParts::videoArea(this, QStringLiteral("widgetTeacherVideo"));
    m_pptVideo = StandInParts::videoArea(this, QStringLiteral("widgetPptVideo"));
    m_closeButton = StandInParts::closeButton(this);
    connect(m_closeButton, &QPushButton::clicked, this, [this] { leaveLive(); });

    auto *areas = new QHBoxLayout;
    areas->addWidget(m_pptVideo, 3);
    areas->addWidget(m_teacherVideo, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_closeButton, 0, Qt::AlignRight);
    layout->addLayout(areas, 1);
}

ThreeSplitScreenWidget::~ThreeSplitScreenWidget() = default;

void ThreeSplitScreenWidget::showThreeSplitWidget(const QString &chatUrl, LiveMode mode, QString lecturerCoursewareUrl,
                                                  const QString &counselorCoursewareUrl)
{
    record(QStringLiteral("showThreeSplitWidget %1 %2 %3 %4")
               .arg(chatUrl)
               .arg(int(mode))
               .arg(lecturerCoursewareUrl, counselorCoursewareUrl));
    m_liveMode = mode;
    setGeometry(ClassroomScreen::geometry());
    setPptWidgetUpdateEnable(true);
    setCameraWidgetUpdateEnable(true);
    show();
    raise();
    activateWindow();
}

void ThreeSplitScreenWidget::loadChatUrl(const QString &url)
{
    record(QStringLiteral("loadChatUrl %1").arg(url));
    m_chatUrl = url;
}

void ThreeSplitScreenWidget::reloadChatWebView()
{
    record(QStringLiteral("reloadChatWebView"));
}

void ThreeSplitScreenWidget::setLessonName(const QString &name)
{
    record(QStringLiteral("setLessonName %1").arg(name));
    m_lessonName = name;
    setWindowTitle(name);
}

void ThreeSplitScreenWidget::changeCameraBackground(int kind)
{
    record(QStringLiteral("changeCameraBackground %1").arg(kind));
}

void ThreeSplitScreenWidget::changePptVideoBackground(RoomStatus status)
{
    record(QStringLiteral("changePptVideoBackground %1").arg(int(status)));
}

void ThreeSplitScreenWidget::setCameraWidgetUpdateEnable(bool enable)
{
    record(QStringLiteral("setCameraWidgetUpdateEnable %1").arg(enable));
    m_teacherVideo->setUpdatesEnabled(enable);
}

void ThreeSplitScreenWidget::setPptWidgetUpdateEnable(bool enable)
{
    record(QStringLiteral("setPptWidgetUpdateEnable %1").arg(enable));
    m_pptVideo->setUpdatesEnabled(enable);
}

void ThreeSplitScreenWidget::hideWidgets()
{
    record(QStringLiteral("hideWidgets"));
}

void ThreeSplitScreenWidget::banned()
{
    record(QStringLiteral("banned"));
}

void ThreeSplitScreenWidget::removeBanned()
{
    record(QStringLiteral("removeBanned"));
}

void ThreeSplitScreenWidget::reInitUI()
{
    record(QStringLiteral("reInitUI"));
}

quintptr ThreeSplitScreenWidget::getCurrentWId(const QString &unifiedId) const
{
    Q_UNUSED(unifiedId)
    return 0;
}

void ThreeSplitScreenWidget::closeEvent(QCloseEvent *event)
{
    // A close from outside (the window manager) takes the classroom's own way out.
    event->ignore();
    if (isVisible())
        leaveLive();
}

} // namespace atrion
