#pragma once

// What the whole-body tests share: a temporary application folder, a main
// window on a 1920 x 1080 screen, boxes answered by the test, and every
// singleton and property undone afterwards.

#include "classmanager.h"
#include "classroomscreen.h"
#include "configuremanager.h"
#include "interactionlivemanager.h"
#include "managerwindow.h"
#include "modalboxrecorder.h"
#include "rtcmanager.h"
#include "studymanager.h"
#include "tempappenvironment.h"
#include "toast.h"
#include "wholebodytoolbarwidget.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QSignalSpy>

#include <memory>

class WholeBodyFixture
{
public:
    explicit WholeBodyFixture(const QSize &screen = QSize(1920, 1080))
    {
        ConfigureManager::Instance().loadFromJson(R"({"Config": {"environment": 1}})");
        ClassroomScreen::setGeometryForTest(QRect(QPoint(0, 0), screen));
        mainWindow = std::make_unique<QMainWindow>();
        ManagerWindow::Instance().setMainWindow(mainWindow.get());
    }

    ~WholeBodyFixture()
    {
        WholeBodyToolbarWidget::setClockForTest({});
        ClassroomScreen::setGeometryForTest(QRect());
        InteractionLiveManager::freeSingleton();
        RtcManager::freeSingleton();
        StudyManager::freeSingleton();
        ClassManager::freeSingleton();
        mainWindow.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QByteArray &name : QCoreApplication::instance()->dynamicPropertyNames())
            QCoreApplication::instance()->setProperty(name.constData(), QVariant());
    }

    WholeBodyFixture(const WholeBodyFixture &) = delete;
    WholeBodyFixture &operator=(const WholeBodyFixture &) = delete;

    TempAppEnvironment env;
    ModalBoxRecorder boxes{0};
    std::unique_ptr<QMainWindow> mainWindow;
    QSignalSpy toasts{Toast::notifier(), &Toast::toastShown};
};

// The change maps a toolbar emitted, copied; the maps themselves are deleted
// as the window would.
class ChangeRecorder : public QObject
{
public:
    explicit ChangeRecorder(WholeBodyToolbarWidget *toolbar)
    {
        connect(toolbar, &WholeBodyToolbarWidget::wholeBodyVideoToolbarWidgetChanged, this,
                [this](QMap<QString, QVariant> *change) {
                    maps.append(*change);
                    delete change;
                });
    }
    QList<QMap<QString, QVariant>> maps;
};
