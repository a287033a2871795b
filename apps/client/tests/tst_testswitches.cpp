// The switches of the client's test variant: the box log answers and records
// every box, and the test hook listens only where nothing but its own stale
// socket stands, hands pictures back over its socket and writes no file.

#include "clienttesthook.h"
#include "modalbox.h"
#include "modalboxlog.h"
#include "tempappenvironment.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocalSocket>
#include <QPushButton>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace {

// A socket file nobody listens on any more, as a killed run leaves it.
bool makeStaleSocket(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    // Refuses a path that leaves no room for the closing zero byte: with the 108 bytes Linux gives
    // sun_path, 107 encoded bytes fit and 108 do not. The address was zeroed above, so the copied
    // name ends in that zero.
    if (encoded.size() >= int(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // bind creates the socket file and close does not remove it. As listen is not called in
    // between, what stays behind is a socket node that no process accepts on.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

} // namespace

// A test that talks to the hook creates a ClientTestHook, lets it listen at "hook" in m_socketDir
// and calls ask or askTogether. Server and client share one thread, so the tests wait by running
// the event loop.
class TestTestSwitches : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void boxLogRecordsAndDismisses();
    void boxLogNeedsTheVariable();
    void hookLeavesWhatIsNotItsSocket_data();
    void hookLeavesWhatIsNotItsSocket();
    void hookReplacesItsOwnStaleSocket();
    void grabAnswersThePictureAndWritesNothing();
    void textsAnswersWhatTheLabelsShow();
    void probeReadsBehindWhatWasQueued();
    void probeNotAdded();
    void onlyTheListedOperations_data();
    void onlyTheListedOperations();

private:
    // The hook's answer to one request line.
    QJsonObject ask(const QJsonObject &request);
    // The hook's answers to request lines sent together, in the order they came.
    QList<QJsonObject> askTogether(const QList<QJsonObject> &requests);

    std::unique_ptr<TempAppEnvironment> m_env;
    // Unix socket paths are short: the hook's socket lives in a folder of its own.
    std::unique_ptr<QTemporaryDir> m_socketDir;
    // Empty in the box log tests. The hook tests create it themselves, because some must put
    // something at the socket path before listen is called.
    std::unique_ptr<ClientTestHook> m_hook;
    // One client socket serves all tests. cleanup aborts it, so the next ask finds it unconnected
    // and connects to the new hook.
    QLocalSocket m_socket;
};

void TestTestSwitches::init()
{
    m_env = std::make_unique<TempAppEnvironment>();
    QVERIFY(m_env->isValid());
    m_socketDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/hook-XXXXXX"));
    QVERIFY(m_socketDir->isValid());
}

void TestTestSwitches::cleanup()
{
    // The client end goes first, while the hook it is connected to still exists; then the hook,
    // and after it the folder that holds its socket file.
    m_socket.abort();
    m_hook.reset();
    m_socketDir.reset();
    m_env.reset();
}

QJsonObject TestTestSwitches::ask(const QJsonObject &request)
{
    // With no answer in time the list is empty and value(0) gives an empty object. Its "ok" then
    // reads as whatever default the test passes to toBool, so the tests that expect a refusal pass
    // true.
    return askTogether({request}).value(0);
}

QList<QJsonObject> TestTestSwitches::askTogether(const QList<QJsonObject> &requests)
{
    // The hook answers from this thread's event loop: wait in one, never block.
    if (m_socket.state() != QLocalSocket::ConnectedState) {
        // The spy exists before the connect call so that it misses no signal. A local connect can
        // finish inside connectToServer; wait would then sit out its 5 seconds for a signal
        // already sent, so the state is looked at first.
        QSignalSpy connected(&m_socket, &QLocalSocket::connected);
        m_socket.connectToServer(m_socketDir->filePath(QStringLiteral("hook")));
        if (m_socket.state() != QLocalSocket::ConnectedState && !connected.wait(5000))
            return {};
    }
    QSignalSpy ready(&m_socket, &QLocalSocket::readyRead);
    QByteArray lines;
    for (const QJsonObject &request : requests)
        lines += QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
    // One write for all requests, so the hook can find them together in its buffer and handle them
    // in one pass of its read loop.
    m_socket.write(lines);
    QList<QJsonObject> answers;
    while (answers.size() < requests.size()) {
        // A signal may bring half a line or several. The loop waits only while no whole line is
        // buffered, and the 5 seconds count for each wait, not for the whole exchange. On a
        // timeout the answers so far are returned, so a caller has to check their number.
        while (!m_socket.canReadLine()) {
            if (!ready.wait(5000))
                return answers;
        }
        answers << QJsonDocument::fromJson(m_socket.readLine()).object();
    }
    return answers;
}

void TestTestSwitches::boxLogRecordsAndDismisses()
{
    const QString log = m_env->filePath(QStringLiteral("boxes.jsonl"));
    qputenv(ModalBoxLog::kEnvironmentVariable, QFile::encodeName(log));
    QVERIFY(ModalBoxLog::installFromEnvironment());
    // The boxes must return without anyone clicking: Ok for the information, Cancel where Ok and
    // Cancel are offered, No for the question that names no buttons.
    QCOMPARE(ModalBox::information(nullptr, QStringLiteral("Tamso"), QStringLiteral("运行中")), QMessageBox::Ok);
    QCOMPARE(ModalBox::question(nullptr, QStringLiteral("提示"), QStringLiteral("退出?"),
                                QMessageBox::Ok | QMessageBox::Cancel),
             QMessageBox::Cancel);
    QCOMPARE(ModalBox::question(nullptr, QStringLiteral("提示"), QStringLiteral("继续?")), QMessageBox::No);
    // The answerer outlives this function, and boxLogNeedsTheVariable, which runs next in the same
    // process, expects none.
    ModalBox::clearAnswerer();
    qunsetenv(ModalBoxLog::kEnvironmentVariable);

    // trimmed takes off a newline at the end, which split would turn into a fourth, empty entry.
    const QList<QByteArray> lines = m_env->readFile(QStringLiteral("boxes.jsonl")).trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    const QJsonObject first = QJsonDocument::fromJson(lines.at(0)).object();
    QCOMPARE(first.value(QStringLiteral("title")).toString(), QStringLiteral("Tamso"));
    QCOMPARE(first.value(QStringLiteral("text")).toString(), QStringLiteral("运行中"));
    QCOMPARE(QJsonDocument::fromJson(lines.at(1)).object().value(QStringLiteral("text")).toString(),
             QStringLiteral("退出?"));
}

void TestTestSwitches::boxLogNeedsTheVariable()
{
    qunsetenv(ModalBoxLog::kEnvironmentVariable);
    QVERIFY(!ModalBoxLog::installFromEnvironment());
    QVERIFY(!ModalBox::hasAnswerer());
}

void TestTestSwitches::hookLeavesWhatIsNotItsSocket_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a file") << "file";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a link to a file") << "link";
}

void TestTestSwitches::hookLeavesWhatIsNotItsSocket()
{
    QFETCH(QString, kind);
    const QString path = m_socketDir->filePath(QStringLiteral("hook"));
    const QString target = m_env->filePath(QStringLiteral("precious.txt"));
    QVERIFY(m_env->writeFile(QStringLiteral("precious.txt"), "keep me"));
    if (kind == QLatin1String("file"))
        QVERIFY(QFile::copy(target, path));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    else
        QVERIFY(QFile::link(target, path));

    m_hook = std::make_unique<ClientTestHook>();
    QVERIFY(!m_hook->listen(path));

    const QFileInfo left(path);
    // exists follows a link, so for the link row this also shows that the target is still there;
    // isSymLink below shows that the link itself was not replaced.
    QVERIFY(left.exists());
    if (kind == QLatin1String("file"))
        QCOMPARE(m_env->readFile(QStringLiteral("precious.txt")), QByteArray("keep me"));
    if (kind == QLatin1String("folder"))
        QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
    if (kind == QLatin1String("link")) {
        QVERIFY(left.isSymLink());
        QCOMPARE(m_env->readFile(QStringLiteral("precious.txt")), QByteArray("keep me"));
    }
}

void TestTestSwitches::hookReplacesItsOwnStaleSocket()
{
    const QString path = m_socketDir->filePath(QStringLiteral("hook"));
    QVERIFY(makeStaleSocket(path));
    m_hook = std::make_unique<ClientTestHook>();
    QVERIFY(m_hook->listen(path));
    // No widget of this class exists and "visible" is false, so the wait is met at once and
    // answered within the request. That shows the new socket takes connections and the id comes
    // back.
    const QJsonObject answer = ask({{QStringLiteral("id"), 7}, {QStringLiteral("op"), QStringLiteral("await")},
                                    {QStringLiteral("class"), QStringLiteral("NoSuchWidget")},
                                    {QStringLiteral("visible"), false}});
    QCOMPARE(answer.value(QStringLiteral("id")).toInt(), 7);
    QVERIFY(answer.value(QStringLiteral("ok")).toBool());
}

void TestTestSwitches::grabAnswersThePictureAndWritesNothing()
{
    m_hook = std::make_unique<ClientTestHook>();
    QVERIFY(m_hook->listen(m_socketDir->filePath(QStringLiteral("hook"))));
    QLabel label(QStringLiteral("grab me"));
    label.resize(120, 40);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));

    const QString file = m_env->filePath(QStringLiteral("picture.png"));
    // handle does not read "file"; the name is sent to show that no picture appears there and the
    // PNG comes back as base64 in the answer.
    const QJsonObject answer = ask({{QStringLiteral("id"), 1}, {QStringLiteral("op"), QStringLiteral("grab")},
                                    {QStringLiteral("class"), QStringLiteral("QLabel")},
                                    {QStringLiteral("file"), file}});
    QVERIFY2(answer.value(QStringLiteral("ok")).toBool(), qPrintable(answer.value(QStringLiteral("error")).toString()));
    const QImage picture = QImage::fromData(QByteArray::fromBase64(answer.value(QStringLiteral("png")).toString().toLatin1()), "PNG");
    // grab gives device pixels: the 120 by 40 label makes a 240 by 80 picture at a ratio of 2.
    QCOMPARE(picture.size(), label.size() * label.devicePixelRatioF());
    QVERIFY(!QFile::exists(file));
}

void TestTestSwitches::textsAnswersWhatTheLabelsShow()
{
    m_hook = std::make_unique<ClientTestHook>();
    QVERIFY(m_hook->listen(m_socketDir->filePath(QStringLiteral("hook"))));
    QDialog box;
    auto *plain = new QLabel(QStringLiteral("a < b"), &box);
    // Set to plain text, so the "<" must come back as it stands and is not taken for markup.
    plain->setTextFormat(Qt::PlainText);
    auto *rich = new QLabel(QStringLiteral("<b>无法</b>加载"), &box);
    rich->move(0, 30);
    auto *hidden = new QLabel(QStringLiteral("hidden"), &box);
    hidden->hide();
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    const QJsonObject answer = ask({{QStringLiteral("id"), 3}, {QStringLiteral("op"), QStringLiteral("texts")},
                                    {QStringLiteral("class"), QStringLiteral("QDialog")}});
    QVERIFY2(answer.value(QStringLiteral("ok")).toBool(), qPrintable(answer.value(QStringLiteral("error")).toString()));
    QCOMPARE(answer.value(QStringLiteral("texts")).toArray(),
             (QJsonArray{QStringLiteral("a < b"), QStringLiteral("无法加载")}));
}

void TestTestSwitches::probeReadsBehindWhatWasQueued()
{
    m_hook = std::make_unique<ClientTestHook>();
    QVERIFY(m_hook->listen(m_socketDir->filePath(QStringLiteral("hook"))));
    QDialog box;
    auto *button = new QPushButton(QStringLiteral("go"), &box);
    button->setObjectName(QStringLiteral("go"));
    int clicks = 0;
    connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    ClientTestHook::addProbe(QStringLiteral("clicks"), [&clicks] { return QJsonValue(clicks); });

    // In one read: the click the hook queues has run when the probe is read.
    const QList<QJsonObject> answers = askTogether(
        {{{QStringLiteral("id"), 1}, {QStringLiteral("op"), QStringLiteral("click")}, {QStringLiteral("class"), QStringLiteral("QDialog")},
          {QStringLiteral("button"), QStringLiteral("go")}},
         {{QStringLiteral("id"), 2}, {QStringLiteral("op"), QStringLiteral("probe")}, {QStringLiteral("name"), QStringLiteral("clicks")}}});
    // Taken out before the first check, because a failing check returns from the function: the
    // probe refers to the local clicks and the table outlives it.
    ClientTestHook::removeProbe(QStringLiteral("clicks"));
    QCOMPARE(answers.size(), 2);
    QCOMPARE(answers.at(0).value(QStringLiteral("id")).toInt(), 1);
    QVERIFY(answers.at(0).value(QStringLiteral("ok")).toBool());
    QCOMPARE(answers.at(1).value(QStringLiteral("id")).toInt(), 2);
    QVERIFY2(answers.at(1).value(QStringLiteral("ok")).toBool(), qPrintable(answers.at(1).value(QStringLiteral("error")).toString()));
    // 1 means the click ran before the read; 0 would mean the probe overtook it, and -1 that the
    // answer has no number.
    QCOMPARE(answers.at(1).value(QStringLiteral("value")).toInt(-1), 1);
}

void TestTestSwitches::probeNotAdded()
{
    m_hook = std::make_unique<ClientTestHook>();
    QVERIFY(m_hook->listen(m_socketDir->filePath(QStringLiteral("hook"))));
    const QJsonObject answer = ask({{QStringLiteral("id"), 4}, {QStringLiteral("op"), QStringLiteral("probe")},
                                    {QStringLiteral("name"), QStringLiteral("nothing")}});
    QCOMPARE(answer.value(QStringLiteral("id")).toInt(), 4);
    QVERIFY(!answer.value(QStringLiteral("ok")).toBool(true));
    QCOMPARE(answer.value(QStringLiteral("error")).toString(), QStringLiteral("no probe nothing"));
}

void TestTestSwitches::onlyTheListedOperations_data()
{
    QTest::addColumn<QString>("op");
    QTest::newRow("calling a slot") << "invoke";
    QTest::newRow("unknown") << "remove";
}

void TestTestSwitches::onlyTheListedOperations()
{
    QFETCH(QString, op);
    m_hook = std::make_unique<ClientTestHook>();
    QVERIFY(m_hook->listen(m_socketDir->filePath(QStringLiteral("hook"))));
    // A visible label is needed to reach the end of handle: without one the answer would be "no
    // visible QLabel" instead of "unknown op".
    QLabel label(QStringLiteral("stays"));
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));

    const QJsonObject answer = ask({{QStringLiteral("id"), 2}, {QStringLiteral("op"), op},
                                    {QStringLiteral("class"), QStringLiteral("QLabel")},
                                    {QStringLiteral("method"), QStringLiteral("close")}});
    QVERIFY(!answer.value(QStringLiteral("ok")).toBool(true));
    QCOMPARE(answer.value(QStringLiteral("error")).toString(), QStringLiteral("unknown op"));
    // Anything a call would have queued has run by now.
    QCoreApplication::processEvents();
    QVERIFY(label.isVisible());
}

// Supplies main with the application object that the widgets and the hook's event filter need.
QTEST_MAIN(TestTestSwitches)
#include "tst_testswitches.moc"
