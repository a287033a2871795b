/*
 * Binds the base device check to the controller, the class manager and the media engine. The
 * overridden hooks pass their steps on to the controller; entering the class also reads the chat
 * address, layout and lesson name from shared state before joining the room. Load events take a
 * separate path through event(), which updates the label itself and leaves other events to the
 * base.
 */
#include "atrion/devicedetectionwidget.h"

#include "appproperties.h"
#include "atrionlogging.h"
#include "classmanager.h"
#include "controller.h"
#include "mediabridge.h"
#include "modalbox.h"
#include "rtcmanager.h"
#include "userevent.h"

#include <QApplication>
#include <QLabel>

namespace atrion {

namespace {

// The base takes its list source as a callback; the bridge singleton is fetched at each call, so
// no pointer to it is kept here.
int engineDeviceList(char *buffer, int *length)
{
    return Mediabridge::GetInstance()->GetDevicesList(buffer, length);
}

} // namespace

DeviceDetectionWidget::DeviceDetectionWidget(QWidget *parent)
    : DeviceCheckWindow(QStringLiteral("Vantor学生端"), engineDeviceList, parent)
{
    // The frame shows the processor load its custom event carries.
    cpuLabel()->show();
}

DeviceDetectionWidget::~DeviceDetectionWidget() = default;

void DeviceDetectionWidget::initDeviceList(RtcManager *rtcManager)
{
    // Noted before the base runs, so the request is on record whatever comes of the filling.
    record(QStringLiteral("initDeviceList"));
    DeviceCheckWindow::initDeviceList(rtcManager);
}

void DeviceDetectionWidget::initDeviceListDetailedTencent(RtcManager *rtcManager)
{
    record(QStringLiteral("initDeviceListDetailedTencent"));
    DeviceCheckWindow::initDeviceListDetailedTencent(rtcManager);
}

QString DeviceDetectionWidget::cpuText() const
{
    return cpuLabel()->text();
}

bool DeviceDetectionWidget::event(QEvent *event)
{
    if (event->type() == QEvent::Type(UserEvent::kType)) {
        auto *custom = dynamic_cast<UserEvent *>(event);
        // The event number alone does not prove the class: when the cast fails, both pointers stay
        // null and the checks below skip the event.
        const QMap<QString, QVariant> *data = custom ? custom->data() : nullptr;
        const QString type = data ? data->value(QStringLiteral("type")).toString() : QString();
        if (custom && type == QLatin1String("cpuOccupy")) {
            // The load the event carries; an event without it changes nothing.
            const QVariant load = data->value(QStringLiteral("cpuOccupy"));
            // A load of 42.6 shows as "43%"; a valid value that cannot be read as a number
            // converts to 0 and shows "0%".
            if (load.isValid())
                cpuLabel()->setText(QStringLiteral("%1%").arg(qRound(load.toDouble())));
            return true;
        }
        // An event with no map also counts as having an empty type. After the warning it still
        // goes on to the base handler.
        if (custom && type.isEmpty()) {
            QApplication::beep();
            ModalBox::warning(nullptr, QStringLiteral("警告"), QStringLiteral("事件类型为空，请联系技术人员"));
        }
    }
    return DeviceCheckWindow::event(event);
}

void DeviceDetectionWidget::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    DeviceCheckWindow::showEvent(event);
}

void DeviceDetectionWidget::enteringClass()
{
    Controller::getInstance()->setInClassroom(true);
}

void DeviceDetectionWidget::enterClass()
{
    Controller *controller = Controller::getInstance();
    const QString chatUrl = AppProperties::liveChatUrl.get();
    qCDebug(lcAtrion).noquote() << QStringLiteral("聊天区的地址:") << chatUrl;
    controller->loadChatUrl(chatUrl);
    ClassManager *classManager = ClassManager::getInstance();
    const LiveMode mode = classManager->getLiveMode();
    // The layout decides which window opens. With any other mode none opens here, yet the lesson
    // name is set and the room entered all the same.
    if (mode == LiveModeWholeBody) {
        controller->showWholeBodyScreenWidget();
    } else if (mode == LiveModeThreeSplitStrip || mode == LiveModeThreeSplitInteraction) {
        controller->showThreeSplitWidget(chatUrl, mode, coursewareAddress(classManager->getLecturerPptUrl()),
                                         coursewareAddress(classManager->getCounselorPptUrl()));
        controller->changePptVideoBackground(RoomStatusInClass);
    }
    controller->setLessonName(AppProperties::lessonName.get());
    // Comes last, so the classroom window and lesson name are already set when the room is joined.
    rtc()->enterRoom(entryRoom(), true, false);
}

void DeviceDetectionWidget::checkClosed()
{
    Controller::getInstance()->showMainWidget();
}

void DeviceDetectionWidget::checkHidden()
{
    Controller::getInstance()->setDetection(false);
}

} // namespace atrion
