/*
 * The alternative three-split classroom, built from the factories in FrameThreeSplit and the
 * pop-ups of FramePopups. Its link-mic cells stand in a row and live in m_cellPool, reached by the
 * public video-widget methods and by the cell methods that trace their operation first. What the
 * student asks for in the window leaves as signals of the intents object, which the constructor
 * connects to the controller. Link-mic state is not kept here but read from FrameLinkMic when
 * needed.
 */
#include "atrion/threesplitscreenwidgetplus.h"

#include "atrion/threesplitscreentoolbarwidget.h"
#include "classroomintents.h"
#include "controller.h"
#include "framelinkmic.h"
#include "framepopups.h"
#include "framethreesplitparts.h"
#include "linkcellpool.h"
#include "peopletype.h"
#include "videolinkwheatwidget.h"

namespace atrion {

namespace {

// Runs before the window's own members exist, so it uses only free functions from the two
// namespaces.
ThreeSplitAlternativeClassroom::Parts frameParts()
{
    ThreeSplitAlternativeClassroom::Parts parts;
    parts.makeTitleBar = FrameThreeSplit::makeTitleBar;
    parts.makeToolBar = FrameThreeSplit::makeToolBar;
    parts.makeSystemMonitor = FrameThreeSplit::makeSystemMonitor;
    parts.makeLinkCell = FrameThreeSplit::makeLinkCell;
    parts.popups = FramePopups::parts();
    return parts;
}

} // namespace

// The last string is accepted but not used.
ThreeSplitScreenWidgetPlus::ThreeSplitScreenWidgetPlus(QWidget *parent, const QString &chatUrl, int mode,
                                                       const QString &lecturerCoursewareUrl,
                                                       const QString &counselorCoursewareUrl, const QString &)
    : ThreeSplitAlternativeClassroom(parent, chatUrl, mode, lecturerCoursewareUrl, counselorCoursewareUrl,
                                     ClassProgram::frame(), frameParts())
{
    LinkCellPool::Options cells;
    // The row decides the place by position alone and ignores the cell's size. The lambda holds
    // this, so the pool must not outlive the window.
    cells.place = [this](int position, const QSize &) { return rowCellPlace(position); };
    cells.makeLabel = FrameThreeSplit::makeLabel;
    m_cellPool = std::make_unique<LinkCellPool>(this, m_linkCells, cells);

    // The controller is this window's program, though it never takes the
    // window as its class's: leaving closes the controller's own class.
    Controller *controller = Controller::getInstance();
    // The same object seen through its ClassroomHost interface, so host is valid exactly as long
    // as controller is.
    ClassroomHost *host = controller;
    ClassroomIntents *asked = intents();
    // The controller is the context of these connections: they end when either it or the intents
    // object is destroyed, so the captured pointers are not used after that. On leaving, the
    // three-split window is hidden first and the main window shown after it.
    connect(asked, &ClassroomIntents::leaving, controller, [controller] {
        controller->hideThreeSplitWidget();
        controller->showMainWidget();
    });
    connect(asked, &ClassroomIntents::settingsRequested, controller, [host] { host->showSettingDialog(); });
    connect(asked, &ClassroomIntents::refreshRequested, controller, [host] { host->reloadChatWebView(); });
    // mark is passed by reference, so the host can write into the emitter's string. That needs a
    // direct connection, with both objects in one thread; a queued one cannot carry such a
    // reference.
    connect(asked, &ClassroomIntents::screenShotRequested, controller,
            [host](int kind, QString &mark) { host->takeScreenShot(kind, mark); });
    // path is a bare pointer, not a copy of the text, so it too relies on the slot running during
    // the emission.
    connect(asked, &ClassroomIntents::screenShotSaved, controller,
            [host](int result, const char *path) { host->screenShotSaved(result, path); });
}

ThreeSplitScreenWidgetPlus::~ThreeSplitScreenWidgetPlus() = default;

ThreeSplitScreenToolBarWidget *ThreeSplitScreenWidgetPlus::frameToolBar() const
{
    // Valid only while FrameThreeSplit::makeToolBar creates this type, since the cast is not
    // checked.
    return static_cast<ThreeSplitScreenToolBarWidget *>(m_toolBar);
}

void ThreeSplitScreenWidgetPlus::showThreeSplitWidget(const QString &chatUrl, int mode, QString lecturerCoursewareUrl,
                                                      const QString &counselorCoursewareUrl)
{
    // Applies the stored volume first, then leaves the rest to the base class's method of the same
    // name; without the qualifier the call would come back here.
    frameToolBar()->reInit();
    ThreeSplitAlternativeClassroom::showThreeSplitWidget(chatUrl, mode, lecturerCoursewareUrl,
                                                         counselorCoursewareUrl);
}

void ThreeSplitScreenWidgetPlus::addVideoWidget(int type, int userId, const QString &unifiedId, const QString &name,
                                                const QString &avatar)
{
    m_cellPool->add(type, userId, unifiedId, name, avatar);
}

void ThreeSplitScreenWidgetPlus::removeVideoWidget(const QString &unifiedId)
{
    m_cellPool->remove(unifiedId);
}

void ThreeSplitScreenWidgetPlus::removeAllVideoWidget()
{
    m_cellPool->removeAll();
}

void ThreeSplitScreenWidgetPlus::relayoutVideoLinkWheatWidget()
{
    m_cellPool->relayout();
}

// Shares its lookup with FrameThreeSplit; addOwnCell() depends on it to find the cell just added.
HWND ThreeSplitScreenWidgetPlus::getCurrentWId(const QString &unifiedId) const
{
    return FrameThreeSplit::cellWindow(*m_cellPool, unifiedId);
}

// A null reply leaves the cell as it is; setPhoto() treats null data the same way.
void ThreeSplitScreenWidgetPlus::setUserInfo(QString &unifiedId, QByteArray *reply)
{
    if (reply)
        m_cellPool->setUserInfo(unifiedId, *reply);
}

void ThreeSplitScreenWidgetPlus::setPhoto(QString &unifiedId, QByteArray *data)
{
    if (data)
        m_cellPool->setPhoto(unifiedId, *data);
}

// Adds the student's own cell and returns its window handle as an integer. The cell has to be
// added before the handle is looked up under the same key.
quintptr ThreeSplitScreenWidgetPlus::addOwnCell(const QString &key)
{
    traceOperation("addVideoWidget");
    // toLongLong() gives 0 for a key that is not a number, while the string itself stays the id by
    // which the cell is found.
    m_cellPool->add(PeopleTypeSelf, key.toLongLong(), key, QStringLiteral("我"), QString());
    return reinterpret_cast<quintptr>(getCurrentWId(key));
}

// Like addOwnCell(), but for another person, with the name and avatar given and no handle
// returned. Both trace the same operation name, so the trace alone does not tell them apart.
void ThreeSplitScreenWidgetPlus::addOtherCell(const QString &uid, const QString &name, const QString &avatar)
{
    traceOperation("addVideoWidget");
    m_cellPool->add(PeopleTypeOther, uid.toLongLong(), uid, name, avatar);
}

void ThreeSplitScreenWidgetPlus::removeCell(const QString &uid)
{
    traceOperation("removeVideoWidget");
    removeVideoWidget(uid);
}

void ThreeSplitScreenWidgetPlus::removeAllCells()
{
    traceOperation("removeAllVideoWidget");
    removeAllVideoWidget();
}

// Gives the cell itself rather than its handle; gameCellWhileGaming makes no difference to the
// result.
QWidget *ThreeSplitScreenWidgetPlus::linkCell(const QString &uid, bool gameCellWhileGaming) const
{
    Q_UNUSED(gameCellWhileGaming) // no game view here
    return m_cellPool->cell(uid);
}

VideoInteractiveStatus ThreeSplitScreenWidgetPlus::closingStatus() const
{
    return FrameLinkMic::state();
}

// The state is read again at this moment rather than taken from closingStatus(), so a change since
// that call is respected.
void ThreeSplitScreenWidgetPlus::windDownLinkMic()
{
    FrameLinkMic::windDown(FrameLinkMic::state());
}

} // namespace atrion
