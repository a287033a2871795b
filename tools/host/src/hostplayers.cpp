/*
 * Runs one player window for a lesson and ends the host when that window closes. parse() reads the
 * mode and the lesson from the command line; open() fetches the courses, picks the lesson with
 * findLesson() and hands it to openRecorded() or openLive(). m_window keeps the window for the
 * chat queries and the destructor. Failures while opening are logged and come back as false.
 * Closing the window reaches onWindowState(), which gives outstanding data points time to go out
 * before it quits the application.
 */
#include "hostplayers.h"

#include "appproperties.h"
#include "configuremanager.h"
#include "datapointreport.h"
#include "dualpane.h"
#include "hostlogging.h"
#include "jsonutil.h"
#include "network.h"
#include "qcefquery.h"
#include "queryrouter.h"
#include "rewindo.h"
#include "webquery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace {

// Has no leading slash: it is put straight behind the domain address, which has to end with one.
const char kCoursesPath[] = "page/api/courses";
// At the end the host waits this long at most for the data points under way
// (the window's quit), looking every kDataPointPollMs.
constexpr int kDataPointWaitMs = 5000;
constexpr int kDataPointPollMs = 50;

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON object gives an empty object, so callers see missing fields rather than
// an error.
QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// A mode other than Rewindo is taken as live, as in open().
bool isKind(const QJsonObject &lesson, HostPlayers::Mode mode)
{
    const QString kind = lesson.value(QStringLiteral("kind")).toString();
    return mode == HostPlayers::Mode::Rewindo ? kind == QLatin1String("recorded") : kind == QLatin1String("live");
}

} // namespace

// Element 0 is the program's name, so reading starts at 1. For "--rewindo 42" the id is taken
// along with its option and skipped by the ++i; "--rewindo" alone leaves the lesson empty. On
// false, mode and lesson may still hold what came before the unknown option, so the caller uses
// only the error.
bool HostPlayers::parse(const QStringList &arguments, Mode *mode, QString *lessonId, QString *error)
{
    *mode = Mode::None;
    lessonId->clear();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--rewindo") || argument == QLatin1String("--dualpane")) {
            *mode = argument == QLatin1String("--rewindo") ? Mode::Rewindo : Mode::Dualpane;
            // The lesson is optional: an id, never another option.
            if (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QLatin1String("--")))
                *lessonId = arguments.at(++i);
            continue;
        }
        *error = QStringLiteral("unknown option %1 (known: --rewindo [LESSON], --dualpane [LESSON])").arg(argument);
        return false;
    }
    return true;
}

HostPlayers::HostPlayers(Mode mode, const QString &lessonId, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
    , m_lessonId(lessonId)
{
}

HostPlayers::~HostPlayers()
{
    // The window stands over the main window: it goes first.
    delete m_window.data();
}

// With an id, the first lesson that carries it decides and the search ends there, whether it fits
// or not. Without one, the first second-screen lesson of the mode's kind is taken. Missing fields
// read as empty, and an empty result means no lesson.
QJsonObject HostPlayers::findLesson(const QJsonObject &courses, Mode mode, const QString &lessonId)
{
    for (const QJsonValue &course : courses.value(QStringLiteral("courses")).toArray()) {
        for (const QJsonValue &entry : course.toObject().value(QStringLiteral("lessons")).toArray()) {
            const QJsonObject lesson = entry.toObject();
            if (!lessonId.isEmpty() && lesson.value(QStringLiteral("lessonId")).toString() != lessonId)
                continue;
            // A lesson the players do not open (a classroom lesson, one of the
            // other window's kind) is none, named or not: its opening command
            // holds nothing the window reads.
            if (lesson.value(QStringLiteral("secondScreen")).toBool() && isKind(lesson, mode))
                return lesson;
            if (!lessonId.isEmpty())
                return QJsonObject();
        }
    }
    return QJsonObject();
}

// Turns the nesting of the lines around: "conf": {"pullConfs": [a, b]} becomes "pullConfs":
// {"conf": [a, b]}. Other fields inside conf are dropped, those beside it stay, and text without
// lines gives an empty array.
QString HostPlayers::standaloneLiveInfo(const QString &liveInfo)
{
    QJsonObject live = objectOf(liveInfo);
    const QJsonArray lines = live.value(QStringLiteral("conf")).toObject().value(QStringLiteral("pullConfs")).toArray();
    live.remove(QStringLiteral("conf"));
    live.insert(QStringLiteral("pullConfs"), QJsonObject{{QStringLiteral("conf"), lines}});
    return compact(live);
}

bool HostPlayers::fetchCourses(QJsonObject *courses)
{
    NetWork network;
    // The signed-in student's token goes with the request.
    network.getHttpHeader();
    QByteArray reply;
    QJsonObject object;
    // A reply without a code reads as -1 and so counts as failed. The caller's object is written
    // only on success.
    if (!network.get(ConfigureManager::Instance().getDoMainUrl() + QLatin1String(kCoursesPath), reply)
        || !JsonUtil::parseObject(reply, object) || JsonUtil::toInt(object.value(QStringLiteral("code")), -1) != 0) {
        qCWarning(lcTamsohost) << "the service's courses could not be read";
        return false;
    }
    *courses = object.value(QStringLiteral("data")).toObject();
    return true;
}

bool HostPlayers::open()
{
    QJsonObject courses;
    if (!fetchCourses(&courses))
        return false;
    const QJsonObject lesson = findLesson(courses, m_mode, m_lessonId);
    if (lesson.isEmpty()) {
        qCWarning(lcTamsohost).noquote() << "no lesson for the player:" << (m_lessonId.isEmpty() ? QStringLiteral("none of its kind") : m_lessonId);
        return false;
    }
    qCInfo(lcTamsohost).noquote() << "the player opens lesson" << lesson.value(QStringLiteral("lessonId")).toString();
    return m_mode == Mode::Rewindo ? openRecorded(lesson) : openLive(lesson);
}

bool HostPlayers::openRecorded(const QJsonObject &lesson)
{
    // The lesson's opening command: the class first, the recording's address last.
    const QJsonArray param = lesson.value(QStringLiteral("open")).toObject().value(QStringLiteral("param")).toArray();
    const QString lessonText = param.first().toString();
    const QString video = param.last().toString();
    const QJsonObject classInfo = objectOf(lessonText);
    // What the window reads of the host: the lesson of the marks and the screenshots' subject.
    AppProperties::lessonId.set(classInfo.value(QStringLiteral("lessonId")).toVariant().toString());
    // Through QVariant a number and a text both give text: 12 and "12" become "12", where
    // QJsonValue::toString() would give an empty string for the number.
    AppProperties::subjectId.set(classInfo.value(QStringLiteral("subjectId")).toVariant().toString());

    auto *window = new Rewindo;
    // Kept before initConfig(), so the destructor also deletes a window that refused the lesson.
    m_window = window;
    connect(window, &Rewindo::sigWindowState, this, [this](Rewindo::ShowState state) { onWindowState(int(state)); });
    window->setPlayMarked(lesson.value(QStringLiteral("marked")).toBool());
    if (!window->initConfig(lessonText, video, false)) {
        qCWarning(lcTamsohost) << "the recorded-lesson window refused the lesson";
        return false;
    }
    window->show();
    return true;
}

// Reads the parameters by place: the lesson, a text passed on unchanged, and the live info to
// reshape. A missing one reads as empty text.
bool HostPlayers::openLive(const QJsonObject &lesson)
{
    const QJsonArray param = lesson.value(QStringLiteral("open")).toObject().value(QStringLiteral("param")).toArray();
    const QString lessonText = param.at(0).toString();
    AppProperties::subjectId.set(objectOf(lessonText).value(QStringLiteral("subjectId")).toVariant().toString());

    auto *window = new Dualpane;
    m_window = window;
    connect(window, &Dualpane::sigWindowState, this, [this](Dualpane::ShowState state) { onWindowState(int(state)); });
    connect(window, &Dualpane::sigQCefQueryRequest, this, &HostPlayers::onChatQuery);
    if (!window->initConfig(lessonText, param.at(1).toString(), standaloneLiveInfo(param.at(2).toString()))) {
        qCWarning(lcTamsohost) << "the second-screen live window refused the lesson";
        return false;
    }
    window->show();
    return true;
}

void HostPlayers::onWindowState(int state)
{
    // Both windows report here as plain numbers, so Dualpane's closed state has to equal
    // Rewindo::Closed.
    if (state != Rewindo::Closed)
        return;
    qCInfo(lcTamsohost) << "the player window was closed: the host ends";
    // The quit data point posts from a thread of its own: it goes out before the host ends.
    auto *poll = new QTimer(this);
    poll->setInterval(kDataPointPollMs);
    QElapsedTimer waited;
    waited.start();
    // The lambda's copy of waited keeps the start time. With points still under way, a look at
    // 4950 ms returns and waits on, while one at 5000 ms or later quits regardless.
    connect(poll, &QTimer::timeout, this, [poll, waited] {
        if (DataPointReport::underWay() > 0 && waited.elapsed() < kDataPointWaitMs)
            return;
        poll->stop();
        QCoreApplication::quit();
    });
    poll->start();
}

// The cast gives null when the window held is not a live one; the query is then logged but not
// routed.
void HostPlayers::onChatQuery(const QCefQuery &query)
{
    // Only the name: a query may carry the login data.
    qCInfo(lcTamsohost).noquote() << "chat page query" << query.webQuery().funcName();
    auto *window = qobject_cast<Dualpane *>(m_window.data());
    if (window && window->getCefView())
        QueryRouter::route(window->getCefView(), query);
}
