// Takes the run script's picture: waits until the service saw its login page
// opened and the screen shows that page painted, saves the screen and ends.
// Exit code 0 with the picture, 1 when the page never showed.

#include "pagepicture.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

namespace {

// The login page's background.
const QRgb kLoginColour = qRgb(0x2f, 0x6f, 0xde);
// The client's window at login size covers at least this much of the virtual screen.
constexpr double kPainted = 0.15;
constexpr int kPollMs = 250;

bool loginPageOpened(QNetworkAccessManager &network, const QString &stateUrl, const QByteArray &key)
{
    QNetworkRequest request{QUrl(stateUrl)};
    request.setRawHeader("X-Console-Key", key);
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    const QJsonArray events = QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("data")).toObject()
                                  .value(QStringLiteral("events")).toArray();
    for (const QJsonValue &event : events) {
        if (event.toObject().value(QStringLiteral("what")).toString() == QLatin1String("opened the login page"))
            return true;
    }
    return false;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Picture file (PNG)."), QStringLiteral("file"));
    const QCommandLineOption state(QStringLiteral("state"), QStringLiteral("The console's state address."), QStringLiteral("url"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("The console key."), QStringLiteral("key"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QStringLiteral("Seconds to wait."), QStringLiteral("s"), QStringLiteral("120"));
    parser.addOptions({out, state, key, timeout});
    parser.addHelpOption();
    parser.process(app);
    QTextStream err(stderr);

    QElapsedTimer timer;
    timer.start();
    const qint64 limitMs = parser.value(timeout).toLongLong() * 1000;
    QNetworkAccessManager network;
    if (parser.isSet(state)) {
        while (!loginPageOpened(network, parser.value(state), parser.value(key).toLatin1())) {
            if (timer.elapsed() > limitMs) {
                err << "pageshot: the client never opened the service's login page" << Qt::endl;
                return 1;
            }
            wait(kPollMs);
        }
    }
    // Loaded is not yet painted: look until the page's colour shows.
    QImage picture;
    QScreen *screen = QGuiApplication::primaryScreen();
    do {
        picture = screen->grabWindow(0).toImage();
        if (localservice::PagePicture::shareOf(picture, kLoginColour) >= kPainted)
            break;
        wait(kPollMs);
    } while (timer.elapsed() < limitMs);
    if (!picture.save(parser.value(out), "PNG")) {
        err << "pageshot: cannot write " << parser.value(out) << Qt::endl;
        return 1;
    }
    if (localservice::PagePicture::shareOf(picture, kLoginColour) < kPainted) {
        err << "pageshot: the login page did not show; the picture shows what did" << Qt::endl;
        return 1;
    }
    return 0;
}
