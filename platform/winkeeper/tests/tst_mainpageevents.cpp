#include "managerwindow.h"

#include "qcefevent.h"

#include <QtTest>

// Kept apart from the registry's other tests: only this one needs the browser
// layer, and only for the event type that the registry passes through.
class TestMainPageEvents : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { ManagerWindow::Instance().setMaincefInvokeJs(nullptr); }

    void pageEventReachesTheMainPage()
    {
        ManagerWindow &registry = ManagerWindow::Instance();
        QCefEvent event(QStringLiteral("sendMessage"));
        event.setIntProperty(QStringLiteral("code"), 200);
        QVERIFY(!registry.maincefInvokeJs(event));

        const QCefEvent *seen = nullptr;
        QString seenName;
        registry.setMaincefInvokeJs([&](const QCefEvent &e) {
            seen = &e;
            seenName = e.eventName();
        });
        QVERIFY(registry.maincefInvokeJs(event));
        QCOMPARE(seen, &event);
        QCOMPARE(seenName, QStringLiteral("sendMessage"));
    }
};

QTEST_MAIN(TestMainPageEvents)
#include "tst_mainpageevents.moc"
