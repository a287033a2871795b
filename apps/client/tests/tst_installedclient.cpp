// Under a real X server: the launcher of an installed tree starts the client,
// whose main window comes up at the login size without a maximise button and
// shows the login page served by the local server; a grab of that window
// shows the page, not an empty picture.

#include "installedtree.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// An upper limit for each single wait, not for the whole test; a wait ends as soon as its
// condition holds.
const int kStartTimeoutMs = 60000;
const QString kTitle = QStringLiteral("Tamso学生端");
// The login page is mostly this colour, with white writing on it.
const QRgb kPageColour = qRgb(0x1e, 0x6f, 0xd9);

// The background in the style sheet has to stay the same colour as kPageColour, since the test
// recognises the painted page by it. The large bold text supplies the other colours.
QByteArray loginPage()
{
    return QStringLiteral(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>login</title>
<style>html,body{margin:0;height:100%;background:#1e6fd9;color:#fff;font:bold 64px sans-serif}
p{margin:80px}</style></head><body><p>Tamso 登录</p></body></html>)")
        .toUtf8();
}

// Top-level X windows and their properties, read straight from the server.
class XWindows
{
public:
    // A null display name makes xcb use the DISPLAY variable. xcb_connect returns an object even
    // on failure, so the destructor can disconnect in either case and isValid has to be asked
    // before anything else.
    XWindows() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~XWindows() { xcb_disconnect(m_connection); }

    bool isValid() const { return !xcb_connection_has_error(m_connection); }

    // The viewable top-level window with that title; 0 when there is none.
    xcb_window_t find(const QString &title)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr);
        if (!tree)
            return 0;
        xcb_window_t found = 0;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        // Looks at direct children of the root only, so a window that a window manager has placed
        // inside a frame of its own is not found. The child array is part of the reply, which is
        // why the reply is freed after the loop.
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            if (viewable(children[i]) && QString::fromUtf8(property(children[i], "_NET_WM_NAME")) == title)
                found = children[i];
        }
        std::free(tree);
        return found;
    }

    // Returns the raw bytes of a property, or an empty array when the window lacks it or the
    // request fails. The length 1024 counts units of four bytes, so at most 4096 bytes are read.
    QByteArray property(xcb_window_t window, const char *name)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr);
        if (!reply)
            return QByteArray();
        // Copies the bytes, as the value lies inside the reply that is freed next.
        const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }

    QSize size(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *reply =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        // The window may have gone since it was found; the result is then an invalid size, which
        // equals no real one.
        if (!reply)
            return QSize();
        const QSize result(reply->width, reply->height);
        std::free(reply);
        return result;
    }

private:
    bool viewable(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        // Mapped is not enough: a window is viewable only if its ancestors are mapped too. A null
        // reply counts as not viewable.
        const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return result;
    }

    xcb_atom_t atom(const char *name)
    {
        // The 1 asks for an existing atom only, so a lookup does not create names on the server.
        // An unknown name gives XCB_ATOM_NONE.
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 1, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    xcb_connection_t *m_connection;
};

// Share of pixels close to the colour.
double shareOf(const QImage &image, QRgb colour)
{
    // An empty picture would otherwise lead to a division by zero below.
    if (image.isNull())
        return 0;
    qint64 close = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Each channel may differ by up to 23. For the page colour, whose red is 30, red
            // values from 7 to 53 count as close.
            if (qAbs(qRed(pixel) - qRed(colour)) < 24 && qAbs(qGreen(pixel) - qGreen(colour)) < 24
                && qAbs(qBlue(pixel) - qBlue(colour)) < 24)
                ++close;
        }
    }
    return double(close) / (qint64(image.width()) * image.height());
}

// Counts colours on every second pixel of every second row. The limit is tested once per row, so
// the result can exceed 1000 somewhat; callers can rely on small counts only.
int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 1000; y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

} // namespace

class TestInstalledClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void launcherStartsTheClientWithItsLoginPage();

private:
    int loginPageLoads() const;

    std::unique_ptr<TempAppEnvironment> m_env;
    TestHttpServer m_server;
    QString m_root;
    QString m_version;
};

void TestInstalledClient::initTestCase()
{
    m_env.reset(new TempAppEnvironment);
    QVERIFY(m_env->isValid());
    // The server must be listening before the tree is configured, because its address is written
    // into the configuration.
    QVERIFY(m_server.listen());
    m_server.setFileReply(QStringLiteral("/login.html"), loginPage(), "text/html; charset=utf-8");
    m_root = m_env->filePath(QStringLiteral("product"));
    // The version also names the program folder and the instance key, so a unique one keeps this
    // client apart from others running on the machine.
    m_version = InstalledTree::uniqueVersion(QStringLiteral("8.3"));
    QString output;
    QVERIFY2(InstalledTree::layOut(m_root, m_version, &output), qPrintable(output));
    QVERIFY(InstalledTree::configure(m_root + QLatin1Char('/') + m_version, m_server.baseUrl(),
                                     m_server.url(QStringLiteral("/login.html")).toString()));
}

void TestInstalledClient::cleanupTestCase()
{
    // Qt runs this even after initTestCase failed. Without a version there is no program path to
    // look for and no key to release.
    if (!m_version.isEmpty()) {
        // The client outlives the launcher and has to be stopped here, before the server it talks
        // to and the folder it runs from disappear.
        QVERIFY(InstalledTree::killAll(m_root + QLatin1Char('/') + m_version + QStringLiteral("/Tamsodesk")));
        QVERIFY(InstalledTree::releaseInstanceKey(m_version));
    }
    m_server.close();
    m_env.reset();
}

int TestInstalledClient::loginPageLoads() const
{
    int loads = 0;
    // Counts GET requests only, so a HEAD request does not pass for a page load.
    for (const RecordedRequest &request : m_server.requests(QStringLiteral("/login.html")))
        loads += request.method == "GET" ? 1 : 0;
    return loads;
}

void TestInstalledClient::launcherStartsTheClientWithItsLoginPage()
{
    QProcess launcher;
    // The programs get this file's path through their environment; the last check of the test
    // wants it empty.
    launcher.setProcessEnvironment(InstalledTree::programEnvironment(m_env->filePath(QStringLiteral("boxes.jsonl"))));
    launcher.setProcessChannelMode(QProcess::ForwardedChannels);
    launcher.start(m_root + QStringLiteral("/Launcher"), QStringList());
    // The launcher must end by itself with code 0. The client is a process of its own, so it is
    // found by its program path and not through this QProcess.
    QVERIFY(launcher.waitForFinished(kStartTimeoutMs));
    QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
    QCOMPARE(launcher.exitCode(), 0);

    const QString client = m_root + QLatin1Char('/') + m_version + QStringLiteral("/Tamsodesk");
    // Exactly one client: none yet, or a second one, keeps the wait going until it fails.
    QTRY_COMPARE_WITH_TIMEOUT(InstalledTree::processesOf(client).size(), 1, kStartTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(loginPageLoads() >= 1, kStartTimeoutMs);

    XWindows x;
    QVERIFY(x.isValid());
    xcb_window_t window = 0;
    // The condition is evaluated again on each round, and the assignment inside it leaves the
    // found window for the checks below.
    QTRY_VERIFY_WITH_TIMEOUT((window = x.find(kTitle)) != 0, kStartTimeoutMs);
    QCOMPARE(x.size(window), QSize(900, 600));

    // What the window tells the window manager: minimise and close, no maximise.
    const QByteArray motif = x.property(window, "_MOTIF_WM_HINTS");
    // Two words of 32 bits must be there before the second, at bytes 4 to 7, is read as the set of
    // allowed functions.
    QVERIFY(motif.size() >= 2 * int(sizeof(quint32)));
    const quint32 functions = reinterpret_cast<const quint32 *>(motif.constData())[1];
    QVERIFY(functions & (1u << 3));    // minimise
    QVERIFY(functions & (1u << 5));    // close
    QVERIFY(!(functions & (1u << 4))); // maximise

    // The page has to be painted, which takes a moment after it loaded.
    QScreen *screen = QGuiApplication::primaryScreen();
    // Declared outside the lambda so that the last grab outlives the wait.
    QImage picture;
    // The last picture taken is judged below.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            picture = screen->grabWindow(window).toImage();
            return shareOf(picture, kPageColour) >= 0.5;
        },
        kStartTimeoutMs));

    // Saved before the checks, so that a picture which fails them can be looked at. Without the
    // variable nothing is written.
    const QByteArray keep = qgetenv("TAMSO_TEST_GRAB_DIR");
    if (!keep.isEmpty())
        picture.save(QFile::decodeName(keep) + QStringLiteral("/installedclient.png"));

    QCOMPARE(picture.size(), QSize(900, 600));
    // At 900 by 600, half means at least 270000 of 540000 pixels. The message gives the share that
    // was reached.
    QVERIFY2(shareOf(picture, kPageColour) >= 0.5,
             qPrintable(QStringLiteral("page colour covers %1").arg(shareOf(picture, kPageColour))));
    // Writing on the page: more than the one background colour.
    QVERIFY(distinctColours(picture) > 2);
    QVERIFY(m_env->readFile(QStringLiteral("boxes.jsonl")).isEmpty());
}

int main(int argc, char **argv)
{
    // Grabbing a window needs a QScreen, which a plain QCoreApplication does not offer.
    QGuiApplication app(argc, argv);
    TestInstalledClient test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_installedclient.moc"
