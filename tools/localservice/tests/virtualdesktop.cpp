/*
 * Runs or joins an X display and lets a test look at it and act on it. Either start or attach must
 * succeed first: both set the display name, the screen size and the xcb connection that the other
 * calls share. Reading goes straight over that connection, one blocking request and reply at a
 * time, while input is handed to a separate xdotool process given the same display name. The
 * window queries all build on one walk of the window tree and match windows by exact title.
 */
#include "virtualdesktop.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// Applies to each wait on its own: the server, the window manager and the compositor may take 20 s
// each, so a full start can last about a minute before it fails.
constexpr int kStartMs = 20000;
constexpr int kToolMs = 10000;

// xcb hands out replies from malloc, so they are released with free and not delete. The deleter is
// a function pointer, which is why owned passes it along with the reply.
template <class T>
using XReply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
XReply<T> owned(T *reply)
{
    return XReply<T>(reply, &std::free);
}

// The 0 means "create the atom if it doesn't exist", so a selection can be waited for before its
// program has ever named it. A failed request gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t *x, const char *name)
{
    auto reply = owned(xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Takes the first screen of the display, which fits the "_S0" selections that start waits for.
xcb_window_t rootOf(xcb_connection_t *x)
{
    return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
}

} // namespace

VirtualDesktop::VirtualDesktop() = default;

// The clients end first, then this connection is closed, and the server goes last so that none of
// them loses its display while still running. After attach the three processes were never started,
// and stop returns at once for them.
VirtualDesktop::~VirtualDesktop()
{
    stop(m_compositor);
    stop(m_windowManager);
    if (m_x)
        xcb_disconnect(m_x);
    stop(m_server);
}

// Asks politely, then kills: a process that ignores the request holds the caller for 5 s before
// the kill, and up to 5 s more after it.
void VirtualDesktop::stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// The error pointer must be valid here, unlike in the input methods. On failure, whatever has
// already started keeps running until the destructor stops it.
bool VirtualDesktop::start(const QSize &screen, QString *error, Compositor compositor)
{
    // grab later requests exactly this size, and X refuses an image request that reaches beyond
    // the root window.
    m_screen = screen;
    // The server picks a free display and writes its number when it accepts clients.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                    QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())});
    QElapsedTimer timer;
    timer.start();
    QByteArray number;
    // The number may arrive in pieces, so the newline marks it complete: "9" then "9\n" becomes
    // ":99". Error output stays on its own channel, or it would mix with these digits.
    while (!number.endsWith('\n')) {
        if (m_server.state() == QProcess::NotRunning || timer.elapsed() > kStartMs) {
            *error = QStringLiteral("the X server did not start: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
            return false;
        }
        m_server.waitForReadyRead(200);
        number += m_server.readAllStandardOutput();
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    m_x = xcb_connect(m_display.toLatin1().constData(), nullptr);
    // xcb_connect returns an object even when it fails, so the error has to be asked for. The
    // destructor disconnects the failed one too.
    if (xcb_connection_has_error(m_x)) {
        *error = QStringLiteral("cannot connect to ") + m_display;
        return false;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    // The display is set for the child processes alone; the test's own environment stays
    // unchanged. With the channels merged, waitForSelection can quote their error output.
    for (QProcess *process : {&m_windowManager, &m_compositor}) {
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::MergedChannels);
    }
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!waitForSelection("WM_S0", m_windowManager, kStartMs, error))
        return false;
    if (compositor == Compositor::None)
        return true;
    // Plain compositing without shadows or fades: what is on screen is the windows.
    m_compositor.start(QStringLiteral("xcompmgr"), {QStringLiteral("-n")});
    return waitForSelection("_NET_WM_CM_S0", m_compositor, kStartMs, error);
}

bool VirtualDesktop::attach(QString *error)
{
    m_display = qEnvironmentVariable("DISPLAY");
    m_x = xcb_connect(m_display.toLatin1().constData(), nullptr);
    if (m_display.isEmpty() || xcb_connection_has_error(m_x)) {
        *error = QStringLiteral("no display to attach to");
        return false;
    }
    // The size is read once, at attach.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
    m_screen = QSize(screen->width_in_pixels, screen->height_in_pixels);
    return true;
}

// Owning the selection is how a window manager or compositor announces that it is in charge, so
// this polls for an owner instead of trusting that the process runs. The wait for output doubles
// as the pause between polls, and a process that ends early fails the wait without using up the
// timeout.
bool VirtualDesktop::waitForSelection(const char *name, QProcess &owner, int timeoutMs, QString *error)
{
    const xcb_atom_t selection = atom(m_x, name);
    QElapsedTimer timer;
    timer.start();
    forever {
        auto reply = owned(xcb_get_selection_owner_reply(m_x, xcb_get_selection_owner(m_x, selection), nullptr));
        if (reply && reply->owner != XCB_WINDOW_NONE)
            return true;
        if (owner.state() == QProcess::NotRunning || timer.elapsed() > timeoutMs) {
            *error = QStringLiteral("%1 did not take %2: %3")
                         .arg(owner.program(), QLatin1String(name), QString::fromLocal8Bit(owner.readAll()));
            return false;
        }
        owner.waitForReadyRead(50);
    }
}

// Returns a null image when the request fails or the format is not the expected one. The QImage
// built here merely wraps the reply's memory, which is freed on return, so the copy is essential.
QImage VirtualDesktop::grab() const
{
    const xcb_window_t root = rootOf(m_x);
    auto reply = owned(xcb_get_image_reply(
        m_x, xcb_get_image(m_x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0, uint16_t(m_screen.width()),
                           uint16_t(m_screen.height()), ~0u),
        nullptr));
    if (!reply || reply->depth != 24)
        return QImage();
    const int length = xcb_get_image_data_length(reply.get());
    // Four bytes per pixel with no padding between rows: a 1280x720 screen needs 3686400 bytes.
    if (length < m_screen.width() * m_screen.height() * 4)
        return QImage();
    // 24 bits in 32 per pixel, as the server keeps them: Qt's RGB32.
    return QImage(xcb_get_image_data(reply.get()), m_screen.width(), m_screen.height(), m_screen.width() * 4,
                  QImage::Format_RGB32)
        .copy();
}

// Blocks until xdotool ends, at most kToolMs; success needs a normal exit with code 0. The error
// may be null. A tool still running after the timeout is killed when its QProcess is destroyed.
bool VirtualDesktop::runTool(const QStringList &arguments, QString *error)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("xdotool"), arguments);
    const bool done = tool.waitForFinished(kToolMs) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (!done && error)
        *error = QStringLiteral("xdotool %1: %2").arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(tool.readAll()));
    return done;
}

bool VirtualDesktop::key(const QString &keys, QString *error)
{
    return runTool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}, error);
}

bool VirtualDesktop::type(const QString &text, QString *error)
{
    return runTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text}, error);
}

bool VirtualDesktop::movePointer(const QPoint &point, QString *error)
{
    return runTool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())}, error);
}

bool VirtualDesktop::click(const QPoint &point, QString *error)
{
    // Move and click go in one xdotool run, so the click follows at the new position without a
    // second process start in between.
    return runTool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                    QStringLiteral("click"), QStringLiteral("1")},
                   error);
}

// The length 256 counts 32-bit units, so up to 1024 bytes of title are read. A missing property,
// one of another type or a window that has gone gives an empty string.
QString VirtualDesktop::titleOf(unsigned window) const
{
    auto name = owned(xcb_get_property_reply(
        m_x, xcb_get_property(m_x, 0, window, atom(m_x, "_NET_WM_NAME"), atom(m_x, "UTF8_STRING"), 0, 256), nullptr));
    if (!name || xcb_get_property_value_length(name.get()) <= 0)
        return QString();
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(name.get())),
                             xcb_get_property_value_length(name.get()));
}

QString VirtualDesktop::activeWindowTitle() const
{
    auto active = owned(xcb_get_property_reply(
        m_x, xcb_get_property(m_x, 0, rootOf(m_x), atom(m_x, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr));
    // A shorter value can't hold a window id, so it must not be read as one.
    if (!active || xcb_get_property_value_length(active.get()) < int(sizeof(xcb_window_t)))
        return QString();
    return titleOf(*static_cast<const xcb_window_t *>(xcb_get_property_value(active.get())));
}

QList<unsigned> VirtualDesktop::shownWindows() const
{
    QList<unsigned> shown;
    // Top-level windows are the root's children, or the children of a frame the window manager made.
    QList<xcb_window_t> level{rootOf(m_x)};
    // Two rounds: the root's children, then their children. Each round adds its windows after
    // those of the round before, so a client inside a frame comes later in the list than all the
    // root's children.
    for (int depth = 0; depth < 2; ++depth) {
        QList<xcb_window_t> next;
        for (xcb_window_t parent : qAsConst(level)) {
            auto tree = owned(xcb_query_tree_reply(m_x, xcb_query_tree(m_x, parent), nullptr));
            if (!tree)
                continue;
            const xcb_window_t *children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
                const xcb_window_t window = children[i];
                auto attributes = owned(xcb_get_window_attributes_reply(m_x, xcb_get_window_attributes(m_x, window), nullptr));
                // Viewable means the window and all its ancestors are mapped. A window may also
                // vanish between the two requests; its reply is then null and it is skipped.
                if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                    continue;
                next.append(window);
                shown.append(window);
            }
        }
        level = next;
    }
    return shown;
}

QStringList VirtualDesktop::shownWindowTitles() const
{
    QStringList titles;
    for (const unsigned window : shownWindows()) {
        // Frames and helper windows without a _NET_WM_NAME drop out here.
        const QString title = titleOf(window);
        if (!title.isEmpty())
            titles.append(title);
    }
    return titles;
}

QImage VirtualDesktop::grabWindow(const QString &title) const
{
    // With duplicate titles the first in shownWindows order is taken, and a failure on it ends the
    // search with a null image.
    for (const unsigned window : shownWindows()) {
        if (titleOf(window) != title)
            continue;
        auto geometry = owned(xcb_get_geometry_reply(m_x, xcb_get_geometry(m_x, window), nullptr));
        if (!geometry)
            return QImage();
        auto reply = owned(xcb_get_image_reply(
            m_x, xcb_get_image(m_x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u),
            nullptr));
        if (!reply || (reply->depth != 24 && reply->depth != 32))
            return QImage();
        if (xcb_get_image_data_length(reply.get()) < geometry->width * geometry->height * 4)
            return QImage();
        // A 32-bit window carries its own transparency, with colours already multiplied by alpha;
        // at depth 24 the fourth byte means nothing and is ignored.
        return QImage(xcb_get_image_data(reply.get()), geometry->width, geometry->height, geometry->width * 4,
                      reply->depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
            .copy();
    }
    return QImage();
}

QRect VirtualDesktop::windowGeometry(const QString &title) const
{
    for (const unsigned window : shownWindows()) {
        if (titleOf(window) != title)
            continue;
        auto geometry = owned(xcb_get_geometry_reply(m_x, xcb_get_geometry(m_x, window), nullptr));
        // A framed window's geometry is relative to its frame, so its corner is translated to the
        // root: a client at (1, 20) in a borderless frame at (100, 50) lies at (101, 70). The size
        // still comes from the geometry.
        auto origin = owned(xcb_translate_coordinates_reply(
            m_x, xcb_translate_coordinates(m_x, window, rootOf(m_x), 0, 0), nullptr));
        if (!geometry || !origin)
            return QRect();
        return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }
    return QRect();
}
