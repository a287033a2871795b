#include "atrion/wholebodyscreenwidget.h"

#include "appproperties.h"
#include "atrion/systemmonitoringwidget.h"
#include "atrion/threesplitscreentitlewidget.h"
#include "atrion/usernamewidget.h"
#include "atrion/videolinkwheatwidget.h"
#include "atrionlogging.h"
#include "classreplies.h"
#include "classroomintents.h"
#include "classroomscreen.h"
#include "framelinkmic.h"
#include "framepopups.h"
#include "headphoto.h"
#include "httputil.h"
#include "interactionwidget.h"
#include "linkcellpool.h"
#include "rtcmanager.h"
#include "watermarktip.h"
#include "wholebodyvideotoolbarwidget.h"

namespace atrion {

namespace {

// The barrage flies in a band below the title bar.
const int kBarrageTop = 80;
const int kBarrageHeight = 200;
// The column's first cell stands this far below the middle of the picture.
const int kColumnBelowMiddle = 200;

WholeBodyLiveClassroom::Parts frameParts()
{
    WholeBodyLiveClassroom::Parts parts;
    parts.makeTitleBar = [](QWidget *window) -> ::ThreeSplitScreenTitleWidget * {
        return new ThreeSplitScreenTitleWidget(window);
    };
    parts.makeToolBar = [](QWidget *window) -> WholeBodyLiveBarBase * { return new WholeBodyVideoToolbarWidget(window); };
    parts.makeSystemMonitor = [](QWidget *window) -> ::SystemMonitoringWidget * {
        return new SystemMonitoringWidget(window);
    };
    parts.makeLinkCell = [](QWidget *window) -> ::VideoLinkWheatWidget * { return new VideoLinkWheatWidget(window); };
    parts.popups = FramePopups::parts();
    parts.barrageArea = [](const QRect &window) { return QRect(0, kBarrageTop, window.width(), kBarrageHeight); };
    parts.barsFollowPointer = false;
    parts.fullScreenExitButton = true;
    parts.barrageShowsBan = false;
    parts.roomBackground = false;
    return parts;
}

// Only a plain file name keeps a photo: the id names the file.
bool namesAFile(const QString &unifiedId)
{
    return unifiedId != QLatin1String("..") && unifiedId != QLatin1String(".")
        && !unifiedId.contains(QLatin1Char('/')) && !unifiedId.contains(QLatin1Char('\\'));
}

} // namespace

WholeBodyScreenWidget::WholeBodyScreenWidget(QWidget *parent, const QString &chatUrl)
    : WholeBodyLiveClassroom(parent, chatUrl, ClassProgram::frame(), frameParts())
{
    // The panel was answered first (the kit's construction); the column's
    // cells get the same answers, by id. The buffers stay the sender's.
    HttpUtil *http = HttpUtil::getInstance();
    connect(http, &HttpUtil::userInfo, this,
            [this](const QString &uid, const QByteArray &reply) { cellPool()->setUserInfo(uid, reply); });
    connect(http, &HttpUtil::headPhoto, this, [this](const QString &uid, const QByteArray *photo) {
        QString id = uid;
        if (photo)
            setPhoto(id, const_cast<QByteArray *>(photo));
    });
}

WholeBodyScreenWidget::~WholeBodyScreenWidget() = default;

void WholeBodyScreenWidget::hideWholeBodyScreenWidget()
{
}

WholeBodyVideoToolbarWidget *WholeBodyScreenWidget::toolbar() const
{
    return static_cast<WholeBodyVideoToolbarWidget *>(m_toolbarWidget);
}

// --- the column of link-mic cells -------------------------------------------

QPoint WholeBodyScreenWidget::columnPlace(int position, const QSize &screen, const QSize &video, int step)
{
    const int x = int((screen.width() - video.width()) * 0.5);
    const int top = int((screen.height() - video.height()) * 0.5 + kColumnBelowMiddle);
    return QPoint(x, top + position * step);
}

QPoint WholeBodyScreenWidget::linkCellPlace(int position, const QSize &cell) const
{
    Q_UNUSED(cell)
    return columnPlace(position, ClassroomScreen::geometry().size(), getVideoSize(),
                       AppProperties::linkVideoAvailableHeight.get());
}

void WholeBodyScreenWidget::addVideoWidget(int type, int userNumber, const QString &unifiedId, const QString &name,
                                           const QString &photoUrl)
{
    qCDebug(lcAtrion) << "增加一个视频窗口" << "\t" << "unifiedId:" << unifiedId << "username" << name;
    cellPool()->add(type, userNumber, unifiedId, name, photoUrl);
}

void WholeBodyScreenWidget::removeVideoWidget(const QString &unifiedId)
{
    qCDebug(lcAtrion) << "移除" << "(" << unifiedId << ")" << "连麦窗口";
    cellPool()->remove(unifiedId);
}

void WholeBodyScreenWidget::removeAllVideoWidget()
{
    cellPool()->removeAll();
}

void WholeBodyScreenWidget::relayoutVideoLinkWheatWidget()
{
    cellPool()->relayout();
}

void WholeBodyScreenWidget::setPhoto(QString &unifiedId, QByteArray *picture)
{
    if (!picture)
        return;
    if (namesAFile(unifiedId)) {
        cellPool()->setPhoto(unifiedId, *picture);
        return;
    }
    // The cell shows the default photo; nothing is written.
    qCWarning(lcAtrion) << "a head photo for an id that names no file is not kept";
    if (::VideoLinkWheatWidget *cell = cellPool()->cell(unifiedId))
        cell->setHeadPhoto(QString());
}

void WholeBodyScreenWidget::onUserInfo(QString &unifiedId, QByteArray *reply)
{
    qCDebug(lcAtrion) << "WholeBodyScreenWidget::onUserInfo";
    setUserInfo(unifiedId, reply);
}

void WholeBodyScreenWidget::onDownloadPhoto(QString &unifiedId, QByteArray *data)
{
    qCDebug(lcAtrion) << "WholeBodyScreenWidget::onDownloadPhoto";
    setPhoto(unifiedId, data);
}

// --- pop-ups ---------------------------------------------------------------------

void WholeBodyScreenWidget::showRedPacketWidget(int seconds)
{
    showRedEnvelopeWidget(seconds);
}

void WholeBodyScreenWidget::showRedPacketRainWidget(int seconds)
{
    showRedEnvelopeRainWidget(seconds);
}

// --- leaving -----------------------------------------------------------------------

void WholeBodyScreenWidget::leaveClass()
{
    hideWidgets();
    m_interactionWidget->clear();
    removeAllVideoWidget();
    qCDebug(lcAtrion) << "void Controller::hideTwoSplitWidget()";
    qCDebug(lcAtrion) << "影藏全身屏";
    // Hidden first: the main window then comes forward as itself, not as this class.
    hide();
    // The class closes (the controller's hide posts no leave request) and the
    // main window shows.
    emit m_intents->leaving();
    const QByteArray reply = ClassReplies::postLeaveRequest();
    qCDebug(lcAtrion) << "请求离开直播间结果:" << reply.size() << "bytes";
    // The teacher hears the frame's own withdrawal or hang-up; the room is left last.
    FrameLinkMic::windDown(FrameLinkMic::state());
    RtcManager::getInstance()->leaveRoom();
    stopDanmu();
    m_toolbarWidget->closeEmojiAndColorFontDialog();
    emit sigLeaveLive();
}

void WholeBodyScreenWidget::onClose()
{
    // A refusal changes nothing: the class and its water mark stay. The link
    // is read again as the class is left: the teacher may have changed it
    // while the box waited.
    if (!closeConfirmed(FrameLinkMic::state()))
        return;
    WaterMarkTip::hideWaterMark();
    leaveClass();
}

void WholeBodyScreenWidget::leaveLive()
{
    WaterMarkTip::hideWaterMark();
    leaveClass();
}

} // namespace atrion
