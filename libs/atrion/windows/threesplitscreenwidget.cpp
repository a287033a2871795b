/*
 * The frame's three-split live classroom: it supplies the base class with the frame's own bars,
 * monitor and cells, and adds a column of link-mic cells kept in m_cellPool. Adding, removing,
 * laying out and looking up the column's cells go through that pool, keyed by the unified id. User
 * details and photos reach it both from HttpUtil's signals and from the setters. Leaving and
 * closing both end in leaveClassroom(), but only leaving empties the column at once.
 */
#include "atrion/threesplitscreenwidget.h"

#include "appproperties.h"
#include "atrion/systemmonitoringwidget.h"
#include "atrion/threesplitscreentitlewidget.h"
#include "atrion/threesplitscreentoolbarwidget.h"
#include "atrion/usernamewidget.h"
#include "atrion/videolinkwheatwidget.h"
#include "classmanager.h"
#include "classroomscreen.h"
#include "hangupwidget.h"
#include "httputil.h"
#include "interactionmanager.h"
#include "interactionwidget.h"
#include "linkcellpool.h"
#include "videointeractionlayout.h"

namespace atrion {

namespace {

// The column's lowest cell stands this far above the screen's bottom edge.
const int kColumnBottomGap = 200;

// Collects the factories and settings the base class is constructed with. It is a free function
// because it runs in the initializer list, before any member of the window exists. Each factory
// returns the atrion subclass through a pointer to the kit's class.
ThreeSplitLiveClassroom::Parts frameParts()
{
    ThreeSplitLiveClassroom::Parts parts;
    parts.makeTitleBar = [](QWidget *window) -> ::ThreeSplitScreenTitleWidget * {
        return new ThreeSplitScreenTitleWidget(window);
    };
    parts.makeToolBar = [](QWidget *window) -> ::ThreeSplitScreenToolBarWidget * {
        return new ThreeSplitScreenToolBarWidget(window);
    };
    parts.makeSystemMonitor = [](QWidget *window) -> ::SystemMonitoringWidget * {
        return new SystemMonitoringWidget(window);
    };
    parts.makeLinkCell = [](QWidget *window) -> ::VideoLinkWheatWidget * { return new VideoLinkWheatWidget(window); };
    // The frame's course entry keeps the partner courseware in its properties.
    parts.coursewareUrl = [](TeacherType type) {
        // Any type other than TeacherTypeTeacher gets the tutor's address. The property is read at
        // each call, so a later change is seen.
        return type == TeacherTypeTeacher ? AppProperties::extTolvikLecturerUrl.get()
                                          : AppProperties::extTolvikTutorUrl.get();
    };
    parts.switchMakesCoursewareView = false;
    // On a narrow screen the strip below the courseware stays for the toolbar.
    parts.narrowChat = ThreeSplitLayout::NarrowChat::ToCoursewareBottom;
    return parts;
}

} // namespace

// The three unnamed strings are accepted but not used; courseware addresses come from
// coursewareUrl in frameParts() or from showThreeSplitWidget().
ThreeSplitScreenWidget::ThreeSplitScreenWidget(QWidget *parent, const QString &chatUrl, LiveMode mode,
                                               const QString &, const QString &, const QString &)
    : ThreeSplitLiveClassroom(parent, chatUrl, mode, ClassProgram::frame(), frameParts())
{
    LinkCellPool::Options cells;
    // The screen height is read each time a cell is placed, not once here, so a change of screen
    // takes effect at the next placing.
    cells.place = [](int position, const QSize &cell) {
        return linkCellPlace(position, cell, ClassroomScreen::geometry().height());
    };
    cells.makeLabel = [](QWidget *window) -> ::UsernameWidget * { return new UsernameWidget(window); };
    m_cellPool = std::make_unique<LinkCellPool>(this, m_linkCells, cells);

    // The panel was answered first (the kit's construction); the column's
    // cells get the same answers, by id.
    HttpUtil *http = HttpUtil::getInstance();
    // Passing this as the context ends the connection when the window is destroyed, so the lambda
    // cannot run on a dead window. The pool has to exist before these connections are made.
    connect(http, &HttpUtil::userInfo, this,
            [this](const QString &uid, const QByteArray &reply) { m_cellPool->setUserInfo(uid, reply); });
    connect(http, &HttpUtil::headPhoto, this, [this](const QString &uid, const QByteArray *photo) {
        if (photo)
            m_cellPool->setPhoto(uid, *photo);
    });

    // The student's own hang-up: off the microphone, the frame's text to the teacher.
    connect(m_hangUpWidget, &HangUpWidget::hangUp, this,
            [] { RtcManager::getInstance()->hangUp(ClassProgram::frame().hangUpCommand()); });
}

ThreeSplitScreenWidget::~ThreeSplitScreenWidget() = default;

ThreeSplitScreenToolBarWidget *ThreeSplitScreenWidget::frameToolBar() const
{
    // The unchecked cast holds only because makeToolBar in frameParts() creates this very type.
    // Change that factory and this cast has to change with it.
    return static_cast<ThreeSplitScreenToolBarWidget *>(m_toolBar);
}

void ThreeSplitScreenWidget::showThreeSplitWidget(const QString &chatUrl, LiveMode mode,
                                                  QString lecturerCoursewareUrl,
                                                  const QString &counselorCoursewareUrl)
{
    // The stored volume goes to the room before the class is shown.
    frameToolBar()->reInit();
    showForClass(chatUrl, mode, lecturerCoursewareUrl, counselorCoursewareUrl);
}

// Makes the window ready for another class: it frees the column's cells, which onClose() leaves in
// place, and hides the monitor and pop-ups.
void ThreeSplitScreenWidget::reInitUI()
{
    removeAllVideoWidget();
    hideMonitorAndPopups();
}

// Sets Qt's mapped flag on both bars directly; this does not show them.
void ThreeSplitScreenWidget::setEventMap()
{
    m_titleBar->setAttribute(Qt::WA_Mapped);
    m_toolBar->setAttribute(Qt::WA_Mapped);
}

// Cells stack upwards along the left edge, position 0 lowest. With a screen height of 1080 and
// cells 120 high, position 0 has its top at 1080 - 120 - 200 = 760 and ends at 880, which is 200
// above the bottom; position 1 has its top at 640.
QPoint ThreeSplitScreenWidget::linkCellPlace(int position, const QSize &cell, int screenHeight)
{
    return QPoint(0, screenHeight - (position + 1) * cell.height() - kColumnBottomGap);
}

void ThreeSplitScreenWidget::addVideoWidget(int type, int userId, const QString &unifiedId, const QString &name,
                                            const QString &avatar)
{
    m_cellPool->add(type, userId, unifiedId, name, avatar);
}

void ThreeSplitScreenWidget::removeVideoWidget(const QString &unifiedId)
{
    m_cellPool->remove(unifiedId);
}

void ThreeSplitScreenWidget::removeAllVideoWidget()
{
    m_cellPool->removeAll();
}

void ThreeSplitScreenWidget::relayoutVideoLinkWheatWidget()
{
    m_cellPool->relayout();
}

HWND ThreeSplitScreenWidget::getCurrentWId(const QString &unifiedId) const
{
    ::VideoLinkWheatWidget *cell = m_cellPool->cell(unifiedId);
    // An id without a cell gives a null handle, and so does the pool's kFreeName, even if a cell
    // is found under it. Callers have to expect null.
    if (!cell || unifiedId == QLatin1String(LinkCellPool::kFreeName))
        return nullptr;
    // winId() creates the native window if the cell has none yet, so asking for the handle can
    // have that effect despite the const.
    return reinterpret_cast<HWND>(cell->winId());
}

// A null reply is skipped and the cell keeps what it had. The id is taken by non-const reference
// but only passed on.
void ThreeSplitScreenWidget::setUserInfo(QString &unifiedId, QByteArray *reply)
{
    if (reply)
        m_cellPool->setUserInfo(unifiedId, *reply);
}

void ThreeSplitScreenWidget::setPhoto(QString &unifiedId, QByteArray *data)
{
    if (data)
        m_cellPool->setPhoto(unifiedId, *data);
}

// Leaves without asking the student. The cleanup handed to leaveClassroom() empties the column as
// well as the base class's cells, whereas onClose() keeps the column.
void ThreeSplitScreenWidget::leaveLive()
{
    leaveClassroom([this]() {
        removeAllVideoWidget();
        removeAllCells();
    });
}

void ThreeSplitScreenWidget::onClose()
{
    // Read before the box: a link-mic event may change them while it waits.
    InteractionManager *interaction = RtcManager::getInstance()->getInteractionManager();
    // Without an interaction manager the status counts as VideoInteractiveNone.
    const VideoInteractiveStatus status =
        interaction ? interaction->getVideoInteractiveStatus() : VideoInteractiveNone;
    // A refusal returns before anything is torn down, so the class goes on unchanged.
    if (!closeConfirmed(status))
        return;
    // The column's cells stay: the next class frees them (reInitUI).
    leaveClassroom([this]() { removeAllCells(); });
    endClassroomTest();
}

} // namespace atrion
