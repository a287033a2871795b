/*
 * Acts as the single entry point through which the program reaches the web query code, the theme
 * notice, the chat ban commands and the game room data. Constructing the instance registers its
 * callbacks with ManagerWindow, so Instance() has to be called once before queries arrive. The
 * methods hold little logic and pass their work on.
 */
#include "managerinvoke.h"

#include "chatbancommand.h"
#include "gameroomdata.h"
#include "managerwindow.h"
#include "playerquitquestion.h"
#include "querycommands.h"
#include "queryroad.h"
#include "themenotice.h"

// Built on the first call, which is also what registers the callbacks; the MainCefView
// constructors call it for that effect alone.
ManagerInvoke &ManagerInvoke::Instance()
{
    static ManagerInvoke instance;
    return instance;
}

ManagerInvoke::ManagerInvoke() : QObject(nullptr), m_gameRoom(std::make_unique<GameRoomData>())
{
    ManagerWindow &registry = ManagerWindow::Instance();
    registry.setParseRequest([this](const QString &request, QJsonObject &reply) {
        return parseRequest(request, reply);
    });
    registry.setParseRequestInvokeC([this](const QString &request, QJsonObject &reply) {
        return parseRequestInvokeC(request, reply);
    });
    registry.setInitTheme([this]() { initTheme(); });
    // Every web view's queries, read once at the browser boundary. A lambda, not the
    // function's address: the address's type information would be exported with it.
    registry.setQueryDispatcher(
        [](const WebQuery &query, QJsonObject &reply) { QueryRoad::dispatch(query, reply); });
}

ManagerInvoke::~ManagerInvoke() = default;

// Runs the first stage only. The text is parsed anew in each of the two stage methods, so no
// parsed query is carried from one to the other.
bool ManagerInvoke::parseRequest(const QString &request, QJsonObject &reply)
{
    return QueryRoad::runStage(QueryCommands::Stage::First, WebQuery::parse(request), reply);
}

bool ManagerInvoke::parseRequestInvokeC(const QString &request, QJsonObject &reply)
{
    return QueryRoad::runStage(QueryCommands::Stage::Second, WebQuery::parse(request), reply);
}

void ManagerInvoke::setDownloadHandler(MyCefDownloadHandler *handler)
{
    QueryCommands::instance().setDownloadHandler(handler);
}

// Blocks until the question is answered. The result is true for either button, because the answer
// from ask() is not passed on.
bool ManagerInvoke::forceQuitPlayer(const QString &question, const QString &confirmText, const QString &cancelText)
{
    PlayerQuitQuestion::ask(question, confirmText, cancelText);
    return true;
}

void ManagerInvoke::NotifyCef(QCefView *view, const QString &skinCode)
{
    ThemeNotice::instance().notify(view, skinCode);
}

void ManagerInvoke::initTheme()
{
    ThemeNotice::instance().start();
}

void ManagerInvoke::timerNotify(const QString &skinCode, int attempt)
{
    ThemeNotice::instance().retry(skinCode, attempt);
}

void ManagerInvoke::getUserThemeNotifyCef(ThemeDownloadTask::State state, const QJsonObject &userTheme)
{
    ThemeNotice::instance().onFetched(state, userTheme);
}

void ManagerInvoke::analyzingH5Command(const QString &command)
{
    ChatBanCommand::apply(command);
}

QString ManagerInvoke::getEnterLiveRpbd() const
{
    return m_gameRoom->rpbd();
}

void ManagerInvoke::setEnterLiveRpbd(const QString &rpbd)
{
    m_gameRoom->setRpbd(rpbd);
}
