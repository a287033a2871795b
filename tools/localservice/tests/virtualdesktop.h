#pragma once
// A desktop as a person has one, on a virtual display of the test's own: the X
// server (Xvfb), a small window manager (openbox: frames, focus, stacking of
// transient windows, Alt+F4) and a compositor drawing with XRender (xcompmgr).
// The test reads the screen as the compositor put it together (the root
// window's picture) and acts as a person through the X server's input
// (xdotool: keys, pointer moves and clicks).

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

struct xcb_connection_t;

class VirtualDesktop
{
public:
    VirtualDesktop();
    ~VirtualDesktop();

    enum class Compositor { Running, None };

    // Starts the three and returns once the window manager and the compositor
    // own their selections on the display; without a compositor, the two (as a
    // desktop without one shows see-through windows: over black).
    bool start(const QSize &screen, QString *error, Compositor compositor = Compositor::Running);
    // Reads and drives the display the test runs on ($DISPLAY) instead, bare
    // as it is (the run command's virtual display has no window manager).
    bool attach(QString *error);
    // ":N", for the programs shown on it.
    QString display() const { return m_display; }
    QSize screenSize() const { return m_screen; }

    // The screen as it shows now.
    QImage grab() const;

    // A person's input: keys as xdotool names them ("alt+F4"), the pointer.
    bool key(const QString &keys, QString *error = nullptr);
    bool type(const QString &text, QString *error = nullptr);
    bool movePointer(const QPoint &point, QString *error = nullptr);
    bool click(const QPoint &point, QString *error = nullptr);

    // Titles of the top-level windows shown now (mapped, managed or not).
    QStringList shownWindowTitles() const;
    // What the shown window of that title holds itself, as its program drew
    // it (before a compositor puts the screen together); null when none shows.
    QImage grabWindow(const QString &title) const;
    // Where the shown window of that title lies on the screen; null when none shows.
    QRect windowGeometry(const QString &title) const;
    // The title of the window the window manager made active.
    QString activeWindowTitle() const;

private:
    QString titleOf(unsigned window) const;
    // The shown top-level windows (mapped, managed or not), bottom first.
    QList<unsigned> shownWindows() const;
    bool runTool(const QStringList &arguments, QString *error);
    bool waitForSelection(const char *name, QProcess &owner, int timeoutMs, QString *error);
    void stop(QProcess &process);

    QSize m_screen;
    QString m_display;
    QProcess m_server;
    QProcess m_windowManager;
    QProcess m_compositor;
    xcb_connection_t *m_x = nullptr;
};
