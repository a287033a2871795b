#include "atrion/threesplitscreenwidget.h"

#include "cefview.h"
#include "classroomscreen.h"
#include "standinparts.h"

#include <QUrl>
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

    m_areas = new QHBoxLayout;
    m_areas->addWidget(m_pptVideo, 3);
    m_areas->addWidget(m_teacherVideo, 1);
    auto *cells = new QWidget(this);
    cells->setObjectName(QStringLiteral("widgetLinkCells"));
    auto *cellRow = new QHBoxLayout(cells);
    cellRow->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_closeButton, 0, Qt::AlignRight);
    layout->addLayout(m_areas, 1);
    layout->addWidget(cells);
    setCellArea(cells, cellRow);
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
    // The class's chat page comes with the window, where its address is a page.
    const QString scheme = QUrl(chatUrl).scheme();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && (!m_chatView || m_chatUrl != chatUrl))
        loadChatUrl(chatUrl);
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
    // The class's chat page talks to the program through its queries; a
    // blank or local address needs no view.
    const QString scheme = QUrl(url).scheme();
    if (!m_chatView && scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return;
    if (!m_chatView) {
        m_chatView = new CefView(QString(), this);
        m_chatView->setObjectName(QStringLiteral("chatView"));
        m_chatView->setMinimumWidth(320);
        m_areas->addWidget(m_chatView, 1);
    }
    m_chatView->navigateToUrl(url);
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
    return panelCellWindow(unifiedId);
}

bool ThreeSplitScreenWidget::showYesNoCard(QStringList &answers)
{
    record(QStringLiteral("showWhetherDialog %1").arg(answers.join(QLatin1Char(','))));
    return true;
}

void ThreeSplitScreenWidget::showNetworkQuality(int tx, int rx, bool poor)
{
    StandInClassroom::showNetworkQuality(tx, rx, poor);
    if (poor)
        record(QStringLiteral("showRTCNetworkToast"));
}

void ThreeSplitScreenWidget::closeEvent(QCloseEvent *event)
{
    // A close from outside (the window manager) takes the classroom's own way out.
    event->ignore();
    if (isVisible())
        leaveLive();
}

} // namespace atrion
