/*
 * Runs a local socket server inside the client, through which an outside program can look at its
 * widgets and drive them. Requests come as one JSON object per line: onReadyRead cuts the lines,
 * handle carries out the named operation, and answer sends back one line with the request's id. An
 * await that is not yet met stays in m_waits until the event filter notices widgets being shown,
 * hidden or deleted and has checkWaits look again. Probes sit in a process-wide table apart from
 * the hook object, so they can be added before a hook exists. Neither the table nor m_waits has a
 * lock, so both belong to the event loop's thread.
 */
#include "clienttesthook.h"

#include "testhooklogging.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The simulated engines name the painter they put into a video window so.
const char kSimulatedVideo[] = "simulatedVideo";
// The most that is read as one request. A longer line is read in pieces, and each piece is treated
// as a request of its own.
constexpr qint64 kMaxLineBytes = 64 * 1024;

QHash<QString, ClientTestHook::Probe> &probes()
{
    // Built on the first call, so code that adds probes during startup does not depend on the
    // order in which source files set up their globals.
    static QHash<QString, ClientTestHook::Probe> added;
    return added;
}

} // namespace

const char ClientTestHook::kEnvironmentVariable[] = "TAMSO_TEST_HOOK";

// Needs the application object to exist. False covers both an unset variable, which is silent, and
// a path that is relative or cannot be listened on, which logs a warning.
bool ClientTestHook::installFromEnvironment()
{
    const QString path = qEnvironmentVariable(kEnvironmentVariable);
    if (path.isEmpty())
        return false;
    auto *hook = new ClientTestHook(qApp);
    if (!QDir::isAbsolutePath(path) || !hook->listen(path)) {
        qCWarning(lcTestHook) << "test hook: cannot listen on the socket named by" << kEnvironmentVariable;
        delete hook;
        return false;
    }
    qCWarning(lcTestHook) << "test hook: listening; the client can be driven from outside";
    return true;
}

// A second probe under the same name replaces the first. The function runs each time a request
// reads it, so whatever it refers to must live until removeProbe.
void ClientTestHook::addProbe(const QString &name, Probe probe)
{
    probes().insert(name, std::move(probe));
}

void ClientTestHook::removeProbe(const QString &name)
{
    probes().remove(name);
}

ClientTestHook::ClientTestHook(QObject *parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    // Limits the socket to the user who runs the client. The option takes effect in listen, so it
    // has to be set before that.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &ClientTestHook::onConnection);
    qApp->installEventFilter(this);
}

bool ClientTestHook::listen(const QString &path)
{
    // A socket left by an earlier run of this user's is cleared; any other file
    // at the path stays as it is and the hook stays off.
    struct stat status;
    const QByteArray encoded = QFile::encodeName(path);
    // lstat looks at the path itself and does not follow a link, so even a link to this user's own
    // socket is refused. When nothing is there the call fails and control goes straight to
    // listening.
    if (::lstat(encoded.constData(), &status) == 0) {
        if (!S_ISSOCK(status.st_mode) || status.st_uid != ::geteuid()) {
            qCWarning(lcTestHook) << "test hook: the path is taken by something that is not this user's socket";
            return false;
        }
        if (::unlink(encoded.constData()) != 0)
            return false;
    }
    return m_server->listen(path);
}

void ClientTestHook::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            // Waits hold a plain pointer to their socket, so they must go before it is deleted or
            // checkWaits would answer into freed memory. Counting down keeps a removal from
            // shifting entries not yet looked at. deleteLater is used because the socket is still
            // sending this signal.
            for (int i = m_waits.size() - 1; i >= 0; --i) {
                if (m_waits.at(i).socket == socket)
                    m_waits.removeAt(i);
            }
            socket->deleteLater();
        });
    }
}

void ClientTestHook::onReadyRead(QLocalSocket *socket)
{
    // One signal can carry several requests, and all whole lines are handled now. An unfinished
    // line stays in the buffer until more data arrives.
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(kMaxLineBytes).trimmed();
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (!document.isObject()) {
            answer(socket, -1, {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("not a JSON object")}});
            continue;
        }
        handle(socket, document.object());
    }
}

QWidget *ClientTestHook::visibleWidget(const QString &className)
{
    const QByteArray name = className.toLatin1();
    for (QWidget *widget : QApplication::allWidgets()) {
        // inherits also accepts subclasses, so "QDialog" finds any visible dialog. allWidgets has
        // no set order: with several matches, which one is returned is not defined.
        if (widget->isVisible() && widget->inherits(name.constData()))
            return widget;
    }
    return nullptr;
}

void ClientTestHook::handle(QLocalSocket *socket, const QJsonObject &request)
{
    const qint64 id = qint64(request.value(QStringLiteral("id")).toDouble(-1));
    const QString op = request.value(QStringLiteral("op")).toString();
    const QString className = request.value(QStringLiteral("class")).toString();
    const auto fail = [&](const QString &error) {
        answer(socket, id, {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}});
    };

    if (op == QLatin1String("await")) {
        // Appended first and then checked, so a condition that already holds is answered right
        // here. Without "visible" the request waits for the widget to appear.
        m_waits.append({socket, id, className, request.value(QStringLiteral("visible")).toBool(true)});
        checkWaits();
        return;
    }
    if (op == QLatin1String("quit")) {
        answer(socket, id, {{QStringLiteral("ok"), true}});
        // Pushes the answer out before the exit, which is queued and runs after this handler has
        // returned.
        socket->flush();
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        return;
    }
    if (op == QLatin1String("probe")) {
        const QString name = request.value(QStringLiteral("name")).toString();
        // Read behind what was queued before the request: what those events
        // start (a thread, a pause) is in the value.
        const QPointer<QLocalSocket> target = socket;
        // The probe is looked up when the queued call runs, not when the request arrives. The
        // client may have disconnected by then, which the QPointer shows as null.
        QMetaObject::invokeMethod(this, [this, target, id, name] {
            if (!target)
                return;
            const auto probe = probes().constFind(name);
            if (probe == probes().constEnd())
                answer(target, id, {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("no probe ") + name}});
            else
                answer(target, id, {{QStringLiteral("ok"), true}, {QStringLiteral("value"), (*probe)()}});
        }, Qt::QueuedConnection);
        return;
    }
    if (op == QLatin1String("text")) {
        // A label's text, shown or not (an indicator hidden with its bars still reads).
        const QByteArray name = className.toLatin1();
        const QString labelName = request.value(QStringLiteral("label")).toString();
        for (QWidget *candidate : QApplication::allWidgets()) {
            if (!candidate->inherits(name.constData()))
                continue;
            // A widget of the class without such a label is passed over and the search goes on
            // with the next one.
            if (auto *label = candidate->findChild<QLabel *>(labelName)) {
                answer(socket, id, {{QStringLiteral("ok"), true}, {QStringLiteral("text"), label->text()},
                                    {QStringLiteral("visible"), label->isVisible()}});
                return;
            }
        }
        fail(QStringLiteral("no label ") + labelName + QStringLiteral(" in ") + className);
        return;
    }
    // From here on a visible widget of the class is required. An unknown operation is therefore
    // reported as such only if the class is found; otherwise the answer is "no visible".
    QWidget *widget = visibleWidget(className);
    if (!widget) {
        fail(QStringLiteral("no visible ") + className);
        return;
    }
    if (op == QLatin1String("click")) {
        const QString name = request.value(QStringLiteral("button")).toString();
        auto *button = widget->findChild<QAbstractButton *>(name);
        if (!button || !button->isVisible() || !button->isEnabled()) {
            fail(QStringLiteral("no usable button ") + name);
            return;
        }
        // Answered before the click, because a click may open a modal box that does not return
        // until it is closed. "ok" means the click is queued, not that it has run. With the button
        // as context, the call is dropped if the button is deleted first.
        answer(socket, id, {{QStringLiteral("ok"), true}});
        QTimer::singleShot(0, button, [button] {
            button->click();
            // A person's pointer over the window repaints it, and some windows
            // look at their buttons when they paint.
            if (button->window())
                button->window()->update();
        });
        return;
    }
    if (op == QLatin1String("press")) {
        // The rectangle is a property of the widget, in its own coordinates. A missing property
        // also reads as an empty rectangle, so the caller gets a failure it can retry.
        const QRect rect = widget->property(request.value(QStringLiteral("rect")).toString().toLatin1().constData()).toRect();
        if (rect.isEmpty()) {
            fail(QStringLiteral("nothing to press yet"));
            return;
        }
        answer(socket, id, {{QStringLiteral("ok"), true}});
        // For a rectangle at 10, 20 of size 100 by 40 this is 59, 39, as QRect's right and bottom
        // edges are 109 and 59.
        const QPoint point = rect.center();
        const QPointer<QWidget> target = widget;
        QTimer::singleShot(0, this, [target, point] {
            if (!target)
                return;
            QMouseEvent press(QEvent::MouseButtonPress, point, target->mapToGlobal(point), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &press);
        });
        return;
    }
    if (op == QLatin1String("locate")) {
        // Screen coordinates of the whole widget, unless a button or a rectangle is named; the
        // button wins when both are. A disabled button can be located though not clicked.
        QRect place(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        const QString buttonName = request.value(QStringLiteral("button")).toString();
        const QString rectName = request.value(QStringLiteral("rect")).toString();
        if (!buttonName.isEmpty()) {
            auto *button = widget->findChild<QAbstractButton *>(buttonName);
            if (!button || !button->isVisible()) {
                fail(QStringLiteral("no visible button ") + buttonName);
                return;
            }
            place = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        } else if (!rectName.isEmpty()) {
            const QRect rect = widget->property(rectName.toLatin1().constData()).toRect();
            if (rect.isEmpty()) {
                fail(QStringLiteral("nothing to locate yet"));
                return;
            }
            place = QRect(widget->mapToGlobal(rect.topLeft()), rect.size());
        }
        answer(socket, id, {{QStringLiteral("ok"), true}, {QStringLiteral("x"), place.x()}, {QStringLiteral("y"), place.y()},
                            {QStringLiteral("width"), place.width()}, {QStringLiteral("height"), place.height()}});
        return;
    }
    if (op == QLatin1String("texts")) {
        QJsonArray texts;
        for (QLabel *label : widget->findChildren<QLabel *>()) {
            if (!label->isVisible())
                continue;
            QString text = label->text();
            // Markup is turned into what the label shows: "<b>no</b>" becomes "no". Plain text
            // labels skip this, or a "<" in them could be lost.
            if (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(text)) {
                QTextDocument document;
                document.setHtml(text);
                text = document.toPlainText();
            }
            if (!text.isEmpty())
                texts.append(text);
        }
        answer(socket, id, {{QStringLiteral("ok"), true}, {QStringLiteral("texts"), texts}});
        return;
    }
    if (op == QLatin1String("grab")) {
        // The engines draw into their windows whatever Qt's painting switch says;
        // the picture shows those windows as the screen would.
        QList<QWidget *> videoAreas;
        // Collects just the areas whose updates are off, so that the loop after the grab switches
        // off no area that was on before.
        for (QObject *painter : widget->findChildren<QObject *>(QLatin1String(kSimulatedVideo))) {
            auto *area = qobject_cast<QWidget *>(painter->parent());
            if (area && area->isVisible() && !area->updatesEnabled())
                videoAreas.append(area);
        }
        for (QWidget *area : videoAreas)
            area->setUpdatesEnabled(true);
        const QPixmap picture = widget->grab();
        for (QWidget *area : videoAreas)
            area->setUpdatesEnabled(false);
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) {
            fail(QStringLiteral("cannot make the picture"));
            return;
        }
        QJsonArray videos;
        for (QObject *painter : widget->findChildren<QObject *>(QLatin1String(kSimulatedVideo))) {
            auto *area = qobject_cast<QWidget *>(painter->parent());
            if (!area || !area->isVisible())
                continue;
            // Relative to the grabbed widget and in logical pixels: at a device pixel ratio of 2,
            // an x of 50 lies at pixel 100 of the PNG.
            const QRect rect(area->mapTo(widget, QPoint(0, 0)), area->size());
            videos.append(QJsonObject{{QStringLiteral("objectName"), area->objectName()},
                                      {QStringLiteral("x"), rect.x()}, {QStringLiteral("y"), rect.y()},
                                      {QStringLiteral("width"), rect.width()}, {QStringLiteral("height"), rect.height()}});
        }
        answer(socket, id, {{QStringLiteral("ok"), true}, {QStringLiteral("videos"), videos},
                            {QStringLiteral("png"), QString::fromLatin1(png.toBase64())}});
        return;
    }
    fail(QStringLiteral("unknown op"));
}

void ClientTestHook::answer(QLocalSocket *socket, qint64 id, QJsonObject reply)
{
    reply.insert(QStringLiteral("id"), id);
    // Compact JSON holds no line break of its own, so the newline marks the end of the answer.
    socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
}

bool ClientTestHook::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched)
    const QEvent::Type type = event->type();
    // The flag folds a burst of events into one check: ten widgets shown in a row queue a single
    // look at the waits. It is cleared before checkWaits runs, so later events can queue another.
    if (!m_waits.isEmpty() && !m_checkQueued
        && (type == QEvent::Show || type == QEvent::Hide || type == QEvent::DeferredDelete)) {
        // After the event: a window is visible once its show event went through.
        m_checkQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_checkQueued = false;
            checkWaits();
        });
    }
    // False lets the event go on to its receiver; the filter just watches.
    return false;
}

void ClientTestHook::checkWaits()
{
    for (int i = 0; i < m_waits.size();) {
        // A copy, because the entry is removed before its answer is sent. After a removal the next
        // entry moves to index i, so i advances only when an entry stays.
        const Wait wait = m_waits.at(i);
        // Met when the widget's presence equals what was asked: with "visible" false and no widget
        // found, false equals false and the wait is answered.
        if ((visibleWidget(wait.className) != nullptr) == wait.visible) {
            m_waits.removeAt(i);
            answer(wait.socket, wait.id, {{QStringLiteral("ok"), true}});
        } else {
            ++i;
        }
    }
}
