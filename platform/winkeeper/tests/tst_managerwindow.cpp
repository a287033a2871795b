/*
 * Exercises the ManagerWindow registry with real widgets and small lambdas in place of the
 * client's own handlers. The registry is one object for the whole process, so reset() runs before
 * and after each test to unregister what the previous one left. The tests follow a request through
 * its two stages, then cover the named views, the window commands, the loading overlay and the
 * question order dialog. Several check what happens when a registered widget is destroyed, because
 * the registry must then give null instead of a stale pointer. Results that depend on the window
 * system or on deleteLater() are polled with the QTRY macros.
 */
#include "managerwindow.h"

#include <QCloseEvent>
#include <QMainWindow>
#include <QtTest>

namespace {

// A main window that, like the client's, keeps itself open on a close request.
class RecordingMainWindow : public QMainWindow
{
public:
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closeRequests;
        // Ignoring the event refuses the close, so the window stays visible.
        event->ignore();
    }
};

// Finds the overlay by its object name, which keeps the test independent of the LoadingOverlay
// class. Only direct children count, so an overlay on a nested widget is not mistaken for this
// one. Null means there is none.
QWidget *loadingOverlayOf(QWidget *widget)
{
    return widget->findChild<QWidget *>(QStringLiteral("loadingOverlay"), Qt::FindDirectChildrenOnly);
}

} // namespace

class TestManagerWindow : public QObject
{
    Q_OBJECT
private slots:
    void init() { reset(); }
    // The lambdas capture locals of the test by reference, so they must be unregistered once the
    // test function has returned.
    void cleanup() { reset(); }

    void instanceIsOne() { QCOMPARE(&ManagerWindow::Instance(), &ManagerWindow::Instance()); }

    void twoStageDispatch_data()
    {
        QTest::addColumn<bool>("firstHandles");
        QTest::addColumn<bool>("secondRegistered");
        QTest::addColumn<int>("secondCalls");
        QTest::addColumn<bool>("result");

        QTest::newRow("first handles") << true << true << 0 << true;
        // The second stage returns false in this test, yet the expected result is true:
        // parseRequest() reports that the stage ran, not what it answered.
        QTest::newRow("first declines") << false << true << 1 << true;
        QTest::newRow("first declines, no second") << false << false << 0 << false;
    }

    void twoStageDispatch()
    {
        QFETCH(bool, firstHandles);
        QFETCH(bool, secondRegistered);
        QFETCH(int, secondCalls);
        QFETCH(bool, result);

        ManagerWindow &registry = ManagerWindow::Instance();
        const QString request = QStringLiteral(R"({"funcName":"X.y","param":[1]})");
        int firstCalls = 0;
        int secondCallCount = 0;
        // The addresses are kept to show that both stages write to the caller's own reply and not
        // to a copy.
        QJsonObject *firstReply = nullptr;
        QJsonObject *secondReply = nullptr;
        QString firstText;
        QString secondText;
        QJsonObject secondSaw;
        registry.setParseRequest([&](const QString &text, QJsonObject &reply) {
            ++firstCalls;
            firstReply = &reply;
            firstText = text;
            reply.insert(QStringLiteral("message"), QString());
            // This entry marks the first stage's work; it has to survive whatever the second stage
            // does.
            reply.insert(QStringLiteral("first"), true);
            if (firstHandles)
                reply.insert(QStringLiteral("return"), true);
            return firstHandles;
        });
        if (secondRegistered) {
            registry.setParseRequestInvokeC([&](const QString &text, QJsonObject &reply) {
                ++secondCallCount;
                secondReply = &reply;
                secondText = text;
                // Copied before the inserts below, which overwrite the message that the first
                // stage left.
                secondSaw = reply;
                reply.insert(QStringLiteral("return"), false);
                reply.insert(QStringLiteral("message"), QStringLiteral("未找到对应的funcName"));
                return false;  // not examined
            });
        }

        QJsonObject reply;
        // In the second row the first stage declines and the other one runs, so the result is true
        // with one call to each.
        QCOMPARE(registry.parseRequest(request, reply), result);
        QCOMPARE(firstCalls, 1);
        QCOMPARE(secondCallCount, secondCalls);
        QCOMPARE(firstReply, &reply);
        QCOMPARE(firstText, request);
        if (secondCalls) {
            QCOMPARE(secondReply, &reply);
            QCOMPARE(secondText, request);
            // The second stage sees what the first one wrote.
            QCOMPARE(secondSaw.value(QStringLiteral("message")), QJsonValue(QString()));
            QVERIFY(secondSaw.value(QStringLiteral("first")).toBool());
            QCOMPARE(reply.value(QStringLiteral("message")).toString(), QStringLiteral("未找到对应的funcName"));
        }
        QVERIFY(reply.value(QStringLiteral("first")).toBool());

        // A caller that tries the second stage itself after a false never runs it twice.
        if (!result) {
            // Only the third row gets here. It has no second stage registered, so the retry yields
            // the built-in refusal and runs no handler.
            QJsonObject again;
            registry.parseRequestInvokeC(request, again);
            QCOMPARE(again.value(QStringLiteral("return")), QJsonValue(false));
        }
    }

    void noDispatcherAnswersClearly()
    {
        QJsonObject reply;
        QVERIFY(!ManagerWindow::Instance().parseRequest(QStringLiteral("abc"), reply));
        QCOMPARE(reply.value(QStringLiteral("return")), QJsonValue(false));
        QVERIFY(!reply.value(QStringLiteral("message")).toString().isEmpty());

        // The second stage has its own answer for the unregistered case, so it is checked with a
        // fresh reply.
        QJsonObject second;
        QVERIFY(!ManagerWindow::Instance().parseRequestInvokeC(QStringLiteral("abc"), second));
        QCOMPARE(second.value(QStringLiteral("return")), QJsonValue(false));
    }

    // Called directly, the second stage's result is handed back, unlike in parseRequest(), where
    // it is ignored.
    void secondStageAlone()
    {
        ManagerWindow &registry = ManagerWindow::Instance();
        registry.setParseRequestInvokeC([](const QString &, QJsonObject &reply) {
            reply.insert(QStringLiteral("return"), true);
            return true;
        });
        QJsonObject reply;
        QVERIFY(registry.parseRequestInvokeC(QStringLiteral("{}"), reply));
        QCOMPARE(reply.value(QStringLiteral("return")), QJsonValue(true));
    }

    void initThemeRunsTheRegisteredFunction()
    {
        ManagerWindow &registry = ManagerWindow::Instance();
        // With nothing registered the call reports false, which tells the caller that no theme
        // function ran.
        QVERIFY(!registry.initTheme());
        int calls = 0;
        registry.setInitTheme([&calls] { ++calls; });
        QVERIFY(registry.initTheme());
        QCOMPARE(calls, 1);
    }

    void namedViews()
    {
        ManagerWindow &registry = ManagerWindow::Instance();
        QWidget mainView;
        QWidget chatView;
        // Allocated on the heap so that the test can destroy it while the registry still holds its
        // name.
        auto *gameView = new QWidget;

        QCOMPARE(registry.getCefByName(QStringLiteral("MainCef")), nullptr);
        registry.pushCefViewPtr(&mainView, QStringLiteral("MainCef"));
        registry.pushCefViewPtr(&chatView, QStringLiteral("DualpaneWeb"));
        registry.pushCefViewPtr(gameView, QStringLiteral("m_cefView"));
        QCOMPARE(registry.getCefByName(QStringLiteral("MainCef")), &mainView);
        QCOMPARE(registry.getCefByName(QStringLiteral("DualpaneWeb")), &chatView);
        QCOMPARE(registry.getCefByName(QStringLiteral("maincef")), nullptr);  // names are exact
        // An unknown name gives null rather than a new entry.
        QCOMPARE(registry.getCefByName(QString()), nullptr);

        // The same name again replaces the view.
        registry.pushCefViewPtr(&chatView, QStringLiteral("MainCef"));
        QCOMPARE(registry.getCefByName(QStringLiteral("MainCef")), &chatView);

        // A destroyed view is never handed out.
        delete gameView;
        QCOMPARE(registry.getCefByName(QStringLiteral("m_cefView")), nullptr);
        // The names come back sorted, D before M, and the destroyed view's name is left out
        // although it was never removed.
        QCOMPARE(registry.cefViewNames(), QStringList({QStringLiteral("DualpaneWeb"), QStringLiteral("MainCef")}));

        // Registering null under a name takes that name out.
        registry.pushCefViewPtr(nullptr, QStringLiteral("DualpaneWeb"));
        QCOMPARE(registry.getCefByName(QStringLiteral("DualpaneWeb")), nullptr);

        registry.releaseCefView();
        QCOMPARE(registry.getCefByName(QStringLiteral("MainCef")), nullptr);
        QVERIFY(registry.cefViewNames().isEmpty());
    }

    void windowCommandsWithoutMainWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("size") << "size";
        QTest::newRow("max") << "max";
        QTest::newRow("min") << "min";
        QTest::newRow("full") << "full";
        QTest::newRow("quit") << "quit";
        QTest::newRow("inherit") << "inherit";
    }

    void windowCommandsWithoutMainWindow()
    {
        QFETCH(QString, command);
        // init() has cleared the main window, so each command meets a null pointer and has to
        // refuse before using it.
        QCOMPARE(ManagerWindow::Instance().getMainWindowPtr(), nullptr);
        QVERIFY(!runCommand(command));
    }

    void mainWindowIsForgottenWhenDestroyed()
    {
        ManagerWindow &registry = ManagerWindow::Instance();
        auto *window = new QMainWindow;
        registry.setMainWindow(window);
        QCOMPARE(registry.getMainWindowPtr(), window);
        // The registry is not told about this; its pointer has to go null by itself, and the
        // command after it must then refuse.
        delete window;
        QCOMPARE(registry.getMainWindowPtr(), nullptr);
        QVERIFY(!registry.setMaxWindow());
    }

    void fixedAndResizableSize()
    {
        ManagerWindow &registry = ManagerWindow::Instance();
        QMainWindow window;
        registry.setMainWindow(&window);
        window.show();
        // The size is only dependable once the window system has shown the window.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY(registry.setMainWindowSize(400, 300, false));
        QCOMPARE(window.size(), QSize(400, 300));
        // Equal minimum and maximum sizes are what stop the user from resizing the window.
        QCOMPARE(window.minimumSize(), QSize(400, 300));
        QCOMPARE(window.maximumSize(), QSize(400, 300));

        // Going from fixed to resizable is the harder direction: unless the old limits are lifted
        // first, the window stays at 400 by 300.
        QVERIFY(registry.setMainWindowSize(500, 350, true));
        QCOMPARE(window.size(), QSize(500, 350));
        QCOMPARE(window.minimumSize(), QSize(0, 0));
        QCOMPARE(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }

    void badSizesAreRefused_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("zero width") << 0 << 300;
        QTest::newRow("negative height") << 400 << -1;
        // QWIDGETSIZE_MAX is 16777215, so this is the first width that is too large.
        QTest::newRow("beyond the widget limit") << QWIDGETSIZE_MAX + 1 << 300;
    }

    void badSizesAreRefused()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QMainWindow window;
        window.resize(640, 480);
        ManagerWindow::Instance().setMainWindow(&window);
        QVERIFY(!ManagerWindow::Instance().setMainWindowSize(width, height, true));
        // The old size shows that a refused call changes nothing.
        QCOMPARE(window.size(), QSize(640, 480));
    }

    void windowStates_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("state");
        QTest::newRow("max") << "max" << int(Qt::WindowMaximized);
        QTest::newRow("min") << "min" << int(Qt::WindowMinimized);
        QTest::newRow("full") << "full" << int(Qt::WindowFullScreen);
    }

    void windowStates()
    {
        QFETCH(QString, command);
        QFETCH(int, state);
        ManagerWindow &registry = ManagerWindow::Instance();
        QMainWindow window;
        registry.setMainWindow(&window);
        // Fixed to the login size first, as the client starts.
        QVERIFY(registry.setMainWindowSize(400, 300, false));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY(runCommand(command));
        // The window system may apply a state late, so the test waits for it.
        QTRY_VERIFY(window.windowState() & Qt::WindowStates(state));
        // Minimising leaves the fixed size in place, so only the maximised and full-screen cases
        // expect the limits to be lifted.
        if (state != Qt::WindowMinimized)
            QCOMPARE(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

        // Back to the login size from any state.
        QVERIFY(registry.setMainWindowSize(400, 300, false));
        // setMainWindowSize() clears the state before it sets the size, so neither check needs to
        // wait.
        QCOMPARE(window.windowState(), Qt::WindowNoState);
        QCOMPARE(window.size(), QSize(400, 300));
    }

    void quitAsksTheMainWindowToClose()
    {
        RecordingMainWindow window;
        ManagerWindow::Instance().setMainWindow(&window);
        window.show();
        QVERIFY(ManagerWindow::Instance().quit());
        // Exactly one request arrives, and quit() reported true although the window refused it.
        QCOMPARE(window.closeRequests, 1);
        QVERIFY(window.isVisible());  // the window decides, after its confirmation
    }

    void inheritWidget()
    {
        ManagerWindow &registry = ManagerWindow::Instance();
        QMainWindow window;
        registry.setMainWindow(&window);
        // The main window is already set, so it is the null widget that causes the refusal.
        QVERIFY(!registry.setInheritWidget(nullptr));
        auto *inherit = new QWidget(&window);
        QVERIFY(registry.setInheritWidget(inherit));
        QCOMPARE(registry.getInheritWidget(), inherit);
        // Deleting the widget must clear the stored pointer even though the main window lives on.
        delete inherit;
        QCOMPARE(registry.getInheritWidget(), nullptr);
    }

    void loadingSpinnerCoversTheWidget()
    {
        ManagerWindow &registry = ManagerWindow::Instance();
        QWidget view;
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        registry.showLoading(&view);
        QWidget *overlay = loadingOverlayOf(&view);
        QVERIFY(overlay);
        QVERIFY(overlay->isVisible());
        // The overlay is a child of the view, so its geometry is in the view's own coordinates and
        // equals rect() exactly.
        QCOMPARE(overlay->geometry(), view.rect());
        QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));

        // It follows the widget's size.
        view.resize(500, 260);
        QTRY_COMPARE(overlay->geometry(), view.rect());

        // Showing again on the same widget keeps one spinner.
        registry.showLoading(&view);
        // A second overlay would show up here at once, since one handed to deleteLater() is still
        // a child until the event loop runs.
        QCOMPARE(view.findChildren<QWidget *>(QStringLiteral("loadingOverlay")).size(), 1);

        // It stays above children added later.
        auto *late = new QWidget(&view);
        late->show();
        // Qt keeps child widgets in stacking order, so the last child is the topmost. Adding the
        // new widget triggers the overlay's event filter, which raises it again.
        QCOMPARE(view.children().last(), overlay);

        registry.closeLoading();
        // The overlay is hidden at once but only leaves the view when its deferred deletion is
        // handled, so the test waits for that.
        QTRY_COMPARE(loadingOverlayOf(&view), nullptr);
        registry.closeLoading();  // nothing left: nothing happens
    }

    void loadingMovesToTheNextWidget()
    {
        ManagerWindow &registry = ManagerWindow::Instance();
        QWidget first;
        QWidget second;
        registry.showLoading(&first);
        registry.showLoading(&second);
        // The new overlay is there immediately, while the one on the first widget goes with the
        // event loop.
        QVERIFY(loadingOverlayOf(&second));
        QTRY_COMPARE(loadingOverlayOf(&first), nullptr);
        registry.showLoading(nullptr);  // ignored
        // A null widget does not count as a request to close, so the current overlay stays.
        QVERIFY(loadingOverlayOf(&second));
    }

    void loadingOnADestroyedWidget()
    {
        ManagerWindow &registry = ManagerWindow::Instance();
        auto *view = new QWidget;
        registry.showLoading(view);
        // Destroying the view also destroys the overlay, its child. closeLoading() must then see a
        // null pointer and not touch the overlay a second time.
        delete view;
        registry.closeLoading();
        QWidget other;
        // The registry has to be usable again after losing its overlay this way.
        registry.showLoading(&other);
        QVERIFY(loadingOverlayOf(&other));
    }

    void questionOrderDialogGoesToTheRegisteredFunction()
    {
        ManagerWindow &registry = ManagerWindow::Instance();
        QWidget parent;
        // With no function registered the request is refused, and the caller learns that no dialog
        // was shown.
        QVERIFY(!registry.showQuestionOrderDialog(QStringLiteral("a=1"), &parent, QSize(1020, 812)));
        QString query;
        QWidget *seenParent = nullptr;
        QSize size;
        // Records the three arguments so that each can be compared with what the caller passed in.
        registry.setQuestionOrderDialogFunc([&](const QString &q, QWidget *p, const QSize &s) {
            query = q;
            seenParent = p;
            size = s;
        });
        QVERIFY(registry.showQuestionOrderDialog(QStringLiteral("a=1"), &parent, QSize(1020, 812)));
        QCOMPARE(query, QStringLiteral("a=1"));
        QCOMPARE(seenParent, &parent);
        QCOMPARE(size, QSize(1020, 812));
    }

private:
    // Setting null unregisters a callback, which puts the commands back into their refusing state.
    static void reset()
    {
        ManagerWindow &registry = ManagerWindow::Instance();
        registry.setMainWindow(nullptr);
        registry.setParseRequest(nullptr);
        registry.setParseRequestInvokeC(nullptr);
        registry.setInitTheme(nullptr);
        registry.setMaincefInvokeJs(nullptr);
        registry.setQuestionOrderDialogFunc(nullptr);
        registry.releaseCefView();
        registry.closeLoading();
        // closeLoading() only schedules the deletion. Sending the deferred deletes here finishes
        // it before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Maps the command names in the data tables to calls, so that one test body serves several
    // commands and passes their result through.
    static bool runCommand(const QString &command)
    {
        ManagerWindow &registry = ManagerWindow::Instance();
        if (command == QLatin1String("size"))
            return registry.setMainWindowSize(800, 600, true);
        if (command == QLatin1String("max"))
            return registry.setMaxWindow();
        if (command == QLatin1String("min"))
            return registry.setMinWindow();
        if (command == QLatin1String("full"))
            return registry.setFullScreen();
        if (command == QLatin1String("quit"))
            return registry.quit();
        if (command == QLatin1String("inherit")) {
            // This local widget is enough because the command is used without a main window, where
            // the call refuses before it stores anything.
            QWidget widget;
            return registry.setInheritWidget(&widget);
        }
        // An unknown name also gives false, so a command in the tables must match one of the names
        // above exactly.
        return false;
    }
};

QTEST_MAIN(TestManagerWindow)
#include "tst_managerwindow.moc"
