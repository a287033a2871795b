#pragma once
// The client as a student runs it, for the tests that drive it end to end on a
// virtual display (the test's own, or a desktop of the test's own): laid out as
// installed by the run command's layout script, configured against a local
// service of the test's own, started with its test hook and the browser
// engine's debugging port. The frame's host (tamsohost) runs the same way, from
// the build, in an application folder of its own. It signs a demo student in on the service's login
// page and enters a live class from the course page through the device check.
// Pages are driven through the debugging protocol, native windows through the
// hook; every wait is on the service's records, the relay's journal or a
// window showing.
//
// The test target defines CMAKE_COMMAND_PATH, BIN_DIR, CLIENT_CONFIG_DIR and
// INSTALL_TREE_SCRIPT; a test of the frame's host has tamsohost_testvariant built.

#include "clienthookdriver.h"
#include "devtoolspage.h"
#include "servicefixture.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class ClientSession
{
public:
    static constexpr int kStartMs = 90000;
    static constexpr int kStepMs = 30000;

    // Which program the student runs: the client, or the frame in its host.
    enum class Program { Client, FrameHost };

    // The service makes its recorded lesson's clip only when asked (a minute of ffmpeg at most).
    explicit ClientSession(localservice::LessonMaking lesson = localservice::LessonMaking::Skip,
                           Program program = Program::Client);
    // Asks the client to quit (killed when it does not) and keeps its logs
    // for the suite's secret scan.
    ~ClientSession();

    // Starts the service, lays the client out and starts it with the given
    // environment added (a display, say); true once its test hook answers.
    bool start(QString *error, const QProcessEnvironment &extra = QProcessEnvironment());
    bool isRunning() const { return m_client.state() == QProcess::Running; }
    // True once the client has ended by itself within timeoutMs.
    bool waitForExit(int timeoutMs);
    // Entries added to the configuration's "Config" object, as only a test tree
    // has them (the updater's package key and the package host's CA); before start().
    void setConfigEntries(const QJsonObject &entries) { m_configEntries = entries; }
    // The program's command line (the host's player mode, say); before start().
    void setArguments(const QStringList &arguments) { m_arguments = arguments; }
    // The installed tree, the running version's folder in it (the host's
    // application folder), and that version: dotted numbers, one of its own for
    // each session.
    QString treeDir() const { return m_treeDir; }
    QString versionDir() const { return m_versionDir; }
    QString version() const { return m_version; }

    ServiceFixture &fixture() { return *m_fixture; }
    ClientHookDriver &hook() { return m_hook; }
    DevToolsPage &page() { return *m_page; }
    int records(const QString &kind) const;

    // The demo student of that index signs in on the login page; true once
    // the service recorded the sign-in and (coursePage) the course page is open.
    bool signIn(QString *error, int studentIndex = 0, bool coursePage = true);
    // The device check's class, as the test hook names it.
    QString deviceCheckClass() const;
    // Opens the live lesson from the course page; true once the device check shows.
    bool openLiveClass(const QString &lessonId, QString *error);
    // Opens the live lesson from the course page and enters it through the
    // device check; true once the classroom window (hook class) shows.
    bool enterLiveClass(const QString &lessonId, const QString &classroomClass, QString *error);

    // The client's output and the end of its log files.
    QString logTail();
    // The client's own log lines (the run's log, without the engines' and the
    // browser's), each without its time stamp, with the second it was written.
    struct LogLine {
        qint64 atSecond = 0;
        QString level;
        QString text;
    };
    QList<LogLine> clientLogLines() const;
    // Lines written more than maxPerMinute times within one minute, and
    // critical lines about a success ("…ok…"): what a class's log must not hold.
    QStringList noisyLogLines(int maxPerMinute = 10) const;
    // From a test's cleanup: shows logTail() after the first failed test function.
    void showLogAfterAFailure();

    // Where a test keeps its pictures: TAMSO_TEST_GRAB_DIR, else the test's own folder.
    static QString outputDir(const QString &testFolder);

    // The share of samples (a 20 x 20 grid) of a region that differ between two pictures.
    static double changedShare(const QImage &before, const QImage &after, const QRect &region);

    // A JavaScript string literal of the text.
    static QString jsText(const QString &text);

private:
    bool layOutClient(QString *error);
    bool prepareHostFolder(QString *error);

    localservice::LessonMaking m_lesson;
    Program m_program;
    std::unique_ptr<ServiceFixture> m_fixture;
    QTemporaryDir m_dir;
    QString m_treeDir;
    QString m_version;
    QString m_versionDir;
    QJsonObject m_configEntries;
    QStringList m_arguments;
    QProcess m_client;
    ClientHookDriver m_hook;
    std::unique_ptr<DevToolsPage> m_page;
    bool m_logShown = false;
};

// For a condition that takes a while to look at: the time counts it too.
template <class Condition>
bool eventually(Condition condition, int timeoutMs)
{
    // Polls like QTRY_VERIFY, but at a tenth of a second: a condition here is a
    // request to the client or a grab of the screen, which a tighter loop would
    // repeat so often that it slows the client it is watching.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(100);
    }
    return true;
}

// The simulated video's gradient over area (top left to bottom right),
// sampled in the part of area that sample leaves (the whole area when empty),
// away from its middle label; the classroom's watermark writes over a few samples.
bool showsTestPicture(const QImage &picture, const QRect &area, const QRect &sample = QRect());
