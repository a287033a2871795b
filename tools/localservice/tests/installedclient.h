#pragma once
// The client as a person runs it, for the end-to-end tests: laid out by the run
// command's layout script under a version of its own, configured against the
// test's local service, started with the test hook and the browser engine's
// remote debugging on, and signed in on the service's login page.

#include "clienthookdriver.h"
#include "devtoolspage.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QTest>

#include <memory>

class ServiceFixture;

class InstalledClient
{
public:
    InstalledClient() = default;
    ~InstalledClient();

    // Lays the product out in folder, configures it for the fixture's service
    // and starts it with the given environment (a display, say) added; true
    // once its test hook answers.
    bool start(ServiceFixture &fixture, const QString &folder, const QProcessEnvironment &extra, QString *error);
    // Asks the client to end and waits for it.
    void quit();

    // Signs the demo student of that index in on the login page; true once the
    // course page is there.
    bool signIn(ServiceFixture &fixture, int studentIndex, QString *error);
    // Clicks the course page's button of the lesson, then the device check's
    // button into the classroom of that class.
    bool enterLesson(const QString &lessonId, QString *error);

    ClientHookDriver &hook() { return m_hook; }
    DevToolsPage &page() { return *m_page; }
    bool running() const { return m_process.state() == QProcess::Running; }
    QString versionDir() const { return m_versionDir; }
    // The end of the client's output and of its log files.
    QString logTail();

private:
    QString m_versionDir;
    QProcess m_process;
    ClientHookDriver m_hook;
    std::unique_ptr<DevToolsPage> m_page;
};

// Literal text for a script: a JSON string.
QString jsText(const QString &text);

// For a condition that takes a while to look at: the time counts it too.
template <class Condition>
bool eventually(Condition condition, int timeoutMs)
{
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
