// Qt's report of an X error about a window of another program that went away
// (the window manager's frame, say) is a debug line; one about a window of
// this program stays a warning.

#include "foreignwindowerrors.h"

#include <QGuiApplication>
#include <QMutex>
#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>

namespace {

struct Line
{
    QtMsgType type;
    QString text;
};

// Guards g_lines: Qt may call a message handler from any thread that logs.
QMutex g_mutex;
QList<Line> g_lines;

void capture(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&g_mutex);
    g_lines.append({type, text});
}

// Returns a copy, so the caller can walk the lines without holding the mutex that capture() needs
// for the next message.
QList<Line> linesWith(const QString &part)
{
    QMutexLocker lock(&g_mutex);
    QList<Line> found;
    for (const Line &line : qAsConst(g_lines)) {
        if (line.text.contains(part))
            found.append(line);
    }
    return found;
}

} // namespace

class TestForeignWindowErrors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Qt keeps one message handler at a time. Installed second, capture() would push out a
        // handler set by install().
        qInstallMessageHandler(capture);
        ForeignWindowErrors::install();
    }

    void whoseWindow_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("foreign");
        const QString format = QStringLiteral("QXcbConnection: XCB error: %1, sequence: 6595, resource id: %2, "
                                              "major code: 40 (TranslateCoords), minor code: 0");
        // This connection's ids: base 0x800000, mask 0x1fffff.
        QTest::newRow("the window manager's") << format.arg(QStringLiteral("3 (BadWindow)")).arg(0x400c40) << true;
        // Whose window it is follows from the bits outside the mask: 0x800149 without 0x1fffff is
        // 0x800000, this connection's base, while 0x400c40 leaves 0x400000.
        QTest::newRow("this program's") << format.arg(QStringLiteral("3 (BadWindow)")).arg(0x800149) << false;
        QTest::newRow("another error") << format.arg(QStringLiteral("8 (BadMatch)")).arg(0x400c40) << false;
        QTest::newRow("no id") << QStringLiteral("QXcbConnection: XCB error: 3 (BadWindow)") << false;
        // 4197440 is 0x400c40 in decimal, the id of the first row, so only the lacking XCB error
        // text makes the difference.
        QTest::newRow("another line") << QStringLiteral("resource id: 4197440") << false;
    }

    void whoseWindow()
    {
        QFETCH(QString, message);
        QFETCH(bool, foreign);
        QCOMPARE(ForeignWindowErrors::isAboutForeignWindow(message, 0x800000, 0x1fffff), foreign);
    }

    // A window of another connection, gone while this program moves it.
    void aVanishedForeignWindowIsADebugLine()
    {
        // A second connection plays the other program: the server gives it an id base of its own,
        // so its windows are foreign to Qt's connection.
        xcb_connection_t *other = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(other));
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
        const xcb_window_t id = xcb_generate_id(other);
        xcb_create_window(other, XCB_COPY_FROM_PARENT, id, screen->root, 10, 10, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_flush(other);
        // The server promises no order between two connections. Waiting here makes sure the window
        // exists before Qt's connection asks about it.
        xcb_aux_sync_free(other);
        QWindow *foreignWindow = QWindow::fromWinId(WId(id));
        QVERIFY(foreignWindow);
        xcb_destroy_window(other, id);
        // The destruction must have reached the server before the move below, or the move would
        // succeed and no error would come.
        xcb_aux_sync_free(other);
        foreignWindow->setGeometry(20, 20, 30, 30);
        const QString idText = QStringLiteral("resource id: %1").arg(id);
        // The error comes back asynchronously and is read by the event loop, so the line has to be
        // waited for.
        QTRY_VERIFY(!linesWith(idText).isEmpty());
        for (const Line &line : linesWith(idText))
            QCOMPARE(line.type, QtDebugMsg);
        xcb_disconnect(other);
    }

private:
    // A round trip: the server handles a connection's requests in order, so once this reply is
    // here all earlier ones are done. The focus itself does not matter; the reply is the caller's
    // to free.
    static void xcb_aux_sync_free(xcb_connection_t *connection)
    {
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
};

QTEST_MAIN(TestForeignWindowErrors)
#include "tst_foreignwindowerrors.moc"
