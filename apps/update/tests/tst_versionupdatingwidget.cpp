// The update dialog driven by the controller: its pages and texts, the
// progress formatting, the buttons with the product's restarts, dragging.

#include "httputil.h"
#include "productrestart.h"
#include "producttree.h"
#include "producttreefixture.h"
#include "scriptedpresses.h"
#include "startarguments.h"
#include "updatecontroller.h"
#include "updatetestfiles.h"
#include "versionupdatingwidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace updater;

namespace {

// The 64-bit type keeps products such as 3072 * kMiB (3221225472) from overflowing a 32-bit int in
// the progress rows.
const qint64 kMiB = 1024 * 1024;

// Fills the argument list by position: installed version, offered version and notes are the 5th,
// 6th and 9th entries. A later call replaces what init() stored, so a test can change the
// arguments before it reads the dialog. The default product "3" is the one whose restart goes
// through the launcher, where the fixture puts the probe.
void storeArguments(const QString &installed, const QString &offered, const QString &notes,
                    const QString &productId = QStringLiteral("3"))
{
    StartArguments::store({QStringLiteral("update"), productId, QStringLiteral("https://cdn.example/Tamso.zip"),
                           QStringLiteral("reminder"), installed, offered, QStringLiteral("vureZiruroDedozoz"),
                           QStringLiteral("Tamso学生端"), notes});
}

} // namespace

// Every test function and every data row runs between init() and cleanup(), so each has a product
// tree, a controller and a dialog of its own, and no state is carried from row to row.
class TestVersionUpdatingWidget : public QObject
{
    Q_OBJECT

private slots:
    // Many rows close the dialog and then go on waiting for events; without this, closing the last
    // window would ask the application to quit.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // The order matters: the tree and the arguments are in place before the controller is made,
    // and the controller is given a raw pointer to m_http, which therefore has to exist first.
    void init()
    {
        m_tree = std::make_unique<ProductTreeFixture>();
        ProductTreeFixture::Programs programs;
        programs.launcherFiles = QStringList{QStringLiteral(PROBE_PATH)}; // records the restart
        QVERIFY(m_tree->create(QStringLiteral("8.0.0"), programs, QString()));
        ProductTree::setUpdaterDir(m_tree->updaterDir());
        m_probeOutput = m_tree->scratch(QStringLiteral("probe.txt"));
        // A restarted program inherits this variable and so learns where to write. The file does
        // not exist yet, so its presence later proves that a restart took place.
        qputenv("PROBE_OUTPUT", QFile::encodeName(m_probeOutput));
        storeArguments(QStringLiteral("8.0.0"), QStringLiteral("8.1.0"), QStringLiteral("修复了已知问题"));
        m_http = std::make_unique<HttpUtil>();
        m_controller = std::make_unique<UpdateController>(m_http.get());
    }
    // Undoes init() backwards: the controller goes before the HttpUtil it was given, and the tree
    // goes last, once the updater folder no longer points into it.
    void cleanup()
    {
        m_controller.reset();
        m_http.reset();
        qunsetenv("PROBE_OUTPUT");
        ProductTree::setUpdaterDir(QString());
        m_tree.reset();
    }

    // Each row is a path of states rather than a single one, because some states keep the looks of
    // the state before. With {4, 2, 3}, state 2 sets the download card and state 3 changes the
    // page but leaves the card and the close button alone.
    void pagesAndLooks_data()
    {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("closeButton");
        QTest::newRow("0 check") << QList<int>{0} << "page" << "versionCheck" << "";
        QTest::newRow("1 offered keeps the check card") << QList<int>{0, 1} << "page_2" << "versionCheck" << "";
        QTest::newRow("2 downloading: close looks like minimise") << QList<int>{4, 2} << "page_3" << "versionDownload"
                                                                   << "updateWidgetMinNormal";
        QTest::newRow("3 finished keeps the download looks") << QList<int>{4, 2, 3} << "page_10" << "versionDownload"
                                                             << "updateWidgetMinNormal";
        QTest::newRow("4 forced") << QList<int>{4} << "page_11" << "versionCheck" << "";
        QTest::newRow("5 latest") << QList<int>{0, 5} << "page_12" << "versionCheck" << "";
        QTest::newRow("6 failed: close is close again") << QList<int>{1, 2, 6} << "page_4" << "updateFaile"
                                                        << "updateWidgetCloseNormal";
        // 7 and -1 lie outside the states 0 to 6, so page and card must still be those of state 1.
        QTest::newRow("a state that does not exist changes nothing") << QList<int>{1, 7, -1} << "page_2"
                                                                      << "versionCheck" << "";
    }
    void pagesAndLooks()
    {
        QFETCH(QList<int>, states);
        QFETCH(QString, page);
        QFETCH(QString, card);
        QFETCH(QString, closeButton);
        VersionUpdatingWidget *dialog = m_controller->getWidget();
        for (int state : states)
            dialog->showState(state);
        QCOMPARE(dialog->stackedWidget->currentWidget()->objectName(), page);
        QVERIFY(dialog->widgetContent->styleSheet().contains(card + QStringLiteral(".png")));
        // When no style is expected, the check below passes for any style sheet, so this one has
        // to establish that the sheet is really empty.
        QCOMPARE(dialog->pushButtonClose->styleSheet().isEmpty(), closeButton.isEmpty());
        QVERIFY(dialog->pushButtonClose->styleSheet().contains(closeButton));
    }

    void windowIsAFramelessCardOnTop()
    {
        VersionUpdatingWidget *dialog = m_controller->getWidget();
        QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(dialog->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(dialog->size(), QSize(368, 471));
        QVERIFY(dialog->widgetContent->graphicsEffect());
        // The forced page offers no way to postpone.
        QVERIFY(!dialog->page_11->findChild<QPushButton *>(QStringLiteral("pushButtonAbandonUpgrade")));
    }

    // Runs in two passes: first markup in the notes, then markup in the two version numbers.
    // refreshTexts() has to follow each storeArguments() for the dialog to take up the new values.
    void textsComeFromTheArguments()
    {
        storeArguments(QStringLiteral("8.0.0"), QStringLiteral("8.1.0"),
                       QStringLiteral("<b>更快</b> & <img src=x onerror=alert(1)>"));
        VersionUpdatingWidget *dialog = m_controller->getWidget();
        dialog->refreshTexts();
        for (QLabel *title : {dialog->label, dialog->label_19, dialog->label_21, dialog->label_23})
            QCOMPARE(title->text(), QStringLiteral("Tamso学生端"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Tamso学生端"));
        QCOMPARE(dialog->label_2->text(), QStringLiteral("当前的版本:V8.0.0"));
        // label_13 gives the offered version as the current one, whereas label_2 gives the
        // installed version.
        QCOMPARE(dialog->label_13->text(), QStringLiteral("当前的版本:V8.1.0"));
        QCOMPARE(dialog->label_4->text(), QStringLiteral("发现新版本:V8.1.0"));
        QCOMPARE(dialog->textBrowser_7->toPlainText(), QStringLiteral("您当前使用的版本，已经是最新版本。当前版本号:V8.0.0"));
        // The notes are shown as the text they are, never as markup.
        for (QTextBrowser *browser : {dialog->textBrowser, dialog->textBrowser_4, dialog->textBrowser_6}) {
            QCOMPARE(browser->toPlainText(), QStringLiteral("<b>更快</b> & <img src=x onerror=alert(1)>"));
            // Notes taken as text come out of toHtml() with an escaped "<", so a literal "<img"
            // could only mean that the tag had been parsed.
            QVERIFY(!browser->toHtml().contains(QLatin1String("<img")));
        }
        QCOMPARE(dialog->textBrowser_5->toPlainText(), QStringLiteral("恭喜！您已经升级到最新版本！"));
        storeArguments(QStringLiteral("<b>8</b>"), QStringLiteral("<i>9</i>"), QString());
        dialog->refreshTexts();
        // text() returns the string as it was set, whatever the format, so it cannot show how the
        // label draws it. The format is checked as well, because a QLabel left at its automatic
        // format would draw "<i>9</i>" in italics.
        for (QLabel *line : {dialog->label_2, dialog->label_4, dialog->label_13})
            QCOMPARE(line->textFormat(), Qt::PlainText);
        QCOMPARE(dialog->label_4->text(), QStringLiteral("发现新版本:V<i>9</i>"));
        // Had the browser parsed the version as markup, toPlainText() would have dropped the tags
        // and ended in "V8".
        QCOMPARE(dialog->textBrowser_7->toPlainText(),
                 QStringLiteral("您当前使用的版本，已经是最新版本。当前版本号:V<b>8</b>"));
        QCOMPARE(dialog->label_6->text().contains(QStringLiteral("更新版本失败")), true);
    }

    void missingPropertiesLeaveEmptyVersions()
    {
        // Setting an invalid QVariant removes a dynamic property. The label must then keep its
        // wording and simply end after the "V"; the next init() stores the arguments afresh.
        qApp->setProperty("nativeVersion", QVariant());
        VersionUpdatingWidget *dialog = m_controller->getWidget();
        dialog->refreshTexts();
        QCOMPARE(dialog->label_2->text(), QStringLiteral("当前的版本:V"));
    }

    // The speed is KiB received divided by whole elapsed seconds, with at least one second: 5 MiB
    // in 4000 ms is 5120 / 4 = 1280. Sizes are whole MiB, rounded down, so 524800 of 1049600 bytes
    // reads "0MB/1MB".
    void progress_data()
    {
        QTest::addColumn<int>("elapsedMs");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("sizes");
        QTest::newRow("5 of 20 MiB after 4 s") << 4000 << 5 * kMiB << 20 * kMiB << 25 << "1280KB/S" << "5MB/20MB";
        QTest::newRow("under a second counts as one") << 400 << 5 * kMiB << 20 * kMiB << 25 << "5120KB/S"
                                                      << "5MB/20MB";
        QTest::newRow("fractions of a kilobyte") << 1000 << qint64(524800) << qint64(1049600) << 50 << "512.5KB/S"
                                                 << "0MB/1MB";
        // 2999 ms counts as 2 seconds: 2048 KiB / 2 = 1024.
        QTest::newRow("whole seconds only") << 2999 << 2 * kMiB << 2 * kMiB << 100 << "1024KB/S" << "2MB/2MB";
        // Both sizes exceed a 32-bit int. The speed is 3145728 / 10 = 314572.8, shown with six
        // significant digits as 314573, while the shorter 512.5 above keeps its fraction.
        QTest::newRow("beyond 2 GiB") << 10000 << 3072 * kMiB << 4096 * kMiB << 75 << "314573KB/S"
                                      << "3072MB/4096MB";
        // A total of -1 gives no percentage, so the bar stays at the 40 that progress() sets
        // beforehand, and the total reads as 0MB.
        QTest::newRow("no length known: bar unchanged") << 1000 << 2 * kMiB << qint64(-1) << 40 << "2048KB/S"
                                                        << "2MB/0MB";
        QTest::newRow("zero total: bar unchanged") << 1000 << qint64(0) << qint64(0) << 40 << "0KB/S" << "0MB/0MB";
    }
    void progress()
    {
        QFETCH(int, elapsedMs);
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(int, bar);
        QFETCH(QString, speed);
        QFETCH(QString, sizes);
        VersionUpdatingWidget *dialog = m_controller->getWidget();
        // A starting value that no calculated row expects, so a bar left alone can be told from
        // one that was reset or computed.
        dialog->progressBar->setValue(40);
        dialog->updateProgress(elapsedMs, received, total);
        QCOMPARE(dialog->progressBar->value(), bar);
        QCOMPARE(dialog->label_3->text(), speed);
        QCOMPARE(dialog->label_5->text(), sizes);
    }

    void versionCheck_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<int>("state");
        QTest::newRow("older: offered") << "8.0.0" << "8.1.0" << int(VersionUpdatingWidget::StateOffered);
        QTest::newRow("equal: latest") << "8.1.0" << "8.1.0" << int(VersionUpdatingWidget::StateLatest);
        QTest::newRow("newer: latest") << "9.0" << "8.1.0" << int(VersionUpdatingWidget::StateLatest);
    }
    // init() has already made the controller with 8.0.0 and 8.1.0, so the "equal" and "newer" rows
    // pass only if the versions stored here are the ones compared.
    void versionCheck()
    {
        QFETCH(QString, installed);
        QFETCH(QString, offered);
        QFETCH(int, state);
        storeArguments(installed, offered, QString());
        VersionUpdatingWidget *dialog = m_controller->getWidget();
        // Starts from the check page, so that the state read below is the result of the click.
        dialog->showState(VersionUpdatingWidget::StateCheck);
        dialog->pushButtonVersionCheck->click();
        QCOMPARE(dialog->state(), state);
    }

    // "restart" is the argument the restarted program must receive, empty where nothing may be
    // started; "ends" tells whether the click finishes the updater. Only the downloading row
    // leaves it running.
    void buttons_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("restart");
        QTest::addColumn<bool>("ends");
        QTest::newRow("offered: close declines") << 1 << "pushButtonClose" << "abandonUpdate" << true;
        QTest::newRow("offered: 暂不升级 declines") << 1 << "pushButtonAbandonUpgrade" << "abandonUpdate" << true;
        QTest::newRow("finished: 立即体验") << 3 << "pushButtonExperience" << "finishUpdate" << true;
        QTest::newRow("check: close") << 0 << "pushButtonClose" << "" << true;
        QTest::newRow("forced: close starts nothing") << 4 << "pushButtonClose" << "" << true;
        QTest::newRow("latest: 我知道了") << 5 << "pushButtonOK" << "" << true;
        QTest::newRow("failed: 我知道了") << 6 << "pushButtonOK2" << "" << true;
        QTest::newRow("finished: close (drawn as minimise) ends") << 3 << "pushButtonClose" << "" << true;
        QTest::newRow("downloading: close minimises") << 2 << "pushButtonClose" << "" << false;
    }
    void buttons()
    {
        QFETCH(int, state);
        QFETCH(QString, button);
        QFETCH(QString, restart);
        QFETCH(bool, ends);
        VersionUpdatingWidget *dialog = m_controller->getWidget();
        // The finished state keeps the looks of the one before, so it is reached through
        // downloading; its close button is then drawn as minimise and must end the updater all the
        // same.
        if (state == VersionUpdatingWidget::StateFinished)
            dialog->showState(VersionUpdatingWidget::StateDownloading);
        dialog->showState(state);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QSignalSpy ended(m_controller.get(), &UpdateController::sigEndUpdater);

        dialog->findChild<QPushButton *>(button)->click();
        // Read without waiting: the signal has to be emitted during the click itself.
        QCOMPARE(ended.count(), ends ? 1 : 0);
        if (ends) {
            // The signal carries 0 in every ending row, whether the update was declined, finished
            // or merely closed.
            QCOMPARE(ended.at(0).at(0).toInt(), 0);
            // getWidget() returns null once the dialog is gone, which may take a few turns of the
            // event loop. From here on `dialog` must not be used.
            QTRY_VERIFY(!m_controller->getWidget()); // closed for good
        } else {
            QTRY_VERIFY(dialog->isMinimized());
        }
        if (restart.isEmpty()) {
            QVERIFY(!QFile::exists(m_probeOutput));
        } else {
            // The restart is a separate process, so its output is waited for, up to 10 seconds.
            // The probe's lines must be the tree's root and then the argument; the root is made
            // canonical so that symbolic links in the temporary path do not matter.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_probeOutput), 10000);
            QCOMPARE(UpdateTestFiles::probeLines(m_probeOutput),
                     QStringList({QDir(m_tree->root()).canonicalPath(), restart}));
        }
    }

    // Products 1 and 3 have fixed programs and ignore the server name. Product 2 uses its own
    // client for Close and the server name for Abandon and Finish. An unknown product gives no
    // program.
    void restartPrograms_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("productId");
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<QString>("program");
        const int close = int(RestartRow::Close);
        const int abandon = int(RestartRow::Abandon);
        const int finish = int(RestartRow::Finish);
        QTest::newRow("ours: through the launcher") << close << 3 << "x" << "/p/Launcher";
        QTest::newRow("ours: finish too") << finish << 3 << "x" << "/p/Launcher";
        QTest::newRow("product 1") << abandon << 1 << "x" << "/p/Lectora";
        QTest::newRow("product 1 finishes from the product folder too") << finish << 1 << "x" << "/p/Lectora";
        QTest::newRow("product 2 close") << close << 2 << "korrin" << "/p/tamsoKorrinClient";
        QTest::newRow("product 2 abandon") << abandon << 2 << "korrin" << "/p/korrin";
        QTest::newRow("product 2 finish") << finish << 2 << "korrin" << "/p/korrin";
        // The server name has to be a plain file name: joined to "/p", this one would lead out of
        // the product folder, so no program is returned.
        QTest::newRow("product 2, server name with a path") << finish << 2 << "../../bin/sh" << "";
        QTest::newRow("product 2, no server name") << finish << 2 << "" << "";
        QTest::newRow("unknown product") << finish << 4 << "x" << "";
        QTest::newRow("no product") << close << 0 << "x" << "";
    }
    void restartPrograms()
    {
        QFETCH(int, row);
        QFETCH(int, productId);
        QFETCH(QString, serverName);
        QFETCH(QString, program);
        QCOMPARE(ProductRestart::program(RestartRow(row), productId, QStringLiteral("/p"), serverName), program);
        // The argument depends on the row alone: Close and Abandon both send "abandonUpdate", and
        // only Finish differs.
        QCOMPARE(ProductRestart::argument(RestartRow(row)),
                 row == finish() ? QStringLiteral("finishUpdate") : QStringLiteral("abandonUpdate"));
    }

    // While downloading, the close button only minimises, which is how the dialog gets into the
    // state to be undone. The message is handed straight to the controller's slot, so no socket is
    // needed.
    void messageBringsAMinimisedDialogBack()
    {
        VersionUpdatingWidget *dialog = m_controller->getWidget();
        dialog->showState(VersionUpdatingWidget::StateDownloading);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->pushButtonClose->click();
        QTRY_VERIFY(dialog->isMinimized());
        // What the finished download sends through the updater's own socket.
        m_controller->onMessageAvailable(QStringLiteral("onFinishedPackage"));
        QTRY_VERIFY(!dialog->isMinimized());
        // Qt counts a minimised window as visible too, so this adds only that the dialog was not
        // hidden on the way.
        QVERIFY(dialog->isVisible());
    }

    void scriptedPresses()
    {
        // What the updater's test variant does with TAMSO_TEST_UPDATE_PRESS: each
        // button in turn, once its page shows.
        storeArguments(QStringLiteral("8.1.0"), QStringLiteral("8.1.0"), QString());
        // A controller of its own, made after equal versions were stored, so that the check leads
        // to the latest page, where pushButtonOK is.
        UpdateController controller(m_http.get());
        ScriptedPresses presses(controller.getWidget(),
                                {QStringLiteral("pushButtonVersionCheck"), QStringLiteral("pushButtonOK")});
        // Both spies are in place before the first showState(), so the two states counted are the
        // check page shown here and the latest page brought up by the first press. The second
        // press ends the updater.
        QSignalSpy ended(&controller, &UpdateController::sigEndUpdater);
        QSignalSpy states(controller.getWidget(), &VersionUpdatingWidget::sigStateChanged);
        controller.getWidget()->showState(VersionUpdatingWidget::StateCheck);
        // The presses are queued with zero timers, so nothing is clicked until this wait runs the
        // event loop.
        QVERIFY(ended.wait(5000));
        QCOMPARE(states.count(), 2);
        QCOMPARE(states.at(1).at(0).toInt(), int(VersionUpdatingWidget::StateLatest));
    }

    // The window starts at (50, 50) and is grabbed 50 pixels in from its corner, at (100, 100).
    // Dragging to (300, 200) therefore puts its corner at (250, 150).
    void dragging_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("belowTheScreen");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("left button moves") << int(Qt::LeftButton) << QPoint(300, 200) << false << QPoint(250, 150);
        QTest::newRow("right button does not") << int(Qt::RightButton) << QPoint(300, 200) << false << QPoint(50, 50);
        // The y values 0 and -1 are placeholders: dragging() replaces them once it knows the
        // height of the screen.
        QTest::newRow("below the screen: the grabbed point stays on the edge")
            << int(Qt::LeftButton) << QPoint(300, 0) << true << QPoint(250, -1);
    }
    void dragging()
    {
        QFETCH(int, button);
        QFETCH(QPoint, to);
        QFETCH(bool, belowTheScreen);
        QFETCH(QPoint, expected);
        VersionUpdatingWidget *dialog = m_controller->getWidget();
        dialog->move(50, 50);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const int bottom = QGuiApplication::primaryScreen()->availableGeometry().height();
        // The pointer goes 80 pixels beyond the bottom, but the window follows only until the
        // grabbed point reaches the edge. With a height of 1000 the pointer is at 1080 and the
        // window's top at 950, not at 1030.
        if (belowTheScreen) {
            to.setY(bottom + 80);
            expected.setY(bottom - 50);
        }
        const QPoint from = dialog->frameGeometry().topLeft() + QPoint(50, 50);
        send(dialog, QEvent::MouseButtonPress, from, Qt::MouseButton(button), Qt::MouseButton(button));
        // As in real Qt events, a move names no button as its cause and lists the held one, while
        // the release names its button and lists none as held.
        send(dialog, QEvent::MouseMove, to, Qt::NoButton, Qt::MouseButton(button));
        send(dialog, QEvent::MouseButtonRelease, to, Qt::MouseButton(button), Qt::NoButton);
        QCOMPARE(dialog->pos(), expected);
    }

private:
    static int finish() { return int(RestartRow::Finish); }

    // Delivers the event directly and synchronously, without moving the real pointer, so the
    // position can be compared right after the last call. sendEvent() does not take ownership,
    // which is why the event can live on the stack.
    static void send(QWidget *widget, QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                     Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, widget->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // Declared in order of dependence: members are destroyed in reverse, so the controller would
    // go before m_http even without cleanup().
    std::unique_ptr<ProductTreeFixture> m_tree;
    std::unique_ptr<HttpUtil> m_http;
    std::unique_ptr<UpdateController> m_controller;
    QString m_probeOutput;
};

// Makes the QApplication the widgets need. The moc include below is required because the Q_OBJECT
// class is defined in a source file.
QTEST_MAIN(TestVersionUpdatingWidget)
#include "tst_versionupdatingwidget.moc"
