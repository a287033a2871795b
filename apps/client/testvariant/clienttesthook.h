#pragma once

// Only in the test variant of the client (Tamsodesk_testvariant): with the
// environment variable TAMSO_TEST_HOOK naming a local socket (an absolute
// path), the program listens there, for its own user only, and a test drives
// its native windows through it with one JSON object per line,
// {"id", "op", ...}, answered by {"id", "ok", ...}:
//   await   {"class", "visible"}  answers once a widget of that class is
//                                 visible (or, with false, none is)
//   click   {"class", "button"}   clicks the button of that object name in the
//                                 visible widget of the class
//   press   {"class", "rect"}     presses the left button in the middle of the
//                                 rectangle the widget's property of that name gives
//   grab    {"class"}             answers a picture of it ("png", base64) and
//                                 lists its areas that show simulated video
//   locate  {"class", "button"?, "rect"?}  its place on the screen (x, y,
//                                 width, height), or that of its button, or of
//                                 the rectangle its property of that name gives
//   text    {"class", "label"}    the text of the label of that object name in a
//                                 widget of the class, shown or not ("text", "visible")
//   texts   {"class"}             answers the plain texts its visible labels
//                                 show ("texts"), in the order of its children
//   probe   {"name"}              answers the value ("value") of the probe the
//                                 program added under that name, read once the
//                                 events queued before the request have run
//   quit                          ends the event loop
// The answer of click and press goes out first: what they start may run a
// modal loop. The hook writes no file, and replaces nothing at its path but a
// stale socket of its own user. Without the variable nothing changes.
// The hook knows nothing of a program's code: what a test needs to read of it
// beyond its widgets, the program's test variant adds as probes.

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QJsonObject;
class QJsonValue;
class QLocalServer;
class QLocalSocket;
class QWidget;

class ClientTestHook : public QObject
{
    Q_OBJECT
public:
    static const char kEnvironmentVariable[];

    // Listens when the variable is set; the hook lives as long as the application.
    static bool installFromEnvironment();

    // A value the op "probe" answers under name, read on the GUI thread; a later
    // probe of the same name replaces it. Before or after the hook listens.
    using Probe = std::function<QJsonValue()>;
    static void addProbe(const QString &name, Probe probe);
    static void removeProbe(const QString &name);

    explicit ClientTestHook(QObject *parent = nullptr);
    bool listen(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Wait {
        QLocalSocket *socket;
        qint64 id;
        QString className;
        bool visible;
    };

    void onConnection();
    void onReadyRead(QLocalSocket *socket);
    void handle(QLocalSocket *socket, const QJsonObject &request);
    void answer(QLocalSocket *socket, qint64 id, QJsonObject reply);
    void checkWaits();
    static QWidget *visibleWidget(const QString &className);

    QLocalServer *m_server = nullptr;
    QList<Wait> m_waits;
    bool m_checkQueued = false;
};
