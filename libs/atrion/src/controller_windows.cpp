// The controller's live windows: the main window, the device check and its
// way into the classroom, the settings dialog and the two classrooms with the
// class's sign-in, leave request, reports and data points.
#include "controller.h"

#include "atrion/devicedetectionwidget.h"
#include "atrion/setttingdialog.h"
#include "atrion/threesplitscreenplaybackwidget.h"
#include "atrion/threesplitscreenwidget.h"
#include "atrion/wholebodyscreenplaybackwidget.h"
#include "atrion/wholebodyscreenwidget.h"
#include "appproperties.h"
#include "atrionlogging.h"
#include "classmanager.h"
#include "classreplies.h"
#include "classroomscreen.h"
#include "httputil.h"
#include "managerwindow.h"
#include "modalbox.h"
#include "rtcmanager.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>

namespace {

// The handle exists even before the widget is first shown, because winId() creates the native
// window on demand; a null widget gives a null handle.
HWND nativeWindowOf(QWidget *widget)
{
    return widget ? reinterpret_cast<HWND>(widget->winId()) : nullptr;
}

// The device lists of the class's engine, as the wrapper names its kind.
template <class Dialog>
void fillDeviceLists(Dialog *dialog, RtcManager *rtc)
{
    // A template, so that the device check and the settings dialog can share it: a dialog only has
    // to offer both fill methods. The engine's kind picks one of them, and None leaves the lists
    // untouched.
    switch (rtc->deviceListKind()) {
    case RtcManager::DeviceListKind::Enumerated:
        dialog->initDeviceList(rtc);
        break;
    case RtcManager::DeviceListKind::Described:
        dialog->initDeviceListDetailedTencent(rtc);
        break;
    case RtcManager::DeviceListKind::None:
        break;
    }
}

} // namespace

void Controller::showMainWidget()
{
    // What shownClassroom() returns wins; a playback window counts only without it, the
    // three-split one being tried first. If none is visible, classWindow stays null and
    // showMainWindow() gets that.
    QWidget *classWindow = shownClassroom();
    for (QWidget *playback : {static_cast<QWidget *>(m_threeSplitScreenPlaybackWidget.data()),
                              static_cast<QWidget *>(m_wholeBodyScreenPlaybackWidget.data())}) {
        if (!classWindow && playback && playback->isVisible())
            classWindow = playback;
    }
    // During a class the program comes forward as its window.
    ClassroomScreen::showMainWindow(classWindow);
    startLoginStatusTimer();
}

void Controller::hideMainWidget()
{
    // No window is hidden here; this only stops the timer that showMainWidget() starts.
    stopLoginStatusTimer();
}

void Controller::showLoginWidget()
{
    // The host shows its own login page; the frame has none.
}

void Controller::showDeviceDetectionWidget()
{
    if (!ready("showDeviceDetectionWidget"))
        return;
    // Its enter button opens the classroom of the class's layout through the
    // controller; its hiding clears the showing flag.
    if (!m_deviceDetectionWidget)
        m_deviceDetectionWidget = new atrion::DeviceDetectionWidget;
    // A request that comes while the flag is still set ends here, so one showing of the check does
    // not start the engine and its camera and network tests twice.
    if (m_detection)
        return;
    m_detection = true;

    m_rtcManager->initRtc();
    fillDeviceLists(m_deviceDetectionWidget.data(), m_rtcManager);
    // In class the camera belongs to the classroom: no preview.
    if (!m_inClassroom)
        m_rtcManager->testCamera(true, nativeWindowOf(m_deviceDetectionWidget->getVideoLabel()));
    m_rtcManager->testNetwork(true);
    ClassroomScreen::centre(m_deviceDetectionWidget);
    m_deviceDetectionWidget->show();
}

void Controller::showSettingDialog()
{
    if (!ready("showSettingDialog"))
        return;
    // The dialog is built once and reused. The connection belongs to that first build: made at
    // each opening, it would run onVersion() once more per reply every time.
    if (!m_settingDialog) {
        m_settingDialog = new atrion::SetttingDialog;
        connect(HttpUtil::getInstance(), &HttpUtil::finishVersion, m_settingDialog.data(),
                &atrion::SetttingDialog::onVersion);
    }
    m_rtcManager->initRtc();
    fillDeviceLists(m_settingDialog.data(), m_rtcManager);
    m_rtcManager->testCamera(true, nativeWindowOf(m_settingDialog->getVideoLabel()));
    m_rtcManager->testNetwork(true);
    ClassroomScreen::centre(m_settingDialog);
    // Asked only after finishVersion is connected, so the answer finds the dialog however early it
    // comes. Everything the dialog shows is set or requested before ModalBox::exec().
    HttpUtil::getInstance()->getVersion(AppProperties::versionUrlPlus.get(), true);
    m_settingDialog->setCurrentVersion(QCoreApplication::applicationVersion());
    ModalBox::exec(m_settingDialog);
}

void Controller::showThreeSplitWidget(const QString &chatUrl, LiveMode mode, QString lecturerCoursewareUrl,
                                      const QString &counselorCoursewareUrl)
{
    // A second entry while the window is showing is ignored, so the pages are not loaded again and
    // no second report begins. hideThreeSplitWidget() clears the flag.
    if (!ready("showThreeSplitWidget") || m_windowShowing)
        return;
    m_windowShowing = true;
    m_rtcManager->setLeaveLive(false);

    const QString lessonName = AppProperties::lessonName.get();
    // The first entry passes the chat address to the constructor. A later entry reuses the window
    // and must load the address itself, since hideThreeSplitWidget() left the chat on a blank
    // page.
    if (!m_threeSplitScreenWidget) {
        m_threeSplitScreenWidget = new atrion::ThreeSplitScreenWidget(
            ManagerWindow::Instance().getMainWindowPtr(), chatUrl, mode, lecturerCoursewareUrl,
            counselorCoursewareUrl, AppProperties::pushStreamStatus.get());
        // Connected only when the window is built, as the window outlives the class; connecting at
        // each entry would deliver an intent several times.
        ClassroomHost::connectIntents(m_threeSplitScreenWidget, this, this);
        m_threeSplitScreenWidget->showThreeSplitWidget(chatUrl, mode, lecturerCoursewareUrl, counselorCoursewareUrl);
    } else {
        m_threeSplitScreenWidget->showThreeSplitWidget(chatUrl, mode, lecturerCoursewareUrl, counselorCoursewareUrl);
        m_threeSplitScreenWidget->loadChatUrl(chatUrl);
    }
    m_threeSplitScreenWidget->setLessonName(lessonName);
    takeClassroom(m_threeSplitScreenWidget, m_threeSplitScreenWidget);
    qCDebug(lcAtrion) << "调用函数 setPptWidgetUpdateEnable:" << true;

    AppProperties::answerScene.set(QStringLiteral("0"));
    // Scheduled once the window has been taken as the classroom. showWholeBodyScreenWidget() has
    // no such step.
    m_replies->scheduleSignIn(signInDelayMs());

    qCDebug(lcAtrion) << "Before m_pacelogReport->beginReport";
    // This report and the JoinLiveRoom data point below have their counterparts in
    // hideThreeSplitWidget(), which calls endReport() and sends QuitLiveRoom; keep the two methods
    // in step.
    m_pacelogReport->beginReport(atrion::PacelogReport::ThreeSplitLive);
    qCDebug(lcAtrion) << "End m_pacelogReport->beginReport";
    startDataPointRepointThread(DataPointReport::JoinLiveRoom);
}

void Controller::hideThreeSplitWidget()
{
    if (!ready("hideThreeSplitWidget"))
        return;
    qCDebug(lcAtrion) << "影藏三分屏";
    qCDebug(lcAtrion) << "void Controller::hideThreeSplitWidget()";
    // The class state is cleared before the window is touched. If the window no longer exists, the
    // leave request and the closing reports still go out.
    setInClassroom(false);
    m_windowShowing = false;
    classClosing();
    if (m_threeSplitScreenWidget) {
        m_threeSplitScreenWidget->hide();
        m_threeSplitScreenWidget->hideWidgets();
        // The window is kept for the next class, so its chat page has to be unloaded explicitly or
        // it would stay loaded behind the hidden window.
        m_threeSplitScreenWidget->loadChatUrl(QStringLiteral("about:blank"));
    }
    // Sent after the window is hidden, so the student does not look at it while the request runs.
    // The reply is only logged: a failed leave does not bring the class back.
    const QByteArray reply = ClassReplies::postLeaveRequest();
    qCDebug(lcAtrion).noquote() << "请求离开直播间结果:" << QString::fromUtf8(reply);
    m_pacelogReport->endReport();
    startDataPointRepointThread(DataPointReport::QuitLiveRoom);
}

void Controller::showWholeBodyScreenWidget()
{
    if (!ready("showWholeBodyScreenWidget"))
        return;
    qCDebug(lcAtrion) << "显示两分屏";
    const QString chatUrl = AppProperties::liveChatUrl.get();
    // As in the three-split layout, a kept window has its chat loaded again because hiding blanked
    // it, while a new one gets the address through its constructor.
    if (m_wholeBodyScreenWidget) {
        m_wholeBodyScreenWidget->loadChatUrl(chatUrl);
    } else {
        m_wholeBodyScreenWidget =
            new atrion::WholeBodyScreenWidget(ManagerWindow::Instance().getMainWindowPtr(), chatUrl);
        ClassroomHost::connectIntents(m_wholeBodyScreenWidget, this, this);
    }
    takeClassroom(m_wholeBodyScreenWidget, m_wholeBodyScreenWidget);
    m_wholeBodyScreenWidget->showWholeBodyScreenWidget();
    m_wholeBodyScreenWidget->setCameraWidgetUpdateEnable(true);

    qCDebug(lcAtrion) << "开始全身屏直播进度上报之前";
    m_pacelogReport->beginReport(atrion::PacelogReport::WholeBodyLive);
    qCDebug(lcAtrion) << "开始全身屏直播进度上报之后";
    startDataPointRepointThread(DataPointReport::JoinLiveRoom);
}

void Controller::hideWholeBodyScreenWidget()
{
    if (!ready("hideWholeBodyScreenWidget"))
        return;
    setInClassroom(false);
    classClosing();
    if (m_wholeBodyScreenWidget) {
        // The window survives the class, so the chat is blanked here and loaded again at the next
        // entry.
        m_wholeBodyScreenWidget->loadChatUrl(QStringLiteral("about:blank"));
        m_wholeBodyScreenWidget->hideWholeBodyScreenWidget();
    }
    // The service learns of the leave in either layout.
    const QByteArray reply = ClassReplies::postLeaveRequest();
    qCDebug(lcAtrion).noquote() << "请求离开直播间结果:" << QString::fromUtf8(reply);
    qCDebug(lcAtrion) << "结束全身屏直播进度上报之前";
    m_pacelogReport->endReport();
    qCDebug(lcAtrion) << "结束全身屏直播进度上报之后";
    startDataPointRepointThread(DataPointReport::QuitLiveRoom);
}

void Controller::logout()
{
    // Only visible windows are closed. The others may still exist, kept for reuse after an earlier
    // close, and must not run their leave steps again. LoginManager::forceLogout() hands this
    // method to Login as its callback.
    if (m_settingDialog && m_settingDialog->isVisible())
        m_settingDialog->hide();
    if (m_deviceDetectionWidget && m_deviceDetectionWidget->isVisible())
        m_deviceDetectionWidget->hide();
    if (m_threeSplitScreenWidget && m_threeSplitScreenWidget->isVisible())
        m_threeSplitScreenWidget->leaveLive();
    if (m_wholeBodyScreenWidget && m_wholeBodyScreenWidget->isVisible())
        m_wholeBodyScreenWidget->leaveLive();
    // A recorded lesson ends by its own close road too (the control lock cannot keep it).
    if (m_threeSplitScreenPlaybackWidget && m_threeSplitScreenPlaybackWidget->isVisible())
        closePlayback(m_threeSplitScreenPlaybackWidget);
    if (m_wholeBodyScreenPlaybackWidget && m_wholeBodyScreenPlaybackWidget->isVisible())
        closePlayback(m_wholeBodyScreenPlaybackWidget);
}

// The ids are read at the moment of the call, so the course entry must have stored them before a
// class window opens or closes. The report's goodsId is filled from the productId property.
void Controller::startDataPointRepointThread(DataPointReport::ReportType type)
{
    // The frame's class lives in the course entry's properties, not in the signed-in user's class.
    const QJsonObject configure{
        {QStringLiteral("classId"), AppProperties::classId.get()},
        {QStringLiteral("lessonId"), AppProperties::lessonId.get()},
        {QStringLiteral("goodsId"), AppProperties::productId.get()},
    };
    DataPointReport::startReport(this, type, configure);
}
