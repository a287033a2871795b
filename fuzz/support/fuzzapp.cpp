/*
 * Prepares a fuzz target's process: start() enters the sandbox, sets the environment, silences
 * messages and creates the Qt application, in that order, since Qt reads the environment while it
 * starts. Failed checks and fatal messages abort, so they surface as crashes. settle() drains the
 * work Qt has queued.
 */
#include "fuzzapp.h"

#include "fuzzsandbox.h"
#include "fuzztarget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Anything but this machine goes to a proxy that is not there: a request to
// another host fails at once, and no name is looked up.
class LoopbackOnlyProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        const QHostAddress address(host);
        if (host.isEmpty() || host == QLatin1String("localhost") || (!address.isNull() && address.isLoopback()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), kDeadPort)};
    }
    // The same port as in the proxy settings that start() puts in the environment.
    static constexpr quint16 kDeadPort = 9;
};

void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "fatal: %s\n", qPrintable(message));
        std::abort();
    }
}

// A variable that is set but empty counts as unset; any other value from outside wins.
void setDefault(const char *name, const QByteArray &value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}

// Static because QCoreApplication keeps using argc and argv for as long as it lives.
int g_argc = 1;
char g_name[] = "fuzz";
char *g_argv[] = {g_name, nullptr};

} // namespace

namespace FuzzCheck {
void fail(const char *file, int line, const char *condition, const char *message)
{
    std::fprintf(stderr, "fuzz check failed at %s:%d: %s (%s)\n", file, line, message, condition);
    std::abort();
}
} // namespace FuzzCheck

namespace FuzzApp {

void start(const char *target, Kind kind)
{
    // An existing application makes further calls do nothing, so start() can be called repeatedly.
    if (QCoreApplication::instance())
        return;
    const FuzzSandbox::Confinement confinement = FuzzSandbox::enter(target);
    if (confinement == FuzzSandbox::Confinement::Unconfined) {
        std::fprintf(stderr, "fuzz %s: this kernel cannot confine writes (Landlock)\n", target);
#ifdef TAMSO_FUZZING
        // Fuzzed paths could reach any file of the machine.
        if (qEnvironmentVariableIsEmpty("TAMSO_FUZZ_UNCONFINED"))
            std::abort();
#endif
    }
    const QByteArray root = QByteArray::fromStdString(FuzzSandbox::root());

    // The headless environment of the tests (cmake/Tamso.cmake).
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("QT_QUICK_BACKEND", "software");
    setDefault("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Set with qputenv, not setDefault, so a value from outside cannot lift the proxy.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            "--no-sandbox --disable-gpu --disable-background-networking --disable-component-update "
            "--no-first-run --disable-dev-shm-usage --proxy-server=127.0.0.1:9");
    const QByteArray runtime = root + "/xdg-runtime";
    QDir().mkpath(QString::fromLocal8Bit(runtime));
    // Qt expects the runtime directory to be open to its owner alone.
    QFile::setPermissions(QString::fromLocal8Bit(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime);
    // Players and demuxers that go to the network on their own.
    for (const char *name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
        qputenv(name, "http://127.0.0.1:9");
    qputenv("no_proxy", "127.0.0.1,localhost");

    qInstallMessageHandler(quietMessages);
    switch (kind) {
    case Kind::Core:
        new QCoreApplication(g_argc, g_argv);
        break;
    case Kind::WebViews:
        // Has to be set before the application object is created.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        new QApplication(g_argc, g_argv);
        break;
    case Kind::Widgets:
        new QApplication(g_argc, g_argv);
        break;
    }
    // Qt takes ownership of the factory.
    QNetworkProxyFactory::setApplicationProxyFactory(new LoopbackOnlyProxyFactory);
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    // Deferred deletions are sent by type, since processEvents() alone does not carry out
    // deleteLater() here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace FuzzApp
