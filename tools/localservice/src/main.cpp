// The local service: serves the client's endpoints, pages and teacher console
// on loopback and relays the simulated engines. See tools/localservice/README.md.

#include "clientconfig.h"
#include "localservice.h"
#include "quitonsignal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

using namespace localservice;

// Runs in one of two ways. With --configure-client-for it writes the client's configuration for
// the given address and exits without starting a service. Otherwise it starts the service, writes
// the configuration if --client-config-to is given, prints the addresses and accounts, and stays
// in the event loop. The exit code is 1 when the start or a write fails, else 0 or the loop's own
// code.
int main(int argc, char *argv[])
{
    // Made before the service, whose relay needs the Qt event loop of this thread.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("localservice"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAMSO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the tutoring service and its real-time clouds."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("HTTP port (0: a free one)."), QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption relayPort(QStringLiteral("relay-port"), QStringLiteral("Relay port (0: a free one)."), QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Data folder (secrets, records, media)."), QStringLiteral("dir"));
    const QCommandLineOption assets(QStringLiteral("assets"), QStringLiteral("Folder with data/demo.json and pages/."), QStringLiteral("dir"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Per-run key of the relay and console (default: a new one)."), QStringLiteral("key"));
    const QCommandLineOption configFrom(QStringLiteral("client-config-from"), QStringLiteral("The client's shipped configure.json."), QStringLiteral("file"));
    const QCommandLineOption configTo(QStringLiteral("client-config-to"), QStringLiteral("Where to write the client's configuration for this service."), QStringLiteral("file"));
    const QCommandLineOption onlyConfigure(QStringLiteral("configure-client-for"), QStringLiteral("Only write the client's configuration for the service at this address."), QStringLiteral("url"));
    const QCommandLineOption traceRequests(QStringLiteral("trace-requests"), QStringLiteral("Print each answered request (method and path)."));
    const QCommandLineOption relayUrl(QStringLiteral("relay"), QStringLiteral("With --configure-client-for: the relay address."), QStringLiteral("url"));
    parser.addOptions({port, relayPort, data, assets, key, configFrom, configTo, onlyConfigure, relayUrl, traceRequests});
    // Handles --help and unknown options by itself: it prints its text and ends the process, so
    // nothing below runs.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    QString error;
    if (parser.isSet(onlyConfigure)) {
        // The last two fields, the app key and secret, stay empty: they come from a service's data
        // folder, and none is opened here.
        const ClientConfigTarget target{parser.value(onlyConfigure), parser.value(relayUrl), parser.value(key), QString(), QString()};
        if (!ClientConfig::write(parser.value(configFrom), parser.value(configTo), target, &error)) {
            err << "localservice: " << error << Qt::endl;
            return 1;
        }
        return 0;
    }

    ServiceOptions options;
    // A value that is not a number turns into 0, which asks for a free port just as the default
    // does.
    options.port = quint16(parser.value(port).toUInt());
    options.relayPort = quint16(parser.value(relayPort).toUInt());
    options.dataDir = parser.isSet(data) ? parser.value(data) : QDir::currentPath() + QStringLiteral("/localservice-data");
    // Empty without --assets; LocalService then puts its default folder in place. An empty key
    // below is likewise replaced by a random one.
    options.assetsDir = parser.value(assets);
    options.key = parser.value(key).toLatin1();
    options.traceRequests = parser.isSet(traceRequests);
    LocalService service(options);
    if (!service.start(&error)) {
        err << "localservice: " << error << Qt::endl;
        return 1;
    }
    // Has to follow start(): with port 0 or no --key, the real addresses and the key exist only
    // now. With --port 0, for example, baseUrl() already carries the port the system picked.
    if (parser.isSet(configTo)) {
        const ClientConfigTarget target{service.baseUrl(), service.relayUrl(), QString::fromLatin1(service.key()),
                                        service.secrets().appKey(), service.secrets().appSecret()};
        if (!ClientConfig::write(parser.value(configFrom), parser.value(configTo), target, &error)) {
            err << "localservice: " << error << Qt::endl;
            return 1;
        }
    }
    for (const QString &line : service.summary())
        out << "localservice: " << line << '\n';
    // Printed last, once the servers listen and any configuration is written, so a program that
    // waits for this line can go ahead. Qt::endl also flushes the summary lines above, which end
    // in a plain newline and may still be buffered.
    out << "localservice: ready" << Qt::endl;

    QuitOnSignal quitOnSignal;
    const int code = app.exec();
    // Stops the servers while app still exists; service is declared after app, so its destructor
    // runs before app's as well.
    service.stop();
    return code;
}
