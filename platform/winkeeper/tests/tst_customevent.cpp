/*
 * Pins the numeric values of the custom event and checks that its role and message reach a
 * receiver unchanged. The values are compared as plain numbers, so a change to a constant fails
 * here even if all the code that uses it still compiles.
 */
#include "customevent.h"
#include "customeventwindow.h"

#include <QtTest>
#include <QWidget>

class TestCustomEvent : public QObject
{
    Q_OBJECT
private slots:
    void fixedValues()
    {
        QCOMPARE(int(CustomEvent::kEventType), 1016);
        // QEvent::User is 1000, which makes the type 1016.
        QCOMPARE(int(CustomEvent::kEventType), int(QEvent::User) + 16);
        QCOMPARE(int(CustomEvent::LoginFinished), 0x100100);
        QCOMPARE(int(CustomEvent::LoginFinished), 1048832);
        QCOMPARE(int(CustomEvent::LogoutFinished), 0x100101);
        QCOMPARE(int(CustomEvent::LogoutFinished), 1048833);
    }

    void carriesRoleAndMessage_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("message");
        QTest::newRow("sign-in") << int(CustomEvent::LoginFinished) << "https://www.example.com/course?id=1";
        QTest::newRow("sign-out") << int(CustomEvent::LogoutFinished) << "";
        // A role outside the two named constants must pass through as it is.
        QTest::newRow("other role") << 7 << "x";
    }

    void carriesRoleAndMessage()
    {
        QFETCH(int, role);
        QFETCH(QString, message);

        CustomEventWindow sink;
        CustomEvent event(role, message);
        QCOMPARE(int(event.type()), 1016);
        // sendEvent() delivers before it returns, so the event can live on the stack; its result
        // also shows that the receiver handled it.
        QVERIFY(QCoreApplication::sendEvent(&sink, &event));
        QCOMPARE(sink.received.size(), 1);
        QCOMPARE(sink.received.first().first, role);
        QCOMPARE(sink.received.first().second, message);
    }
};

QTEST_MAIN(TestCustomEvent)
#include "tst_customevent.moc"
