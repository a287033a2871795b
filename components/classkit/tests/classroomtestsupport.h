#pragma once

// What the classroom tests share: a temporary application folder, a main
// window on a screen of the size a test chooses, short countdowns, silent
// sounds, the simulated engines reset, and everything undone afterwards.

#include "agorasimulator.h"
#include "appdatamanager.h"
#include "appproperties.h"
#include "classmanager.h"
#include "classroomscreen.h"
#include "configuremanager.h"
#include "goldawardwidget.h"
#include "managerwindow.h"
#include "modalboxrecorder.h"
#include "popuptiming.h"
#include "qcefevent.h"
#include "rtcmanager.h"
#include "rtmmanager.h"
#include "rtmsimulator.h"
#include "testhttpserver.h"
#include "soundplayer.h"
#include "tempappenvironment.h"
#include "timsimulator.h"
#include "trtcsimulator.h"

#include <QApplication>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QStringList>
#include <QTextDocument>
#include <QTimerEvent>

#include <memory>

class ClassroomFixture
{
public:
    explicit ClassroomFixture(const QSize &screen = QSize(1920, 1080))
    {
        QCoreApplication::sendPostedEvents();
        agora::sim::AgoraSimulator::instance()->reset();
        agora::sim::RtmSimulator::instance()->reset();
        tim::sim::TimSimulator::instance()->reset();
        trtc::sim::TrtcSimulator::instance()->reset();
        ConfigureManager::Instance().loadFromJson(
            R"({"Config": {"environment": 1, "agoraAppId": {"production": "0123456789abcdef0123456789abcdef"}}})");
        ClassroomScreen::setGeometryForTest(QRect(QPoint(0, 0), screen));
        mainWindow = std::make_unique<QMainWindow>();
        ManagerWindow::Instance().setMainWindow(mainWindow.get());
        SoundPlayer::instance()->setOutput(SoundPlayer::Output::Silent);
    }

    ~ClassroomFixture()
    {
        PopupTiming::restoreIntervals();
        ClassroomScreen::setGeometryForTest(QRect());
        RtcManager::freeSingleton();
        RtmManager::freeSingleton();
        ClassManager::freeSingleton();
        tim::sim::TimSimulator::instance()->flush();
        mainWindow.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QByteArray &name : QCoreApplication::instance()->dynamicPropertyNames())
            QCoreApplication::instance()->setProperty(name.constData(), QVariant());
    }

    ClassroomFixture(const ClassroomFixture &) = delete;
    ClassroomFixture &operator=(const ClassroomFixture &) = delete;

    TempAppEnvironment env;
    ModalBoxRecorder boxes{QMessageBox::Ok};
    std::unique_ptr<QMainWindow> mainWindow;
};

// One tick of an object timer kept in the "timerId" property, delivered now.
inline void tick(QObject *owner, int times = 1)
{
    for (int i = 0; i < times; ++i) {
        QTimerEvent event(owner->property("timerId").toInt());
        QCoreApplication::sendEvent(owner, &event);
    }
}

// What a pop-up says: the plain text of its labels, one a line.
inline QString visibleText(QWidget *popup)
{
    QStringList texts;
    for (QLabel *label : popup->findChildren<QLabel *>()) {
        QTextDocument document;
        document.setHtml(label->text());
        if (!document.toPlainText().isEmpty())
            texts << document.toPlainText();
    }
    return texts.join(QLatin1Char('\n'));
}

// Every coin award there is, shown or not.
inline QList<GoldAwardWidget *> awards()
{
    QList<GoldAwardWidget *> found;
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *award = qobject_cast<GoldAwardWidget *>(widget))
            found << award;
    return found;
}

// The chat-ban values that reached a three-split chat page (the window's
// sigChatEvent), in order: 0 banned, 1 allowed again.
inline QList<int> chatBans(const QSignalSpy &events)
{
    QList<int> bans;
    for (const QList<QVariant> &event : events) {
        const QJsonObject body =
            QJsonDocument::fromJson(event.at(1).value<QCefEvent>().stringProperty("body").toUtf8()).object();
        if (body.value("type").toString() == QLatin1String("SET_IS_DISABLED_CHAT"))
            bans << body.value("data").toInt();
    }
    return bans;
}

// The room volumes the class's vendor was given, oldest first.
inline QList<int> appliedRoomVolumes(RtcManufacturer vendor)
{
    QList<int> volumes;
    if (vendor == RtcManufacturerAgora) {
        for (const auto &call : agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("adjustPlaybackSignalVolume")))
            volumes << call.args.value("volume").toInt();
    } else {
        for (const auto &call : trtc::sim::TrtcSimulator::instance()->calls(QStringLiteral("setAudioPlayoutVolume")))
            volumes << call.args.value("volume").toInt();
    }
    return volumes;
}

// The class on that vendor, its engines' journals empty.
inline void setUpRoomVendor(RtcManufacturer vendor)
{
    RtcManager *rtc = RtcManager::getInstance();
    rtc->setRtcManufacturer(vendor);
    rtc->initRtc();
    agora::sim::AgoraSimulator::instance()->clearCalls();
    trtc::sim::TrtcSimulator::instance()->clearCalls();
}

// The command texts the student sent to the teacher over IM, oldest first.
inline QStringList commandsToTeacher()
{
    QStringList texts;
    for (const auto &call : tim::sim::TimSimulator::instance()->calls(QStringLiteral("TIMMsgSendNewMsg"))) {
        const QJsonObject message = QJsonDocument::fromJson(call.args.value("message").toByteArray()).object();
        texts << message.value("message_elem_array").toArray().at(0).toObject().value("custom_elem_data").toString();
    }
    return texts;
}

// A signed-in student in room `liveRoomId`, the class's leave, report and user-info
// addresses on `server`.
inline void enterClassOn(const TestHttpServer &server, const QString &liveRoomId, qint64 tmId)
{
    AppProperties::leaveLiveUrl.set(server.url(QStringLiteral("/leave")).toString());
    AppProperties::liveActionReport.set(server.url(QStringLiteral("/action")).toString());
    AppProperties::liveProgressUrl.set(server.url(QStringLiteral("/progress")).toString());
    AppProperties::userInfoUrl.set(server.url(QStringLiteral("/userinfo")).toString());
    AppProperties::liveRoomId.set(liveRoomId);
    AppProperties::userJoinLiveRoomId.set(QStringLiteral("join-88"));
    UserInfo user;
    user.tmId = tmId;
    AppDataManager::getInstance()->setUserInfo(user);
}
