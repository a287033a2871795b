/*
 * Builds a complete client environment in a temporary folder, runs the program in it and walks it
 * through sign-in and class entry. start() must succeed first: it creates the service and the page
 * driver that signIn(), openLiveClass() and enterLiveClass() use. Those steps act on a page or
 * window and then wait for the effect, by comparing the service's record counts before and after
 * or by asking the hook for a window. The rest reads the client's logs and compares pictures, and
 * needs no page.
 */
#include "clientsession.h"

#include "clientconfig.h"
#include "keptlogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QRandomGenerator>

#include <sys/un.h>

namespace {

// Port 0 lets the system choose. The server closes when this returns, which leaves the number free
// for the client to bind.
quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Merges the entries into the file's "Config" object: a key already there is replaced, all others
// keep their values. The file is read whole and closed before it is reopened for truncation.
bool addConfigEntries(const QString &file, const QJsonObject &entries, QString *error)
{
    QFile read(file);
    if (!read.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + file;
        return false;
    }
    QJsonObject document = QJsonDocument::fromJson(read.readAll()).object();
    read.close();
    QJsonObject config = document.value(QStringLiteral("Config")).toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        config.insert(it.key(), it.value());
    document.insert(QStringLiteral("Config"), config);
    QFile write(file);
    if (!write.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || write.write(QJsonDocument(document).toJson()) < 0) {
        *error = QStringLiteral("cannot write ") + file;
        return false;
    }
    return true;
}

} // namespace

// A short folder name: the hook's socket lies in the folder, under the test's own
// TMPDIR, and a local socket's whole path must fit in sockaddr_un's sun_path.
ClientSession::ClientSession(localservice::LessonMaking lesson, Program program)
    : m_lesson(lesson), m_program(program), m_dir(QDir::tempPath() + QStringLiteral("/session-XXXXXX"))
{
}

QString ClientSession::deviceCheckClass() const
{
    return m_program == Program::FrameHost ? QStringLiteral("atrion::DeviceDetectionWidget")
                                           : QStringLiteral("DeviceDetectionWidget");
}

bool ClientSession::layOutClient(QString *error)
{
    // The installed product, laid out by the script the run command's tree comes from
    // (with the test variants of the programs, whose hook the test drives), under a
    // version of its own so no other client's single-instance key meets it.
    const QString tree = m_dir.filePath(QStringLiteral("tree"));
    QProcess layout;
    layout.setProcessChannelMode(QProcess::MergedChannels);
    // CMake handles its command line in order, so the -D definitions must stand before -P for the
    // script to see them.
    layout.start(QStringLiteral(CMAKE_COMMAND_PATH),
                 {QStringLiteral("-DBIN_DIR=" BIN_DIR), QStringLiteral("-DOUT_DIR=") + tree,
                  QStringLiteral("-DVERSION=") + m_version, QStringLiteral("-DCONFIG_DIR=" CLIENT_CONFIG_DIR),
                  QStringLiteral("-DVARIANT=test"), QStringLiteral("-P"), QStringLiteral(INSTALL_TREE_SCRIPT)});
    if (!layout.waitForFinished(120000) || layout.exitCode() != 0) {
        *error = QStringLiteral("the layout script failed: ") + QString::fromLocal8Bit(layout.readAll());
        return false;
    }
    // Set only after the script succeeded. For version 9.9.42 the running folder is tree/9.9.42.
    m_treeDir = tree;
    m_versionDir = tree + QLatin1Char('/') + m_version;
    return true;
}

bool ClientSession::prepareHostFolder(QString *error)
{
    // The host runs from the build, in an application folder of its own (TAMSO_APP_DIR).
    m_treeDir = m_dir.filePath(QStringLiteral("host"));
    // The host has no version subfolder, so both paths are the same and the later config and log
    // paths work for either program.
    m_versionDir = m_treeDir;
    QFile ini(m_versionDir + QStringLiteral("/config/config.ini"));
    // The folder must exist before the file in it can be opened, so the order of these conditions
    // matters.
    if (!QDir().mkpath(m_versionDir + QStringLiteral("/config")) || !ini.open(QIODevice::WriteOnly)
        || ini.write(QStringLiteral("[AppInfo]\nversion=%1\n").arg(m_version).toUtf8()) < 0) {
        *error = QStringLiteral("cannot make the host's folder");
        return false;
    }
    return true;
}

// Goes through the files in name order and keeps the line order within each. A file that cannot be
// opened is skipped.
QList<ClientSession::LogLine> ClientSession::clientLogLines() const
{
    // "2026-12-17 22:51:59.230 [critical] text"
    static const QRegularExpression stamped(
        QStringLiteral(R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)\.\d+ \[(\w+)\] ?(.*)$)"));
    QList<LogLine> lines;
    const QDir logDir(m_versionDir + QStringLiteral("/log"));
    for (const QString &name : logDir.entryList({QStringLiteral("Tamsodesk_*.log")}, QDir::Files, QDir::Name)) {
        QFile file(logDir.filePath(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch match = stamped.match(line);
            // Lines without a stamp, such as the continuation of a multi-line message, are left
            // out.
            if (!match.hasMatch())
                continue;
            // The pattern leaves the fraction outside the first capture, so times have whole
            // seconds.
            const QDateTime at = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            lines.append({at.toSecsSinceEpoch(), match.captured(2), match.captured(3)});
        }
    }
    return lines;
}

// Keeps, for each wording, the times of its lines within the last minute and reports the wording
// when that list grows past the limit. It relies on clientLogLines() giving the lines in time
// order.
QStringList ClientSession::noisyLogLines(int maxPerMinute) const
{
    QStringList noisy;
    QHash<QString, QList<qint64>> seen;
    for (const LogLine &line : clientLogLines()) {
        if (line.level == QLatin1String("critical") && line.text.contains(QLatin1String("\"ok\"")))
            noisy << QStringLiteral("critical for a success: ") + line.text;
        // Numbers (ids, times, counts) vary; the words repeat.
        QString words = line.text;
        // "room 12 at 305" and "room 7 at 9" both become "room N at N" and are counted together.
        words.replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("N"));
        QList<qint64> &times = seen[words];
        times.append(line.atSecond);
        // A line at second 100 drops the times up to second 40 and keeps those from 41 on.
        while (!times.isEmpty() && times.first() <= line.atSecond - 60)
            times.removeFirst();
        // Equality reports a burst once, as it crosses the limit: with 10 allowed, the eleventh
        // line is noted and the twelfth is not. The wording is noted again only if its count falls
        // back and crosses anew.
        if (times.size() == maxPerMinute + 1)
            noisy << QStringLiteral("more than %1 a minute: ").arg(maxPerMinute) + line.text;
    }
    return noisy;
}

ClientSession::~ClientSession()
{
    // The client is stopped before the page driver and the service it talks to are taken down. A
    // client that ignores the quit request for 15 seconds is killed.
    if (isRunning()) {
        m_hook.request(QStringLiteral("quit"), {}, 5000);
        if (!m_client.waitForFinished(15000)) {
            m_client.kill();
            m_client.waitForFinished(5000);
        }
    }
    m_page.reset();
    m_fixture.reset();
    // The client's own logs, for the suite's secret scan.
    if (m_dir.isValid())
        KeptLogs::keep(m_dir.path());
}

// The order is fixed by what each step needs: the service supplies the addresses and keys for the
// configuration, the version names the client's folder, and the folder must be laid out before the
// configuration is written into it. The first failing step ends the start with its reason in
// error.
bool ClientSession::start(QString *error, const QProcessEnvironment &extra)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    m_fixture = std::make_unique<ServiceFixture>(QString(), m_lesson);
    if (!m_fixture->start(error))
        return false;

    // Dotted numbers, as the update start requires of the installed version.
    m_version = QStringLiteral("9.9.%1").arg(QRandomGenerator::global()->bounded(1, 1000000000));
    if (!(m_program == Program::FrameHost ? prepareHostFolder(error) : layOutClient(error)))
        return false;

    // Configured as the run command configures it.
    const localservice::LocalService &service = m_fixture->service();
    const localservice::ClientConfigTarget target{service.baseUrl(), service.relayUrl(), QString::fromLatin1(service.key()),
                                                  service.secrets().appKey(), service.secrets().appSecret()};
    if (!localservice::ClientConfig::write(QStringLiteral(CLIENT_CONFIG_DIR "/configure.json"),
                                           m_versionDir + QStringLiteral("/config/configure.json"), target, error))
        return false;
    if (!m_configEntries.isEmpty() && !addConfigEntries(m_versionDir + QStringLiteral("/config/configure.json"),
                                                        m_configEntries, error))
        return false;

    const QString hookPath = m_dir.filePath(QStringLiteral("hook"));
    // The encoded bytes count, not the characters, and the terminating zero needs a place too:
    // with the 108 bytes Linux gives sun_path, 107 is the longest path accepted.
    if (size_t(QFile::encodeName(hookPath).size()) >= sizeof(sockaddr_un::sun_path)) {
        *error = QStringLiteral("the test hook's socket path is too long for a local socket: ") + hookPath;
        return false;
    }
    const quint16 debugPort = freePort();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A value inherited from the caller's shell would otherwise reach the installed client as
    // well; only the host gets one, set just below.
    environment.remove(QStringLiteral("TAMSO_APP_DIR"));
    if (m_program == Program::FrameHost)
        environment.insert(QStringLiteral("TAMSO_APP_DIR"), m_versionDir);
    // Gives the client its own data, config and cache folders, so a session neither reads nor
    // changes those of the user running the test.
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = m_dir.filePath(QString::fromLatin1(name).toLower());
        if (!QDir().mkpath(folder)) {
            *error = QStringLiteral("cannot make ") + folder;
            return false;
        }
        environment.insert(QLatin1String(name), folder);
    }
    environment.insert(QStringLiteral("TAMSO_TEST_HOOK"), hookPath);
    // Modal cards are answered through the hook, as a student would.
    environment.remove(QStringLiteral("TAMSO_TEST_MODALBOX_LOG"));
    environment.insert(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"), QStringLiteral("127.0.0.1:%1").arg(debugPort));
    // Comes after the settings above so that the test's own values win where a name is set twice.
    environment.insert(extra);
    m_client.setProcessEnvironment(environment);
    m_client.setProcessChannelMode(QProcess::MergedChannels);
    m_client.setWorkingDirectory(m_versionDir);
    m_client.start(m_program == Program::FrameHost ? QStringLiteral(BIN_DIR "/tamsohost_testvariant")
                                                   : m_versionDir + QStringLiteral("/Tamsodesk"),
                   m_arguments);
    if (!m_client.waitForStarted(20000)) {
        *error = QStringLiteral("the program did not start");
        return false;
    }
    // Also ends the wait when the program has died, so a crash at startup fails at once instead of
    // after kStartMs. The check below therefore has to ask isRunning() again.
    const bool hooked = eventually([&] { return m_hook.connectTo(hookPath) || !isRunning(); }, kStartMs);
    if (!hooked || !isRunning()) {
        *error = QStringLiteral("no test hook of the client:\n") + logTail();
        return false;
    }
    // Uses the port handed to the browser engine above; page() must not be called before this
    // point.
    m_page = std::make_unique<DevToolsPage>(debugPort);
    return true;
}

bool ClientSession::waitForExit(int timeoutMs)
{
    // waitForFinished() returns false for a process that has already ended, so the state is looked
    // at first.
    return m_client.state() == QProcess::NotRunning || m_client.waitForFinished(timeoutMs);
}

int ClientSession::records(const QString &kind) const
{
    return m_fixture->service().records().count(kind);
}

bool ClientSession::signIn(QString *error, int studentIndex, bool coursePage)
{
    const QString login = QStringLiteral("/page/login.html");
    if (!eventually([&] { return !m_page->findPage(login).isEmpty(); }, kStartMs)) {
        *error = QStringLiteral("no login page");
        return false;
    }
    if (!m_page->attach(login, error))
        return false;
    // Waits for the page's own ready mark, because the document can be found and attached to
    // before its scripts have set up the form.
    if (!eventually([&] { return m_page->evaluate(QStringLiteral("document.body.dataset.ready === 'true'"), error).toBool(); },
                    kStepMs))
        return false;

    const QList<localservice::DemoStudent> &students = m_fixture->service().data().students();
    // Checked before at(), which requires an index within the list.
    if (studentIndex < 0 || studentIndex >= students.size()) {
        *error = QStringLiteral("no demo student %1").arg(studentIndex);
        return false;
    }
    const localservice::DemoStudent &student = students.at(studentIndex);
    const QString password = m_fixture->service().secrets().password(student.mobile);
    // Counted before the click, so that only a sign-in recorded after it ends the wait; an earlier
    // one in the same session does not.
    const int before = records(QStringLiteral("login"));
    // The number is read back after it is set, and the script gives up without submitting if the
    // field altered it. Both texts go in through one arg() call, so a "%1" or "%2" inside a
    // password is not itself replaced.
    const QJsonValue submitted = m_page->evaluate(
        QStringLiteral("(function () { var mobile = document.getElementById('mobile');"
                       " mobile.value = %1; if (mobile.value !== %1) return false;"
                       " document.getElementById('password').value = %2;"
                       " document.getElementById('submit').click(); return true; })()")
            .arg(jsText(student.mobile), jsText(password)),
        error);
    if (!submitted.toBool())
        return false;
    if (!eventually([&] { return records(QStringLiteral("login")) > before; }, kStepMs)) {
        *error = QStringLiteral("the service recorded no sign-in");
        return false;
    }
    if (!coursePage)
        return true;
    if (!eventually([&] { return !m_page->findPage(QStringLiteral("/page/course.html")).isEmpty(); }, kStepMs)) {
        *error = QStringLiteral("no course page after the sign-in");
        return false;
    }
    return true;
}

// Needs the course page open, as signIn() leaves it when coursePage is true.
bool ClientSession::openLiveClass(const QString &lessonId, QString *error)
{
    if (!m_page->attach(QStringLiteral("/page/course.html"), error))
        return false;
    const QString button = QStringLiteral("document.querySelector('button[data-lesson-id=\"%1\"]')").arg(lessonId);
    // The course page may still be filling in its lessons, so the button is polled for. The "!!"
    // turns the element, or null, into a plain true or false that toBool() can read.
    if (!eventually([&] { return m_page->evaluate(QStringLiteral("!!") + button, error).toBool(); }, kStepMs))
        return false;
    const int before = records(QStringLiteral("enterLive"));
    // click() returns undefined; the comma expression yields true instead, so a false result here
    // means the script failed.
    if (!m_page->evaluate(button + QStringLiteral(".click(), true"), error).toBool())
        return false;
    if (!eventually([&] { return records(QStringLiteral("enterLive")) > before; }, kStepMs)) {
        *error = QStringLiteral("the service recorded no class entry");
        return false;
    }
    // The record shows that the service let the student in; this wait shows that the client went
    // on to open its window.
    return m_hook.await(deviceCheckClass(), true, kStepMs, error);
}

bool ClientSession::enterLiveClass(const QString &lessonId, const QString &classroomClass, QString *error)
{
    if (!openLiveClass(lessonId, error))
        return false;
    // The device check's enter button takes the student in.
    if (!m_hook.click(deviceCheckClass(), QStringLiteral("pushButtonEnterLive"), error))
        return false;
    return m_hook.await(classroomClass, true, kStepMs, error);
}

QString ClientSession::logTail()
{
    // readAll() takes the output out of the process buffer, so a later call shows only what was
    // written since. The last 3000 characters are kept, and from each log file the last 4000
    // bytes, newest file first.
    QString text = QString::fromLocal8Bit(m_client.readAll()).right(3000);
    const QFileInfoList logs = QDir(m_versionDir + QStringLiteral("/log")).entryInfoList(QDir::Files, QDir::Time);
    for (const QFileInfo &log : logs) {
        QFile file(log.filePath());
        if (file.open(QIODevice::ReadOnly))
            text += QStringLiteral("\n--- ") + log.fileName() + QLatin1Char('\n') + QString::fromUtf8(file.readAll().right(4000));
    }
    return text;
}

void ClientSession::showLogAfterAFailure()
{
    // What the client wrote tells where the road stopped.
    if (QTest::currentTestFailed() && !m_logShown) {
        m_logShown = true;
        qWarning().noquote() << "the client's output and log:\n" << logTail();
    }
}

QString ClientSession::outputDir(const QString &testFolder)
{
    const QByteArray keep = qgetenv("TAMSO_TEST_GRAB_DIR");
    return keep.isEmpty() ? testFolder : QFile::decodeName(keep);
}

QString ClientSession::jsText(const QString &text)
{
    // Qt's JSON documents hold an array or an object at the top, so the text is wrapped in an
    // array and the brackets are cut off: ["a\"b"] becomes "a\"b", with quotes and escapes in
    // place.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

double ClientSession::changedShare(const QImage &before, const QImage &after, const QRect &region)
{
    int all = 0;
    int differing = 0;
    for (int i = 0; i < 20; ++i) {
        for (int j = 0; j < 20; ++j) {
            // Points start at the left and top edge of each cell: for a region 200 wide they lie
            // at offsets 0, 10, 20 up to 190.
            const QPoint at(region.left() + region.width() * i / 20, region.top() + region.height() * j / 20);
            // Points outside either picture are left out of the total as well. If none remain, the
            // result is 0.0, the same as for unchanged pictures.
            if (!before.rect().contains(at) || !after.rect().contains(at))
                continue;
            ++all;
            const QColor a = before.pixelColor(at);
            const QColor b = after.pixelColor(at);
            // The three channel differences are summed, so a shift of 10 in each makes 30 and
            // still counts as equal, while 31 counts as changed.
            if (qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 30)
                ++differing;
        }
    }
    return all ? double(differing) / all : 0.0;
}

bool showsTestPicture(const QImage &picture, const QRect &area, const QRect &sample)
{
    // The sample is cut to the area, but the gradient below is still measured over the whole area,
    // since that is what the video fills.
    const QRect sampled = sample.isEmpty() ? area : (sample & area);
    if (sampled.width() < 20 || sampled.height() < 20 || !picture.rect().contains(sampled))
        return false;
    const QColor from(40, 90, 160);
    const QColor to(20, 160, 120);
    int samples = 0;
    int matching = 0;
    // A 7 x 7 grid at eighths of the sampled part keeps clear of its edges. Without the middle
    // point, 48 samples remain.
    for (int i = 1; i <= 7; ++i) {
        for (int j = 1; j <= 7; ++j) {
            if (i == 4 && j == 4)
                continue;
            const QPoint point(sampled.left() + sampled.width() * i / 8, sampled.top() + sampled.height() * j / 8);
            const qreal dx = area.width(), dy = area.height();
            // Projects the point onto the diagonal: t is 0 at the top left and 1 at the bottom
            // right. In a 300 x 100 area the top right corner gives 300 * 300 / (90000 + 10000) =
            // 0.9.
            const qreal t = ((point.x() - area.left()) * dx + (point.y() - area.top()) * dy) / (dx * dx + dy * dy);
            const QColor seen = picture.pixelColor(point);
            // Compares with the colour mixed at t, within 24 per channel. Halfway, at t = 0.5, the
            // expected colour is (30, 125, 140).
            const auto near = [t](int seenValue, int a, int b) { return qAbs(seenValue - (a + (b - a) * t)) <= 24; };
            ++samples;
            if (near(seen.red(), from.red(), to.red()) && near(seen.green(), from.green(), to.green())
                && near(seen.blue(), from.blue(), to.blue()))
                ++matching;
        }
    }
    // At least 60 percent must match, reckoned in integers: of 48 samples, 29 pass (290 >= 288)
    // and 28 do not.
    return matching * 10 >= samples * 6;
}
