#pragma once

// Running script in a real page and waiting for what it reports back.

#include "qcefview.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <memory>

namespace PageTest {

// The web engine writes the process's environment once, as its first profile
// is made; a player's threads read that environment (the proxy variables) as
// they open a stream, and a read during the write may touch freed memory. The
// client makes its main page before any lesson; a test that plays and then
// shows a page starts the engine first, before any player runs.
inline void startWebEngine()
{
    static QWebEngineProfile *const engine = new QWebEngineProfile(qApp); // off the record
    Q_UNUSED(engine);
}

// The page side every test page carries: it sends queries, keeps their
// answers and keeps the events of the given names.
inline QByteArray page(const QString &title = QStringLiteral("test page"))
{
    return QStringLiteral(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>%1</title></head><body>
<a id="link">download</a>
<script>
window.answers = [];
window.events = {};
window.ask = function (request) {
  window.QCefQuery({
    request: request,
    onSuccess: function (response) { window.answers.push({ok: true, response: response}); },
    onFailure: function (code, message) { window.answers.push({ok: false, code: code, response: message}); }
  });
};
window.listen = function (name) {
  window.events[name] = window.events[name] || [];
  window.QCefClient.addEventListener(name, function (event) { window.events[name].push(event); });
};
window.listen('receiveMessage');
window.listen('DownloadTask');
window.download = function (url) {
  var link = document.getElementById('link');
  link.href = url;
  link.download = '';
  link.click();
};
</script></body></html>)").arg(title).toUtf8();
}

// Runs the script and waits for its value in an event loop, so the engine's
// work on this thread runs at once; an invalid value when none came in time.
inline QVariant eval(QCefView &view, const QString &script, int timeoutMs = 10000)
{
    // A value that comes after the wait gave up must find nothing freed.
    struct Answer
    {
        bool done = false;
        QVariant value;
        QEventLoop loop;
    };
    const auto answer = std::make_shared<Answer>();
    view.page()->runJavaScript(script, [answer](const QVariant &value) {
        answer->value = value;
        answer->done = true;
        answer->loop.quit();
    });
    if (!answer->done) {
        QTimer::singleShot(timeoutMs, &answer->loop, &QEventLoop::quit);
        answer->loop.exec();
    }
    return answer->done ? answer->value : QVariant();
}

// Polls the script until it is true.
inline bool waitFor(QCefView &view, const QString &condition, int timeoutMs = 15000)
{
    return QTest::qWaitFor([&] { return eval(view, condition).toBool(); }, timeoutMs);
}

inline QJsonArray jsonArray(QCefView &view, const QString &expression)
{
    const QString text = eval(view, QStringLiteral("JSON.stringify(%1)").arg(expression)).toString();
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

// Sends the request from the page with window.ask and waits for its answer:
// the reply object, and in ok whether the page's onSuccess got it.
inline QJsonObject ask(QCefView &view, const QString &request, bool &ok)
{
    const int before = eval(view, QStringLiteral("window.answers.length")).toInt();
    eval(view, QStringLiteral("window.ask(%1)")
                   .arg(QString::fromUtf8(QJsonDocument(QJsonArray{request}).toJson(QJsonDocument::Compact))
                            .mid(1).chopped(1)));
    if (!waitFor(view, QStringLiteral("window.answers.length > %1").arg(before)))
        return QJsonObject{{QStringLiteral("timeout"), true}};
    const QJsonObject answer = jsonArray(view, QStringLiteral("window.answers")).at(before).toObject();
    ok = answer.value(QStringLiteral("ok")).toBool();
    return QJsonDocument::fromJson(answer.value(QStringLiteral("response")).toString().toUtf8()).object();
}

// The widget the engine renders the page into, which takes real input; null
// until the view has shown a page.
inline QWidget *renderWidget(QCefView &view)
{
    for (QWidget *child : view.findChildren<QWidget *>()) {
        if (QByteArray(child->metaObject()->className()).contains("RenderWidgetHostView"))
            return child;
    }
    return nullptr;
}

// A real click at that point of the shown view: the engine opens windows,
// file choosers and lets a frame lead the top only on one.
inline bool click(QCefView &view, const QPoint &point)
{
    QWidget *target = renderWidget(view);
    if (!view.isVisible() || !target)
        return false;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, point);
    return true;
}

inline int run(int argc, char **argv, QObject *test)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return QTest::qExec(test, argc, argv);
}

} // namespace PageTest
